// The LV2 wrapper in-process: what its control ports do to the parameters, and
// what its state interface keeps, restores and refuses.
#include "FrameworkDisplay.h"
#include "Lv2Fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using lv2test::HostedInstance;
using lv2test::StateStore;
using wid::parameters::Id;

namespace
{
void putProgram (HostedInstance& host, StateStore& store, int32_t index, std::size_t size = sizeof (int32_t))
{
    std::vector<char> bytes (size);
    std::memcpy (bytes.data(), &index, std::min (size, sizeof index));
    store.values[host.urids.map (lv2::programKey)] = { host.urids.map (LV2_ATOM__Int), bytes };
}

void putStateText (HostedInstance& host, StateStore& store, const std::string& text,
                   const char* type = LV2_ATOM__String)
{
    std::vector<char> bytes (text.begin(), text.end());
    bytes.push_back ('\0');
    store.values[host.urids.map (lv2::stateKey)] = { host.urids.map (type), bytes };
}
} // namespace

// A host's control values reach the processor as the parameter can hold them.
TEST (Lv2Wrapper, ControlPortsReachTheParametersAsTheyCanHoldThem)
{
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        Id id;
        float port, expected;
    };
    const Case cases[] = {
        { Id::width, 150.0f, 150.0f },       { Id::width, 500.0f, 200.0f }, // beyond the range: the end of it
        { Id::xLow, 10.0f, 60.0f },          { Id::output, -3.0f, -3.0f },  { Id::mix, 42.5f, 42.5f },
        { Id::bassMono, 0.7f, 1.0f },        { Id::bassMono, 0.3f, 0.0f }, // a switch is on or off
        { Id::stereoize, notANumber, 0.0f },                               // not a number: left as it was
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (wid::parameters::describe (c.id).id) + " <- " + std::to_string (c.port));
        HostedInstance host;
        host.control (c.id) = c.port;
        host.run();
        EXPECT_NEAR (host.parameter (c.id), c.expected, 1e-3f);
        EXPECT_EQ (host.latency, 0.0f);
    }
}

// A host that names no usable sample rate gets no instance (the entry point returns null).
TEST (Lv2Wrapper, RefusesASampleRateItCannotRunAt)
{
    lv2test::UridMap urids;
    const LV2_Feature map { LV2_URID__map, &urids.feature };
    const LV2_Feature* features[] { &map, nullptr };
    for (const double rate : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN() })
        EXPECT_THROW (lv2::Instance (rate, features), std::invalid_argument) << rate;
}

// Hosts run plug-ins without windows, on machines with no X server or with one
// that may go away (Xlib ends a process whose display is lost): without a
// window the plug-in keeps away from X.
TEST (Lv2Wrapper, WithoutAWindowItHoldsNoDisplay)
{
    HostedInstance host;
    host.run();
    HostedInstance::flushMessageThread();
    EXPECT_FALSE (frameworkHoldsADisplay());
}

// The editor sets parameters directly and tells the host; until the host moves
// its control, run() must not put the old value back.
TEST (Lv2Wrapper, EditorChangesStandUntilTheHostMovesItsControl)
{
    HostedInstance host;
    host.run();
    auto& width = parameters::parameter (host.instance.processor().apvts, Id::width);
    width.setValueNotifyingHost (width.convertTo0to1 (50.0f));
    host.run();
    EXPECT_NEAR (host.parameter (Id::width), 50.0f, 1e-3f);

    host.control (Id::width) = 120.0f;
    host.run();
    EXPECT_NEAR (host.parameter (Id::width), 120.0f, 1e-3f);
}

// A preset chosen through the host names its program; the editor shows it, and
// it travels in the saved state to a fresh instance.
TEST (Lv2Wrapper, HostPresetShowsAndTravelsInTheState)
{
    HostedInstance host;
    const int bass = lv2test::programNamed (host.instance.processor(), "Bass: Mono Low End");
    ASSERT_GE (bass, 0);

    StateStore preset;
    putProgram (host, preset, bass);
    EXPECT_EQ (host.instance.restore (StateStore::retrieve, &preset), LV2_STATE_SUCCESS);
    HostedInstance::flushMessageThread();
    EXPECT_EQ (host.instance.processor().bank.current(), bass);
    EXPECT_FALSE (host.instance.processor().bank.isEdited());
    EXPECT_EQ (host.parameter (Id::bassMono), 1.0f);

    StateStore saved;
    ASSERT_EQ (host.instance.save (StateStore::store, &saved), LV2_STATE_SUCCESS);
    HostedInstance fresh;
    EXPECT_EQ (fresh.instance.restore (StateStore::retrieve, &saved), LV2_STATE_SUCCESS);
    EXPECT_EQ (fresh.instance.processor().bank.current(), bass);
    for (std::size_t i = 0; i < wid::parameters::count; ++i)
        EXPECT_NEAR (fresh.parameter (wid::parameters::idAt (i)), host.parameter (wid::parameters::idAt (i)), 1e-3f)
            << wid::parameters::table[i].id;
}

