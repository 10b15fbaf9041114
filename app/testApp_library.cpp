// Clip library: folders of clips under "_videos", the thumbnail pages and
// loading a clip into a page slot.
#include "testApp.h"

#include <algorithm>
#include <cstdio>

namespace {

// Lists folder n of the folder list, or nothing when there is no such entry.
int listFolder(ofxDirList& clips, const ofxDirList& folders, int folderCount, int n) {
    if (n < 0 || n >= folderCount) {
        clips.reset();
        printf("clip folder %d does not exist\n", n);
        return 0;
    }
    return clips.listDir(folders.getPath(n));
}

}  // namespace

std::string testApp::LNfolderName(int n) const {
    if (n < 0 || n >= folderCount) return std::string();
    return folderList.getName(n);
}

const std::string& testApp::LNfolderLabel(int n) const {
    static const std::string none;
    if (n < 0 || n >= int(folderLabels.size())) return none;
    return folderLabels[size_t(n)];
}

ofVideoPlayer* testApp::LNslotPlayer(int slot) {
    if (slot < 0 || slot >= PAGE_SLOT_COUNT || !pagePlayers[slot]) return nullptr;
    int i = clipIndex[slot];
    if (i < 0 || i >= pagePlayerCount[slot]) return nullptr;
    return &pagePlayers[slot][i];
}

ofVideoPlayer* testApp::LNcurrentPlayer(int layer) {
    if (layer < LAYER_VIDEO_1 || layer > LAYER_VIDEO_4) return nullptr;
    int page = currentPage[layer - 1];
    if (page < 0 || page >= PAGE_COUNT) return nullptr;
    return LNslotPlayer(page * 4 + layer - 1);
}

ofVideoPlayer* testApp::LNpageZeroPlayer(int layer) {
    if (layer < LAYER_VIDEO_1 || layer > LAYER_VIDEO_4) return nullptr;
    return LNslotPlayer(layer - 1);
}

void testApp::LNpageBecameCurrent(int layer) {
    if (ofVideoPlayer* player = LNcurrentPlayer(layer)) player->setVolume(int(volume[layer - 1]));
}

void testApp::LNvisibilityChanged(int layer) {
    ofVideoPlayer* player = LNcurrentPlayer(layer);
    if (!player) return;
    if (visibility[layer - 1] == -1) {
        player->setPaused(true);
        return;
    }
    // Whatever hid it (a pause, or speed 0), the clip plays on at the layer's speed.
    player->setSpeed(speed[layer - 1]);
    player->setVolume(int(volume[layer - 1]));
    player->setPaused(false);
}

void testApp::LNloadClipIntoSlot(int slot, int i) {
    if (slot < 0 || slot >= PAGE_SLOT_COUNT) return;
    if (ofVideoPlayer* old = LNslotPlayer(slot)) old->closeMovie();
    pagePlayers[slot].reset();
    // Never an empty array: other code addresses the entry at clipIndex.
    int count = std::max(clipCount, 1);
    pagePlayers[slot].reset(new ofVideoPlayer[count]);
    pagePlayerCount[slot] = count;
    if (i < 0 || i >= clipCount) {
        clipIndex[slot] = 0;
        return;
    }
    clipIndex[slot] = i;
    pagePlayers[slot][i].loadMovie(clipList.getPath(i));
    pagePlayers[slot][i].setLoopState(OF_LOOP_NORMAL);
    // Every clip a layer plays is heard at the layer's volume.
    pagePlayers[slot][i].setVolume(int(volume[slot % 4]));
}

void testApp::LNchangeFolder() {
    if (openFolder < 0) openFolder = 0;
    clipCount = listFolder(clipList, folderList, folderCount, openFolder);
    thumbPage = 1;
    clipsOnPage = std::min(clipCount, int(THUMBS_PER_PAGE));
    thumbPlayers.reset();
    thumbPlayerCount = clipsOnPage;
    for (bool& filler : thumbShowsFiller) filler = false;
    if (clipsOnPage > 0) thumbPlayers.reset(new ofVideoPlayer[clipsOnPage]);
    for (int k = 0; k < clipsOnPage; k++) {
        thumbPlayers[k].setMaxPictureSize(HOVER_W, HOVER_H);   // never drawn larger
        thumbPlayers[k].loadMovie(clipList.getPath(k));
        thumbPlayers[k].setLoopState(OF_LOOP_NORMAL);
    }
}

void testApp::LNchangeFolderStepPrepare() {
    thumbPlayers.reset();
    thumbPlayerCount = 0;
    if (openFolder < 0) openFolder = 0;
    clipCount = listFolder(clipList, folderList, folderCount, openFolder);
    thumbPage = 1;
    clipsOnPage = std::min(clipCount, int(THUMBS_PER_PAGE));
    thumbPlayerCount = clipsOnPage;
    for (bool& filler : thumbShowsFiller) filler = false;
    if (clipsOnPage > 0) thumbPlayers.reset(new ofVideoPlayer[clipsOnPage]);
    for (int k = 0; k < clipsOnPage; k++) thumbPlayers[k].setMaxPictureSize(HOVER_W, HOVER_H);   // never drawn larger
    thumbLoading = 1;
    thumbLoadCount = 0;
}

// Loads the next thumbnail of the shown page; false once the page is complete.
bool testApp::LNloadNextThumb() {
    if (thumbLoadCount >= clipsOnPage) return false;
    int clip = thumbLoadCount + THUMBS_PER_PAGE * (thumbPage - 1);
    if (thumbLoadCount >= 0 && thumbLoadCount < thumbPlayerCount && clip >= 0 && clip < clipCount) {
        thumbPlayers[thumbLoadCount].loadMovie(clipList.getPath(clip));
        thumbShowsFiller[thumbLoadCount] = false;
    }
    thumbLoadCount++;
    return true;
}

void testApp::LNchangeFolderStep() {
    float r = ofRandom(0, 2);
    if (!(r > 1)) return;
    if (!LNloadNextThumb()) thumbLoading = 0;
}

void testApp::LNchangePageStep() {
    float r = ofRandom(0, 2);
    if (!(r > 1)) return;
    if (LNloadNextThumb()) return;
    LNvideoThumbs();
    // Cells after a short page's last clip show the filler, not the old page.
    // They share the one filler opened at start-up: opening a movie per cell
    // would stall this update for the whole row of them.
    for (int k = std::max(thumbLoadCount, 0); k < THUMBS_PER_PAGE && k < thumbPlayerCount; k++)
        thumbShowsFiller[k] = true;
    pageChangeRequest = 0;
}

void testApp::LNclickChangeMovie(int i) {
    printf("%d", i);
    fflush(stdout);
    if (i < 0 || i >= clipCount) return;
    if (selectedLayer < LAYER_VIDEO_1 || selectedLayer > LAYER_VIDEO_4) return;
    int L = selectedLayer;
    int page = currentPage[L - 1];
    if (page < 0 || page >= PAGE_COUNT) return;
    int slot = page * 4 + L - 1;
    LNloadClipIntoSlot(slot, i);   // gives the clip the layer's volume
    pagePlayers[slot][i].setSpeed(speed[L - 1]);
}
