/*
 * Builds and queries a tree of map sheets: the root holds 1:50000 sheets, those hold 1:10000
 * sheets and 1:25000 quarters, and 1:5000 and 1:2000 sheets come below. The root must be filled
 * first, since finer sheets are placed from the edges of their parent. Get methods find sheets
 * already made; the Add methods by column and row look first and make a sheet when it is missing.
 * Names at a point are computed from its 1:50000 sheet alone, so they need no finer sheets.
 */
#include "gis/mapspaces/smo.h"

#include "core/model/registry.h"
#include "core/model/valueio.h"
#include "core/tools/world.h"
#include "gis/geometry/wcs.h"
#include "gis/geometry/wcsworld.h"
#include "platform/encoding/codepage.h"
#include "platform/errors/exception.h"
#include "platform/paths/rootpaths.h"

#include <QFile>
#include <cmath>

namespace {

const char* const kUnit = "E_MSpace";

QString ColRow(int c, int r) { return QString::number(c) + QLatin1Char('-') + QString::number(r); }

// Touching counts as overlapping: a.MaxX = 100 and b.MinX = 100 pass. The detail methods therefore
// keep a sheet that shares just a border with the entity.
bool Overlaps(const TDoubleRect& a, const TDoubleRect& b)
{
    return a.MinX <= b.MaxX && b.MinX <= a.MaxX && a.MinY <= b.MaxY && b.MinY <= a.MaxY;
}

}  // namespace

namespace dx::smo {

void LocalColRow(const TDoubleRect& s, double x, double y, int& c, int& r)
{
    c = int(std::nearbyint(s.MaxX - x)) / 2500;
    r = int(std::nearbyint(s.MaxY - y)) / 2000;
}

int EvenOf(int c) { return (c > 0 && c % 2 != 0) ? c - 1 : c; }

// Columns run westwards, so c > 4 is the west half: 1 is north-west, 2 north-east, 3 south-west, 4
// south-east. Add_SMO_25_ByNo places its sheets by the same numbering and must stay in step.
int QuarterOf(int c, int r)
{
    if (c > 4 && r < 5) return 1;
    if (c <= 4 && r < 5) return 2;
    if (c > 4 && r >= 5) return 3;
    return 4;
}

// Strips the whole 1:5000 sheets, then finds the half of the remaining one: h is 1 for west, m is
// 1 for south. With c = 4, a point 11300 m from the east edge leaves 1300, so h = 1; 300 m below
// the row line gives m = 0, and the number is 1. Add_SMO_2_ByCR uses the same numbers.
int Number2000(const TDoubleRect& s, int c, int r, double x, double y)
{
    const int h = int(std::nearbyint(s.MaxX - 2500.0 * c - x)) / 1250;
    const int m = int(std::nearbyint(s.MaxY - 2000.0 * r - y)) / 1000;
    if (h != 0 && m != 0) return 3;
    if (h != 0) return 1;
    if (m != 0) return 4;
    return 2;
}

}  // namespace dx::smo

using namespace dx::smo;

// ---------------------------------------------------------------- TSMO_2

KAVRA_IMPLEMENT(TSMO_2, kUnit)

void TSMO_2::DescribeClass(TClassBuilder<TSMO_2>& b)
{
    b.prop("Col", &TSMO_2::Col, &TSMO_2::SetCol);
    b.prop("Row", &TSMO_2::Row, &TSMO_2::SetRow);
}

// Moves from the centre by one whole sheet, so the target is the centre of the next sheet, clear
// of shared borders. The virtual scale and sizes let derived classes use this unchanged.
TMapSpace* TSMO_2::Neighbour(int dx, int dy)
{
    TSMO* root = SMO();
    if (!root) return nullptr;
    return root->GetSMOByScale(SheetScale(), CenterX() + dx * SheetWidth(), CenterY() + dy * SheetHeight());
}

QString TSMO_2::NeighbourName(int dx, int dy, bool full)
{
    TSMO* root = SMO();
    if (!root) return QString();
    return root->GetSMONameByScale(
        SheetScale(), CenterX() + dx * SheetWidth(), CenterY() + dy * SheetHeight(), full);
}

// The number is unique just within a 1:5000 sheet, so that sheet's text goes in front, as in "7-3
// / 2".
QString TSMO_2::ColRowText()
{
    auto* sheet5 = dynamic_cast<TSMO_5*>(FindClassInOwners(&TSMO_5::StaticClass()));
    if (!sheet5) return QString();
    return sheet5->ColRowText() + QStringLiteral(" / ") + QString::number(Number());
}

