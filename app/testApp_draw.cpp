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

// Once the start-up has settled, at this frame, the panels are built again.
const int kSettledFrame = 60;

// Decided once per frame: the text box's flicker while typing.
bool flickerGreen = false;

bool touches(const testApp& a, const LayoutRect& r) { return a.LNtouches(r.x, r.y, r.w, r.h); }

// The interface area under the layers: picture, icons, outline, page
// thumbnails, lamps, text box, clock, browser, status.
void interfacePass(testApp& a) {
    // The interface picture and the camera's status icons.
    glDisable(GL_BLEND);
    ofSetColor(255, 255, 255);
    if (a.LNtouches(0, 0, int(a.interfaceImage.getWidth()), int(a.interfaceImage.getHeight())))
        a.interfaceImage.draw(0, 0);
    if (touches(a, ICONS_AREA)) {
        (a.lightPaint ? a.iconLightPaintOn : a.iconLightPaintOff).draw(ICON_LIGHT_PAINT_X, ICON_Y);
        (a.feedback ? a.iconLightPaintFeedOn : a.iconLightPaintFeedOff).draw(ICON_FEEDBACK_X, ICON_Y);
        (a.cameraMirror ? a.iconMirrorOn : a.iconMirrorOff).draw(ICON_MIRROR_X, ICON_Y);
    }

    // Outline of the selected layer.
    ofEnableAlphaBlending();
    ofSetColor(255, 255, 255);
    const int sel = a.selectedLayer;
    if (sel >= 1 && sel <= 4)
        a.layerOutlineA.draw(float(outlineX(sel)), float(outlineY(sel)));
    else if (sel >= 5 && sel <= 8)
        a.layerOutlineB.draw(float(outlineX(sel)), float(outlineY(sel)));
    glDisable(GL_BLEND);

    // The video layers' page thumbnails.
    if (touches(a, PAGE_THUMBS_AREA)) a.LNlayerThumbs();

    // Visibility lamps.
    ofFill();
    for (int L = 1; L <= LAYER_COUNT; L++) {
        if (!touches(a, lampRect(L))) continue;
        if (a.visibility[L - 1] == -1) ofSetColor(255, 0, 0);
        else ofSetColor(0, 255, 0);
        ofCircle(float(lampX(L)), float(lampY(L)), LAMP_RADIUS);
    }

    // Text box, flickering green while typing.
    if (touches(a, TEXT_BOX_AREA)) {
        if (flickerGreen) ofSetColor(0, 255, 0);
        else ofSetColor(54, 54, 54);
        ofFill();
        ofRect(TEXT_BOX.x, TEXT_BOX.y, TEXT_BOX.w, TEXT_BOX.h);
        ofSetColor(255, 255, 255);
        if (ofTrueTypeFont* font = a.LNtextFont(a.textFont, false))
            if (font->isLoaded()) font->drawString(reusedText(a.textBuffer), TEXT_BOX_TEXT_X, TEXT_BOX_TEXT_Y);
    }

    a.LNtimeDisplay();

    // Clip browser; the folder list lies over the grid.
    if (a.showThumbs == 1) {
        a.LNvideoThumbCells();
        a.LNbrowserPicture();
    }
    if (a.showFolderList == 1) a.LNlistDirsDraw();

    // Frame rate, sizes, progressive loading.
    if (!touches(a, STATUS_AREA)) return;
    // Room for the status line with the longest stamp.
    char line[300];
    int f = int(ofGetFrameRate());
    int rgb[3];
    testApp::LNframeRateColour(f, rgb);
    ofSetColor(rgb[0], rgb[1], rgb[2]);
    if (a.fonts[FONT_VERDANA_8].isLoaded()) a.fonts[FONT_VERDANA_8].drawString(ofToString(f), FRAME_RATE_X, STATUS_BASELINE);
    std::snprintf(line, sizeof line, "FACE:%dx%d OUT:%dx%d", a.faceWidth, a.faceHeight, a.outWidth, a.outHeight);
    ofSetColor(200, 200, 200);
    if (a.fonts[FONT_AUTOMAT_6].isLoaded()) a.fonts[FONT_AUTOMAT_6].drawString(reusedText(line), SIZE_LINE_X, STATUS_BASELINE);
    if (a.thumbLoading || a.pageChangeRequest) {
        std::snprintf(line, sizeof line, "       loading clip %d of %d.", a.thumbLoadCount, a.clipsOnPage);
        ofSetColor(180, 180, 180);
        if (a.fonts[FONT_AUTOMAT_6].isLoaded()) a.fonts[FONT_AUTOMAT_6].drawString(reusedText(line), LOADING_X, LOADING_Y);
    }
}

// Over the layers: the recording's status line, the panels, the splash.
void overlayPass(testApp& a) {
    if (touches(a, RECORD_LINE_AREA)) {
        char line[300];
        if (a.recording) {
            std::snprintf(line, sizeof line, "Recording Rec%s.mov - M key stops.", a.dateStamp);
            ofSetColor(0, 255, 0);
        } else {
            std::snprintf(line, sizeof line, "Press N to record.");
            ofSetColor(255, 255, 255);
        }
        if (a.fonts[FONT_VERDANA_8].isLoaded()) a.fonts[FONT_VERDANA_8].drawString(reusedText(line), RECORD_LINE_X, RECORD_LINE_Y);
    }

    // The toolkit's panels, as Gui::draw draws them, less those outside the rectangle.
    glDisable(GL_BLEND);
    if (a.gui && a.gui->isActive) {
        ofEnableAlphaBlending();
        for (GuiObject* p : a.gui->panels) {
            auto* panel = static_cast<GuiPanel*>(p);
            if (a.LNtouches(int(panel->left) - PANEL_REACH_X, int(panel->top) - PANEL_REACH_Y,
                            int(panel->width) + 2 * PANEL_REACH_X, int(panel->height) + 2 * PANEL_REACH_Y))
                panel->draw();
        }
        ofDisableAlphaBlending();
    }
    glDisable(GL_BLEND);

    // Splash over everything in the first frames.
    if (ofGetFrameNum() <= SPLASH_LAST_FRAME) {
        ofSetColor(255, 255, 255);
        a.splashScreen.draw(0, 0, SPLASH_W, SPLASH_H);
    }
}

// Last over everything: the full preview (its copy of the output is taken
// once, before the passes), the help screen, the master fade.
void closingPass(testApp& a) {
    if (a.fullPreview == 1) {
        glDisable(GL_BLEND);
        ofSetColor(255, 255, 255);
        a.outputCapture.draw(0, 0, float(a.faceWidth), float(a.faceHeight));
    }

    if (a.screenState == SCREEN_HELP) a.LNhelpDraw();
    a.LNdrawMasterFade();
}

}  // namespace

bool lnTextBoxGreen() { return flickerGreen; }

void testApp::draw() {
    drawingFrame = true;

    // A requested rebuild of the panels first; the rebuilds of the first
    // frames keep what the inputs set meanwhile.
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

    // The interface area, the eight layers on the output, then what lies over both.
    LNeachRect(interfacePass);
    LNdrawLayers();
    LNeachRect(overlayPass);

    // Once the start-up has settled, the panels are built again; values
    // that an input set before are kept, timers included.
    if (ofGetFrameNum() == kSettledFrame) {
        screenState = SCREEN_REBUILD_GUI;
        rebuildKeepsInputs = true;
    }

    // The full preview shows the output as composed so far, before the master fade.
    if (fullPreview == 1) outputCapture.loadScreenData(faceWidth, 0, outWidth, outHeight);
    LNeachRect(closingPass);

    LNframeDone();
    drawingFrame = false;
}
