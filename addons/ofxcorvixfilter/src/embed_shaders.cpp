// embed_shaders: writes the C++ source of the embedded shader table.
//
//   embed_shaders <output.cpp> <shader file>...
//
// Each shader file (an absolute path, as the build gives it) becomes one entry whose key is
// normalizeShaderPath of that path, the same function the loader applies to the paths it
// builds from its callers' __FILE__, so both sides agree. The output is rewritten only when
// its content changes, which keeps rebuilds quiet. A file that cannot be read or two files
// with one key stop the build with a message.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ShaderPath.h"

namespace {

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return !in.bad();
}

// A C++ string literal for any bytes: the text of a shader may itself hold quotes and
// backslashes (one stored text is C++ source). Octal escapes always take three digits, so a
// following digit can never join the escape.
std::string literal(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n\"\n    \""; break;
        default:
            if (c < 0x20 || c >= 0x7f) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\%03o", c);
                out += escape;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

bool sameAsFile(const std::string& path, const std::string& text) {
    std::string existing;
    return readFile(path, existing) && existing == text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: embed_shaders <output.cpp> <shader file>...\n";
        return 2;
    }
    std::ostringstream source;
    source << "// Written by embed_shaders from the shader files of the source tree; do not edit.\n"
           << "#include \"EmbeddedShaderTable.h\"\n\n"
           << "const EmbeddedShaderEntry embeddedShaderEntries[] = {\n";
    std::set<std::string> keys;
    for (int i = 2; i < argc; ++i) {
        std::string path = argv[i], text;
        if (!readFile(path, text)) {
            std::cerr << "embed_shaders: cannot read " << path << "\n";
            return 1;
        }
        std::string key = normalizeShaderPath(path);
        if (!keys.insert(key).second) {
            std::cerr << "embed_shaders: two shader files give the key " << key << "\n";
            return 1;
        }
        source << "    {" << literal(key) << ",\n    " << literal(text) << "},\n";
    }
    source << "};\n\nconst size_t embeddedShaderEntryCount = " << keys.size() << ";\n";

    std::string output = argv[1];
    if (sameAsFile(output, source.str()))
        return 0;
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << source.str();
    out.close();
    if (!out) {
        std::cerr << "embed_shaders: cannot write " << output << "\n";
        return 1;
    }
    return 0;
}
