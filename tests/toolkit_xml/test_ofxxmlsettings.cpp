/*
 * Tests ofxXmlSettings, which walks a document by pushing into and popping out of tags chosen by
 * name and index. It counts tags, reads typed values that fall back to a default, and adds tags
 * and values. A missing file must fail with no log line. Broken, special or non-XML files must
 * fail with one warning naming the file and saying how it begins, and leave an empty document.
 * Saves must replace the file whole, or, under a write fault in a child process, fail with one
 * error and keep the old file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "HostileXml.h"
#include "SpecialFiles.h"
#include "TestSupport.h"
#include "WriteFaults.h"
#include "ofXml.h"
#include "ofxXmlSettings.h"

TEST(OfxXmlSettings, TagsAreEnteredByNameAndIndexAndCounted) {
    ofxXmlSettings xml;
    // Two top-level L elements load here, a layout that ofXml refuses as a second root.
    ASSERT_TRUE(xml.loadFromBuffer("<L><PT><X>1</X></PT><Q/><PT><X>2</X><X>3</X></PT></L><L><PT/></L>"));
    EXPECT_EQ(xml.getNumTags("L"), 2);
    ASSERT_TRUE(xml.pushTag("L"));
    EXPECT_EQ(xml.getNumTags("PT"), 2);
    EXPECT_EQ(xml.getNumTags("Q"), 1);
    // PT has indexes 0 and 1 only, so 2 and -1 are refused.
    EXPECT_FALSE(xml.pushTag("PT", 2));
    EXPECT_FALSE(xml.pushTag("PT", -1));
    ASSERT_TRUE(xml.pushTag("PT", 1));
    // The push level counts the tags entered: L, then PT.
    EXPECT_EQ(xml.getPushLevel(), 2);
    EXPECT_EQ(xml.getValue("X", -1), 2);
    // The third argument picks among same-named siblings, so index 1 is the second X, holding 3.
    EXPECT_EQ(xml.getValue("X", -1, 1), 3);
    EXPECT_EQ(xml.getValue("X", -1, 2), -1) << "a missing element gives the default";
    // popTag returns the level it reaches, and at 0 further pops stay at 0.
    EXPECT_EQ(xml.popTag(), 1);
    EXPECT_EQ(xml.popTag(), 0);
    EXPECT_EQ(xml.popTag(), 0) << "popping at the document stays there";
    // Index 1 is the second top-level L, which holds a single PT.
    ASSERT_TRUE(xml.pushTag("L", 1));
    EXPECT_EQ(xml.getNumTags("PT"), 1);
}

TEST(OfxXmlSettings, TextThatIsNoNumberReadsAsZero) {
    ofxXmlSettings xml;
    ASSERT_TRUE(xml.loadFromBuffer("<R><A>junk</A><B></B><C> 2.5e1xyz</C><D>name</D></R>"));
    ASSERT_TRUE(xml.pushTag("R"));
    // Text that is not a number reads as 0 rather than the default 7, and so does empty text. Only
    // the missing E falls back to its default. " 2.5e1xyz" gives 25 because reading stops at x.
    EXPECT_EQ(xml.getValue("A", 7.0), 0.0);
    EXPECT_EQ(xml.getValue("B", 7.0), 0.0);
    EXPECT_EQ(xml.getValue("C", 7.0), 25.0);
    EXPECT_EQ(xml.getValue("D", std::string("x")), "name");
    EXPECT_EQ(xml.getValue("E", std::string("x")), "x");
}

TEST(OfxXmlSettings, AddedTagsAndValuesPrintInNineDecimals) {
    ofxXmlSettings xml;
    // addTag returns the new tag's index among same-named siblings, or -1 for a refused name.
    EXPECT_EQ(xml.addTag("TOP"), 0);
    ASSERT_TRUE(xml.pushTag("TOP"));
    EXPECT_EQ(xml.addTag("PT"), 0);
    EXPECT_EQ(xml.addTag("PT"), 1);
    EXPECT_EQ(xml.addTag("1bad"), -1);
    ASSERT_TRUE(xml.pushTag("PT", 1));
    EXPECT_EQ(xml.setValue("X", double(0.1f)), 0);
    EXPECT_EQ(xml.setValue("X", 256.0), 0) << "replaces the first X";
    // Index 3 asked for with only one X present appends a second X, reported as index 1.
    EXPECT_EQ(xml.setValue("X", -3, 3), 1) << "appends when there are not that many";
    EXPECT_EQ(xml.setValue("N", std::string("a<b")), 0);
    xml.popTag();
    xml.popTag();
    // 256.0 replaced the first value, which therefore is not written. Doubles are written with
    // nine decimals, and the int -3 with none.
    EXPECT_EQ(xml.toString(), "<TOP>\n"
                              "    <PT />\n"
                              "    <PT>\n"
                              "        <X>256.000000000</X>\n"
                              "        <X>-3</X>\n"
                              "        <N>a&lt;b</N>\n"
                              "    </PT>\n"
                              "</TOP>\n");
    xml.clear();
    xml.addTag("V");
    xml.setValue("V", double(0.1f));
    // 0.1f widened to double is about 0.10000000149, so nine decimals give 0.100000001.
    EXPECT_EQ(xml.toString(), "<V>0.100000001</V>\n");
}

TEST(OfxXmlSettings, MissingFileFailsQuietlyAndBrokenOnesWithOneWarning) {
    test::TempDir dir;
    {
        test::LogCapture log;
        ofxXmlSettings xml;
        EXPECT_FALSE(xml.load(dir.file("none.xml")));
        // A missing file fails without any log line.
        EXPECT_TRUE(log.entries().empty());
    }
    std::vector<test::HostileXml> files = test::deeplyNestedXml();
    files.push_back({"not well-formed", "<R><A></R>"});
    // The explicit length 9 keeps the zero byte: 3 bytes for "<R>", then the zero byte and \xff,
    // then 4 bytes for "</R>".
    files.push_back({"binary", std::string("<R>\0\xff</R>", 9)});
    for (const test::HostileXml& file : files) {
        dir.write("broken.xml", file.text);
        test::LogCapture log;
        ofxXmlSettings xml;
        // The earlier <old/> document lets the empty toString below show that the refused file
        // discarded it.
        ASSERT_TRUE(xml.loadFromBuffer("<old/>"));
        EXPECT_FALSE(xml.load(dir.file("broken.xml"))) << file.what;
        ASSERT_EQ(log.count(OF_LOG_WARNING, "ofxXmlSettings"), 1u) << file.what;
        EXPECT_NE(log.entries()[0].message.find(dir.file("broken.xml")), std::string::npos);
        EXPECT_EQ(xml.toString(), "") << "a refused file leaves an empty document";
        EXPECT_EQ(xml.getNumTags("a"), 0);
    }
}

TEST(OfxXmlSettings, AFileThatIsNotXmlIsToldWhatIsWrongWithIt) {
    test::TempDir dir;
    struct Case {
        std::string what;
        std::function<bool(const std::string&)> make;
        std::string why;
    };
    auto text = [](const std::string& bytes) {
        // The comma expression writes the bytes through a temporary stream and then yields true.
        return [bytes](const std::string& path) { return std::ofstream(path, std::ios::binary) << bytes, true; };
    };
    // The message quotes the file's first bytes, after leading white space, with controls and
    // non-ASCII bytes as \xNN. So "  10 20 30 40\n" shows as "10 20 30 40\x0A".
    std::vector<Case> cases = {
        {"empty", text(""), "not well-formed: it is empty"},
        {"white space", text(" \n\t\r\n"), "not well-formed: it holds nothing but white space"},
        {"plain text", text("  10 20 30 40\n"),
         "not well-formed: it begins with \"10 20 30 40\\x0A\", where XML begins with \"<\""},
        {"controls of a terminal", text("\xc2\x9b" "2J\x1b]0;t\x07"),
         "not well-formed: it begins with \"\\xC2\\x9B2J\\x1B]0;t\\x07\", where XML begins with \"<\""},
        {"text before the root", text("x<CORNERS/>"),
         "not well-formed: it begins with \"x<CORNERS/>\", where XML begins with \"<\""},
    };
    for (const test::SpecialFile& special : test::specialFiles())
        cases.push_back({special.what, special.make, special.why});
    for (const Case& c : cases) {
        const std::string path = dir.file("corners.xml");
        ASSERT_TRUE(c.make(path)) << c.what;
        test::LogCapture log;
        ofxXmlSettings xml;
        {
            test::FifoWaitBreaker breaker(path);
            EXPECT_FALSE(xml.load(path)) << c.what;
            EXPECT_FALSE(breaker.hadToBreak()) << c.what;
        }
        ASSERT_EQ(log.entries().size(), 1u) << c.what;
        EXPECT_EQ(log.entries()[0].level, OF_LOG_WARNING);
        EXPECT_EQ(log.entries()[0].message, "couldn't load \"" + path + "\": " + c.why) << c.what;
        // The special file is removed so that the next case can make its own at the same path.
        test::removeSpecialFile(path);
    }
}

TEST(OfxXmlSettings, ABinaryFileIsToldByHowItBegins) {
    test::TempDir dir;
    std::string bytes;
    for (int i = 0; i < 4096; ++i)
        bytes += char(1 + (i * 7919) % 255); // every value but the zero byte, which is refused as such
    dir.write("corners.xml", bytes);
    test::LogCapture log;
    ofxXmlSettings xml;
    EXPECT_FALSE(xml.load(dir.file("corners.xml")));
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_NE(log.entries()[0].message.find("not well-formed: it begins with \"\\x01\\x0F\\x1D"), std::string::npos)
        << log.entries()[0].message;
    // The reason must describe the bytes, not report an empty document.
    EXPECT_EQ(log.entries()[0].message.find("document empty"), std::string::npos);
}

TEST(OfxXmlSettings, SaveReplacesTheFileWholeOrLeavesTheOldOne) {
    test::TempDir dir;
    dir.write("c.xml", "<OLD>a much longer text than the new one</OLD>");
    ofxXmlSettings xml;
    xml.addTag("N");
    ASSERT_TRUE(xml.save(dir.file("c.xml")));
    EXPECT_EQ(dir.read("c.xml"), "<N />\n");
    ofxXmlSettings back;
    ASSERT_TRUE(back.load(dir.file("c.xml")));
    EXPECT_EQ(back.getNumTags("N"), 1);

    // A write that fails half way (beyond a file-size limit, in a child process) fails the
    // save before the old file is touched.
    xml.setValue("M", std::string(200, 'm'));
    test::FaultedSave run =
        test::saveUnder(test::WriteFault::FileSizeLimit, dir.path(), [&] { return xml.save(dir.file("c.xml")); });
    // ran is false only when the child could not be run, and problem then says why.
    ASSERT_TRUE(run.ran) << run.problem;
    EXPECT_FALSE(run.result);
    ASSERT_EQ(run.log.size(), 1u);
    EXPECT_EQ(run.log[0].level, OF_LOG_ERROR);
    EXPECT_EQ(run.log[0].module, "ofxXmlSettings");
    // The failed save left the earlier content in place.
    EXPECT_EQ(dir.read("c.xml"), "<N />\n");
}

// The older addon writes a document as ofXml does, so both kinds of file keep one layout: a
// text of white space alone stays a CDATA section, a text beside other nodes stays on their
// line, quotes stay as they were in texts and in double quotes in attributes, a declaration
// keeps its form.
TEST(OfxXmlSettings, ADocumentIsWrittenAsOfXmlWritesIt) {
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"<TOP><PT><X>1.5</X><Y>-2</Y></PT><PT/></TOP>",
         "<TOP>\n    <PT>\n        <X>1.5</X>\n        <Y>-2</Y>\n    </PT>\n    <PT />\n</TOP>\n"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<R a='say \"x\"'><T><![CDATA[  ]]></T><V>\"q\" 'a'<!--c--></V></R>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<R a=\"say &quot;x&quot;\">\n"
         "    <T><![CDATA[  ]]></T>\n"
         "    <V>\"q\" 'a'<!--c--></V>\n"
         "</R>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ofxXmlSettings settings;
        // Each text is loaded by both classes, and both must write the same result.
        ASSERT_TRUE(settings.loadFromBuffer(c.text));
        EXPECT_EQ(settings.toString(), c.written);
        ofXml xml;
        ASSERT_TRUE(xml.loadFromBuffer(c.text));
        EXPECT_EQ(xml.toString(), c.written);
    }
}
