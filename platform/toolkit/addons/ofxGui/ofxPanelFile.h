#pragma once
// The slider panel's XML file: the group as the root element, one child element per
// serialisable member in group order, each holding the member's text form.
//
//   <UnknownName>
//       <Flip_H>1</Flip_H>
//       <Min_XYZ>-5, -5, -5</Min_XYZ>
//   </UnknownName>
//
// Element names are the parameter names with blank < > { } [ ] , ( ) / \ and . each turned
// into "_"; a name that comes out empty is "UnknownName" (so is the root of an unnamed
// group). Texts are the toolkit's text forms: a bool "1" or "0", an int in decimal, a float
// with six significant digits, a vector "x, y, z". Nested groups nest their elements.
//
// Reading sets each member found through its setter, so its listeners run; a missing element
// leaves its member alone. Numbers are read like the toolkit's text form (a stream: leading
// blanks skipped, reading stops where the number does), held within what the type can hold
// (an int "99999999999" reads as the largest int, a float "1e400" as the largest float). A
// text in which no number begins, a bool other than "1", "0", "true" or "false", or a vector
// without three numbers leaves the member as it is, with one warning under "ofxPanel".

#include <string>

#include "ofParameterGroup.h"
#include "ofXml.h"

namespace ofxPanelFile {

// The parameter name as an element name.
std::string escapedName(const std::string& name);

// Writes the serialisable members of the group as children of the cursor element. A member
// whose name XML cannot hold is left out with one warning.
void write(ofXml& xml, const ofParameterGroup& group);
// Reads the members of the group from the children of the cursor element; `file` names the
// file in warnings.
void read(ofXml& xml, const ofParameterGroup& group, const std::string& file);

// The whole document for the group; false (with one error line) when the group's name cannot
// be an element name.
bool toText(const ofParameterGroup& group, std::string& text);
// Reads a loaded document into the group; false (with one warning) when its root is not the
// group's element.
bool fromDocument(ofXml& xml, const ofParameterGroup& group, const std::string& file);

} // namespace ofxPanelFile
