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
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

// ------------------------------------------------------------------ shared

namespace ofMedia {

void initFFmpeg() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Bad clips are reported by us in one line; FFmpeg's own chatter would bury it.
        if (av_log_get_level() == AV_LOG_INFO) av_log_set_level(AV_LOG_QUIET);
    });
}

namespace {
// Never destroyed: decoder threads may still read the clock during exit.
struct ClockSlot {
    std::mutex mutex;
    std::shared_ptr<std::function<double()>> injected;
};
ClockSlot& clockSlot() {
    static auto* slot = new ClockSlot();
    return *slot;
}
}  // namespace

double clockNow() {
    std::shared_ptr<std::function<double()>> clock;
    {
        std::lock_guard<std::mutex> lock(clockSlot().mutex);
        clock = clockSlot().injected;
    }
    if (clock) return (*clock)();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool clockInjected() {
    std::lock_guard<std::mutex> lock(clockSlot().mutex);
    return bool(clockSlot().injected);
}

}  // namespace ofMedia

void ofVideoSetClock(std::function<double()> clock) {
    auto slot = clock ? std::make_shared<std::function<double()>>(std::move(clock)) : nullptr;
    std::lock_guard<std::mutex> lock(ofMedia::clockSlot().mutex);
    ofMedia::clockSlot().injected = std::move(slot);
}

// ------------------------------------------------------------------ player

namespace {

struct Picture {
    // RGBA with opaque alpha: GL takes it as a plain copy, RGB it converts on every upload.
    std::vector<unsigned char> rgba;
    int index = -1;       // frame number
    unsigned serial = 0;  // seek generation it was decoded for
};

}  // namespace

struct ofVideoPlayer::Impl {
    std::string path;
    int width = 0, height = 0;
    double duration = 0;                 // seconds
    std::vector<int64_t> framePts;       // per frame, stream time base, ascending
    std::vector<double> frameTimes;      // per frame, seconds from the start
    std::vector<int> keyBefore;          // per frame, nearest key frame at or before it
    bool intraOnly = true;
    AVRational timeBase{1, 1};

    // main thread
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
    bool playing = false, paused = false;
    double speed = 1.0;
    int loopState = OF_LOOP_NORMAL;
    double anchorPos = 0, anchorClock = 0;   // playhead (s) at clock time
    int bounce = 1;                          // palindrome direction
    unsigned seekSerial = 0;
    Picture ready;
    bool readyFresh = false;

    // decoder thread only (after the load)
    AVFormatContext* format = nullptr;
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
    Picture back;
    std::thread thread;

    ~Impl() { release(); }

