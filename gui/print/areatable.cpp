/*
 * Draws one compartment's area table row by row on a canvas, starting new pages as rows run down
 * the sheet. Print draws the header, which sets the column edges and the vertical position, then
 * sends each stand through StandBlock and ends with the compartment's total. The row methods share
 * that position: they draw at it, and only the step that closes a row moves it down. So every page
 * check has to come before the first drawing of a row. Land without a stand group is placed in a
 * column by its use code, while the sums in the total rows come from the record functions.
 */
#include "gui/print/areatable.h"

#include "gui/canvas/canvas.h"
#include "gui/celltext/celltext.h"
#include "gui/print/formtext.h"

#include "core/model/properties.h"
#include "forest/codes/numbers.h"
#include "forest/codes/text.h"
#include "forest/records/areas.h"
#include "forest/records/records.h"
#include "platform/ui/userinteraction.h"

#include <QCoreApplication>

#include <array>
#include <cassert>
#include <vector>

namespace ft = dx::formtext;

QString AreaTableTitle()
{
    return QString::fromUtf8("A. Přehledné sestavení ploch a výměr dle základních jednotek rozdělení lesa");
}

namespace {

// Column numbers in this code are 1-based. A new or removed column also touches kWidths, the
// use-column constants, and the literal numbers in the headings, rules and rows.
constexpr int kColumns = 28;
// Column widths in centimetres, columns 1 to 28.
constexpr std::array<double, kColumns> kWidths
    = {0.75, 0.45, 0.45, 0.82, 0.83, 2.5, 1.5, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75,
        0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 1.4, 1.85, 1.55};
// Columns of the land-use codes: 8 .. 25 hold the codes 1 .. 18.
constexpr int kFirstUse = 8;
// Columns 8 to 19 take the twelve non-forest codes and 20 to 25 the six other-land codes. The
// lists of thick rules in Header and RowVerticals repeat 19 and 25 as literals and must follow any
// change here.
constexpr int kFirstOtherLand = 20;
constexpr int kLastUse = 25;
constexpr int kThick = 5, kMedium = 3, kThin = 1;

struct TUseLabel {
    const char* first;
    const char* second;  // empty: one line
};
// Entry i heads column 8 + i, above code i of LandUseCodes(), so the order must match that list.
// For example, entry 2 stands over column 10.
const TUseLabel kUseLabels[18] = {{"Rozčleňovací průseky", "širší než 4 m"},
    {"Nezpevněné lesní", "cesty širší než 4M"}, {"Lesní skládky", ""}, {"Lesní školky", ""},
    {"Semenišťě", ""}, {"Produktovody ", ""}, {"Elektrovody", ""}, {"Okusové plochy", ""},
    {"Semenné sady", ""}, {"Matečnice", ""}, {"Klonové archívy", ""}, {"Další bezlesí", ""},
    {"Zpevněné lesní cesty", ""}, {"Drobné vodní plochy", ""}, {"Pozemky nad horní", "hranicí lesa"},
    {"Lesní pastviny a", "políčka pro zvěř"}, {"Neplodné půdy", ""}, {"Další jiné pozemky", ""}};

QString U(const char* s) { return QString::fromUtf8(s); }

// Holds the layout and the running position for one compartment. The canvas and the page counter
// are references, so both must outlive the object.
class TAreaTable {
public:
    // Only the vertical measures are fixed here. The column edges stay zero until Header calls
    // Columns, so nothing may use Left or Right before the first header.
    TAreaTable(TCanvas& c, int w, int h, int& pages, const QColor& highlight, const QString& font)
        : m_c(c), m_w(w), m_h(h), m_pages(pages), m_highlight(highlight), m_font(font)
    {
        m_T = Y(1.8);
        m_row = Y(0.5);
        m_H = m_T + Y(3.5);
        m_textOff = Y(0.1);
        // The limit applies to the top of a row, not to its bottom. On a page 780 units high it is
        // 741, and a row starting at 741 is still drawn there.
        m_bottomLimit = RoundHalfEven(0.95 * m_h);
    }

    void Print(TOddeleni* odd);

private:
    TCanvas& m_c;
    int m_w, m_h;
    int& m_pages;
    QColor m_highlight;
    QString m_font;
    std::array<int, kColumns + 1> m_x {};  // m_x[k]: right edge of column k; m_x[0] the left edge
    int m_T = 0, m_row = 0, m_H = 0, m_textOff = 0, m_bottomLimit = 0;
    // Top of the row being drawn. Header sets it to the table's first row; CloseRow and TotalRow
    // advance it.
    int m_y = 0;
    TOddeleni* m_odd = nullptr;