// A state restored after a preset was chosen wins, whichever thread gets there first.
TEST (Lv2Wrapper, RestoreSupersedesAWaitingProgramChange)
{
    StateStore defaults;
    {
        HostedInstance fresh;
        ASSERT_EQ (fresh.instance.save (StateStore::store, &defaults), LV2_STATE_SUCCESS);
    }
    HostedInstance host;
    StateStore preset;
    putProgram (host, preset, lv2test::programNamed (host.instance.processor(), "Bass: Mono Low End"));
    // The URIDs of a different map name the same keys here: store them again under this one.
    StateStore restored;
    {
        HostedInstance other;
        ASSERT_EQ (other.instance.save (StateStore::store, &restored), LV2_STATE_SUCCESS);
        const auto text = restored.values.begin()->second.bytes;
        putStateText (host, restored, std::string (text.data()));
    }

    EXPECT_EQ (host.instance.restore (StateStore::retrieve, &preset), LV2_STATE_SUCCESS);
    EXPECT_EQ (host.instance.restore (StateStore::retrieve, &restored), LV2_STATE_SUCCESS);
    HostedInstance::flushMessageThread();
    EXPECT_EQ (host.instance.processor().bank.current(), -1);
    EXPECT_EQ (host.parameter (Id::bassMono), 0.0f);
}

// Saved states come from files anyone can edit: a bad one is refused and
// changes nothing.
TEST (Lv2Wrapper, MalformedStateChangesNothing)
{
    struct Case
    {
        const char* what;
        std::function<void (HostedInstance&, StateStore&)> make;
        LV2_State_Status expected;
    };
    const Case cases[] = {
        { "nothing stored", [] (HostedInstance&, StateStore&) {}, LV2_STATE_ERR_NO_PROPERTY },
        { "state as a number", [] (HostedInstance& h, StateStore& s) { putStateText (h, s, "12", LV2_ATOM__Int); },
          LV2_STATE_ERR_BAD_TYPE },
        { "state not encoded", [] (HostedInstance& h, StateStore& s) { putStateText (h, s, "<xml>not encoded</xml>"); },
          LV2_STATE_ERR_UNKNOWN },
        { "state of foreign bytes",
          [] (HostedInstance& h,
              StateStore&
                  s) { putStateText (h, s, juce::MemoryBlock ("VC2!garbage", 11).toBase64Encoding().toStdString()); },
          LV2_STATE_SUCCESS },
        { "program of eight bytes", [] (HostedInstance& h, StateStore& s) { putProgram (h, s, 3, 8); },
          LV2_STATE_ERR_BAD_TYPE },
        { "program out of range", [] (HostedInstance& h, StateStore& s) { putProgram (h, s, 99); },
          LV2_STATE_ERR_UNKNOWN },
        { "negative program", [] (HostedInstance& h, StateStore& s) { putProgram (h, s, -2); }, LV2_STATE_ERR_UNKNOWN },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        HostedInstance host;
        host.control (Id::width) = 150.0f;
        host.run();
        StateStore store;
        c.make (host, store);
        EXPECT_EQ (host.instance.restore (StateStore::retrieve, &store), c.expected);
        HostedInstance::flushMessageThread();
        EXPECT_NEAR (host.parameter (Id::width), 150.0f, 1e-3f);
        EXPECT_EQ (host.instance.processor().bank.current(), -1);
    }
}

// Hosts may hand the same buffer for input and output, even crossed: the sound
// must be what separate buffers give.
TEST (Lv2Wrapper, SharedAndCrossedBuffersSoundLikeSeparateOnes)
{
    enum class Wiring
    {
        separate,
        inPlace,
        crossed
    };
    const auto render = [] (Wiring wiring) {
        HostedInstance host;
        host.control (Id::width) = 150.0f;
        host.control (Id::stereoize) = 30.0f;
        std::array<std::vector<float>, 2> buffers { std::vector<float> (HostedInstance::block),
                                                    std::vector<float> (HostedInstance::block) };
        if (wiring != Wiring::separate)
        {
            host.instance.connect (lv2::audioInLeft, buffers[0].data());
            host.instance.connect (lv2::audioInRight, buffers[1].data());
            const bool crossed = wiring == Wiring::crossed;
            host.instance.connect (lv2::audioOutLeft, buffers[crossed ? 1 : 0].data());
            host.instance.connect (lv2::audioOutRight, buffers[crossed ? 0 : 1].data());
        }
        std::mt19937 random (7);
        std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
        std::vector<float> result;
        for (int block = 0; block < 20; ++block)
        {
            auto& in = wiring == Wiring::separate ? host.in : buffers;
            for (auto& channel : in)
                for (auto& sample : channel)
                    sample = uniform (random);
            host.run();
            const bool crossed = wiring == Wiring::crossed;
            const auto& left = wiring == Wiring::separate ? host.out[0] : buffers[crossed ? 1 : 0];
            const auto& right = wiring == Wiring::separate ? host.out[1] : buffers[crossed ? 0 : 1];
            result.insert (result.end(), left.begin(), left.end());
            result.insert (result.end(), right.begin(), right.end());
        }
        return result;
    };

    const auto expected = render (Wiring::separate);
    EXPECT_EQ (render (Wiring::inPlace), expected);
    EXPECT_EQ (render (Wiring::crossed), expected);
}
