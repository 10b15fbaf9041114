// The control elements of the panels: their ids as the panel files number
// them, what each one drives, and the name a board pin learns from it.
//
// Every place that talks to an element (the panel dispatch, OSC, the board,
// the keys, the per-frame update, the compositing, the rebuilds) takes its
// id from here. The table below is the one list of rows: handleGui reads
// what an element drives from it, the board's learning reads the learn names,
// and a board pin's patch is the row whose learn name it holds.
#pragma once

#include "Gui.h"
#include "ofTypes.h"

// First element of each per-layer family; the element of layer L is
// base + L - 1 (elementOf). Families that skip layers list their own rows.
enum {
    EL_SPEED = 8,                // 8..11: speed of video layers 1..4 (magnitude)
    EL_OPACITY = 16,             // 16..23: opacity of layers 1..8
    EL_PLAYHEAD = 24,            // 24..27: playhead of video layers 1..4
    EL_COLOR_VIDEO = 36,         // 36..39: colour of video layers 1..4
    EL_VOLUME = 40,              // 40..43: volume of video layers 1..4
    EL_STEP_TIME = 48,           // 48..51: page step tempo of video layers 1..4
    EL_COLOR_OTHER = 52,         // 52..55: colour of layers 5..8
    EL_BLINK_TIME = 56,          // 56..63: blink tempo of layers 1..8
    EL_PLAYHEAD_TIME = 64,       // 64..67: random playhead tempo of video layers 1..4
    EL_COLOR_TIME = 68,          // 68..72: random colour tempo of layers 1..5
    EL_ROTATION_3D_TIME = 73,
    EL_COLOR_TIME_STILL = 74,
    EL_COLOR_TIME_TEXT = 75,
    EL_INVERT_TIME = 76,         // 76..80: inversion tempo of layers 1..5
    EL_SCALE_3D_TIME = 81,
    EL_INVERT_TIME_STILL = 82,
    EL_TEXT_X = 83,
    EL_COMPOSITE = 84,           // 84..90: composite mode of layers 1..7
    EL_MASTER_FADE = 93,
    EL_TEXT_Y = 94,
    EL_LIGHT_PAINT_TIME = 96,
    EL_STRETCH_X = 97,
    EL_STRETCH_Y = 98,
    EL_STRETCH_SPEED = 99,
};

// The board: six analog pins, each with a learn button on the panels
// (elements LEARN_BUTTON_PIN_0 + pin).
enum { BOARD_PIN_COUNT = 6, LEARN_BUTTON_PIN_0 = 130 };

// Element of layer L (1-based) in a family that starts at base.
constexpr int elementOf(int base, int layer) { return base + layer - 1; }

// What an element drives.
enum class ElementKind {
    Speed, Opacity, Playhead, Color, Volume, StepTime, BlinkTime, PlayheadTime, ColorTime,
    Rotation3DTime, InvertTime, Scale3DTime, TextX, Composite, MasterFade, TextY,
    LightPaintTime, StretchX, StretchY, StretchSpeed
};

// The value an element reports. A colour element and a volume element act
// on any report, taking the value only when it has their kind.
enum class ElementValue { Float, Int, ColorThenAny, FloatThenAny };

constexpr ElementValue elementValue(ElementKind kind) {
    return kind == ElementKind::Composite ? ElementValue::Int
           : kind == ElementKind::Color   ? ElementValue::ColorThenAny
           : kind == ElementKind::Volume  ? ElementValue::FloatThenAny
                                          : ElementValue::Float;
}

struct ElementRow {
    int id;
    ElementKind kind;
    int layer;               // the layer whose parameter it sets; 0 for global ones
    const char* learnName;   // what a board pin learns from it; nullptr: not learnable
};

// Every element that handleGui acts on, in id order.
extern const ElementRow kElementRows[];
extern const int kElementRowCount;

// The row of an element, or nullptr for an id no row has.
const ElementRow* elementRow(int id);
// The row a board pin's patch names, or nullptr.
const ElementRow* elementByLearnName(const char* name);
// The element of a kind for a layer, or 0 where the panels have none.
int elementFor(ElementKind kind, int layer);
// The learn name of an element, or nullptr.
inline const char* learnName(int id) {
    const ElementRow* row = elementRow(id);
    return row ? row->learnName : nullptr;
}
// The patch a board pin starts with.
const char* defaultPinPatch(int pin);

// The element that shows a layer's colour (36..39 for layers 1..4, 52..55 for 5..8).
inline int colorElement(int layer) { return elementFor(ElementKind::Color, layer); }

// Values pushed to the panels so that an element shows what an input set;
// id 0 (no element) and a missing toolkit push nothing.
inline void pushFloat(Gui* gui, int id, float value) {
    if (gui && id) gui->update(id, kGui_Value_Float, &value, int(sizeof value));
}
inline void pushInt(Gui* gui, int id, int value) {
    if (gui && id) gui->update(id, kGui_Value_Int, &value, int(sizeof value));
}
inline void pushColor(Gui* gui, int id, ofRGBA colour) {
    if (gui && id) gui->update(id, kGui_Value_Color, &colour, int(sizeof colour));
}
