/*
 * Keeps a TinyXML document and a stack of entered elements; every lookup starts at the top of that
 * stack, or at the document while the stack is empty. load and loadFromBuffer clear before parsing
 * and clear again on failure, so a refused input leaves neither a half-parsed document nor entered
 * pointers into it. setValue replaces an element's children with one text node, appending the
 * element when it is missing.
 */
#include "ofxXmlSettings.h"

#include <tinyxml.h>

#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofUtils.h"
#include "ofXml.h"
#include "ofXmlParse.h"
#include "ofXmlWrite.h"

ofxXmlSettings::ofxXmlSettings() : doc(std::make_unique<TiXmlDocument>()) {}

ofxXmlSettings::~ofxXmlSettings() = default;

// [SECTION] Files

bool ofxXmlSettings::load(const std::string& path) {
    // Drops the old document and entered tags even when the file turns out to be missing.
    clear();
    ofFileContents file = ofReadFile(path, ofXmlMaxFileBytes);
    if (file.missing)
        return false;
    // A file that exists but was not read reports its own reason; a read file is parsed under the
    // guards, and an empty answer means success.
    std::string problem = file.read ? ofXmlParseGuarded(file.buffer.getText(), *doc) : file.why;
    if (problem.empty())
        return true;
    // A partly parsed document is thrown away rather than kept.
    clear();
    ofLogWarning("ofxXmlSettings") << "couldn't load \"" << path << "\": " << problem;
    return false;
}

bool ofxXmlSettings::loadFromBuffer(const std::string& text) {
    clear();
    if (ofXmlParseGuarded(text, *doc).empty())
        return true;
    clear();
    return false;
}

bool ofxXmlSettings::save(const std::string& path) const {
    return of::priv::writeFileOrLogError("ofxXmlSettings", path, toString());
}

std::string ofxXmlSettings::toString() const {
    return ofXmlWrite(*doc);
}

void ofxXmlSettings::clear() {
    entered.clear();
    // The entered pointers point into the document this replacement frees, so the stack must be
    // emptied along with it.
    doc = std::make_unique<TiXmlDocument>();
}

// [SECTION] Tags

TiXmlNode* ofxXmlSettings::level() const {
    // TiXmlDocument is a TiXmlNode, so the document can serve as the level before any tag is
    // entered.
    return entered.empty() ? static_cast<TiXmlNode*>(doc.get()) : entered.back();
}

TiXmlElement* ofxXmlSettings::child(const std::string& tag, int which) const {
    if (tag.empty() || which < 0)
        return nullptr;
    TiXmlElement* e = level()->FirstChildElement(tag.c_str());
    // Steps over which earlier siblings of that name: which 2 stops at the third, and gives null
    // when there are fewer than three.
    for (int i = 0; e && i < which; ++i)
        e = e->NextSiblingElement(tag.c_str());
    return e;
}

bool ofxXmlSettings::pushTag(const std::string& tag, int which) {
    TiXmlElement* e = child(tag, which);
    if (!e)
        return false;
    entered.push_back(e);
    return true;
}

int ofxXmlSettings::popTag() {
    if (!entered.empty())
        entered.pop_back();
    return getPushLevel();
}

int ofxXmlSettings::getPushLevel() const {
    return int(entered.size());
}

int ofxXmlSettings::getNumTags(const std::string& tag) const {
    int n = 0;
    if (!tag.empty())
        for (const TiXmlElement* e = level()->FirstChildElement(tag.c_str()); e;
             e = e->NextSiblingElement(tag.c_str()))
            ++n;
    return n;
}

int ofxXmlSettings::addTag(const std::string& tag) {
    if (!ofXml::isValidName(tag))
        return -1;
    // The count before appending is the new element's index: with two children of that name, the
    // new one is index 2.
    int index = getNumTags(tag);
    // TinyXML takes ownership of the element it links.
    level()->LinkEndChild(new TiXmlElement(tag));
    return index;
}

// [SECTION] Values

const char* ofxXmlSettings::text(const std::string& tag, int which) const {
    const TiXmlElement* e = child(tag, which);
    if (!e)
        return nullptr;
    const char* t = e->GetText();
    // An element without text gives "", so a present but empty element differs from a missing one.
    return t ? t : "";
}

int ofxXmlSettings::getValue(const std::string& tag, int defaultValue, int which) const {
    const char* t = text(tag, which);
    // A present but empty element converts to 0, not to the default.
    return t ? ofToInt(t) : defaultValue;
}

double ofxXmlSettings::getValue(const std::string& tag, double defaultValue, int which) const {
    const char* t = text(tag, which);
    return t ? ofToDouble(t) : defaultValue;
}

std::string ofxXmlSettings::getValue(const std::string& tag, const std::string& defaultValue,
                                     int which) const {
    const char* t = text(tag, which);
    return t ? std::string(t) : defaultValue;
}

int ofxXmlSettings::setValue(const std::string& tag, int value, int which) {
    return setValue(tag, ofToString(value), which);
}

int ofxXmlSettings::setValue(const std::string& tag, double value, int which) {
    return setValue(tag, ofToString(value, 9), which);
}

int ofxXmlSettings::setValue(const std::string& tag, const std::string& value, int which) {
    TiXmlElement* e = child(tag, which);
    // When the which-th child is missing, one is appended whatever which asked for: which 5 with
    // two children appends one at index 2 and returns 2.
    int index = which;
    if (!e) {
        index = addTag(tag);
        if (index < 0)
            return -1;
        e = child(tag, index);
    }
    // Clear removes every child, nested elements included, before the single text node goes in.
    e->Clear();
    e->LinkEndChild(new TiXmlText(value));
    return index;
}
