// Mouse regions of the interface area, tested in a fixed order after the
// control panels have had the press.
#include "testApp.h"

#include <algorithm>

namespace {

inline bool within(int v, int low, int high) { return v >= low && v <= high; }

// Row 0..3 of the visibility-button bands, or -1.
int buttonBand(int y) {
    for (int r = 0; r < 4; r++)
        if (within(y, 7 + 192 * r, 24 + 192 * r)) return r;
    return -1;
}

// Row 0..3 of the layer rows; they have no outer limits.
int layerRow(int y) {
    if (y <= 191) return 0;
    if (y <= 383) return 1;
    if (y <= 575) return 2;
    return 3;
}

}  // namespace

void testApp::mousePressed(int x, int y, int button) {
    // 1-3
    if (gui) gui->mousePressed(x, y, button);
    if (fullPreview == 1) fullPreview = 0;
    if (screenState == SCREEN_HELP) screenState = SCREEN_NORMAL;

    // 4: page strips and the folder list.
    bool folderListPress = false;
    if (showThumbs == 1 && within(y, 716, 733)) {
        for (int N = 1; N <= 9; N++) {
            if (!within(x, 9 + 30 * (N - 1), 38 + 30 * (N - 1))) continue;
            if (N == 1 || clipCount > THUMBS_PER_PAGE * (N - 1)) {
                thumbPage = N;
                clipsOnPage = std::max(0, std::min(clipCount - THUMBS_PER_PAGE * (N - 1), int(THUMBS_PER_PAGE)));
                pageChangeRequest = 1;
                thumbLoadCount = 0;
            }
        }
        pageChangeRequest = 1;
    } else if (showFolderList == 1 && within(y, 716, 733)) {
        for (int N = 1; N <= 9; N++) {
            if (!within(x, 9 + 30 * (N - 1), 38 + 30 * (N - 1))) continue;
            if (N == 1 || folderCount / FOLDERS_PER_PAGE + 1 >= N) {
                folderPage = N;
                showFolderList = 1;
                showThumbs = -1;
            }
        }
    }
    if (showFolderList == 1 && x <= 359 && y <= 714) {
        folderListPress = true;
        int row = (y - 195) / 22;
        int index = row + (folderPage - 1) * FOLDERS_PER_PAGE;
        if (index >= 0 && index < folderCount) {
            openFolder = index;
            showThumbs = 1;
            showFolderList = -1;
            LNchangeFolderStepPrepare();
        }
    }

    if (!folderListPress) {
        // 5: small random-folder button.
        if (within(x, 331, 350) && within(y, 691, 710) && folderCount > 0) {
            openFolder = std::min(int(ofRandom(0, float(folderCount))), folderCount - 1);
            LNchangeFolderStepPrepare();
        }

        // 6: a thumbnail goes into the selected layer's current page.
        if (showThumbs == 1 && selectedLayer >= LAYER_VIDEO_1 && selectedLayer <= LAYER_VIDEO_4) {
            for (int r = 0; r < THUMB_ROWS; r++) {
                for (int c = 0; c < THUMB_COLUMNS; c++) {
                    const int left = thumbGridLeft + 70 * c, top = thumbGridTop + 54 * r;
                    if (!(x > left && x < left + 70 && y > top && y < top + 54)) continue;
                    const int n = c + 5 * r + THUMBS_PER_PAGE * (thumbPage - 1);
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

        // 7, 8: visibility buttons.
        const int band = buttonBand(y);
        if (band >= 0 && within(x, 371, 389)) {
            const int L = band + 1;
            visibility[L - 1] = -visibility[L - 1];
            // Hidden clips are paused on every path, so that any path shows them again.
            LNvisibilityChanged(L);
        }
        if (band >= 0 && within(x, 815, 834)) {
            const int L = band + 5;
            visibility[L - 1] = -visibility[L - 1];
            if (L == LAYER_CAMERA && visibility[L - 1] == 1 && !cameraReady) LNinitWebcam();
        }

        // 9: the layer rows; the right column has no right-hand limit.
        const int row = layerRow(y);
        if (within(x, 361, 803)) selectedLayer = row + 1;
        else if (x >= 804) selectedLayer = row + 5;

        // 10: page thumbnails of the selected video layer.
        if (selectedLayer >= LAYER_VIDEO_1 && selectedLayer <= LAYER_VIDEO_4) {
            const int L = selectedLayer;
            const int base = 192 * (L - 1);
            int page = -1;
            if (y > base + 8 && y < base + 57) {
                if (within(x, 394, 460)) page = 0;
                else if (within(x, 461, 529)) page = 1;
                else if (within(x, 530, 599)) page = 2;
                else if (within(x, 600, 667)) page = 3;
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

        // 11: the camera's icons.
        if (within(y, 9, 28)) {
            if (within(x, 896, 916)) {
                lightPaint = !lightPaint;
            } else if (within(x, 920, 941)) {
                feedback = !feedback;
                if (!feedback) feedbackOffsetX = feedbackOffsetY = 0;
            } else if (within(x, 944, 964)) {
                cameraMirror = !cameraMirror;
            }
        }

        // 12: text, font and still-image buttons.
        if (within(y, 604, 626)) {
            if (within(x, 816, 839)) typing = -typing;
            else if (within(x, 850, 873)) textFont = (textFont >= 1 && textFont < 6) ? textFont + 1 : 1;
        }
        if (within(y, 467, 490) && imageCount > 0) {
            if (within(x, 819, 841)) currentImage = currentImage <= 0 ? imageCount - 1 : currentImage - 1;
            else if (within(x, 855, 877))
                currentImage = currentImage >= imageCount - 1 ? 0 : currentImage + 1;
        }
    }

    // 13: folder buttons end the handling.
    if (within(y, 689, 711)) {
        if (within(x, 8, 30)) {
            if (folderCount > 0) {
                openFolder = std::min(int(ofRandom(0, float(folderCount))), folderCount - 1);
                LNchangeFolderStepPrepare();
            }
            return;
        }
        if (within(x, 33, 56)) {
            showFolderList = 1;
            showThumbs = -1;
            return;
        }
    }

    // 14
    if (within(x, 338, 361) && within(y, 719, 741)) screenState = SCREEN_HELP;
}
