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
//   file round-trips;
// - a file the panel read nests no deeper than the XML layer's limit, as TinyXML itself reads
//   it, so a text that gets past the depth check is found whether or not it is deep enough to
//   exhaust the stack.
//
// Besides its seeds in the tree, the target writes seeds into the corpus folder it is given
// (the first argument that is not a flag): the file the panel writes, and texts that nest
// 1000 levels deep, disguised in the ways that once got past the XML layer's depth check.
//
// The work of one input is bounded by its size, not by the time it takes: the target feeds the
// panel the first kMaxFedBytes of an input and no more (and keeps -max_len to that), because
// what the panel reads it saves, reads back and compares node by node here. 16 KB of
// elements, the costliest input there is, take about 0.2 s of processor time in the sanitized
// build, under 2 s of wall time at a load of 60 on 8 cores: far within the 10 s that
// scripts/fuzz allows an input, however busy the machine.

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
#include "ofXml.h"
#include "ofxImGuiParameter.h"

namespace {

using Panel = ofxImGuiParameter;

// The most of an input the panel is given (see the top of this file).
constexpr size_t kMaxFedBytes = 16 * 1024;
// How deep the disguised seeds nest: far beyond the XML layer's limit, within kMaxFedBytes.
constexpr int kSeedLevels = 1000;
static_assert(kSeedLevels > 2 * ofXml::maxDepth);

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
    int depth = 0;                  // of the deepest element; the root is at 1
};

void collect(const TiXmlNode& parent, const std::string& path, Content& content, int depth = 1) {
    for (const TiXmlNode* n = parent.FirstChild(); n; n = n->NextSibling()) {
        if (const TiXmlElement* e = n->ToElement()) {
            content.depth = std::max(content.depth, depth);
            const std::string own = path + "/" + e->ValueStr();
            std::string attributes;
            for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next())
                attributes += a->NameTStr() + "=" + a->ValueStr() + "\n";
            content.nodes.insert({'E', own, attributes});
            content.elements.insert(own);
            if (!e->FirstChildElement())
                content.leaves.insert(own);
            collect(*e, own, content, depth + 1);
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

// Whether `saved` holds every node of `before` (what the panel read) that the panel does not
// write itself: its own elements (whose attributes it sets) and the texts of its values
// (`written` is a file of the panel's alone).
bool keepsWhatThePanelDoesNotWrite(const Content& before, const std::string& saved,
                                   const std::string& written) {
    const Content after = contentOf(saved), own = contentOf(written);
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
    for (const test::HostileXml& hostile : test::deeplyNestedXml(kSeedLevels))
        writeSeed(folder, "deep-" + std::to_string(++n), hostile.text);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::vector<char*> args(*argv, *argv + *argc);
    auto corpus = std::find_if(args.begin() + 1, args.end(), [](char* a) { return a[0] != '-'; });
    if (corpus != args.end() && !std::filesystem::is_regular_file(*corpus)) // not a file to rerun
        writeSeeds(*corpus);
    fuzz::limitInputLength(argc, argv, kMaxFedBytes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Setup& setup = ::setup();
    const std::string input = fuzz::fedInput(data, size, kMaxFedBytes);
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
    if (loaded) {
        const Content read = contentOf(input);
        fuzz::require(read.depth <= ofXml::maxDepth,
                      "a file the panel read nests no deeper than the XML layer's limit");
        fuzz::require(keepsWhatThePanelDoesNotWrite(read, saved, setup.state()),
                      "a save keeps what the panel does not write");
    }
    fuzz::require(setup.panel.loadSettings(""), "what the panel saved loads again");
    const std::string reloaded = setup.state();
    fuzz::require(setup.panel.saveSettings(""), "the panel saves its own file");
    fuzz::require(fuzz::readFile(setup.file) == saved, "saving what was loaded writes the same file");
    fuzz::require(setup.state() == reloaded, "saving changes no value");
    return 0;
}
