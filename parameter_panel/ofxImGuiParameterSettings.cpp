// The settings file: the window state block and one element per item, merged into what the
// file already holds.
//
// Layout: root "ofxImGuiParameter", then "Settings4ofxImGuiParameter" (PosAndSize with X, Y,
// Width, Height; IsLockedShortcut, IsHidden, IsEnableMessage, IsMessageAutoGone), then the
// items by tag, groups nesting their children. Booleans are "true"/"false" and only the exact
// text "true" reads as true; numbers are stream text, and a text that holds no number leaves
// its value as it was, with a warning.

#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <optional>
#include <utility>

#include "TextureViewer.h"
#include "WidgetMath.h"
#include "ofColor.h"
#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofNumberText.h"
#include "ofUtils.h"
#include "ofVec2f.h"
#include "ofVec3f.h"
#include "ofVec4f.h"
#include "ofXml.h"
#include "ofxImGuiParameter.h"

namespace {

using Panel = ofxImGuiParameter;

// The element every settings file must have at the top. saveSettings treats a file without it as
// another program's, keeps that file aside, and starts a fresh document with this root.
const std::string rootTag = "ofxImGuiParameter";
const std::string settingsTag = "Settings4ofxImGuiParameter";
const char* const logModule = "ofxImGuiParameter";

// Booleans are written as these two words. Every reader compares with "true" exactly, so any other
// text, "True" and "1" included, loads as false.
const char* text(bool value) {
    return value ? "true" : "false";
}

// Truncation toward zero that stays defined for any float.
int truncToInt(float value) {
    // Converting NaN to int is undefined, so NaN becomes 0. Other values are clamped to the int
    // range in double, where both limits are exact, and the cast then drops the fraction: 100.8
    // gives 100, -3.7 gives -3 and 1e20 gives INT_MAX.
    if (std::isnan(value))
        return 0;
    return int(std::clamp(double(value), double(INT_MIN), double(INT_MAX)));
}

// What an item holds, which decides how saveValues and loadValues write and read it. None covers
// any widget that is not in the table in kindOf; such items are neither saved nor loaded.
enum class Kind {
    Group,
    Bool,
    Int,
    Float,
    String,
    Enum,
    FloatValue,
    IntValue,
    Color,
    FloatColor,
    Vec2,
    Vec3,
    Vec4,
    Rectangle,
    Texture,
    None,
};

// The kind of an item is told by the widget it was given when it was added.
Kind kindOf(const Panel::Item& item, Panel::WidgetFn intWidget, Panel::WidgetFn floatWidget) {
    // An item without a widget is a group, and its children are saved and loaded one element level
    // deeper.
    if (!item.draw)
        return Kind::Group;
    // The panel's own int and float widgets are passed in and are checked first, so they win over
    // any table entry they equal. The input and slider forms share one kind, because the style is
    // kept in the value itself.
    const std::pair<Panel::WidgetFn, Kind> kinds[] = {
        {intWidget, Kind::Int},
        {floatWidget, Kind::Float},
        {&Panel::drawBool, Kind::Bool},
        {&Panel::drawString, Kind::String},
        {&Panel::drawEnum, Kind::Enum},
        {&Panel::inputFloatValueType, Kind::FloatValue},
        {&Panel::sliderFloatValueType, Kind::FloatValue},
        {&Panel::inputIntValueType, Kind::IntValue},
        {&Panel::sliderIntValueType, Kind::IntValue},
        {&Panel::drawColor, Kind::Color},
        {&Panel::drawFloatColor, Kind::FloatColor},
        {&Panel::drawVec2f, Kind::Vec2},
        {&Panel::drawVec3f, Kind::Vec3},
        {&Panel::drawVec4f, Kind::Vec4},
        {&Panel::drawRectangle, Kind::Rectangle},
        {&Panel::drawTextureView, Kind::Texture},
    };
    // The search compares widget pointers in table order, and the first match gives the kind.
    for (const auto& [widget, kind] : kinds)
        if (item.draw == widget)
            return kind;
    return Kind::None;
}

// The caller picks T from the item's kind, so the parameter is cast to the type its widget was
// added for.
template <class T> ofParameter<T>& parameterOf(Panel::Item& item) {
    return item.param->cast<ofParameter<T>>();
}

// The number at the start of the child's text, as stream extraction reads it, or nothing when
// the child is missing or its text holds no number. Readable numbers keep the stream's rules
// (leading blanks skipped, reading stops where the number does, a number beyond the type's
// range gives its largest value); a text from which no number can be read is reported, as it
// would otherwise become 0 unseen.
template <class T> std::optional<T> readNumber(ofXml& xml, const std::string& tag) {
    // A file written for fewer items lacks some children, so a missing child gives nothing and
    // logs no warning.
    if (!xml.exists(tag))
        return std::nullopt;
    const std::string text = xml.getValue(tag);
    const ofLeadingNumber<T> number = ofReadLeadingNumber<T>(text);
    if (!number.found()) {
        ofLogWarning(logModule) << "\"" << tag << "\" in \"" << xml.getName() << "\" holds \""
                                << of::priv::logExcerpt(text)
                                << "\", which is not a number; its value is left as it was";
        return std::nullopt;
    }
    return number.value;
}

// These are the child names for components and colour channels, by index. Callers use at most
// four.
const char* const componentTags[] = {"X", "Y", "Z", "W"};
const char* const colorTags[] = {"R", "G", "B", "A"};

// [SECTION] Writing one item

template <class Vec, int N> void saveComponents(ofXml& xml, const std::string& tag, const Vec& v) {
    // enterChild makes the element when it is missing, so a merged file keeps its other children
    // and gains this one. When the element cannot be entered, nothing is written.
    if (!Panel::enterChild(xml, tag))
        return;
    for (int i = 0; i < N; ++i)
        Panel::setValueAt(xml, componentTags[i], double(v[i]));
    // Each enter is paired with one setToParent. This puts the cursor back at the item level, so
    // the next item's tag is found among the siblings.
    xml.setToParent();
}

void saveRectangle(ofXml& xml, const std::string& tag, const ofRectangle& r) {
    if (!Panel::enterChild(xml, tag))
        return;
    Panel::setValueAt(xml, "X", double(r.x));
    Panel::setValueAt(xml, "Y", double(r.y));
    Panel::setValueAt(xml, "Width", double(r.width));
    Panel::setValueAt(xml, "Height", double(r.height));
    xml.setToParent();
}

template <class Channel> void saveColor(ofXml& xml, const std::string& tag, const ofColor_<Channel>& c) {
    // PixelType records how the channels are stored: U8 for byte colours, as whole values from 0
    // to 255, and F32 for float colours, as decimals. The loader uses it to convert either form
    // into the other.
    constexpr bool bytes = std::is_same_v<Channel, unsigned char>;
    if (!Panel::enterChild(xml, tag, "PixelType", bytes ? "U8" : "F32"))
        return;
    for (int i = 0; i < 4; ++i) {
        if constexpr (bytes)
            Panel::setValueAt(xml, colorTags[i], int(c[i]));
        else
            Panel::setValueAt(xml, colorTags[i], double(c[i]));
    }
    xml.setToParent();
}

// For an index from 1 to size - 1 the chosen label is stored; for any other index the first label
// is. With labels {A, B}, index 1 gives B, and index 5 or -1 gives A. With no labels the text is
// empty.
std::string chosenLabel(const Panel::EnumType& e) {
    if (e.labels.empty())
        return "";
    if (e.index >= 1 && size_t(e.index) < e.labels.size())
        return e.labels[size_t(e.index)];
    return e.labels.front();
}

// [SECTION] Reading one item

template <class Vec, int N> void loadComponents(ofXml& xml, const std::string& tag, ofParameter<Vec>& p) {
    // A missing element leaves the parameter as it is. Loading only enters elements and never
    // creates them, so it adds nothing to the document.
    if (!Panel::enterIfExists(xml, tag))
        return;
    // Starting from the current value keeps any component whose child is missing or unreadable.
    Vec v = p.get();
    for (int i = 0; i < N; ++i)
        v[i] = panel::narrowToFloat(Panel::getValueOr(xml, componentTags[i], double(v[i])));
    // The parameter is set once, with all the components that were read.
    p.set(v);
    xml.setToParent();
}

void loadRectangle(ofXml& xml, const std::string& tag, ofParameter<ofRectangle>& p) {
    if (!Panel::enterIfExists(xml, tag))
        return;
    ofRectangle r = p.get();
    r.x = panel::narrowToFloat(Panel::getValueOr(xml, "X", double(r.x)));
    r.y = panel::narrowToFloat(Panel::getValueOr(xml, "Y", double(r.y)));
    r.width = panel::narrowToFloat(Panel::getValueOr(xml, "Width", double(r.width)));
    r.height = panel::narrowToFloat(Panel::getValueOr(xml, "Height", double(r.height)));
    p.set(r);
    xml.setToParent();
}

// One channel from its element, or the channel as it is when the element is missing or holds
// no number.
template <class Channel> Channel loadChannel(ofXml& xml, const char* tag, bool bytesInFile, Channel current) {
    // Exactly one of these is read, and the file's PixelType chooses which, not the parameter's
    // channel type.
    std::optional<int> byte = bytesInFile ? readNumber<int>(xml, tag) : std::nullopt;
    std::optional<double> real = bytesInFile ? std::nullopt : readNumber<double>(xml, tag);
    if (!byte && !real)
        return current;
    if constexpr (std::is_same_v<Channel, unsigned char>) {
        // A byte going into a byte colour is clamped, so 300 becomes 255 and -4 becomes 0.
        if (byte)
            return Channel(std::clamp(*byte, 0, 255));
        // A decimal going into a byte colour is clamped to 0 to 1, scaled by 255 and truncated, so
        // 0.5 gives 127.
        return Channel(int(std::clamp(*real, 0.0, 1.0) * 255.0));
    } else {
        if (byte)
            return float(*byte) / 255.0f;
        return panel::narrowToFloat(*real);
    }
}

template <class Channel>
void loadColor(ofXml& xml, const std::string& tag, ofParameter<ofColor_<Channel>>& p) {
    constexpr bool bytes = std::is_same_v<Channel, unsigned char>;
    // The attribute is read before entering, because getAttributeOr enters the element itself and
    // returns to this level. When the attribute is absent or empty, the parameter's own storage
    // form is assumed.
    std::string pixelType = Panel::getAttributeOr(xml, tag, "PixelType", bytes ? "U8" : "F32");
    if (!Panel::enterIfExists(xml, tag))
        return;
    // Any other PixelType leaves the colour unchanged, although the element is still entered and
    // left.
    if (pixelType == "U8" || pixelType == "F32") {
        ofColor_<Channel> c = p.get();
        for (int i = 0; i < 4; ++i)
            c[i] = loadChannel<Channel>(xml, colorTags[i], pixelType == "U8", c[i]);
        p.set(c);
    }
    xml.setToParent();
}

// A missing element reads as an empty label. The index moves only when the text equals a label, to
// the first such label when there are duplicates; otherwise it stays as it was.
void loadEnum(ofXml& xml, const std::string& tag, ofParameter<Panel::EnumType>& p) {
    std::string label = Panel::getValueOr(xml, tag, std::string());
    Panel::EnumType e = p.get();
    for (size_t i = 0; i < e.labels.size(); ++i) {
        if (e.labels[i] == label) {
            e.index = int(i);
            p.set(e);
            return;
        }
    }
}

} // namespace

