// The mixer object as the platform runs it, with its own drawing replaced by a
// fixed picture (output area: red over blue). Records, then ends the program:
//   recorder_app_child DATA escape   Escape pressed while recording
//   recorder_app_child DATA term     SIGTERM while recording
//   recorder_app_child DATA mixer    the whole mixer: 'n' starts a recording,
//                                    Escape ends the program
//   recorder_app_child DATA abandon FILE   builds the panels of FILE, then again
//                                    once SIGTERM has come: "built R N" each
//                                    time, with the result and the panel count
// Prints "frames N" with the number of frames handed to the recorder when the
// platform deletes the mixer.
#include <csignal>
#include <cstdio>
#include <string>

#include "Gui.h"
#include "ofMain.h"
#include "testApp.h"

namespace {

class PaintedMixer : public testApp {
public:
    // Runs before the mixer's own destructor finishes the movie.
    ~PaintedMixer() override {
        std::printf("frames %d\n", frames);
        std::fflush(stdout);
    }
    void setup() override {
        outputSizeIndex = 1;      // 180 x 120
        interfaceSizeIndex = 1;   // 1024 x 768
        LNchangeResolution();
    }
    void update() override {
        LNrecordingStep();
        if (recording) ++frames;
        recorder.waitForQueue();   // paced so that no frame is dropped
    }
    void draw() override {
        ofSetColor(0, 255, 0);
        ofRect(0, 0, float(faceWidth), float(faceHeight));
        ofSetColor(255, 0, 0);
        ofRect(float(faceWidth), 0, float(outWidth), float(outHeight / 2));
        ofSetColor(0, 0, 255);
        ofRect(float(faceWidth), float(outHeight / 2), float(outWidth), float(outHeight - outHeight / 2));
    }
    int frames = 0;
};

// The real mixer, paced so that no frame is dropped on a busy machine.
class PacedMixer : public testApp {
public:
    void update() override {
        testApp::update();
        recorder.waitForQueue();
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    ofSetDataPathRoot(argv[1]);
    std::string mode = argv[2];
    double now = 0.0;
    ofSetFrameTimeSource([&now] { return now; });
    auto step = [&](int n) {
        for (int i = 0; i < n; ++i) {
            now += 1.0 / 60.0;
            ofAppStep(1);
        }
    };
    if (mode == "abandon" && argc >= 4) {
        ofSetupOpenGL(nullptr, 1024, 768, OF_WINDOW);
        testApp listener;
        Gui* gui = Gui::Instance(&listener);
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) std::raise(SIGTERM);
            bool built = gui->buildFromXml(argv[3]);
            std::printf("built %d %zu\n", built ? 1 : 0, gui->panels.size());
            std::fflush(stdout);
        }
        return 0;
    }
    if (mode == "mixer") {
        ofSetupOpenGL(nullptr, 2048, 768, OF_WINDOW);
        testApp* mixer = new PacedMixer;
        ofAppStart(mixer);
        step(3);
        ofInjectKey('n');
        step(20);
        std::printf("recording %d\n", mixer->recording ? 1 : 0);
        std::fflush(stdout);
        ofInjectKey(27);
        step(5);
        return 4;
    }
    ofSetupOpenGL(nullptr, 1204, 768, OF_WINDOW);
    PaintedMixer* app = new PaintedMixer;
    ofAppStart(app);
    step(2);
    app->LNrecordingPrepare();
    if (!app->recording) return 3;
    step(12);
    // What follows must finish the movie.
    if (mode == "escape") {
        ofInjectKey(27);
    } else if (mode == "term") {
        std::raise(SIGTERM);
    }
    step(5);
    return 4;   // the platform should have ended the program
}
