/*
 * Expands include lines of shader texts from a key-to-text table, recursively. matchPragmaInclude
 * picks out an include line and its name, and includeKey joins that name to the current text's
 * folder and normalises it. The entry's text is then expanded in turn against its own key's
 * folder. One list of included keys is shared by the whole expansion, so an entry met anywhere
 * earlier is dropped later; other lines pass through unchanged.
 */
#include "ShaderIncludes.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

#include "ShaderPath.h"
#include "ofFileUtils.h"
#include "ofLog.h"

namespace {

// Level 0 is the top text, so up to 32 nested includes expand and the text at level 33 becomes "".
constexpr int maxIncludeDepth = 32;

bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The next blank-separated word from position at (advanced past it); "" at the end.
std::string nextWord(const std::string& line, size_t& at) {
    while (at < line.size() && isBlank(line[at]))
        ++at;
    size_t start = at;
    while (at < line.size() && !isBlank(line[at]))
        ++at;
    return line.substr(start, at - start);
}

// <common.glsl> and "x" pass, while <x and "x' fail; a word that opens with no delimiter, such as
// ab, passes whatever its last character is.
bool isDelimitedName(const std::string& word) {
    if (word.size() < 2)
        return false;
    char first = word.front(), last = word.back();
    if (first == '<')
        return last == '>';
    if (first == '"' || first == '\'')
        return last == first;
    return true;
}

// The key of an include: folder and name joined and made absolute, in key form. The folders
// handed around here are keys already, hence absolute ("\..." or "c:\..."); only a relative
// one is resolved, against the data folder as the toolkit resolves every relative path.
std::string includeKey(const std::string& folder, const std::string& name) {
    std::string joined = folder + "\\" + name;
    // Absolute means a leading backslash or any colon, so folder c:\src with name common.glsl is
    // normalised straight from c:\src\common.glsl, never through the data folder.
    bool absolute = !folder.empty() && (folder.front() == '\\' || folder.find(':') != std::string::npos);
    return normalizeShaderPath(absolute ? joined : ofFilePath::getAbsolutePath(joined));
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // A final newline adds no empty line, so a text of a, newline, b, newline gives the lines a
    // and b; an empty text gives no lines.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string expand(const std::string& text, const std::string& folder, const ShaderTextMap& table,
                   std::vector<std::string>& included, int level) {
    if (level > maxIncludeDepth) {
        ofLogError("ofShader")
            << "glsl header inclusion depth limit reached, might be caused by cyclic header inclusion";
        return "";
    }
    std::ostringstream out;
    for (const std::string& line : splitLines(text)) {
        std::string name;
        if (!matchPragmaInclude(line, name)) {
            out << line << "\n";
            continue;
        }
        std::string key = includeKey(folder, name);
        if (std::find(included.begin(), included.end(), key) != included.end()) {
            ofLogVerbose("ofShader") << name << " already included";
            continue;
        }
        // The key is recorded before the lookup, so a missing entry is reported once, and later
        // includes of it log only as already included.
        included.push_back(key);
        auto entry = table.find(key);
        if (entry == table.end()) {
            ofLogError("ofShader") << "Could not open glsl include file " << key;
            continue;
        }
        // Nested names resolve against the included entry's own folder, not the top text's.
        out << expand(entry->second, shaderKeyFolder(key), table, included, level + 1) << "\n";
    }
    return out.str();
}

} // namespace

bool matchPragmaInclude(const std::string& line, std::string& name) {
    name.clear();
    size_t at = 0;
    while (at < line.size() && isBlank(line[at]))
        ++at;
    if (at == line.size() || line[at] != '#')
        return false;
    ++at;
    std::string pragma = nextWord(line, at);
    std::string include = nextWord(line, at);
    std::string file = nextWord(line, at);
    if (pragma != "pragma" || include != "include" || !isDelimitedName(file))
        return false;
    name = file.substr(1, file.size() - 2);
    return true;
}

std::string expandIncludes(const std::string& text, const std::string& folder, const ShaderTextMap& table) {
    std::vector<std::string> included;
    return expand(text, folder, table, included, 0);
}

std::string expandIncludes(const std::string& text, const std::string& folder) {
    return expandIncludes(text, folder, EmbeddedShaderTable::get());
}
