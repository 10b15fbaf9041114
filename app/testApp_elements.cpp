// The element table (testApp_elements.h) and its look-ups.
#include "testApp_elements.h"

#include <cstring>

namespace {
using K = ElementKind;
}  // namespace

// Maps each panel element id to what it drives (kind), the layer it sets (0 for global ones) and
// the name a board pin learns from it (nullptr when it cannot be learned). kElementRows is the
// single list, in id order. elementRow finds a row by id through RowIndex, an id-to-row array
// built on its first call. The other look-ups scan the rows in order and return the first match.
// The learn names are what defaultPinPatch hands out and what elementByLearnName resolves back to
// a row.
const ElementRow kElementRows[] = {
    {elementOf(EL_SPEED, 1), K::Speed, 1, "layerSpeed1"},
    {elementOf(EL_SPEED, 2), K::Speed, 2, "layerSpeed2"},
    {elementOf(EL_SPEED, 3), K::Speed, 3, "layerSpeed3"},
    {elementOf(EL_SPEED, 4), K::Speed, 4, "layerSpeed4"},
    {elementOf(EL_OPACITY, 1), K::Opacity, 1, "layerOpacity1"},
    {elementOf(EL_OPACITY, 2), K::Opacity, 2, "layerOpacity2"},
    {elementOf(EL_OPACITY, 3), K::Opacity, 3, "layerOpacity3"},
    {elementOf(EL_OPACITY, 4), K::Opacity, 4, "layerOpacity4"},
    {elementOf(EL_OPACITY, 5), K::Opacity, 5, "layerOpacity5"},
    {elementOf(EL_OPACITY, 6), K::Opacity, 6, "layerOpacity6"},
    {elementOf(EL_OPACITY, 7), K::Opacity, 7, "layerOpacity7"},
    {elementOf(EL_OPACITY, 8), K::Opacity, 8, "layerOpacity8"},
    {elementOf(EL_PLAYHEAD, 1), K::Playhead, 1, "layerPlayhead1"},
    {elementOf(EL_PLAYHEAD, 2), K::Playhead, 2, "layerPlayhead2"},
    {elementOf(EL_PLAYHEAD, 3), K::Playhead, 3, "layerPlayhead3"},
    {elementOf(EL_PLAYHEAD, 4), K::Playhead, 4, "layerPlayhead4"},
    {elementOf(EL_COLOR_VIDEO, 1), K::Color, 1, nullptr},
    {elementOf(EL_COLOR_VIDEO, 2), K::Color, 2, nullptr},
    {elementOf(EL_COLOR_VIDEO, 3), K::Color, 3, nullptr},
    {elementOf(EL_COLOR_VIDEO, 4), K::Color, 4, nullptr},
    {elementOf(EL_VOLUME, 1), K::Volume, 1, "layerVolume1"},
    {elementOf(EL_VOLUME, 2), K::Volume, 2, "layerVolume2"},
    {elementOf(EL_VOLUME, 3), K::Volume, 3, "layerVolume3"},
    {elementOf(EL_VOLUME, 4), K::Volume, 4, "layerVolume4"},
    {elementOf(EL_STEP_TIME, 1), K::StepTime, 1, "timeStep1"},
    {elementOf(EL_STEP_TIME, 2), K::StepTime, 2, "timeStep2"},
    {elementOf(EL_STEP_TIME, 3), K::StepTime, 3, "timeStep3"},
    {elementOf(EL_STEP_TIME, 4), K::StepTime, 4, "timeStep4"},
    {EL_COLOR_OTHER + 0, K::Color, 5, nullptr},
    {EL_COLOR_OTHER + 1, K::Color, 6, nullptr},
    {EL_COLOR_OTHER + 2, K::Color, 7, nullptr},
    {EL_COLOR_OTHER + 3, K::Color, 8, nullptr},
    {elementOf(EL_BLINK_TIME, 1), K::BlinkTime, 1, "timeBlink1"},
    {elementOf(EL_BLINK_TIME, 2), K::BlinkTime, 2, "timeBlink2"},
    {elementOf(EL_BLINK_TIME, 3), K::BlinkTime, 3, "timeBlink3"},
    {elementOf(EL_BLINK_TIME, 4), K::BlinkTime, 4, "timeBlink4"},
    {elementOf(EL_BLINK_TIME, 5), K::BlinkTime, 5, "timeBlink5"},
    {elementOf(EL_BLINK_TIME, 6), K::BlinkTime, 6, "timeBlink6"},
    {elementOf(EL_BLINK_TIME, 7), K::BlinkTime, 7, "timeBlink7"},
    {elementOf(EL_BLINK_TIME, 8), K::BlinkTime, 8, "timeBlink8"},
    {elementOf(EL_PLAYHEAD_TIME, 1), K::PlayheadTime, 1, "timePlayheadRandom1"},
    {elementOf(EL_PLAYHEAD_TIME, 2), K::PlayheadTime, 2, "timePlayheadRandom2"},
    {elementOf(EL_PLAYHEAD_TIME, 3), K::PlayheadTime, 3, "timePlayheadRandom3"},
    {elementOf(EL_PLAYHEAD_TIME, 4), K::PlayheadTime, 4, "timePlayheadRandom4"},
    {elementOf(EL_COLOR_TIME, 1), K::ColorTime, 1, "timeColorRandom1"},
    {elementOf(EL_COLOR_TIME, 2), K::ColorTime, 2, "timeColorRandom2"},
    {elementOf(EL_COLOR_TIME, 3), K::ColorTime, 3, "timeColorRandom3"},
    {elementOf(EL_COLOR_TIME, 4), K::ColorTime, 4, "timeColorRandom4"},
    {elementOf(EL_COLOR_TIME, 5), K::ColorTime, 5, "timeColorRandom5"},
    // The board has no patch for the 3D object's tempos: a pin that learns
    // this name drives nothing.
    {EL_ROTATION_3D_TIME, K::Rotation3DTime, 6, "timeRot3D"},
    {EL_COLOR_TIME_STILL, K::ColorTime, 7, "timeColorRandom7"},
    {EL_COLOR_TIME_TEXT, K::ColorTime, 8, "timeColorRandom8"},
    {elementOf(EL_INVERT_TIME, 1), K::InvertTime, 1, "timeInvert1"},
    {elementOf(EL_INVERT_TIME, 2), K::InvertTime, 2, "timeInvert2"},
    {elementOf(EL_INVERT_TIME, 3), K::InvertTime, 3, "timeInvert3"},
    {elementOf(EL_INVERT_TIME, 4), K::InvertTime, 4, "timeInvert4"},
    {elementOf(EL_INVERT_TIME, 5), K::InvertTime, 5, "timeInvert5"},
    {EL_SCALE_3D_TIME, K::Scale3DTime, 6, nullptr},
    {EL_INVERT_TIME_STILL, K::InvertTime, 7, "timeInvert7"},
    {EL_TEXT_X, K::TextX, 0, "textHorPos"},
    {elementOf(EL_COMPOSITE, 1), K::Composite, 1, "layerComposite1"},
    {elementOf(EL_COMPOSITE, 2), K::Composite, 2, "layerComposite2"},
    {elementOf(EL_COMPOSITE, 3), K::Composite, 3, "layerComposite3"},
    {elementOf(EL_COMPOSITE, 4), K::Composite, 4, "layerComposite4"},
    {elementOf(EL_COMPOSITE, 5), K::Composite, 5, "layerComposite5"},
    {elementOf(EL_COMPOSITE, 6), K::Composite, 6, nullptr},
    {elementOf(EL_COMPOSITE, 7), K::Composite, 7, "layerComposite7"},
    {EL_MASTER_FADE, K::MasterFade, 0, "masterFader"},
    {EL_TEXT_Y, K::TextY, 0, "textVertPos"},
    {EL_LIGHT_PAINT_TIME, K::LightPaintTime, 0, "lightPaintTime"},
    {EL_STRETCH_X, K::StretchX, 0, "lightPaintStretchX"},
    {EL_STRETCH_Y, K::StretchY, 0, "lightPaintStretchY"},
    {EL_STRETCH_SPEED, K::StretchSpeed, 0, "lightPaintStretchSpeed"},
};

