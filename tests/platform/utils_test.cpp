// Strings, data paths, random numbers and the injectable clock.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <set>

#include "ofUtils.h"
#include "scoped_env.h"
#include "test_support.h"

namespace {

class DataRoot : public ::testing::Test {
protected:
    void SetUp() override { saved_ = ofGetDataPathRoot(); }
    void TearDown() override { ofSetDataPathRoot(saved_); }
    std::string saved_;
};

}  // namespace

TEST(ToString, FixedDecimalsAndInts) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {3.14159, 2, "3.14"}, {-0.25, 1, "-0.2"}, {7.0, 0, "7"}, {1.0 / 3.0, 4, "0.3333"}, {100.5, 3, "100.500"},
    };
    for (const Case& c : cases) EXPECT_EQ(ofToString(c.value, c.decimals), c.text) << c.value;
    EXPECT_EQ(ofToString(42), "42");
    EXPECT_EQ(ofToString(-7), "-7");
    EXPECT_EQ(ofToString(0), "0");
}

// Names from the file system are UTF-8; the interface fonts draw Latin-1.
TEST(Utf8ToLatin1, EachCharacterOnceWithItsLatin1Code) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain ascii", "plain ascii"},
        {"Caf\xc3\xa9", "Caf\xe9"},                          // two bytes, one character
        {"\xc3\x80 \xc3\xbf \xc2\xa0", "\xc0 \xff \xa0"},       // the ends of the Latin-1 half
        {"S\xc3\xa3o Jo\xc3\xa3o", "S\xe3o Jo\xe3o"},
        {"\xe2\x82\xac" "5", "?5"},                             // a character Latin-1 lacks
        {"\xf0\x9f\x8e\xac clip", "? clip"},                   // four bytes
        {"\xe6\x97\xa5\xe6\x9c\xac", "??"},
        {"Caf\xe9", "Caf\xe9"},                                // Latin-1 already: kept
        {"\xc3", "\xc3"},                                      // cut short: kept
        {"\xc3(", "\xc3("},                                    // no continuation: kept
        {"\xc0\xaf", "\xc0\xaf"},                               // overlong: not UTF-8
        {"\xed\xa0\x80", "\xed\xa0\x80"},                       // a surrogate: not UTF-8
        {"\x80x", "\x80x"},                                    // a stray continuation byte
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ofUtf8ToLatin1(c.in), c.out) << c.in;
}

TEST_F(DataRoot, RelativePathsGoUnderTheRootAbsoluteOnesStay) {
    ofSetDataPathRoot("/srv/show/data");
    EXPECT_EQ(ofGetDataPathRoot(), "/srv/show/data/");
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"gui.xml", "/srv/show/data/gui.xml"},
        {"interface/fonts/verdana.ttf", "/srv/show/data/interface/fonts/verdana.ttf"},
        {"/etc/hosts", "/etc/hosts"},
        // already in the data folder: not prefixed twice
        {"/srv/show/data/_images/a.png", "/srv/show/data/_images/a.png"},
        // the data folder written as the programs' relative path
        {"../../../data/_videos/", "/srv/show/data/_videos/"},
        {"", "/srv/show/data/"},
    };
    for (const Case& c : cases) EXPECT_EQ(ofToDataPath(c.in), c.out) << c.in;
    // Resolving twice changes nothing.
    EXPECT_EQ(ofToDataPath(ofToDataPath("x/y.png")), "/srv/show/data/x/y.png");
}

TEST_F(DataRoot, RootIsNormalisedAndMadeAbsolute) {
    ofSetDataPathRoot("/srv/show/bin/../data//");
    EXPECT_EQ(ofGetDataPathRoot(), "/srv/show/data/");
    ofSetDataPathRoot("relative/data");
    std::string expected = (std::filesystem::current_path() / "relative/data/").string();
    EXPECT_EQ(ofGetDataPathRoot(), expected);
}

TEST(Random, HalfOpenRangeAndRepeatableSeed) {
    ofSetRandomSource(nullptr);
    ofSeedRandom(1234);
    std::set<int> seen;
    for (int i = 0; i < 5000; ++i) {
        float r = ofRandom(-2.0f, 3.0f);
        ASSERT_GE(r, -2.0f);
        ASSERT_LT(r, 3.0f);
        // int(ofRandom(0, 2)) picks 0 or 1, never 2
        seen.insert(int(ofRandom(0.0f, 2.0f)));
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1}));
    // Tiny ranges near a float's precision must still never reach max.
    for (int i = 0; i < 2000; ++i) ASSERT_LT(ofRandom(1.0f, 1.0000001f), 1.0000001f);
    EXPECT_EQ(ofRandom(5.0f, 5.0f), 5.0f);
    float r = ofRandom(10.0f);
    EXPECT_GE(r, 0.0f);
    EXPECT_LT(r, 10.0f);

    ofSeedRandom(99);
    float a1 = ofRandom(0, 1), a2 = ofRandom(0, 1);
    ofSeedRandom(99);
    EXPECT_EQ(ofRandom(0, 1), a1);
    EXPECT_EQ(ofRandom(0, 1), a2);
}

