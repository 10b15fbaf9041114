#include "VideoSaver.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "ofAppRunner.h"
#include "ofUtils.h"

namespace {

const int kTimeScale = 600;
const int kIoBufferSize = 1 << 16;
const int kMaxNameTries = 1000;

constexpr uint32_t fourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void sayError(const char* format, int error) {
    std::printf(format, error);
    std::fflush(stdout);
}

// The whole of size bytes at offset at, through pread or pwrite, whatever
// they take at a time; false on an error or at the end of the file.
template <typename Byte, typename Call>
bool allAt(Call call, int fd, Byte* p, size_t size, int64_t at) {
    while (size > 0) {
        ssize_t n = call(fd, p, size, off_t(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
        at += n;
    }
    return true;
}

bool writeAllAt(int fd, const void* data, size_t size, int64_t at) {
    return allAt(::pwrite, fd, static_cast<const unsigned char*>(data), size, at);
}

bool readAllAt(int fd, void* data, size_t size, int64_t at) {
    return allAt(::pread, fd, static_cast<unsigned char*>(data), size, at);
}

uint32_t be32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
uint64_t be64(const unsigned char* p) { return uint64_t(be32(p)) << 32 | be32(p + 4); }
void put32(std::string& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out += char((v >> s) & 0xFF);
}
void put64(std::string& out, uint64_t v) {
    put32(out, uint32_t(v >> 32));
    put32(out, uint32_t(v));
}
void set32(std::string& box, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) box[at + size_t(i)] = char((v >> (24 - 8 * i)) & 0xFF);
}
void set64(std::string& box, size_t at, uint64_t v) {
    set32(box, at, uint32_t(v >> 32));
    set32(box, at + 4, uint32_t(v));
}

std::string makeBox(const char* type, const std::string& payload) {
    std::string out;
    put32(out, uint32_t(8 + payload.size()));
    out.append(type, 4);
    return out + payload;
}

// The sample tables of a track whose every sample is a chunk of its own.
template <class Sample>
std::string sampleTables(const std::vector<Sample>& samples) {
    std::string stts(4, '\0'), stsc(4, '\0'), stsz(4, '\0'), stco(4, '\0');
    std::vector<std::pair<uint32_t, uint32_t>> runs;   // count, duration
    for (const Sample& s : samples) {
        if (!runs.empty() && runs.back().second == s.duration) ++runs.back().first;
        else runs.push_back({1, s.duration});
    }
    put32(stts, uint32_t(runs.size()));
    for (auto& r : runs) {
        put32(stts, r.first);
        put32(stts, r.second);
    }
    put32(stsc, 1);
    put32(stsc, 1);   // from the first chunk on,
    put32(stsc, 1);   // one sample a chunk,
    put32(stsc, 1);   // of the first description
    put32(stsz, 0);   // sizes differ
    put32(stsz, uint32_t(samples.size()));
    bool wide = false;
    for (const Sample& s : samples) {
        put32(stsz, s.size);
        if (uint64_t(s.offset) + s.size > 0xFFFFFFFFull) wide = true;
    }
    put32(stco, uint32_t(samples.size()));
    for (const Sample& s : samples) {
        if (wide) put64(stco, uint64_t(s.offset));
        else put32(stco, uint32_t(s.offset));
    }
    return makeBox("stts", stts) + makeBox("stsc", stsc) + makeBox("stsz", stsz) +
           makeBox(wide ? "co64" : "stco", stco);
}

struct IndexContext {
    std::string tables;        // the new sample tables
    int64_t mediaDuration = 0; // in the media's time scale (600)
    uint32_t movieScale = 0;   // read from the movie header
    bool ok = true;
};

// Duration fields of the movie, track and media headers: the byte offset of
// the time scale (0: none) and of the duration, for versions 0 and 1.
void patchDuration(std::string& box, IndexContext& c, const std::string& type) {
    if (box.size() < 12) {
        c.ok = false;
        return;
    }
    bool v1 = box[8] == 1;
    size_t scaleAt = 0, durationAt = 0;
    if (type == "mvhd") {
        scaleAt = v1 ? 28 : 20;
        durationAt = v1 ? 32 : 24;
    } else if (type == "mdhd") {
        scaleAt = v1 ? 28 : 20;
        durationAt = v1 ? 32 : 24;
    } else {   // tkhd: in the movie's time scale
        durationAt = v1 ? 36 : 28;
    }
    if (box.size() < durationAt + (v1 ? 8 : 4)) {
        c.ok = false;
        return;
    }
    uint32_t scale = scaleAt ? be32(reinterpret_cast<const unsigned char*>(box.data()) + scaleAt) : c.movieScale;
    if (type == "mvhd") c.movieScale = scale;
    if (scale == 0) {
        c.ok = false;
        return;
    }
    uint64_t duration = type == "mdhd" && scale == uint32_t(kTimeScale)
                            ? uint64_t(c.mediaDuration)
                            : uint64_t((c.mediaDuration * int64_t(scale) + kTimeScale / 2) / kTimeScale);
    if (v1) set64(box, durationAt, duration);
    else set32(box, durationAt, uint32_t(std::min<uint64_t>(duration, 0xFFFFFFFFull)));
}

// The movie box of the fragmented file made whole: durations filled in, the
// fragment defaults and the edit list left out, the sample tables new.
std::string rebuildBoxes(const unsigned char* p, size_t n, const std::string& parent, IndexContext& c) {
    std::string out;
    size_t at = 0;
    while (at < n) {
        if (n - at < 8) {
            c.ok = false;
            break;
        }
        uint64_t size = be32(p + at);
        size_t head = 8;
        if (size == 1 && n - at >= 16) {
            size = be64(p + at + 8);
            head = 16;
        } else if (size == 0) {
            size = n - at;
        }
        if (size < head || size > n - at) {
            c.ok = false;
            break;
        }
        std::string type(reinterpret_cast<const char*>(p + at + 4), 4);
        const unsigned char* b = p + at;
        if ((parent == "moov" && type == "mvex") || (parent == "trak" && type == "edts") ||
            (parent == "stbl" && type != "stsd")) {
            // left out or made anew
        } else if (type == "trak" || type == "mdia" || type == "minf" || type == "stbl") {
            std::string inner = rebuildBoxes(b + head, size_t(size) - head, type, c);
            if (type == "stbl") inner += c.tables;
            out += makeBox(type.c_str(), inner);
        } else {
            std::string copy(reinterpret_cast<const char*>(b), size_t(size));
            if (type == "mvhd" || type == "tkhd" || type == "mdhd") patchDuration(copy, c, type);
            out += copy;
        }
        at += size_t(size);
    }
    return out;
}

// 1024 is the encoder's best scale value (1), 0 its worst (31).
int qualityToScale(int quality) {
    return 1 + ((1024 - quality) * 30 + 512) / 1024;
}

// Opens `path` as a new file; on a name that exists, tries "stem-2.ext", ...
int createUniqueFile(std::string& path, int& error) {
    std::string stem = path, ext;
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        stem = path.substr(0, dot);
        ext = path.substr(dot);
    }
    for (int i = 1; i <= kMaxNameTries; ++i) {
        std::string candidate = i == 1 ? path : stem + "-" + std::to_string(i) + ext;
        int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            path = candidate;
            return fd;
        }
        if (errno != EEXIST) {
            error = AVERROR(errno);
            return -1;
        }
    }
    error = AVERROR(EEXIST);
    return -1;
}

}  // namespace

