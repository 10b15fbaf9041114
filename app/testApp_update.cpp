// Per-frame update: movie service, page auto-advance, camera, the tempo
// timers, light painting, then the inputs and the loaders.
#include "testApp.h"
#include "testApp_elements.h"

#include <cmath>

namespace {

// Colours of the random-colour timer; magenta twice on purpose.
const float kTimerColours[8][3] = {
    {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1},
};

// A clip counts as ended past this share of its length.
const double kClipEnd = 0.975;
// Light painting pauses this long (ms) between its cycles.
const uint32_t kLightPaintPauseMs = 999;

// Elapsed time modulo 2^32, so the wrap of the millisecond count is harmless.
inline uint32_t since(uint32_t now, uint32_t last) { return uint32_t(now - last); }

// Timers that treat 1 ms as off and fire strictly after the period.
inline bool firesAfter(uint32_t now, uint32_t last, uint32_t period) {
    return period > 1 && since(now, last) > period;
}
// Timers that treat 1 ms as off and fire at the period.
inline bool firesAt(uint32_t now, uint32_t last, uint32_t period) {
    return period > 1 && since(now, last) >= period;
}

}  // namespace

void testApp::LNupdateSpeedBar() {
    if (selectedLayer < LAYER_VIDEO_1 || selectedLayer > LAYER_VIDEO_4) return;
    pushFloat(gui, elementOf(EL_SPEED, selectedLayer), std::fabs(speed[selectedLayer - 1]));
}

void testApp::update() {
    // New frames of every open movie reach their players.
    ofMovieServiceTask();

    // Page auto-advance at the end of a clip, whatever the visibility.
    for (int L = LAYER_VIDEO_1; L <= LAYER_VIDEO_4; L++) {
        if (autoAdvance[L - 1] != 1) continue;
        ofVideoPlayer* player = LNcurrentPlayer(L);
        if (!player) continue;
        if (double(player->getPosition()) > kClipEnd) {
            player->setPaused(true);
            currentPage[L - 1] = (currentPage[L - 1] + 1) % PAGE_COUNT;
            if (ofVideoPlayer* next = LNcurrentPlayer(L)) {
                next->setPaused(false);
                next->setPosition(0.01f);
            }
            LNpageBecameCurrent(L);
        }
    }

    // Camera frame, and its complement while the layer is inverted.
    if (visibility[LAYER_CAMERA - 1] == 1 && cameraReady) {
        camera.grabFrame();
        if (invert[LAYER_CAMERA - 1] == 1 && camera.isFrameNew()) LNinvertCameraFrame();
    }

    // A requested snapshot of the output as the last frame drew it.
    if (snapshotRequest) LNsnapshotStep();

    // One clock reading for every timer of this update.
    now = ofGetElapsedTimeMillis();

    // Page step and random playhead of the video layers.
    for (int L = LAYER_VIDEO_1; L <= LAYER_VIDEO_4; L++) {
        const int i = L - 1;
        if (firesAfter(now, stepLast[i], stepPeriod[i])) {
            if (ofVideoPlayer* player = LNcurrentPlayer(L)) player->setPaused(true);
            currentPage[i] = (currentPage[i] + 1) % PAGE_COUNT;
            LNpageBecameCurrent(L);
            LNupdateSpeedBar();
            if (visibility[i] == 1)
                if (ofVideoPlayer* player = LNcurrentPlayer(L)) player->setPaused(false);
            stepLast[i] = now;
        }
        if (visibility[i] == 1 && firesAfter(now, playheadLast[i], playheadPeriod[i])) {
            float p = ofRandom(0.01f, 0.99f);
            if (ofVideoPlayer* player = LNcurrentPlayer(L)) player->setPosition(p);
            playheadLast[i] = now;
            pushFloat(gui, elementOf(EL_PLAYHEAD, L), p);
        }
    }

    // Blink, random colour and inversion of every layer.
    for (int L = 1; L <= LAYER_COUNT; L++) {
        const int i = L - 1;
        if (blinkPeriod[i] > 0 && since(now, blinkLast[i]) >= blinkPeriod[i]) {
            visibility[i] = -visibility[i];
            if (L <= LAYER_VIDEO_4) {
                LNvisibilityChanged(L);
            } else if (L == LAYER_CAMERA) {
                if (!cameraReady && visibility[i] == 1) LNinitWebcam();
                feedbackOffsetX = 0;
                feedbackOffsetY = 0;
            }
            blinkLast[i] = now;
        }
        if (firesAt(now, colorLast[i], colorPeriod[i])) {
            int k = int(ofRandom(0, 7.99f));
            if (k < 0) k = 0;
            if (k > 7) k = 7;
            colorR[i] = kTimerColours[k][0];
            colorG[i] = kTimerColours[k][1];
            colorB[i] = kTimerColours[k][2];
            colorLast[i] = now;
        }
        if (firesAfter(now, invertLast[i], invertPeriod[i])) {
            invert[i] = -invert[i];
            invertLast[i] = now;
        }
    }

    // The 3D object's scale and rotation.
    if (firesAt(now, scaleLast3D, scalePeriod3D)) {
        scale3D = ofRandom(0, 1.5f);
        scaleLast3D = now;
    }
    if (firesAt(now, rotationLast3D, rotationPeriod3D)) {
        angle3D = ofRandom(-360, 360);
        axis3D = int(ofRandom(0, 2));
        if (axis3D > 1) axis3D = 1;
        rotationLast3D = now;
    }

    // Automatic light-painting cycle of the camera layer.
    if (visibility[LAYER_CAMERA - 1] == 1) {
        if (lightPaint && lightPaintDuration > 0 &&
            since(now, lightPaintOffTime) >= lightPaintDuration) {
            lightPaint = false;
            lightPaintOffTime = now;
            feedbackOffsetX = 0;
            feedbackOffsetY = 0;
        }
        if (!lightPaint && lightPaintDuration > 0 && since(now, lightPaintOffTime) > kLightPaintPauseMs)
            lightPaint = true;
    }

    // The output as the previous draw left it, for light painting.
    if (lightPaint) outputCapture.loadScreenData(faceWidth, 0, outWidth, outHeight);

    // The board's pins, then the OSC messages that arrived.
    LNarduinoUpdate();
    LNoscUpdate();

    // Progressive loading of a folder and of a page, at most one thumbnail per loader.
    if (thumbLoading) LNchangeFolderStep();
    if (pageChangeRequest) LNchangePageStep();

    // One frame of a running recording.
    if (recording) LNrecordingStep();
}
