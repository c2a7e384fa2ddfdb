// Items: adding parameters (one widget chosen per type), deleting the tree, and the widgets.
//
// Every widget follows one recipe: copy the parameter's value, hand the copy to one ImGui
// widget labelled with the parameter's name, and only when ImGui reports a change give the
// copy to the parameter's set operation, which notifies its listeners there and then.

#include <imgui.h>

#include <typeinfo>

#include "TextureViewer.h"
#include "WidgetMath.h"
#include "ofColor.h"
#include "ofMath.h"
#include "ofVec2f.h"
#include "ofVec3f.h"
#include "ofVec4f.h"
#include "ofxImGuiParameter.h"

namespace {

using Panel = ofxImGuiParameter;

// The float input fields show six decimals (decimal precision -1 of the old InputFloat). ImGui
// parses an edited field back from this text, so fewer decimals would round the value away
// as soon as the operator types into the field.
constexpr const char* inputFloatFormat = "%f";

// A parameter's run-time type string is compared with this name, so a type is matched only when
// the parameter is exactly ofParameter<T>.
template <class T> std::string typeNameOf() {
    return typeid(ofParameter<T>).name();
}

// Copies the value, lets edit() change the copy and report whether it did, then sets it.
template <class T, class Edit> void editValue(ofAbstractParameter& parameter, Edit edit) {
    // The cast is only correct when the parameter really holds a T; widgetFor keeps this true by
    // giving each type only its own widget.
    auto& p = parameter.cast<ofParameter<T>>();
    T value = p.get();
    // set runs only when the widget reports a change, so listeners are not notified on frames
    // where the operator merely looks at the value.
    if (edit(p.getName().c_str(), value, p))
        p.set(value);
}

// The widget is picked from the style stored in the value when the item is added. Changing the
// style later does not swap the widget, and a style outside 0..2 gives null, so the parameter is
// refused.
template <class T>
Panel::WidgetFn valueTypeWidget(const ofAbstractParameter& parameter, Panel::WidgetFn input,
                                Panel::WidgetFn slider, Panel::WidgetFn drag) {
    switch (parameter.cast<ofParameter<Panel::ValueType<T>>>().get().style) {
    case Panel::InputField:
        return input;
    case Panel::Slider:
        return slider;
    case Panel::Drag:
        return drag;
    default:
        return nullptr;
    }
}

// The widget for a parameter's run-time type; null with supported = false when refused.
Panel::WidgetFn widgetFor(const Panel& panel, const ofAbstractParameter& parameter, bool& supported) {
    // The checks run in order and the first match wins. Textures come last because they are
    // recognised by a test, not by a type name.
    const std::string type = parameter.type();
    supported = true;
    if (type == typeNameOf<bool>())
        return &Panel::drawBool;
    // Int and float parameters get the widget the panel picked at setup from its style, and each
    // item keeps the widget chosen when it was added.
    if (type == typeNameOf<int>())
        return panel.getIntWidget();
    if (type == typeNameOf<float>())
        return panel.getFloatWidget();
    if (type == typeNameOf<Panel::EnumType>())
        return &Panel::drawEnum;
    if (type == typeNameOf<ofVec2f>())
        return &Panel::drawVec2f;
    if (type == typeNameOf<ofVec3f>())
        return &Panel::drawVec3f;
    if (type == typeNameOf<ofVec4f>())
        return &Panel::drawVec4f;
    if (type == typeNameOf<ofRectangle>())
        return &Panel::drawRectangle;
    if (type == typeNameOf<Panel::ValueType<float>>()) {
        Panel::WidgetFn fn = valueTypeWidget<float>(parameter, &Panel::inputFloatValueType,
                                                    &Panel::sliderFloatValueType, &Panel::dragFloatValueType);
        supported = fn != nullptr;
        return fn;
    }
    if (type == typeNameOf<ofColor>())
        return &Panel::drawColor;
    if (type == typeNameOf<ofFloatColor>())
        return &Panel::drawFloatColor;
    if (type == typeNameOf<Panel::ValueType<int>>()) {
        Panel::WidgetFn fn = valueTypeWidget<int>(parameter, &Panel::inputIntValueType,
                                                  &Panel::sliderIntValueType, &Panel::dragIntValueType);
        supported = fn != nullptr;
        return fn;
    }
    if (type == typeNameOf<std::string>())
        return &Panel::drawString;
    if (panel::isTextureParameter(parameter))
        return &Panel::drawTextureView;
    supported = false;
    return nullptr;
}

} // namespace