// Derived from the array's size, so adding or removing a row needs no other change; the table has
// 73 rows, and RowIndex stores row numbers as signed char, so it must stay below 128 rows.
const int kElementRowCount = int(sizeof kElementRows / sizeof kElementRows[0]);

namespace {

// Row index by element id, made once; -1 where no row has the id.
enum { kIdLimit = EL_STRETCH_SPEED + 1 };

// Direct id-to-row map, so elementRow costs one array read instead of a scan; every row id must be
// below kIdLimit, which holds while EL_STRETCH_SPEED is the largest id in the table.
struct RowIndex {
    signed char at[kIdLimit];
    RowIndex() {
        // Filling with -1 first makes ids no row names, such as 0 to 7, 91, 92 or 95, read as
        // absent.
        for (int id = 0; id < kIdLimit; id++) at[id] = -1;
        // Rows are written in table order, so if two rows ever shared an id the later row would be
        // the one found.
        for (int r = 0; r < kElementRowCount; r++) at[kElementRows[r].id] = static_cast<signed char>(r);
    }
};

// A function-local static, built on the first call and reused afterwards.
const RowIndex& rowIndex() {
    static const RowIndex index;
    return index;
}

// The elements a pin's patch starts with: the opacity of layers 1 to 5 and 7.
const int kDefaultPinElement[BOARD_PIN_COUNT] = {
    elementOf(EL_OPACITY, 1), elementOf(EL_OPACITY, 2), elementOf(EL_OPACITY, 3),
    elementOf(EL_OPACITY, 4), elementOf(EL_OPACITY, 5), elementOf(EL_OPACITY, 7),
};

}  // namespace

