#pragma once

// The editor in a CLAP host's X11 window: embedded under the host's parent,
// sized by the host within the editor's zoom range and aspect, and reporting
// the editor's edits to the host as gestures and values.
#include "formats/clap/ClapAbi.h"
#include "formats/lv2/EditorEdits.h"
#include "formats/lv2/EditsToHost.h"
#include "formats/lv2/Lv2Display.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <utility>

class WidthProcessor;

namespace clap
{
class Instance;

class Window : private juce::ComponentListener
{
public:
    Window (Instance& instance, const clap_host_t* host, const clap_host_gui_t* hostGui);
    ~Window() override;

    bool setParent (unsigned long x11Window);
    bool setVisible (bool visible);
    bool setScale (double scale);

    // Sizes in the host's pixels.
    std::pair<std::uint32_t, std::uint32_t> size() const;
    // The nearest size the editor takes: its aspect, within its zoom range.
    void adjust (std::uint32_t& width, std::uint32_t& height) const;
    bool setSize (std::uint32_t width, std::uint32_t height);

    // Under the message loop's lock, after its messages ran: the edits since
    // the last call go to the host.
    void sendEdits();
    // After a pass, outside the lock: a zoom picked in the editor asks the
    // host for the new size (a host may set the size from within the request).
    void afterPass();

    static constexpr double panelAspect = 1252.0 / 600.0;

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    double pixelsPerUnit() const;

    lv2::SafeDisplay display; // before the editor's window, after it is gone
    Instance& instance;
    WidthProcessor& processor;
    const clap_host_t* host;
    const clap_host_gui_t* hostGui;
    lv2::EditsToHost edits;
    lv2::EditorEdits editorEdits { edits };
    double hostScale = 1.0;
    bool sizingForHost = false; // a size the host set is not sent back to it
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> sizeForHost;
};
} // namespace clap
