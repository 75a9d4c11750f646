/*
 * Pins the installed ink colours, the font helpers and the drawing of plate text by painting into
 * small software images and reading pixels back. The drawing tests build one font, paint through
 * ui::plateText and judge the result against a reference: the same word from plain drawText, a
 * pixel filled with whatever colour was left set, or the same caption in a wider box. Tests that
 * use the editor's skin install it first.
 */
#include "KitCanvas.h"

TEST (Skin, EveryEditorInstallsTheSameInks)
{
    kit::installEditorSkin();
    // Installing a second time must leave the same colours as installing once.
    kit::installEditorSkin();
    EXPECT_EQ (ui::plateInk(), juce::Colour (0xffeef2fa));
    EXPECT_EQ (ui::plateInkDim(), juce::Colour (0xffaab6cc));
    EXPECT_EQ (ui::skin().headerTitle, juce::Colour (0xff7fd8ff));
    EXPECT_EQ (ui::skin().scopeTint, juce::Colour (0xff5ad0ff));
    EXPECT_EQ (ui::skin().pointer, juce::Colour (0xff1d2024));
}

TEST (Fonts, EngravedWithoutKerningIsThePlainUiFont)
{
    struct Case { float height; bool bold; };
    for (auto c : { Case { 12.5f, false }, Case { 10.5f, true }, Case { 28.0f, true } })
    {
        const auto font = ui::uiFont (c.height, c.bold);
        EXPECT_EQ (ui::engraved (c.height, c.bold, 0.0f), font);
        EXPECT_FLOAT_EQ (font.getHeight(), c.height);
        EXPECT_EQ (font.isBold(), c.bold);
        EXPECT_FLOAT_EQ (ui::engraved (c.height, c.bold, 0.2f).getExtraKerningFactor(), 0.2f);
    }
}

// The shadow alone (text colour fully transparent) must be the plain text moved
// exactly one pixel down, at alpha 0x8c, whatever the justification.
TEST (PlateText, ShadowLiesOnePixelBelowTheText)
{
    kit::installEditorSkin();
    const auto font = ui::engraved (14.0f, true, 0.3f);
    const juce::Rectangle<float> area (10.0f, 6.0f, 120.0f, 24.0f);

    // Between them these four cover left, centre and right as well as top, middle and bottom.
    for (auto justification : { juce::Justification::centredLeft, juce::Justification::centred,
                                juce::Justification::bottomLeft, juce::Justification::topRight })
    {
        const auto shadow = kit::paint (140, 40, [&] (juce::Graphics& g) {
            ui::plateText (g, "WIDTH", area, justification, font, juce::Colours::transparentBlack);
        });
        const auto text = kit::paint (140, 40, [&] (juce::Graphics& g) {
            g.setFont (font);
            g.setColour (juce::Colours::black);
            g.drawText ("WIDTH", area, justification, false);
        });

        int inked = 0;
        // Stops one row early because the shadow is read at y + 1 in an image 40 rows high.
        for (int y = 0; y < 39; ++y)
            for (int x = 0; x < 140; ++x)
            {
                // 0x8c is 140, so a solid text pixel expects 140 and one of alpha 128 expects 70;
                // the tolerance of 2 absorbs rounding.
                const int expected = text.getPixelAt (x, y).getAlpha() * 0x8c / 255;
                ASSERT_NEAR (shadow.getPixelAt (x, y + 1).getAlpha(), expected, 2)
                    << "at " << x << "," << y << " justification " << (int) justification;
                inked += expected > 0;
            }
        // Two blank images would match everywhere, so some text must really have been drawn.
        EXPECT_GT (inked, 50);
    }
}

TEST (PlateText, EmptyTextDrawsNothingButLeavesFontAndColourSet)
{
    const auto font = ui::engraved (9.5f, true, 0.12f);
    // Starts as a different font, so the comparison below passes only if the callback replaced it.
    auto fontAfter = ui::uiFont (1.0f, false);
    const auto image = kit::paint (40, 20, [&] (juce::Graphics& g) {
        ui::plateText (g, {}, { 0.0f, 0.0f, 40.0f, 20.0f }, juce::Justification::centred, font,
                       juce::Colour (0xff12ab34));
        fontAfter = g.getCurrentFont();
        // No colour is set here, so this pixel shows the one plateText left behind.
        g.fillRect (0, 0, 1, 1);
    });
    EXPECT_EQ (fontAfter, font);
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (0xff12ab34));
    EXPECT_FALSE (kit::anyInk (image, { 1, 0, 39, 20 }, 0));
}

// A caption too long for its box is cut at the last glyph that fits: the glyphs
// that are shown are exactly those of the same caption drawn in a wide box.
TEST (PlateText, LongCaptionIsCutNotSqueezedOrEllipsised)
{
    kit::installEditorSkin();
    const auto font = ui::engraved (10.0f, true, 0.2f);
    const juce::String caption ("STEREOIZE AMOUNT AND MORE");
    auto draw = [&] (float width) {
        return kit::paint (400, 24, [&] (juce::Graphics& g) {
            ui::plateText (g, caption, { 2.0f, 2.0f, width, 16.0f }, juce::Justification::centredLeft, font,
                           juce::Colours::white);
        });
    };
    const auto narrow = draw (60.0f);
    const auto wide = draw (390.0f);

    const auto lastInk = kit::rightmostInk (narrow, { 0, 0, 400, 24 }, 0);
    ASSERT_GT (lastInk, 30);
    // The box ends at 2 + 60 = 62.
    EXPECT_LE (lastInk, 62);
    // Compares only up to the last inked column, since the wide drawing carries on beyond it.
    // Squeezed glyphs or an ellipsis would differ within that range.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x <= lastInk; ++x)
            ASSERT_EQ (narrow.getPixelAt (x, y), wide.getPixelAt (x, y)) << x << "," << y;
}
