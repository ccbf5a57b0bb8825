#include "gis/topology/joinrules.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

// Progress of a rule over a large step: every tenth position of L.
class TRuleProgress {
public:
    TRuleProgress(const TAbscSet& set, TJoinFeedback* feedback, const char* title, const char* prefix)
        : m_feedback(set.Count() > 1000 ? feedback : nullptr), m_prefix(QString::fromUtf8(prefix))
    {
        if (m_feedback) m_feedback->ProgressStart(QString::fromUtf8(title), set.Count());
    }
    ~TRuleProgress()
    {
        if (m_feedback) m_feedback->ProgressEnd();
    }
    TRuleProgress(const TRuleProgress&) = delete;
    TRuleProgress& operator=(const TRuleProgress&) = delete;
    void At(int i)
    {
        if (!m_feedback || i % 10 != 0) return;
        m_feedback->ProgressStep(i, m_prefix + QString::number(i));
        m_feedback->ProcessMessages();
    }

private:
    TJoinFeedback* m_feedback;
    QString m_prefix;
};

bool InFirstRun(const TAbscSet& set, int i) { return i < set.Count() && set[i].Line == set[0].Line; }

unsigned NextMark()
{
    static thread_local unsigned mark = 0;
    if (++mark == 0) ++mark;
    return mark;
}

// How far beyond a rule's own tolerance a candidate may lie and still be
// found: the feet of perpendiculars count up to 1e-4 outside a segment's
// box, and the rest is rounding.
double Margin(double snap) { return snap + 1e-3 + 1e-9 * std::abs(snap); }

// The segments of a rule's step, indexed by their boxes when the rule
// starts. A rule's scan over the candidates of one segment a of L asks for
// the segments near some rectangles and then walks the positions of the set
// as before, skipping every indexed segment that was not found: its box
// lies away from the rectangles, so the rule would pass it by. Every segment
// made while the rule runs is visited: it is a piece of the segment before
// it in the set (which was found, or it would not have been divided) and
// lies within that segment's indexed box. While a rule runs, segments of
// other lines are only divided, never moved, and of L only a's own vertices
// move, which no later candidate holds (a's end is the next segment's
// begin only when a is not L's last, and only L's last moves its end); so
// the boxes indexed at the start hold every candidate the rule can act on.
class TCandidates {
public:
    TCandidates(TAbscSet& set, bool use) : m_set(set), m_use(use && !set.Empty())
    {
        if (!m_use) return;
        m_build = NextMark();
        std::vector<std::pair<TDoubleRect, int>> boxes;
        for (int p = 0; p < set.Count(); ++p) {
            TAbsc* a = set.Get(p);
            a->Indexed = m_build;
            boxes.push_back({a->Box(), int(m_indexed.size())});
            m_indexed.push_back(a);
        }
        m_tree.Build(std::move(boxes));
    }
    // Starts a scan: the indexed segments whose boxes come within tolerance
    // of one of the rectangles.
    void Scan(std::initializer_list<TDoubleRect> rects, double tolerance)
    {
        if (!m_use) return;
        m_scan = NextMark();
        m_hits.clear();
        m_next = 0;
        for (const TDoubleRect& r : rects) {
            const TDoubleRect w {
                r.MinX - tolerance, r.MinY - tolerance, r.MaxX + tolerance, r.MaxY + tolerance};
            m_tree.Query(w, [this](int id) {
                TAbsc* a = m_indexed[size_t(id)];
                if (a->Hit == m_scan) return;
                a->Hit = m_scan;
                m_hits.push_back(a);
            });
        }
        std::sort(
            m_hits.begin(), m_hits.end(), [](const TAbsc* a, const TAbsc* b) { return a->Seq < b->Seq; });
    }
    // The first position at or after j that the scan must look at.
    int From(int j)
    {
        if (!m_use || j >= m_set.Count()) return j;
        const TAbsc* x = m_set.Get(j);
        if (x->Indexed != m_build || x->Hit == m_scan) return j;
        while (m_next < m_hits.size() && !(m_hits[m_next]->Seq > x->Seq)) ++m_next;
        return m_next < m_hits.size() ? m_set.PositionOfSeq(m_hits[m_next]->Seq) : m_set.Count();
    }

private:
    TAbscSet& m_set;
    bool m_use;
    unsigned m_build = 0;
    unsigned m_scan = 0;
    std::vector<TAbsc*> m_indexed;
    TBoxTree m_tree;
    std::vector<TAbsc*> m_hits;
    size_t m_next = 0;
};

