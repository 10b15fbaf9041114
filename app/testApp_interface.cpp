// Interface area: page thumbnails, the clip browser, the folder list, the
// clock, the panel rebuild and the help screen.
#include "testApp.h"
#include "testApp_elements.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iterator>

#include "GuiPanel.h"

namespace {

// Draws the interface's side parts and rebuilds the panels. The drawn parts are the per-layer page
// thumbnails, the clip browser grid with its hover preview and duration labels, the folder list,
// the clock and a translucent help overlay; most drawing is skipped when LNtouches says its
// rectangle lies outside the area being repainted. LNrebuildGui loads the panel file for the
// current language, records each panel's place, fits the panels to the face with LNplacePanels,
// and snapshots the panel-driven values into builtValues. LNrebuildGuiKeepingInputs compares that
// snapshot with the live values so that inputs set since the last build survive a rebuild. These
// strings are the English help text, joined in order into one string.
const char* const kHelpEnglish[] = {
    "\n\nLunarde 2 shortcuts\n\n",
    "1 to 4: selects channels 1 to 4.\n",
    "5: selects the live camera channel.\n",
    "6: selects the 3D image channel.\n",
    "7: selects the still image channel.\n",
    "8: selects the text channel.\n",
    "down arrow: selects next channel.\n",
    "up arrow: selects previous channel.\n",
    "\n",
    "delete (backspace) ", "\xD0", " toggles the visibility of the selected channel.\n",
    "space bar: inverts the direction of the playback of the selected video channel (1 to 4).\n",
    "left arrow: slows down the speed of the selected video channel (1 to 4).\n",
    "right arrow: speeds up the playback of the selected video channel (1 to 4).\n",
    "r: changes the position (time) of the video on the selected channel.\n",
    "shift R: changes video randomly (picking from the open folder).\n",
    "\n",
    "d: changes video directory (folder on hard disk).\nshift D: changes video directory randomly.\n\n",
    "i: inverts the colors of the selected video.\n",
    "t: starts the input of text (hit return/enter to finish typing).\n",
    "\n",
    "s: saves the output frame on the hard disk as a .BMP file.\n",
    "n: starts the recording of the performance (as a Quicktime file).\n",
    "m: finishes recording of movie file.\n",
    "\n",
    "\nSetup keys:\n",
    "F1: decreases interface resolution.\n",
    "F2: increases interface resolution.\n",
    "F3: decreases output resolution.\n",
    "F4: increases output resolution.\n",
    "F11: switches interface language.\n",
    "F12: shows help screen.\n",
    "f: toggles between windowed and full screen modes.\n",
    "v: opens the live video configuration screen (enter window mode (f) first).\n",
    "shift P: toggles full screen preview on/off.\n",
    "\n",
    "Lunarde 2 - live video mixer for performances.",
    "\n",
    "Code, interface and images by the Lunarde team.\n",
    "Thanks to every performer who plays it.\n",
};

// Portuguese help lines, used when language is 'P'.
const char* const kHelpPortuguese[] = {
    "\n\nLunarde 2 - atalhos\n\n",
    "1 a 4: seleciona os canais de video de 1 a 4.\n",
    "5: seleciona o canal de camera ao vivo (canal 5).\n",
    "6: seleciona o canal de imagem 3D (canal 6).\n",
    "7: seleciona o canal de imagem parada (canal 7).\n",
    "8: seleciona o canal de texto (canal 8).\n",
    "seta p/ baixo: seleciona canal seguinte.\n",
    "seta p/ cima: seleciona canal anterior.\n",
    "\n",
    "delete (backspace): liga/desliga a visibilidade do canal selecionado.\n",
    "barra de espaco: inverte a direcao de playback do canal de video selecionado (1 a 4).\n",
    "seta p/ esquerda: diminui a velocidade de execucao do canal de video selecionado.\n",
    "seta p/ direita: aumenta a velocidade de execucao do canal de video selecionado.\n",
    "r: muda posicao (tempo) do video do canal selecionado.\n",
    "shift R: muda randomicamente video (a partir da pasta aberta).\n",
    "\n",
    "d: muda diretorio de videos (pasta no disco rigido).\n",
    "shift D: muda diretorio de videos aleatoriamente.\n",
    "\n",
    "i: inverte as cores do canal selecionado.\n",
    "t: aciona digitacao de texto (return/enter para finalizar digitacao).\n",
    "\n",
    "s: salva uma imagem da composicao no disco rigido como arquivo .bmp\n",
    "n: inicia gravacao de arquivo de video (como arquivo Quicktime).\n",
    "m: finaliza gravacao de arquivo de video.\n",
    "\n",
    "Teclas de configuracao:\n",
    "F1: diminui a resolucao da interface.\n",
    "F2: aument\ta a resolucao da interface.\n",
    "F3: diminui a resolucao da saida de video.\n",
    "F4: aumenta a resolucao da saida de video.\n",
    "F11: muda lingua da interface.\n",
    "F12: mostra tela de ajuda.\n",
    "f: alterna entre o modo de tela cheia e modo de janela.\n",
    "v: aciona a janela de configuracao da camera ao vivo (acionar o modo de janela (f) primeiro).\n",
    "shift P: toggles full screen preview on / off.\n",
    "\n",
    "Lunarde 2 - mixer de video ao vivo para performances.",
    "\n",
    "Codigo, interface e imagens da equipe Lunarde.\n",
    "Obrigado a todos que se apresentam com ele.\n",
};

// Concatenates the array's lines in order; the array size N is deduced, so adding lines needs no
// count.
template <size_t N>
std::string joined(const char* const (&lines)[N]) {
    std::string text;
    for (const char* line : lines) text += line;
    return text;
}

// Drawing is skipped while the font is not loaded.
void drawText(ofTrueTypeFont& font, const std::string& text, float x, float y) {
    if (font.isLoaded()) font.drawString(text, x, y);
}

// Page strip: the first button always, one more per full page.
void drawPageStrip(ofImage& inactive, ofImage& active, int count, int perPage, int page) {
    // The inactive buttons are drawn first and the current page's button is drawn over its slot,
    // which sits at PAGE_STRIP_X + PAGE_BUTTON_PITCH × (page − 1).
    ofSetColor(255, 255, 255);
    int buttons = testApp::LNpageButtonCount(count, perPage);
    for (int k = 0; k < buttons; k++) inactive.draw(float(PAGE_STRIP_X + PAGE_BUTTON_PITCH * k), PAGE_STRIP_Y);
    active.draw(float(PAGE_STRIP_X + PAGE_BUTTON_PITCH * (page - 1)), PAGE_STRIP_Y);
}

// Bridges a LayoutRect to LNtouches, the repaint-area test used throughout this file.
bool touches(const testApp& a, const LayoutRect& r) { return a.LNtouches(r.x, r.y, r.w, r.h); }

}  // namespace

