#pragma once
// An XML document with one cursor, on TinyXML.
//
//   ofXml xml;
//   if (xml.load(path)) {          // cursor on the root element
//       if (xml.setTo("Group")) {  // into the first child element named "Group"
//           int n = xml.getValue<int>("Count");
//           xml.setToParent();
//       }
//   }
//
// The cursor is an element or the document level (above the root element, where the root
// is the one child to test for and enter). Every lookup is by name among the direct child
// elements of the cursor, first match. The document keeps everything it read (elements it
// is never asked about, attributes in their order, comments, text, declarations), and
// writing reproduces it: callers merge their values into what is there.
//
// Text: the value of an element is the whole of its own text, white space included;
// numbers are read by stream extraction (leading blanks skipped, reading stops at the first
// character that cannot continue the number, 0 when none begins it). Written files are laid
// out as ofXmlWrite.h says: one element per line, four spaces per level, text that reads back
// unchanged.
//
// Failures: a file that is missing, unreadable, not a regular file (a folder, a FIFO, a
// device), bigger than maxFileBytes, not well-formed (including trailing garbage, several
// root elements and nesting deeper than maxDepth) or without a root element leaves an empty
// document and logs one error line under "ofXml" that says which; nothing throws.
// Element names that XML cannot hold are refused. Costs are linear in the document size.

#include <memory>
#include <sstream>
#include <string>

#include "ofNumberText.h"
#include "ofXmlParse.h"

struct ofFileContents;

class TiXmlDocument;
class TiXmlNode;
class TiXmlElement;

class ofXml {
public:
    // Elements nest at most this deep (the root element is level 1); deeper documents are
    // refused before parsing (ofXmlParse.h).
    static constexpr int maxDepth = ofXmlMaxDepth;
    // Files bigger than this are refused unread (ofXmlParse.h).
    static constexpr size_t maxFileBytes = ofXmlMaxFileBytes;

    ofXml();
    ~ofXml();
    ofXml(const ofXml&) = delete;
    ofXml& operator=(const ofXml&) = delete;

    // Reads a whole file; on failure the document is empty and one error line is logged.
    bool load(const std::string& path);
    // The same without the line: on failure `problem` says why ("no such file", "not
    // well-formed: ..."), for a caller that has said it already or says it its own way.
    bool load(const std::string& path, std::string& problem);
    // Parses XML text; on failure the document is empty and one error line is logged.
    bool loadFromBuffer(const std::string& text);
    // Writes the document through a temporary file that is renamed over the target, so a
    // failed write never leaves half a file. Returns whether the file was written.
    bool save(const std::string& path) const;
    // The document's text as save writes it.
    std::string toString() const;

    // Discards the tree; the cursor is at the document level.
    void clear();

    // Appends a new empty element as the last child of the cursor element. At the document
    // level the element becomes the root and the cursor moves into it; a document has one
    // root, so a second one is refused. Invalid names are refused.
    bool addChild(const std::string& name);
    // Whether the cursor has a direct child element of that name.
    bool exists(const std::string& name) const;
    // Moves into the first direct child element of that name.
    bool setTo(const std::string& name);
    // One level up; from the root element to the document level. False at the document level.
    bool setToParent();
    // The name of the cursor element ("" at the document level).
    std::string getName() const;
    int getNumChildren() const;

    // The whole text of the first child of that name ("" when there is none).
    std::string getValue(const std::string& name) const;
    // The number the child's text begins with, read as a stream extraction reads it
    // (ofReadLeadingNumber); 0 when there is none.
    template <ofLeadingNumberType T> T getValue(const std::string& name) const {
        return ofReadLeadingNumber<T>(getValue(name)).value;
    }
    // Replaces the text of the first child of that name; false when there is none.
    bool setValue(const std::string& name, const std::string& text);
    bool setValue(const std::string& name, const char* text) { return setValue(name, std::string(text)); }
    // Numbers in the text form of a standard output stream (doubles with %g, precision 6).
    template <class T> bool setValue(const std::string& name, const T& value) {
        std::ostringstream out;
        out << value;
        return setValue(name, out.str());
    }

    // The attribute's text on the cursor element; "" when there is none.
    std::string getAttribute(const std::string& name) const;
    // Sets or replaces the attribute on the cursor element; false at the document level.
    bool setAttribute(const std::string& name, const std::string& value);

    static bool isValidName(const std::string& name);

private:
    TiXmlElement* cursorElement() const;
    TiXmlElement* child(const std::string& name) const;
    // The reason the text is not a document we accept, or ""; fills the document.
    std::string parse(const std::string& text);
    // The reason what was read is not such a document, or ""; fills the document.
    std::string loadFrom(const ofFileContents& file);
    bool fail(const std::string& message);

    std::unique_ptr<TiXmlDocument> doc;
    TiXmlNode* cursor = nullptr;
};
