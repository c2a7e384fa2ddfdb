#pragma once
// A parameter panel: one Dear ImGui window that shows a tree of parameters (ofParameter<T>
// and ofParameterGroup) with one widget per parameter, a menu bar ("File": Save, Load;
// "Option": Hidden, Lock Shortcut, Enable Message, Message Auto Gone), keyboard shortcuts
// (Ctrl+H hide/show, Ctrl+L load, Ctrl+S save; with Alt+Shift held they reach every panel),
// a short message box and an XML settings file.
//
//   ofxImGuiParameter::setupGui();            // once, in the set-up of the panels' window
//   gui.setup("Settings", ofxImGuiParameter::Drag);
//   gui.add(group);                           // a group becomes a collapsible header
//   gui.fileName = "settings.xml";            // default: the panel name + ".xml"
//   gui.loadSettings("");
//   ofxImGuiParameter::drawAll();             // last in every draw of that window
//   ofxImGuiParameter::exitAll();             // in that application's exit
//
// Any number of panels share one ofxImGui::Gui and are drawn together by drawAll, in the
// order they were set up. A widget hands the operator's edit to the parameter's own set
// operation, so change listeners run inside drawAll; such a listener must not set up, draw
// or shut down panels (the global lock is held and is not recursive).
//
// Settings files are read whole and written whole through a temporary file that is renamed
// over the old one; a save merges into what the file held and keeps everything it does not
// know. A file that cannot be read or is someone else's is kept as "<name>.bak" before a save
// replaces it. Nothing throws; failures are false results, log lines under
// "ofxImGuiParameter" and "ofXml", and messages in the panel.
//
// Everything runs on the main thread, which owns the window and the ImGui context.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ofEvent.h"
#include "ofEvents.h"
#include "ofParameter.h"
#include "ofRectangle.h"

class ofXml;
namespace ofxImGui {
class Gui;
}

class ofxImGuiParameter {
public:
    // [SECTION] Types

    using WidgetFn = void (*)(ofAbstractParameter& parameter);

    enum WidgetStyle { InputField = 0, Slider = 1, Drag = 2 };

    // One node of a panel's item tree.
    struct Item {
        std::shared_ptr<ofAbstractParameter> param;
        WidgetFn draw = nullptr; // null marks a group
        uint64_t open = 0;       // a group's header is open (0 or 1)
        std::vector<Item*> children;
    };

    // A choice among labels.
    struct EnumType {
        int index = 0;
        std::vector<std::string> labels;
    };

    // A number that carries its own widget: InputField (step, fast step), Slider (minimum,
    // maximum) or Drag (speed, lower bound; the upper bound is 0, so a positive lower bound
    // leaves the drag unbounded).
    template <class T> struct ValueType {
        T value{};
        T minOrStep{};
        T maxOrStepFast{};
        int style = InputField;
    };

    // [SECTION] Program-wide state

    static ofRectangle defaultRect;                  // 10, 10, 320 x 640
    static std::vector<ofxImGuiParameter*> registry; // drawing order; not owning
    static ofEvent<void> drawEvent;                  // once per drawAll, sender: the Gui
    static std::mutex globalMutex;                   // guards the registry and the Gui
    static ofxImGui::Gui* sharedGui;

    static void setupGui();
    static void drawAll();
    static void exitAll();

    // [SECTION] Life of a panel

    ofxImGuiParameter() = default;
    ~ofxImGuiParameter();
    ofxImGuiParameter(const ofxImGuiParameter&) = delete;
    ofxImGuiParameter& operator=(const ofxImGuiParameter&) = delete;

    // Names the panel, places its window and, the first time, registers it and picks the
    // int and float widgets by style (0 input fields, 2 drags, anything else sliders).
    bool setup(const std::string& name, const ofRectangle& rect, int style);
    bool setup(const std::string& name, int style);
    void unregister();

    // Adds a parameter or group; returns the new item, or null for an unsupported type.
    Item* add(ofAbstractParameter& parameter);
    static Item* addParameter(ofxImGuiParameter& panel, ofAbstractParameter& parameter,
                              std::vector<Item*>& target);
    static void deleteItems(std::vector<Item*>& items);

    // Queues a message box titled "<name>::<title>" for half a second of frames.
    void showMessage(const std::string& title, const std::string& text);

    void onKeyPressed(ofKeyEventArgs& args);
    void handleShortcut(ofKeyEventArgs& args);

    // [SECTION] Settings file (an empty path stands for fileName, resolved in the data folder)

    bool saveSettings(const std::string& path);
    bool loadSettings(const std::string& path);
    void saveWithMessage();
    void loadWithMessage();

    static void saveValues(ofXml& xml, std::vector<Item*>& items, WidgetFn intWidget, WidgetFn floatWidget);
    static void loadValues(ofXml& xml, std::vector<Item*>& items, WidgetFn intWidget, WidgetFn floatWidget);
    template <class T> static void saveValueType(ofXml& xml, Item& item, const std::string& tag);
    template <class T> static void loadValueType(ofXml& xml, Item& item, const std::string& tag);
    // Every byte that is not an ASCII letter or digit becomes an underscore. A name that
    // would give no valid element name (empty, or starting with a digit) gets a leading
    // underscore, so the file stays well-formed.
    static std::string toTagName(const std::string& name);