    int X(double cm) const { return LayoutXToDevice(m_w, cm); }
    int Y(double cm) const { return LayoutYToDevice(m_h, cm); }
    int Left(int col) const { return m_x[col - 1]; }
    int Right(int col) const { return m_x[col]; }

    // Sets all four font properties each time, so that no bold, size or turned text from an
    // earlier step carries over.
    void Font(int size, bool bold = false)
    {
        m_c.SetFontName(m_font);
        m_c.SetFontSize(size);
        m_c.SetFontBold(bold);
        m_c.SetFontEscapement(0);
    }
    void Pen(int width, TPenStyle style = TPenStyle::Solid)
    {
        m_c.SetPenWidth(width);
        m_c.SetPenStyle(style);
    }
    void VLine(int width, int x, int y1, int y2)
    {
        Pen(width);
        m_c.Line(x, y1, x, y2);
    }
    // Goes back to a thin solid pen afterwards, so a dotted or thick rule does not affect later
    // lines. VLine leaves its width set, which is why its callers end with Pen(kThin).
    void HLine(int width, int x1, int x2, int y, TPenStyle style = TPenStyle::Solid)
    {
        Pen(width, style);
        m_c.Line(x1, y, x2, y);
        Pen(kThin);
    }

    // Each width is converted to device units by itself and then added up, so neighbouring columns
    // share exactly one edge. The right edge of the table is the sum of the rounded widths, not
    // one converted total.
    void Columns()
    {
        m_x[0] = X(2.0);
        for (int k = 1; k <= kColumns; ++k) m_x[k] = m_x[k - 1] + X(kWidths[k - 1]);
    }
    void Header(TPorost* ownerStand);
    // Feeds the page before the header, so the first page, which Print starts with Header alone,
    // is counted but not fed. Pending events are handled between pages only when an application
    // object exists.
    void NewPage(TPorost* ownerStand)
    {
        m_c.NewPage();
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
        m_bottomLimit = RoundHalfEven(0.95 * m_h);
        Header(ownerStand);
    }
    // Starts a new page when the next row would begin below the limit.
    void BreakIfBelow(TPorost* stand)
    {
        if (m_y > m_bottomLimit) NewPage(stand);
    }

