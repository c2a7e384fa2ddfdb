#include "ShaderPath.h"

#include <vector>

namespace {

// A leading separator leaves an empty first component: the root of an absolute path. ".."
// must not take it away, or an absolute key would turn into a relative one.
void leaveComponent(std::vector<std::string>& kept) {
    bool onlyRoot = kept.size() == 1 && kept.front().empty();
    if (!kept.empty() && !onlyRoot)
        kept.pop_back();
}

void keepComponent(std::vector<std::string>& kept, std::string& pending) {
    if (pending == "..")
        leaveComponent(kept);
    else
        kept.push_back(pending);
    pending.clear();
}

} // namespace

std::string normalizeShaderPath(const std::string& path) {
    std::vector<std::string> kept;
    std::string pending;
    for (char c : path) {
        if (c == '/')
            c = '\\';
        else if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c == '\\')
            keepComponent(kept, pending);
        else
            pending += c;
    }
    if (!pending.empty())
        keepComponent(kept, pending);

    std::string key;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i > 0)
            key += '\\';
        key += kept[i];
    }
    return key;
}

std::string shaderKeyFolder(const std::string& key) {
    size_t last = key.rfind('\\');
    return last == std::string::npos ? std::string() : key.substr(0, last);
}

std::string shaderKeyFileName(const std::string& key) {
    size_t last = key.rfind('\\');
    return last == std::string::npos ? key : key.substr(last + 1);
}
