/*
 * Checks how a panel writes its items and its window state to its XML settings file and reads them
 * back. The Settings fixture points the panel at settings.xml in the temporary data folder, and
 * its helpers read that file or write it, optionally wrapped in the ofxImGuiParameter root. Tests
 * cover the file layout and merging into a file that already exists, how each value kind is
 * written and parsed, tags made from parameter names, and the window-state block. They also cover
 * files that cannot be used: loads refuse them, while saves either keep a .bak copy before
 * replacing them or leave them untouched.
 */
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <climits>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "HostileXml.h"
#include "SpecialFiles.h"
#include "WriteFaults.h"
#include "PanelTestSupport.h"
#include "ofColor.h"
#include "ofVec2f.h"
#include "ofVec3f.h"
#include "ofVec4f.h"
#include "ofXml.h"

namespace {

using Panel = ofxImGuiParameter;
using test::Counter;
using test::TestPanel;

// The file name is set before setup, so it is kept instead of the derived "Settings.xml".
class Settings : public test::WindowlessPanelTest {
protected:
    void SetUp() override {
        WindowlessPanelTest::SetUp();
        panel.fileName = "settings.xml";
        panel.setup("Settings", 2);
    }
    std::string saved() { return dir.read("settings.xml"); }
    void write(const std::string& text) { dir.write("settings.xml", text); }
    // The panel's file with only the given items, no settings block.
    void writeItems(const std::string& items) {
        write("<ofxImGuiParameter>" + items + "</ofxImGuiParameter>");
    }

    TestPanel panel;
};

// The settings block of an unmoved panel with the default flags.
const std::string defaultBlock = "    <Settings4ofxImGuiParameter>\n"
                                 "        <PosAndSize>\n"
                                 "            <X>10</X>\n"
                                 "            <Y>10</Y>\n"
                                 "            <Width>320</Width>\n"
                                 "            <Height>640</Height>\n"
                                 "        </PosAndSize>\n"
                                 "        <IsLockedShortcut>false</IsLockedShortcut>\n"
                                 "        <IsHidden>false</IsHidden>\n"
                                 "        <IsEnableMessage>true</IsEnableMessage>\n"
                                 "        <IsMessageAutoGone>true</IsMessageAutoGone>\n"
                                 "    </Settings4ofxImGuiParameter>\n";

// Names become tags with spaces turned into underscores ("vertical sync" gives vertical_sync); a
// group is an element with an IsOpen attribute holding its children in order.
const std::string exampleFile = "<ofxImGuiParameter>\n" + defaultBlock +
                                "    <vertical_sync>true</vertical_sync>\n"
                                "    <fps_limitation>60</fps_limitation>\n"
                                "    <Contour_Finder IsOpen=\"false\">\n"
                                "        <Min_Size>5</Min_Size>\n"
                                "        <Max_Size>50</Max_Size>\n"
                                "        <Hole>false</Hole>\n"
                                "    </Contour_Finder>\n"
                                "</ofxImGuiParameter>\n";

// The tracking application's first items.
struct ExampleItems {
    ofParameter<bool> verticalSync{"vertical sync", true};
    ofParameter<int> fps{"fps limitation", 60, 1, 1000};
    ofParameter<int> minSize{"Min Size", 5, 0, 100};
    ofParameter<int> maxSize{"Max Size", 50, 0, 1000};
    ofParameter<bool> hole{"Hole", false};
    ofParameterGroup contour{"Contour Finder", minSize, maxSize, hole};
    // Items are added in this order, which is also the order a new file lists them in.
    void addTo(ofxImGuiParameter& panel) {
        panel.add(verticalSync);
        panel.add(fps);
        panel.add(contour);
    }
};

} // namespace

// [SECTION] Layout and merging

TEST_F(Settings, ANewFileHoldsTheSettingsBlockThenTheItemsInPanelOrder) {
    ExampleItems items;
    items.addTo(panel);
    test::LogCapture log;
    // An empty path means the panel's own fileName in the data folder.
    EXPECT_TRUE(panel.saveSettings(""));
    EXPECT_EQ(saved(), exampleFile);
    EXPECT_TRUE(
        log.contains(OF_LOG_NOTICE, "ofxImGuiParameter", "Save Settings to " + dir.file("settings.xml")));
    // With no file yet, the save logs only its notice: no warning about a missing or unreadable
    // file.
    EXPECT_EQ(log.entries().size(), 1u) << "a file not made yet is no fault: the notice alone";
}

// The file already holds a comment, an element of some other panel, stale values, an extra
// attribute and a parameter no longer present.
TEST_F(Settings, SavingMergesIntoWhatTheFileHolds) {
    ExampleItems items;
    items.addTo(panel);
    write("<ofxImGuiParameter>\n"
          "    <!-- written by hand -->\n"
          "    <Other_Panel_Item>3</Other_Panel_Item>\n"
          "    <fps_limitation>1</fps_limitation>\n"
          "    <Contour_Finder IsOpen=\"true\" note=\"kept\">\n"
          "        <Removed_Parameter>x</Removed_Parameter>\n"
          "        <Hole>true</Hole>\n"
          "    </Contour_Finder>\n"
          "</ofxImGuiParameter>\n");
    ASSERT_TRUE(panel.saveSettings(""));
    // Existing elements are updated in place, attributes and unknown elements and comments are
    // kept, children missing from a group are appended at its end, and the settings block and
    // vertical_sync, absent before, are appended after everything in panel order.
    const std::string expected = "<ofxImGuiParameter>\n"
                                 "    <!-- written by hand -->\n"
                                 "    <Other_Panel_Item>3</Other_Panel_Item>\n"
                                 "    <fps_limitation>60</fps_limitation>\n"
                                 "    <Contour_Finder IsOpen=\"false\" note=\"kept\">\n"
                                 "        <Removed_Parameter>x</Removed_Parameter>\n"
                                 "        <Hole>false</Hole>\n"
                                 "        <Min_Size>5</Min_Size>\n"
                                 "        <Max_Size>50</Max_Size>\n"
                                 "    </Contour_Finder>\n" +
                                 defaultBlock +
                                 "    <vertical_sync>true</vertical_sync>\n"
                                 "</ofxImGuiParameter>\n";
    EXPECT_EQ(saved(), expected);
    // Saving into its own output must give the same text: no duplicates are appended.
    ASSERT_TRUE(panel.saveSettings(""));
    EXPECT_EQ(saved(), expected) << "a second save adds nothing";
}