// The movie goes through our own descriptor so that a failed write (full disk,
// file size limit) is seen at once and nothing waits in a stdio buffer.
int VideoSaver::writeToFile(void* opaque, uint8_t* data, int size) {
    VideoSaver* saver = static_cast<VideoSaver*>(opaque);
    // After a failure the file was cut back to its last whole fragment:
    // whatever the muxer still holds must not land behind it.
    if (saver->ioDiscard) return AVERROR(EIO);
    int fd = saver->movieResRefNum;
    int done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return AVERROR(errno);
        }
        done += int(n);
    }
    return size;
}

int64_t VideoSaver::seekInFile(void* opaque, int64_t offset, int whence) {
    int fd = static_cast<VideoSaver*>(opaque)->movieResRefNum;
    if (whence == AVSEEK_SIZE) {
        off_t here = ::lseek(fd, 0, SEEK_CUR);
        off_t end = ::lseek(fd, 0, SEEK_END);
        ::lseek(fd, here, SEEK_SET);
        return end < 0 ? AVERROR(errno) : int64_t(end);
    }
    off_t at = ::lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

VideoSaver::VideoSaver()
    : ready(false),
      codecQuality(kRecordQualityNormal),
      movieResId(0),
      frameRect{0, 0, 0, 0},
      codecType(fourCC('j', 'p', 'e', 'g')),
      frameWidth(0),
      frameHeight(0),
      maxCompressedSize(0),
      movieResRefNum(-1),
      movie(nullptr),
      track(nullptr),
      media(nullptr),
      offscreen(nullptr),
      offscreenPixMap(nullptr),
      compressedData(nullptr),
      lastError(0) {}

VideoSaver::~VideoSaver() {
    finishMovie();
    release();
}

void VideoSaver::listCodecs() {
    const AVOutputFormat* format = av_guess_format("mov", nullptr, nullptr);
    if (!format) return;
    void* it = nullptr;
    int i = 0;
    while (const AVCodec* codec = av_codec_iterate(&it)) {
        if (!av_codec_is_encoder(codec) || codec->type != AVMEDIA_TYPE_VIDEO) continue;
        if (avformat_query_codec(format, codec->id, FF_COMPLIANCE_NORMAL) != 1) continue;
        std::printf("codec (%i) = %s \n", i++, codec->long_name ? codec->long_name : codec->name);
    }
    std::fflush(stdout);
}

void VideoSaver::setCodecQualityLevel(int quality) {
    if (unsigned(quality) > 1024u) {
        say("please see the defines in VideoSaver.h ");
        return;
    }
    codecQuality = quality;
}

int VideoSaver::frameDuration(float seconds) {
    double units = double(kTimeScale) * double(seconds) + 0.5;
    // A zero, negative or absurd frame time still gives every frame a length.
    if (!(units >= 1.0)) return 1;
    if (units > 1e9) return 1000000000;
    return int(units);
}

// A frame's length in 1/600 s, the rounding carried on: the lengths given so
// far add up to the seconds so far, rounded, whatever each frame's own rounding.
int VideoSaver::takeUnits(float seconds) {
    double s = double(seconds);
    if (!(s > 0)) s = 0;        // zero, negative or not a number
    if (s > 1e6) s = 1e6;       // absurd: a frame of some eleven days at most
    secondsGiven += s;
    int64_t target = int64_t(secondsGiven * kTimeScale + 0.5);
    // Every frame lasts at least a unit; frames that follow make up for it.
    int64_t units = std::max<int64_t>(1, target - unitsGiven);
    unitsGiven += units;
    return int(units);
}

// Time of a frame that never reaches the movie goes to the next one.
void VideoSaver::giveBack(int units) { unitsGiven -= units; }

bool VideoSaver::fail(const char* format, int error) {
    {
        std::lock_guard<std::mutex> g(lock);
        lastError = error;
    }
    sayError(format, error);
    return false;
}

void VideoSaver::setup(int width, int height, std::string name) {
    // The mixer finishes first; a second setup must not leak the open movie.
    if (ready) finishMovie();
    release();

    frameWidth = width;
    frameHeight = height;
    fileName = ofToDataPath("_videos/_Recordings/" + name);
    written = 0;
    dropped = 0;
    nextTime = 0;
    secondsGiven = 0;
    unitsGiven = 0;
    samples.clear();
    firstFragment = goodEnd = 0;
    ioDiscard = false;
    capturePending = false;
    failed = false;
    stopping = false;
    queueHead = 0;
    queueCount = 0;
    pendingSlot = -1;

    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) {
        fail("NewMovieTrack failed %d\n", AVERROR(EINVAL));
        bail(false);
        return;
    }

    const AVOutputFormat* format = av_guess_format("mov", nullptr, nullptr);
    int err = avformat_alloc_output_context2(&movie, format, nullptr, nullptr);
    if (err < 0 || !movie) {
        fail("CreateMovieFile failed %d\n", err < 0 ? err : AVERROR(ENOMEM));
        bail(false);
        return;
    }

    // A recording is never written over an earlier one.
    int error = 0;
    movieResRefNum = createUniqueFile(fileName, error);
    if (movieResRefNum < 0) {
        fail("CreateMovieFile failed %d\n", error);
        bail(false);
        return;
    }
    ioBuffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    AVIOContext* io = ioBuffer ? avio_alloc_context(ioBuffer, kIoBufferSize, 1, this, nullptr,
                                                    writeToFile, seekInFile)
                               : nullptr;
    if (!io) {
        fail("CreateMovieFile failed %d\n", AVERROR(ENOMEM));
        bail(true);
        return;
    }
    ioBuffer = nullptr;   // owned by the I/O context from here
    movie->pb = io;
    movie->flags |= AVFMT_FLAG_CUSTOM_IO;

    track = avformat_new_stream(movie, nullptr);
    if (!track) {
        fail("NewMovieTrack failed %d\n", AVERROR(ENOMEM));
        bail(true);
        return;
    }

    enum AVCodecID id = av_codec_get_id(format->codec_tag, codecType);
    const AVCodec* codec = id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_encoder(id);
    media = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!media) {
        fail("NewTrackMedia failed %d\n", codec ? AVERROR(ENOMEM) : AVERROR_ENCODER_NOT_FOUND);
        bail(true);
        return;
    }
    AVPixelFormat pixelFormat = AV_PIX_FMT_YUVJ420P;
    if (codec->pix_fmts) {
        bool found = false;
        for (const AVPixelFormat* p = codec->pix_fmts; *p != AV_PIX_FMT_NONE; ++p)
            if (*p == AV_PIX_FMT_YUVJ420P) found = true;
        if (!found) pixelFormat = codec->pix_fmts[0];
    }
    media->width = width;
    media->height = height;
    media->time_base = AVRational{1, kTimeScale};
    media->pix_fmt = pixelFormat;
    media->color_range = AVCOL_RANGE_JPEG;
    media->flags |= AV_CODEC_FLAG_QSCALE;
    media->global_quality = FF_QP2LAMBDA * qualityToScale(codecQuality);
    media->qmin = 1;
    media->qmax = 31;
    if (format->flags & AVFMT_GLOBALHEADER) media->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Large outputs compress in slices on a few cores, so the encoder keeps up.
    if (codec->capabilities & AV_CODEC_CAP_SLICE_THREADS) {
        unsigned cores = std::max(1u, std::thread::hardware_concurrency() / 2);
        media->thread_type = FF_THREAD_SLICE;
        media->thread_count = long(width) * height >= 640L * 480 ? int(std::min(4u, cores)) : 1;
    }
    err = avcodec_open2(media, codec, nullptr);
    if (err < 0) {
        fail("NewTrackMedia failed %d\n", err);
        bail(true);
        return;
    }
    avcodec_parameters_from_context(track->codecpar, media);
    track->codecpar->codec_tag = codecType;
    track->time_base = AVRational{1, kTimeScale};

    frameRect = Rect{0, 0, int16_t(height), int16_t(width)};

    offscreen = av_frame_alloc();
    if (offscreen) {
        offscreen->format = pixelFormat;
        offscreen->width = width;
        offscreen->height = height;
        offscreen->color_range = AVCOL_RANGE_JPEG;
        err = av_frame_get_buffer(offscreen, 0);
    } else {
        err = AVERROR(ENOMEM);
    }
    if (err < 0) {
        fail("NewGWorld 1 failed %d\n", err);
        bail(true);
        return;
    }

    // The full-range 4:2:0 layout is the plain one with the range set apart.
    AVPixelFormat scaleTo = pixelFormat == AV_PIX_FMT_YUVJ420P ? AV_PIX_FMT_YUV420P : pixelFormat;
    offscreenPixMap = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, scaleTo,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!offscreenPixMap) {
        say("GetGWorldPixMap failed");
        bail(true);
        return;
    }
    if (pixelFormat == AV_PIX_FMT_YUVJ420P) {
        const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
        sws_setColorspaceDetails(offscreenPixMap, coefficients, 1, coefficients, 1, 0, 1 << 16,
                                 1 << 16);
    }

    maxCompressedSize = long(width) * height * 3;
    try {
        slots.resize(kQueueSlots);
        // The converter's vector code reads a little past the last row it is
        // given: a row and FFmpeg's input padding more keep that inside the slot.
        const size_t padding = size_t(width) * 3 + AV_INPUT_BUFFER_PADDING_SIZE;
        for (Slot& s : slots) s.rgb.assign(size_t(maxCompressedSize) + padding, 0);
    } catch (...) {
        slots.clear();
        std::printf("NewHandle(%ld) failed\n", maxCompressedSize);
        bail(true);
        return;
    }

    compressedData = av_packet_alloc();
    if (!compressedData) {
        say("NewHandle(4) failed");
        bail(true);
        return;
    }

    // Fragmented and flushed per frame: the file plays even if the mixer is killed.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
    av_dict_set(&options, "video_track_timescale", "600", 0);
    av_dict_set(&options, "flush_packets", "1", 0);
    err = avformat_write_header(movie, &options);
    av_dict_free(&options);
    if (err >= 0) {
        avio_flush(movie->pb);
        if (movie->pb->error < 0) err = movie->pb->error;
    }
    if (err < 0) {
        fail("CreateMovieFile failed %d\n", err);
        bail(true);
        return;
    }
    firstFragment = goodEnd = avio_tell(movie->pb);

    try {
        worker = std::thread(&VideoSaver::workerLoop, this);
    } catch (...) {
        fail("NewMovieTrack failed %d\n", AVERROR(EAGAIN));
        bail(true);
        return;
    }
    // The read-back buffers get their memory now, with the queue's, not
    // during the first frames.
    reader.reserve(width, height);
    lastError = 0;
    ready = true;
}

