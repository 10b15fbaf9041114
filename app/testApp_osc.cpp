// OSC control: the drain of the receiver's queue at each update, and the
// effect of each of the 115 addresses on the mixer, plus the board's pin learning.
#include "testApp.h"
#include "testApp_elements.h"

#include <cmath>
#include <string>
#include <unordered_map>

namespace {

enum class Osc {
    Fade,
    Select, Visibility, Reverse, Opacity, Speed, Step, Blink, Tempo, Invert, Composite2,
    CameraVisibility, LightPaint, Feedback, Mirror, CameraColor, Composite5, Clear, ColorTime,
    CameraBlink, FeedbackXY,
    Movie, RandomMovie, RandomFolder, Learn
};

struct OscEntry {
    Osc what;
    int n;   // layer, composite mode, colour index or grid cell, as the address says
};

using OscTable = std::unordered_map<std::string, OscEntry>;

OscTable makeTable() {
    OscTable t;
    t["/xtra/fade"] = {Osc::Fade, 0};
    for (int n = 1; n <= 4; n++) {
        std::string page = "/layer" + std::to_string(n);
        t[page] = {Osc::Select, n};
        t[page + "/visibility"] = {Osc::Visibility, n};
        t[page + "/reverse"] = {Osc::Reverse, n};
        t[page + "/opacity"] = {Osc::Opacity, n};
        t[page + "/speed"] = {Osc::Speed, n};
        t[page + "/step"] = {Osc::Step, n};
        t[page + "/blink"] = {Osc::Blink, n};
        t[page + "/tempo"] = {Osc::Tempo, n};
        t[page + "/invert"] = {Osc::Invert, n};
    }
    for (int k = 0; k <= 6; k++) t["/layer2/comp" + std::to_string(k)] = {Osc::Composite2, k};
    t["/layer5"] = {Osc::Select, 5};
    t["/layer5/visibility"] = {Osc::CameraVisibility, 5};
    t["/layer5/lightPaint"] = {Osc::LightPaint, 0};
    t["/layer5/feedback"] = {Osc::Feedback, 0};
    t["/layer5/mirror"] = {Osc::Mirror, 0};
    const char* colors[6] = {"red", "green", "blue", "pink", "yellow", "white"};
    for (int k = 0; k < 6; k++) t[std::string("/layer5/") + colors[k]] = {Osc::CameraColor, k};
    for (int k = 1; k <= 3; k++) t["/layer5/comp" + std::to_string(k)] = {Osc::Composite5, k - 1};
    t["/layer5/clear"] = {Osc::Clear, 0};
    t["/layer5/color"] = {Osc::ColorTime, 0};
    t["/layer5/blink"] = {Osc::CameraBlink, 0};
    t["/layer5/feedbackXY"] = {Osc::FeedbackXY, 0};
    t["/layer6"] = {Osc::Select, 6};
    t["/layer6/visibility"] = {Osc::Visibility, 6};
    t["/layer7"] = {Osc::Select, 7};
    t["/layer7/visibility"] = {Osc::Visibility, 7};
    t["/layer8"] = {Osc::Select, 8};
    t["/layer9/visibility"] = {Osc::Visibility, 8};   // the text layer's visibility address
    for (int y = 1; y <= THUMB_ROWS; y++)
        for (int x = 1; x <= THUMB_COLUMNS; x++)
            t["/mov/movs/" + std::to_string(x) + "/" + std::to_string(y)] = {Osc::Movie,
                                                                             (y - 1) * THUMB_COLUMNS + x - 1};
    t["/mov/random"] = {Osc::RandomMovie, 0};
    t["/mov/randomDir"] = {Osc::RandomFolder, 0};
    t["/arduino/learn"] = {Osc::Learn, 0};
    return t;
}

const OscTable& oscTable() {
    static const OscTable table = makeTable();
    return table;
}

// A message's 0..1 argument at its top sets these.
const double kFullScaleTempo = 480.0;   // per minute
const float kFullScaleSpeed = 5.0f;
const float kFullScaleStretch = 5.0f;

// Period in ms of a tempo in beats per minute; 0 (off) for none, or for one
// whose period would not fit an int.
uint32_t tempoPeriod(double bpm) {
    if (!(bpm > 0)) return 0;
    double ms = 60000.0 / bpm;
    if (ms > 2147483647.0) return 0;
    return uint32_t(ms);
}

// The tempo a panel shows for a period: the rate per minute that gives it.
float tempoShown(uint32_t period, double bpm) { return period == 0 ? 0.0f : float(bpm); }

// Milliseconds as an unsigned 32-bit count, held within its range.
uint32_t clampMs(double ms) {
    if (!(ms > 0)) return 0;
    if (ms >= 4294967295.0) return 4294967295u;
    return uint32_t(ms);
}

// How many leading arguments an address reads as numbers; the others read none.
int numbersNeeded(Osc what) {
    switch (what) {
    case Osc::Select: case Osc::Composite2: case Osc::CameraColor: case Osc::Composite5: case Osc::Movie:
        return 0;
    case Osc::FeedbackXY:
        return 2;
    default:
        return 1;
    }
}

// Shown (+1) or hidden (-1): a visibility address carries nothing else.
int visibilityOf(int i) { return i > 0 ? 1 : -1; }

}  // namespace

