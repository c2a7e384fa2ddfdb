#pragma once
// The texture viewer item: the state of one viewer (MyTex) and how it is made, told apart,
// stored and read. Private to the panel.

#include <memory>

#include "ofTexture.h"
#include "ofxImGuiParameter.h"

// The state of one texture viewer, the value of the ofParameter<MyTex> that wraps the added
// texture parameter. It has no text form, so the wrapper is not serialisable.
struct MyTex {
    std::shared_ptr<ofParameter<ofTexture>> tex; // shares the added parameter's value
    bool fit = true;                             // scaled to the panel instead of its own size
    bool isOpen = false;                         // the viewer's header is open
    bool showDetail = false;                     // the size and format line is shown
    int id = 0;                                  // ImGui ID around the viewer's check boxes
};

namespace panel {

bool isTextureParameter(const ofAbstractParameter& parameter);
// The wrapper "[ofTexture]: <name>" around a copy of the texture parameter.
std::shared_ptr<ofAbstractParameter> makeTextureViewer(const ofAbstractParameter& texture);
// Stored under the tag of the viewed texture's own name.
void saveTextureViewer(ofXml& xml, ofxImGuiParameter::Item& item);
void loadTextureViewer(ofXml& xml, ofxImGuiParameter::Item& item);

} // namespace panel
