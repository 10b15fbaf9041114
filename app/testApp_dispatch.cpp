// Control-panel values: every widget report arrives here by element id.
#include "testApp.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

enum RowKind { ROW_NONE, ROW_FLOAT, ROW_INT, ROW_COLOR_THEN_ANY, ROW_FLOAT_THEN_ANY };

// Tempo element value (per minute) to a period in ms; 0 switches the timer off.
uint32_t periodOf(float v) {
    if (!(v > 0)) return 0;
    float q = 60000.0f / v;
    if (!(q < 2147483648.0f)) return 0;
    return uint32_t(int32_t(q));
}

// Truncation toward zero that saturates instead of overflowing.
int truncSaturated(double v) {
    if (v >= double(INT_MAX)) return INT_MAX;
    if (v <= double(INT_MIN)) return INT_MIN;
    return int(v);
}

// The learn name of an element, or nullptr.
const char* learnName(int id) {
    static const char* const kVideo[4][5] = {
        {"layerSpeed1", "layerPlayhead1", "layerVolume1", "timeStep1", "timePlayheadRandom1"},
        {"layerSpeed2", "layerPlayhead2", "layerVolume2", "timeStep2", "timePlayheadRandom2"},
        {"layerSpeed3", "layerPlayhead3", "layerVolume3", "timeStep3", "timePlayheadRandom3"},
        {"layerSpeed4", "layerPlayhead4", "layerVolume4", "timeStep4", "timePlayheadRandom4"},
    };
    static const char* const kOpacity[8] = {"layerOpacity1", "layerOpacity2", "layerOpacity3", "layerOpacity4",
                                            "layerOpacity5", "layerOpacity6", "layerOpacity7", "layerOpacity8"};
    static const char* const kBlink[8] = {"timeBlink1", "timeBlink2", "timeBlink3", "timeBlink4",
                                          "timeBlink5", "timeBlink6", "timeBlink7", "timeBlink8"};
    static const char* const kColorTime[5] = {"timeColorRandom1", "timeColorRandom2", "timeColorRandom3",
                                              "timeColorRandom4", "timeColorRandom5"};
    static const char* const kInvertTime[5] = {"timeInvert1", "timeInvert2", "timeInvert3", "timeInvert4",
                                               "timeInvert5"};
    static const char* const kComposite[5] = {"layerComposite1", "layerComposite2", "layerComposite3",
                                              "layerComposite4", "layerComposite5"};
    if (id >= 8 && id <= 11) return kVideo[id - 8][0];
    if (id >= 16 && id <= 23) return kOpacity[id - 16];
    if (id >= 24 && id <= 27) return kVideo[id - 24][1];
    if (id >= 40 && id <= 43) return kVideo[id - 40][2];
    if (id >= 48 && id <= 51) return kVideo[id - 48][3];
    if (id >= 56 && id <= 63) return kBlink[id - 56];
    if (id >= 64 && id <= 67) return kVideo[id - 64][4];
    if (id >= 68 && id <= 72) return kColorTime[id - 68];
    if (id >= 76 && id <= 80) return kInvertTime[id - 76];
    if (id >= 84 && id <= 88) return kComposite[id - 84];
    switch (id) {
        case 73: return "timeRot3D";
        case 74: return "timeColorRandom7";
        case 75: return "timeColorRandom8";
        case 82: return "timeInvert7";
        case 83: return "textHorPos";
        case 90: return "layerComposite7";
        case 93: return "masterFader";
        case 94: return "textVertPos";
        case 96: return "lightPaintTime";
        case 97: return "lightPaintStretchX";
        case 98: return "lightPaintStretchY";
        case 99: return "lightPaintStretchSpeed";
        default: return nullptr;
    }
}

RowKind rowKind(int id) {
    if ((id >= 8 && id <= 11) || (id >= 16 && id <= 27) || (id >= 48 && id <= 51) || (id >= 56 && id <= 83) ||
        id == 93 || id == 94 || (id >= 96 && id <= 99))
        return ROW_FLOAT;
    if (id >= 84 && id <= 90) return ROW_INT;
    if ((id >= 36 && id <= 39) || (id >= 52 && id <= 55)) return ROW_COLOR_THEN_ANY;
    if (id >= 40 && id <= 43) return ROW_FLOAT_THEN_ANY;
    return ROW_NONE;
}

}  // namespace

