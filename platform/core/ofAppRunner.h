// Window, main loop, frame rate and full screen on freeglut.
#pragma once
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
// The app is deleted by the exit handling (Escape, closing the window, SIGINT, SIGTERM).
void ofRunApp(ofBaseApp* app);
// Orderly end: app->exit(), the app is deleted, the process exits with code.
void ofExit(int code = 0);

// Driving the loop from tests and benchmarks: setup + first update, then
// whole frames (update, draw, present, pending window events) one at a time.
void ofAppStart(ofBaseApp* app);
void ofAppStep(int frames = 1);
// Releases the app without ending the process (tests).
void ofAppStop();

// 0 turns the limiter off.
void ofSetFrameRate(int targetRate);
float ofGetFrameRate();     // smoothed, 60 at start
int ofGetFrameNum();
void ofSetVerticalSync(bool on);
void ofSetWindowShape(int w, int h);
void ofSetWindowTitle(const char* title);
void ofSetFullscreen(bool full);
void ofToggleFullscreen();
int ofGetWidth();
int ofGetHeight();
// Reads the rectangle (origin top left) of the last complete frame as RGB rows top-down.
void ofReadFramePixels(int x, int y, int w, int h, unsigned char* rgb);
