/*
 * Joins polylines into a network one line at a time, keeping the finished lines in a cell grid.
 * TJoinLines::DoIt copies the map lines into TJoinLine records, whose Tag leads back to the map
 * element, and hands them to TLineJoiner::Run. For an input line the joiner gathers its segments
 * and the nearby finished ones in a TAbscSet, lets the join rules work on that set, and then Save
 * files the result, cutting the lines that need it. The grid is both search index and output, so a
 * line that is not filed is neither joined to nor delivered. Cuts reach the map elements through
 * the sink during the run; vertices changed in place are written back by DoIt afterwards.
 */
#include "gis/topology/linejoin.h"

#include "core/model/messages.h"
#include "core/model/registry.h"
#include "gis/geometry/geometry.h"
#include "gis/topology/exchangehooks.h"
#include "platform/encoding/codepage.h"
#include "platform/errors/exception.h"
#include "platform/ui/userinteraction.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <unordered_set>

// ---------------------------------------------------------------- TJoinProtocol

void TJoinProtocol::Add(const QString& text)
{
    if (!Use || m_failed) return;
    QFile f(Path);
    // Append mode keeps the earlier entries and creates a missing file. The second attempt,
    // without Append, serves a target that refuses that mode and starts from an empty file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) && !f.open(QIODevice::WriteOnly)) {
        // Said once; later entries of the run are dropped without a word.
        m_failed = true;
        const QString message = QStringLiteral("Protocol ") + text + QStringLiteral(" open error");
        if (Report)
            Report(message);
        else
            dx::ui::ui().message(message, dx::ui::MessageKind::Error);
        return;
    }
    // The file is opened without QIODevice::Text, so the line end is spelled out here and is the
    // same on all platforms.
    f.write(dx::encoding::toCodePage(text + QStringLiteral("\r\n"), "CP1250"));
}

