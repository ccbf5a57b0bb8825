/*
 * Turns the records of one block into map elements. Open or Assign fills the record files first,
 * and the read methods then decode one record by its index, drop it if it is unusable, look for
 * the object in the register and build a new element if none is there. New elements get the colour
 * and style overrides and pass through the selection before the caller receives them. Areas are
 * found by following the links between line records, which yields either one ring of copied
 * vertices or a chain of shared line elements. The register, filter, condition, limits and
 * overrides are shared state, so set them before reading.
 */
#include "gis/exchange/orvik/blockreader.h"

#include "core/model/messages.h"
#include "core/model/properties.h"
#include "core/values/values.h"
#include "gis/exchange/orvik/blockformat.h"
#include "gis/exchange/orvik/blockwrite.h"
#include "gis/exchange/orvik/kindfilter.h"
#include "gis/exchange/orvikelements.h"
#include "gis/exchange/registers.h"
#include "gis/geometry/area.h"
#include "gis/geometry/coordinate.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/multigeometry.h"
#include "platform/ui/userinteraction.h"
#include "script/line/condcompiler.h"
#include "script/line/operators.h"

#include <QFile>

#include <cmath>
#include <memory>
#include <numbers>

namespace f = dx::orvik::format;
using namespace dx::orvik;

KAVRA_IMPLEMENT(TOrvikBlockReader, "C_OrvikReader")

void TOrvikBlockReader::DescribeClass(TClassBuilder<TOrvikBlockReader>& b)
{
    using E = TOrvikBlockReader;
    b.prop(
        "MinSize", [](E* e) { return e->MinSize; }, [](E* e, double v) { e->MinSize = v; });
    b.prop(
        "Condition", [](E* e) { return e->Condition; }, [](E* e, const QString& v) { e->Condition = v; });
    b.readOnly("BlockName", [](E* e) { return e->BlockName(); });
    // Writing this or Znacka goes through the setter, which also switches the override on.
    // Assigning 0 therefore forces 0 onto the elements and does not turn the override off.
    b.prop(
        "Barva", [](E* e) { return e->m_barva; }, [](E* e, qint16 v) { e->SetBarva(v); });
    b.prop(
        "Znacka", [](E* e) { return e->m_znacka; }, [](E* e, qint16 v) { e->SetZnacka(v); });
    b.readOnly("Size", [](E* e) { return qint32(e->LineCount()); }).never();
}

// Constructor and destructor are defined here because the header only forward-declares the filter,
// condition and register types, and the unique_ptr members need the complete types to delete what
// they own.
TOrvikBlockReader::TOrvikBlockReader() = default;
TOrvikBlockReader::~TOrvikBlockReader() = default;

// The result of Open is dropped here; a caller that must know whether a file failed to load uses
// the default constructor and calls Open itself.
TOrvikBlockReader::TOrvikBlockReader(const QString& blockDir) { Open(blockDir); }

// Loads all the files even after one has failed and returns false if any but the info file did.
// The register, filter, condition, limits and overrides stay as they were.
bool TOrvikBlockReader::Open(const QString& blockDir)
{
    m_blockDir = blockDir;
    bool ok = m_crd.Load(BlockFilePath(blockDir, f::kCrdFile), f::crd::kSize);
    // Load stands before "&& ok" on purpose: the other way round, the first failure would
    // short-circuit and leave the remaining files unloaded.
    ok = m_lin.Load(BlockFilePath(blockDir, f::kLinFile), f::lin::kSize) && ok;
    ok = m_are.Load(BlockFilePath(blockDir, f::kAreFile), f::are::kSize) && ok;
    ok = m_pnt.Load(BlockFilePath(blockDir, f::kPntFile), f::pnt::kSize) && ok;
    ok = m_tbx.Load(BlockFilePath(blockDir, f::kTbxFile), f::tbx::kSize) && ok;
    TRecordFile ttx, info;
    // A record size of 1 makes this a plain byte file, which TextLines then splits into labels.
    // ReadText pairs label n with text record n, so the order of the lines matters.
    ok = ttx.Load(BlockFilePath(blockDir, f::kTtxFile), 1) && ok;
    m_labels = TextLines(ttx.Bytes());
    // The result is not folded into ok, so a block without this file still counts as opened, and
    // ParseBlockInfo works on whatever bytes there are.
    info.Load(BlockFilePath(blockDir, f::kInfoFile), 1);
    m_info = ParseBlockInfo(info.Bytes());
    return ok;
}

