// owned: appui
// The order of one frame: interface area, layers, panels, overlays. The
// picture is drawn in passes clipped to the rectangles that this frame
// repaints (testApp_redraw.cpp): steps that change state run once per frame,
// the drawing of the interface once per rectangle, skipping what lies
// outside it.
#include "testApp.h"

#include <cstdio>

#include "GuiPanel.h"

namespace {
// The frame's texts go through one string that keeps its capacity, so a
// steady frame draws them without touching the heap.
const std::string& reusedText(const char* text) {
    static std::string reused;
    reused.assign(text);
    return reused;
}

// Decided once per frame: the text box's flicker while typing.
bool flickerGreen = false;

// Steps 2 to 9: the interface area before the layers.
void interfacePass(testApp& a) {
    // 2: interface image and the camera's status icons.
    glDisable(GL_BLEND);
    ofSetColor(255, 255, 255);
    if (a.LNtouches(0, 0, int(a.interfaceImage.getWidth()), int(a.interfaceImage.getHeight())))
        a.interfaceImage.draw(0, 0);
    if (a.LNtouches(896, 9, 72, 32)) {
        (a.lightPaint ? a.iconLightPaintOn : a.iconLightPaintOff).draw(896, 9);
        (a.feedback ? a.iconLightPaintFeedOn : a.iconLightPaintFeedOff).draw(920, 9);
        (a.cameraMirror ? a.iconMirrorOn : a.iconMirrorOff).draw(944, 9);
    }

    // 3: outline of the selected layer.
    ofEnableAlphaBlending();
    ofSetColor(255, 255, 255);
    if (a.selectedLayer >= 1 && a.selectedLayer <= 4)
        a.layerOutlineA.draw(366, float(192 * a.selectedLayer - 189));
    else if (a.selectedLayer >= 5 && a.selectedLayer <= 8)
        a.layerOutlineB.draw(808, float(192 * a.selectedLayer - 957));
    glDisable(GL_BLEND);

    // 4
    if (a.LNtouches(395, 10, 280, 630)) a.LNlayerThumbs();

    // 5: visibility lamps.
    ofFill();
    for (int L = 1; L <= LAYER_COUNT; L++) {
        const int row = (L - 1) % 4;
        const float x = L <= 4 ? 380.0f : 825.0f, y = float(16 + 192 * row);
        if (!a.LNtouches(int(x) - 9, int(y) - 9, 18, 18)) continue;
        if (a.visibility[L - 1] == -1) ofSetColor(255, 0, 0);
        else ofSetColor(0, 255, 0);
        ofCircle(x, y, 8);
    }

    // 6: text box, flickering green while typing.
    if (a.LNtouches(780, 690, 4000, 90)) {
        if (flickerGreen) ofSetColor(0, 255, 0);
        else ofSetColor(54, 54, 54);
        ofFill();
        ofRect(815, 728, 200, 25);
        ofSetColor(255, 255, 255);
        if (ofTrueTypeFont* font = a.LNtextFont(a.textFont, false))
            if (font->isLoaded()) font->drawString(reusedText(a.textBuffer), 817, 748);
    }

    // 7
    a.LNtimeDisplay();

    // 8: clip browser; the folder list lies over the grid.
    if (a.showThumbs == 1) {
        a.LNvideoThumbCells();
        a.LNbrowserPicture();
    }
    if (a.showFolderList == 1) a.LNlistDirsDraw();

    // 9: frame rate, sizes, progressive loading.
    if (!a.LNtouches(0, 730, 700, 50)) return;
    // Room for the status line with the longest stamp.
    char line[300];
    int f = int(ofGetFrameRate());
    int rgb[3];
    testApp::LNframeRateColour(f, rgb);
    ofSetColor(rgb[0], rgb[1], rgb[2]);
    if (a.fonts[FONT_VERDANA_8].isLoaded()) a.fonts[FONT_VERDANA_8].drawString(ofToString(f), 8, 764);
    std::snprintf(line, sizeof line, "FACE:%dx%d OUT:%dx%d", a.faceWidth, a.faceHeight, a.outWidth, a.outHeight);
    ofSetColor(200, 200, 200);
    if (a.fonts[FONT_AUTOMAT_6].isLoaded()) a.fonts[FONT_AUTOMAT_6].drawString(reusedText(line), 100, 764);
    if (a.thumbLoading || a.pageChangeRequest) {
        std::snprintf(line, sizeof line, "       loading clip %d of %d.", a.thumbLoadCount, a.clipsOnPage);
        ofSetColor(180, 180, 180);
        if (a.fonts[FONT_AUTOMAT_6].isLoaded()) a.fonts[FONT_AUTOMAT_6].drawString(reusedText(line), 85, 750);
    }
}

// Steps 11 to 13: status line, panels, splash.
void overlayPass(testApp& a) {
    // 11: status line.
    if (a.LNtouches(0, 725, 4000, 40)) {
        char line[300];
        if (a.recording) {
            std::snprintf(line, sizeof line, "Recording Rec%s.mov - M key stops.", a.dateStamp);
            ofSetColor(0, 255, 0);
        } else {
            std::snprintf(line, sizeof line, "Press N to record.");
            ofSetColor(255, 255, 255);
        }
        if (a.fonts[FONT_VERDANA_8].isLoaded()) a.fonts[FONT_VERDANA_8].drawString(reusedText(line), 8, 750);
    }

    // 12: the toolkit's panels, as Gui::draw draws them, less those outside the rectangle.
    glDisable(GL_BLEND);
    if (a.gui && a.gui->isActive) {
        ofEnableAlphaBlending();
        for (GuiObject* p : a.gui->panels) {
            auto* panel = static_cast<GuiPanel*>(p);
            if (a.LNtouches(int(panel->left) - 200, int(panel->top) - 100, int(panel->width) + 400,
                            int(panel->height) + 200))
                panel->draw();
        }
        ofDisableAlphaBlending();
    }
    glDisable(GL_BLEND);

    // 13: splash over everything in the first frames.
    if (ofGetFrameNum() <= 83) {
        ofSetColor(255, 255, 255);
        a.splashScreen.draw(0, 0, 1024, 768);
    }
}

// Steps 15 to 17, less the full preview's copy of the output.
void closingPass(testApp& a) {
    // 15
    if (a.fullPreview == 1) {
        glDisable(GL_BLEND);
        ofSetColor(255, 255, 255);
        a.outputCapture.draw(0, 0, float(a.faceWidth), float(a.faceHeight));
    }

    // 16
    if (a.screenState == SCREEN_HELP) a.LNhelpDraw();

    // 17
    a.LNdrawMasterFade();
}

}  // namespace

