/*
 * Supplies the get and set pairs that ofScopedGLState calls to save and restore pixel-store
 * values, texture bindings and pixel-buffer bindings, each value read with one glGetIntegerv.
 */
#include "ofGLStateGuard.h"

namespace {

GLint integer(GLenum query) {
    GLint value = 0;
    glGetIntegerv(query, &value);
    return value;
}

} // namespace

GLint ofPixelStoreState::get(GLenum parameter) {
    return integer(parameter);
}
void ofPixelStoreState::set(GLenum parameter, GLint value) {
    glPixelStorei(parameter, value);
}

GLint ofTextureBindingState::get(GLenum target) {
    // Every target but GL_TEXTURE_RECTANGLE is read as the GL_TEXTURE_2D binding, while set binds
    // whatever target it is given.
    return integer(target == GL_TEXTURE_RECTANGLE ? GL_TEXTURE_BINDING_RECTANGLE : GL_TEXTURE_BINDING_2D);
}
void ofTextureBindingState::set(GLenum target, GLint texture) {
    glBindTexture(target, GLuint(texture));
}

GLint ofPixelBufferBindingState::get(GLenum target) {
    return integer(target == GL_PIXEL_PACK_BUFFER ? GL_PIXEL_PACK_BUFFER_BINDING
                                                  : GL_PIXEL_UNPACK_BUFFER_BINDING);
}
void ofPixelBufferBindingState::set(GLenum target, GLint buffer) {
    glBindBuffer(target, GLuint(buffer));
}
