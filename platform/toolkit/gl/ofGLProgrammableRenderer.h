#pragma once
// The programmable (OpenGL 4.3 core) renderer behind the drawing calls of ofGraphics.h.
//
// Coordinates: the screen set-up puts the origin at the top left of the window or frame
// buffer, x to the right and y downwards, one unit per pixel. Transforms follow the row-vector
// convention of ofMatrix4x4: a vertex p is drawn at p * modelView * projection. Inside a frame
// buffer the image is laid out so that row 0 of its texture is the top row, like every other
// texture, and reads back first.
//
// Programs: while a user's ofShader is begun, every draw goes through it and gets its
// "modelViewProjectionMatrix" uniform set; otherwise the renderer's own programs draw (plain
// colour, or a texture tinted by the colour). Vertex attributes: 0 position (vec3), 1 color
// (vec4, the current colour), 2 normal (vec3, (0, 0, 1)), 3 texCoord (vec2).
//
// State: the style (colour, fill, blend mode, circle resolution) and the matrices are the
// renderer's, reset by startRender at the start of each window's frame; GL's own state is set
// before every draw, so code that changes it in between (Dear ImGui) does no harm. Vertex
// arrays and buffers are made per context (they are not shared between contexts) and released
// when their context goes. Cost: one buffer upload and one draw call per shape; the uploads
// go one after the other into a streaming vertex buffer, never over vertices a queued draw
// still reads, so a draw never waits for the ones before it.
//
// Failures: drawing without a current context does nothing (logged once); more pops than
// pushes are logged and ignored; a shader that failed to build draws nothing.

#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "ofColor.h"
#include "ofMatrix4x4.h"
#include "ofRectangle.h"
#include "ofTextureData.h"
#include "ofVec3f.h"

class ofShader;

enum ofBlendMode {
    OF_BLENDMODE_DISABLED = 0,
    OF_BLENDMODE_ALPHA = 1,
    OF_BLENDMODE_ADD = 2,
    OF_BLENDMODE_SUBTRACT = 3,
    OF_BLENDMODE_MULTIPLY = 4,
    OF_BLENDMODE_SCREEN = 5,
};

enum ofFillFlag { OF_OUTLINE = 0, OF_FILLED = 1 };

enum ofMatrixMode { OF_MATRIX_MODELVIEW = 0, OF_MATRIX_PROJECTION = 1 };

struct ofStyle {
    ofColor color{255, 255, 255, 255};
    ofFillFlag bFill = OF_FILLED;
    ofBlendMode blendingMode = OF_BLENDMODE_ALPHA;
    int circleResolution = 32;
};

class ofGLProgrammableRenderer {
public:
    static const ofColor defaultBackground;

    // [SECTION] Frames: called by the window layer around each window's update and draw.
    // Binds the window's frame buffer, sets the viewport and the screen matrices for a
    // surface of that size and starts from the default style.
    void startRender(int width, int height);
    // Clears the current surface to the background of the current context; the window layer
    // calls it between a window's update and its draw.
    void clearBackground();
    // Ends the frame: stacks left unbalanced are reported and emptied, a frame buffer left
    // begun is ended.
    void finishRender();

    // [SECTION] Style
    const ofStyle& getStyle() const { return style; }
    void setStyle(const ofStyle& newStyle);
    void pushStyle();
    void popStyle();
    void setColor(const ofColor& color) { style.color = color; }
    void setFillMode(ofFillFlag fill) { style.bFill = fill; }
    void setBlendMode(ofBlendMode mode);
    void setCircleResolution(int resolution);
    void setDepthTest(bool enabled);
    // The background of the current context: cleared to at each frame start.
    void setBackgroundColor(const ofColor& color);
    ofColor getBackgroundColor() const;
    // Clears colour, depth and stencil of the current surface (colour channels 0 to 255).
    void clear(float r, float g, float b, float a);

    // [SECTION] Matrices and view
    void matrixMode(ofMatrixMode mode) { currentMode = mode; }
    ofMatrixMode getMatrixMode() const { return currentMode; }
    void pushMatrix();
    void popMatrix();
    void translate(float x, float y, float z);
    void rotateDeg(float degrees, float ax, float ay, float az);
    void scale(float x, float y, float z);
    // Applies m before the current transform (p * m * current).
    void multMatrix(const ofMatrix4x4& m);
    void loadMatrix(const ofMatrix4x4& m);
    void loadIdentityMatrix();
    const ofMatrix4x4& getCurrentMatrix(ofMatrixMode mode) const;
    // What the vertex shader receives: model-view times projection, oriented for the surface.
    ofMatrix4x4 getModelViewProjectionMatrix() const;
    // Viewport in the surface's coordinates: from its top left when vflip (the default),
    // from its bottom left otherwise.
    void viewport(float x, float y, float width, float height, bool vflip = true);
    ofRectangle getCurrentViewport() const;
    // Screen matrices for the current viewport: origin top left, y down, one unit per pixel.
    void setupScreen();
    // Saves and restores the viewport, both matrices and the matrix mode.
    void pushView();
    void popView();