// [SECTION] Adding and deleting items

ofxImGuiParameter::Item* ofxImGuiParameter::add(ofAbstractParameter& parameter) {
    return addParameter(*this, parameter, items);
}

ofxImGuiParameter::Item* ofxImGuiParameter::addParameter(ofxImGuiParameter& owner,
                                                         ofAbstractParameter& parameter,
                                                         std::vector<Item*>& target) {
    // The item is held by unique_ptr until it is pushed, so the early return for a refused type
    // frees it.
    auto item = std::make_unique<Item>();
    if (parameter.type() == typeid(ofParameterGroup).name()) {
        // A group is expanded whatever its children are; refused children are skipped.
        for (const auto& child : parameter.castGroup())
            addParameter(owner, *child, item->children);
        // newReference gives the item its own shared handle to the same parameter, so the item
        // shares the caller's value.
        item->param = parameter.newReference();
    } else {
        bool supported = false;
        WidgetFn widget = widgetFor(owner, parameter, supported);
        // A refused parameter adds nothing and returns null. Inside a group, the group is still
        // added with its other children.
        if (!supported)
            return nullptr;
        item->draw = widget;
        // A texture is shown through a viewer that wraps it and keeps the viewer's own state.
        item->param = widget == &ofxImGuiParameter::drawTextureView ? panel::makeTextureViewer(parameter)
                                                                    : parameter.newReference();
    }
    // Ownership passes to the raw pointer vector here; deleteItems is what frees it.
    target.push_back(item.release());
    return target.back();
}

// Because children are deleted before their parent and the vector is emptied from the back, no
// item is visited after it is freed.
void ofxImGuiParameter::deleteItems(std::vector<Item*>& items) {
    // Last first, each item after all of its descendants.
    while (!items.empty()) {
        Item* item = items.back();
        deleteItems(item->children);
        item->param.reset();
        delete item;
        items.pop_back();
    }
}

// [SECTION] Number widgets

void ofxImGuiParameter::drawBool(ofAbstractParameter& parameter) {
    editValue<bool>(parameter, [](const char* label, bool& v, auto&) { return ImGui::Checkbox(label, &v); });
}

void ofxImGuiParameter::inputInt(ofAbstractParameter& parameter) {
    editValue<int>(parameter, [](const char* label, int& v, ofParameter<int>& p) {
        // For example, bounds 0..1000 give steps of 10 and 100; bounds 0..50 give 0 and 5, and the
        // 0 becomes 1.
        panel::IntSteps steps = panel::inputIntSteps(p.getMin(), p.getMax());
        if (!ImGui::InputInt(label, &v, steps.step, steps.fastStep, 0))
            return false;
        // InputInt itself does not clamp, so a typed value is clamped here: with bounds 0..100,
        // typing 250 stores 100.
        v = panel::clampInt(v, p.getMin(), p.getMax());
        return true;
    });
}

void ofxImGuiParameter::sliderInt(ofAbstractParameter& parameter) {
    editValue<int>(parameter, [](const char* label, int& v, ofParameter<int>& p) {
        // sliderRange narrows the bounds to what ImGui's slider accepts, so extreme minimum and
        // maximum values of the parameter do not abort ImGui.
        panel::IntRange range = panel::sliderRange(p.getMin(), p.getMax());
        return ImGui::SliderInt(label, &v, range.min, range.max, "%.0f");
    });
}

void ofxImGuiParameter::dragInt(ofAbstractParameter& parameter) {
    editValue<int>(parameter, [](const char* label, int& v, ofParameter<int>& p) {
        // The speed is half a percent of the span, so bounds 0..1000 move 5 per pixel dragged;
        // DragInt clamps the result to the same bounds.
        return ImGui::DragInt(label, &v, panel::dragSpeed(p.getMin(), p.getMax()), p.getMin(), p.getMax(),
                              "%.0f");
    });
}

void ofxImGuiParameter::inputFloat(ofAbstractParameter& parameter) {
    editValue<float>(parameter, [](const char* label, float& v, ofParameter<float>& p) {
        // For example, bounds 0..1 give steps of 0.01 and 0.1.
        panel::FloatSteps steps = panel::inputFloatSteps(p.getMin(), p.getMax());
        if (!ImGui::InputFloat(label, &v, steps.step, steps.fastStep, inputFloatFormat, 0))
            return false;
        // As with the int field, a typed value is clamped to the parameter's bounds only after
        // ImGui reports an edit.
        v = ofClamp(v, p.getMin(), p.getMax());
        return true;
    });
}

