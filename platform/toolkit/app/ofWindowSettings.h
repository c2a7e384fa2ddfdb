#pragma once
// What a window is made with: size, title, mode, the OpenGL context's version and buffers,
// and the window whose context it shares.
//
// Defaults: 1024 x 768 pixels, untitled, windowed, OpenGL 4.3 core (the renderer's shaders are
// GLSL 430; an older version is raised to it), double-buffered, 8 bits per colour channel, a
// 24-bit depth buffer, no stencil, no multisampling, visible, decorated, resizable, placed by
// the system, on the first monitor.

#include <memory>
#include <string>

#include "ofAppBaseWindow.h"
#include "ofVec2f.h"

enum ofWindowMode { OF_WINDOW = 0, OF_FULLSCREEN = 1, OF_GAME_MODE = 2 };

struct ofGLFWWindowSettings {
    void setGLVersion(int major, int minor) { glVersionMajor = major, glVersionMinor = minor; }
    void setSize(int w, int h) { width = w, height = h; }
    void setPosition(const ofVec2f& p) { position = p, positionSet = true; }
    int getGLVersionMajor() const { return glVersionMajor; }
    int getGLVersionMinor() const { return glVersionMinor; }
    bool isPositionSet() const { return positionSet; }
    const ofVec2f& getPosition() const { return position; }

    int width = 1024;
    int height = 768;
    std::string title;
    ofWindowMode windowMode = OF_WINDOW;
    int numSamples = 0;
    bool doubleBuffering = true;
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
    int depthBits = 24, stencilBits = 0;
    bool stereo = false;
    bool visible = true;
    bool iconified = false;
    bool decorated = true;
    bool resizable = true;
    int monitor = 0;
    bool multiMonitorFullScreen = false;
    // A window created by ofCreateWindow; its textures, buffers and programs are then usable in
    // the new window too (frame buffers and vertex arrays never are).
    std::shared_ptr<ofAppBaseWindow> shareContextWith;

private:
    int glVersionMajor = 4;
    int glVersionMinor = 3;
    ofVec2f position;
    bool positionSet = false;
};
