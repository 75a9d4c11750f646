/*
 * Checks how the processor saves its parameters and preset index to a binary block and what it
 * accepts when restoring one. The helpers build blocks by hand, as a header, XML text and a
 * closing zero byte, so that a test can spoil one part at a time. Rejected blocks go to a
 * processor that was moved off its defaults first, since a restore that wrongly fell back to
 * defaults would otherwise go unnoticed. Accepted blocks replace the state tree whole, while
 * parameters that the XML leaves out keep their values.
 */
#include "ProcessorFixture.h"

#include <cstring>

namespace
{
// The framework writes each default back from its normalised form, so the two
// skewed ranges store their defaults with float rounding.
const char* const sortedDefaults[][2] = {
    { "bass_hz", "119.9999923706055" },  { "bass_mono", "0.0" },  { "compare", "0.0" }, { "gain_match", "0.0" },
    { "high_width", "100.0" }, { "low_width", "100.0" }, { "mid_width", "100.0" }, { "mix", "100.0" },
    { "mono", "0.0" },       { "output", "0.0" },     { "stereoize", "0.0" }, { "width", "100.0" },
    { "x_high", "3999.999755859375" },  { "x_low", "200.0" },
};

// Returns the bytes a host would store, so tests can compare whole states or feed them to another
// instance.
juce::MemoryBlock save (WidthProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Wraps XML text in the framework's binary header; storedLength < 0 means "the real length".
juce::MemoryBlock blob (const std::string& xml, juce::int64 storedLength = -1, juce::uint32 magic = 0x21324356)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    // Stream integers are little-endian, so the default magic comes out as the bytes "VC2!" that
    // the exact-block test looks for. With the length, the text and the final zero, a block is the
    // text size plus 9 bytes.
    out.writeInt ((int) magic);
    out.writeInt ((int) (storedLength < 0 ? (juce::int64) xml.size() : storedLength));
    out.write (xml.data(), xml.size());
    out.writeByte (0);
    // The stream may grow the block beyond what was written; flushing trims it to the real size
    // before it is returned.
    out.flush();
    return block;
}

std::string paramXml (const char* id, const char* value)
{
    // Nothing is escaped, so the value goes into the XML exactly as given.
    return std::string ("<PARAM id=\"") + id + "\" value=\"" + value + "\"/>";
}

// A processor away from its defaults, with a preset index, to show what a rejected blob must keep.
std::unique_ptr<WidthProcessor> edited()
{
    // The processor is never prepared: saving and restoring must work before prepareToPlay.
    auto p = std::make_unique<WidthProcessor>();
    fixture::setParam (*p, "width", 140.0f);
    fixture::setParam (*p, "mix", 50.0f);
    fixture::setParam (*p, "bass_mono", 1.0f);
    p->apvts.state.setProperty ("preset", 3, nullptr);
    return p;
}

void expectEditedState (WidthProcessor& p)
{
    EXPECT_FLOAT_EQ (fixture::getParam (p, "width"), 140.0f);
    EXPECT_FLOAT_EQ (fixture::getParam (p, "mix"), 50.0f);
    EXPECT_FLOAT_EQ (fixture::getParam (p, "bass_mono"), 1.0f);
    // The fallback of -1 makes a lost property fail the check rather than read as some valid
    // index.
    EXPECT_EQ ((int) p.apvts.state.getProperty ("preset", -1), 3);
}
} // namespace

TEST (State, FreshInstanceSavesTheExactBlock)
{
    WidthProcessor processor;
    const auto block = save (processor);

    std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ZOVRAWidthState>";
    // The table must stay sorted by id and hold the values as the framework prints them, because
    // the result is compared byte by byte.
    for (const auto& [id, value] : sortedDefaults)
        expected += paramXml (id, value);
    expected += "</ZOVRAWidthState>";

    // An assertion, since the checks below index by the expected size. The message prints the
    // saved text alone: it skips the 8 header bytes and drops the final zero, 9 bytes in all.
    ASSERT_EQ (block.getSize(), expected.size() + 9) << std::string ((const char*) block.getData() + 8, block.getSize() - 9);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) expected.size());
    EXPECT_EQ (std::string ((const char*) bytes + 8, expected.size()), expected);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);
}