// Also clears the failure flag, so the next entry tries the file again and may report again.
void TJoinProtocol::Reset()
{
    m_failed = false;
    QFile f(Path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.close();
}

// ---------------------------------------------------------------- TLineGrid

void TLineGrid::Reset(const TDoubleRect& extent, int expectedLines)
{
    m_extent = extent;
    const double w = std::max(extent.MaxX - extent.MinX, 0.0);
    const double h = std::max(extent.MaxY - extent.MinY, 0.0);
    // About sqrt(n) cells go along the longer side. With an extent of 1000 by 400 and 100 expected
    // lines, k is 10, a cell measures 100, and the grid gets 11 by 5 cells.
    const int k = std::clamp(int(std::ceil(std::sqrt(double(std::max(expectedLines, 1))))), 1, 1024);
    m_cell = std::max(w, h) / k;
    // No lines, or a single point, give a cell size of 0; the fallback keeps the divisions here
    // and in CellRange defined.
    if (!(m_cell > 0) || !std::isfinite(m_cell)) m_cell = 1;
    // The extra cell takes coordinates lying exactly on the far edge of the extent, hence a limit
    // of 1025 for at most 1024 divisions.
    m_nx = std::clamp(int(w / m_cell) + 1, 1, 1025);
    m_ny = std::clamp(int(h / m_cell) + 1, 1, 1025);
    m_cells.assign(size_t(m_nx) * size_t(m_ny), {});
    // Lines still filed from an earlier run must lose their entry number before the entries go,
    // otherwise Add would take them for filed and pass them over.
    for (const Entry& e : m_entries)
        if (e.line) e.line->Entry = -1;
    m_entries.clear();
    m_count = 0;
}

// Turns a box into an inclusive range of cells. Coordinates outside the extent are clamped to the
// border cells, for filing and searching alike, so a box beyond the extent is still found by a
// search that overlaps it.
void TLineGrid::CellRange(const TDoubleRect& r, int& x0, int& y0, int& x1, int& y1) const
{
    auto cell = [this](double v, double origin, int n) {
        const double c = std::floor((v - origin) / m_cell);
        if (!(c > 0)) return 0;  // NaN too
        // Compared as double before the cast, because a far coordinate may not fit an int.
        return c >= n - 1 ? n - 1 : int(c);
    };
    x0 = cell(r.MinX, m_extent.MinX, m_nx);
    x1 = cell(r.MaxX, m_extent.MinX, m_nx);
    y0 = cell(r.MinY, m_extent.MinY, m_ny);
    y1 = cell(r.MaxY, m_extent.MinY, m_ny);
}

// Files the line under a new entry number; a line already filed is left as it is. The box is
// stored with the entry because the vertices may change later, and Remove must visit the same
// cells that were filled here.
void TLineGrid::Add(TJoinLine* line)
{
    if (line->Entry >= 0) return;
    const int e = int(m_entries.size());
    m_entries.push_back({line, line->Box()});
    line->Entry = e;
    int x0, y0, x1, y1;
    CellRange(m_entries.back().box, x0, y0, x1, y1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) m_cells[size_t(y) * size_t(m_nx) + size_t(x)].push_back(e);
    ++m_count;
}

void TLineGrid::Remove(TJoinLine* line)
{
    const int e = line->Entry;
    if (e < 0) return;
    int x0, y0, x1, y1;
    // Uses the box stored at filing time, not the present one, which may cover other cells.
    CellRange(m_entries[size_t(e)].box, x0, y0, x1, y1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            auto& cell = m_cells[size_t(y) * size_t(m_nx) + size_t(x)];
            cell.erase(std::remove(cell.begin(), cell.end(), e), cell.end());
        }
    // The entry stays as an empty slot, since the cells hold positions in m_entries and erasing
    // one would shift the numbers after it.
    m_entries[size_t(e)].line = nullptr;
    line->Entry = -1;
    --m_count;
}

bool TLineGrid::Contains(const TJoinLine* line) const { return line->Entry >= 0; }

// Collects entries from the cells under the widened box, then tests the stored boxes, as a cell
// may also hold lines that lie outside the search. The result replaces the contents of out.
void TLineGrid::Query(const TDoubleRect& r, double tolerance, std::vector<TJoinLine*>& out)
{
    out.clear();
    const TDoubleRect w {r.MinX - tolerance, r.MinY - tolerance, r.MaxX + tolerance, r.MaxY + tolerance};
    int x0, y0, x1, y1;
    CellRange(w, x0, y0, x1, y1);
    ++m_visit;
    std::vector<int> hits;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            for (int e : m_cells[size_t(y) * size_t(m_nx) + size_t(x)]) {
                const Entry& en = m_entries[size_t(e)];
                // A line lies in several cells, so it is stamped with the number of this search
                // and tested once. The line pointer cannot be null here, because Remove takes the
                // entry number out of the cells before it clears the pointer.
                if (en.line->Visit == m_visit) continue;
                en.line->Visit = m_visit;
                if (en.box.MinX <= w.MaxX && en.box.MaxX >= w.MinX && en.box.MinY <= w.MaxY
                    && en.box.MaxY >= w.MinY)
                    hits.push_back(e);
            }
    std::sort(hits.begin(), hits.end());  // filing order: the same answer whatever the cells
    for (int e : hits) out.push_back(m_entries[size_t(e)].line);
}

std::vector<TJoinLine*> TLineGrid::Lines() const
{
    std::vector<TJoinLine*> r;
    r.reserve(size_t(m_count));
    for (const Entry& e : m_entries)
        if (e.line) r.push_back(e.line);
    return r;
}

// ---------------------------------------------------------------- TLineJoiner

namespace {

double PolylineLength(const TDoubleCoord* c, size_t n)
{
    double s = 0;
    for (size_t i = 1; i < n; ++i) s += joingeo::Distance(c[i - 1], c[i]);
    return s;
}

bool RunHasChanges(const TAbscSet& set, int first, int last)
{
    for (int i = first; i <= last; ++i)
        if (set[i].IsNew || set[i].IsNewEnd || set[i].IsDeleted) return true;
    return false;
}

// Counts the pieces a run falls into. The end of the last segment is not asked about, as it is the
// end of the run anyway: four segments with a piece ending after the second give 2.
int RunPieces(const TAbscSet& set, int first, int last)
{
    int k = 1;
    for (int i = first; i < last; ++i)
        if (set.PieceEndsAfter(i)) ++k;
    return k;
}

}  // namespace

TLineJoiner::TLineJoiner()
{
    ShowMessage = [](const QString& text) { dx::ui::ui().message(text, dx::ui::MessageKind::Error); };
}

TLineJoiner::~TLineJoiner() = default;

// A deque keeps its elements in place when it grows at the end, so the pointers held by the grid,
// the sets and the input list stay valid while pieces are added. Replaced lines stay here too,
// marked Dead.
TJoinLine* TLineJoiner::NewLine() { return &m_lines.emplace_back(); }

TJoinLine* TLineJoiner::AddLine(std::vector<TDoubleCoord> coords, int no, const void* source)
{
    TJoinLine* l = NewLine();
    l->Coords = std::move(coords);
    l->No = no;
    l->Source = source;
    m_input.push_back(l);
    return l;
}

TJoinLine* TLineJoiner::AddFixedLine(std::vector<TDoubleCoord> coords, int no, const void* source)
{
    TJoinLine* l = NewLine();
    l->Coords = std::move(coords);
    l->No = no;
    l->Source = source;
    m_fixed.push_back(l);
    return l;
}

// Sizes the grid over all input and fixed lines, files the fixed ones, and then joins the input
// lines one by one. Pieces made on the way go to the grid but not to m_input, so the loop does not
// meet them again.
bool TLineJoiner::Run()
{
    bool haveExtent = false;
    TDoubleRect extent {};
    auto widen = [&](const TJoinLine* l) {
        if (l->Coords.empty()) return;
        const TDoubleRect b = l->Box();
        if (!haveExtent) {
            extent = b;
            haveExtent = true;
            return;
        }
        extent = {std::min(extent.MinX, b.MinX), std::min(extent.MinY, b.MinY), std::max(extent.MaxX, b.MaxX),
            std::max(extent.MaxY, b.MaxY)};
    };
    for (TJoinLine* l : m_input) {
        l->Done = false;
        widen(l);
    }
    for (TJoinLine* l : m_fixed) widen(l);
    m_grid.Reset(extent, int(m_input.size() + m_fixed.size()));
    for (TJoinLine* l : m_fixed) {
        l->Done = true;
        m_grid.Add(l);
    }

    const int n = int(m_input.size());
    // Progress is shown only for more than 100 lines. With 101 lines the positions run from 0 to
    // 100 while i counts down from 100 to 0.
    TJoinFeedback* progress = n > 100 ? Feedback : nullptr;
    if (progress) progress->ProgressStart(QStringLiteral("Spojování linií"), n - 1);
    try {
        for (int i = n - 1; i >= 0; --i) {
            TJoinLine* l = m_input[size_t(i)];
            if (progress) {
                QString text = QStringLiteral("Lin ") + QString::number(i);
                if (l->Coords.size() >= 101)
                    text += QStringLiteral(" crds: %1: %2 m")
                                .arg(qulonglong(l->Coords.size()), 3)
                                .arg(l->Length(), 6, 'f', 2);
                progress->ProgressStep(n - 1 - i, text);
            }
            if (Feedback) Feedback->ProcessMessages();
            // JoinOne handles failures of comparing and saving itself. What reaches the handler
            // below comes from elsewhere, such as the message processing or DivideAbscs, and ends
            // the run.
            if (!l->Dead && !l->Done) JoinOne(*l);
        }
    } catch (const std::exception& e) {
        if (progress) progress->ProgressEnd();
        ShowMessage(ExceptionText(e));
        return false;
    }
    if (progress) progress->ProgressEnd();
    return true;
}

// Fills the set with the segments of the line, followed by the nearby ones of finished lines, and
// applies the join rules in a fixed order, each to what the previous one left. The set can become
// empty on the way, so this is tested before each step.
void TLineJoiner::Compare(TJoinLine& line, TAbscSet& set)
{
    set.Clear();
    // Checked before any segment is made. JoinOne catches the exception, so a bad coordinate costs
    // this one line and not the run.
    for (const TDoubleCoord& c : line.Coords)
        if (!std::isfinite(c.X) || !std::isfinite(c.Y))
            throw Exception(QStringLiteral("neplatná souřadnice lomového bodu"));
    set.AppendLine(&line);
    CollectNearby(line, set);
    TJoinRuleSettings st;
    st.SnapDistance = Settings.SnapDistance;
    st.OnlyEnds = Settings.OnlyEnds;
    st.SelfTest = Settings.SelfTest;
    st.Feedback = Feedback;
    st.CandidateIndex = Settings.CandidateIndex;
    st.Examined = Settings.Examined;
    // Only this first cleaning uses the snap distance, and it is left out when just the ends are
    // to be joined; the later ones pass 0.
    if (!set.Empty() && !Settings.OnlyEnds) DeleteZeroAbscInFirstLine(set, Settings.SnapDistance);
    if (!set.Empty()) {
        JoinPointToPoint(set, st);
        DeleteZeroAbscInFirstLine(set, 0);
    }
    if (!set.Empty()) {
        // Switched on for this one rule and off again, because the same settings go on to the
        // rules below.
        st.DivideOldLine = true;
        JoinNewPointOldAbsc(set, st);
        st.DivideOldLine = false;
        DeleteZeroAbscInFirstLine(set, 0);
    }
    if (!set.Empty()) {
        JoinNewAbscOldPoint(set, st);
        DeleteZeroAbscInFirstLine(set, 0);
        JoinAbscAbsc(set, st);
    }
}

// Narrows the finished lines in two steps: the grid gives lines whose box is near, then their
// segments are tested one by one against the segments of the line. The tests use boxes only, so a
// segment that passes may still lie farther away than the tolerance.
void TLineJoiner::CollectNearby(TJoinLine& line, TAbscSet& set)
{
    const double tol = Settings.SnapDistance;
    // Must be taken before anything is appended: up to this count the set holds the segments of
    // the line itself.
    const int own = set.Count();
    if (own == 0) return;
    m_grid.Query(line.Box(), tol, m_near);
    // The segments of the line, indexed by their boxes when there are more
    // than a few.
    std::vector<TDoubleRect> boxes;
    boxes.reserve(size_t(own));
    for (int i = 0; i < own; ++i) boxes.push_back(set[i].Box());
    TBoxTree index;
    constexpr int kIndexedFrom = 8;
    if (own > kIndexedFrom) {
        std::vector<std::pair<TDoubleRect, int>> numbered;
        numbered.reserve(boxes.size());
        for (int i = 0; i < own; ++i) numbered.push_back({boxes[size_t(i)], i});
        index.Build(std::move(numbered));
    }
    for (TJoinLine* other : m_near) {
        if (other == &line || other->Dead) continue;
        // Two lines without a source both hold nullptr and so count as having the same source.
        if (Settings.CompareOnlyDifferentSource && other->Source == line.Source) continue;
        for (int k = 0; k + 1 < int(other->Coords.size()); ++k) {
            const TDoubleCoord a = other->Coords[size_t(k)], b = other->Coords[size_t(k) + 1];
            // With a tolerance of 0.5 and an own segment from (0,0) to (10,0), a segment starting
            // at x = 10.4 and running right widens to 9.9 and is taken; one starting at 10.6
            // widens to 10.1 and is not.
            const TDoubleRect w {std::min(a.X, b.X) - tol, std::min(a.Y, b.Y) - tol, std::max(a.X, b.X) + tol,
                std::max(a.Y, b.Y) + tol};
            bool near = false;
            if (own > kIndexedFrom) {
                index.Query(w, [&near](int) { near = true; });
            } else {
                near = std::any_of(boxes.begin(), boxes.end(), [&w](const TDoubleRect& r) {
                    return r.MinX <= w.MaxX && r.MaxX >= w.MinX && r.MinY <= w.MaxY && r.MaxY >= w.MinY;
                });
            }
            // Segments of one line are appended together and in vertex order, but those that are
            // not near are left out, so a line may be in the set only in part. SaveRun allows for
            // that.
            if (near) set.Append(set.Make(other, k));
        }
        if (Feedback) Feedback->ProcessMessages();
    }
}

void TLineJoiner::JoinOne(TJoinLine& line)
{
    // Such a line is neither marked done nor filed, so it does not appear in the output. With
    // MinLength 0 this still drops lines of zero length.
    if (line.Length() <= Settings.MinLength) return;
    line.Done = true;
    TAbscSet set;
    try {
        Compare(line, set);
    } catch (const std::exception& e) {
        Protocol.Add(QStringLiteral("Chyba při komparaci linie č.") + QString::number(line.No)
            + QStringLiteral(": ") + ExceptionText(e));
        return;  // the line stays where it was, out of the joined network
    }
    // Nothing of the line survived the rules, so there is nothing to save and it stays out of the
    // grid.
    if (set.Empty() || set[0].Line != &line) return;
    if (Settings.MaxOutputAbscLength > 0)
        DivideAbscs(set, Settings.MaxOutputAbscLength, Settings.RoundKoef, Settings.DivideOutputLines);
    try {
        Save(set);
    } catch (const std::exception& e) {
        ShowMessage(QStringLiteral("Chyba při ukládání linie č. ") + QString::number(set[0].LineNo())
            + QStringLiteral(" : ") + ExceptionText(e));
        // Whatever was not replaced stays where the output finds it.
        if (!line.Dead) m_grid.Add(&line);
    }
}

// Walks the set run by run, a run being the segments of one line. The finished lines come first
// and the new line, which holds the first run, last. A finished line that is cut is replaced by
// pieces, one that only changed in place is filed anew, and an unchanged one is left alone.
void TLineJoiner::Save(TAbscSet& set)
{
    const int firstLast = set.FirstRunCount() - 1;
    for (int first = firstLast + 1; first < set.Count();) {
        const int last = set.LastOfRun(first);
        TJoinLine* other = set[first].Line;
        if (RunHasChanges(set, first, last)) {
            if (RunPieces(set, first, last) > 1)
                SaveRun(set, first, last);
            else
                Refile(other);  // a vertex was put on it in place
        }
        first = last + 1;
    }
    TJoinLine* line = set[0].Line;
    if (!RunHasChanges(set, 0, firstLast)) {
        // The length is tested again because the rules may have moved vertices since JoinOne
        // looked at it.
        if (line->Coords.size() > 1 && line->Length() > Settings.MinLength) m_grid.Add(line);
    } else {
        SaveRun(set, 0, firstLast);
    }
}

// Brings the stored box up to date after the vertices changed. The line gets a new entry number
// and so moves to the end of the output order. A line that is not filed stays out.
void TLineJoiner::Refile(TJoinLine* line)
{
    if (!m_grid.Contains(line)) return;
    m_grid.Remove(line);
    m_grid.Add(line);
}

// Replaces line p by the pieces of its run. It first works out the vertex range of each piece,
// then makes and files the pieces, retires p, points the set at the pieces, and tells the sink
// last.
void TLineJoiner::SaveRun(TAbscSet& set, int first, int last)
{
    TJoinLine* p = set[first].Line;
    struct Piece {
        int from, to;         // positions of its segments
        size_t v0, v1;        // vertex range in p
        TJoinLine* existing;  // a duplicated stretch: the existing line
        bool swap;
        TJoinLine* made;
    };
    std::vector<Piece> pieces;
    // Neighbouring stretches that duplicate the same line are told once. Only the last one told is
    // remembered, so duplicates of A, A, B, A are told as A, B, A.
    const TJoinLine* announced = nullptr;
    size_t v0 = 0;
    for (int k = first; k <= last;) {
        int e = k;
        while (e < last && !set.PieceEndsAfter(e)) ++e;
        // The first piece starts at vertex 0 and the last one ends at the last vertex, so parts of
        // p that were not in the set are kept. For 10 vertices with segments 3, 4 and 5 in the set
        // and a cut after 4, the pieces cover vertices 0 to 5 and 5 to 9; both hold the vertex of
        // the cut.
        const size_t v1 = e == last ? p->Coords.size() - 1 : size_t(set[e].Index) + 1;
        const TAbsc& head = set[k];
        // The first segment decides for the whole piece whether it is dropped as a duplicate.
        if (head.IsDeleted) {
            if (head.NewAbscissa && head.NewAbscissa->Line != announced) {
                announced = head.NewAbscissa->Line;
                pieces.push_back({k, e, v0, v1, head.NewAbscissa->Line, head.Swap, nullptr});
            }
        } else if (v1 > v0 && PolylineLength(p->Coords.data() + v0, v1 - v0 + 1) > Settings.MinLength) {
            // A piece no longer than MinLength is left out without a word to the sink.
            pieces.push_back({k, e, v0, v1, nullptr, false, nullptr});
        }
        v0 = v1;
        k = e + 1;
    }
    // The pieces go into the output first; only then is p taken out and
    // replaced, so that a failure on the way leaves p whole where it was.
    for (Piece& pc : pieces) {
        if (pc.existing) continue;
        TJoinLine* n = NewLine();
        n->Coords.assign(
            p->Coords.begin() + std::ptrdiff_t(pc.v0), p->Coords.begin() + std::ptrdiff_t(pc.v1) + 1);
        n->No = p->No;
        n->Source = p->Source;
        n->Done = p->Done;
        pc.made = n;
    }
    for (Piece& pc : pieces)
        if (pc.made) m_grid.Add(pc.made);
    // Does nothing when p is the line being joined, which has not been filed yet.
    m_grid.Remove(p);
    p->Dead = true;
    for (Piece& pc : pieces) {
        if (!pc.made) continue;
        // Later steps that read the set must find the live piece instead of the dead p. Indices
        // become relative to the piece: segment 7 of p is segment 2 of a piece starting at vertex
        // 5.
        for (int k = pc.from; k <= pc.to; ++k) {
            set[k].Line = pc.made;
            set[k].Index -= int(pc.v0);
        }
    }
    if (!Sink) return;
    for (Piece& pc : pieces) {
        if (pc.made)
            Sink->PieceMade(*p, *pc.made);
        else
            Sink->DuplicateFound(*p, *pc.existing, pc.swap);
    }
    // Must come last, as the receiver may free what stands behind p, and the calls above still
    // read it.
    Sink->LineReplaced(*p);
}

// ---------------------------------------------------------------- TJoinLines

KAVRA_IMPLEMENT(TQTreeTopLin, "TopoJoin")
KAVRA_IMPLEMENT(TJoinLines, "TopoJoin")

namespace {

// The line's number: its property "Cislo" where it has one.
int LineNumber(TElement* e)
{
    const QString name = QStringLiteral("Cislo");
    return e && e->HasPropertyByName(name) ? e->GetPropertyIntByName(name) : -1;
}

// Returns a copy, so the joiner can move vertices freely while the element keeps its old ones
// until DoIt writes them back.
std::vector<TDoubleCoord> VerticesOf(TPolyLineElement* line)
{
    const std::span<const TDoubleCoord> v = line->CoordsView();
    return {v.begin(), v.end()};
}

// Tells the owners of a line that data replaces (a part of) it, before the
// joining goes on. The application carries engine messages through its
// hook; a program without one (a headless run, a script host, a benchmark)
// has nobody to carry them, and a posted message would be dropped unread, so
// the owners take it here, one after the other, as the hook would hand it
// to them. Otherwise the pieces of every cut line would never reach the
// layers that held it, and the line itself is freed.
void TellOwnersOfDivision(TElement* from, TElement* data)
{
    if (HasApplicationMessageHook() && QCoreApplication::instance()) {
        from->PostMsgToOwners(tm_DivideGeometry, data, false);
        DrainEngineMessages();
        return;
    }
    // The owners are gathered before the first one is told, since handling the message may change
    // who owns the line.
    std::vector<TEntity*> owners;
    for (int i = 0; i < from->GetOwnersCount(); ++i)
        if (TEntity* o = from->GetOwnerEntity(i)) owners.push_back(o);
    for (TEntity* owner : owners) {
        auto* m = new TKavraMessage();
        m->CreateAll(tm_DivideGeometry, from, owner, data, false);
        // The answer is not looked at: an owner that handles the message does not keep it from the
        // others.
        bool handled = false;
        owner->HandleMessage(m, handled);
        delete m;
    }
}

// Progress of the run and of its rules through the tool.
class TToolFeedback : public TJoinFeedback {
public:
    explicit TToolFeedback(TTool& tool) : m_tool(tool) { }
    void ProgressStart(const QString& title, int maximum) override
    {
        m_tool.StartProgress(title, 0, maximum);
    }
    void ProgressStep(int position, const QString& text) override
    {
        m_tool.SetProgress(position);
        m_tool.SetProgressText(text);
    }
    void ProgressEnd() override { m_tool.SetProgressText(QStringLiteral("OK.")); }
    void ProcessMessages() override { ProcessPendingMessages(); }

private:
    TTool& m_tool;
};

// Turns what the joining does to its plain lines into shapes: each piece
// becomes a polyline in the output tree, announced to the owners of the line
// it came from before anything else happens; a replaced line is freed.
class TElementSink : public TJoinSink {
public:
    explicit TElementSink(TQTreeTopLin& tree) : m_tree(tree) { }
    TPolyLineElement* Element(const TJoinLine& l) const { return static_cast<TPolyLineElement*>(l.Tag); }

    // Builds the polyline of a piece with the name, identifiers, time stamp and GIndex of the line
    // it came from, so all pieces of a line share them. Tag must be set here, because later cuts
    // and the final write-back reach the element through it.
    void PieceMade(TJoinLine& line, TJoinLine& piece) override
    {
        TPolyLineElement* from = Element(line);
        auto* n = new TPolyLineElement();
        n->SetName(from->Name());
        n->SetUUID(from->UUID());
        n->SetUID(from->UID());
        n->SetTimeStamp(from->TimeStamp());
        n->SetIsDone(piece.Done);
        n->SetCoords(piece.Coords);
        n->RecalculateRect();
        n->CalculateLabelProps();
        n->SetGIndex(from->GIndex());
        piece.Tag = n;
        m_tree.Extend(n);  // the tree is its first owner
        Filed.insert(n);
        // The angle of the line about to be freed carries the direction to the owners: 0 when the
        // data runs the same way, 1 when it runs the other way, as DuplicateFound sets it.
        from->SetAngle(0);
        TellOwnersOfDivision(from, n);
    }

    void DuplicateFound(TJoinLine& line, TJoinLine& existing, bool swap) override
    {
        try {
            TPolyLineElement* from = Element(line);
            TPolyLineElement* to = Element(existing);
            if (!from || !to) return;
            from->SetAngle(swap ? 1 : 0);
            // The existing line takes over the GIndex of the line it stands in for before the
            // owners are told.
            to->SetGIndex(from->GIndex());
            TellOwnersOfDivision(from, to);
        } catch (const std::exception&) {
            dx::ui::ui().message(QStringLiteral("hopla!"), dx::ui::MessageKind::Error);
        }
    }

    void LineReplaced(TJoinLine& line) override
    {
        delete Element(line);  // its owners (layers, tree leaves) let go of it
        line.Tag = nullptr;
    }

private:
    TQTreeTopLin& m_tree;

public:
    // Elements that PieceMade has put into the tree. An entry stays when its piece is cut again
    // and freed, so these pointers serve for comparison only and must not be followed.
    std::unordered_set<TElement*> Filed;
};

}  // namespace

TJoinLines::~TJoinLines() = default;

void TJoinLines::DescribeClass(TClassBuilder<TJoinLines>& b)
{
    b.prop(
        "SnapDistance", [](TJoinLines* t) { return t->SnapDistance; },
        [](TJoinLines* t, double v) { t->SnapDistance = v; });
    b.prop(
        "MinLength", [](TJoinLines* t) { return t->MinLength; },
        [](TJoinLines* t, double v) { t->MinLength = v; });
    b.prop(
        "OnlyEnds", [](TJoinLines* t) { return t->OnlyEnds; },
        [](TJoinLines* t, bool v) { t->OnlyEnds = v; });
    b.prop(
        "SelfTest", [](TJoinLines* t) { return t->SelfTest; },
        [](TJoinLines* t, bool v) { t->SelfTest = v; });
    b.prop(
        "PrepocitavatPopBodyLinii", [](TJoinLines* t) { return t->PrepocitavatPopBodyLinii; },
        [](TJoinLines* t, bool v) { t->PrepocitavatPopBodyLinii = v; });
    b.prop(
        "CompareOnlyDifferentSource", [](TJoinLines* t) { return t->CompareOnlyDifferentSource; },
        [](TJoinLines* t, bool v) { t->CompareOnlyDifferentSource = v; });
    b.prop(
        "MaxOutputAbscLength", [](TJoinLines* t) { return t->MaxOutputAbscLength; },
        [](TJoinLines* t, double v) { t->MaxOutputAbscLength = v; });
    b.prop(
        "RoundKoef", [](TJoinLines* t) { return t->RoundKoef; },
        [](TJoinLines* t, double v) { t->RoundKoef = v; });
    b.prop(
        "DivideOutputLines", [](TJoinLines* t) { return t->DivideOutputLines; },
        [](TJoinLines* t, bool v) { t->DivideOutputLines = v; });
    // Goes through the setter because assigning the path has an effect on the file, unlike the
    // plain values above.
    b.prop("Protocol", &TJoinLines::Protocol, &TJoinLines::SetProtocol);
    b.prop(
        "UseProtocol", [](TJoinLines* t) { return t->UseProtocol; },
        [](TJoinLines* t, bool v) { t->UseProtocol = v; });
    b.prop(
        "ProtocoledLine", [](TJoinLines* t) { return t->ProtocoledLine; },
        [](TJoinLines* t, qint32 v) { t->ProtocoledLine = v; });
    b.prop("FixedLines", &TJoinLines::FixedLines, &TJoinLines::SetFixedLines);
}

// The file is emptied here whatever UseProtocol says, and DoIt does not empty it, so several runs
// with the same path add to one file.
void TJoinLines::SetProtocol(const QString& path)
{
    m_protocol = path;
    TJoinProtocol p;
    p.Path = path;
    p.Reset();
}

// The entity is kept as a handle and looked up on each call; the result is null when the handle
// does not lead to a TEntity.
TEntity* TJoinLines::FixedLines() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_fixedLines)); }
void TJoinLines::SetFixedLines(TEntity* e) { m_fixedLines = ElementHandle(e); }

