// The threads a real host and editor use, all at once: the audio thread
// processing, host threads saving, restoring and changing programs and
// parameters, and the message thread polling the bank and the readings as the
// editor does. Run under ThreadSanitizer by scripts/sanitize.sh.
#include "ProcessorFixture.h"

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace
{
// What the editor's timers do on the message thread.
struct EditorPoller : juce::Timer
{
    // Asks for a tick each millisecond. Ticks are delivered by the message loop, so none arrive
    // until the test runs the dispatch loop.
    explicit EditorPoller (WidthProcessor& p) : processor (p) { startTimer (1); }
    ~EditorPoller() override { stopTimer(); }

    void timerCallback() override
    {
        // These two reads compete with the threads that change programs and restore states.
        edited = processor.bank.isEdited();
        current = processor.bank.current();
        const auto& readings = processor.readings();
        // One running sum stands in for a check of each value: a NaN or an infinity in any term
        // leaves the sum non-finite.
        float sum = readings.correlation.load() + readings.widthPercent.load() + readings.inputLevelDb.load()
                    + readings.outputLevelDb.load() + readings.gainMatchDb.load();
        for (auto& band : readings.bandSideDb)
            sum += band.load();
        // Starting at the write position and wrapping visits each slot of the ring once, as a
        // plain count from 0 does for the side.
        const int write = readings.scopeWrite.load();
        for (int i = 0; i < Readings::scopeSize; ++i)
            sum += readings.scopeMid[(size_t) ((write + i) % Readings::scopeSize)].load()
                   + readings.scopeSide[(size_t) i].load();
        // Once false, finite stays false, so a single bad tick is still seen at the end.
        finite = finite && std::isfinite (sum);
        ++ticks;
    }

    WidthProcessor& processor;
    // Plain members are enough: the ticks write them on the message thread, and the test reads
    // them on that same thread after the loop has ended.
    bool edited = false, finite = true;
    int current = -1, ticks = 0;
};
} // namespace

TEST (Concurrency, HostEditorAndAudioThreadsTogether)
{
    WidthProcessor p;
    p.prepareToPlay (48000.0, 256);
    p.setCurrentProgram (3);

    // Two fixed states for the restoring thread to switch between: one with program 3 loaded, one
    // from a processor nobody has touched.
    juce::MemoryBlock presetState, freshState;
    p.getStateInformation (presetState);
    {
        WidthProcessor fresh;
        fresh.getStateInformation (freshState);
    }

    std::atomic<bool> audioFinite { true };
    std::vector<std::thread> workers;

    workers.emplace_back ([&]
    {
        auto audio = fixture::noise (2, 256, 51);
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;
        for (int i = 0; i < 20000; ++i)
        {
            // processBlock works in place, so the noise is copied in again each round; otherwise
            // the output would be fed back as the next input.
            block.makeCopyOf (audio, true);
            p.processBlock (block, midi);
            if (! std::isfinite (block.getSample (0, 100)) || ! std::isfinite (block.getSample (1, 200)))
                audioFinite = false;
        }
    });
    workers.emplace_back ([&]
    {
        for (int i = 0; i < 2000; ++i)
        {
            juce::MemoryBlock saved;
            p.getStateInformation (saved);
            // Cycles through fresh, preset and the state saved just above, which may have been
            // taken while other threads were changing parameters.
            const auto& restore = (i % 3 == 0) ? freshState : (i % 3 == 1) ? presetState : saved;
            p.setStateInformation (restore.getData(), (int) restore.getSize());
        }
    });
    workers.emplace_back ([&]
    {
        for (int i = 0; i < 2000; ++i)
        {
            p.setCurrentProgram (i % p.getNumPrograms());
            (void) p.getCurrentProgram();
            (void) p.getProgramName (i % 17);
        }
    });
    workers.emplace_back ([&]
    {
        std::mt19937 random (52);
        const auto& parameters = p.getParameters();
        for (int i = 0; i < 20000; ++i)
        {
            auto* parameter = parameters[(int) (random() % (unsigned) parameters.size())];
            parameter->beginChangeGesture();
            // Normalised values from 0 to 1 with both ends included: 0 / 999 is 0 and 999 / 999 is
            // 1.
            parameter->setValueNotifyingHost ((float) (random() % 1000) / 999.0f);
            parameter->endChangeGesture();
        }
    });

    EditorPoller poller (p);
    // The main thread has to run the message loop for the poller to tick, so it can't wait for the
    // workers itself. This thread joins them and then ends the loop.
    std::thread coordinator ([&]
    {
        for (auto& w : workers)
            w.join();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    });
    juce::MessageManager::getInstance()->runDispatchLoop();
    coordinator.join();

    EXPECT_TRUE (audioFinite.load());
    EXPECT_TRUE (poller.finite);
    // Without a tick, poller.finite would still hold its initial true and prove nothing.
    EXPECT_GT (poller.ticks, 0);

    // Consistent afterwards: what is saved restores to the same parameters and program.
    juce::MemoryBlock finalState;
    // All workers are joined by now, so nothing changes the processor between saving and
    // comparing.
    p.getStateInformation (finalState);
    WidthProcessor restored;
    restored.setStateInformation (finalState.getData(), (int) finalState.getSize());
    for (auto* parameter : p.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        EXPECT_FLOAT_EQ (restored.apvts.getRawParameterValue (id)->load(), p.apvts.getRawParameterValue (id)->load()) << id;
    }
    EXPECT_EQ (restored.bank.current(), p.bank.current());
}
