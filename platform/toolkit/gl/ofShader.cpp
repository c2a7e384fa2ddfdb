#include "ofShader.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "ofFileUtils.h"
#include "ofGLProgrammableRenderer.h"
#include "ofLog.h"
#include "ofTexture.h"

namespace {

// Nesting levels start at 0 for the stage's own source; text at a deeper level is replaced by an
// empty string.
constexpr int maxIncludeDepth = 32;

// Returns nullptr for any type this class does not build, which setupShaderFromSource rejects and
// setupShaderFromFile checks before streaming it.
const char* stageName(GLenum type) {
    switch (type) {
    case GL_VERTEX_SHADER:
        return "GL_VERTEX_SHADER";
    case GL_FRAGMENT_SHADER:
        return "GL_FRAGMENT_SHADER";
    case GL_GEOMETRY_SHADER:
        return "GL_GEOMETRY_SHADER";
    case GL_TESS_CONTROL_SHADER:
        return "GL_TESS_CONTROL_SHADER";
    case GL_TESS_EVALUATION_SHADER:
        return "GL_TESS_EVALUATION_SHADER";
    case GL_COMPUTE_SHADER:
        return "GL_COMPUTE_SHADER";
    default:
        return nullptr;
    }
}

// `#pragma include "name"` or <name>, blanks allowed around every word; what follows the name
// is ignored. Returns the name, or "" for any other line.
std::string includedName(const std::string& line) {
    std::istringstream in(line);
    std::string pragma, include, name;
    in >> std::ws;
    if (in.get() != '#')
        return "";
    in >> pragma >> include >> name;
    if (pragma != "pragma" || include != "include" || name.size() < 2)
        return "";
    char open = name.front(), close = name.back();
    // Opening and closing marks must match, so `"a.glsl'` or `<a.glsl"` give "".
    bool quoted = (open == '"' || open == '\'') && close == open;
    bool bracketed = open == '<' && close == '>';
    return quoted || bracketed ? name.substr(1, name.size() - 2) : "";
}

// Folders given the other way round (as a source path may be written on another system).
std::string withForwardSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The reported length counts the terminating NUL. The buffer is sized to it, at least 1 so data()
// stays writable when there is no log, then cut at the first NUL, so an empty log gives "".
std::string infoLog(GLuint object, bool program) {
    GLint length = 0;
    program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
            : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(size_t(std::max(length, 1)), '\0');
    program ? glGetProgramInfoLog(object, length, nullptr, log.data())
            : glGetShaderInfoLog(object, length, nullptr, log.data());
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    return log;
}

// Lists the sampler and image types that setUniform1i and setUniformTexture accept in place of
// GL_SAMPLER_2D.
bool isSampler(GLenum type) {
    switch (type) {
    case GL_SAMPLER_1D:
    case GL_SAMPLER_2D:
    case GL_SAMPLER_3D:
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_2D_RECT:
    case GL_SAMPLER_2D_ARRAY:
    case GL_SAMPLER_2D_MULTISAMPLE:
    case GL_SAMPLER_2D_SHADOW:
    case GL_SAMPLER_2D_RECT_SHADOW:
    case GL_SAMPLER_BUFFER:
    case GL_INT_SAMPLER_2D:
    case GL_UNSIGNED_INT_SAMPLER_2D:
    case GL_INT_SAMPLER_2D_RECT:
    case GL_UNSIGNED_INT_SAMPLER_2D_RECT:
    case GL_IMAGE_2D:
    case GL_IMAGE_2D_RECT:
        return true;
    default:
        return false;
    }
}

} // namespace

ofShader::~ofShader() {
    unload();
}

// Until the first stage sets owner, only a current context is required; after that the current
// context must be in owner's share group.
bool ofShader::usable(const char* operation) const {
    if (!ofGLHasCurrentContext()) {
        ofLogError("ofShader") << operation << "(): no OpenGL context is current";
        return false;
    }
    if (owner && ofGLGetCurrentContext().shareGroup != owner.shareGroup) {
        ofLogError("ofShader") << operation
                               << "(): the program belongs to an OpenGL context that does not share "
                                  "objects with the current one";
        return false;
    }
    return true;
}