void testApp::handleGui(int id, int valueKind, void* data, int /*length*/) {
    if (LNlearnButton(id, valueKind, data)) return;
    RowKind row = rowKind(id);
    if (row == ROW_NONE) return;

    switch (row) {
        case ROW_FLOAT: {
            if (valueKind != kGui_Value_Float || !data) break;
            float v;
            std::memcpy(&v, data, sizeof v);
            if (!std::isfinite(v)) break;   // a broken value never reaches the mixer
            if (id >= 8 && id <= 11) {
                int L = id - 7;
                speed[L - 1] = v;
                if (ofVideoPlayer* p = LNcurrentPlayer(L)) p->setSpeed(v);
            } else if (id >= 16 && id <= 23) {
                opacity[id - 16] = v;
            } else if (id >= 24 && id <= 27) {
                // A start value of a rebuild is no reason to move a playing clip.
                if (keepingInputs) break;
                if (ofVideoPlayer* p = LNcurrentPlayer(id - 23)) p->setPosition(v);
            } else if (id >= 48 && id <= 51) {
                stepPeriod[id - 48] = periodOf(v);
            } else if (id >= 56 && id <= 63) {
                blinkPeriod[id - 56] = periodOf(v);
            } else if (id >= 64 && id <= 67) {
                playheadPeriod[id - 64] = periodOf(v);
            } else if (id >= 68 && id <= 72) {
                colorPeriod[id - 68] = periodOf(v);
            } else if (id == 73) {
                rotationPeriod3D = periodOf(v);
            } else if (id == 74) {
                colorPeriod[LAYER_STILL_IMAGE - 1] = periodOf(v);
            } else if (id == 75) {
                colorPeriod[LAYER_TEXT - 1] = periodOf(v);
            } else if (id >= 76 && id <= 80) {
                invertPeriod[id - 76] = periodOf(v);
            } else if (id == 81) {
                scalePeriod3D = periodOf(v);
            } else if (id == 82) {
                invertPeriod[LAYER_STILL_IMAGE - 1] = periodOf(v);
            } else if (id == 83) {
                textX = truncSaturated(double(float(outWidth) * (v / 100.0f)));
            } else if (id == 93) {
                masterFade = v / 100.0f;
            } else if (id == 94) {
                textY = truncSaturated(double(float(outHeight) * (v / 100.0f)));
            } else if (id == 96) {
                // Seconds to ms; saturates rather than wrapping.
                float ms = 1000.0f * v;
                if (!(ms > 0)) lightPaintDuration = 0;
                else if (ms >= 4294967295.0f) lightPaintDuration = UINT_MAX;
                else lightPaintDuration = (unsigned int)ms;
            } else if (id == 97) {
                stretchX = v;
            } else if (id == 98) {
                stretchY = v;
            } else if (id == 99) {
                stretchSpeed = v;
            }
            break;
        }
        case ROW_INT: {
            if (valueKind != kGui_Value_Int || !data) break;
            int v;
            std::memcpy(&v, data, sizeof v);
            // Only the seven modes exist; anything else keeps the layer's mode.
            if (v < 0 || v >= COMPOSITE_COUNT) break;
            if (id >= 84 && id <= 88) composite[id - 84] = v;
            else if (id == 89) composite[LAYER_3D_OBJECT - 1] = v;
            else if (id == 90) composite[LAYER_STILL_IMAGE - 1] = v;
            break;
        }
        case ROW_COLOR_THEN_ANY: {
            int L = id <= 39 ? id - 35 : id - 47;
            if (valueKind == kGui_Value_Color && data) {
                ofRGBA c;
                std::memcpy(&c, data, sizeof c);
                if (std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a)) guiColor = c;
            }
            colorR[L - 1] = guiColor.r;
            colorG[L - 1] = guiColor.g;
            colorB[L - 1] = guiColor.b;
            break;
        }
        case ROW_FLOAT_THEN_ANY: {
            int L = id - 39;
            if (valueKind == kGui_Value_Float && data) {
                float v;
                std::memcpy(&v, data, sizeof v);
                if (std::isfinite(v)) volume[L - 1] = v;
            }
            // The clip heard is the current page's; the others get the volume
            // when their page becomes current.
            if (ofVideoPlayer* p = LNcurrentPlayer(L)) p->setVolume(truncSaturated(double(volume[L - 1])));
            break;
        }
        case ROW_NONE:
            break;
    }

    // Armed pins take the learn name of whatever element reports next.
    if (const char* name = learnName(id)) {
        for (int k = 0; k < 6; k++) {
            if (learnPin[k]) {
                pinPatch[k] = name;
                learnPin[k] = false;
            }
        }
    }
}
