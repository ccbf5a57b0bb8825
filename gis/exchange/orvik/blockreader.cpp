#include "gis/exchange/orvik/blockreader.h"

#include "core/model/messages.h"
#include "gis/exchange/orvik/blockformat.h"
#include "gis/exchange/orvik/blockwrite.h"
#include "gis/exchange/orvikelements.h"
#include "gis/exchange/registers.h"
#include "gis/geometry/area.h"
#include "gis/geometry/coordinate.h"
#include "gis/geometry/geometry.h"
#include "platform/ui/userinteraction.h"

#include <QFile>

#include <cmath>
#include <memory>
#include <numbers>

namespace f = dx::orvik::format;
using namespace dx::orvik;

KAVRA_IMPLEMENT(TOrvikBlockReader, "C_OrvikReader")

TOrvikBlockReader::TOrvikBlockReader(const QString& blockDir) { Open(blockDir); }

bool TOrvikBlockReader::Open(const QString& blockDir)
{
    m_blockDir = blockDir;
    bool ok = m_crd.Load(BlockFilePath(blockDir, f::kCrdFile), f::crd::kSize);
    ok = m_lin.Load(BlockFilePath(blockDir, f::kLinFile), f::lin::kSize) && ok;
    ok = m_are.Load(BlockFilePath(blockDir, f::kAreFile), f::are::kSize) && ok;
    ok = m_pnt.Load(BlockFilePath(blockDir, f::kPntFile), f::pnt::kSize) && ok;
    ok = m_tbx.Load(BlockFilePath(blockDir, f::kTbxFile), f::tbx::kSize) && ok;
    TRecordFile ttx, info;
    ok = ttx.Load(BlockFilePath(blockDir, f::kTtxFile), 1) && ok;
    m_labels = TextLines(ttx.Bytes());
    info.Load(BlockFilePath(blockDir, f::kInfoFile), 1);
    m_info = ParseBlockInfo(info.Bytes());
    return ok;
}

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

void TOrvikBlockReader::ApplyOverrides(qint16& barva, qint16& znacka) const
{
    if (m_overrideBarva) barva = m_barva;
    if (m_overrideZnacka) znacka = m_znacka;
}

bool TOrvikBlockReader::LinRecord(qint64 index, TLin& out) const
{
    const char* r = m_lin.Record(index);
    if (!r) return false;
    out = DecodeLin(r);
    return true;
}

// ---- Lines -------------------------------------------------------------------