    void RowVerticals(int top, bool total);
    // Ends a detail row of one or two row heights.
    void CloseRow(bool twoRows);
    // Whether the name fits one row at the canvas's current font.
    bool NameFitsOneRow(const QString& name)
    {
        bool lastFits = true;
        const int top = m_y + m_textOff;
        const bool above
            = ft::WrappedText(m_c, Left(6), Right(6), lastFits, false, name, uprostred, top + m_row, top);
        return above && lastFits;
    }
    // The cadastre name in column 6: measured at 7 pt, drawn fitted from 9
    // pt into one or two rows. Answers whether it took two.
    bool CadastreName(const QString& name)
    {
        Font(7);
        const bool one = NameFitsOneRow(name);
        Font(9);
        const int top = m_y + m_textOff;
        ft::WrappedTextFit(
            m_c, Left(6), Right(6), name, uprostred, true, top + (one ? m_row : 2 * m_row), top);
        return !one;
    }
    void Category(TPorost* stand)
    {
        const int top = m_y + m_textOff;
        ft::WrappedTextFit(m_c, Left(27), Right(27), stand->Kategorie1Mn()->KategorieVcetnePrekryvu(),
            uprostred, true, top + m_row, top);
    }
    void AreaRight(int col, double v, int digits = 6)
    {
        ft::RightWithMargin(m_c, Right(col), m_y + m_textOff, ft::Area(v, digits));
    }
    // For the narrow use columns: the text is fitted into the cell with a 0.1 cm inset on the
    // left, where AreaRight writes without limiting the width.
    void AreaFitted(int col, double v)
    {
        const int top = m_y + m_textOff;
        ft::WrappedTextFit(m_c, Left(col) + X(0.1), Right(col), ft::Area(v), naPravo, true, top + m_row, top);
    }
    bool StandFits(TPorost* stand);
    void StandBlock(TPorost* stand);
    void LandRow(TLesniPlosnyNeporostniPrvek* land, TPorost* stand, int numberCol, qint32 number, int useCol);
    void TotalRow(
        TLesniSlozenyPrvek* record, TPorost* stand, const QString& dil, const QString& por, bool compartment);
};

// Prints the header on the current page and leaves the position at the first row. Without an owner
// stand the name and number stay blank, but their labels are still printed.
void TAreaTable::Header(TPorost* ownerStand)
{
    m_pages += 1;
    Columns();
    const int left = m_x[0], right = m_x[kColumns];
    m_c.SetBrushColor(Qt::white);
    m_c.SetBrushStyle(TBrushStyle::Solid);
    Font(12, true);
    m_c.TextOut(left, m_T - 2 * m_row, AreaTableTitle());

    Font(7, true);
    const QString name = ownerStand ? GetPublishedPropText(ownerStand, QStringLiteral("MAJ_NAZ")) : QString();
    const QString code = ownerStand ? GetPublishedPropText(ownerStand, QStringLiteral("MAJ_KOD")) : QString();
    m_c.TextOut(left, m_T - m_row, U("Majitel:  ") + PrepareNoteText(name));
    const QString number = U("Číslo:  ") + code;
    m_c.TextOut(right - m_c.TextWidth(number), m_T - m_row, number);

    // Turned labels of columns 1 to 5.
    Font(9);
    const int turned = m_H - m_row - Y(0.2);
    ft::CenteredRotated(m_c, Left(1), Right(1), turned, U("Oddělení"));
    ft::CenteredRotated(m_c, Left(2), Right(2), turned, U("Dílec"));
    ft::CenteredRotated(m_c, Left(3), Right(3), turned, U("Porost"));
    auto twoLines = [&](int col, double padCm, const QString& a, const QString& b, int y) {
        // Shifts the two lines apart by s inside one column. With a width of 40 and a pad of 5, s
        // is 15: the first line is centred in 0 to 25 and the second in 15 to 40, so their centres
        // lie 15 apart.
        const int s = (Right(col) - Left(col) - 2 * X(padCm)) / 2;
        ft::CenteredRotated(m_c, Left(col), Right(col) - s, y, a);
        ft::CenteredRotated(m_c, Left(col) + s, Right(col), y, b);
    };
    twoLines(4, 0.11, U("Bezlesí a"), U("jiné pozemky"), turned);
    twoLines(5, 0.11, U("Pozemky "), U("mimo PUPFL "), turned);

    // Turned labels of the land-use columns.
    Pen(kThin);
    Font(7);
    const int useY = m_H - m_row - Y(0.1);
    for (int i = 0; i < 18; ++i) {
        const int col = kFirstUse + i;
        if (*kUseLabels[i].second)
            twoLines(col, 0.15, U(kUseLabels[i].first), U(kUseLabels[i].second), useY);
        else
            ft::CenteredRotated(m_c, Left(col), Right(col), useY, U(kUseLabels[i].first));
    }

    // Level headings.
    Font(9);
    const int L = m_T + Y(1.4);
    auto heading = [&](int col, std::initializer_list<const char*> lines, int from) {
        int y = from;
        for (const char* line : lines) {
            ft::Centered(m_c, Left(col), Right(col), y, U(line));
            y += m_row;
        }
    };
    heading(6, {"Katastrální", "území"}, L);
    heading(7, {"Porostní", "půda", "( ha )"}, L);
    heading(26, {"PUPFL", "celkem", "( ha )"}, L);
    heading(27, {"Kategorie", "s překryvem"}, L);
    // This heading has four lines, so it starts one row higher and ends level with the three-line
    // ones.
    heading(28, {"Pozemky", "mimo", "PUPFL", "( ha )"}, L - m_row);
    ft::Centered(m_c, Left(kFirstUse), Right(kFirstOtherLand - 1), m_T + Y(0.1), U("Bezlesí ( ha )"));
    ft::Centered(m_c, Left(kFirstOtherLand), Right(kLastUse), m_T + Y(0.1), U("Jiné pozemky ( ha )"));
    const QStringList& codes = LandUseCodes();
    for (int i = 0; i < 18 && i < codes.size(); ++i)
        ft::Centered(m_c, Left(kFirstUse + i), Right(kFirstUse + i), m_H - m_row + Y(0.1), codes[i]);

    // Rules.
    HLine(kThick, left, right, m_T);
    for (int x : {left, Right(6), Right(7), Right(19), Right(25), Right(26), Right(27), Right(28)})
        VLine(kThick, x, m_T, m_H);
    for (int col = 1; col <= 5; ++col) VLine(kThin, Right(col), m_T, m_H);
    // These lines stop one row below the top, so that the two group titles can run across their
    // columns.
    for (int col = kFirstUse; col < kLastUse; ++col) VLine(kThin, Right(col), m_H, m_T + m_row);
    HLine(kThin, Left(kFirstUse), Right(kLastUse), m_H - m_row);
    HLine(kMedium, Left(kFirstUse), Right(kLastUse), m_T + m_row);
    HLine(kMedium, left, right, m_H);
    Pen(kThin);
    m_y = m_H;
}

void TAreaTable::RowVerticals(int top, bool total)
{
    const int bottom = top + m_row;
    for (int x : {m_x[0], Right(6), Right(7), Right(19), Right(25), Right(26), Right(27), Right(28)})
        VLine(kThick, x, top, bottom);
    // Total rows carry no land number, so the lines after columns 4 and 5 are left out there.
    for (int col = 1; col <= 5; ++col)
        if (!total || (col != 4 && col != 5)) VLine(kThin, Right(col), top, bottom);
    for (int col = kFirstUse; col < kLastUse; ++col) VLine(kThin, Right(col), top, bottom);
    Pen(kThin);
}

// Must be the last step of a detail row, because it moves the position. With a row height of 20, a
// two-row entry at 100 gets verticals from 100 to 140, a dotted rule at 140, and the next row
// starts at 140.
void TAreaTable::CloseRow(bool twoRows)
{
    RowVerticals(m_y, false);
    if (twoRows) {
        m_y += m_row;
        RowVerticals(m_y, false);
    }
    HLine(kThin, m_x[0], m_x[kColumns], m_y + m_row, TPenStyle::Dot);
    m_y += m_row;
}

// Adds up the heights the stand needs, one or two rows per cadastre or land entry plus its total,
// without drawing. With 100 units left and rows of 20, three single rows and the total leave 20
// and fit; four leave 0 and do not.
bool TAreaTable::StandFits(TPorost* stand)
{
    Font(9);
    int remaining = m_bottomLimit - m_y;
    auto count = [&](const QString& name) { remaining -= NameFitsOneRow(name) ? m_row : 2 * m_row; };
    const int n = PocetKatastruZeSkupin(stand);
    for (int k = 1; k <= n; ++k) {
        // Selects, counting from 1, the cadastre group that the following calls report on.
        // StandBlock sets it again for its own pass, so the value left here does not matter.
        stand->FAktualniVPoli = k;
        count(NazevAktualnihoKatastruZeSkupin(stand));
    }
    TBezlesiMN* bzl = stand->BezlesiMN();
    for (int i = 0; i < bzl->Count(); ++i)
        if (auto* b = dynamic_cast<TBezlesi*>(bzl->Get(i))) count(NazevKatastru(b));
    TJinyPozemekMN* jp = stand->JinyPozemekMN();
    for (int i = 0; i < jp->Count(); ++i)
        if (auto* j = dynamic_cast<TJinyPozemek*>(jp->Get(i))) count(NazevKatastru(j));
    TOstatniMN* ost = stand->OstatniMN();
    for (int i = 0; i < ost->Count(); ++i)
        if (auto* o = dynamic_cast<TOstatni*>(ost->Get(i))) count(NazevKatastru(o));
    remaining -= m_row;  // the stand total
    return remaining > 0;
}

// A useCol above 0 puts the area in that column and again in column 26. Zero marks land outside
// PUPFL, whose area goes to column 28 alone.
void TAreaTable::LandRow(
    TLesniPlosnyNeporostniPrvek* land, TPorost* stand, int numberCol, qint32 number, int useCol)
{
    // Comes first because a new page changes the position that every cell of the row is drawn at.
    BreakIfBelow(stand);
    Font(9);
    Category(stand);
    ft::Centered(m_c, Left(numberCol), Right(numberCol), m_y + m_textOff, QString::number(number));
    const bool two = CadastreName(NazevKatastru(land));
    if (useCol > 0) {
        AreaFitted(useCol, Plocha(land));
        AreaRight(26, Plocha(land));
    } else {
        AreaRight(28, Plocha(land));
    }
    CloseRow(two);
}

void TAreaTable::StandBlock(TPorost* stand)
{
    // A stand that does not fit moves to a new page as a whole, unless it
    // stands at the top of the table already (a new page would not help).
    if (m_y > m_H && !StandFits(stand)) NewPage(stand);
    Font(9);
    const QString dil = stand->OwnerDilec() ? stand->OwnerDilec()->DIL() : QString();
    const int n = PocetKatastruZeSkupin(stand);
    for (int k = 1; k <= n; ++k) {
        BreakIfBelow(stand);
        Font(9);
        stand->FAktualniVPoli = k;
        const int text = m_y + m_textOff;
        // Only the first cadastre row names the compartment, sub-compartment and stand, even when
        // later rows fall on another page.
        if (k == 1) {
            ft::RightWithMargin(m_c, Right(1), text, QString::number(m_odd->ODD()));
            ft::Centered(m_c, Left(2), Right(2), text, dil);
            ft::Centered(m_c, Left(3), Right(3), text, stand->POR());
        }
        const QString name = NazevAktualnihoKatastruZeSkupin(stand);
        const double area = PlochaAktualnihoKatastruZeSkupin(stand);
        const bool two = CadastreName(name);
        AreaRight(7, area);
        AreaRight(26, area);
        Category(stand);
        CloseRow(two);
    }

    const QStringList& codes = LandUseCodes();
    // Looks for the code, ignoring case, among the `count` columns starting at `from`. For "vp"
    // with from 20, i = 1 reads list entry 13 and gives column 21. value() returns an empty string
    // past the end of the list, so a short list is not an index error.
    auto useColumn = [&](const QString& code, int from, int count, int fallback) {
        const QString upper = code.toUpper();
        for (int i = 0; i < count; ++i)
            if (codes.value(from - kFirstUse + i) == upper) return from + i;
        return fallback;
    };
    TBezlesiMN* bzl = stand->BezlesiMN();
    for (int i = 0; i < bzl->Count(); ++i) {
        auto* b = dynamic_cast<TBezlesi*>(bzl->Get(i));
        if (!b) continue;
        const QString code = b->Texts().Get(TLesniPlosnyNeporostniPrvek_FVYUZITI);
        // Zero is no use column, so it can stand for "not found" and trigger the message. Other
        // land below passes column 25 as its fallback and therefore gets no message.
        int col = useColumn(code, kFirstUse, 12, 0);
        if (col == 0) {
            // The message comes before the row, whose page may break first.
            BreakIfBelow(stand);
            dx::ui::ui().message(U("V bezlesi ") + b->CeleOznaceniKratce() + U(" je chybně zkratka VYUZITI ")
                    + QLatin1Char('"') + code + QLatin1Char('"'),
                dx::ui::MessageKind::Warning);
            col = kFirstOtherLand - 1;  // DB
        }
        LandRow(b, stand, 4, b->m_c.FBZL, col);
    }
    TJinyPozemekMN* jp = stand->JinyPozemekMN();
    for (int i = 0; i < jp->Count(); ++i) {
        auto* j = dynamic_cast<TJinyPozemek*>(jp->Get(i));
        if (!j) continue;
        const QString code = j->Texts().Get(TLesniPlosnyNeporostniPrvek_FVYUZITI);
        LandRow(j, stand, 4, j->m_c.FJP, useColumn(code, kFirstOtherLand, 6, kLastUse));
    }
    TOstatniMN* ost = stand->OstatniMN();
    for (int i = 0; i < ost->Count(); ++i)
        if (auto* o = dynamic_cast<TOstatni*>(ost->Get(i))) LandRow(o, stand, 5, o->m_c.FOST, 0);

    TotalRow(stand, stand, dil, stand->POR(), false);
}

// Serves three cases: a stand, the compartment (no stand, label across columns 2 to 6), and the
// zero row, where both pointers are null. It makes no page check of its own; StandFits reserves
// one row for a stand's total.
void TAreaTable::TotalRow(
    TLesniSlozenyPrvek* record, TPorost* stand, const QString& dil, const QString& por, bool compartment)
{
    const int top = m_y;
    m_c.SetBrushColor(m_highlight);
    // The fill comes before the rules and text, which it would otherwise cover. It starts 0.03 cm
    // down to spare the rule above, and the -1 is there because a QRect built from two points
    // includes its last point.
    m_c.FillRect(QRect(QPoint(m_x[0], top + Y(0.03)), QPoint(m_x[kColumns] - 1, top + m_row - 1)));
    m_c.SetBrushColor(Qt::white);
    RowVerticals(top, true);
    HLine(kThick, m_x[0], m_x[kColumns], top + m_row);

    Font(9);
    const int text = top + m_textOff;
    ft::RightWithMargin(m_c, Right(1), text, QString::number(m_odd->ODD()));
    if (compartment) {
        ft::Centered(m_c, Right(1), Right(6), text, U("Celkem za oddělení : "));
    } else {
        ft::Centered(m_c, Left(2), Right(2), text, dil);
        ft::Centered(m_c, Left(3), Right(3), text, por);
    }
    const int digits = compartment ? 8 : 6;
    AreaRight(7, record ? PorostniPuda(record) : 0.0, digits);
    AreaRight(26, record ? PlochaPUPFL(record) : 0.0, digits);
    if (stand && !compartment) Category(stand);
    if (record) {
        const double outside = PlochaOSTATNI(record);
        // Outside land and use sums are left blank when they are practically zero, whereas columns
        // 7 and 26 always print, even as 0.00.
        if (outside > 0.001) AreaRight(28, outside);
        // The land-use table is built once and read row by row.
        PrepocitejTabulkuVyuziti(record);
        for (int i = 1; i <= 18; ++i) {
            // Rows count from 1, so row 3 goes to column 10. A missing row is treated as zero and
            // leaves its cell empty.
            TRadekPole* row = record->FPole()->Radek(i);
            const double v = row ? row->ProPlocha : 0.0;
            if (v > 0.0001) AreaFitted(kFirstUse + i - 1, v);
        }
    }
    m_y += m_row;
}

// The stand that names the owner in the page header: the compartment's
// current stand when it is one of its stands, else the first stand; none
// when the compartment has no stand (nothing is made for it).
TPorost* OwnerStand(TOddeleni* odd)
{
    TDilecMN* dilce = odd->DilecMN();
    TDilec* d = odd->Dilec();
    // A non-null pointer is not enough: the current sub-compartment and its current stand must
    // both belong to their sets, otherwise the search below decides.
    if (d && dilce->AktualniPrvekJeVMnozine()) {
        TPorost* p = d->Porost();
        if (p && d->PorostMN()->AktualniPrvekJeVMnozine()) return p;
    }
    for (int i = 0; i < dilce->Count(); ++i) {
        auto* dd = dynamic_cast<TDilec*>(dilce->Get(i));
        if (!dd) continue;
        TPorostMN* stands = dd->PorostMN();
        for (int j = 0; j < stands->Count(); ++j)
            if (auto* p = dynamic_cast<TPorost*>(stands->Get(j))) return p;
    }
    return nullptr;
}

void TAreaTable::Print(TOddeleni* odd)
{
    m_odd = odd;
    m_bottomLimit = RoundHalfEven(0.95 * m_h);
    // Must be found before the loop below changes the current elements. It names the owner on the
    // first page only; later pages take the stand being printed when the page breaks.
    TPorost* ownerStand = OwnerStand(odd);
    Header(ownerStand);
    // The land-use rows are matched here, with this table's own message.
    const bool messages = LandUseMessagesEnabled();
    SetLandUseMessagesEnabled(false);
    // The destructor puts the previous setting back however Print is left.
    struct Restore {
        bool on;
        ~Restore() { SetLandUseMessagesEnabled(on); }
    } restore {messages};

    bool first = true;
    TDilecMN* dilce = odd->DilecMN();
    for (int i = 0; i < dilce->Count(); ++i) {
        auto* d = dynamic_cast<TDilec*>(dilce->Get(i));
        if (!d) continue;
        // The last printed sub-compartment and stand remain current after printing, so a second
        // print of the same compartment takes its first header from them.
        dilce->SetAktualniPrvek(d);
        TPorostMN* stands = d->PorostMN();
        for (int j = 0; j < stands->Count(); ++j) {
            auto* p = dynamic_cast<TPorost*>(stands->Get(j));
            if (!p) continue;
            stands->SetAktualniPrvek(p);
            StandBlock(p);
            first = false;
        }
    }
    if (first) {
        // No stand: the zero row of the stand "-" that stands for none.
        TotalRow(nullptr, nullptr, QStringLiteral("-"), QStringLiteral("-"), false);
    }
    TotalRow(odd, nullptr, QString(), QString(), true);
}

}  // namespace

// Saves the canvas state and puts it back at the end, so the caller's state is not changed by the
// table's fonts, pens and brushes. The compartment must not be null; the assert checks this only
// in builds without NDEBUG.
void TiskPlochoveTabulkyOddeleni(TOddeleni* compartment, int& pages, TCanvas& canvas, int pageWidth,
    int pageHeight, const QColor& highlight, const QString& fontFace)
{
    assert(compartment);
    const TCanvasState before = canvas.State();
    TAreaTable table(canvas, pageWidth, pageHeight, pages, highlight, fontFace);
    table.Print(compartment);
    canvas.SetState(before);
}
