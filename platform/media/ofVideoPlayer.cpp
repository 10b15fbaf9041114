#include "ofVideoPlayer.h"

#include "ofInternal.h"
#include "ofMediaInternal.h"
#include "ofTexture.h"
#include "ofUtils.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <pthread.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Picture {
    // RGBA with opaque alpha: GL takes it as a plain copy, RGB it converts on every upload.
    std::vector<unsigned char> rgba;
    int index = -1;       // frame number
    unsigned serial = 0;  // seek generation it was decoded for
};

// When the movie service last ran and how often it runs (clock seconds), so
// that a decoder can tell whether a frame will be shown before the next one
// replaces it.
struct Pace {
    std::atomic<double> last{0}, period{0}, jitter{0};   // jitter: mean deviation from the period
};
Pace& pace() {
    static Pace p;
    return p;
}

std::atomic<bool> convertEveryFrame{false};

enum OpenState { kOpening, kReady, kFailed };

double secondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

namespace ofMedia {
void setConvertEveryFrame(bool every) { convertEveryFrame = every; }
}  // namespace ofMedia

struct ofVideoPlayer::Impl {
    ofVideoPlayer* owner = nullptr;
    std::string path;
    int maxWidth = 0, maxHeight = 0;     // picture bound, 0 for none

    // Written by the decoder thread while opening, before `state` turns ready; read-only after.
    int sourceWidth = 0, sourceHeight = 0;
    int width = 0, height = 0;           // of the picture made from each frame
    std::vector<int64_t> framePts;       // per frame, stream time base, ascending
    std::vector<double> frameTimes;      // per frame, seconds from the start
    std::vector<int> keyBefore;          // per frame, nearest key frame at or before it
    bool intraOnly = true;
    bool hasSound = false;
    AVRational timeBase{1, 1};
    std::atomic<int> state{kOpening};
    std::atomic<bool> quitting{false};   // read by FFmpeg while it blocks in a read

    // main thread
    bool settled = false;                // the open's outcome has been taken over
    Picture front;
    std::vector<unsigned char> rgb;      // front as RGB rows, made when asked for
    bool rgbStale = true;
    ofTexture texture;
    bool textureStale = false;
    bool frameNew = false;
    int volume = 256;
    std::unique_ptr<ofMedia::MovieSound> sound;

    // shared with the decoder thread under mutex
    std::mutex mutex;
    std::condition_variable wake;
    bool quit = false;
    unsigned wakeCount = 0;
    bool opened = false;                     // duration and frame table known
    double duration = 0;                     // seconds; set with `opened`, read-only after
    bool playing = false, paused = false;
    double speed = 1.0;
    int loopState = OF_LOOP_NORMAL;
    double anchorPos = 0, anchorClock = 0;   // playhead (s) at clock time
    double askedFraction = 0;                // position asked for before the open completed
    int bounce = 1;                          // palindrome direction
    unsigned seekSerial = 0;
    Picture ready;
    bool readyFresh = false;
    bool holding = false;   // the decoder holds the due frame decoded, not yet converted
    bool hungry = false;    // and the service has asked for a picture meanwhile

    // decoder thread only
    AVFormatContext* format = nullptr;
    const AVCodec* decoderKind = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPixelFormat scalerFormat = AV_PIX_FMT_NONE;
    int scalerRange = -1;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    int nextIndex = 0;              // frame the demuxer gives next when read on
    int decodedIndex = -1;
    unsigned decodedSerial = 0;
    bool reportedFailure = false;
    std::string failure;            // where the last decode failed, for the console
    double decodeCost = 0, convertCost = 0;   // seconds, running averages
    Picture back;
    std::thread thread;

    ~Impl() { release(); }

