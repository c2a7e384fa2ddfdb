#pragma once
// The program's two windows: the front end's (1024 x 848, OpenGL 4.3, four samples, shown)
// and the tracking application's (1024 x 768, made from the same record, sharing the first
// one's context, so that a texture made in either can be sampled in the other). Both titles
// stay empty: the tracking application shows its frame rate in its own while it runs.
// main() opens its windows with these, and so does the main-loop benchmark, so that it
// measures the windows the program has.

#include <memory>
#include <utility>

#include "ofWindowSettings.h"

inline ofGLFWWindowSettings frontEndWindowSettings() {
    ofGLFWWindowSettings settings;
    settings.title = "";
    settings.windowMode = OF_WINDOW;
    settings.setSize(1024, 848);
    settings.setGLVersion(4, 3);
    settings.numSamples = 4;
    settings.doubleBuffering = true;
    settings.redBits = settings.greenBits = settings.blueBits = settings.alphaBits = 8;
    settings.depthBits = 24;
    settings.stencilBits = 0;
    settings.stereo = false;
    settings.visible = true;
    settings.iconified = false;
    settings.decorated = true;
    settings.resizable = true;
    settings.monitor = 0;
    settings.multiMonitorFullScreen = false;
    return settings;
}

inline ofGLFWWindowSettings trackingWindowSettings(std::shared_ptr<ofAppBaseWindow> frontEndWindow) {
    ofGLFWWindowSettings settings = frontEndWindowSettings();
    settings.shareContextWith = std::move(frontEndWindow);
    settings.setSize(1024, 768);
    return settings;
}