// Negative times show as 0:00. Minutes are not wrapped into hours, so 125.7 s gives "2:05" and
// 3725 s gives "62:05".
std::string testApp::LNdurationLabel(float seconds) {
    int d = seconds > 0 ? int(seconds) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", d / 60, d % 60);
    return text;
}

// Frame-rate bands: 0–11 red, 12–29 orange, 30–44 green, 45 and up cyan; the bounds are inclusive,
// so 29 is orange and 30 is green.
void testApp::LNframeRateColour(int f, int rgb[3]) {
    if (f <= 11) {
        rgb[0] = 255; rgb[1] = 0; rgb[2] = 0;
    } else if (f <= 29) {
        rgb[0] = 200; rgb[1] = 128; rgb[2] = 0;
    } else if (f <= 44) {
        rgb[0] = 0; rgb[1] = 255; rgb[2] = 0;
    } else {
        rgb[0] = 0; rgb[1] = 230; rgb[2] = 230;
    }
}

// One button per started page, capped at PAGE_STRIP_MAX_BUTTONS. Example with 12 per page: 25
// clips passes k=1 (25>12) and k=2 (25>24), giving 3 buttons, while exactly 24 clips gives 2.
int testApp::LNpageButtonCount(int count, int perPage) {
    int buttons = 1;
    for (int k = 1; k < PAGE_STRIP_MAX_BUTTONS; k++)
        if (count > perPage * k) buttons = k + 1;
    return buttons;
}

// Any language other than 'E' or 'P' gets an empty text.
std::string testApp::LNhelpText(char lang) {
    if (lang == 'E') return joined(kHelpEnglish);
    if (lang == 'P') return joined(kHelpPortuguese);
    return std::string();
}