// Elements are found by tag, not by position, so any order loads; the settings block here holds
// only IsHidden, so only visibility changes.
TEST_F(Settings, ElementsInAnotherOrderLoadTheSameValues) {
    ExampleItems items;
    items.addTo(panel);
    writeItems(
        "<Contour_Finder><Hole>true</Hole><Max_Size>77</Max_Size><Min_Size>9</Min_Size></Contour_Finder>"
        "<fps_limitation>30</fps_limitation>"
        "<Settings4ofxImGuiParameter><IsHidden>true</IsHidden></Settings4ofxImGuiParameter>"
        "<vertical_sync>false</vertical_sync>");
    test::LogCapture log;
    ASSERT_TRUE(panel.loadSettings(""));
    EXPECT_FALSE(items.verticalSync.get());
    EXPECT_EQ(items.fps.get(), 30);
    EXPECT_EQ(items.minSize.get(), 9);
    EXPECT_EQ(items.maxSize.get(), 77);
    EXPECT_TRUE(items.hole.get());
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(
        log.contains(OF_LOG_NOTICE, "ofxImGuiParameter", "Load Settings from " + dir.file("settings.xml")));
}

// A listener on fps shows that a failed load assigns no value at all.
TEST_F(Settings, AMissingFileLoadsNothing) {
    ExampleItems items;
    items.addTo(panel);
    Counter<int> fired;
    items.fps.addListener(&fired, &Counter<int>::on);
    test::LogCapture log;
    EXPECT_FALSE(panel.loadSettings(""));
    EXPECT_EQ(fired.calls, 0);
    // The one entry is the XML layer's error about the missing file; the panel adds no notice of
    // its own.
    EXPECT_EQ(log.count(OF_LOG_ERROR, "ofXml"), 1u);
    EXPECT_EQ(log.entries().size(), 1u) << "no notice";
}

// The second panel saves into the same file with its own rectangle and style 0.
TEST_F(Settings, TwoPanelsShareOneFileSideBySide) {
    TestPanel second;
    second.fileName = "settings.xml";
    second.setup("Second", ofRectangle(500, 20, 200, 100), 0);
    ofParameter<int> a("a", 1, 0, 9), b("b", 2, 0, 9);
    panel.add(a);
    second.add(b);
    ASSERT_TRUE(panel.saveSettings(""));
    ASSERT_TRUE(second.saveSettings(""));
    ofXml xml;
    ASSERT_TRUE(xml.load(dir.file("settings.xml")));
    // Both saves merge: a stays, b is appended, and the single settings block is rewritten by each
    // save.
    EXPECT_EQ(xml.getNumChildren(), 3) << "one settings block, then a, then b";
    EXPECT_EQ(xml.getValue<int>("a"), 1);
    EXPECT_EQ(xml.getValue<int>("b"), 2);
    ASSERT_TRUE(panel.loadSettings(""));
    // The block holds the last saver's window, so loading it into the first panel gives the second
    // panel's rectangle.
    EXPECT_EQ(panel.getRect(), ofRectangle(500, 20, 200, 100)) << "the last save's window state";
}

// [SECTION] Text forms

TEST_F(Settings, OnlyTheExactTextTrueIsTrue) {
    // Each case first sets the flag to the opposite of its expected value, so a load that skipped
    // the element would fail the check.
    ofParameter<bool> flag("flag", true);
    panel.add(flag);
    const std::pair<const char*, bool> cases[] = {{"true", true},  {"True", false}, {"TRUE", false},
                                                  {"1", false},    {"", false},     {" true", false},
                                                  {"false", false}};
    for (auto [text, expected] : cases) {
        flag = !expected;
        writeItems(std::string("<flag>") + text + "</flag>");
        ASSERT_TRUE(panel.loadSettings(""));
        EXPECT_EQ(flag.get(), expected) << '"' << text << '"';
    }
}

// Ranges are not applied on load: 5000 for a 0..100 int and -7 are kept as read.
TEST_F(Settings, NumbersAreReadByStreamRulesAndNeverClamped) {
    ofParameter<int> count("count", 1, 0, 100);
    ofParameter<float> gain("gain", 1, 0, 1);
    panel.add(count);
    panel.add(gain);
    struct Case {
        const char* text;
        int asInt;
        float asFloat;
    };
    // Stream extraction stops at the first character it cannot use: "12.7" gives int 12, "7abc"
    // gives 7, "0x10" gives 0, and "1e-999" gives int 1 but float 0; out-of-range values give the
    // type's limit, e.g. INT_MAX or FLT_MAX.
    const Case cases[] = {
        {"12.7", 12, 12.7f},
        {" 42 ", 42, 42.0f},
        {"7abc", 7, 7.0f},
        {"0x10", 0, 0.0f},
        {"1e-999", 1, 0.0f},
        {"5000", 5000, 5000.0f},
        {"-7", -7, -7.0f},
        {"99999999999999", INT_MAX, 99999999999999.0f},
        {"-99999999999999", INT_MIN, -99999999999999.0f},
        {"1e39", 1, FLT_MAX},
        {"-1e999", -1, -FLT_MAX},
    };
    for (const Case& c : cases) {
        writeItems(std::string("<count>") + c.text + "</count><gain>" + c.text + "</gain>");
        ASSERT_TRUE(panel.loadSettings(""));
        EXPECT_EQ(count.get(), c.asInt) << c.text;
        EXPECT_EQ(gain.get(), c.asFloat) << c.text;
    }
}

