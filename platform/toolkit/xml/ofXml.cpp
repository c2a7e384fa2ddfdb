/*
 * Turns XML text into a TinyXML tree and holds a cursor node for reading and editing it. Loading
 * goes through a read, the guarded parser and then `structuralProblem`, and any failure leaves an
 * empty document. The tree (`doc`) and `cursor` are shared by every method, and the cursor always
 * points into the current tree. That is why each place that replaces the tree (`clear`) resets the
 * cursor to the document level at once.
 */
#include "ofXml.h"

#include <tinyxml.h>

#include <cctype>
#include <vector>

#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofXmlParse.h"
#include "ofXmlWrite.h"

namespace {

// [SECTION] Checks after parsing

// TinyXML accepts a few things that are not XML; a settings file holding them was not
// written by us and is treated like any other broken file.
std::string structuralProblem(const TiXmlDocument& doc) {
    // Counts only element children of the document, so comments and declarations around the root
    // don't count; "<a/><b/>" gives 2.
    int roots = 0;
    for (const TiXmlNode* n = doc.FirstChild(); n; n = n->NextSibling())
        roots += n->ToElement() != nullptr;
    if (roots == 0)
        return "no root element";
    if (roots > 1)
        return "more than one root element";
    // Markup that TinyXML could not identify (such as "<1a/>") is kept as an unknown node;
    // only declarations of the "<!" and "<?" kinds are legitimately unknown to it.
    std::vector<const TiXmlNode*> stack{&doc};
    // Depth-first walk over every node using an explicit stack instead of recursion; the visiting
    // order doesn't matter, because the first bad unknown node ends the walk.
    while (!stack.empty()) {
        const TiXmlNode* node = stack.back();
        stack.pop_back();
        for (const TiXmlNode* n = node->FirstChild(); n; n = n->NextSibling()) {
            if (n->ToUnknown()) {
                const std::string& v = n->ValueStr();
                if (v.empty() || (v[0] != '!' && v[0] != '?'))
                    return "unknown markup <" + v + ">";
            }
            stack.push_back(n);
        }
    }
    return "";
}

} // namespace

// [SECTION] Document and cursor

ofXml::ofXml() : doc(std::make_unique<TiXmlDocument>()), cursor(doc.get()) {}

ofXml::~ofXml() = default;

bool ofXml::fail(const std::string& message) {
    // Clearing before logging keeps the rule that a failed load or parse leaves an empty document.
    clear();
    ofLogError("ofXml") << message;
    return false;
}

bool ofXml::load(const std::string& path) {
    const ofFileContents file = ofReadFile(path, maxFileBytes);
    const std::string problem = loadFrom(file);
    if (problem.empty())
        return true;
    // A file of the data folder that is not used: the start has said why, once.
    if (file.inUnusedDataFolder)
        return false;
    return fail("couldn't load \"" + path + "\": " + problem);
}

bool ofXml::load(const std::string& path, std::string& problem) {
    problem = loadFrom(ofReadFile(path, maxFileBytes));
    return problem.empty();
}

std::string ofXml::loadFrom(const ofFileContents& file) {
    // When the file could not be read, its own reason (`file.why`) becomes the problem and nothing
    // is parsed.
    std::string problem = file.read ? parse(file.buffer.getText()) : file.why;
    // `parse` has already cleared on its own failures, but a failed read reaches here without
    // clearing.
    if (!problem.empty())
        clear();
    return problem;
}

bool ofXml::loadFromBuffer(const std::string& text) {
    std::string problem = parse(text);
    if (!problem.empty())
        return fail("couldn't parse the text: " + problem);
    return true;
}

std::string ofXml::parse(const std::string& text) {
    // Starts from a fresh tree so nothing from the previous document mixes into the new one.
    clear();
    if (std::string problem = ofXmlParseGuarded(text, *doc); !problem.empty())
        return problem;
    if (std::string problem = structuralProblem(*doc); !problem.empty())
        return "not well-formed: " + problem;
    // `structuralProblem` has just guaranteed exactly one root element, so this is never null
    // here.
    cursor = doc->RootElement();
    return "";
}

