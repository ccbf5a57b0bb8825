/*
 * Turns map elements into encoded records held in one byte buffer per block file, and writes the
 * buffers of the changed kinds on Commit. Lines, areas and points go through Place, which puts a
 * record at its number; texts are simply appended. Every line method first runs WriteLinRecord,
 * which adds the vertices to the coordinate buffer and thereby fixes the line's vertex range, and
 * then sets its own choice of kind, areas and links. Before Commit the disk is touched only when
 * the constructor has to make a missing block.
 */
#include "gis/exchange/orvik/blockwriter.h"

#include "gis/exchange/orvik/blockformat.h"
#include "gis/exchange/orvik/blockwrite.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/area.h"
#include "gis/geometry/coordinate.h"
#include "gis/geometry/geometry.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace f = dx::orvik::format;
using namespace dx::orvik;

namespace {

// With a record size of 1 every byte is a record of its own. A partial last record is cut by the
// callers: by the constructor for coordinates, by Place for the rest.
QByteArray ReadOrEmpty(const QString& path)
{
    TRecordFile file;
    file.Load(path, 1);
    return file.Bytes();
}

}  // namespace

TOrvikBlockWriter::TOrvikBlockWriter(const QString& blockDir, bool rewrite, bool gaussKruger)
    : m_dir(blockDir), m_gk(gaussKruger)
{
    // This comes before the reading below, so a block just made contributes its placeholder
    // records when not rewriting.
    if (!QFileInfo(BlockFilePath(blockDir, "")).isDir()) CreateEmptyBlock(blockDir);
    if (!rewrite) {
        m_crd = ReadOrEmpty(BlockFilePath(blockDir, f::kCrdFile));
        // Vertices are appended and their index is the buffer size divided by the record size, so
        // a ragged tail would shift every vertex added after it.
        m_crd.truncate(m_crd.size() - m_crd.size() % f::crd::kSize);
        m_lin = ReadOrEmpty(BlockFilePath(blockDir, f::kLinFile));
        m_are = ReadOrEmpty(BlockFilePath(blockDir, f::kAreFile));
        m_pnt = ReadOrEmpty(BlockFilePath(blockDir, f::kPntFile));
    }
    // Texts are always written afresh.
}

// Puts a record at index, growing the file as needed or replacing what stood there. With two
// records present and index 4, records 2, 3 and 4 are appended as deleted and 4 is then
// overwritten, mark included. index must not be negative; the callers refuse such numbers
// beforehand.
void TOrvikBlockWriter::Place(
    QByteArray& file, qint64 index, int size, const char* record, int deletedAt, char deleted)
{
    // The records skipped on the way, record 0 among them, are deleted
    // ones: a record of zeros would read as an object at the origin.
    file.truncate(file.size() - file.size() % size);
    while (file.size() < (index + 1) * size) {
        const qsizetype at = file.size();
        file.append(size, '\0');
        file[at + deletedAt] = deleted;
    }
    std::copy(record, record + size, file.data() + index * size);
}

// The first corner comes from the model's maxima because negation reverses the order: for S-JTSK a
// maximum of -690000 and a minimum of -700000 are stored as 690000 and 700000, smaller one first.
TObdelnik TOrvikBlockWriter::RectOf(TGeometry* g) const
{
    const TSour a = ModelToSour({g->MaxX(), g->MaxY()});
    const TSour b = ModelToSour({g->MinX(), g->MinY()});
    return {{a.Y, a.X}, {b.Y, b.X}};
}

// Fills the fields common to all line methods. Every refusal comes before the first vertex is
// appended, so a rejected line leaves nothing behind. Writing the same number twice replaces the
// line record, but the earlier vertices stay in the coordinate buffer.
bool TOrvikBlockWriter::WriteLinRecord(TOrvikLineElement* element, TLin& r)
{
    auto* poly = element ? dynamic_cast<TPolyLineElement*>(element->GetGeometry()) : nullptr;
    if (!poly || element->Cislo < 0) return false;
    const std::span<const TDoubleCoord> vertices = poly->CoordsView();
    if (vertices.empty()) return false;
    r.Cislo = element->Cislo;
    r.PrvniSour = qint32(m_crd.size() / f::crd::kSize);
    for (const TDoubleCoord& c : vertices) {
        char rec[f::crd::kSize];
        EncodeSour(ModelToSour(c), rec);
        m_crd.append(rec, f::crd::kSize);
    }
    // The last index is inclusive: in an empty buffer a line of two vertices gets 0 to 1, and the
    // next one of four gets 2 to 5.
    r.PosledniSour = qint32(m_crd.size() / f::crd::kSize - 1);
    r.Barva = element->Barva;
    r.Znacka = element->Znacka;
    r.Presnost = element->Presnost;
    r.Symbol = element->Symbol;
    r.Vybrana = element->Vyber;
    r.Delka = poly->Length();
    r.PolohaSour = ModelToSour({poly->AbsRefX(), poly->AbsRefY()});
    r.UhelKolmice = poly->Angle();
    r.OpsanyObdelnik = RectOf(poly);
    return true;
}

