/*
 * Drives a WidthProcessor and its preset bank through loads by index, host program changes, saves
 * and restores, then checks the parameters, the program number and the edited mark. A program
 * change made on the test's own thread applies at once. One made on a joined std::thread waits
 * until desktop::runPendingMessages() lets the message thread take it, or until a save on the
 * message thread applies it. States pass between processors as memory blocks. GestureCounter and
 * HostDisplay register themselves with a processor and count what it tells its listeners.
 */
#include "Desktop.h"
#include "ProcessorFixture.h"

#include <functional>
#include <thread>
#include <utility>

using fixture::getParam;
using fixture::setParam;

namespace
{
// Counts change gestures on every parameter of a processor.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    // Keeps a reference and registers with each parameter, so a counter must be declared after its
    // processor: locals are destroyed in reverse order, and the destructor still needs the
    // parameters.
    explicit GestureCounter (WidthProcessor& p) : processor (p)
    {
        for (auto* param : processor.getParameters())
            param->addListener (this);
    }
    ~GestureCounter() override
    {
        for (auto* param : processor.getParameters())
            param->removeListener (this);
    }
    void parameterValueChanged (int, float) override {}
    // A gesture reports its start and its end; adding 1 for the start alone counts the pair once.
    void parameterGestureChanged (int, bool starting) override { gestures += starting ? 1 : 0; }

    WidthProcessor& processor;
    int gestures = 0;
};

// Saves on the calling thread. Tests that need a save from elsewhere call getStateInformation
// inside a std::thread instead.
juce::MemoryBlock save (WidthProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}
} // namespace

