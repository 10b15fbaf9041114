// MODE codes of the widgets that keep a mode in `display`.
#pragma once

enum {
    kGui_Mode_Toggle = 0,      // Button, Matrix: a press flips
    kGui_Mode_Momentary = 3,   // Button, Matrix: on only while held
    kGui_Mode_RGB = 0,         // Color: three bars
    kGui_Mode_RGBA = 1         // Color: four bars
};
