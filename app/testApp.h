// The mixer: one application object holding every layer, the clip library,
// the timers and the control inputs. Several sources implement it:
//   testApp_setup.cpp      start-up, lifetime, camera opening, forwarders
//   testApp_sizes.cpp      window and picture sizes
//   testApp_library.cpp    clip library and browser
//   testApp_composite.cpp  the eight layers on the output, full preview, master fade
//   testApp_dispatch.cpp   control-panel values (handleGui)
//   testApp_update.cpp     per-frame update and tempo timers
//   testApp_draw.cpp       the frame order
//   testApp_interface.cpp  interface area drawing
//   testApp_keys.cpp       keyboard map
//   testApp_mouse.cpp      mouse regions
//   testApp_osc.cpp        OSC control
//   testApp_arduino.cpp    Arduino control
//   testApp_record.cpp     recording and snapshots
//   testApp_redraw.cpp     repaint of what changed only
//   testApp_elements.h/.cpp  the panels' element ids and the element table
//   testApp_layout.h       where the interface area's fixed parts lie
// Per-layer arrays are indexed by layer - 1 (entry of layer L is [L - 1]).
//
// Threads. The application object, every field of it and every testApp
// method belong to the main thread: the window, GL, the mixing, the toolkit
// and all the control inputs run there, one frame after another; no other
// thread calls into testApp or reads its fields. The few threads beside it
// live inside the objects the mixer holds, and each hands its work over
// through that object alone:
//   - each movie player (pagePlayers, thumbPlayers, thumbFiller) opens and
//     decodes on its own thread; ofMovieServiceTask and the player's draw, on
//     the main thread, take the frames that arrived;
//   - each movie's sound decodes on its own thread into a ring that the audio
//     device's callback drains; the mixer only sets volume, speed and pause;
//   - the camera (camera) captures on its own thread; grabFrame, in update,
//     takes the newest frame;
//   - the OSC receiver (oscReceiver) receives on its own thread into a
//     bounded queue under its lock; LNoscUpdate drains it in update;
//   - the recorder (recorder) compresses and writes on a worker thread; the
//     main thread reads the output back and queues each frame under the
//     recorder's lock, and reads its failure flag there.
// The board (arduino) is polled on the main thread: its serial port is
// non-blocking and has no thread of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ofMain.h"
#include "ofVideoPlayer.h"
#include "ofVideoGrabber.h"
#include "ofx3DModelLoader.h"
#include "ofxOsc.h"
#include "ofArduino.h"
#include "Gui.h"
#include "VideoSaver.h"
#include "testApp_elements.h"
#include "testApp_layout.h"

// Layers, numbered from 1.
enum {
    LAYER_VIDEO_1 = 1, LAYER_VIDEO_2 = 2, LAYER_VIDEO_3 = 3, LAYER_VIDEO_4 = 4,
    LAYER_CAMERA = 5, LAYER_3D_OBJECT = 6, LAYER_STILL_IMAGE = 7, LAYER_TEXT = 8
};
enum { LAYER_COUNT = 8, VIDEO_LAYER_COUNT = 4, PAGE_COUNT = 4, PAGE_SLOT_COUNT = 16 };
// A clip's volume at full, in the player's unit (0 is silent).
enum { VOLUME_FULL = 256 };

// Composite (blend) modes of a layer.
enum {
    COMPOSITE_DEFAULT = 0,
    COMPOSITE_SRCCOLOR_ONE = 1,
    COMPOSITE_SRCCOLOR_DSTCOLOR = 2,
    COMPOSITE_SRCCOLOR_INVDSTCOLOR = 3,
    COMPOSITE_SRCCOLOR_DSTALPHA = 4,
    COMPOSITE_INVDSTCOLOR_DSTCOLOR = 5,
    COMPOSITE_SRCALPHA_ONE = 6,
    COMPOSITE_COUNT = 7
};

// Tempo timers.
enum {
    TIMER_STEP = 0, TIMER_BLINK, TIMER_PLAYHEAD_RANDOM, TIMER_COLOR, TIMER_INVERT,
    TIMER_SCALE_3D, TIMER_ROTATION_3D
};

enum { SCREEN_NORMAL = 0, SCREEN_REBUILD_GUI = 1, SCREEN_HELP = 4 };

