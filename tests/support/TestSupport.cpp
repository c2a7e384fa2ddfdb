/*
 * Implements the fixtures declared in TestSupport.h. LogCapture swaps the toolkit's logger channel
 * for a recording one and puts back the previous channel and level when it dies. ManualClock
 * installs a time source that reads a counter only its own methods move. Two generators build
 * hostile texts. Both classes change process-wide toolkit state for as long as they live, so a
 * second one made while the first lives changes what the first sees.
 */
#include "TestSupport.h"

#include <mutex>

#include "ofUtils.h"

namespace test {

// Each log call appends under the mutex, so lines logged from several threads at once do not tear
// the vector.
struct LogCapture::Channel : ofBaseLoggerChannel {
    std::mutex mutex;
    std::vector<LogEntry> entries;
    void log(ofLogLevel level, const std::string& module, const std::string& message) override {
        std::lock_guard lock(mutex);
        entries.push_back({level, module, message});
    }
};

// The old channel and level are read before they are replaced, so the destructor can restore them;
// the verbose level lets entries of every level reach the channel.
LogCapture::LogCapture()
    : channel(std::make_shared<Channel>()), previous(ofGetLoggerChannel()), previousLevel(ofGetLogLevel()) {
    ofSetLoggerChannel(channel);
    ofSetLogLevel(OF_LOG_VERBOSE);
}

LogCapture::~LogCapture() {
    ofSetLoggerChannel(previous);
    ofSetLogLevel(previousLevel);
}

const std::vector<LogEntry>& LogCapture::entries() const {
    return channel->entries;
}

std::vector<LogEntry> LogCapture::at(ofLogLevel level) const {
    std::vector<LogEntry> out;
    for (auto& e : channel->entries)
        if (e.level == level)
            out.push_back(e);
    return out;
}

bool LogCapture::contains(ofLogLevel level, const std::string& module, const std::string& message) const {
    for (auto& e : channel->entries)
        if (e.level == level && e.module == module && e.message == message)
            return true;
    return false;
}

size_t LogCapture::count(ofLogLevel level, const std::string& module) const {
    size_t n = 0;
    for (auto& e : channel->entries)
        n += e.level == level && e.module == module;
    return n;
}

void LogCapture::clear() {
    channel->entries.clear();
}

// The counter is shared with the time-source lambda, so the setters below move the clock it
// reports; it holds microseconds, so a start of 5 ms reads as 5000.
ManualClock::ManualClock(uint64_t startMillis) : micros(std::make_shared<uint64_t>(startMillis * 1000)) {
    auto shared = micros;
    ofSetTimeSource([shared] { return *shared; });
}

ManualClock::~ManualClock() {
    ofSetTimeSource(nullptr);
}

void ManualClock::setMillis(uint64_t millis) {
    *micros = millis * 1000;
}
void ManualClock::setMicros(uint64_t value) {
    *micros = value;
}
void ManualClock::advanceMillis(uint64_t millis) {
    *micros += millis * 1000;
}
void ManualClock::advanceMicros(uint64_t value) {
    *micros += value;
}

std::string binaryGarbage(size_t count) {
    std::string bytes;
    for (size_t i = 0; i < count; ++i)
        bytes += char((i * 7919) % 256);
    return bytes;
}

// No tag is closed: a root "a", a tag "b" and a depth of 2 give "<a><b><b>".
std::string deepNesting(const std::string& root, const std::string& tag, int depth) {
    std::string text = "<" + root + ">";
    for (int i = 0; i < depth; ++i)
        text += "<" + tag + ">";
    return text;
}

} // namespace test