// [SECTION] Small XML operations

bool ofxImGuiParameter::enterChild(ofXml& xml, const std::string& tag, const std::string& attribute,
                                   const std::string& value) {
    // Creating the child before entering it lets a save update an existing file in place. An empty
    // attribute name means no attribute is set.
    if (!xml.exists(tag))
        xml.addChild(tag);
    if (!attribute.empty())
        setAttributeAt(xml, tag, attribute, value);
    // The result is true when the cursor is now inside the child. Callers go back with setToParent
    // only in that case.
    return xml.setTo(tag);
}

// Unlike enterChild, this never creates an element, so loading leaves the document as it was read.
bool ofxImGuiParameter::enterIfExists(ofXml& xml, const std::string& tag) {
    return xml.setTo(tag);
}

// Each setValueAt overload adds the child only when it is missing and then replaces its text, so
// saving twice does not duplicate elements.
void ofxImGuiParameter::setValueAt(ofXml& xml, const std::string& tag, int value) {
    if (!xml.exists(tag))
        xml.addChild(tag);
    xml.setValue(tag, value);
}

void ofxImGuiParameter::setValueAt(ofXml& xml, const std::string& tag, double value) {
    if (!xml.exists(tag))
        xml.addChild(tag);
    xml.setValue(tag, value);
}

