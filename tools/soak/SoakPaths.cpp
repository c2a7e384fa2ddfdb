/*
 * Finds the tool's folder through the /proc/self/exe link, then looks for a name there and in the
 * folder's parent.
 */
#include "SoakPaths.h"

#include <filesystem>

namespace soak {

namespace fs = std::filesystem;

std::string toolFolder() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? "" : self.parent_path().string();
}

std::string besideTheTool(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return "";
    // The tool's own folder is tried first, so a copy beside the tool wins. An error from exists
    // counts as absent.
    for (const fs::path& place : {fs::path(folder), fs::path(folder).parent_path()}) {
        std::error_code ec;
        fs::path candidate = place / name;
        if (fs::exists(candidate, ec))
            return candidate.string();
    }
    return "";
}

} // namespace soak