// None of these texts begins with a number, so every element must keep its value and report one
// warning.
TEST_F(Settings, ATextThatHoldsNoNumberLeavesTheValueAndIsReportedOnce) {
    ofParameter<int> minSize("Min Size", 5, 0, 100);
    ofParameter<float> speed("Subtract Speed", 3, 0, 10);
    ofParameterGroup corvix("Corvix", speed);
    ofParameter<Panel::ValueType<float>> vf("vf", Panel::ValueType<float>{0.5f, 0.1f, 1.0f, Panel::InputField});
    ofParameter<Panel::ValueType<int>> vi("vi", Panel::ValueType<int>{3, 0, 10, Panel::Slider});
    ofParameter<ofColor> bytes("bytes", ofColor(10, 20, 30, 40)), bytesAsReals("bytes as reals", ofColor(1, 2, 3, 4));
    ofParameter<ofFloatColor> reals("reals", ofFloatColor(0.1f, 0.2f, 0.3f, 0.4f));
    ofParameter<ofFloatColor> realsAsBytes("reals as bytes", ofFloatColor(0.5f, 0.6f, 0.7f, 0.8f));
    ofParameter<ofVec2f> v2("v2", ofVec2f(1, 2));
    ofParameter<ofVec3f> v3("v3", ofVec3f(1, 2, 3));
    ofParameter<ofVec4f> v4("v4", ofVec4f(1, 2, 3, 4));
    ofParameter<ofRectangle> r("r", ofRectangle(1, 2, 3, 4));
    for (ofAbstractParameter* p : std::initializer_list<ofAbstractParameter*>{
             &minSize, &corvix, &vf, &vi, &bytes, &bytesAsReals, &reals, &realsAsBytes, &v2, &v3, &v4, &r})
        panel.add(*p);
    // Kept to show that the unreadable PosAndSize leaves the window rectangle unchanged.
    const ofRectangle window = panel.getRect();

    // The whole file is rebuilt for each text, placing that text in every value element and every
    // component element.
    for (const std::string text : {"fast", "", "   ", "-", "+", ".", "nan", "inf", "x12", "\xC3\xA9"}) {
        auto element = [&](const std::string& tag, std::initializer_list<const char*> children,
                           const std::string& attributes = "") {
            std::string out = "<" + tag + attributes + ">";
            for (const char* child : children)
                out += std::string("<") + child + ">" + text + "</" + child + ">";
            return out + "</" + tag + ">";
        };
        // The four channel elements shared by the colour parameters.
        const auto rgba = {"R", "G", "B", "A"};
        writeItems("<Settings4ofxImGuiParameter>" + element("PosAndSize", {"X", "Y", "Width", "Height"}) +
                   "</Settings4ofxImGuiParameter>"
                   "<Min_Size>" + text + "</Min_Size><Corvix><Subtract_Speed>" + text + "</Subtract_Speed></Corvix>" +
                   element("vf", {"Value", "MinOrStep", "MaxOrStepFast"}, " Style=\"InputField\"") +
                   element("vi", {"Value", "MinOrStep", "MaxOrStepFast"}, " Style=\"Slider\"") +
                   element("bytes", rgba, " PixelType=\"U8\"") +
                   element("bytes_as_reals", rgba, " PixelType=\"F32\"") +
                   element("reals", rgba, " PixelType=\"F32\"") +
                   element("reals_as_bytes", rgba, " PixelType=\"U8\"") + element("v2", {"X", "Y"}) +
                   element("v3", {"X", "Y", "Z"}) + element("v4", {"X", "Y", "Z", "W"}) +
                   element("r", {"X", "Y", "Width", "Height"}));
        test::LogCapture log;
        ASSERT_TRUE(panel.loadSettings("")) << '"' << text << '"';
        // One warning for each component element: PosAndSize 4, Min_Size 1, Subtract_Speed 1, vf
        // 3, vi 3, four colours at 4 each, v2 2, v3 3, v4 4, r 4, in all 41.
        EXPECT_EQ(log.count(OF_LOG_WARNING, "ofxImGuiParameter"), 41u) << "one per element, \"" << text << '"';
        // The XML layer reads a text of white space alone as no text.
        const std::string shown = text.find_first_not_of(' ') == std::string::npos ? "" : ofPrintableText(text);
        // The warning names the element's tag and its parent's tag, and quotes the text through
        // ofPrintableText.
        EXPECT_TRUE(log.contains(OF_LOG_WARNING, "ofxImGuiParameter",
                                 "\"Subtract_Speed\" in \"Corvix\" holds \"" + shown +
                                     "\", which is not a number; its value is left as it was"))
            << '"' << text << '"';
        EXPECT_EQ(panel.getRect(), window);
        EXPECT_EQ(minSize.get(), 5);
        EXPECT_EQ(speed.get(), 3.0f);
        EXPECT_EQ(vf->value, 0.5f);
        EXPECT_EQ(vf->minOrStep, 0.1f);
        EXPECT_EQ(vf->maxOrStepFast, 1.0f);
        EXPECT_EQ(vi->value, 3);
        EXPECT_EQ(vi->minOrStep, 0);
        EXPECT_EQ(vi->maxOrStepFast, 10);
        EXPECT_EQ(bytes.get(), ofColor(10, 20, 30, 40));
        EXPECT_EQ(bytesAsReals.get(), ofColor(1, 2, 3, 4));
        EXPECT_EQ(reals.get(), ofFloatColor(0.1f, 0.2f, 0.3f, 0.4f));
        EXPECT_EQ(realsAsBytes.get(), ofFloatColor(0.5f, 0.6f, 0.7f, 0.8f));
        EXPECT_EQ(v2.get(), ofVec2f(1, 2));
        EXPECT_EQ(v3.get(), ofVec3f(1, 2, 3));
        EXPECT_EQ(v4.get(), ofVec4f(1, 2, 3, 4));
        EXPECT_EQ(r.get(), ofRectangle(1, 2, 3, 4));
    }
}

// The quoted text shows the newline as an escape and keeps only its first 40 characters, up to
// "that", followed by "...".
TEST_F(Settings, AReportedTextIsQuotedOnOneShortLine) {
    ofParameter<int> count("count", 4, 0, 9);
    panel.add(count);
    writeItems("<count>line\nbreak and a long tail of words that goes on and on</count>");
    test::LogCapture log;
    ASSERT_TRUE(panel.loadSettings(""));
    EXPECT_TRUE(log.contains(OF_LOG_WARNING, "ofxImGuiParameter",
                             "\"count\" in \"ofxImGuiParameter\" holds \"line\\x0Abreak and a long tail of words that...\", "
                             "which is not a number; its value is left as it was"));
    EXPECT_EQ(count.get(), 4);
}

// Reals are written like the default stream format with precision 6: 0.123456789 as "0.123457",
// 0.05 without trailing zeros, and 0.00001 in exponent form as "1e-05".
TEST_F(Settings, RealNumbersAreSavedWithSixSignificantDigits) {
    ofParameter<float> a("a", 0.123456789f, 0, 1), b("b", 0.05f, 0, 1), c("c", 0.00001f, 0, 1);
    panel.add(a);
    panel.add(b);
    panel.add(c);
    ASSERT_TRUE(panel.saveSettings(""));
    ofXml xml;
    ASSERT_TRUE(xml.load(dir.file("settings.xml")));
    EXPECT_EQ(xml.getValue("a"), "0.123457");
    EXPECT_EQ(xml.getValue("b"), "0.05");
    EXPECT_EQ(xml.getValue("c"), "1e-05");
    // Loading reads the rounded text back, so the parameter ends up at 0.123457.
    ASSERT_TRUE(panel.loadSettings(""));
    EXPECT_FLOAT_EQ(a.get(), 0.123457f);
}

