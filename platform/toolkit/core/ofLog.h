#pragma once
// The log: messages with a level and an optional module name, written to one channel.
//
//   ofLogError("qvTUIO") << "Wrong IP format \"" << ip << "\"";
//   ofLogNotice() << "Load \"flip.frag\" from memory!!!";
//   ofLog(OF_LOG_NOTICE, "Save %s to %s", name.c_str(), path.c_str());
//
// Messages below the level set by ofSetLogLevel (notice by default) are dropped. The default
// channel prints "[level] module: message" to the console; tests install a channel of their
// own with ofSetLoggerChannel to capture what was logged.
// A text that comes from outside the program (a setting, a file name, another process's
// sender name) goes into a console line through ofPrintableText, whichever way it is printed.
// The console writes a message's line breaks as they are, but one inside a quoted value
// ("...") as "\x0A", so that a value that missed ofPrintableText still forges no line.

#include <memory>
#include <sstream>
#include <string>

enum ofLogLevel {
    OF_LOG_VERBOSE,
    OF_LOG_NOTICE,
    OF_LOG_WARNING,
    OF_LOG_ERROR,
    OF_LOG_FATAL_ERROR,
    OF_LOG_SILENT,
};

class ofBaseLoggerChannel {
public:
    virtual ~ofBaseLoggerChannel() = default;
    virtual void log(ofLogLevel level, const std::string& module, const std::string& message) = 0;
};

class ofConsoleLoggerChannel : public ofBaseLoggerChannel {
public:
    void log(ofLogLevel level, const std::string& module, const std::string& message) override;
};

// The text fit for a console line: every byte outside printable ASCII, and the backslash, as
// "\xNN" (two upper-case hex digits), so that no text can move the cursor, set the terminal's
// title, ring its bell or clear the screen, and a "\x" in the text cannot pass for an escape.
std::string ofPrintableText(const std::string& text);

namespace of::priv {

// A text from a file as a log line can show it: its first 40 bytes through ofPrintableText,
// and "..." when there were more.
std::string logExcerpt(const std::string& text);

} // namespace of::priv

void ofSetLogLevel(ofLogLevel level);
ofLogLevel ofGetLogLevel();
void ofSetLoggerChannel(std::shared_ptr<ofBaseLoggerChannel> channel);
std::shared_ptr<ofBaseLoggerChannel> ofGetLoggerChannel();
std::string ofGetLogLevelName(ofLogLevel level);

// One message: collects what is streamed into it and logs it when it goes out of scope.
class ofLog {
public:
    ofLog();
    explicit ofLog(ofLogLevel level);
    ofLog(ofLogLevel level, const std::string& message);
    // printf-style message without a module.
    ofLog(ofLogLevel level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    ofLog(const ofLog&) = delete;
    ofLog& operator=(const ofLog&) = delete;
    ~ofLog();

    template <class T>
    ofLog& operator<<(const T& value) {
        stream << value;
        return *this;
    }
    ofLog& operator<<(std::ostream& (*manip)(std::ostream&)) {
        stream << manip;
        return *this;
    }

protected:
    struct ModuleTag {};
    ofLog(ofLogLevel level, std::string module, ModuleTag);

private:
    ofLogLevel level;
    std::string module;
    std::ostringstream stream;
};

class ofLogVerbose : public ofLog {
public:
    explicit ofLogVerbose(const std::string& module = "") : ofLog(OF_LOG_VERBOSE, module, ModuleTag{}) {}
};
class ofLogNotice : public ofLog {
public:
    explicit ofLogNotice(const std::string& module = "") : ofLog(OF_LOG_NOTICE, module, ModuleTag{}) {}
};
class ofLogWarning : public ofLog {
public:
    explicit ofLogWarning(const std::string& module = "") : ofLog(OF_LOG_WARNING, module, ModuleTag{}) {}
};
class ofLogError : public ofLog {
public:
    explicit ofLogError(const std::string& module = "") : ofLog(OF_LOG_ERROR, module, ModuleTag{}) {}
};
class ofLogFatalError : public ofLog {
public:
    explicit ofLogFatalError(const std::string& module = "") : ofLog(OF_LOG_FATAL_ERROR, module, ModuleTag{}) {}
};
