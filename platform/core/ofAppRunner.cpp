// The window and the main loop on freeglut. Frames are drawn into an
// off-screen framebuffer object that keeps its contents; each complete frame
// is copied to the window, so reading the window never meets an undefined
// back buffer.
#define GL_GLEXT_PROTOTYPES 1
#include "ofAppRunner.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "ofGraphics.h"
#include "ofInternal.h"
#include "ofUtils.h"

namespace ofInternal {
extern float backgroundColor[4];
}

namespace {

using Clock = std::chrono::steady_clock;

struct State {
    bool windowOpen = false;
    bool windowGone = false;   // closed by the user; no GL from here on
    int window = 0;
    int frameW = 0, frameH = 0;
    GLuint fbo = 0, colour = 0, depth = 0;

    ofBaseApp* app = nullptr;
    int callbackDepth = 0;
    bool drawing = false;
    bool quit = false;
    int exitCode = 0;

    int frameNum = 0;
    float frameRate = 60.0f;
    // End times of the latest frames, oldest first from recentStart: the rate is
    // the frames of the last second over the time they took.
    static constexpr int kRecentFrames = 1024;
    double recentTimes[kRecentFrames] = {};
    int recentStart = 0, recentCount = 0;
    std::function<double()> frameTimeSource;
    int targetRate = 0;
    Clock::time_point nextDeadline{};
    bool deadlineSet = false;

    // A size asked for with ofSetWindowShape that the window system has not
    // confirmed yet; reshapes it reports before that are stale.
    bool shapePending = false;
    int pendingW = 0, pendingH = 0, pendingCycles = 0;

    int heldButton = -1;
    bool fullscreen = false;
    int windowedW = 0, windowedH = 0;

