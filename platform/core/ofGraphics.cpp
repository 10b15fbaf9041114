// Immediate-mode drawing helpers.
#include "ofGraphics.h"

#include <cmath>
#include <vector>

#include "ofInternal.h"

namespace {

// Shared by ofRect, ofEllipse, ofTriangle and ofEndShape to choose a filled primitive or an
// outline.
bool fillOn = true;
bool backgroundAuto = true;
// Flat x, y pairs gathered between ofBeginShape and ofEndShape.
std::vector<float> shape;

int circleSegments(float radius) {
    // 0.75 segments per pixel of radius plus 12, capped at 180: radius 10 gives 8+12 = 20, radius
    // 300 gives 180. fabs makes a negative radius count the same.
    int n = int(std::ceil(std::fabs(radius) * 0.75f)) + 12;
    return n > 180 ? 180 : n;
}

void ellipsePath(float cx, float cy, float rx, float ry) {
    // The larger semi-axis sets the count, so flat ellipses stay smooth along their long side.
    int n = circleSegments(rx > ry ? rx : ry);
    for (int i = 0; i < n; ++i) {
        // The first vertex is not repeated; the polygon or line loop closes the path.
        double a = 2.0 * M_PI * i / n;
        glVertex2f(cx + float(std::cos(a)) * rx, cy + float(std::sin(a)) * ry);
    }
}

}  // namespace

namespace ofInternal {
// Opaque mid-grey until ofBackground; shared through ofInternal with the code that clears frames.
float backgroundColor[4] = {0.5f, 0.5f, 0.5f, 1.0f};
}

// The casts to GLubyte wrap out-of-range values modulo 256, so 256 becomes 0.
void ofSetColor(int r, int g, int b) { glColor4ub(GLubyte(r), GLubyte(g), GLubyte(b), 255); }
void ofSetColor(int r, int g, int b, int a) { glColor4ub(GLubyte(r), GLubyte(g), GLubyte(b), GLubyte(a)); }
// 0xFF8000 gives 255, 128, 0, with alpha 255.
void ofSetColor(int hex) { ofSetColor((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF); }

void ofFill() { fillOn = true; }
void ofNoFill() { fillOn = false; }
bool ofGetFill() { return fillOn; }

void ofRect(float x, float y, float w, float h) {
    if (fillOn) {
        glBegin(GL_QUADS);
    } else {
        glBegin(GL_LINE_LOOP);
    }
    glVertex2f(x, y);
    glVertex2f(x + w, y);
    glVertex2f(x + w, y + h);
    glVertex2f(x, y + h);
    glEnd();
}

void ofCircle(float x, float y, float radius) { ofEllipse(x, y, radius * 2, radius * 2); }

void ofEllipse(float x, float y, float w, float h) {
    glBegin(fillOn ? GL_POLYGON : GL_LINE_LOOP);
    ellipsePath(x, y, w * 0.5f, h * 0.5f);
    glEnd();
}

void ofLine(float x1, float y1, float x2, float y2) {
    glBegin(GL_LINES);
    glVertex2f(x1, y1);
    glVertex2f(x2, y2);
    glEnd();
}

void ofTriangle(float x1, float y1, float x2, float y2, float x3, float y3) {
    glBegin(fillOn ? GL_TRIANGLES : GL_LINE_LOOP);
    glVertex2f(x1, y1);
    glVertex2f(x2, y2);
    glVertex2f(x3, y3);
    glEnd();
}

void ofBeginShape() { shape.clear(); }

void ofVertex(float x, float y) {
    shape.push_back(x);
    shape.push_back(y);
}

void ofEndShape(bool close) {
    // A filled shape is always closed; close only picks between a loop and a strip for outlines.
    GLenum mode = fillOn ? GL_POLYGON : (close ? GL_LINE_LOOP : GL_LINE_STRIP);
    glBegin(mode);
    for (size_t i = 0; i + 1 < shape.size(); i += 2) glVertex2f(shape[i], shape[i + 1]);
    glEnd();
    // Cleared after drawing, so the next shape starts empty even without ofBeginShape.
    shape.clear();
}

void ofEnableAlphaBlending() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void ofDisableAlphaBlending() { glDisable(GL_BLEND); }

void ofBackground(int r, int g, int b) { ofBackground(r, g, b, 255); }

void ofBackground(int r, int g, int b, int a) {
    float* c = ofInternal::backgroundColor;
    c[0] = r / 255.0f;
    c[1] = g / 255.0f;
    c[2] = b / 255.0f;
    c[3] = a / 255.0f;
    // Takes effect at once as well as before every later frame.
    if (ofInternal::hasContext()) {
        glClearColor(c[0], c[1], c[2], c[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

void ofSetBackgroundAuto(bool automatic) { backgroundAuto = automatic; }
bool ofGetBackgroundAuto() { return backgroundAuto; }

// A perspective view whose z = 0 plane maps exactly onto the window pixels, so
// flat drawing is pixel-exact and 3D objects keep depth.
void ofSetupScreen() {
    int w = ofInternal::frameWidth(), h = ofInternal::frameHeight();
    // A zero size would divide by zero in the aspect ratio.
    if (w <= 0 || h <= 0) return;
    glViewport(0, 0, w, h);
    double halfFov = M_PI / 6.0;   // 60 degrees vertically
    // The distance at which a 60 degree view spans h pixels: h 768 gives 384 / tan 30° ≈ 665, so
    // near ≈ 66.5 and far ≈ 6651.
    double dist = (h / 2.0) / std::tan(halfFov);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, double(w) / double(h), dist / 10.0, dist * 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(w / 2.0, h / 2.0, dist, w / 2.0, h / 2.0, 0.0, 0.0, 1.0, 0.0);
    // y down, origin top left
    glScalef(1, -1, 1);
    // Combined with the flip this maps y to h - y, so y 0 lands at the top edge.
    glTranslatef(0, float(-h), 0);
}

void ofPushMatrix() { glPushMatrix(); }
void ofPopMatrix() { glPopMatrix(); }
void ofTranslate(float x, float y, float z) { glTranslatef(x, y, z); }
void ofScale(float x, float y, float z) { glScalef(x, y, z); }
void ofRotate(float degrees, float x, float y, float z) { glRotatef(degrees, x, y, z); }
