/*
 * Draws the page header and footer of the management book and holds the text, line and fill
 * helpers they are built from. The state lives in THKContext: canvas, stand, options, column edges
 * and the running position on the page. HKSetDensity and LayoutHospKnihaColumns must have filled
 * in sizes and columns before a header is drawn. DrawHospKnihaHeader then works from top to bottom
 * and leaves usedY and remaining for the blocks that follow. While outputSuppressed is set the
 * text, line and fill helpers draw nothing but positions still advance, which is how a header is
 * measured.
 */
#include "gui/print/hkcontext.h"

#include "gui/canvas/canvas.h"
#include "gui/celltext/celltext.h"

#include "core/model/entity.h"
#include "core/model/properties.h"
#include "core/text/textutils.h"
#include "forest/codes/numbers.h"
#include "forest/measures/standops.h"
#include "forest/records/areas.h"
#include "forest/records/protectiontexts.h"
#include "forest/records/records.h"

#include <algorithm>
#include <cassert>
#include <vector>

// Adds the page side's margin to a position in centimetres, so a stored result is out of date once
// marginCm or the width changes.
int THKContext::X(double cm) const { return LayoutXToDevice(width, cm + marginCm); }
int THKContext::XNoMargin(double cm) const { return LayoutXToDevice(width, cm); }
int THKContext::Y(double cm) const { return LayoutYToDevice(height, cm); }
// Moves text down from the row's top by a share of the row: with a lineHeight of 20 by 2 in dense
// print and by 4 otherwise.
int THKContext::RowText(int y) const { return y + (Dense() ? lineHeight / 10 : lineHeight / 5); }

// Derives fonts, pen and row height from the density. The options and the page height must be set
// first, as lineHeight comes from Y, and inset in turn from lineHeight.
void HKSetDensity(THKContext& c)
{
    const bool dense = c.Dense();
    c.smallSize = dense ? 6 : 7;
    c.valueSize = 9;
    c.largeSize = dense ? 11 : 12;
    c.mediumSize = dense ? 7 : 9;
    c.protectionSize = 8;
    c.imprintSize = 3;
    c.strongPen = c.opt.TloustkaSilneCary > 0 ? c.opt.TloustkaSilneCary : (dense ? 2 : 3);
    c.lineHeight = c.Y(dense ? 0.4 : 0.6);
    c.inset = c.lineHeight / 4;
}

// Sets name, size, weight and an escapement of 0 together, so nothing is left over from the font
// before. The old font is not restored; callers save the canvas state where that matters.
void HKFont(THKContext& c, int size, bool bold)
{
    c.canvas->SetFontName(c.fontName);
    c.canvas->SetFontSize(size);
    c.canvas->SetFontBold(bold);
    c.canvas->SetFontEscapement(0);
}

void HKTextLeft(THKContext& c, int x, int y, const QString& text)
{
    if (!c.outputSuppressed) c.canvas->TextOut(x, y, text);
}

// x is the right edge: text 30 wide at 200 starts at 170. The width is measured in the current
// font, so the font must be set before the call.
void HKTextRight(THKContext& c, int x, int y, const QString& text)
{
    if (!c.outputSuppressed) c.canvas->TextOut(x - c.canvas->TextWidth(text), y, text);
}

void HKTextCentered(THKContext& c, int x1, int x2, int y, const QString& text)
{
    if (!c.outputSuppressed) c.canvas->TextOut((x1 + x2 - c.canvas->TextWidth(text)) / 2, y, text);
}

void HKTextRotated(THKContext& c, int x, int y, const QString& text)
{
    if (c.outputSuppressed) return;
    const int before = c.canvas->State().escapement;
    c.canvas->SetFontEscapement(900);
    c.canvas->TextOut(x, y, text);
    c.canvas->SetFontEscapement(before);
}
namespace {

// The longest head of the word that fits into the width, at least one
// character so that every line takes something.
int FittingChars(TCanvas& canvas, const QString& word, int width)
{
    // The result is 1 even when that character is wider than the width; WrapParagraph cuts in a
    // loop and relies on this to move on.
    int n = 1;
    while (n < word.size() && canvas.TextWidth(word.left(n + 1)) <= width) ++n;
    return n;
}

// Breaks one paragraph (no line marker) into lines of at most `width`:
// words separated by blanks, as many per line as fit; a word wider than
// the width is cut at characters.
QStringList WrapParagraph(TCanvas& canvas, const QString& paragraph, int width)
{
    // A paragraph that fits is returned as it stands, with its runs of blanks, and an empty one
    // still yields a line. Past this point runs of blanks shrink to one between words.
    if (canvas.TextWidth(paragraph) <= width) return {paragraph};
    QStringList lines;
    QString line;
    const QStringList words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString word : words) {
        if (!line.isEmpty()) {
            const QString longer = line + QLatin1Char(' ') + word;
            if (canvas.TextWidth(longer) <= width) {
                line = longer;
                continue;
            }
            lines << line;
            line.clear();
        }
        // Pieces are split off until the remainder fits; the remainder then opens a line that
        // following words may join.
        while (canvas.TextWidth(word) > width) {
            const int n = FittingChars(canvas, word, width);
            lines << word.left(n);
            word = word.mid(n);
        }
        line = word;
    }
    if (!line.isEmpty() || lines.isEmpty()) lines << line;
    return lines;
}

}  // namespace