const ElementRow* elementRow(int id) {
    // Ids outside 0..99 are refused before indexing; for example LEARN_BUTTON_PIN_0 (130) gives
    // nullptr.
    if (id < 0 || id >= kIdLimit) return nullptr;
    int r = rowIndex().at[id];
    // Example: id 20 is elementOf(EL_OPACITY, 5), which sits at row 8, so its learn name is
    // "layerOpacity5".
    return r < 0 ? nullptr : &kElementRows[r];
}

const ElementRow* elementByLearnName(const char* name) {
    // A null name matches nothing; rows without a learn name are skipped in the loop, so they can
    // never be found by name.
    if (!name) return nullptr;
    for (const ElementRow& row : kElementRows)
        if (row.learnName && std::strcmp(row.learnName, name) == 0) return &row;
    // Also reached for any name the table does not hold, so a pin patch naming an unknown element
    // resolves to no row.
    return nullptr;
}

// Linear scan, first match wins. Global rows carry layer 0, so elementFor(ElementKind::TextX, 0)
// gives EL_TEXT_X. Example: Color with layer 6 gives 53 (EL_COLOR_OTHER + 1). Composite with layer
// 8 gives 0, because no composite row has layer 8.
int elementFor(ElementKind kind, int layer) {
    for (const ElementRow& row : kElementRows)
        if (row.kind == kind && row.layer == layer) return row.id;
    // 0 means no element, which is the id the push helpers skip.
    return 0;
}

// Pins 0..5 map through kDefaultPinElement. Pin 5, for example, is element 22, so it gets
// "layerOpacity7". Any other pin gets nullptr.
const char* defaultPinPatch(int pin) {
    if (pin < 0 || pin >= BOARD_PIN_COUNT) return nullptr;
    return learnName(kDefaultPinElement[pin]);
}