bool TOrvikBlockWriter::WriteLin(TOrvikLineElement* element)
{
    const TKohoZaco none[4] = {{-1, false}, {-1, false}, {-1, false}, {-1, false}};
    return WriteLinSVazbami(element, none);
}

// The writer's Druh and NoTopology have no say here; the element's own kind is kept.
bool TOrvikBlockWriter::WriteLinSVazbami(TOrvikLineElement* element, const TKohoZaco (&links)[4])
{
    TLin r;
    if (!WriteLinRecord(element, r)) return false;
    r.Druh = element->Druh;
    r.LevaPlocha = element->LeftArea;
    r.PravaPlocha = element->RightArea;
    r.LevouRukou = links[0];
    r.LevouNohou = links[1];
    r.PravouRukou = links[2];
    r.PravouNohou = links[3];
    char rec[f::lin::kSize];
    EncodeLin(r, rec);
    Place(m_lin, r.Cislo, f::lin::kSize, rec, f::lin::Atributy, char(f::lin::ZrusenaL));
    m_linChanged = true;
    return true;
}

bool TOrvikBlockWriter::WriteLin2(TOrvikLineElement* element)
{
    const TKohoZaco none[4] = {{-1, false}, {-1, false}, {-1, false}, {-1, false}};
    return WriteLin2(element, none);
}

bool TOrvikBlockWriter::WriteLin2(TOrvikLineElement* element, const TKohoZaco (&links)[4])
{
    TLin r;
    if (!WriteLinRecord(element, r)) return false;
    r.Druh = Druh >= 1 ? Druh : element->Druh;
    r.Atributy = NoTopology ? f::lin::Netopologicka : 0;
    r.LevaPlocha = element->LeftArea;
    r.PravaPlocha = element->RightArea;
    // Only the links are dropped for a line without topology; its area numbers are still stored.
    if (NoTopology) {
        r.LevouRukou = r.LevouNohou = r.PravouRukou = r.PravouNohou = {-1, false};
    } else {
        r.LevouRukou = links[0];
        r.LevouNohou = links[1];
        r.PravouRukou = links[2];
        r.PravouNohou = links[3];
    }
    char rec[f::lin::kSize];
    EncodeLin(r, rec);
    Place(m_lin, r.Cislo, f::lin::kSize, rec, f::lin::Atributy, char(f::lin::ZrusenaL));
    m_linChanged = true;
    return true;
}

bool TOrvikBlockWriter::WriteLinCisla(TOrvikLineElement* element, qint32 left, qint32 right)
{
    const TKohoZaco none[4] = {{-1, false}, {-1, false}, {-1, false}, {-1, false}};
    return WriteLinCisla(element, left, right, none);
}

// The element's own area numbers are ignored, and NoTopology neither sets the mark nor drops the
// links.
bool TOrvikBlockWriter::WriteLinCisla(
    TOrvikLineElement* element, qint32 left, qint32 right, const TKohoZaco (&links)[4])
{
    TLin r;
    if (!WriteLinRecord(element, r)) return false;
    r.Druh = Druh >= 1 ? Druh : element->Druh;
    r.Atributy = 0;
    r.LevaPlocha = left;
    r.PravaPlocha = right;
    r.LevouRukou = links[0];
    r.LevouNohou = links[1];
    r.PravouRukou = links[2];
    r.PravouNohou = links[3];
    char rec[f::lin::kSize];
    EncodeLin(r, rec);
    Place(m_lin, r.Cislo, f::lin::kSize, rec, f::lin::Atributy, char(f::lin::ZrusenaL));
    m_linChanged = true;
    return true;
}

