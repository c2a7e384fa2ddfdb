/*
 * Draws through a programmable GL pipeline. Each context gets its own default programs, a vertex
 * array and a streaming vertex buffer; currentResources builds them on first use, and a context
 * release hook frees them. startRender resets the surface, style, matrix and view stacks for a
 * frame and flushes waiting deletions, and finishRender reports and unwinds unbalanced pushes.
 * beginFramebuffer and endFramebuffer push and pop a surface together with a style and a view.
 * Every shape becomes a list of vertices for drawVertices, which picks a program, bakes the style
 * colour into each vertex and appends the vertices to the streaming buffer before drawing.
 */
#include "ofGLProgrammableRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "ofBitmapFont.h"
#include "ofGLContext.h"
#include "ofGLStateGuard.h"
#include "ofLog.h"
#include "ofShader.h"
#include "ofTessellator.h"

// Index:
// [SECTION] Per-context resources: the default programs, the vertex array and its buffer
// [SECTION] Frames and style
// [SECTION] Matrices and view
// [SECTION] Frame buffers
// [SECTION] Drawing

namespace {

// [SECTION] Per-context resources

const char* vertexSource = R"(#version 430 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 color;
layout(location = 3) in vec2 texCoord;
uniform mat4 modelViewProjectionMatrix;
out vec4 vColor;
out vec2 vTexCoord;
void main() {
    vColor = color;
    vTexCoord = texCoord;
    gl_Position = modelViewProjectionMatrix * vec4(position, 1.0);
}
)";

// The texture coordinate is passed along but unused; the colour comes from each vertex, which
// carries the style colour.
const char* colorSource = R"(#version 430 core
in vec4 vColor;
in vec2 vTexCoord;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Textures are tinted by the colour; the sampler type follows the texture target.
std::string textureSource(const char* sampler) {
    // The sampler type is spliced into the uniform declaration: "sampler2DRect" for rectangle
    // textures, which GL samples in texel units, and "sampler2D" otherwise.
    return std::string("#version 430 core\nuniform ") + sampler + R"( tex0;
in vec4 vColor;
in vec2 vTexCoord;
out vec4 fragColor;
void main() { fragColor = texture(tex0, vTexCoord) * vColor; }
)";
}

struct DefaultProgram {
    GLuint program = 0;
    // Stays -1 when the program has no such uniform (GL's value for a missing one); drawVertices
    // then skips the upload.
    GLint mvp = -1;
};

struct ContextResources {
    ofGLContextId owner;
    GLuint vao = 0;
    GLuint vbo = 0;
    GLsizeiptr vboSize = 0; // the bytes of its current storage
    GLsizeiptr vboUsed = 0; // of which draws since it was made have taken these
    DefaultProgram color, texture2D, textureRect;
    ofColor background = ofGLProgrammableRenderer::defaultBackground;
    // False when any of the three programs failed to link. currentResources then returns null and
    // nothing is drawn in that context.
    bool ok = false;
};

// A failed compile is logged, but the shader is still returned; the link in makeProgram fails in
// turn, and that is where the failure is acted on.
GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        ofLogError("ofGLProgrammableRenderer") << "default shader failed to compile: " << log;
    }
    return shader;
}

DefaultProgram makeProgram(const char* fragmentSource) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource);
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting the shaders after linking only flags them; the linked program keeps working.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        ofLogError("ofGLProgrammableRenderer") << "default program failed to link";
        glDeleteProgram(program);
        return {};
    }
    // The sampler is pointed at unit 0 once, without binding the program, because drawVertices
    // always binds the texture to unit 0. The colour program has no tex0, so the lookup gives -1
    // and the step is skipped.
    GLint sampler = glGetUniformLocation(program, "tex0");
    if (sampler >= 0)
        glProgramUniform1i(program, sampler, 0);
    return {program, glGetUniformLocation(program, "modelViewProjectionMatrix")};
}