    void release() {
        if (thread.joinable()) {
            quitting = true;
            {
                std::lock_guard<std::mutex> lock(mutex);
                quit = true;
            }
            wake.notify_all();
            thread.join();
        }
        sound.reset();
        sws_freeContext(scaler);
        scaler = nullptr;
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    int frameCount() const { return int(framePts.size()); }

    int frameAt(double seconds) const {
        auto it = std::upper_bound(frameTimes.begin(), frameTimes.end(), seconds + 1e-6);
        int i = int(it - frameTimes.begin()) - 1;
        return std::clamp(i, 0, frameCount() - 1);
    }

    bool moving() const { return playing && !paused && speed != 0.0; }

    // Playhead in seconds at the given clock; caller holds the mutex.
    double positionAt(double clock, int* direction = nullptr) const {
        if (direction) *direction = bounce;
        if (!moving() || duration <= 0) return anchorPos;
        double p = anchorPos + (clock - anchorClock) * speed * bounce;
        switch (loopState) {
        case OF_LOOP_NONE:
            return std::clamp(p, 0.0, duration);
        case OF_LOOP_PALINDROME: {
            double q = std::fmod(p, 2 * duration);
            if (q < 0) q += 2 * duration;
            if (q > duration) {
                if (direction) *direction = -bounce;
                return 2 * duration - q;
            }
            return q;
        }
        default: {
            double q = std::fmod(p, duration);
            if (q < 0) q += duration;
            return q;
        }
        }
    }

    // Fixes the playhead before a change of speed or state; caller holds the mutex.
    void reanchor(double clock) {
        int direction = bounce;
        anchorPos = positionAt(clock, &direction);
        bounce = direction;
        anchorClock = clock;
    }

    double audibleSpeed() const { return speed * bounce; }

    void soundFollow() {
        if (!sound) return;
        double pos, sp;
        bool audible, looping;
        {
            std::lock_guard<std::mutex> lock(mutex);
            pos = positionAt(ofMedia::clockNow());
            sp = audibleSpeed();
            audible = moving() && sp > 0;
            looping = loopState == OF_LOOP_NORMAL;
        }
        sound->follow(pos, sp, audible, looping);
    }

    void notify() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++wakeCount;
        }
        wake.notify_one();
    }

    // ---- decoder thread: the open

    static int interrupted(void* self) { return static_cast<Impl*>(self)->quitting.load() ? 1 : 0; }

    // Everything the old blocking load did; `why` says what failed, `length`
    // gets the movie's duration in seconds.
    bool open(std::string& why, double& length) {
        why = "not a movie";
        format = avformat_alloc_context();
        if (!format) return false;
        format->interrupt_callback.callback = &Impl::interrupted;
        format->interrupt_callback.opaque = this;
        if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return false;
        if (!isMovieFormat(format->iformat) || format->probe_score <= AVPROBE_SCORE_MAX / 4) return false;
        why = "unreadable movie";
        if (avformat_find_stream_info(format, nullptr) < 0) return false;
        why = "no video it can decode";
        const AVCodec* decoder = nullptr;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (stream < 0 || !decoder) return false;
        AVStream* st = format->streams[stream];
        if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) return false;
        decoderKind = decoder;
        if (!openCodec()) return false;
        why = "no picture size";
        sourceWidth = st->codecpar->width;
        sourceHeight = st->codecpar->height;
        if (sourceWidth <= 0 || sourceHeight <= 0) return false;
        // Each side on its own: pictures are drawn stretched into their boxes.
        width = maxWidth > 0 ? std::min(sourceWidth, maxWidth) : sourceWidth;
        height = maxHeight > 0 ? std::min(sourceHeight, maxHeight) : sourceHeight;
        timeBase = st->time_base;
        const AVCodecDescriptor* descriptor = avcodec_descriptor_get(st->codecpar->codec_id);
        intraOnly = descriptor && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY);

        // Frame table from the container's index, or from one pass over the packets.
        struct Entry { int64_t pts; bool key; };
        std::vector<Entry> entries;
        int indexed = avformat_index_get_entries_count(st);
        for (int i = 0; i < indexed; ++i) {
            const AVIndexEntry* e = avformat_index_get_entry(st, i);
            if (e->flags & AVINDEX_DISCARD_FRAME) continue;
            entries.push_back({e->timestamp, (e->flags & AVINDEX_KEYFRAME) != 0});
        }
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        why = "out of memory";
        if (!packet || !frame) return false;
        if (entries.empty()) {
            while (!quitting && av_read_frame(format, packet) >= 0) {
                if (packet->stream_index == stream) {
                    int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
                    if (ts != AV_NOPTS_VALUE) entries.push_back({ts, (packet->flags & AV_PKT_FLAG_KEY) != 0});
                }
                av_packet_unref(packet);
            }
        }
        why = "no video frames";
        if (quitting || entries.empty()) return false;
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.pts < b.pts; });
        entries.erase(std::unique(entries.begin(), entries.end(),
                                  [](const Entry& a, const Entry& b) { return a.pts == b.pts; }),
                      entries.end());
        entries.front().key = true;
        double tb = av_q2d(timeBase);
        int lastKey = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].key || intraOnly) lastKey = int(i);
            framePts.push_back(entries[i].pts);
            frameTimes.push_back((entries[i].pts - entries.front().pts) * tb);
            keyBefore.push_back(lastKey);
        }
        double step = frameTimes.size() > 1 ? frameTimes.back() / double(frameTimes.size() - 1)
                                            : (st->avg_frame_rate.num > 0 ? 1.0 / av_q2d(st->avg_frame_rate) : 1.0 / 25);
        length = frameTimes.back() + step;
        if (st->duration != AV_NOPTS_VALUE && st->duration > 0) {
            double d = st->duration * tb;
            if (d > frameTimes.back() && d < length + 1.0) length = d;
        }

        // The first frame, so that a still thumbnail shows it.
        why = "its first frame does not decode";
        nextIndex = frameCount();   // forces the first seek
        if (!decode(0) || !convert(back)) return false;
        av_frame_unref(frame);
        hasSound = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
        return true;
    }

    // Opens the movie, then decodes while it is open.
    void work() {
        std::string why;
        double length = 0;
        if (!open(why, length)) {
            if (!quitting) {
                std::printf("movie %s not loaded: %s\n", path.c_str(), why.c_str());
                std::fflush(stdout);
            }
            state = kFailed;
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Playback starts now, from where it was asked to be.
            duration = length;
            opened = true;
            anchorPos = std::clamp(askedFraction, 0.0, 1.0) * duration;
            anchorClock = ofMedia::clockNow();
            bounce = 1;
            back.index = 0;
            back.serial = seekSerial;
            std::swap(back, ready);
            readyFresh = true;
            decodedIndex = 0;
            decodedSerial = seekSerial;
            state = kReady;
        }
        run();
    }

    // ---- decoder thread: frames

    bool convert(Picture& into) {
        AVPixelFormat source = AVPixelFormat(frame->format);
        int fullRange = 0;
        switch (source) {   // the JPEG formats are the plain ones at full range
        case AV_PIX_FMT_YUVJ420P: source = AV_PIX_FMT_YUV420P; fullRange = 1; break;
        case AV_PIX_FMT_YUVJ422P: source = AV_PIX_FMT_YUV422P; fullRange = 1; break;
        case AV_PIX_FMT_YUVJ444P: source = AV_PIX_FMT_YUV444P; fullRange = 1; break;
        case AV_PIX_FMT_YUVJ440P: source = AV_PIX_FMT_YUV440P; fullRange = 1; break;
        default: fullRange = frame->color_range == AVCOL_RANGE_JPEG; break;
        }
        if (frame->width != sourceWidth || frame->height != sourceHeight) return false;
        if (!scaler || source != scalerFormat || fullRange != scalerRange) {
            sws_freeContext(scaler);
            scaler = sws_getContext(sourceWidth, sourceHeight, source, width, height, AV_PIX_FMT_RGBA, SWS_BILINEAR,
                                    nullptr, nullptr, nullptr);
            if (!scaler) return false;
            const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
            sws_setColorspaceDetails(scaler, coefficients, fullRange, coefficients, 1, 0, 1 << 16, 1 << 16);
            scalerFormat = source;
            scalerRange = fullRange;
        }
        into.rgba.resize(size_t(width) * height * 4);
        uint8_t* planes[4] = {into.rgba.data(), nullptr, nullptr, nullptr};
        int strides[4] = {width * 4, 0, 0, 0};
        if (sws_scale(scaler, frame->data, frame->linesize, 0, sourceHeight, planes, strides) != height) return false;
        // Drawn as opaque, like the RGB it stands for.
        const AVPixFmtDescriptor* described = av_pix_fmt_desc_get(source);
        if (described && (described->flags & AV_PIX_FMT_FLAG_ALPHA))
            for (size_t i = 3; i < into.rgba.size(); i += 4) into.rgba[i] = 255;
        return true;
    }

    int indexOfPts(int64_t pts) const {
        auto it = std::lower_bound(framePts.begin(), framePts.end(), pts);
        if (it == framePts.end()) return frameCount() - 1;
        int i = int(it - framePts.begin());
        // nearest of the two neighbours
        if (i > 0 && pts - framePts[i - 1] < framePts[i] - pts) --i;
        return i;
    }

    bool openCodec() {
        codec = avcodec_alloc_context3(decoderKind);
        if (!codec || avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) < 0) return false;
        codec->thread_count = 1;   // many players at once: one core each at most
        return avcodec_open2(codec, decoderKind, nullptr) >= 0;
    }

    // Decodes frame `target`, leaving it in `frame`; false when the stream
    // fails, with `failure` saying where.
    bool decode(int target) {
        auto fail = [&](const char* step, int code) {
            failure = step;
            if (code < 0) {
                char text[AV_ERROR_MAX_STRING_SIZE] = {};
                av_strerror(code, text, sizeof text);
                failure += std::string(": ") + text;
            }
            return false;
        };
        if (!codec) {   // let go of while the picture stood still
            if (!openCodec()) return fail("the decoder does not open again", 0);
            nextIndex = frameCount();
        }
        int key = keyBefore[target], retries = 0;
        bool sought = false;
        auto seek = [&] {
            // Back at the start after an overshoot: by byte where the container can.
            bool atStart = key == 0 && retries > 0 && av_seek_frame(format, stream, 0, AVSEEK_FLAG_BYTE) >= 0;
            int result = atStart ? 0 : av_seek_frame(format, stream, framePts[key], AVSEEK_FLAG_BACKWARD);
            if (result < 0) return fail("seek", result);
            avcodec_flush_buffers(codec);
            nextIndex = key;
            sought = true;
            return true;
        };
        // A seek by timestamp (containers without an index) can land past the
        // target, even past the end: from the key frame before, once more.
        auto overshot = [&] {
            if (!sought || retries >= 8 || (key == 0 && retries > 0)) return false;
            key = key > 0 ? keyBefore[key - 1] : 0;
            ++retries;
            return true;
        };
        if (target < nextIndex || key > nextIndex || (intraOnly && target != nextIndex))
            if (!seek()) return false;
        bool drained = false;
        int readResult = 0;
        for (int guard = 0; guard < 4096; ++guard) {
            int got = avcodec_receive_frame(codec, frame);
            if (got == 0) {
                int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
                int index = pts == AV_NOPTS_VALUE ? nextIndex : indexOfPts(pts);
                nextIndex = index + 1;
                if (index > target && overshot()) {
                    av_frame_unref(frame);
                    if (!seek()) return false;
                    drained = false;
                    continue;
                }
                sought = false;
                if (index >= target) return true;
                av_frame_unref(frame);
                continue;
            }
            if ((got == AVERROR_EOF || drained) && overshot()) {
                if (!seek()) return false;
                drained = false;
                continue;
            }
            if (got == AVERROR_EOF || drained) {
                if (readResult == 0) return fail("the decoder had ended before", got);
                return fail(readResult == AVERROR_EOF ? "the stream ends before the frame" : "read", readResult);
            }
            if (got != AVERROR(EAGAIN)) return fail("decode", got);
            int read = av_read_frame(format, packet);
            if (read < 0) {
                readResult = read;
                avcodec_send_packet(codec, nullptr);   // drain what the decoder holds
                drained = true;
                continue;
            }
            if (packet->stream_index == stream) {
                int sent = avcodec_send_packet(codec, packet);
                if (sent < 0 && sent != AVERROR(EAGAIN)) {
                    av_packet_unref(packet);
                    return fail("packet refused", sent);
                }
            }
            av_packet_unref(packet);
        }
        return fail("no frame after 4096 steps", 0);
    }

    // True when the held frame need not be converted: playback moves on at its
    // own pace, and the next frame will be decoded and converted before the
    // movie service next takes a picture, so this one would never be shown.
    // Caller holds the mutex.
    bool supersededBeforeShown(double clock, double pos, int due, int direction) const {
        if (convertEveryFrame || hungry || !moving() || ofMedia::clockInjected()) return false;
        double effective = speed * direction;
        if (loopState == OF_LOOP_NONE && ((effective > 0 && pos >= duration) || (effective < 0 && pos <= 0)))
            return false;
        double period = pace().period, last = pace().last;
        if (period <= 0 || last <= 0 || period > 1.0) return false;
        double boundary = effective > 0 ? (due + 1 < frameCount() ? frameTimes[due + 1] : duration) : frameTimes[due];
        double nextDue = clock + std::fabs(boundary - pos) / std::fabs(effective);
        double nextTake = last + period;
        while (nextTake < clock) nextTake += period;
        double margin = 0.001 + 2 * pace().jitter;
        return nextDue + decodeCost + convertCost + margin < nextTake;
    }

    static void average(double& into, double sample) { into = into > 0 ? 0.8 * into + 0.2 * sample : sample; }

    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        unsigned seenWake = wakeCount;
        while (!quit) {
            double clock = ofMedia::clockNow();
            int direction = 1;
            double pos = positionAt(clock, &direction);
            int due = frameAt(pos);
            if (due != decodedIndex || seekSerial != decodedSerial) {
                unsigned serial = seekSerial;
                holding = false;
                lock.unlock();
                auto t0 = std::chrono::steady_clock::now();
                bool ok = decode(due);
                average(decodeCost, secondsSince(t0));
                lock.lock();
                decodedIndex = due;
                decodedSerial = serial;
                if (ok) {
                    holding = true;
                } else if (!quitting) {   // a read cut short by the close is no fault of the movie
                    // Re-opened at the next seek; the shown frame stays.
                    nextIndex = frameCount();
                    if (!reportedFailure) {
                        reportedFailure = true;
                        std::printf("movie %s fails at frame %d (%s); keeping its last good frame\n", path.c_str(),
                                    due, failure.c_str());
                        std::fflush(stdout);
                    }
                }
                continue;
            }
            if (holding && !supersededBeforeShown(clock, pos, due, direction)) {
                unsigned serial = decodedSerial;
                lock.unlock();
                auto t0 = std::chrono::steady_clock::now();
                bool ok = convert(back);
                av_frame_unref(frame);
                average(convertCost, secondsSince(t0));
                lock.lock();
                holding = false;
                hungry = false;
                if (ok) {
                    back.index = due;
                    back.serial = serial;
                    std::swap(back, ready);
                    readyFresh = true;
                }
                continue;
            }
            auto woken = [&] { return quit || wakeCount != seenWake; };
            double effective = speed * direction;
            bool atEnd = loopState == OF_LOOP_NONE &&
                         ((effective > 0 && pos >= duration) || (effective < 0 && pos <= 0));
            if (moving() && !atEnd && !ofMedia::clockInjected()) {
                // Sleep until the next frame is due.
                double boundary = effective > 0 ? (due + 1 < frameCount() ? frameTimes[due + 1] : duration)
                                                : frameTimes[due];
                double wait = std::fabs(boundary - pos) / std::fabs(effective);
                wait = std::clamp(wait, 0.0005, 0.25) + 0.0002;
                wake.wait_for(lock, std::chrono::duration<double>(wait), woken);
            } else {
                if (!moving() && !holding && codec) {
                    // A picture that stands still a while needs no decoder: its
                    // frames (a 4K one is 12 MB) go until the playhead moves again.
                    if (!wake.wait_for(lock, std::chrono::seconds(2), woken)) {
                        lock.unlock();
                        avcodec_free_context(&codec);
                        ofReleaseFreeMemory();   // else the heap keeps the freed frames for itself
                        lock.lock();
                    }
                    seenWake = wakeCount;
                    continue;
                }
                wake.wait(lock, woken);
            }
            seenWake = wakeCount;
        }
    }

    // ---- main thread

    // Takes over the outcome of the open once it is known.
    void settle() {
        if (settled) return;
        int now = state.load();
        if (now == kOpening) return;
        settled = true;
        if (now == kFailed) {
            release();
            return;
        }
        owner->width = float(width);
        owner->height = float(height);
        textureStale = true;
        if (hasSound) {
            sound = ofMedia::MovieSound::open(path, duration);
            if (sound) sound->setVolume(volume);
            soundFollow();
        }
    }

    bool isReady() const { return settled && state.load() == kReady; }

    // Takes the newest converted frame, if any; true when it took one.
    bool take() {
        bool ask = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!readyFresh) {
                // A frame waits unconverted, its successor due too late: convert it now.
                if (holding && !hungry) {
                    hungry = true;
                    ask = true;
                    ++wakeCount;
                }
            } else {
                readyFresh = false;
                if (ready.serial != seekSerial) return false;   // decoded before a seek
                std::swap(ready, front);
                textureStale = true;
                rgbStale = true;
                return true;
            }
        }
        if (ask) wake.notify_one();
        return false;
    }

    unsigned char* pixels() {
        if (front.rgba.empty()) return nullptr;
        if (rgbStale) {
            size_t count = size_t(width) * height;
            rgb.resize(count * 3);
            const unsigned char* from = front.rgba.data();
            unsigned char* to = rgb.data();
            for (size_t i = 0; i < count; ++i, from += 4, to += 3) {
                to[0] = from[0];
                to[1] = from[1];
                to[2] = from[2];
            }
            rgbStale = false;
        }
        return rgb.data();
    }

    void upload() {
        if (!textureStale || !ofInternal::hasContext() || front.rgba.empty()) return;
        texture.loadData(front.rgba.data(), width, height, GL_RGBA);
        textureStale = false;
    }

    // Demuxers that take any file, or read pictures and text, are not movie formats.
    static bool isMovieFormat(const AVInputFormat* input) {
        const char* name = input->name;
        if (std::strstr(name, "_pipe") || std::strstr(name, "image2")) return false;
        static const char* const notMovies[] = {"tty", "lavfi", "bin", "xbin", "adf", "idf", "concat", "ffmetadata",
                                                "webvtt", "srt", "ass", "subviewer", "microdvd", "mpl2", "jacosub"};
        for (const char* n : notMovies)
            if (std::strcmp(name, n) == 0) return false;
        return true;
    }
};