// Markup characters, quotes and leading or trailing spaces in a string survive the save and the
// load unchanged.
TEST_F(Settings, TextIsStoredWholeWithMarkupAndSpaces) {
    ofParameter<std::string> text("video path", "  <a> & \"b\"  ");
    ofParameter<std::string> blanks("separator", " \t ");
    panel.add(text);
    panel.add(blanks);
    ASSERT_TRUE(panel.saveSettings(""));
    text = "changed";
    blanks = "changed";
    ASSERT_TRUE(panel.loadSettings(""));
    EXPECT_EQ(text.get(), "  <a> & \"b\"  ");
    EXPECT_EQ(blanks.get(), " \t ") << "white space alone is a text too";
}

// The file holds no items, yet each bool, int, float and string listener fires once, because these
// kinds are assigned on every load; their values stay what they held.
TEST_F(Settings, PlainKindsAreSetOnEveryLoadOtherKindsOnlyFromTheirElement) {
    ofParameter<bool> flag("flag", true);
    ofParameter<int> count("count", 4, 0, 9);
    ofParameter<float> gain("gain", 0.5f, 0, 1);
    ofParameter<std::string> text("text", "t");
    ofParameter<ofVec2f> size("size", ofVec2f(3, 4));
    for (ofAbstractParameter* p :
         std::initializer_list<ofAbstractParameter*>{&flag, &count, &gain, &text, &size})
        panel.add(*p);
    Counter<bool> flagFired;
    Counter<int> countFired;
    Counter<float> gainFired;
    Counter<std::string> textFired;
    Counter<ofVec2f> sizeFired;
    flag.addListener(&flagFired, &Counter<bool>::on);
    count.addListener(&countFired, &Counter<int>::on);
    gain.addListener(&gainFired, &Counter<float>::on);
    text.addListener(&textFired, &Counter<std::string>::on);
    size.addListener(&sizeFired, &Counter<ofVec2f>::on);
    writeItems("");
    ASSERT_TRUE(panel.loadSettings(""));
    EXPECT_EQ(flagFired.calls + countFired.calls + gainFired.calls + textFired.calls, 4);
    // A vector, in contrast, is assigned only from its own element, so its listener stays silent.
    EXPECT_EQ(sizeFired.calls, 0);
    EXPECT_TRUE(flag.get());
    EXPECT_EQ(count.get(), 4);
    EXPECT_EQ(text.get(), "t");
}

// Vectors and rectangles are saved one element per component: X, Y, Z for a vector, X, Y, Width,
// Height for a rectangle.
TEST_F(Settings, VectorsAndRectanglesKeepMissingComponents) {
    ofParameter<ofVec3f> v("v", ofVec3f(1, 2, 3));
    ofParameter<ofRectangle> r("r", ofRectangle(1, 2, 3, 4));
    panel.add(v);
    panel.add(r);
    ASSERT_TRUE(panel.saveSettings(""));
    ofXml xml;
    ASSERT_TRUE(xml.load(dir.file("settings.xml")));
    ASSERT_TRUE(xml.setTo("v"));
    EXPECT_EQ(xml.getValue("Z"), "3");
    // Only Y of v and Width of r can be read; X and Z, X and Y, and the unreadable Height keep
    // their values.
    writeItems("<v><Y>20</Y></v><r><Width>30.5</Width><Height>bad</Height></r>");
    ASSERT_TRUE(panel.loadSettings(""));
    EXPECT_EQ(v.get(), ofVec3f(1, 20, 3));
    EXPECT_EQ(r.get(), ofRectangle(1, 2, 30.5f, 4)) << "a text that holds no number keeps its component";
}

// [SECTION] Colours

namespace {

// A colour of bytes (PixelType "U8") or floats ("F32") is saved in its own type and reads either:
// bytes clamped to 0..255, floats as they are; a channel the element lacks, or an element of an
// unknown pixel type, keeps its value. Each case starts from one saved colour of its kind.
struct ColourCase {
    bool bytes; // an ofColor parameter starting at 10, 20, 30, 40; else an ofFloatColor one at 0.1 ... 0.4
    const char* element;
    std::array<float, 4> expected; // in the parameter's own channel range
};

// Cases come from colourCases; loaded adds one colour parameter, saves it, checks its saved form,
// then replaces the file with the case's element and loads it.
class ColourSettings : public Settings, public testing::WithParamInterface<ColourCase> {
protected:
    // What the parameter holds once its saved file has been replaced by the case's element.
    template <class Channel>
    std::array<float, 4> loaded(const ofColor_<Channel>& start, const std::string& savedForm) {
        ofParameter<ofColor_<Channel>> c("c", start);
        panel.add(c);
        EXPECT_TRUE(panel.saveSettings(""));
        // Before the element is replaced, the saved text must show the colour in its own pixel
        // type.
        EXPECT_NE(saved().find(savedForm), std::string::npos) << saved();
        writeItems(GetParam().element);
        EXPECT_TRUE(panel.loadSettings(""));
        return {float(c->r), float(c->g), float(c->b), float(c->a)};
    }
};

// A byte colour read from F32 scales and clamps: 0.5 becomes 127 (0.5 * 255 = 127.5, dropped to
// 127), 2 becomes 255, -1 becomes 0; a float colour read from U8 divides without clamping: 510
// gives 2.0 and 51 gives 0.2.
const ColourCase colourCases[] = {
    {true, "<c PixelType=\"U8\"><R>300</R><G>-5</G><B>7</B><A>8</A></c>", {255, 0, 7, 8}},
    {true, "<c><R>1</R></c>", {1, 20, 30, 40}}, // no pixel type means U8; missing channels kept
    {true, "<c PixelType=\"F32\"><R>0.5</R><G>2</G><B>-1</B></c>", {127, 255, 0, 40}},
    {true, "<c PixelType=\"RGB\"><R>1</R><G>1</G><B>1</B><A>1</A></c>", {10, 20, 30, 40}},
    {false, "<c PixelType=\"U8\"><R>510</R><B>51</B></c>", {2.0f, 0.2f, 0.2f, 0.4f}},
    {false, "<c><R>-1</R></c>", {-1.0f, 0.2f, 0.3f, 0.4f}}, // no pixel type means F32
    {false, "<c PixelType=\"\"><G>0.75</G></c>", {0.1f, 0.75f, 0.3f, 0.4f}},
    {false, "<c PixelType=\"RGB\"><R>1</R></c>", {0.1f, 0.2f, 0.3f, 0.4f}},
};

// Test names say the kind; a case prints as its element.
void PrintTo(const ColourCase& c, std::ostream* out) {
    *out << c.element;
}

// How each kind's first colour is saved.
const std::string savedBytes =
    "<c PixelType=\"U8\">\n        <R>10</R>\n        <G>20</G>\n        <B>30</B>\n"
    "        <A>40</A>\n    </c>";
// Only the start is checked, up to the red channel, 0.1.
const std::string savedFloats = "<c PixelType=\"F32\">\n        <R>0.1</R>";

} // namespace