// Must run with the owner current: the vertex array made here belongs to that context alone.
ContextResources makeResources(const ofGLContextId& owner) {
    ContextResources r;
    r.owner = owner;
    r.color = makeProgram(colorSource);
    r.texture2D = makeProgram(textureSource("sampler2D").c_str());
    r.textureRect = makeProgram(textureSource("sampler2DRect").c_str());
    glGenVertexArrays(1, &r.vao);
    glGenBuffers(1, &r.vbo);
    glBindVertexArray(r.vao);
    glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
    // Position, colour and texture coordinate per vertex (BufferVertex); the normal comes from
    // the current attribute value, the same for every draw.
    const GLsizei stride = sizeof(ofGLProgrammableRenderer::BufferVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ofGLProgrammableRenderer::BufferVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ofGLProgrammableRenderer::BufferVertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ofGLProgrammableRenderer::BufferVertex, u)));
    // With attribute 2 disabled, a shader reading location 2 gets the constant (0, 0, 1) for every
    // vertex.
    glDisableVertexAttribArray(2);
    glVertexAttrib3f(2, 0, 0, 1);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    r.ok = r.color.program && r.texture2D.program && r.textureRect.program;
    return r;
}

// Each name goes through ofGLDeleteObject, so it is deleted at once, waits, or is dropped,
// depending on whether its owner is current or alive.
void release(ContextResources& r) {
    ofGLDeleteObject(ofGLObjectKind::VertexArray, r.vao, r.owner);
    ofGLDeleteObject(ofGLObjectKind::Buffer, r.vbo, r.owner);
    for (DefaultProgram* p : {&r.color, &r.texture2D, &r.textureRect})
        ofGLDeleteObject(ofGLObjectKind::Program, p->program, r.owner);
}

std::map<ofGLContextSerial, ContextResources>& allResources() {
    // Created on the heap and never destroyed, like the context registry. The hook is registered
    // on the first call only, and it removes a context's entry as that context goes.
    static auto* resources = new std::map<ofGLContextSerial, ContextResources>;
    static int hook = ofGLAddContextReleaseHook([](ofGLContextSerial context) {
        auto it = resources->find(context);
        if (it != resources->end()) {
            // The hook runs with the dying context current, so the vertex array, buffer and
            // programs are deleted at once.
            release(it->second);
            resources->erase(it);
        }
    });
    (void)hook;
    return *resources;
}

// Null without a current context (reported once, so a headless run does not flood the log).
ContextResources* currentResources() {
    ofGLContextId current = ofGLGetCurrentContext();
    if (!current) {
        static bool reported = false;
        if (!reported)
            ofLogError("ofGLProgrammableRenderer") << "drawing needs a current OpenGL context";
        reported = true;
        return nullptr;
    }
    auto& all = allResources();
    auto it = all.find(current.context);
    if (it == all.end())
        it = all.emplace(current.context, makeResources(current)).first;
    return it->second.ok ? &it->second : nullptr;
}

// On an empty stack it warns and leaves `into` unchanged, so an extra pop keeps the current value.
template <class T> bool popInto(std::vector<T>& stack, T& into, const char* what) {
    if (stack.empty()) {
        ofLogWarning("ofGLProgrammableRenderer") << what << "(): nothing to pop";
        return false;
    }
    into = stack.back();
    stack.pop_back();
    return true;
}

} // namespace

const ofColor ofGLProgrammableRenderer::defaultBackground{200, 200, 200, 255};

ofGLProgrammableRenderer& ofGetGLRenderer() {
    static auto* renderer = new ofGLProgrammableRenderer;
    return *renderer;
}

// [SECTION] Frames and style

void ofGLProgrammableRenderer::startRender(int width, int height) {
    // Without a current context the whole frame setup is skipped, the CPU-side state included.
    if (!ofGLHasCurrentContext())
        return;
    // Deletions queued for this context run before the frame binds anything.
    ofGLFlushDeletions();
    // The window is surface 0 with frame buffer 0; frame buffers stack on top of it.
    surfaces = {Surface{0, width, height, true, 0}};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    style = ofStyle{};
    styleStack.clear();
    modelViewStack.clear();
    projectionStack.clear();
    viewStack.clear();
    currentMode = OF_MATRIX_MODELVIEW;
    // This is the member rectangle in GL's bottom-left coordinates; applyViewport passes it to the
    // GL function of the same name.
    glViewport = ofRectangle(0, 0, float(width), float(height));
    applyViewport();
    setupScreen();
    activeShader = nullptr;
    glUseProgram(0);
    setDepthTest(false);
    applyBlendMode();
}

void ofGLProgrammableRenderer::clearBackground() {
    ofColor bg = getBackgroundColor();
    clear(bg.r, bg.g, bg.b, bg.a);
}

