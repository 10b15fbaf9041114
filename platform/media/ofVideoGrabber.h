// Camera capture on libavdevice: device n is /dev/videoN (V4L2) unless the
// setting LUNARDE_CAMERA names another source, which then replaces every device:
//   LUNARDE_CAMERA=FORMAT:SOURCE   a libavdevice input and what it opens, e.g.
//       lavfi:testsrc=size=320x240:rate=30   (a test pattern)
//       v4l2:/dev/video2
//   LUNARDE_CAMERA=/dev/videoN     the same as v4l2:/dev/videoN
// Capture runs on its own thread; grabFrame takes the newest frame. Every
// method is only safe to call from the main thread (draw with the GL context
// current); the capture thread touches nothing but the grabber's own frame
// hand-over.
#pragma once
#include <memory>

class ofVideoGrabber {
public:
    ofVideoGrabber();
    ~ofVideoGrabber();
    ofVideoGrabber(const ofVideoGrabber&) = delete;
    ofVideoGrabber& operator=(const ofVideoGrabber&) = delete;

    void setVerbose(bool verbose);
    void setDeviceID(int id);
    void listDevices();
    // Opens the device asking for w x h; width and height give what it delivers
    // (0 and 0 when no camera opened). False when none opened.
    bool initGrabber(int w, int h, bool useTexture = true);   // the picture is drawn from a texture either way
    void grabFrame();
    bool isFrameNew() const;
    unsigned char* getPixels();   // RGB rows top-down, width x height x 3; null with no camera
    void draw(float x, float y, float w, float h);
    void videoSettings();         // prints the device's name and controls
    void close();
    int getWidth() const { return width; }
    int getHeight() const { return height; }

    int width = 0, height = 0;

    struct Impl;
private:
    std::unique_ptr<Impl> impl_;
    bool verbose_ = false;
    int deviceId_ = 0;
};