void TSMO_2::Load(TValueReader& reader, TEntity* index)
{
    TMapSpace::Load(reader, index);
    m_col = reader.ReadInteger();
    m_row = reader.ReadInteger();
}

void TSMO_2::Save(TValueWriter& writer)
{
    TMapSpace::Save(writer);
    writer.WriteInteger(m_col);
    writer.WriteInteger(m_row);
}

// ---------------------------------------------------------------- TSMO_5

KAVRA_IMPLEMENT(TSMO_5, kUnit)

QString TSMO_5::ColRowText() { return ColRow(Col(), Row()); }

// TSMO_10 inherits this too, and the virtual MakeDetail builds the detail of the copy's own class.
// Col and Row must be set before it, since a 1:10000 sheet numbers its children from them.
TMapSpace* TSMO_5::SelfCopyWithDetail()
{
    auto* copy = dynamic_cast<TSMO_2*>(BareCopy());
    if (!copy) return nullptr;
    copy->SetCol(Col());
    copy->SetRow(Row());
    copy->MakeDetail();
    copy->SetName(QStringLiteral(" "));
    return copy;
}

// Relies on the sheets of one matrix column sharing one Col, so the first sheet speaks for the
// column. Once the column matches, a missing row ends the search.
TSMO_2* TSMO_5::Get_SMO_2_ByCR(int aCol, int aRow)
{
    if (!HasMatrix()) return nullptr;
    for (int i = 0; i < ColumnCount(); ++i) {
        TSpaces* col = GetColumn(i);
        auto* first = col ? dynamic_cast<TSMO_2*>(col->GetSpace(0)) : nullptr;
        if (!first || first->Col() != aCol) continue;
        for (int k = 0; k < col->Count(); ++k) {
            auto* s = dynamic_cast<TSMO_2*>(col->GetSpace(k));
            if (s && s->Row() == aRow) return s;
        }
        return nullptr;
    }
    return nullptr;
}

// Here aCol and aRow are halves of the parent, 0 for east or north, non-zero for west or south.
// With MaxX = 10000, aCol 1 gives X 7500 to 8750 and aCol 0 gives 8750 to 10000.
TSMO_2* TSMO_5::Add_SMO_2_ByCR(int aCol, int aRow)
{
    if (TSMO_2* s = Get_SMO_2_ByCR(aCol, aRow)) return s;
    TSMO_2* s = Create_SMO_2();
    TDoubleRect r;
    r.MinX = aCol != 0 ? MaxX() - 2500 : MaxX() - 1250;
    r.MaxX = r.MinX + 1250;
    r.MinY = aRow != 0 ? MaxY() - 2000 : MaxY() - 1000;
    r.MaxY = r.MinY + 1000;
    s->SetByDoubleRect(r);
    s->SetCol(aCol);
    s->SetRow(aRow);
    const int number = aCol != 0 ? (aRow != 0 ? 3 : 1) : (aRow != 0 ? 4 : 2);
    s->SetNumber(number);
    s->SetAbbrev(Abbrev());
    s->SetName(GetName() + QStringLiteral(" / ") + QString::number(number));
    AddSpace(s);
    return s;
}

void TSMO_5::MakeDetail()
{
    Add_SMO_2_ByCR(0, 0);
    Add_SMO_2_ByCR(0, 1);
    Add_SMO_2_ByCR(1, 0);
    Add_SMO_2_ByCR(1, 1);
}

// The second pair replaces the first. The classes derived from TSMO_5 here inherit this record, so
// dropping one pair would shift whatever follows it in stored data.
void TSMO_5::Load(TValueReader& reader, TEntity* index)
{
    TSMO_2::Load(reader, index);
    SetCol(reader.ReadInteger());
    SetRow(reader.ReadInteger());
}

void TSMO_5::Save(TValueWriter& writer)
{
    TSMO_2::Save(writer);
    writer.WriteInteger(Col());
    writer.WriteInteger(Row());
}

// ---------------------------------------------------------------- TSMO_10

KAVRA_IMPLEMENT(TSMO_10, kUnit)

TSMO_5* TSMO_10::Get_SMO_5_ByCR(int aCol, int aRow)
{
    if (!HasMatrix()) return nullptr;
    for (int i = 0; i < ColumnCount(); ++i) {
        TSpaces* col = GetColumn(i);
        auto* first = col ? dynamic_cast<TSMO_2*>(col->GetSpace(0)) : nullptr;
        if (!first || first->Col() != aCol) continue;
        for (int k = 0; k < col->Count(); ++k) {
            auto* s = dynamic_cast<TSMO_5*>(col->GetSpace(k));
            if (s && s->Row() == aRow) return s;
        }
        return nullptr;
    }
    return nullptr;
}