void ofxImGuiParameter::setValueAt(ofXml& xml, const std::string& tag, const std::string& value) {
    if (!xml.exists(tag))
        xml.addChild(tag);
    xml.setValue(tag, value);
}

void ofxImGuiParameter::setValueAt(ofXml& xml, const std::string& tag, const char* value) {
    setValueAt(xml, tag, std::string(value));
}

void ofxImGuiParameter::setAttributeAt(ofXml& xml, const std::string& tag, const std::string& attribute,
                                       const std::string& value) {
    // Nothing is set when the child is missing. enterChild creates the child first, so the
    // attribute lands on the element it is about to enter.
    if (!xml.setTo(tag))
        return;
    xml.setAttribute(attribute, value);
    xml.setToParent();
}

// A missing or unreadable child gives the fallback; readNumber has already logged the unreadable
// case.
int ofxImGuiParameter::getValueOr(ofXml& xml, const std::string& tag, int fallback) {
    return readNumber<int>(xml, tag).value_or(fallback);
}

double ofxImGuiParameter::getValueOr(ofXml& xml, const std::string& tag, double fallback) {
    return readNumber<double>(xml, tag).value_or(fallback);
}

// Only a missing child gives the fallback. A child that is present but empty gives an empty text,
// which reads as false when the value is a boolean.
std::string ofxImGuiParameter::getValueOr(ofXml& xml, const std::string& tag, const std::string& fallback) {
    return xml.exists(tag) ? xml.getValue(tag) : fallback;
}

