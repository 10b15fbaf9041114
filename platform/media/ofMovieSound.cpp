// Movie sound: each track decodes on its own thread into a small ring that one
// shared PortAudio stream mixes. Pitch follows the speed (the source is
// resampled as if its rate were rate x speed). Without a device, silence.
//
// Threads: the main thread (through the player) opens tracks, follows the
// playhead and sets the volume; a decoder thread per track fills its ring; the
// audio callback (PortAudio's thread, or the caller of pullSound in tests)
// mixes the rings and never waits: it only tries the locks.
#include "ofMediaInternal.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}
#include <portaudio.h>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace ofMedia {
namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr size_t kRingFrames = kRate / 4;   // a quarter second ahead at most

class Track;

// ALSA prints its probing to stderr; the one line we want is ours.
struct QuietStderr {
    int saved = -1;
    QuietStderr() {
        std::fflush(stderr);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            saved = dup(2);
            dup2(null, 2);
            close(null);
        }
    }
    ~QuietStderr() {
        if (saved >= 0) {
            dup2(saved, 2);
            close(saved);
        }
    }
};

class Output {
public:
    static Output& instance() {
        static Output* output = new Output();   // the stream outlives every player
        return *output;
    }
    bool available() {
        if (pull_) return true;
        std::call_once(once_, [this] { start(); });
        return stream_ != nullptr;
    }
    void usePull() { pull_ = true; }
    void pull(float* out, unsigned long frames) { callback(nullptr, out, frames, nullptr, 0, this); }
    void add(Track* t) {
        std::lock_guard<std::mutex> lock(mutex_);
        tracks_.push_back(t);
    }
    void remove(Track* t) {
        std::lock_guard<std::mutex> lock(mutex_);
        tracks_.erase(std::remove(tracks_.begin(), tracks_.end(), t), tracks_.end());
    }

private:
    void start() {
        bool ok = false;
        {
            QuietStderr quiet;
            if (Pa_Initialize() == paNoError) {
                if (Pa_GetDefaultOutputDevice() != paNoDevice &&
                    Pa_OpenDefaultStream(&stream_, 0, kChannels, paFloat32, kRate, 512, &Output::callback, this) ==
                        paNoError &&
                    Pa_StartStream(stream_) == paNoError) {
                    ok = true;
                } else if (stream_) {
                    Pa_CloseStream(stream_);
                    stream_ = nullptr;
                }
            }
        }
        if (!ok) {
            stream_ = nullptr;
            std::printf("no audio device: movies play silently\n");
            std::fflush(stdout);
        }
    }
    static int callback(const void*, void* out, unsigned long frames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags, void* self);

    // Set once by the first available() (main thread), before any track is
    // added; read-only after.
    std::once_flag once_;
    PaStream* stream_ = nullptr;
    std::atomic<bool> pull_{false};   // tests: set before the first movie loads

    // Main thread adds and removes tracks, the audio callback mixes them.
    std::mutex mutex_;
    std::vector<Track*> tracks_;   // under mutex
};

class Track : public MovieSound {
public:
    Track(std::string path, double duration)
        : path_(std::move(path)), duration_(duration), ring_(kRingFrames * kChannels) {}
    ~Track() override {
        Output::instance().remove(this);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        swr_free(&resampler_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&codec_);
        avformat_close_input(&format_);
    }