// [SECTION] Building

std::string ofShader::expandIncludes(const std::string& source, const std::string& folder,
                                     std::vector<std::string>& included, int level) const {
    // Each path is recorded before it is expanded, so a file that includes itself is cut by the
    // duplicate check. This limit stops chains of more than 32 distinct nested files.
    if (level > maxIncludeDepth) {
        ofLogError("ofShader")
            << "glsl header inclusion depth limit reached, might be caused by cyclic header "
               "inclusion";
        return "";
    }
    std::string out;
    std::istringstream lines(source);
    std::string line;
    // getline drops each newline, so every kept line gets one back; an included file's text is
    // followed by one extra newline.
    while (std::getline(lines, line)) {
        std::string name = includedName(line);
        if (name.empty()) {
            out += line + "\n";
            continue;
        }
        std::string path = ofFilePath::getAbsolutePath(ofFilePath::join(folder, name));
        // included lives for one whole stage, so a file already spliced in anywhere earlier in
        // this stage, at any depth, is dropped rather than pasted twice.
        if (std::find(included.begin(), included.end(), path) != included.end()) {
            ofLogVerbose("ofShader") << name << " already included";
            continue;
        }
        included.push_back(path);
        ofFileContents file = ofReadFile(path, maxFileBytes);
        if (!file.read) {
            ofLogError("ofShader") << "Could not open glsl include file " << path
                                   << (file.missing ? "" : " (" + file.why + ")");
            continue;
        }
        const std::string includedFolder = ofFilePath::getEnclosingDirectory(path, false);
        out += expandIncludes(file.buffer.getText(), includedFolder, included, level + 1) + "\n";
    }
    return out;
}

bool ofShader::setupShaderFromSource(GLenum type, std::string source, std::string sourceDirectoryPath) {
    const char* stage = stageName(type);
    if (!stage) {
        ofLogError("ofShader") << "setupShaderFromSource(): unknown shader type 0x" << std::hex << type;
        return false;
    }
    // Adding a stage after linkProgram starts a fresh build: unload deletes the old stages and
    // program.
    if (loaded)
        unload();
    if (!usable("setupShaderFromSource"))
        return false;
    GLuint id = glCreateShader(type);
    if (id == 0) {
        ofLogError("ofShader") << "setupShaderFromSource(): failed creating " << stage << " shader";
        return false;
    }
    // The first stage fixes the share group that later calls must match; unload clears it again.
    if (!owner)
        owner = ofGLGetCurrentContext();

    std::vector<std::string> included;
    // Each stage gets its own included list, so two stages may both include the same file.
    std::string text = expandIncludes(source, withForwardSlashes(sourceDirectoryPath), included, 0);
    const char* pointer = text.c_str();
    glShaderSource(id, 1, &pointer, nullptr);
    glCompileShader(id);
    GLint compiled = GL_FALSE;
    glGetShaderiv(id, GL_COMPILE_STATUS, &compiled);
    // The log is read even after a successful compile, so driver warnings are still shown.
    std::string log = infoLog(id, false);
    if (!compiled)
        ofLogError("ofShader") << "setupShaderFromSource(): " << stage << " shader failed to compile\n"
                               << log;
    else if (!log.empty())
        ofLogWarning("ofShader") << "setupShaderFromSource(): " << stage << " shader compiled with messages\n"
                                 << log;
    // Kept even when it failed: linkProgram counts every stage that was set up.
    stages.push_back({type, id, text});
    return compiled == GL_TRUE;
}

