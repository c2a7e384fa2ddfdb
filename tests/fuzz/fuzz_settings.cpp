// "settings.xml": any bytes as the file the panel loads at start.
//
// Promises checked, for every input:
// - loading never crashes or hangs;
// - a file that is refused changes nothing: every value and the window state stay as they
//   were, and the file itself is left as it is;
// - the save that follows keeps a refused file as "settings.xml.bak", byte for byte, and
//   writes no such copy of a file the panel could read;
// - a save of a file that was read keeps everything of it that the panel does not write:
//   elements it does not know with their attributes and text, comments, declarations and
//   other markup, each where it was;
// - what the panel saved loads again, and saving once more writes the same bytes: a valid
//   file round-trips.
//
// Besides its seeds in the tree, the target writes seeds that are too large to keep there
// into the corpus folder it is given (the first argument that is not a flag): the file the
// panel writes, and texts that nest 40 000 levels deep (280 KB and more), disguised in the ways
// that once got past the XML layer's depth check. Inputs may therefore be up to 1 MB unless
// -max_len says otherwise.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <tinyxml.h>
#include <tuple>
#include <vector>

#include "FuzzSupport.h"
#include "HostileXml.h"
#include "ofColor.h"
#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofVec2f.h"
#include "ofVec3f.h"
#include "ofVec4f.h"
#include "ofxImGuiParameter.h"

namespace {

using Panel = ofxImGuiParameter;

// One item of every kind the file knows, nested in a group as well.
struct Items {
    ofParameter<bool> b{"vertical sync", true};
    ofParameter<int> i{"fps limitation", 60, 1, 1000};
    ofParameter<float> f{"gain", 0.5f, 0, 1};
    ofParameter<std::string> s{"video path", "test.mov"};
    ofParameter<Panel::EnumType> e{"mode", Panel::EnumType{1, {"a", "b", "c"}}};
    ofParameter<Panel::ValueType<float>> vf{"vf", {0.5f, 0.1f, 1.0f, Panel::InputField}};
    ofParameter<Panel::ValueType<int>> vi{"vi", {3, 0, 10, Panel::Slider}};
    ofParameter<ofColor> c{"colour", ofColor(1, 2, 3, 4)};
    ofParameter<ofFloatColor> fc{"float colour", ofFloatColor(0.1f, 0.2f, 0.3f, 0.4f)};
    ofParameter<ofVec2f> v2{"v2", ofVec2f(1, 2)};
    ofParameter<ofVec3f> v3{"v3", ofVec3f(1, 2, 3)};
    ofParameter<ofVec4f> v4{"v4", ofVec4f(1, 2, 3, 4)};
    ofParameter<ofRectangle> r{"rect", ofRectangle(1, 2, 3, 4)};
    ofParameterGroup inner{"Contour Finder", i, b, e};
    ofParameterGroup outer{"Corvix", f, inner, c};
};

struct Setup {
    Items items;
    Panel panel;
    std::string file, backup, stateFile;
    Setup() {
        ofSetLogLevel(OF_LOG_SILENT);
        ofSetDataPathRoot(fuzz::scratchFolder());
        file = ofToDataPath("settings.xml");
        backup = file + ".bak";
        stateFile = ofToDataPath("state.xml");
        panel.fileName = "settings.xml";
        panel.setup("Settings", 2);
        for (ofAbstractParameter* p : std::initializer_list<ofAbstractParameter*>{
                 &items.b, &items.i, &items.f, &items.s, &items.e, &items.vf, &items.vi, &items.c, &items.fc,
                 &items.v2, &items.v3, &items.v4, &items.r, &items.outer})
            panel.add(*p);
    }
    // Everything the panel would save, as a fresh file holds it.
    std::string state() {
        std::filesystem::remove(stateFile);
        fuzz::require(panel.saveSettings(stateFile), "the panel saves into a fresh file");
        return fuzz::readFile(stateFile);
    }
};

// [SECTION] What a file holds, read with TinyXML itself

// One node: its kind (Element, Text, Comment, Unknown markup, Declaration), the path of the
// element it lies in (or its own, for an element) and what it holds.
using Node = std::tuple<char, std::string, std::string>;

struct Content {
    std::multiset<Node> nodes;
    std::set<std::string> elements; // paths of every element
    std::set<std::string> leaves;   // paths of elements without child elements
};

void collect(const TiXmlNode& parent, const std::string& path, Content& content) {
    for (const TiXmlNode* n = parent.FirstChild(); n; n = n->NextSibling()) {
        if (const TiXmlElement* e = n->ToElement()) {
            const std::string own = path + "/" + e->ValueStr();
            std::string attributes;
            for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next())
                attributes += a->NameTStr() + "=" + a->ValueStr() + "\n";
            content.nodes.insert({'E', own, attributes});
            content.elements.insert(own);
            if (!e->FirstChildElement())
                content.leaves.insert(own);
            collect(*e, own, content);
        } else if (const TiXmlText* t = n->ToText()) {
            content.nodes.insert({'T', path, t->ValueStr()});
        } else if (const TiXmlComment* c = n->ToComment()) {
            content.nodes.insert({'C', path, c->ValueStr()});
        } else if (const TiXmlUnknown* u = n->ToUnknown()) {
            content.nodes.insert({'U', path, u->ValueStr()});
        } else if (const TiXmlDeclaration* d = n->ToDeclaration()) {
            content.nodes.insert({'D', path, d->Version() + std::string(" ") + d->Encoding() + " " + d->Standalone()});
        }
    }
}

