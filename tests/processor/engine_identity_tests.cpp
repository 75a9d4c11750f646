// The engine renders exactly what the processor renders: the same samples, bit
// for bit, through automation, odd block sizes, non-finite input and every bus
// layout, and the same readings. The hashes were taken from the processor's own
// block algorithm, before the engine took the chain over (the first version of
// this test compared the two side by side), so any change to the sound shows.
// The 4096-sample block is longer than prepared and goes through in prepared-size
// pieces, as eight shorter blocks from the host would; the cases with gain match, which
// settles once a block, were taken again when that began.
#include "ProcessorFixture.h"
#include "ProcessorSetup.h"
#include "core/Engine.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using parameters::Id;

struct Move
{
    // Counted from 0. Moves for block 0 are made before prepare, so they are the values the run
    // starts from.
    int block; // applied before this block
    Id id;
    float value;
};

enum class Layout
{
    stereo,
    monoToStereo,
    mono
};

struct Case
{
    const char* name;
    Layout layout;
    std::vector<Move> moves;
    // Left channel first, then right; a mono case hashes the left alone.
    std::uint64_t hash; // of the render, every bit of every sample
};

// Used in turn, over and over: one round is 5292 samples, so 120 blocks make 15 rounds and 79380
// samples. Block 3 is the first 4096-sample one.
const std::vector<int> blockSizes { 512, 1, 33, 4096, 100, 7, 32, 511 };
constexpr int numBlocks = 120;
constexpr int preparedBlock = 512;

std::vector<Case> cases()
{
    const std::vector<Move> everythingOn { { 0, Id::stereoize, 50 }, { 0, Id::bassMono, 1 },   { 0, Id::gainMatch, 1 },
                                           { 0, Id::mix, 50 },       { 0, Id::width, 130 },    { 0, Id::lowWidth, 60 },
                                           { 0, Id::midWidth, 120 }, { 0, Id::highWidth, 150 } };
    // Compare and mono overlap from block 50 to 54, so mono comes on under compare and compare
    // goes off under mono. The last move comes before block 100, which leaves 20 blocks to settle
    // in.
    const std::vector<Move> automation {
        { 3, Id::width, 0 },       { 9, Id::width, 200 },    { 12, Id::stereoize, 40 }, { 15, Id::bassMono, 1 },
        { 18, Id::bassHz, 250 },   { 21, Id::xLow, 600 },    { 24, Id::xHigh, 2000 },   { 27, Id::mix, 30 },
        { 30, Id::gainMatch, 1 },  { 40, Id::output, -12 },  { 45, Id::compare, 1 },    { 50, Id::mono, 1 },
        { 55, Id::compare, 0 },    { 60, Id::mono, 0 },      { 62, Id::lowWidth, 0 },   { 64, Id::midWidth, 180 },
        { 66, Id::highWidth, 20 }, { 70, Id::stereoize, 0 }, { 75, Id::gainMatch, 0 },  { 80, Id::mix, 100 },
        { 85, Id::output, 24 },    { 90, Id::bassMono, 0 },  { 95, Id::width, 100 },    { 100, Id::output, 0 },
    };
    return { { "defaults", Layout::stereo, {}, 0x70ec287e9e4ddaf5 },
             { "everything on", Layout::stereo, everythingOn, 0x51a90224555b60af },
             { "automation", Layout::stereo, automation, 0xe32a717419570a45 },
             { "automation, mono in", Layout::monoToStereo, automation, 0x60faeff5c6603b94 },
             { "automation, mono", Layout::mono, automation, 0xda8c3d3539d59242 } };
}

juce::AudioBuffer<float> input (int samples)
{
    auto buffer = fixture::noise (2, samples, 23);
    // Non-finite samples here and there, and a silent stretch.
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    // Channel and value step at different rates, so every pairing comes up: sample 0 is NaN on the
    // left, 4999 +infinity on the right, 9998 -infinity on the left, 14997 NaN on the right.
    for (int i = 0; i < samples; i += 4999)
        buffer.setSample ((i / 4999) % 2, i, bad[(i / 4999) % 3]);
    // Comes after the loop above, so the stretch is truly silent: with 79380 samples it covers
    // 26460 to 31259 and wipes the NaN written at 29994.
    buffer.clear (samples / 3, 4800);
    return buffer;
}

