// Camera capture on libavdevice: device n is /dev/videoN (V4L2) unless the
// setting LUNARDE_CAMERA names another source (for example a lavfi pattern).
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
    bool initGrabber(int w, int h);
    void grabFrame();
    bool isFrameNew() const;
    unsigned char* getPixels();   // RGB rows top-down, width x height x 3
    void draw(float x, float y, float w, float h);
    void videoSettings();         // prints the device's name and controls
    void close();
    int getWidth() const { return width; }
    int getHeight() const { return height; }

    int width = 0, height = 0;

    struct Impl;
private:
    std::unique_ptr<Impl> impl_;
};