// Fills the same members as Open, but reports no status: the caller has already obtained the
// bytes.
void TOrvikBlockReader::Assign(const QString& blockDir, const QByteArray& crd, const QByteArray& lin,
    const QByteArray& are, const QByteArray& pnt, const QByteArray& tbx, const QByteArray& ttx,
    const QByteArray& info)
{
    m_blockDir = blockDir;
    m_crd = TRecordFile(crd, f::crd::kSize);
    m_lin = TRecordFile(lin, f::lin::kSize);
    m_are = TRecordFile(are, f::are::kSize);
    m_pnt = TRecordFile(pnt, f::pnt::kSize);
    m_tbx = TRecordFile(tbx, f::tbx::kSize);
    m_labels = TextLines(ttx);
    m_info = ParseBlockInfo(info);
}

void TOrvikBlockReader::Report(const QString& text) { PostTextMsg(tm_AddToProtocol, text); }

// ---- Selection -----------------------------------------------------------------

void TOrvikBlockReader::SetFiltrDruhu(TFiltrDruhuObjektu* filter)
{
    // Setting the filter already held must do nothing, because reset with the same pointer would
    // delete it and keep the dangling address.
    if (filter != m_filter.get()) m_filter.reset(filter);
}

// An item named "@MinSize" with the text "5" sets the published property MinSize to 5. The marker
// is stripped and the rest of the name is cut to 255 characters. A null list is ignored.
void TOrvikBlockReader::SetProps(TEntity* list)
{
    if (!list) return;
    for (int i = 0; i < list->Count(); ++i) {
        auto* item = dynamic_cast<TTypeElement*>(list->Get(i));
        if (!item || !item->GetName().startsWith(QLatin1Char('@'))) continue;
        SetPublishedPropText(this, item->GetName().mid(1).left(255), item->GetAsString());
    }
}

bool TOrvikBlockReader::OKFiltrDruhu(QChar letter, TElement* element) const
{
    return !m_filter || m_filter->OKDruh(letter, element);
}

// The compiled condition is kept together with the text it came from and is compiled again only
// when Condition has changed. If compiling throws, m_condition stays null, so the next element
// tries again and shows the message again.
bool TOrvikBlockReader::OKCondition(TElement* element)
{
    if (Condition.isEmpty()) return true;
    try {
        if (!m_condition || m_conditionText != Condition) {
            // The old condition goes before the new one is compiled, so a failed compile cannot
            // leave the previous condition in use under the new text.
            m_condition.reset();
            m_conditionText = Condition;
            m_condition.reset(CreateCondition(Condition));
        }
        return IsConditionTrue(element, m_condition.get());
    } catch (const std::exception&) {
        dx::ui::ui().message(
            QStringLiteral("Condition processing Error\n") + Condition, dx::ui::MessageKind::Error);
        return true;
    }
}

