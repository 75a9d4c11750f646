// The picture a host such as Ardour shows in a mixer strip (the inline-display
// extension), rendered through the built LV2 after known signals: its size and
// pixel format, where the dots lie, which way the mono-compatibility bar
// points, and how often the plug-in asks for a new one.
#include "LilvHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

namespace
{
constexpr const char* interfaceUri = "http://harrisonconsoles.com/lv2/inlinedisplay#interface";
constexpr const char* queueDrawUri = "http://harrisonconsoles.com/lv2/inlinedisplay#queue_draw";

// The extension's types, as Ardour declares them.
struct Surface
{
    unsigned char* data;
    int width, height, stride;
};
struct Interface
{
    Surface* (*render) (LV2_Handle, uint32_t, uint32_t);
};
struct QueueDraw
{
    void* handle;
    void (*queueDraw) (void*);
};

enum class Signal
{
    silence,
    mono,
    wide,
    outOfPhase
};

struct Pixel
{
    int r, g, b, a;
};

Pixel at (const Surface& s, int x, int y)
{
    std::uint32_t v;
    std::memcpy (&v, s.data + y * s.stride + x * 4, sizeof v); // ARGB32 in native byte order
    return { (int) ((v >> 16) & 0xff), (int) ((v >> 8) & 0xff), (int) (v & 0xff), (int) (v >> 24) };
}

// The dots are drawn in the editor's blue accent; nothing else there is blue.
bool isDot (Pixel p) { return p.b > p.r + 20 && p.b > p.g; }
// The bar: green towards +1 (mono-safe), red towards -1 (out of phase).
bool isGreen (Pixel p) { return p.g > p.r + 40 && p.g > p.b + 20; }
bool isRed (Pixel p) { return p.r > p.g + 80; }

struct Found
{
    int dots = 0, left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    int green = 0, greenLeftOfCentre = 0, red = 0, redRightOfCentre = 0;
};

// Dots are looked for above plotEnd: the width figure below the plot is blue too.
Found look (const Surface& s, int plotEnd)
{
    Found f;
    const int centre = s.width / 2;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
        {
            const auto p = at (s, x, y);
            if (isDot (p) && y < plotEnd)
            {
                ++f.dots;
                f.left = std::min (f.left, x);
                f.right = std::max (f.right, x);
                f.top = std::min (f.top, y);
                f.bottom = std::max (f.bottom, y);
            }
            if (isGreen (p))
            {
                ++f.green;
                f.greenLeftOfCentre += x < centre - 1 ? 1 : 0;
            }
            if (isRed (p))
            {
                ++f.red;
                f.redRightOfCentre += x > centre + 1 ? 1 : 0;
            }
        }
    return f;
}

struct Host
{
    std::atomic<int> draws { 0 };
    QueueDraw queue { this, [] (void* h) { ++static_cast<Host*> (h)->draws; } };
    LV2_Feature queueFeature { queueDrawUri, &queue };
    lilvtest::Lv2Host lv2;
    const Interface* display = nullptr;
    std::mt19937 random { 7 };

    Host()
    {
        lv2.offer (queueFeature);
        lv2.instantiate();
        display = static_cast<const Interface*> (lilv_instance_get_extension_data (lv2.instance, interfaceUri));
    }

    void play (Signal signal, double seconds)
    {
        std::normal_distribution<float> noise (0.0f, 0.2f);
        const int blocks = (int) std::lround (seconds * lv2.sampleRate / lv2.maxBlock);
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < lv2.maxBlock; ++i)
            {
                const float x = signal == Signal::silence ? 0.0f : noise (random);
                const float y = signal == Signal::wide ? noise (random) : x;
                lv2.in[0][(size_t) i] = x;
                lv2.in[1][(size_t) i] = signal == Signal::outOfPhase ? -x : y;
            }
            lv2.run ((uint32_t) lv2.maxBlock);
        }
    }
};
} // namespace

TEST (InlineDisplay, TheTurtleOffersItAndTheBinaryHasIt)
{
    Host host;
    ASSERT_NE (host.display, nullptr);
    const auto extension = host.lv2.node (interfaceUri);
    EXPECT_TRUE (lilv_plugin_has_extension_data (host.lv2.plugin, extension.get()));
}