bool lnTextBoxGreen() { return flickerGreen; }

void testApp::draw() {
    drawingFrame = true;

    // 1: the rebuilds of the first frames keep what the inputs set meanwhile.
    bool rebuilt = screenState == SCREEN_REBUILD_GUI;
    if (rebuilt) {
        if (rebuildKeepsInputs) LNrebuildGuiKeepingInputs();
        else LNrebuildGui();
        rebuildKeepsInputs = false;
    }

    // Once a frame: the browser's players, the text box's flicker, and what to repaint.
    if (showThumbs == 1) LNbrowserEffects();
    flickerGreen = typing == 1 && ofRandom(0, 4) > 3;
    LNplanFrame(rebuilt);

    // 2 to 9
    LNeachRect(interfacePass);

    // 10
    LNdrawLayers();

    // 11 to 13
    LNeachRect(overlayPass);

    // 14: once the start-up has settled, the panels are built again; values
    // that an input set before are kept, timers included.
    if (ofGetFrameNum() == 60) {
        screenState = SCREEN_REBUILD_GUI;
        rebuildKeepsInputs = true;
    }

    // 15: the output as composed so far, before the master fade.
    if (fullPreview == 1) outputCapture.loadScreenData(faceWidth, 0, outWidth, outHeight);

    // 15 to 17
    LNeachRect(closingPass);

    LNframeDone();
    drawingFrame = false;
}