// The numbers count within the 1:50000 sheet and their parity picks the half: in the sheet with
// Col 6, column 6 is the east half and 7 the west. The caller must choose the parent that covers
// them, as TSMO_50::Add_SMO_5_ByCR does.
TSMO_5* TSMO_10::Add_SMO_5_ByCR(int aCol, int aRow)
{
    if (TSMO_5* s = Get_SMO_5_ByCR(aCol, aRow)) return s;
    TSMO_5* s = Create_SMO_5();
    TDoubleRect r;
    r.MinX = (aCol % 2 != 0) ? MaxX() - 5000 : MaxX() - 2500;
    r.MaxX = r.MinX + 2500;
    r.MinY = (aRow % 2 != 0) ? MaxY() - 4000 : MaxY() - 2000;
    r.MaxY = r.MinY + 2000;
    s->SetByDoubleRect(r);
    s->SetCol(aCol);
    s->SetRow(aRow);
    s->SetAbbrev(Abbrev());
    s->SetName(Abbrev() + QLatin1Char(' ') + ColRow(aCol, aRow));
    AddSpace(s);
    return s;
}

// Col and Row are the even numbers of the north-east child, so Col 6, Row 2 makes 6-2, 6-3, 7-2
// and 7-3.
void TSMO_10::MakeDetail()
{
    Add_SMO_5_ByCR(Col(), Row());
    Add_SMO_5_ByCR(Col(), Row() + 1);
    Add_SMO_5_ByCR(Col() + 1, Row());
    Add_SMO_5_ByCR(Col() + 1, Row() + 1);
}

// ---------------------------------------------------------------- TSMO_25

KAVRA_IMPLEMENT(TSMO_25, kUnit)

QString TSMO_25::ColRowText() { return QStringLiteral("25-") + QString::number(Number()); }

TMapSpace* TSMO_25::SelfCopyWithDetail()
{
    auto* copy = dynamic_cast<TSMO_25*>(BareCopy());
    if (!copy) return nullptr;
    copy->SetCol(Col());
    copy->SetRow(Row());
    // Comes before Make5Detail, which stops at once when SMO() gives no root.
    if (TSMO* root = SMO()) root->AddElement(copy);
    copy->Make5Detail();
    copy->SetName(QStringLiteral(" "));
    return copy;
}

void TSMO_25::Make5Detail()
{
    TSMO* root = SMO();
    if (!root) return;
    // A point 10 m inside the south-west corner is clear of the borders, where a neighbouring
    // sheet could be found instead.
    TSMO_50* sheet = root->GetSMO_50(MinX() + 10, MinY() + 10);
    if (!sheet) return;
    // Col and Row name the quarter's north-east 1:5000 cell, so Col 5, Row 0 covers columns 5 to 9
    // and rows 0 to 4. Sheets not yet made are skipped, not created.
    for (int c = Col(); c <= Col() + 4; ++c)
        for (int r = Row(); r <= Row() + 4; ++r)
            if (TSMO_5* s = sheet->Get_SMO_5_ByCR(c, r)) AddElement(s);
}

// ---------------------------------------------------------------- TSMO_50

KAVRA_IMPLEMENT(TSMO_50, kUnit)

void TSMO_50::DescribeClass(TClassBuilder<TSMO_50>& b)
{
    b.readOnly("SelfCopyWithDetail10", &TSMO_50::SelfCopyWithDetail10).never();
    b.readOnly("SelfCopyWithDetail25", &TSMO_50::SelfCopyWithDetail25).never();
}

void TSMO_50::MakeDetail()
{
    Make10Detail();
    Make25Detail();
}

void TSMO_50::Make10Detail()
{
    // Steps through 1:5000 numbers, so a 1:10000 sheet comes up four times and the lookup in
    // Add_SMO_10_ByCR returns the one already made. The 100 calls leave 25 sheets.
    for (int c = 0; c <= 9; ++c)
        for (int r = 0; r <= 9; ++r) Add_SMO_10_ByCR(c, r);
}

void TSMO_50::Make25Detail()
{
    for (int q = 1; q <= 4; ++q) Add_SMO_25_ByNo(q);
}

TMapSpace* TSMO_50::SelfCopyWithDetail10()
{
    auto* copy = dynamic_cast<TSMO_50*>(BareCopy());
    if (!copy) return nullptr;
    copy->SetCol(Col());
    copy->SetRow(Row());
    copy->Make10Detail();
    copy->SetName(QStringLiteral(" "));
    return copy;
}

