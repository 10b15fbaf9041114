// Movie playback on FFmpeg. Decoding runs on the layer's own threads; the
// main thread only uploads a frame that has arrived.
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

    // Path resolved with ofToDataPath. Returns once the first frame is ready;
    // false (one console line) for anything that is not a playable movie.
    bool loadMovie(const std::string& path);
    void closeMovie();
    bool isLoaded() const;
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
    int getWidth() const;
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
    std::unique_ptr<Impl> impl_;
};

// Services every open movie once a frame, so new frames reach the players' textures.
void ofMovieServiceTask();
// Tests drive playback time (seconds); nullptr restores the wall clock. The
// decoder threads call it too, so it must be safe to call from any thread.
// With an injected clock the movie service wakes the decoders each call.
void ofVideoSetClock(std::function<double()> clock);
