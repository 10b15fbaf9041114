// The application callbacks the window and its main loop call, all on the
// main thread. Every slot is
// optional (the defaults do nothing). Coordinates are window pixels, origin
// top left. ofExit from inside a slot ends the program once the slot returns.
#pragma once

class ofBaseApp {
public:
    virtual ~ofBaseApp() = default;
    // Once, when the app starts, with the window and its GL context ready.
    virtual void setup() {}
    // Once a frame before draw, and once right after setup.
    virtual void update() {}
    // Once a frame, into a frame cleared to the background unless automatic
    // background is off; in window pixels (the default screen set-up).
    virtual void draw() {}
    // Once, when the program ends in order (Esc, the window closed, SIGINT,
    // SIGTERM, SIGHUP, ofExit) or the app is stopped, before it is deleted.
    virtual void exit() {}
    // The window's new size in pixels, after the frame took it; not called
    // for the size the window opens with.
    virtual void windowResized(int, int) {}
    // A key as its character (Backspace as 127) or, for the keys without one,
    // an OF_KEY_ code (OF_KEY_MODIFIER and above). Esc (27) ends the program
    // once keyPressed returns.
    virtual void keyPressed(int) {}
    virtual void keyReleased(int) {}
    // Pointer moved with no button held: x, y.
    virtual void mouseMoved(int, int) {}
    // Pointer moved with a button held: x, y and that button (0 left, 1 middle,
    // 2 right). The wheel and side buttons are never reported.
    virtual void mouseDragged(int, int, int) {}
    virtual void mousePressed(int, int, int) {}
    // A release: first this one with x, y and the button ...
    virtual void mouseReleased(int, int, int) {}
    // ... then this one, for apps that only want to hear that a press ended.
    virtual void mouseReleased() {}

    // Where the pointer was at the last mouse event, set before each mouse slot.
    int mouseX = 0, mouseY = 0;
};
