// Window and picture sizes: the interface area at the left, the output at its right.
#include "testApp.h"

#include <algorithm>

namespace {

struct Size { int w, h; };

const Size kOutputSizes[15] = {
    {180, 120}, {240, 180}, {320, 240}, {480, 360}, {640, 480},
    {800, 600}, {1024, 768}, {1280, 720}, {1920, 1080}, {1280, 480},
    {1920, 480}, {1600, 600}, {2400, 600}, {2048, 768}, {3072, 768},
};

const Size kInterfaceSizes[4] = {{1024, 768}, {1280, 800}, {1440, 900}, {1680, 1050}};

}  // namespace

void testApp::LNchangeResolution() {
    if (outputSizeIndex >= 1 && outputSizeIndex <= 15) {
        outWidth = kOutputSizes[outputSizeIndex - 1].w;
        outHeight = kOutputSizes[outputSizeIndex - 1].h;
    }
    if (interfaceSizeIndex >= 1 && interfaceSizeIndex <= 4) {
        faceWidth = kInterfaceSizes[interfaceSizeIndex - 1].w;
        faceHeight = kInterfaceSizes[interfaceSizeIndex - 1].h;
    }
    ofSetWindowShape(faceWidth + outWidth, std::max(faceHeight, outHeight));
    // A movie keeps one size from start to end.
    LNrecordingFinish();
    recording = false;
    outputCapture.allocate(outWidth, outHeight, GL_RGB);
    // No panel may lie over the output, whatever the interface size.
    LNplacePanels();
}