bool ofShader::setupShaderFromFile(GLenum type, const std::string& path) {
    // The path is taken relative to the data folder, and the file's own folder becomes the base
    // for its includes.
    std::string file = ofToDataPath(path);
    ofFileContents contents = ofReadFile(file, maxFileBytes);
    if (!contents.read) {
        // stageName is tested before streaming because it is nullptr for unknown types.
        ofLogError("ofShader") << "setupShaderFromFile(): couldn't load "
                               << (stageName(type) ? stageName(type) : "") << " shader from \"" << file
                               << "\" (" << contents.why << ")";
        return false;
    }
    return setupShaderFromSource(type, contents.buffer.getText(), ofFilePath::getEnclosingDirectory(file, false));
}

bool ofShader::load(const std::string& vertPath, const std::string& fragPath, const std::string& geomPath) {
    if (loaded)
        unload();
    // Stage results are not checked here; linkProgram decides the return. With all three paths
    // empty no stage exists, and linkProgram returns false because unload has just cleared loaded.
    if (!vertPath.empty())
        setupShaderFromFile(GL_VERTEX_SHADER, vertPath);
    if (!fragPath.empty())
        setupShaderFromFile(GL_FRAGMENT_SHADER, fragPath);
    if (!geomPath.empty())
        setupShaderFromFile(GL_GEOMETRY_SHADER, geomPath);
    return linkProgram();
}

bool ofShader::linkProgram() {
    if (stages.empty()) {
        ofLogError("ofShader") << "linkProgram(): trying to link GLSL program, but no shaders created yet";
        // Without stages nothing changes, and the previous loaded state is returned.
        return loaded;
    }
    if (!usable("linkProgram"))
        return loaded;
    // The program object is created, and the stages attached, only on the first link; a relink
    // reuses the same attachments.
    if (program == 0) {
        program = glCreateProgram();
        for (const Stage& s : stages)
            glAttachShader(program, s.id);
    }
    // The renderer feeds these locations; shaders need no layout qualifiers for them.
    glBindAttribLocation(program, 0, "position");
    glBindAttribLocation(program, 1, "color");
    glBindAttribLocation(program, 2, "normal");
    glBindAttribLocation(program, 3, "texcoord");
    // Both spellings share location 3. A shader declares one of them, and binding a name the
    // shader lacks has no effect.
    glBindAttribLocation(program, 3, "texCoord");
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    // A failed link still ends with loaded set and a true return; only linked records that the GL
    // accepted the program.
    linked = ok == GL_TRUE;
    uniforms.clear();
    // Cleared on every link so stale locations are not used and type warnings can be given again.
    reportedMismatches.clear();
    if (linked)
        readUniforms();
    else
        ofLogError("ofShader") << "linkProgram(): program failed to link\n" << infoLog(program, true);
    loaded = true;
    return true;
}

void ofShader::readUniforms() {
    GLint count = 0;
    glGetProgramInterfaceiv(program, GL_UNIFORM, GL_ACTIVE_RESOURCES, &count);
    for (GLint i = 0; i < count; ++i) {
        const GLenum props[] = {GL_NAME_LENGTH, GL_TYPE, GL_LOCATION};
        GLint values[3] = {};
        glGetProgramResourceiv(program, GL_UNIFORM, GLuint(i), 3, props, 3, nullptr, values);
        if (values[2] < 0)
            continue; // a member of a uniform block
        // GL_NAME_LENGTH counts the NUL, so the buffer is that long (at least 1) and is cut at the
        // first NUL afterwards.
        std::string name(size_t(std::max(values[0], 1)), '\0');
        glGetProgramResourceName(program, GL_UNIFORM, GLuint(i), values[0], nullptr, name.data());
        name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
        Uniform u{values[2], GLenum(values[1])};
        uniforms[name] = u;
        // The GL names an array by its first element, e.g. "weights[0]". The entry is also stored
        // as "weights", so the bare name sets element 0 and findUniform can find the array when
        // asked for "weights[2]".
        if (name.size() > 3 && name.compare(name.size() - 3, 3, "[0]") == 0)
            uniforms[name.substr(0, name.size() - 3)] = u;
    }
}

