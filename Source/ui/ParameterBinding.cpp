/*
 * Keeps a slider or button and one parameter in step without a parameter listener. Downwards,
 * poll() compares the parameter's normalised value with the one last shown and hands a changed one
 * to the control in plain units. Upwards, the control's callbacks write the value to the host
 * within a change gesture. The showing flag separates the two directions, so a polled value is not
 * sent back as a user's edit.
 */
#include "ui/ParameterBinding.h"

#include <utility>

namespace ui
{
ParameterBinding::ParameterBinding (juce::RangedAudioParameter& p, std::function<void (float)> showValue)
    : parameter (p), show (std::move (showValue))
{}

void ParameterBinding::poll()
{
    // The parameter's value is an atomic read: no lock, whatever thread moved it.
    const float now = parameter.getValue();
    if (juce::exactlyEqual (now, shownNormalised))
        return;
    shownNormalised = now;
    show (parameter.convertFrom0to1 (now));
}

void ParameterBinding::beginGesture() { parameter.beginChangeGesture(); }

void ParameterBinding::setAsPartOfGesture (float plain)
{
    const float normalised = parameter.convertTo0to1 (plain);
    // Skips writes that would not move the parameter, so the host gets no needless notification.
    if (juce::approximatelyEqual (parameter.getValue(), normalised))
        return;
    parameter.setValueNotifyingHost (normalised);
    // What the user set is on screen already.
    shownNormalised = parameter.getValue();
}

void ParameterBinding::endGesture() { parameter.endChangeGesture(); }

void ParameterBinding::setAsCompleteGesture (float plain)
{
    // Tested before the gesture opens, so the host never sees an empty one from here.
    if (juce::approximatelyEqual (parameter.getValue(), parameter.convertTo0to1 (plain)))
        return;
    beginGesture();
    setAsPartOfGesture (plain);
    endGesture();
}

//==============================================================================
SliderBinding::SliderBinding (juce::RangedAudioParameter& parameter, juce::Slider& s)
    : slider (s), binding (parameter, [this] (float plain) {
          // The synchronous notification reaches sliderValueChanged while the flag is still set.
          // An asynchronous one would arrive after it was cleared and be taken for an edit.
          const juce::ScopedValueSetter<bool> quiet (showing, true);
          slider.setValue (plain, juce::sendNotificationSync);
      })
{
    // The slider keeps the functions below even after this binding is gone, so the parameter must
    // outlive their use.
    auto* p = &parameter;
    slider.valueFromTextFunction = [p] (const juce::String& text) {
        return (double) p->convertFrom0to1 (p->getValueForText (text));
    };
    slider.textFromValueFunction = [p] (double value) { return p->getText (p->convertTo0to1 ((float) value), 0); };
    slider.setDoubleClickReturnValue (true, p->convertFrom0to1 (p->getDefaultValue()));

    // The slider moves through the parameter's own range, skew and step.
    auto range = parameter.getNormalisableRange();
    // Each function owns a copy of the float range and takes the start and end the slider passes
    // in before converting.
    juce::NormalisableRange<double> travel { (double) range.start, (double) range.end,
                                             [range] (double start, double end, double proportion) mutable {
        range.start = (float) start;
        range.end = (float) end;
        return (double) range.convertFrom0to1 ((float) proportion);
                                            },
                                             [range] (double start, double end, double value) mutable {
        range.start = (float) start;
        range.end = (float) end;
        return (double) range.convertTo0to1 ((float) value);
    },
        [range] (double start, double end, double value) mutable {
        range.start = (float) start;
        range.end = (float) end;
        return (double) range.snapToLegalValue ((float) value);
        }
    };
    // The constructor used above takes only the limits and functions, so step and skew are copied
    // separately.
    travel.interval = range.interval;
    travel.skew = range.skew;
    travel.symmetricSkew = range.symmetricSkew;
    slider.setNormalisableRange (travel);

    // Comes after the range is set, so the first value isn't limited by the slider's previous
    // range.
    binding.poll();
    slider.addListener (this);
}

SliderBinding::~SliderBinding() { slider.removeListener (this); }

void SliderBinding::sliderValueChanged (juce::Slider*)
{
    if (! showing)
        binding.setAsPartOfGesture ((float) slider.getValue());
}

//==============================================================================
ButtonBinding::ButtonBinding (juce::RangedAudioParameter& parameter, juce::Button& b)
    : button (b), binding (parameter, [this] (float plain) {
          const juce::ScopedValueSetter<bool> quiet (showing, true);
          // A button has two states, so a plain value of 0.5 or more shows as on.
          button.setToggleState (plain >= 0.5f, juce::sendNotificationSync);
      })
{
    binding.poll();
    button.addListener (this);
}

ButtonBinding::~ButtonBinding() { button.removeListener (this); }

// A click has no drag around it, so it sends gesture start, value and end in one go.
void ButtonBinding::buttonClicked (juce::Button*)
{
    if (! showing)
        binding.setAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
}
} // namespace ui