    // Main thread.
    void follow(double position, double speed, bool audible, bool looping) override {
        double now = clockNow();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (audible && looping && !looping_) resync_ = true;   // may have stopped at the end
            looping_ = looping;
            double expected = audible_ ? followPos_ + (now - followClock_) * followSpeed_ : followPos_;
            if (audible && (!audible_ || speed != followSpeed_ || std::fabs(expected - position) > 0.1)) resync_ = true;
            if (!audible) clearRing();
            audible_ = audible;
            followPos_ = position;
            followSpeed_ = speed;
            followClock_ = now;
            if (audible && !thread_.joinable() && !failed_) {
                thread_ = std::thread([this] { run(); });
                pthread_setname_np(thread_.native_handle(), "lunarde-sound");
            }
        }
        wake_.notify_all();
    }

    // Main thread.
    void setVolume(int volume) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            gain_.store(std::clamp(volume, 0, 256) / 256.0f);
        }
        wake_.notify_all();
    }

    // Audio thread: adds what the ring holds; never waits for the decoder.
    void mixInto(float* out, unsigned long frames) {
        std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
        if (!lock.owns_lock() || !audible_) return;
        float gain = gain_.load();
        size_t n = std::min<size_t>(frames, filled_);
        for (size_t i = 0; i < n; ++i) {
            for (int c = 0; c < kChannels; ++c) out[i * kChannels + c] += gain * ring_[readAt_ * kChannels + c];
            readAt_ = (readAt_ + 1) % kRingFrames;
        }
        filled_ -= n;
        lock.unlock();
        wake_.notify_one();
    }