void ofxImGuiParameter::sliderFloat(ofAbstractParameter& parameter) {
    editValue<float>(parameter, [](const char* label, float& v, ofParameter<float>& p) {
        panel::FloatRange range = panel::sliderRange(p.getMin(), p.getMax());
        return ImGui::SliderFloat(label, &v, range.min, range.max, "%.3f");
    });
}

void ofxImGuiParameter::dragFloat(ofAbstractParameter& parameter) {
    editValue<float>(parameter, [](const char* label, float& v, ofParameter<float>& p) {
        return ImGui::DragFloat(label, &v, panel::dragSpeed(p.getMin(), p.getMax()), p.getMin(), p.getMax(),
                                "%.3f");
    });
}

// [SECTION] Numbers that carry their own widget

void ofxImGuiParameter::inputIntValueType(ofAbstractParameter& parameter) {
    // The two extra fields are the steps here, and the typed value is not clamped.
    editValue<ValueType<int>>(parameter, [](const char* label, ValueType<int>& v, auto&) {
        return ImGui::InputInt(label, &v.value, v.minOrStep, v.maxOrStepFast, 0);
    });
}

void ofxImGuiParameter::sliderIntValueType(ofAbstractParameter& parameter) {
    editValue<ValueType<int>>(parameter, [](const char* label, ValueType<int>& v, auto&) {
        // The value's own fields serve as the slider bounds, passed through sliderRange like a
        // parameter's bounds.
        panel::IntRange range = panel::sliderRange(v.minOrStep, v.maxOrStepFast);
        return ImGui::SliderInt(label, &v.value, range.min, range.max, "%.0f");
    });
}

void ofxImGuiParameter::dragIntValueType(ofAbstractParameter& parameter) {
    editValue<ValueType<int>>(parameter, [](const char* label, ValueType<int>& v, auto&) {
        // minOrStep is the speed and maxOrStepFast the lower bound, with 0 as the upper bound. For
        // example, 1 and -10 drag one per pixel within -10..0. A lower bound of 0 or more leaves
        // the drag unbounded, because ImGui clamps only when minimum < maximum.
        return ImGui::DragInt(label, &v.value, float(v.minOrStep), v.maxOrStepFast, 0, "%.0f");
    });
}

void ofxImGuiParameter::inputFloatValueType(ofAbstractParameter& parameter) {
    editValue<ValueType<float>>(parameter, [](const char* label, ValueType<float>& v, auto&) {
        return ImGui::InputFloat(label, &v.value, v.minOrStep, v.maxOrStepFast, inputFloatFormat, 0);
    });
}

void ofxImGuiParameter::sliderFloatValueType(ofAbstractParameter& parameter) {
    editValue<ValueType<float>>(parameter, [](const char* label, ValueType<float>& v, auto&) {
        panel::FloatRange range = panel::sliderRange(v.minOrStep, v.maxOrStepFast);
        return ImGui::SliderFloat(label, &v.value, range.min, range.max, "%.3f");
    });
}

void ofxImGuiParameter::dragFloatValueType(ofAbstractParameter& parameter) {
    editValue<ValueType<float>>(parameter, [](const char* label, ValueType<float>& v, auto&) {
        // The float drag reads its fields the same way as the int drag: speed, then lower bound,
        // with 0 as the upper bound.
        return ImGui::DragFloat(label, &v.value, v.minOrStep, v.maxOrStepFast, 0.0f, "%.3f");
    });
}

// [SECTION] Choices, vectors, rectangles, colours and text

void ofxImGuiParameter::drawEnum(ofAbstractParameter& parameter) {
    editValue<EnumType>(parameter, [](const char* label, EnumType& v, auto&) {
        // The pointers point into v.labels, which lives for the whole call, so they stay valid
        // while Combo reads them.
        std::vector<const char*> labels;
        labels.reserve(v.labels.size());
        for (const std::string& l : v.labels)
            labels.push_back(l.c_str());
        int count = int(labels.size());
        // With more than 5 labels, the popup shows 5 rows and scrolls through the rest.
        return ImGui::Combo(label, &v.index, labels.data(), count, panel::enumPopupRows(labels.size()));
    });
}

void ofxImGuiParameter::drawVec2f(ofAbstractParameter& parameter) {
    editValue<ofVec2f>(parameter, [](const char* label, ofVec2f& v, auto&) {
        // Equal minimum and maximum of 0 leave the components unbounded, at one unit per pixel
        // dragged.
        return ImGui::DragFloat2(label, v.getPtr(), 1.0f, 0.0f, 0.0f, "%.3f");
    });
}

