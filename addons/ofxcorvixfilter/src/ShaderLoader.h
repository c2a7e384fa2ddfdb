#pragma once
// loadShaderProgram: builds a shader program from the shader files beside a source file, or
// from the embedded shader table where a file is missing or empty.
//
//   loadShaderProgram(shader, __FILE__, "shaders/pass.vert", "shaders/flip.frag", "");
//
// The names are relative to the folder of the given source path (the caller passes its own
// __FILE__, absolute under CMake); an empty name leaves that stage out. Stages are set up in
// the order vertex, fragment, geometry; one that fails does not stop the others. The result
// is the toolkit's linkProgram: true whenever at least one stage object exists, whatever the
// compile and link results, which go to the log under "ofShader" only. Calling it again on a
// linked shader replaces the program (the front end's reload). Needs a current GL context;
// costs one file read and one compilation per stage.

#include <string>

#include "ofShader.h"

bool loadShaderProgram(ofShader& shader, std::string sourcePath, std::string vertName, std::string fragName,
                       std::string geomName);

// One stage from the file at path, or from the table under the path's key; the toolkit's
// result: true when the stage compiled. A stage that does not compile is also logged under
// "ofShader" with its path, after the toolkit's own lines.
bool setupShaderStage(ofShader& shader, GLenum type, std::string path);
