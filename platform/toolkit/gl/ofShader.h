#pragma once
// A GLSL program: stages compiled from source, linked, bound for drawing, with uniforms.
//
//   ofShader shader;
//   shader.setupShaderFromSource(GL_VERTEX_SHADER, vertText, folder);
//   shader.setupShaderFromSource(GL_FRAGMENT_SHADER, fragText, folder);
//   shader.linkProgram();
//   shader.begin(); shader.setUniform1f("scale", 2); ofDrawRectangle(...); shader.end();
//
// Includes: a line `#pragma include "name"` (or <name>) is replaced by the file of that name,
// relative to the folder given with the source (to the including file's folder when nested).
// A file is included once per stage; a missing file, one that is refused (TrustedFolder.h) or
// is bigger than maxFileBytes, and nesting deeper than 32 levels are logged and their lines
// dropped.
//
// Loaded and linked: a stage that fails to compile is kept, and linkProgram marks the program
// loaded and returns true whenever it holds a stage, even when the GL refuses to link it; such
// a program draws nothing while begun. Without any stage linkProgram logs "linkProgram():
// trying to link GLSL program, but no shaders created yet" and returns the loaded state. Every
// failure goes to the log under "ofShader", with the GL's own messages; nothing throws.
//
// Attributes: position, color, normal and texcoord (or texCoord) are bound to locations 0 to 3
// before linking, so shaders need no layout qualifiers for them.
//
// Uniforms are set with glProgramUniform*, so they may be set before begin(). A name that the
// program does not have as an active uniform is ignored; a value of the wrong type for the
// uniform is reported once per name and not set. Textures are bound to the unit given.
//
// Main thread, with a context of the program's share group current. Not copyable.

#include <epoxy/gl.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ofGLContext.h"
#include "ofMatrix4x4.h"
#include "ofVec2f.h"
#include "ofVec3f.h"
#include "ofVec4f.h"

class ofTexture;

class ofShader {
public:
    // The largest shader file that is read (shaders and their includes hold a few kilobytes).
    static constexpr size_t maxFileBytes = size_t(1) << 20;

    ofShader() = default;
    ~ofShader();
    ofShader(const ofShader&) = delete;
    ofShader& operator=(const ofShader&) = delete;

    // Files relative to the data folder; includes resolve against each file's folder. An
    // empty path means no such stage. Returns the result of linkProgram.
    bool load(const std::string& vertPath, const std::string& fragPath, const std::string& geomPath = "");
    // Releases the program first when it has been linked. Returns whether the stage compiled.
    bool setupShaderFromSource(GLenum type, std::string source, std::string sourceDirectoryPath = "");
    bool setupShaderFromFile(GLenum type, const std::string& path);
    bool linkProgram();
    void unload();

    // linkProgram has run with at least one stage.
    bool isLoaded() const { return loaded; }
    // The GL linked the program: it can draw.
    bool isLinked() const { return linked; }
    GLuint getProgram() const { return program; }
    // The text compiled for the last stage of that type (includes resolved); "" for none.
    std::string getShaderSource(GLenum type) const;

    void begin() const;
    void end() const;

    // -1 when the program has no active uniform of that name.
    GLint getUniformLocation(const std::string& name) const;

    void setUniform1i(const std::string& name, int v1) const;
    void setUniform2i(const std::string& name, int v1, int v2) const;
    void setUniform3i(const std::string& name, int v1, int v2, int v3) const;
    void setUniform4i(const std::string& name, int v1, int v2, int v3, int v4) const;
    void setUniform1f(const std::string& name, float v1) const;
    void setUniform2f(const std::string& name, float v1, float v2) const;
    void setUniform3f(const std::string& name, float v1, float v2, float v3) const;
    void setUniform4f(const std::string& name, float v1, float v2, float v3, float v4) const;
    void setUniform2f(const std::string& name, const ofVec2f& v) const { setUniform2f(name, v.x, v.y); }
    void setUniform3f(const std::string& name, const ofVec3f& v) const { setUniform3f(name, v.x, v.y, v.z); }
    void setUniform4f(const std::string& name, const ofVec4f& v) const {
        setUniform4f(name, v.x, v.y, v.z, v.w);
    }
    void setUniformMatrix4f(const std::string& name, const ofMatrix4x4& m) const;
    // Binds the texture to the unit and points the sampler uniform at it.
    void setUniformTexture(const std::string& name, const ofTexture& texture, int textureUnit) const;

private:
    struct Stage {
        GLenum type;
        GLuint id;
        std::string source;
    };
    struct Uniform {
        GLint location;
        GLenum type;
    };
    bool usable(const char* operation) const;
    void readUniforms();
    const Uniform* findUniform(const std::string& name, Uniform& arrayElement) const;
    template <class Set>
    void setUniform(const char* operation, const std::string& name, std::initializer_list<GLenum> types,
                    Set set) const;
    std::string expandIncludes(const std::string& source, const std::string& folder,
                               std::vector<std::string>& included, int level) const;

    std::vector<Stage> stages;
    GLuint program = 0;
    bool loaded = false;
    bool linked = false;
    ofGLContextId owner;
    std::map<std::string, Uniform> uniforms;
    mutable std::set<std::string> reportedMismatches;
};