TMapSpace* TSMO_50::SelfCopyWithDetail25()
{
    auto* copy = dynamic_cast<TSMO_50*>(BareCopy());
    if (!copy) return nullptr;
    copy->SetCol(Col());
    copy->SetRow(Row());
    copy->Make25Detail();
    copy->SetName(QStringLiteral(" "));
    return copy;
}

// Takes 1:5000 numbers and rounds them down to the 1:10000 sheet that holds them: 7, 3 finds the
// sheet stored as 6, 2.
TSMO_10* TSMO_50::Get_SMO_10_ByCR(int aCol, int aRow)
{
    if (!HasMatrix()) return nullptr;
    const int c = EvenOf(aCol), r = EvenOf(aRow);
    for (int i = 0; i < ColumnCount(); ++i) {
        TSpaces* col = GetColumn(i);
        auto* first = col ? dynamic_cast<TSMO_2*>(col->GetSpace(0)) : nullptr;
        if (!first || first->Col() != c) continue;
        for (int k = 0; k < col->Count(); ++k) {
            auto* s = dynamic_cast<TSMO_10*>(col->GetSpace(k));
            if (s && s->Row() == r) return s;
        }
        return nullptr;
    }
    return nullptr;
}

// The integer division gives the position and EvenOf the stored number, and both must describe the
// same sheet. For aCol 7, 7 / 2 = 3 puts the east edge 15000 m west of the parent's, which equals
// six columns of 2500 m.
TSMO_10* TSMO_50::Add_SMO_10_ByCR(int aCol, int aRow)
{
    if (TSMO_10* s = Get_SMO_10_ByCR(aCol, aRow)) return s;
    TSMO_10* s = Create_SMO_10();
    const int c = EvenOf(aCol), r = EvenOf(aRow);
    TDoubleRect rect;
    rect.MaxX = MaxX() - (aCol / 2) * 5000.0;
    rect.MinX = rect.MaxX - 5000;
    rect.MaxY = MaxY() - (aRow / 2) * 4000.0;
    rect.MinY = rect.MaxY - 4000;
    s->SetByDoubleRect(rect);
    s->SetCol(c);
    s->SetRow(r);
    s->SetAbbrev(Abbrev());
    s->SetName(Abbrev() + QLatin1Char(' ') + ColRow(c, r));
    AddSpace(s);
    return s;
}

// Hides the TSMO_10 method of the same name. That one is not virtual, so the call through the
// TSMO_10 pointer runs the 1:10000 sheet's own search and does not come back here.
TSMO_5* TSMO_50::Get_SMO_5_ByCR(int aCol, int aRow)
{
    TSMO_10* s = Get_SMO_10_ByCR(aCol, aRow);
    return s ? s->Get_SMO_5_ByCR(aCol, aRow) : nullptr;
}

TSMO_5* TSMO_50::Add_SMO_5_ByCR(int aCol, int aRow)
{
    TSMO_10* s = Add_SMO_10_ByCR(aCol, aRow);
    return s ? s->Add_SMO_5_ByCR(aCol, aRow) : nullptr;
}

void TSMO_50::Add_SMO_10(TSMO_10* sheet) { AddSpace(sheet); }

// Searches the element list and not the matrix columns, because Add_SMO_25 does not use AddSpace.
TSMO_25* TSMO_50::Get_SMO_25_ByCR(int aCol, int aRow)
{
    const int q = QuarterOf(aCol, aRow);
    for (int i = 0; i < Count(); ++i) {
        auto* s = dynamic_cast<TSMO_25*>(Get(i));
        if (s && s->Number() == q) return s;
    }
    return nullptr;
}

// Makes a new sheet on each call; Add_SMO_25_ByCR is the one that looks first. With MinX and MinY
// 0, number 1 covers X 0 to 12500 and Y 10000 to 20000.
TSMO_25* TSMO_50::Add_SMO_25_ByNo(int aNo)
{
    TSMO_25* s = Create_SMO_25();
    TDoubleRect r;
    const bool west = aNo == 1 || aNo == 3;
    const bool north = aNo == 1 || aNo == 2;
    r.MinX = west ? MinX() : MinX() + 12500;
    r.MaxX = west ? MinX() + 12500 : MaxX();
    r.MinY = north ? MinY() + 10000 : MinY();
    r.MaxY = north ? MaxY() : MinY() + 10000;
    s->SetByDoubleRect(r);
    // The lowest 1:5000 column and row of the quarter, where Make5Detail starts; west begins at 5
    // because columns count from the east.
    s->SetCol(west ? 5 : 0);
    s->SetRow(north ? 0 : 5);
    s->SetNumber(aNo);
    s->SetAbbrev(Abbrev());
    s->SetName(Abbrev() + QStringLiteral("25-") + QString::number(aNo));
    Add_SMO_25(s);
    return s;
}