struct Render
{
    std::vector<float> left, right;
    std::vector<wid::Engine::Readings> readings; // after each block
    std::vector<float> scope;                    // the rings at the end, mid then side
    int scopeWrite = 0;
};

// Reads the ring elements with load() into plain floats that vectors can compare. They are copied
// in storage order, not from the oldest sample, so the write position is kept beside them.
template <typename Rings>
void keepScope (Render& render, const Rings& mid, const Rings& side, int write)
{
    for (const auto* ring : { &mid, &side })
        for (const auto& v : *ring)
            render.scope.push_back (v.load());
    render.scopeWrite = write;
}

// The exact length the render loops consume, so start + n ends at the end of the source and never
// runs past it.
int totalSamples()
{
    int total = 0;
    for (int b = 0; b < numBlocks; ++b)
        total += blockSizes[(size_t) b % blockSizes.size()];
    return total;
}

// With one output channel the second is no part of the render, so right stays empty.
void append (Render& render, const juce::AudioBuffer<float>& block, int outChannels)
{
    const int n = block.getNumSamples();
    render.left.insert (render.left.end(), block.getReadPointer (0), block.getReadPointer (0) + n);
    if (outChannels > 1)
        render.right.insert (render.right.end(), block.getReadPointer (1), block.getReadPointer (1) + n);
}

// Plays the source through a whole processor: layout first, then the block 0 moves, then
// prepareToPlay, then the blocks. throughEngine keeps the same order of moves, prepare and blocks,
// or the two could not be compared.
Render throughProcessor (const Case& c, const juce::AudioBuffer<float>& source)
{
    WidthProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (c.layout == Layout::stereo ? juce::AudioChannelSet::stereo()
                                                      : juce::AudioChannelSet::mono());
    layout.outputBuses.add (c.layout == Layout::mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    processor.setBusesLayout (layout);
    const int outChannels = c.layout == Layout::mono ? 1 : 2;

    Render render;
    juce::MidiBuffer midi;
    int start = 0;
    for (int b = 0; b < numBlocks; ++b)
    {
        for (const auto& move : c.moves)
            if (move.block == b)
                setup::setParameter (processor, move.id, move.value);
        if (b == 0)
            processor.prepareToPlay (fixture::sampleRate, preparedBlock);

        const int n = blockSizes[(size_t) b % blockSizes.size()];
        // Two channels in every layout, filled from both source channels, so whatever stands in
        // the second before the call is alike in both renders.
        juce::AudioBuffer<float> block (2, n);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, source, ch, start, n);
        processor.processBlock (block, midi);
        append (render, block, outChannels);

        const auto& r = processor.readings();
        // Filled by position, and the neighbours are all floats: swapping two lines here would
        // compile and compare the wrong readings.
        render.readings.push_back ({ r.correlation.load(),
                                     r.widthPercent.load(),
                                     { r.bandSideDb[0].load(), r.bandSideDb[1].load(), r.bandSideDb[2].load() },
                                     r.inputLevelDb.load(),
                                     r.outputLevelDb.load(),
                                     r.gainMatchDb.load() });
        start += n;
    }
    const auto& r = processor.readings();
    keepScope (render, r.scopeMid, r.scopeSide, r.scopeWrite.load());
    return render;
}