TEST(Random, InjectedSourceIsUsedAndCanBeRemoved) {
    ofSetRandomSource([](float lo, float hi) { return lo + (hi - lo) * 0.5f; });
    EXPECT_EQ(ofRandom(0, 10), 5.0f);
    EXPECT_EQ(ofRandom(4.0f), 2.0f);
    ofSetRandomSource(nullptr);
    ofSeedRandom(1);
    float x = ofRandom(0, 10);
    ofSeedRandom(1);
    EXPECT_EQ(ofRandom(0, 10), x);
}

TEST(Clock, InjectedClockWrapsAsUnsigned) {
    uint32_t now = 0xFFFFFFF0u;
    ofSetClockSource([&] { return now; });
    EXPECT_EQ(ofGetElapsedTimeMillis(), 0xFFFFFFF0u);
    now += 0x20;   // wraps
    EXPECT_EQ(ofGetElapsedTimeMillis(), 0x10u);
    ofSetClockSource(nullptr);
    uint32_t a = ofGetElapsedTimeMillis();
    EXPECT_LT(a, 0x10000000u);   // steady clock since start, not the injected value
}

// The calendar fields come from the wall clock in the local zone, each in
// its own unit (month 1..12, the full year): checked against the date worked
// out by hand from the seconds since 1970, in zones with whole, half and
// negative offsets.
TEST(LocalTime, FieldsAreTheWallClockInTheLocalZone) {
    struct Zone { const char* tz; long offsetSeconds; };   // east of UTC
    const Zone zones[] = {{"UTC0", 0}, {"LUN-5:30", 5 * 3600 + 1800}, {"LUN+11", -11 * 3600}};
    {
        testsupport::ScopedEnv tz("TZ", nullptr);
        for (const Zone& z : zones) {
            SCOPED_TRACE(z.tz);
            tz.set(z.tz);
            tzset();
            int fields[6];
            long long t = 0;
            // Read again if the second turned meanwhile.
            for (int attempt = 0; attempt < 5; attempt++) {
                const long long before = (long long)time(nullptr);
                fields[0] = ofGetYear();
                fields[1] = ofGetMonth();
                fields[2] = ofGetDay();
                fields[3] = ofGetHours();
                fields[4] = ofGetMinutes();
                fields[5] = ofGetSeconds();
                t = (long long)time(nullptr);
                if (t == before) break;
            }
            const long long local = t + z.offsetSeconds;
            long long days = local / 86400, secs = local % 86400;
            if (secs < 0) secs += 86400, days -= 1;
            // Days since 1970-01-01 to a civil date (proleptic Gregorian).
            const long long zd = days + 719468;
            const long long era = (zd >= 0 ? zd : zd - 146096) / 146097;
            const long long doe = zd - era * 146097;
            const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
            const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
            const long long mp = (5 * doy + 2) / 153;
            const int day = int(doy - (153 * mp + 2) / 5 + 1);
            const int month = int(mp < 10 ? mp + 3 : mp - 9);
            const int year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
            EXPECT_EQ(fields[0], year);
            EXPECT_EQ(fields[1], month);
            EXPECT_EQ(fields[2], day);
            EXPECT_EQ(fields[3], int(secs / 3600));
            EXPECT_EQ(fields[4], int(secs / 60 % 60));
            EXPECT_EQ(fields[5], int(secs % 60));
        }
    }   // the zone as it was
    tzset();
}

TEST(Env, FallbackWhenUnsetOrEmpty) {
    testsupport::ScopedEnv var("LUNARDE_PLATFORM_TEST_VAR", "");
    EXPECT_EQ(ofGetEnv("LUNARDE_PLATFORM_TEST_VAR", "dflt"), "dflt");
    var.set("value");
    EXPECT_EQ(ofGetEnv("LUNARDE_PLATFORM_TEST_VAR", "dflt"), "value");
    var.set(nullptr);
    EXPECT_EQ(ofGetEnv("LUNARDE_PLATFORM_TEST_VAR", "dflt"), "dflt");
}
