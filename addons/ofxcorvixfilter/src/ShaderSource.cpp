#include "ShaderSource.h"

#include "ShaderIncludes.h"
#include "ShaderPath.h"
#include "ofFileUtils.h"
#include "ofLog.h"

ShaderStageSource readShaderStageSource(const std::string& path, const ShaderTextMap& table) {
    ShaderStageSource source;
    source.text = ofBufferFromFile(path).getText();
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
    source.text = expandIncludes(source.text, shaderKeyFolder(key), table);
    return source;
}

ShaderStageSource readShaderStageSource(const std::string& path) {
    return readShaderStageSource(path, EmbeddedShaderTable::get());
}
