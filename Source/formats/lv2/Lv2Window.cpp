/*
 * Embeds the processor's editor in a host's window and carries values both ways between them. The
 * constructor opens the editor under MessageLoopLock, and the destructor takes it down under the
 * same lock. In between, each idle call runs the framework's messages, then reports a changed
 * size, then sends the user's edits as port writes. Sizes are only noted while the lock is held
 * and passed on after it is released.
 */
#include "formats/lv2/Lv2Window.h"

#include "editor/ZoomSetting.h"

#include <cstring>

namespace lv2
{
namespace
{
EditsToHost::Host toldThrough (const HostUi& host)
{
    EditsToHost::Host result;
    // Captures the host's functions by value, since these callbacks outlive the reference passed
    // in. Format 0 means the buffer holds one plain float.
    result.write = [host] (std::size_t index, float plain) {
        if (host.write != nullptr)
            host.write (host.controller, portOf (wid::parameters::idAt (index)), sizeof plain, 0, &plain);
    };
    result.touch = [host] (std::size_t index, bool grabbed) {
        if (host.touch != nullptr)
            host.touch->touch (host.touch->handle, portOf (wid::parameters::idAt (index)), grabbed);
    };
    return result;
}
} // namespace

Window::Window (Instance& hostInstance, const HostUi& hostUi)
    : instance (hostInstance), processor (hostInstance.processor()), edits (toldThrough (hostUi)), host (hostUi)
{
    {
        // Declared before the lock, so it is destroyed after it: locals go in reverse order.
        const zoom::FileAccessOutside zoomFile { true }; // read now, written once the lock is free
        const MessageLoopLock lock;
        // One editor per instance: a second window would share, and later delete, the first one's.
        if (processor.getActiveEditor() != nullptr)
            throw std::runtime_error ("the editor is open already");
        editor.reset (processor.createEditorIfNeeded());
        if (editor == nullptr)
            throw std::runtime_error ("no editor");

        if (hostUi.scaleFactor > 0.0f && ! juce::exactlyEqual (hostUi.scaleFactor, 1.0f))
            editor->setScaleFactor (hostUi.scaleFactor);
        editor->setOpaque (true);
        editor->addToDesktop (0, hostUi.parent);
        editor->setVisible (true);

        // The window's own size hints tell the host how it may be resized.
        if (auto* peer = editor->getPeer())
            peer->setConstrainer (editor->getConstrainer());
        // Notes the first size before the listener is attached; the host hears of it below,
        // outside the locked block.
        noteTheSize();
        editor->addComponentListener (this);
        processor.addListener (&editorEdits);
    }
    tellHostTheSize();
}

void Window::noteTheSize()
{
    const auto* peer = editor->getPeer();
    // The editor's own width and height leave out the scale. At a host scale of 1.5 and a platform
    // factor of 1, an 800 by 500 editor is reported as 1200 by 750.
    const double scale = host.scaleFactor * (peer != nullptr ? peer->getPlatformScaleFactor() : 1.0);
    sizeForHost = { juce::roundToInt (editor->getWidth() * scale), juce::roundToInt (editor->getHeight() * scale) };
}

void Window::tellHostTheSize()
{
    if (! sizeForHost.has_value())
        return;
    const auto size = *sizeForHost;
    // Cleared before the call, so that a resize the host triggers from inside ui_resize notes a
    // new size that survives for the next idle call.
    sizeForHost.reset();
    if (host.resize != nullptr)
        host.resize->ui_resize (host.resize->handle, size.first, size.second);
}

void Window::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized)
        noteTheSize();
}

Window::~Window()
{
    const zoom::FileAccessOutside zoomFile { false };
    const MessageLoopLock lock;
    // Both listeners go before the editor does, so neither can be called about an editor being
    // destroyed. The loop and display members are declared earlier and so outlive this body.
    processor.removeListener (&editorEdits);
    editor->removeComponentListener (this);
    editor.reset();
}

LV2UI_Widget Window::widget() const noexcept { return editor->getWindowHandle(); }

void Window::idle()
{
    {
        const zoom::FileAccessOutside zoomFile { false }; // a zoom picked from the menu
        loop.pump();
    }
    tellHostTheSize();
    // After the pump, so edits made by the messages just run go out in this same idle call, with
    // each value looked up at the time of sending.
    edits.flush ([this] (std::size_t index) { return plainValue (index); });
}

float Window::plainValue (std::size_t index) const
{
    return parameters::rawValue (processor.apvts, wid::parameters::idAt (index)).load();
}

void Window::portEvent (std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer)
{
    // Events for the audio and latency ports, and any that are not a single plain float, are
    // dropped. Port 6 becomes table index 2, since parameters start at port 4.
    if (isParameterPort (port) && format == 0 && size == sizeof (float) && buffer != nullptr)
    {
        float value = 0.0f;
        std::memcpy (&value, buffer, sizeof value);
        edits.hostHolds (port - firstParameterPort, value);
        instance.hostShows (port - firstParameterPort, value);
    }
}

} // namespace lv2