namespace {

// Players with a movie; touched on the main thread only. Never destroyed, so
// players that outlive static destruction can still unregister.
std::vector<ofVideoPlayer::Impl*>& loadedPlayers() {
    static auto* players = new std::vector<ofVideoPlayer::Impl*>();
    return *players;
}

void unregister(ofVideoPlayer::Impl* impl) {
    auto& players = loadedPlayers();
    players.erase(std::remove(players.begin(), players.end(), impl), players.end());
}

bool refuse(const std::string& path, const char* why) {
    std::printf("movie %s not loaded: %s\n", path.c_str(), why);
    std::fflush(stdout);
    return false;
}

}  // namespace

ofVideoPlayer::ofVideoPlayer() = default;

ofVideoPlayer::~ofVideoPlayer() { closeMovie(); }

ofVideoPlayer::Impl* ofVideoPlayer::live() const {
    if (!impl_) return nullptr;
    impl_->settle();
    return impl_->state.load() == kFailed && impl_->settled ? nullptr : impl_.get();
}

ofVideoPlayer::Impl* ofVideoPlayer::shown() const {
    Impl* m = live();
    return m && m->isReady() ? m : nullptr;
}

void ofVideoPlayer::setMaxPictureSize(int w, int h) {
    maxWidth_ = std::max(w, 0);
    maxHeight_ = std::max(h, 0);
}