// The text parsed as the XML layer parses it: white space kept, the legacy encoding, a
// UTF-8 byte order mark skipped.
Content contentOf(std::string text) {
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    TiXmlDocument doc;
    const bool condensed = TiXmlBase::IsWhiteSpaceCondensed();
    TiXmlBase::SetCondenseWhiteSpace(false);
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    TiXmlBase::SetCondenseWhiteSpace(condensed);
    fuzz::require(!doc.Error(), "a file the panel read is one TinyXML reads");
    Content content;
    collect(doc, "", content);
    return content;
}

// Whether `saved` holds every node of `input` that the panel does not write itself: its own
// elements (whose attributes it sets) and the texts of its values (`written` is a file of
// the panel's alone).
bool keepsWhatThePanelDoesNotWrite(const std::string& input, const std::string& saved, const std::string& written) {
    const Content before = contentOf(input), after = contentOf(saved), own = contentOf(written);
    for (auto at = before.nodes.begin(); at != before.nodes.end(); at = before.nodes.upper_bound(*at)) {
        const auto& [kind, path, text] = *at;
        if ((kind == 'E' && own.elements.count(path)) || (kind == 'T' && own.leaves.count(path)))
            continue;
        if (after.nodes.count(*at) < before.nodes.count(*at))
            return false;
    }
    return true;
}

// [SECTION] The target

Setup& setup() {
    static Setup once;
    return once;
}

void writeSeed(const std::filesystem::path& folder, const std::string& name, const std::string& text) {
    std::filesystem::path file = folder / ("seed-" + name);
    if (!std::filesystem::exists(file))
        fuzz::writeFile(file.string(), text);
}

void writeSeeds(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    writeSeed(folder, "saved", setup().state());
    int n = 0;
    for (const test::HostileXml& hostile : test::deeplyNestedXml())
        writeSeed(folder, "deep-" + std::to_string(++n), hostile.text);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args(*argv, *argv + *argc);
    static char maxLen[] = "-max_len=1048576";
    auto corpus = std::find_if(args.begin() + 1, args.end(), [](char* a) { return a[0] != '-'; });
    if (corpus != args.end() && !std::filesystem::is_regular_file(*corpus)) // not a file to rerun
        writeSeeds(*corpus);
    if (std::none_of(args.begin(), args.end(), [](char* a) { return std::strncmp(a, "-max_len=", 9) == 0; }))
        args.push_back(maxLen);
    args.push_back(nullptr);
    *argc = int(args.size()) - 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Setup& setup = ::setup();
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::filesystem::remove(setup.backup);
    fuzz::writeFile(setup.file, input);

    const std::string before = setup.state();
    const bool loaded = setup.panel.loadSettings("");
    if (!loaded) {
        fuzz::require(setup.state() == before, "a refused file changes no value");
        fuzz::require(fuzz::readFile(setup.file) == input, "a refused file is left as it is");
    }

    fuzz::require(setup.panel.saveSettings(""), "the panel saves over any file");
    if (!loaded && !input.empty())
        fuzz::require(fuzz::readFile(setup.backup) == input, "a refused file is kept as settings.xml.bak");
    if (loaded)
        fuzz::require(!std::filesystem::exists(setup.backup), "a file that was read is not copied aside");

    const std::string saved = fuzz::readFile(setup.file);
    if (loaded)
        fuzz::require(keepsWhatThePanelDoesNotWrite(input, saved, setup.state()),
                      "a save keeps what the panel does not write");
    fuzz::require(setup.panel.loadSettings(""), "what the panel saved loads again");
    const std::string reloaded = setup.state();
    fuzz::require(setup.panel.saveSettings(""), "the panel saves its own file");
    fuzz::require(fuzz::readFile(setup.file) == saved, "saving what was loaded writes the same file");
    fuzz::require(setup.state() == reloaded, "saving changes no value");
    return 0;
}
