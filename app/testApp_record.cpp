// Recording the output area to movie files, and BMP snapshots of it.
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "testApp.h"

namespace {

std::string snapshotName(int count) {
    char name[32];
    std::snprintf(name, sizeof name, "snapshot_%03d.bmp", count);
    return name;
}

bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

void testApp::LNrecordingPrepare() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::snprintf(dateStamp, sizeof dateStamp, " %d-%02d-%02d %02d.%02d.%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    recording = false;
    // The recorder holds one movie; a running one is completed, not lost.
    recorder.finishMovie();

    std::string name = std::string("LNrec") + dateStamp + ".mov";
    recorder.setup(outWidth, outHeight, name);
    if (!recorder.ready) {
        std::printf("recording not started: no movie could be opened in _videos/_Recordings/\n");
        std::fflush(stdout);
        return;
    }
    // A second start within the same second got a suffix; the stamp names the real file.
    std::string file = recorder.fileName.substr(recorder.fileName.rfind('/') + 1);
    if (file.size() > 9 && file.compare(0, 5, "LNrec") == 0)
        std::snprintf(dateStamp, sizeof dateStamp, "%s", file.substr(5, file.size() - 9).c_str());
    recording = true;
}

void testApp::LNsnapshotStep() {
    if (!snapshotRequest) return;
    snapshotRequest = false;
    snapshotImage.grabScreen(faceWidth, 0, outWidth, outHeight);
    // Snapshots of earlier runs stay: numbering goes on after the files that exist.
    std::string name = snapshotName(snapshotCount);
    while (fileExists(ofToDataPath(name))) name = snapshotName(++snapshotCount);
    if (snapshotImage.saveImage(name)) {
        ++snapshotCount;
    } else {
        std::printf("snapshot %s could not be written\n", ofToDataPath(name).c_str());
        std::fflush(stdout);
    }
}

void testApp::LNrecordingStep() {
    if (!recording) return;
    if (!recorder.ready) {
        // Setup failed or a write failed: nothing is being recorded.
        recording = false;
        return;
    }
    if (outWidth != recorder.frameWidth || outHeight != recorder.frameHeight) {
        // A movie has one size; the output changed under it.
        std::printf("recording stopped: the output size changed\n");
        std::fflush(stdout);
        LNrecordingFinish();
        return;
    }
    // Each frame lasts from its read to the next one, on the frame clock; the
    // read completes meanwhile and is collected a frame later.
    recorder.captureFrame(faceWidth, 0, ofGetClockSeconds());
    if (!recorder.ready) recording = false;
}

void testApp::LNrecordingFinish() {
    recorder.finishMovie();
    recording = false;
}