// Clip browser.
enum { THUMBS_PER_PAGE = 45, THUMB_COLUMNS = 5, THUMB_ROWS = 9, FOLDERS_PER_PAGE = 22 };

// Text layer: 22 characters and the terminating zero, in one of six faces (1..6).
enum { TEXT_LENGTH = 22, TEXT_FONT_COUNT = 6 };

// Indexes into fonts[], in load order.
enum {
    FONT_AUTOMAT_6 = 0, FONT_VERDANA_8, FONT_VERDANA_10, FONT_VERDANA_11,
    FONT_ARIBLK_18, FONT_ARIBLK_64, FONT_ASIMOV_18, FONT_ASIMOV_64,
    FONT_GOODTIME_18, FONT_GOODTIME_64, FONT_GREEK_18, FONT_GREEK_64,
    FONT_STEPPES_18, FONT_STEPPES_64, FONT_TIMESBD_18, FONT_TIMESBD_64,
    FONT_COUNT
};


// Defaults of the settings that the environment can override.
#define LUNARDE_DEFAULT_SERIAL "/dev/cu.usbserial-A6008lUz"
enum { LUNARDE_DEFAULT_OSC_PORT = 12345, LUNARDE_ARDUINO_BAUD = 57600 };

class testApp : public ofBaseApp, public GuiListener {
public:
    testApp();
    ~testApp() override;

    // Platform callbacks.
    void setup() override;
    void update() override;
    void draw() override;
    void windowResized(int w, int h) override;
    void keyPressed(int key) override;
    void keyReleased(int key) override;
    void mouseMoved(int x, int y) override;
    void mouseDragged(int x, int y, int button) override;
    void mousePressed(int x, int y, int button) override;
    void mouseReleased(int x, int y, int button) override;
    using ofBaseApp::mouseReleased;

    // Control-panel values (testApp_dispatch.cpp).
    void handleGui(int id, int valueKind, void* data, int length) override;

    // Start-up and camera (testApp_setup.cpp).
    void LNinitWebcam();

    // Sizes (testApp_sizes.cpp).
    void LNchangeResolution();

    // Clip library (testApp_library.cpp).
    void LNchangeFolder();
    void LNchangeFolderStepPrepare();
    void LNchangeFolderStep();          // one step of the progressive folder loading
    void LNchangePageStep();            // one step of the progressive page loading
    bool LNloadNextThumb();
    void LNclickChangeMovie(int i);
    // Replaces the player array of a page slot with one sized for clipList
    // (at least one entry) and loads clip i into entry i; clipIndex = i.
    void LNloadClipIntoSlot(int slot, int i);
    // Name of folder n of folderList as the interface shows it (the entry's
    // own name, whatever the data folder's path); empty when out of range.
    std::string LNfolderName(int n) const;
    // The same name as the interface fonts draw it (Latin-1), made when the
    // folders are listed; empty when out of range.
    const std::string& LNfolderLabel(int n) const;

    // Players. A video layer's (1..4) current player, or nullptr for any
    // other layer; the player may have no movie loaded.
    ofVideoPlayer* LNcurrentPlayer(int layer);
    // The player at clipIndex of page 0 of a video layer, or nullptr.
    ofVideoPlayer* LNpageZeroPlayer(int layer);
    // The player at clipIndex of a page slot 0..15, or nullptr.
    ofVideoPlayer* LNslotPlayer(int slot);
    // A video layer's page has just become current: its clip takes the
    // layer's volume.
    void LNpageBecameCurrent(int layer);
    // A video layer's visibility has just changed: a hidden layer's clip is
    // paused; a shown layer's clip plays at the layer's speed and volume.
    void LNvisibilityChanged(int layer);

    // Compositing (testApp_composite.cpp).
    void LNdrawLayers();                // the eight layer steps
    void LNdrawFullPreview();           // closing step: output copied over the interface
    void LNdrawMasterFade();            // closing step: darkening of the output
    void LNdrawClosing();               // full preview then master fade
    // Complement of the camera's current frame into cameraInvertTexture,
    // sized to what the grabber delivers (called by update).
    void LNinvertCameraFrame();
    // Complement of w x h pixels with the given channels into buffer and texture;
    // the buffer grows only when needed. False when there is nothing to invert.
    static bool LNinvertInto(std::vector<unsigned char>& buffer, ofTexture& texture,
                             const unsigned char* pixels, int w, int h, int channels);
    // 64-point (big) or 18-point font of a text face 1..6, or nullptr.
    ofTrueTypeFont* LNtextFont(int face, bool big);