void ofGLProgrammableRenderer::finishRender() {
    auto report = [](bool unbalanced, const char* what) {
        if (unbalanced)
            ofLogWarning("ofGLProgrammableRenderer")
                << what << " left without its pop at the end of the frame";
    };
    report(!styleStack.empty(), "ofPushStyle()");
    report(!modelViewStack.empty() || !projectionStack.empty(), "ofPushMatrix()");
    report(surfaces.size() > 1, "ofFbo::begin()");
    // Each endFramebuffer also pops a view and a style. The view check therefore comes after the
    // unwinding, so the views that beginFramebuffer pushed are not reported as unbalanced.
    while (surfaces.size() > 1)
        endFramebuffer();
    report(!viewStack.empty(), "ofPushView()");
    styleStack.clear();
    modelViewStack.clear();
    projectionStack.clear();
    viewStack.clear();
}

void ofGLProgrammableRenderer::setStyle(const ofStyle& newStyle) {
    style = newStyle;
    applyBlendMode();
}

void ofGLProgrammableRenderer::pushStyle() {
    styleStack.push_back(style);
}

void ofGLProgrammableRenderer::popStyle() {
    if (popInto(styleStack, style, "ofPopStyle"))
        applyBlendMode();
}

void ofGLProgrammableRenderer::setBlendMode(ofBlendMode mode) {
    style.blendingMode = mode;
    applyBlendMode();
}

void ofGLProgrammableRenderer::setCircleResolution(int resolution) {
    // A value below 3 is raised to 3, the fewest segments that still enclose an area; for example,
    // 1 becomes 3.
    style.circleResolution = std::max(3, resolution);
}

// The flag is kept even without a context, and drawVertices applies it again on every draw.
void ofGLProgrammableRenderer::setDepthTest(bool enabled) {
    depthTest = enabled;
    if (ofGLHasCurrentContext())
        enabled ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
}

void ofGLProgrammableRenderer::applyBlendMode() const {
    if (!ofGLHasCurrentContext())
        return;
    if (style.blendingMode == OF_BLENDMODE_DISABLED) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    // Subtract uses the reverse equation: destination minus source.
    glBlendEquation(style.blendingMode == OF_BLENDMODE_SUBTRACT ? GL_FUNC_REVERSE_SUBTRACT : GL_FUNC_ADD);
    switch (style.blendingMode) {
    case OF_BLENDMODE_ALPHA:
        // Colour mixes by source alpha, and alpha accumulates as source + destination × (1 −
        // source alpha).
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case OF_BLENDMODE_ADD:
    case OF_BLENDMODE_SUBTRACT:
        // Add and subtract leave the destination alpha as it is: the source alpha factor is zero
        // and the destination's is one.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        break;
    case OF_BLENDMODE_MULTIPLY:
        // destination x source; the destination keeps its alpha
        glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
        break;
    case OF_BLENDMODE_SCREEN:
        // Result = source × (1 − destination) + destination; source 0.5 over destination 0.5 gives
        // 0.75.
        glBlendFuncSeparate(GL_ONE_MINUS_DST_COLOR, GL_ONE, GL_ZERO, GL_ONE);
        break;
    case OF_BLENDMODE_DISABLED:
        break;
    }
}

void ofGLProgrammableRenderer::setBackgroundColor(const ofColor& color) {
    // The background is stored per context; without usable resources the call does nothing.
    if (ContextResources* r = currentResources())
        r->background = color;
}

ofColor ofGLProgrammableRenderer::getBackgroundColor() const {
    ContextResources* r = currentResources();
    return r ? r->background : defaultBackground;
}

