// A small program for the tests that need a whole process: the start without
// a display, the orderly end on Escape and signals, and the data folder rule.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ofMain.h"

namespace {

class ProbeApp : public ofBaseApp {
public:
    explicit ProbeApp(std::string title) : title_(std::move(title)) {}
    ~ProbeApp() override {
        std::printf("destroyed\n");
        std::fflush(stdout);
    }
    void setup() override {
        ofSetFrameRate(60);
        ofSetWindowTitle(title_.c_str());
    }
    void draw() override {
        ofSetColor(255, 255, 255);
        ofRect(10, 10, 50, 50);
        if (ofGetFrameNum() == 2) {
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }
    void keyPressed(int key) override {
        std::printf("key %d\n", key);
        std::fflush(stdout);
    }
    void exit() override {
        std::printf("exit\n");
        std::fflush(stdout);
    }

private:
    std::string title_;
};

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "window";
    if (mode == "datapath") {
        std::printf("root %s\n", ofGetDataPathRoot().c_str());
        for (int i = 2; i < argc; ++i) std::printf("path %s\n", ofToDataPath(argv[i]).c_str());
        return 0;
    }
    std::string title = argc > 2 ? argv[2] : "probe";
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 320, 240, OF_WINDOW);
    ofRunApp(new ProbeApp(title));
    return 3;   // the loop never returns
}
