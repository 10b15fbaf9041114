// Start-up, lifetime, the camera and the pointer forwarders.
#include "testApp.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A port from the setting, or the default with one line when it is unusable.
int oscPortSetting() {
    std::string text = ofGetEnv("LUNARDE_OSC_PORT", "");
    if (text.empty()) return LUNARDE_DEFAULT_OSC_PORT;
    errno = 0;
    char* end = nullptr;
    long port = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0' || port < 1 || port > 65535) {
        printf("LUNARDE_OSC_PORT \"%s\" is not a port, using %d\n", text.c_str(),
               int(LUNARDE_DEFAULT_OSC_PORT));
        return LUNARDE_DEFAULT_OSC_PORT;
    }
    return int(port);
}

struct FontSpec { const char* file; int size; bool antialiased; };

// In the order of fonts[] (FONT_* indexes).
const FontSpec kFonts[FONT_COUNT] = {
    {"interface/fonts/automat.ttf", 6, false},
    {"interface/fonts/verdana.ttf", 8, false},
    {"interface/fonts/verdana.ttf", 10, true},
    {"interface/fonts/verdana.ttf", 11, true},
    {"interface/fonts/ariblk.ttf", 18, true},
    {"interface/fonts/ariblk.ttf", 64, true},
    {"interface/fonts/asimov.ttf", 18, true},
    {"interface/fonts/asimov.ttf", 64, true},
    {"interface/fonts/goodtime.ttf", 18, true},
    {"interface/fonts/goodtime.ttf", 64, true},
    {"interface/fonts/greek.ttf", 18, true},
    {"interface/fonts/greek.ttf", 64, true},
    {"interface/fonts/steppes.ttf", 18, true},
    {"interface/fonts/steppes.ttf", 64, true},
    {"interface/fonts/timesbd.ttf", 18, true},
    {"interface/fonts/timesbd.ttf", 64, true},
};

}  // namespace

testApp::testApp() {
    serialDevice = ofGetEnv("LUNARDE_SERIAL", LUNARDE_DEFAULT_SERIAL);
    oscPort = oscPortSetting();
    oscAddress = ofGetEnv("LUNARDE_OSC_ADDRESS", "");
    for (int k = 0; k < BOARD_PIN_COUNT; k++) pinPatch[k] = defaultPinPatch(k);
}

testApp::~testApp() {
    // The file must be complete even when the program ends mid-recording.
    LNrecordingFinish();
}

