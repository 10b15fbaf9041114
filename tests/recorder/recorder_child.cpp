// Records into a given data folder, then ends badly:
//   recorder_child DATA kill N          N frames written, then SIGKILL
//   recorder_child DATA limit BYTES N   file size limited to BYTES (0: none, for a
//                                       small file system), up to N frames
// Frames are 160 x 120, red over blue, 1/60 s each.
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "VideoSaver.h"
#include "ofUtils.h"

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    ofSetDataPathRoot(argv[1]);
    std::string mode = argv[2];
    const int w = 160, h = 120;
    std::vector<unsigned char> frame(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &frame[(size_t(y) * w + x) * 3];
            p[0] = y < h / 2 ? 255 : 0;
            p[1] = 0;
            p[2] = y < h / 2 ? 0 : 255;
        }

    if (mode == "kill") {
        int n = std::atoi(argv[3]);
        VideoSaver saver;
        saver.setup(w, h, "LNrec killed.mov");
        if (!saver.ready) return 3;
        // Paced like the mixer, so that none is dropped.
        for (int i = 0; i < n; ++i) {
            saver.addFrame(frame.data(), 1.0f / 60.0f);
            saver.waitForQueue();
        }
        std::printf("written %d\n", saver.framesWritten());
        std::fflush(stdout);
        std::raise(SIGKILL);
        return 4;
    }
    if (mode == "limit" && argc >= 5) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{};
        lim.rlim_cur = lim.rlim_max = rlim_t(std::atol(argv[3]));
        if (lim.rlim_cur > 0 && setrlimit(RLIMIT_FSIZE, &lim) != 0) return 5;
        int n = std::atoi(argv[4]);
        // Noise compresses badly, so the limit is reached within a few frames.
        std::mt19937 rng(7);
        VideoSaver saver;
        saver.setup(w, h, "LNrec full.mov");
        if (!saver.ready) return 3;
        int added = 0;
        for (; added < n && saver.ready; ++added) {
            for (size_t i = 0; i < frame.size(); ++i) frame[i] = (unsigned char)(rng() & 0xFF);
            saver.addFrame(frame.data(), 1.0f / 60.0f);
            saver.waitForQueue();
        }
        std::printf("stopped %d after %d, written %d\n", saver.ready ? 0 : 1, added,
                    saver.framesWritten());
        // The program goes on: a later finish does nothing more.
        saver.finishMovie();
        return saver.ready ? 6 : 0;
    }
    return 2;
}
