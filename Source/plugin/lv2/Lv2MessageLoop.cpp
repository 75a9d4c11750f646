#include "Lv2MessageLoop.h"

// The framework's Linux message-thread helpers need its X11 declarations.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>

// Only after the module: it uses the module's declarations.
#include <juce_audio_plugin_client/detail/juce_LinuxMessageThread.h>

namespace lv2
{
namespace
{
// One of each per process, however many instances and windows: the last owner
// to go takes it down, so the background thread stops before the framework does.
template <typename T>
std::shared_ptr<T> sharedInstance()
{
    static std::mutex mutex;
    static std::weak_ptr<T> current;
    const std::lock_guard<std::mutex> lock (mutex);
    auto existing = current.lock();
    if (existing == nullptr)
    {
        existing = std::make_shared<T>();
        current = existing;
    }
    return existing;
}
} // namespace

struct BackgroundMessageLoop::Shared
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::SharedResourcePointer<juce::detail::MessageThread> thread;
};

BackgroundMessageLoop::BackgroundMessageLoop() : shared (sharedInstance<Shared>()) {}
BackgroundMessageLoop::~BackgroundMessageLoop() = default;

struct HostDrivenMessageLoop::Shared
{
    juce::detail::HostDrivenEventLoop loop;
};

HostDrivenMessageLoop::HostDrivenMessageLoop() : shared (sharedInstance<Shared>()) {}
HostDrivenMessageLoop::~HostDrivenMessageLoop() = default;

void HostDrivenMessageLoop::pump() { shared->loop.processPendingEvents(); }
} // namespace lv2