void VideoSaver::bail(bool openedFile) {
    say("got to bail somehows ");
    release();
    // An empty movie file would only show up as a broken clip.
    if (openedFile) ::unlink(fileName.c_str());
    ready = false;
}

// Frees whatever the movie holds; the file stays as written.
void VideoSaver::release() {
    while (reader.pending() > 0) reader.drop();
    capturePending = false;
    if (worker.joinable()) {
        {
            std::lock_guard<std::mutex> g(lock);
            stopping = true;
        }
        wake.notify_all();
        worker.join();
    }
    if (movie) {
        if (movie->pb) {
            if (!ioDiscard) avio_flush(movie->pb);
            av_freep(&movie->pb->buffer);
            avio_context_free(&movie->pb);
        }
        avformat_free_context(movie);
        movie = nullptr;
        track = nullptr;
    }
    if (ioBuffer) av_freep(&ioBuffer);
    if (movieResRefNum >= 0) {
        ::close(movieResRefNum);
        movieResRefNum = -1;
    }
    avcodec_free_context(&media);
    av_frame_free(&offscreen);
    if (offscreenPixMap) {
        sws_freeContext(offscreenPixMap);
        offscreenPixMap = nullptr;
    }
    av_packet_free(&compressedData);
    slots.clear();
    slots.shrink_to_fit();
}

