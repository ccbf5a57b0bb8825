#include "gis/topology/joinrules.h"

#include <cmath>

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

int FirstCandidate(const TAbscSet& set, int i, bool selfTest)
{
    return selfTest ? i + 1 : set.FirstRunCount();
}

// One pass of the point rule over candidates [from, to).
void PointPass(TAbscSet& set, int i, int from, int to, const TJoinRuleSettings& st, bool fix)
{
    TAbsc& a = set[i];
    const double snap = st.SnapDistance;
    const TDoubleRect box = a.Box();
    double bestBegin = 1e30, bestEnd = 1e30;
    TDoubleCoord toBegin, toEnd;
    bool haveBegin = false, haveEnd = false;
    const bool testBegin = !st.OnlyEnds || a.IsFirst();
    const bool testEnd = a.IsLast();
    for (int j = from; j < to; ++j) {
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
    for (int i = 0; InFirstRun(set, i); ++i) {
        progress.At(i);
        const int runEnd = set.FirstRunCount();
        if (st.SelfTest) PointPass(set, i, i + 1, runEnd, st, false);
        PointPass(set, i, runEnd, set.Count(), st, true);
    }
}

void JoinNewPointOldAbsc(TAbscSet& set, const TJoinRuleSettings& st)
{
    if (set.Empty()) return;
    TRuleProgress progress(
        set, st.Feedback, "Nové body a staré úsečky", "Porovnávání nových bodů s úsečkami: ");
    const double snap = st.SnapDistance;
    for (int i = 0; InFirstRun(set, i); ++i) {
        progress.At(i);
        TAbsc* a = set.Get(i);
        if (st.OnlyEnds && !a->IsFirst() && !a->IsLast()) continue;
        for (int j = FirstCandidate(set, i, st.SelfTest); j < set.Count(); ++j) {
            TAbsc* c = set.Get(j);
            if (c == a || !c->IsOverRectangle(a->Box(), snap)) continue;
            TDoubleCoord foot;
            if (!a->FixedBegin && (!st.OnlyEnds || a->IsFirst()) && a->JoinToAbsc(true, *c, snap, foot)) {
                if (st.DivideOldLine) set.InsertAbsc(j + 1, set.CreateDividedWith(*c, foot));
            }
            if (a->IsLast() && !a->FixedEnd && a->JoinToAbsc(false, *c, snap, foot)) {
                if (st.DivideOldLine) {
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
    for (int i = 0; InFirstRun(set, i); ++i) {
        progress.At(i);
        TAbsc* a = set.Get(i);
        TPointsLine points(a->P1());
        const TDoubleRect box = a->Box();
        for (int j = FirstCandidate(set, i, st.SelfTest); j < set.Count(); ++j) {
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
            piece = n;
        }
        i = pos;
    }
}

void JoinAbscAbsc(TAbscSet& set, const TJoinRuleSettings& st)
{
    if (set.Empty()) return;
    TRuleProgress progress(set, st.Feedback, "Nové a staré úsečky", "Porovnávání nových úseček s úsečkami: ");
    for (int i = 0; InFirstRun(set, i); ++i) {
        progress.At(i);
        TAbsc* a = set.Get(i);
        for (int j = FirstCandidate(set, i, st.SelfTest); j < set.Count(); ++j) {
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
                if (j > i) ++j;  // c moved one place on
                TAbsc* nc = set.CreateDividedWith(*c, x);
                nc->IsNewEnd = true;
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