// Wraps the text between x1 and x2 from y down, drawing it or only measuring it, and returns the y
// below the last line. Nothing is cut at bottom: fitsAbove only tells whether that y stayed within
// it. With a step of 12, y 100 and bottom 124, two lines fit, while a third ends at 136 and does
// not. lastFits speaks of the last line's width alone.
int HKWrappedBox(THKContext& c, int x1, int x2, int y, int bottom, const QString& text, bool draw,
    bool& fitsAbove, bool& lastFits)
{
    const int width = x2 - x1 - 1;
    const int step = c.canvas->TextHeight(QStringLiteral("Ág"));
    lastFits = true;
    for (const QString& paragraph : text.split(QLatin1String(kLineMarker))) {
        for (const QString& line : WrapParagraph(*c.canvas, paragraph, width)) {
            lastFits = c.canvas->TextWidth(line) <= width;
            if (draw) HKTextLeft(c, x1, y, line);
            y += step;
        }
    }
    fitsAbove = y <= bottom;
    return y;
}

// Shrinks the font a point at a time, measuring after each step, until the text fits or 7 points
// are reached, then draws it. Text that still does not fit is drawn all the same, and a font that
// starts at 7 points or less is not shrunk. The size found at the start is put back.
void HKFittedBox(THKContext& c, int x1, int x2, int y, int bottom, const QString& text)
{
    constexpr int kSmallest = 7;
    const int size = c.canvas->State().fontSize;
    bool fitsAbove = true, lastFits = true;
    HKWrappedBox(c, x1, x2, y, bottom, text, false, fitsAbove, lastFits);
    while ((!fitsAbove || !lastFits) && c.canvas->State().fontSize > kSmallest) {
        c.canvas->SetFontSize(c.canvas->State().fontSize - 1);
        HKWrappedBox(c, x1, x2, y, bottom, text, false, fitsAbove, lastFits);
    }
    HKWrappedBox(c, x1, x2, y, bottom, text, true, fitsAbove, lastFits);
    c.canvas->SetFontSize(size);
}

// Returns the head of the text that fits and puts what is left into rest, which is empty when all
// of it fits. Words move from the end of the head to the front of rest, so their order is kept.
// Where four characters fit, "abcdef gh" first moves "gh", then cuts the single word, giving
// "abcd" and "ef gh".
QString HKLastWordWrap(THKContext& c, const QString& text, int width, QString& rest)
{
    QString head = text;
    rest.clear();
    while (c.canvas->TextWidth(head) > width) {
        const int blank = head.lastIndexOf(QLatin1Char(' '));
        // A blank at position 0 would leave an empty head, so it is treated like no blank at all.
        if (blank <= 0) {
            // One word too wide for the cell: cut it at characters.
            const int n = FittingChars(*c.canvas, head, width);
            rest = (head.mid(n) + (rest.isEmpty() ? QString() : QStringLiteral(" ") + rest)).trimmed();
            return head.left(n);
        }
        const QString word = head.mid(blank + 1);
        rest = rest.isEmpty() ? word : word + QLatin1Char(' ') + rest;
        head = head.left(blank).trimmed();
    }
    return head;
}
namespace {

// Sets the style back to solid after the line, so a dotted line does not affect later ones. The
// pen width stays as set, so code that draws without this helper must set its own.
void Rule(THKContext& c, int width, TPenStyle style, int x1, int y1, int x2, int y2)
{
    if (c.outputSuppressed) return;
    c.canvas->SetPenWidth(width);
    c.canvas->SetPenStyle(style);
    c.canvas->Line(x1, y1, x2, y2);
    c.canvas->SetPenStyle(TPenStyle::Solid);
}

}  // namespace

void HKThinLine(THKContext& c, int x1, int y1, int x2, int y2)
{
    Rule(c, 1, TPenStyle::Solid, x1, y1, x2, y2);
}

void HKStrongLine(THKContext& c, int x1, int y1, int x2, int y2)
{
    Rule(c, c.strongPen, TPenStyle::Solid, x1, y1, x2, y2);
}

void HKDottedLine(THKContext& c, int x1, int y1, int x2, int y2)
{
    Rule(c, 1, TPenStyle::Dot, x1, y1, x2, y2);
}