    void release() {
        if (thread.joinable()) {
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

    // ---- decoding (the load, then the decoder thread)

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
        if (frame->width != width || frame->height != height) return false;
        if (!scaler || source != scalerFormat || fullRange != scalerRange) {
            sws_freeContext(scaler);
            scaler = sws_getContext(width, height, source, width, height, AV_PIX_FMT_RGBA, SWS_BILINEAR,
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
        if (sws_scale(scaler, frame->data, frame->linesize, 0, height, planes, strides) != height) return false;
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

    // Decodes frame `target` into `into`; false when the stream fails.
    bool decode(int target, Picture& into) {
        if (target < nextIndex || keyBefore[target] > nextIndex || (intraOnly && target != nextIndex)) {
            int key = keyBefore[target];
            if (av_seek_frame(format, stream, framePts[key], AVSEEK_FLAG_BACKWARD) < 0) return false;
            avcodec_flush_buffers(codec);
            nextIndex = key;
        }
        bool drained = false;
        for (int guard = 0; guard < 4096; ++guard) {
            int got = avcodec_receive_frame(codec, frame);
            if (got == 0) {
                int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
                int index = pts == AV_NOPTS_VALUE ? nextIndex : indexOfPts(pts);
                nextIndex = index + 1;
                if (index >= target) {
                    bool ok = convert(into);
                    av_frame_unref(frame);
                    into.index = target;
                    return ok;
                }
                av_frame_unref(frame);
                continue;
            }
            if (got == AVERROR_EOF || drained) return false;
            if (got != AVERROR(EAGAIN)) return false;
            int read = av_read_frame(format, packet);
            if (read < 0) {
                avcodec_send_packet(codec, nullptr);   // drain what the decoder holds
                drained = true;
                continue;
            }
            if (packet->stream_index == stream) {
                int sent = avcodec_send_packet(codec, packet);
                if (sent < 0 && sent != AVERROR(EAGAIN)) {
                    av_packet_unref(packet);
                    return false;
                }
            }
            av_packet_unref(packet);
        }
        return false;
    }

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
                lock.unlock();
                bool ok = decode(due, back);
                lock.lock();
                decodedIndex = due;
                decodedSerial = serial;
                if (ok) {
                    back.serial = serial;
                    std::swap(back, ready);
                    readyFresh = true;
                } else {
                    // Re-opened at the next seek; the shown frame stays.
                    nextIndex = frameCount();
                    if (!reportedFailure) {
                        reportedFailure = true;
                        std::printf("movie %s fails at frame %d; keeping its last good frame\n", path.c_str(), due);
                        std::fflush(stdout);
                    }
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
                wake.wait(lock, woken);
            }
            seenWake = wakeCount;
        }
    }

    // ---- main thread

    // Takes the newest decoded frame, if any; true when it took one.
    bool take() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!readyFresh) return false;
            readyFresh = false;
            if (ready.serial != seekSerial) return false;   // decoded before a seek
            std::swap(ready, front);
        }
        textureStale = true;
        rgbStale = true;
        return true;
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

// Demuxers that take any file, or read pictures and text, are not movie formats.
bool isMovieFormat(const AVInputFormat* input) {
    const char* name = input->name;
    if (std::strstr(name, "_pipe") || std::strstr(name, "image2")) return false;
    static const char* const notMovies[] = {"tty", "lavfi", "bin", "xbin", "adf", "idf", "concat", "ffmetadata",
                                            "webvtt", "srt", "ass", "subviewer", "microdvd", "mpl2", "jacosub"};
    for (const char* n : notMovies)
        if (std::strcmp(name, n) == 0) return false;
    return true;
}

}  // namespace

ofVideoPlayer::ofVideoPlayer() = default;

ofVideoPlayer::~ofVideoPlayer() { closeMovie(); }

