#pragma once
// GL state that one operation changes and puts back when its scope ends, so that an upload, a
// read-back or a draw leaves the caller's pixel-store values and bindings as it found them.
//
//   {
//       ofScopedTextureBinding bind(target, id);
//       ofScopedPixelStore alignment(GL_PACK_ALIGNMENT, ofGetGLAlignment(rowBytes));
//       glGetTexImage(target, 0, format, type, data);
//   } // the alignment, then the binding, are what they were before
//
// A guard reads the value in place when it is made (one glGetIntegerv), sets its own and
// writes the earlier value back when it goes; guards made in one scope are undone in reverse
// order. They need a current context; they are neither copied nor moved.

#include <epoxy/gl.h>

// How each kind of state is read and set, by the name GL gives it.
// A pixel-store parameter (GL_PACK_ALIGNMENT, GL_UNPACK_ALIGNMENT, GL_PACK_ROW_LENGTH, ...).
struct ofPixelStoreState {
    static GLint get(GLenum parameter);
    static void set(GLenum parameter, GLint value);
};
// The texture bound to GL_TEXTURE_2D or GL_TEXTURE_RECTANGLE (the targets of the toolkit's
// textures) on the active texture unit.
struct ofTextureBindingState {
    static GLint get(GLenum target);
    static void set(GLenum target, GLint texture);
};
// The buffer bound to GL_PIXEL_PACK_BUFFER or GL_PIXEL_UNPACK_BUFFER, which decides whether a
// transfer reads and writes memory or a buffer object.
struct ofPixelBufferBindingState {
    static GLint get(GLenum target);
    static void set(GLenum target, GLint buffer);
};

template <class State> class ofScopedGLState {
public:
    ofScopedGLState(GLenum name, GLint value) : name(name), previous(State::get(name)) {
        State::set(name, value);
    }
    ~ofScopedGLState() { State::set(name, previous); }
    ofScopedGLState(const ofScopedGLState&) = delete;
    ofScopedGLState& operator=(const ofScopedGLState&) = delete;

private:
    GLenum name;
    GLint previous;
};

using ofScopedPixelStore = ofScopedGLState<ofPixelStoreState>;
using ofScopedTextureBinding = ofScopedGLState<ofTextureBindingState>;
using ofScopedPixelBufferBinding = ofScopedGLState<ofPixelBufferBindingState>;
