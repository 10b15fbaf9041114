// Arduino control: each frame the six analog inputs of the board drive the
// parameters their patches name, and the panels follow.
#include "testApp.h"

#include <cmath>
#include <string>
#include <unordered_map>

namespace {

enum class Patch {
    Speed, Opacity, Volume, Playhead, Step, Blink, PlayheadTime, ColorTime, InvertTime,
    MasterFader, Composite, TextX, TextY, LightPaintTime, StretchX, StretchY, StretchSpeed
};

struct PatchEntry {
    Patch what;
    int layer;
    int id;   // element that shows the parameter
};

using PatchTable = std::unordered_map<std::string, PatchEntry>;

PatchTable makeTable() {
    PatchTable t;
    auto add = [&t](const char* base, int layer, Patch what, int id) {
        t[base + std::to_string(layer)] = {what, layer, id};
    };
    for (int L = 1; L <= 4; L++) {
        add("layerSpeed", L, Patch::Speed, 7 + L);
        add("layerVolume", L, Patch::Volume, 39 + L);
        add("layerPlayhead", L, Patch::Playhead, 23 + L);
        add("timeStep", L, Patch::Step, 47 + L);
        add("timePlayheadRandom", L, Patch::PlayheadTime, 63 + L);
    }
    for (int L = 1; L <= 8; L++) {
        add("layerOpacity", L, Patch::Opacity, 15 + L);
        add("timeBlink", L, Patch::Blink, 55 + L);
    }
    for (int L : {1, 2, 3, 4, 5}) {
        add("timeColorRandom", L, Patch::ColorTime, 67 + L);
        add("timeInvert", L, Patch::InvertTime, 75 + L);
        add("layerComposite", L, Patch::Composite, 83 + L);
    }
    add("timeColorRandom", 7, Patch::ColorTime, 74);
    add("timeColorRandom", 8, Patch::ColorTime, 75);
    add("timeInvert", 7, Patch::InvertTime, 82);
    add("layerComposite", 7, Patch::Composite, 90);
    t["masterFader"] = {Patch::MasterFader, 0, 93};
    t["textHorPos"] = {Patch::TextX, 0, 83};
    t["textVertPos"] = {Patch::TextY, 0, 94};
    t["lightPaintTime"] = {Patch::LightPaintTime, 0, 96};
    t["lightPaintStretchX"] = {Patch::StretchX, 0, 97};
    t["lightPaintStretchY"] = {Patch::StretchY, 0, 98};
    t["lightPaintStretchSpeed"] = {Patch::StretchSpeed, 0, 99};
    return t;
}

const PatchTable& patchTable() {
    static const PatchTable table = makeTable();
    return table;
}

}  // namespace

void testApp::LNarduinoUpdate() {
    // The learn buttons show which pins are armed, however they were armed or disarmed.
    for (int pin = 0; pin < 6; pin++) {
        if (learnShown[pin] == learnPin[pin]) continue;
        learnShown[pin] = learnPin[pin];
        unsigned char on = learnPin[pin] ? 1 : 0;
        if (gui) gui->update(LEARN_BUTTON_PIN_0 + pin, kGui_Value_Bool, &on, 1);
    }

    // A board plugged in again starts over: the wait, then the request for reports.
    if (arduino.reconnectIfGone()) analogReportingSent = false;
    if (!arduino.isArduinoReady()) return;
    if (!analogReportingSent) {
        for (int pin = 0; pin < 6; pin++) arduino.sendAnalogPinReporting(pin, 2);
        analogReportingSent = true;
    }
    arduino.update();
    if (!arduino.isArduinoReady()) return;   // it went away during this read
    for (int pin = 0; pin < 6; pin++) patchArduino(pin);
}

bool testApp::LNlearnButton(int id, int valueKind, const void* data) {
    const int pin = id - LEARN_BUTTON_PIN_0;
    if (pin < 0 || pin > 5) return false;
    if (valueKind == kGui_Value_Bool && data) {
        // A toggle: pressed on arms the pin, pressed off disarms it.
        learnPin[pin] = *static_cast<const unsigned char*>(data) != 0;
        learnShown[pin] = learnPin[pin];
    }
    return true;
}

void testApp::patchArduino(int pin) {
    if (pin < 0 || pin > 5) return;
    int reading = arduino.getAnalog(pin);
    // A pin that has not reported has no value to give: its -1 would hide or
    // stop whatever it is patched to.
    if (reading < 0) return;
    auto found = patchTable().find(pinPatch[pin]);
    if (found == patchTable().end()) return;

    const PatchEntry e = found->second;
    const int L = e.layer;
    const double a = reading;
    const double unit = a / 1023.0;
    auto pushFloat = [this](int id, float value) {
        if (gui) gui->update(id, kGui_Value_Float, &value, 4);
    };

    switch (e.what) {
    case Patch::Speed: {
        float s = float(5.0 * unit);
        speed[L - 1] = s;
        if (ofVideoPlayer* clip = LNcurrentPlayer(L)) clip->setSpeed(s);
        pushFloat(e.id, std::fabs(s));
        break;
    }
    case Patch::Opacity:
        opacity[L - 1] = float(unit);
        pushFloat(e.id, opacity[L - 1]);
        break;
    case Patch::Volume: {
        // The whole travel of the knob, silent to full, on the clip heard.
        float v = float(256.0 * unit);
        volume[L - 1] = v;
        if (ofVideoPlayer* clip = LNcurrentPlayer(L)) clip->setVolume(int(v));
        pushFloat(e.id, v);
        break;
    }
    case Patch::Playhead: {
        float p = float(unit);
        if (ofVideoPlayer* clip = LNcurrentPlayer(L)) clip->setPosition(p);
        pushFloat(e.id, p);
        break;
    }
    case Patch::Step: case Patch::Blink: case Patch::PlayheadTime: case Patch::ColorTime:
    case Patch::InvertTime: {
        float t = float(unit * 480.0);
        uint32_t period = t > 0 ? uint32_t(60000.0 / t) : 0;
        switch (e.what) {
        case Patch::Step: stepPeriod[L - 1] = period; break;
        case Patch::Blink: blinkPeriod[L - 1] = period; break;
        case Patch::PlayheadTime: playheadPeriod[L - 1] = period; break;
        case Patch::ColorTime: colorPeriod[L - 1] = period; break;
        default: invertPeriod[L - 1] = period; break;
        }
        pushFloat(e.id, t);
        break;
    }
    case Patch::MasterFader:
        masterFade = float(unit);
        pushFloat(e.id, 100.0f * masterFade);
        break;
    case Patch::Composite: {
        int c = int(unit * 7.0);
        if (c > 6) c = 6;
        composite[L - 1] = c;
        if (gui) gui->update(e.id, kGui_Value_Int, &c, 4);
        break;
    }
    case Patch::TextX:
        textX = int(outWidth * unit);
        pushFloat(e.id, float(100.0 * unit));
        break;
    case Patch::TextY:
        textY = int(outHeight * unit);
        pushFloat(e.id, float(100.0 * unit));
        break;
    case Patch::LightPaintTime: {
        float d = float(unit);
        lightPaintDuration = unsigned(1000.0 * d);
        pushFloat(e.id, d);
        break;
    }
    case Patch::StretchX:
        stretchX = float(unit);
        pushFloat(e.id, stretchX);
        break;
    case Patch::StretchY:
        stretchY = float(unit);
        pushFloat(e.id, stretchY);
        break;
    case Patch::StretchSpeed:
        stretchSpeed = float(unit);
        pushFloat(e.id, stretchSpeed);
        break;
    }
}
