#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "HostileXml.h"
#include "TestSupport.h"
#include "ofxXmlSettings.h"

TEST(OfxXmlSettings, TagsAreEnteredByNameAndIndexAndCounted) {
    ofxXmlSettings xml;
    ASSERT_TRUE(xml.loadFromBuffer("<L><PT><X>1</X></PT><Q/><PT><X>2</X><X>3</X></PT></L><L><PT/></L>"));
    EXPECT_EQ(xml.getNumTags("L"), 2);
    ASSERT_TRUE(xml.pushTag("L"));
    EXPECT_EQ(xml.getNumTags("PT"), 2);
    EXPECT_EQ(xml.getNumTags("Q"), 1);
    EXPECT_FALSE(xml.pushTag("PT", 2));
    EXPECT_FALSE(xml.pushTag("PT", -1));
    ASSERT_TRUE(xml.pushTag("PT", 1));
    EXPECT_EQ(xml.getPushLevel(), 2);
    EXPECT_EQ(xml.getValue("X", -1), 2);
    EXPECT_EQ(xml.getValue("X", -1, 1), 3);
    EXPECT_EQ(xml.getValue("X", -1, 2), -1) << "a missing element gives the default";
    EXPECT_EQ(xml.popTag(), 1);
    EXPECT_EQ(xml.popTag(), 0);
    EXPECT_EQ(xml.popTag(), 0) << "popping at the document stays there";
    ASSERT_TRUE(xml.pushTag("L", 1));
    EXPECT_EQ(xml.getNumTags("PT"), 1);
}

TEST(OfxXmlSettings, TextThatIsNoNumberReadsAsZero) {
    ofxXmlSettings xml;
    ASSERT_TRUE(xml.loadFromBuffer("<R><A>junk</A><B></B><C> 2.5e1xyz</C><D>name</D></R>"));
    ASSERT_TRUE(xml.pushTag("R"));
    EXPECT_EQ(xml.getValue("A", 7.0), 0.0);
    EXPECT_EQ(xml.getValue("B", 7.0), 0.0);
    EXPECT_EQ(xml.getValue("C", 7.0), 25.0);
    EXPECT_EQ(xml.getValue("D", std::string("x")), "name");
    EXPECT_EQ(xml.getValue("E", std::string("x")), "x");
}

TEST(OfxXmlSettings, AddedTagsAndValuesPrintInNineDecimals) {
    ofxXmlSettings xml;
    EXPECT_EQ(xml.addTag("TOP"), 0);
    ASSERT_TRUE(xml.pushTag("TOP"));
    EXPECT_EQ(xml.addTag("PT"), 0);
    EXPECT_EQ(xml.addTag("PT"), 1);
    EXPECT_EQ(xml.addTag("1bad"), -1);
    ASSERT_TRUE(xml.pushTag("PT", 1));
    EXPECT_EQ(xml.setValue("X", double(0.1f)), 0);
    EXPECT_EQ(xml.setValue("X", 256.0), 0) << "replaces the first X";
    EXPECT_EQ(xml.setValue("X", -3, 3), 1) << "appends when there are not that many";
    EXPECT_EQ(xml.setValue("N", std::string("a<b")), 0);
    xml.popTag();
    xml.popTag();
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
    EXPECT_EQ(xml.toString(), "<V>0.100000001</V>\n");
}

TEST(OfxXmlSettings, MissingFileFailsQuietlyAndBrokenOnesWithOneWarning) {
    test::TempDir dir;
    {
        test::LogCapture log;
        ofxXmlSettings xml;
        EXPECT_FALSE(xml.load(dir.file("none.xml")));
        EXPECT_TRUE(log.entries().empty());
    }
    std::vector<test::HostileXml> files = test::deeplyNestedXml();
    files.push_back({"not well-formed", "<R><A></R>"});
    files.push_back({"binary", std::string("<R>\0\xff</R>", 9)});
    for (const test::HostileXml& file : files) {
        dir.write("broken.xml", file.text);
        test::LogCapture log;
        ofxXmlSettings xml;
        ASSERT_TRUE(xml.loadFromBuffer("<old/>"));
        EXPECT_FALSE(xml.load(dir.file("broken.xml"))) << file.what;
        ASSERT_EQ(log.count(OF_LOG_WARNING, "ofxXmlSettings"), 1u) << file.what;
        EXPECT_NE(log.entries()[0].message.find(dir.file("broken.xml")), std::string::npos);
        EXPECT_EQ(xml.toString(), "") << "a refused file leaves an empty document";
        EXPECT_EQ(xml.getNumTags("a"), 0);
    }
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

    // The temporary file cannot be made where a folder of its name stands: the write fails
    // before the old file is touched.
    std::filesystem::create_directory(dir.file("c.xml.tmp" + std::to_string(::getpid())));
    xml.addTag("M");
    test::LogCapture log;
    EXPECT_FALSE(xml.save(dir.file("c.xml")));
    EXPECT_EQ(log.count(OF_LOG_ERROR, "ofxXmlSettings"), 1u);
    EXPECT_EQ(dir.read("c.xml"), "<N />\n");
}