void ofShader::unload() {
    // A program still active in the renderer is ended first, so the renderer is not left pointing
    // at it.
    if (ofGetGLRenderer().getActiveShader() == this)
        end();
    for (const Stage& s : stages)
        ofGLDeleteObject(ofGLObjectKind::Shader, s.id, owner);
    ofGLDeleteObject(ofGLObjectKind::Program, program, owner);
    stages.clear();
    uniforms.clear();
    reportedMismatches.clear();
    program = 0;
    loaded = linked = false;
    owner = {};
}

std::string ofShader::getShaderSource(GLenum type) const {
    for (auto it = stages.rbegin(); it != stages.rend(); ++it)
        if (it->type == type)
            return it->source;
    return "";
}

// [SECTION] Drawing

void ofShader::begin() const {
    if (!loaded) {
        ofLogWarning("ofShader") << "begin(): the program has not been linked";
        return;
    }
    // The renderer records the shader even when the program cannot be used, so end() and unload()
    // still find it and clear it.
    ofGetGLRenderer().setActiveShader(this);
    if (linked && usable("begin"))
        glUseProgram(program);
}

void ofShader::end() const {
    if (ofGetGLRenderer().getActiveShader() != this)
        return;
    ofGetGLRenderer().setActiveShader(nullptr);
    if (ofGLHasCurrentContext())
        glUseProgram(0);
}

// [SECTION] Uniforms

const ofShader::Uniform* ofShader::findUniform(const std::string& name, Uniform& arrayElement) const {
    // An exact name is matched first; this covers "weights[0]" and the bare array name stored by
    // readUniforms.
    auto it = uniforms.find(name);
    if (it != uniforms.end())
        return &it->second;
    // An element of an array, "weights[2]": the GL knows where it is, the array knows its type.
    size_t bracket = name.find('[');
    if (bracket == std::string::npos)
        return nullptr;
    auto array = uniforms.find(name.substr(0, bracket));
    if (array == uniforms.end())
        return nullptr;
    // Element locations are not cached: every call asks the GL again, and an index past the end
    // gets -1 and yields nullptr. The result lives in the caller's arrayElement, so the returned
    // pointer is valid only while that variable lives.
    arrayElement = {glGetUniformLocation(program, name.c_str()), array->second.type};
    return arrayElement.location >= 0 ? &arrayElement : nullptr;
}

GLint ofShader::getUniformLocation(const std::string& name) const {
    Uniform element{};
    const Uniform* u = linked ? findUniform(name, element) : nullptr;
    return u ? u->location : -1;
}

template <class Set>
void ofShader::setUniform(const char* operation, const std::string& name, std::initializer_list<GLenum> types,
                          Set set) const {
    if (!linked || !usable(operation))
        return;
    Uniform element{};
    const Uniform* u = findUniform(name, element);
    if (!u)
        return; // not an active uniform of this program: nothing to set
    // Listing GL_SAMPLER_2D admits every type isSampler accepts, so setUniform1i also reaches
    // sampler2DRect and image2D uniforms. Likewise setUniform1f("flag", 1) on a bool uniform
    // matches through GL_BOOL.
    bool matches =
        std::find(types.begin(), types.end(), u->type) != types.end() ||
        (std::find(types.begin(), types.end(), GL_SAMPLER_2D) != types.end() && isSampler(u->type));
    if (!matches) {
        // insert().second is true only the first time, so each mismatching name is warned once
        // until the next link or unload.
        if (reportedMismatches.insert(name).second)
            ofLogWarning("ofShader") << operation << "(): uniform \"" << name << "\" has another type (0x"
                                     << std::hex << u->type << "); not set";
        return;
    }
    set(u->location);
}

void ofShader::setUniform1i(const std::string& name, int v1) const {
    setUniform("setUniform1i", name, {GL_INT, GL_BOOL, GL_SAMPLER_2D},
               [&](GLint l) { glProgramUniform1i(program, l, v1); });
}

