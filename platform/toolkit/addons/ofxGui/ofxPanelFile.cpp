/*
 * Turns a parameter group into an XML document and back. toText makes the root element from the
 * group's escaped name and calls write, which walks the members in order, adds one child per
 * serialisable member and, for a nested group, moves the cursor into that child, recurses and
 * moves back to the parent. fromDocument checks the root's name and calls read, which mirrors
 * write: the same escaping, the same skipping of non-serialisable members and the same
 * first-of-its-name rule pair each element with the member that wrote it. Leaf texts go through
 * readValue, which tries the bool, int, float and vector parsers before the parameter's own
 * fromString.
 */
#include "ofxPanelFile.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string_view>

#include "ofLog.h"
#include "ofNumberText.h"
#include "ofUtils.h"
#include "ofVec3f.h"

namespace {

const char* const logModule = "ofxPanel";

std::string elementName(const ofAbstractParameter& p) {
    std::string name = ofxPanelFile::escapedName(p.getName());
    // Escaping replaces characters one for one, so only an empty parameter name gives an empty
    // element name; two unnamed members then share "UnknownName" and only the first counts.
    return name.empty() ? "UnknownName" : name;
}

// [SECTION] Text forms

// A number at the start of the text as stream extraction reads it; one beyond the type's
// range counts, as its limit.
template <class T> std::optional<T> parse(const std::string& text) {
    const ofLeadingNumber<T> number = ofReadLeadingNumber<T>(text);
    if (!number.found())
        return std::nullopt;
    return number.value;
}

template <> std::optional<bool> parse<bool>(const std::string& text) {
    // Trimmed first, so " true\n" reads as true, while "TRUE" or "2" give no value and the
    // caller's warning.
    std::string word = ofTrim(text);
    if (word == "1" || word == "true")
        return true;
    if (word == "0" || word == "false")
        return false;
    return std::nullopt;
}

// Three numbers with a comma between each two, as the vector's text form has them; blanks may
// stand before each number and each comma.
template <> std::optional<ofVec3f> parse<ofVec3f>(const std::string& text) {
    std::string_view rest = text;
    ofVec3f v;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            // When only blanks remain, find_first_not_of returns npos; the min turns that into the
            // view's size, so everything is dropped and the comma test below fails.
            rest.remove_prefix(std::min(rest.find_first_not_of(" \t\n\v\f\r"), rest.size()));
            if (!rest.starts_with(','))
                return std::nullopt;
            rest.remove_prefix(1);
        }
        // For "1, 2 ,3" the first pass reads 1, the second finds the comma at once and reads 2
        // past its blank, and the third skips the blank before its comma; anything after the third
        // number, as in "1,2,3,4", is ignored.
        const ofLeadingNumber<float> number = ofReadLeadingNumber<float>(rest);
        if (!number.found())
            return std::nullopt;
        v[i] = number.value;
        rest.remove_prefix(number.end);
    }
    return v;
}

template <class T> const char* expected() {
    if constexpr (std::is_same_v<T, bool>)
        return "neither 1 nor 0";
    else if constexpr (std::is_same_v<T, ofVec3f>)
        return "not three numbers";
    else
        return "not a number";
}

struct Where {
    // References only: a Where must not outlive the two strings it names, as the temporary built
    // in read does not.
    const std::string& file;
    const std::string& element;
};

// Sets the member from its text when it is an ofParameter<T>; false when it is not one.
template <class T> bool readAs(ofAbstractParameter& p, const std::string& text, const Where& where) {
    auto* typed = dynamic_cast<ofParameter<T>*>(&p);
    if (!typed)
        return false;
    // A failed parse still returns true below, so readValue tries no other type and the member
    // keeps its value.
    if (std::optional<T> value = parse<T>(text)) {
        typed->set(*value);
        return true;
    }
    ofLogWarning(logModule) << "\"" << where.file << "\": <" << where.element << "> holds \""
                            << of::priv::logExcerpt(text) << "\", " << expected<T>() << "; \"" << p.getName()
                            << "\" stays " << ofToString(typed->get());
    return true;
}