    static bool enterChild(ofXml& xml, const std::string& tag, const std::string& attribute = "",
                           const std::string& value = "");
    static bool enterIfExists(ofXml& xml, const std::string& tag);
    static void setValueAt(ofXml& xml, const std::string& tag, int value);
    static void setValueAt(ofXml& xml, const std::string& tag, double value);
    static void setValueAt(ofXml& xml, const std::string& tag, const std::string& value);
    static void setValueAt(ofXml& xml, const std::string& tag, const char* value);
    static void setAttributeAt(ofXml& xml, const std::string& tag, const std::string& attribute,
                               const std::string& value);
    // Numbers: the child's text by stream extraction; the fallback when the child is missing,
    // and also, with a warning, when its text holds no number at all.
    static int getValueOr(ofXml& xml, const std::string& tag, int fallback);
    static double getValueOr(ofXml& xml, const std::string& tag, double fallback);
    static std::string getValueOr(ofXml& xml, const std::string& tag, const std::string& fallback);
    static std::string getValueOr(ofXml& xml, const std::string& tag, const char* fallback);
    static std::string getAttributeOr(ofXml& xml, const std::string& tag, const std::string& attribute,
                                      const std::string& fallback);

    // [SECTION] Drawing (inside drawAll, with the Gui's frame begun)

    void drawPanel();
    void drawItem(Item& item);
    void drawMessage();

    // [SECTION] Widgets, one per parameter kind and style

    static void drawBool(ofAbstractParameter& parameter);
    static void inputInt(ofAbstractParameter& parameter);
    static void sliderInt(ofAbstractParameter& parameter);
    static void dragInt(ofAbstractParameter& parameter);
    static void inputFloat(ofAbstractParameter& parameter);
    static void sliderFloat(ofAbstractParameter& parameter);
    static void dragFloat(ofAbstractParameter& parameter);
    static void inputIntValueType(ofAbstractParameter& parameter);
    static void sliderIntValueType(ofAbstractParameter& parameter);
    static void dragIntValueType(ofAbstractParameter& parameter);
    static void inputFloatValueType(ofAbstractParameter& parameter);
    static void sliderFloatValueType(ofAbstractParameter& parameter);
    static void dragFloatValueType(ofAbstractParameter& parameter);
    static void drawEnum(ofAbstractParameter& parameter);
    static void drawVec2f(ofAbstractParameter& parameter);
    static void drawVec3f(ofAbstractParameter& parameter);
    static void drawVec4f(ofAbstractParameter& parameter);
    static void drawRectangle(ofAbstractParameter& parameter);
    static void drawColor(ofAbstractParameter& parameter);
    static void drawFloatColor(ofAbstractParameter& parameter);
    static void drawString(ofAbstractParameter& parameter);
    static void drawTextureView(ofAbstractParameter& parameter);
    static std::string glInternalFormatName(int glInternalFormat);

    // [SECTION] Read-only view of the panel's state

    const std::string& getName() const { return name; }
    const ofRectangle& getRect() const { return rect; }
    const std::vector<Item*>& getItems() const { return items; }
    bool isVisible() const { return visible; }
    bool isRegistered() const { return registered; }
    bool isShortcutLocked() const { return lockShortcut; }
    bool isWindowFocused() const { return windowFocused; }
    bool isMessageEnabled() const { return enableMessage; }
    bool isMessageAutoGone() const { return messageAutoGone; }
    const std::string& getMessageTitle() const { return messageTitle; }
    const std::string& getMessageText() const { return messageText; }
    uint64_t getMessageCountdown() const { return messageCountdown; }
    WidgetFn getIntWidget() const { return intWidget; }
    WidgetFn getFloatWidget() const { return floatWidget; }

    ofEvent<void> beforeItemsEvent; // inside the panel window, before its items
    ofEvent<void> afterItemsEvent;  // inside the panel window, after its items

protected:
    std::mutex mutex;
    WidgetFn intWidget = nullptr;
    WidgetFn floatWidget = nullptr;
    std::string name;

public:
    std::string fileName; // settings file of the empty path

protected:
    std::string messageText;
    std::string messageTitle;
    ofRectangle rect;
    std::vector<Item*> items;
    uint64_t messageCountdown = 0;
    bool visible = true;
    bool registered = false;
    bool lockShortcut = false;
    bool windowFocused = false;
    bool enableMessage = true;
    bool messageAutoGone = true;

private:
    void unregisterLocked();
    std::string resolvePath(const std::string& path) const;
    bool keepUnreadableFile(const std::string& path);
    void saveWindowState(ofXml& xml);
    void loadWindowState(ofXml& xml);

    // The key event the listener was added to, so it is removed from the same window's
    // events whichever window is current when the panel goes.
    ofEvent<ofKeyEventArgs>* keyEvent = nullptr;
};
