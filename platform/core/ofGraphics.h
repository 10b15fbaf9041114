// Immediate-mode drawing on the current OpenGL context.
#pragma once
#include <GL/gl.h>
#include <GL/glu.h>

void ofSetColor(int r, int g, int b);
void ofSetColor(int r, int g, int b, int a);
void ofSetColor(int hex);
void ofFill();
void ofNoFill();
bool ofGetFill();
void ofRect(float x, float y, float w, float h);
void ofCircle(float x, float y, float radius);
void ofEllipse(float x, float y, float w, float h);
void ofLine(float x1, float y1, float x2, float y2);
void ofTriangle(float x1, float y1, float x2, float y2, float x3, float y3);
void ofBeginShape();
void ofVertex(float x, float y);
void ofEndShape(bool close = false);
void ofEnableAlphaBlending();
void ofDisableAlphaBlending();
void ofBackground(int r, int g, int b);
// Sets the colour every frame is cleared to, and clears now.
void ofBackground(int r, int g, int b, int a);
void ofSetBackgroundAuto(bool automatic);
bool ofGetBackgroundAuto();
// Pixel coordinates: origin top left, y down, for the current window size.
void ofSetupScreen();
void ofPushMatrix();
void ofPopMatrix();
void ofTranslate(float x, float y, float z = 0);
void ofScale(float x, float y, float z = 1);
void ofRotate(float degrees, float x, float y, float z);