bool ofVideoPlayer::loadMovie(const std::string& name) {
    closeMovie();
    ofMedia::initFFmpeg();
    std::string path = ofToDataPath(name);
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return refuse(path, "no such file");
    if (!S_ISREG(info.st_mode)) return refuse(path, "not a file");
    if (info.st_size == 0) return refuse(path, "empty file");

    impl_ = std::make_unique<Impl>();
    impl_->owner = this;
    impl_->path = path;
    impl_->maxWidth = maxWidth_;
    impl_->maxHeight = maxHeight_;
    Impl* raw = impl_.get();
    impl_->thread = std::thread([raw] { raw->work(); });
    pthread_setname_np(impl_->thread.native_handle(), "lunarde-movie");   // for top -H and the benchmark
    loadedPlayers().push_back(raw);
    return true;
}

void ofVideoPlayer::closeMovie() {
    if (!impl_) return;
    unregister(impl_.get());
    impl_.reset();
    width = height = 0;
}

bool ofVideoPlayer::isLoaded() const { return live() != nullptr; }

bool ofVideoPlayer::isReady() const { return shown() != nullptr; }

void ofVideoPlayer::play() {
    Impl* m = live();
    if (!m) return;
    {
        std::lock_guard<std::mutex> lock(m->mutex);
        double clock = ofMedia::clockNow();
        if (!m->playing || m->paused) {   // resumes where it is
            m->reanchor(clock);
            m->playing = true;
            m->paused = false;
        }
        ++m->wakeCount;
    }
    m->wake.notify_one();
    m->soundFollow();
}