// x2 and y2 lie just outside the fill. A QRect built from two points includes both corners, hence
// the -1: from 10 to 20 covers 10 to 19. The old brush colour is put back.
void HKFill(THKContext& c, int x1, int y1, int x2, int y2, const QColor& colour)
{
    if (c.outputSuppressed) return;
    const QColor before = c.canvas->State().brushColor;
    c.canvas->SetBrushColor(colour);
    c.canvas->FillRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));
    c.canvas->SetBrushColor(before);
}
// Works out the cell edges for the page side: the compartment cell lies at the left end of a left
// page and at the right end of a right page. The edges are stored as device values, so this must
// run again when rightPage, the width or an option used here changes. The margin is set first
// because X adds it.
void LayoutHospKnihaColumns(THKContext& c)
{
    c.marginCm = c.rightPage ? 1.4 : 0.1;
    const bool section = c.opt.Tisk_Useku || c.opt.mistoUsekuRevir;
    THKHeaderColumns& k = c.cols;
    k.boxLeft = c.X(1.2);
    k.boxRight = c.X(22.3);
    if (!c.rightPage) {
        k.oddLeft = c.X(1.2), k.oddRight = c.X(3.1);
        k.plLeft = c.X(3.1), k.plRight = c.X(5.1);
        k.majLeft = c.X(5.1), k.majRight = c.X(8.7);
        k.oblLeft = c.X(8.7), k.oblRight = c.X(12.6);
        k.lhcLeft = c.X(12.6), k.lhcRight = c.X(14.8);
        k.platLeft = c.X(14.8);
    } else {
        k.oddLeft = c.X(20.4), k.oddRight = c.X(22.3);
        k.plLeft = c.X(18.4), k.plRight = c.X(20.4);
        k.majLeft = c.X(1.2), k.majRight = c.X(3.8);
        k.oblLeft = c.X(3.8), k.oblRight = c.X(8.7);
        k.lhcLeft = c.X(8.7), k.lhcRight = c.X(10.9);
        k.platLeft = c.X(10.9);
    }
    // The two edges of the cell before the page number. With a section or district to print it is
    // 2.25 cm wide on either page side, otherwise 0.75 cm.
    const double C = c.rightPage ? (section ? 14.65 : 15.15) : (section ? 18.55 : 19.05);
    const double B = c.rightPage ? (section ? 16.9 : 15.9) : (section ? 20.8 : 19.8);
    k.platRight = k.usekLeft = c.X(C);
    k.usekRight = k.strLeft = c.X(B);
    k.strRight = c.X(c.rightPage ? 18.4 : 22.3);
    const double T = c.opt.GenPuvod ? 1.2 : (c.opt.German() ? 0.9 : 1.3);
    k.tableLeft = c.X(T);
    k.tableRight = c.X(22.3);
}

namespace {

// Labels of the page header by language: Czech, German (also Austrian),
// English.
struct TLabel {
    const char* cz;
    const char* de;
    const char* en;
};

QString Pick(const THKContext& c, const TLabel& l)
{
    return QString::fromUtf8(c.opt.English() ? l.en : (c.opt.German() ? l.de : l.cz));
}

// A null record gives an empty text, so callers can pass an owner that was not found.
QString Prop(TElement* e, const char* name)
{
    return e ? GetPublishedPropText(e, QString::fromLatin1(name)).trimmed() : QString();
}

QString Fixed2(double v)
{
    QString t = QString::number(v, 'f', 2);
    return t.replace(QLatin1Char('.'), DecimalSeparator());
}

// Whether the record has a child set of that class; its sets are read only
// then, so that printing makes no set the record did not have.
template <class S> bool HasSet(TElement* record)
{
    auto* e = dynamic_cast<TEntity*>(record);
    return e && e->GetClassCount(&S::StaticClass()) > 0;
}

// A label in one row, on two lines where it holds "|".
void TwoLines(THKContext& c, int x, int textY, const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('|'));
    if (parts.size() < 2) {
        HKTextLeft(c, x, textY, text);
        return;
    }
    // With a row of 20 the first part moves up by 3 and the second down by 6, so both share one
    // row. A third part would not be drawn.
    HKTextLeft(c, x, textY - RoundHalfEven(0.17 * c.lineHeight), parts[0]);
    HKTextLeft(c, x, textY + RoundHalfEven(0.29 * c.lineHeight), parts[1]);
}

// The part of a code-list name after its first "-", on one line when
// shorter than `limit`, else split at the last blank within the first
// `limit` characters.
QStringList NameLines(const QString& name, int limit)
{
    const int dash = name.indexOf(QLatin1Char('-'));
    const QString part = (dash < 0 ? name : name.mid(dash + 1)).trimmed();
    // Limit 5 with "12-Ab cd": the part "Ab cd" has exactly 5 characters, which is not shorter
    // than the limit, so it splits into "Ab" and "cd".
    if (part.size() < limit) return {part};
    int blank = part.left(limit).lastIndexOf(QLatin1Char(' '));
    if (blank <= 0) blank = limit;
    return {part.left(blank).trimmed(), part.mid(blank).trimmed()};
}

