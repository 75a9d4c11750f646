// Loads the built plug-in binaries through the framework's own VST3 and LV2 hosting,
// the way a DAW would, and talks to them only through the plug-in interface.
#include "Desktop.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <map>
#include <random>

namespace
{
struct Format
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> make;
    const char* path;
    // The host shows the plug-in's own value texts and lists programs in the plug-in's
    // order; an LV2 host formats control values itself and sorts presets its own way.
    bool ownTextsAndProgramOrder;
};

void PrintTo (const Format& format, std::ostream* out) { *out << format.name; }

const Format formats[] = {
    { "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); }, ZOVRA_VST3_PATH, true },
#ifdef ZOVRA_LV2_PATH // the LV2 is built on Linux only
    { "LV2", [] { return std::make_unique<juce::LV2PluginFormat>(); }, ZOVRA_LV2_PATH, false },
#endif
};

struct ExpectedParameter
{
    const char* name;
    const char* defaultText;
};

const ExpectedParameter expectedParameters[] = {
    { "Width", "100%" },          { "Low Width", "100%" },       { "Mid Width", "100%" },   { "High Width", "100%" },
    { "Low / Mid Split", "200 Hz" }, { "Mid / High Split", "4.0 kHz" }, { "Stereoize", "0%" }, { "Bass Mono", "Off" },
    { "Bass Mono Freq", "120 Hz" }, { "Mono Listen", "Off" },      { "Mix", "100%" },         { "Output", "0.0 dB" },
    { "Gain Match", "Off" },      { "Compare (Dry)", "Off" },
};

class HostedPlugin : public testing::TestWithParam<Format>
{
protected:
    // The framework's LV2 host, like a DAW, loads ~/.lv2 first and keeps the
    // installed copy of a plug-in over the one named by path. The tests are
    // about the binaries just built, so they run with an empty home folder.
    static void SetUpTestSuite()
    {
        const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zovra-host-tests-home");
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    void SetUp() override
    {
        format = GetParam().make();
        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, GetParam().path);
        ASSERT_EQ (found.size(), 1) << "nothing loadable at " << GetParam().path;
        description = *found[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> create()
    {
        juce::String error;
        auto instance = format->createInstanceFromDescription (description, 48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    // The plug-in's own parameters, in host order, without the ones a wrapper adds.
    static juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& instance)
    {
        juce::Array<juce::AudioProcessorParameter*> result;
        for (auto* p : instance.getParameters())
            if (p->getName (100) != "Bypass" && p->getName (100) != "Program")
                result.add (p);
        return result;
    }

    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
};
} // namespace

TEST_P (HostedPlugin, IdentityAndParameters)
{
    EXPECT_EQ (description.name, "ZOVRA Width");
    EXPECT_FALSE (description.isInstrument);
    auto instance = create();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "ZOVRA Width");
    EXPECT_FALSE (instance->acceptsMidi());

    const auto params = ownParameters (*instance);
    ASSERT_EQ (params.size(), (int) std::size (expectedParameters));
    // Control ports keep the parameter order, whatever the format.
    for (int i = 0; i < params.size(); ++i)
        EXPECT_EQ (params[i]->getName (100), expectedParameters[i].name) << "parameter " << i;
    if (! GetParam().ownTextsAndProgramOrder)
        return;

    for (int i = 0; i < params.size(); ++i)
        EXPECT_EQ (params[i]->getText (params[i]->getValue(), 100), expectedParameters[i].defaultText)
            << expectedParameters[i].name;

    {
        auto* width = params[0];
        EXPECT_EQ (width->getText (0.0f, 100), "Mono");
        EXPECT_EQ (width->getText (0.75f, 100), "150%");
        EXPECT_EQ (params[11]->getText (0.0f, 100), "-24.0 dB");
        EXPECT_EQ (params[5]->getText (1.0f, 100), "12.0 kHz");
    }
}

TEST_P (HostedPlugin, StateTravelsBetweenInstances)
{
    auto a = create();
    ASSERT_NE (a, nullptr);
    auto paramsA = ownParameters (*a);
    ASSERT_EQ (paramsA.size(), 14);
    // The framework's LV2 host re-creates the plug-in in prepareToPlay, keeping
    // only the values control ports have taken; they take them with the next block.
    a->prepareToPlay (48000.0, 512);
    const std::pair<int, float> moves[] = { { 0, 0.25f }, { 4, 0.6f }, { 6, 0.5f }, { 7, 1.0f }, { 10, 0.3f }, { 11, 0.9f } };
    for (auto [index, value] : moves)
        paramsA[index]->setValueNotifyingHost (value);

    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    juce::MidiBuffer midi;
    a->processBlock (block, midi);

    juce::MemoryBlock state;
    a->getStateInformation (state);
    EXPECT_GT (state.getSize(), 100u);

    auto b = create();
    ASSERT_NE (b, nullptr);
    b->setStateInformation (state.getData(), (int) state.getSize());
    b->prepareToPlay (48000.0, 512);
    b->processBlock (block, midi);
    auto paramsB = ownParameters (*b);
    for (int i = 0; i < 14; ++i)
        EXPECT_NEAR (paramsB[i]->getValue(), paramsA[i]->getValue(), 1e-3f) << paramsA[i]->getName (100);
    for (auto [index, value] : moves)
        EXPECT_NEAR (paramsB[index]->getValue(), value, 2e-3f) << paramsB[index]->getName (100);
}

TEST_P (HostedPlugin, AudioPassesUnchangedAtDefaults)
{
    auto instance = create();
    ASSERT_NE (instance, nullptr);
    instance->setPlayConfigDetails (2, 2, 48000.0, 512);
    instance->prepareToPlay (48000.0, 512);

    std::mt19937 random (3);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    juce::MidiBuffer midi;
    float worst = 0.0f;
    for (int block = 0; block < 40; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, uniform (random));
        const juce::AudioBuffer<float> input (buffer);
        instance->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                worst = std::max (worst, std::abs (buffer.getSample (ch, i) - input.getSample (ch, i)));
    }
    EXPECT_LT (worst, 1e-6f);
    instance->releaseResources();
}

// The host asks for the window and embeds it in one of its own, as a DAW does.
TEST_P (HostedPlugin, EditorOpensAtItsFixedSize)
{
    desktop::ignoreXErrorsLikeAHost();
    auto instance = create();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    desktop::settle (500);
    EXPECT_EQ (editor->getWidth(), 1252);
    EXPECT_EQ (editor->getHeight(), 600);

    editor.reset();
    desktop::settle (100);
}

TEST_P (HostedPlugin, ProgramsAreTheFactoryPresets)
{
    auto a = create();
    ASSERT_NE (a, nullptr);
    ASSERT_EQ (a->getNumPrograms(), 17);

    juce::StringArray names;
    for (int i = 0; i < a->getNumPrograms(); ++i)
        names.add (a->getProgramName (i));
    if (GetParam().ownTextsAndProgramOrder)
    {
        EXPECT_EQ (names[0], "Start: Default");
        EXPECT_EQ (names[6], "Bass: Wide Top, Solid Bottom");
        EXPECT_EQ (names[16], "Mix Bus: Narrow Check");
    }
    else
    {
        // LV2 presets come back in the host's own order.
        for (auto* name : { "Start: Default", "Bass: Mono Low End", "Bass: Wide Top, Solid Bottom", "Mix Bus: Narrow Check" })
            EXPECT_TRUE (names.contains (name)) << name;
    }

    // Choose a program through the host and save at once: the saved state carries the
    // preset's values even where the plug-in applies the change on its own message thread.
    const int index = names.indexOf ("Bass: Mono Low End");
    ASSERT_GE (index, 0);
    a->prepareToPlay (48000.0, 512);
    a->setCurrentProgram (index);
    juce::MemoryBlock state;
    a->getStateInformation (state);

    auto b = create();
    ASSERT_NE (b, nullptr);
    b->setStateInformation (state.getData(), (int) state.getSize());
    b->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    juce::MidiBuffer midi;
    b->processBlock (block, midi);

    const std::map<juce::String, float> expected = {
        { "Low Width", 0.0f }, { "Bass Mono", 1.0f }, { "Width", 0.5f }, { "Mix", 1.0f }, { "Stereoize", 0.0f },
    };
    for (auto* p : ownParameters (*b))
    {
        if (auto found = expected.find (p->getName (100)); found != expected.end())
        {
            EXPECT_NEAR (p->getValue(), found->second, 1e-3f) << found->first;
        }
    }
    if (GetParam().ownTextsAndProgramOrder)
    {
        EXPECT_EQ (ownParameters (*b)[8]->getText (ownParameters (*b)[8]->getValue(), 100), "150 Hz");
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, testing::ValuesIn (formats),
                          [] (const testing::TestParamInfo<Format>& param) { return std::string (param.param.name); });