void ofVideoPlayer::stop() {
    Impl* m = live();
    if (!m) return;
    {
        std::lock_guard<std::mutex> lock(m->mutex);
        m->reanchor(ofMedia::clockNow());
        m->playing = false;
    }
    m->notify();
    m->soundFollow();
}

void ofVideoPlayer::setPaused(bool paused) {
    Impl* m = live();
    if (!m) return;
    {
        std::lock_guard<std::mutex> lock(m->mutex);
        if (m->paused == paused) return;
        m->reanchor(ofMedia::clockNow());
        m->paused = paused;
    }
    m->notify();
    m->soundFollow();
}

bool ofVideoPlayer::isPaused() const {
    Impl* m = live();
    if (!m) return false;
    std::lock_guard<std::mutex> lock(m->mutex);
    return m->paused;
}

void ofVideoPlayer::setPosition(float fraction) {
    Impl* m = live();
    if (!m) return;
    {
        std::lock_guard<std::mutex> lock(m->mutex);
        double f = std::isfinite(fraction) ? std::clamp(double(fraction), 0.0, 1.0) : 0.0;
        if (m->opened) m->anchorPos = f * m->duration;
        else m->askedFraction = f;   // taken when the open completes
        m->anchorClock = ofMedia::clockNow();
        if (m->loopState == OF_LOOP_PALINDROME) m->bounce = 1;
        ++m->seekSerial;
        ++m->wakeCount;
    }
    m->wake.notify_one();
    m->soundFollow();
}