TEST (State, RoundTripCarriesEveryValueAndThePresetIndex)
{
    WidthProcessor a;
    // Covers all fourteen parameters, each away from its default, so one that is not saved or not
    // restored shows up in the second instance, which starts from defaults.
    const std::pair<const char*, float> values[] = {
        { "width", 37.5f },   { "low_width", 0.0f }, { "mid_width", 200.0f }, { "high_width", 123.4f },
        { "x_low", 77.0f },   { "x_high", 9870.0f }, { "stereoize", 12.3f },  { "bass_mono", 1.0f },
        { "bass_hz", 41.0f }, { "mono", 1.0f },      { "mix", 0.1f },         { "output", -23.9f },
        { "gain_match", 1.0f }, { "compare", 1.0f },
    };
    for (const auto& [id, v] : values)
        fixture::setParam (a, id, v);
    a.apvts.state.setProperty ("preset", 5, nullptr);

    const auto block = save (a);
    WidthProcessor b;
    b.setStateInformation (block.getData(), (int) block.getSize());
    for (const auto& [id, v] : values)
        EXPECT_NEAR (fixture::getParam (b, id), v, 1e-4f) << id;
    EXPECT_EQ ((int) b.apvts.state.getProperty ("preset", -1), 5);

    // Saving a fresh instance writes no preset property at all.
    WidthProcessor fresh, other;
    const auto freshBlock = save (fresh);
    other.setStateInformation (freshBlock.getData(), (int) freshBlock.getSize());
    EXPECT_FALSE (other.apvts.state.hasProperty ("preset"));
}

TEST (State, MalformedBlocksAreIgnored)
{
    // A restore that wrongly went through would set width to 10, which cannot be mistaken for the
    // 140 that edited() sets.
    std::string valid = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ZOVRAWidthState>" + paramXml ("width", "10.0") + "</ZOVRAWidthState>";
    const auto good = blob (valid);

    struct Case
    {
        const char* what;
        juce::MemoryBlock data;
    };
    std::vector<Case> cases;
    cases.push_back ({ "empty", {} });
    // Just the magic and the length, with no text behind them.
    cases.push_back ({ "eight bytes", juce::MemoryBlock (good.getData(), 8) });
    cases.push_back ({ "wrong magic", blob (valid, -1, 0x21324357) });
    cases.push_back ({ "stored length 0 with XML following", blob (valid, 0) });
    // Passed as a positive 64-bit number to get past the helper's "real length" default; the cast
    // to int then stores it as -1.
    cases.push_back ({ "negative stored length", blob (valid, 0xffffffffLL) });
    cases.push_back ({ "unparsable XML", blob ("<ZOVRAWidthState><PARAM id=\"width\" value=\"10\"") });
    cases.push_back ({ "another root tag", blob ("<OtherState>" + paramXml ("width", "10.0") + "</OtherState>") });
    // The explicit length of 1 is needed: built from the bare literal, the string would end at the
    // zero and be empty.
    cases.push_back ({ "zero byte where the text starts", blob (std::string ("\0", 1) + valid) });
    cases.push_back ({ "text that is not XML", blob ("width=10") });
    // The first two bytes of a three-byte sequence, followed directly by the block's closing zero.
    cases.push_back ({ "truncated UTF-8", blob ("<ZOVRAWidthState>\xe2\x82") });
    // 0xd0 opens a two-byte sequence, but 0xe0 is itself a lead byte and cannot continue it.
    cases.push_back ({ "lead byte without continuation", blob ("<ZOVRAWidthState>" + paramXml ("width", "10") + "<.\xd0\xe0/></ZOVRAWidthState>") });
    cases.push_back ({ "processing instruction inside (the framework's parser never returns)",
                       blob ("<ZOVRAWidthState>" + paramXml ("width", "10") + "<?x a=\"1\"?> Z<V\" v=\"2\"/></ZOVRAWidthState>") });
    cases.push_back ({ "cut-off character reference", blob ("<ZOVRAWidthState>" + paramXml ("width", "10") + "<PARAM id=\"mix\" value=\"4&#x") });
    cases.push_back ({ "empty reference", blob ("<ZOVRAWidthState>" + paramXml ("width", "10") + "&;</ZOVRAWidthState>") });
    cases.push_back ({ "unknown entity", blob ("<ZOVRAWidthState>" + paramXml ("width", "10") + "&nbsp;</ZOVRAWidthState>") });
    // Comments are legal XML, yet a state that contains one is refused as well.
    cases.push_back ({ "comment inside", blob ("<ZOVRAWidthState><!-- x -->" + paramXml ("width", "10") + "</ZOVRAWidthState>") });
    // Uses mix, which edited() sets to 50, so either a NaN or the last value, 5, would be noticed.
    cases.push_back ({ "an attribute given twice (the second NaN would reach the parameter)",
                       blob ("<ZOVRAWidthState><PARAM id=\"mix\" value=\"nan\" value=\"nan\" value=\"5\"/></ZOVRAWidthState>") });
    // These three bytes encode U+D800, half of a surrogate pair, which UTF-8 does not allow.
    cases.push_back ({ "UTF-16 surrogate", blob ("<ZOVRAWidthState>" + paramXml ("width", "10") + "\xed\xa0\x80</ZOVRAWidthState>") });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new processor for each case, so a block that does get through cannot spoil the cases
        // after it.
        auto p = edited();
        p->setStateInformation (c.data.getData(), (int) c.data.getSize());
        expectEditedState (*p);
    }

    auto p = edited();
    // The size claims 100 bytes, so the null pointer itself has to be checked, not only the
    // length.
    p->setStateInformation (nullptr, 100);
    expectEditedState (*p);
}