void VideoSaver::addFrame(unsigned char* rgb, float seconds) {
    if (!ready || !rgb) return;
    unsigned char* slot = beginFrame(seconds);
    if (!slot) return;
    std::memcpy(slot, rgb, size_t(maxCompressedSize));
    endFrame();
}

unsigned char* VideoSaver::beginFrame(float seconds) {
    if (!ready) return nullptr;
    std::unique_lock<std::mutex> g(lock);
    if (failed) {
        g.unlock();
        finishMovie();
        return nullptr;
    }
    if (pendingSlot >= 0) {
        // The previous buffer was never handed over: that frame is lost, its
        // time goes to this one, which takes the buffer.
        slots[size_t(pendingSlot)].duration += takeUnits(seconds);
        return slots[size_t(pendingSlot)].rgb.data();
    }
    int duration = takeUnits(seconds);
    if (queueCount == int(slots.size())) {
        // The encoder is behind: drop this frame, keep its time in the movie.
        // The last queued frame is still waiting, so its length can grow.
        Slot& last = slots[size_t((queueHead + queueCount - 1) % int(slots.size()))];
        last.duration += duration;
        ++dropped;
        return nullptr;
    }
    // A slot outside the queue is not touched by the worker: it is filled unlocked.
    pendingSlot = (queueHead + queueCount) % int(slots.size());
    slots[size_t(pendingSlot)].duration = duration;
    return slots[size_t(pendingSlot)].rgb.data();
}