float ofVideoPlayer::getPosition() const {
    Impl* m = live();
    if (!m) return 0;
    std::lock_guard<std::mutex> lock(m->mutex);
    if (!m->opened) return float(m->askedFraction);
    if (m->duration <= 0) return 0;
    return float(m->positionAt(ofMedia::clockNow()) / m->duration);
}

float ofVideoPlayer::getDuration() const {
    Impl* m = shown();
    return m ? float(m->duration) : 0.0f;
}

void ofVideoPlayer::setSpeed(float speed) {
    Impl* m = live();
    if (!m) return;
    {
        std::lock_guard<std::mutex> lock(m->mutex);
        double s = std::isfinite(speed) ? speed : 0.0;
        if (s == m->speed) return;
        m->reanchor(ofMedia::clockNow());
        m->speed = s;
    }
    m->notify();
    m->soundFollow();
}

float ofVideoPlayer::getSpeed() const {
    Impl* m = live();
    if (!m) return 0;
    std::lock_guard<std::mutex> lock(m->mutex);
    return float(m->speed);
}

void ofVideoPlayer::setVolume(int volume) {
    Impl* m = live();
    if (!m) return;
    m->volume = std::clamp(volume, 0, 256);
    if (m->sound) m->sound->setVolume(m->volume);
}

