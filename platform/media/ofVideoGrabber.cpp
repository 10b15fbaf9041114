/*
 * Captures pictures from a camera or another libavdevice input on a background thread and hands
 * the newest one to the main thread. initGrabber resolves the source, opens the input and its
 * decoder, and records the stream's size; then it starts Impl::run. That loop decodes packets,
 * converts each frame to packed RGB at that size, and swaps it into `newest` under the mutex while
 * bumping a counter. grabFrame swaps that buffer into `shown` when the counter has moved, and draw
 * uploads `shown` to a texture only when it is marked stale. close destroys Impl, whose destructor
 * stops and joins the thread before freeing the contexts.
 */
#include "ofVideoGrabber.h"

#include "ofInternal.h"
#include "ofMediaInternal.h"
#include "ofTexture.h"
#include "ofUtils.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Source {
    std::string format;   // libavdevice input name
    std::string url;
};

// An empty LUNARDE_CAMERA gives v4l2 on /dev/videoN, with negative ids read as 0. Any non-empty
// setting ignores the device number. A setting that starts with '/' or has no colon goes to v4l2
// unchanged. Otherwise the text before the first colon is the input, so
// "lavfi:testsrc=size=320x240:rate=30" gives "lavfi" and "testsrc=size=320x240:rate=30".
Source sourceFor(int device) {
    std::string setting = ofGetEnv("LUNARDE_CAMERA", "");
    if (setting.empty()) return {"v4l2", "/dev/video" + std::to_string(std::max(device, 0))};
    if (setting[0] == '/') return {"v4l2", setting};
    size_t colon = setting.find(':');
    if (colon == std::string::npos) return {"v4l2", setting};
    return {setting.substr(0, colon), setting.substr(colon + 1)};
}

// Empty when the node cannot be opened or does not answer the capability query.
std::string cardName(const std::string& node) {
    int fd = open(node.c_str(), O_RDWR | O_NONBLOCK);
    if (fd < 0) return "";
    v4l2_capability cap{};
    std::string name;
    if (ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0) name = reinterpret_cast<const char*>(cap.card);
    close(fd);
    return name;
}

}  // namespace

struct ofVideoGrabber::Impl {
    // Set by initGrabber on the main thread before the capture thread starts;
    // read-only after (the device contexts are then the capture thread's until
    // the destructor has joined it).
    Source source;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    int stream = -1;
    int width = 0, height = 0;

    // main thread
    std::thread thread;
    // shown and newest are swapped, never copied. Each hand-over therefore passes buffers back and
    // forth between the threads. shown starts zeroed at full size, so getPixels has a whole
    // picture before the first frame arrives.
    std::vector<unsigned char> shown;    // the frame grabFrame took
    // grabFrame compares this with newestCount to tell whether a frame arrived since its last
    // take.
    unsigned shownCount = 0;
    bool frameNew = false;
    ofTexture texture;
    bool textureStale = false;

    // shared with the capture thread
    std::atomic<bool> quit{false};
    std::mutex mutex;
    std::vector<unsigned char> newest;   // under mutex: the latest frame captured
    unsigned newestCount = 0;            // under mutex

    // capture thread only
    SwsContext* scaler = nullptr;

