#include "ofFileUtils.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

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

ofBuffer ofBufferFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return in.bad() ? ofBuffer() : ofBuffer(bytes.str());
}

bool ofBufferToFile(const std::string& path, const ofBuffer& buffer, std::string* why) {
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    auto fail = [&](const char* step, int fd) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.c_str());
        if (why)
            *why = std::string(step) + ": " + std::strerror(error);
        return false;
    };
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (why)
            *why = std::string("cannot make a file beside it: ") + std::strerror(errno);
        return false;
    }
    for (size_t done = 0; done < buffer.size();) {
        ssize_t n = ::write(fd, buffer.getData() + done, buffer.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail("cannot write", fd);
        done += size_t(n);
    }
    if (::fsync(fd) != 0)
        return fail("cannot write", fd);
    if (::close(fd) != 0)
        return fail("cannot write", -1);
    if (::rename(temp.c_str(), path.c_str()) != 0)
        return fail("cannot replace it", -1);
    return true;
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