void ofShader::setUniform2i(const std::string& name, int v1, int v2) const {
    setUniform("setUniform2i", name, {GL_INT_VEC2, GL_BOOL_VEC2},
               [&](GLint l) { glProgramUniform2i(program, l, v1, v2); });
}

void ofShader::setUniform3i(const std::string& name, int v1, int v2, int v3) const {
    setUniform("setUniform3i", name, {GL_INT_VEC3, GL_BOOL_VEC3},
               [&](GLint l) { glProgramUniform3i(program, l, v1, v2, v3); });
}

void ofShader::setUniform4i(const std::string& name, int v1, int v2, int v3, int v4) const {
    setUniform("setUniform4i", name, {GL_INT_VEC4, GL_BOOL_VEC4},
               [&](GLint l) { glProgramUniform4i(program, l, v1, v2, v3, v4); });
}

void ofShader::setUniform1f(const std::string& name, float v1) const {
    setUniform("setUniform1f", name, {GL_FLOAT, GL_BOOL},
               [&](GLint l) { glProgramUniform1f(program, l, v1); });
}

void ofShader::setUniform2f(const std::string& name, float v1, float v2) const {
    setUniform("setUniform2f", name, {GL_FLOAT_VEC2, GL_BOOL_VEC2},
               [&](GLint l) { glProgramUniform2f(program, l, v1, v2); });
}

void ofShader::setUniform3f(const std::string& name, float v1, float v2, float v3) const {
    setUniform("setUniform3f", name, {GL_FLOAT_VEC3, GL_BOOL_VEC3},
               [&](GLint l) { glProgramUniform3f(program, l, v1, v2, v3); });
}

void ofShader::setUniform4f(const std::string& name, float v1, float v2, float v3, float v4) const {
    setUniform("setUniform4f", name, {GL_FLOAT_VEC4, GL_BOOL_VEC4},
               [&](GLint l) { glProgramUniform4f(program, l, v1, v2, v3, v4); });
}

void ofShader::setUniformMatrix4f(const std::string& name, const ofMatrix4x4& m) const {
    // Row-major row-vector storage is the column-major layout of the same transform in GLSL.
    setUniform("setUniformMatrix4f", name, {GL_FLOAT_MAT4},
               [&](GLint l) { glProgramUniformMatrix4fv(program, l, 1, GL_FALSE, m.getPtr()); });
}

void ofShader::setUniformTexture(const std::string& name, const ofTexture& texture, int textureUnit) const {
    if (!linked || !usable("setUniformTexture"))
        return;
    GLint units = 0;
    // The unit must exist on this GL; with 32 combined units, for example, only 0 to 31 are
    // accepted.
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    if (textureUnit < 0 || textureUnit >= units) {
        ofLogError("ofShader") << "setUniformTexture(): texture unit " << textureUnit << " does not exist";
        return;
    }
    if (!texture.isAllocated()) {
        ofLogWarning("ofShader") << "setUniformTexture(): texture for \"" << name << "\" not allocated";
        return;
    }
    Uniform element{};
    const Uniform* u = findUniform(name, element);
    bool rectangle = texture.getTextureData().textureTarget == GL_TEXTURE_RECTANGLE;
    // Only sampler uniforms are compared, and a missing uniform skips the check. This shares
    // reportedMismatches with setUniform, so a name warned here is not warned about its type
    // before the next link.
    if (u && (u->type == GL_SAMPLER_2D_RECT) != rectangle && isSampler(u->type) &&
        reportedMismatches.insert(name).second)
        ofLogWarning("ofShader") << "setUniformTexture(): \"" << name << "\" samples "
                                 << (rectangle ? "2-D textures but the texture is a rectangle texture"
                                               : "rectangle textures but the texture is a 2-D texture");
    // The texture is bound even when the name is not an active uniform; setUniform1i then sets
    // nothing. bind leaves unit 0 active afterwards.
    texture.bind(textureUnit);
    setUniform1i(name, textureUnit);
}