// Each row: the host's room, and the size the picture must take in it.
TEST (InlineDisplay, ShowsEachSignalAsItIsInEveryRoomItIsGiven)
{
    struct Room
    {
        uint32_t width, maxHeight;
    };
    for (const auto room : { Room { 80, 112 }, Room { 300, 300 }, Room { 40, 60 } })
    {
        // Silence draws no dots: its first blue row is the figure's, where the plot has ended.
        int plotEnd = 0;
        for (const auto signal : { Signal::silence, Signal::mono, Signal::wide, Signal::outOfPhase })
        {
            Host host;
            ASSERT_NE (host.display, nullptr);
            host.play (signal, 1.0);
            const auto* surface = host.display->render (host.lv2.instance->lv2_handle, room.width, room.maxHeight);
            const auto name = std::to_string (room.width) + "x" + std::to_string (room.maxHeight) + ", signal "
                              + std::to_string ((int) signal);
            ASSERT_NE (surface, nullptr) << name;
            ASSERT_NE (surface->data, nullptr) << name;
            EXPECT_EQ (surface->width, (int) room.width) << name;
            EXPECT_LE (surface->height, (int) room.maxHeight) << name;
            EXPECT_GE (surface->height, (int) room.maxHeight * 3 / 4) << name << ": the room is used";
            EXPECT_GE (surface->stride, surface->width * 4) << name;

            int notPremultiplied = 0;
            for (int y = 0; y < surface->height; ++y)
                for (int x = 0; x < surface->width; ++x)
                {
                    const auto p = at (*surface, x, y);
                    notPremultiplied += (p.r > p.a || p.g > p.a || p.b > p.a) ? 1 : 0;
                }
            EXPECT_EQ (notPremultiplied, 0) << name;

            if (signal == Signal::silence)
            {
                const auto all = look (*surface, surface->height);
                plotEnd = all.top;
                EXPECT_GT (plotEnd, surface->height / 2) << name << ": silence is a calm, empty plot";
            }
            const auto f = look (*surface, plotEnd);
            const int spread = (int) room.width / 8;
            switch (signal)
            {
                case Signal::silence: break;
                case Signal::mono:
                    EXPECT_GT (f.dots, 0) << name;
                    EXPECT_LE (f.right - f.left, 2) << name << ": mono lies on the vertical (mid) axis";
                    EXPECT_GT (f.bottom - f.top, spread) << name;
                    break;
                case Signal::outOfPhase:
                    EXPECT_GT (f.dots, 0) << name;
                    EXPECT_LE (f.bottom - f.top, 2) << name << ": out of phase lies on the horizontal (side) axis";
                    EXPECT_GT (f.right - f.left, spread) << name;
                    break;
                case Signal::wide:
                    EXPECT_GT (f.right - f.left, spread) << name << ": wide noise spreads both ways";
                    EXPECT_GT (f.bottom - f.top, spread) << name;
                    break;
            }
            if (signal == Signal::mono || signal == Signal::silence)
            {
                EXPECT_GT (f.green, 0) << name << ": the bar points to +1";
                EXPECT_EQ (f.greenLeftOfCentre, 0) << name;
                EXPECT_EQ (f.red, 0) << name;
            }
            if (signal == Signal::outOfPhase)
            {
                EXPECT_GT (f.red, 0) << name << ": the bar points to -1";
                EXPECT_EQ (f.redRightOfCentre, 0) << name;
                EXPECT_EQ (f.green, 0) << name;
            }
        }
    }
}

TEST (InlineDisplay, TooLittleRoomHidesIt)
{
    Host host;
    EXPECT_EQ (host.display->render (host.lv2.instance->lv2_handle, 10, 112), nullptr);
    EXPECT_EQ (host.display->render (host.lv2.instance->lv2_handle, 80, 10), nullptr);
    EXPECT_NE (host.display->render (host.lv2.instance->lv2_handle, 80, 112), nullptr);
}

// A redraw is asked for only when what is shown changes, and never more than
// 30 times a second.
TEST (InlineDisplay, AsksForRedrawsOnlyWhileSomethingChanges)
{
    Host host;
    host.play (Signal::wide, 1.0);
    const int whileChanging = host.draws.exchange (0);
    EXPECT_GE (whileChanging, 20);
    EXPECT_LE (whileChanging, 30);

    host.play (Signal::silence, 0.5); // the last picture of the sound fades out of the plot
    host.draws = 0;
    host.play (Signal::silence, 1.0);
    EXPECT_EQ (host.draws.load(), 0);
}
