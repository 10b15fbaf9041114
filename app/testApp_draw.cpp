// owned: appui
// The order of one frame: interface area, layers, panels, overlays.
#include "testApp.h"

#include <cstdio>

namespace {
// The frame's texts go through one string that keeps its capacity, so a
// steady frame draws them without touching the heap.
const std::string& reusedText(const char* text) {
    static std::string reused;
    reused.assign(text);
    return reused;
}
}  // namespace

void testApp::draw() {
    // 1: the rebuilds of the first frames keep what the inputs set meanwhile.
    if (screenState == SCREEN_REBUILD_GUI) {
        if (rebuildKeepsInputs) LNrebuildGuiKeepingInputs();
        else LNrebuildGui();
        rebuildKeepsInputs = false;
    }

    // 2: interface image and the camera's status icons.
    glDisable(GL_BLEND);
    ofSetColor(255, 255, 255);
    interfaceImage.draw(0, 0);
    (lightPaint ? iconLightPaintOn : iconLightPaintOff).draw(896, 9);
    (feedback ? iconLightPaintFeedOn : iconLightPaintFeedOff).draw(920, 9);
    (cameraMirror ? iconMirrorOn : iconMirrorOff).draw(944, 9);

    // 3: outline of the selected layer.
    ofEnableAlphaBlending();
    ofSetColor(255, 255, 255);
    if (selectedLayer >= 1 && selectedLayer <= 4)
        layerOutlineA.draw(366, float(192 * selectedLayer - 189));
    else if (selectedLayer >= 5 && selectedLayer <= 8)
        layerOutlineB.draw(808, float(192 * selectedLayer - 957));
    glDisable(GL_BLEND);

    // 4
    LNlayerThumbs();

    // 5: visibility lamps.
    ofFill();
    for (int L = 1; L <= LAYER_COUNT; L++) {
        const int row = (L - 1) % 4;
        if (visibility[L - 1] == -1) ofSetColor(255, 0, 0);
        else ofSetColor(0, 255, 0);
        ofCircle(L <= 4 ? 380.0f : 825.0f, float(16 + 192 * row), 8);
    }

    // 6: text box, flickering green while typing.
    if (typing == 1 && ofRandom(0, 4) > 3) ofSetColor(0, 255, 0);
    else ofSetColor(54, 54, 54);
    ofFill();
    ofRect(815, 728, 200, 25);
    ofSetColor(255, 255, 255);
    if (ofTrueTypeFont* font = LNtextFont(textFont, false))
        if (font->isLoaded()) font->drawString(reusedText(textBuffer), 817, 748);

    // 7
    LNtimeDisplay();

    // 8: clip browser; the folder list lies over the grid.
    if (showThumbs == 1) {
        LNvideoThumbs();
        LNbrowserDraw();
    }
    if (showFolderList == 1) LNlistDirsDraw();

    // 9: frame rate, sizes, progressive loading.
    // Room for the status line with the longest stamp.
    char line[300];
    int f = int(ofGetFrameRate());
    int rgb[3];
    LNframeRateColour(f, rgb);
    ofSetColor(rgb[0], rgb[1], rgb[2]);
    if (fonts[FONT_VERDANA_8].isLoaded()) fonts[FONT_VERDANA_8].drawString(ofToString(f), 8, 764);
    std::snprintf(line, sizeof line, "FACE:%dx%d OUT:%dx%d", faceWidth, faceHeight, outWidth, outHeight);
    ofSetColor(200, 200, 200);
    if (fonts[FONT_AUTOMAT_6].isLoaded()) fonts[FONT_AUTOMAT_6].drawString(reusedText(line), 100, 764);
    if (thumbLoading || pageChangeRequest) {
        std::snprintf(line, sizeof line, "       loading clip %d of %d.", thumbLoadCount, clipsOnPage);
        ofSetColor(180, 180, 180);
        if (fonts[FONT_AUTOMAT_6].isLoaded()) fonts[FONT_AUTOMAT_6].drawString(reusedText(line), 85, 750);
    }

    // 10
    LNdrawLayers();

    // 11: status line.
    if (recording) {
        std::snprintf(line, sizeof line, "Recording Rec%s.mov - M key stops.", dateStamp);
        ofSetColor(0, 255, 0);
    } else {
        std::snprintf(line, sizeof line, "Press N to record.");
        ofSetColor(255, 255, 255);
    }
    if (fonts[FONT_VERDANA_8].isLoaded()) fonts[FONT_VERDANA_8].drawString(reusedText(line), 8, 750);

    // 12
    glDisable(GL_BLEND);
    if (gui) gui->draw();
    glDisable(GL_BLEND);

    // 13: splash over everything in the first frames.
    if (ofGetFrameNum() <= 83) {
        ofSetColor(255, 255, 255);
        splashScreen.draw(0, 0, 1024, 768);
    }

    // 14: once the start-up has settled, the panels are built again; values
    // that an input set before are kept, timers included.
    if (ofGetFrameNum() == 60) {
        screenState = SCREEN_REBUILD_GUI;
        rebuildKeepsInputs = true;
    }

    // 15
    LNdrawFullPreview();

    // 16
    if (screenState == SCREEN_HELP) LNhelpDraw();

    // 17
    LNdrawMasterFade();
}
