/*
 * Gets one shader stage's text: the file at the path when it yields text, otherwise the embedded
 * table's entry under the path's normalized key, with its includes expanded against the key's
 * folder. The one-argument overload uses the program's embedded table.
 */
#include "ShaderSource.h"

#include "ShaderIncludes.h"
#include "ShaderPath.h"
#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofShader.h"

ShaderStageSource readShaderStageSource(const std::string& path, const ShaderTextMap& table) {
    ShaderStageSource source;
    const ofFileContents file = ofReadFile(path, ofShader::maxFileBytes);
    // A file that is there but cannot be used is said once and then passed over like a
    // missing one.
    if (!file.read && !file.missing)
        ofLogWarning("ofShader") << "couldn't read the shader \"" << path << "\" (" << file.why
                                 << "); it is taken as missing";
    source.text = file.buffer.getText();
    // Set before the fallback, so even a text taken from the table keeps the real folder of the
    // file.
    source.folder = ofFilePath::getEnclosingDirectory(path, false);
    if (!source.text.empty())
        return source;

    std::string key = normalizeShaderPath(path);
    auto entry = table.find(key);
    if (entry != table.end()) {
        ofLogNotice() << "Load \"" << shaderKeyFileName(key) << "\" from memory!!!";
        source.text = entry->second;
        source.fromTable = true;
    }
    // Includes are expanded from the table relative to the key's folder, not the real one.
    source.text = expandIncludes(source.text, shaderKeyFolder(key), table);
    return source;
}

ShaderStageSource readShaderStageSource(const std::string& path) {
    return readShaderStageSource(path, EmbeddedShaderTable::get());
}
