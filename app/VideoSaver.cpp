/*
 * Records RGB frames into a fragmented QuickTime movie through FFmpeg, with compression on a
 * worker thread. setup creates a file with a name no other file has, wraps its descriptor in a
 * custom I/O context, opens the encoder and an RGB-to-YUV scaler, allocates four RGB slots and
 * then starts the worker. The main thread fills a slot through beginFrame and endFrame (or
 * addFrame, which copies), and the worker converts, encodes and writes each queued slot in order.
 * lock guards the ring indices, the counters and the failed flag; wake and idle signal new work
 * and an empty queue. finishMovie stops the worker, drains the encoder, writes the trailer and
 * calls release, which frees everything.
 */
#include "VideoSaver.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "ofUtils.h"

namespace {

// Units per second of every timestamp; the "video_track_timescale" option in setup repeats this
// value as text, so both must change together.
const int kTimeScale = 600;
const int kIoBufferSize = 1 << 16;
// After this many taken names, createUniqueFile gives up with EEXIST.
const int kMaxNameTries = 1000;

// Packs the first character into the lowest byte, the byte order of FFmpeg's codec tags, so
// av_codec_get_id can find the code in the mov tag table.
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

// The movie goes through our own descriptor so that a failed write (full disk,
// file size limit) is seen at once and nothing waits in a stdio buffer.
int writeToFile(void* opaque, uint8_t* data, int size) {
    // opaque is &movieResRefNum, so that field must hold the open descriptor for as long as the
    // I/O context exists.
    int fd = *static_cast<int*>(opaque);
    int done = 0;
    // Loops over short writes and retries on EINTR; any other error goes back as a negative
    // AVERROR, which avio records in pb->error.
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

int64_t seekInFile(void* opaque, int64_t offset, int whence) {
    int fd = *static_cast<int*>(opaque);
    // AVSEEK_SIZE asks for the file size without moving: the position is saved, the end is read,
    // and the position is restored.
    if (whence == AVSEEK_SIZE) {
        off_t here = ::lseek(fd, 0, SEEK_CUR);
        off_t end = ::lseek(fd, 0, SEEK_END);
        ::lseek(fd, here, SEEK_SET);
        return end < 0 ? AVERROR(errno) : int64_t(end);
    }
    // AVSEEK_FORCE is a flag bit, removed so lseek gets a plain SEEK_SET, SEEK_CUR or SEEK_END.
    off_t at = ::lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

// 1024 is the encoder's best scale value (1), 0 its worst (31).
int qualityToScale(int quality) {
    // Rounds to the nearest step: 1024 gives 1 + 512/1024 = 1, 0 gives 1 + 31232/1024 = 31, and
    // the normal 768 gives 1 + 8192/1024 = 9.
    return 1 + ((1024 - quality) * 30 + 512) / 1024;
}

// Opens `path` as a new file; on a name that exists, tries "stem-2.ext", ...
int createUniqueFile(std::string& path, int& error) {
    std::string stem = path, ext;
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    // A dot counts as the extension only after the last slash, so in "a.b/clip" the whole path is
    // the stem.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        stem = path.substr(0, dot);
        ext = path.substr(dot);
    }
    for (int i = 1; i <= kMaxNameTries; ++i) {
        // For "dir/rec.mov" the tries are "dir/rec.mov", then "dir/rec-2.mov", "dir/rec-3.mov" and
        // so on.
        std::string candidate = i == 1 ? path : stem + "-" + std::to_string(i) + ext;
        // O_EXCL makes open fail on an existing name, so an earlier file is never opened or
        // truncated.
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            path = candidate;
            return fd;
        }
        // Any error other than a taken name ends the search.
        if (errno != EEXIST) {
            error = AVERROR(errno);
            return -1;
        }
    }
    error = AVERROR(EEXIST);
    return -1;
}

}  // namespace

VideoSaver::VideoSaver()
    : ready(false),
      frameWidth(0),
      frameHeight(0),
      codecQuality(kRecordQualityNormal),
      lastError(0),
      movieResId(0),
      movieResRefNum(-1),
      movie(nullptr),
      track(nullptr),
      media(nullptr),
      frameRect{0, 0, 0, 0},
      codecType(fourCC('j', 'p', 'e', 'g')),
      offscreen(nullptr),
      offscreenPixMap(nullptr),
      compressedData(nullptr),
      maxCompressedSize(0) {}

VideoSaver::~VideoSaver() {
    finishMovie();
    release();
}

// Lists only video encoders the mov muxer accepts at normal compliance; the printed index counts
// those alone.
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
    // Casting to unsigned turns a negative value into a huge one, so one comparison rejects both
    // ends.
    if (unsigned(quality) > 1024u) {
        say("please see the defines in VideoSaver.h ");
        return;
    }
    codecQuality = quality;
}