TDoubleRect PointRect(TDoubleCoord p) { return {p.X, p.Y, p.X, p.Y}; }

// One pass of the point rule over candidates [from, to), all of them or
// those the index finds near the vertices tested.
void PointPass(
    TAbscSet& set, int i, int from, int to, const TJoinRuleSettings& st, bool fix, TCandidates* cand)
{
    TAbsc& a = set[i];
    const double snap = st.SnapDistance;
    const TDoubleRect box = a.Box();
    double bestBegin = 1e30, bestEnd = 1e30;
    TDoubleCoord toBegin, toEnd;
    bool haveBegin = false, haveEnd = false;
    const bool testBegin = !st.OnlyEnds || a.IsFirst();
    const bool testEnd = a.IsLast();
    if (cand) {
        if (testBegin && testEnd)
            cand->Scan({PointRect(a.P1()), PointRect(a.P2())}, Margin(snap));
        else if (testBegin)
            cand->Scan({PointRect(a.P1())}, Margin(snap));
        else if (testEnd)
            cand->Scan({PointRect(a.P2())}, Margin(snap));
        else
            cand->Scan({}, 0);
    }
    auto next = [&](int j) { return cand ? cand->From(j) : j; };
    for (int j = next(from); j < to; j = next(j + 1)) {
        if (st.Examined) ++*st.Examined;
        const TAbsc& c = set[j];
        if (!c.IsOverRectangle(box, snap)) continue;
        double d;
        TDoubleCoord p;
        auto consider = [&](bool begin, double& best, TDoubleCoord& target, bool& have) {
            if (c.IsFirst() && a.IsJoinedPoint(begin, c, true, snap, d, p) && d < best) {
                best = d;
                target = p;
                have = true;
            }
            if (a.IsJoinedPoint(begin, c, false, snap, d, p) && d < best) {
                best = d;
                target = p;
                have = true;
            }
        };
        if (testBegin) consider(true, bestBegin, toBegin, haveBegin);
        if (testEnd) consider(false, bestEnd, toEnd, haveEnd);
    }
    if (haveBegin && a.JoinToPoint(true, toBegin, snap) && fix) a.FixedBegin = true;
    if (haveEnd && a.JoinToPoint(false, toEnd, snap) && fix) a.FixedEnd = true;
}

}  // namespace

void JoinPointToPoint(TAbscSet& set, const TJoinRuleSettings& st)
{
    if (set.Empty()) return;
    TRuleProgress progress(set, st.Feedback, "Porovnání bodů", "Porovnávání nových bodů s body: ");
    // Only vertices move here: the runs keep their places.
    const int runEnd = set.FirstRunCount();
    TCandidates cand(set, st.CandidateIndex);
    for (int i = 0; InFirstRun(set, i); ++i) {
        progress.At(i);
        if (st.SelfTest) PointPass(set, i, i + 1, runEnd, st, false, st.CandidateIndex ? &cand : nullptr);
        PointPass(set, i, runEnd, set.Count(), st, true, st.CandidateIndex ? &cand : nullptr);
    }
}