TOrvikLineElement* TOrvikBlockReader::ReadLin(qint64 index)
{
    TLin r;
    if (!LinRecord(index, r) || !IsReadableLine(r, index)) return nullptr;
    if (m_register) {
        if (auto* known
            = dynamic_cast<TOrvikLineElement*>(m_register->GetObject(QLatin1Char('L'), qint32(index)))) {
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
    if (MinSize > size)
        indexes = {r.PrvniSour, r.PosledniSour};
    else if (r.PosledniSour >= r.PrvniSour) {
        if (r.PrvniSour < 0 || r.PosledniSour >= m_crd.Count()) return invalid();
        for (qint64 i = r.PrvniSour; i <= r.PosledniSour; ++i) indexes.push_back(i);
    }
    std::vector<TDoubleCoord> coords;
    coords.reserve(indexes.size());
    for (qint64 i : indexes) {
        const char* c = m_crd.Record(i);
        if (!c) return invalid();
        coords.push_back(SourToModel(DecodeSour(c)));
    }
    if (coords.size() < 2) return nullptr;
    auto* geometry = new TPolyLineElement();
    geometry->SetCoords(std::move(coords));
    geometry->RecalculateRect();
    auto element = std::make_unique<TOrvikLineElement>();
    element->SetGeometry(geometry);
    element->Cislo = qint32(index);
    element->Druh = r.Druh;
    element->Barva = r.Barva;
    element->Znacka = r.Znacka;
    ApplyOverrides(element->Barva, element->Znacka);
    element->Presnost = r.Presnost;
    element->Symbol = r.Symbol;
    element->LeftArea = r.LevaPlocha;
    element->RightArea = r.PravaPlocha;
    const TDoubleCoord ref = SourToModel(r.PolohaSour);
    geometry->SetAbsRefX(ref.X);
    geometry->SetAbsRefY(ref.Y);
    geometry->SetAngle(r.UhelKolmice);
    if (m_register) m_register->RegisterObject(element.get());
    return element.release();
}

TOrvikPointElement* TOrvikBlockReader::ReadLineSymbol(qint64 index)
{
    TLin r;
    if (!LinRecord(index, r) || index == 0 || (r.Atributy & f::lin::ZrusenaL) || r.Symbol <= 999)
        return nullptr;
    auto* point = new TPointElement();
    const TDoubleCoord at = SourToModel(r.PolohaSour);
    point->SetByDoubleRect({at.X, at.Y, at.X, at.Y});
    point->SetAngle(r.UhelKolmice + std::numbers::pi / 2);
    auto* element = new TOrvikPointElement();
    element->SetGeometry(point);
    element->Cislo = qint32(index);
    element->Druh = r.Druh;
    element->Barva = r.Barva;
    element->Znacka = r.Symbol;
    element->Presnost = r.Presnost;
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
    if (!IsUsableAreaRecord(a.Atributy, a.Vymera)) return nullptr;
    a.Cislo = qint32(index);
    if (m_register) {
        if (auto* known
            = dynamic_cast<TOrvikAreaElement*>(m_register->GetObject(QLatin1Char('P'), a.Cislo))) {
            ApplyOverrides(known->Barva, known->Znacka);
            return known;
        }
    }
    TLin first;
    bool left = true;
    qint32 firstNo = 0;
    if (!FindFirstLine(a, first, left, firstNo)) return nullptr;
    std::vector<TDoubleCoord> ring;
    TLin line = first;
    qint32 lineNo = firstNo;
    bool onLeft = left;
    bool closed = false;
    for (int step = 0; step < kMaxWalk; ++step) {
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
        if (onLeft)
            for (qint64 i = qint64(line.PrvniSour) + 1; i <= line.PosledniSour; ++i)
                ring.push_back(SourToModel(DecodeSour(m_crd.Record(i))));
        else
            for (qint64 i = qint64(line.PosledniSour) - 1; i >= line.PrvniSour; --i)
                ring.push_back(SourToModel(DecodeSour(m_crd.Record(i))));
        TLin next;
        bool nextLeft = false;
        const TKohoZaco& link = onLeft ? line.LevouNohou : line.PravouRukou;
        if (!NextLine(line, onLeft, next, nextLeft)) break;
        lineNo = link.Koho;
        if (lineNo == firstNo) {
            closed = true;
            break;
        }
        line = next;
        onLeft = nextLeft;
    }
    if (!closed || ring.size() < 3) return nullptr;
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
    element->LineNo = a.PrvniLinie;
    element->PaterNo = a.CisloOtce;
    element->HasChildren = a.MaEnklavu;
    if (m_register) m_register->RegisterObject(element.get());
    return element.release();
}

// ---- Points and texts ------------------------------------------------------------

TOrvikPointElement* TOrvikBlockReader::ReadPoint(qint64 index)
{
    const char* rec = m_pnt.Record(index);
    if (!rec || index == 0) return nullptr;
    const TBod b = DecodeBod(rec);
    if (b.Atributy & f::pnt::Zruseny) return nullptr;
    if (!PointInRange(b.Sour)) {
        Report(QStringLiteral("Bod.c.") + QString::number(b.Cislo) + QStringLiteral(" je mimo rozsah"));
        return nullptr;
    }
    if (m_register) {
        if (auto* known
            = dynamic_cast<TOrvikPointElement*>(m_register->GetObject(QLatin1Char('B'), qint32(index)))) {
            ApplyOverrides(known->Barva, known->Znacka);
            return known;
        }
    }
    auto* point = new TPointElement();
    const TDoubleCoord at = SourToModel(b.Sour);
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
    if (m_register) m_register->RegisterObject(element.get());
    return element.release();
}

TOrvikTextElement* TOrvikBlockReader::ReadText(qint64 index)
{
    const char* rec = m_tbx.Record(index);
    if (!rec) return nullptr;
    const TTextBox t = DecodeTextBox(rec);
    if (t.TextAtrib & f::tbx::ZrusenT) return nullptr;
    if (m_register) {
        if (auto* known
            = dynamic_cast<TOrvikTextElement*>(m_register->GetObject(QLatin1Char('T'), qint32(index)))) {
            ApplyOverrides(known->Barva, known->Znacka);
            return known;
        }
    }
    auto* text = new TTextElement();
    const TDoubleCoord at = SourToModel(t.StartPoint);
    text->SetByDoubleRect({at.X, at.Y, at.X, at.Y});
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
    element->Slope = std::fabs(t.Slope) > 1 ? t.Slope * std::numbers::pi / 180 : 0;
    element->CodePage = m_info.CodePage;
    element->SetStartPoint(new T2DCoordinate(at.X, at.Y));
    if (m_register) m_register->RegisterObject(element.get());
    return element.release();
}