TEST_P(ColourSettings, BytesAndFloatsReadBothPixelTypesOnlyBytesClamped) {
    const ColourCase& k = GetParam();
    const std::array<float, 4> channels = k.bytes ? loaded(ofColor(10, 20, 30, 40), savedBytes)
                                                  : loaded(ofFloatColor(0.1f, 0.2f, 0.3f, 0.4f), savedFloats);
    // Equal within four units in the last place: for whole bytes, exactly equal.
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(channels[size_t(i)], k.expected[size_t(i)]) << k.element << " channel " << i;
}

// Each test is named by its kind and its index in colourCases, so the float cases run as Floats4
// to Floats7.
INSTANTIATE_TEST_SUITE_P(Colours, ColourSettings, testing::ValuesIn(colourCases),
                         [](const testing::TestParamInfo<ColourCase>& info) {
                             return std::string(info.param.bytes ? "Bytes" : "Floats") +
                                    std::to_string(info.index);
                         });

// [SECTION] Enumerations and numbers with their own widget

TEST_F(Settings, AnEnumerationIsStoredAsItsLabel) {
    // An enumeration is saved as the label at its index; an index outside the labels, 5 or -1,
    // saves the first label.
    ofParameter<Panel::EnumType> mode("mode", Panel::EnumType{0, {"off", "fixed", "adaptive"}});
    panel.add(mode);
    const std::pair<int, const char*> saves[] = {
        {0, "off"}, {1, "fixed"}, {2, "adaptive"}, {5, "off"}, {-1, "off"}};
    for (auto [index, label] : saves) {
        mode = Panel::EnumType{index, mode->labels};
        ASSERT_TRUE(panel.saveSettings(""));
        ofXml xml;
        ASSERT_TRUE(xml.load(dir.file("settings.xml")));
        EXPECT_EQ(xml.getValue("mode"), label) << index;
    }
    // On load the label is matched exactly and case-sensitively: "nothing" and "FIXED" match no
    // label and keep the index 1 from the load before.
    const std::pair<const char*, int> loads[] = {{"adaptive", 2}, {"fixed", 1}, {"nothing", 1}, {"FIXED", 1}};
    for (auto [label, index] : loads) {
        writeItems(std::string("<mode>") + label + "</mode>");
        ASSERT_TRUE(panel.loadSettings(""));
        EXPECT_EQ(mode->index, index) << label;
    }
}

// Index 2 is saved as "b", which on load matches the earlier "b" at index 1; an enumeration with
// no labels is written as an empty element.
TEST_F(Settings, EnumerationEdgeCases) {
    ofParameter<Panel::EnumType> twins("twins", Panel::EnumType{2, {"a", "b", "b"}});
    ofParameter<Panel::EnumType> none("none", Panel::EnumType{0, {}});
    panel.add(twins);
    panel.add(none);
    ASSERT_TRUE(panel.saveSettings(""));
    EXPECT_NE(saved().find("<none />"), std::string::npos) << "no labels: an empty element";
    ASSERT_TRUE(panel.loadSettings(""));
    EXPECT_EQ(twins->index, 1) << "the first equal label";
}

// A number with its own widget is saved as an element with a Style attribute and Value, MinOrStep
// and MaxOrStepFast children.
TEST_F(Settings, NumbersWithTheirOwnWidgetStoreStyleAndPair) {
    ofParameter<Panel::ValueType<float>> f("f", Panel::ValueType<float>{0.5f, 0.1f, 1.0f, Panel::InputField});
    ofParameter<Panel::ValueType<int>> i("i", Panel::ValueType<int>{3, 0, 10, Panel::Slider});
    ofParameter<Panel::ValueType<int>> d("d", Panel::ValueType<int>{3, 1, 2, Panel::Drag});
    Panel::Item* fItem = panel.add(f);
    panel.add(i);
    ASSERT_NE(panel.add(d), nullptr);
    ASSERT_TRUE(panel.saveSettings(""));
    EXPECT_NE(saved().find(
                  "<f Style=\"InputField\">\n        <Value>0.5</Value>\n        <MinOrStep>0.1</MinOrStep>\n"
                  "        <MaxOrStepFast>1</MaxOrStepFast>\n    </f>"),
              std::string::npos);
    EXPECT_NE(saved().find("<i Style=\"Slider\">\n        <Value>3</Value>"), std::string::npos);
    // An item of Drag style has no element in the file at all.
    EXPECT_EQ(saved().find("<d"), std::string::npos) << "the Drag style is not stored";

    // A stored Slider turns the input field into a slider; an unknown style changes nothing.
    writeItems("<f Style=\"Slider\"><Value>2</Value><MinOrStep>0</MinOrStep></f>"
               "<i Style=\"Knob\"><Value>9</Value></i>"
               "<d Style=\"Slider\"><Value>9</Value></d>");
    ASSERT_TRUE(panel.loadSettings(""));
    EXPECT_EQ(f->style, Panel::Slider);
    // Reading a stored Slider style also switches the item's draw function to the slider one.
    EXPECT_EQ(fItem->draw, &Panel::sliderFloatValueType);
    EXPECT_FLOAT_EQ(f->value, 2.0f);
    EXPECT_FLOAT_EQ(f->minOrStep, 0.0f);
    EXPECT_FLOAT_EQ(f->maxOrStepFast, 1.0f) << "a missing child keeps its field";
    // Under an unknown style the whole element is skipped: its Value of 9 is not taken, and the
    // style stays Slider.
    EXPECT_EQ(i->value, 3);
    EXPECT_EQ(i->style, Panel::Slider);
    EXPECT_EQ(d->value, 3) << "a Drag item is never read";
}

