#pragma once
// Files and the data folder.
//
// Relative paths given to the program (settings files, control points) are resolved against
// the data folder: by default "data/" beside the executable; the program may set another root.

#include <string>

void ofSetDataPathRoot(const std::string& root);
std::string ofGetDataPathRoot();
// A relative path prefixed with the data folder; an absolute path unchanged. With absolute
// set, the result is made absolute (and canonical when it exists).
std::string ofToDataPath(const std::string& path, bool absolute = false);

// The whole of a file in memory.
class ofBuffer {
public:
    ofBuffer() = default;
    explicit ofBuffer(std::string bytes) : bytes(std::move(bytes)) {}
    const std::string& getText() const { return bytes; }
    const char* getData() const { return bytes.data(); }
    size_t size() const { return bytes.size(); }

private:
    std::string bytes;
};

// The file's bytes, or an empty buffer when it does not exist or cannot be read; no message.
ofBuffer ofBufferFromFile(const std::string& path);
// Writes the buffer to a temporary file beside the target, flushes it to the disk and renames
// it over the target, so a write that fails (a full disk, a file-size limit, a read-only
// folder) or is cut short (a crash, a power cut) leaves the old file whole and no temporary
// file behind. Returns whether it succeeded; on failure `why`, when given, names the step
// and the system's reason, as in "cannot write: File too large".
bool ofBufferToFile(const std::string& path, const ofBuffer& buffer, std::string* why = nullptr);

namespace ofFilePath {
// The folder that holds the path, with a trailing separator. A relative path is first
// resolved against the data folder (when relativeToData) and made absolute.
std::string getEnclosingDirectory(const std::string& path, bool relativeToData = true);
std::string getAbsolutePath(const std::string& path, bool relativeToData = true);
std::string getFileName(const std::string& path);
std::string join(const std::string& a, const std::string& b);
bool isAbsolute(const std::string& path);
// The folder of the running executable, with a trailing separator.
std::string getCurrentExeDir();
} // namespace ofFilePath

namespace ofFile {
bool doesFileExist(const std::string& path, bool relativeToData = true);
bool removeFile(const std::string& path, bool relativeToData = true);
} // namespace ofFile

namespace of::priv {
// The text written as ofBufferToFile writes it; a failure gives one error line under the
// module: couldn't write "<path>" (<why>); the file there is left as it was.
bool writeFileOrLogError(const std::string& module, const std::string& path, const std::string& text);
} // namespace of::priv
