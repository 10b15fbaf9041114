// The real program in its own window: clicks and keys sent by xdotool, the
// window read back with import. Waits are for the window to show a state,
// with generous limits, never for an amount of time to pass.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "appui_support.h"
#include "command.h"
#include "udp_port.h"

using namespace apptest;
using namespace appui;

namespace {

std::string output(const std::string& command) { return testsupport::runShell(command).output; }

class Program {
public:
    Program(const DataDir& data, const std::string& shot) : shot_(shot) {
        // The program is told a port number and binds it itself, so the port
        // is given up just before it starts. The short window is acceptable
        // here: no OSC is sent in this test, and a port taken in between only
        // leaves the program without OSC (one line, and it runs on).
        testsupport::UdpPort port;
        const int number = port.number();
        port.close();
        process_ = std::make_unique<testsupport::Process>(
            std::vector<std::string>{LUNARDE_EXECUTABLE},
            testsupport::EnvChanges{{"LUNARDE_DATA", data.root()},
                                    {"LUNARDE_OSC_PORT", std::to_string(number)},
                                    {"LUNARDE_SERIAL", "/nonexistent/lunarde-serial"}},
            testsupport::Process::Output::DiscardStdout);
    }
    ~Program() {
        if (process_->running()) {
            process_->kill(SIGTERM);
            process_->wait();
        }
    }
    // Window of the program, once it is shaped to interface + output.
    bool findWindow() {
        return waitFor([&] {
            std::string ids = output("xdotool search --name '^Lunarde 2$' 2>/dev/null");
            for (size_t at = 0; at < ids.size();) {
                size_t end = ids.find('\n', at);
                std::string id = ids.substr(at, end - at);
                at = end == std::string::npos ? ids.size() : end + 1;
                if (id.empty()) continue;
                std::string geometry = output("xdotool getwindowgeometry " + id);
                if (geometry.find("2080x900") != std::string::npos) {
                    window_ = id;
                    return true;
                }
            }
            return false;
        });
    }
    // Reads the window into an image.
    bool grab(ofImage& image) {
        if (!testsupport::runShell("import -window " + window_ + " " + shot_ + " 2>/dev/null").ok()) return false;
        return image.loadImage(shot_);
    }
    Rgb pixel(int x, int y) {
        ofImage image;
        if (!grab(image)) return {-1, -1, -1};
        return imagePixel(image, x, y);
    }
    bool waitForPixel(int x, int y, const Rgb& want, int tolerance = 10) {
        return waitFor([&] { return near(pixel(x, y), want, tolerance); });
    }
    void run(const std::string& xdotool) { testsupport::runShell("xdotool " + xdotool); }
    void click(int x, int y) { run("mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y) + " click 1"); }
    // The exit code, or -1 when it ended by a signal.
    bool waitForExit(int& code) {
        bool done = waitFor([&] { return !process_->running(); });
        if (done) code = process_->wait();
        return done;
    }
    static bool waitFor(const std::function<bool()>& condition) {
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < limit) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }

private:
    std::unique_ptr<testsupport::Process> process_;
    std::string window_, shot_;
};

}  // namespace

TEST(EndToEnd, KeysAndClicks) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under Xvfb";
    DataDir data;
    data.folder("first", {"red", "blue"});
    data.folder("second", {"c0", "c1"});
    addLanguageFiles(data);
    Program program(data, data.path("shot.png"));
    ASSERT_TRUE(program.findWindow());

    // Past the splash: the interface image shows at the probe point.
    ofImage face;
    ASSERT_TRUE(face.loadImage(data.path("interface/interface.png")));
    ASSERT_TRUE(program.waitForPixel(250, 10, imagePixel(face, 250, 10), 6)) << str(program.pixel(250, 10));

    const Rgb red{255, 0, 0}, green{0, 255, 0}, black{0, 0, 0};
    EXPECT_TRUE(near(program.pixel(380, 208), red, 10)) << "layer 2 starts hidden";

    // A click on layer 2's visibility button.
    program.click(380, 205);
    EXPECT_TRUE(program.waitForPixel(380, 208, green)) << str(program.pixel(380, 208));

    // Keys go to the window under the pointer: select layer 3, Backspace shows it.
    program.run("key 3 BackSpace");
    EXPECT_TRUE(program.waitForPixel(380, 400, green)) << str(program.pixel(380, 400));

    // F12 veils the interface with the help screen; a click ends it.
    program.click(1200, 600);
    ASSERT_TRUE(program.waitForPixel(1200, 500, black));
    program.run("key F12");
    EXPECT_TRUE(program.waitForPixel(1200, 500, {178, 178, 178}, 8)) << str(program.pixel(1200, 500));
    program.click(1200, 600);
    EXPECT_TRUE(program.waitForPixel(1200, 500, black)) << str(program.pixel(1200, 500));

    // Typing: t, then Backspace clears the dots of the text box, Return ends it.
    auto boxText = [&] {
        ofImage image;
        if (!program.grab(image)) return -1;
        int n = 0;
        for (int y = 730; y < 752; y++)
            for (int x = 817; x < 1012; x++) n += near(imagePixel(image, x, y), {255, 255, 255}, 60);
        return n;
    };
    EXPECT_GT(boxText(), 0) << "the dots";
    program.run("key t BackSpace Return");
    EXPECT_TRUE(Program::waitFor([&] { return boxText() == 0; }));

    // Escape ends the program cleanly.
    program.run("key Escape");
    int code = -1;
    ASSERT_TRUE(program.waitForExit(code));
    EXPECT_EQ(code, 0);
}
