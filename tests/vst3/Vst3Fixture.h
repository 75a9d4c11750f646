#pragma once

// What the VST3 tests share: stereo buffers, a test signal, the values a host
// moves the parameters through, and an audio thread of the host's own.
#include "Vst3Host.h"
#include "core/ParameterTable.h"

#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace vst3host
{
// The panel's size at 100 % zoom (the tests start with no saved zoom).
inline constexpr int panelWidth = 1252, panelHeight = 600;

struct Stereo
{
    explicit Stereo (int samples) : left ((std::size_t) samples), right ((std::size_t) samples) {}
    std::vector<float> left, right;
    float* channels[2] { left.data(), right.data() };
    int size() const noexcept { return (int) left.size(); }
};

// Two unrelated tones: wide, so the width controls have something to change.
inline void fillSignal (Stereo& in, long start, double sampleRate = 48000.0)
{
    for (int i = 0; i < in.size(); ++i)
    {
        const double t = (double) (start + i) / sampleRate;
        in.left[(std::size_t) i] = (float) (0.4 * std::sin (2.0 * M_PI * 220.0 * t));
        in.right[(std::size_t) i] = (float) (0.3 * std::sin (2.0 * M_PI * 331.0 * t + 0.5));
    }
}

// The plug-in's own parameters, by the titles its table gives them.
inline std::vector<ParamID> tableIds (const Plugin& plugin)
{
    std::vector<ParamID> ids;
    for (const auto& row : wid::parameters::table)
        ids.push_back (plugin.idOf (row.name));
    return ids;
}

// A value for every block that differs from the block before: switches flip,
// the rest walk through the range.
inline ParamValue movingValue (std::size_t parameter, int block)
{
    if (wid::parameters::table[parameter].isSwitch())
        return (double) ((block + (int) parameter) % 2);
    return std::fmod (0.05 + 0.173 * block + 0.031 * (double) parameter, 1.0);
}

// The host's audio thread, running blocks on its own until stopped, as a DAW's
// does while its main thread is busy with windows.
class AudioThread
{
public:
    using BeforeBlock = std::function<void (ParameterChanges&, int block)>;

    AudioThread (Plugin& p, int blockSize, BeforeBlock before = {})
        : plugin (p), in (blockSize), out (blockSize), beforeBlock (std::move (before))
    {
        thread = std::thread ([this] { run(); });
    }
    ~AudioThread() { stop(); }

    void stop()
    {
        running.store (false);
        if (thread.joinable())
            thread.join();
    }
    int blocks() const noexcept { return done.load(); }
    bool allFinite() const noexcept { return finite.load(); }

private:
    void run()
    {
        for (int block = 0; running.load(); ++block)
        {
            changes.clear();
            if (beforeBlock)
                beforeBlock (changes, block);
            fillSignal (in, (long) block * in.size());
            plugin.process (in.channels, out.channels, in.size(), &changes);
            for (int i = 0; i < out.size(); ++i)
                if (! std::isfinite (out.left[(std::size_t) i]) || ! std::isfinite (out.right[(std::size_t) i]))
                    finite.store (false);
            done.store (block + 1);
            std::this_thread::yield();
        }
    }

    Plugin& plugin;
    Stereo in, out;
    ParameterChanges changes;
    BeforeBlock beforeBlock;
    std::atomic<bool> running { true }, finite { true };
    std::atomic<int> done { 0 };
    std::thread thread;
};
} // namespace vst3host