    // Per-frame update and interface (testApp_update.cpp, testApp_interface.cpp).
    void LNupdateSpeedBar();
    void LNlayerThumbs();
    void LNvideoThumbs();
    void LNlistDirsDraw();
    void LNtimeDisplay();
    void LNrebuildGui();                // builds the language's definition file, timers off
    // The rebuilds of the first frames: the language's file is built, but a
    // value that an input changed since the previous build is kept, and the
    // panels show it.
    void LNrebuildGuiKeepingInputs();
    // Moves every panel that does not lie wholly inside the interface area
    // into it, at the place the layout keeps free there (after each build and
    // each size change).
    void LNplacePanels();
    void LNhelpDraw();                  // help overlay over the interface area
    // Interface texts and colours (testApp_interface.cpp).
    static std::string LNdurationLabel(float seconds);          // "m:ss"
    static void LNframeRateColour(int framesPerSecond, int rgb[3]);
    static int LNpageButtonCount(int count, int perPage);       // buttons on a page strip, 1..10
    static std::string LNhelpText(char language);               // 'E' or 'P'; empty otherwise

    // Redraw of what changed only (testApp_redraw.cpp). Each frame repaints
    // the output area and the parts of the interface whose state changed
    // since the last frame; the rest of the window keeps its pixels.
    struct Redraw;
    std::shared_ptr<Redraw> redraw;
    bool partialRedraw = true;          // false: every frame repainted whole
    void LNredrawAll();                 // the next frame repaints everything
    void LNplanFrame(bool rebuilt);     // the rectangles this frame repaints, cleared
    // Calls draw once per repainted rectangle, clipped to it (once, unclipped,
    // when the frame is repainted whole).
    void LNeachRect(void (*draw)(testApp&));
    bool LNtouches(int x, int y, int w, int h) const;   // within the rectangle being repainted
    void LNframeDone();
    bool drawingFrame = false;          // inside draw
    // Per-frame effects of the clip browser (thumbnail speeds, the hovered
    // clip playing), and its drawing alone (testApp_interface.cpp).
    int LNhoveredThumb() const;         // thumbnail under the pointer, or -1
    void LNthumbsStill();               // every thumbnail of the page at speed 0
    void LNbrowserEffects();            // the same, then the hovered clip plays
    void LNvideoThumbCells();           // the grid's cells
    void LNbrowserPicture();            // page strip, folder name and hover monitor

    // OSC (testApp_osc.cpp): drains the receiver and dispatches each message.
    void LNoscUpdate();
    void LNoscDispatch(const ofxOscMessage& m);

    // Arduino (testApp_arduino.cpp): polling step of update, and one pin's patch.
    void LNarduinoUpdate();
    void patchArduino(int pin);
    // A report of a pin's learn button arms or disarms the pin; false for other elements.
    bool LNlearnButton(int id, int valueKind, const void* data);

    // Recording and snapshots (testApp_record.cpp).
    void LNrecordingPrepare();
    void LNsnapshotStep();              // update step: a requested snapshot
    void LNrecordingStep();             // update step: one recorded frame
    void LNrecordingFinish();           // finishes a running recording, recording = false

    // Timers off: every period and last firing time 0.
    void LNtimersOff();

    // ---- Folder names and interface images ----
    int videoPathPrefixLength = 22;
    ofImage splashScreen;
    ofImage interfaceImage;
    ofImage layerOutlineA;
    ofImage layerOutlineB;
    ofImage iconPageActive;
    ofImage iconPageNotActive;
    ofImage iconLightPaintOn;
    ofImage iconLightPaintOff;
    ofImage iconLightPaintFeedOn;
    ofImage iconLightPaintFeedOff;
    ofImage iconMirrorOn;
    ofImage iconMirrorOff;
    ofImage interfaceLayers;            // loaded, not drawn
    ofImage interfaceNeutralLayers;     // loaded, not drawn
    int screenState = SCREEN_REBUILD_GUI;
    int thumbGridTop = THUMB_GRID_Y, thumbGridLeft = THUMB_GRID_X;
    float masterFade = 0;
    char language = 'P';
    bool fullscreen = false;

