// Window, main loop, frame rate and full screen on freeglut.
#pragma once
#include <functional>

#include "ofBaseApp.h"

enum { OF_WINDOW = 0, OF_FULLSCREEN = 1 };

// Keys as the callbacks deliver them: printable keys as their code, Backspace
// as 127, special keys as the GLUT code + 256.
enum {
    OF_KEY_BACKSPACE = 127, OF_KEY_RETURN = 13, OF_KEY_ESC = 27, OF_KEY_DEL = 127,
    OF_KEY_MODIFIER = 0x0100,
    OF_KEY_F1 = 1 + OF_KEY_MODIFIER, OF_KEY_F2, OF_KEY_F3, OF_KEY_F4, OF_KEY_F5, OF_KEY_F6,
    OF_KEY_F7, OF_KEY_F8, OF_KEY_F9, OF_KEY_F10, OF_KEY_F11, OF_KEY_F12,
    OF_KEY_LEFT = 100 + OF_KEY_MODIFIER, OF_KEY_UP, OF_KEY_RIGHT, OF_KEY_DOWN,
    OF_KEY_PAGE_UP, OF_KEY_PAGE_DOWN, OF_KEY_HOME, OF_KEY_END, OF_KEY_INSERT
};

class ofAppGlutWindow {
public:
    ofAppGlutWindow() = default;
};

// Opens the window (mode OF_WINDOW or OF_FULLSCREEN). With no display it prints
// one line and ends the program with a non-zero status.
void ofSetupOpenGL(ofAppGlutWindow* window, int w, int h, int screenMode);
// Calls setup once and update once, then runs the main loop; never returns.
// The app is deleted by the exit handling (Escape, closing the window, SIGINT,
// SIGTERM, SIGHUP). SIGXFSZ and SIGPIPE are ignored: the write that met a file
// size limit or a closed pipe fails instead.
void ofRunApp(ofBaseApp* app);
// Orderly end: app->exit(), the app is deleted, the process exits with code.
// Called from inside one of the app's callbacks it takes effect as soon as
// that callback returns.
void ofExit(int code = 0);

// Driving the loop from tests and benchmarks: setup + first update, then
// whole frames (update, draw, present, pending window events) one at a time,
// without the frame-rate limiter. Opens a 1024 x 768 window if none is open.
// Escape, closing the window and SIGINT/SIGTERM end the process in order here too.
void ofAppStart(ofBaseApp* app);
void ofAppStep(int frames = 1);
// The last frame drawn and shown again, without update and without counting
// a frame (tests compare a frame with a redraw of the same state).
void ofAppRedraw();
// Releases the app (app->exit(), delete) without ending the process; the
// window stays open for the next ofAppStart (tests).
void ofAppStop();

// Window-system events as the window delivers them (GLUT key and button
// codes), through the same mapping as real ones; for tests that drive an app.
void ofInjectKey(unsigned char key, bool down = true);
void ofInjectSpecialKey(int glutKey, bool down = true);
void ofInjectMouseButton(int glutButton, bool down, int x, int y);
// A motion with a button held is a drag, else a passive move.
void ofInjectMouseMotion(int x, int y, bool buttonHeld);

// Clock in seconds used to measure the frame rate; nullptr restores the
// steady clock (tests inject one to get a known rate).
void ofSetFrameTimeSource(std::function<double()> seconds);
// Now on that clock, in seconds.
double ofGetClockSeconds();

// True once the program is to end (Escape, the window closed, SIGINT, SIGTERM,
// SIGHUP): work that takes long, such as building panels, checks it and stops
// early, so that the loop can end the program in order.
bool ofExitRequested();

// 0 turns the limiter off.
void ofSetFrameRate(int targetRate);
// Frames per second over the last second: the frames drawn in it over the time
// they took; 60 until a frame has been timed.
float ofGetFrameRate();
int ofGetFrameNum();
void ofSetVerticalSync(bool on);
// The frame takes the new size at once; the app's windowResized is called only
// when the window system changes the size (full screen, the user).
void ofSetWindowShape(int w, int h);
void ofSetWindowTitle(const char* title);
void ofSetFullscreen(bool full);
void ofToggleFullscreen();
int ofGetWidth();
int ofGetHeight();
// Partial frames. Off (the default), the whole frame is cleared before each
// draw and copied to the window after it. On, the platform clears nothing
// before the draw: the app names, during its draw, the rectangles (origin top
// left) it repaints with ofRepaintRects, which clears their colour to the
// background; after the draw only they are copied to the window (where the
// GL keeps the back buffer across swaps; elsewhere the frame is copied
// whole). Outside them the frame keeps the last frame's pixels. A frame that
// names none is copied whole. The depth buffer is left to whoever draws
// with depth.
struct ofFrameRect {
    int x, y, w, h;
};
void ofSetPartialFrames(bool on);
bool ofGetPartialFrames();
void ofRepaintRects(const ofFrameRect* rects, int count);
// True after a window size, full-screen or exposure change, until the next
// frame has been copied to the window whole: an app drawing partial frames
// should repaint everything then.
bool ofFrameNeedsWholeRepaint();

// Reads the rectangle (origin top left) of the window's frame as RGB rows top-down:
// inside draw the frame in progress, outside draw the last complete frame (frames
// are drawn into an off-screen buffer that keeps its contents). Pixels outside the
// frame, or before any window exists, read black.
void ofReadFramePixels(int x, int y, int w, int h, unsigned char* rgb);
