#pragma once

// The whole signal chain of one instance, in order: input cleaning, parameter
// ramps, the imager, mix, gain match, compare and output trim, with the
// readings it leaves behind. Standard C++ only; the plug-in, the LV2 and the
// command line all render through it.
#include "core/Imager.h"
#include "core/Ramp.h"
#include "core/Settings.h"

#include <array>
#include <atomic>
#include <vector>

namespace wid
{
class Engine
{
public:
    // Width and stereoize move in steps of this many samples.
    static constexpr int chunkSize = Imager::span;

    // What the last block left for a display to show.
    struct Readings
    {
        float correlation = 1.0f;  // of the processed signal, -1 to 1; 1 for silence
        float widthPercent = 0.0f; // 100 x side / mid of the processed signal
        std::array<float, 3> bandSideDb { -120.0f, -120.0f, -120.0f }; // input side per band
        float inputLevelDb = -100.0f;                                  // block peaks
        float outputLevelDb = -100.0f;
        float gainMatchDb = 0.0f; // 0 while gain match is off
    };

    Engine();

    // Not on the audio thread: sizes the work buffers. The first block after
    // it starts at that block's settings, not a glide from these: a host sets
    // its values between activating and the first block.
    void prepare (double sampleRate, int maximumBlockSize, const Settings& settings);

    // Where the scope's samples go (every 4th processed mid/side pair); an
    // engine without a tap of its own feeds a ring nobody reads.
    void setScopeTap (const ScopeTap& tap) noexcept { scope = tap; }

    // One block. A null left input is silence; a null right input repeats the
    // left (mono in). A null right output takes the average of the two (mono
    // out); a null left output takes nothing. Outputs may be the inputs.
    // A block longer than prepared for is processed in prepared-size pieces,
    // as if the host had sent them one by one; an engine never prepared
    // outputs silence.
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples,
                  const Settings& settings) noexcept;

    const Readings& readings() const noexcept { return last; }
    const Imager& imager() const noexcept { return core; }

private:
    void processPiece (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n,
                       const Settings& settings) noexcept;
    void jumpRampsTo (const Settings& settings) noexcept;
    float cleanInput (const float* inLeft, const float* inRight, int n) noexcept;
    void processChunks (int n, const Settings& settings) noexcept;
    void updateMeters() noexcept;
    void applyMix (int n, const Settings& settings) noexcept;
    void trackGainMatch (int n, const Settings& settings) noexcept;
    void applyFinalStage (int n, const Settings& settings) noexcept;
    float writeOutput (float* outLeft, float* outRight, int n) noexcept;

    Imager core;
    Readings last;

    std::array<std::atomic<float>, ScopeTap::ringSize> unreadMid {}, unreadSide {};
    std::atomic<int> unreadWrite { 0 };
    ScopeTap scope;

    std::vector<float> dryLeft, dryRight, wetLeft, wetRight;

    LinearRamp mixRamp, outputRamp, compareRamp, widthRamp, lowRamp, midRamp, highRamp, stereoizeRamp;
    GainRamp matchRamp;

    double matchDryPower = 0.0;
    double matchWetPower = 0.0;
    double matchCoef = 0.0;
    double matchDecay = 1.0; // matchCoef to the power of matchDecayLength
    int matchDecayLength = -1;
    bool startAtNextSettings = false;
    double meterCoef = 0.0; // the meters' one-pole coefficient
};
} // namespace wid
