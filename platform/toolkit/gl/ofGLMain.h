#pragma once
// The toolkit's graphics half in one include, with the core:
//
//   ofGraphics.h                drawing calls: style, transforms, view, shapes, text
//   ofGLProgrammableRenderer.h  the renderer behind them (startRender/finishRender)
//   ofTexture.h                 reference-counted GL textures; ofDisableArbTex
//   ofFbo.h                     off-screen frame buffers
//   ofShader.h                  GLSL programs with includes and typed uniforms
//   ofGLContext.h               live contexts and safe release of GL objects
//   ofGLUtils.h                 texture formats
//   ofBitmapFont.h ofTessellator.h

#include "ofMain.h"

#include "ofBitmapFont.h"
#include "ofFbo.h"
#include "ofGLContext.h"
#include "ofGLProgrammableRenderer.h"
#include "ofGLUtils.h"
#include "ofGraphics.h"
#include "ofShader.h"
#include "ofTessellator.h"
#include "ofTexture.h"
