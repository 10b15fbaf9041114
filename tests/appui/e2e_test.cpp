// The real program in its own window: clicks and keys sent by xdotool, the
// window read back with import. Waits are for the window to show a state,
// with generous limits, never for an amount of time to pass.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "appui_support.h"

using namespace apptest;
using namespace appui;

namespace {

std::string output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

class Program {
public:
    Program(const DataDir& data, const std::string& shot) : shot_(shot) {
        pid_ = fork();
        if (pid_ == 0) {
            setenv("LUNARDE_DATA", data.root().c_str(), 1);
            setenv("LUNARDE_OSC_PORT", std::to_string(21000 + getpid() % 20000).c_str(), 1);
            setenv("LUNARDE_SERIAL", "/nonexistent/lunarde-serial", 1);
            freopen("/dev/null", "w", stdout);
            execl(LUNARDE_EXECUTABLE, LUNARDE_EXECUTABLE, (char*)nullptr);
            _exit(127);
        }
    }
    ~Program() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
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
        if (std::system(("import -window " + window_ + " " + shot_ + " 2>/dev/null").c_str()) != 0) return false;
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
    void run(const std::string& xdotool) { std::system(("xdotool " + xdotool).c_str()); }
    void click(int x, int y) { run("mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y) + " click 1"); }
    bool waitForExit(int& status) {
        bool done = waitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; });
        exited_ = done;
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
    pid_t pid_ = -1;
    bool exited_ = false;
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
    int status = -1;
    ASSERT_TRUE(program.waitForExit(status));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