std::string ofxImGuiParameter::getValueOr(ofXml& xml, const std::string& tag, const char* fallback) {
    return getValueOr(xml, tag, std::string(fallback));
}

std::string ofxImGuiParameter::getAttributeOr(ofXml& xml, const std::string& tag,
                                              const std::string& attribute, const std::string& fallback) {
    // The cursor is back at this level on both paths. An empty attribute value counts as absent,
    // so IsOpen="" returns the fallback.
    if (!xml.setTo(tag))
        return fallback;
    std::string value = xml.getAttribute(attribute);
    xml.setToParent();
    return value.empty() ? fallback : value;
}

// Every byte other than an ASCII letter or digit becomes an underscore, including each byte of a
// multibyte character. "Blur Size" gives Blur_Size, and "a b" and "a-b" both give a_b, so those
// two share one element.
std::string ofxImGuiParameter::toTagName(const std::string& name) {
    std::string tag = name;
    for (char& c : tag) {
        unsigned char b = static_cast<unsigned char>(c);
        bool alnum = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
        if (!alnum)
            c = '_';
    }
    // XML names may not be empty or begin with a digit, so "3D" gives _3D and an empty name gives
    // _.
    if (tag.empty() || (tag[0] >= '0' && tag[0] <= '9'))
        tag.insert(tag.begin(), '_');
    return tag;
}

// [SECTION] Items

template <class T> void ofxImGuiParameter::saveValueType(ofXml& xml, Item& item, const std::string& tag) {
    const ValueType<T>& v = parameterOf<ValueType<T>>(item).get();
    // Only the two known styles are written; a value with any other style gets no element.
    const char* style = v.style == InputField ? "InputField" : v.style == Slider ? "Slider" : nullptr;
    if (!style || !enterChild(xml, tag, "Style", style))
        return;
    using Stored = std::conditional_t<std::is_same_v<T, int>, int, double>;
    setValueAt(xml, "Value", Stored(v.value));
    setValueAt(xml, "MinOrStep", Stored(v.minOrStep));
    setValueAt(xml, "MaxOrStepFast", Stored(v.maxOrStepFast));
    xml.setToParent();
}

template <class T> void ofxImGuiParameter::loadValueType(ofXml& xml, Item& item, const std::string& tag) {
    ofParameter<ValueType<T>>& p = parameterOf<ValueType<T>>(item);
    ValueType<T> v = p.get();
    // This mirrors the save: values with any other style are neither written nor read.
    if (v.style != InputField && v.style != Slider)
        return;
    // The style attribute is read before entering. When it is absent or empty, the current style
    // is the default.
    std::string style = getAttributeOr(xml, tag, "Style", v.style == InputField ? "InputField" : "Slider");
    if (!enterIfExists(xml, tag))
        return;
    // Each field keeps its current value when its child is missing or unreadable. Floats are read
    // as double and then narrowed.
    auto read = [&](const char* child, T current) {
        if constexpr (std::is_same_v<T, int>)
            return getValueOr(xml, child, current);
        else
            return panel::narrowToFloat(getValueOr(xml, child, double(current)));
    };
    v.value = read("Value", v.value);
    v.minOrStep = read("MinOrStep", v.minOrStep);
    v.maxOrStepFast = read("MaxOrStepFast", v.maxOrStepFast);
    // Leaving the element before choosing the style keeps the cursor at the item level, even on
    // the early return below.
    xml.setToParent();
    constexpr bool isInt = std::is_same_v<T, int>;
    // The file's style sets both the value's style and the item's widget. kindOf therefore still
    // maps the item to the same kind, and the widget that is drawn follows the file.
    if (style == "InputField") {
        v.style = InputField;
        item.draw = isInt ? &ofxImGuiParameter::inputIntValueType : &ofxImGuiParameter::inputFloatValueType;
    } else if (style == "Slider") {
        v.style = Slider;
        item.draw = isInt ? &ofxImGuiParameter::sliderIntValueType : &ofxImGuiParameter::sliderFloatValueType;
    } else {
        // An unknown style discards what was read, and the parameter and widget stay as they were.
        return;
    }
    p.set(v);
}

