#include "ofFileUtils.h"

#include <filesystem>
#include <mutex>

#include "ofLog.h"

namespace fs = std::filesystem;

namespace {

struct DataRoot {
    std::mutex mutex;
    std::string root;
    bool set = false;
};

DataRoot& dataRoot() {
    static DataRoot d;
    return d;
}

std::string withTrailingSeparator(std::string path) {
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

std::string absoluteForm(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    if (ec)
        return path;
    if (fs::exists(p, ec)) {
        fs::path canonical = fs::canonical(p, ec);
        if (!ec)
            return canonical.string();
    }
    return p.lexically_normal().string();
}

} // namespace

void ofSetDataPathRoot(const std::string& root) {
    std::lock_guard lock(dataRoot().mutex);
    dataRoot().root = withTrailingSeparator(root);
    dataRoot().set = true;
}

std::string ofGetDataPathRoot() {
    std::lock_guard lock(dataRoot().mutex);
    if (!dataRoot().set) {
        dataRoot().root = ofFilePath::getCurrentExeDir() + "data/";
        dataRoot().set = true;
    }
    return dataRoot().root;
}

std::string ofToDataPath(const std::string& path, bool absolute) {
    std::string out = ofFilePath::isAbsolute(path) ? path : ofGetDataPathRoot() + path;
    return absolute ? absoluteForm(out) : out;
}

namespace ofFilePath {

bool isAbsolute(const std::string& path) {
    return !path.empty() && path.front() == '/';
}

std::string getAbsolutePath(const std::string& path, bool relativeToData) {
    return absoluteForm(relativeToData ? ofToDataPath(path) : path);
}

std::string getEnclosingDirectory(const std::string& path, bool relativeToData) {
    fs::path p(getAbsolutePath(path, relativeToData));
    return withTrailingSeparator(p.parent_path().string());
}

std::string getFileName(const std::string& path) {
    return fs::path(path).filename().string();
}

std::string join(const std::string& a, const std::string& b) {
    return (fs::path(a) / b).string();
}

std::string getCurrentExeDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return withTrailingSeparator(fs::current_path(ec).string());
    return withTrailingSeparator(exe.parent_path().string());
}

} // namespace ofFilePath

namespace ofFile {

bool doesFileExist(const std::string& path, bool relativeToData) {
    std::error_code ec;
    return fs::exists(relativeToData ? ofToDataPath(path) : path, ec);
}

bool removeFile(const std::string& path, bool relativeToData) {
    std::error_code ec;
    return fs::remove(relativeToData ? ofToDataPath(path) : path, ec);
}

} // namespace ofFile

bool of::priv::writeFileOrLogError(const std::string& module, const std::string& path, const std::string& text) {
    std::string why;
    if (ofBufferToFile(path, ofBuffer(text), &why))
        return true;
    ofLogError(module) << "couldn't write \"" << path << "\" (" << why << "); the file there is left as it was";
    return false;
}
