// A mixer set up on the data folder with its OSC receiver on a free port and
// its board link on a given device, plus a probe that records every value
// pushed to the panels.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GuiPanel.h"
#include "io_test_util.h"
#include "scoped_env.h"
#include "ofAppRunner.h"
#include "testApp.h"

namespace iotest {

struct Push {
    int id;
    int kind;
    float value;   // the float, or the int or bool as a float
};

// Every push, whoever holds the probe at the moment (a rebuild frees it).
inline std::vector<Push>& pushLog() {
    static std::vector<Push> log;
    return log;
}

// A panel placed first in the toolkit's list: it records and lets the push
// go on to the real widgets. An empty panel, since the mixer reads every
// entry of the list as one.
class PushProbe : public GuiPanel {
public:
    std::function<void(const Push&)> onPush;
    bool update(int id, int valueKind, void* data, int) override {
        Push p{id, valueKind, 0};
        if (valueKind == kGui_Value_Float) p.value = *static_cast<float*>(data);
        if (valueKind == kGui_Value_Int) p.value = float(*static_cast<int*>(data));
        if (valueKind == kGui_Value_Bool) p.value = *static_cast<unsigned char*>(data) ? 1.0f : 0.0f;
        pushLog().push_back(p);
        if (onPush) onPush(p);
        return false;
    }
    void draw() override {}
    bool mouseDragged(int, int, int) override { return false; }
    bool mousePressed(int, int, int) override { return false; }
    bool mouseReleased(int, int, int) override { return false; }
    void buildFromXml() override {}
    void saveToXml() override {}
};

struct ArduinoClock {
    static uint64_t& ms() {
        static uint64_t value = 5000000;
        return value;
    }
    static void install() { ofArduino::setClock([] { return ms(); }); }
};

class MixerFixture : public ::testing::Test {
protected:
    testApp* app = nullptr;
    PushProbe* probe = nullptr;
    int port = 0;

    // The device the board link opens; a missing one leaves it unconnected.
    virtual std::string serialDevice() { return "/nonexistent/lunarde-test-board"; }

    // One mixer per process: the toolkit is a process-wide singleton that
    // keeps its first listener. ctest runs each test in its own process, so
    // every test starts from a freshly set-up mixer.
    static testApp*& shared() {
        static testApp* instance = nullptr;
        return instance;
    }
    void SetUp() override {
        ArduinoClock::install();
        if (!shared()) {
            shared() = new testApp();
            shared()->oscPort = 0;   // a free port, so tests can run side by side
            shared()->serialDevice = serialDevice();
            ofAppStart(shared());
        }
        app = shared();
        ASSERT_TRUE(app->oscReceiver.isListening());
        port = app->oscReceiver.getPort();
        ASSERT_GT(port, 0);
        installProbe();
    }
    void TearDown() override {
        if (app && app->gui && probe) {
            // A rebuild has freed it already if it is no longer listed.
            auto& panels = app->gui->panels;
            for (size_t k = 0; k < panels.size(); k++) {
                if (panels[k] != probe) continue;
                panels.erase(panels.begin() + long(k));
                delete probe;
                break;
            }
            probe = nullptr;
        }
    }
    void installProbe() {
        ASSERT_NE(app->gui, nullptr);
        probe = new PushProbe();
        app->gui->panels.insert(app->gui->panels.begin(), probe);
        app->gui->doUpdate = true;
        pushLog().clear();
    }
    // Waits until count messages are queued, then runs the drain of update.
    void drain(size_t count = 1) {
        ASSERT_TRUE(waitFor([&] { return app->oscReceiver.getNumWaitingMessages() >= count; }))
            << "messages did not arrive";
        app->LNoscUpdate();
    }
    void send(const std::string& address, const std::string& types = "", const std::vector<std::string>& values = {}) {
        ASSERT_TRUE(oscsend(port, address, types, values)) << address;
        drain();
    }
};

// A mixer reading a fake board on a pseudo-terminal, one board for the test
// program; makeReady() lets the board's start-up wait pass.
class BoardMixerFixture : public MixerFixture {
protected:
    static FakeBoard& board() {
        static FakeBoard fake;
        return fake;
    }
    std::string serialDevice() override { return board().slaveName(); }
    void SetUp() override {
        ASSERT_TRUE(board().ok());
        MixerFixture::SetUp();
        // The code under test holds its own descriptor of the slave side.
        board().releaseSlave();
    }
    void makeReady() {
        ArduinoClock::ms() += 4000;
        app->LNarduinoUpdate();
        board().received();
    }
};

}  // namespace iotest