// If the panel file fails to load, or the language is neither 'E' nor 'P', panelPlaces keeps the
// previous build's places. The placing, timer reset and snapshot below still run in either case.
void testApp::LNrebuildGui() {
    if (gui) {
        bool built = false;
        if (language == 'E') built = gui->buildFromXml("interface/gui_LN_Eng.xml");
        else if (language == 'P') built = gui->buildFromXml("interface/gui_LN_Port.xml");
        // The places the file gives, kept for every later size change.
        if (built) {
            // Cleared only after a successful build, so the list always describes panels of one
            // build.
            panelPlaces.clear();
            for (GuiObject* p : gui->panels) panelPlaces.push_back({p, p->left, p->top});
        }
    }
    // Placing runs on every rebuild so that panels fit the current face size.
    LNplacePanels();
    // Whatever the panels reported, the timers start off after a rebuild.
    LNtimersOff();
    // masterFade is pushed as a percentage; 0.5 shows 50.
    pushFloat(gui, EL_MASTER_FADE, 100 * masterFade);
    // Taken after the timers are turned off, so a later keep-inputs rebuild compares against the
    // state the build itself left.
    builtValues = LNpanelValues();
    screenState = SCREEN_NORMAL;
}

namespace {

// Corner coordinates x0,y0 top-left and x1,y1 bottom-right.
struct Box { float x0, y0, x1, y1; };

// Strict comparisons mean boxes that only share an edge do not overlap; for example x ranges 0–100
// and 100–200 fit side by side.
bool overlaps(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }


}  // namespace

// Panels are placed in two passes. Panels at their recorded place that fit the face claim their
// boxes first. Panels that do not fit then take the first spare place that holds them without
// overlapping a claimed box.
void testApp::LNplacePanels() {
    if (!gui) return;
    auto listed = [this](GuiObject* p) {
        return std::find(gui->panels.begin(), gui->panels.end(), p) != gui->panels.end();
    };
    // Every panel at its file's place first; the ones that do not fit move below.
    std::vector<GuiObject*> misfits;
    std::vector<Box> taken;
    for (const PanelPlace& place : panelPlaces) {
        // panelPlaces may still list panels from a build whose file later failed to load, so only
        // panels the toolkit currently lists are moved.
        if (!listed(place.panel)) continue;   // panels of another build
        GuiObject* p = place.panel;
        p->left = place.left;
        p->top = place.top;
        // A panel fits when its right and bottom edges are within faceWidth and faceHeight.
        if (p->left + p->width <= float(faceWidth) && p->top + p->height <= float(faceHeight))
            taken.push_back({p->left, p->top, p->left + p->width, p->top + p->height});
        else
            misfits.push_back(p);
    }
    for (GuiObject* p : misfits) {
        bool placed = false;
        // The first free place of the layout that holds it (testApp_layout.h).
        for (const LayoutRect& r : SPARE_PLACES) {
            const Box spare{float(r.x), float(r.y), float(r.x + r.w), float(r.y + r.h)};
            // The panel is anchored at the spare place's top-left corner, so SPARE_PLACES order
            // decides which place wins.
            Box at{spare.x0, spare.y0, spare.x0 + p->width, spare.y0 + p->height};
            // The panel must lie inside the spare place, inside the face, and clear of every box
            // already claimed.
            if (at.x1 > spare.x1 || at.y1 > spare.y1) continue;
            if (at.x1 > float(faceWidth) || at.y1 > float(faceHeight)) continue;
            if (std::any_of(taken.begin(), taken.end(), [&](const Box& t) { return overlaps(at, t); }))
                continue;
            p->left = at.x0;
            p->top = at.y0;
            taken.push_back(at);
            placed = true;
            break;
        }
        // Clamped into the face. With faceWidth 800, a 300-wide panel at left 700 moves to 500. A
        // panel wider than the face goes to 0. The clamped box may overlap earlier ones, but it is
        // still recorded.
        if (!placed) {
            // No spare place holds it: at least it stays off the output.
            p->left = std::max(0.0f, std::min(p->left, float(faceWidth) - p->width));
            p->top = std::max(0.0f, std::min(p->top, float(faceHeight) - p->height));
            taken.push_back({p->left, p->top, p->left + p->width, p->top + p->height});
        }
    }
}

