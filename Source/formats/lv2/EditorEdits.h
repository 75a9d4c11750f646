#pragma once

// Hears the processor's parameter changes and gestures and hands those the
// editor made, and only those, to EditsToHost. The host's own values,
// delivered on the message thread or on another, must not go back as if the
// user had made them here. A window registers it with its processor.
#include "formats/lv2/EditsToHost.h"
#include "formats/lv2/HostControls.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace lv2
{
class EditorEdits final : public juce::AudioProcessorListener
{
public:
    explicit EditorEdits (EditsToHost& editsToHost) : edits (editsToHost) {}

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        if (isEditorEdit (index))
            edits.changed ((std::size_t) index);
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        if (isEditorEdit (index))
            edits.gestureBegan ((std::size_t) index);
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        if (isEditorEdit (index))
            edits.gestureEnded ((std::size_t) index);
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

private:
    static bool isEditorEdit (int index)
    {
        return index >= 0 && (std::size_t) index < wid::parameters::count
               && juce::MessageManager::existsAndIsCurrentThread() && ! HostControls::isDeliveringOnThisThread();
    }

    EditsToHost& edits;
};
} // namespace lv2
