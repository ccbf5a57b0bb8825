/*
 * Implements two elements that answer whether their interval has passed, one on a millisecond
 * clock and one on the date and time in days. Both compare the clock with a stored last time, and
 * nothing runs in the background: an alarm exists only when Alarm() is asked. The clock sources
 * are shared by the elements of the process, so replacing one affects them all at once.
 */
#include "gis/render/timers.h"

#include "core/model/messages.h"

#include <QElapsedTimer>
#include <QStringList>

#include <cmath>
#include <limits>

namespace {
const char* const kUnit = "Interpret";
constexpr double kMsPerDay = 86400000.0;

qint64 SystemTicks()
{
    // Started by the first call, so ticks count from then; only differences between them mean
    // something.
    static QElapsedTimer timer;
    if (!timer.isValid()) timer.start();
    return timer.elapsed();
}

TTickSource g_ticks = nullptr;
TNowSource g_now = nullptr;

qint64 Ticks() { return g_ticks ? g_ticks() : SystemTicks(); }
double Now() { return g_now ? g_now() : NowAsDateTime(); }

// h:m:s.ms of a span in days, each a plain integer.
QString SpanText(double days)
{
    // Rounded to whole milliseconds before splitting, so that an error in the day fraction cannot
    // lose one. 3723004 ms gives "1:2:3.4": the parts are not padded, and ".4" means 4 ms.
    // Negative spans read as zero and hours do not wrap at 24.
    const qint64 ms = qint64(std::llround(days * kMsPerDay));
    const qint64 total = ms < 0 ? 0 : ms;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(total / 3600000)
        .arg(total / 60000 % 60)
        .arg(total / 1000 % 60)
        .arg(total % 1000);
}

int PartOrZero(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}
}  // namespace

TTickSource SetTickSource(TTickSource source) { return std::exchange(g_ticks, source); }
TNowSource SetNowSource(TNowSource source) { return std::exchange(g_now, source); }

// ---------------------------------------------------------------- TTickElement

KAVRA_IMPLEMENT(TTickElement, kUnit)

void TTickElement::DescribeClass(TClassBuilder<TTickElement>& b)
{
    b.prop("Interval", &TTickElement::Interval, &TTickElement::SetInterval);
    b.prop("Pause", &TTickElement::Pause, &TTickElement::SetPause);
    // Reading this property is a query with an effect: a true answer restarts the interval.
    b.readOnly("Alarm", [](TTickElement* t) { return t->Alarm(); }).never();
}

void TTickElement::Reset()
{
    m_startTime = m_lastTime = Ticks();
    m_pause = false;
}

bool TTickElement::Alarm()
{
    if (m_pause) return false;
    const qint64 now = Ticks();
    // Strictly more than the interval must pass: with 200 ms from 1000, 1200 is still false and
    // 1201 fires. The next interval counts from the query that fired, so late queries are not
    // caught up.
    if (m_lastTime + qint64(m_interval) >= now) return false;
    m_lastTime = now;
    return true;
}

// ---------------------------------------------------------------- TTimeElement

KAVRA_IMPLEMENT(TTimeElement, kUnit)

void TTimeElement::DescribeClass(TClassBuilder<TTimeElement>& b)
{
    b.prop("Interval", &TTimeElement::Interval, &TTimeElement::SetInterval);
    b.readOnly("AlarmCount", &TTimeElement::AlarmCount).never();
    b.prop("MultiAlarm", &TTimeElement::MultiAlarm, &TTimeElement::SetMultiAlarm);
    b.readOnly("Alarm", [](TTimeElement* t) { return t->Alarm(); }).never();
    b.writeOnly("Start", &TTimeElement::SetStart).never();
    b.writeOnly("Stop", &TTimeElement::SetStop).never();
    b.readOnly("TimeStr", &TTimeElement::TimeStr).never();
}

void TTimeElement::Reset()
{
    m_startTime = Now();
    m_lastTime = m_startTime;
    m_alarmCount = 0;
}

void TTimeElement::SetStart(bool v)
{
    if (v) Reset();
}

void TTimeElement::SetStop(bool v)
{
    if (v) m_lastTime = Now();
}

void TTimeElement::SetInterval(const QString& text)
{
    // Splitting an empty text still gives one empty part, so parts[n - 1] exists.
    const QStringList parts = text.split(QLatin1Char(':'));
    const int n = int(parts.size());
    const QString hText = n >= 3 ? parts[n - 3] : QString();
    const QString mText = n >= 2 ? parts[n - 2] : QString();
    const QString sText = parts[n - 1];
    const int dot = int(sText.indexOf(QLatin1Char('.')));
    const int h = PartOrZero(hText), m = PartOrZero(mText);
    const int s = PartOrZero(dot < 0 ? sText : sText.left(dot));
    // The digits after the dot are a number of milliseconds, not a decimal fraction: "5.25" is 5 s
    // and 25 ms.
    const int ms = dot < 0 ? 0 : PartOrZero(sText.mid(dot + 1));
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59 || ms < 0 || ms > 999) {
        m_interval = 0;
        return;
    }
    m_interval = ((h * 60.0 + m) * 60.0 * 1000 + s * 1000.0 + ms) / kMsPerDay;
}

QString TTimeElement::Interval() const { return SpanText(m_interval); }

QString TTimeElement::TimeStr() const { return SpanText(m_lastTime - m_startTime); }

bool TTimeElement::Alarm()
{
    const double now = Now();
    const double elapsed = now - m_lastTime;
    // Stored before the test, so a false answer restarts the span too; queries more frequent than
    // the interval never fire.
    m_lastTime = now;
    if (m_interval >= elapsed) return false;
    // The interval must be above zero for the division. With 1 s and 3.4 s elapsed the quotient
    // rounds to 3, and less one the count grows by 2.
    if (m_multiAlarm && m_interval > 0) {
        const double grown = double(m_alarmCount) + std::nearbyint(elapsed / m_interval);
        if (grown < double(std::numeric_limits<int>::max())) m_alarmCount = int(grown);
        --m_alarmCount;
    }
    return true;
}
