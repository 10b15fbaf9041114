// The platform layer in one include.
#pragma once
#include "ofTypes.h"
#include "ofUtils.h"
#include "ofGraphics.h"
#include "ofTexture.h"
#include "ofImage.h"
#include "ofTrueTypeFont.h"
#include "ofxXmlSettings.h"
#include "ofxDirList.h"
#include "ofBaseApp.h"
#include "ofAppRunner.h"
#include <GL/freeglut.h>
