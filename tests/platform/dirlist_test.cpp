// Folder listing: name order ignoring case, dot names skipped, extension filter.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ofUtils.h"
#include "ofxDirList.h"
#include "test_support.h"

namespace {

class DirList : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = ofGetDataPathRoot();
        ofSetDataPathRoot(dir_.path());
        std::filesystem::create_directories(dir_.file("media/sub.folder"));
        for (const char* name : {"a.PNG", "b.jpg", "c.png.txt", ".hidden.png", "noext", "d.Jpg", "e.", "f.gif"})
            std::ofstream(dir_.file(std::string("media/") + name)) << "x";
    }
    void TearDown() override { ofSetDataPathRoot(saved_); }

    static std::vector<std::string> names(const ofxDirList& list) {
        std::vector<std::string> out;
        for (int i = 0; i < list.size(); ++i) out.push_back(list.getName(i));
        return out;
    }
    static std::vector<std::string> sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    // A folder in the order the file system reads it.
    std::vector<std::string> rawOrder(const std::string& folder) const {
        std::vector<std::string> out;
        DIR* d = opendir(dir_.file(folder).c_str());
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') out.push_back(e->d_name);
        closedir(d);
        return out;
    }

    testsupport::TempDir dir_;
    std::string saved_;
};

}  // namespace

TEST_F(DirList, FiltersByExtensionRegardlessOfCase) {
    struct Case {
        std::vector<std::string> allowed;
        std::vector<std::string> kept;
    } cases[] = {
        {{}, {"a.PNG", "b.jpg", "c.png.txt", "d.Jpg", "e.", "f.gif", "noext", "sub.folder"}},
        {{"png"}, {"a.PNG"}},
        {{"JPG"}, {"b.jpg", "d.Jpg"}},   // admitted extensions are lower-cased
        {{"png", "jpg", "bmp", "gif"}, {"a.PNG", "b.jpg", "d.Jpg", "f.gif"}},
        {{"txt"}, {"c.png.txt"}},        // only the text after the last dot counts
        {{"folder"}, {"sub.folder"}},    // folders are entries too
        {{"*"}, {"a.PNG", "b.jpg", "c.png.txt", "d.Jpg", "e.", "f.gif", "noext", "sub.folder"}},
        {{"mov"}, {}},
    };
    for (const Case& c : cases) {
        ofxDirList list;
        for (const std::string& e : c.allowed) list.allowExt(e);
        int n = list.listDir("media");
        EXPECT_EQ(n, int(c.kept.size()));
        EXPECT_EQ(sorted(names(list)), c.kept) << (c.allowed.empty() ? "" : c.allowed[0]);
    }
}

TEST_F(DirList, ListsInNameOrderIgnoringCaseAndGivesPaths) {
    ofxDirList list;
    int n = list.listDir("media");
    ASSERT_EQ(n, 8);
    EXPECT_EQ(names(list), (std::vector<std::string>{"a.PNG", "b.jpg", "c.png.txt", "d.Jpg", "e.", "f.gif",
                                                      "noext", "sub.folder"}));
    EXPECT_EQ(list.getPath(0), dir_.file("media/") + list.getName(0));
    // The path lies in the data folder, so resolving it again leaves it alone.
    EXPECT_EQ(ofToDataPath(list.getPath(1)), list.getPath(1));
    EXPECT_EQ(list.getName(n), "");
    EXPECT_EQ(list.getName(-1), "");
    EXPECT_EQ(list.getPath(n), "");
    // A trailing slash names the same folder.
    ofxDirList slash;
    slash.listDir("media/");
    EXPECT_EQ(slash.getPath(0), list.getPath(0));
}

// Entries made in a scrambled order, with mixed case, digits, an underscore
// and names that differ only in case: the listing is in name order, ignoring
// case, whatever order the file system reads them in, and so is every
// listing after it.
TEST_F(DirList, ScrambledFolderListsInNameOrder) {
    std::filesystem::create_directories(dir_.file("clips"));
    const std::vector<std::string> made = {"Zebra.mov", "_Recordings", "apple.mov", "10.mov", "Banana.mov",
                                           "2.mov",     "aPPle2.mov",  "B.mov",     "b.mov",  "01_short",
                                           "\xc3\xa9t\xc3\xa9.mov", "Cherry"};
    for (const std::string& name : made) {
        if (name == "_Recordings" || name == "01_short" || name == "Cherry")
            std::filesystem::create_directories(dir_.file("clips/" + name));
        else
            std::ofstream(dir_.file("clips/" + name)) << "x";
    }
    const std::vector<std::string> want = {"01_short", "10.mov", "2.mov",  "_Recordings", "apple.mov", "aPPle2.mov",
                                           "B.mov",    "b.mov",  "Banana.mov", "Cherry",   "Zebra.mov",
                                           "\xc3\xa9t\xc3\xa9.mov"};
    std::vector<std::string> raw = rawOrder("clips");
    ASSERT_EQ(raw.size(), want.size());
    EXPECT_NE(raw, want) << "the fixture must come out of the file system in another order";
    for (int round = 0; round < 2; round++) {
        ofxDirList list;
        ASSERT_EQ(list.listDir("clips"), int(want.size()));
        EXPECT_EQ(names(list), want) << "round " << round;
    }
    // With a filter the kept names keep the order.
    ofxDirList movies;
    movies.allowExt("mov");
    movies.listDir("clips");
    EXPECT_EQ(names(movies), (std::vector<std::string>{"10.mov", "2.mov", "apple.mov", "aPPle2.mov", "B.mov",
                                                        "b.mov", "Banana.mov", "Zebra.mov",
                                                        "\xc3\xa9t\xc3\xa9.mov"}));
}

TEST_F(DirList, UnopenableFolderGivesZeroAndOneLine) {
    ofxDirList list;
    ASSERT_EQ(list.listDir("media"), 8);
    testing::internal::CaptureStdout();
    EXPECT_EQ(list.listDir("no_such_folder"), 0);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(list.size(), 0);   // the previous listing is gone
    EXPECT_EQ(list.getName(0), "");
    EXPECT_NE(printed.find("no_such_folder"), std::string::npos);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
    // A plain file is no folder either.
    testing::internal::CaptureStdout();
    EXPECT_EQ(list.listDir("media/b.jpg"), 0);
    testing::internal::GetCapturedStdout();
}

TEST_F(DirList, ResetForgetsTheFilter) {
    ofxDirList list;
    list.allowExt("png");
    EXPECT_EQ(list.listDir("media"), 1);
    list.reset();
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(list.listDir("media"), 8);
}