void ofxImGuiParameter::drawVec3f(ofAbstractParameter& parameter) {
    editValue<ofVec3f>(parameter, [](const char* label, ofVec3f& v, auto&) {
        // DragFloat3 reads and writes three floats in a row, starting at x.
        return ImGui::DragFloat3(label, &v.x, 1.0f, 0.0f, 0.0f, "%.3f");
    });
}

void ofxImGuiParameter::drawVec4f(ofAbstractParameter& parameter) {
    editValue<ofVec4f>(parameter, [](const char* label, ofVec4f& v, auto&) {
        return ImGui::DragFloat4(label, &v.x, 1.0f, 0.0f, 0.0f, "%.3f");
    });
}

void ofxImGuiParameter::drawRectangle(ofAbstractParameter& parameter) {
    editValue<ofRectangle>(parameter, [](const char* label, ofRectangle& r, ofParameter<ofRectangle>& p) {
        // The rectangle is edited as x, y, width, height. For example, bounds from an empty
        // rectangle to one of 800 x 600 give a speed of 8, one percent of the larger span.
        float v[4] = {r.x, r.y, r.width, r.height};
        if (!ImGui::DragFloat4(label, v, panel::rectangleDragSpeed(p.getMin(), p.getMax()), 0.0f, 0.0f,
                               "%.3f"))
            return false;
        // Only the four edited numbers are carried over into a new rectangle.
        r = ofRectangle(v[0], v[1], v[2], v[3]);
        return true;
    });
}

void ofxImGuiParameter::drawColor(ofAbstractParameter& parameter) {
    editValue<ofColor>(parameter, [](const char* label, ofColor& c, auto&) {
        float v[4];
        // Channels become 0..1 floats, for example 255 becomes 1.0 and 128 about 0.502;
        // floatsToColor rounds back and keeps each channel in 0..255.
        panel::colorToFloats(c, v);
        if (!ImGui::ColorEdit4(label, v, 0))
            return false;
        c = panel::floatsToColor(v);
        return true;
    });
}

void ofxImGuiParameter::drawFloatColor(ofAbstractParameter& parameter) {
    editValue<ofFloatColor>(parameter, [](const char* label, ofFloatColor& c, auto&) {
        // Float colour channels go to ColorEdit4 as they are, with no scaling.
        float v[4] = {c.r, c.g, c.b, c.a};
        if (!ImGui::ColorEdit4(label, v, 0))
            return false;
        c = ofFloatColor(v[0], v[1], v[2], v[3]);
        return true;
    });
}

void ofxImGuiParameter::drawString(ofAbstractParameter& parameter) {
    editValue<std::string>(parameter, [](const char* label, std::string& s, auto&) {
        // The zeroed buffer supplies the terminator that std::string::copy does not write. A
        // string longer than 255 bytes shows only its first 255, and an edit stores the shown
        // text.
        char buffer[256] = {};
        s.copy(buffer, sizeof buffer - 1);
        if (!ImGui::InputText(label, buffer, sizeof buffer, 0, nullptr, nullptr))
            return false;
        s = buffer;
        return true;
    });
}

// [SECTION] Texture formats

std::string ofxImGuiParameter::glInternalFormatName(int glInternalFormat) {
    struct Name {
        int number;
        const char* name;
    };
    static const Name names[] = {
        {0x1907, "GL_RGB"},
        {0x1908, "GL_RGBA"},
        {0x1909, "GL_LUMINANCE"},
        {0x190A, "GL_LUMINANCE_ALPHA"},
        {0x8040, "GL_LUMINANCE8"},
        {0x8042, "GL_LUMINANCE16"},
        {0x8045, "GL_LUMINANCE8_ALPHA8"},
        {0x8051, "GL_RGB8"},
        {0x8054, "GL_RGB16"},
        {0x8058, "GL_RGBA8"},
        {0x805B, "GL_RGBA16"},
        {0x8229, "GL_R8"},
        {0x822A, "GL_R16"},
        {0x822E, "GL_R32F"},
        {0x8814, "GL_RGBA32F_ARB"},
        {0x8815, "GL_RGB32F_ARB"},
        {0x8818, "GL_LUMINANCE32F_ARB"},
    };
    // The table is searched from the start, and the first entry with an equal number gives the
    // name.
    for (const Name& n : names)
        if (n.number == glInternalFormat)
            return n.name;
    // Any number not in the table gets this fixed text.
    return "unknown glInternalFormat";
}