// Drives the engine directly, with the settings handed over on each call. The WidthProcessor in
// here renders nothing and only converts moves.
Render throughEngine (const Case& c, const juce::AudioBuffer<float>& source)
{
    // The values a host's move leaves in the parameter, snapped to its step.
    WidthProcessor values;
    wid::Engine engine;
    // Only moved parameters are written, so the rest must start at the same defaults as the
    // processor's; the case with no moves rests on that wholly.
    wid::Settings settings;
    Readings rings;
    // The engine writes the scope through these pointers, so rings has to stay alive and in place
    // until the last block is done.
    engine.setScopeTap ({ rings.scopeMid.data(), rings.scopeSide.data(), &rings.scopeWrite });

    Render render;
    int start = 0;
    for (int b = 0; b < numBlocks; ++b)
    {
        for (const auto& move : c.moves)
            if (move.block == b)
            {
                setup::setParameter (values, move.id, move.value);
                settings[move.id] = parameters::rawValue (values.apvts, move.id).load();
            }
        if (b == 0)
            engine.prepare (fixture::sampleRate, preparedBlock, settings);

        const int n = blockSizes[(size_t) b % blockSizes.size()];
        juce::AudioBuffer<float> block (2, n);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, source, ch, start, n);
        float* left = block.getWritePointer (0);
        float* right = block.getWritePointer (1);
        // Renders in place. A null right input means mono in, a null right output mono out: mono
        // to stereo passes left, null, left, right.
        engine.process (left, c.layout == Layout::stereo ? right : nullptr, left,
                        c.layout == Layout::mono ? nullptr : right, n, settings);
        append (render, block, c.layout == Layout::mono ? 1 : 2);
        render.readings.push_back (engine.readings());
        start += n;
    }
    keepScope (render, rings.scopeMid, rings.scopeSide, rings.scopeWrite.load());
    return render;
}

std::uint64_t hashOf (const std::vector<float>& left, const std::vector<float>& right)
{
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a over the bits
    for (const auto* channel : { &left, &right })
        for (float v : *channel)
        {
            std::uint32_t bits;
            std::memcpy (&bits, &v, sizeof bits);
            // Shifts take the lowest byte first whatever the machine's byte order, so the stored
            // hashes do not depend on it.
            for (int byte = 0; byte < 4; ++byte)
            {
                hash ^= (bits >> (8 * byte)) & 0xffu;
                hash *= 1099511628211ull;
            }
        }
    return hash;
}

// With == a NaN would differ from itself and -0 would equal +0.
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }
} // namespace

// Renders each case both ways and compares samples, scope and readings, then checks the hash of
// the processor's render. If only the hash fails, both paths changed together.
TEST (EngineIdentity, RendersBitForBitWhatTheProcessorRenders)
{
    const auto source = input (totalSamples());
    for (const auto& c : cases())
    {
        const auto expected = throughProcessor (c, source);
        const auto actual = throughEngine (c, source);

        ASSERT_EQ (actual.left.size(), expected.left.size()) << c.name;
        ASSERT_EQ (actual.right.size(), expected.right.size()) << c.name;
        // Counted, so a mismatch gives one message per case and not up to 158760.
        size_t differing = 0;
        for (size_t i = 0; i < expected.left.size(); ++i)
            differing += sameBits (actual.left[i], expected.left[i]) ? 0u : 1u;
        for (size_t i = 0; i < expected.right.size(); ++i)
            differing += sameBits (actual.right[i], expected.right[i]) ? 0u : 1u;
        EXPECT_EQ (differing, 0u) << c.name;
        // Compared by value, unlike the samples: a NaN in a ring would fail even if both sides
        // held it.
        EXPECT_EQ (actual.scope, expected.scope) << c.name;
        EXPECT_EQ (actual.scopeWrite, expected.scopeWrite) << c.name;

        for (size_t b = 0; b < expected.readings.size(); ++b)
        {
            const auto& e = expected.readings[b];
            const auto& a = actual.readings[b];
            const bool same =
                sameBits (a.correlation, e.correlation) && sameBits (a.widthPercent, e.widthPercent)
                && sameBits (a.bandSideDb[0], e.bandSideDb[0]) && sameBits (a.bandSideDb[1], e.bandSideDb[1])
                && sameBits (a.bandSideDb[2], e.bandSideDb[2]) && sameBits (a.inputLevelDb, e.inputLevelDb)
                && sameBits (a.outputLevelDb, e.outputLevelDb) && sameBits (a.gainMatchDb, e.gainMatchDb);
            EXPECT_TRUE (same) << c.name << ", readings after block " << b;
            // Stops at the first differing block, the one that shows where the paths part.
            if (! same)
                break;
        }
        EXPECT_EQ (hashOf (expected.left, expected.right), c.hash) << c.name;
    }
}
