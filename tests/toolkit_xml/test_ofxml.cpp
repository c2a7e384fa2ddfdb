/*
 * Tests ofXml, a cursor-based XML document. The cursor is moved among direct children and up to
 * the document level. The tests add and change elements, values and attributes, and check the tree
 * written back with four spaces of indent per level. A failed load must leave an empty, still
 * usable document and one error line from ofXml, or no line when the caller asks for the reason as
 * a string. The nesting tests compare of::priv::xmlNestingDepth with the depth of the tree TinyXML
 * builds from random markup. File tests cover special, oversized, empty and missing files, and a
 * save that replaces its target whole.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <random>

#include <tinyxml.h>

#include "HostileXml.h"
#include "SpecialFiles.h"
#include "TestSupport.h"
#include "ofXml.h"
#include "ofXmlNesting.h"

namespace {

// The sample has a comment before the root, attributes not in name order, an entity, padded text
// and an empty element. It is already laid out as ofXml writes, so toString must return it byte
// for byte.
const char* sample = "<!-- kept -->\n"
                     "<root version=\"2\" b=\"x\">\n"
                     "    <Known>5</Known>\n"
                     "    <!-- note inside -->\n"
                     "    <Foreign attr=\"a &amp; b\">\n"
                     "        <Deep>  spaced text  </Deep>\n"
                     "    </Foreign>\n"
                     "    <Empty />\n"
                     "</root>\n";

} // namespace

TEST(OfXml, ReadThenWriteReproducesEverythingItRead) {
    ofXml xml;
    ASSERT_TRUE(xml.loadFromBuffer(sample));
    EXPECT_EQ(xml.getName(), "root");
    EXPECT_EQ(xml.toString(), sample);
}

TEST(OfXml, AnyWellFormedLayoutReadsTheSameTree) {
    ofXml xml;
    ASSERT_TRUE(xml.loadFromBuffer(
        "<root><Known>5</Known><Foreign attr='a &amp; b'><Deep>x</Deep></Foreign></root>"));
    // The single-quoted attribute comes back in double quotes with its entity kept, and each
    // element gets its own line, indented by depth.
    EXPECT_EQ(xml.toString(), "<root>\n"
                              "    <Known>5</Known>\n"
                              "    <Foreign attr=\"a &amp; b\">\n"
                              "        <Deep>x</Deep>\n"
                              "    </Foreign>\n"
                              "</root>\n");
}

TEST(OfXml, CursorMovesByNameAmongDirectChildren) {
    ofXml xml;
    ASSERT_TRUE(xml.loadFromBuffer("<root><a><b>1</b></a><b>2</b><b>3</b></root>"));
    EXPECT_TRUE(xml.exists("a"));
    EXPECT_FALSE(xml.exists("c"));
    // The b inside a is not a direct child of root, so the first direct b, holding 2, is the one
    // read.
    EXPECT_EQ(xml.getValue<int>("b"), 2) << "first direct child of the name";
    ASSERT_TRUE(xml.setTo("a"));
    EXPECT_EQ(xml.getValue<int>("b"), 1);
    // A failed setTo leaves the cursor where it was, as the next line shows with the name still
    // "a".
    EXPECT_FALSE(xml.setTo("missing"));
    EXPECT_EQ(xml.getName(), "a");
    EXPECT_TRUE(xml.setToParent());
    // The steps go from a to root, then to the document level, whose name is empty; a third step
    // up fails.
    EXPECT_TRUE(xml.setToParent()) << "from the root to the document level";
    EXPECT_EQ(xml.getName(), "");
    EXPECT_TRUE(xml.exists("root"));
    EXPECT_FALSE(xml.setToParent());
    EXPECT_TRUE(xml.setTo("root"));
    // The root has three direct children: a and the two b elements.
    EXPECT_EQ(xml.getNumChildren(), 3);
}

TEST(OfXml, AddChildMakesTheRootOfAnEmptyDocumentAndAppendsElsewhere) {
    ofXml xml;
    xml.clear();
    ASSERT_TRUE(xml.addChild("top"));
    // Only when the document is empty does addChild move the cursor into the new element.
    EXPECT_EQ(xml.getName(), "top") << "the cursor moves into a new root";
    ASSERT_TRUE(xml.addChild("x"));
    ASSERT_TRUE(xml.addChild("y"));
    // Adding under an existing element leaves the cursor on that element.
    EXPECT_EQ(xml.getName(), "top") << "the cursor stays on an element";
    ASSERT_TRUE(xml.setValue("y", 7));
    xml.setToParent();
    // After setToParent the cursor is at the document level, which already holds top as its root.
    EXPECT_FALSE(xml.addChild("second")) << "a document has one root";
    EXPECT_EQ(xml.toString(), "<top>\n    <x />\n    <y>7</y>\n</top>\n");
}

TEST(OfXml, InvalidElementAndAttributeNamesAreRefused) {
    ofXml xml;
    xml.addChild("top");
    for (const char* name : {"", "1abc", "a b", "a<b", "-x"})
        EXPECT_FALSE(xml.addChild(name)) << name;
    EXPECT_FALSE(xml.setAttribute("9", "v"));
    EXPECT_TRUE(xml.addChild("_1abc"));
    // Only _1abc was added, so each refused name left the tree unchanged.
    EXPECT_EQ(xml.getNumChildren(), 1);
}

TEST(OfXml, NumbersAreReadByStreamRules) {
    struct Case {
        const char* text;
        int asInt;
        double asDouble;
    };
    // Stream extraction skips leading white space and stops at the first character that does not
    // fit. So "7abc" gives 7, and "1e3" gives 1 as an int but 1000 as a double. Text with no
    // digits gives 0, and an int out of range saturates at INT_MAX or INT_MIN.
    const Case cases[] = {
        {"12.7", 12, 12.7},
        {"abc", 0, 0},
        {"  42", 42, 42},
        {"-5", -5, -5},
        {"7abc", 7, 7},
        {"", 0, 0},
        {"1e3", 1, 1000},
        {"+3", 3, 3},
        {"99999999999", INT_MAX, 99999999999.0},
        {"-99999999999", INT_MIN, -99999999999.0},
    };
    for (const Case& c : cases) {
        ofXml xml;
        // Each case starts a fresh document r with one child v. The second addChild leaves the
        // cursor on r, so setValue and getValue find v by name.
        xml.addChild("r");
        xml.addChild("v");
        xml.setValue("v", std::string(c.text));
        EXPECT_EQ(xml.getValue<int>("v"), c.asInt) << c.text;
        EXPECT_DOUBLE_EQ(xml.getValue<double>("v"), c.asDouble) << c.text;
    }
    ofXml xml;
    xml.addChild("r");
    // A missing element reads as 0 or as an empty string rather than failing.
    EXPECT_EQ(xml.getValue<int>("missing"), 0);
    EXPECT_EQ(xml.getValue("missing"), "");
}

TEST(OfXml, RealNumbersAreWrittenWithSixSignificantDigits) {
    ofXml xml;
    xml.addChild("r");
    // At six significant digits, 0.123456789 rounds to 0.123457. 1234567 needs seven digits, so it
    // switches to exponent form 1.23457e+06. Trailing zeros are dropped, so 10.0 gives "10", and
    // 0.05f widened to double still prints as 0.05.
    const std::pair<double, const char*> cases[] = {{double(0.05f), "0.05"},
                                                    {0.123456789, "0.123457"},
                                                    {0.00001, "1e-05"},
                                                    {1234567.0, "1.23457e+06"},
                                                    {10.0, "10"}};
    for (auto [value, text] : cases) {
        xml.addChild("v");
        xml.setValue("v", value);
        EXPECT_EQ(xml.getValue("v"), text);
        // Entering v and leaving it again brings the cursor back to r, where the next pass adds
        // and reads.
        xml.setTo("v");
        xml.setToParent();
    }
}

TEST(OfXml, SetValueReplacesTheTextAndKeepsChildElements) {
    ofXml xml;
    ASSERT_TRUE(xml.loadFromBuffer("<r><v>old<!--c--></v><g><k>1</k></g></r>"));
    ASSERT_TRUE(xml.setValue("v", "new"));
    EXPECT_EQ(xml.getValue("v"), "new");
    EXPECT_FALSE(xml.setValue("missing", "x"));
    // Emptying the value removes only the text. The comment stays, so v is written across lines,
    // holding just the comment.
    ASSERT_TRUE(xml.setValue("v", ""));
    EXPECT_EQ(xml.getValue("v"), "");
    EXPECT_EQ(xml.toString(),
              "<r>\n    <v>\n        <!--c-->\n    </v>\n    <g>\n        <k>1</k>\n    </g>\n</r>\n");
}

TEST(OfXml, AttributesKeepTheirOrderAndAreReplacedInPlace) {
    ofXml xml;
    ASSERT_TRUE(xml.loadFromBuffer("<r z=\"1\" a=\"2\"/>"));
    EXPECT_EQ(xml.getAttribute("a"), "2");
    EXPECT_EQ(xml.getAttribute("none"), "");
    ASSERT_TRUE(xml.setAttribute("z", "9"));
    // All five XML special characters in the value are written as entities.
    ASSERT_TRUE(xml.setAttribute("m", "<\"'&>"));
    // Replacing z keeps it in first place, and the new attribute m is appended last.
    EXPECT_EQ(xml.toString(), "<r z=\"9\" a=\"2\" m=\"&lt;&quot;&apos;&amp;&gt;\" />\n");
    xml.setToParent();
    // The document level holds no attributes, so setAttribute fails there.
    EXPECT_FALSE(xml.setAttribute("x", "1")) << "the document level has no attributes";
}

TEST(OfXml, TextOfAnyBytesSurvivesAFileRoundTrip) {
    test::TempDir dir;
    // Each text must come back unchanged after save and load. They include surrounding spaces,
    // markup characters, an entity-like sequence kept literal, breaks and tabs, non-ASCII bytes, a
    // CDATA end marker, and white space alone.
    const std::string texts[] = {"  leading and trailing  ",
                                 "a <b> & \"c\" 'd'",
                                 "&#x41; is not A",
                                 "line\nbreak\ttab",
                                 "caf\xC3\xA9 \xE2\x82\xAC",
                                 "]]> inside",
                                 "   ",
                                 "\n\t "};
    ofXml out;
    out.addChild("r");
    for (size_t i = 0; i < std::size(texts); ++i) {
        std::string tag = "t" + std::to_string(i);
        // addChild leaves the cursor on r, so the tags t0 to t7 are siblings under r.
        out.addChild(tag);
        out.setValue(tag, texts[i]);
    }
    ASSERT_TRUE(out.save(dir.file("t.xml")));
    ofXml in;
    ASSERT_TRUE(in.load(dir.file("t.xml")));
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(in.getValue("t" + std::to_string(i)), texts[i]);
}

TEST(OfXml, ByteOrderMarkAndDeclarationAreAccepted) {
    ofXml xml;
    ASSERT_TRUE(
        xml.loadFromBuffer("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r><v>1</v></r>"));
    EXPECT_EQ(xml.getValue<int>("v"), 1);
    // The three leading bytes are not written back, but the declaration is, on its own line.
    EXPECT_EQ(xml.toString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>\n    <v>1</v>\n</r>\n");
}

TEST(OfXml, BrokenTextLeavesAnEmptyDocumentAndLogsOneLine) {
    // 200000 unclosed openings, far past ofXml::maxDepth.
    std::string nested = test::repeated("<a>", 200000);
    std::string unclosedDeep = test::nestedElements(300);
    // The cases cover a text with no root, mismatched or unclosed tags, content after the root,
    // and a second root. They add a duplicate attribute and a bad name, a zero byte (the length 16
    // keeps it and what follows), cut-off byte sequences, and nesting past the limit. The last
    // case nests b at maxDepth + 1, one deeper than ModestNestingIsRead accepts.
    std::vector<std::string> cases = {
        "",
        "   \n",
        "<!-- only a comment -->",
        "<r>",
        "<r><a></r>",
        "<r>x</s>",
        "<r/>trailing",
        "<r/><s/>",
        "<r a='1' a='2'/>",
        "<r><1a/></r>",
        std::string("<r>zero\0byte</r>", 16),
        "not xml at all",
        "<r attr=\"unterminated/>",
        "\xC3",
        "<r>\xE2\x82</r",
        nested,
        unclosedDeep,
        test::repeated("<a>", ofXml::maxDepth) + "<b/>" + test::repeated("</a>", ofXml::maxDepth),
    };
    for (const test::HostileXml& hostile : test::deeplyNestedXml())
        cases.push_back(hostile.text);
    for (const std::string& text : cases) {
        test::LogCapture log;
        ofXml xml;
        EXPECT_FALSE(xml.loadFromBuffer(text)) << text.substr(0, 40);
        EXPECT_EQ(log.count(OF_LOG_ERROR, "ofXml"), 1u) << text.substr(0, 40);
        // The ofXml error must be the only log entry of the whole load.
        EXPECT_EQ(log.entries().size(), 1u);
        EXPECT_TRUE(xml.toString().empty()) << text.substr(0, 40);
        EXPECT_EQ(xml.getName(), "");
        // A failed load leaves the document usable: a new root can be added as after clear().
        EXPECT_TRUE(xml.addChild("fresh")) << "an empty document takes a new root";
    }
}

TEST(OfXml, ModestNestingIsRead) {
    const std::string cases[] = {
        test::repeated("<a x='>'>", ofXml::maxDepth) + test::repeated("</a>", ofXml::maxDepth),
        test::repeated("<a>", ofXml::maxDepth - 1) + "<b/>" + test::repeated("</a>", ofXml::maxDepth - 1),
        // Markup that only looks like elements: none of it nests.
        "<?x a?><!-- <a><a> --><!x><r b='<a><a>'><![CDATA[<a><a>]]><c/><c x=y/></r>",
    };
    for (const std::string& text : cases) {
        ofXml xml;
        EXPECT_TRUE(xml.loadFromBuffer(text)) << text.substr(0, 40);
    }
}

namespace {

// How deep the tree is that TinyXML built, elements counted: the depth its parser recursed to,
// since every element it entered is kept, also when the parse failed further on.
int treeDepth(const TiXmlNode& node) {
    // The depth is counted per child as its own depth plus one if it is an element, so comments,
    // text and declarations add nothing. For example, <r><a/></r> gives 2.
    int deepest = 0;
    for (const TiXmlNode* n = node.FirstChild(); n; n = n->NextSibling())
        deepest = std::max(deepest, treeDepth(*n) + (n->ToElement() ? 1 : 0));
    return deepest;
}

} // namespace

TEST(OfXmlNesting, FindsTheDepthTheParserReachesInAnyMarkup) {
    // Texts made of the pieces whose ends a scan can get wrong: markup inside comments, CDATA
    // sections, declarations and attribute values, closings in odd places, unquoted values.
    const char* pieces[] = {"<a>", "</a>", "<b>", "</b>", "<a/>", "<a />", "<b x=y/>", "<?x>", "<?xml",
                            "<?XML", "?>", "<!--", "<!-->", "-->", "--", "<![CDATA[", "]]>", "<!", "<!x>",
                            "<!DOCTYPE", ">", "<", "\"", "'", "=", " ", "\n", "x", "<a x='>'>",
                            "<a x=\"</a>\">", "<a x=y>", "<a x=", "/", "</", "</a ", "</ab>", "&amp;", "&#",
                            ";", "[", "]", "<_", "<1", "<a:b>", "</a:b>", "\xC3\xA9", "\xFF"};
    // The fixed seed makes all 20000 texts the same on every run, so a failing text reproduces.
    std::mt19937 random(9);
    // Condensing white space is a global TinyXML setting. It is switched off for this loop and
    // restored afterwards.
    bool condensed = TiXmlBase::IsWhiteSpaceCondensed();
    TiXmlBase::SetCondenseWhiteSpace(false);
    int parsed = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text = random() % 2 ? "<r>" : "";
        for (int n = random() % 40; n > 0; --n)
            text += pieces[random() % std::size(pieces)];
        TiXmlDocument doc;
        doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
        // The limit of 1000 is never reached: at most "<r>" plus 39 pieces can open at most 40
        // elements.
        int depth = of::priv::xmlNestingDepth(text.c_str(), TIXML_ENCODING_LEGACY, 1000);
        // After an error TinyXML keeps what it built, so the scan may count deeper than the kept
        // tree, but never shallower.
        if (doc.Error()) {
            ASSERT_GE(depth, treeDepth(doc)) << text;
        } else {
            ASSERT_EQ(depth, treeDepth(doc)) << text;
            ++parsed;
        }
    }
    TiXmlBase::SetCondenseWhiteSpace(condensed);
    // This makes sure enough texts parse cleanly for the equality branch to be exercised.
    EXPECT_GT(parsed, 1000) << "well-formed texts among them";
}

TEST(OfXmlNesting, StopsAboveTheLimit) {
    // The scan stops one past the limit: 10 nested elements with limit 3 give 4, exactly 3 give 3,
    // and empty text gives 0.
    EXPECT_EQ(of::priv::xmlNestingDepth(test::nestedElements(10).c_str(), TIXML_ENCODING_LEGACY, 3), 4);
    EXPECT_EQ(of::priv::xmlNestingDepth(test::nestedElements(3).c_str(), TIXML_ENCODING_LEGACY, 3), 3);
    EXPECT_EQ(of::priv::xmlNestingDepth("", TIXML_ENCODING_LEGACY, 3), 0);
}

TEST(OfXml, MissingFileFailsWithOneLineNamingIt) {
    test::TempDir dir;
    test::LogCapture log;
    ofXml xml;
    EXPECT_FALSE(xml.load(dir.file("none.xml")));
    ASSERT_EQ(log.count(OF_LOG_ERROR, "ofXml"), 1u);
    EXPECT_NE(log.entries()[0].message.find(dir.file("none.xml")), std::string::npos);

    log.clear();
    std::string problem;
    EXPECT_FALSE(xml.load(dir.file("none.xml"), problem));
    // With the two-argument load the reason goes into problem rather than into the log.
    EXPECT_EQ(problem, "no such file");
    EXPECT_TRUE(log.entries().empty()) << "asked for the reason, it logs nothing";
}

TEST(OfXml, AFileThatIsNoRegularFileOrTooBigIsRefusedWithOneLineSayingWhich) {
    test::TempDir dir;
    std::vector<std::pair<std::string, std::string>> cases; // file, why
    for (const test::SpecialFile& special : test::specialFiles()) {
        ASSERT_TRUE(special.make(dir.file(special.name)));
        cases.push_back({special.name, special.why});
    }
    // "<r>" and "</r>" add 7 bytes, so this file is 7 bytes over ofXml::maxFileBytes.
    dir.write("big.xml", "<r>" + std::string(ofXml::maxFileBytes, ' ') + "</r>");
    cases.push_back({"big.xml", "bigger than the limit of 4 MiB"});
    dir.write("empty.xml", "");
    cases.push_back({"empty.xml", "not well-formed: it is empty"});
    for (const auto& [file, why] : cases) {
        test::LogCapture log;
        ofXml xml;
        test::FifoWaitBreaker breaker(dir.file(file));
        EXPECT_FALSE(xml.load(dir.file(file))) << file;
        // hadToBreak staying false shows that load returned without the breaker stepping in.
        EXPECT_FALSE(breaker.hadToBreak()) << file;
        ASSERT_EQ(log.entries().size(), 1u) << file;
        EXPECT_EQ(log.entries()[0].level, OF_LOG_ERROR);
        EXPECT_EQ(log.entries()[0].message, "couldn't load \"" + dir.file(file) + "\": " + why);
        EXPECT_TRUE(xml.toString().empty());

        // Asked for the reason instead, it logs nothing and leaves no document either.
        log.clear();
        ofXml quiet;
        // quiet first holds <earlier/>, so the empty toString below shows that a refused load
        // drops what was there.
        ASSERT_TRUE(quiet.loadFromBuffer("<earlier/>"));
        std::string problem;
        EXPECT_FALSE(quiet.load(dir.file(file), problem)) << file;
        EXPECT_EQ(problem, why);
        EXPECT_TRUE(log.entries().empty()) << file;
        EXPECT_TRUE(quiet.toString().empty());
    }
    // Just within the limit, a file is read.
    dir.write("full.xml", "<r>" + std::string(ofXml::maxFileBytes - 7, ' ') + "</r>");
    ofXml full;
    EXPECT_TRUE(full.load(dir.file("full.xml")));
}

TEST(OfXml, SaveReplacesTheFileWholeAndFailsIntoAMissingFolder) {
    test::TempDir dir;
    dir.write("s.xml", "<old>something much longer than the new content</old>");
    ofXml xml;
    xml.addChild("n");
    ASSERT_TRUE(xml.save(dir.file("s.xml")));
    // The old, longer content leaves no tail behind the new text.
    EXPECT_EQ(dir.read("s.xml"), "<n />\n");
    size_t files = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";

    test::LogCapture log;
    // A missing folder makes save fail with one ofXml error.
    EXPECT_FALSE(xml.save(dir.file("no/such/folder/s.xml")));
    EXPECT_EQ(log.count(OF_LOG_ERROR, "ofXml"), 1u);
}
