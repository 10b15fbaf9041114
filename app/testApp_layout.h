// Where the interface area's fixed parts lie, in window pixels of the
// 1024 x 768 interface picture (origin top left). The drawing
// (testApp_draw.cpp, testApp_interface.cpp), the repaint planning
// (testApp_redraw.cpp) and the mouse regions (testApp_mouse.cpp) all read
// them from here.
//
// Sections: layer rows; lamps and outlines; camera icons; page thumbnails;
// monitors; clip browser; folder list; text box and status lines; buttons;
// free places for panels.
#pragma once

struct LayoutRect { int x, y, w, h; };
// A click region's extent on one axis, both ends included.
struct LayoutSpan { int lo, hi; };

inline bool within(int v, LayoutSpan s) { return v >= s.lo && v <= s.hi; }
// Strictly inside, as the thumbnail grid tests the pointer.
inline bool strictlyInside(const LayoutRect& r, int x, int y) {
    return x > r.x && x < r.x + r.w && y > r.y && y < r.y + r.h;
}

// ---- Layer rows: video layers 1..4 down the left column, layers 5..8 down the right.
enum { LAYER_ROW_PITCH = 192, LAYER_ROWS = 4 };
// The row of a layer, 0..3.
inline int layerRowOf(int layer) { return (layer - 1) % LAYER_ROWS; }
// A press selects the layer of its row: the left column spans these x, the
// right one everything from RIGHT_COLUMN_X on.
constexpr LayoutSpan LEFT_COLUMN_X{361, 803};
enum { RIGHT_COLUMN_X = 804 };

// ---- Visibility lamps: a disc of radius LAMP_RADIUS at each layer's row.
enum { LAMP_LEFT_X = 380, LAMP_RIGHT_X = 825, LAMP_Y = 16, LAMP_RADIUS = 8, LAMP_REACH = 9 };
inline int lampX(int layer) { return layer <= 4 ? LAMP_LEFT_X : LAMP_RIGHT_X; }
inline int lampY(int layer) { return LAMP_Y + LAYER_ROW_PITCH * layerRowOf(layer); }
// What a lamp can paint: its disc and a pixel of edge.
inline LayoutRect lampRect(int layer) {
    return {lampX(layer) - LAMP_REACH, lampY(layer) - LAMP_REACH, 2 * LAMP_REACH, 2 * LAMP_REACH};
}
// The lamps' buttons: a band of each row, at either column.
enum { LAMP_BAND_TOP = 7, LAMP_BAND_BOTTOM = 24 };
constexpr LayoutSpan LAMP_CLICK_LEFT_X{371, 389};
constexpr LayoutSpan LAMP_CLICK_RIGHT_X{815, 834};

// ---- Outline of the selected layer (one picture per column), at the top of its row.
enum { OUTLINE_LEFT_X = 366, OUTLINE_RIGHT_X = 808, OUTLINE_Y = 3 };
inline int outlineX(int layer) { return layer <= 4 ? OUTLINE_LEFT_X : OUTLINE_RIGHT_X; }
inline int outlineY(int layer) { return OUTLINE_Y + LAYER_ROW_PITCH * layerRowOf(layer); }

// ---- The camera's icons: light painting, feedback, mirror, in a row.
enum { ICON_LIGHT_PAINT_X = 896, ICON_FEEDBACK_X = 920, ICON_MIRROR_X = 944, ICON_Y = 9 };
constexpr LayoutRect ICONS_AREA{896, 9, 72, 32};
constexpr LayoutSpan ICON_CLICK_Y{9, 28};
constexpr LayoutSpan ICON_LIGHT_PAINT_CLICK_X{896, 916};
constexpr LayoutSpan ICON_FEEDBACK_CLICK_X{920, 941};
constexpr LayoutSpan ICON_MIRROR_CLICK_X{944, 964};

// ---- Page thumbnails of the video layers: four per row, the current one
// marked by a bar under it.
enum {
    PAGE_THUMB_X = 395, PAGE_THUMB_Y = 10, PAGE_THUMB_PITCH = 70, PAGE_THUMB_W = 64, PAGE_THUMB_H = 48,
    PAGE_MARK_H = 6
};
inline LayoutRect pageThumbRect(int row, int page) {
    return {PAGE_THUMB_X + PAGE_THUMB_PITCH * page, PAGE_THUMB_Y + LAYER_ROW_PITCH * row, PAGE_THUMB_W, PAGE_THUMB_H};
}
// Every page thumbnail and mark of the four rows.
constexpr LayoutRect PAGE_THUMBS_AREA{395, 10, 280, 630};
// A press between these heights of a row's top (both ends excluded) picks a
// page by the spans below.
enum { PAGE_CLICK_TOP = 8, PAGE_CLICK_BOTTOM = 57 };
constexpr LayoutSpan PAGE_CLICK_X[4] = {{394, 460}, {461, 529}, {530, 599}, {600, 667}};

// ---- Monitors: the preview of the output, the hovered clip, the still image's thumbnail.
enum {
    PREVIEW_X = 191, PREVIEW_Y = 61, PREVIEW_W = 160, PREVIEW_H = 120,
    HOVER_X = 14, HOVER_Y = 61, HOVER_W = 160, HOVER_H = 120,
    STILL_THUMB_X = 823, STILL_THUMB_Y = 414, STILL_THUMB_W = 64, STILL_THUMB_H = 48
};
// The hover monitor with its duration label.
constexpr LayoutRect HOVER_AREA{0, 50, 200, 145};
constexpr LayoutRect HOVER_REPAINT{HOVER_X, HOVER_Y, 170, 128};
// The hovered clip's duration: a shadow, then the label a pixel up and left;
// minutes of two digits start further left.
enum { HOVER_LABEL_X = 145, HOVER_LABEL_LONG_X = 137, HOVER_LABEL_Y = 178 };

