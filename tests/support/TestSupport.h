#pragma once
// Small fixtures for the test suites; with the temporary folder of the tools' harness
// (TempDir.h), which the tests share with the tools.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "ofLog.h"

namespace test {

struct LogEntry {
    ofLogLevel level;
    std::string module;
    std::string message;
};

// Captures everything logged while it lives (at every level) and restores the console after.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& entries() const;
    // Entries at a level, optionally only of one module.
    std::vector<LogEntry> at(ofLogLevel level) const;
    bool contains(ofLogLevel level, const std::string& module, const std::string& message) const;
    size_t count(ofLogLevel level, const std::string& module) const;
    void clear();

private:
    struct Channel;
    std::shared_ptr<Channel> channel;
    std::shared_ptr<ofBaseLoggerChannel> previous;
    ofLogLevel previousLevel;
};

// Replaces the toolkit's elapsed-time clock while it lives; time only moves when told.
class ManualClock {
public:
    explicit ManualClock(uint64_t startMillis = 0);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void setMillis(uint64_t millis);
    void setMicros(uint64_t micros);
    void advanceMillis(uint64_t millis);
    void advanceMicros(uint64_t micros);

private:
    std::shared_ptr<uint64_t> micros;
};

// Texts for the hostile-file tables of the settings readers.
// Bytes of every value, scattered: a file of no kind at all.
std::string binaryGarbage(size_t count = 4096);
// "<root>" and then `depth` unclosed "<tag>"s: nesting far beyond what a recursive parser's
// stack takes.
std::string deepNesting(const std::string& root, const std::string& tag, int depth = 100000);

} // namespace test
