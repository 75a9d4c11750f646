// What the editor's edits become for the host: port writes and gestures, in an
// order a host can record as automation, and nothing the host already has.
#include "formats/lv2/EditsToHost.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using wid::parameters::Id;
// The expected logs spell these indices out as digits: width is 0 and bassMono is 7.
constexpr auto width = (std::size_t) Id::width;
constexpr auto bassMono = (std::size_t) Id::bassMono;

// Writes down what EditsToHost sends: "+7 " for a gesture begun, "w7=1 " for a value written, "-7
// " for a gesture ended. Values are cut to whole numbers, so the cases use whole ones.
struct Recorder
{
    std::string log;
    std::array<float, wid::parameters::count> now {};
    // Both callbacks capture this, so a Recorder must stay where it was built.
    lv2::EditsToHost edits {
        { [this] (std::size_t i, float v) { log += "w" + std::to_string (i) + "=" + std::to_string ((int) v) + " "; },
          [this] (std::size_t i, bool g) { log += (g ? "+" : "-") + std::to_string (i) + " "; } }
    };

    std::string flush()
    {
        log.clear();
        // Values are read from now at flush time; changed() passes only the index.
        edits.flush ([this] (std::size_t i) { return now[i]; });
        return log;
    }
};
} // namespace

TEST (EditsToHost, GesturesFrameTheFinalValueAndNothingTheHostHasGoesBack)
{
    struct Case
    {
        const char* what;
        std::function<void (Recorder&)> edit;
        const char* expected;
    };
    const Case cases[] = {
        { "a switch clicked",
          [] (Recorder& r)
          {
              r.edits.gestureBegan (bassMono);
              r.now[bassMono] = 1.0f;
              r.edits.changed (bassMono);
              r.edits.gestureEnded (bassMono);
          },
          "+7 w7=1 -7 " },
        { "a preset resets, then sets: only the final value",
          [] (Recorder& r)
          {
              // Two complete gestures fall between flushes, yet one frame comes out, around the
              // 160 that now holds at the flush.
              for (const float v : { 100.0f, 160.0f })
              {
                  r.edits.gestureBegan (width);
                  r.now[width] = v;
                  r.edits.changed (width);
                  r.edits.gestureEnded (width);
              }
          },
          "+0 w0=160 -0 " },
        { "a preset the host chose itself: its controls hold it already",
          [] (Recorder& r)
          {
              // The host's value equals the one the edit arrives at, so the gesture is dropped
              // along with the write.
              r.edits.hostHolds (width, 100.0f);
              r.edits.gestureBegan (width);
              r.now[width] = 100.0f;
              r.edits.changed (width);
              r.edits.gestureEnded (width);
          },
          "" },
        { "a change without a gesture", [] (Recorder& r) { r.now[width] = 80.0f; r.edits.changed (width); }, "w0=80 " },
        { "the host's own automation, before it says so: none of the editor's business",
          [] (Recorder& r) { r.now[width] = 130.0f; }, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Recorder r;
        // The starting point for each case: the host holds width 100 and bassMono 0, so only a
        // departure from these is worth a write.
        r.edits.hostHolds (width, 100.0f);
        r.edits.hostHolds (bassMono, 0.0f);
        r.now[width] = 100.0f;
        c.edit (r);
        EXPECT_EQ (r.flush(), c.expected);
        // A flush uses up the pending edits, and nothing has changed since.
        EXPECT_EQ (r.flush(), "") << "sent twice";
    }
}

// A knob dragged over several refreshes: grabbed in the first, each refresh's
// value on the way, released in the last.
TEST (EditsToHost, ADragAcrossRefreshesStaysOneGesture)
{
    Recorder r;
    r.edits.hostHolds (width, 100.0f);
    r.edits.gestureBegan (width);
    r.now[width] = 110.0f;
    r.edits.changed (width);
    // No "-0" yet: the gesture is still open, and the next flush must not begin it again.
    EXPECT_EQ (r.flush(), "+0 w0=110 ");
    r.now[width] = 125.0f;
    r.edits.changed (width);
    EXPECT_EQ (r.flush(), "w0=125 ");
    r.edits.gestureEnded (width);
    // 125 went out in the previous flush, so the release travels alone; it is still owed because
    // the host saw the gesture begin.
    EXPECT_EQ (r.flush(), "-0 ");
}