bool ofXml::save(const std::string& path) const {
    return of::priv::writeFileOrLogError("ofXml", path, toString());
}

std::string ofXml::toString() const {
    return ofXmlWrite(*doc);
}

void ofXml::clear() {
    // The old tree is freed here, so the cursor must move to the new document on the next line or
    // it would dangle.
    doc = std::make_unique<TiXmlDocument>();
    cursor = doc.get();
}

TiXmlElement* ofXml::cursorElement() const {
    return cursor ? cursor->ToElement() : nullptr;
}

TiXmlElement* ofXml::child(const std::string& name) const {
    if (!cursor || name.empty())
        return nullptr;
    return cursor->FirstChildElement(name.c_str());
}

bool ofXml::isValidName(const std::string& name) {
    // Bytes of 0x80 and above are let through, so UTF-8 names pass without being decoded; "x-2" is
    // valid, "2x" is not.
    auto start = [](unsigned char c) { return std::isalpha(c) || c == '_' || c == ':' || c >= 0x80; };
    auto rest = [&](unsigned char c) { return start(c) || std::isdigit(c) || c == '-' || c == '.'; };
    if (name.empty() || !start(static_cast<unsigned char>(name[0])))
        return false;
    for (unsigned char c : name)
        if (!rest(c))
            return false;
    return true;
}

bool ofXml::addChild(const std::string& name) {
    if (!isValidName(name))
        return false;
    if (cursor == doc.get()) {
        if (doc->RootElement())
            return false;
        cursor = doc->LinkEndChild(new TiXmlElement(name));
        return true;
    }
    TiXmlElement* e = cursorElement();
    if (!e)
        return false;
    e->LinkEndChild(new TiXmlElement(name));
    return true;
}

bool ofXml::exists(const std::string& name) const {
    return child(name) != nullptr;
}

bool ofXml::setTo(const std::string& name) {
    TiXmlElement* e = child(name);
    if (!e)
        return false;
    cursor = e;
    return true;
}

bool ofXml::setToParent() {
    // The root's parent is the document, so a call from the root reaches the document level and a
    // second call returns false.
    if (!cursor || cursor == doc.get() || !cursor->Parent())
        return false;
    cursor = cursor->Parent();
    return true;
}

std::string ofXml::getName() const {
    TiXmlElement* e = cursorElement();
    return e ? e->ValueStr() : "";
}

int ofXml::getNumChildren() const {
    int n = 0;
    if (cursor)
        for (const TiXmlElement* e = cursor->FirstChildElement(); e; e = e->NextSiblingElement())
            ++n;
    return n;
}

std::string ofXml::getValue(const std::string& name) const {
    TiXmlElement* e = child(name);
    std::string text;
    // Joins all direct text children and skips comments and elements: for "a<!--c-->b" this gives
    // "ab".
    if (e)
        for (const TiXmlNode* n = e->FirstChild(); n; n = n->NextSibling())
            if (const TiXmlText* t = n->ToText())
                text += t->ValueStr();
    return text;
}

bool ofXml::setValue(const std::string& name, const std::string& text) {
    TiXmlElement* e = child(name);
    if (!e)
        return false;
    // `next` is taken before `RemoveChild`, which deletes `n`; only text nodes go, and comments
    // and child elements stay.
    for (TiXmlNode* n = e->FirstChild(); n;) {
        TiXmlNode* next = n->NextSibling();
        if (n->ToText())
            e->RemoveChild(n);
        n = next;
    }
    // Empty text leaves no text node, which `getValue` then reads back as "".
    if (!text.empty()) {
        TiXmlText t(text);
        if (e->FirstChild())
            e->InsertBeforeChild(e->FirstChild(), t);
        else
            e->InsertEndChild(t);
    }
    return true;
}

std::string ofXml::getAttribute(const std::string& name) const {
    TiXmlElement* e = cursorElement();
    if (!e || name.empty())
        return "";
    const std::string* value = e->Attribute(name);
    return value ? *value : "";
}

bool ofXml::setAttribute(const std::string& name, const std::string& value) {
    TiXmlElement* e = cursorElement();
    if (!e || !isValidName(name))
        return false;
    e->SetAttribute(name, value);
    return true;
}