    // Partial frames: the rectangles repainted by this frame's draw, in GL
    // coordinates (origin bottom left), and whether the window holds a copy
    // of the whole frame as it stood after the last present.
    bool partialFrames = false;
    bool damageNamed = false;
    std::vector<ofFrameRect> damage;
    bool windowStale = true;
    bool keepLooked = false, keepsBackBuffer = false;
    int shownW = 0, shownH = 0;   // window size at the last present
};

State& st() {
    static State s;
    return s;
}

volatile std::sig_atomic_t signalled = 0;

void onSignal(int) { signalled = 1; }

void forgetFrameTimes() {
    st().recentStart = 0;
    st().recentCount = 0;
}

void resetFrameTimes() {
    st().frameRate = 60.0f;
    forgetFrameTimes();
}

double frameTime() {
    State& s = st();
    if (s.frameTimeSource) return s.frameTimeSource();
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// ------------------------------------------------------------ the frame buffer

void makeFrame(int w, int h) {
    State& s = st();
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    if (s.fbo != 0 && w == s.frameW && h == s.frameH) return;

    GLuint fbo = 0, colour = 0, depth = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &colour);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    // RGB without alpha: destination alpha reads 1 for the blend modes that use it.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        ofInternal::log("OF_ERROR: ", "cannot make a %d x %d frame buffer; keeping the old one", w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &colour);
        glDeleteRenderbuffers(1, &depth);
        return;
    }
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_SCISSOR_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    const float* bg = ofInternal::backgroundColor;
    glClearColor(bg[0], bg[1], bg[2], bg[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (s.fbo != 0) {
        // Keep the picture across a reshape (frames drawn without clearing rely on it), top left aligned.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        glBlitFramebuffer(0, 0, s.frameW, s.frameH, 0, h - s.frameH, s.frameW, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glDeleteFramebuffers(1, &s.fbo);
        glDeleteRenderbuffers(1, &s.colour);
        glDeleteRenderbuffers(1, &s.depth);
    }
    glPopAttrib();
    s.fbo = fbo;
    s.colour = colour;
    s.depth = depth;
    s.frameW = w;
    s.frameH = h;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, w, h);
}

// Whether the back buffer still holds the last frame after a swap: so with
// the software rasterizers, whose swap copies the back buffer to the window
// and keeps it. Elsewhere every frame is copied whole.
bool swapKeepsBackBuffer() {
    State& s = st();
    if (!s.keepLooked) {
        s.keepLooked = true;
        const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        s.keepsBackBuffer = r && (std::strstr(r, "llvmpipe") || std::strstr(r, "softpipe"));
    }
    return s.keepsBackBuffer;
}

void present() {
    State& s = st();
    if (!ofInternal::hasContext()) return;
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    int ww = glutGet(GLUT_WINDOW_WIDTH), wh = glutGet(GLUT_WINDOW_HEIGHT);
    bool partial = s.partialFrames && swapKeepsBackBuffer();
    if (partial) {
        // The drawable's own size, as the GL finds it when it sizes the back
        // buffer: a change means a new back buffer, which holds nothing yet.
        Window root;
        int gx, gy;
        unsigned gw = 0, gh = 0, border, depth;
        if (XGetGeometry(glXGetCurrentDisplay(), glXGetCurrentDrawable(), &root, &gx, &gy, &gw, &gh, &border, &depth)) {
            ww = int(gw);
            wh = int(gh);
        }
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    bool sameSize = ww == s.frameW && wh == s.frameH;
    bool kept = partial && s.damageNamed && !s.windowStale && sameSize && ww == s.shownW && wh == s.shownH;
    s.shownW = ww;
    s.shownH = wh;
    if (kept) {
        // The back buffer still holds the last frame: only the repainted
        // rectangles are brought up to date.
        for (const ofFrameRect& r : s.damage)
            glBlitFramebuffer(r.x, r.y, r.x + r.w, r.y + r.h, r.x, r.y, r.x + r.w, r.y + r.h, GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
    } else {
        // Only a window larger than the frame has parts the copy does not cover.
        if (ww > s.frameW || wh > s.frameH) {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glBlitFramebuffer(0, 0, s.frameW, s.frameH, 0, wh - s.frameH, s.frameW, wh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        s.windowStale = !sameSize;
    }
    glPopAttrib();
    glutSwapBuffers();
    ofInternal::bindFrame();
}

// ------------------------------------------------------------------ callbacks

struct InCallback {
    InCallback() { ++st().callbackDepth; }
    ~InCallback() { --st().callbackDepth; }
};

bool acceptsEvents() {
    State& s = st();
    return s.app != nullptr && !s.quit;
}

void onKey(unsigned char key, int, int) {
    if (!acceptsEvents()) return;
    InCallback guard;
    int k = key == 8 ? 127 : key;   // Backspace arrives as 8
    st().app->keyPressed(k);
    if (k == 27) st().quit = true;
}

void onKeyUp(unsigned char key, int, int) {
    if (!acceptsEvents()) return;
    InCallback guard;
    st().app->keyReleased(key == 8 ? 127 : key);
}

void onSpecial(int key, int, int) {
    if (!acceptsEvents()) return;
    InCallback guard;
    st().app->keyPressed(key + OF_KEY_MODIFIER);
}

void onSpecialUp(int key, int, int) {
    if (!acceptsEvents()) return;
    InCallback guard;
    st().app->keyReleased(key + OF_KEY_MODIFIER);
}

void onMouse(int button, int state, int x, int y) {
    if (!acceptsEvents()) return;
    if (button >= 3) return;   // wheel steps (3, 4) and side buttons are no presses
    InCallback guard;
    State& s = st();
    s.app->mouseX = x;
    s.app->mouseY = y;
    if (state == GLUT_DOWN) {
        s.heldButton = button;
        s.app->mousePressed(x, y, button);
    } else {
        s.heldButton = -1;
        s.app->mouseReleased(x, y, button);
        if (s.app) s.app->mouseReleased();
    }
}

void onMotion(int x, int y) {
    if (!acceptsEvents()) return;
    InCallback guard;
    State& s = st();
    s.app->mouseX = x;
    s.app->mouseY = y;
    s.app->mouseDragged(x, y, s.heldButton < 0 ? 0 : s.heldButton);
}

void onPassiveMotion(int x, int y) {
    if (!acceptsEvents()) return;
    InCallback guard;
    State& s = st();
    s.app->mouseX = x;
    s.app->mouseY = y;
    s.app->mouseMoved(x, y);
}

void onReshape(int w, int h) {
    State& s = st();
    if (!ofInternal::hasContext() || w <= 0 || h <= 0) return;
    if (s.shapePending) {
        if (w != s.pendingW || h != s.pendingH) return;
        s.shapePending = false;
    }
    bool changed = w != s.frameW || h != s.frameH;
    s.windowStale = true;
    makeFrame(w, h);
    if (changed && acceptsEvents()) {
        InCallback guard;
        s.app->windowResized(w, h);
    }
}

// The window system asks for a repaint when the window was exposed.
void onDisplay() { st().windowStale = true; }

void onClose() {
    State& s = st();
    s.quit = true;
    s.windowGone = true;   // freeglut destroys the window and its context after this
}

// ---------------------------------------------------------------------- loop

void installSignals() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // A closed terminal ends the program like a request to terminate: in order,
    // so that a running recording is finished.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
    // A file size limit or a reader gone away must fail the write that met it,
    // to be handled like a full disk, not end the program on the spot.
    sa.sa_handler = SIG_IGN;
    for (int sig : {SIGXFSZ, SIGPIPE}) sigaction(sig, &sa, nullptr);
}

void releaseApp() {
    State& s = st();
    if (!s.app) return;
    ofBaseApp* app = s.app;
    {
        InCallback guard;
        app->exit();
    }
    s.app = nullptr;
    delete app;
}

[[noreturn]] void endProcess() {
    State& s = st();
    releaseApp();
    std::fflush(stdout);
    std::exit(s.exitCode);
}

bool endRequested() { return st().quit || signalled != 0; }

void processEvents() {
    State& s = st();
    if (!ofInternal::hasContext()) return;
    glutMainLoopEvent();
    if (!ofInternal::hasContext()) return;
    // A window manager may refuse the size: after a while take what the window has.
    if (s.shapePending && ++s.pendingCycles > 60) {
        s.shapePending = false;
        onReshape(glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
    }
    ofInternal::bindFrame();
}

// The rate is frames over the time they took, in the last second: a mean of
// 1 / frame time would read high whenever frame times jitter.
void measureFrame() {
    State& s = st();
    const int cap = State::kRecentFrames;
    double t = frameTime();
    // A clock that went back: count again from here.
    if (s.recentCount > 0 && !(t >= s.recentTimes[(s.recentStart + s.recentCount - 1) % cap])) forgetFrameTimes();
    if (s.recentCount == cap) {
        s.recentStart = (s.recentStart + 1) % cap;
        --s.recentCount;
    }
    s.recentTimes[(s.recentStart + s.recentCount) % cap] = t;
    ++s.recentCount;
    // Frames older than a second go, but the one before this frame stays.
    while (s.recentCount > 2 && t - s.recentTimes[(s.recentStart + 1) % cap] >= 1.0) {
        s.recentStart = (s.recentStart + 1) % cap;
        --s.recentCount;
    }
    if (s.recentCount < 2) return;
    double first = s.recentTimes[s.recentStart];
    double second = s.recentTimes[(s.recentStart + 1) % cap];
    if (t - first <= 1.0) {
        if (t > first) s.frameRate = float(double(s.recentCount - 1) / (t - first));
        return;
    }
    // Exactly the last second: the frame that straddles its start counts for
    // the part of it inside, so the rate does not jump with where frames fall.
    double inside = (second - (t - 1.0)) / (second - first);
    s.frameRate = float(double(s.recentCount - 2) + inside);
}

void drawFrame();
// Small blocks (decoder and driver state of every clip opened) still leave
// holes in the heaps as clips come and go, and glibc keeps the pages of free
// blocks for good unless asked. A low-priority thread asks now and then; the
// frame never waits for it but for the moment it holds the main heap.
void startReleasingFreePages() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::thread([] {
            setpriority(PRIO_PROCESS, 0, 19);
            for (;;) {
                std::this_thread::sleep_for(std::chrono::seconds(20));
                ofReleaseFreeMemory();
            }
        }).detach();
    });
}

void runFrame() {
    State& s = st();
    if (!s.app || !ofInternal::hasContext()) return;
    {
        InCallback guard;
        s.app->update();
    }
    if (endRequested() || !ofInternal::hasContext()) return;
    drawFrame();
    ++s.frameNum;
    measureFrame();
}

void drawFrame() {
    State& s = st();
    ofInternal::bindFrame();
    ofSetupScreen();
    s.damage.clear();
    s.damageNamed = false;
    if (!s.partialFrames) {
        glPushAttrib(GL_SCISSOR_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        GLbitfield clearBits = GL_DEPTH_BUFFER_BIT;
        if (ofGetBackgroundAuto()) {
            const float* bg = ofInternal::backgroundColor;
            glClearColor(bg[0], bg[1], bg[2], bg[3]);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            clearBits |= GL_COLOR_BUFFER_BIT;
        }
        glClear(clearBits);
        glPopAttrib();
    }
    {
        InCallback guard;
        s.drawing = true;
        s.app->draw();
        s.drawing = false;
    }
    present();
}

void limitRate() {
    State& s = st();
    if (s.targetRate <= 0) {
        s.deadlineSet = false;
        return;
    }
    auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / s.targetRate));
    auto now = Clock::now();
    // nextDeadline is when the frame just drawn was due to start; the next
    // one is due a period later. A frame that ran past that starts the
    // schedule again from now, without sleeping and without rushing to
    // catch up; an early one sleeps until it is due.
    if (s.deadlineSet) s.nextDeadline += period;
    if (!s.deadlineSet || now >= s.nextDeadline) {
        s.nextDeadline = now;
        s.deadlineSet = true;
        return;
    }
    std::this_thread::sleep_until(s.nextDeadline);
}

void setVerticalSync(bool on) {
    using SwapSGI = int (*)(int);
    if (auto f = reinterpret_cast<SwapSGI>(glutGetProcAddress("glXSwapIntervalMESA"))) {
        f(on ? 1 : 0);
    } else if (auto g = reinterpret_cast<SwapSGI>(glutGetProcAddress("glXSwapIntervalSGI"))) {
        if (on) g(1);
    }
}

}  // namespace