void testApp::LNoscUpdate() {
    // Only what is queued now: messages arriving meanwhile wait for the next frame.
    size_t waiting = oscReceiver.getNumWaitingMessages();
    ofxOscMessage m;
    for (size_t k = 0; k < waiting && oscReceiver.getNextMessage(&m); k++) LNoscDispatch(m);
}

void testApp::LNoscDispatch(const ofxOscMessage& m) {
    auto found = oscTable().find(m.getAddress());
    if (found == oscTable().end()) return;
    for (int k = 0; k < m.getNumArgs(); k++)
        if (!m.isArgFinite(k)) return;   // NaN or infinity would poison the state

    const OscEntry e = found->second;
    // A needed argument that is missing or not a number (text, a blob) would
    // read as 0 and hide, stop or switch off what the address drives.
    for (int k = 0; k < numbersNeeded(e.what); k++) {
        if (!m.isArgNumeric(k)) {
            ofxOscReportUnusable(m, k, "the message changes nothing");
            return;
        }
    }
    const int L = e.n;

    switch (e.what) {
    case Osc::Fade: {
        float f = m.getArgAsFloat(0);
        if (!std::isfinite(100.0f * f)) break;   // the fader shows percent
        masterFade = f;
        pushFloat(gui, EL_MASTER_FADE, 100.0f * masterFade);
        break;
    }
    case Osc::Select:
        selectedLayer = L;
        break;
    case Osc::Visibility: {
        visibility[L - 1] = visibilityOf(m.getArgAsInt32(0));
        if (L <= LAYER_VIDEO_4) LNvisibilityChanged(L);
        break;
    }
    case Osc::Reverse: {
        if (m.getArgAsInt32(0) != 1) break;
        ofVideoPlayer* clip = LNcurrentPlayer(L);
        if (!clip) break;
        float s = clip->getSpeed();
        speed[L - 1] = -s;
        clip->setSpeed(-s);
        break;
    }
    case Osc::Opacity: {
        opacity[L - 1] = m.getArgAsFloat(0);
        pushFloat(gui, elementOf(EL_OPACITY, L), opacity[L - 1]);
        break;
    }
    case Osc::Speed: {
        float s = kFullScaleSpeed * m.getArgAsFloat(0);
        if (!std::isfinite(s)) break;   // a float near its limit overflows when scaled
        speed[L - 1] = s;
        if (ofVideoPlayer* clip = LNcurrentPlayer(L)) clip->setSpeed(speed[L - 1]);
        pushFloat(gui, elementOf(EL_SPEED, L), std::fabs(speed[L - 1]));   // the speed elements show the magnitude
        break;
    }
    case Osc::Step: case Osc::Blink: case Osc::Tempo: case Osc::Invert: case Osc::CameraBlink: {
        double t = kFullScaleTempo * double(m.getArgAsFloat(0));
        uint32_t period = tempoPeriod(t);
        int id = 0;
        switch (e.what) {
        case Osc::Step: stepPeriod[L - 1] = period; id = elementOf(EL_STEP_TIME, L); break;
        case Osc::Blink: blinkPeriod[L - 1] = period; id = elementOf(EL_BLINK_TIME, L); break;
        case Osc::Tempo: playheadPeriod[L - 1] = period; id = elementOf(EL_PLAYHEAD_TIME, L); break;
        case Osc::Invert: invertPeriod[L - 1] = period; id = elementOf(EL_INVERT_TIME, L); break;
        default:
            blinkPeriod[LAYER_CAMERA - 1] = period;
            id = elementOf(EL_BLINK_TIME, LAYER_CAMERA);
            break;
        }
        pushFloat(gui, id, tempoShown(period, t));
        break;
    }
    case Osc::Composite2:
        composite[LAYER_VIDEO_2 - 1] = L;
        pushInt(gui, elementOf(EL_COMPOSITE, LAYER_VIDEO_2), L);
        break;
    case Osc::CameraVisibility: {
        visibility[LAYER_CAMERA - 1] = visibilityOf(m.getArgAsInt32(0));
        if (visibility[LAYER_CAMERA - 1] == 1) {
            feedbackOffsetX = feedbackOffsetY = 0;
            if (!cameraReady) LNinitWebcam();
        }
        break;
    }
    case Osc::LightPaint:
        lightPaint = m.getArgAsInt32(0) != 0;
        break;
    case Osc::Feedback:
        feedback = m.getArgAsInt32(0) != 0;
        break;
    case Osc::Mirror:
        cameraMirror = m.getArgAsInt32(0) != 0;
        break;
    case Osc::CameraColor: {
        static const float kColors[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}};
        colorR[LAYER_CAMERA - 1] = kColors[L][0];
        colorG[LAYER_CAMERA - 1] = kColors[L][1];
        colorB[LAYER_CAMERA - 1] = kColors[L][2];
        break;
    }
    case Osc::Composite5:
        composite[LAYER_CAMERA - 1] = L;
        pushInt(gui, elementOf(EL_COMPOSITE, LAYER_CAMERA), L);
        break;
    case Osc::Clear: {
        double seconds = 60.0 * double(m.getArgAsFloat(0));
        lightPaintDuration = clampMs(1000.0 * seconds);
        pushFloat(gui, EL_LIGHT_PAINT_TIME, float(lightPaintDuration / 1000.0));   // seconds, as the element counts
        break;
    }
    case Osc::ColorTime: {
        double seconds = 60.0 * double(m.getArgAsFloat(0));
        uint32_t period = clampMs(1000.0 * seconds);
        colorPeriod[LAYER_CAMERA - 1] = period;
        // A tempo element: it shows the rate per minute of that period.
        pushFloat(gui, elementOf(EL_COLOR_TIME, LAYER_CAMERA), period == 0 ? 0.0f : float(60000.0 / period));
        break;
    }
    case Osc::FeedbackXY: {
        float x = kFullScaleStretch * m.getArgAsFloat(0);
        float y = kFullScaleStretch * m.getArgAsFloat(1);
        if (!std::isfinite(x) || !std::isfinite(y)) break;
        stretchX = x;
        pushFloat(gui, EL_STRETCH_X, stretchX);
        stretchY = y;
        pushFloat(gui, EL_STRETCH_Y, stretchY);
        break;
    }
    case Osc::Movie:
        LNclickChangeMovie(L);
        break;
    case Osc::RandomMovie:
        if (m.getArgAsInt32(0) == 1) LNclickChangeMovie(int(ofRandom(0, THUMBS_PER_PAGE - 1)));
        break;
    case Osc::RandomFolder: {
        if (m.getArgAsInt32(0) != 0 || folderCount <= 0) break;
        int folder = int(ofRandom(0, float(folderCount)));
        openFolder = folder < folderCount ? folder : folderCount - 1;
        LNchangeFolderStepPrepare();
        thumbLoading = 1;
        break;
    }
    case Osc::Learn: {
        // Arms a board pin: the next panel control moved becomes its patch.
        int pin = m.getArgAsInt32(0);
        if (pin < 0 || pin >= BOARD_PIN_COUNT) {
            static ofxOscLineLimit lines;
            uint64_t n = 0;
            if (lines.add(1, &n)) {
                printf("osc: /arduino/learn takes a pin number 0..5, not %d; %llu such message(s) so far\n", pin,
                       (unsigned long long)n);
                fflush(stdout);
            }
            break;
        }
        learnPin[pin] = true;
        break;
    }
    }
}