int ofVideoPlayer::getVolume() const {
    Impl* m = live();
    return m ? m->volume : 0;
}

void ofVideoPlayer::setLoopState(int state) {
    Impl* m = live();
    if (!m) return;
    if (state != OF_LOOP_NONE && state != OF_LOOP_PALINDROME) state = OF_LOOP_NORMAL;
    {
        std::lock_guard<std::mutex> lock(m->mutex);
        m->reanchor(ofMedia::clockNow());
        m->loopState = state;
    }
    m->notify();
    m->soundFollow();
}

unsigned char* ofVideoPlayer::getPixels() {
    Impl* m = shown();
    if (!m) return nullptr;
    m->take();
    return m->pixels();
}

int ofVideoPlayer::getWidth() const {
    Impl* m = shown();
    return m ? m->width : 0;
}

int ofVideoPlayer::getHeight() const {
    Impl* m = shown();
    return m ? m->height : 0;
}

bool ofVideoPlayer::isFrameNew() const {
    Impl* m = live();
    return m && m->frameNew;
}

int ofVideoPlayer::getCurrentFrame() const {
    Impl* m = live();
    return m ? m->front.index : -1;
}

int ofVideoPlayer::getTotalNumFrames() const {
    Impl* m = shown();
    return m ? m->frameCount() : 0;
}