void JoinNewPointOldAbsc(TAbscSet& set, const TJoinRuleSettings& st)
{
    if (set.Empty()) return;
    TRuleProgress progress(
        set, st.Feedback, "Nové body a staré úsečky", "Porovnávání nových bodů s úsečkami: ");
    const double snap = st.SnapDistance;
    int runEnd = set.FirstRunCount();
    const TJoinLine* line = set[0].Line;
    TCandidates cand(set, st.CandidateIndex);
    for (int i = 0; InFirstRun(set, i); ++i) {
        progress.At(i);
        TAbsc* a = set.Get(i);
        if (st.OnlyEnds && !a->IsFirst() && !a->IsLast()) continue;
        // The vertices that may move: each moves once, onto a segment
        // within the snap distance of where it stands now.
        const bool begin = !a->FixedBegin && (!st.OnlyEnds || a->IsFirst());
        const bool end = a->IsLast() && !a->FixedEnd;
        if (begin && end)
            cand.Scan({PointRect(a->P1()), PointRect(a->P2())}, Margin(snap));
        else if (begin)
            cand.Scan({PointRect(a->P1())}, Margin(snap));
        else if (end)
            cand.Scan({PointRect(a->P2())}, Margin(snap));
        else
            cand.Scan({}, 0);
        for (int j = cand.From(st.SelfTest ? i + 1 : runEnd); j < set.Count(); j = cand.From(j + 1)) {
            if (st.Examined) ++*st.Examined;
            TAbsc* c = set.Get(j);
            if (c == a || !c->IsOverRectangle(a->Box(), snap)) continue;
            TDoubleCoord foot;
            if (!a->FixedBegin && (!st.OnlyEnds || a->IsFirst()) && a->JoinToAbsc(true, *c, snap, foot)) {
                if (st.DivideOldLine) {
                    if (c->Line == line) ++runEnd;
                    set.InsertAbsc(j + 1, set.CreateDividedWith(*c, foot));
                }
            }
            if (a->IsLast() && !a->FixedEnd && a->JoinToAbsc(false, *c, snap, foot)) {
                if (st.DivideOldLine) {
                    if (c->Line == line) ++runEnd;
                    set.InsertAbsc(j + 1, set.CreateDividedWith(*c, foot));
                    ++j;  // the new remainder is no candidate of this end
                }
            }
        }
    }
}

void TPointsLine::AddPoint(const TAbsc* a, bool begin, TDoubleCoord foot)
{
    if (!a) return;
    TAbscPoint p {a->Vertex(begin), foot, a->Line};
    const double d = joingeo::Distance(m_start, foot);
    size_t k = 0;
    while (k < m_points.size() && !(joingeo::Distance(m_start, m_points[k].Foot) > d)) ++k;
    m_points.insert(m_points.begin() + std::ptrdiff_t(k), p);
}

void JoinNewAbscOldPoint(TAbscSet& set, const TJoinRuleSettings& st)
{
    if (set.Empty()) return;
    TRuleProgress progress(
        set, st.Feedback, "Nové úsečky - staré body", "Porovnávání nových úseček s body: ");
    const double snap = st.SnapDistance;
    const TJoinLine* line = set[0].Line;
    int runEnd = set.FirstRunCount();
    TCandidates cand(set, st.CandidateIndex);
    for (int i = 0; InFirstRun(set, i); ++i) {
        progress.At(i);
        TAbsc* a = set.Get(i);
        TPointsLine points(a->P1());
        const TDoubleRect box = a->Box();
        cand.Scan({box}, Margin(snap));
        for (int j = cand.From(st.SelfTest ? i + 1 : runEnd); j < set.Count(); j = cand.From(j + 1)) {
            if (st.Examined) ++*st.Examined;
            const TAbsc& c = set[j];
            if (j == i + 1 && c.Line == line) continue;
            if (!c.IsOverRectangle(box, snap)) continue;
            bool nearPoint, danger;
            TDoubleCoord p, foot;
            a->RelationToPoint(c, true, snap, nearPoint, danger, p, foot);
            if (nearPoint && !danger) points.AddPoint(&c, true, foot);
            if (c.IsLast()) {
                a->RelationToPoint(c, false, snap, nearPoint, danger, p, foot);
                if (nearPoint && !danger) points.AddPoint(&c, false, foot);
            }
        }
        TAbsc* piece = a;
        int pos = i;
        for (int k = 0; k < points.Count(); ++k) {
            TAbsc* n = set.CreateDividedWith(*piece, points[k].P);
            n->IsNewEnd = true;
            set.InsertAbsc(++pos, n);
            ++runEnd;
            piece = n;
        }
        i = pos;
    }
}