bool ofVideoPlayer::loadMovie(const std::string& name) {
    closeMovie();
    ofMedia::initFFmpeg();
    std::string path = ofToDataPath(name);
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return refuse(path, "no such file");
    if (!S_ISREG(info.st_mode)) return refuse(path, "not a file");
    if (info.st_size == 0) return refuse(path, "empty file");

    auto impl = std::make_unique<Impl>();
    impl->path = path;
    if (avformat_open_input(&impl->format, path.c_str(), nullptr, nullptr) < 0) return refuse(path, "not a movie");
    if (!isMovieFormat(impl->format->iformat) || impl->format->probe_score <= AVPROBE_SCORE_MAX / 4)
        return refuse(path, "not a movie");
    if (avformat_find_stream_info(impl->format, nullptr) < 0) return refuse(path, "unreadable movie");
    const AVCodec* decoder = nullptr;
    impl->stream = av_find_best_stream(impl->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (impl->stream < 0 || !decoder) return refuse(path, "no video it can decode");
    AVStream* st = impl->format->streams[impl->stream];
    if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) return refuse(path, "no video it can decode");
    impl->codec = avcodec_alloc_context3(decoder);
    if (!impl->codec || avcodec_parameters_to_context(impl->codec, st->codecpar) < 0)
        return refuse(path, "no video it can decode");
    impl->codec->thread_count = 1;   // many players at once: one core each at most
    if (avcodec_open2(impl->codec, decoder, nullptr) < 0) return refuse(path, "no video it can decode");
    impl->width = st->codecpar->width;
    impl->height = st->codecpar->height;
    if (impl->width <= 0 || impl->height <= 0) return refuse(path, "no picture size");
    impl->timeBase = st->time_base;
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(st->codecpar->codec_id);
    impl->intraOnly = descriptor && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY);

    // Frame table from the container's index, or from one pass over the packets.
    struct Entry { int64_t pts; bool key; };
    std::vector<Entry> entries;
    int indexed = avformat_index_get_entries_count(st);
    for (int i = 0; i < indexed; ++i) {
        const AVIndexEntry* e = avformat_index_get_entry(st, i);
        if (e->flags & AVINDEX_DISCARD_FRAME) continue;
        entries.push_back({e->timestamp, (e->flags & AVINDEX_KEYFRAME) != 0});
    }
    impl->packet = av_packet_alloc();
    impl->frame = av_frame_alloc();
    if (entries.empty()) {
        while (av_read_frame(impl->format, impl->packet) >= 0) {
            if (impl->packet->stream_index == impl->stream) {
                int64_t ts = impl->packet->pts != AV_NOPTS_VALUE ? impl->packet->pts : impl->packet->dts;
                if (ts != AV_NOPTS_VALUE) entries.push_back({ts, (impl->packet->flags & AV_PKT_FLAG_KEY) != 0});
            }
            av_packet_unref(impl->packet);
        }
    }
    if (entries.empty()) return refuse(path, "no video frames");
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.pts < b.pts; });
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const Entry& a, const Entry& b) { return a.pts == b.pts; }),
                  entries.end());
    entries.front().key = true;
    double tb = av_q2d(impl->timeBase);
    int lastKey = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].key || impl->intraOnly) lastKey = int(i);
        impl->framePts.push_back(entries[i].pts);
        impl->frameTimes.push_back((entries[i].pts - entries.front().pts) * tb);
        impl->keyBefore.push_back(lastKey);
    }
    double step = impl->frameTimes.size() > 1
                      ? impl->frameTimes.back() / double(impl->frameTimes.size() - 1)
                      : (st->avg_frame_rate.num > 0 ? 1.0 / av_q2d(st->avg_frame_rate) : 1.0 / 25);
    impl->duration = impl->frameTimes.back() + step;
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0) {
        double d = st->duration * tb;
        if (d > impl->frameTimes.back() && d < impl->duration + 1.0) impl->duration = d;
    }

    // The first frame, so a still thumbnail shows it at once.
    impl->nextIndex = impl->frameCount();   // forces the first seek
    if (!impl->decode(0, impl->front)) return refuse(path, "its first frame does not decode");
    impl->decodedIndex = 0;
    impl->textureStale = true;

    if (av_find_best_stream(impl->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0) {
        impl->sound = ofMedia::MovieSound::open(path, impl->duration);
        if (impl->sound) impl->sound->setVolume(impl->volume);
    }
    Impl* raw = impl.get();
    impl->thread = std::thread([raw] { raw->run(); });
    pthread_setname_np(impl->thread.native_handle(), "lunarde-movie");   // for top -H and the benchmark
    impl_ = std::move(impl);
    width = float(impl_->width);
    height = float(impl_->height);
    loadedPlayers().push_back(impl_.get());
    return true;
}

void ofVideoPlayer::closeMovie() {
    if (!impl_) return;
    unregister(impl_.get());
    impl_.reset();
    width = height = 0;
}

bool ofVideoPlayer::isLoaded() const { return impl_ != nullptr; }

void ofVideoPlayer::play() {
    if (!impl_) return;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        double clock = ofMedia::clockNow();
        if (!impl_->playing || impl_->paused) {   // resumes where it is
            impl_->reanchor(clock);
            impl_->playing = true;
            impl_->paused = false;
        }
        ++impl_->wakeCount;
    }
    impl_->wake.notify_one();
    impl_->soundFollow();
}

void ofVideoPlayer::stop() {
    if (!impl_) return;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->reanchor(ofMedia::clockNow());
        impl_->playing = false;
    }
    impl_->notify();
    impl_->soundFollow();
}