TSMO_25* TSMO_50::Add_SMO_25_ByCR(int aCol, int aRow)
{
    if (TSMO_25* s = Get_SMO_25_ByCR(aCol, aRow)) return s;
    return Add_SMO_25_ByNo(QuarterOf(aCol, aRow));
}

// Puts the sheet in front of the elements already there, so Make25Detail leaves the quarters in
// the order 4, 3, 2, 1. Lookups go by Number, not by position.
void TSMO_50::Add_SMO_25(TSMO_25* sheet)
{
    if (!sheet) return;
    if (Count() > 0)
        InsertElement(0, sheet);
    else
        AddElement(sheet);
}

// ---------------------------------------------------------------- TSMO

KAVRA_IMPLEMENT(TSMO, kUnit)

void TSMO::DescribeClass(TClassBuilder<TSMO>& b)
{
    using C = TSMO;
    b.prop("DEZ", &C::DEZ, &C::SetDEZ).never();
    b.writeOnly("SMO50ByScript", [](C* c, const QString& v) { c->Create_SMO_50_ByScript(v); }).never();
    // Acts when true is assigned; false does nothing.
    b.writeOnly("AutoCreate50", [](C* c, bool v) {
         if (v) c->Create_SMO_50_ByScript(ExpandRootPath(QStringLiteral("MAPLSMO.TXT")));
     }).never();
    b.writeOnly("Create10DetailByEntity", [](C* c, TElement* e) { c->Create10DetailByEntity(e); }).never();
    b.writeOnly("Create5DetailByEntity", [](C* c, TElement* e) { c->Create5DetailByEntity(e); }).never();
}

TSMO::TSMO()
{
    // In a world of another type m_wcs stays 0 until SetDEZ is called.
    if (auto* world = dynamic_cast<TWCSWorld*>(World())) m_wcs = ElementHandle(world->GetIDWCS(1));
}

TWCS* TSMO::DEZ() const { return dynamic_cast<TWCS*>(ElementFromHandle(m_wcs)); }

void TSMO::SetDEZ(TWCS* wcs) { m_wcs = ElementHandle(wcs); }

void TSMO::Create_SMO_50_ByScript(const QString& aScript)
{
    QFile file(aScript);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Soubor ") + aScript + QStringLiteral(" nelze otevřít"));
    const QByteArray bytes = file.readAll();
    file.close();
    Create_SMO_50_FromBytes(bytes);
}

void TSMO::Create_SMO_50_FromBytes(const QByteArray& bytes)
{
    QStringList lines;
    // Accepts LF and CRLF line ends. CP1250 has one byte per character, so positions in the
    // decoded line match those in the file.
    for (QByteArray l : bytes.split('\n')) {
        if (l.endsWith('\r')) l.chop(1);
        lines << dx::encoding::fromCodePage(l, "CP1250");
    }
    // Drops the one empty piece after a final line feed. A blank line elsewhere has no number in
    // its column field and raises below.
    if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
    if (lines.size() < 2) return;
    // The field positions come from the second line.
    const QString& layout = lines[1];
    auto skipBlanks = [&](int p) {
        while (p < layout.size() && (layout[p] == QLatin1Char(' ') || layout[p] == QLatin1Char('\t'))) ++p;
        return p;
    };
    // Fields are 2, 2, 4 and up to 30 characters wide. For "12 34 ABCD Name" they start at 0, 3, 6
    // and 11. Later lines are cut at the same places, so the first data line has to begin its
    // fields where the others do.
    const int colAt = skipBlanks(0);
    const int rowAt = skipBlanks(colAt + 2);
    const int abbrevAt = skipBlanks(rowAt + 2);
    const int nameAt = skipBlanks(abbrevAt + 4);
    for (int i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        bool okCol = false, okRow = false;
        const int col = line.mid(colAt, 2).trimmed().toInt(&okCol);
        const int row = line.mid(rowAt, 2).trimmed().toInt(&okRow);
        if (!okCol || !okRow)
            throw Exception(QStringLiteral("'") + line.mid(okCol ? rowAt : colAt, 2)
                + QStringLiteral("' is not a valid integer value"));
        // The two texts are not trimmed, so padding blanks become part of them, and
        // Get_SMO_50_ByAbbrev compares exactly.
        Add_SMO_50_ByName(col, row, line.mid(abbrevAt, 4), line.mid(nameAt, 30));
    }
}

