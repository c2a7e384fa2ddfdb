#include "DataFolder.h"

#include <filesystem>

#include "ofLog.h"

bool prepareDataFolder(const std::string& root) {
    namespace fs = std::filesystem;
    // The root is kept with a trailing separator; the messages name the folder without it.
    const std::string folder = root.size() > 1 && root.back() == '/' ? root.substr(0, root.size() - 1) : root;
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    if (fs::is_directory(status))
        return true;
    if (fs::exists(status)) {
        ofLogError("tactilon") << "the data folder \"" << folder
                               << "\" is not a folder; nothing can be loaded from it or saved into it";
        return false;
    }
    const bool made = fs::create_directories(folder, ec);
    std::error_code there;
    if (!fs::is_directory(folder, there)) {
        ofLogError("tactilon") << "cannot make the data folder \"" << folder << "\" ("
                               << (ec ? ec.message() : "it is not there afterwards")
                               << "); nothing can be saved into it";
        return false;
    }
    if (made)
        ofLogNotice("tactilon") << "made the data folder \"" << folder << "\"";
    return true;
}
