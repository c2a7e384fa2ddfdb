#include "ofLog.h"

#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <mutex>

namespace {

struct LogState {
    std::mutex mutex;
    ofLogLevel level = OF_LOG_NOTICE;
    std::shared_ptr<ofBaseLoggerChannel> channel = std::make_shared<ofConsoleLoggerChannel>();
};

LogState& state() {
    static LogState s;
    return s;
}

// Every byte outside printable ASCII as "\xNN"; with `asMessage`, line breaks, tabs and
// backslashes stay as they are, for a whole message whose texts from outside went through
// ofPrintableText already (so its escapes are not escaped again), except a line break inside a
// quoted value ("..."): a value is one text, and a line break in it would start a line that
// the value wrote.
std::string printable(const std::string& text, bool asMessage) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    bool quoted = false;
    for (unsigned char c : text) {
        quoted = quoted != (c == '"');
        const bool layout = c == '\\' || (c == '\n' && !quoted) || c == '\t';
        const bool kept = (c >= 0x20 && c < 0x7f && c != '\\') || (asMessage && layout);
        if (kept) {
            out += char(c);
        } else {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

} // namespace

std::string ofPrintableText(const std::string& text) {
    return printable(text, false);
}

std::string of::priv::logExcerpt(const std::string& text) {
    const size_t limit = 40;
    const std::string line = ofPrintableText(text.substr(0, limit));
    return text.size() > limit ? line + "..." : line;
}

void ofSetLogLevel(ofLogLevel level) {
    std::lock_guard lock(state().mutex);
    state().level = level;
}

ofLogLevel ofGetLogLevel() {
    std::lock_guard lock(state().mutex);
    return state().level;
}

void ofSetLoggerChannel(std::shared_ptr<ofBaseLoggerChannel> channel) {
    std::lock_guard lock(state().mutex);
    state().channel = channel ? std::move(channel) : std::make_shared<ofConsoleLoggerChannel>();
}

std::shared_ptr<ofBaseLoggerChannel> ofGetLoggerChannel() {
    std::lock_guard lock(state().mutex);
    return state().channel;
}

std::string ofGetLogLevelName(ofLogLevel level) {
    switch (level) {
    case OF_LOG_VERBOSE: return "verbose";
    case OF_LOG_NOTICE: return "notice";
    case OF_LOG_WARNING: return "warning";
    case OF_LOG_ERROR: return "error";
    case OF_LOG_FATAL_ERROR: return "fatal";
    case OF_LOG_SILENT: return "silent";
    }
    return "";
}

void ofConsoleLoggerChannel::log(ofLogLevel level, const std::string& module, const std::string& message) {
    std::ostream& out = level >= OF_LOG_ERROR ? std::cerr : std::cout;
    // The last guard for the terminal: a text from outside that a message took in without
    // ofPrintableText still cannot drive it.
    out << "[" << ofGetLogLevelName(level) << "] ";
    if (!module.empty())
        out << printable(module, true) << ": ";
    out << printable(message, true) << std::endl;
}

ofLog::ofLog() : ofLog(OF_LOG_NOTICE, std::string(), ModuleTag{}) {}

ofLog::ofLog(ofLogLevel level) : ofLog(level, std::string(), ModuleTag{}) {}

ofLog::ofLog(ofLogLevel level, std::string module, ModuleTag) : level(level), module(std::move(module)) {}

ofLog::ofLog(ofLogLevel level, const std::string& message) : level(level) { stream << message; }

ofLog::ofLog(ofLogLevel level, const char* format, ...) : level(level) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? size_t(n) : 0, '\0');
    if (n > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    stream << text;
}

ofLog::~ofLog() {
    if (level < ofGetLogLevel() || level == OF_LOG_SILENT)
        return;
    if (auto channel = ofGetLoggerChannel())
        channel->log(level, module, stream.str());
}