    // quit is set first so that the read loop and any pacing wait end. The join must finish before
    // the contexts the thread still uses are freed.
    ~Impl() {
        quit = true;
        if (thread.joinable()) thread.join();
        sws_freeContext(scaler);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    // Capture thread: reads, decodes and converts until quit, handing each
    // frame over under the mutex.
    void run() {
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        // The thread's working buffer; after each hand-over it holds whatever storage `newest`
        // gave back.
        std::vector<unsigned char> rgb(size_t(width) * height * 3);
        auto started = std::chrono::steady_clock::now();
        int64_t firstPts = AV_NOPTS_VALUE;
        // Seconds per pts unit of the captured stream.
        double tb = av_q2d(format->streams[stream]->time_base);
        // Devices pace themselves; generated sources run as fast as read, so
        // their frames are held to their own time stamps.
        bool paced = source.format == "lavfi";
        while (!quit) {
            int read = av_read_frame(format, packet);
            // No packet ready yet: wait 2 ms and try again rather than spinning.
            if (read == AVERROR(EAGAIN)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            // Any other read error ends the thread for good; the grabber stays open, but
            // isFrameNew stays false from then on.
            if (read < 0) {
                std::printf("camera %s stopped delivering frames\n", source.url.c_str());
                std::fflush(stdout);
                break;
            }
            if (packet->stream_index == stream && avcodec_send_packet(codec, packet) >= 0) {
                while (!quit && avcodec_receive_frame(codec, frame) == 0) {
                    if (paced && frame->pts != AV_NOPTS_VALUE) {
                        if (firstPts == AV_NOPTS_VALUE) firstPts = frame->pts;
                        // Each frame is due at the thread's start plus its pts offset from the
                        // first frame. For example, with a time base of 1/30, pts 60 after a first
                        // pts of 0 is due 2 s after start. The sleep runs in slices of at most 20
                        // ms so that quit is noticed quickly.
                        auto due = started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                 std::chrono::duration<double>((frame->pts - firstPts) * tb));
                        while (!quit && std::chrono::steady_clock::now() < due)
                            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                                due - std::chrono::steady_clock::now(), std::chrono::milliseconds(20)));
                    }
                    // The cached context is reused while a frame's size and format stay the same.
                    // A frame of another size is still scaled to width x height. When no context
                    // can be made, the frame is dropped.
                    scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format),
                                                  width, height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr,
                                                  nullptr);
                    if (scaler) {
                        uint8_t* planes[4] = {rgb.data(), nullptr, nullptr, nullptr};
                        // Rows are packed with no padding, which matches the layout getPixels
                        // promises.
                        int strides[4] = {width * 3, 0, 0, 0};
                        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
                        // Only the swap runs under the lock; the conversion above runs outside it,
                        // so grabFrame never waits on a scale.
                        std::lock_guard<std::mutex> lock(mutex);
                        newest.swap(rgb);
                        // Before the first hand-over, newest is empty, so the swap leaves rgb
                        // empty; resizing it restores full size for the next frame.
                        rgb.resize(size_t(width) * height * 3);
                        ++newestCount;
                    }
                    av_frame_unref(frame);
                }
            }
            av_packet_unref(packet);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
};

ofVideoGrabber::ofVideoGrabber() = default;
ofVideoGrabber::~ofVideoGrabber() { close(); }

void ofVideoGrabber::setVerbose(bool verbose) { verbose_ = verbose; }
void ofVideoGrabber::setDeviceID(int id) { deviceId_ = id; }

// The sscanf returns 1 only for "video" followed by digits and nothing more. "video3" counts; a
// name with trailing text after the number matches both fields, returns 2, and is skipped.
void ofVideoGrabber::listDevices() {
    std::string setting = ofGetEnv("LUNARDE_CAMERA", "");
    if (!setting.empty()) std::printf("camera source (LUNARDE_CAMERA): %s\n", setting.c_str());
    std::vector<int> numbers;
    if (DIR* dir = opendir("/dev")) {
        while (dirent* e = readdir(dir)) {
            int n;
            char rest;
            if (std::sscanf(e->d_name, "video%d%c", &n, &rest) == 1) numbers.push_back(n);
        }
        closedir(dir);
    }
    std::sort(numbers.begin(), numbers.end());
    if (numbers.empty()) std::printf("no capture devices\n");
    for (int n : numbers) {
        std::string node = "/dev/video" + std::to_string(n);
        std::string name = cardName(node);
        std::printf("device %d: %s%s%s\n", n, node.c_str(), name.empty() ? "" : " - ", name.c_str());
    }
    std::fflush(stdout);
}

