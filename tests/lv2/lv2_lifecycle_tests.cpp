// The LV2's whole life, over and over, from two host threads as LV2 allows: the
// host's main thread instantiates, activates, saves, restores, opens and closes
// the window, deactivates and cleans up, while its audio thread runs the
// plug-in. Our message thread runs timers and async updates throughout; none of
// it may race what the host threads create and destroy (ThreadSanitizer runs
// this too).
#include "Lv2Fixture.h"
#include "ParentWindow.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using lv2test::StateStore;

namespace
{
constexpr int cycles = 200;
constexpr uint32_t block = 64;

struct Ports
{
    std::array<std::vector<float>, 4> audio;
    std::array<float, wid::parameters::count> controls {};
    float latency = 0.0f;

    void connect (const LV2_Descriptor& plugin, LV2_Handle instance)
    {
        for (uint32_t port = 0; port < 4; ++port)
        {
            audio[port].assign (block, 0.1f * (float) port);
            plugin.connect_port (instance, port, audio[port].data());
        }
        for (std::size_t i = 0; i < controls.size(); ++i)
        {
            controls[i] = wid::parameters::table[i].defaultValue;
            plugin.connect_port (instance, lv2::portOf (wid::parameters::idAt (i)), &controls[i]);
        }
        plugin.connect_port (instance, lv2::latencyPort, &latency);
    }
};
} // namespace

TEST (Lv2Lifecycle, TwoHostThreadsNeverRaceTheMessageLoop)
{
    ParentWindow parent (1300, 700); // without a display the cycles run without the window
    const LV2_Descriptor& plugin = *lv2_descriptor (0);
    const LV2UI_Descriptor& ui = *lv2ui_descriptor (0);
    const auto* state = static_cast<const LV2_State_Interface*> (plugin.extension_data (LV2_STATE__interface));
    const auto* idle = static_cast<const LV2UI_Idle_Interface*> (ui.extension_data (LV2_UI__idleInterface));
    ASSERT_NE (state, nullptr);
    ASSERT_NE (idle, nullptr);

    lv2test::UridMap urids;
    const LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
    const LV2_Feature* features[] { &mapFeature, nullptr };
    const auto programKey = urids.map (lv2::programKey);
    const auto atomInt = urids.map (LV2_ATOM__Int);

    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        LV2_Handle instance = plugin.instantiate (&plugin, 48000.0, "", features);
        ASSERT_NE (instance, nullptr);
        Ports ports;
        ports.connect (plugin, instance);
        plugin.activate (instance);

        std::atomic<bool> running { true };
        std::thread audio ([&] {
            for (int n = 0; running.load(); ++n)
            {
                ports.controls[(std::size_t) (n % (int) wid::parameters::count)] = (float) (n % 97);
                plugin.run (instance, block);
            }
        });

        StateStore saved;
        EXPECT_EQ (state->save (instance, StateStore::store, &saved, 0, features), LV2_STATE_SUCCESS);
        if (parent.isOpen() && cycle % 2 == 0)
        {
            const LV2_Feature parentFeature { LV2_UI__parent, parent.handle() };
            const LV2_Feature instanceFeature { LV2_INSTANCE_ACCESS_URI, instance };
            const LV2_Feature* uiFeatures[] { &mapFeature, &parentFeature, &instanceFeature, nullptr };
            LV2UI_Widget widget = nullptr;
            LV2UI_Handle window = ui.instantiate (
                &ui, lv2::uiUri, "", [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}, nullptr,
                &widget, uiFeatures);
            ASSERT_NE (window, nullptr);
            for (int i = 0; i < 3; ++i)
                idle->idle (window);
            ui.cleanup (window);
        }
        running.store (false);
        audio.join();

        EXPECT_EQ (state->restore (instance, StateStore::retrieve, &saved, 0, features), LV2_STATE_SUCCESS);
        // A program change goes to the message thread, and may still be on its way at cleanup.
        StateStore program;
        const int32_t index = cycle % 17;
        program.values[programKey] = { atomInt, std::vector<char> ((const char*) &index, (const char*) &index + 4) };
        EXPECT_EQ (state->restore (instance, StateStore::retrieve, &program, 0, features), LV2_STATE_SUCCESS);
        plugin.deactivate (instance);
        plugin.cleanup (instance);
    }
}

// A host may end its last instance on one thread and make the next on another:
// here one thread makes and runs each instance and hands it to a second thread
// that ends it. The two threads tell each other when to go on with relaxed
// atomics, which order nothing, so only the plug-in's own locking can keep the
// framework's shutdown (the last instance gone) and start-up (a new first one)
// apart; ThreadSanitizer reports it if nothing does.
TEST (Lv2Lifecycle, OneThreadEndsInstancesWhileAnotherMakesThem)
{
    const LV2_Descriptor& plugin = *lv2_descriptor (0);
    std::atomic<LV2_Handle> handedOver { nullptr };
    std::atomic<int> ended { 0 };
    std::atomic<bool> done { false };
    std::atomic<int> failures { 0 };

    std::thread ender ([&] {
        for (;;)
        {
            const bool last = done.load();
            if (LV2_Handle instance = handedOver.exchange (nullptr))
            {
                plugin.cleanup (instance);
                ended.fetch_add (1, std::memory_order_relaxed);
            }
            else if (last)
                return;
            else
                std::this_thread::yield();
        }
    });

    lv2test::UridMap urids;
    const LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
    const LV2_Feature* features[] { &mapFeature, nullptr };
    for (int cycle = 0; cycle < cycles / 4; ++cycle)
    {
        LV2_Handle instance = plugin.instantiate (&plugin, 48000.0, "", features);
        if (instance == nullptr)
        {
            failures.fetch_add (1);
            break;
        }
        Ports ports;
        ports.connect (plugin, instance);
        plugin.activate (instance);
        plugin.run (instance, block);
        plugin.deactivate (instance);
        for (const auto port : { lv2::audioOutLeft, lv2::audioOutRight })
            for (float sample : ports.audio[port])
                if (! std::isfinite (sample))
                    failures.fetch_add (1);
        handedOver.store (instance);
        while (ended.load (std::memory_order_relaxed) <= cycle)
            std::this_thread::yield();
    }
    done.store (true);
    ender.join();
    EXPECT_EQ (failures.load(), 0);
}