// ------------------------------------------------------------------- internals

namespace ofInternal {

bool hasContext() { return st().windowOpen && !st().windowGone; }
int frameWidth() { return st().frameW; }
int frameHeight() { return st().frameH; }
bool inDraw() { return st().drawing; }

void bindFrame() {
    if (hasContext() && st().fbo != 0) glBindFramebuffer(GL_FRAMEBUFFER, st().fbo);
}

void log(const char* level, const char* fmt, ...) {
    std::fputs(level, stdout);
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stdout, fmt, ap);
    va_end(ap);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace ofInternal

// ------------------------------------------------------------------ interface

void ofSetupOpenGL(ofAppGlutWindow*, int w, int h, int screenMode) {
    State& s = st();
    if (w <= 0) w = 1024;
    if (h <= 0) h = 768;
    if (s.windowOpen) {
        ofSetWindowShape(w, h);
        ofSetFullscreen(screenMode == OF_FULLSCREEN);
        return;
    }
    // Blocks of a quarter megabyte and up (textures, frames, window buffers)
    // come and go with every clip, folder, size and recording. Under glibc's
    // sliding threshold they end up inside the heaps, whose holes then keep the
    // resident size creeping up for as long as the show runs; mapped on their
    // own they go back to the system when freed. A fixed threshold also fixes
    // the trim threshold, at 128 KB, which would hand a heap's top back and
    // fault it in again on every frame: it is set well above a frame's churn,
    // but low enough that a heap gives back what a burst (a folder of
    // thumbnails opening) left free at its top. Every block allocated per
    // frame is smaller than the mmap threshold.
    // glibc gives threads heaps of their own, up to eight per core, and each
    // keeps its holes and its top as the decoder threads of clips come and go:
    // with 63 heaps an hour-long show grew by about a megabyte a minute while the
    // live heap stayed level. Four heaps serve the few threads that allocate
    // at once.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
    mallopt(M_ARENA_MAX, 4);
    startReleasingFreePages();
    // glutInit would end the process silently without a display.
    const char* display = std::getenv("DISPLAY");
    Display* probe = (display && *display) ? XOpenDisplay(display) : nullptr;
    if (!probe) {
        if (display && *display)
            ofInternal::log("OF_FATAL_ERROR: ", "cannot open the X display \"%s\": no window can be opened", display);
        else
            ofInternal::log("OF_FATAL_ERROR: ", "no X display (DISPLAY is not set): no window can be opened");
        std::exit(1);
    }

    int argc = 1;
    char name[] = "lunarde";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    // Closed only now: an X server whose last client leaves resets, and would
    // refuse glutInit's connection meanwhile.
    XCloseDisplay(probe);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInitWindowPosition(0, 0);
    glutInitWindowSize(w, h);
    s.window = glutCreateWindow("");
    s.windowOpen = true;
    s.windowGone = false;
    s.windowedW = w;
    s.windowedH = h;

    glutDisplayFunc(onDisplay);
    glutReshapeFunc(onReshape);
    glutKeyboardFunc(onKey);
    glutKeyboardUpFunc(onKeyUp);
    glutSpecialFunc(onSpecial);
    glutSpecialUpFunc(onSpecialUp);
    glutMouseFunc(onMouse);
    glutMotionFunc(onMotion);
    glutPassiveMotionFunc(onPassiveMotion);
    glutCloseFunc(onClose);
    glutIgnoreKeyRepeat(0);
    installSignals();

    makeFrame(w, h);
    if (screenMode == OF_FULLSCREEN) ofSetFullscreen(true);
}

void ofAppStart(ofBaseApp* app) {
    State& s = st();
    if (!s.windowOpen) ofSetupOpenGL(nullptr, 1024, 768, OF_WINDOW);
    if (s.app && s.app != app) ofAppStop();
    s.app = app;
    s.quit = false;
    s.exitCode = 0;
    s.frameNum = 0;
    resetFrameTimes();
    s.heldButton = -1;
    if (!app) return;
    ofInternal::bindFrame();
    ofSetupScreen();
    {
        InCallback guard;
        app->setup();
    }
    if (s.app && !endRequested()) {
        InCallback guard;
        s.app->update();
    }
}

void ofAppStep(int frames) {
    for (int i = 0; i < frames; ++i) {
        if (endRequested()) endProcess();
        runFrame();
        if (endRequested()) endProcess();
        processEvents();
        if (endRequested()) endProcess();
    }
}

void ofAppRedraw() {
    State& s = st();
    if (!s.app || !ofInternal::hasContext() || endRequested()) return;
    drawFrame();
    if (endRequested()) endProcess();
}

void ofAppStop() {
    State& s = st();
    releaseApp();
    s.quit = false;
    s.frameNum = 0;
    resetFrameTimes();
}

void ofRunApp(ofBaseApp* app) {
    ofAppStart(app);
    for (;;) {
        ofAppStep(1);
        limitRate();
    }
}

void ofExit(int code) {
    State& s = st();
    s.exitCode = code;
    if (s.callbackDepth > 0) {
        s.quit = true;   // the loop ends the process once the callback returns
        return;
    }
    endProcess();
}

void ofSetFrameRate(int targetRate) {
    State& s = st();
    s.targetRate = targetRate < 0 ? 0 : targetRate;
    s.deadlineSet = false;
}

float ofGetFrameRate() { return st().frameRate; }
double ofGetClockSeconds() { return frameTime(); }
bool ofExitRequested() { return endRequested(); }
int ofGetFrameNum() { return st().frameNum; }

void ofSetFrameTimeSource(std::function<double()> seconds) {
    st().frameTimeSource = std::move(seconds);
    forgetFrameTimes();
}

void ofSetVerticalSync(bool on) {
    if (ofInternal::hasContext()) setVerticalSync(on);
}

void ofSetWindowShape(int w, int h) {
    State& s = st();
    if (!ofInternal::hasContext() || w <= 0 || h <= 0) return;
    glutReshapeWindow(w, h);
    // The window system reports only a change; a request for the present size brings no reshape.
    s.shapePending = w != glutGet(GLUT_WINDOW_WIDTH) || h != glutGet(GLUT_WINDOW_HEIGHT);
    s.pendingW = w;
    s.pendingH = h;
    s.pendingCycles = 0;
    if (!s.fullscreen) {
        s.windowedW = w;
        s.windowedH = h;
    }
    // The frame takes the new size at once so that the next draw lays out for it.
    makeFrame(w, h);
}

void ofSetWindowTitle(const char* title) {
    if (ofInternal::hasContext()) glutSetWindowTitle(title ? title : "");
}

void ofSetFullscreen(bool full) {
    State& s = st();
    if (!ofInternal::hasContext() || full == s.fullscreen) return;
    s.shapePending = false;
    if (full) {
        s.windowedW = s.frameW;
        s.windowedH = s.frameH;
        glutFullScreen();
    } else {
        glutLeaveFullScreen();
        glutReshapeWindow(s.windowedW, s.windowedH);
    }
    s.fullscreen = full;
}

void ofToggleFullscreen() { ofSetFullscreen(!st().fullscreen); }

int ofGetWidth() { return st().frameW; }
int ofGetHeight() { return st().frameH; }

void ofSetPartialFrames(bool on) {
    State& s = st();
    if (on != s.partialFrames) s.windowStale = true;
    s.partialFrames = on;
}

bool ofGetPartialFrames() { return st().partialFrames; }

bool ofFrameNeedsWholeRepaint() {
    State& s = st();
    if (s.windowStale) return true;
    return ofInternal::hasContext() &&
           (glutGet(GLUT_WINDOW_WIDTH) != s.frameW || glutGet(GLUT_WINDOW_HEIGHT) != s.frameH);
}

void ofRepaintRects(const ofFrameRect* rects, int count) {
    State& s = st();
    if (!ofInternal::hasContext() || !s.partialFrames || !rects) return;
    ofInternal::bindFrame();
    glPushAttrib(GL_SCISSOR_BIT | GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const float* bg = ofInternal::backgroundColor;
    glClearColor(bg[0], bg[1], bg[2], bg[3]);
    for (int i = 0; i < count; ++i) {
        // Held inside the frame, turned to GL's bottom-left origin.
        int x0 = std::max(0, rects[i].x), x1 = std::min(s.frameW, rects[i].x + rects[i].w);
        int top0 = std::max(0, rects[i].y), top1 = std::min(s.frameH, rects[i].y + rects[i].h);
        if (x1 <= x0 || top1 <= top0) continue;
        ofFrameRect r{x0, s.frameH - top1, x1 - x0, top1 - top0};
        s.damage.push_back(r);
        if (ofGetBackgroundAuto()) {
            glScissor(r.x, r.y, r.w, r.h);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }
    glPopAttrib();
    s.damageNamed = true;
}

void ofReadFramePixels(int x, int y, int w, int h, unsigned char* rgb) {
    if (!rgb || w <= 0 || h <= 0) return;
    State& s = st();
    size_t bytes = size_t(w) * size_t(h) * 3;
    if (!ofInternal::hasContext() || s.fbo == 0) {
        std::memset(rgb, 0, bytes);
        return;
    }
    int fw = s.frameW, fh = s.frameH;
    int x0 = x < 0 ? 0 : x, x1 = x + w > fw ? fw : x + w;
    int top0 = y < 0 ? 0 : y, top1 = y + h > fh ? fh : y + h;   // rows counted from the top
    if (x1 <= x0 || top1 <= top0) {
        std::memset(rgb, 0, bytes);
        return;
    }
    int cw = x1 - x0, ch = top1 - top0;
    // Only the part outside the frame is cleared; the rest is written below.
    bool whole = cw == w && ch == h;
    if (!whole) std::memset(rgb, 0, bytes);
    ofInternal::bindFrame();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, w);
    // Read straight into the caller's rows, bottom-up as the frame has them,
    // then turn them top-down in place: no frame-sized scratch buffer per call.
    unsigned char* first = rgb + (size_t(top0 - y) * size_t(w) + size_t(x0 - x)) * 3;
    glReadPixels(x0, fh - top1, cw, ch, GL_RGB, GL_UNSIGNED_BYTE, first);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    static std::vector<unsigned char> spare;   // one row; the GL thread is the only caller
    size_t rowBytes = size_t(cw) * 3, stride = size_t(w) * 3;
    if (spare.size() < rowBytes) spare.resize(rowBytes);
    for (int a = 0, b = ch - 1; a < b; ++a, --b) {
        unsigned char* ra = first + size_t(a) * stride;
        unsigned char* rb = first + size_t(b) * stride;
        std::memcpy(spare.data(), ra, rowBytes);
        std::memcpy(ra, rb, rowBytes);
        std::memcpy(rb, spare.data(), rowBytes);
    }
}

void ofInjectKey(unsigned char key, bool down) { down ? onKey(key, 0, 0) : onKeyUp(key, 0, 0); }
void ofInjectSpecialKey(int glutKey, bool down) { down ? onSpecial(glutKey, 0, 0) : onSpecialUp(glutKey, 0, 0); }
void ofInjectMouseButton(int glutButton, bool down, int x, int y) {
    onMouse(glutButton, down ? GLUT_DOWN : GLUT_UP, x, y);
}
void ofInjectMouseMotion(int x, int y, bool buttonHeld) { buttonHeld ? onMotion(x, y) : onPassiveMotion(x, y); }
