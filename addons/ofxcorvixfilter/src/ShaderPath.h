#pragma once
// Shader paths in the key form of the embedded shader table.
//
// A key is the build-time path of a shader file with "/" turned into "\", "A"-"Z" lowered,
// ".." components resolved and no trailing separator, so the loader and the build-time
// generator of the table (which both call normalizeShaderPath) agree byte for byte, whatever
// spelling a caller's path has. Pure string work: no file system access, never fails.

#include <string>

// "C:/Data/Shaders/../Flip.FRAG" -> "c:\data\flip.frag"; "c:\x\y\" -> "c:\x\y";
// "c:\x\\.\y" stays as it is (empty and "." components are kept); "" -> "".
// A ".." that has nothing before it to remove (or only the root of an absolute path) is dropped.
std::string normalizeShaderPath(const std::string& path);

// What a key holds before its last "\" ("" when it has none), without a trailing separator.
std::string shaderKeyFolder(const std::string& key);

// What follows the last "\" of a key: its file name.
std::string shaderKeyFileName(const std::string& key);