int VideoSaver::frameDuration(float seconds) {
    // 0.5 s gives 600 / (1 / 0.5) = 300 units. A zero time gives 600 / infinity = 0 and NaN fails
    // the test below; both become 1.
    float units = float(kTimeScale) / (1.0f / seconds);
    // A zero, negative or absurd frame time still gives every frame a length.
    if (!(units >= 1.0f)) return 1;
    // Clamped so the conversion to int stays in range.
    if (units > 1e9f) return 1000000000;
    return int(units);
}

// lastError is set under the lock because the worker also calls this. Returning false lets callers
// write "return fail(...)".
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
    // Also frees anything a failed earlier setup left behind.
    release();

    frameWidth = width;
    frameHeight = height;
    fileName = ofToDataPath("_videos/_Recordings/" + name);
    // The counters are reset before any failure path, so they describe this movie even when setup
    // fails.
    written = 0;
    dropped = 0;
    nextTime = 0;
    failed = false;
    stopping = false;
    queueHead = 0;
    queueCount = 0;
    pendingSlot = -1;

    // frameRect holds int16_t, so sizes above 32767 are refused.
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
    // fileName becomes the name actually created. The earlier failures call bail(false) because no
    // file exists yet.
    movieResRefNum = createUniqueFile(fileName, error);
    if (movieResRefNum < 0) {
        fail("CreateMovieFile failed %d\n", error);
        bail(false);
        return;
    }
    ioBuffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    AVIOContext* io = ioBuffer ? avio_alloc_context(ioBuffer, kIoBufferSize, 1, &movieResRefNum,
                                                    nullptr, writeToFile, seekInFile)
                               : nullptr;
    // If only the context fails, ioBuffer is still set and release frees it.
    if (!io) {
        fail("CreateMovieFile failed %d\n", AVERROR(ENOMEM));
        bail(true);
        return;
    }
    ioBuffer = nullptr;   // owned by the I/O context from here
    movie->pb = io;
    // Marks pb as the caller's own, so release flushes and frees it itself.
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
    // YUVJ420P is used when the encoder lists it; otherwise the encoder's first listed format is
    // used.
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
    // In fixed-scale mode the quality is a scale times FF_QP2LAMBDA: the normal 768 gives scale 9.
    media->global_quality = FF_QP2LAMBDA * qualityToScale(codecQuality);
    media->qmin = 1;
    media->qmax = 31;
    if (format->flags & AVFMT_GLOBALHEADER) media->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Large outputs compress in slices on a few cores, so the encoder keeps up.
    if (codec->capabilities & AV_CODEC_CAP_SLICE_THREADS) {
        // hardware_concurrency may return 0, and the max keeps at least one core.
        unsigned cores = std::max(1u, std::thread::hardware_concurrency() / 2);
        media->thread_type = FF_THREAD_SLICE;
        // 640 x 480 = 307200 pixels or more gets up to 4 slice threads; anything smaller gets one.
        media->thread_count = long(width) * height >= 640L * 480 ? int(std::min(4u, cores)) : 1;
    }
    err = avcodec_open2(media, codec, nullptr);
    if (err < 0) {
        fail("NewTrackMedia failed %d\n", err);
        bail(true);
        return;
    }
    // Copied after avcodec_open2 so the stream receives what opening produced; the tag is then set
    // to codecType.
    avcodec_parameters_from_context(track->codecpar, media);
    track->codecpar->codec_tag = codecType;
    track->time_base = AVRational{1, kTimeScale};

    // Rect is top, left, bottom, right; the casts fit because of the size check above.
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
    // Full range on both sides (the 1 arguments) and neutral brightness, contrast and saturation
    // (0, 1.0 and 1.0 in 16.16 fixed point), so luma uses 0..255 as color_range says.
    if (pixelFormat == AV_PIX_FMT_YUVJ420P) {
        const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
        sws_setColorspaceDetails(offscreenPixMap, coefficients, 1, coefficients, 1, 0, 1 << 16,
                                 1 << 16);
    }

    // Three bytes per RGB pixel: 640 x 480 gives 921600 bytes per slot.
    maxCompressedSize = long(width) * height * 3;
    // An allocation failure in any of the kQueueSlots slots drops them all and abandons the movie.
    try {
        slots.resize(kQueueSlots);
        for (Slot& s : slots) s.rgb.assign(size_t(maxCompressedSize), 0);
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
    // empty_moov writes the header with no samples, so the header needs no rewrite at the end.
    // frag_keyframe starts a fragment at each keyframe.
    av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
    av_dict_set(&options, "video_track_timescale", "600", 0);
    av_dict_set(&options, "flush_packets", "1", 0);
    err = avformat_write_header(movie, &options);
    av_dict_free(&options);
    if (err >= 0) {
        // Flushed so the header reaches the file now; a failed write shows up in pb->error through
        // writeToFile.
        avio_flush(movie->pb);
        if (movie->pb->error < 0) err = movie->pb->error;
    }
    if (err < 0) {
        fail("CreateMovieFile failed %d\n", err);
        bail(true);
        return;
    }

    try {
        // Started last, once every object the worker uses exists.
        worker = std::thread(&VideoSaver::workerLoop, this);
    } catch (...) {
        fail("NewMovieTrack failed %d\n", AVERROR(EAGAIN));
        bail(true);
        return;
    }
    lastError = 0;
    // beginFrame and addFrame accept frames only from here on.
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
    // The worker is stopped first, so no thread touches the encoder or the slots while they are
    // freed; stopping is set under the lock so the wait predicate sees it.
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
            avio_flush(movie->pb);
            // avio may have replaced the buffer, so pb->buffer is freed rather than ioBuffer,
            // which was cleared at hand-over.
            av_freep(&movie->pb->buffer);
            avio_context_free(&movie->pb);
        }
        avformat_free_context(movie);
        movie = nullptr;
        track = nullptr;
    }
    if (ioBuffer) av_freep(&ioBuffer);
    // Closed after the context's last flush, which still writes through it.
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
    // Copies width x height x 3 bytes, so rgb must hold at least that much.
    std::memcpy(slot, rgb, size_t(maxCompressedSize));
    endFrame();
}

