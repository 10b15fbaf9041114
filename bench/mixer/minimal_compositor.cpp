// The least a program can do for the mixer's four-layer scene: four clips
// decoded as their frames fall due, four texture uploads, eight blended quads
// (four over the whole 640 x 480 target, four 160 x 120 previews) into an
// off-screen target, shown in a window of the mixer's size. The yardstick of
// the side-by-side benchmark; runs until it is sent SIGTERM.
//   bench_minimal_compositor WIDTH HEIGHT CLIP1 CLIP2 CLIP3 CLIP4
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/freeglut.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Set by the SIGTERM and SIGINT handler. The main loop checks it once per turn, so the program
// exits after the frame in progress has finished.
volatile std::sig_atomic_t stopRequested = 0;
void onStop(int) { stopRequested = 1; }

// One clip decoded in order on the calling thread, looping at its end.
struct Clip {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int stream = -1;
    int width = 0, height = 0;
    // Kept at 25 when the stream's avg_frame_rate is unknown, that is when its numerator or
    // denominator is zero.
    double fps = 25;
    // Starts at -1 so that the first advance at t = 0, where due is 0, decodes frame 0.
    long shown = -1;   // frames decoded since the start, over every loop
    // Holds width * height * 4 bytes of RGBA, and frame() uploads it whenever advance reports a
    // change.
    std::vector<unsigned char> rgba;

    // Each step fails fast, and the order matters: the stream must be found before its codec
    // parameters are copied. Setting thread_count to 1 keeps all decoding CPU on the calling
    // thread.
    bool open(const std::string& path) {
        if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return false;
        if (avformat_find_stream_info(format, nullptr) < 0) return false;
        const AVCodec* decoder = nullptr;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (stream < 0 || !decoder) return false;
        codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
        codec->thread_count = 1;
        if (avcodec_open2(codec, decoder, nullptr) < 0) return false;
        AVRational r = format->streams[stream]->avg_frame_rate;
        if (r.num > 0 && r.den > 0) fps = av_q2d(r);
        width = codec->width;
        height = codec->height;
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        rgba.assign(size_t(width) * height * 4, 0);
        return true;
    }

    // Alternates between draining the decoder and feeding it packets until a picture comes out.
    // The guard caps this at 1000 steps, so a clip that never yields a picture returns false
    // instead of spinning forever.
    bool decodeNext() {
        for (int guard = 0; guard < 1000; ++guard) {
            if (avcodec_receive_frame(codec, frame) == 0) {
                // The scaler is built from the first decoded frame's own size and format, then
                // reused for every later frame.
                if (!scaler)
                    scaler = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), width, height,
                                            AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
                uint8_t* planes[4] = {rgba.data(), nullptr, nullptr, nullptr};
                int strides[4] = {width * 4, 0, 0, 0};
                sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
                av_frame_unref(frame);
                return true;
            }
            int read = av_read_frame(format, packet);
            // On a failed read the clip seeks back to its start and the decoder is flushed. shown
            // is not reset, so the clip's time keeps running across loops.
            if (read < 0) {   // the end: from the start again
                av_seek_frame(format, stream, 0, AVSEEK_FLAG_BACKWARD);
                avcodec_flush_buffers(codec);
                continue;
            }
            // Packets from any other stream, such as audio, are only released and never decoded.
            if (packet->stream_index == stream) avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
        }
        return false;
    }

    // Decodes up to the frame due at t seconds; true when the picture changed.
    bool advance(double t) {
        // Example: at 25 fps and t = 1.3 s, due is 32.
        long due = long(t * fps);
        if (due <= shown) return false;
        // Example at 25 fps: with shown = 10 and due = 70, the gap of 60 is more than 50, so shown
        // becomes 69 and only one frame is decoded. That frame is still the next one in the
        // stream.
        if (due - shown > 2 * long(fps)) shown = due - 1;   // far behind: skip rather than decode a backlog
        bool changed = false;
        // Stops early if decodeNext fails, so changed is true only when at least one picture was
        // actually decoded.
        while (shown < due && decodeNext()) {
            ++shown;
            changed = true;
        }
        return changed;
    }
};