// The special statuses printed with the stand: the cancelled nature
// protection statuses are left out when the options say they go.
std::vector<TZvlSt*> PrintedStatuses(THKContext& c)
{
    // HKHeaderRows and DrawStatuses both use this list, so rows are reserved for the same statuses
    // that are printed. The pointers come from the stand's set and must not be kept beyond it.
    std::vector<TZvlSt*> out;
    if (!HasSet<TZvlStMN>(c.stand)) return out;
    TZvlStMN* set = c.stand->ZvlStMn();
    for (int i = 0; i < set->Count(); ++i) {
        TZvlSt* s = set->At(i);
        if (!s) continue;
        if (c.opt.smazatZruseneStatuty && JeZrusenyStatutOchPrir(Prop(s, "ZVL_STATUT"), false)) continue;
        out.push_back(s);
    }
    return out;
}

void SetBackground(THKContext& c, const QColor& colour) { c.canvas->SetBrushColor(colour); }

// The labels of the header cells (small font).
void DrawHeaderLabels(THKContext& c, int labelY, const QColor& fill)
{
    const THKHeaderColumns& k = c.cols;
    const THKOptions& o = c.opt;
    const int L = c.lineHeight;
    const int in = c.inset;
    const int row2 = labelY + L;
    HKFont(c, c.smallSize, false);
    SetBackground(c, o.BilePodFontem ? QColor(Qt::white) : fill);
    HKTextLeft(c, k.oddLeft + in, labelY, Pick(c, {"Oddělení:", "Abteilung:", "Compartment:"}));
    const int oddMiddle = (k.oddLeft + k.oddRight) / 2;
    if (o.I_Dilec_I_Porost) {
        TwoLines(c, k.oddLeft + in, row2, Pick(c, {"Díl.:", "Unter-|abteil.", "Subcom-|partment"}));
        TwoLines(c, oddMiddle, row2, Pick(c, {"Por. :", "Be-|stand", "Stand"}));
    } else if (o.Misto_Dilce_Porost) {
        HKTextLeft(c, k.oddLeft + in, row2, Pick(c, {"Porost:", "Bestand:", "Stand:"}));
    } else {
        TwoLines(c, k.oddLeft + in, row2, Pick(c, {"Dílec:", "Unterab-|teilung", "Subcom-|partment"}));
    }
    SetBackground(c, Qt::white);

    // Area cell.
    const bool standWords = o.Misto_Dilce_Porost || o.I_Dilec_I_Porost;
    // Stacks two words in one row and puts the colon on the row's text line, behind the width of
    // the word given as colonAfter. With L of 20 the words stand at y - 3 and y + 7.
    auto areaLabel = [&](int y, const QString& top, const QString& lower, const QString& colonAfter) {
        HKTextLeft(c, k.plLeft + in, y - RoundHalfEven(0.17 * L), top);
        HKTextLeft(c, k.plLeft + in, y - RoundHalfEven(0.17 * L) + L / 2, lower);
        HKTextLeft(c, k.plLeft + in + c.canvas->TextWidth(colonAfter), y, QStringLiteral(":"));
    };
    if (o.Tisk_Vymera) {
        const QString lowerCz = standWords ? QStringLiteral("porostu") : QStringLiteral("dílce");
        const QString lowerDe = standWords ? QStringLiteral("Bestandes-") : QStringLiteral("Unterabt.");
        const QString lowerEn = standWords ? QStringLiteral("Stand") : QStringLiteral("Subcomp.");
        if (o.English()) {
            areaLabel(labelY, QStringLiteral("stand area"), lowerEn, QStringLiteral("Cadastral"));
            areaLabel(row2, QStringLiteral("area"), lowerEn, QStringLiteral("Stand"));
        } else if (o.German()) {
            areaLabel(labelY, QStringLiteral("fläche"), lowerDe, QStringLiteral("Bestandes-"));
            areaLabel(row2, QStringLiteral("Fläche"), lowerDe, QStringLiteral("Bestandes-"));
        } else {
            areaLabel(labelY, QStringLiteral("Výměra"), lowerCz, QStringLiteral("porostu"));
            areaLabel(row2, QStringLiteral("Plocha"), lowerCz, QStringLiteral("porostu"));
        }
    } else {
        if (!o.netiskODDPl) HKTextLeft(c, k.plLeft + in, labelY, Pick(c, {"Plocha:", "Fläche:", "Area:"}));
        HKTextLeft(c, k.plLeft + in, row2, Pick(c, {"Plocha:", "Fläche:", "area:"}));
    }

    // The edition that prints the stand's management group in the owner's
    // place names it so on Czech pages.
    if (o.Tisk_Majitele)
        HKTextLeft(c, k.majLeft + in, labelY,
            Pick(c, {HKEditions(c).vrmDolvin ? "Hosp.skup.:" : "Majitel:", "Inhaber:", "Property No:"}));
    TwoLines(c, k.majLeft + in, row2, Pick(c, {"Kategorie/překryv:", "Kategorie|/Überdeckung", "Category"}));
    HKTextLeft(c, k.oblLeft + in, labelY, Pick(c, {"LO:", "NWG:", "NFR:"}));
    TwoLines(c, k.oblLeft + in, row2, Pick(c, {"Zvl.St.:", "Besondere|Statut", "Special|status"}));
    HKTextLeft(c, k.lhcLeft + in, labelY, Pick(c, {"LHC:", "WWG:", "FMPA:"}));
    TwoLines(c, k.lhcLeft + in, row2,
        Pick(c, {"Pásmo ohrož:", "Bedrohungs-|gebiet", "Air pollution|damage zone"}));
    HKTextLeft(c, k.platLeft + in, labelY, Pick(c, {"Platnost:", "Gültigkeit:", "Validity:"}));
    TwoLines(c, k.platLeft + in, row2,
        Pick(c,
            {o.Organizacni_ur_Dle_HMT ? "Divize HMT:" : "LS(LZ):", "Forstver-|waltung",
                "Organiz.|level 1 "}));
    if (!o.English() && !o.German()) {
        if (o.Tisk_Useku)
            HKTextLeft(c, k.usekLeft + in, labelY, QStringLiteral("Úsek:"));
        else if (o.mistoUsekuRevir)
            HKTextLeft(c, k.usekLeft + in, labelY, QStringLiteral("Revír:"));
    }
    const char* cz2 = o.Tisk_OLH ? "OLH:" : (o.Organizacni_ur_Dle_HMT ? "LS HMT:" : "Revír:");
    TwoLines(c, k.usekLeft + in, row2,
        Pick(c,
            {cz2, o.Tisk_OLH ? "Forst-|wirt" : "Revier:", o.Tisk_OLH ? "Forest|manager" : "Org.level 2:"}));
    HKTextLeft(c, k.strLeft + in, labelY, Pick(c, {"Strana:", "Seite:", "Page No:"}));
}

