/*
 * Embeds the processor's editor in a host's window and carries sizes and edits between the two.
 * Edits gather in edits until sendEdits flushes them through Instance::tellHost. A resize that
 * starts in the editor is noted by componentMovedOrResized and passed on by afterPass, while one
 * from the host comes through setSize and is not echoed. The editor is reached under the message
 * loop's lock, which is released before the host or the instance's descriptor watch is called.
 */
#include "formats/clap/ClapWindow.h"

#include "editor/ZoomSetting.h"
#include "formats/clap/ClapInstance.h"
#include "formats/lv2/HostControls.h"
#include "formats/lv2/Lv2MessageLoop.h"

#include <cmath>
#include <stdexcept>

namespace clap
{
namespace
{
// Both callbacks keep a reference to the instance, so it must outlive the window that holds them.
lv2::EditsToHost::Host toldThrough (Instance& instance)
{
    lv2::EditsToHost::Host result;
    result.write = [&instance] (std::size_t index, float plain) {
        instance.tellHost ({ OutgoingEvents::Kind::value, index, plain });
    };
    result.touch = [&instance] (std::size_t index, bool grabbed) {
        instance.tellHost (
            { grabbed ? OutgoingEvents::Kind::gestureBegin : OutgoingEvents::Kind::gestureEnd, index, 0.0f });
    };
    return result;
}

constexpr double panelWidth = 1252.0, panelHeight = 600.0;
} // namespace

Window::Window (Instance& owner, const clap_host_t* hostIn, const clap_host_gui_t* gui)
    : instance (owner), processor (owner.processor()), host (hostIn), hostGui (gui), edits (toldThrough (owner))
{
    const zoom::FileAccessOutside zoomFile { true }; // read now, written once the lock is free
    const lv2::MessageLoopLock lock;
    // createEditorIfNeeded would return the editor already open, and two owners would then delete
    // it.
    if (processor.getActiveEditor() != nullptr)
        throw std::runtime_error ("the editor is open already");
    editor.reset (processor.createEditorIfNeeded());
    if (editor == nullptr)
        throw std::runtime_error ("no editor");
    editor->setOpaque (true);
    editor->addComponentListener (this);
    processor.addListener (&editorEdits);
}

Window::~Window()
{
    const zoom::FileAccessOutside zoomFile { false };
    const lv2::MessageLoopLock lock;
    // The listeners go first, so tearing down the editor cannot call back into this window.
    processor.removeListener (&editorEdits);
    editor->removeComponentListener (this);
    editor.reset();
}

bool Window::setParent (unsigned long x11Window)
{
    if (x11Window == 0)
        return false;
    {
        const lv2::MessageLoopLock lock;
        editor->addToDesktop (0, reinterpret_cast<void*> (x11Window));
        // The window's own size hints tell the host how it may be resized.
        if (auto* peer = editor->getPeer())
            peer->setConstrainer (editor->getConstrainer());
    }
    instance.windowSystemChanged();
    return true;
}

bool Window::setVisible (bool visible)
{
    {
        const lv2::MessageLoopLock lock;
        editor->setVisible (visible);
    }
    instance.windowSystemChanged();
    return true;
}

bool Window::setScale (double scale)
{
    if (! (std::isfinite (scale) && scale >= 0.5 && scale <= 8.0))
        return false;
    const lv2::MessageLoopLock lock;
    hostScale = scale;
    editor->setScaleFactor ((float) scale);
    return true;
}

// Takes no lock itself, so callers hold it. Until the editor has a peer, the platform factor
// counts as 1.
double Window::pixelsPerUnit() const
{
    const auto* peer = editor->getPeer();
    return hostScale * (peer != nullptr ? peer->getPlatformScaleFactor() : 1.0);
}

std::pair<std::uint32_t, std::uint32_t> Window::size() const
{
    const lv2::MessageLoopLock lock;
    const double scale = pixelsPerUnit();
    return { (std::uint32_t) juce::roundToInt (editor->getWidth() * scale),
             (std::uint32_t) juce::roundToInt (editor->getHeight() * scale) };
}

void Window::adjust (std::uint32_t& width, std::uint32_t& height) const
{
    double scale = 1.0;
    {
        const lv2::MessageLoopLock lock;
        scale = pixelsPerUnit();
    }
    // The largest panel the box holds, at the panel's own aspect.
    const double fits = std::min ((double) width / (panelWidth * scale), (double) height / (panelHeight * scale));
    // At a scale of 1, a 1000 by 600 box fits 0.799 of the panel, limited by its width, and
    // becomes 1000 by 479 if the zoom range allows it. Below the smallest zoom the result is
    // larger than the box.
    const double z = juce::jlimit ((double) zoom::smallest, (double) zoom::largest, fits);
    width = (std::uint32_t) juce::roundToInt (panelWidth * z * scale);
    height = (std::uint32_t) juce::roundToInt (panelHeight * z * scale);
}

bool Window::setSize (std::uint32_t width, std::uint32_t height)
{
    // adjust takes and releases the lock itself, so it runs before the lock is taken here.
    auto w = width, h = height;
    adjust (w, h);
    const lv2::MessageLoopLock lock;
    const double scale = pixelsPerUnit();
    // JUCE calls componentMovedOrResized from within setSize, and this flag keeps it from noting
    // the host's own size as a request.
    const juce::ScopedValueSetter<bool> fromHost (sizingForHost, true);
    editor->setSize (juce::roundToInt (w / scale), juce::roundToInt (h / scale));
    return w == width && h == height;
}

void Window::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized && ! sizingForHost)
    {
        const double scale = pixelsPerUnit();
        sizeForHost = { (std::uint32_t) juce::roundToInt (editor->getWidth() * scale),
                        (std::uint32_t) juce::roundToInt (editor->getHeight() * scale) };
    }
}

void Window::afterPass()
{
    if (! sizeForHost.has_value())
        return;
    const auto wanted = *sizeForHost;
    // Cleared before the call, so a size noted while the host handles the request is kept for the
    // next pass.
    sizeForHost.reset();
    if (hostGui != nullptr && hostGui->request_resize != nullptr)
        hostGui->request_resize (host, wanted.first, wanted.second);
}

void Window::sendEdits()
{
    edits.flush ([this] (std::size_t index) {
        return parameters::PlainValue (processor.apvts, wid::parameters::idAt (index)).load();
    });
}

} // namespace clap
