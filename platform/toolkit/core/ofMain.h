#pragma once
// The toolkit's core in one include: what needs no graphics card.
//
//   ofParameter.h      named values with bounds and change events; ofParameterGroup
//   ofEvent.h          ordered, identified listeners (ofAddListener, ofNotifyEvent)
//   ofEvents.h         a window's frame, key and mouse events; ofGetKeyPressed
//   ofAppBaseWindow.h  the current window: ofEvents, ofGetWidth, ofGetFrameNum, ofSetFrameRate
//   ofBaseApp.h        the application base class
//   ofLog.h            the log with levels and module names
//   ofUtils.h          the elapsed-time clock, text conversions
//   ofNumberText.h     numbers read from text: the whole text, or the number it begins with
//   ofMath.h           ofRandom, ofClamp, ofMap
//   ofFileUtils.h      the data folder, whole-file reads and safe writes
//   ofVec2f.h ofVec3f.h ofVec4f.h ofRectangle.h ofMatrix4x4.h ofColor.h ofPixels.h

#include "ofAppBaseWindow.h"
#include "ofBaseApp.h"
#include "ofColor.h"
#include "ofConstants.h"
#include "ofEvent.h"
#include "ofEvents.h"
#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofMath.h"
#include "ofMatrix4x4.h"
#include "ofNumberText.h"
#include "ofParameter.h"
#include "ofPixels.h"
#include "ofRectangle.h"
#include "ofUtils.h"
#include "ofVec2f.h"
#include "ofVec3f.h"
#include "ofVec4f.h"