private:
    void clearRing() { filled_ = readAt_ = 0; }   // caller holds the mutex

    // ---- decoder thread: everything below, up to the fields

    bool openFile() {
        if (avformat_open_input(&format_, path_.c_str(), nullptr, nullptr) < 0) return false;
        if (avformat_find_stream_info(format_, nullptr) < 0) return false;
        const AVCodec* decoder = nullptr;
        stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        if (stream_ < 0 || !decoder) return false;
        codec_ = avcodec_alloc_context3(decoder);
        if (!codec_ || avcodec_parameters_to_context(codec_, format_->streams[stream_]->codecpar) < 0) return false;
        codec_->thread_count = 1;
        if (avcodec_open2(codec_, decoder, nullptr) < 0) return false;
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        return packet_ && frame_;
    }

    bool configure(double speed) {
        swr_free(&resampler_);
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        int inRate = int(std::lround(codec_->sample_rate * std::clamp(speed, 0.05, 16.0)));
        if (swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_FLT, kRate, &codec_->ch_layout,
                                codec_->sample_fmt, std::max(inRate, 1), 0, nullptr) < 0)
            return false;
        return swr_init(resampler_) >= 0;
    }

    void seekTo(double seconds) {
        av_seek_frame(format_, -1, int64_t(std::max(0.0, seconds) * AV_TIME_BASE), AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(codec_);
        skipUntil_ = seconds;
    }

    // Pushes converted samples, waiting for room; false when told to stop or resync.
    bool push(const float* samples, int frames) {
        std::unique_lock<std::mutex> lock(mutex_);
        int done = 0;
        while (done < frames) {
            wake_.wait(lock, [&] { return quit_ || resync_ || !audible_ || filled_ < kRingFrames; });
            if (quit_ || resync_ || !audible_) return false;
            size_t writeAt = (readAt_ + filled_) % kRingFrames;
            size_t room = std::min<size_t>(kRingFrames - filled_, frames - done);
            for (size_t i = 0; i < room; ++i) {
                for (int c = 0; c < kChannels; ++c)
                    ring_[writeAt * kChannels + c] = samples[(done + i) * kChannels + c];
                writeAt = (writeAt + 1) % kRingFrames;
            }
            filled_ += room;
            done += int(room);
        }
        return true;
    }

    void run() {
        if (!openFile()) {
            std::lock_guard<std::mutex> lock(mutex_);
            failed_ = true;
            return;
        }
        std::vector<float> converted;
        double tb = av_q2d(format_->streams[stream_]->time_base);
        while (true) {
            {
                // A silent track (volume 0, as hovered thumbnails have) decodes nothing.
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return quit_ || (audible_ && gain_.load() > 0); });
                if (quit_) return;
                if (resync_) {
                    resync_ = false;
                    clearRing();
                    double pos = followPos_ + (clockNow() - followClock_) * followSpeed_;
                    double speed = followSpeed_;
                    lock.unlock();
                    seekTo(pos);
                    if (!configure(speed)) return;
                    continue;
                }
            }
            int read = av_read_frame(format_, packet_);
            if (read < 0) {
                std::unique_lock<std::mutex> lock(mutex_);
                if (!looping_) {   // ends with the track; the next change starts it again
                    wake_.wait(lock, [&] { return quit_ || resync_; });
                    continue;
                }
                // Loops with the picture: picks up where the picture will be
                // when the next sample is heard, so the two never drift apart.
                double ahead = double(filled_) / kRate * followSpeed_;
                double pos = followPos_ + (clockNow() - followClock_) * followSpeed_ + ahead;
                if (duration_ > 0) pos = std::fmod(std::max(pos, 0.0), duration_);
                lock.unlock();
                seekTo(pos);
                continue;
            }
            if (packet_->stream_index != stream_ || avcodec_send_packet(codec_, packet_) < 0) {
                av_packet_unref(packet_);
                continue;
            }
            av_packet_unref(packet_);
            while (avcodec_receive_frame(codec_, frame_) == 0) {
                double start = frame_->best_effort_timestamp != AV_NOPTS_VALUE ? frame_->best_effort_timestamp * tb : 0;
                double end = start + double(frame_->nb_samples) / codec_->sample_rate;
                if (end <= skipUntil_ || !resampler_) {
                    av_frame_unref(frame_);
                    continue;
                }
                int room = swr_get_out_samples(resampler_, frame_->nb_samples);
                converted.resize(size_t(std::max(room, 0)) * kChannels);
                uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(converted.data())};
                int got = swr_convert(resampler_, outPlanes, room, const_cast<const uint8_t**>(frame_->extended_data),
                                      frame_->nb_samples);
                av_frame_unref(frame_);
                if (got > 0 && !push(converted.data(), got)) break;
            }
        }
    }

    // Set by the constructor, read-only after.
    std::string path_;
    double duration_;

    // main thread (the player's)
    std::thread thread_;   // started by follow, under the mutex; joined by the destructor

    // shared by the main, decoder and audio threads under mutex (the audio
    // callback only tries the lock, and skips a turn when it is taken)
    std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false, failed_ = false, audible_ = false, resync_ = false, looping_ = true;
    double followPos_ = 0, followSpeed_ = 1, followClock_ = 0;
    std::vector<float> ring_;   // sized by the constructor; its samples under mutex
    size_t readAt_ = 0, filled_ = 0;
    // Written under mutex by setVolume; the decoder and the audio callback read it.
    std::atomic<float> gain_{1.0f};

    // decoder thread only (freed by the destructor once it is joined)
    double skipUntil_ = 0;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    SwrContext* resampler_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int stream_ = -1;

    friend class Output;
};

// Audio thread: mixes every track's ring, or silence while a track is being added or removed.
int Output::callback(const void*, void* out, unsigned long frames, const PaStreamCallbackTimeInfo*,
                     PaStreamCallbackFlags, void* self) {
    auto* output = static_cast<Output*>(self);
    float* samples = static_cast<float*>(out);
    std::fill(samples, samples + frames * kChannels, 0.0f);
    std::unique_lock<std::mutex> lock(output->mutex_, std::try_to_lock);
    if (lock.owns_lock())
        for (Track* t : output->tracks_) t->mixInto(samples, frames);
    return paContinue;
}

}  // namespace

void useSoundPull() { Output::instance().usePull(); }
void pullSound(float* stereo, unsigned long frames) { Output::instance().pull(stereo, frames); }

std::unique_ptr<MovieSound> MovieSound::open(const std::string& path, double duration) {
    if (!Output::instance().available()) return nullptr;
    auto track = std::make_unique<Track>(path, duration);
    Output::instance().add(track.get());
    return track;
}

}  // namespace ofMedia