// Copies every value that panels or inputs can change, so two snapshots can be compared field by
// field.
testApp::PanelValues testApp::LNpanelValues() const {
    PanelValues v;
    std::copy(std::begin(speed), std::end(speed), v.speed);
    std::copy(std::begin(opacity), std::end(opacity), v.opacity);
    std::copy(std::begin(volume), std::end(volume), v.volume);
    std::copy(std::begin(colorR), std::end(colorR), v.colorR);
    std::copy(std::begin(colorG), std::end(colorG), v.colorG);
    std::copy(std::begin(colorB), std::end(colorB), v.colorB);
    std::copy(std::begin(composite), std::end(composite), v.composite);
    v.guiColor = guiColor;
    std::copy(std::begin(stepPeriod), std::end(stepPeriod), v.stepPeriod);
    std::copy(std::begin(stepLast), std::end(stepLast), v.stepLast);
    std::copy(std::begin(blinkPeriod), std::end(blinkPeriod), v.blinkPeriod);
    std::copy(std::begin(blinkLast), std::end(blinkLast), v.blinkLast);
    std::copy(std::begin(playheadPeriod), std::end(playheadPeriod), v.playheadPeriod);
    std::copy(std::begin(playheadLast), std::end(playheadLast), v.playheadLast);
    std::copy(std::begin(colorPeriod), std::end(colorPeriod), v.colorPeriod);
    std::copy(std::begin(colorLast), std::end(colorLast), v.colorLast);
    std::copy(std::begin(invertPeriod), std::end(invertPeriod), v.invertPeriod);
    std::copy(std::begin(invertLast), std::end(invertLast), v.invertLast);
    v.scalePeriod3D = scalePeriod3D;
    v.scaleLast3D = scaleLast3D;
    v.rotationPeriod3D = rotationPeriod3D;
    v.rotationLast3D = rotationLast3D;
    v.textX = textX;
    v.textY = textY;
    v.masterFade = masterFade;
    v.lightPaintDuration = lightPaintDuration;
    v.stretchX = stretchX;
    v.stretchY = stretchY;
    v.stretchSpeed = stretchSpeed;
    return v;
}

namespace {

// Rate per minute that a tempo element shows for a period.
float rateOf(uint32_t period) { return period == 0 ? 0.0f : float(60000.0 / double(period)); }

}  // namespace

