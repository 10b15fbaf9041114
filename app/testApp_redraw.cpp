// Redraw of what changed only. The frame keeps the last frame's pixels; each
// frame the mixer repaints the output area and every part of the interface
// whose picture can have changed since the last frame. What each part draws
// from is read into a signature every frame, so that no change of state
// needs to remember to mark anything: a part whose signature or place
// differs from the last frame's is repainted where it was and where it is.
// The repainted rectangles are made disjoint, cleared, and the whole frame
// order is drawn once per rectangle clipped to it (testApp_draw.cpp), so
// overlaps come out as in a whole repaint.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>

#include "GuiButton.h"
#include "GuiColor.h"
#include "GuiFiles.h"
#include "GuiKnob.h"
#include "GuiMatrix.h"
#include "GuiPanel.h"
#include "GuiPoints.h"
#include "GuiScope.h"
#include "GuiSlider.h"
#include "GuiSwitch.h"
#include "GuiXYPad.h"
#include "testApp.h"
#include "testApp_elements.h"

// The text box's flicker, decided once a frame by the draw (testApp_draw.cpp).
bool lnTextBoxGreen();

namespace {

struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;   // origin top left, x1 and y1 outside
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long area() const { return empty() ? 0 : long(x1 - x0) * long(y1 - y0); }
    bool meets(const Box& o) const { return !empty() && !o.empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    Box joined(const Box& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    bool operator==(const Box& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

Box box(float x, float y, float w, float h) {
    float xa = std::min(x, x + w), xb = std::max(x, x + w), ya = std::min(y, y + h), yb = std::max(y, y + h);
    return {int(std::floor(xa)), int(std::floor(ya)), int(std::ceil(xb)), int(std::ceil(yb))};
}

Box box(const LayoutRect& r) { return box(float(r.x), float(r.y), float(r.w), float(r.h)); }

// Where a text can ink: generous about the font's reach above and below the
// baseline and about glyphs wider than their advance.
Box textBox(ofTrueTypeFont& font, const std::string& text, float x, float baseline) {
    if (!font.isLoaded() || text.empty()) return {};
    float lh = font.getLineHeight();
    int lines = 1 + int(std::count(text.begin(), text.end(), '\n'));
    float w = font.stringWidth(text);
    return box(x - 0.5f * lh - 2, baseline - 1.3f * lh - 2, w + 1.5f * lh + 4, (1.9f + float(lines - 1)) * lh + 4);
}

// FNV-1a over what a part draws from.
struct Sig {
    uint64_t h = 1469598103934665603ull;
    Sig& bytes(const void* p, size_t n) {
        const unsigned char* c = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ c[i]) * 1099511628211ull;
        return *this;
    }
    template <class T>
    Sig& add(const T& v) {
        return bytes(&v, sizeof v);
    }
    Sig& str(const std::string& s) { return add(s.size()).bytes(s.data(), s.size()); }
};

struct Part {
    uint32_t id;
    Box where;
    uint64_t sig;
    bool always;   // repainted every frame
};

enum : uint32_t {
    kOutput = 1 << 16, kPreview = 2 << 16, kStill = 3 << 16, kTextLayer = 4 << 16, kLightPaint = 5 << 16,
    kIcons = 6 << 16, kOutline = 7 << 16, kPageThumb = 8 << 16, kLamp = 9 << 16, kTextBox = 10 << 16,
    kClock = 11 << 16, kCell = 12 << 16, kStrip = 13 << 16, kFolderName = 14 << 16, kHover = 15 << 16,
    kFolderList = 16 << 16, kFrameRate = 17 << 16, kSizeLine = 18 << 16, kLoading = 19 << 16, kStatus = 20 << 16,
    kPanel = 21 << 16
};

// The whole-repaint triggers: sizes, modes and pages.
struct Layout {
    int frameW, frameH, faceW, faceH, outW, outH;
    int fullPreview, help, language, openFolder, thumbPage, folderPage, clipCount, folderCount, showThumbs,
        showFolderList, thumbPlayerCount, clipsOnPage, panels;
    bool operator==(const Layout& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

uint64_t widgetSig(GuiObject* w) {
    Sig s;
    s.add(w).add(w->type).add(w->id).add(w->display).add(w->steps).add(w->left).add(w->top).add(w->width);
    s.add(w->height).add(w->pressed).str(w->name);
    if (auto* g = dynamic_cast<GuiSlider*>(w)) s.add(g->value).add(g->min).add(g->max);
    else if (auto* g = dynamic_cast<GuiKnob*>(w)) s.add(g->value).add(g->min).add(g->max);
    else if (auto* g = dynamic_cast<GuiButton*>(w)) s.add(g->value);
    else if (auto* g = dynamic_cast<GuiSwitch*>(w)) {
        s.add(g->value).add(g->min).add(g->max);
        for (const std::string& l : g->labels) s.str(l);
    } else if (auto* g = dynamic_cast<GuiScope*>(w)) {
        s.add(g->value.x).add(g->value.y).add(g->sampleCount);
        if (g->samples && g->sampleCount > 0) s.bytes(g->samples, sizeof(float) * size_t(g->sampleCount));
    } else if (auto* g = dynamic_cast<GuiMatrix*>(w)) {
        s.add(g->value).add(g->xGrid).add(g->yGrid).add(g->spacing).add(g->cellCount);
        if (g->cells && g->cellCount > 0) s.bytes(g->cells, sizeof(int) * size_t(g->cellCount));
    } else if (auto* g = dynamic_cast<GuiColor*>(w)) {
        s.add(g->barCount).add(g->selectedBar).add(g->value);
    } else if (auto* g = dynamic_cast<GuiXYPad*>(w)) {
        s.add(g->value.x).add(g->value.y).add(g->min.x).add(g->min.y).add(g->max.x).add(g->max.y);
    } else if (auto* g = dynamic_cast<GuiPoints*>(w)) {
        s.add(g->value.x).add(g->value.y).add(g->output.x).add(g->output.y).add(g->selected).add(g->points.size());
        for (const ofxVec2f& p : g->points) s.add(p.x).add(p.y);
    } else if (auto* g = dynamic_cast<GuiFiles*>(w)) {
        s.add(g->selected).add(g->count).str(g->value);
        for (const std::string& f : g->fileNames) s.str(f);
    }
    return s.h;
}

// Where a widget of a panel can draw: its control and its label line, the
// label taken at its widest plausible value.
Box widgetBox(GuiPanel* p, GuiObject* w) {
    GuiGlobals* g = w->globals ? w->globals : p->globals;
    float x = p->left + w->left, y = p->top + w->top;
    Box b = box(x - 1, y - 1, w->width + 2, w->height + 2);
    if (!g) return b;
    std::string widest = w->name + ": -0000000.0000000";
    if (auto* sw = dynamic_cast<GuiSwitch*>(w))
        for (const std::string& l : sw->labels) widest = std::max(widest, w->name + ": " + l, [&](const std::string& a2, const std::string& b2) {
            return g->paramFont.stringWidth(a2) < g->paramFont.stringWidth(b2);
        });
    if (!w->name.empty())
        b = b.joined(textBox(g->paramFont, widest, x + float(g->PARAMXOFF), y + float(g->PARAMYOFF)));
    if (auto* f = dynamic_cast<GuiFiles*>(w))
        b = b.joined(textBox(g->paramFont, f->value, x + w->controlX + float(g->FILESXTEXT),
                             y + w->controlY + float(g->FILESYTEXT)));
    return b;
}

}  // namespace

struct testApp::Redraw {
    std::vector<Part> last, now;
    std::vector<Box> dirty;
    // Kept between frames so that a steady frame allocates nothing: texts,
    // and the places of what only moves with the layout.
    std::string text;
    std::vector<GuiObject*> panelsSeen;
    std::vector<Box> panelBoxes;
    Box folderName, folderList;
    std::vector<Box> boxes;                  // this frame's, disjoint
    std::vector<ofFrameRect> rects;
    bool haveLast = false, clip = false;
    const Box* current = nullptr;            // the box being repainted
    Layout layout{};
    bool forceWhole = true;
};

void testApp::LNredrawAll() {
    if (!redraw) redraw = std::make_shared<Redraw>();
    redraw->forceWhole = true;
}

bool testApp::LNtouches(int x, int y, int w, int h) const {
    if (!redraw || !redraw->current) return true;
    return redraw->current->meets(Box{x, y, x + w, y + h});
}

void testApp::LNplanFrame(bool rebuilt) {
    if (!redraw) redraw = std::make_shared<Redraw>();
    Redraw& R = *redraw;
    R.current = nullptr;
    R.clip = false;
    R.boxes.clear();
    ofSetPartialFrames(partialRedraw);
    if (!partialRedraw) {
        R.haveLast = false;
        return;
    }
    // A player uploads a frame that arrived since the update only when it
    // draws: take them all now, so that the pictures signed below are the
    // ones drawn.
    ofMovieServiceTask();
    const int fw = ofGetWidth(), fh = ofGetHeight();
    const Box frame{0, 0, fw, fh};

    Layout layout{fw, fh, faceWidth, faceHeight, outWidth, outHeight, fullPreview, screenState == SCREEN_HELP,
                  language, openFolder, thumbPage, folderPage, clipCount, folderCount, showThumbs, showFolderList,
                  thumbPlayerCount, clipsOnPage, gui ? int(gui->panels.size()) : -1};

    // What moves only with the layout is measured again when it changes.
    const bool relayout = rebuilt || !R.haveLast || !(layout == R.layout);

    // ---- the parts and what each draws from
    std::vector<Part>& parts = R.now;
    parts.clear();
    auto part = [&](uint32_t id, Box where, uint64_t sig, bool always = false) {
        parts.push_back({id, where, sig, always});
    };
    const float ox = float(faceWidth);
    part(kOutput, box(ox, 0, float(outWidth), float(outHeight)), 0, true);
    part(kPreview, box(PREVIEW_X, PREVIEW_Y, PREVIEW_W, PREVIEW_H), Sig().add(showPreview).add(masterFade).h,
         showPreview == 1);
    bool still = imageCount > 0 && stillImages && currentImage >= 0 && currentImage < imageCount;
    part(kStill, box(STILL_THUMB_X, STILL_THUMB_Y, STILL_THUMB_W, STILL_THUMB_H), Sig().add(still).h, still);
    std::string& text = R.text;
    text.assign(textBuffer, strnlen(textBuffer, TEXT_LENGTH));
    if (visibility[LAYER_TEXT - 1] == 1)
        if (ofTrueTypeFont* font = LNtextFont(textFont, true))
            part(kTextLayer, textBox(*font, text, ox + float(textX), float(textY)), 0, true);
    if (visibility[LAYER_CAMERA - 1] == 1 && lightPaint)
        part(kLightPaint, box(ox, 0, float(outWidth) + feedbackOffsetX, float(outHeight) + feedbackOffsetY), 0, true);

    part(kIcons, box(ICONS_AREA), Sig().add(lightPaint).add(feedback).add(cameraMirror).h);
    Box outline;
    if (selectedLayer >= 1 && selectedLayer <= 4)
        outline = box(float(outlineX(selectedLayer)), float(outlineY(selectedLayer)), layerOutlineA.getWidth(),
                      layerOutlineA.getHeight());
    else if (selectedLayer >= 5 && selectedLayer <= 8)
        outline = box(float(outlineX(selectedLayer)), float(outlineY(selectedLayer)), layerOutlineB.getWidth(),
                      layerOutlineB.getHeight());
    part(kOutline, outline, uint64_t(selectedLayer));
    for (int r = 0; r < VIDEO_LAYER_COUNT; r++)
        for (int k = 0; k < PAGE_COUNT; k++) {
            ofVideoPlayer* p = LNslotPlayer(4 * k + r);
            Sig s;
            s.add(currentPage[r] == k).add(p).add(p ? p->getTextureStamp() : 0ul);
            // The thumbnail and the mark under it.
            LayoutRect t = pageThumbRect(r, k);
            t.h += PAGE_MARK_H;
            part(kPageThumb + uint32_t(4 * r + k), box(t), s.h);
        }
    for (int L = 1; L <= LAYER_COUNT; L++)
        part(kLamp + uint32_t(L), box(lampRect(L)), uint64_t(visibility[L - 1] == -1));
    {
        Box b = box(TEXT_BOX);
        ofTrueTypeFont* font = LNtextFont(textFont, false);
        bool shown = font && font->isLoaded();
        if (shown) b = b.joined(textBox(*font, text, TEXT_BOX_TEXT_X, TEXT_BOX_TEXT_Y));
        part(kTextBox, b, Sig().add(lnTextBoxGreen()).add(textFont).add(shown).str(text).h);
    }
    {
        std::time_t t = std::time(nullptr);
        std::tm local{};
        localtime_r(&t, &local);
        part(kClock, textBox(fonts[FONT_AUTOMAT_6], "00:00:00", CLOCK_X, CLOCK_Y).joined(box(CLOCK_REPAINT)),
             Sig().add(local.tm_hour).add(local.tm_min).add(local.tm_sec).h);
    }
    if (showThumbs == 1) {
        for (int n = 0; n < THUMBS_PER_PAGE; n++) {
            const LayoutRect cell = thumbCellRect(thumbGridLeft, thumbGridTop, n % THUMB_COLUMNS, n / THUMB_COLUMNS);
            Sig s;
            bool player = n < clipCount && n < thumbPlayerCount;
            s.add(player);
            if (player) {
                ofVideoPlayer& p = thumbShowsFiller[n] ? thumbFiller : thumbPlayers[n];
                s.add(&p).add(p.getTextureStamp());
                bool label = !thumbLoading && showDurations;
                s.add(label);
                if (label) s.add(p.getDuration());
            }
            part(kCell + uint32_t(n), box(cell), s.h);
        }
        if (relayout)
            R.folderName = textBox(fonts[FONT_VERDANA_8], LNfolderLabel(openFolder), FOLDER_NAME_X, FOLDER_NAME_Y);
        part(kFolderName, R.folderName, 0);
        int k = LNhoveredThumb();
        Sig s;
        s.add(k);
        if (k >= 0) s.add(&thumbPlayers[k]).add(thumbPlayers[k].getTextureStamp()).add(thumbPlayers[k].getDuration());
        part(kHover, box(HOVER_REPAINT), s.h);
    }
    {
        float iw = std::max(float(PAGE_BUTTON_W), float(iconPageNotActive.getWidth()));
        float ih = std::max(float(PAGE_BUTTON_H), float(iconPageNotActive.getHeight()));
        float aw = std::max(iw, float(iconPageActive.getWidth())), ah = std::max(ih, float(iconPageActive.getHeight()));
        Sig s;
        s.add(showThumbs).add(showFolderList);
        if (showThumbs == 1) s.add(LNpageButtonCount(clipCount, THUMBS_PER_PAGE)).add(thumbPage);
        if (showFolderList == 1) s.add(LNpageButtonCount(folderCount, FOLDERS_PER_PAGE)).add(folderPage);
        // Every button the strip can have, the last one at its widest.
        part(kStrip, box(PAGE_STRIP_X, PAGE_STRIP_Y, PAGE_BUTTON_PITCH * (PAGE_STRIP_MAX_BUTTONS - 1) + aw, ah), s.h);
    }
    if (showFolderList == 1) {
        // The names change only with the folder page, which repaints everything.
        if (relayout) {
            R.folderList = {};
            for (int k = 0; k < FOLDERS_PER_PAGE; k++) {
                int n = (folderPage - 1) * FOLDERS_PER_PAGE + k;
                if (n >= 0 && n < folderCount)
                    R.folderList = R.folderList.joined(textBox(fonts[FONT_VERDANA_11], LNfolderLabel(n), FOLDER_LIST_X,
                                                               float(FOLDER_LIST_Y + FOLDER_LIST_PITCH * k)));
            }
        }
        part(kFolderList, R.folderList, 0);
    }
    {
        int f = int(ofGetFrameRate());
        part(kFrameRate, textBox(fonts[FONT_VERDANA_8], ofToString(f), FRAME_RATE_X, STATUS_BASELINE), uint64_t(f));
        char line[300];
        std::snprintf(line, sizeof line, "FACE:%dx%d OUT:%dx%d", faceWidth, faceHeight, outWidth, outHeight);
        part(kSizeLine, textBox(fonts[FONT_AUTOMAT_6], text.assign(line), SIZE_LINE_X, STATUS_BASELINE),
             Sig().str(text).h);
        if (thumbLoading || pageChangeRequest) {
            std::snprintf(line, sizeof line, "       loading clip %d of %d.", thumbLoadCount, clipsOnPage);
            part(kLoading, textBox(fonts[FONT_AUTOMAT_6], text.assign(line), LOADING_X, LOADING_Y), Sig().str(text).h);
        }
        if (recording) std::snprintf(line, sizeof line, "Recording Rec%s.mov - M key stops.", dateStamp);
        else std::snprintf(line, sizeof line, "Press N to record.");
        part(kStatus, textBox(fonts[FONT_VERDANA_8], text.assign(line), RECORD_LINE_X, RECORD_LINE_Y), Sig().add(recording).str(text).h);
    }
    if (gui && gui->isActive) {
        // Where each panel can draw moves only when the panels are built again.
        if (relayout || R.panelsSeen != gui->panels) {
            R.panelsSeen = gui->panels;
            R.panelBoxes.clear();
            for (GuiObject* o : gui->panels) {
                auto* p = static_cast<GuiPanel*>(o);
                Box b = box(p->left - 1, p->top - 1, p->width + 2, p->height + 2);
                if (!p->name.empty() && p->globals)
                    b = b.joined(textBox(p->globals->headFont, p->name, p->left + float(p->border + p->globals->HEADXOFF),
                                         p->top + float(p->border + p->globals->HEADYOFF)));
                for (GuiObject* w : p->widgets) b = b.joined(widgetBox(p, w));
                R.panelBoxes.push_back(b);
            }
        }
        for (size_t i = 0; i < gui->panels.size(); i++) {
            auto* p = static_cast<GuiPanel*>(gui->panels[i]);
            Sig s;
            s.add(p).add(p->left).add(p->top).add(p->width).add(p->height).add(p->border).str(p->name);
            s.add(p->widgets.size());
            bool moving = false;
            for (GuiObject* w : p->widgets) {
                s.add(widgetSig(w));
                // The layers' drawing pushes each shown clip's playhead to its slider.
                for (int L = LAYER_VIDEO_1; L <= LAYER_VIDEO_4; L++)
                    if (w->id == elementOf(EL_PLAYHEAD, L) && visibility[L - 1] == 1)
                        if (ofVideoPlayer* player = LNcurrentPlayer(L))
                            if (player->isLoaded()) moving = true;
            }
            // A panel that moved or grew since it was measured is measured by its rectangle alone.
            Box b = R.panelBoxes[i].joined(box(p->left - 1, p->top - 1, p->width + 2, p->height + 2));
            part(kPanel + uint32_t(i), b, s.h, moving);
        }
    }

    // ---- what to repaint
    bool whole = R.forceWhole || rebuilt || !R.haveLast || !(layout == R.layout) || ofFrameNeedsWholeRepaint() ||
                 ofGetFrameNum() <= SPLASH_LAST_FRAME + 1 || fullPreview == 1 || visibility[LAYER_3D_OBJECT - 1] == 1;
    std::vector<Box>& dirty = R.dirty;
    dirty.clear();
    if (whole) {
        dirty.push_back(frame);
    } else {
        size_t j = 0;
        for (const Part& p : parts) {
            // Parts come in the same order every frame; ids find last frame's.
            while (j < R.last.size() && R.last[j].id < p.id) dirty.push_back(R.last[j++].where);
            const Part* before = j < R.last.size() && R.last[j].id == p.id ? &R.last[j++] : nullptr;
            if (!before) dirty.push_back(p.where);
            else if (p.always || before->sig != p.sig || !(before->where == p.where)) {
                dirty.push_back(p.where);
                if (!(before->where == p.where)) dirty.push_back(before->where);
            }
        }
        while (j < R.last.size()) dirty.push_back(R.last[j++].where);
    }
    // Held to the frame, then joined until no two meet: each pixel is
    // repainted once, in one pass. Close neighbours are joined too, where
    // that saves passes at little cost in area.
    std::vector<Box>& boxes = R.boxes;
    for (Box b : dirty) {
        b = {std::max(b.x0, 0), std::max(b.y0, 0), std::min(b.x1, fw), std::min(b.y1, fh)};
        if (!b.empty()) boxes.push_back(b);
    }
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t a = 0; a < boxes.size() && !joined; a++)
            for (size_t b = a + 1; b < boxes.size() && !joined; b++) {
                Box u = boxes[a].joined(boxes[b]);
                if (boxes[a].meets(boxes[b]) || u.area() <= (boxes[a].area() + boxes[b].area()) * 5 / 4 + 4096) {
                    boxes[a] = u;
                    boxes.erase(boxes.begin() + long(b));
                    joined = true;
                }
            }
    }
    R.rects.clear();
    for (const Box& b : boxes) R.rects.push_back({b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0});
    ofRepaintRects(R.rects.data(), int(R.rects.size()));
    R.clip = !(boxes.size() == 1 && boxes[0] == frame);

    std::swap(R.last, R.now);
    R.layout = layout;
    R.haveLast = true;
    R.forceWhole = false;
}

void testApp::LNeachRect(void (*draw)(testApp&)) {
    if (!redraw || !redraw->clip) {
        if (!redraw || !partialRedraw || !redraw->boxes.empty()) draw(*this);
        return;
    }
    Redraw& R = *redraw;
    const int fh = ofGetHeight();
    glEnable(GL_SCISSOR_TEST);
    for (const Box& b : R.boxes) {
        R.current = &b;
        glScissor(b.x0, fh - b.y1, b.x1 - b.x0, b.y1 - b.y0);
        draw(*this);
    }
    R.current = nullptr;
    glDisable(GL_SCISSOR_TEST);
}

void testApp::LNframeDone() {
    glDisable(GL_SCISSOR_TEST);
    if (redraw) redraw->current = nullptr;
}
