/*
 * Keeps one process-wide data root behind a mutex and resolves the file API's paths against it.
 * ofSetDataPathRoot stores the root with a trailing '/' and drops the opened data folder. The next
 * ofDataFolder call then opens a TrustedFolder for the root without that separator; until a root
 * is set, the first reader fixes the default beside the executable. placeFile compares a path's
 * folder with the root to decide whether the file is reached through the shared data folder or
 * through a folder opened for that one call, and unusedDataFolder turns a present, untrusted data
 * folder into a message. The write helpers log one error line when a save fails.
 */
#include "ofFileUtils.h"

#include <filesystem>
#include <mutex>

#include "TrustedFolder.h"
#include "ofLog.h"

namespace fs = std::filesystem;

namespace {

// Reached only through dataRoot(); the mutex guards the other three fields. set tells an empty
// root given by the caller apart from no root at all.
struct DataRoot {
    std::mutex mutex;
    std::string root;
    bool set = false;
    // Opened at the first use after the root was set.
    std::shared_ptr<const TrustedFolder> folder;
};

// A function-local static is built on its first call, so it can be used from other static
// initializers too.
DataRoot& dataRoot() {
    static DataRoot d;
    return d;
}

// Adds '/' only when it is missing, so "data" gives "data/" and "data/" is unchanged; an empty
// path stays empty rather than becoming "/".
std::string withTrailingSeparator(std::string path) {
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

// Falls back step by step: the input unchanged when it cannot be made absolute, the canonical path
// (links resolved) when it exists, else the normalized absolute path, so a missing "/a/b/../c"
// gives "/a/c" without touching the disk.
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

// The root, made the default one when none was set; with the data root's mutex held.
const std::string& currentRoot(DataRoot& d) {
    // The default is decided only once, by whichever caller comes first; a later ofSetDataPathRoot
    // replaces it.
    if (!d.set) {
        d.root = ofFilePath::getCurrentExeDir() + "data/";
        d.set = true;
    }
    return d.root;
}

// The root as a folder's path, without the trailing separator ofToDataPath joins with.
std::string withoutTrailingSeparator(const std::string& root) {
    // "/srv/data/" gives "/srv/data"; "/" stays "/" because the size must exceed 1, and "" stays
    // "".
    return root.size() > 1 && root.back() == '/' ? root.substr(0, root.size() - 1) : root;
}

} // namespace

// Holders of the old shared_ptr keep the folder they have; only later ofDataFolder calls see the
// new root.
void ofSetDataPathRoot(const std::string& root) {
    std::lock_guard lock(dataRoot().mutex);
    dataRoot().root = withTrailingSeparator(root);
    dataRoot().set = true;
    dataRoot().folder.reset();
}

std::string ofGetDataPathRoot() {
    std::lock_guard lock(dataRoot().mutex);
    return currentRoot(dataRoot());
}

std::shared_ptr<const TrustedFolder> ofDataFolder() {
    DataRoot& d = dataRoot();
    std::lock_guard lock(d.mutex);
    // Opened once per root, under the lock, so concurrent first callers share one TrustedFolder.
    if (!d.folder)
        d.folder = std::make_shared<const TrustedFolder>(withoutTrailingSeparator(currentRoot(d)));
    return d.folder;
}

of::priv::PlacedFile of::priv::placeFile(const std::string& path) {
    FolderAndName place = splitFolderAndName(path);
    const std::string root = ofGetDataPathRoot();
    // A file directly in the root: the shared data folder serves both as the place to open the
    // file and as its data folder.
    if (place.folder == withoutTrailingSeparator(root)) {
        std::shared_ptr<const TrustedFolder> data = ofDataFolder();
        return {data, std::move(place.name), data};
    }
    // The root as ofToDataPath joins with it, its trailing separator included.
    if (place.folder.compare(0, root.size(), root) == 0) {
        std::shared_ptr<const TrustedFolder> data = ofDataFolder();
        return {std::make_shared<const TrustedFolder>(*data, place.folder.substr(root.size())),
                std::move(place.name), data};
    }
    // Any other folder is opened for this call alone and carries no data folder, so
    // unusedDataFolder gives "" for it.
    return {std::make_shared<const TrustedFolder>(place.folder), std::move(place.name), nullptr};
}

std::string of::priv::unusedDataFolder(const PlacedFile& file) {
    // "" means go ahead: there is no data folder, or it is trusted, or it is missing; only a
    // present, untrusted one yields a refusal.
    if (!file.dataFolder || file.dataFolder->isTrusted() || file.dataFolder->isMissing())
        return "";
    return "the data folder is not used: " + file.dataFolder->refusal();
}

std::string ofToDataPath(const std::string& path, bool absolute) {
    // The root is joined by plain concatenation, which is why it is stored with its separator:
    // root "data/" and "a.txt" give "data/a.txt".
    std::string out = ofFilePath::isAbsolute(path) ? path : ofGetDataPathRoot() + path;
    return absolute ? absoluteForm(out) : out;
}

namespace ofFilePath {

bool isAbsolute(const std::string& path) {
    // Only a leading '/' counts; "" is relative.
    return !path.empty() && path.front() == '/';
}

std::string getAbsolutePath(const std::string& path, bool relativeToData) {
    return absoluteForm(relativeToData ? ofToDataPath(path) : path);
}

std::string getEnclosingDirectory(const std::string& path, bool relativeToData) {
    fs::path p(getAbsolutePath(path, relativeToData));
    // "/srv/data/a.txt" gives "/srv/data/".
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
    // On Linux this link names the running executable. When it cannot be read, the working folder
    // is used; if that fails too, the result is "", and the default root becomes the relative
    // "data/".
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return withTrailingSeparator(fs::current_path(ec).string());
    return withTrailingSeparator(exe.parent_path().string());
}

} // namespace ofFilePath

namespace ofFile {

bool doesFileExist(const std::string& path, bool relativeToData) {
    std::error_code ec;
    // The error_code overload gives false on a permission error instead of throwing.
    return fs::exists(relativeToData ? ofToDataPath(path) : path, ec);
}

bool removeFile(const std::string& path, bool relativeToData) {
    std::error_code ec;
    // false both when nothing was there and when removal failed.
    return fs::remove(relativeToData ? ofToDataPath(path) : path, ec);
}

} // namespace ofFile

namespace {

// Returns its input so callers can pass the result straight on; path and why go through
// ofPrintableText, since both can come from outside.
bool saidIfFailed(bool written, const std::string& module, const std::string& path, const std::string& why) {
    if (!written)
        ofLogError(module) << "couldn't write \"" << ofPrintableText(path) << "\" (" << ofPrintableText(why)
                           << "); whatever was there is left as it was";
    return written;
}

} // namespace

bool of::priv::writeFileOrLogError(const std::string& module, const std::string& path,
                                   const std::string& text) {
    std::string why;
    // why is read only when the write failed.
    return saidIfFailed(ofBufferToFile(path, ofBuffer(text), &why), module, path, why);
}

bool of::priv::writeFileOrLogError(const std::string& module, const std::string& shownPath,
                                   const TrustedFolder& folder, const std::string& name,
                                   const std::string& text) {
    std::string why;
    // The file is replaced by name inside the already open folder; shownPath only names it in the
    // log line.
    return saidIfFailed(folder.replace(name, ofBuffer(text), &why), module, shownPath, why);
}