// Three snapshots are involved. was holds the live values, before holds what the previous build
// left, and file holds what the new build sets. A value that changed between before and was came
// from an input, so it overrides the file's value and is pushed to its element.
void testApp::LNrebuildGuiKeepingInputs() {
    const PanelValues was = LNpanelValues();
    const PanelValues before = builtValues;   // what the previous build left
    // Raised only for the duration of LNrebuildGui.
    keepingInputs = true;
    LNrebuildGui();
    keepingInputs = false;
    const PanelValues file = builtValues;     // the file's own values

    // Each kept value goes to the element of its kind for its layer (none: nothing shown).
    auto show = [this](ElementKind kind, int layer, float value) { pushFloat(gui, elementFor(kind, layer), value); };
    // A timer keeps its period and its last firing; its element shows the rate.
    auto keepTimer = [this](uint32_t& period, uint32_t& last, uint32_t wasPeriod, uint32_t wasLast,
                            uint32_t beforePeriod, int id) {
        // A timer is restored only when its period changed since the previous build; its last
        // firing time is restored with it, so the timer's phase is kept. A change in the last
        // firing time alone is not enough.
        if (wasPeriod == beforePeriod) return;
        period = wasPeriod;
        last = wasLast;
        // A 500 period shows 120, and a zero period shows 0.
        pushFloat(gui, id, rateOf(period));
    };
    // A value that its element shows as it is.
    auto keepFloat = [this](float& value, float wasValue, float beforeValue, int id) {
        if (wasValue == beforeValue) return;
        value = wasValue;
        pushFloat(gui, id, value);
    };

    // A value differs from the previous build's when an input set it since:
    // that one stays, and its element shows it.
    for (int i = 0; i < VIDEO_LAYER_COUNT; i++) {
        const int L = i + 1;
        // Speed keeps its sign on the player but the element shows the magnitude, so −1.5 shows
        // 1.5.
        if (was.speed[i] != before.speed[i]) {
            speed[i] = was.speed[i];
            if (ofVideoPlayer* p = LNcurrentPlayer(L)) p->setSpeed(speed[i]);
            show(ElementKind::Speed, L, std::fabs(speed[i]));
        }
        if (was.volume[i] != before.volume[i]) {
            volume[i] = was.volume[i];
            // The volume is stored before this call, so the call runs with the kept value.
            LNpageBecameCurrent(L);
            show(ElementKind::Volume, L, volume[i]);
        }
        keepTimer(stepPeriod[i], stepLast[i], was.stepPeriod[i], was.stepLast[i], before.stepPeriod[i],
                  elementFor(ElementKind::StepTime, L));
        keepTimer(playheadPeriod[i], playheadLast[i], was.playheadPeriod[i], was.playheadLast[i],
                  before.playheadPeriod[i], elementFor(ElementKind::PlayheadTime, L));
    }
    for (int i = 0; i < LAYER_COUNT; i++) {
        const int L = i + 1;
        keepFloat(opacity[i], was.opacity[i], before.opacity[i], elementFor(ElementKind::Opacity, L));
        // Any one changed channel restores all three; the pushed colour always has alpha 1.
        if (was.colorR[i] != before.colorR[i] || was.colorG[i] != before.colorG[i] ||
            was.colorB[i] != before.colorB[i]) {
            colorR[i] = was.colorR[i];
            colorG[i] = was.colorG[i];
            colorB[i] = was.colorB[i];
            // colorElement resolves layers 1–4 to 36–39 and layers 5–8 to 52–55.
            pushColor(gui, colorElement(L), ofRGBA{colorR[i], colorG[i], colorB[i], 1});
        }
        if (was.composite[i] != before.composite[i]) {
            composite[i] = was.composite[i];
            pushInt(gui, elementFor(ElementKind::Composite, L), composite[i]);
        }
        keepTimer(blinkPeriod[i], blinkLast[i], was.blinkPeriod[i], was.blinkLast[i], before.blinkPeriod[i],
                  elementFor(ElementKind::BlinkTime, L));
        keepTimer(colorPeriod[i], colorLast[i], was.colorPeriod[i], was.colorLast[i], before.colorPeriod[i],
                  elementFor(ElementKind::ColorTime, L));
        keepTimer(invertPeriod[i], invertLast[i], was.invertPeriod[i], was.invertLast[i], before.invertPeriod[i],
                  elementFor(ElementKind::InvertTime, L));
    }
    // The interface colour is restored but not pushed to any element.
    if (was.guiColor.r != before.guiColor.r || was.guiColor.g != before.guiColor.g ||
        was.guiColor.b != before.guiColor.b || was.guiColor.a != before.guiColor.a)
        guiColor = was.guiColor;
    keepTimer(scalePeriod3D, scaleLast3D, was.scalePeriod3D, was.scaleLast3D, before.scalePeriod3D,
              EL_SCALE_3D_TIME);
    keepTimer(rotationPeriod3D, rotationLast3D, was.rotationPeriod3D, was.rotationLast3D, before.rotationPeriod3D,
              EL_ROTATION_3D_TIME);
    if (was.textX != before.textX) {
        textX = was.textX;
        // Pixels shown as a percentage of the output width: textX 320 with outWidth 1280 shows 25.
        // A zero width shows 0.
        pushFloat(gui, EL_TEXT_X, outWidth > 0 ? 100.0f * float(textX) / float(outWidth) : 0.0f);
    }
    if (was.textY != before.textY) {
        textY = was.textY;
        pushFloat(gui, EL_TEXT_Y, outHeight > 0 ? 100.0f * float(textY) / float(outHeight) : 0.0f);
    }
    if (was.masterFade != before.masterFade) {
        masterFade = was.masterFade;
        pushFloat(gui, EL_MASTER_FADE, 100.0f * masterFade);
    }
    if (was.lightPaintDuration != before.lightPaintDuration) {
        lightPaintDuration = was.lightPaintDuration;
        // Shown divided by 1000; a duration of 2500 shows 2.5.
        pushFloat(gui, EL_LIGHT_PAINT_TIME, float(lightPaintDuration / 1000.0));
    }
    keepFloat(stretchX, was.stretchX, before.stretchX, EL_STRETCH_X);
    keepFloat(stretchY, was.stretchY, before.stretchY, EL_STRETCH_Y);
    keepFloat(stretchSpeed, was.stretchSpeed, before.stretchSpeed, EL_STRETCH_SPEED);
    // The next rebuild compares with the file's values, so what is kept now
    // is kept then too.
    builtValues = file;
}

