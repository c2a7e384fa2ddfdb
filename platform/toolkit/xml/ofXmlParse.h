#pragma once
// Reading XML text into a TinyXML document with the guards that every XML file of the program
// is read with, whichever interface (ofXml, ofxXmlSettings) reads it:
// - a UTF-8 byte-order mark is dropped, and bytes are read as bytes: the parser's UTF-8 mode
//   can step past the end of the text on a truncated multi-byte sequence;
// - a text holding a zero byte is refused;
// - the parser is recursive, so a text whose elements would nest deeper than ofXmlMaxDepth
//   (the root element is level 1) is refused before it is parsed, by a walk that reads the
//   text as TinyXML does (ofXmlNesting.h);
// - the text of elements is kept as it stands, white space included;
// - parse errors and text after the last node are refused.

#include <cstddef>
#include <string>

class TiXmlDocument;

constexpr int ofXmlMaxDepth = 256;
// The largest XML file the program reads: its settings files hold a few kilobytes.
constexpr size_t ofXmlMaxFileBytes = size_t(4) << 20;

// Parses the text into doc, which should be empty. Returns "" or, when the text is refused,
// the reason (starting "not well-formed"); the document is then to be discarded.
std::string ofXmlParseGuarded(const std::string& text, TiXmlDocument& doc);
