/*
 * Keeps one process-wide clock state behind a mutex. Elapsed time is either a steady clock
 * measured from a start point or the reading of an installed source function, and in both cases an
 * offset that resets move is subtracted. The remaining helpers convert, split, lower-case and trim
 * text, and ofToBool trims and lower-cases its input before comparing.
 */
#include "ofUtils.h"

#include <algorithm>
#include <chrono>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

struct TimeState {
    std::mutex mutex;
    Clock::time_point start = Clock::now();
    std::function<uint64_t()> source;
    uint64_t sourceOffset = 0;
};

TimeState& timeState() {
    // The start time is taken when the first call constructs this static.
    static TimeState s;
    return s;
}

uint64_t rawMicros(TimeState& s) {
    // Callers hold s.mutex. An installed source replaces the steady clock completely.
    if (s.source)
        return s.source();
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - s.start).count());
}

} // namespace

uint64_t ofGetElapsedTimeMicros() {
    TimeState& s = timeState();
    std::lock_guard lock(s.mutex);
    return rawMicros(s) - s.sourceOffset;
}

// Truncates, so 2,999 microseconds read as 2 milliseconds.
uint64_t ofGetElapsedTimeMillis() { return ofGetElapsedTimeMicros() / 1000; }

float ofGetElapsedTimef() { return float(double(ofGetElapsedTimeMicros()) / 1e6); }

void ofResetElapsedTimeCounter() {
    TimeState& s = timeState();
    std::lock_guard lock(s.mutex);
    if (s.source)
        s.sourceOffset = s.source();
    else
        s.start = Clock::now(), s.sourceOffset = 0;
}

void ofSetTimeSource(std::function<uint64_t()> microsSinceStart) {
    TimeState& s = timeState();
    std::lock_guard lock(s.mutex);
    s.source = std::move(microsSinceStart);
    // A newly installed source reports its own values unchanged until the next reset.
    s.sourceOffset = 0;
}

int ofToInt(const std::string& text) { return ofFromString<int>(text); }
float ofToFloat(const std::string& text) { return ofFromString<float>(text); }
double ofToDouble(const std::string& text) { return ofFromString<double>(text); }

bool ofToBool(const std::string& text) {
    std::string t = ofToLower(ofTrim(text));
    // " TRUE " becomes "true" and gives true, while "yes" gives false.
    return t == "true" || t == "1";
}

std::vector<std::string> ofSplitString(const std::string& text, const std::string& delimiter,
                                       bool ignoreEmpty, bool trim) {
    std::vector<std::string> parts;
    // An empty delimiter yields the whole text as a single part, even when it is empty and
    // ignoreEmpty is set.
    if (delimiter.empty()) {
        parts.push_back(trim ? ofTrim(text) : text);
        return parts;
    }
    size_t begin = 0;
    while (true) {
        size_t end = text.find(delimiter, begin);
        // Example: "a,,b" split on "," gives "a", "" and "b", and ignoreEmpty drops the "". A
        // trailing delimiter adds a final empty part.
        std::string part = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        if (trim)
            part = ofTrim(part);
        if (!ignoreEmpty || !part.empty())
            parts.push_back(part);
        if (end == std::string::npos)
            break;
        // Skips the whole delimiter, so delimiters of more than one character work.
        begin = end + delimiter.size();
    }
    return parts;
}

std::string ofToLower(const std::string& text) {
    std::string out = text;
    // Only ASCII A to Z change; all other bytes are copied unchanged.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return out;
}

std::string ofTrim(const std::string& text) {
    const char* ws = " \t\n\r\f\v";
    size_t b = text.find_first_not_of(ws);
    // Empty or all-whitespace text gives "".
    if (b == std::string::npos)
        return "";
    size_t e = text.find_last_not_of(ws);
    return text.substr(b, e - b + 1);
}
