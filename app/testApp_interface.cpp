// Interface area: page thumbnails, the clip browser, the folder list, the
// clock, the panel rebuild and the help screen.
#include "testApp.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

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

template <size_t N>
std::string joined(const char* const (&lines)[N]) {
    std::string text;
    for (const char* line : lines) text += line;
    return text;
}

void drawText(ofTrueTypeFont& font, const std::string& text, float x, float y) {
    if (font.isLoaded()) font.drawString(text, x, y);
}

// Page strip at y 715: the first button always, one more per full page.
void drawPageStrip(ofImage& inactive, ofImage& active, int count, int perPage, int page) {
    ofSetColor(255, 255, 255);
    int buttons = testApp::LNpageButtonCount(count, perPage);
    for (int k = 0; k < buttons; k++) inactive.draw(float(9 + 30 * k), 715);
    active.draw(float(9 + 30 * (page - 1)), 715);
}

}  // namespace

std::string testApp::LNdurationLabel(float seconds) {
    int d = seconds > 0 ? int(seconds) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", d / 60, d % 60);
    return text;
}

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

int testApp::LNpageButtonCount(int count, int perPage) {
    int buttons = 1;
    for (int k = 1; k <= 9; k++)
        if (count > perPage * k) buttons = k + 1;
    return buttons;
}

std::string testApp::LNhelpText(char lang) {
    if (lang == 'E') return joined(kHelpEnglish);
    if (lang == 'P') return joined(kHelpPortuguese);
    return std::string();
}

void testApp::LNrebuildGui() {
    if (gui) {
        if (language == 'E') gui->buildFromXml("interface/gui_LN_Eng.xml");
        else if (language == 'P') gui->buildFromXml("interface/gui_LN_Port.xml");
    }
    // Whatever the panels reported, the timers start off after a rebuild.
    LNtimersOff();
    float fade = 100 * masterFade;
    if (gui) gui->update(93, kGui_Value_Float, &fade, 4);
    screenState = SCREEN_NORMAL;
}

void testApp::LNlayerThumbs() {
    for (int L = LAYER_VIDEO_1; L <= LAYER_VIDEO_4; L++) {
        const int r = L - 1;
        ofSetColor(0, 255, 0);
        ofFill();
        ofRect(float(395 + 70 * currentPage[r]), float(58 + 192 * r), 64, 6);
        ofSetColor(255, 255, 255);
        for (int k = 0; k < PAGE_COUNT; k++)
            if (LNtouches(395 + 70 * k, 10 + 192 * r, 64, 48))
                if (ofVideoPlayer* player = LNslotPlayer(4 * k + L - 1))
                    player->draw(float(395 + 70 * k), float(10 + 192 * r), 64, 48);
    }
}

void testApp::LNvideoThumbs() {
    LNthumbsStill();
    // Drawn into the frame outside a draw, the grid would outlast the next
    // frame's partial repaint where a whole repaint clears it: the frame's
    // own draw paints it.
    if (partialRedraw && !drawingFrame) return;
    LNvideoThumbCells();
}

void testApp::LNthumbsStill() {
    // Still frames: only the hovered clip plays, and only this frame.
    for (int k = 0; k < clipsOnPage && k < thumbPlayerCount; k++) thumbPlayers[k].setSpeed(0);
}

void testApp::LNbrowserEffects() {
    LNthumbsStill();
    int k = LNhoveredThumb();
    if (k < 0) return;
    ofVideoPlayer& player = thumbPlayers[k];
    player.play();
    player.setVolume(0);
    player.setSpeed(1);
}

