#include "ShaderLoader.h"

#include "ShaderSource.h"
#include "ofFileUtils.h"
#include "ofLog.h"

bool setupShaderStage(ofShader& shader, GLenum type, std::string path) {
    ShaderStageSource source = readShaderStageSource(path);
    if (shader.setupShaderFromSource(type, source.text, source.folder))
        return true;
    // The toolkit's lines give the compiler's words; this one says which file they are about and
    // what follows: a program with a stage that did not compile does not link, and the toolkit
    // draws nothing with a program that did not link.
    ofLogError("ofShader")
        << "\"" << path
        << "\" did not compile; the passes that use it draw nothing until it is put right "
           "and loaded again (F5 in the front end's window; the tracking application loads "
           "its shaders at start only)";
    return false;
}

bool loadShaderProgram(ofShader& shader, std::string sourcePath, std::string vertName, std::string fragName,
                       std::string geomName) {
    // Plain concatenation: a name keeps its own "/" (the key form evens out the separators).
    std::string folder = ofFilePath::getEnclosingDirectory(sourcePath);
    const std::pair<GLenum, const std::string&> stages[] = {
        {GL_VERTEX_SHADER, vertName}, {GL_FRAGMENT_SHADER, fragName}, {GL_GEOMETRY_SHADER, geomName}};
    for (const auto& [type, name] : stages)
        if (!name.empty())
            setupShaderStage(shader, type, folder + name);
    return shader.linkProgram();
}
