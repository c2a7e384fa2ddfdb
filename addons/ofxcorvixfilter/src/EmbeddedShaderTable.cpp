#include "EmbeddedShaderTable.h"

namespace {

ShaderTextMap buildTable() {
    ShaderTextMap table;
    for (size_t i = 0; i < embeddedShaderEntryCount; ++i)
        table.emplace(embeddedShaderEntries[i].key, embeddedShaderEntries[i].text);
    return table;
}

// Builds the table before main(); later users only read it.
[[maybe_unused]] const ShaderTextMap& builtAtStart = EmbeddedShaderTable::get();

} // namespace

const ShaderTextMap& EmbeddedShaderTable::get() {
    // The entries are constant-initialised, so they exist before any dynamic initialiser runs.
    static const ShaderTextMap table = buildTable();
    return table;
}

const char* EmbeddedShaderTable::find(const std::string& key) {
    const ShaderTextMap& table = get();
    auto it = table.find(key);
    return it == table.end() ? nullptr : it->second;
}
