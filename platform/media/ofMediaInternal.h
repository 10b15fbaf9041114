// Shared pieces of the media sources; not part of the interface.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace ofMedia {

// Quietens FFmpeg's own logging once: our sources print one line per failure.
void initFFmpeg();

// Playback clock in seconds (the injected one in tests); callable from any thread.
double clockNow();
bool clockInjected();

// Sound track of one movie, played through the shared audio output. Owned by
// its player and only safe to call from the main thread; the track decodes on
// a thread of its own, and the audio callback mixes it.
class MovieSound {
public:
    // Null when the file has no sound or no audio device is there (then one
    // console line per process says the movies play silently).
    static std::unique_ptr<MovieSound> open(const std::string& path, double duration);
    virtual ~MovieSound() = default;
    // Where playback is and how fast it goes; called on every change of either.
    // Sound only runs while audible is true (playing forward, not paused);
    // without looping it ends at the end of the track.
    virtual void follow(double positionSeconds, double speed, bool audible, bool looping) = 0;
    virtual void setVolume(int volume) = 0;   // 256 full, 0 silent
};

// Tests and benchmarks: every decoded frame converted for display, shown or
// not, as the plain path to compare against.
void setConvertEveryFrame(bool every);

// Tests: the mix goes to pullSound instead of a device (from the next movie
// load on), so what would be heard can be read back.
void useSoundPull();
void pullSound(float* stereo, unsigned long frames);   // 44100 Hz, interleaved

}  // namespace ofMedia