// Conversion to the model can negate the coordinates and so swap which corner is the smaller.
// Corners at X 300 and 100 may become -300 and -100, hence the min and max on both axes.
TDoubleRect TOrvikBlockReader::GetRect(const TObdelnik& r) const
{
    const TDoubleCoord a = SourToModel(r.PH), b = SourToModel(r.LD);
    return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

// The comparison is inclusive, so touching counts as overlap: a rectangle from X 0 to 10 passes
// limits from 10 to 20 if the Y ranges also meet.
bool TOrvikBlockReader::OKRectLimits(const TObdelnik& r) const
{
    if (!m_hasRectLimits) return true;
    const TDoubleRect g = GetRect(r);
    return g.MinX <= m_rectLimits.MaxX && g.MaxX >= m_rectLimits.MinX && g.MinY <= m_rectLimits.MaxY
        && g.MaxY >= m_rectLimits.MinY;
}

template <class E> E* TOrvikBlockReader::Accept(std::unique_ptr<E> element, QChar letter, bool notify)
{
    // A null element is a normal input: the area builders return null when a boundary cannot be
    // followed, and it passes straight through to the caller.
    if (!element) return nullptr;
    if (m_register) m_register->RegisterObject(element.get());
    // Freeing a rejected element takes it out of the register again.
    if (!OKFiltrDruhu(letter, element.get()) || !OKCondition(element.get())) return nullptr;
    // The callback runs while the unique_ptr still owns the element, so an exception thrown there
    // frees it. Ownership goes to the caller with the release that follows.
    if (notify && OnNewObject) OnNewObject(element.get());
    return element.release();
}

void TOrvikBlockReader::ApplyOverrides(qint16& barva, qint16& znacka) const
{
    if (m_overrideBarva) barva = m_barva;
    if (m_overrideZnacka) znacka = m_znacka;
}

// On false, out is left unchanged, so a caller must not use it without testing the result or
// knowing that the index is in the file.
bool TOrvikBlockReader::LinRecord(qint64 index, TLin& out) const
{
    const char* r = m_lin.Record(index);
    if (!r) return false;
    out = DecodeLin(r);
    return true;
}

// ---- Lines -------------------------------------------------------------------

TOrvikLineElement* TOrvikBlockReader::ReadLin(qint64 index) { return ReadLine(index, true); }

// With select on, the limits, kind filter, condition, MinSize and overrides apply. With it off,
// the line comes back with its full vertices and its own colour, as an area boundary needs every
// line of its chain, whatever the selection says.
TOrvikLineElement* TOrvikBlockReader::ReadLine(qint64 index, bool select)
{
    TLin r;
    if (!LinRecord(index, r) || !IsReadableLine(r, index)) return nullptr;
    if (select && !OKRectLimits(r.OpsanyObdelnik)) return nullptr;
    if (m_register) {
        // An entry that is not a line element fails the cast and is treated as not found, so a new
        // line is built.
        if (auto* known
            = dynamic_cast<TOrvikLineElement*>(m_register->GetObject(QLatin1Char('L'), qint32(index)))) {
            // An area taking a line that is already registered gets it as it stands. In a
            // selecting read the known line is tested again and given the overrides, but
            // OnNewObject is not called for it.
            if (!select) return known;
            if (!OKFiltrDruhu(QLatin1Char('L'), known) || !OKCondition(known)) return nullptr;
            ApplyOverrides(known->Barva, known->Znacka);
            return known;
        }
    }
    const double size = std::max(std::fabs(r.OpsanyObdelnik.PH.Y - r.OpsanyObdelnik.LD.Y),
        std::fabs(r.OpsanyObdelnik.PH.X - r.OpsanyObdelnik.LD.X));
    // A vertex outside the coordinate file: the line is not read.
    const auto invalid = [&] {
        Report(QStringLiteral(" Lin reader error CISLO: ") + QString::number(r.Cislo)
            + QStringLiteral(" invalid Coordinate"));
        return nullptr;
    };
    std::vector<qint64> indexes;
    if (select && MinSize > size)
        indexes = {r.PrvniSour, r.PosledniSour};
    else if (r.PosledniSour >= r.PrvniSour) {
        // The whole range is checked before the index list is filled, so a damaged last index
        // cannot make the list grow far beyond the file. A reversed range leaves the list empty
        // and ends without a report at the test for two vertices.
        if (r.PrvniSour < 0 || r.PosledniSour >= m_crd.Count()) return invalid();
        for (qint64 i = r.PrvniSour; i <= r.PosledniSour; ++i) indexes.push_back(i);
    }
    std::vector<TDoubleCoord> coords;
    coords.reserve(indexes.size());
    for (qint64 i : indexes) {
        const char* c = m_crd.Record(i);
        // Catches the shortened case above, whose two end indexes have not been checked against
        // the file yet.
        if (!c) return invalid();
        coords.push_back(SourToModel(DecodeSour(c)));
    }
    if (coords.size() < 2) return nullptr;
    auto* geometry = new TPolyLineElement();
    geometry->SetCoords(std::move(coords));
    geometry->RecalculateRect();
    auto element = std::make_unique<TOrvikLineElement>();
    element->SetGeometry(geometry);
    // The record index becomes Cislo, not the number stored in the record; the register lookup
    // above asks for this same index.
    element->Cislo = qint32(index);
    element->Druh = r.Druh;
    element->Barva = r.Barva;
    element->Znacka = r.Znacka;
    // Overrides go in before Accept, so the filter and the condition see the new line with its
    // overridden colour and style.
    if (select) ApplyOverrides(element->Barva, element->Znacka);
    element->Presnost = r.Presnost;
    element->Symbol = r.Symbol;
    element->LeftArea = r.LevaPlocha;
    element->RightArea = r.PravaPlocha;
    const TDoubleCoord ref = SourToModel(r.PolohaSour);
    geometry->SetAbsRefX(ref.X);
    geometry->SetAbsRefY(ref.Y);
    geometry->SetAngle(r.UhelKolmice);
    // A boundary line is registered and handed out without any test and without telling
    // OnNewObject.
    if (!select) {
        if (m_register) m_register->RegisterObject(element.get());
        return element.release();
    }
    return Accept(std::move(element), QLatin1Char('L'), true);
}

// Gives a point for a line that carries a symbol: Symbol 999 yields none, 1000 does. The point
// takes the line's index as Cislo and the symbol as Znacka. Each successful call builds a new
// point that is not put in the register, so the caller owns it.
TOrvikPointElement* TOrvikBlockReader::ReadLineSymbol(qint64 index)
{
    TLin r;
    if (!LinRecord(index, r) || index == 0 || (r.Atributy & f::lin::ZrusenaL) || r.Symbol <= 999
        || !OKRectLimits(r.OpsanyObdelnik))
        return nullptr;
    auto* point = new TPointElement();
    const TDoubleCoord at = SourToModel(r.PolohaSour);
    point->SetByDoubleRect({at.X, at.Y, at.X, at.Y});
    // The symbol is turned a quarter turn from the angle stored with the line.
    point->SetAngle(r.UhelKolmice + std::numbers::pi / 2);
    auto* element = new TOrvikPointElement();
    element->SetGeometry(point);
    element->Cislo = qint32(index);
    element->Druh = r.Druh;
    element->Barva = r.Barva;
    element->Znacka = r.Symbol;
    element->Presnost = r.Presnost;
    // The element is held by a raw pointer here, so a rejected one has to be deleted by hand.
    if (!OKFiltrDruhu(QLatin1Char('L'), element)) {
        delete element;
        return nullptr;
    }
    if (OnNewObject) OnNewObject(element);
    return element;
}

// ---- Areas -------------------------------------------------------------------

bool TOrvikBlockReader::FindFirstLine(const TPlocha& area, TLin& first, bool& left, qint32& firstIndex)
{
    const auto onArea = [&](const TLin& l) {
        return !(l.Atributy & f::lin::ZrusenaL)
            && (l.LevaPlocha == area.Cislo || l.PravaPlocha == area.Cislo);
    };
    if (area.PrvniLinie > 0 && LinRecord(area.PrvniLinie, first) && onArea(first)) {
        left = first.LevaPlocha == area.Cislo;
        firstIndex = area.PrvniLinie;
        return true;
    }
    // The beep marks the fall back to the full search, which can be long in a big block. Record 0
    // is passed over, just as the named line must be above 0.
    dx::ui::ui().beep();
    for (qint64 i = 1; i < m_lin.Count(); ++i) {
        LinRecord(i, first);
        if (onArea(first)) {
            left = first.LevaPlocha == area.Cislo;
            firstIndex = qint32(i);
            return true;
        }
    }
    return false;
}

// Each line record holds two links, one per side. Koho is the index of the following line and
// Zaruku tells whether the walk goes on along its left side. Following fails for an index of 0 or
// less, one past the file, or a cancelled line; nextLeft is set even then.
bool TOrvikBlockReader::NextLine(const TLin& line, bool left, TLin& next, bool& nextLeft) const
{
    const TKohoZaco& link = left ? line.LevouNohou : line.PravouRukou;
    nextLeft = link.Zaruku;
    if (link.Koho <= 0 || link.Koho >= m_lin.Count()) return false;
    if (!LinRecord(link.Koho, next)) return false;
    return !(next.Atributy & f::lin::ZrusenaL);
}

TOrvikAreaElement* TOrvikBlockReader::ReadArea(qint64 index)
{
    const char* rec = m_are.Record(index);
    if (!rec || index == 0) return nullptr;
    TPlocha a = DecodePlocha(rec);
    if (!IsUsableAreaRecord(a.Atributy, a.Vymera) || !OKRectLimits(a.OpsanyObdelnik)) return nullptr;
    // The index replaces the stored number because it is what FindFirstLine compares with the area
    // numbers on either side of a line.
    a.Cislo = qint32(index);
    if (m_register) {
        // ReadAreaLines uses the same letter and number, so an area built by either method is
        // found here and keeps the shape it was built with.
        if (auto* known
            = dynamic_cast<TOrvikAreaElement*>(m_register->GetObject(QLatin1Char('P'), a.Cislo))) {
            if (!OKFiltrDruhu(QLatin1Char('P'), known) || !OKCondition(known)) return nullptr;
            ApplyOverrides(known->Barva, known->Znacka);
            return known;
        }
    }
    return Accept(BuildBoundary(a), QLatin1Char('P'), true);
}

// Walks from line to line and copies vertices into one ring. The first vertex is added once; each
// line then adds all but the vertex it starts from, as that is where the previous line ended. A
// left line with coordinates 0 to 3 gives 0, 1, 2, 3; a following right line with 10 to 12 starts
// at 12 and adds 11, 10.
std::unique_ptr<TOrvikAreaElement> TOrvikBlockReader::BuildBoundary(const TPlocha& a)
{
    TLin first;
    bool left = true;
    qint32 firstNo = 0;
    if (!FindFirstLine(a, first, left, firstNo)) return nullptr;
    std::vector<TDoubleCoord> ring;
    TLin line = first;
    qint32 lineNo = firstNo;
    bool onLeft = left;
    bool closed = false;
    // Damaged links can circle without coming back to the first line. The step limit ends such a
    // walk, and so does the vertex bound below: with 100 coordinates in the file, a ring that
    // would pass 202 is given up.
    for (int step = 0; step < kMaxWalk; ++step) {
        // This check is what allows the records below to be decoded without testing each one for
        // null.
        if (line.PrvniSour < 0 || line.PosledniSour < line.PrvniSour
            || qint64(line.PosledniSour) >= m_crd.Count()) {
            Report(m_blockDir + QStringLiteral(":Nelze načíst pro plochu č.") + QString::number(a.Cislo)
                + QStringLiteral(" linii č.") + QString::number(lineNo));
            return nullptr;
        }
        if (ring.empty()) {
            const qint64 start = onLeft ? line.PrvniSour : line.PosledniSour;
            ring.push_back(SourToModel(DecodeSour(m_crd.Record(start))));
        }
        // A ring passes each line at most twice (once on either side).
        if (qint64(ring.size()) + line.PosledniSour - line.PrvniSour > 2 * qint64(m_crd.Count()) + 2)
            return nullptr;
        // On the left side the vertices run in stored order, on the right side backwards. The
        // counters are signed 64-bit, so the backward loop can step below index 0 and stop.
        if (onLeft)
            for (qint64 i = qint64(line.PrvniSour) + 1; i <= line.PosledniSour; ++i)
                ring.push_back(SourToModel(DecodeSour(m_crd.Record(i))));
        else
            for (qint64 i = qint64(line.PosledniSour) - 1; i >= line.PrvniSour; --i)
                ring.push_back(SourToModel(DecodeSour(m_crd.Record(i))));
        TLin next;
        bool nextLeft = false;
        // NextLine does not return the number of the next line, so the link is picked here by the
        // same rule.
        const TKohoZaco& link = onLeft ? line.LevouNohou : line.PravouRukou;
        if (!NextLine(line, onLeft, next, nextLeft)) break;
        lineNo = link.Koho;
        // The vertices of the first line are already in the ring, so the walk stops before taking
        // them again.
        if (lineNo == firstNo) {
            closed = true;
            break;
        }
        line = next;
        onLeft = nextLeft;
    }
    // Running out of steps or meeting a broken link leaves closed false, and a partial ring is
    // discarded.
    if (!closed || ring.size() < 3) return nullptr;
    // The last line normally ends on the starting vertex; if it does not, the start is repeated so
    // that the ring is closed.
    if (!(ring.front() == ring.back())) ring.push_back(ring.front());
    auto* geometry = new TAreaElement();
    geometry->SetCoords(std::move(ring));
    geometry->RecalculateRect();
    auto element = std::make_unique<TOrvikAreaElement>();
    element->SetGeometry(geometry);
    element->Cislo = a.Cislo;
    element->Druh = a.Druh;
    element->Barva = a.Barva;
    element->Znacka = a.Znacka;
    ApplyOverrides(element->Barva, element->Znacka);
    // This keeps the line named in the record, even when the search started the walk from another
    // one.
    element->LineNo = a.PrvniLinie;
    element->PaterNo = a.CisloOtce;
    element->HasChildren = a.MaEnklavu;
    return element;
}

// Out can be filled even when the result is false: an unusable record is decoded before it is
// refused.
bool TOrvikBlockReader::AreaRecord(qint64 index, TPlocha& out) const
{
    const char* rec = m_are.Record(index);
    if (!rec || index == 0) return false;
    out = DecodePlocha(rec);
    out.Cislo = qint32(index);
    return IsUsableAreaRecord(out.Atributy, out.Vymera);
}

// An area number counts as outside if it is 0 or less, lies past the area file, or belongs to a
// record the reader does not take.
bool TOrvikBlockReader::IsOutsideArea(qint32 number) const
{
    TPlocha a;
    return number <= 0 || !AreaRecord(number, a);
}

// Adds line elements to target one by one, in walking order and with the side they are passed on.
// On false, target may hold part of the chain and the caller has to discard it.
bool TOrvikBlockReader::WalkLines(
    TPolyLineAreaElement* target, qint32 areaNo, qint32 startNo, bool startLeft, bool hole)
{
    // Once made, this register serves all later reads of this reader too, so they find the lines
    // read here.
    if (!m_register) {
        m_ownRegister = std::make_unique<TOrvikBlockRegister>();
        m_ownRegister->SetName(m_blockDir);
        m_register = m_ownRegister.get();
    }
    const QString area = QString::number(areaNo);
    qint32 lineNo = startNo;
    bool left = startLeft;
    TDoubleCoord start {};
    for (int step = 0;; ++step) {
        // At the step limit the line is left null, so an endless walk ends through the same report
        // as an unreadable line. With SelectBoundaryLines on, one line rejected by the selection
        // fails the whole area.
        TOrvikLineElement* line = step < kMaxWalk ? ReadLine(lineNo, SelectBoundaryLines) : nullptr;
        auto* shape = line ? dynamic_cast<TPolyLineElement*>(line->GetGeometry()) : nullptr;
        if (!shape || shape->CoordsView().empty()) {
            Report(QStringLiteral("Pro plochu č.") + area + QStringLiteral(" se nepodařilo nalézt linii č.")
                + QString::number(lineNo) + (hole ? QStringLiteral(" -Hole error") : QString()));
            return false;
        }
        target->AddPolyLine(shape, left);
        const auto coords = shape->CoordsView();
        // Start is where the walk begins and end is where the current line leaves off; both depend
        // on the direction, so on the right side the last vertex comes first.
        if (step == 0) start = left ? coords.front() : coords.back();
        const TDoubleCoord end = left ? coords.back() : coords.front();
        TLin record, next;
        bool nextLeft = false;
        // The line element does not carry the links, so the record is decoded again. The result
        // needs no test because ReadLine has just read the same index.
        LinRecord(lineNo, record);
        const TKohoZaco& link = left ? record.LevouNohou : record.PravouRukou;
        if (!NextLine(record, left, next, nextLeft)) {
            Report(m_blockDir + QStringLiteral(":Pro plochu č.") + area + QStringLiteral(" a linii č.")
                + QString::number(lineNo) + QStringLiteral(" nelze načíst další linii vlevo"));
            return false;
        }
        lineNo = link.Koho;
        left = nextLeft;
        if (lineNo == startNo && (hole ? end == start : left == startLeft)) return true;
    }
}

TOrvikAreaElement* TOrvikBlockReader::ReadAreaLines(qint64 index)
{
    TPlocha a;
    if (!AreaRecord(index, a) || !OKRectLimits(a.OpsanyObdelnik)) return nullptr;
    if (m_register) {
        if (auto* known
            = dynamic_cast<TOrvikAreaElement*>(m_register->GetObject(QLatin1Char('P'), a.Cislo))) {
            if (!OKFiltrDruhu(QLatin1Char('P'), known) || !OKCondition(known)) return nullptr;
            ApplyOverrides(known->Barva, known->Znacka);
            return known;
        }
    }
    return Accept(BuildAreaLines(a), QLatin1Char('P'), true);
}

// Lines read before a failed walk stay in the register, where a neighbouring area can still find
// them.
std::unique_ptr<TOrvikAreaElement> TOrvikBlockReader::BuildAreaLines(const TPlocha& a)
{
    const QString number = QString::number(a.Cislo);
    TLin first;
    bool left = true;
    qint32 firstNo = 0;
    if (!FindFirstLine(a, first, left, firstNo)) {
        Report(m_blockDir + QStringLiteral(": Nelze načíst pro plochu č.") + number
            + QStringLiteral(" linii č.") + QString::number(a.PrvniLinie));
        return nullptr;
    }
    auto shape = std::make_unique<TPolyLineAreaElement>();
    if (!WalkLines(shape.get(), a.Cislo, firstNo, left, false) || shape->Count() == 0) {
        Report(m_blockDir + QStringLiteral(":Nelze načíst linie pro plochu č.") + number
            + QStringLiteral(" linii"));
        return nullptr;
    }
    const TDoubleCoord ref = SourToModel(a.Sour);
    shape->SetAbsRefX(ref.X);
    shape->SetAbsRefY(ref.Y);
    auto element = std::make_unique<TOrvikAreaElement>();
    // The element takes the shape here, so the reference point has to be set beforehand, while
    // shape is still valid.
    element->SetGeometry(shape.release());
    element->Cislo = a.Cislo;
    element->Druh = a.Druh;
    element->Barva = a.Barva;
    element->Znacka = a.Znacka;
    ApplyOverrides(element->Barva, element->Znacka);
    element->LineNo = a.PrvniLinie;
    element->PaterNo = a.CisloOtce;
    element->HasChildren = a.MaEnklavu;
    return element;
}

// Works in two stages: it follows the enclave's own boundary to a line shared with the
// surroundings, then collects the ring from there. Limits, filter and condition are not applied to
// the enclave, and the ring itself is not registered; it belongs to the caller.
TPolyLineAreaElement* TOrvikBlockReader::ReadHole(qint64 index)
{
    TPlocha a;
    if (!AreaRecord(index, a)) return nullptr;
    const QString number = QString::number(a.Cislo);
    const auto failed = [&] {
        Report(m_blockDir + QStringLiteral(":Nelze načíst pro plochu č.") + number
            + QStringLiteral(" linii č.") + QString::number(a.PrvniLinie)
            + QStringLiteral(" -Hole error nebo co"));
        return nullptr;
    };
    TLin line;
    bool left = true;
    qint32 firstNo = 0;
    if (!FindFirstLine(a, line, left, firstNo)) return failed();
    // Along the enclave's boundary to a line that its parent, or the
    // outside, lies on.
    qint32 lineNo = firstNo;
    for (int step = 0;; ++step) {
        // Both sides of the line are tested, because the enclave may lie on either one.
        if (line.LevaPlocha == a.CisloOtce || line.PravaPlocha == a.CisloOtce
            || IsOutsideArea(line.LevaPlocha) || IsOutsideArea(line.PravaPlocha))
            break;
        if (step >= kMaxWalk) return failed();
        const TKohoZaco link = left ? line.LevouNohou : line.PravouRukou;
        TLin next;
        bool nextLeft = false;
        if (!NextLine(line, left, next, nextLeft)) return failed();
        // A full round without such a line means that the enclave touches only other areas. This
        // is a valid outcome, so null is returned without a report.
        if (link.Koho == firstNo) return nullptr;
        lineNo = link.Koho;
        line = next;
        left = nextLeft;
    }
    auto ring = std::make_unique<TPolyLineAreaElement>();
    // The side is reversed: the enclave lies on left, so the walk follows the links of the
    // surroundings on the other side of the line.
    if (!WalkLines(ring.get(), a.Cislo, lineNo, !left, true) || ring->Count() == 0) {
        Report(m_blockDir + QStringLiteral(":Nelze načíst linie pro plochu č.") + number
            + QStringLiteral(" -Hole Error "));
        return nullptr;
    }
    const TDoubleCoord ref = SourToModel(a.Sour);
    ring->SetAbsRefX(ref.X);
    ring->SetAbsRefY(ref.Y);
    return ring.release();
}

// ---- Points and texts ------------------------------------------------------------

TOrvikPointElement* TOrvikBlockReader::ReadPoint(qint64 index)
{
    const char* rec = m_pnt.Record(index);
    if (!rec || index == 0) return nullptr;
    const TBod b = DecodeBod(rec);
    if (b.Atributy & f::pnt::Zruseny) return nullptr;
    // The position is checked before the register lookup, so a point out of range is reported and
    // not read. The report gives the number stored in the record, while the element below gets the
    // record index.
    if (!PointInRange(b.Sour)) {
        Report(QStringLiteral("Bod.c.") + QString::number(b.Cislo) + QStringLiteral(" je mimo rozsah"));
        return nullptr;
    }
    if (m_register) {
        if (auto* known
            = dynamic_cast<TOrvikPointElement*>(m_register->GetObject(QLatin1Char('B'), qint32(index)))) {
            if (!OKFiltrDruhu(QLatin1Char('B'), known) || !OKCondition(known)) return nullptr;
            ApplyOverrides(known->Barva, known->Znacka);
            return known;
        }
    }
    auto* point = new TPointElement();
    const TDoubleCoord at = SourToModel(b.Sour);
    // A point has no extent, so both corners of its rectangle are the same position.
    point->SetByDoubleRect({at.X, at.Y, at.X, at.Y});
    point->SetAngle(b.Uhel);
    auto element = std::make_unique<TOrvikPointElement>();
    element->SetGeometry(point);
    element->Cislo = qint32(index);
    element->Druh = b.Druh;
    element->Barva = b.Barva;
    element->Znacka = b.Znacka;
    ApplyOverrides(element->Barva, element->Znacka);
    element->Presnost = b.Presnost;
    return Accept(std::move(element), QLatin1Char('B'), true);
}

// Unlike points and areas, index 0 is a valid text, since text records and labels are paired from
// zero.
TOrvikTextElement* TOrvikBlockReader::ReadText(qint64 index)
{
    const char* rec = m_tbx.Record(index);
    if (!rec) return nullptr;
    const TTextBox t = DecodeTextBox(rec);
    if (t.TextAtrib & f::tbx::ZrusenT) return nullptr;
    if (m_register) {
        if (auto* known
            = dynamic_cast<TOrvikTextElement*>(m_register->GetObject(QLatin1Char('T'), qint32(index)))) {
            if (!OKFiltrDruhu(QLatin1Char('T'), known) || !OKCondition(known)) return nullptr;
            ApplyOverrides(known->Barva, known->Znacka);
            return known;
        }
    }
    auto* text = new TTextElement();
    const TDoubleCoord at = SourToModel(t.StartPoint);
    text->SetByDoubleRect({at.X, at.Y, at.X, at.Y});
    // With fewer labels than text records, the surplus texts are still read, but with an empty
    // label.
    text->SetText(index < m_labels.size() ? m_labels[int(index)] : QString());
    auto element = std::make_unique<TOrvikTextElement>();
    element->SetGeometry(text);
    element->Cislo = qint32(index);
    element->Druh = t.Druh;
    element->TextAtrib = t.TextAtrib;
    element->Barva = t.Barva;
    element->Znacka = t.Znacka;
    ApplyOverrides(element->Barva, element->Znacka);
    element->TextMode = t.TextMode;
    element->OrvikFont = t.OrvikFont;
    element->Direction = t.Direction;
    element->Height = t.Height;
    element->WidthCoef = t.WidthCoef;
    element->Distance = t.Distance;
    // The slope is converted from degrees to radians, and values of up to 1 degree either way
    // count as upright: 15 becomes about 0.262, while 0.5 and 1 become 0.
    element->Slope = std::fabs(t.Slope) > 1 ? t.Slope * std::numbers::pi / 180 : 0;
    // The code page belongs to the block and not to the record, so all texts of a block get the
    // same one.
    element->CodePage = m_info.CodePage;
    element->SetStartPoint(new T2DCoordinate(at.X, at.Y));
    if (m_register) m_register->RegisterObject(element.get());
    if (!OKFiltrDruhu(QLatin1Char('T'), element.get())) return nullptr;
    return element.release();
}

// Gives callers outside the class a way into Accept for areas from BuildBoundary or
// BuildAreaLines. Null in gives null out, so a builder's result can be passed on unchecked.
TOrvikAreaElement* TOrvikBlockReader::AcceptArea(std::unique_ptr<TOrvikAreaElement> area)
{
    return Accept(std::move(area), QLatin1Char('P'), true);
}