TEST (State, RestoreRules)
{
    struct Case
    {
        const char* what;
        std::string xml;
        const char* id;
        float expected;
    };
    // Each case restores over edited(), where width is 140 and mix is 50. That separates two
    // rules: a child that is absent leaves mix at 50, while one that is present without a usable
    // value, missing or NaN, sets it to the default of 100. Numbers are clamped to the range, then
    // fit the interval: 500 becomes 200 and 33.333 becomes 33.3.
    const Case cases[] = {
        { "root tag in another letter case", "<zovrawidthstate>" + paramXml ("width", "10.0") + "</zovrawidthstate>", "width", 10.0f },
        { "missing child keeps the current value", "<ZOVRAWidthState>" + paramXml ("width", "10.0") + "</ZOVRAWidthState>", "mix", 50.0f },
        { "child without value takes the default", "<ZOVRAWidthState><PARAM id=\"mix\"/></ZOVRAWidthState>", "mix", 100.0f },
        { "out-of-range value is clamped", "<ZOVRAWidthState>" + paramXml ("width", "500") + "</ZOVRAWidthState>", "width", 200.0f },
        { "value snapped to the interval", "<ZOVRAWidthState>" + paramXml ("width", "33.333") + "</ZOVRAWidthState>", "width", 33.3f },
        { "complete references are fine", "<ZOVRAWidthState note=\"a&amp;b &lt; &#65; &#x42;\">" + paramXml ("width", "10.0") + "</ZOVRAWidthState>", "width", 10.0f },
        { "non-ASCII text is fine", "<ZOVRAWidthState note=\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\x9b\">" + paramXml ("width", "10.0") + "</ZOVRAWidthState>", "width", 10.0f },
        { "an exponent beyond any float (the framework's parser overflows)", "<ZOVRAWidthState>" + paramXml ("width", "1e0100000000000000x") + "</ZOVRAWidthState>", "width", 200.0f },
        { "NaN counts as a missing value", "<ZOVRAWidthState><PARAM id=\"mix\" value=\"nAN4\"/></ZOVRAWidthState>", "mix", 100.0f },
        { "a tiny exponent", "<ZOVRAWidthState>" + paramXml ("output", "-3e-0000000000000000000099999") + "</ZOVRAWidthState>", "output", 0.0f },
        { "unknown ids have no effect", "<ZOVRAWidthState>" + paramXml ("volume", "3") + paramXml ("width", "20") + "</ZOVRAWidthState>", "width", 20.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto p = edited();
        const auto data = blob (c.xml);
        p->setStateInformation (data.getData(), (int) data.getSize());
        EXPECT_NEAR (fixture::getParam (*p, c.id), c.expected, 1e-4f);
        // edited() had preset 3 and none of these texts carries one, so the property must be gone
        // even though absent parameters keep their values.
        EXPECT_FALSE (p->apvts.state.hasProperty ("preset")) << "the tree is replaced whole";
    }
}

TEST (State, StoredLengthBeyondTheDataReadsToTheEnd)
{
    const std::string xml = "<ZOVRAWidthState>" + paramXml ("width", "10.0") + "</ZOVRAWidthState>";
    // The header claims 1000 bytes more than there are. Unlike a zero or negative length this is
    // accepted, and the size passed by the caller limits the reading.
    auto data = blob (xml, (juce::int64) xml.size() + 1000);
    auto p = edited();
    p->setStateInformation (data.getData(), (int) data.getSize());
    EXPECT_FLOAT_EQ (fixture::getParam (*p, "width"), 10.0f);
}

TEST (State, RestoredOrderIsKeptAndMissingChildrenAreAppendedSorted)
{
    const std::string xml = "<ZOVRAWidthState preset=\"2\">" + paramXml ("x_low", "100") + paramXml ("volume", "3")
                            + paramXml ("width", "20") + "</ZOVRAWidthState>";
    const auto data = blob (xml);
    WidthProcessor p;
    p.setStateInformation (data.getData(), (int) data.getSize());

    const auto& tree = p.apvts.state;
    // Three children come from the text, including the unknown "volume", which stays in the tree.
    // Two of them are real parameters, so the other twelve are appended: 3 + 12 = 15.
    ASSERT_EQ (tree.getNumChildren(), 15);
    juce::StringArray ids;
    for (const auto& child : tree)
        ids.add (child.getProperty ("id").toString());
    EXPECT_EQ (ids.joinIntoString (","),
               "x_low,volume,width,bass_hz,bass_mono,compare,gain_match,high_width,low_width,mid_width,mix,mono,output,stereoize,x_high");
    EXPECT_EQ ((int) tree.getProperty ("preset"), 2);
}

TEST (State, SwitchesReportOnlyWhatTheyMeanAndRestoreExactly)
{
    const char* const switches[] = { "bass_mono", "mono", "gain_match", "compare" };
    // The values 0.49, 0.5 and 0.51 pin the threshold: 0.5 itself already means on.
    const float written[] = { 0.0f, 0.2f, 0.49f, 0.5f, 0.51f, 1.0f };

    WidthProcessor off;
    const auto savedOff = save (off);
    for (const char* id : switches)
    {
        WidthProcessor on;
        fixture::setParam (on, id, 1.0f);
        // Saved after writing exactly 1, as the reference for every written value that means on;
        // savedOff plays that part for the rest.
        const auto savedOn = save (on);

        for (float value : written)
        {
            SCOPED_TRACE (std::string (id) + " written as " + std::to_string (value));
            const float meant = value >= 0.5f ? 1.0f : 0.0f;
            WidthProcessor p;
            auto* parameter = p.apvts.getParameter (id);
            // Writes the normalised value as a host would, so a fraction such as 0.2 reaches the
            // switch unrounded.
            parameter->setValueNotifyingHost (value);
            EXPECT_EQ (parameter->getValue(), meant) << "what a host reads back";
            EXPECT_EQ (fixture::getParam (p, id), meant);
            EXPECT_EQ (save (p), value >= 0.5f ? savedOn : savedOff) << "the saved bytes hold the meaning";

            // Off is restored before on, so the second restore always has a real change to make,
            // whatever value was written above.
            p.setStateInformation (savedOff.getData(), (int) savedOff.getSize());
            EXPECT_EQ (parameter->getValue(), 0.0f) << "restored off";
            p.setStateInformation (savedOn.getData(), (int) savedOn.getSize());
            EXPECT_EQ (parameter->getValue(), 1.0f) << "restored on";
        }
    }
}
