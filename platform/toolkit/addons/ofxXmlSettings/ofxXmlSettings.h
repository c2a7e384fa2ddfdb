#pragma once
// The toolkit's older XML addon: a document with a stack of entered tags, on TinyXML.
//
//   ofxXmlSettings xml;
//   if (xml.load(path) && xml.pushTag("LIST")) {
//       for (int i = 0; i < xml.getNumTags("PT"); ++i) {
//           xml.pushTag("PT", i);                  // the i-th PT under LIST
//           double x = xml.getValue("X", 0.0);
//           xml.popTag();
//       }
//       xml.popTag();
//   }
//
// The current level is the document itself until a tag is pushed. Tags are looked up by
// name among the direct child elements of the current level; "which" picks the n-th of that
// name (0 the first).
//
// Values: reals are written in fixed notation with nine decimals (a float widened to double
// reads back as the same float), integers in decimal. Reading converts the element's text
// with the toolkit's text conversion: text that is no number gives 0; a missing element
// gives the default.
//
// Files: load reads through the toolkit's XML guards (ofXmlParse.h); a missing file fails
// quietly (a file that is not there yet is no error); one that is not a regular file, is
// bigger than ofXmlMaxFileBytes, is not well-formed or nests too deep fails with one warning
// under "ofxXmlSettings" that says which; either way the document is left empty. save writes
// the document as every XML file of the program is written (ofXmlWrite.h: four blanks per
// level) through a temporary file renamed over the target, so a failed write leaves the old
// file whole; it logs one error line.

#include <memory>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlNode;
class TiXmlElement;

class ofxXmlSettings {
public:
    ofxXmlSettings();
    ~ofxXmlSettings();
    ofxXmlSettings(const ofxXmlSettings&) = delete;
    ofxXmlSettings& operator=(const ofxXmlSettings&) = delete;

    // The path as given (callers resolve data-folder names with ofToDataPath).
    bool load(const std::string& path);
    bool save(const std::string& path) const;
    // Parses XML text; false (and an empty document) when it is refused.
    bool loadFromBuffer(const std::string& text);
    // The text that save writes.
    std::string toString() const;
    // An empty document, at the document level.
    void clear();

    // Enters the which-th child of that name; false, staying put, when there is none.
    bool pushTag(const std::string& tag, int which = 0);
    // Leaves the current tag; returns the number of tags still entered (0 at the document).
    int popTag();
    // How many tags are entered.
    int getPushLevel() const;

    // How many direct children of that name the current level has.
    int getNumTags(const std::string& tag) const;
    // Appends an empty child of that name; returns its index among the children of that name,
    // -1 when the name is no XML name.
    int addTag(const std::string& tag);

    int getValue(const std::string& tag, int defaultValue, int which = 0) const;
    double getValue(const std::string& tag, double defaultValue, int which = 0) const;
    std::string getValue(const std::string& tag, const std::string& defaultValue, int which = 0) const;

    // Replaces the text of the which-th child of that name, appending a child when there are
    // not that many; returns the child's index, -1 when the name is no XML name.
    int setValue(const std::string& tag, int value, int which = 0);
    int setValue(const std::string& tag, double value, int which = 0);
    int setValue(const std::string& tag, const std::string& value, int which = 0);

private:
    TiXmlNode* level() const;
    TiXmlElement* child(const std::string& tag, int which) const;
    // The text of the which-th child of that name ("" when it has none), null when there is no such child.
    const char* text(const std::string& tag, int which) const;

    std::unique_ptr<TiXmlDocument> doc;
    std::vector<TiXmlElement*> entered;
};
