// Mouse regions of the interface area, tested in a fixed order after the
// control panels have had the press.
#include "testApp.h"

#include <algorithm>

namespace {

// Row 0..3 of the visibility-button bands, or -1.
int buttonBand(int y) {
    for (int r = 0; r < LAYER_ROWS; r++)
        if (within(y, LayoutSpan{LAMP_BAND_TOP + LAYER_ROW_PITCH * r, LAMP_BAND_BOTTOM + LAYER_ROW_PITCH * r}))
            return r;
    return -1;
}

// Row 0..3 of the layer rows; they have no outer limits.
int layerRow(int y) {
    for (int r = 0; r < LAYER_ROWS - 1; r++)
        if (y <= LAYER_ROW_PITCH * (r + 1) - 1) return r;
    return LAYER_ROWS - 1;
}

// Page button N (1-based) of a page strip.
LayoutSpan pageButtonX(int N) {
    const int left = PAGE_STRIP_X + PAGE_BUTTON_PITCH * (N - 1);
    return {left, left + PAGE_BUTTON_CLICK_W};
}

}  // namespace

void testApp::mousePressed(int x, int y, int button) {
    // The panels have the press first; it ends the full preview and the help screen.
    if (gui) gui->mousePressed(x, y, button);
    if (fullPreview == 1) fullPreview = 0;
    if (screenState == SCREEN_HELP) screenState = SCREEN_NORMAL;

    // Page strips and the folder list.
    bool folderListPress = false;
    if (showThumbs == 1 && within(y, PAGE_STRIP_CLICK_Y)) {
        for (int N = 1; N <= PAGE_STRIP_CLICK_BUTTONS; N++) {
            if (!within(x, pageButtonX(N))) continue;
            if (N == 1 || clipCount > THUMBS_PER_PAGE * (N - 1)) {
                thumbPage = N;
                clipsOnPage = std::max(0, std::min(clipCount - THUMBS_PER_PAGE * (N - 1), int(THUMBS_PER_PAGE)));
                pageChangeRequest = 1;
                thumbLoadCount = 0;
            }
        }
        pageChangeRequest = 1;
    } else if (showFolderList == 1 && within(y, PAGE_STRIP_CLICK_Y)) {
        for (int N = 1; N <= PAGE_STRIP_CLICK_BUTTONS; N++) {
            if (!within(x, pageButtonX(N))) continue;
            if (N == 1 || folderCount / FOLDERS_PER_PAGE + 1 >= N) {
                folderPage = N;
                showFolderList = 1;
                showThumbs = -1;
            }
        }
    }
    if (showFolderList == 1 && x <= FOLDER_LIST_CLICK_RIGHT && y <= FOLDER_LIST_CLICK_BOTTOM) {
        folderListPress = true;
        int row = (y - FOLDER_LIST_CLICK_TOP) / FOLDER_LIST_PITCH;
        int index = row + (folderPage - 1) * FOLDERS_PER_PAGE;
        if (index >= 0 && index < folderCount) {
            openFolder = index;
            showThumbs = 1;
            showFolderList = -1;
            LNchangeFolderStepPrepare();
        }
    }

    if (!folderListPress) {
        // Small random-folder button.
        if (pressed(RANDOM_FOLDER_SMALL, x, y) && folderCount > 0) {
            openFolder = std::min(int(ofRandom(0, float(folderCount))), folderCount - 1);
            LNchangeFolderStepPrepare();
        }

        // A thumbnail goes into the selected layer's current page.
        if (showThumbs == 1 && selectedLayer >= LAYER_VIDEO_1 && selectedLayer <= LAYER_VIDEO_4) {
            for (int r = 0; r < THUMB_ROWS; r++) {
                for (int c = 0; c < THUMB_COLUMNS; c++) {
                    if (!strictlyInside(thumbCellRect(thumbGridLeft, thumbGridTop, c, r), x, y)) continue;
                    const int n = c + THUMB_COLUMNS * r + THUMBS_PER_PAGE * (thumbPage - 1);
                    if (n < 0 || n >= clipCount) continue;
                    const int L = selectedLayer;
                    const int slot = currentPage[L - 1] * 4 + L - 1;
                    LNloadClipIntoSlot(slot, n);   // gives the clip the layer's volume
                    if (ofVideoPlayer* player = LNslotPlayer(slot)) {
                        player->setLoopState(OF_LOOP_NORMAL);
                        player->setSpeed(speed[L - 1]);
                        player->setPosition(0.001f);
                    }
                }
            }
        }

        // Visibility buttons, left column then right.
        const int band = buttonBand(y);
        if (band >= 0 && within(x, LAMP_CLICK_LEFT_X)) {
            const int L = band + 1;
            visibility[L - 1] = -visibility[L - 1];
            // Hidden clips are paused on every path, so that any path shows them again.
            LNvisibilityChanged(L);
        }
        if (band >= 0 && within(x, LAMP_CLICK_RIGHT_X)) {
            const int L = band + 5;
            visibility[L - 1] = -visibility[L - 1];
            if (L == LAYER_CAMERA && visibility[L - 1] == 1 && !cameraReady) LNinitWebcam();
        }

        // The layer rows select a layer; the right column has no right-hand limit.
        const int row = layerRow(y);
        if (within(x, LEFT_COLUMN_X)) selectedLayer = row + 1;
        else if (x >= RIGHT_COLUMN_X) selectedLayer = row + 5;

        // Page thumbnails of the selected video layer.
        if (selectedLayer >= LAYER_VIDEO_1 && selectedLayer <= LAYER_VIDEO_4) {
            const int L = selectedLayer;
            const int base = LAYER_ROW_PITCH * (L - 1);
            int page = -1;
            if (y > base + PAGE_CLICK_TOP && y < base + PAGE_CLICK_BOTTOM) {
                for (int k = 0; k < PAGE_COUNT && page < 0; k++)
                    if (within(x, PAGE_CLICK_X[k])) page = k;
            }
            if (page >= 0) {
                if (ofVideoPlayer* player = LNcurrentPlayer(L)) player->setPaused(true);
                currentPage[L - 1] = page;
                if (ofVideoPlayer* player = LNcurrentPlayer(L)) {
                    player->setPaused(false);
                    player->setSpeed(speed[L - 1]);
                }
                LNpageBecameCurrent(L);
                LNupdateSpeedBar();
            }
        }

        // The camera's icons.
        if (within(y, ICON_CLICK_Y)) {
            if (within(x, ICON_LIGHT_PAINT_CLICK_X)) {
                lightPaint = !lightPaint;
            } else if (within(x, ICON_FEEDBACK_CLICK_X)) {
                feedback = !feedback;
                if (!feedback) feedbackOffsetX = feedbackOffsetY = 0;
            } else if (within(x, ICON_MIRROR_CLICK_X)) {
                cameraMirror = !cameraMirror;
            }
        }

        // Text, font and still-image buttons; the fonts go round the six faces.
        if (pressed(TYPING_BUTTON, x, y)) typing = -typing;
        else if (pressed(FONT_BUTTON, x, y)) textFont = (textFont >= 1 && textFont < TEXT_FONT_COUNT) ? textFont + 1 : 1;
        if (imageCount > 0) {
            if (pressed(STILL_PREVIOUS, x, y)) currentImage = currentImage <= 0 ? imageCount - 1 : currentImage - 1;
            else if (pressed(STILL_NEXT, x, y))
                currentImage = currentImage >= imageCount - 1 ? 0 : currentImage + 1;
        }
    }

    // The folder buttons end the handling.
    if (pressed(RANDOM_FOLDER, x, y)) {
        if (folderCount > 0) {
            openFolder = std::min(int(ofRandom(0, float(folderCount))), folderCount - 1);
            LNchangeFolderStepPrepare();
        }
        return;
    }
    if (pressed(FOLDER_LIST_BUTTON, x, y)) {
        showFolderList = 1;
        showThumbs = -1;
        return;
    }

    // The help button.
    if (pressed(HELP_BUTTON, x, y)) screenState = SCREEN_HELP;
}