// [SECTION] Tags

TEST_F(Settings, TagsReplaceEveryOtherByteWithAnUnderscore) {
    // Each byte that is not a letter or a digit becomes "_", so each of the two non-ASCII bytes
    // gives its own underscore; an empty name becomes "_", and a leading digit gets "_" in front.
    const std::pair<std::string, std::string> cases[] = {
        {"Min Size", "Min_Size"}, {"Subtract BG (b)", "Subtract_BG__b_"}, {"caf\xC3\xA9", "caf__"},
        {"a-b.c", "a_b_c"},       {"fps limitation", "fps_limitation"},   {"", "_"},
        {"3d view", "_3d_view"},
    };
    for (const auto& [name, tag] : cases)
        EXPECT_EQ(Panel::toTagName(name), tag) << name;
}

// "a b" and "a-b" both give a_b, "" gives "_", and "1st" gives "_1st".
TEST_F(Settings, NamesGivingOneTagShareTheFirstElement) {
    ofParameter<int> blank("a b", 1, 0, 9), hyphen("a-b", 2, 0, 9);
    ofParameter<int> empty("", 3, 0, 9), digit("1st", 4, 0, 9);
    for (ofParameter<int>* p : {&blank, &hyphen, &empty, &digit})
        panel.add(*p);
    ASSERT_TRUE(panel.saveSettings(""));
    ofXml xml;
    ASSERT_TRUE(xml.load(dir.file("settings.xml"))) << "awkward names still give a well-formed file";
    // The two items share one element, which each save updates in turn, so the later item's 2 is
    // the one kept.
    EXPECT_EQ(xml.getValue<int>("a_b"), 2) << "the later item's value over the earlier's";
    EXPECT_EQ(xml.getValue<int>("_"), 3);
    EXPECT_EQ(xml.getValue<int>("_1st"), 4);
    blank = 0;
    // On load both items read the one shared element, so both end up at 2.
    ASSERT_TRUE(panel.loadSettings(""));
    EXPECT_EQ(blank.get(), 2);
    EXPECT_EQ(hyphen.get(), 2);
}

// [SECTION] The window state block

TEST_F(Settings, TheWindowRectangleIsStoredAsWholeNumbers) {
    // Coordinates are cut toward zero when saved: 10.7 gives 10, -3.5 gives -3, 320.9 gives 320,
    // and 640.2 gives 640.
    panel.rect = ofRectangle(10.7f, -3.5f, 320.9f, 640.2f);
    ASSERT_TRUE(panel.saveSettings(""));
    EXPECT_NE(saved().find("<X>10</X>\n            <Y>-3</Y>\n            <Width>320</Width>\n            "
                           "<Height>640</Height>"),
              std::string::npos);
}

// Only X, Width, IsHidden and IsEnableMessage are present, and only they change.
TEST_F(Settings, TheWindowStateLoadsAndMissingPartsKeepTheirValues) {
    panel.lockShortcut = true;
    writeItems("<Settings4ofxImGuiParameter><PosAndSize><X>5</X><Width>200.9</Width></PosAndSize>"
               "<IsHidden>true</IsHidden><IsEnableMessage>no</IsEnableMessage></Settings4ofxImGuiParameter>");
    ASSERT_TRUE(panel.loadSettings(""));
    // X is 5, Y keeps 10, 200.9 is cut to 200, and Height keeps 640.
    EXPECT_EQ(panel.getRect(), ofRectangle(5, 10, 200, 640));
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(panel.isShortcutLocked()) << "missing: kept";
    // "no" is not the exact text "true", so it reads as false.
    EXPECT_FALSE(panel.isMessageEnabled());
    EXPECT_TRUE(panel.isMessageAutoGone());
}

// The file has items but no settings block; the items must still load, and the next save must add
// the block.
TEST_F(Settings, WithoutASettingsBlockTheItemsStillLoadAndTheBlockIsAppended) {
    ofParameter<int> a("a", 1, 0, 9);
    ofParameterGroup g("g");
    ofParameter<int> b("b", 1, 0, 9);
    g.add(b);
    Panel::Item* group = panel.add(g);
    panel.add(a);
    writeItems("<a>7</a><g IsOpen=\"true\"><b>8</b></g>");
    ASSERT_TRUE(panel.loadSettings(""));
    EXPECT_EQ(a.get(), 7);
    EXPECT_EQ(b.get(), 8);
    EXPECT_EQ(group->open, 1u);
    ASSERT_TRUE(panel.saveSettings(""));
    ofXml xml;
    ASSERT_TRUE(xml.loadFromBuffer(saved()));
    ASSERT_NE(xml.toString().find("<a>7</a>"), std::string::npos);
    // The a element occurs only once: the first "<a>" in the text is the "<a>7</a>" already there.
    EXPECT_EQ(xml.toString().find("<a>7</a>"), xml.toString().find("<a>"));
    ASSERT_NE(saved().find("<Settings4ofxImGuiParameter>"), std::string::npos);
    EXPECT_GT(saved().find("<Settings4ofxImGuiParameter>"), saved().find("</g>"))
        << "appended after the items";
}

TEST_F(Settings, AGroupsOpenFlagFollowsItsAttribute) {
    ofParameterGroup g("g");
    Panel::Item* group = panel.add(g);
    // Each case gives the open flag before the load and the flag expected after it.
    const std::tuple<const char*, uint64_t, uint64_t> cases[] = {
        {"<g IsOpen=\"true\" />", 0, 1},
        {"<g IsOpen=\"false\" />", 1, 0},
        {"<g IsOpen=\"yes\" />", 1, 0},
        {"<g IsOpen=\"\" />", 1, 1},
        {"<g />", 1, 1},
        {"", 0, 0},
    };
    // "true" opens the group and any other text closes it; an empty or missing attribute, and an
    // absent element, leave the flag as it was.
    for (auto [element, before, after] : cases) {
        group->open = before;
        writeItems(element);
        ASSERT_TRUE(panel.loadSettings(""));
        EXPECT_EQ(group->open, after) << element;
    }
}

// [SECTION] Files that cannot be used

