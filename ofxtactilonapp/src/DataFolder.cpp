#include "DataFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "TrustedFolder.h"
#include "ofFileUtils.h"
#include "ofLog.h"

namespace {

// Makes the folder and its missing parents; "" when done, else why not. Each is made
// writable by its owner alone: under a umask of 002 the folder would be its group's too, and
// so refused, and under a umask of 0 a parent that anyone may write into would let anyone put
// a folder or a link of their own at the folder's path before the next start.
std::string makeFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    fs::path made;
    for (const fs::path& part : fs::path(folder)) {
        made /= part;
        if (::mkdir(made.c_str(), 0755) != 0 && errno != EEXIST)
            return std::strerror(errno);
    }
    return "";
}

} // namespace

bool prepareDataFolder(const std::string& root) {
    ofSetDataPathRoot(root);
    // The root is kept with a trailing separator; the messages name the folder without it.
    const std::string folder = root.size() > 1 && root.back() == '/' ? root.substr(0, root.size() - 1) : root;
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        if (std::string why = makeFolder(folder); !why.empty()) {
            ofLogError("tactilon") << "cannot make the data folder \"" << folder << "\" (" << why
                                   << "); nothing can be saved into it";
            return false;
        }
        ofLogNotice("tactilon") << "made the data folder \"" << folder << "\"";
    }
    const std::shared_ptr<const TrustedFolder> data = ofDataFolder();
    if (data->isTrusted())
        return true;
    if (data->isMissing())
        ofLogError("tactilon") << "the data folder \"" << folder
                               << "\" is not a folder; nothing can be loaded from it or saved into it";
    else if (const std::string remedy = data->remedy(); remedy.empty())
        ofLogError("tactilon") << "the data folder \"" << folder << "\" is not used: " << data->refusal()
                               << "; nothing is loaded from it or saved into it. Set TACTILON_DATA to a "
                                  "folder of yours that no one else can write into, on a path without "
                                  "such a link";
    else
        ofLogError("tactilon")
            << "the data folder \"" << folder << "\" is not used: " << data->refusal()
            << "; nothing is loaded from it or saved into it. To use it, make it yours and "
               "writable by you alone ("
            << remedy << "), or set TACTILON_DATA to such a folder";
    return false;
}