// These explicit instantiation definitions emit the int and float forms of the templates, which
// are defined only in this file.
template void ofxImGuiParameter::saveValueType<int>(ofXml&, Item&, const std::string&);
template void ofxImGuiParameter::saveValueType<float>(ofXml&, Item&, const std::string&);
template void ofxImGuiParameter::loadValueType<int>(ofXml&, Item&, const std::string&);
template void ofxImGuiParameter::loadValueType<float>(ofXml&, Item&, const std::string&);

// The items are walked in order, and each one writes one child under the current element; groups
// recurse inside their own element. Each tag comes from the parameter's name through toTagName.
void ofxImGuiParameter::saveValues(ofXml& xml, std::vector<Item*>& items, WidgetFn intWidget,
                                   WidgetFn floatWidget) {
    for (Item* item : items) {
        const std::string tag = toTagName(item->param->getName());
        switch (kindOf(*item, intWidget, floatWidget)) {
        case Kind::Group:
            // IsOpen records whether the group is expanded. The group's children are written only
            // when its element can be entered.
            if (enterChild(xml, tag, "IsOpen", text(item->open != 0))) {
                saveValues(xml, item->children, intWidget, floatWidget);
                xml.setToParent();
            }
            break;
        case Kind::Bool:
            setValueAt(xml, tag, text(parameterOf<bool>(*item).get()));
            break;
        case Kind::Int:
            setValueAt(xml, tag, parameterOf<int>(*item).get());
            break;
        case Kind::Float:
            setValueAt(xml, tag, double(parameterOf<float>(*item).get()));
            break;
        case Kind::String:
            setValueAt(xml, tag, parameterOf<std::string>(*item).get());
            break;
        case Kind::Enum:
            setValueAt(xml, tag, chosenLabel(parameterOf<EnumType>(*item).get()));
            break;
        case Kind::FloatValue:
            saveValueType<float>(xml, *item, tag);
            break;
        case Kind::IntValue:
            saveValueType<int>(xml, *item, tag);
            break;
        case Kind::Color:
            saveColor(xml, tag, parameterOf<ofColor>(*item).get());
            break;
        case Kind::FloatColor:
            saveColor(xml, tag, parameterOf<ofFloatColor>(*item).get());
            break;
        case Kind::Vec2:
            saveComponents<ofVec2f, 2>(xml, tag, parameterOf<ofVec2f>(*item).get());
            break;
        case Kind::Vec3:
            saveComponents<ofVec3f, 3>(xml, tag, parameterOf<ofVec3f>(*item).get());
            break;
        case Kind::Vec4:
            saveComponents<ofVec4f, 4>(xml, tag, parameterOf<ofVec4f>(*item).get());
            break;
        case Kind::Rectangle:
            saveRectangle(xml, tag, parameterOf<ofRectangle>(*item).get());
            break;
        case Kind::Texture:
            panel::saveTextureViewer(xml, *item);
            break;
        // Items whose widget is unknown get no element.
        case Kind::None:
            break;
        }
    }
}