TEST_F(Settings, AnUnreadableFileIsKeptBesideTheNewOne) {
    ofParameter<int> a("a", 1, 0, 9);
    panel.add(a);
    const std::string broken = "<ofxImGuiParameter><a>5</a><b>precious hand-made notes";
    write(broken);
    test::LogCapture log;
    EXPECT_TRUE(panel.saveSettings(""));
    EXPECT_EQ(dir.read("settings.xml.bak"), broken);
    EXPECT_EQ(log.count(OF_LOG_WARNING, "ofxImGuiParameter"), 1u);
    ofXml xml;
    ASSERT_TRUE(xml.load(dir.file("settings.xml")));
    // The new file is written from scratch: the settings block and a, with nothing from the broken
    // file.
    EXPECT_EQ(xml.getNumChildren(), 2) << "only this panel's state";
}

TEST_F(Settings, AFileThatCannotBeReadIsSaidOnceByTheLoadWhileTheSaveSaysOnlyThatItKeepsIt) {
    ofParameter<int> a("a", 1, 0, 9);
    panel.add(a);
    // The a element is never closed, so the file is not well-formed.
    write("<ofxImGuiParameter><a>5</ofxImGuiParameter>");
    test::LogCapture log;
    EXPECT_FALSE(panel.loadSettings(""));
    EXPECT_TRUE(panel.saveSettings(""));
    const std::string file = dir.file("settings.xml");
    // Three entries in order: the load's error from the XML layer, then from the save one warning
    // about the kept backup and one notice.
    ASSERT_EQ(log.entries().size(), 3u);
    EXPECT_EQ(log.entries()[0].level, OF_LOG_ERROR);
    EXPECT_EQ(log.entries()[0].message.rfind("couldn't load \"" + file + "\": not well-formed: ", 0), 0u)
        << log.entries()[0].message;
    EXPECT_TRUE(log.contains(OF_LOG_WARNING, "ofxImGuiParameter",
                             "\"" + file + "\" is not a settings file that can be read; kept it as \"" + file +
                                 ".bak\" before replacing it"));
    EXPECT_TRUE(log.contains(OF_LOG_NOTICE, "ofxImGuiParameter", "Save Settings to " + file));

    // A first save, with no file yet, has nothing to say but that it saves.
    std::filesystem::remove(file);
    log.clear();
    EXPECT_TRUE(panel.saveSettings(""));
    ASSERT_EQ(log.entries().size(), 1u) << log.entries()[0].message;
    EXPECT_EQ(log.entries()[0].message, "Save Settings to " + file);
}

// The file is well-formed but has another root element, so it too is kept as a backup and replaced
// by a file with the panel's root.
TEST_F(Settings, AnotherProgramsFileIsKeptBesideTheNewOne) {
    write("<Kinect2><Threshold>5</Threshold></Kinect2>\n");
    ASSERT_TRUE(panel.saveSettings(""));
    EXPECT_EQ(dir.read("settings.xml.bak"), "<Kinect2><Threshold>5</Threshold></Kinect2>\n");
    ofXml xml;
    ASSERT_TRUE(xml.load(dir.file("settings.xml")));
    EXPECT_EQ(xml.getName(), "ofxImGuiParameter");
}

// A .bak already exists; the new backup replaces it, and the warning names the older copy it took
// the place of.
TEST_F(Settings, AnOlderBackupThatIsOverwrittenIsNamed) {
    dir.write("settings.xml.bak", "an older backup");
    write("<ofxImGuiParameter> hand-made, broken");
    test::LogCapture log;
    ASSERT_TRUE(panel.saveSettings(""));
    EXPECT_EQ(dir.read("settings.xml.bak"), "<ofxImGuiParameter> hand-made, broken");
    const std::string backup = dir.file("settings.xml.bak");
    EXPECT_TRUE(log.contains(OF_LOG_WARNING, "ofxImGuiParameter",
                             "\"" + dir.file("settings.xml") +
                                 "\" is not a settings file that can be read; kept it as \"" + backup +
                                 "\", in place of the older \"" + backup + "\", before replacing it"));
}