TEST (PresetBank, InvalidIndicesChangeNothing)
{
    WidthProcessor p;
    setParam (p, "width", 42.0f);
    GestureCounter counter (p);
    // Valid programs are 0 to 16, so -1 and 17 sit just outside either end.
    for (int index : { -1, 17, 1000, std::numeric_limits<int>::min() })
    {
        p.bank.load (index);
        p.setCurrentProgram (index);
    }
    // A load opens with reset gestures, so a count of zero shows that it stopped before it touched
    // a parameter, not that it put the values back.
    EXPECT_EQ (counter.gestures, 0);
    EXPECT_FALSE (p.apvts.state.hasProperty ("preset"));
    EXPECT_TRUE (p.bank.snapshot().empty());
    EXPECT_FLOAT_EQ (getParam (p, "width"), 42.0f);
    // The bank says -1 for no preset, while the host, which expects a valid index, is told 0.
    EXPECT_EQ (p.bank.current(), -1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
}

TEST (PresetBank, LoadResetsEverythingButTheKeptSwitches)
{
    WidthProcessor p;
    // StringArray compares entry by entry, so the order of the two names counts as well.
    EXPECT_EQ (p.bank.kept(), juce::StringArray ({ "compare", "gain_match" }));
    setParam (p, "compare", 1.0f);
    setParam (p, "gain_match", 1.0f);
    setParam (p, "x_low", 500.0f);
    setParam (p, "mix", 30.0f);
    setParam (p, "mono", 1.0f);
    setParam (p, "output", -6.0f);

    // Created after the setup above, so that the gestures counted are those of the load alone.
    GestureCounter counter (p);
    p.bank.load (1); // Vocals: Lead Focus
    // The table below lists 14 parameters; without the two kept switches 12 are reset, and the
    // preset then sets 4 values, which makes 16.
    EXPECT_EQ (counter.gestures, 12 + 4) << "a reset gesture for each governed parameter, then one per preset value";

    const std::pair<const char*, float> expected[] = {
        { "width", 85.0f },   { "low_width", 100.0f }, { "mid_width", 100.0f }, { "high_width", 115.0f },
        { "x_low", 200.0f },  { "x_high", 4000.0f },   { "stereoize", 0.0f },   { "bass_mono", 1.0f },
        { "bass_hz", 150.0f }, { "mono", 0.0f },       { "mix", 100.0f },       { "output", 0.0f },
        { "gain_match", 1.0f }, { "compare", 1.0f },
    };
    for (auto [id, value] : expected)
        EXPECT_FLOAT_EQ (getParam (p, id), value) << id;
    EXPECT_EQ (p.bank.current(), 1);
    EXPECT_FALSE (p.bank.isEdited());

    // Program 0 has no values of its own, so this is the bare reset: width goes from 85 back to
    // 100 while both kept switches stay on.
    p.bank.load (0);
    EXPECT_FLOAT_EQ (getParam (p, "width"), 100.0f);
    EXPECT_FLOAT_EQ (getParam (p, "bass_mono"), 0.0f);
    EXPECT_FLOAT_EQ (getParam (p, "compare"), 1.0f);
    EXPECT_FLOAT_EQ (getParam (p, "gain_match"), 1.0f);
    EXPECT_EQ (p.bank.current(), 0);
}

TEST (PresetBank, EditedTest)
{
    WidthProcessor p;
    EXPECT_FALSE (p.bank.isEdited()) << "nothing loaded yet";

    p.bank.load (3);
    auto* width = p.apvts.getParameter ("width");
    const float loaded = width->getValue();
    // getValue() is on the 0 to 1 scale and width spans 0 to 200, so one interval is interval /
    // 200 there. An interval of 0.1, for example, would be 0.0005, five times the tolerance of
    // 0.0001.
    width->setValueNotifyingHost (loaded + width->getNormalisableRange().interval / 200.0f);
    EXPECT_TRUE (p.bank.isEdited()) << "one step of the width knob";
    EXPECT_EQ (p.getCurrentProgram(), 3);

    // Just inside the tolerance. The mark must go out again, so it has to follow from comparing
    // values with the snapshot and cannot be a flag that stays set after the first edit.
    width->setValueNotifyingHost (loaded + 0.00009f);
    EXPECT_FALSE (p.bank.isEdited()) << "back within 0.0001 of the snapshot";

    setParam (p, "compare", 1.0f);
    setParam (p, "gain_match", 1.0f);
    EXPECT_FALSE (p.bank.isEdited()) << "the kept switches never count";
}

TEST (PresetBank, ProgramsAsTheHostSeesThem)
{
    WidthProcessor p;
    EXPECT_EQ (p.getNumPrograms(), 17);
    EXPECT_EQ (p.getCurrentProgram(), 0);

    // The last two entries are out of range and must give an empty name.
    const std::pair<int, const char*> names[] = {
        { 0, "Start: Default" },     { 1, "Vocals: Lead Focus" }, { 6, "Bass: Wide Top, Solid Bottom" },
        { 13, "Keys: Mono Synth To Stereo" }, { 16, "Mix Bus: Narrow Check" }, { 17, "" }, { -1, "" },
    };
    for (auto [index, name] : names)
        EXPECT_EQ (p.getProgramName (index), name) << index;

    p.setCurrentProgram (10);
    EXPECT_EQ (p.getCurrentProgram(), 10);
    EXPECT_FLOAT_EQ (getParam (p, "width"), 80.0f);
    // Program names are fixed: the host's rename is accepted without effect.
    p.changeProgramName (10, "Mine");
    EXPECT_EQ (p.getProgramName (10), "Drums: Tight Kit");
}

TEST (PresetBank, SavedIndexIsRestoredWithAnEmptySnapshot)
{
    WidthProcessor a;
    a.setCurrentProgram (5);
    const auto block = save (a);

    WidthProcessor b;
    b.setStateInformation (block.getData(), (int) block.getSize());
    // The index travels in the state but the snapshot does not, so the bank knows which preset was
    // chosen and has nothing to compare the parameters with.
    EXPECT_EQ (b.bank.current(), 5);
    EXPECT_EQ (b.getCurrentProgram(), 5);
    EXPECT_TRUE (b.bank.snapshot().empty());
    setParam (b, "width", 10.0f);
    EXPECT_FALSE (b.bank.isEdited()) << "no snapshot: shows the name without the edited mark";
}

TEST (PresetBank, OutOfRangeSavedIndexReportsProgramZero)
{
    // 17 is the first index past the end. The last two texts do not fit an int: they end at its
    // largest and its smallest value instead of wrapping round to what might be a valid program.
    const std::pair<const char*, int> cases[] = {
        { "40", 40 }, { "17", 17 }, { "-5", -5 },
        { "99999999999999999999", std::numeric_limits<int>::max() }, { "-2147483649", std::numeric_limits<int>::min() },
    };
    for (auto [stored, expected] : cases)
    {
        SCOPED_TRACE (stored);
        // Written by hand, because a save would not produce these indices: setCurrentProgram
        // ignores them.
        const std::string xml = std::string ("<ZOVRAWidthState preset=\"") + stored + "\"></ZOVRAWidthState>";
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        // The binary layout JUCE uses for XML state: a marker, the length of the text, the text
        // itself and a closing zero byte.
        out.writeInt (0x21324356);
        out.writeInt ((int) xml.size());
        out.write (xml.data(), xml.size());
        out.writeByte (0);
        // Trims the block to the bytes written. An open stream may keep spare room at the end,
        // which getSize() below would count.
        out.flush();

        WidthProcessor p;
        p.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (p.bank.current(), expected) << "the property is kept as restored, within the int range";
        EXPECT_EQ (p.getCurrentProgram(), 0);
    }
}

TEST (PresetBank, ProgramChangeFromAnotherThreadReachesTheSavedState)
{
    // Saved from another thread before the message thread has run: the saved
    // state already holds the program.
    {
        WidthProcessor p;
        // The join makes the order certain: the request is complete, yet still waiting, since this
        // thread is the message thread and has not run its queue.
        std::thread ([&p] { p.setCurrentProgram (16); }).join();
        EXPECT_EQ (p.bank.current(), -1) << "handed to the message thread, not applied on the caller's";

        juce::MemoryBlock block;
        std::thread ([&p, &block] { p.getStateInformation (block); }).join();
        WidthProcessor restored;
        restored.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (restored.getCurrentProgram(), 16);
        // Width 50 is program 16's own value, so the saved state holds the sound of the waiting
        // program and not just its number.
        EXPECT_FLOAT_EQ (getParam (restored, "width"), 50.0f);
        EXPECT_FLOAT_EQ (getParam (restored, "bass_mono"), 0.0f);
    }

    // Saved on the message thread: the pending change is applied first.
    WidthProcessor p;
    // Moved off its default so that the check for 100 below proves the waiting program's reset
    // took place.
    setParam (p, "mix", 20.0f);
    std::thread ([&p] { p.setCurrentProgram (2); }).join();
    const auto block = save (p);
    EXPECT_EQ (p.getCurrentProgram(), 2);
    EXPECT_FLOAT_EQ (getParam (p, "width"), 150.0f);
    EXPECT_FLOAT_EQ (getParam (p, "mix"), 100.0f);
    EXPECT_FALSE (p.bank.isEdited());

    WidthProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (restored.getCurrentProgram(), 2);
    EXPECT_FLOAT_EQ (getParam (restored, "stereoize"), 15.0f);
}

namespace
{
// Counts the host-display updates that say the current program changed.
struct HostDisplay : juce::AudioProcessorListener
{
    explicit HostDisplay (WidthProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostDisplay() override { processor.removeListener (this); }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // Other kinds of display update arrive here too and must not be counted.
        if (details.programChanged)
        {
            ++programChanges;
            // Once false it stays false, so a single call from another thread fails the test even
            // if later ones come from the right one.
            onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        }
    }

    WidthProcessor& processor;
    int programChanges = 0;
    bool onMessageThread = true;
};
} // namespace

TEST (PresetBank, RestoreSupersedesAWaitingProgramChange)
{
    WidthProcessor source;
    // 130 is neither the default width nor that of program 5, both 100, so the result shows
    // whether the restore or the program came last.
    setParam (source, "width", 130.0f);
    const auto restoredState = save (source); // no preset applied: getCurrentProgram reports 0

    struct Case
    {
        const char* name;
        std::function<void (WidthProcessor&, const juce::MemoryBlock&)> steps;
        float width;
        float bassMono;
        int program;
        // Expected program-changed updates. An editor pick counts 1, and so does a change handed
        // over from another thread once it is applied; a change the host makes on the message
        // thread counts 0, as does a waiting one that a restore cancels.
        int hostToldOfPrograms;
    };
    // Joined before it returns, so each case runs its steps in a fixed order and leaves the change
    // waiting.
    const auto fromWorker = [] (WidthProcessor& p, int index) { std::thread ([&p, index] { p.setCurrentProgram (index); }).join(); };
    const auto restore = [] (WidthProcessor& p, const juce::MemoryBlock& b) { p.setStateInformation (b.getData(), (int) b.getSize()); };
    const auto restoreFromWorker = [restore] (WidthProcessor& p, const juce::MemoryBlock& b) { std::thread ([&] { restore (p, b); }).join(); };

    // The last step wins in each case. In the fourth, program 2 waits, the pick of 5 tells the
    // host once and the restore drops both; a count of 2 would mean that program 2 was still
    // applied later.
    const Case cases[] = {
        { "change from another thread, then restore", [&] (auto& p, auto& b) { fromWorker (p, 5); restore (p, b); }, 130.0f, 0.0f, 0, 0 },
        { "change and restore from other threads", [&] (auto& p, auto& b) { fromWorker (p, 5); restoreFromWorker (p, b); }, 130.0f, 0.0f, 0, 0 },
        { "editor pick, then restore", [&] (auto& p, auto& b) { p.bank.loadAndTellHost (5); restore (p, b); }, 130.0f, 0.0f, 0, 1 },
        { "change waiting, editor pick, restore", [&] (auto& p, auto& b) { fromWorker (p, 2); p.bank.loadAndTellHost (5); restore (p, b); }, 130.0f, 0.0f, 0, 1 },
        { "restore, then change from another thread", [&] (auto& p, auto& b) { restore (p, b); fromWorker (p, 5); }, 100.0f, 1.0f, 5, 1 },
        { "restore, then the host's change on this thread", [&] (auto& p, auto& b) { restore (p, b); p.setCurrentProgram (5); }, 100.0f, 1.0f, 5, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WidthProcessor p;
        HostDisplay host (p);
        c.steps (p, restoredState);
        // Must come before the checks: a waiting change that the restore failed to cancel would be
        // applied here and show in the values.
        desktop::runPendingMessages();

        EXPECT_FLOAT_EQ (getParam (p, "width"), c.width);
        EXPECT_FLOAT_EQ (getParam (p, "bass_mono"), c.bassMono);
        // getCurrentProgram gives 0 both for no preset and for program 0; the property tells them
        // apart, as it is absent, read here as -1, when no preset is applied.
        EXPECT_EQ ((int) p.apvts.state.getProperty ("preset", -1), c.program == 0 ? -1 : c.program);
        EXPECT_EQ (p.getCurrentProgram(), c.program);
        EXPECT_EQ (host.programChanges, c.hostToldOfPrograms) << "told of changes it did not make itself";
        EXPECT_TRUE (host.onMessageThread);
    }
}

TEST (PresetBank, HostEditsWhileAProgramChangeWaitsAreKept)
{
    // A host that picks a program and then edits a parameter, both from its own
    // thread, gets the program with its edit, saved or applied.
    const auto changeThenEdit = [] (WidthProcessor& p) {
        // Both calls share one thread, so the edit is certain to follow the program change, and
        // both are over before the message thread gets a turn.
        std::thread ([&p] {
            p.setCurrentProgram (5); // Bass: Mono Low End
            setParam (p, "width", 150.0f);
        }).join();
    };

    WidthProcessor waiting;
    changeThenEdit (waiting);
    juce::MemoryBlock block;
    // First way: a save from another thread while the program still waits has to combine the
    // preset with the later edit.
    std::thread ([&waiting, &block] { waiting.getStateInformation (block); }).join();
    WidthProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());

    WidthProcessor applied;
    changeThenEdit (applied);
    // Second way: the message thread applies the program after the edit was made, and must not
    // overwrite it.
    desktop::runPendingMessages();

    for (auto* p : { &restored, &applied })
    {
        EXPECT_EQ (p->getCurrentProgram(), 5);
        EXPECT_FLOAT_EQ (getParam (*p, "width"), 150.0f) << "the later edit wins";
        // Not edited, so these two come from the preset; together with width 150 they show that
        // neither side was lost.
        EXPECT_FLOAT_EQ (getParam (*p, "low_width"), 0.0f);
        EXPECT_FLOAT_EQ (getParam (*p, "bass_mono"), 1.0f);
    }
    // Not asked of the restored processor, whose snapshot is empty and which therefore never shows
    // as edited.
    EXPECT_TRUE (applied.bank.isEdited()) << "edited after the preset";

    // An edit made before the program change belongs to the sound it replaces.
    WidthProcessor before;
    std::thread ([&before] {
        setParam (before, "width", 150.0f);
        before.setCurrentProgram (5);
    }).join();
    desktop::runPendingMessages();
    EXPECT_FLOAT_EQ (getParam (before, "width"), 100.0f);
}

// A host edits from its own thread (its audio thread, say) while the waiting
// program goes in on the message thread: the edit still wins over the preset.
TEST (PresetBank, HostEditsWhileTheWaitingProgramGoesInAreKept)
{
    WidthProcessor p;
    // The host's edit, made from another thread the moment the preset resets Output.
    struct EditDuringLoad : juce::AudioProcessorParameter::Listener
    {
        WidthProcessor& processor;
        bool done = false;
        explicit EditDuringLoad (WidthProcessor& w) : processor (w) {}
        void parameterValueChanged (int, float) override
        {
            // Lets the edit happen once, however often Output reports a value during the load.
            if (std::exchange (done, true))
                return;
            // The join holds the message thread inside the load until the edit has landed. The
            // load must therefore hold no lock that setParam needs at this point, or neither
            // thread could go on.
            std::thread ([this] { setParam (processor, "width", 150.0f); }).join();
        }
        void parameterGestureChanged (int, bool) override {}
    } host (p);

    std::thread ([&p] { p.setCurrentProgram (16); }).join(); // Mix Bus: Narrow Check, Width 50 %
    // Attached after the program change was requested and before it is applied, so the first
    // callback comes from the load itself.
    p.apvts.getParameter ("output")->addListener (&host);
    desktop::runPendingMessages();
    // The listener is destroyed before the processor, being declared after it, so it has to be
    // removed first.
    p.apvts.getParameter ("output")->removeListener (&host);

    // Without this, an edit that was never made would look like an edit that was lost.
    ASSERT_TRUE (host.done);
    EXPECT_EQ (p.getCurrentProgram(), 16);
    EXPECT_FLOAT_EQ (getParam (p, "width"), 150.0f) << "the host's edit came after the program change";
    // Width is 150 against 50 in the snapshot.
    EXPECT_TRUE (p.bank.isEdited());
}