// A code in the value font at (x, textY) and, when the name differs from
// it, the part of the name after its first "-" in the small font less one
// point: on the row's text line, or as two lines from the row's top when
// it is `limit` characters or longer.
void DrawCodeAndName(
    THKContext& c, int x, int textY, int rowTop, const QString& code, const QString& name, int limit)
{
    HKFont(c, c.valueSize, true);
    HKTextLeft(c, x, textY, code);
    if (name.isEmpty() || name == code) return;
    // Measured while the bold value font is still set, as the code was drawn in it; the font
    // changes only afterwards.
    const int nameX = x + c.canvas->TextWidth(code) + c.inset;
    HKFont(c, c.smallSize - 1, false);
    const QStringList lines = NameLines(name, limit);
    if (lines.size() == 1) {
        HKTextLeft(c, nameX, textY, lines[0]);
        return;
    }
    const int h = c.canvas->TextHeight(lines[0]);
    HKTextLeft(c, nameX, rowTop + RoundHalfEven(h * (c.Dense() ? 0.05 : 0.15)), lines[0]);
    HKTextLeft(c, nameX, rowTop + RoundHalfEven(h * (c.Dense() ? 1.05 : 1.1)), lines[1]);
}

// The forest region after the region cell's first label.
void DrawRegion(THKContext& c, int labelY)
{
    // The label is only measured here, not redrawn, so font and wording must be those of
    // DrawHeaderLabels or the code lands in the wrong place.
    HKFont(c, c.smallSize, false);
    const int after
        = c.cols.oblLeft + c.inset + c.canvas->TextWidth(Pick(c, {"LO:", "NWG:", "NFR:"})) + c.inset;
    DrawCodeAndName(c, after, labelY, c.top, Prop(c.stand, "LES_OBL"), Prop(c.stand, "LES_OBL_nazev"), 23);
}

// The special status on the region cell's second row and below.
void DrawStatuses(THKContext& c, int labelY)
{
    const THKHeaderColumns& k = c.cols;
    const int row2 = labelY + c.lineHeight;
    HKFont(c, c.smallSize, false);
    const QString label = Pick(c, {"Zvl.St.:", "Besondere|Statut", "Special|status"});
    int labelWidth = 0;
    for (const QString& part : label.split(QLatin1Char('|')))
        labelWidth = std::max(labelWidth, c.canvas->TextWidth(part));
    const int after = k.oblLeft + c.inset + labelWidth + c.inset;
    const std::vector<TZvlSt*> statuses = PrintedStatuses(c);
    // Several statuses are listed by their short names, each starting on its own line, down to the
    // end of the header rows; a single one is shown as code and name.
    if (statuses.size() > 1) {
        QStringList names;
        for (TZvlSt* s : statuses) names << Prop(s, "ZVL_STATUT_nazevZkr");
        HKFittedBox(c, after, k.oblRight, row2, c.top + c.headerRows * c.lineHeight,
            names.join(QLatin1String(kLineMarker)));
        return;
    }
    if (statuses.empty()) return;
    const QString code = Prop(statuses[0], "ZVL_STATUT");
    if (code.isEmpty() || code == QLatin1String("0")) return;
    DrawCodeAndName(c, after, row2, c.top + c.lineHeight, code, Prop(statuses[0], "ZVL_STATUT_nazev"), 27);
}

