// Whole processes: the start without a display, the orderly end on Escape,
// on closing the window and on signals, and the default data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "test_support.h"

// After gtest: Xlib's macros (None, Bool, Status) would break its headers.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using testsupport::ProcessResult;
using testsupport::runProcess;

const std::string kProbe = PROBE_PATH;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Other tests' windows come and go on the same server while we walk the tree:
// a window that vanished between the query and the fetch is simply not ours.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The top-level window with this exact title, or 0.
Window findWindow(Display* d, const std::string& title) {
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr, found = 0;
    unsigned n = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(d, children[i], &name) && name) {
            if (title == name) found = children[i];
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

// Sends an event to the probe's own window only, so parallel tests on one X server do not meet.
void sendToWindow(const std::string& title, const std::function<void(Display*, Window)>& send) {
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    XErrorHandler previous = XSetErrorHandler(ignoreXError);
    Window w = 0;
    for (int i = 0; i < 100 && !w; ++i) {
        w = findWindow(d, title);
        if (!w) usleep(20000);
    }
    if (w) send(d, w);
    XSync(d, False);
    XCloseDisplay(d);
    XSetErrorHandler(previous);
    ASSERT_NE(w, 0u) << "no window titled " << title;
}

void sendKey(Display* d, Window w, KeySym sym) {
    for (int type : {KeyPress, KeyRelease}) {
        XKeyEvent e{};
        e.type = type;
        e.display = d;
        e.window = w;
        e.root = DefaultRootWindow(d);
        e.subwindow = None;
        e.time = CurrentTime;
        e.same_screen = True;
        e.keycode = XKeysymToKeycode(d, sym);
        XSendEvent(d, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*>(&e));
    }
}

void sendClose(Display* d, Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
}

std::string uniqueTitle(const char* what) { return std::string("probe-") + what + "-" + std::to_string(getpid()); }

// The app's exit() comes before its destructor, and the process ends with 0.
void expectOrderlyEnd(const ProcessResult& r) {
    EXPECT_FALSE(r.timedOut) << r.output;
    EXPECT_EQ(r.exitCode, 0) << r.output;
    auto l = lines(r.output);
    auto exitAt = std::find(l.begin(), l.end(), "exit");
    auto destroyedAt = std::find(l.begin(), l.end(), "destroyed");
    ASSERT_NE(exitAt, l.end()) << r.output;
    ASSERT_NE(destroyedAt, l.end()) << r.output;
    EXPECT_LT(exitAt, destroyedAt);
}

}  // namespace

TEST(Process, WithoutADisplayOneLineAndAFailingStatus) {
    struct Case {
        const char* display;   // empty: unset
        const char* mentions;
    } cases[] = {{"", "DISPLAY"}, {":32765", ":32765"}};
    for (const Case& c : cases) {
        ProcessResult r = runProcess({kProbe, "window"}, {{"DISPLAY", c.display}});
        EXPECT_NE(r.exitCode, 0) << r.output;
        EXPECT_FALSE(r.timedOut);
        auto l = lines(r.output);
        ASSERT_EQ(l.size(), 1u) << r.output;
        EXPECT_NE(l[0].find(c.mentions), std::string::npos) << l[0];
    }
}

TEST(Process, SignalsEndTheAppInOrder) {
    if (!testsupport::hasDisplay()) GTEST_SKIP() << "needs an X display";
    // SIGHUP: the terminal the program runs in was closed.
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        ProcessResult r = runProcess({kProbe, "window", uniqueTitle("signal")}, {}, [sig](const std::string& line, pid_t pid) {
            if (line == "ready") kill(pid, sig);
        });
        expectOrderlyEnd(r);
    }
}

// A file size limit met (SIGXFSZ) or a closed pipe (SIGPIPE) must fail the
// write, not end the program: it goes on, answers a key, and ends in order.
TEST(Process, FileSizeAndPipeSignalsLeaveTheAppRunning) {
    if (!testsupport::hasDisplay()) GTEST_SKIP() << "needs an X display";
    std::string title = uniqueTitle("ignored");
    ProcessResult r = runProcess({kProbe, "window", title}, {}, [&](const std::string& line, pid_t pid) {
        if (line == "ready") {
            kill(pid, SIGXFSZ);
            kill(pid, SIGPIPE);
            sendToWindow(title, [](Display* d, Window w) { sendKey(d, w, XK_a); });
        } else if (line == "key 97") {
            kill(pid, SIGTERM);
        }
    });
    expectOrderlyEnd(r);
    EXPECT_NE(r.output.find("key 97"), std::string::npos) << r.output;
}

TEST(Process, EscapeReachesTheAppThenEndsIt) {
    if (!testsupport::hasDisplay()) GTEST_SKIP() << "needs an X display";
    std::string title = uniqueTitle("escape");
    ProcessResult r = runProcess({kProbe, "window", title}, {}, [&](const std::string& line, pid_t) {
        if (line == "ready") sendToWindow(title, [](Display* d, Window w) { sendKey(d, w, XK_Escape); });
    });
    expectOrderlyEnd(r);
    auto l = lines(r.output);
    auto keyAt = std::find(l.begin(), l.end(), "key 27");
    ASSERT_NE(keyAt, l.end()) << r.output;
    EXPECT_LT(keyAt, std::find(l.begin(), l.end(), "exit"));
}

TEST(Process, ClosingTheWindowEndsTheAppInOrder) {
    if (!testsupport::hasDisplay()) GTEST_SKIP() << "needs an X display";
    std::string title = uniqueTitle("close");
    ProcessResult r = runProcess({kProbe, "window", title}, {}, [&](const std::string& line, pid_t) {
        if (line == "ready") sendToWindow(title, sendClose);
    });
    expectOrderlyEnd(r);
}

TEST(Process, DataFolderIsThreeLevelsAboveTheProgramUnlessSet) {
    std::filesystem::path exe = std::filesystem::canonical(kProbe);
    std::string expected = (exe.parent_path() / "../../../data").lexically_normal().string() + "/";
    ProcessResult r = runProcess({kProbe, "datapath", "gui.xml", "/abs/x.png"}, {{"LUNARDE_DATA", ""}});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(lines(r.output), (std::vector<std::string>{"root " + expected, "path " + expected + "gui.xml",
                                                         "path /abs/x.png"}));

    testsupport::TempDir dir;
    r = runProcess({kProbe, "datapath", "interface/gui_LN_Eng.xml"}, {{"LUNARDE_DATA", dir.path()}});
    EXPECT_EQ(lines(r.output), (std::vector<std::string>{"root " + dir.path() + "/",
                                                         "path " + dir.path() + "/interface/gui_LN_Eng.xml"}));
}