    // [SECTION] Frame buffers (used by ofFbo): draws into `framebuffer` of that size until
    // endFramebuffer, saving the style and the view and restoring both at the end.
    void beginFramebuffer(GLuint framebuffer, int width, int height, int colorBuffers, bool setupScreen);
    void endFramebuffer();
    bool isDrawingIntoFramebuffer() const { return surfaces.size() > 1; }

    // [SECTION] Shapes, in the current style and transform
    void drawRectangle(float x, float y, float w, float h);
    void drawLine(float x1, float y1, float z1, float x2, float y2, float z2);
    void drawCircle(float x, float y, float radius);
    void drawArrow(const ofVec3f& start, const ofVec3f& end, float headSize);
    // A polygon through the points; filled (odd winding, concave and self-crossing allowed)
    // or outlined, closed or open.
    void drawPolygon(const std::vector<ofVec3f>& points, bool close);
    // Text in the bitmap font at the transformed anchor; see ofBitmapFont.h.
    void drawBitmapString(const std::string& text, float x, float y);
    // The texture's level 0 over the rectangle, tinted by the current colour (ofTexture::draw).
    void drawTexture(const ofTextureData& texture, float x, float y, float w, float h);

    // The ofBeginShape / ofVertex / ofEndShape accumulation.
    void beginShape() { shapeVertices.clear(); }
    void vertex(const ofVec3f& p) { shapeVertices.push_back(p); }
    void endShape(bool close);

    // [SECTION] User programs (used by ofShader::begin and end)
    void setActiveShader(const ofShader* shader) { activeShader = shader; }
    const ofShader* getActiveShader() const { return activeShader; }

    // What the vertex buffer holds per vertex. The colour travels with the vertices rather than
    // as a current attribute value, the vertex array stays bound and the buffer gets new
    // storage only once draws have filled it: a software renderer (Mesa's llvmpipe) takes a
    // change of any of these (a new colour, binding another vertex array or none, new storage) as new
    // drawing state and copies its whole fragment state, some 33 KB, for the next draw, which
    // made every shape of a panel or a blob label cost far more than its pixels.
    struct BufferVertex {
        float x, y, z;
        float r, g, b, a;
        float u, v;
    };

private:
    struct Vertex {
        float x, y, z, u, v;
    };
    struct Surface {
        GLuint framebuffer;
        int width, height;
        bool isWindow;
        GLuint previous; // the frame buffer bound before this one was begun
    };
    struct View {
        ofRectangle glViewport;
        ofMatrix4x4 modelView, projection;
        ofMatrixMode mode;
    };

    ofMatrix4x4& current() { return currentMode == OF_MATRIX_PROJECTION ? projection : modelView; }
    const Surface& surface() const { return surfaces.back(); }
    ofMatrix4x4 orientation() const;
    void applyViewport() const;
    void applyBlendMode() const;
    void drawVertices(GLenum primitive, const std::vector<Vertex>& vertices,
                      const ofTextureData* texture = nullptr, bool forceDefaultProgram = false,
                      const ofMatrix4x4* mvp = nullptr);
    void drawShape(GLenum filled, GLenum outlined, const std::vector<Vertex>& vertices);

    ofStyle style;
    std::vector<ofStyle> styleStack;
    ofMatrix4x4 modelView, projection;
    ofMatrixMode currentMode = OF_MATRIX_MODELVIEW;
    std::vector<ofMatrix4x4> modelViewStack, projectionStack;
    ofRectangle glViewport;
    std::vector<View> viewStack;
    std::vector<Surface> surfaces{Surface{0, 0, 0, true, 0}};
    std::vector<ofVec3f> shapeVertices;
    std::vector<BufferVertex> bufferVertices; // the last draw's, kept for its capacity
    const ofShader* activeShader = nullptr;
    bool depthTest = false;
};

// The one renderer of the program (both windows draw through it, one after the other).
ofGLProgrammableRenderer& ofGetGLRenderer();