void ofGLProgrammableRenderer::clear(float r, float g, float b, float a) {
    if (!ofGLHasCurrentContext())
        return;
    // Components are in 0–255 and scaled to GL's 0–1: 255 becomes 1.0.
    glClearColor(r / 255.f, g / 255.f, b / 255.f, a / 255.f);
    // Depth and stencil are cleared together with colour.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// [SECTION] Matrices and view

void ofGLProgrammableRenderer::pushMatrix() {
    (currentMode == OF_MATRIX_PROJECTION ? projectionStack : modelViewStack).push_back(current());
}

void ofGLProgrammableRenderer::popMatrix() {
    // popInto writes straight into current(); an empty stack leaves it as it is.
    popInto(currentMode == OF_MATRIX_PROJECTION ? projectionStack : modelViewStack, current(), "ofPopMatrix");
}

void ofGLProgrammableRenderer::translate(float x, float y, float z) {
    current().glTranslate(x, y, z);
}

void ofGLProgrammableRenderer::rotateDeg(float degrees, float ax, float ay, float az) {
    if (ax == 0 && ay == 0 && az == 0)
        return; // no axis, no rotation
    current().glRotate(degrees, ax, ay, az);
}

void ofGLProgrammableRenderer::scale(float x, float y, float z) {
    current().glScale(x, y, z);
}

void ofGLProgrammableRenderer::multMatrix(const ofMatrix4x4& m) {
    current() = m * current();
}

void ofGLProgrammableRenderer::loadMatrix(const ofMatrix4x4& m) {
    current() = m;
}

void ofGLProgrammableRenderer::loadIdentityMatrix() {
    current().makeIdentityMatrix();
}

const ofMatrix4x4& ofGLProgrammableRenderer::getCurrentMatrix(ofMatrixMode mode) const {
    return mode == OF_MATRIX_PROJECTION ? projection : modelView;
}

// The screen matrices put y = 0 at the bottom of normalised device space. A window shows that
// at its top, so it is flipped; a frame buffer keeps it, which stores the top row of the image
// in row 0 of its texture, where uploads put it and where reading back finds it.
ofMatrix4x4 ofGLProgrammableRenderer::orientation() const {
    return surface().isWindow ? ofMatrix4x4::newScaleMatrix(1, -1, 1) : ofMatrix4x4();
}

ofMatrix4x4 ofGLProgrammableRenderer::getModelViewProjectionMatrix() const {
    // Vectors multiply from the left (as in drawBitmapString), so model-view applies first, then
    // projection, then the window flip.
    return modelView * projection * orientation();
}

void ofGLProgrammableRenderer::applyViewport() const {
    if (ofGLHasCurrentContext())
        ::glViewport(GLint(glViewport.x), GLint(glViewport.y), GLsizei(glViewport.width),
                     GLsizei(glViewport.height));
}

void ofGLProgrammableRenderer::viewport(float x, float y, float width, float height, bool vflip) {
    const Surface& s = surface();
    // fromTop holds when vflip matches the surface kind: a window with vflip, or a frame buffer
    // without it. Then y counts from the top edge: in a 600-high surface, y 10 with height 100
    // gives GL y 490.
    bool fromTop = vflip == s.isWindow;
    float glY = fromTop ? float(s.height) - y - height : y;
    glViewport = ofRectangle(x, glY, width, height);
    applyViewport();
}

ofRectangle ofGLProgrammableRenderer::getCurrentViewport() const {
    const Surface& s = surface();
    // In a window, y is converted back to count from the top: GL y 490 with height 100 in a
    // 600-high window gives 10. In a frame buffer, the GL y is returned as it is.
    float y = s.isWindow ? float(s.height) - glViewport.y - glViewport.height : glViewport.y;
    return {glViewport.x, y, glViewport.width, glViewport.height};
}

void ofGLProgrammableRenderer::setupScreen() {
    float w = glViewport.width, h = glViewport.height;
    // An orthographic box over the viewport size, x from 0 to w, y from 0 to h and depth from
    // −1000 to 1000; a window's flip comes from orientation().
    projection = ofMatrix4x4::newOrthoMatrix(0, w, 0, h, -1000, 1000);
    modelView.makeIdentityMatrix();
}

void ofGLProgrammableRenderer::pushView() {
    viewStack.push_back(View{glViewport, modelView, projection, currentMode});
}

void ofGLProgrammableRenderer::popView() {
    View v;
    if (!popInto(viewStack, v, "ofPopView"))
        return;
    glViewport = v.glViewport;
    modelView = v.modelView;
    projection = v.projection;
    currentMode = v.mode;
    // Only the viewport needs re-applying to GL, because the matrices are read at each draw.
    applyViewport();
}

// [SECTION] Frame buffers

void ofGLProgrammableRenderer::beginFramebuffer(GLuint framebuffer, int width, int height, int colorBuffers,
                                                bool setupScreenForIt) {
    GLint previous = 0;
    GLint vp[4] = {};
    // Records the bound draw frame buffer for endFramebuffer to restore, and reads GL's actual
    // viewport so that pushView saves what is really set.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glGetIntegerv(GL_VIEWPORT, vp);
    glViewport = ofRectangle(float(vp[0]), float(vp[1]), float(vp[2]), float(vp[3]));
    // Pushed here and popped in reverse order by endFramebuffer, so style changes made inside a
    // frame buffer do not leak out of it.
    pushStyle();
    pushView();
    surfaces.push_back(Surface{framebuffer, width, height, false, GLuint(previous)});
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    std::vector<GLenum> buffers;
    // With colorBuffers 2, draws go to attachments 0 and 1; 0 gives an empty list.
    for (int i = 0; i < colorBuffers; ++i)
        buffers.push_back(GL_COLOR_ATTACHMENT0 + GLenum(i));
    glDrawBuffers(GLsizei(buffers.size()), buffers.data());
    glViewport = ofRectangle(0, 0, float(width), float(height));
    applyViewport();
    // Without setupScreenForIt the caller's matrices stay in force; the viewport covers the whole
    // frame buffer either way.
    if (setupScreenForIt)
        setupScreen();
}

void ofGLProgrammableRenderer::endFramebuffer() {
    // The window surface at the bottom is never popped.
    if (surfaces.size() <= 1) {
        ofLogWarning("ofGLProgrammableRenderer") << "ofFbo::end() without begin()";
        return;
    }
    GLuint previous = surfaces.back().previous;
    surfaces.pop_back();
    glBindFramebuffer(GL_FRAMEBUFFER, previous);
    popView();
    popStyle();
}

// [SECTION] Drawing

namespace {

// Each draw's vertices go after those of the draws before it, in storage that no queued draw
// has read yet; a full buffer gets new storage. Writing over vertices that a queued draw still
// reads would make the driver finish everything queued first: a software renderer then works
// through the whole target once per draw, and a frame of many small draws (a few per control
// point) takes seconds.
constexpr GLsizeiptr kStreamBytes = GLsizeiptr(1) << 20;

// The index of the first vertex written, -1 when the buffer cannot be written. `bytes` is a
// whole number of vertices of `stride` bytes, so every draw starts on a whole vertex.
GLint streamVertices(ContextResources& r, const void* data, GLsizeiptr bytes, GLsizeiptr stride) {
    // With 1 MiB of storage and 1,000,000 bytes used, a draw of 100,000 bytes does not fit. It
    // gets new storage of max(1 MiB, 100,000) = 1 MiB and writes from offset 0. A draw larger than
    // 1 MiB gets storage of exactly its own size.
    if (r.vboUsed + bytes > r.vboSize) {
        r.vboSize = std::max(kStreamBytes, bytes);
        r.vboUsed = 0;
        // A null upload gives the buffer fresh storage; draws still queued keep reading the old
        // storage.
        glBufferData(GL_ARRAY_BUFFER, r.vboSize, nullptr, GL_STREAM_DRAW);
    }
    const GLsizeiptr offset = r.vboUsed;
    void* target =
        glMapBufferRange(GL_ARRAY_BUFFER, offset, bytes,
                         GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    // If the map fails, vboUsed is left unchanged and the caller skips the draw.
    if (!target)
        return -1;
    std::memcpy(target, data, size_t(bytes));
    glUnmapBuffer(GL_ARRAY_BUFFER);
    r.vboUsed = offset + bytes;
    // Every write is whole vertices from offset 0, so the offset divides evenly; with a stride of
    // 36, offset 3600 gives first vertex 100.
    return GLint(offset / stride);
}

} // namespace

void ofGLProgrammableRenderer::drawVertices(GLenum primitive, const std::vector<Vertex>& vertices,
                                            const ofTextureData* texture, bool forceDefaultProgram,
                                            const ofMatrix4x4* mvp) {
    if (vertices.empty())
        return;
    ContextResources* r = currentResources();
    if (!r)
        return;
    // forceDefaultProgram bypasses the user shader, as drawBitmapString does.
    const ofShader* user = forceDefaultProgram ? nullptr : activeShader;
    GLuint program;
    GLint mvpLocation;
    if (user) {
        if (!user->isLinked())
            return; // its failure is in the log already; drawing with it would only raise GL errors
        program = user->getProgram();
        // The user shader's matrix uniform is looked up by name on every draw.
        mvpLocation = user->getUniformLocation("modelViewProjectionMatrix");
    } else {
        const DefaultProgram* p = &r->color;
        if (texture)
            p = texture->textureTarget == GL_TEXTURE_RECTANGLE ? &r->textureRect : &r->texture2D;
        program = p->program;
        mvpLocation = p->mvp;
    }

    glUseProgram(program);
    // An explicit matrix replaces the renderer's own model-view-projection.
    ofMatrix4x4 matrix = mvp ? *mvp : getModelViewProjectionMatrix();
    if (mvpLocation >= 0)
        glUniformMatrix4fv(mvpLocation, 1, GL_FALSE, matrix.getPtr());
    const ofColor& c = style.color;
    const float red = c.r / 255.f, green = c.g / 255.f, blue = c.b / 255.f, alpha = c.a / 255.f;
    bufferVertices.clear();
    // The style colour at the time of the draw is written into every vertex; there is no
    // per-vertex colour from the caller.
    for (const Vertex& v : vertices)
        bufferVertices.push_back({v.x, v.y, v.z, red, green, blue, alpha, v.u, v.v});
    // Blend and depth state are set again on every draw, so each draw uses this renderer's style
    // and flag whatever GL state other code has left.
    applyBlendMode();
    depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);

    // The texture is drawn from unit 0; whatever was bound there is bound again after the draw.
    std::optional<ofScopedTextureBinding> bound;
    if (texture) {
        glActiveTexture(GL_TEXTURE0);
        bound.emplace(texture->textureTarget, texture->textureID);
    }
    // The vertex array stays bound after the draw and the buffer keeps its storage until it is
    // full, so that the next shape finds both as they were (see BufferVertex in the header). Code with vertex
    // arrays of its own (Dear ImGui) binds them itself.
    GLint boundArray = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &boundArray);
    // The binding is queried first and the vertex array is rebound only when a different one is
    // bound.
    if (GLuint(boundArray) != r->vao)
        glBindVertexArray(r->vao);
    glBindBuffer(GL_ARRAY_BUFFER, r->vbo);
    const GLint first =
        streamVertices(*r, bufferVertices.data(), GLsizeiptr(bufferVertices.size() * sizeof(BufferVertex)),
                       GLsizeiptr(sizeof(BufferVertex)));
    // A negative index means the buffer could not be mapped, and nothing is drawn.
    if (first >= 0)
        glDrawArrays(primitive, first, GLsizei(bufferVertices.size()));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    bound.reset();
    // After a forced default draw, the user's shader is made current again for the GL calls that
    // follow.
    if (activeShader && forceDefaultProgram && activeShader->isLinked())
        glUseProgram(activeShader->getProgram());
}

