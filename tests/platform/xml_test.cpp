// Reading rules of the XML settings document.
#include <gtest/gtest.h>

#include <fstream>

#include "ofUtils.h"
#include "ofxXmlSettings.h"
#include "test_support.h"

namespace {

const char* kDoc = R"(<UI>
  <ID>0x10</ID>
  <OCT>010</OCT>
  <DEC>42</DEC>
  <NEG>-5</NEG>
  <SPACED>  7  </SPACED>
  <FRACTION>12.7</FRACTION>
  <WORD>abc</WORD>
  <EMPTY></EMPTY>
  <SELFCLOSED/>
  <HUGE>99999999999</HUGE>
  <F>1.5e2</F>
  <FNEG>-0.25</FNEG>
  <FHEX>0x10</FHEX>
  <NAME>Layer One</NAME>
  <DUP>1</DUP>
  <DUP>2</DUP>
  <lower>9</lower>
  <OBJECT><TYPE>PANEL</TYPE><OBJECT><TYPE>SLIDER</TYPE></OBJECT><OBJECT><TYPE>KNOB</TYPE></OBJECT></OBJECT>
  <OBJECT><TYPE>PANEL</TYPE></OBJECT>
</UI>)";

class Xml : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(xml.loadFromBuffer(kDoc));
        ASSERT_TRUE(xml.pushTag("UI"));
    }
    ofxXmlSettings xml;
};

}  // namespace

TEST_F(Xml, IntsAreReadWithAutomaticBase) {
    struct Case {
        const char* tag;
        int expected;
    } cases[] = {
        {"ID", 16},           // hexadecimal after 0x
        {"OCT", 8},           // octal after a leading 0
        {"DEC", 42},
        {"NEG", -5},
        {"SPACED", 7},
        {"FRACTION", 12},     // stops at the first character that does not fit
        {"WORD", 0},          // present but no number: the conversion gives 0
        {"EMPTY", -3},        // no text: the default
        {"SELFCLOSED", -3},
        {"MISSING", -3},
        {"HUGE", 2147483647}, // clamped, not wrapped
        {"DUP", 1},           // the first of duplicates
        {"LOWER", -3},        // names are exact, case included
        {"lower", 9},
    };
    for (const Case& c : cases) EXPECT_EQ(xml.getValue(c.tag, -3), c.expected) << c.tag;
    EXPECT_EQ(xml.getValue("DUP", -3, 1), 2);
    EXPECT_EQ(xml.getValue("DUP", -3, 2), -3);
}