void testApp::setup() {
    // Recording allowed, frame pacing and background.
    videoPathPrefixLength = 22;
    recordingAllowed = true;
    ofSetVerticalSync(true);
    ofSetFrameRate(60);
    ofBackground(0, 0, 0);
    ofSetBackgroundAuto(true);

    // Window and picture sizes.
    outputSizeIndex = 5;
    interfaceSizeIndex = 3;
    LNchangeResolution();

    // The browser shows thumbnails, not the folder list.
    showFolderList = -1;
    showThumbs = 1;
    folderPage = 1;

    // Still images.
    imageList.reset();
    imageList.allowExt("png");
    imageList.allowExt("jpg");
    imageList.allowExt("bmp");
    imageList.allowExt("gif");
    imageCount = imageList.listDir("_images");
    stillImages.reset(imageCount > 0 ? new ofImage[imageCount] : nullptr);
    // No wider than the widest output nor taller than the tallest: stills are drawn stretched into it.
    for (int i = 0; i < imageCount; i++) stillImages[i].loadImage(imageList.getPath(i), 3072, 1080);
    currentImage = 0;

    // The clip folders and their names as the fonts draw them.
    folderCount = folderList.listDir("_videos");
    folderLabels.clear();
    for (int n = 0; n < folderCount; n++) folderLabels.push_back(ofUtf8ToLatin1(folderList.getName(n)));

    // Random numbers start from the clock.
    ofSeedRandom(ofGetSeconds() * 16);
    ofSeedRandom();

    // The page players start with clips of the second folder; with fewer
    // than two folders, or an empty second one, the first folder stands in.
    clipCount = 0;
    if (folderCount >= 2) clipCount = clipList.listDir(folderList.getPath(1));
    if (clipCount == 0 && folderCount >= 1) clipCount = clipList.listDir(folderList.getPath(0));
    if (folderCount == 0) clipList = ofxDirList();

    // Layer 1 selected, the preview on, the full preview off.
    selectedLayer = 1;
    showPreview = 1;
    fullPreview = 0;

    // Each slot starts on a random clip, never the last of a longer list,
    // at full volume.
    for (int l = 0; l < VIDEO_LAYER_COUNT; l++) volume[l] = float(VOLUME_FULL);
    for (int s = 0; s < PAGE_SLOT_COUNT; s++) {
        int r = 0;
        if (clipCount > 0) {
            r = int(ofRandom(0, float(clipCount - 1)));
            if (r < 0 || r >= clipCount) r = 0;
        }
        LNloadClipIntoSlot(s, r);
    }

    // The copy of the output that light painting and the full preview draw.
    outputCapture.allocate(outWidth, outHeight, GL_RGB);

    // The browser's first page.
    thumbPage = 1;
    LNchangeFolder();
    LNvideoThumbs();
    // The filler of short thumbnail pages, opened once for all cells.
    thumbFiller.loadMovie("interface/null.mov");
    thumbFiller.setLoopState(OF_LOOP_NORMAL);
    thumbFiller.setVolume(0);

    // Layer defaults.
    for (int l = 0; l < VIDEO_LAYER_COUNT; l++) {
        speed[l] = 1.0f;
        volume[l] = float(VOLUME_FULL);
        autoAdvance[l] = -1;
        currentPage[l] = 0;
    }
    for (int l = 0; l < LAYER_COUNT; l++) {
        opacity[l] = colorR[l] = colorG[l] = colorB[l] = 1.0f;
        composite[l] = 0;
        invert[l] = -1;
        visibility[l] = -1;
    }
    cameraMirror = false;
    visibility[LAYER_VIDEO_1 - 1] = 1;

    // The panels are built at the first frame.
    screenState = SCREEN_REBUILD_GUI;

    // Interface images.
    interfaceImage.loadImage("interface/interface.png");
    layerOutlineA.loadImage("interface/layerOutlineA.png");
    layerOutlineB.loadImage("interface/layerOutlineB.png");
    splashScreen.loadImage("interface/splashScreen.png");
    thumbGridTop = THUMB_GRID_Y;
    thumbGridLeft = THUMB_GRID_X;
    iconLightPaintOn.loadImage("interface/iconLightPaintOn.png");
    iconLightPaintOff.loadImage("interface/iconLightPaintOff.png");
    iconLightPaintFeedOn.loadImage("interface/iconLightPaintFeedOn.png");
    iconLightPaintFeedOff.loadImage("interface/iconLightPaintFeedOff.png");
    iconMirrorOn.loadImage("interface/iconMirrorOn.png");
    iconMirrorOff.loadImage("interface/iconMirrorOff.png");
    iconPageActive.loadImage("interface/iconPageActive.png");
    iconPageNotActive.loadImage("interface/iconPageNotActive.png");
    interfaceLayers.loadImage("interface/interfaceLayers.png");
    interfaceNeutralLayers.loadImage("interface/interfaceNeutralLayers.png");

    // Language, window, durations, camera.
    language = 'P';
    fullscreen = false;
    showDurations = true;
    cameraReady = false;
    cameraDevice = 0;

    // Inversion buffers start at the output size and grow with the frames.
    invertPixels.assign(size_t(outWidth) * size_t(outHeight) * 3, 0);
    imageInvertPixels.assign(size_t(outWidth) * size_t(outHeight) * 3, 0);
    snapshotCount = 0;
    snapshotRequest = false;

    // The 3D object.
    model3D.loadModel("_3D/3DObject.3ds", 1.0f);
    angle3D = 0;
    scale3D = 1.0f;
    axis3D = int(ofRandom(0, 2));

    // The toolkit with its start-up panels.
    gui = Gui::Instance(this);
    gui->buildFromXml("gui.xml");

    // Fonts.
    for (int i = 0; i < FONT_COUNT; i++)
        fonts[i].loadFont(kFonts[i].file, kFonts[i].size, kFonts[i].antialiased, true, false);

    // The text layer.
    textX = 10;
    textY = 300;
    textFont = 1;
    memset(textBuffer, '.', TEXT_LENGTH);
    textBuffer[TEXT_LENGTH] = '\0';
    typing = -1;
    textCursor = 0;

    // Timers off, no loading under way.
    now = ofGetElapsedTimeMillis();
    LNtimersOff();
    thumbLoading = 0;
    pageChangeRequest = 0;
    thumbLoadCount = 0;

    // The recorder's codecs and quality.
    recorder.listCodecs();
    recorder.setCodecQualityLevel(768);
    fflush(stdout);

    // Light painting off.
    stretchX = stretchY = 0;
    feedbackOffsetX = feedbackOffsetY = 0;
    lightPaint = false;
    lightPaintDuration = 0;
    feedback = false;

    // The board, every pin with its default patch.
    arduino.connect(serialDevice, LUNARDE_ARDUINO_BAUD);
    analogReportingSent = false;
    for (int k = 0; k < BOARD_PIN_COUNT; k++) {
        learnPin[k] = false;
        pinPatch[k] = defaultPinPatch(k);
    }

    // The values the next rebuild compares with to tell what an input changed.
    builtValues = LNpanelValues();
    rebuildKeepsInputs = true;

    // OSC last, so that no message arrives while setting up. A port that
    // cannot be bound gets the receiver's own line instead; the mixer runs without OSC.
    oscListening = oscReceiver.setup(oscPort, oscAddress);
    if (oscListening) {
        if (oscAddress.empty()) printf("listening for osc messages on port %d\n", oscReceiver.getPort());
        else printf("listening for osc messages on port %d at %s\n", oscReceiver.getPort(), oscAddress.c_str());
    }
    fflush(stdout);
}