void DrawHeaderValues(THKContext& c, int labelY, const QColor& fill)
{
    const THKHeaderColumns& k = c.cols;
    const THKOptions& o = c.opt;
    const int L = c.lineHeight;
    const int in = c.inset;
    const int row2 = labelY + L;
    // An owner in the chain may be missing; Prop and the checks below then leave its value empty
    // or out.
    TDilec* dilec = c.stand->OwnerDilec();
    TOddeleni* odd = dilec ? dilec->OwnerOddeleni() : nullptr;
    TLHC* lhc = odd ? odd->OwnerLHC() : nullptr;

    HKFont(c, c.largeSize, true);
    SetBackground(c, o.BilePodFontem ? QColor(Qt::white) : fill);
    // In dense print the large font is raised towards the top of the row: with top at 100 and
    // labelY at 102 it starts at 100.
    const int oddY = c.Dense() ? (labelY + 2 * c.top) / 3 : labelY;
    if (odd) HKTextRight(c, k.oddRight - in, oddY, QString::number(odd->ODD()));
    const QString dil = dilec ? dilec->DIL().trimmed() : QString();
    const QString por = c.stand->POR().trimmed();
    if (o.I_Dilec_I_Porost) {
        HKTextRight(c, (k.oddLeft + k.oddRight) / 2 - in, oddY + L, dil);
        HKTextRight(c, k.oddRight - in / 2, oddY + L, por);
    } else {
        HKTextRight(c, k.oddRight - in, oddY + L, o.Misto_Dilce_Porost ? por : dil);
    }
    SetBackground(c, Qt::white);

    HKFont(c, c.valueSize, true);
    // Areas: read, never switched on the records.
    if (o.Tisk_Vymera) {
        HKTextRight(c, k.plRight - in, labelY, Fixed2(PorostniPuda_V(c.stand)));
        HKTextRight(c, k.plRight - in, row2, Fixed2(PorostniPuda(c.stand)));
    } else {
        if (!o.netiskODDPl && odd) HKTextRight(c, k.plRight - in, labelY, Fixed2(PorostniPuda(odd)));
        HKTextRight(c, k.plRight - in, row2, Fixed2(PorostniPuda(c.stand)));
    }

    if (o.Tisk_Majitele) {
        QString owner = Prop(c.stand, "MAJ_KOD");
        if (o.Tisk_Druh_maj) owner = Prop(c.stand, "MAJ_DRUH") + QLatin1Char('/') + owner;
        // That edition prints the stand's management group instead.
        if (HKEditions(c).vrmDolvin) owner = Prop(c.stand, "HOS");
        HKTextRight(c, k.majRight - in, labelY, owner);
    }
    if (HasSet<TKategorie1MN>(c.stand))
        HKTextRight(c, k.majRight - in, row2, c.stand->Kategorie1Mn()->KategorieVcetnePrekryvu());

    DrawRegion(c, labelY);
    DrawStatuses(c, labelY);

    HKFont(c, c.valueSize, true);
    HKTextRight(c, k.lhcRight - in, labelY, Prop(lhc, "LHC_KOD"));
    HKTextRight(c, k.lhcRight - in, row2, Prop(c.stand, "PAS_OHR"));
    const QString validity = Prop(lhc, "LHP_OD") + QLatin1Char('-') + Prop(lhc, "LHP_DO");
    const bool section = o.Tisk_Useku || o.mistoUsekuRevir;
    // The validity keeps to its own cell only when the next one is in use; otherwise it is centred
    // over both.
    if (section) {
        HKTextRight(c, k.platRight - in, labelY, validity);
        HKTextRight(c, k.usekRight - in, labelY,
            Prop(c.stand, o.Tisk_Useku ? "ORG_UROVEN3_nazev" : "ORG_UROVEN2_nazev"));
    } else {
        HKTextCentered(c, k.platLeft, k.usekRight, labelY, validity);
    }
    HKTextRight(c, k.platRight - in, row2, Prop(c.stand, "ORG_UROVEN1_nazev"));
    HKTextRight(c, k.strRight - in, row2, Prop(c.stand, o.Tisk_OLH ? "OLH_nazev" : "ORG_UROVEN2_nazev"));
    HKTextRight(c, k.strRight - in, labelY, QString::number(c.pageNumber));
}