void JoinAbscAbsc(TAbscSet& set, const TJoinRuleSettings& st)
{
    if (set.Empty()) return;
    TRuleProgress progress(set, st.Feedback, "Nové a staré úsečky", "Porovnávání nových úseček s úsečkami: ");
    int runEnd = set.FirstRunCount();
    const TJoinLine* line = set[0].Line;
    TCandidates cand(set, st.CandidateIndex);
    for (int i = 0; InFirstRun(set, i); ++i) {
        progress.At(i);
        TAbsc* a = set.Get(i);
        // Only shared vertices and crossings count: the segment's box, which
        // shrinks as the segment is divided.
        cand.Scan({a->Box()}, Margin(0));
        for (int j = cand.From(st.SelfTest ? i + 1 : runEnd); j < set.Count(); j = cand.From(j + 1)) {
            if (st.Examined) ++*st.Examined;
            TAbsc* c = set.Get(j);
            if (c == a || !c->IsOverRectangle(a->Box(), 0)) continue;
            bool id11, id22, id12, id21;
            a->IdentTest(*c, id11, id22, id12, id21);
            auto markNextOfC = [&] {
                if (j + 1 < set.Count() && set[j + 1].Line == c->Line && set[j + 1].Index == c->Index + 1)
                    set[j + 1].IsNewEnd = true;
            };
            if (id11 && id22) {
                a->IsDeleted = true;
                a->NewAbscissa = c;
                if (a->IsFirst() && !c->IsFirst()) c->IsNewEnd = true;
                if (a->IsLast() && !c->IsLast()) markNextOfC();
                break;
            }
            if (id12 && id21) {
                a->IsDeleted = true;
                a->Swap = true;
                a->NewAbscissa = c;
                if (a->IsLast() && !c->IsFirst()) c->IsNewEnd = true;
                if (a->IsFirst() && !c->IsLast()) markNextOfC();
                break;
            }
            if (id11) {
                if (!a->IsFirst()) a->IsNewEnd = true;
                if (!c->IsFirst()) c->IsNewEnd = true;
            } else if (id12) {
                if (!a->IsFirst()) a->IsNewEnd = true;
            } else if (id21) {
                const bool follows = c->Line == a->Line && c->Index == a->Index + 1;
                if (!c->IsFirst() && !follows) c->IsNewEnd = true;
            } else if (!id22) {
                TDoubleCoord x;
                bool onA = false, onC = false;
                if (!joingeo::IntersectSegments(a->P1(), a->P2(), c->P1(), c->P2(), x, onA, onC) || !onA
                    || !onC)
                    continue;
                TAbsc* na = set.CreateDividedWith(*a, x);
                na->IsNewEnd = true;
                set.InsertAbsc(i + 1, na);
                ++runEnd;
                if (j > i) ++j;  // c moved one place on
                TAbsc* nc = set.CreateDividedWith(*c, x);
                nc->IsNewEnd = true;
                if (c->Line == line) ++runEnd;
                set.InsertAbsc(j + 1, nc);
                ++j;  // the candidates go on after c's new piece
            }
        }
    }
    // Duplicates recorded against a remainder that is dropped below forget it.
    for (int i = 0; InFirstRun(set, i); ++i) {
        TAbsc& a = set[i];
        if (a.NewAbscissa && a.NewAbscissa->IsNew && !a.NewAbscissa->IsNewEnd) a.NewAbscissa = nullptr;
    }
    // Vertices put into other lines that no vertex of L lies on any more go.
    for (int i = 1; i < set.Count();) {
        if (set[i].IsNew && !set[i].IsNewEnd)
            set.DeleteAbsc(i);
        else
            ++i;
    }
}

void DeleteZeroAbscInFirstLine(TAbscSet& set, double snap)
{
    for (int i = 0; InFirstRun(set, i);) {
        const TAbsc& a = set[i];
        const TDoubleCoord p = a.P1(), q = a.P2();
        if (p == q || (snap > 0 && joingeo::WithinTolerance(p, q, snap)))
            set.DeleteAbsc(i);
        else
            ++i;
    }
}

void DivideAbscs(TAbscSet& set, double maxLength, double roundKoef, bool divideLines)
{
    if (!(maxLength > 0)) return;
    for (int i = 0; i < set.Count(); ++i) {
        TAbsc& a = set[i];
        const double len = a.Length();
        if (!(len > maxLength)) continue;
        const double n = std::trunc(len / maxLength) + 1;
        const TDoubleCoord p = joingeo::PointTowards(a.P1(), a.P2(), len / n, roundKoef);
        if (p == a.P1() || p == a.P2()) continue;  // rounding left no room for a vertex
        TAbsc* piece = set.CreateDividedWith(a, p);
        if (divideLines) piece->IsNewEnd = true;
        set.InsertAbsc(i + 1, piece);
    }
}