    // ---- Sizes ----
    int outputSizeIndex = 5;
    int interfaceSizeIndex = 3;
    int outWidth = 640, outHeight = 480;
    int faceWidth = 1440, faceHeight = 900;

    // ---- Layers, pages and the browser position ----
    bool showDurations = true;
    int clipIndex[PAGE_SLOT_COUNT] = {};
    int thumbPage = 1;
    int selectedLayer = 1;
    int visibility[LAYER_COUNT] = {1, -1, -1, -1, -1, -1, -1, -1};
    float speed[VIDEO_LAYER_COUNT] = {1, 1, 1, 1};
    float opacity[LAYER_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1};
    float colorR[LAYER_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1};
    float colorG[LAYER_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1};
    float colorB[LAYER_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1};
    int composite[LAYER_COUNT] = {};
    // In the player's unit: 0 silent, VOLUME_FULL full.
    float volume[VIDEO_LAYER_COUNT] = {VOLUME_FULL, VOLUME_FULL, VOLUME_FULL, VOLUME_FULL};
    bool cameraMirror = false;
    int showPreview = 1;
    int fullPreview = 0;
    int autoAdvance[VIDEO_LAYER_COUNT] = {-1, -1, -1, -1};
    int currentPage[VIDEO_LAYER_COUNT] = {};
    ofTexture outputCapture;
    // Per page slot (page * 4 + layer - 1): one player per clip of the list the
    // array was made for; pagePlayerCount[s] entries, never fewer than one
    // once setup has run. Only the entry at clipIndex[s] has a movie.
    std::unique_ptr<ofVideoPlayer[]> pagePlayers[PAGE_SLOT_COUNT];
    int pagePlayerCount[PAGE_SLOT_COUNT] = {};
    // Thumbnail players of the shown page: thumbPlayerCount entries (<= 45).
    std::unique_ptr<ofVideoPlayer[]> thumbPlayers;
    int thumbPlayerCount = 0;
    // The filler movie, opened once and shared by every cell after the last
    // clip of a short page; thumbShowsFiller[k] says cell k shows it.
    ofVideoPlayer thumbFiller;
    bool thumbShowsFiller[THUMBS_PER_PAGE] = {};
    ofxDirList folderList;
    std::vector<std::string> folderLabels;   // folder names in the fonts' Latin-1
    ofxDirList clipList;
    int showFolderList = -1;
    int folderPage = 1;
    int showThumbs = 1;
    int folderCount = 0;
    int openFolder = 0;
    int clipCount = 0;
    int clipsOnPage = 0;
    int thumbLoading = 0;
    int pageChangeRequest = 0;
    int thumbLoadCount = 0;

