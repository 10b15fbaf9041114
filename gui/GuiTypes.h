// The toolkit's contract with the application: the listener, the value kinds,
// the display codes and the element type tags, plus small number helpers that
// every widget shares.
#pragma once
#include <climits>
#include <cmath>

// Receives every value report of every widget.
class GuiListener {
public:
    virtual ~GuiListener() = default;
    virtual void handleGui(int id, int valueKind, void* data, int length) {
        (void)id; (void)valueKind; (void)data; (void)length;
    }
};

// What `data` points to in handleGui and Gui::update; the lengths are fixed
// protocol numbers, not sizes on this machine.
enum {
    kGui_Value_Bool = 9,        // bool, length 1
    kGui_Value_Int = 10,        // int, length 4
    kGui_Value_Float = 11,      // float, length 4
    kGui_Value_IndexCell = 12,  // two ints: cell index, cell value; length 8
    kGui_Value_Point = 13,      // ofxVec2f, length 16
    kGui_Value_Color = 14,      // ofRGBA, length 16
    kGui_Buffer_Cells = 15,     // the matrix's own int array, length = cells
    kGui_Buffer_Samples = 16,   // the scope's own float array, length = samples
    kGui_Value_String = 17      // std::string, length 4
};

// Display codes of value texts; any other code prints 7 decimals.
enum {
    kGui_Format_Hex = 0,
    kGui_Format_Integer = 1,
    kGui_Format_Decimals2 = 2,
    kGui_Format_Decimals4 = 3,
    kGui_Format_Decimals7 = 4
};

// Element type tags; an element's `type` is its index here.
enum {
    kGui_Type_UI = 0,
    kGui_Type_Panel = 1,
    kGui_Type_Slider = 2,
    kGui_Type_XYPad = 3,
    kGui_Type_Points = 4,
    kGui_Type_Button = 5,
    kGui_Type_Files = 6,
    kGui_Type_Color = 7,
    kGui_Type_Matrix = 8,
    kGui_Type_Scope = 9,
    kGui_Type_Knob = 10,
    kGui_Type_Radar = 11,   // reserved: never built
    kGui_Type_Switch = 12,
    kGui_Type_Count = 13
};

extern const char* const kGui_Tags[kGui_Type_Count];

// Float to int by truncation toward zero, saturated at the int range; NaN gives 0.
inline int guiToInt(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return INT_MAX;
    if (v <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(v);
}
inline int guiToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return static_cast<int>(v);
}

// num / den, or 0 when den is 0 or the quotient is not finite: a zero-sized
// region or an empty range yields fraction 0 rather than NaN.
inline float guiRatio(float num, float den) {
    if (den == 0.0f) return 0.0f;
    float r = num / den;
    return std::isfinite(r) ? r : 0.0f;
}
