// Arduino control: each frame the six analog inputs of the board drive the
// parameters their patches name, and the panels follow.
#include "testApp.h"
#include "testApp_elements.h"

#include <cmath>

namespace {

// A pin's reading at the top of its travel.
const double kFullScaleReading = 1023.0;
// The tempo a pin at the top of its travel sets, per minute.
const double kFullScaleTempo = 480.0;
// The speed a pin at the top of its travel sets.
const double kFullScaleSpeed = 5.0;
// The mode byte that switches a pin's reports on (any non-zero one does).
const int kReportingOn = 2;

}  // namespace

void testApp::LNarduinoUpdate() {
    // The learn buttons show which pins are armed, however they were armed or disarmed.
    for (int pin = 0; pin < BOARD_PIN_COUNT; pin++) {
        if (learnShown[pin] == learnPin[pin]) continue;
        learnShown[pin] = learnPin[pin];
        unsigned char on = learnPin[pin] ? 1 : 0;
        if (gui) gui->update(LEARN_BUTTON_PIN_0 + pin, kGui_Value_Bool, &on, 1);
    }

    // A board plugged in again starts over: the wait, then the request for reports.
    if (arduino.reconnectIfGone()) analogReportingSent = false;
    if (!arduino.isArduinoReady()) return;
    if (!analogReportingSent) {
        for (int pin = 0; pin < BOARD_PIN_COUNT; pin++) arduino.sendAnalogPinReporting(pin, kReportingOn);
        analogReportingSent = true;
    }
    arduino.update();
    if (!arduino.isArduinoReady()) return;   // it went away during this read
    for (int pin = 0; pin < BOARD_PIN_COUNT; pin++) patchArduino(pin);
}

bool testApp::LNlearnButton(int id, int valueKind, const void* data) {
    const int pin = id - LEARN_BUTTON_PIN_0;
    if (pin < 0 || pin >= BOARD_PIN_COUNT) return false;
    if (valueKind == kGui_Value_Bool && data) {
        // A toggle: pressed on arms the pin, pressed off disarms it.
        learnPin[pin] = *static_cast<const unsigned char*>(data) != 0;
        learnShown[pin] = learnPin[pin];
    }
    return true;
}

void testApp::patchArduino(int pin) {
    if (pin < 0 || pin >= BOARD_PIN_COUNT) return;
    int reading = arduino.getAnalog(pin);
    // A pin that has not reported has no value to give: its -1 would hide or
    // stop whatever it is patched to.
    if (reading < 0) return;
    // The patch is the element whose learn name the pin holds.
    const ElementRow* e = elementByLearnName(pinPatch[pin].c_str());
    if (!e) return;

    const int L = e->layer;
    const double a = reading;
    const double unit = a / kFullScaleReading;

    switch (e->kind) {
    case ElementKind::Speed: {
        float s = float(kFullScaleSpeed * unit);
        speed[L - 1] = s;
        if (ofVideoPlayer* clip = LNcurrentPlayer(L)) clip->setSpeed(s);
        pushFloat(gui, e->id, std::fabs(s));
        break;
    }
    case ElementKind::Opacity:
        opacity[L - 1] = float(unit);
        pushFloat(gui, e->id, opacity[L - 1]);
        break;
    case ElementKind::Volume: {
        // The whole travel of the knob, silent to full, on the clip heard.
        float v = float(double(VOLUME_FULL) * unit);
        volume[L - 1] = v;
        if (ofVideoPlayer* clip = LNcurrentPlayer(L)) clip->setVolume(int(v));
        pushFloat(gui, e->id, v);
        break;
    }
    case ElementKind::Playhead: {
        float p = float(unit);
        if (ofVideoPlayer* clip = LNcurrentPlayer(L)) clip->setPosition(p);
        pushFloat(gui, e->id, p);
        break;
    }
    case ElementKind::StepTime: case ElementKind::BlinkTime: case ElementKind::PlayheadTime: case ElementKind::ColorTime:
    case ElementKind::InvertTime: {
        float t = float(unit * kFullScaleTempo);
        uint32_t period = t > 0 ? uint32_t(60000.0 / t) : 0;
        switch (e->kind) {
        case ElementKind::StepTime: stepPeriod[L - 1] = period; break;
        case ElementKind::BlinkTime: blinkPeriod[L - 1] = period; break;
        case ElementKind::PlayheadTime: playheadPeriod[L - 1] = period; break;
        case ElementKind::ColorTime: colorPeriod[L - 1] = period; break;
        default: invertPeriod[L - 1] = period; break;
        }
        pushFloat(gui, e->id, t);
        break;
    }
    case ElementKind::MasterFade:
        masterFade = float(unit);
        pushFloat(gui, e->id, 100.0f * masterFade);
        break;
    case ElementKind::Composite: {
        int c = int(unit * double(COMPOSITE_COUNT));
        if (c > COMPOSITE_COUNT - 1) c = COMPOSITE_COUNT - 1;
        composite[L - 1] = c;
        pushInt(gui, e->id, c);
        break;
    }
    case ElementKind::TextX:
        textX = int(outWidth * unit);
        pushFloat(gui, e->id, float(100.0 * unit));
        break;
    case ElementKind::TextY:
        textY = int(outHeight * unit);
        pushFloat(gui, e->id, float(100.0 * unit));
        break;
    case ElementKind::LightPaintTime: {
        float d = float(unit);
        lightPaintDuration = unsigned(1000.0 * d);
        pushFloat(gui, e->id, d);
        break;
    }
    case ElementKind::StretchX:
        stretchX = float(unit);
        pushFloat(gui, e->id, stretchX);
        break;
    case ElementKind::StretchY:
        stretchY = float(unit);
        pushFloat(gui, e->id, stretchY);
        break;
    case ElementKind::StretchSpeed:
        stretchSpeed = float(unit);
        pushFloat(gui, e->id, stretchSpeed);
        break;
    case ElementKind::Color: case ElementKind::Rotation3DTime: case ElementKind::Scale3DTime:
        break;   // no patch drives these
    }
}