// Converts two opposite corners and sorts them, as the conversion may swap which is smaller.
// Without a TWCS the values are just negated: column 3, row 5 gives X -100000 to -75000 and Y
// -120000 to -100000. The numbers set the position alone and are not stored in Col and Row.
TSMO_50* TSMO::Add_SMO_50_ByName(int aCol, int aRow, const QString& aAbbrev, const QString& aName)
{
    TSMO_50* s = Create_SMO_50();
    TWCSReal x1 = 0, y1 = 0, z = 0, x2 = 0, y2 = 0;
    const TWCSReal c1 = aCol * 25000.0L, r1 = aRow * 20000.0L;
    if (TWCS* wcs = DEZ()) {
        wcs->GiveICS(c1, r1, 0, x1, y1, z);
        wcs->GiveICS(c1 + 25000, r1 + 20000, 0, x2, y2, z);
    } else {
        x1 = -c1;
        y1 = -r1;
        x2 = -(c1 + 25000);
        y2 = -(r1 + 20000);
    }
    TDoubleRect r;
    r.MinX = double(std::min(x1, x2));
    r.MaxX = double(std::max(x1, x2));
    r.MinY = double(std::min(y1, y2));
    r.MaxY = double(std::max(y1, y2));
    s->SetByDoubleRect(r);
    s->SetName(aName);
    s->SetAbbrev(aAbbrev);
    Add_SMO_50(s);
    return s;
}

TSMO_5* TSMO::Add_SMO_5_ByAbbrev(int aCol, int aRow, const QString& aAbbrev)
{
    TSMO_50* s = Get_SMO_50_ByAbbrev(aAbbrev);
    return s ? s->Add_SMO_5_ByCR(aCol, aRow) : nullptr;
}

namespace {
// Equal with the letters A to Z compared without regard to case.
bool SameAsciiLetters(const QString& a, const QString& b)
{
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i) {
        QChar x = a[i], y = b[i];
        // Letters outside A to Z must match in case too: "Č" and "č" differ.
        if (x >= QLatin1Char('a') && x <= QLatin1Char('z')) x = QChar(x.unicode() - 32);
        if (y >= QLatin1Char('a') && y <= QLatin1Char('z')) y = QChar(y.unicode() - 32);
        if (x != y) return false;
    }
    return true;
}
}  // namespace

TSMO_50* TSMO::Get_SMO_50_ByName(const QString& aName)
{
    if (!HasMatrix()) return nullptr;
    for (int i = 0; i < ColumnCount(); ++i) {
        TSpaces* col = GetColumn(i);
        for (int k = 0; col && k < col->Count(); ++k) {
            auto* s = dynamic_cast<TSMO_50*>(col->GetSpace(k));
            if (s && SameAsciiLetters(s->GetName(), aName)) return s;
        }
    }
    return nullptr;
}

TSMO_50* TSMO::Get_SMO_50_ByAbbrev(const QString& aAbbrev)
{
    if (!HasMatrix()) return nullptr;
    for (int i = 0; i < ColumnCount(); ++i) {
        TSpaces* col = GetColumn(i);
        for (int k = 0; col && k < col->Count(); ++k) {
            auto* s = dynamic_cast<TSMO_50*>(col->GetSpace(k));
            if (s && s->Abbrev() == aAbbrev) return s;
        }
    }
    return nullptr;
}

TSMO_50* TSMO::GetSMO_50(double x, double y) { return dynamic_cast<TSMO_50*>(FindSpaceByCoord(x, y)); }

// Finds a quarter that has been made; GetSMO_25Name gives the name even without it.
TSMO_25* TSMO::GetSMO_25(double x, double y)
{
    TSMO_50* s = GetSMO_50(x, y);
    if (!s) return nullptr;
    int c = 0, r = 0;
    LocalColRow(s->DoubleRect(), x, y, c, r);
    return s->Get_SMO_25_ByCR(c, r);
}

// The last argument counts steps down the tree from the root: 2 for 1:10000 sheets, 3 for 1:5000.
TSMO_10* TSMO::GetSMO_10(double x, double y) { return dynamic_cast<TSMO_10*>(FindLevelSpace(x, y, 2)); }

TSMO_5* TSMO::GetSMO_5(double x, double y) { return dynamic_cast<TSMO_5*>(FindLevelSpace(x, y, 3)); }