void VideoSaver::captureFrame(int x, int y, double now) {
    if (!ready) return;
    // With no window nothing is read; the frame before lasts on.
    if (!reader.start(x, y, frameWidth, frameHeight)) return;
    // The frame read before lasts until this read: now it goes to the encoder.
    if (capturePending) deliverCapture(now);
    if (!ready) return;   // a failure finished the movie (and dropped this read)
    capturePending = true;
    captureTime = now;
}

void VideoSaver::deliverCapture(double until) {
    capturePending = false;
    unsigned char* pixels = beginFrame(float(until - captureTime));
    if (!pixels) {
        reader.drop();   // dropped, its time kept; or the movie has ended
        return;
    }
    if (reader.collect(pixels)) {
        endFrame();
        return;
    }
    // The window went with the read: the frame is lost, not its time.
    std::lock_guard<std::mutex> g(lock);
    giveBack(slots[size_t(pendingSlot)].duration);
    pendingSlot = -1;
}

void VideoSaver::endFrame() {
    {
        std::lock_guard<std::mutex> g(lock);
        if (!ready || pendingSlot < 0) return;
        pendingSlot = -1;
        ++queueCount;
    }
    wake.notify_one();
}

void VideoSaver::waitForQueue() {
    std::unique_lock<std::mutex> g(lock);
    idle.wait(g, [this] { return queueCount == 0 || failed || !worker.joinable(); });
}

