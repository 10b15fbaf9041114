/*
 * Tag names indexed by the kGui_Type values, one per element type.
 */
#include "GuiTypes.h"

const char* const kGui_Tags[kGui_Type_Count] = {
    "UI", "PANEL", "SLIDER", "XYPAD", "POINTS", "BUTTON", "FILES",
    "COLOR", "MATRIX", "SCOPE", "KNOB", "RADAR", "SWITCH"};