void testApp::LNvideoThumbCells() {
    glDisable(GL_BLEND);
    for (int n = 0; n < THUMBS_PER_PAGE; n++) {
        const float x = float(thumbGridLeft + 70 * (n % THUMB_COLUMNS));
        const float y = float(thumbGridTop + 54 * (n / THUMB_COLUMNS));
        if (!LNtouches(int(x), int(y), 70, 54)) continue;
        if (n >= clipCount || n >= thumbPlayerCount) {
            ofSetColor(51, 51, 51);
            ofFill();
            ofRect(x, y, 64, 48);
            continue;
        }
        ofSetColor(255, 255, 255);
        thumbPlayers[n].draw(x, y, 64, 48);
        if (!thumbLoading && showDurations) {
            float seconds = thumbPlayers[n].getDuration();
            std::string label = LNdurationLabel(seconds);
            if (int(seconds > 0 ? seconds : 0) / 60 <= 9) {
                ofSetColor(0, 0, 0);
                drawText(fonts[FONT_VERDANA_8], label, x + 37, y + 47);
                ofSetColor(0, 255, 0);
                drawText(fonts[FONT_VERDANA_8], label, x + 36, y + 46);
            } else {
                ofSetColor(0, 255, 0);
                drawText(fonts[FONT_VERDANA_8], label, x + 28, y + 46);
            }
        }
    }
}

int testApp::LNhoveredThumb() const {
    if (thumbLoading) return -1;
    for (int a = 0; a < THUMB_ROWS; a++) {
        for (int c = 0; c < THUMB_COLUMNS; c++) {
            const int left = thumbGridLeft + 70 * c, top = thumbGridTop + 54 * a;
            if (!(mouseX > left && mouseX < left + 70 && mouseY > top && mouseY < top + 54)) continue;
            const int k = 5 * a + c;
            if (!(clipCount > k + THUMBS_PER_PAGE * (thumbPage - 1)) || k >= thumbPlayerCount) return -1;
            return k;
        }
    }
    return -1;
}

void testApp::LNbrowserPicture() {
    // What lies outside the rectangle being repainted is skipped.
    if (LNtouches(0, 700, 340, 50))
        drawPageStrip(iconPageNotActive, iconPageActive, clipCount, THUMBS_PER_PAGE, thumbPage);

    ofSetColor(180, 180, 180);
    if (LNtouches(0, 680, 4000, 40)) drawText(fonts[FONT_VERDANA_8], LNfolderName(openFolder), 60, 706);

    int k = LNhoveredThumb();
    if (k < 0 || !LNtouches(0, 50, 200, 145)) return;
    ofVideoPlayer& player = thumbPlayers[k];
    glDisable(GL_BLEND);
    ofSetColor(255, 255, 255);
    player.draw(HOVER_X, HOVER_Y, HOVER_W, HOVER_H);
    float seconds = player.getDuration();
    std::string label = LNdurationLabel(seconds);
    bool shortClip = int(seconds > 0 ? seconds : 0) / 60 <= 9;
    ofSetColor(0, 0, 0);
    drawText(fonts[FONT_VERDANA_8], label, shortClip ? 146 : 138, 179);
    ofSetColor(0, 255, 0);
    drawText(fonts[FONT_VERDANA_8], label, shortClip ? 145 : 137, 178);
}

void testApp::LNlistDirsDraw() {
    ofSetColor(200, 200, 200);
    for (int k = 0; k < FOLDERS_PER_PAGE; k++) {
        int n = (folderPage - 1) * FOLDERS_PER_PAGE + k;
        if (n >= 0 && n < folderCount)
            drawText(fonts[FONT_VERDANA_11], LNfolderName(n), 15, float(210 + 22 * k));
    }
    drawPageStrip(iconPageNotActive, iconPageActive, folderCount, FOLDERS_PER_PAGE, folderPage);
}

void testApp::LNtimeDisplay() {
    if (!LNtouches(300, 740, 120, 35)) return;
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    ofSetColor(200, 200, 200);
    drawText(fonts[FONT_AUTOMAT_6], text, 316, 764);
}

void testApp::LNhelpDraw() {
    std::string text = LNhelpText(language);
    ofEnableAlphaBlending();
    glColor4f(1, 1, 1, 0.7f);
    ofFill();
    ofRect(0, 0, float(faceWidth), float(faceHeight));
    glDisable(GL_BLEND);
    glColor4f(0.1f, 0.1f, 0.1f, 1);
    drawText(fonts[FONT_VERDANA_10], text, 20, -10);
}