// The walk and the kinds are the same as in saveValues, so each item reads the element it wrote.
// Any element the file lacks leaves its item as it is.
void ofxImGuiParameter::loadValues(ofXml& xml, std::vector<Item*>& items, WidgetFn intWidget,
                                   WidgetFn floatWidget) {
    for (Item* item : items) {
        const std::string tag = toTagName(item->param->getName());
        switch (kindOf(*item, intWidget, floatWidget)) {
        case Kind::Group:
            // The attribute is read before entering the group; without it, the group keeps its
            // open state.
            item->open = getAttributeOr(xml, tag, "IsOpen", text(item->open != 0)) == "true";
            if (enterIfExists(xml, tag)) {
                loadValues(xml, item->children, intWidget, floatWidget);
                xml.setToParent();
            }
            break;
        case Kind::Bool: {
            auto& p = parameterOf<bool>(*item);
            // The current value, as text, is the fallback, so a missing element keeps it. Any text
            // other than "true" sets false.
            p.set(getValueOr(xml, tag, text(p.get())) == "true");
            break;
        }
        case Kind::Int: {
            auto& p = parameterOf<int>(*item);
            p.set(getValueOr(xml, tag, p.get()));
            break;
        }
        case Kind::Float: {
            auto& p = parameterOf<float>(*item);
            p.set(panel::narrowToFloat(getValueOr(xml, tag, double(p.get()))));
            break;
        }
        case Kind::String: {
            auto& p = parameterOf<std::string>(*item);
            // An element that is present but empty sets an empty string.
            p.set(getValueOr(xml, tag, p.get()));
            break;
        }
        case Kind::Enum:
            loadEnum(xml, tag, parameterOf<EnumType>(*item));
            break;
        case Kind::FloatValue:
            loadValueType<float>(xml, *item, tag);
            break;
        case Kind::IntValue:
            loadValueType<int>(xml, *item, tag);
            break;
        case Kind::Color:
            loadColor(xml, tag, parameterOf<ofColor>(*item));
            break;
        case Kind::FloatColor:
            loadColor(xml, tag, parameterOf<ofFloatColor>(*item));
            break;
        case Kind::Vec2:
            loadComponents<ofVec2f, 2>(xml, tag, parameterOf<ofVec2f>(*item));
            break;
        case Kind::Vec3:
            loadComponents<ofVec3f, 3>(xml, tag, parameterOf<ofVec3f>(*item));
            break;
        case Kind::Vec4:
            loadComponents<ofVec4f, 4>(xml, tag, parameterOf<ofVec4f>(*item));
            break;
        case Kind::Rectangle:
            loadRectangle(xml, tag, parameterOf<ofRectangle>(*item));
            break;
        case Kind::Texture:
            panel::loadTextureViewer(xml, *item);
            break;
        case Kind::None:
            break;
        }
    }
}

// [SECTION] The window state block

void ofxImGuiParameter::saveWindowState(ofXml& xml) {
    // This creates the settings block when it is missing and enters it. When the method returns,
    // the cursor is back at the root.
    enterChild(xml, settingsTag);
    if (enterChild(xml, "PosAndSize")) {
        // Position and size are written as whole pixels, truncated, so 100.8 is stored as 100.
        setValueAt(xml, "X", truncToInt(rect.x));
        setValueAt(xml, "Y", truncToInt(rect.y));
        setValueAt(xml, "Width", truncToInt(rect.width));
        setValueAt(xml, "Height", truncToInt(rect.height));
        xml.setToParent();
    }
    setValueAt(xml, "IsLockedShortcut", text(lockShortcut));
    // Visibility is stored inverted, as IsHidden, and loadWindowState inverts it back.
    setValueAt(xml, "IsHidden", text(!visible));
    setValueAt(xml, "IsEnableMessage", text(enableMessage));
    setValueAt(xml, "IsMessageAutoGone", text(messageAutoGone));
    xml.setToParent();
}

// The caller enters the settings block before this call and leaves it afterwards.
void ofxImGuiParameter::loadWindowState(ofXml& xml) {
    if (enterIfExists(xml, "PosAndSize")) {
        // The fallback is the current value truncated, so when X is missing a window at 100.8
        // moves to 100.
        rect.x = float(getValueOr(xml, "X", truncToInt(rect.x)));
        rect.y = float(getValueOr(xml, "Y", truncToInt(rect.y)));
        rect.width = float(getValueOr(xml, "Width", truncToInt(rect.width)));
        rect.height = float(getValueOr(xml, "Height", truncToInt(rect.height)));
        xml.setToParent();
    }
    lockShortcut = getValueOr(xml, "IsLockedShortcut", text(lockShortcut)) == "true";
    // The panel is visible unless IsHidden is exactly "true".
    visible = getValueOr(xml, "IsHidden", text(!visible)) != "true";
    enableMessage = getValueOr(xml, "IsEnableMessage", text(enableMessage)) == "true";
    messageAutoGone = getValueOr(xml, "IsMessageAutoGone", text(messageAutoGone)) == "true";
}