TMapSpace* TSMO::GeTUserMapSpace(double x, double y)
{
    return dynamic_cast<TMapSpace*>(FindSpaceOfClassByXY(this, &TUserMapSpace::StaticClass(), x, y));
}

// Scales not listed fall to the 1:2000 branch. A class with a new SheetScale needs a case here and
// in GetSMONameByScale, or its neighbours are sought at the wrong scale.
TMapSpace* TSMO::GetSMOByScale(int scale, double x, double y)
{
    switch (scale) {
    case 50000:
        return GetSMO_50(x, y);
    case 25000:
        return GetSMO_25(x, y);
    case 10000:
        return GetSMO_10(x, y);
    case 5000:
        return GetSMO_5(x, y);
    default:
        return GetSMO_2(x, y);
    }
}

QString TSMO::GetSMONameByScale(int scale, double x, double y, bool full)
{
    switch (scale) {
    case 50000:
        return full ? GetSMO_50FullName(x, y) : GetSMO_50Name(x, y);
    case 25000:
        return full ? GetSMO_25FullName(x, y) : GetSMO_25Name(x, y);
    case 10000:
        return full ? GetSMO_10FullName(x, y) : GetSMO_10Name(x, y);
    case 5000:
        return full ? GetSMO_5FullName(x, y) : GetSMO_5Name(x, y);
    default:
        return full ? GetSMO_2FullName(x, y) : GetSMO_2Name(x, y);
    }
}

QString TSMO::GetSMO_50Name(double x, double y)
{
    TSMO_50* s = GetSMO_50(x, y);
    return s ? s->GetName() : QString();
}

// Gives "Není" where there is no sheet, while the other name methods give an empty string.
QString TSMO::GetSMO_50FullName(double x, double y)
{
    TSMO_50* s = GetSMO_50(x, y);
    return s ? s->FullName() : QStringLiteral("Není");
}

QString TSMO::GetSMO_25Name(double x, double y)
{
    TSMO_50* s = GetSMO_50(x, y);
    if (!s) return QString();
    int c = 0, r = 0;
    LocalColRow(s->DoubleRect(), x, y, c, r);
    return s->Abbrev() + QStringLiteral("25-") + QString::number(QuarterOf(c, r));
}

QString TSMO::GetSMO_25FullName(double x, double y)
{
    TSMO_50* s = GetSMO_50(x, y);
    if (!s) return QString();
    int c = 0, r = 0;
    LocalColRow(s->DoubleRect(), x, y, c, r);
    return s->FullName() + QStringLiteral("25-") + QString::number(QuarterOf(c, r));
}

// Must build the same text that Add_SMO_10_ByCR sets as the name: a point in cell 7-3 of sheet
// ABCD gives "ABCD 6-2".
QString TSMO::GetSMO_10Name(double x, double y)
{
    TSMO_50* s = GetSMO_50(x, y);
    if (!s) return QString();
    int c = 0, r = 0;
    LocalColRow(s->DoubleRect(), x, y, c, r);
    return s->Abbrev() + QLatin1Char(' ') + ColRow(EvenOf(c), EvenOf(r));
}

QString TSMO::GetSMO_10FullName(double x, double y)
{
    TSMO_50* s = GetSMO_50(x, y);
    if (!s) return QString();
    int c = 0, r = 0;
    LocalColRow(s->DoubleRect(), x, y, c, r);
    return s->FullName() + QStringLiteral("  ") + ColRow(EvenOf(c), EvenOf(r));
}

QString TSMO::GetSMO_5Name(double x, double y)
{
    TSMO_50* s = GetSMO_50(x, y);
    if (!s) return QString();
    int c = 0, r = 0;
    LocalColRow(s->DoubleRect(), x, y, c, r);
    return s->Abbrev() + QLatin1Char(' ') + ColRow(c, r);
}

QString TSMO::GetSMO_5FullName(double x, double y)
{
    TSMO_50* s = GetSMO_50(x, y);
    if (!s) return QString();
    int c = 0, r = 0;
    LocalColRow(s->DoubleRect(), x, y, c, r);
    return s->FullName() + QStringLiteral("  ") + ColRow(c, r);
}

QString TSMO::GetSMO_2Name(double x, double y)
{
    TSMO_50* s = GetSMO_50(x, y);
    if (!s) return QString();
    int c = 0, r = 0;
    LocalColRow(s->DoubleRect(), x, y, c, r);
    return GetSMO_5Name(x, y) + QStringLiteral(" / ")
        + QString::number(Number2000(s->DoubleRect(), c, r, x, y));
}