// Runs the joining over the children of the input. Without a TRectEntity as input, or when the
// tree cannot be set up, it returns without setting an output.
void TJoinLines::DoIt()
{
    auto* input = dynamic_cast<TRectEntity*>(Input());
    if (!input) return;
    auto* tree = new TQTreeTopLin();
    const TDoubleRect r = input->DoubleRect();
    try {
        tree->SetForRectangle(r.MinX, r.MinY, r.MaxX, r.MaxY);
    } catch (const std::exception& e) {
        delete tree;
        dx::ui::ui().message(ExceptionText(e), dx::ui::MessageKind::Error);
        return;
    }

    TLineJoiner joiner;
    joiner.Settings.SnapDistance = SnapDistance;
    joiner.Settings.MinLength = MinLength;
    joiner.Settings.OnlyEnds = OnlyEnds;
    joiner.Settings.SelfTest = SelfTest;
    joiner.Settings.CompareOnlyDifferentSource = CompareOnlyDifferentSource;
    joiner.Settings.MaxOutputAbscLength = MaxOutputAbscLength;
    joiner.Settings.RoundKoef = RoundKoef;
    joiner.Settings.DivideOutputLines = DivideOutputLines;
    joiner.Protocol.Path = m_protocol;
    joiner.Protocol.Use = UseProtocol;
    TToolFeedback feedback(*this);
    joiner.Feedback = &feedback;
    TElementSink sink(*tree);
    joiner.Sink = &sink;

    // Takes polylines only. The registered object of the line becomes its source, which
    // CompareOnlyDifferentSource compares, and Tag ties the record to the element for the sink and
    // the write-back.
    auto take = [](TElement* e, auto add) {
        auto* line = dynamic_cast<TPolyLineElement*>(e);
        if (!line) return;
        TJoinLine* l = add(VerticesOf(line), LineNumber(line), ExchangeServices().ObjectRegister(line));
        l->Tag = line;
    };
    if (TEntity* fixed = FixedLines())
        for (int i = 0; i < fixed->Count(); ++i)
            take(fixed->Get(i), [&](auto&&... a) { return joiner.AddFixedLine(a...); });
    for (int i = 0; i < input->Count(); ++i)
        take(input->Get(i), [&](auto&&... a) { return joiner.AddLine(a...); });
    for (TJoinLine* l : joiner.InputLines()) static_cast<TPolyLineElement*>(l->Tag)->SetIsDone(false);
    if (TEntity* fixed = FixedLines())
        for (int i = 0; i < fixed->Count(); ++i)
            if (auto* line = dynamic_cast<TPolyLineElement*>(fixed->Get(i))) line->SetIsDone(true);

    const bool ran = joiner.Run();
    // Lines that stay write back what the joining moved or put on them, and
    // every line of the network goes into the tree.
    for (TJoinLine* l : joiner.Output()) {
        auto* e = static_cast<TPolyLineElement*>(l->Tag);
        if (!e) continue;
        const std::span<const TDoubleCoord> now = e->CoordsView();
        // The four-iterator form also tells apart lists of different length, so a line that only
        // gained a vertex is written back, while an unchanged element is not touched.
        if (!std::equal(now.begin(), now.end(), l->Coords.begin(), l->Coords.end())) {
            e->SetCoords(l->Coords);
            e->RecalculateRect();
        }
        if (l->Done) e->SetIsDone(true);
        // Pieces went into the tree when they were made; this adds the lines that came through
        // whole.
        if (!sink.Filed.count(e)) tree->Extend(e);
    }
    if (!tree->IsComplete())
        dx::ui::ui().message(IncompleteIndexText(tree->MissingCount()), dx::ui::MessageKind::Warning);
    (void)ran;  // a failed run was shown; its output holds what was joined
    // Set after a failed run as well, so the caller gets the tree in either case.
    SetOutput(tree);
}