TEST_F(Xml, DoublesAreReadWithStrtod) {
    struct Case {
        const char* tag;
        double expected;
    } cases[] = {
        {"F", 150.0}, {"FNEG", -0.25}, {"FRACTION", 12.7}, {"DEC", 42.0}, {"FHEX", 16.0}, {"WORD", 0.0},
        {"EMPTY", 0.5}, {"MISSING", 0.5},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(xml.getValue(c.tag, 0.5), c.expected) << c.tag;
    // Narrowed to float by callers: 12.7 as a float
    EXPECT_EQ(float(xml.getValue("FRACTION", 0.0)), 12.7f);
}

TEST_F(Xml, StringsAsTheyStandDefaultsOnlyWhenMissing) {
    EXPECT_EQ(xml.getValue("NAME", std::string("x")), "Layer One");
    EXPECT_EQ(xml.getValue("ID", std::string("x")), "0x10");
    EXPECT_EQ(xml.getValue("MISSING", std::string("dflt")), "dflt");
    EXPECT_EQ(xml.getValue("EMPTY", std::string("dflt")), "");
    EXPECT_EQ(xml.getValue("name", std::string("dflt")), "dflt");
}

TEST_F(Xml, PositionStackMovesThroughNestedElements) {
    EXPECT_EQ(xml.getPushLevel(), 1);
    EXPECT_EQ(xml.getNumTags("OBJECT"), 2);
    EXPECT_EQ(xml.getNumTags("object"), 0);
    ASSERT_TRUE(xml.pushTag("OBJECT", 0));
    EXPECT_EQ(xml.getNumTags("OBJECT"), 2);
    ASSERT_TRUE(xml.pushTag("OBJECT", 1));
    EXPECT_EQ(xml.getValue("TYPE", std::string()), "KNOB");
    EXPECT_EQ(xml.popTag(), 2);
    EXPECT_EQ(xml.popTag(), 1);
    // A missing element is not entered and the position stays.
    EXPECT_FALSE(xml.pushTag("OBJECT", 2));
    EXPECT_FALSE(xml.pushTag("OBJECT", -1));
    EXPECT_FALSE(xml.pushTag("NOPE"));
    EXPECT_EQ(xml.getPushLevel(), 1);
    ASSERT_TRUE(xml.pushTag("OBJECT", 1));
    EXPECT_EQ(xml.getNumTags("OBJECT"), 0);
    xml.popTag();
    xml.popTag();
    EXPECT_EQ(xml.popTag(), 0);   // popping at the top stays at the top
    EXPECT_EQ(xml.getNumTags("UI"), 1);
}

TEST(XmlFile, LoadResolvesAgainstTheDataFolderAndCountsTopElements) {
    testsupport::TempDir dir;
    std::string saved = ofGetDataPathRoot();
    ofSetDataPathRoot(dir.path());
    {
        std::ofstream(dir.file("two.xml")) << "<UI><A>1</A></UI><UI><A>2</A></UI>";
        std::ofstream(dir.file("broken.xml")) << "<UI><A>1</A>";
    }
    ofxXmlSettings xml;
    ASSERT_TRUE(xml.loadFile("two.xml"));
    EXPECT_EQ(xml.getNumTags("UI"), 2);
    ASSERT_TRUE(xml.pushTag("UI", 1));
    EXPECT_EQ(xml.getValue("A", 0), 2);

    // A failed load says why and leaves the loaded document and position as they were.
    EXPECT_FALSE(xml.loadFile("broken.xml"));
    EXPECT_FALSE(xml.lastError().empty());
    EXPECT_EQ(xml.getValue("A", 0), 2);
    EXPECT_FALSE(xml.loadFile("missing.xml"));
    EXPECT_NE(xml.lastError().find("missing.xml"), std::string::npos);

    // A new load puts the position back at the top.
    ASSERT_TRUE(xml.loadFile("two.xml"));
    EXPECT_EQ(xml.getPushLevel(), 0);
    ofSetDataPathRoot(saved);
}

TEST(XmlFile, WrittenValuesReadBack) {
    testsupport::TempDir dir;
    ofxXmlSettings out;
    int first = out.addTag("OBJECT");
    int second = out.addTag("OBJECT");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    ASSERT_TRUE(out.pushTag("OBJECT", 1));
    out.setValue("ID", 16);
    out.setValue("LEFT", 12.5);
    out.setValue("NAME", std::string("Opacity & <mix>"));
    EXPECT_EQ(out.setValue("ID", 17), 0);     // an existing element is rewritten
    EXPECT_EQ(out.setValue("PAD", 1, 3), 0);  // a missing index adds one
    out.popTag();
    ASSERT_TRUE(out.saveFile(dir.file("out.xml")));

    ofxXmlSettings in;
    ASSERT_TRUE(in.loadFile(dir.file("out.xml")));
    EXPECT_EQ(in.getNumTags("OBJECT"), 2);
    ASSERT_TRUE(in.pushTag("OBJECT", 1));
    EXPECT_EQ(in.getValue("ID", 0), 17);
    EXPECT_EQ(in.getValue("LEFT", std::string()), "12.500000");
    EXPECT_EQ(in.getValue("NAME", std::string()), "Opacity & <mix>");
    EXPECT_EQ(in.getNumTags("ID"), 1);
    EXPECT_EQ(in.getNumTags("PAD"), 1);
}