// The third argument is ignored. close runs first so that any previous capture thread is joined
// before the device is opened again.
bool ofVideoGrabber::initGrabber(int w, int h, bool) {
    close();
    ofMedia::initFFmpeg();
    static std::once_flag once;
    std::call_once(once, [] { avdevice_register_all(); });

    // The Impl stays local until the thread has started. Each early return destroys it, closing
    // whatever was opened, and no thread exists yet to join.
    auto impl = std::make_unique<Impl>();
    impl->source = sourceFor(deviceId_);
    const std::string& url = impl->source.url;
    const AVInputFormat* input = av_find_input_format(impl->source.format.c_str());
    if (!input) {
        std::printf("camera %s: no capture input called %s\n", url.c_str(), impl->source.format.c_str());
        std::fflush(stdout);
        return false;
    }
    AVDictionary* options = nullptr;
    // The size is only requested from v4l2, and only when both sides are positive. The device may
    // deliver another size, which is read back from the stream below.
    if (impl->source.format == "v4l2" && w > 0 && h > 0) {
        std::string size = std::to_string(w) + "x" + std::to_string(h);
        av_dict_set(&options, "video_size", size.c_str(), 0);
    }
    int opened = avformat_open_input(&impl->format, url.c_str(), input, &options);
    av_dict_free(&options);
    const AVCodec* decoder = nullptr;
    // The stream index is assigned inside the condition, and the checks short-circuit in order:
    // open, probe, then a video stream with a decoder.
    if (opened < 0 || avformat_find_stream_info(impl->format, nullptr) < 0 ||
        (impl->stream = av_find_best_stream(impl->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0)) < 0 || !decoder) {
        std::printf("camera %s not available\n", url.c_str());
        std::fflush(stdout);
        return false;
    }
    AVStream* st = impl->format->streams[impl->stream];
    impl->codec = avcodec_alloc_context3(decoder);
    if (!impl->codec || avcodec_parameters_to_context(impl->codec, st->codecpar) < 0 ||
        avcodec_open2(impl->codec, decoder, nullptr) < 0 || st->codecpar->width <= 0 || st->codecpar->height <= 0) {
        std::printf("camera %s: its pictures cannot be decoded\n", url.c_str());
        std::fflush(stdout);
        return false;
    }
    impl->width = st->codecpar->width;
    impl->height = st->codecpar->height;
    impl->shown.assign(size_t(impl->width) * impl->height * 3, 0);
    if (verbose_) {
        std::printf("camera %s opened at %d x %d\n", url.c_str(), impl->width, impl->height);
        std::fflush(stdout);
    }
    // A raw pointer is safe to capture because moving the unique_ptr into impl_ keeps the same
    // heap object, and the destructor joins the thread before that object is freed.
    Impl* raw = impl.get();
    impl->thread = std::thread([raw] { raw->run(); });
    pthread_setname_np(impl->thread.native_handle(), "lunarde-camera");
    impl_ = std::move(impl);
    width = impl_->width;
    height = impl_->height;
    return true;
}

void ofVideoGrabber::grabFrame() {
    if (!impl_) return;
    // Cleared on every call, so isFrameNew reports only this call's take.
    impl_->frameNew = false;
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // When several frames arrive between calls, only the latest is taken. The old shown buffer
    // goes back through newest to the capture thread for reuse.
    if (impl_->newestCount != impl_->shownCount && !impl_->newest.empty()) {
        impl_->shown.swap(impl_->newest);
        impl_->shownCount = impl_->newestCount;
        impl_->frameNew = true;
        impl_->textureStale = true;
    }
}

bool ofVideoGrabber::isFrameNew() const { return impl_ && impl_->frameNew; }

unsigned char* ofVideoGrabber::getPixels() { return impl_ ? impl_->shown.data() : nullptr; }

void ofVideoGrabber::draw(float x, float y, float w, float h) {
    if (!impl_ || !ofInternal::hasContext()) return;
    // The upload happens once per taken frame. Without a GL context the method returns before this
    // point, so the frame stays stale and is uploaded by a later draw.
    if (impl_->textureStale) {
        impl_->texture.loadData(impl_->shown.data(), impl_->width, impl_->height, GL_RGB);
        impl_->textureStale = false;
    }
    impl_->texture.draw(x, y, w, h);
}

void ofVideoGrabber::videoSettings() {
    // Uses the open grabber's source, or resolves one from the device id when nothing is open.
    Source source = impl_ ? impl_->source : sourceFor(deviceId_);
    if (source.format != "v4l2") {
        std::printf("camera settings: %s:%s has no adjustable controls\n", source.format.c_str(), source.url.c_str());
        std::fflush(stdout);
        return;
    }
    int fd = open(source.url.c_str(), O_RDWR | O_NONBLOCK);
    if (fd < 0) {
        std::printf("camera settings: %s not available\n", source.url.c_str());
        std::fflush(stdout);
        return;
    }
    std::printf("camera settings: %s %s\n", source.url.c_str(), cardName(source.url).c_str());
    v4l2_queryctrl query{};
    query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    // Each query with the NEXT_CTRL flag returns the control after the given id, and OR-ing the
    // flag back onto the returned id steps onward. The loop ends when the ioctl fails. Disabled
    // controls and class headers are skipped; a value that cannot be read prints as the default.
    while (ioctl(fd, VIDIOC_QUERYCTRL, &query) == 0) {
        if (!(query.flags & V4L2_CTRL_FLAG_DISABLED) && query.type != V4L2_CTRL_TYPE_CTRL_CLASS) {
            v4l2_control control{};
            control.id = query.id;
            int value = ioctl(fd, VIDIOC_G_CTRL, &control) == 0 ? control.value : query.default_value;
            std::printf("  %s: %d (%d..%d)\n", reinterpret_cast<const char*>(query.name), value, query.minimum,
                        query.maximum);
        }
        query.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
    }
    ::close(fd);
    std::fflush(stdout);
}

void ofVideoGrabber::close() {
    // Resetting impl_ runs the Impl destructor, which joins the capture thread.
    impl_.reset();
    width = height = 0;
}
