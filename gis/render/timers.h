#pragma once
// The two timer elements of the engine: TTickElement fires at most once per
// interval of milliseconds (the universal renderer refreshes the screen by
// it while it draws), TTimeElement measures spans of the time of day and
// counts the intervals that passed.
//
// Both read their clocks through replaceable sources, so that tests can
// move time by hand.
#include "core/model/entity.h"

// Milliseconds of a steady clock.
using TTickSource = qint64 (*)();
// The current date and time as days since 30 December 1899.
using TNowSource = double (*)();
// Installs the clock sources (none: the system's); answers the previous.
TTickSource SetTickSource(TTickSource source);
TNowSource SetNowSource(TNowSource source);

class TTickElement : public TOwnerElement {
    KAVRA_CLASS(TTickElement, TOwnerElement)
public:
    static void DescribeClass(TClassBuilder<TTickElement>& b);

    quint32 Interval() const { return m_interval; }
    void SetInterval(quint32 ms) { m_interval = ms; }
    bool Pause() const { return m_pause; }
    void SetPause(bool v) { m_pause = v; }
    // Start and last time := now; the pause ends.
    void Reset();
    // True, and the interval starts again, once more than Interval has
    // passed since the last alarm; never while paused.
    bool Alarm();

private:
    quint32 m_interval = 0;
    qint64 m_lastTime = 0;
    qint64 m_startTime = 0;
    bool m_pause = false;
};

class TTimeElement : public TOwnerElement {
    KAVRA_CLASS(TTimeElement, TOwnerElement)
public:
    static void DescribeClass(TClassBuilder<TTimeElement>& b);

    double StartTime() const { return m_startTime; }
    double LastTime() const { return m_lastTime; }
    void SetStartTime(double v) { m_startTime = v; }
    void SetLastTime(double v) { m_lastTime = v; }
    // The interval in days.
    double IntervalDays() const { return m_interval; }
    // "h:m:s.ms" (the last three colon-separated parts; missing leading
    // parts and parts that are no integers count 0); a time that is none
    // (25 hours) gives 0.
    void SetInterval(const QString& text);
    QString Interval() const;
    int AlarmCount() const { return m_alarmCount; }
    bool MultiAlarm() const { return m_multiAlarm; }
    void SetMultiAlarm(bool v) { m_multiAlarm = v; }
    // Start and last time := now, no alarms counted.
    void Reset();
    void SetStart(bool v);
    // Last time := now.
    void SetStop(bool v);
    // Measures the span since the last query (every query starts a new
    // one): false while it is within the interval; otherwise true, and with
    // MultiAlarm the count grows by the intervals that passed, less one.
    bool Alarm();
    // Last time - start time as "h:m:s.ms".
    QString TimeStr() const;

private:
    double m_startTime = 0;
    double m_lastTime = 0;
    double m_interval = 0;
    int m_alarmCount = 0;
    bool m_multiAlarm = false;
};
