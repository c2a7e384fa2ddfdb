// The include expansion of shader texts: a text and a small table of shader texts, all from
// the input, expanded as the loader expands a text it takes from the table.
//
// The input is split at zero bytes: the first part is the text to expand, the next parts
// the texts of the table's entries (zero bytes cannot occur in the table's texts). The keys
// are fixed: files beside the text, in a folder below it and one above, so that includes of
// the fuzzer's own writing, "../" and "sub/" included, find entries and form chains and cycles.
//
// Promises checked:
// - the expansion ends (cycles, repeats and depth are bounded) and does not crash;
// - every line of the result ends with "\n", and no include line is left in it: each was
//   replaced or dropped;
// - the lines of the text that are not include lines all appear, in their order;
// - each entry is included once at most, so the result is never longer than all texts
//   together, each once, with a line feed per line and two per include;
// - a text without include lines comes back as it is (with a last line feed);
// - expanding again gives the same result.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "ShaderIncludes.h"
#include "ofLog.h"

namespace {

const std::string folder = "\\tree\\shaders";
const char* const keys[] = {
    "\\tree\\shaders\\a.glsl",    "\\tree\\shaders\\b.glsl",         "\\tree\\shaders\\sub\\c.glsl",
    "\\tree\\d.glsl",             "\\tree\\shaders\\sub\\deep\\e.glsl", "\\tree\\shaders\\pass.frag",
};

std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

// The lines as the expansion reads them: split at "\n", no empty last line after a final "\n".
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines = splitAt(text, '\n');
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

bool isIncludeLine(const std::string& line) {
    std::string name;
    return matchPragmaInclude(line, name);
}

// Whether `part` is `whole` with some lines left out (each line of part found in order).
bool keptInOrder(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
    size_t at = 0;
    for (const std::string& line : part) {
        while (at < whole.size() && whole[at] != line)
            ++at;
        if (at == whole.size())
            return false;
        ++at;
    }
    return true;
}

// Beyond this an input is not fed (see fuzz::fedInput): shader texts are a few KB, and 64 KB
// of include lines take well under a tenth of a second of processor time in the sanitized
// build.
constexpr size_t kMaxFedBytes = 64 * 1024;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::limitInputLength(argc, argv, kMaxFedBytes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool silent = (ofSetLogLevel(OF_LOG_SILENT), true);
    (void)silent;
    std::vector<std::string> parts = splitAt(fuzz::fedInput(data, size, kMaxFedBytes), '\0');
    const std::string text = parts[0];
    ShaderTextMap table;
    size_t bound = 2 * (text.size() + 1);
    for (size_t i = 1; i < parts.size() && i <= std::size(keys); ++i) {
        table[keys[i - 1]] = parts[i].c_str();
        bound += 2 * (parts[i].size() + 1) + 2;
    }

    const std::string out = expandIncludes(text, folder, table);
    fuzz::require(out.empty() || out.back() == '\n', "every line of the result ends with a line feed");
    const std::vector<std::string> lines = linesOf(out);
    for (const std::string& line : lines)
        fuzz::require(!isIncludeLine(line), "no include line is left in the result");
    std::vector<std::string> own;
    for (const std::string& line : linesOf(text))
        if (!isIncludeLine(line))
            own.push_back(line);
    fuzz::require(keptInOrder(own, lines), "the text's own lines are all kept, in their order");
    fuzz::require(out.size() <= bound, "each entry is included once at most");
    if (own.size() == linesOf(text).size())
        fuzz::require(out == (text.empty() || text.back() == '\n' ? text : text + "\n"),
                      "a text without includes comes back as it is");
    fuzz::require(expandIncludes(text, folder, table) == out, "expanding again gives the same result");
    return 0;
}