// [SECTION] Saving and loading

std::string ofxImGuiParameter::resolvePath(const std::string& path) const {
    // An empty path means the panel's own file name. ofToDataPath places relative paths under the
    // app's data folder.
    return ofToDataPath(path.empty() ? fileName : path);
}

// Returns true when the write may go ahead: there is no file, the file is empty, or the file has
// now been copied beside itself. Returns false when the file could not be read or copied, and
// saveSettings then gives up.
bool ofxImGuiParameter::keepUnreadableFile(const std::string& path) {
    const ofFileContents file = ofReadFile(path, ofXml::maxFileBytes);
    // Nothing there (or a link to nothing), or nothing in it: nothing to lose.
    if (file.missing || (file.read && file.buffer.size() == 0))
        return true;
    // For example, settings.xml is kept as settings.xml.bak.
    const std::string backup = path + ".bak";
    std::error_code ec;
    // Whether a backup already exists only changes the warning text. symlink_status counts a
    // dangling link as present, and the error_code form reports trouble as absent instead of
    // throwing.
    const bool older = std::filesystem::exists(std::filesystem::symlink_status(backup, ec));
    // The reason the read gave becomes the default text for the error logged below.
    std::string why = file.why;
    // The copy takes the permissions of what was read: what only its owner could read stays so.
    if (!file.read || !ofCopyToFile(backup, file, &why)) {
        ofLogError(logModule) << "\"" << path << "\" is not a settings file and couldn't be kept as \""
                              << backup << "\" (" << why << "); it is left as it is";
        return false;
    }
    ofLogWarning(logModule) << "\"" << path << "\" is not a settings file that can be read; kept it as \""
                            << backup << "\"" << (older ? ", in place of the older \"" + backup + "\"," : "")
                            << " before replacing it";
    return true;
}

// The save merges into the existing file. Loading the file first keeps elements that belong to
// items this panel does not have; the window block and every item are then written over it.
bool ofxImGuiParameter::saveSettings(const std::string& givenPath) {
    const std::string path = resolvePath(givenPath);
    ofXml xml;
    // Read quietly: what cannot be read is said once below, as what the save does about it
    // (the load at start has said why already), and a file not made yet is no fault at all.
    std::string unread;
    bool ours = xml.load(path, unread);
    if (ours) {
        // The cursor moves one level up from the loaded element, so the root can be looked for by
        // its tag.
        xml.setToParent();
        ours = xml.exists(rootTag);
    }
    if (!ours) {
        // What cannot be read, or belongs to another program, is kept beside the new file
        // instead of being thrown away by the write.
        if (!keepUnreadableFile(path))
            return false;
        // A fresh document that holds only the root.
        xml.clear();
        xml.addChild(rootTag);
    }
    xml.setToParent();
    // The root exists on both paths, so this call enters it. The window state is written first,
    // then the items.
    enterChild(xml, rootTag);
    saveWindowState(xml);
    saveValues(xml, items, intWidget, floatWidget);
    xml.setToParent();
    ofLogNotice(logModule) << "Save " << name << " to " << path;
    // The result is whether the write succeeded.
    return xml.save(path);
}

// Returns false when the file cannot be loaded or lacks the root. The window block is optional,
// and the items load even when it is absent.
bool ofxImGuiParameter::loadSettings(const std::string& givenPath) {
    const std::string path = resolvePath(givenPath);
    ofXml xml;
    if (!xml.load(path))
        return false;
    xml.setToParent();
    if (!enterIfExists(xml, rootTag))
        return false;
    if (enterIfExists(xml, settingsTag)) {
        loadWindowState(xml);
        xml.setToParent();
    }
    loadValues(xml, items, intWidget, floatWidget);
    xml.setToParent();
    ofLogNotice(logModule) << "Load " << name << " from " << path;
    return true;
}

void ofxImGuiParameter::saveWithMessage() {
    // An empty path falls back to the panel's file name in resolvePath, and the result is shown as
    // a message.
    if (saveSettings(""))
        showMessage("Info", "Save Success");
    else
        showMessage("Error", "Save Failed");
}

void ofxImGuiParameter::loadWithMessage() {
    if (loadSettings(""))
        showMessage("Info", "Load Success");
    else
        showMessage("Error", "Load Failed");
}
