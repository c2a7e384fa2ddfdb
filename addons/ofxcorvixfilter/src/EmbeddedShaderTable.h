#pragma once
// EmbeddedShaderTable: the GLSL text of every shader this program ships, keyed by the
// normalised path (normalizeShaderPath) at which its file lay when the program was built.
//
// The build writes the key/text pairs from the shader files of the source tree (the
// embed_shaders generator), so the keys are those of the folder the tree was built in and
// the loader finds an entry by computing the same key from its caller's __FILE__. An
// installed program, whose tree is gone, therefore still builds every shader program from
// these texts. The texts live in static storage and are not copied; the map is complete
// before main() runs and is only read afterwards (no locks needed).

#include <cstddef>
#include <map>
#include <string>

// Key -> zero-terminated GLSL text in static storage.
using ShaderTextMap = std::map<std::string, const char*>;

// One pair as the generator writes it.
struct EmbeddedShaderEntry {
    const char* key;
    const char* text;
};

// Written by the generator into the build folder.
extern const EmbeddedShaderEntry embeddedShaderEntries[];
extern const size_t embeddedShaderEntryCount;

class EmbeddedShaderTable {
public:
    // The program-wide table, built by a static initialiser (and safe to reach from another one).
    static const ShaderTextMap& get();
    // The text stored under the key, or null when there is none.
    static const char* find(const std::string& key);
};