unsigned long ofVideoPlayer::getTextureStamp() const {
    Impl* m = shown();
    return m ? m->texture.getContentStamp() : 0;
}

void ofVideoPlayer::update() {
    Impl* m = shown();
    if (!m) return;
    m->frameNew = m->take();
    m->upload();
}

void ofVideoPlayer::draw(float x, float y, float w, float h) {
    Impl* m = shown();
    if (!m) return;   // nothing until the movie is open
    m->take();
    m->upload();
    m->texture.draw(x, y, w, h);
}

void ofVideoPlayer::draw(float x, float y) { draw(x, y, float(getWidth()), float(getHeight())); }

void ofMovieServiceTask() {
    double now = ofMedia::clockNow();
    Pace& p = pace();
    double last = p.last;
    if (last > 0 && now > last) {
        double interval = now - last, period = p.period;
        p.jitter = period > 0 ? 0.9 * p.jitter + 0.1 * std::fabs(interval - period) : 0.0;
        p.period = period > 0 ? 0.8 * period + 0.2 * interval : interval;
    }
    p.last = now;
    bool injected = ofMedia::clockInjected();
    for (ofVideoPlayer::Impl* impl : loadedPlayers()) {
        impl->settle();
        if (!impl->isReady()) continue;
        // An injected clock does not wake the decoders by itself.
        if (injected) impl->notify();
        impl->frameNew = impl->take();
        impl->upload();
    }
}

bool ofMoviesOpening() {
    bool opening = false;
    for (ofVideoPlayer::Impl* impl : loadedPlayers()) {
        impl->settle();
        opening = opening || !impl->settled;
    }
    return opening;
}
