#include "DataFolder.h"

#include "TrustedFolder.h"
#include "ofFileUtils.h"
#include "ofLog.h"

bool prepareDataFolder(const std::string& root) {
    ofSetDataPathRoot(root);
    // The root is kept with a trailing separator; the messages name the folder without it.
    const std::string folder = root.size() > 1 && root.back() == '/' ? root.substr(0, root.size() - 1) : root;
    // A missing folder, and each missing one above it, is made writable by its owner alone: under
    // a umask of 002 the folder would be its group's too, and so refused, and under a umask of 0
    // a parent that anyone may write into would let anyone put a folder or a link of their own
    // at the folder's path before the next start.
    bool made = false;
    if (std::string why = makeFolderPath(folder, made); !why.empty()) {
        ofLogError("tactilon") << "cannot make the data folder \"" << folder << "\" (" << why
                               << "); nothing can be saved into it";
        return false;
    }
    if (made)
        ofLogNotice("tactilon") << "made the data folder \"" << folder << "\"";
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
