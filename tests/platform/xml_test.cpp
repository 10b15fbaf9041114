// Reading rules of the XML settings document.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "ofUtils.h"
#include "ofxXmlSettings.h"
#include "test_support.h"

namespace {

// The shared document every Xml fixture test reads, with one element per reading rule. ID and FHEX
// hold the same text "0x10" so the integer and double readers can be compared. DUP appears twice
// for index lookups. The first of two top-level OBJECTs nests two OBJECT children.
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

// Loads kDoc afresh for each test and enters UI, so every lookup in these tests is relative to
// UI's children and the push level starts at 1.
class Xml : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so every body can assume it sits inside
        // UI.
        ASSERT_TRUE(xml.loadFromBuffer(kDoc));
        ASSERT_TRUE(xml.pushTag("UI"));
    }
    ofxXmlSettings xml;
};

}  // namespace

// Every case reads with the default -3, which no element holds, so a result of -3 shows the
// default was taken rather than a converted value.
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
    // The third argument picks among same-named siblings by zero-based index: index 1 is the
    // second DUP holding 2, and index 2 is past both, so the default comes back.
    EXPECT_EQ(xml.getValue("DUP", -3, 1), 2);
    EXPECT_EQ(xml.getValue("DUP", -3, 2), -3);
}

// The default 0.5 lets the 0.0 converted from WORD's text be told apart from a missing or empty
// element.
TEST_F(Xml, DoublesAreReadWithStrtod) {
    struct Case {
        const char* tag;
        double expected;
    } cases[] = {
        {"F", 150.0}, {"FNEG", -0.25}, {"FRACTION", 12.7}, {"DEC", 42.0}, {"FHEX", 16.0}, {"WORD", 0.0},
        {"EMPTY", 0.5}, {"MISSING", 0.5},
    };
    // FHEX gives 16.0 because strtod reads a 0x prefix as hexadecimal, unlike the integer reader's
    // base rule.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(xml.getValue(c.tag, 0.5), c.expected) << c.tag;
    // Narrowed to float by callers: 12.7 as a float
    EXPECT_EQ(float(xml.getValue("FRACTION", 0.0)), 12.7f);
}

// Strings come back unconverted, so ID stays "0x10". EMPTY exists and gives "" rather than the
// default, unlike the number readers. Lowercase "name" misses because lookup is case-sensitive.
TEST_F(Xml, StringsAsTheyStandDefaultsOnlyWhenMissing) {
    EXPECT_EQ(xml.getValue("NAME", std::string("x")), "Layer One");
    EXPECT_EQ(xml.getValue("ID", std::string("x")), "0x10");
    EXPECT_EQ(xml.getValue("MISSING", std::string("dflt")), "dflt");
    EXPECT_EQ(xml.getValue("EMPTY", std::string("dflt")), "");
    EXPECT_EQ(xml.getValue("name", std::string("dflt")), "dflt");
}

// Each popTag returns the level left after popping. Failed pushes must leave the level unchanged.
TEST_F(Xml, PositionStackMovesThroughNestedElements) {
    EXPECT_EQ(xml.getPushLevel(), 1);
    EXPECT_EQ(xml.getNumTags("OBJECT"), 2);
    EXPECT_EQ(xml.getNumTags("object"), 0);
    // Entering the first OBJECT moves lookups to its own children, the nested SLIDER and KNOB
    // OBJECTs.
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
    // The second top-level OBJECT holds only a TYPE, so it has no OBJECT children.
    ASSERT_TRUE(xml.pushTag("OBJECT", 1));
    EXPECT_EQ(xml.getNumTags("OBJECT"), 0);
    xml.popTag();
    xml.popTag();
    // The first two pops return to the document root at level 0, where UI itself counts as one
    // tag.
    EXPECT_EQ(xml.popTag(), 0);   // popping at the top stays at the top
    EXPECT_EQ(xml.getNumTags("UI"), 1);
}

