#include "DataFolder.h"

#include "TrustedFolder.h"
#include "ofFileUtils.h"
#include "ofLog.h"

namespace {

void sayNotAFolder(const std::string& shown) {
    ofLogError("tactilon") << "the data folder \"" << shown
                           << "\" is not a folder; nothing can be loaded from it or saved into it";
}

// `remedy` empty: no command on the folder helps (a link of another user on its path).
void sayRefused(const std::string& shown, const std::string& why, const std::string& remedy) {
    if (remedy.empty())
        ofLogError("tactilon") << "the data folder \"" << shown << "\" is not used: " << why
                               << "; nothing is loaded from it or saved into it. Set TACTILON_DATA to a "
                                  "folder of yours that no one else can write into, on a path without "
                                  "such a link";
    else
        ofLogError("tactilon")
            << "the data folder \"" << shown << "\" is not used: " << why
            << "; nothing is loaded from it or saved into it. To use it, make it yours and "
               "writable by you alone ("
            << remedy << "), or set TACTILON_DATA to such a folder";
}

} // namespace

bool prepareDataFolder(const std::string& root) {
    ofSetDataPathRoot(root);
    // The root is kept with a trailing separator; the messages name the folder without it.
    const std::string folder = root.size() > 1 && root.back() == '/' ? root.substr(0, root.size() - 1) : root;
    // The path comes from the environment, and the reasons may name it: a line break or an
    // escape in them is shown, never printed as it is.
    const std::string shown = ofPrintableText(folder);
    // A missing folder, and each missing one above it, is made writable by its owner alone: under
    // a umask of 002 the folder would be its group's too, and so refused, and under a umask of 0
    // a parent that anyone may write into would let anyone put a folder or a link of their own
    // at the folder's path before the next start.
    const FolderPathMaking making = makeFolderPath(folder);
    switch (making.outcome) {
    case FolderPathMaking::Outcome::Reached:
        break;
    case FolderPathMaking::Outcome::NotAFolder:
        sayNotAFolder(shown);
        return false;
    case FolderPathMaking::Outcome::UntrustedLink:
        sayRefused(shown, ofPrintableText(making.why), "");
        return false;
    case FolderPathMaking::Outcome::Failed:
        ofLogError("tactilon") << "cannot make the data folder \"" << shown << "\" ("
                               << ofPrintableText(making.why) << "); nothing can be saved into it";
        return false;
    }
    if (making.made)
        ofLogNotice("tactilon") << "made the data folder \"" << shown << "\"";
    const std::shared_ptr<const TrustedFolder> data = ofDataFolder();
    if (data->isTrusted())
        return true;
    // What is there now, should it have changed since the walk.
    if (data->isMissing())
        sayNotAFolder(shown);
    else
        sayRefused(shown, ofPrintableText(data->refusal()), ofPrintableText(data->remedy()));
    return false;
}