int VideoSaver::framesWritten() const {
    std::lock_guard<std::mutex> g(lock);
    return written;
}

int VideoSaver::framesDropped() const {
    std::lock_guard<std::mutex> g(lock);
    return dropped;
}

void VideoSaver::workerLoop() {
    std::unique_lock<std::mutex> g(lock);
    for (;;) {
        wake.wait(g, [this] { return queueCount > 0 || stopping; });
        if (queueCount == 0) break;   // stopping with nothing left
        if (workerStall) {
            // Frames keep arriving meanwhile; only this thread takes them out.
            g.unlock();
            workerStall();
            g.lock();
        }
        Slot& slot = slots[size_t(queueHead)];
        g.unlock();
        bool ok = compressAndWrite(slot);
        g.lock();
        if (!ok) {
            failed = true;
            queueCount = 0;
            idle.notify_all();
            break;
        }
        if (queueCount == 0) idle.notify_all();
    }
    idle.notify_all();
}

bool VideoSaver::compressAndWrite(Slot& slot) {
    const uint8_t* source[1] = {slot.rgb.data()};
    const int sourceStride[1] = {frameWidth * 3};
    int err = av_frame_make_writable(offscreen);
    if (err >= 0)
        sws_scale(offscreenPixMap, source, sourceStride, 0, frameHeight, offscreen->data,
                  offscreen->linesize);
    offscreen->pts = nextTime;
    offscreen->quality = media->global_quality;
    if (err >= 0) err = avcodec_send_frame(media, offscreen);
    if (err < 0) return fail("CompressImage failed %d\n", err);

    // The slot's time is final once it leaves the queue: a drop after this
    // goes to a later frame.
    int duration;
    {
        std::lock_guard<std::mutex> g(lock);
        duration = slot.duration;
        queueHead = (queueHead + 1) % int(slots.size());
        --queueCount;
    }
    for (;;) {
        err = avcodec_receive_packet(media, compressedData);
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return true;
        if (err < 0) return fail("CompressImage failed %d\n", err);
        if (!writePacket(duration)) return false;
    }
}

bool VideoSaver::writePacket(int duration) {
    int size = compressedData->size;
    compressedData->stream_index = track->index;
    compressedData->pts = compressedData->dts = nextTime;
    compressedData->duration = duration;
    av_packet_rescale_ts(compressedData, AVRational{1, kTimeScale}, track->time_base);
    int err = av_write_frame(movie, compressedData);
    av_packet_unref(compressedData);
    // Each frame goes out as its own fragment at once, not when the next arrives.
    if (err >= 0) err = av_write_frame(movie, nullptr);
    if (err >= 0) {
        avio_flush(movie->pb);
        if (movie->pb->error < 0) err = movie->pb->error;
    }
    if (err < 0) {
        fail("AddMediaSample failed %d\n", err);
        say("recording stopped: the movie keeps the frames written so far");
        return false;
    }
    nextTime += duration;
    // The fragment ends with this sample's data.
    goodEnd = avio_tell(movie->pb);
    samples.push_back(Sample{goodEnd - size, uint32_t(size), uint32_t(duration)});
    std::lock_guard<std::mutex> g(lock);
    ++written;
    return true;
}