void ofGLProgrammableRenderer::drawShape(GLenum filled, GLenum outlined,
                                         const std::vector<Vertex>& vertices) {
    drawVertices(style.bFill == OF_FILLED ? filled : outlined, vertices);
}

void ofGLProgrammableRenderer::drawRectangle(float x, float y, float w, float h) {
    drawShape(GL_TRIANGLE_FAN, GL_LINE_LOOP,
              {{x, y, 0, 0, 0}, {x + w, y, 0, 0, 0}, {x + w, y + h, 0, 0, 0}, {x, y + h, 0, 0, 0}});
}

void ofGLProgrammableRenderer::drawLine(float x1, float y1, float z1, float x2, float y2, float z2) {
    drawVertices(GL_LINES, {{x1, y1, z1, 0, 0}, {x2, y2, z2, 0, 0}});
}

void ofGLProgrammableRenderer::drawCircle(float x, float y, float radius) {
    const int n = style.circleResolution;
    std::vector<Vertex> vertices;
    if (style.bFill == OF_FILLED)
        vertices.push_back({x, y, 0, 0, 0});
    // Filled: the centre plus n + 1 rim points, the last repeating the first to close the fan, so
    // n = 3 gives 5 vertices. Outline: n points only.
    for (int i = 0; i <= n; ++i) {
        if (i == n && style.bFill != OF_FILLED)
            break; // the line loop closes itself
        double a = 2 * M_PI * i / n;
        vertices.push_back({x + radius * float(std::cos(a)), y + radius * float(std::sin(a)), 0, 0, 0});
    }
    drawShape(GL_TRIANGLE_FAN, GL_LINE_LOOP, vertices);
}

