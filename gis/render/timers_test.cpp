// The tick element fires at most once per interval and never while paused;
// the time element reads its interval texts, counts passed intervals and
// restarts its span on every query.
#include "gis/render/timers.h"

#include "gis/render/registration.h"

#include <gtest/gtest.h>

namespace {

// The hands of the fake clocks, moved by the tests; separate from the variables of the same name
// in timers.cpp, which hold the sources.
qint64 g_ticks = 0;
double g_now = 0;
constexpr double kSecond = 1.0 / 86400;

// Installs the fake clocks as its members are initialised, keeping the previous sources, and puts
// those back when the test's scope ends, even after a failed check.
struct FakeClocks {
    TTickSource ticks = SetTickSource([] { return g_ticks; });
    TNowSource now = SetNowSource([] { return g_now; });
    ~FakeClocks()
    {
        SetTickSource(ticks);
        SetNowSource(now);
    }
};

TEST(TickElement, FiresAtMostOncePerIntervalAndNeverPaused)
{
    RegisterRenderClasses();
    FakeClocks clocks;
    TTickElement tick;
    tick.SetInterval(200);
    g_ticks = 1000;
    tick.Reset();
    const struct {
        qint64 at;
        bool alarm;
    } steps[] = {{1100, false}, {1200, false}, {1201, true}, {1300, false}, {1401, false}, {1402, true}};
    // 1200 is exactly the interval and does not fire. The alarm at 1201 starts the next one, so
    // 1401 is again exactly 200 ms and 1402 fires.
    for (const auto& s : steps) {
        g_ticks = s.at;
        EXPECT_EQ(tick.Alarm(), s.alarm) << s.at;
    }
    tick.SetPause(true);
    // Far beyond the interval since 1402, so only the pause can hold the alarm back.
    g_ticks = 5000;
    EXPECT_FALSE(tick.Alarm());
    tick.Reset();
    EXPECT_FALSE(tick.Pause());
    g_ticks = 5201;
    EXPECT_TRUE(tick.Alarm());
}

TEST(TimeElement, ReadsIntervalTexts)
{
    RegisterRenderClasses();
    const struct {
        const char* text;
        const char* read;
    } cases[] = {
        {"1:30:15.500", "1:30:15.500"},
        {"30:15", "0:30:15.0"},
        {"1:2:3:4", "2:3:4.0"},
        {"5", "0:0:5.0"},
        {"x:5.25", "0:0:5.25"},
        {"25:00:00", "0:0:0.0"},
        {"0:61:00", "0:0:0.0"},
        {"", "0:0:0.0"},
    };
    for (const auto& tc : cases) {
        TTimeElement t;
        t.SetInterval(tc.text);
        EXPECT_EQ(t.Interval(), QString(tc.read)) << tc.text;
    }
    TTimeElement t;
    t.SetInterval("1:30:15.500");
    // 1:30:15.500 is 5415.5 seconds, compared here in days.
    EXPECT_NEAR(t.IntervalDays(), (5415.5) * kSecond, 1e-12);
}

TEST(TimeElement, CountsIntervalsAndRestartsItsSpanOnEveryQuery)
{
    RegisterRenderClasses();
    FakeClocks clocks;
    g_now = 46000;
    TTimeElement t;
    t.SetInterval("0:0:1");
    t.SetStart(true);
    // Six seconds pass in all, but each query restarts the span, so none sees more than 0.6 s.
    for (int i = 0; i < 10; ++i) {
        g_now += 0.6 * kSecond;
        EXPECT_FALSE(t.Alarm()) << "queried more often than the interval";
    }
    g_now += 1.5 * kSecond;
    EXPECT_TRUE(t.Alarm());
    EXPECT_EQ(t.AlarmCount(), 0) << "single alarms are not counted";

    t.SetMultiAlarm(true);
    // 3.4 s rounds to 3 intervals, less one adds 2 to a count still at 0.
    g_now += 3.4 * kSecond;
    EXPECT_TRUE(t.Alarm());
    EXPECT_EQ(t.AlarmCount(), 2);

    t.SetStart(true);
    EXPECT_EQ(t.AlarmCount(), 0);
    // One hour, two minutes, three seconds and 4 ms; SetStop moves only the last time, so TimeStr
    // gives the whole span since the start.
    g_now += 3723.004 * kSecond;
    t.SetStop(true);
    EXPECT_EQ(t.TimeStr(), QStringLiteral("1:2:3.4"));
}

}  // namespace
