// Control-panel values: every widget report arrives here by element id.
#include "testApp.h"
#include "testApp_elements.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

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

}  // namespace

void testApp::handleGui(int id, int valueKind, void* data, int /*length*/) {
    if (LNlearnButton(id, valueKind, data)) return;
    const ElementRow* row = elementRow(id);
    if (!row) return;
    const int L = row->layer;

    switch (elementValue(row->kind)) {
        case ElementValue::Float: {
            if (valueKind != kGui_Value_Float || !data) break;
            float v;
            std::memcpy(&v, data, sizeof v);
            if (!std::isfinite(v)) break;   // a broken value never reaches the mixer
            switch (row->kind) {
                case ElementKind::Speed:
                    speed[L - 1] = v;
                    if (ofVideoPlayer* p = LNcurrentPlayer(L)) p->setSpeed(v);
                    break;
                case ElementKind::Opacity:
                    opacity[L - 1] = v;
                    break;
                case ElementKind::Playhead:
                    // A start value of a rebuild is no reason to move a playing clip.
                    if (keepingInputs) break;
                    if (ofVideoPlayer* p = LNcurrentPlayer(L)) p->setPosition(v);
                    break;
                case ElementKind::StepTime: stepPeriod[L - 1] = periodOf(v); break;
                case ElementKind::BlinkTime: blinkPeriod[L - 1] = periodOf(v); break;
                case ElementKind::PlayheadTime: playheadPeriod[L - 1] = periodOf(v); break;
                case ElementKind::ColorTime: colorPeriod[L - 1] = periodOf(v); break;
                case ElementKind::InvertTime: invertPeriod[L - 1] = periodOf(v); break;
                case ElementKind::Rotation3DTime: rotationPeriod3D = periodOf(v); break;
                case ElementKind::Scale3DTime: scalePeriod3D = periodOf(v); break;
                // The text's place is a percentage of the output.
                case ElementKind::TextX: textX = truncSaturated(double(float(outWidth) * (v / 100.0f))); break;
                case ElementKind::TextY: textY = truncSaturated(double(float(outHeight) * (v / 100.0f))); break;
                case ElementKind::MasterFade: masterFade = v / 100.0f; break;
                case ElementKind::LightPaintTime: {
                    // Seconds to ms; saturates rather than wrapping.
                    float ms = 1000.0f * v;
                    if (!(ms > 0)) lightPaintDuration = 0;
                    else if (ms >= 4294967295.0f) lightPaintDuration = UINT_MAX;
                    else lightPaintDuration = (unsigned int)ms;
                    break;
                }
                case ElementKind::StretchX: stretchX = v; break;
                case ElementKind::StretchY: stretchY = v; break;
                case ElementKind::StretchSpeed: stretchSpeed = v; break;
                default: break;
            }
            break;
        }
        case ElementValue::Int: {
            if (valueKind != kGui_Value_Int || !data) break;
            int v;
            std::memcpy(&v, data, sizeof v);
            // Only the seven modes exist; anything else keeps the layer's mode.
            if (v < 0 || v >= COMPOSITE_COUNT) break;
            composite[L - 1] = v;
            break;
        }
        case ElementValue::ColorThenAny: {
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
        case ElementValue::FloatThenAny: {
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
    }

    // Armed pins take the learn name of whatever element reports next.
    if (row->learnName) {
        for (int k = 0; k < BOARD_PIN_COUNT; k++) {
            if (learnPin[k]) {
                pinPatch[k] = row->learnName;
                learnPin[k] = false;
            }
        }
    }
}
