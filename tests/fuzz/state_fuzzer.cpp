// Arbitrary bytes as a saved state: restore, save again, process a block.
// A blob the processor rejects must leave every parameter as it was.
#include "plugin/PluginProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// One instance serves the whole run, so parameters and audio history left by one input are the
// starting point of the next.
struct Harness
{
    Harness()
    {
        processor.prepareToPlay (48000.0, blockSize);
        // The right channel runs at twice the left's rate (0.1 against 0.05 radians a sample), so
        // the side signal is not zero.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                source.setSample (ch, i, 0.5f * std::sin (0.05f * (float) (i * (ch + 1))));
    }

    static constexpr int blockSize = 64;
    // Declared before the processor so that JUCE is initialised first and shut down last.
    juce::ScopedJuceInitialiser_GUI juce;
    WidthProcessor processor;
    juce::AudioBuffer<float> source { 2, blockSize };
    juce::AudioBuffer<float> work { 2, blockSize };
    juce::MidiBuffer midi;
};

// Aborting is what makes libFuzzer report the input as a crash and keep it.
[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "state fuzzer: %s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static Harness harness;
    auto& p = harness.processor;

    // Holds at most 32 parameters; the loop below has no bound check of its own.
    float before[32] {};
    const auto& parameters = p.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        before[i] = parameters[i]->getValue();
    // A ValueTree copy shares its data and == compares identity, so equality below means the tree
    // was not replaced, whatever its values.
    const auto treeBefore = p.apvts.state;

    // Capped at 1 MiB, which also keeps the cast to int in range.
    p.setStateInformation (data, (int) std::min<std::size_t> (size, 1u << 20));

    if (p.apvts.state == treeBefore)
        for (int i = 0; i < parameters.size(); ++i)
            if (! juce::exactlyEqual (parameters[i]->getValue(), before[i]))
                fail ("a rejected state changed a parameter");

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    if (saved.getSize() < 9)
        fail ("saving produced no block");

    // Processing is in place, so it gets a fresh copy; true reuses the existing allocation.
    harness.work.makeCopyOf (harness.source, true);
    p.processBlock (harness.work, harness.midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < Harness::blockSize; ++i)
            if (! std::isfinite (harness.work.getSample (ch, i)))
                fail ("non-finite output");
    return 0;
}
