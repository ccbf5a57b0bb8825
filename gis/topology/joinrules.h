#pragma once
// The rules that decide how a new line meets the lines around it. Each runs
// on the segments of one joining step (TAbscSet): the segments of the new
// line L (the first run) first, then the nearby segments of other lines.
// They move and insert vertices in place and leave marks on the segments;
// the saving step of line joining then cuts the lines at the marks.
#include "gis/topology/segments.h"

#include <QString>

// What a rule reports while it runs on a large step (more than 1000
// segments): progress and the chance to handle pending messages.
class TJoinFeedback {
public:
    virtual ~TJoinFeedback() = default;
    virtual void ProgressStart(const QString& title, int maximum) = 0;
    virtual void ProgressStep(int position, const QString& text) = 0;
    virtual void ProgressEnd() = 0;  // shows "OK."
    virtual void ProcessMessages() = 0;
};

struct TJoinRuleSettings {
    double SnapDistance = 0;
    bool OnlyEnds = false;
    bool SelfTest = false;       // L's own later segments are candidates too
    bool DivideOldLine = false;  // the point-to-segment rule gives the old segment a vertex
    TJoinFeedback* Feedback = nullptr;
    // The segments of the other lines are found through an index of their
    // boxes; off, every one of them is looked at in turn (the same result,
    // in time that grows with the product of both counts).
    bool CandidateIndex = true;
    // When set, counts every candidate segment the rules look at.
    unsigned long long* Examined = nullptr;
};

// Vertices of L (only its two ends with OnlyEnds) move onto the nearest
// vertex of another line within the snap distance; the first match wins ties.
void JoinPointToPoint(TAbscSet& set, const TJoinRuleSettings& settings);
// Free vertices of L snap onto another line's segment (the foot of the
// perpendicular); with DivideOldLine that segment gets a vertex there.
void JoinNewPointOldAbsc(TAbscSet& set, const TJoinRuleSettings& settings);
// Vertices of other lines lying on a segment of L become vertices of L (cut
// points), unless they lie nearer to the segment's end than to its line.
void JoinNewAbscOldPoint(TAbscSet& set, const TJoinRuleSettings& settings);
// Shared vertices and crossings become cut points of both lines; segments of
// L that duplicate existing ones are marked deleted. Only exact equality and
// exact crossings count here.
void JoinAbscAbsc(TAbscSet& set, const TJoinRuleSettings& settings);

// Deletes the segments of the first run whose two vertices are equal, or lie
// within the snap distance when it is above 0.
void DeleteZeroAbscInFirstLine(TAbscSet& set, double snapDistance);
// Divides every segment longer than maxLength into equal pieces (the new
// vertices rounded to multiples of roundKoef when it is not 0); with
// divideLines each piece starts a new line.
void DivideAbscs(TAbscSet& set, double maxLength, double roundKoef, bool divideLines);

// The list of old points found on one new segment, nearest foot first.
struct TAbscPoint {
    TDoubleCoord P;     // the old point
    TDoubleCoord Foot;  // its foot on the segment
    TJoinLine* Line = nullptr;
};

class TPointsLine {
public:
    explicit TPointsLine(TDoubleCoord start) : m_start(start) { }
    TDoubleCoord Start() const { return m_start; }
    int Count() const { return int(m_points.size()); }
    const TAbscPoint& operator[](int i) const { return m_points[size_t(i)]; }
    double StartDist(int i) const { return joingeo::Distance(m_start, m_points[size_t(i)].Foot); }
    // Inserts a's begin (or end) vertex with its foot before the first point
    // whose distance is greater (equal distances keep their arrival order).
    void AddPoint(const TAbsc* a, bool begin, TDoubleCoord foot);

private:
    TDoubleCoord m_start;
    std::vector<TAbscPoint> m_points;
};
