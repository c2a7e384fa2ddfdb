#pragma once
// Where one shader stage's text comes from: its file when that exists and is not empty,
// otherwise the embedded shader table.
//
// A file's text is used as it stands (the toolkit resolves its includes against the files
// beside it). A file that the toolkit does not read (TrustedFolder.h), or one bigger than
// ofShader::maxFileBytes, is refused with one warning under "ofShader" and then counts as
// missing. When the file is missing or empty and the table holds the path's key, the notice
// "Load "<file name>" from memory!!!" is logged and the stored text is taken, with its
// includes expanded from the table. When neither has a text the result is empty, which the
// toolkit then reports as a failed compilation. Costs one file read.

#include <string>

#include "EmbeddedShaderTable.h"

struct ShaderStageSource {
    std::string text;
    // The folder that the toolkit resolves the text's remaining include lines against: the
    // real folder of the file (the key form is not a path this system can open).
    std::string folder;
    bool fromTable = false;
};

ShaderStageSource readShaderStageSource(const std::string& path);
ShaderStageSource readShaderStageSource(const std::string& path, const ShaderTextMap& table);
