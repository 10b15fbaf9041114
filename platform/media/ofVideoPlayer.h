// Movie playback on FFmpeg. Opening and decoding run on the player's own
// thread; the main thread only uploads a frame that has arrived. Each frame is
// converted for display only when the next draw will show it. Every method,
// and ofMovieServiceTask and ofMoviesOpening below, is only safe to call from
// the main thread (the one with the GL context); ofVideoSetClock from any.
#pragma once
#include <functional>
#include <memory>
#include <string>

enum { OF_LOOP_NONE = 0x01, OF_LOOP_PALINDROME = 0x02, OF_LOOP_NORMAL = 0x03 };

class ofVideoPlayer {
public:
    ofVideoPlayer();    // cheap: no thread, no buffers until loadMovie
    ~ofVideoPlayer();
    ofVideoPlayer(const ofVideoPlayer&) = delete;
    ofVideoPlayer& operator=(const ofVideoPlayer&) = delete;

    // Each side of the picture made from every frame at most w x h (0: no
    // bound), for players drawn small; taken by the next loadMovie.
    void setMaxPictureSize(int w, int h);
    // Path resolved with ofToDataPath. Starts opening the movie on the player's
    // own thread and returns at once, so the frame loop never waits for it:
    // false (one console line) for a path that is no file; a file that turns out
    // not to be a playable movie gets its console line later and the player
    // then unloads itself. Until the movie is ready the player draws nothing
    // and reports no size, duration or pixels; play, stop, pause, speed,
    // volume, loop state and position set meanwhile take effect when it is.
    bool loadMovie(const std::string& path);
    void closeMovie();
    bool isLoaded() const;   // a movie is open or opening
    bool isReady() const;    // open, its frame table known and its first frame decoded
    void play();                 // starts or resumes, never restarts
    void stop();
    void setPaused(bool paused);
    bool isPaused() const;
    void setPosition(float fraction);   // exact: that frame shows at the next draw
    float getPosition() const;
    float getDuration() const;   // seconds
    void setSpeed(float speed);  // negative plays backwards
    float getSpeed() const;
    void setVolume(int volume);  // 256 full, 0 silent
    int getVolume() const;       // the volume set, 0..256; 0 without a movie
    void setLoopState(int state);   // OF_LOOP_NORMAL until set
    unsigned char* getPixels();  // RGB rows top-down of the shown frame; null without a movie
    int getWidth() const;    // of the picture: the movie's, or less under a maximum picture size
    int getHeight() const;
    bool isFrameNew() const;
    int getCurrentFrame() const;     // number of the shown frame, -1 without a movie
    int getTotalNumFrames() const;
    // Changes whenever the picture that draw() shows changes (see ofTexture::getContentStamp).
    unsigned long getTextureStamp() const;
    // Takes the newest decoded frame into the texture; the movie service calls it.
    void update();
    void draw(float x, float y, float w, float h);
    void draw(float x, float y);

    float width = 0, height = 0;

    struct Impl;
private:
    Impl* live() const;    // the movie, once its failure (if any) is taken over: null then
    Impl* shown() const;   // the movie once it is ready
    std::unique_ptr<Impl> impl_;
    int maxWidth_ = 0, maxHeight_ = 0;
};

// Services every open movie once a frame, so new frames reach the players' textures.
void ofMovieServiceTask();
// True while any player's movie is still opening (tests wait on it).
bool ofMoviesOpening();
// Tests drive playback time (seconds); nullptr restores the wall clock. The
// decoder threads call it too, so it must be safe to call from any thread.
// With an injected clock the movie service wakes the decoders each call.
void ofVideoSetClock(std::function<double()> clock);
