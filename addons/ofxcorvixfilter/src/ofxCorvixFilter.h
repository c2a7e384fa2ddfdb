#pragma once
// The GPU filter chain, in one include.
//
//   ProcessFiltersGPU   the chain: operator parameters (guiGroup "Corvix"), sixteen stages,
//                       process(input) -> resultTexture and five more published stage images
//   ImageFilterGPU      one stage: a frame buffer, a program and its pooled uniforms
//   ParameterPool       a stage's uniforms as named parameters
//   ParaSync            links that keep operator parameters and uniforms equal
//   loadShaderProgram   programs from the shader files beside a source file, or from
//   EmbeddedShaderTable   the table of every shipped shader text when a file is missing

#include "EmbeddedShaderTable.h"
#include "ParaSync.h"
#include "ParameterPool.h"
#include "ProcessFiltersGPU.h"
#include "ShaderLoader.h"
#include "imagefiltergpu.h"
