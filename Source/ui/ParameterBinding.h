#pragma once

// A control bound to one parameter without listening to it. The window's timer
// polls the value; the user's edits go to the host as gestures on the message
// thread. A listener would hear every move a host makes on its audio thread,
// and the framework's attachments answer each by posting a message from there.
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace ui
{
class ParameterBinding
{
public:
    // show receives the plain value whenever poll() finds it moved.
    ParameterBinding (juce::RangedAudioParameter& parameter, std::function<void (float plain)> show);

    // Shows the value if it changed since last shown (and the first time). Message thread.
    void poll();

    void beginGesture();
    void setAsPartOfGesture (float plain);
    void endGesture();
    void setAsCompleteGesture (float plain);

    juce::RangedAudioParameter& parameter;

private:
    std::function<void (float)> show;
    float shownNormalised = -1.0f; // no value is negative: the first poll shows
};

class SliderBinding final : private juce::Slider::Listener
{
public:
    SliderBinding (juce::RangedAudioParameter& parameter, juce::Slider& slider);
    ~SliderBinding() override;

    void poll() { binding.poll(); }

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override { binding.beginGesture(); }
    void sliderDragEnded (juce::Slider*) override { binding.endGesture(); }

    juce::Slider& slider;
    ParameterBinding binding;
    bool showing = false;
};

class ButtonBinding final : private juce::Button::Listener
{
public:
    ButtonBinding (juce::RangedAudioParameter& parameter, juce::Button& button);
    ~ButtonBinding() override;

    void poll() { binding.poll(); }

private:
    void buttonClicked (juce::Button*) override;

    juce::Button& button;
    ParameterBinding binding;
    bool showing = false;
};
} // namespace ui
