#pragma once
// Which OpenGL contexts are alive, and how GL objects are released safely.
//
// Textures, buffers, render buffers, shaders and programs belong to a share group (every
// context created sharing another one joins its group); frame buffers and vertex arrays
// belong to the one context that made them. A GL name may only be deleted while a context
// that owns it is current, and never after that context is gone. ofGLDeleteObject does the
// right thing in every case:
//   - an owning context is current: the name is deleted at once;
//   - no owning context is current but one is alive: the deletion waits until one is current
//     (the window loop flushes it at the start of that context's frame);
//   - every owning context is gone (the last window closed, or the process is ending): the
//     name went with its context, nothing is called.
//
// The window layer reports the contexts it creates and destroys. A context that nobody
// registered (a test's own hidden window) counts as alive while it is current and forms a
// share group of its own. Main thread only, like all GL work of the program.

#include <epoxy/gl.h>

#include <cstdint>
#include <functional>

// The platform's handle of a context (the GLFW window that owns it).
using ofGLContextHandle = const void*;

// Identifies one context, or one share group, for as long as the process runs: serials are
// never reused, so a new context at the address of a closed one is not taken for it.
using ofGLContextSerial = uint64_t;

struct ofGLContextId {
    ofGLContextSerial context = 0; // 0: no context
    ofGLContextSerial shareGroup = 0;
    explicit operator bool() const { return context != 0; }
};

enum class ofGLObjectKind { Texture, Buffer, Renderbuffer, Shader, Program, Framebuffer, VertexArray };

// The context that is current on this thread (empty when none is).
ofGLContextId ofGLGetCurrentContext();
bool ofGLHasCurrentContext();
bool ofGLIsContextAlive(ofGLContextSerial context);
bool ofGLIsShareGroupAlive(ofGLContextSerial shareGroup);

// Deletes a GL name, at once, later or never, as described above. `owner` is the context
// that made the object (its share group is used for the shareable kinds).
void ofGLDeleteObject(ofGLObjectKind kind, GLuint name, const ofGLContextId& owner);
// Deletes what waits for the current context or its share group.
void ofGLFlushDeletions();

// For the window layer: a context was created (with its handle current), sharing the
// objects of `sharesWith` (null for none).
void ofGLContextCreated(ofGLContextHandle context, ofGLContextHandle sharesWith);
// For the window layer: the context is about to be destroyed and is current. Runs the
// release hooks and the waiting deletions, then forgets the context.
void ofGLContextWillBeDestroyed(ofGLContextHandle context);

// Per-context state (vertex arrays, frame buffers) registers a hook that releases it when a
// context goes; the hook runs with that context current. Returns an id for removal.
int ofGLAddContextReleaseHook(std::function<void(ofGLContextSerial)> hook);
void ofGLRemoveContextReleaseHook(int id);