// Points the data path root at a temporary folder so relative names given to loadFile resolve
// there. The previous root is restored at the end.
TEST(XmlFile, LoadResolvesAgainstTheDataFolderAndCountsTopElements) {
    testsupport::TempDir dir;
    std::string saved = ofGetDataPathRoot();
    ofSetDataPathRoot(dir.path());
    {
        // Each temporary ofstream closes at the end of its statement, so both files are complete
        // before loading. two.xml has two root elements, which the loader counts as top-level
        // tags. broken.xml never closes UI.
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

// addTag returns the new element's index among its same-named siblings, so the two OBJECTs get 0
// and 1.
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
    // The ampersand and angle bracket check that text is escaped on save and decoded again on
    // load.
    out.setValue("NAME", std::string("Opacity & <mix>"));
    // setValue returns the index it wrote. Rewriting ID leaves a single ID, as getNumTags confirms
    // after reloading.
    EXPECT_EQ(out.setValue("ID", 17), 0);     // an existing element is rewritten
    // Asking for PAD at index 3 when none exists appends one, at index 0, so only one PAD is read
    // back.
    EXPECT_EQ(out.setValue("PAD", 1, 3), 0);  // a missing index adds one
    out.popTag();
    ASSERT_TRUE(out.saveFile(dir.file("out.xml")));

    ofxXmlSettings in;
    ASSERT_TRUE(in.loadFile(dir.file("out.xml")));
    EXPECT_EQ(in.getNumTags("OBJECT"), 2);
    ASSERT_TRUE(in.pushTag("OBJECT", 1));
    EXPECT_EQ(in.getValue("ID", 0), 17);
    // The double 12.5 is saved as fixed-point text with six decimals.
    EXPECT_EQ(in.getValue("LEFT", std::string()), "12.500000");
    EXPECT_EQ(in.getValue("NAME", std::string()), "Opacity & <mix>");
    EXPECT_EQ(in.getNumTags("ID"), 1);
    EXPECT_EQ(in.getNumTags("PAD"), 1);
}

// A directory, a FIFO made with mkfifo and a missing name must all fail as Unreadable, with a
// message giving both the reason and the file name. The good document must stay loaded throughout.
TEST(XmlFile, OnlyRegularFilesAreRead) {
    testsupport::TempDir dir;
    std::string saved = ofGetDataPathRoot();
    ofSetDataPathRoot(dir.path());
    std::filesystem::create_directories(dir.file("gui.xml"));
    ASSERT_EQ(mkfifo(dir.file("fifo.xml").c_str(), 0600), 0);
    std::ofstream(dir.file("good.xml")) << "<UI><A>1</A></UI>";
    ofxXmlSettings xml;
    ASSERT_TRUE(xml.loadFile("good.xml"));
    struct Case {
        const char* name;
        const char* why;
    } cases[] = {{"gui.xml", "a directory"}, {"fifo.xml", "not a regular file"}, {"gone.xml", "No such file"}};
    for (const Case& c : cases) {
        // A directory would have TinyXML allocate its "length"; a FIFO would block.
        EXPECT_FALSE(xml.loadFile(c.name)) << c.name;
        EXPECT_EQ(xml.lastLoadError(), ofxXmlSettings::LoadError::Unreadable) << c.name;
        EXPECT_NE(xml.lastError().find(c.why), std::string::npos) << xml.lastError();
        EXPECT_NE(xml.lastError().find(c.name), std::string::npos) << xml.lastError();
        // After each failed load, good.xml's document is still there with the position at the top,
        // so UI can be entered.
        ASSERT_TRUE(xml.pushTag("UI"));   // the loaded document stays
        EXPECT_EQ(xml.getValue("A", 0), 1);
        xml.popTag();
    }
    ofSetDataPathRoot(saved);
}

namespace {
// Wraps inner in depth opening and closing E tags. For example, nested(2) is "<E><E>x</E></E>".
std::string nested(int depth, const std::string& inner = "x") {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<E>";
    s += inner;
    for (int i = 0; i < depth; ++i) s += "</E>";
    return s;
}
}  // namespace

// The limit is 64 open elements: nested(64) loads, and nested(65) fails as TooDeep with a message
// naming 64. If self-closing tags counted as opened and never closed, a, b and c would reach 66.
// The same holds for the tags inside the comment and CDATA. The unclosed case keeps exactly 300000
// characters, which is the 100000 "<E>" tags alone.
TEST(XmlDepth, DeepNestingIsRefusedBeforeParsing) {
    struct Case {
        const char* what;
        std::string text;
        bool loads;
    } cases[] = {
        {"64 levels", nested(64), true},
        {"65 levels", nested(65), false},
        {"100000 levels", nested(100000), false},   // overflowed TinyXML's recursive parser
        {"100000 levels never closed", nested(100000).substr(0, 300000), false},
        {"siblings are no depth", "<UI>" + [] {
             std::string s;
             for (int i = 0; i < 100000; ++i) s += "<A/><B>1</B>";
             return s;
         }() + "</UI>", true},
        {"self-closing tags", nested(63, "<a/><b  /><c x='1'/>"), true},
        {"markup inside comments, CDATA and quotes", nested(63, "<!-- <a><b><c> --><![CDATA[<a><b>]]><q t=\"<a>\" u='>'>1</q>"),
         true},
        {"a declaration first", "<?xml version=\"1.0\"?><!DOCTYPE x>" + nested(64), true},
    };
    for (const Case& c : cases) {
        ofxXmlSettings xml;
        EXPECT_EQ(xml.loadFromBuffer(c.text), c.loads) << c.what << ": " << xml.lastError();
        if (!c.loads) {
            EXPECT_EQ(xml.lastLoadError(), ofxXmlSettings::LoadError::TooDeep) << c.what;
            EXPECT_NE(xml.lastError().find("64"), std::string::npos) << xml.lastError();
        }
    }
    // From a file too, and the loaded document stays.
    testsupport::TempDir dir;
    std::ofstream(dir.file("deep.xml")) << nested(100000);
    ofxXmlSettings xml;
    // A three-level document is loaded first. Once the deep file fails, three pushes into E must
    // still find V holding 5.
    ASSERT_TRUE(xml.loadFromBuffer(nested(3, "<V>5</V>")));
    EXPECT_FALSE(xml.loadFile(dir.file("deep.xml")));
    EXPECT_EQ(xml.lastLoadError(), ofxXmlSettings::LoadError::TooDeep);
    ASSERT_TRUE(xml.pushTag("E") && xml.pushTag("E") && xml.pushTag("E"));
    EXPECT_EQ(xml.getValue("V", 0), 5);
}

// Text keeps its whitespace. CRLF and a lone CR both become LF, and &amp; is decoded.
TEST(XmlText, StringsAreKeptExactlyAsWritten) {
    ofxXmlSettings xml;
    ASSERT_TRUE(xml.loadFromBuffer("<UI>\r\n  <A>two  spaces</A>\r\n  <B>  leading and trailing  </B>"
                                   "<C> 7 </C><D>line\r\nbreak\rend</D><E>a &amp;  b</E>\n  <F>\t</F><G>   </G>\r\n</UI>"));
    ASSERT_TRUE(xml.pushTag("UI"));
    struct Case {
        const char* tag;
        const char* text;
    } cases[] = {
        {"A", "two  spaces"}, {"B", "  leading and trailing  "}, {"C", " 7 "},
        {"D", "line\nbreak\nend"},   // line ends as XML reads them
        {"E", "a &  b"},
    };
    for (const Case& c : cases) EXPECT_EQ(xml.getValue(c.tag, std::string("?")), c.text) << c.tag;
    EXPECT_EQ(xml.getValue("C", 0), 7);   // numbers still skip the spaces
    EXPECT_DOUBLE_EQ(xml.getValue("C", 0.0), 7.0);
    // Only spaces is no text; the elements between are not text either.
    EXPECT_EQ(xml.getValue("F", std::string("?")), "");
    EXPECT_EQ(xml.getValue("G", std::string("?")), "");
    EXPECT_EQ(xml.getNumTags("A"), 1);
}

// Children are found by a cursor that remembers the last lookup: every order
// of lookups, and changes to the document, must still find the right one.
TEST(XmlCursor, EveryLookupOrderFindsTheRightChild) {
    // Builds 50 top-level OBJECTs, each with N=i and three child OBJECTs whose N is i*10+j, each
    // followed by an OTHER with N=-i. For example, i=4 gives children 40, 41, 42 and an OTHER
    // holding -4.
    std::string doc = "<UI>";
    for (int i = 0; i < 50; ++i) {
        doc += "<OBJECT><N>" + std::to_string(i) + "</N>";
        for (int j = 0; j < 3; ++j) doc += "<OBJECT><N>" + std::to_string(i * 10 + j) + "</N></OBJECT>";
        doc += "</OBJECT><OTHER><N>" + std::to_string(-i) + "</N></OTHER>";
    }
    doc += "</UI>";
    ofxXmlSettings xml;
    ASSERT_TRUE(xml.loadFromBuffer(doc));
    ASSERT_TRUE(xml.pushTag("UI"));
    // Returns -1000 when the element cannot be entered and -999 when it has no N, so both failures
    // differ from real values and from each other.
    auto numberOf = [&](const char* tag, int i) {
        if (!xml.pushTag(tag, i)) return -1000;
        const int n = xml.getValue("N", -999);
        xml.popTag();
        return n;
    };
    std::vector<int> order;
    for (int i = 0; i < 50; ++i) order.push_back(i);            // forwards
    for (int i = 49; i >= 0; --i) order.push_back(i);           // backwards
    for (int i = 0; i < 50; i += 7) order.push_back(i);         // skipping
    // 37 and 50 share no factor, so each 50 steps visit every index in scattered order: 0, 37, 24,
    // 11, 48 and so on.
    for (int i = 0; i < 200; ++i) order.push_back((i * 37) % 50);
    order.push_back(3);
    order.push_back(3);   // the same twice
    for (int i : order) {
        EXPECT_EQ(numberOf("OBJECT", i), i) << i;
        EXPECT_EQ(numberOf("OTHER", 49 - i), -(49 - i)) << i;   // another tag in between
        ASSERT_TRUE(xml.pushTag("OBJECT", i));                 // and a level below
        // Inside the entered OBJECT, lookups go forward, back and repeat to check the child level
        // as well.
        for (int j : {0, 1, 2, 1, 0, 2}) EXPECT_EQ(numberOf("OBJECT", j), i * 10 + j) << i << " " << j;
        EXPECT_EQ(numberOf("OBJECT", 3), -1000);
        xml.popTag();
    }
    EXPECT_EQ(numberOf("OBJECT", 50), -1000);
    EXPECT_EQ(numberOf("OBJECT", -1), -1000);

    // After the document changes, lookups see the change.
    ASSERT_TRUE(xml.pushTag("OBJECT", 10));
    EXPECT_EQ(numberOf("OBJECT", 2), 102);
    EXPECT_EQ(numberOf("OBJECT", 1), 101);
    // Writing a value into child 1 replaces its children with the text 7 and returns index 1.
    // Entering it then finds no N, giving -999, while reading it as a value gives 7.
    EXPECT_EQ(xml.setValue("OBJECT", 7, 1), 1);   // replaces the second child's contents
    EXPECT_EQ(numberOf("OBJECT", 1), -999);
    EXPECT_EQ(xml.getValue("OBJECT", 0, 1), 7);
    EXPECT_EQ(numberOf("OBJECT", 2), 102);
    // The appended fourth child is empty, so entering it gives -999 where index 3 gave -1000
    // before.
    EXPECT_EQ(xml.addTag("OBJECT"), 3);
    EXPECT_EQ(numberOf("OBJECT", 3), -999);
    xml.popTag();
    EXPECT_EQ(numberOf("OBJECT", 10), 10);
    // Loading a new document must discard remembered positions: index 1 no longer exists in it.
    ASSERT_TRUE(xml.loadFromBuffer("<UI><OBJECT><N>5</N></OBJECT></UI>"));
    ASSERT_TRUE(xml.pushTag("UI"));
    EXPECT_EQ(numberOf("OBJECT", 0), 5);
    EXPECT_EQ(numberOf("OBJECT", 1), -1000);
}