unsigned char* VideoSaver::beginFrame(float seconds) {
    if (!ready) return nullptr;
    int duration = frameDuration(seconds);
    std::unique_lock<std::mutex> g(lock);
    // The worker set failed; the movie is finished here, on the caller's thread.
    if (failed) {
        g.unlock();
        finishMovie();
        return nullptr;
    }
    if (pendingSlot >= 0) {
        // The previous buffer was never handed over; it is taken for this frame.
        slots[size_t(pendingSlot)].duration = duration;
        return slots[size_t(pendingSlot)].rgb.data();
    }
    // The slot being compressed still counts, because compressAndWrite removes it only after its
    // pixels are converted.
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

void VideoSaver::endFrame() {
    {
        std::lock_guard<std::mutex> g(lock);
        // Does nothing when no slot is pending or the movie is already finished.
        if (!ready || pendingSlot < 0) return;
        pendingSlot = -1;
        ++queueCount;
    }
    wake.notify_one();
}

void VideoSaver::waitForQueue() {
    std::unique_lock<std::mutex> g(lock);
    // Also returns when the worker failed or never ran, which would otherwise leave the wait
    // without end.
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

// The lock is held except while compressing, so the ring changes only under it.
void VideoSaver::workerLoop() {
    std::unique_lock<std::mutex> g(lock);
    for (;;) {
        wake.wait(g, [this] { return queueCount > 0 || stopping; });
        // With frames still queued, stopping waits until they are written.
        if (queueCount == 0) break;   // stopping with nothing left
        // The reference stays valid: slots is sized before the thread starts and cleared only
        // after it is joined.
        Slot& slot = slots[size_t(queueHead)];
        g.unlock();
        bool ok = compressAndWrite(slot);
        g.lock();
        if (!ok) {
            // Discarding the queue and setting failed makes beginFrame finish the movie on its
            // next call.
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
    // One packed RGB plane whose rows are width x 3 bytes.
    const uint8_t* source[1] = {slot.rgb.data()};
    const int sourceStride[1] = {frameWidth * 3};
    int err = av_frame_make_writable(offscreen);
    if (err >= 0)
        sws_scale(offscreenPixMap, source, sourceStride, 0, frameHeight, offscreen->data,
                  offscreen->linesize);
    // nextTime is in 1/600 s, the encoder's time base.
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
        // The pixels now sit in offscreen, so the slot can go back to beginFrame for refilling.
        queueHead = (queueHead + 1) % int(slots.size());
        --queueCount;
    }
    for (;;) {
        err = avcodec_receive_packet(media, compressedData);
        // EAGAIN means the encoder wants more input, and EOF that it is drained; neither is an
        // error.
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return true;
        if (err < 0) return fail("CompressImage failed %d\n", err);
        if (!writePacket(duration)) return false;
    }
}

bool VideoSaver::writePacket(int duration) {
    compressedData->stream_index = track->index;
    // Timestamps come from the running nextTime rather than the encoder, and are then rescaled in
    // case the muxer changed the track's time base.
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
    // Advanced only after a successful write: durations 20 and 20 give pts 0 and 20, and then 40.
    nextTime += duration;
    std::lock_guard<std::mutex> g(lock);
    ++written;
    return true;
}

void VideoSaver::finishMovie() {
    if (!ready) return;
    ready = false;
    {
        std::lock_guard<std::mutex> g(lock);
        stopping = true;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();

    // After a failed write the file ends where the last whole frame did.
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
    // A broken movie gets no trailer; its fragments already on disk stay playable.
    int err = broken ? 0 : av_write_trailer(movie);
    if (!broken && err >= 0) {
        avio_flush(movie->pb);
        if (movie->pb->error < 0) err = movie->pb->error;
    }
    if (err < 0) fail("AddMovieResource failed %d\n", err);
    // The worker has been joined, so the counters are read without the lock.
    if (dropped > 0)
        std::printf("recording %s: %d frames, %d dropped\n", fileName.c_str(), written, dropped);
    else
        std::printf("recording %s: %d frames\n", fileName.c_str(), written);
    std::fflush(stdout);
    release();
}
