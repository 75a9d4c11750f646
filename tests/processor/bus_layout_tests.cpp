/*
 * Checks which input and output pairs WidthProcessor accepts, and what a new one tells a host
 * about its buses, name, MIDI use and tail. The first test asks about a table of layouts; the
 * second reads the getters with no prepare call before them. Each test builds its own processor,
 * so neither depends on the other.
 */
#include "ProcessorFixture.h"

TEST (BusLayouts, AcceptsMonoMonoStereoStereoAndMonoToStereoOnly)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    // In the last row both sides have two channels, yet discrete channels are not stereo: matching
    // channel counts are not enough.
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::disabled(), Set::disabled(), false },
        { Set::createLCR(), Set::createLCR(), false },
        { Set::quadraphonic(), Set::stereo(), false },
        { Set::stereo(), Set::create5point1(), false },
        { Set::canonicalChannelSet (2), Set::discreteChannels (2), false },
    };

    // One processor serves every row, since the check only answers and applies no layout.
    WidthProcessor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (BusLayouts, DeclaresStereoInputAndOutputNamedForHosts)
{
    WidthProcessor processor;
    // Asserted, because getBus is dereferenced at index 0 below.
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabledByDefault());

    EXPECT_EQ (processor.getName(), "ZOVRA Width");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 0.05);
    EXPECT_TRUE (processor.hasEditor());
}