// Overwritten from the command line in main.
int windowW = 2080, windowH = 900;
const int kTargetW = 640, kTargetH = 480;
std::vector<Clip> clips(4);
// target is the off-screen framebuffer and targetColour is its RGB8 colour renderbuffer.
GLuint textures[4], target = 0, targetColour = 0;
std::chrono::steady_clock::time_point started;

// Texture coordinate (0,0) sits at the top-left under the y-down projection that frame() sets. The
// decoded rows, which start at the top, therefore appear upright.
void quad(float x, float y, float w, float h) {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(x, y);
    glTexCoord2f(1, 0);
    glVertex2f(x + w, y);
    glTexCoord2f(1, 1);
    glVertex2f(x + w, y + h);
    glTexCoord2f(0, 1);
    glVertex2f(x, y + h);
    glEnd();
}

void frame() {
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    for (int k = 0; k < 4; ++k) {
        // Only clips whose picture changed are uploaded; the others keep their last texture.
        if (!clips[k].advance(t)) continue;
        glBindTexture(GL_TEXTURE_2D, textures[k]);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, clips[k].width, clips[k].height, GL_RGBA, GL_UNSIGNED_BYTE,
                        clips[k].rgba.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, kTargetW, kTargetH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Top is 0 and bottom is kTargetH, so quad coordinates are pixels of the target measured from
    // its top-left.
    glOrtho(0, kTargetW, kTargetH, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 1);
    // For each clip, the full-target quad is drawn and then its 160 x 120 preview at (20, 20),
    // giving eight blended quads in all.
    for (int k = 0; k < 4; ++k) {
        glBindTexture(GL_TEXTURE_2D, textures[k]);
        quad(0, 0, kTargetW, kTargetH);
        quad(20, 20, 160, 120);
    }
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    // The target at the output's place in the window, then the swap.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Example: in a 2080 x 900 window the target lands at x 1440 to 2080 and y 420 to 900. GL
    // window y grows upward, so that is the top-right corner.
    int x0 = windowW - kTargetW;
    glBlitFramebuffer(0, 0, kTargetW, kTargetH, x0, windowH - kTargetH, windowW, windowH, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    // This is the swap the preloaded counter counts, once per call to frame().
    glutSwapBuffers();
}

}  // namespace

int main(int argc, char** argv) {
    // Exits with 2 for a wrong argument count and with 1 for a clip that cannot be opened.
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT CLIP1 CLIP2 CLIP3 CLIP4\n", argv[0]);
        return 2;
    }
    // atoi gives 0 for text that is not a number.
    windowW = std::atoi(argv[1]);
    windowH = std::atoi(argv[2]);
    for (int k = 0; k < 4; ++k)
        if (!clips[k].open(argv[3 + k])) {
            std::fprintf(stderr, "cannot open %s\n", argv[3 + k]);
            return 1;
        }
    std::signal(SIGTERM, onStop);
    std::signal(SIGINT, onStop);
    // glutInit gets its own one-element argument list, so the clip paths are never parsed as GLUT
    // options.
    int one = 1;
    char name[] = "minimal";
    char* args[] = {name, nullptr};
    glutInit(&one, args);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInitWindowPosition(0, 0);
    glutInitWindowSize(windowW, windowH);
    glutCreateWindow("minimal compositor");
    // The display callback is empty because drawing happens in frame(), called from the loop
    // below, and not on redisplay.
    glutDisplayFunc([] {});
    glGenTextures(4, textures);
    for (int k = 0; k < 4; ++k) {
        glBindTexture(GL_TEXTURE_2D, textures[k]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Storage is allocated once at each clip's size with no data; frame() only ever updates it
        // with glTexSubImage2D.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, clips[k].width, clips[k].height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
    }
    glGenFramebuffers(1, &target);
    glGenRenderbuffers(1, &targetColour);
    glBindRenderbuffer(GL_RENDERBUFFER, targetColour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, kTargetW, kTargetH);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, targetColour);
    glClearColor(0, 0, 0, 1);
    // Switching back to the window's framebuffer before the clear means the window is cleared
    // once, with the black set just above.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // Taken just before the loop, so clip time 0 falls on the first frame.
    started = std::chrono::steady_clock::now();
    while (!stopRequested) {
        // glutMainLoopEvent handles pending events and returns, so frames are drawn back to back
        // with no pacing of their own.
        glutMainLoopEvent();
        frame();
    }
    return 0;
}