void readValue(ofAbstractParameter& p, const std::string& text, const Where& where) {
    // Each cast tests for one exact ofParameter type; members of any other type get the text
    // through their own fromString, with no warning from this code.
    if (readAs<bool>(p, text, where) || readAs<int>(p, text, where) || readAs<float>(p, text, where) ||
        readAs<ofVec3f>(p, text, where))
        return;
    p.fromString(text);
}

// Members whose element names clash: only the first of them is written and read.
bool firstOfItsName(std::set<std::string>& seen, const std::string& name, const ofAbstractParameter& p) {
    // insert reports false for a name already in the set, which is what marks the later member as
    // the clash.
    if (seen.insert(name).second)
        return true;
    ofLogWarning(logModule) << "\"" << p.getName() << "\" has the element name <" << name
                            << "> of an earlier member; it is neither saved nor loaded";
    return false;
}

} // namespace

namespace ofxPanelFile {

std::string escapedName(const std::string& name) {
    std::string escaped = name;
    // The length never changes: "Flip H" becomes "Flip_H" and "a.b" becomes "a_b", so "a b" and
    // "a_b" come out the same and clash.
    for (char& c : escaped)
        switch (c) {
        case ' ':
        case '<':
        case '>':
        case '{':
        case '}':
        case '[':
        case ']':
        case ',':
        case '(':
        case ')':
        case '/':
        case '\\':
        case '.':
            c = '_';
            break;
        default:
            break;
        }
    return escaped;
}

void write(ofXml& xml, const ofParameterGroup& group) {
    std::set<std::string> seen;
    for (const auto& member : group) {
        // read skips the same members, which keeps the two walks in step.
        if (!member->isSerializable())
            continue;
        const std::string name = elementName(*member);
        if (!firstOfItsName(seen, name, *member))
            continue;
        // Skipping on failure means setValue and setTo below only ever name an element that was
        // added.
        if (!xml.addChild(name)) {
            ofLogWarning(logModule) << "\"" << member->getName() << "\" can't be written as the element <"
                                    << name << ">; it is not saved";
            continue;
        }
        if (auto* inner = dynamic_cast<const ofParameterGroup*>(member.get())) {
            // setToParent must come before the next sibling is added, or every later member would
            // nest inside this group's element.
            xml.setTo(name);
            write(xml, *inner);
            xml.setToParent();
        } else {
            xml.setValue(name, member->toString());
        }
    }
}

void read(ofXml& xml, const ofParameterGroup& group, const std::string& file) {
    std::set<std::string> seen;
    for (const auto& member : group) {
        if (!member->isSerializable())
            continue;
        const std::string name = elementName(*member);
        // A missing element leaves its member untouched, so older files with fewer members still
        // load the rest.
        if (!firstOfItsName(seen, name, *member) || !xml.exists(name))
            continue;
        if (auto* inner = dynamic_cast<const ofParameterGroup*>(member.get())) {
            xml.setTo(name);
            read(xml, *inner, file);
            xml.setToParent();
        } else {
            readValue(*member, xml.getValue(name), Where{file, name});
        }
    }
}

bool toText(const ofParameterGroup& group, std::string& text) {
    ofXml xml;
    const std::string root = elementName(group);
    // text is assigned only on success; on false the caller's string is as it was.
    if (!xml.addChild(root)) {
        ofLogError(logModule) << "the group \"" << group.getName() << "\" can't be written as the element <"
                              << root << ">";
        return false;
    }
    write(xml, group);
    text = xml.toString();
    return true;
}

bool fromDocument(ofXml& xml, const ofParameterGroup& group, const std::string& file) {
    const std::string root = elementName(group);
    // Both sides are escaped names, so a group renamed since the file was written loads nothing.
    if (xml.getName() != root) {
        ofLogWarning(logModule) << "\"" << file << "\" holds <" << xml.getName() << ">, not <" << root
                                << ">; nothing is loaded";
        return false;
    }
    read(xml, group, file);
    return true;
}

} // namespace ofxPanelFile