    // ---- Still images, camera and inversion buffers ----
    int imageCount = 0;
    std::unique_ptr<ofImage[]> stillImages;
    ofxDirList imageList;
    int currentImage = 0;
    bool cameraReady = false;
    ofVideoGrabber camera;
    int cameraDevice = 0;
    std::vector<unsigned char> cameraInvertPixels;
    ofTexture cameraInvertTexture;
    int cameraWidth = 0, cameraHeight = 0;
    std::vector<unsigned char> invertPixels;
    ofTexture invertTexture;
    int invert[LAYER_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::vector<unsigned char> imageInvertPixels;
    ofTexture imageInvertTexture;

    // ---- Snapshots, recording, 3D object, text layer ----
    bool snapshotRequest = false;
    ofImage snapshotImage;
    int snapshotCount = 0;
    bool recordingAllowed = true;
    char dateStamp[255] = {};
    bool recording = false;
    VideoSaver recorder;
    ofImage recordFrame;
    ofx3DModelLoader model3D;
    float scale3D = 1.0f;
    float angle3D = 0;
    int axis3D = 0;
    char textBuffer[TEXT_LENGTH + 1] = "......................";
    ofTrueTypeFont fonts[FONT_COUNT];
    int textX = 10, textY = 300;
    int textFont = 1;
    int typing = -1;
    int textCursor = 0;
    ofRGBA guiColor{0, 0, 0, 1};
    Gui* gui = nullptr;
    uint32_t now = 0;

    // ---- Tempo timers: period and last firing, ms on the clock of now ----
    uint32_t stepPeriod[VIDEO_LAYER_COUNT] = {};
    uint32_t stepLast[VIDEO_LAYER_COUNT] = {};
    uint32_t blinkPeriod[LAYER_COUNT] = {};
    uint32_t blinkLast[LAYER_COUNT] = {};
    uint32_t playheadPeriod[VIDEO_LAYER_COUNT] = {};
    uint32_t playheadLast[VIDEO_LAYER_COUNT] = {};
    uint32_t colorPeriod[LAYER_COUNT] = {};
    uint32_t colorLast[LAYER_COUNT] = {};
    uint32_t invertPeriod[LAYER_COUNT] = {};
    uint32_t invertLast[LAYER_COUNT] = {};
    uint32_t scalePeriod3D = 0;
    uint32_t scaleLast3D = 0;
    uint32_t rotationPeriod3D = 0;
    uint32_t rotationLast3D = 0;

    // ---- Light painting, Arduino, OSC ----
    bool lightPaint = false;
    unsigned int lightPaintDuration = 0;
    unsigned int lightPaintOffTime = 0;
    float stretchX = 0, stretchY = 0;
    float feedbackOffsetX = 0, feedbackOffsetY = 0;
    float stretchSpeed = 0;
    bool feedback = false;
    ofArduino arduino;
    bool analogReportingSent = false;
    bool learnPin[BOARD_PIN_COUNT] = {};
    bool learnShown[BOARD_PIN_COUNT] = {};   // what each pin's learn button shows
    // The learn name of the element each pin drives (defaultPinPatch at start).
    std::string pinPatch[BOARD_PIN_COUNT];
    ofxOscReceiver oscReceiver;

    // ---- Settings (environment, with these defaults) ----
    std::string serialDevice = LUNARDE_DEFAULT_SERIAL;   // LUNARDE_SERIAL
    int oscPort = LUNARDE_DEFAULT_OSC_PORT;               // LUNARDE_OSC_PORT
    std::string oscAddress;             // LUNARDE_OSC_ADDRESS; empty: every local address
    bool oscListening = false;          // the receiver bound its port

    // Working text of the text layer, kept so that drawing allocates nothing.
    std::string textLine;

    // ---- What the rebuilds of the first frames keep ----
    // The parameters that the panels' elements set, as one value set.
    struct PanelValues {
        float speed[VIDEO_LAYER_COUNT], opacity[LAYER_COUNT], volume[VIDEO_LAYER_COUNT];
        float colorR[LAYER_COUNT], colorG[LAYER_COUNT], colorB[LAYER_COUNT];
        int composite[LAYER_COUNT];
        ofRGBA guiColor;
        uint32_t stepPeriod[VIDEO_LAYER_COUNT], stepLast[VIDEO_LAYER_COUNT];
        uint32_t blinkPeriod[LAYER_COUNT], blinkLast[LAYER_COUNT];
        uint32_t playheadPeriod[VIDEO_LAYER_COUNT], playheadLast[VIDEO_LAYER_COUNT];
        uint32_t colorPeriod[LAYER_COUNT], colorLast[LAYER_COUNT];
        uint32_t invertPeriod[LAYER_COUNT], invertLast[LAYER_COUNT];
        uint32_t scalePeriod3D, scaleLast3D, rotationPeriod3D, rotationLast3D;
        int textX, textY;
        float masterFade;
        unsigned int lightPaintDuration;
        float stretchX, stretchY, stretchSpeed;
    };
    PanelValues LNpanelValues() const;
    // The values as the last build left them; set by setup and every rebuild.
    PanelValues builtValues{};
    // While an automatic rebuild runs, the playhead elements' start values do
    // not move the clips.
    bool keepingInputs = false;
    // The next rebuild is one of the first frames' (true) or the language
    // switch's, which resets every value to the file's (false).
    bool rebuildKeepsInputs = true;

    // Each panel of the last language build with the place its file gives it.
    struct PanelPlace { GuiObject* panel; float left, top; };
    std::vector<PanelPlace> panelPlaces;
};
