/*
 * Builds a soak run's data folder. It copies a source folder, or makes an empty one, then edits
 * its settings.xml with TinyXML. `child` finds or creates each element on the path, and `setText`
 * replaces that element's content. Failures come back as text, and an empty string means success.
 */
#include "SoakData.h"

#include <filesystem>

#include <tinyxml.h>

namespace soak {

namespace {

namespace fs = std::filesystem;

// The child element of that name, added when missing.
TiXmlElement* child(TiXmlNode* parent, const char* name) {
    // Only the first element of that name is used, and any later duplicates stay as they were.
    if (TiXmlElement* found = parent->FirstChildElement(name))
        return found;
    return parent->InsertEndChild(TiXmlElement(name))->ToElement();
}

void setText(TiXmlElement* element, const std::string& text) {
    // Clear removes every child, so both old text and nested elements give way to the single text
    // node.
    element->Clear();
    element->InsertEndChild(TiXmlText(text.c_str()));
}

} // namespace

std::string prepareData(const std::string& from, const std::string& to, int port) {
    std::error_code ec;
    if (!from.empty()) {
        fs::copy(from, to, fs::copy_options::recursive, ec);
        if (ec)
            return "cannot copy \"" + from + "\": " + ec.message();
    } else if (!fs::create_directories(to, ec)) {
        return "cannot make \"" + to + "\": " + ec.message();
    }
    const std::string path = (fs::path(to) / "settings.xml").string();
    TiXmlDocument doc;
    // A missing file leaves doc empty, and the root is made below. A file that exists but does not
    // parse stops the run.
    if (fs::exists(path) && !doc.LoadFile(path.c_str()))
        return "cannot read \"" + path + "\": " + doc.ErrorDesc();
    TiXmlElement* root = doc.RootElement();
    if (!root)
        root = doc.InsertEndChild(TiXmlElement("ofxImGuiParameter"))->ToElement();
    // A file with another root is refused rather than rewritten.
    if (std::string(root->Value()) != "ofxImGuiParameter")
        return "\"" + path + "\" is not the tracking application's settings file";
    setText(child(child(root, "Enable"), "Enable_TUIO_2D_Blob"), "true");
    TiXmlElement* tuio = child(root, "TUIO");
    setText(child(tuio, "IP"), "127.0.0.1");
    setText(child(tuio, "Port"), std::to_string(port));
    if (!doc.SaveFile(path.c_str()))
        return "cannot write \"" + path + "\"";
    return "";
}

} // namespace soak
