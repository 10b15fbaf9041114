// Keyboard map: set-up keys first, then typing into the text layer or one
// command for the selected layer.
#include "testApp.h"
#include "testApp_elements.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// A layer's composite element shows its mode; a layer without one shows nothing.
void pushComposite(Gui* gui, int layer, int mode) { pushInt(gui, elementFor(ElementKind::Composite, layer), mode); }

// Out-of-range values jump to the opposite end rather than clamping: wrapped(0, 1, 4) gives 4 and
// wrapped(5, 1, 4) gives 1; in-range values pass through unchanged.
int wrapped(int value, int low, int high) {
    if (value < low) return high;
    if (value > high) return low;
    return value;
}

}  // namespace

// Handled in two passes. The first switch runs for every key. In typing mode the key then goes to
// the text buffer and stops there; otherwise the second switch applies it to the selected layer.
// Set-up keys reach the second switch too, but only its default case.
void testApp::keyPressed(int key) {
    // Set-up keys act whatever the state, typing included.
    switch (key) {
    case OF_KEY_F1:
        // Interface size steps round 1..4, so F1 at 1 gives 4; output size steps round 1..15 the
        // same way.
        interfaceSizeIndex = wrapped(interfaceSizeIndex - 1, 1, 4);
        LNchangeResolution();
        break;
    case OF_KEY_F2:
        interfaceSizeIndex = wrapped(interfaceSizeIndex + 1, 1, 4);
        LNchangeResolution();
        break;
    case OF_KEY_F3:
        outputSizeIndex = wrapped(outputSizeIndex - 1, 1, 15);
        LNchangeResolution();
        break;
    case OF_KEY_F4:
        outputSizeIndex = wrapped(outputSizeIndex + 1, 1, 15);
        LNchangeResolution();
        break;
    case 'f':
        fullscreen = !fullscreen;
        ofSetFullscreen(fullscreen);
        break;
    case 'n':
        // The running recording is finished first, so its file is closed before the next one is
        // prepared.
        if (recording) LNrecordingFinish();
        // Recording is on only when the new file really opened.
        if (recordingAllowed) LNrecordingPrepare();
        break;
    case 'm':
        if (recordingAllowed) LNrecordingFinish();
        // The new movie shows in the browser when its folder is open.
        if (LNfolderName(openFolder) == "_Recordings") LNchangeFolderStepPrepare();
        break;
    case OF_KEY_HOME:
        // Going back a page recomputes clipsOnPage as the clips from the page's start, capped at
        // THUMBS_PER_PAGE. Resetting pageChangeRequest and thumbLoadCount restarts the stepwise
        // thumbnail loading done by LNchangePageStep.
        if (showThumbs == 1 && thumbPage > 1) {
            thumbPage--;
            clipsOnPage = std::min(clipCount - THUMBS_PER_PAGE * (thumbPage - 1), int(THUMBS_PER_PAGE));
            pageChangeRequest = 1;
            thumbLoadCount = 0;
        }
        if (showFolderList == 1 && folderPage > 1) {
            folderPage--;
            showFolderList = 1;
            showThumbs = -1;
        }
        break;
    case OF_KEY_END:
        // The limit clipCount / THUMBS_PER_PAGE + 1 admits a page past the last clip when
        // clipCount is an exact multiple. With clipCount = 2 * THUMBS_PER_PAGE, page 3 has 0
        // clips, and std::max keeps clipsOnPage from going negative.
        if (showThumbs == 1 && thumbPage < clipCount / THUMBS_PER_PAGE + 1) {
            thumbPage++;
            clipsOnPage = std::max(0, std::min(clipCount - THUMBS_PER_PAGE * (thumbPage - 1),
                                               int(THUMBS_PER_PAGE)));
            pageChangeRequest = 1;
            thumbLoadCount = 0;
        }
        // Paging the folder list also keeps it shown in place of the thumbnails.
        if (showFolderList == 1 && folderPage < folderCount / FOLDERS_PER_PAGE + 1) {
            folderPage++;
            showFolderList = 1;
            showThumbs = -1;
        }
        break;
    default:
        break;
    }

    if (typing == 1) {
        if (key == OF_KEY_RETURN) {
            typing = -1;
        } else if (key == OF_KEY_DEL) {
            // Del blanks the whole buffer with spaces and terminates it at TEXT_LENGTH, so the
            // buffer needs TEXT_LENGTH + 1 chars.
            std::memset(textBuffer, ' ', TEXT_LENGTH);
            textBuffer[TEXT_LENGTH] = '\0';
            textCursor = 0;
        } else if (key > 0 && key < 256) {
            // The cursor is kept within 0..20 and stops at 20, so keys after the twentieth
            // overwrite position 20.
            if (textCursor < 0 || textCursor > 20) textCursor = 20;
            textBuffer[textCursor] = char(key);
            if (textCursor <= 19) textCursor++;
        }
        // Returning here keeps typed letters from also firing layer commands.
        return;
    }

    const int L = selectedLayer;
    const bool video = L >= LAYER_VIDEO_1 && L <= LAYER_VIDEO_4;
    const int i = L - 1;
    // Slots are four per page, one per video layer: layer 3 on page 2 gives slot 2 * 4 + 2 = 10.
    // Non-video layers get slot -1 and no player.
    const int slot = video ? currentPage[i] * 4 + i : -1;
    ofVideoPlayer* player = video ? LNcurrentPlayer(L) : nullptr;

    switch (key) {
    case OF_KEY_RETURN:
        if (video) autoAdvance[i] = -autoAdvance[i];
        break;
    case ' ':
        if (player && player->getSpeed() != 0) player->setPaused(true);
        break;
    case '0':
        if (player) {
            // '0' reverses the direction of play, and the stored speed follows the player.
            speed[i] = -player->getSpeed();
            player->setSpeed(speed[i]);
        }
        break;
    case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8':
        selectedLayer = key - '0';
        break;
    case OF_KEY_UP:
        selectedLayer = std::max(1, selectedLayer - 1);
        break;
    case OF_KEY_DOWN:
        selectedLayer = std::min(8, selectedLayer + 1);
        break;
    case OF_KEY_RIGHT:
        if (video) {
            double s = speed[i];
            // Right grows the speed's magnitude by 0.05 in its current direction, capped at 5
            // going forward only; a speed of 0 stays 0.
            double next = s == 0 ? 0 : (s > 0 ? s + 0.05 : s - 0.05);
            if (next > 5) next = 5;
            speed[i] = float(next);
            if (player) player->setSpeed(speed[i]);
            LNupdateSpeedBar();
        }
        break;
    case OF_KEY_LEFT:
        if (video) {
            double s = speed[i];
            // Left moves toward zero by 0.05 and snaps to 0 inside ±0.1: 0.12 gives 0.07, then 0.
            // The panel shows the magnitude only.
            double next = (s > -0.1 && s < 0.1) ? 0 : (s >= 0.1 ? s - 0.05 : s + 0.05);
            speed[i] = float(next);
            if (player) player->setSpeed(speed[i]);
            pushFloat(gui, elementOf(EL_SPEED, L), std::fabs(speed[i]));
        }
        break;
    case OF_KEY_PAGE_UP:
    case OF_KEY_PAGE_DOWN: {
        const int step = key == OF_KEY_PAGE_UP ? -1 : 1;
        if (video) {
            if (player) player->setPaused(true);
            // Adding PAGE_COUNT before the modulo keeps page 0 minus 1 from going negative; it
            // wraps to the last page. The old player is paused and the new one resumed, and
            // LNpageBecameCurrent gives it the layer's volume.
            currentPage[i] = (currentPage[i] + step + PAGE_COUNT) % PAGE_COUNT;
            if (ofVideoPlayer* next = LNcurrentPlayer(L)) next->setPaused(false);
            LNpageBecameCurrent(L);
            LNupdateSpeedBar();
        } else if (L == LAYER_STILL_IMAGE && imageCount > 0) {
            currentImage = wrapped(currentImage + step, 0, imageCount - 1);
        }
        break;
    }
    case 'R':
    case 'g':
    case 'h':
        if (video && clipCount > 0) {
            int n;
            if (key == 'R') n = int(ofRandom(0, float(clipCount)));
            else n = clipIndex[slot] + (key == 'g' ? -1 : 1);
            // Previous and next stay inside the open folder's list.
            n = std::max(0, std::min(n, clipCount - 1));
            LNloadClipIntoSlot(slot, n);   // gives the clip the layer's volume
            // LNloadClipIntoSlot creates fresh players, so the layer's speed has to be set again.
            if (ofVideoPlayer* loaded = LNslotPlayer(slot)) loaded->setSpeed(speed[i]);
        }
        break;
    case 'r':
        if (player) {
            // The jump stays within 1%..99% of the clip, and the playhead panel is updated to
            // match.
            float p = ofRandom(0.01f, 0.99f);
            player->setPosition(p);
            pushFloat(gui, elementOf(EL_PLAYHEAD, L), p);
        }
        break;
    case OF_KEY_DEL:
        // Visibility flips sign. A video layer is paused or resumed by LNvisibilityChanged;
        // showing the camera clears the feedback offset and opens the webcam if it is not ready.
        if (L < 1 || L > LAYER_COUNT) break;
        visibility[i] = -visibility[i];
        if (video) {
            LNvisibilityChanged(L);
        } else if (L == LAYER_CAMERA && visibility[i] == 1) {
            feedbackOffsetX = feedbackOffsetY = 0;
            if (!cameraReady) LNinitWebcam();
        }
        break;
    case 'a':
        if (L < 1 || L > LAYER_COUNT) break;
        // The mode cycles 0..6 and back to 0. The camera check below runs whichever layer was
        // changed.
        composite[i] = composite[i] + 1 > 6 ? 0 : composite[i] + 1;
        pushComposite(gui, L, composite[i]);
        // The camera has three light-painting modes only.
        if (composite[LAYER_CAMERA - 1] > 2) {
            composite[LAYER_CAMERA - 1] = 0;
            pushComposite(gui, LAYER_CAMERA, 0);
        }
        break;
    case 'i':
        if (L >= 1 && L <= LAYER_COUNT) invert[i] = -invert[i];
        break;
    case 'd':
    case 'u':
        showFolderList = 1;
        showThumbs = -1;
        break;
    case 'e':
    case 'w':
        if (folderCount > 0) {
            // The open folder steps round the list. LNchangeFolderStepPrepare relists its clips
            // and starts loading the thumbnails step by step.
            openFolder = wrapped(openFolder + (key == 'e' ? 1 : -1), 0, folderCount - 1);
            LNchangeFolderStepPrepare();
        }
        break;
    case 'D':
        if (folderCount > 0) {
            openFolder = std::max(0, std::min(int(ofRandom(0, float(folderCount))), folderCount - 1));
            LNchangeFolderStepPrepare();
        }
        break;
    case 'l':
        lightPaint = !lightPaint;
        break;
    case 'F':
        feedback = !feedback;
        if (!feedback) feedbackOffsetX = feedbackOffsetY = 0;
        break;
    case 'M':
        cameraMirror = !cameraMirror;
        break;
    case 'p':
        showPreview = showPreview == 1 ? 0 : 1;
        break;
    case 'P':
        fullPreview = fullPreview == 1 ? 0 : 1;
        break;
    case 'T':
        showDurations = !showDurations;
        break;
    case 's':
        snapshotRequest = !snapshotRequest;
        break;
    case 't':
        // From here keys fill the text buffer until Return.
        typing = 1;
        break;
    case 'v':
        if (cameraReady) {
            camera.videoSettings();
        } else {
            std::printf("camera settings: no camera is open\n");
            std::fflush(stdout);
        }
        break;
    case OF_KEY_F11:
        // The language only swaps between 'E' and 'P'; any other value stays as it is, but the
        // panels are still rebuilt.
        if (language == 'E') language = 'P';
        else if (language == 'P') language = 'E';
        // The new language's panels start from the file's values.
        screenState = SCREEN_REBUILD_GUI;
        rebuildKeepsInputs = false;
        break;
    case OF_KEY_F12:
        // F12 toggles the help screen; a mouse press also leaves it.
        screenState = screenState == SCREEN_HELP ? SCREEN_NORMAL : SCREEN_HELP;
        break;
    default:
        break;
    }
}