// A text box under the header rows that grows by whole lines until the
// text fits; returns the extra height.
int GrowingBox(THKContext& c, int left, int right, int y, int firstBottom, const QString& text, bool draw)
{
    // Measures with a bottom one row lower each time until the text ends above it, and draws only
    // then. After 199 tries it stops and draws anyway. The result counts the added rows alone:
    // text that fits at once gives 0, text that needs two more gives 2 * lineHeight.
    bool fitsAbove = true, lastFits = true;
    int k = 1;
    for (; k < 200; ++k) {
        HKWrappedBox(
            c, left, right, y, firstBottom + (k - 1) * c.lineHeight, text, false, fitsAbove, lastFits);
        if (fitsAbove) break;
    }
    if (draw)
        HKWrappedBox(
            c, left, right, y, firstBottom + (k - 1) * c.lineHeight, text, true, fitsAbove, lastFits);
    return (k - 1) * c.lineHeight;
}

// The nature protection of the stand; returns the height it takes.
int DrawProtection(THKContext& c, int y)
{
    int n = dx::prottext::OCHR_PRIR_pocet_RadkuProTisk(c.stand, true);
    if (n <= 0) return 0;
    const int L = c.lineHeight;
    const int left = c.cols.boxLeft + c.inset;
    HKFont(c, c.protectionSize, false);
    const int columnsLeft = left + c.canvas->TextWidth(QStringLiteral("Ochrana přírody:   ."));
    const int width = (c.cols.tableRight - columnsLeft) / 3;
    const QString texts[3] = {dx::prottext::OchrCHKO_NP_Nazvy(c.stand, true),
        dx::prottext::OchrMChU_Nazvy(c.stand, true), dx::prottext::OchrNatura_Nazvy(c.stand, true)};
    // Measured first: the block grows while one of the columns does not fit.
    for (int guard = 0; guard < 50; ++guard) {
        // With L of 20 and n of 3 the block is 59 high; if one column runs past that, n becomes 4
        // and the height 79.
        const int bottom = y + RoundHalfEven(0.99 * n * L);
        bool all = true;
        for (int i = 0; i < 3; ++i) {
            bool fitsAbove = true, lastFits = true;
            HKWrappedBox(c, columnsLeft + i * width, columnsLeft + (i + 1) * width, y, bottom, texts[i],
                false, fitsAbove, lastFits);
            all = all && fitsAbove;
        }
        if (all) break;
        ++n;
    }
    HKTextLeft(c, left, y, QStringLiteral("Ochrana přírody:"));
    for (int i = 0; i < 3; ++i) {
        bool fitsAbove = true, lastFits = true;
        HKWrappedBox(c, columnsLeft + i * width, columnsLeft + (i + 1) * width, y, y + n * L, texts[i], true,
            fitsAbove, lastFits);
    }
    HKThinLine(c, c.cols.boxLeft, y - L / 10, c.cols.boxRight, y - L / 10);
    return RoundHalfEven(0.99 * n * L);
}

void DrawHeaderFrame(THKContext& c, int rowsBottom, int boxBottom)
{
    const THKHeaderColumns& k = c.cols;
    const int L = c.lineHeight;
    const int row1 = c.top + L;
    // On a left page the dotted line passes through the compartment cell and the solid one covers
    // it there, so the order matters. On a right page that cell lies elsewhere and gets just the
    // solid line.
    HKDottedLine(c, k.boxLeft, row1, k.majRight, row1);
    HKThinLine(c, k.oddLeft, row1, k.oddRight, row1);
    // An edge shared by two cells is listed twice and drawn twice in the same place. Those on the
    // box's own sides are skipped, as the strong frame goes there.
    for (int x : {k.oddRight, k.plLeft, k.plRight, k.majLeft, k.majRight, k.oblLeft, k.oblRight, k.lhcLeft,
             k.lhcRight, k.strLeft, k.oddLeft})
        if (x != k.boxLeft && x != k.boxRight) HKThinLine(c, x, c.top, x, rowsBottom);
    if (c.opt.Tisk_Useku || c.opt.mistoUsekuRevir) HKThinLine(c, k.usekLeft, c.top, k.usekLeft, row1);
    HKStrongLine(c, k.boxLeft, c.top, k.boxRight, c.top);
    HKStrongLine(c, k.boxRight, c.top, k.boxRight, boxBottom);
    HKStrongLine(c, k.boxRight, boxBottom, k.boxLeft, boxBottom);
    HKStrongLine(c, k.boxLeft, boxBottom, k.boxLeft, c.top);
    HKStrongLine(c, k.boxLeft, rowsBottom, k.boxRight, rowsBottom);
}

}  // namespace

int HKHeaderRows(THKContext& c)
{
    // Each status counts its short name's length / 30 + 1: 29 characters give 1, 30 give 2. A
    // total of 2 gives 3 rows, 3 gives 9 / 4 + 1 = 3, 4 gives 4, and 0 or 1 ends at the least of
    // 2. The result is only returned; the header itself reads c.headerRows.
    int total = 0;
    for (TZvlSt* s : PrintedStatuses(c)) total += Prop(s, "ZVL_STATUT_nazevZkr").size() / 30 + 1;
    const int rows = total == 2 ? 3 : (3 * total) / 4 + 1;
    return std::max(2, rows);
}