// ---- Clip browser: the grid of the folder's thumbnails, 5 x 9 cells
// from the grid's top left (a field of the mixer), and its page strip.
enum { THUMB_GRID_X = 10, THUMB_GRID_Y = 200, THUMB_CELL_W = 70, THUMB_CELL_H = 54, THUMB_W = 64, THUMB_H = 48 };
inline LayoutRect thumbCellRect(int gridLeft, int gridTop, int column, int row) {
    return {gridLeft + THUMB_CELL_W * column, gridTop + THUMB_CELL_H * row, THUMB_CELL_W, THUMB_CELL_H};
}
// A cell's duration label from the cell's top left: shadow, label, and the
// label of minutes of two digits.
enum { CELL_LABEL_X = 36, CELL_LABEL_Y = 46, CELL_LABEL_LONG_X = 28 };
// Page strip: one button per page, the current one marked.
enum { PAGE_STRIP_X = 9, PAGE_STRIP_Y = 715, PAGE_BUTTON_PITCH = 30, PAGE_BUTTON_W = 30, PAGE_BUTTON_H = 20 };
// At most PAGE_STRIP_MAX_BUTTONS buttons are drawn; the first
// PAGE_STRIP_CLICK_BUTTONS of them take presses.
enum { PAGE_STRIP_MAX_BUTTONS = 10, PAGE_STRIP_CLICK_BUTTONS = 9, PAGE_BUTTON_CLICK_W = 29 };
constexpr LayoutRect PAGE_STRIP_AREA{0, 700, 340, 50};
constexpr LayoutSpan PAGE_STRIP_CLICK_Y{716, 733};
// The open folder's name, under the grid.
enum { FOLDER_NAME_X = 60, FOLDER_NAME_Y = 706 };
constexpr LayoutRect FOLDER_NAME_AREA{0, 680, 4000, 40};

// ---- Folder list, over the grid: one name per line.
enum { FOLDER_LIST_X = 15, FOLDER_LIST_Y = 210, FOLDER_LIST_PITCH = 22 };
// A press at or left of FOLDER_LIST_CLICK_RIGHT and at or above
// FOLDER_LIST_CLICK_BOTTOM picks the line it falls on from FOLDER_LIST_CLICK_TOP.
enum { FOLDER_LIST_CLICK_RIGHT = 359, FOLDER_LIST_CLICK_BOTTOM = 714, FOLDER_LIST_CLICK_TOP = 195 };

// ---- Text box, clock and status lines at the bottom.
constexpr LayoutRect TEXT_BOX{815, 728, 200, 25};
enum { TEXT_BOX_TEXT_X = 817, TEXT_BOX_TEXT_Y = 748 };
constexpr LayoutRect TEXT_BOX_AREA{780, 690, 4000, 90};
enum { CLOCK_X = 316, CLOCK_Y = 764 };
constexpr LayoutRect CLOCK_AREA{300, 740, 120, 35};
constexpr LayoutRect CLOCK_REPAINT{316, 750, 60, 18};
// Frame rate, sizes and the loading count.
enum { FRAME_RATE_X = 8, SIZE_LINE_X = 100, STATUS_BASELINE = 764, LOADING_X = 85, LOADING_Y = 750 };
constexpr LayoutRect STATUS_AREA{0, 730, 700, 50};
// The recording's status line.
enum { RECORD_LINE_X = 8, RECORD_LINE_Y = 750 };
constexpr LayoutRect RECORD_LINE_AREA{0, 725, 4000, 40};
// A panel can draw this far beyond its rectangle (labels, knobs' reach).
enum { PANEL_REACH_X = 200, PANEL_REACH_Y = 100 };
// The splash covers the interface picture for the first frames.
enum { SPLASH_W = 1024, SPLASH_H = 768, SPLASH_LAST_FRAME = 83 };
// The help text's origin (its first lines are blank).
enum { HELP_TEXT_X = 20, HELP_TEXT_Y = -10 };

// ---- Buttons drawn in the interface picture.
struct LayoutButton { LayoutSpan x, y; };
inline bool pressed(const LayoutButton& b, int x, int y) { return within(x, b.x) && within(y, b.y); }
constexpr LayoutButton RANDOM_FOLDER_SMALL{{331, 350}, {691, 710}};
constexpr LayoutButton RANDOM_FOLDER{{8, 30}, {689, 711}};
constexpr LayoutButton FOLDER_LIST_BUTTON{{33, 56}, {689, 711}};
constexpr LayoutButton HELP_BUTTON{{338, 361}, {719, 741}};
constexpr LayoutButton TYPING_BUTTON{{816, 839}, {604, 626}};
constexpr LayoutButton FONT_BUTTON{{850, 873}, {604, 626}};
constexpr LayoutButton STILL_PREVIOUS{{819, 841}, {467, 490}};
constexpr LayoutButton STILL_NEXT{{855, 877}, {467, 490}};

// ---- Places that no control, click region or text needs: the strips
// between each video row's page marks and its panels, where a panel that
// does not fit a smaller interface goes.
constexpr LayoutRect SPARE_PLACES[] = {
    {372, 641, 432, 44}, {372, 449, 432, 44}, {372, 257, 432, 44}, {372, 65, 432, 44},
};
