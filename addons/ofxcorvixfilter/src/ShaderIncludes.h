#pragma once
// The include expansion of shader texts taken from the embedded shader table.
//
// A text from the table may name other entries with "#pragma include" lines; each is
// replaced by the named entry's text, expanded in turn, resolved against the table alone (a
// program whose source tree is gone has no files to look in). Within one expansion an entry
// is included once: a repeated include is dropped with a verbose "<name> already included"
// under "ofShader". An include whose key the table lacks is dropped with the error
// "Could not open glsl include file <key>", and nesting deeper than 32 levels (what a cyclic
// chain through distinct spellings runs into) yields "" for the level that is too deep, with
// "glsl header inclusion depth limit reached, might be caused by cyclic header inclusion".
// The expansion goes on after each of these; every output line ends with "\n".

#include <string>

#include "EmbeddedShaderTable.h"

// True when the line is an include line: optional blanks, "#", optional blanks, then the
// words "pragma" and "include" and a word of at least two characters, which must end in ">"
// when it begins with "<" and in the same quote when it begins with " or ' (anything after it
// is ignored); name receives that word without its first and last characters, and "" when the
// line is no include line.
bool matchPragmaInclude(const std::string& line, std::string& name);

// The text with its include lines expanded from the embedded shader table. folder is the key
// form of the folder the text lies in (includes are relative to it).
std::string expandIncludes(const std::string& text, const std::string& folder);

// The same against another table (the program always uses the embedded one).
std::string expandIncludes(const std::string& text, const std::string& folder, const ShaderTextMap& table);