void ofVideoPlayer::setPaused(bool paused) {
    if (!impl_) return;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        if (impl_->paused == paused) return;
        impl_->reanchor(ofMedia::clockNow());
        impl_->paused = paused;
    }
    impl_->notify();
    impl_->soundFollow();
}

bool ofVideoPlayer::isPaused() const {
    if (!impl_) return false;
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->paused;
}

void ofVideoPlayer::setPosition(float fraction) {
    if (!impl_) return;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        double f = std::isfinite(fraction) ? std::clamp(double(fraction), 0.0, 1.0) : 0.0;
        impl_->anchorPos = f * impl_->duration;
        impl_->anchorClock = ofMedia::clockNow();
        if (impl_->loopState == OF_LOOP_PALINDROME) impl_->bounce = 1;
        ++impl_->seekSerial;
        ++impl_->wakeCount;
    }
    impl_->wake.notify_one();
    impl_->soundFollow();
}

float ofVideoPlayer::getPosition() const {
    if (!impl_ || impl_->duration <= 0) return 0;
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return float(impl_->positionAt(ofMedia::clockNow()) / impl_->duration);
}

float ofVideoPlayer::getDuration() const { return impl_ ? float(impl_->duration) : 0.0f; }

void ofVideoPlayer::setSpeed(float speed) {
    if (!impl_) return;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        double s = std::isfinite(speed) ? speed : 0.0;
        if (s == impl_->speed) return;
        impl_->reanchor(ofMedia::clockNow());
        impl_->speed = s;
    }
    impl_->notify();
    impl_->soundFollow();
}

float ofVideoPlayer::getSpeed() const {
    if (!impl_) return 0;
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return float(impl_->speed);
}

void ofVideoPlayer::setVolume(int volume) {
    if (!impl_) return;
    impl_->volume = std::clamp(volume, 0, 256);
    if (impl_->sound) impl_->sound->setVolume(impl_->volume);
}

int ofVideoPlayer::getVolume() const { return impl_ ? impl_->volume : 0; }

void ofVideoPlayer::setLoopState(int state) {
    if (!impl_) return;
    if (state != OF_LOOP_NONE && state != OF_LOOP_PALINDROME) state = OF_LOOP_NORMAL;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->reanchor(ofMedia::clockNow());
        impl_->loopState = state;
    }
    impl_->notify();
    impl_->soundFollow();
}

unsigned char* ofVideoPlayer::getPixels() {
    if (!impl_) return nullptr;
    impl_->take();
    return impl_->pixels();
}

int ofVideoPlayer::getWidth() const { return impl_ ? impl_->width : 0; }
int ofVideoPlayer::getHeight() const { return impl_ ? impl_->height : 0; }
bool ofVideoPlayer::isFrameNew() const { return impl_ && impl_->frameNew; }

int ofVideoPlayer::getCurrentFrame() const { return impl_ ? impl_->front.index : -1; }
int ofVideoPlayer::getTotalNumFrames() const { return impl_ ? impl_->frameCount() : 0; }
unsigned long ofVideoPlayer::getTextureStamp() const { return impl_ ? impl_->texture.getContentStamp() : 0; }

void ofVideoPlayer::update() {
    if (!impl_) return;
    impl_->frameNew = impl_->take();
    impl_->upload();
}

void ofVideoPlayer::draw(float x, float y, float w, float h) {
    if (!impl_) return;
    impl_->take();
    impl_->upload();
    impl_->texture.draw(x, y, w, h);
}

void ofVideoPlayer::draw(float x, float y) { draw(x, y, float(getWidth()), float(getHeight())); }

void ofMovieServiceTask() {
    bool injected = ofMedia::clockInjected();
    for (ofVideoPlayer::Impl* impl : loadedPlayers()) {
        // An injected clock does not wake the decoders by itself.
        if (injected) impl->notify();
        impl->frameNew = impl->take();
        impl->upload();
    }
}
