#pragma once

// The editor as an LV2 X11 UI: embedded in the host's window, run by the host's
// idle calls, and reporting the editor's edits to the host as port writes.
#include "formats/lv2/EditorEdits.h"
#include "formats/lv2/EditsToHost.h"
#include "formats/lv2/Lv2Display.h"
#include "formats/lv2/Lv2Instance.h"
#include "formats/lv2/Lv2MessageLoop.h"

#include <lv2/ui/ui.h>

#include <optional>
#include <utility>

namespace lv2
{
struct HostUi
{
    LV2UI_Write_Function write = nullptr;
    LV2UI_Controller controller = nullptr;
    void* parent = nullptr;
    const LV2UI_Resize* resize = nullptr;
    const LV2UI_Touch* touch = nullptr;
    float scaleFactor = 1.0f;
};

class Window : private juce::ComponentListener
{
public:
    Window (Instance& instance, const HostUi& host);
    ~Window() override;

    LV2UI_Widget widget() const noexcept;
    void idle();
    // The host's value of a port, as it tells the UI.
    void portEvent (std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer);

private:
    // A new zoom resizes the window; the host hears of the new size once the
    // messages have run and MessageLoopLock is free again: a host may hold a
    // lock of its own around creating the UI and take it again in ui_resize.
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void noteTheSize();
    void tellHostTheSize();

    float plainValue (std::size_t index) const;

    HostDrivenMessageLoop loop; // first: the host's UI thread is the message thread before the editor exists
    SafeDisplay display;        // before the editor's window, after it is gone
    Instance& instance;
    WidthProcessor& processor;
    EditsToHost edits;
    EditorEdits editorEdits { edits }; // edits made in this window, and only those, go back to the host
    HostUi host;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::optional<std::pair<int, int>> sizeForHost; // only touched on the host's UI thread
};
} // namespace lv2