QString TSMO::GetSMO_2FullName(double x, double y)
{
    TSMO_50* s = GetSMO_50(x, y);
    if (!s) return QString();
    int c = 0, r = 0;
    LocalColRow(s->DoubleRect(), x, y, c, r);
    return GetSMO_5FullName(x, y) + QStringLiteral(" / ")
        + QString::number(Number2000(s->DoubleRect(), c, r, x, y));
}

void TSMO::GetSMONamesByCoord(
    double aX, double aY, QString& name50, QString& name25, QString& name10, QString& name5, QString& name2)
{
    name50 = name10 = name5 = name2 = QStringLiteral(" ");
    TSMO_50* s = GetSMO_50(aX, aY);
    if (!s) return;
    int c = 0, r = 0;
    LocalColRow(s->DoubleRect(), aX, aY, c, r);
    name50 = s->GetName();
    name25 = QString::number(QuarterOf(c, r));
    name5 = s->Abbrev() + QLatin1Char(' ') + ColRow(c, r);
    name10 = s->Abbrev() + QLatin1Char(' ') + ColRow(EvenOf(c), EvenOf(r));
    // Holds just the ending: name5 followed by name2 reads like the result of GetSMO_2Name.
    name2 = QStringLiteral(" / ") + QString::number(Number2000(s->DoubleRect(), c, r, aX, aY));
}

// Makes the full 1:10000 division of the 1:50000 sheets that overlap the box, then deletes the
// sheets outside it, those made earlier included. Does nothing for an element that is no
// TRectEntity.
void TSMO::Create10DetailByEntity(TElement* entity)
{
    auto* e = dynamic_cast<TRectEntity*>(entity);
    if (!e || NoSpaces()) return;
    const TDoubleRect box = e->DoubleRect();
    for (int i = 0; i < ColumnCount(); ++i) {
        TSpaces* col = GetColumn(i);
        if (!col || !Overlaps(col->DoubleRect(), box)) continue;
        for (int k = 0; k < col->Count(); ++k) {
            auto* s = dynamic_cast<TSMO_50*>(col->GetSpace(k));
            if (!s || !Overlaps(s->DoubleRect(), box)) continue;
            s->Make10Detail();
            // Runs over 1:5000 numbers, so one sheet is asked for up to four times. This counts on
            // delete taking the sheet out of its column, so that the next lookup gives null.
            for (int c = 9; c >= 0; --c)
                for (int r = 9; r >= 0; --r) {
                    TSMO_10* s10 = s->Get_SMO_10_ByCR(c, r);
                    if (s10 && !Overlaps(s10->DoubleRect(), box)) delete s10;
                }
        }
    }
}

void TSMO::Create5DetailByEntity(TElement* entity)
{
    auto* e = dynamic_cast<TRectEntity*>(entity);
    if (!e || NoSpaces()) return;
    // Leaves just the 1:10000 sheets that overlap the box in the 1:50000 sheets visited below, so
    // the others are not split.
    Create10DetailByEntity(entity);
    const TDoubleRect box = e->DoubleRect();
    for (int i = 0; i < ColumnCount(); ++i) {
        TSpaces* col = GetColumn(i);
        if (!col || !Overlaps(col->DoubleRect(), box)) continue;
        for (int k = 0; k < col->Count(); ++k) {
            auto* s = dynamic_cast<TSMO_50*>(col->GetSpace(k));
            if (!s || !Overlaps(s->DoubleRect(), box) || !s->HasMatrix()) continue;
            for (int ci = 0; ci < s->ColumnCount(); ++ci) {
                TSpaces* col10 = s->GetColumn(ci);
                for (int ri = 0; col10 && ri < col10->Count(); ++ri) {
                    auto* s10 = dynamic_cast<TSMO_10*>(col10->GetSpace(ri));
                    if (!s10) continue;
                    s10->MakeDetail();
                    // Visits the four children MakeDetail provides. Deleting them changes s10 and
                    // not col10, so the index ri stays valid.
                    for (int c = s10->Col() + 1; c >= s10->Col(); --c)
                        for (int r = s10->Row() + 1; r >= s10->Row(); --r) {
                            TSMO_5* s5 = s10->Get_SMO_5_ByCR(c, r);
                            if (s5 && !Overlaps(s5->DoubleRect(), box)) delete s5;
                        }
                }
            }
        }
    }
}

void RegisterStateMapClasses()
{
    RegisterKavraClass<TSMO_2>();
    RegisterKavraClass<TSMO_5>();
    RegisterKavraClass<TSMO_10>();
    RegisterKavraClass<TSMO_25>();
    RegisterKavraClass<TSMO_50>();
    RegisterKavraClass<TSMO>();
}