void ofGLProgrammableRenderer::drawArrow(const ofVec3f& start, const ofVec3f& end, float headSize) {
    drawLine(start.x, start.y, start.z, end.x, end.y, end.z);
    ofVec3f dir = end - start;
    if (dir.length() <= 0 || headSize <= 0)
        return;
    dir = dir.getNormalized();
    // A cone, apex at the end, twice as long as its radius; always solid.
    ofVec3f side =
        dir.getCrossed(std::fabs(dir.z) < 0.9f ? ofVec3f(0, 0, 1) : ofVec3f(1, 0, 0)).getNormalized();
    ofVec3f up = dir.getCrossed(side);
    // The base sits two head sizes back from the tip, and the cone's radius is one head size.
    ofVec3f base = end - dir * (headSize * 2);
    const int n = 12;
    std::vector<Vertex> vertices;
    for (int i = 0; i < n; ++i) {
        double a0 = 2 * M_PI * i / n, a1 = 2 * M_PI * (i + 1) / n;
        ofVec3f p0 = base + (side * float(std::cos(a0)) + up * float(std::sin(a0))) * headSize;
        ofVec3f p1 = base + (side * float(std::cos(a1)) + up * float(std::sin(a1))) * headSize;
        // Each of the 12 slices adds a side triangle to the tip and a base triangle to the centre
        // with the opposite winding: 72 vertices in all.
        for (const ofVec3f& p : {end, p0, p1, base, p1, p0})
            vertices.push_back({p.x, p.y, p.z, 0, 0});
    }
    drawVertices(GL_TRIANGLES, vertices);
}

