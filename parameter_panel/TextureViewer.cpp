// The texture viewer: a header that opens onto the image of a texture parameter.

#include "TextureViewer.h"

#include <imgui.h>

#include <cstdint>
#include <typeinfo>

#include "WidgetMath.h"
#include "ofUtils.h"
#include "ofXml.h"

namespace {

// Gives the exact text that loading compares against "true", so a value reads back as it was
// written.
const char* text(bool value) {
    return value ? "true" : "false";
}

} // namespace

namespace panel {

bool isTextureParameter(const ofAbstractParameter& parameter) {
    return parameter.type() == typeid(ofParameter<ofTexture>).name();
}

std::shared_ptr<ofAbstractParameter> makeTextureViewer(const ofAbstractParameter& texture) {
    auto viewer = std::make_shared<ofParameter<MyTex>>();
    viewer->setName("[ofTexture]: " + texture.getName());
    MyTex state;
    state.tex = std::make_shared<ofParameter<ofTexture>>(texture.cast<ofParameter<ofTexture>>());
    // Milliseconds since start, pushed as the ImGui ID around the check boxes so that viewers'
    // identical labels stay apart.
    state.id = int(ofGetElapsedTimeMillis());
    viewer->set(state);
    return viewer;
}

void saveTextureViewer(ofXml& xml, ofxImGuiParameter::Item& item) {
    const MyTex& v = item.param->cast<ofParameter<MyTex>>().get();
    const std::string tag = ofxImGuiParameter::toTagName(v.tex->getName());
    // When the child cannot be entered, the other two values are not written and the parent step
    // below is skipped.
    if (!ofxImGuiParameter::enterChild(xml, tag, "IsOpen", text(v.isOpen)))
        return;
    // Stored inverted: true means the texture's own size, i.e. fit is false.
    ofxImGuiParameter::setValueAt(xml, "IsOriginSize", text(!v.fit));
    ofxImGuiParameter::setValueAt(xml, "IsShowDetail", text(v.showDetail));
    xml.setToParent();
}

void loadTextureViewer(ofXml& xml, ofxImGuiParameter::Item& item) {
    auto& p = item.param->cast<ofParameter<MyTex>>();
    MyTex v = p.get();
    const std::string tag = ofxImGuiParameter::toTagName(v.tex->getName());
    // Each value falls back to the current state when absent, and only the exact text "true"
    // counts as true.
    v.isOpen = ofxImGuiParameter::getAttributeOr(xml, tag, "IsOpen", text(v.isOpen)) == "true";
    if (ofxImGuiParameter::enterIfExists(xml, tag)) {
        // Inverted like the save: any text but "true" leaves fit on, and a missing value keeps fit
        // as it is.
        v.fit = ofxImGuiParameter::getValueOr(xml, "IsOriginSize", text(!v.fit)) != "true";
        v.showDetail = ofxImGuiParameter::getValueOr(xml, "IsShowDetail", text(v.showDetail)) == "true";
        xml.setToParent();
    }
    p.set(v);
}

} // namespace panel

void ofxImGuiParameter::drawTextureView(ofAbstractParameter& parameter) {
    auto& p = parameter.cast<ofParameter<MyTex>>();
    MyTex v = p.get();
    bool changed = false;

    // The stored state opens the header only as it appears; after that ImGui keeps its own, and
    // the code copies it back into isOpen.
    ImGui::SetNextItemOpen(v.isOpen, ImGuiCond_Appearing);
    // A closed header clears the stored open flag once, so the next save records it.
    if (!ImGui::CollapsingHeader(p.getName().c_str(), 0)) {
        if (v.isOpen) {
            v.isOpen = false;
            p.set(v);
        }
        return;
    }
    const ofTexture& texture = v.tex->get();
    // Returns before the open flag is set, so a header opened over an unallocated texture is not
    // recorded as open.
    if (!texture.isAllocated())
        return;

    ImGui::PushID(v.id);
    bool originSize = !v.fit;
    if (ImGui::Checkbox("origin size", &originSize)) {
        v.fit = !originSize;
        changed = true;
    }
    ImGui::SameLine(0, -1);
    changed |= ImGui::Checkbox("show detail", &v.showDetail);
    if (v.showDetail) {
        ImGui::SameLine(0, -1);
        ImGui::TextDisabled("w: %.2f, h: %.2f, fmt: %s", texture.getWidth(), texture.getHeight(),
                            glInternalFormatName(texture.getTextureData().glInternalFormat).c_str());
    }
    ImGui::PopID();

    ImVec2 avail = ImGui::GetContentRegionAvail();
    panel::Size size =
        panel::textureImageSize(v.fit, texture.getWidth(), texture.getHeight(), avail.x, avail.y);
    // ImGui's renderer samples 2-D textures only; a rectangle texture bound as one would raise
    // a GL error and show nothing, so its image is left out.
    if (texture.getTextureData().textureTarget == GL_TEXTURE_2D) {
        // The GL texture name widened through intptr_t to the pointer-sized ImTextureID.
        ImTextureID id =
            reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture.getTextureData().textureID));
        ImGui::Image(id, ImVec2(size.width, size.height), ImVec2(0, 0), ImVec2(1, 1), ImVec4(1, 1, 1, 1),
                     ImVec4(0, 0, 0, 0));
    }

    // Recording the open state also carries any check box change made this frame.
    if (!v.isOpen) {
        v.isOpen = true;
        p.set(v);
    } else if (changed) {
        p.set(v);
    }
}