// For each video layer, a green mark is drawn under the current page's thumbnail, then every
// page's player is drawn into its thumbnail. A page's player is slot 4 × k + L − 1; for example L
// = 2 on page k = 3 uses slot 13.
void testApp::LNlayerThumbs() {
    for (int L = LAYER_VIDEO_1; L <= LAYER_VIDEO_4; L++) {
        const int r = L - 1;
        ofSetColor(0, 255, 0);
        ofFill();
        // The current page's mark, under its thumbnail.
        const LayoutRect current = pageThumbRect(r, currentPage[r]);
        ofRect(float(current.x), float(current.y + current.h), current.w, PAGE_MARK_H);
        ofSetColor(255, 255, 255);
        for (int k = 0; k < PAGE_COUNT; k++) {
            const LayoutRect t = pageThumbRect(r, k);
            if (touches(*this, t))
                if (ofVideoPlayer* player = LNslotPlayer(4 * k + L - 1))
                    player->draw(float(t.x), float(t.y), t.w, t.h);
        }
    }
}

void testApp::LNvideoThumbs() {
    // The thumbnails are frozen before any drawing decision, even when the grid itself is
    // deferred.
    LNthumbsStill();
    // Drawn into the frame outside a draw, the grid would outlast the next
    // frame's partial repaint where a whole repaint clears it: the frame's
    // own draw paints it.
    if (partialRedraw && !drawingFrame) return;
    LNvideoThumbCells();
}

// Freezes every player on the page; LNbrowserEffects then restarts just the hovered one.
void testApp::LNthumbsStill() {
    // Still frames: only the hovered clip plays, and only this frame.
    for (int k = 0; k < clipsOnPage && k < thumbPlayerCount; k++) thumbPlayers[k].setSpeed(0);
    thumbFiller.setSpeed(0);
}

// Called repeatedly, so a clip that stops being hovered is frozen again by the reset at its start.
void testApp::LNbrowserEffects() {
    LNthumbsStill();
    int k = LNhoveredThumb();
    if (k < 0) return;
    ofVideoPlayer& player = thumbPlayers[k];
    player.play();
    // The hovered clip plays muted at normal speed.
    player.setVolume(0);
    player.setSpeed(1);
}

// Cells run left to right, then top to bottom: cell n is column n % THUMB_COLUMNS, row n /
// THUMB_COLUMNS. Cells past the clips or the players get a grey fill.
void testApp::LNvideoThumbCells() {
    glDisable(GL_BLEND);
    for (int n = 0; n < THUMBS_PER_PAGE; n++) {
        const LayoutRect cell = thumbCellRect(thumbGridLeft, thumbGridTop, n % THUMB_COLUMNS, n / THUMB_COLUMNS);
        const float x = float(cell.x), y = float(cell.y);
        if (!touches(*this, cell)) continue;
        if (n >= clipCount || n >= thumbPlayerCount) {
            ofSetColor(51, 51, 51);
            ofFill();
            ofRect(x, y, THUMB_W, THUMB_H);
            continue;
        }
        // A cell flagged in thumbShowsFiller draws the shared filler player instead of its own.
        ofVideoPlayer& player = thumbShowsFiller[n] ? thumbFiller : thumbPlayers[n];
        ofSetColor(255, 255, 255);
        player.draw(x, y, THUMB_W, THUMB_H);
        // Labels are drawn only when loading has finished and durations are switched on.
        if (!thumbLoading && showDurations) {
            float seconds = player.getDuration();
            std::string label = LNdurationLabel(seconds);
            // Up to 9 minutes the label gets a black shadow 1 pixel down-right. Longer labels
            // shift to CELL_LABEL_LONG_X without a shadow. For example, 599 s is short and 600 s
            // is long.
            if (int(seconds > 0 ? seconds : 0) / 60 <= 9) {
                ofSetColor(0, 0, 0);
                drawText(fonts[FONT_VERDANA_8], label, x + CELL_LABEL_X + 1, y + CELL_LABEL_Y + 1);
                ofSetColor(0, 255, 0);
                drawText(fonts[FONT_VERDANA_8], label, x + CELL_LABEL_X, y + CELL_LABEL_Y);
            } else {
                ofSetColor(0, 255, 0);
                drawText(fonts[FONT_VERDANA_8], label, x + CELL_LABEL_LONG_X, y + CELL_LABEL_Y);
            }
        }
    }
}