void ofGLProgrammableRenderer::drawPolygon(const std::vector<ofVec3f>& points, bool close) {
    std::vector<Vertex> vertices;
    if (style.bFill == OF_FILLED) {
        // Filled polygons are triangulated by ofTessellatePolygon, and `close` is then ignored.
        for (const ofVec3f& p : ofTessellatePolygon(points))
            vertices.push_back({p.x, p.y, p.z, 0, 0});
        drawVertices(GL_TRIANGLES, vertices);
        return;
    }
    for (const ofVec3f& p : points)
        vertices.push_back({p.x, p.y, p.z, 0, 0});
    drawVertices(close ? GL_LINE_LOOP : GL_LINE_STRIP, vertices);
}

void ofGLProgrammableRenderer::endShape(bool close) {
    drawPolygon(shapeVertices, close);
    shapeVertices.clear();
}

void ofGLProgrammableRenderer::drawBitmapString(const std::string& text, float x, float y) {
    // The anchor follows the transform; the glyphs stay upright and one pixel per pixel.
    ofVec4f anchor = ofVec4f(x, y, 0, 1) * getModelViewProjectionMatrix();
    // A w of zero or below (a point at or behind the eye) or an empty viewport leaves nothing to
    // draw.
    if (anchor.w <= 0 || glViewport.width <= 0 || glViewport.height <= 0)
        return;
    float w = glViewport.width, h = glViewport.height;
    // Device coordinates are turned into pixels and rounded so that glyphs land on whole pixels:
    // x/w of 0 in an 800-wide viewport gives 400.
    float px = std::round((anchor.x / anchor.w + 1) * 0.5f * w);
    float py = std::round((anchor.y / anchor.w + 1) * 0.5f * h);
    // Down the image is down in device space in a window, up in a frame buffer.
    float down = surface().isWindow ? -1.f : 1.f;
    std::vector<Vertex> vertices;
    for (const ofVec2f& g : ofBitmapStringTriangles(text))
        vertices.push_back({(px + g.x) / w * 2 - 1, (py + down * g.y) / h * 2 - 1, 0, 0, 0});
    ofMatrix4x4 identity;
    drawVertices(GL_TRIANGLES, vertices, nullptr, true, &identity);
}

void ofGLProgrammableRenderer::drawTexture(const ofTextureData& d, float x, float y, float w, float h) {
    // tex_t is used as the far horizontal texture coordinate and tex_u as the far vertical one.
    drawVertices(GL_TRIANGLE_FAN,
                 {{x, y, 0, 0, 0},
                  {x + w, y, 0, d.tex_t, 0},
                  {x + w, y + h, 0, d.tex_t, d.tex_u},
                  {x, y + h, 0, 0, d.tex_u}},
                 &d);
}
