/*
 * Puts the processor's editor inside the host's parent window and carries parameter edits back to
 * the host. The constructor embeds the editor, reports its size and only then starts listening to
 * the processor. Value changes go out through the host's write function and gesture starts and
 * ends through its touch feature, both only when they arrive on the message thread. The host's
 * idle call pumps the message loop.
 */
#include "Lv2Window.h"

namespace lv2
{
Window::Window (Instance& instance, const HostUi& hostUi) : processor (instance.processor()), host (hostUi)
{
    editor.reset (processor.createEditorIfNeeded());
    if (editor == nullptr)
        throw std::runtime_error ("no editor");

    if (host.scaleFactor > 0.0f && ! juce::exactlyEqual (host.scaleFactor, 1.0f))
        editor->setScaleFactor (host.scaleFactor);
    editor->setOpaque (true);
    editor->addToDesktop (0, host.parent);
    editor->setVisible (true);

    if (host.resize != nullptr)
    {
        const auto* peer = editor->getPeer();
        // The host is told physical pixels: an editor 400 wide at host scale 1.5 on a peer with
        // platform scale 2 asks for 1200.
        const double scale = host.scaleFactor * (peer != nullptr ? peer->getPlatformScaleFactor() : 1.0);
        host.resize->ui_resize (host.resize->handle, juce::roundToInt (editor->getWidth() * scale),
                                juce::roundToInt (editor->getHeight() * scale));
    }
    processor.addListener (this);
}

Window::~Window()
{
    // Stops the callbacks before the editor they belong with is destroyed.
    processor.removeListener (this);
    editor.reset();
}

LV2UI_Widget Window::widget() const noexcept { return editor->getWindowHandle(); }

void Window::idle() { loop.pump(); }

bool Window::isEditorEdit (int index) const
{
    // The plug-in's run() applies the host's own values on the audio thread;
    // those must not go back as if the user had made them here.
    return index >= 0 && (std::size_t) index < wid::parameters::count
           && juce::MessageManager::existsAndIsCurrentThread();
}

void Window::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float normalised)
{
    if (! isEditorEdit (index) || host.write == nullptr)
        return;
    const auto id = wid::parameters::idAt ((std::size_t) index);
    // The processor reports 0 to 1, but the port carries the plain value. Format 0 in the write
    // below means a single float.
    const float plain = parameters::parameter (processor.apvts, id).convertFrom0to1 (normalised);
    host.write (host.controller, portOf (id), sizeof plain, 0, &plain);
}

void Window::touch (int index, bool grabbed)
{
    if (isEditorEdit (index) && host.touch != nullptr)
        host.touch->touch (host.touch->handle, portOf (wid::parameters::idAt ((std::size_t) index)), grabbed);
}

void Window::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) { touch (index, true); }
void Window::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) { touch (index, false); }
} // namespace lv2