// Returns the page-relative cell index under the mouse, or −1. The first cell holding the mouse
// decides: an empty cell returns −1 without scanning further.
int testApp::LNhoveredThumb() const {
    if (thumbLoading) return -1;
    for (int a = 0; a < THUMB_ROWS; a++) {
        for (int c = 0; c < THUMB_COLUMNS; c++) {
            if (!strictlyInside(thumbCellRect(thumbGridLeft, thumbGridTop, c, a), mouseX, mouseY)) continue;
            const int k = THUMB_COLUMNS * a + c;
            // The cell's absolute clip index, k + THUMBS_PER_PAGE × (thumbPage − 1), must be below
            // clipCount, and k must have a player.
            if (!(clipCount > k + THUMBS_PER_PAGE * (thumbPage - 1)) || k >= thumbPlayerCount) return -1;
            return k;
        }
    }
    return -1;
}

void testApp::LNbrowserPicture() {
    // What lies outside the rectangle being repainted is skipped.
    if (touches(*this, PAGE_STRIP_AREA))
        drawPageStrip(iconPageNotActive, iconPageActive, clipCount, THUMBS_PER_PAGE, thumbPage);

    ofSetColor(180, 180, 180);
    if (touches(*this, FOLDER_NAME_AREA))
        drawText(fonts[FONT_VERDANA_8], LNfolderLabel(openFolder), FOLDER_NAME_X, FOLDER_NAME_Y);

    // The preview and its label appear only for a hovered cell, and only when the hover area is
    // being repainted.
    int k = LNhoveredThumb();
    if (k < 0 || !touches(*this, HOVER_AREA)) return;
    ofVideoPlayer& player = thumbPlayers[k];
    glDisable(GL_BLEND);
    ofSetColor(255, 255, 255);
    player.draw(HOVER_X, HOVER_Y, HOVER_W, HOVER_H);
    float seconds = player.getDuration();
    std::string label = LNdurationLabel(seconds);
    // Same 9-minute rule as the grid labels; here both lengths get the shadow.
    bool shortClip = int(seconds > 0 ? seconds : 0) / 60 <= 9;
    const int labelX = shortClip ? HOVER_LABEL_X : HOVER_LABEL_LONG_X;
    ofSetColor(0, 0, 0);
    drawText(fonts[FONT_VERDANA_8], label, labelX + 1, HOVER_LABEL_Y + 1);
    ofSetColor(0, 255, 0);
    drawText(fonts[FONT_VERDANA_8], label, labelX, HOVER_LABEL_Y);
}

// Shows the folders of the current folder page. On page 2, the rows start at folder index
// FOLDERS_PER_PAGE.
void testApp::LNlistDirsDraw() {
    ofSetColor(200, 200, 200);
    for (int k = 0; k < FOLDERS_PER_PAGE; k++) {
        int n = (folderPage - 1) * FOLDERS_PER_PAGE + k;
        if (n >= 0 && n < folderCount)
            drawText(fonts[FONT_VERDANA_11], LNfolderLabel(n), FOLDER_LIST_X,
                     float(FOLDER_LIST_Y + FOLDER_LIST_PITCH * k));
    }
    // Drawn without a repaint-area test, unlike the browser's strip.
    drawPageStrip(iconPageNotActive, iconPageActive, folderCount, FOLDERS_PER_PAGE, folderPage);
}

// Local time through the POSIX localtime_r, into a zero-initialised tm, formatted as HH:MM:SS.
void testApp::LNtimeDisplay() {
    if (!touches(*this, CLOCK_AREA)) return;
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    ofSetColor(200, 200, 200);
    drawText(fonts[FONT_AUTOMAT_6], text, CLOCK_X, CLOCK_Y);
}

// A white layer at 0.7 alpha covers the whole face. Blending is then turned off, so the help text
// is drawn opaque and nearly black on top.
void testApp::LNhelpDraw() {
    std::string text = LNhelpText(language);
    ofEnableAlphaBlending();
    glColor4f(1, 1, 1, 0.7f);
    ofFill();
    ofRect(0, 0, float(faceWidth), float(faceHeight));
    glDisable(GL_BLEND);
    glColor4f(0.1f, 0.1f, 0.1f, 1);
    drawText(fonts[FONT_VERDANA_10], text, HELP_TEXT_X, HELP_TEXT_Y);
}