// With measureOnly the same steps run with output suppressed to learn the height; only the other
// case counts the page up and begins it. Both ways set usedY, remaining and firstBlockAfterHeader
// and can change printColour, so a caller that only measures must reckon with these changes.
void DrawHospKnihaHeader(THKContext& c, bool full, bool measureOnly)
{
    assert(c.canvas && c.stand);
    c.firstBlockAfterHeader = true;
    const bool wasSuppressed = c.outputSuppressed;
    if (measureOnly)
        c.outputSuppressed = true;
    else {
        c.pageNumber += 1;
        HKBeginPage(c, c.pageNumber);
    }
    const int L = c.lineHeight;
    const int rows = std::max(2, c.headerRows);
    const int rowsBottom = c.top + rows * L;
    // The short form has 2 rows, the full one 3.6, plus one for each header row above 2: full with
    // L of 20 and 3 rows gives 72 + 20 = 92.
    int bottom = c.top + (full ? RoundHalfEven(3.6 * L) : 2 * L) + (rows - 2) * L;
    const int labelY = c.RowText(c.top);
    // Taken after the page has begun and put back at the end, so fonts, pens and brushes set for
    // the header do not reach the caller.
    const TCanvasState before = c.canvas->State();

    // The fill: the print colour, or the colour of the stand's category or
    // of the mark option, which then serves the rest of the stand.
    QColor fill = c.printColour;
    if (c.opt.barvaPozDleKategorie) {
        // Light grey stays for stands without a category and for categories that start with
        // neither 2 nor 3.
        fill = QColor(0xF0, 0xF0, 0xF0);
        const QString category
            = HasSet<TKategorie1MN>(c.stand) ? c.stand->HlavniKATEGORIE().trimmed() : QString();
        if (category.startsWith(QLatin1Char('3')))
            fill = QColor(0x00, 0x80, 0x00);
        else if (category.startsWith(QLatin1Char('2')))
            fill = QColor(0xFF, 0x00, 0x00);
        c.printColour = fill;
    }
    // Tested last, so yellow replaces the category's colour when both options are on.
    if (c.opt.PodbarvitPSKsIndexem_o) {
        fill = QColor(0xFF, 0xFF, 0x00);
        c.printColour = fill;
    }
    HKFill(c, c.cols.oddLeft, c.top, c.cols.oddRight, rowsBottom, fill);
    // Labels and values sit in the fixed rows and add nothing to the height, so measuring can skip
    // them; the parts below must run in both cases.
    if (!c.outputSuppressed) {
        DrawHeaderLabels(c, labelY, fill);
        DrawHeaderValues(c, labelY, fill);
    }

    if (full) {
        const int left = c.cols.boxLeft + c.inset;
        const int right = c.cols.strRight - c.inset;
        HKFont(c, c.smallSize, false);
        const bool standWords = c.opt.Misto_Dilce_Porost || c.opt.I_Dilec_I_Porost;
        if (!c.opt.German())
            HKTextLeft(c, left, labelY + rows * L,
                c.opt.English()
                    ? (standWords ? QStringLiteral("Stand description")
                                  : QStringLiteral("Subcompartment description"))
                    : (standWords ? QStringLiteral("Popis porostu:") : QStringLiteral("Popis dílce:")));
        HKFont(c, c.mediumSize, true);
        // With 2 rows and L of 20 the text starts 52 below labelY and has room down to 66 before
        // the box grows.
        const int descY = labelY + RoundHalfEven((rows + 0.6) * L);
        const int firstBottom = labelY + RoundHalfEven((rows + 0.3) * L + L);
        // Each part starts where the one before it ended, so bottom must be raised between these
        // steps and their order fixes the layout.
        bottom += GrowingBox(c, left, right, descY, firstBottom, Prop(c.stand, "POR_TEXT"), true);
        bottom += DrawProtection(c, bottom);
        if (c.opt.textMajitele) {
            HKFont(c, c.mediumSize, true);
            const int ownerY = bottom;
            bottom += L + GrowingBox(c, left, right, ownerY, ownerY + L, Prop(c.stand, "MAJ_NAZ"), true);
        }
    }
    DrawHeaderFrame(c, rowsBottom, bottom);
    c.canvas->SetState(before);
    c.usedY = bottom + L / 2;
    c.remaining = c.pageBottom - c.usedY;
    if (measureOnly) c.outputSuppressed = wasSuppressed;
}

// Closes the table with a strong line at usedY and sets the imprint right-aligned below it. usedY
// must already stand at the end of the last block and is not moved.
void DrawHospKnihaFooter(THKContext& c, const QString& imprint)
{
    if (c.outputSuppressed) return;
    HKStrongLine(c, c.cols.tableLeft, c.usedY, c.cols.tableRight, c.usedY);
    const TCanvasState before = c.canvas->State();
    HKFont(c, c.imprintSize, false);
    HKTextRight(c, c.cols.tableRight, c.usedY, imprint);
    c.canvas->SetState(before);
}