void testApp::LNtimersOff() {
    for (int l = 0; l < VIDEO_LAYER_COUNT; l++) {
        stepPeriod[l] = stepLast[l] = 0;
        playheadPeriod[l] = playheadLast[l] = 0;
    }
    for (int l = 0; l < LAYER_COUNT; l++) {
        blinkPeriod[l] = blinkLast[l] = 0;
        colorPeriod[l] = colorLast[l] = 0;
        invertPeriod[l] = invertLast[l] = 0;
    }
    scalePeriod3D = scaleLast3D = 0;
    rotationPeriod3D = rotationLast3D = 0;
}

void testApp::LNinitWebcam() {
    cameraWidth = 800;
    cameraHeight = 600;
    camera.close();
    camera.setVerbose(true);
    camera.listDevices();
    camera.setDeviceID(cameraDevice);
    camera.initGrabber(cameraWidth, cameraHeight);
    printf("\n\n Lunarde asked for %i x %i - actual size is %i by %i \n", cameraWidth, cameraHeight,
           camera.getWidth(), camera.getHeight());
    fflush(stdout);
    // Sized for the frames the grabber really delivers; LNinvertCameraFrame
    // grows it if that changes.
    int w = camera.getWidth() > 0 ? camera.getWidth() : cameraWidth;
    int h = camera.getHeight() > 0 ? camera.getHeight() : cameraHeight;
    cameraInvertPixels.assign(size_t(w) * size_t(h) * 3, 0);
    cameraInvertTexture.allocate(w, h, GL_RGB);
    cameraReady = true;
}

void testApp::windowResized(int, int) {}
void testApp::keyReleased(int) {}
void testApp::mouseMoved(int, int) {}

void testApp::mouseDragged(int x, int y, int button) {
    if (gui) gui->mouseDragged(x, y, button);
}

void testApp::mouseReleased(int, int, int) {
    if (gui) gui->mouseReleased(mouseX, mouseY, 0);
}
