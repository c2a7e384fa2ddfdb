// One panel's window: the message box, the window with its menu bar, the item tree.

#include <imgui.h>

#include "WidgetMath.h"
#include "ofAppBaseWindow.h"
#include "ofxImGuiParameter.h"

namespace {

// The menu bar flag is what lets BeginMenuBar below succeed, and the horizontal scrollbar lets
// rows wider than the window be scrolled to instead of cut off.
constexpr ImGuiWindowFlags panelFlags = ImGuiWindowFlags_MenuBar | ImGuiWindowFlags_HorizontalScrollbar;
// The message box is placed and sized every frame with ImGuiCond_Always, so these flags keep the
// operator from moving, resizing, scrolling or collapsing it between frames.
constexpr ImGuiWindowFlags messageFlags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                          ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                                          ImGuiWindowFlags_NoCollapse;
// Each drawItem call indents by this much and unindents on return, so nesting adds up: an item
// three groups deep sits 24 pixels further in than a top-level group header.
constexpr float indentPerLevel = 8.0f;

// ImGui needs a window name to identify the window by; a panel without a name still gets
// one (shared by all unnamed panels, as equal names are).
const char* windowName(const std::string& name) {
    return name.empty() ? "##ofxImGuiParameter" : name.c_str();
}

panel::Size textSize(const std::string& text) {
    ImVec2 size = ImGui::CalcTextSize(text.c_str(), nullptr, false, -1.0f);
    return {size.x, size.y};
}

} // namespace

// The message is drawn before the visibility check, so a message raised by a shortcut while the
// panel is hidden still appears.
void ofxImGuiParameter::drawPanel() {
    if (messageCountdown != 0)
        drawMessage();
    if (!visible)
        return;

    // ImGuiCond_Appearing applies rect only when the window appears; after that the operator's
    // moves and resizes win, and rect is read back from the window each frame.
    ImGui::SetNextWindowPos(ImVec2(rect.x, rect.y), ImGuiCond_Appearing, ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(rect.width, rect.height), ImGuiCond_Appearing);
    // Begin returns false when the window is collapsed or clipped, and then only the body is
    // skipped; End must still follow every Begin, which is why it sits outside the if.
    if (ImGui::Begin(windowName(name), nullptr, panelFlags)) {
        ImVec2 pos = ImGui::GetWindowPos();
        ImVec2 size = ImGui::GetWindowSize();
        rect.set(pos.x, pos.y, size.x, size.y);
        // onKeyPressed reads this flag, so a panel's own shortcuts only work while its window had
        // the focus in the last drawn frame.
        windowFocused = ImGui::IsWindowFocused(0);

        if (ImGui::BeginMenuBar()) {
            if (ImGui::BeginMenu("File", true)) {
                if (ImGui::MenuItem("Save", "Ctrl+S", false, true))
                    saveWithMessage();
                if (ImGui::MenuItem("Load", "Ctrl+L", false, true))
                    loadWithMessage();
                ImGui::EndMenu();
            }
            if (ImGui::BeginMenu("Option", true)) {
                // The menu item edits an inverted copy. Once Hidden is chosen the window is no
                // longer drawn and cannot be focused, so only Ctrl+H with Alt+Shift held reaches
                // the panel to show it again.
                bool hidden = !visible;
                ImGui::MenuItem("Hidden", "Crtl+H", &hidden);
                visible = !hidden;
                ImGui::MenuItem("Lock Shortcut", "", &lockShortcut);
                ImGui::MenuItem("Enable Message", "", &enableMessage);
                // The auto-gone choice is offered only while messages are enabled.
                if (enableMessage)
                    ImGui::MenuItem("Message Auto Gone", "", &messageAutoGone);
                ImGui::EndMenu();
            }
            ImGui::EndMenuBar();
        }

        beforeItemsEvent.notify(this);
        for (size_t i = 0; i < items.size(); ++i) {
            // Pushing the index makes widget IDs unique per position, so two parameters with the
            // same name in one list do not share state.
            ImGui::PushID(int(i));
            drawItem(*items[i]);
            ImGui::PopID();
        }
        afterItemsEvent.notify(this);
    }
    ImGui::End();
}

void ofxImGuiParameter::drawItem(Item& item) {
    ImGui::Indent(indentPerLevel);
    if (item.draw) {
        item.draw(*item.param);
    } else {
        // On the frame the header appears, item.open sets its initial state; afterwards the
        // branches below copy the header's current state back into item.open every frame.
        ImGui::SetNextItemOpen(item.open != 0, ImGuiCond_Appearing);
        if (ImGui::CollapsingHeader(item.param->getName().c_str(), 0)) {
            for (size_t i = 0; i < item.children.size(); ++i) {
                ImGui::PushID(int(i));
                drawItem(*item.children[i]);
                ImGui::PopID();
            }
            item.open = 1;
        } else {
            item.open = 0;
        }
    }
    ImGui::Unindent(indentPerLevel);
}

// With auto-gone, the countdown drops by one per drawn frame until drawPanel stops calling this at
// 0. Otherwise it is left alone and the button keeps the box up until Confirm is pressed.
void ofxImGuiParameter::drawMessage() {
    panel::Size title = textSize(messageTitle);
    panel::Size text = textSize(messageText);
    panel::Size button;
    if (messageAutoGone)
        --messageCountdown;
    else
        button = textSize("Confirm");
    // The button's size stays 0 x 0 when the message goes by itself, so the layout then reserves
    // no room for a button.
    panel::MessageBoxLayout box = panel::messageBoxLayout(text, title, button, ofGetWidth(), ofGetHeight());

    ImGui::SetNextWindowPos(ImVec2(float(box.x), float(box.y)), ImGuiCond_Always, ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(float(box.width), float(box.height)), ImGuiCond_Always);
    // The window is identified by the message title, so two panels showing the same title at once
    // share one message window.
    if (ImGui::Begin(messageTitle.c_str(), nullptr, messageFlags)) {
        ImGui::Dummy(ImVec2(3, 3));
        ImGui::NewLine();
        // SameLine with an x offset places the text at textX from the window's left edge, the
        // horizontal position that messageBoxLayout worked out.
        ImGui::SameLine(float(box.textX), -1.0f);
        ImGui::TextUnformatted(messageText.c_str());
        if (!messageAutoGone) {
            ImGui::Dummy(ImVec2(5, 5));
            ImGui::NewLine();
            ImGui::SameLine(float(box.buttonX), -1.0f);
            // Setting the countdown to 0 makes drawPanel skip drawMessage from the next frame on.
            if (ImGui::Button("Confirm", ImVec2(0, 0)))
                messageCountdown = 0;
        }
    }
    ImGui::End();
}
