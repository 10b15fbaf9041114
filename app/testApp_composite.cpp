// The eight layers composited on the output area, the full-screen preview
// and the master fade.
#include "testApp.h"
#include "testApp_elements.h"

#include <algorithm>

namespace {

// Maps each layer's composite mode to OpenGL blend factors and draws the eight layers onto the
// output area, which starts at x = faceWidth to the right of the interface. LNdrawLayers draws
// layers 1 to 8 in order. Each layer sets its own blending and colour, draws to the output and,
// when showPreview is 1, to the preview rectangle, then turns blending off so the next layer
// starts clean. Video, camera and still image each pass their own buffer and texture to
// LNinvertInto. LNdrawClosing copies the composed output into the full preview, then lays the
// master fade over the output and the preview.
struct Blend { GLenum src, dst; };

// Indexed by the composite mode, so the rows keep the order of the COMPOSITE_ constants named
// beside them.
const Blend kBlends[COMPOSITE_COUNT] = {
    {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},   // COMPOSITE_DEFAULT
    {GL_SRC_COLOR, GL_ONE},                   // COMPOSITE_SRCCOLOR_ONE
    {GL_SRC_COLOR, GL_DST_COLOR},             // COMPOSITE_SRCCOLOR_DSTCOLOR
    {GL_SRC_COLOR, GL_ONE_MINUS_DST_COLOR},   // COMPOSITE_SRCCOLOR_INVDSTCOLOR
    {GL_SRC_COLOR, GL_DST_ALPHA},             // COMPOSITE_SRCCOLOR_DSTALPHA
    {GL_ONE_MINUS_DST_COLOR, GL_DST_COLOR},   // COMPOSITE_INVDSTCOLOR_DSTCOLOR
    {GL_SRC_ALPHA, GL_ONE},                   // COMPOSITE_SRCALPHA_ONE
};

// The camera's light painting has a table of its own.
const Blend kLightPaintBlends[3] = {
    {GL_SRC_COLOR, GL_ONE},
    {GL_SRC_COLOR, GL_DST_COLOR},
    {GL_SRC_COLOR, GL_DST_ALPHA},
};

// A mode outside the table draws as the default, never with whatever
// blending the layer before it left.
void blendMode(int mode, bool camera) {
    glEnable(GL_BLEND);
    if (mode < 0 || mode >= COMPOSITE_COUNT) mode = COMPOSITE_DEFAULT;
    // The camera alone swaps this mode's destination factor DST_COLOR for ONE; any mode outside
    // the table, 9 for example, was already turned into the default.
    if (camera && mode == COMPOSITE_INVDSTCOLOR_DSTCOLOR)
        glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ONE);
    else
        glBlendFunc(kBlends[mode].src, kBlends[mode].dst);
}

void blendLightPaint(int mode) {
    glEnable(GL_BLEND);
    // The light-paint table has only three rows, so composite modes 3 to 6 all fall back to the
    // first row, SRC_COLOR with ONE.
    if (mode < 0 || mode >= 3) mode = 0;
    glBlendFunc(kLightPaintBlends[mode].src, kLightPaintBlends[mode].dst);
}

void blendDefault() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// LNinvertInto only passes 1, 3 or 4 channels, so the default case serves 3.
GLenum formatFor(int channels) {
    switch (channels) {
        case 1: return GL_LUMINANCE;
        case 4: return GL_RGBA;
        default: return GL_RGB;
    }
}

}  // namespace

// Returns false and loads nothing for a null or empty frame or an unsupported channel count;
// callers then draw nothing for an inverted layer. The buffer only grows: a 640x480 RGB frame
// needs 921600 bytes, and a smaller frame afterwards reuses that storage.
bool testApp::LNinvertInto(std::vector<unsigned char>& buffer, ofTexture& texture,
                           const unsigned char* pixels, int w, int h, int channels) {
    if (!pixels || w <= 0 || h <= 0 || (channels != 1 && channels != 3 && channels != 4)) return false;
    size_t count = size_t(w) * size_t(h);
    size_t bytes = count * size_t(channels);
    if (buffer.size() < bytes) buffer.resize(bytes);   // grows only
    unsigned char* out = buffer.data();
    if (channels == 4) {
        // Colours inverted, coverage kept.
        for (size_t i = 0; i < count; i++) {
            out[4 * i] = 255 - pixels[4 * i];
            out[4 * i + 1] = 255 - pixels[4 * i + 1];
            out[4 * i + 2] = 255 - pixels[4 * i + 2];
            out[4 * i + 3] = pixels[4 * i + 3];
        }
    } else {
        // For 1 or 3 channels there is no coverage byte, so every byte is inverted.
        for (size_t i = 0; i < bytes; i++) out[i] = 255 - pixels[i];
    }
    texture.loadData(out, w, h, formatFor(channels));
    return true;
}

// Inverts as 3 channels into the camera's own buffer, so it never shares storage with the video
// layers.
void testApp::LNinvertCameraFrame() {
    if (!cameraReady) return;
    LNinvertInto(cameraInvertPixels, cameraInvertTexture, camera.getPixels(), camera.getWidth(),
                 camera.getHeight(), 3);
}