// Running as another user and reading a root-only file both need root, so without it the test is
// skipped.
TEST_F(Settings, TheBackupAndTheSavedFileKeepTheModeOfTheFileTheyReplace) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    // settings.xml is a link to a file that only its owner may read, and not a settings file.
    test::TempDir elsewhere;
    elsewhere.write("private.txt", "root's own notes");
    ::chmod(elsewhere.file("private.txt").c_str(), 0600);
    // The settings file is a symbolic link to a 0600 file, so writing through the link would
    // change that file.
    std::filesystem::create_symlink(elsewhere.file("private.txt"), dir.file("settings.xml"));
    // Others may look into the data folder (and so try to read what is in it).
    ::chmod(dir.path().c_str(), 0755);
    // The save must replace the link instead of writing through it, keep the target's content as
    // the backup, and give both backup and new file the target's mode, 0600.
    ASSERT_TRUE(panel.saveSettings(""));
    EXPECT_EQ(elsewhere.read("private.txt"), "root's own notes") << "the link is replaced, not written through";
    EXPECT_EQ(dir.read("settings.xml.bak"), "root's own notes");
    for (const char* file : {"settings.xml.bak", "settings.xml"}) {
        struct stat st {};
        ASSERT_EQ(::stat(dir.file(file).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << file;
    }
    const std::string backup = dir.file("settings.xml.bak"), saved = dir.file("settings.xml");
    // asAnotherUser runs the reads under a different user; with both files at 0600 and owned by
    // root, neither read succeeds.
    test::FaultedSave run = test::asAnotherUser([&] {
        return ofReadFile(backup, ofXml::maxFileBytes).read || ofReadFile(saved, ofXml::maxFileBytes).read;
    });
    ASSERT_TRUE(run.ran) << run.problem;
    EXPECT_FALSE(run.result) << "another user can read neither";
}

// Each special file stands where the settings file should be.
TEST_F(Settings, ASettingsFileThatIsNoRegularFileIsRefusedWithOneLineAndLeftAsItIs) {
    ExampleItems items;
    items.addTo(panel);
    for (const test::SpecialFile& special : test::specialFiles()) {
        SCOPED_TRACE(special.what);
        const std::string path = dir.file("settings.xml");
        ASSERT_TRUE(special.make(path));
        // symlink_status does not follow links, so a planted link is compared as a link.
        const std::filesystem::file_type planted = std::filesystem::symlink_status(path).type();
        {
            test::LogCapture log;
            // The breaker shows whether a load or save blocked on opening a FIFO; hadToBreak must
            // stay false.
            test::FifoWaitBreaker breaker(path);
            EXPECT_FALSE(panel.loadSettings(""));
            EXPECT_FALSE(breaker.hadToBreak());
            ASSERT_EQ(log.entries().size(), 1u);
            EXPECT_EQ(log.entries()[0].level, OF_LOG_ERROR);
            EXPECT_EQ(log.entries()[0].message, "couldn't load \"" + path + "\": " + special.why);
        }
        // The refused load leaves fps at its value of 60.
        EXPECT_EQ(items.fps.get(), 60);
        {
            // What cannot be kept as a backup is not replaced either.
            test::LogCapture log;
            test::FifoWaitBreaker breaker(path);
            EXPECT_FALSE(panel.saveSettings(""));
            EXPECT_FALSE(breaker.hadToBreak());
            EXPECT_EQ(log.count(OF_LOG_ERROR, "ofxImGuiParameter"), 1u);
            EXPECT_FALSE(std::filesystem::exists(dir.file("settings.xml.bak")));
            EXPECT_EQ(std::filesystem::symlink_status(path).type(), planted) << "still there";
        }
        test::removeSpecialFile(path);
    }
}

TEST_F(Settings, AFileBiggerThanTheLimitIsRefusedUnread) {
    ExampleItems items;
    items.addTo(panel);
    // The padding alone is ofXml::maxFileBytes spaces, so with the root element around it the file
    // is just over the limit, and fps_limitation 5 must not be read.
    write("<ofxImGuiParameter><fps_limitation>5</fps_limitation>" + std::string(ofXml::maxFileBytes, ' ') +
          "</ofxImGuiParameter>");
    test::LogCapture log;
    EXPECT_FALSE(panel.loadSettings(""));
    EXPECT_EQ(items.fps.get(), 60);
    EXPECT_TRUE(log.contains(OF_LOG_ERROR, "ofXml",
                             "couldn't load \"" + dir.file("settings.xml") + "\": bigger than the limit of 4 MiB"));
}

// The notice is logged before the write, so it appears even though the folder is missing and the
// save returns false.
TEST_F(Settings, AFailedWriteReportsFalseAfterTheNotice) {
    panel.fileName = "missing/folder/settings.xml";
    test::LogCapture log;
    EXPECT_FALSE(panel.saveSettings(""));
    EXPECT_TRUE(log.contains(OF_LOG_NOTICE, "ofxImGuiParameter",
                             "Save Settings to " + dir.file("missing/folder/settings.xml")));
}

// A relative path is taken inside the data folder instead of the fileName; loading accepts the
// absolute path of the same file.
TEST_F(Settings, AnExplicitPathIsResolvedInTheDataFolder) {
    ofParameter<int> a("a", 4, 0, 9);
    panel.add(a);
    ASSERT_TRUE(panel.saveSettings("other.xml"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("other.xml")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("settings.xml")));
    a = 0;
    ASSERT_TRUE(panel.loadSettings(dir.file("other.xml")));
    EXPECT_EQ(a.get(), 4);
}

TEST_F(Settings, HostileFilesAreRefusedOrReadByTheStreamRulesOnly) {
    ExampleItems items;
    items.addTo(panel);
    struct Case {
        std::string what;
        std::string text;
        bool loads;
        int fps;
    };
    // Each case gives whether the load succeeds and the fps it leaves: refused files keep 60,
    // "1e400" reads as int 1, and "-9999999999" reads as INT_MIN.
    std::vector<Case> cases = {
        {"not well-formed", "<ofxImGuiParameter><fps_limitation>5</ofxImGuiParameter>", false, 60},
        {"another root", "<settings><fps_limitation>5</fps_limitation></settings>", false, 60},
        {"two roots", "<ofxImGuiParameter/><ofxImGuiParameter/>", false, 60},
        {"empty", "", false, 60},
        {"binary garbage", test::binaryGarbage(), false, 60},
        {"deep nesting", test::deepNesting("ofxImGuiParameter", "fps_limitation"), false, 60},
        {"huge number", "<ofxImGuiParameter><fps_limitation>1e400</fps_limitation></ofxImGuiParameter>", true,
         1},
        {"negative number",
         "<ofxImGuiParameter><fps_limitation>-9999999999</fps_limitation></ofxImGuiParameter>", true,
         INT_MIN},
        {"unknown elements",
         "<ofxImGuiParameter><x><y><z>1</z></y></x><fps_limitation>25</fps_limitation></ofxImGuiParameter>",
         true, 25},
        {"a group where a value was",
         "<ofxImGuiParameter><fps_limitation><v>3</v></fps_limitation></ofxImGuiParameter>", true, 60},
        {"a value where a group was",
         "<ofxImGuiParameter><Contour_Finder>12</Contour_Finder></ofxImGuiParameter>", true, 60},
        {"huge window",
         "<ofxImGuiParameter><Settings4ofxImGuiParameter><PosAndSize><X>-99999999999</X>"
         "<Width>99999999999</Width></PosAndSize></Settings4ofxImGuiParameter></ofxImGuiParameter>",
         true, 60},
    };
    for (const test::HostileXml& hostile : test::deeplyNestedXml())
        cases.push_back({"deep nesting: " + hostile.what, hostile.text, false, 60});
    for (const Case& c : cases) {
        // fps is reset and a new listener attached per case, because every successful load assigns
        // plain kinds once, so one call is expected on success and none on refusal.
        items.fps = 60;
        Counter<int> fired;
        items.fps.addListener(&fired, &Counter<int>::on);
        write(c.text);
        test::LogCapture log;
        EXPECT_EQ(panel.loadSettings(""), c.loads) << c.what;
        EXPECT_EQ(items.fps.get(), c.fps) << c.what;
        EXPECT_EQ(fired.calls, c.loads ? 1 : 0) << c.what;
        // A refused file produces no "Load Settings" notice.
        if (!c.loads) {
            EXPECT_EQ(log.count(OF_LOG_NOTICE, "ofxImGuiParameter"), 0u) << c.what;
        }
        items.fps.removeListener(&fired, &Counter<int>::on);
        // Drawing what a file left behind must not fail either.
        startGui();
        frame(2);
        ofxImGuiParameter::exitAll();
        panel.setup("Settings", 2);
        items.addTo(panel);
    }
}