void VideoSaver::finishMovie() {
    if (!ready) return;
    // The last frame read lasts until now.
    if (capturePending) {
        deliverCapture(ofGetClockSeconds());
        if (!ready) return;
    }
    ready = false;
    {
        std::lock_guard<std::mutex> g(lock);
        stopping = true;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();

    bool broken = movie->pb->error < 0;
    if (!broken) {
        // Drain an encoder that holds frames back (the JPEG one holds none).
        if (avcodec_send_frame(media, nullptr) >= 0) {
            int err;
            while ((err = avcodec_receive_packet(media, compressedData)) >= 0)
                if (!writePacket(1)) {
                    broken = true;
                    break;
                }
        }
    }
    movieResId = -1;
    if (written > 0 && !broken) {
        int err = av_write_trailer(movie);
        if (err >= 0) {
            avio_flush(movie->pb);
            if (movie->pb->error < 0) err = movie->pb->error;
        }
        if (err < 0) {
            fail("AddMovieResource failed %d\n", err);
            broken = true;
        }
    }
    // From here on the file is written only here, at known places.
    ioDiscard = true;
    int64_t end = broken ? goodEnd : int64_t(::lseek(movieResRefNum, 0, SEEK_END));
    // A write that failed half-way leaves a partial fragment: cut it off, so
    // that the file ends with its last whole frame.
    if (broken && ::ftruncate(movieResRefNum, off_t(goodEnd)) != 0) end = -1;

    if (written == 0) {
        release();
        ::unlink(fileName.c_str());
        std::printf("recording %s: no frame recorded, the file is removed\n", fileName.c_str());
        std::fflush(stdout);
        return;
    }
    if (end < 0 || !indexMovie(end))
        std::printf("recording %s: the index could not be written; the movie stays fragmented\n",
                    fileName.c_str());
    if (dropped > 0)
        std::printf("recording %s: %d frames, %d dropped\n", fileName.c_str(), written, dropped);
    else
        std::printf("recording %s: %d frames\n", fileName.c_str(), written);
    std::fflush(stdout);
    release();
}

// Makes the finished fragmented file a plain movie in place, without moving a
// byte of picture data: a movie box with the whole index goes after the
// fragments, then one small write in the file's first page turns the old
// movie box into free space and the fragments into one media-data box. Until
// that write the file is the fragmented movie; after it, the plain one; a
// crash in between leaves one of the two. False leaves the fragmented file.
bool VideoSaver::indexMovie(int64_t end) {
    int fd = movieResRefNum;
    if (samples.empty() || firstFragment < 16 || firstFragment > (1 << 20) || end <= firstFragment)
        return false;
    std::vector<unsigned char> head(size_t(firstFragment) + 16);
    if (!readAllAt(fd, head.data(), head.size(), 0)) return false;
    // The header is a file-type box and then the movie box, right before the first fragment.
    size_t at = 0, moovAt = 0, moovSize = 0;
    while (at + 8 <= size_t(firstFragment)) {
        size_t size = be32(&head[at]);
        if (size < 8 || at + size > size_t(firstFragment)) return false;
        if (std::memcmp(&head[at + 4], "moov", 4) == 0) {
            moovAt = at;
            moovSize = size;
        }
        at += size;
    }
    if (at != size_t(firstFragment) || moovSize == 0 || moovAt + moovSize != at ||
        std::memcmp(&head[at + 4], "moof", 4) != 0)
        return false;

    IndexContext c;
    c.tables = sampleTables(samples);
    for (const Sample& s : samples) c.mediaDuration += s.duration;
    std::string moov = makeBox("moov", rebuildBoxes(&head[moovAt + 8], moovSize - 8, "moov", c));
    if (!c.ok || c.movieScale == 0) return false;
    if (!writeAllAt(fd, moov.data(), moov.size(), end)) {
        if (::ftruncate(fd, off_t(end)) != 0) {}
        return false;
    }

    // The switch: the old movie box becomes free space, and from the first
    // fragment to the new movie box all is one media-data box.
    std::string flip(reinterpret_cast<const char*>(&head[moovAt]), moovSize);
    std::memcpy(&flip[4], "free", 4);
    uint64_t span = uint64_t(end - firstFragment);
    if (span <= 0xFFFFFFFFull) {
        put32(flip, uint32_t(span));
        flip += "mdat";
    } else {
        put32(flip, 1);
        flip += "mdat";
        put64(flip, span);
    }
    if (!writeAllAt(fd, flip.data(), flip.size(), int64_t(moovAt))) {
        // Put back what may have been half written; the fragments still play.
        writeAllAt(fd, &head[moovAt], flip.size(), int64_t(moovAt));
        if (::ftruncate(fd, off_t(end)) != 0) {}
        return false;
    }
    return true;
}