// Faces run from 1 to TEXT_FONT_COUNT, and anything else gives null for callers to skip. For
// example, face 2 with big set selects FONT_ASIMOV_18 + 1.
ofTrueTypeFont* testApp::LNtextFont(int face, bool big) {
    static const int kSmall[TEXT_FONT_COUNT] = {FONT_ARIBLK_18, FONT_ASIMOV_18, FONT_GREEK_18,
                                  FONT_GOODTIME_18, FONT_STEPPES_18, FONT_TIMESBD_18};
    if (face < 1 || face > TEXT_FONT_COUNT) return nullptr;
    // The 64-point face follows its 18-point one.
    return &fonts[kSmall[face - 1] + (big ? 1 : 0)];
}

void testApp::LNdrawLayers() {
    const float ox = float(faceWidth), ow = float(outWidth), oh = float(outHeight);

    // Layers 1 to 4: the current clip, plain or inverted.
    for (int L = LAYER_VIDEO_1; L <= LAYER_VIDEO_4; L++) {
        // Only the value 1 shows a layer; -1 or any other value skips it.
        if (visibility[L - 1] != 1) continue;
        ofVideoPlayer* player = LNcurrentPlayer(L);
        if (!player || !player->isLoaded()) continue;   // an empty slot draws nothing
        if (L == LAYER_VIDEO_1) {
            // The bottom layer needs no blending when it is fully opaque.
            if (opacity[0] != 1.0f) glEnable(GL_BLEND);
            else glDisable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            blendMode(composite[L - 1], false);
        }
        // Each frame that a visible layer draws, its clip is told to play.
        player->play();
        glColor4f(colorR[L - 1], colorG[L - 1], colorB[L - 1], opacity[L - 1]);
        // Any invert value other than -1 inverts a video layer; the camera below inverts only on
        // exactly 1.
        bool inverted = invert[L - 1] != -1;
        bool haveInverted = inverted && LNinvertInto(invertPixels, invertTexture, player->getPixels(),
                                                     player->getWidth(), player->getHeight(), 3);
        if (!inverted) player->draw(ox, 0, ow, oh);
        else if (haveInverted) invertTexture.draw(ox, 0, ow, oh);
        if (showPreview == 1) {
            if (!inverted) player->draw(PREVIEW_X, PREVIEW_Y, PREVIEW_W, PREVIEW_H);
            else if (haveInverted) invertTexture.draw(PREVIEW_X, PREVIEW_Y, PREVIEW_W, PREVIEW_H);
            glDisable(GL_BLEND);
            ofSetColor(255, 255, 255);
        }
        glDisable(GL_BLEND);
        // The layer's playhead panel follows the clip's position every frame it draws.
        pushFloat(gui, elementOf(EL_PLAYHEAD, L), player->getPosition());
    }

    // Layer 5: the camera.
    if (visibility[LAYER_CAMERA - 1] == 1) {
        const int c = LAYER_CAMERA - 1;
        glEnable(GL_BLEND);
        if (lightPaint) {
            // The earlier output, stretched from the top left, under the camera.
            glDisable(GL_BLEND);
            glColor3f(1, 1, 1);
            if (outputCapture.bAllocated()) outputCapture.draw(ox, 0, ow + feedbackOffsetX, oh + feedbackOffsetY);
            if (feedback) {
                feedbackOffsetX += stretchX * stretchSpeed;
                feedbackOffsetY += stretchY * stretchSpeed;
            }
            if (showPreview == 1 && outputCapture.bAllocated())
                outputCapture.draw(PREVIEW_X, PREVIEW_Y, PREVIEW_W, PREVIEW_H);
            blendLightPaint(composite[c]);
            glColor3f(colorR[c], colorG[c], colorB[c]);
            if (cameraReady) {
                // Mirroring takes precedence over inversion. Under a -1 x-scale, drawing at -ox-ow
                // lands on the output area: with ox 1024 and ow 800, the span from -1824 to -1024
                // flips to 1024 to 1824.
                if (cameraMirror) {
                    ofPushMatrix();
                    ofScale(-1, 1, 1);
                    camera.draw(-ox - ow, 0, ow, oh);
                    ofPopMatrix();
                } else if (invert[c] == 1) {
                    // The camera's inverted texture is drawn only once it is allocated.
                    if (cameraInvertTexture.bAllocated()) cameraInvertTexture.draw(ox, 0, ow, oh);
                } else {
                    camera.draw(ox, 0, ow, oh);
                }
            }
        } else if (cameraMirror) {
            blendMode(composite[c], true);
            glColor4f(colorR[c], colorG[c], colorB[c], opacity[c]);
            if (cameraReady) {
                ofPushMatrix();
                ofScale(-1, 1, 1);
                camera.draw(-ox - ow, 0, ow, oh);
                ofPopMatrix();
            }
        } else {
            blendMode(composite[c], true);
            glColor4f(colorR[c], colorG[c], colorB[c], opacity[c]);
            if (cameraReady) {
                bool inverted = invert[c] == 1;
                if (inverted) {
                    if (cameraInvertTexture.bAllocated()) cameraInvertTexture.draw(ox, 0, ow, oh);
                } else {
                    camera.draw(ox, 0, ow, oh);
                }
                if (showPreview == 1) {
                    if (inverted) {
                        if (cameraInvertTexture.bAllocated())
                            cameraInvertTexture.draw(PREVIEW_X, PREVIEW_Y, PREVIEW_W, PREVIEW_H);
                    } else {
                        camera.draw(PREVIEW_X, PREVIEW_Y, PREVIEW_W, PREVIEW_H);
                    }
                }
            }
        }
        glDisable(GL_BLEND);
    }

    // Layer 6: the 3D object about the centre of the output.
    if (visibility[LAYER_3D_OBJECT - 1] == 1) {
        const int c = LAYER_3D_OBJECT - 1;
        // These transforms are not pushed; ofSetupScreen at the end of this layer resets them so
        // the later layers draw untransformed.
        glTranslatef(float(faceWidth + outWidth / 2), float(outHeight / 2), 0);
        if (axis3D == 0) glRotatef(angle3D, 1, 0, 0);
        else if (axis3D == 1) glRotatef(angle3D, 0, 1, 0);
        else if (axis3D == 2) glRotatef(angle3D, 0, 0, 1);
        // The object is scaled to 0.3 of the output's shorter side: for 800x600 with scale3D 1,
        // that is 180.
        double s = double(std::min(outWidth, outHeight)) * 0.3 * double(scale3D);
        glScalef(float(s), float(s), float(s));
        blendDefault();
        glColor4f(colorR[c], colorG[c], colorB[c], opacity[c]);
        model3D.draw();
        glDisable(GL_BLEND);
        ofSetupScreen();
    }

    // Layer 7: the still image, and its thumbnail whether shown or not.
    ofImage* still = nullptr;
    // The still is used only when currentImage indexes a loaded image; its thumbnail draws even
    // when the layer is hidden.
    if (imageCount > 0 && stillImages && currentImage >= 0 && currentImage < imageCount)
        still = &stillImages[currentImage];
    if (still) {
        const int c = LAYER_STILL_IMAGE - 1;
        blendDefault();
        glColor4f(colorR[c], colorG[c], colorB[c], opacity[c]);
        still->draw(STILL_THUMB_X, STILL_THUMB_Y, STILL_THUMB_W, STILL_THUMB_H);
        if (visibility[c] == 1) {
            blendMode(composite[c], false);
            glColor4f(colorR[c], colorG[c], colorB[c], opacity[c]);
            bool inverted = invert[c] != -1;
            bool haveInverted = inverted && LNinvertInto(imageInvertPixels, imageInvertTexture, still->getPixels(),
                                                         still->getWidth(), still->getHeight(), still->bpp / 8);
            if (!inverted) still->draw(ox, 0, ow, oh);
            else if (haveInverted) imageInvertTexture.draw(ox, 0, ow, oh);
            if (showPreview == 1) {
                if (!inverted) still->draw(PREVIEW_X, PREVIEW_Y, PREVIEW_W, PREVIEW_H);
                else if (haveInverted) imageInvertTexture.draw(PREVIEW_X, PREVIEW_Y, PREVIEW_W, PREVIEW_H);
            }
        }
    }

    // Layer 8: one line of text, baseline at textY.
    if (visibility[LAYER_TEXT - 1] == 1) {
        const int c = LAYER_TEXT - 1;
        glEnable(GL_BLEND);
        glColor4f(colorR[c], colorG[c], colorB[c], opacity[c]);
        ofTrueTypeFont* font = LNtextFont(textFont, true);
        if (font) {
            // The buffer is terminated at TEXT_LENGTH before copying, so the drawn line never runs
            // past that length.
            textBuffer[TEXT_LENGTH] = '\0';
            textLine.assign(textBuffer);
            font->drawString(textLine, ox + float(textX), float(textY));
        }
    }
    glDisable(GL_BLEND);
    ofSetColor(255, 255, 255);
}

void testApp::LNdrawFullPreview() {
    if (fullPreview != 1) return;
    // Copies the output as composed so far from the screen, so this must run after the layers are
    // drawn and before the fade.
    outputCapture.loadScreenData(faceWidth, 0, outWidth, outHeight);
    glDisable(GL_BLEND);
    ofSetColor(255, 255, 255);
    outputCapture.draw(0, 0, float(faceWidth), float(faceHeight));
}

void testApp::LNdrawMasterFade() {
    // The negated test also rejects NaN. A fade of 0.5 lays half-opaque black over both the output
    // and the preview.
    if (!(masterFade > 0)) return;
    blendDefault();
    glColor4f(0, 0, 0, masterFade);
    ofFill();
    ofRect(float(faceWidth), 0, float(outWidth), float(outHeight));
    ofRect(PREVIEW_X, PREVIEW_Y, PREVIEW_W, PREVIEW_H);
    glDisable(GL_BLEND);
}

void testApp::LNdrawClosing() {
    // The preview is captured first, so it shows the output without the master fade.
    LNdrawFullPreview();
    LNdrawMasterFade();
}