// firstLine is stored unchecked. It has to be the number of a line on the area's boundary, since a
// reader starts its walk there and follows the links.
bool TOrvikBlockWriter::WriteArea(TOrvikAreaElement* element, qint32 firstLine)
{
    auto* area = element ? dynamic_cast<TAreaElement*>(element->GetGeometry()) : nullptr;
    if (!area || element->Cislo < 0) return false;
    TPlocha r;
    r.Cislo = element->Cislo;
    r.Druh = element->Druh;
    r.Barva = element->Barva;
    r.Znacka = element->Znacka;
    r.Vybrana = element->Vyber;
    r.PrvniLinie = firstLine;
    r.MaEnklavu = element->HasChildren;
    r.CisloOtce = element->PaterNo;
    r.Sour = ModelToSour({area->AbsRefX(), area->AbsRefY()});
    r.OpsanyObdelnik = RectOf(area);
    r.Vymera = area->WholeArea();
    char rec[f::are::kSize];
    EncodePlocha(r, rec);
    Place(m_are, r.Cislo, f::are::kSize, rec, f::are::Atributy, char(f::are::ZrusenaP));
    m_areChanged = true;
    return true;
}

bool TOrvikBlockWriter::WritePoint(TOrvikPointElement* element)
{
    TGeometry* g = element ? element->GetGeometry() : nullptr;
    if (!g || element->Cislo < 0) return false;
    TBod r;
    r.Cislo = element->Cislo;
    r.Druh = element->Druh;
    r.Presnost = element->Presnost;
    r.Vybrana = element->Vyber;
    r.Barva = element->Barva;
    r.Znacka = element->Znacka;
    r.Sour = ModelToSour({g->AbsRefX(), g->AbsRefY()});
    r.Uhel = g->Angle();
    char rec[f::pnt::kSize];
    EncodeBod(r, rec);
    Place(m_pnt, r.Cislo, f::pnt::kSize, rec, f::pnt::Atributy, char(f::pnt::Zruseny));
    m_pntChanged = true;
    return true;
}

// Each call adds one box and one label line, even for a missing geometry, whose label is a
// question mark. Skipping either would shift the pairing of all later texts.
void TOrvikBlockWriter::WriteText(TOrvikTextElement* element)
{
    TTextBox r;
    QString label;
    if (!element) {
        r.TextAtrib = f::tbx::ZrusenT;
        label = QStringLiteral("KAVRA 2002");
    } else {
        r.Cislo = element->Cislo;
        r.Druh = element->Druh;
        r.Vybrana = element->Vyber;
        r.TextAtrib = element->TextAtrib;
        r.TextMode = element->TextMode;
        r.OrvikFont = element->OrvikFont;
        TCoordinate* start = element->StartPoint();
        r.StartPoint = ModelToSour(start ? start->DoubleCoord() : TDoubleCoord {});
        r.Height = element->Height;
        r.WidthCoef = element->WidthCoef;
        r.Direction = element->Direction;
        r.Distance = element->Distance;
        r.Barva = element->Barva;
        r.Znacka = element->Znacka;
        label = element->GetGeometry() ? element->Text() : QStringLiteral("?");
    }
    char rec[f::tbx::kSize];
    EncodeTextBox(r, rec);
    if (!element) {
        // The placeholder: nothing but its deleted mark.
        std::fill(rec, rec + f::tbx::kSize, '\0');
        rec[f::tbx::TextAtrib] = char(f::tbx::ZrusenT);
    }
    m_tbx.append(rec, f::tbx::kSize);
    m_ttx += EncodeTextLine(label);
    m_tbxChanged = true;
}

void TOrvikBlockWriter::Commit()
{
    // Line records point into the coordinate file, so both are written together. When adding to a
    // block the coordinates have only grown, so if the second write throws, the old line records
    // still find their vertices.
    if (m_linChanged) {
        WriteBlockFile(BlockFilePath(m_dir, f::kCrdFile), m_crd);
        WriteBlockFile(BlockFilePath(m_dir, f::kLinFile), m_lin);
    }
    if (m_areChanged) WriteBlockFile(BlockFilePath(m_dir, f::kAreFile), m_are);
    if (m_pntChanged) WriteBlockFile(BlockFilePath(m_dir, f::kPntFile), m_pnt);
    if (m_tbxChanged) {
        WriteBlockFile(BlockFilePath(m_dir, f::kTbxFile), m_tbx);
        WriteBlockFile(BlockFilePath(m_dir, f::kTtxFile), m_ttx);
    }
}
