// libFuzzer target for the settings file: any bytes as "settings.xml" must load or be refused
// without a crash, and whatever a load left must save into a file that loads again.
//
// Built only by clang, run by hand with a corpus folder:
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja \
//       -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link"
//   cmake --build build-fuzz --target fuzz_load_settings
//   build-fuzz/tests/panel/fuzz_load_settings -max_total_time=120 build-fuzz/settings-corpus
//
// The seeds are written into the corpus folder (the first argument that is not a flag) before
// the run: a file the panel wrote, and texts that nest far deeper than the XML layer allows,
// disguised in the ways that once got past its depth check. Those are 280 KB and more, so
// inputs may be up to 1 MB unless -max_len says otherwise.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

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
    std::string folder;
    Items items;
    Panel panel;
    Setup() {
        ofSetLogLevel(OF_LOG_SILENT);
        folder =
            (std::filesystem::temp_directory_path() / ("tactilon-fuzz-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(folder);
        ofSetDataPathRoot(folder);
        panel.fileName = "settings.xml";
        panel.setup("Settings", 2);
        for (ofAbstractParameter* p : std::initializer_list<ofAbstractParameter*>{
                 &items.b, &items.i, &items.f, &items.s, &items.e, &items.vf, &items.vi, &items.c, &items.fc,
                 &items.v2, &items.v3, &items.v4, &items.r, &items.outer})
            panel.add(*p);
    }
};

Setup& setup() {
    static Setup once;
    return once;
}

bool isFlag(const char* arg) {
    return arg[0] == '-';
}

void writeSeed(const std::filesystem::path& folder, const std::string& name, const std::string& text) {
    std::filesystem::path file = folder / ("seed-" + name);
    if (!std::filesystem::exists(file))
        std::ofstream(file, std::ios::binary) << text;
}

void writeSeeds(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    if (setup().panel.saveSettings(""))
        writeSeed(folder, "saved", ofBufferFromFile(ofToDataPath("settings.xml")).getText());
    int n = 0;
    for (const test::HostileXml& hostile : test::deeplyNestedXml())
        writeSeed(folder, "deep-" + std::to_string(++n), hostile.text);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args(*argv, *argv + *argc);
    static char maxLen[] = "-max_len=1048576";
    auto corpus = std::find_if(args.begin() + 1, args.end(), [](char* a) { return !isFlag(a); });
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
    const std::string path = ofToDataPath("settings.xml");
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    setup.panel.loadSettings("");
    if (!setup.panel.saveSettings("") || !setup.panel.loadSettings(""))
        __builtin_trap(); // a file the panel wrote itself must always read back
    return 0;
}
