/*
 * Draws a one-page handover protocol as a form of boxes, labels and record values, and sends it to
 * the printer or to a preview window. TProtocol does the drawing for two variants, one with owner
 * rows and one with a parcel block. Its constructor computes the coordinates from the two page
 * measures, and Draw then paints background, headings, footnotes and boxes in that order. The
 * Tiskni functions wrap the drawing in a print job, and the Zobraz functions draw on a TFCanvOR
 * canvas and show it modally. Both go through the same two Kresli functions, so print and preview
 * share one layout.
 */
#include "gui/print/protocol.h"

#include "gui/canvas/canvas.h"
#include "gui/canvas/printer.h"
#include "gui/celltext/celltext.h"
#include "gui/print/formtext.h"
#include "gui/print/preview.h"

#include "core/model/properties.h"
#include "core/values/values.h"
#include "forest/codes/numbers.h"
#include "forest/codes/text.h"
#include "forest/records/areas.h"
#include "forest/records/codetexts.h"
#include "forest/records/owners.h"
#include "forest/records/records.h"
#include "forest/records/sitetypes.h"

#include <QGuiApplication>
#include <QScreen>

#include <cassert>

namespace ft = dx::formtext;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// The names of the distinct values of the property below the owner, in
// the order found. The list the owner builds is freed again.
QStringList ValueNames(TMajitel* owner, const char* property)
{
    QStringList names;
    TIntegerListElement* list = owner->SeznamHodnotTypu(QString::fromLatin1(property));
    if (!list) return names;
    for (int i = 0; i < list->Count(); ++i)
        if (TElement* item = list->Get(i)) names << item->GetName();
    // A list that has owners registered must be released through the owner element; one without
    // any is deleted directly.
    if (list->GetOwnersCount() > 0)
        owner->FreeElement(list);
    else
        delete list;
    return names;
}

// Turns layout units into device units, S1 serving the horizontal and S2 the vertical direction.
// Heights are shrunk by a further 0.96 and rounded half to even, so vertical positions have to go
// through uy to stay in line with each other.
struct TLayout {
    int S1 = 0, S2 = 0;
    int ux(double v) const { return LayoutXToDevice(S1, v); }
    int uy(double v) const { return RoundHalfEven(LayoutYToDevice(S2, v) * 0.96); }
};

// Draws one protocol onto one canvas. The owner, the record, the canvas and the parcel rows are
// borrowed and must outlive the object, while options and font name are copied. The Kresli
// functions create it as a temporary for a single Draw call.
class TProtocol {
public:
    TProtocol(TMajitel* owner, Tmajetky* record, TCanvas& c, int S1, int S2, const TProtocolOptions& o,
        const QString& font, bool parcels, const std::vector<TOwnerParcel>* rows)
        : m_owner(owner), m_rec(record), m_c(c), m_o(o), m_font(font), m_parcels(parcels), m_rows(rows)
    {
        m_l.S1 = S1;
        m_l.S2 = S2;
        // Settled before Layout runs, because the heights there depend on it. The variant with
        // parcels has the address row whatever the option says.
        m_addr = parcels || ProtocolPrintsAddress(o.adresa, record);
        Layout();
    }
    void Draw();

private:
    TMajitel* m_owner;
    Tmajetky* m_rec;
    TCanvas& m_c;
    TProtocolOptions m_o;
    QString m_font;
    bool m_parcels;
    const std::vector<TOwnerParcel>* m_rows;
    bool m_addr = true;
    TLayout m_l;

    // L, R, T and B bound the coloured background, XL and XR the boxes within it. Here h is the
    // height of a text row, hs the gap that carries a section heading, hb a plain gap between
    // boxes, and pad and vpad the insets of text from a box's edge.
    int pad = 0, L = 0, R = 0, XL = 0, XR = 0, T = 0, B = 0, h = 0, hs = 0, hb = 0, vpad = 0;
    // Vertical edges and dividers, the letter telling the group of boxes. Where two boxes stand
    // side by side, as at A1 and A2, the first number is the right edge of one and the next the
    // left edge of its neighbour.
    int A1 = 0, A2 = 0, B1 = 0, B2 = 0, B3 = 0, B4 = 0, C1 = 0, C2 = 0, D1 = 0, D2 = 0, D3 = 0, E1 = 0;
    int F1 = 0, F2 = 0, F3 = 0, G1 = 0, H1 = 0, J1 = 0, J2 = 0, J3 = 0, J4 = 0, K1 = 0;
    // Horizontal edges from top to bottom, built one upon another in Layout. A change to one
    // height moves what lies below it.
    int y[31] = {};

    // Without a record the cells come out as empty text, so the form is drawn with its labels and
    // blank values.
    QString Rec(quint16 cell) const { return m_rec ? m_rec->Text(cell) : QString(); }
    // The office the owner's record names, else that of the first areal
    // record of the owner's land, as the record would take it.
    QString Urad() const
    {
        const QString urad = Rec(Tmajetky::kLES_URAD_nazev_C1);
        // A blank office is replaced just for printing; nothing is written back to the record. If
        // no areal element is found, the blank text is returned as it was.
        if (!urad.trimmed().isEmpty() || !m_owner) return urad;
        if (TElement* prvni = m_owner->prvniPrvekTypu(&TLesniPlosnyPrvek::StaticClass()))
            return GetPublishedPropText(prvni, QStringLiteral("LES_URAD_Nazev"));
        return urad;
    }

    void Layout();
    // Sets name, size, weight and angle together, so that nothing left over from earlier text,
    // such as bold headings, carries on into the next.
    void Font(int size, bool bold = false)
    {
        m_c.SetFontName(m_font);
        m_c.SetFontSize(size);
        m_c.SetFontBold(bold);
        m_c.SetFontEscapement(0);
    }
    void Normal() { Font(10); }
    void Box(int l, int t, int r, int b)
    {
        m_c.SetBrushColor(Qt::white);
        // A QRect made from two points includes both, so the fill stops one pixel short of r and
        // b, where the outline runs. With l = 10 and r = 20 it covers columns 10 to 19.
        m_c.FillRect(QRect(QPoint(l, t), QPoint(r - 1, b - 1)));
        Outline(l, t, r, b);
    }
    // Draws the frame without filling it. ParcelBlock uses this directly, so the coloured
    // background stays visible inside its frame. The first point is repeated at the end to close
    // the rectangle.
    void Outline(int l, int t, int r, int b)
    {
        m_c.SetPenWidth(3);
        m_c.Polyline({QPoint(l, t), QPoint(r, t), QPoint(r, b), QPoint(l, b), QPoint(l, t)});
    }
    void Line(int x1, int y1, int x2, int y2)
    {
        m_c.SetPenWidth(3);
        m_c.Line(x1, y1, x2, y2);
    }
    // The label of a box at its top-left inset; answers its right end.
    int Label(int left, int top, const QString& text)
    {
        m_c.TextOut(left + pad, top + vpad, text);
        // The width is measured in the font set at this moment, so the font must be chosen before
        // the label is drawn. Callers start the value at this end plus pad.
        return left + pad + m_c.TextWidth(text);
    }
    // Takes top before bottom, whereas WrappedTextFit expects the bottom first; the swap happens
    // here. Empty text is skipped.
    void Fitted(int x1, int x2, int top, int bottom, const QString& text, TPoziceTisku align)
    {
        if (text.isEmpty()) return;
        ft::WrappedTextFit(m_c, x1, x2, text, align, true, bottom, top);
    }
    void RightAt(int x, int top, const QString& text) { m_c.TextOut(x - m_c.TextWidth(text), top, text); }

    void Headings();
    void Footnotes();
    void OwnerRows();
    void ParcelBlock();
    void AddressRow();
    void Authorised();
    void ForestData();
    void Binding();
    void Parts();
    void Closing();
};

// Computes the coordinates once, before anything is drawn. Shared edges are derived from each
// other rather than converted separately, so that rounding cannot pull neighbouring boxes apart.
void TProtocol::Layout()
{
    const TLayout& u = m_l;
    pad = u.ux(0.1);
    L = u.ux(0.1);
    R = u.ux(19.5);
    XL = L + u.ux(0.4);
    XR = R - u.ux(0.4);
    T = u.uy(0.8);
    B = u.uy(30.1);
    h = u.uy(m_parcels ? 0.78 : 0.76);
    hs = RoundHalfEven(h * 0.7);
    hb = RoundHalfEven(h * 0.25);
    vpad = u.uy(0.1);

    A1 = XL + u.ux(11.3);
    A2 = A1 + u.ux(0.7);
    B1 = XL + u.ux(4.65);
    B2 = B1 + u.ux(0.7);
    B3 = B2 + u.ux(8);
    B4 = B3 + u.ux(0.7);
    C1 = XL + u.ux(10);
    C2 = C1 + u.ux(0.7);
    D1 = XL + u.ux(5.3);
    D2 = D1 + u.ux(6);
    D3 = D2 + u.ux(5.3);
    E1 = XL + u.ux(4);
    F1 = XL + u.ux(3);
    F2 = F1 + u.ux(2.5);
    F3 = F2 + u.ux(1);
    G1 = XL + u.ux(7.4);
    H1 = XL + u.ux(10);
    J1 = XL + u.ux(8);
    J2 = J1 + u.ux(0.7);
    J3 = J2 + u.ux(4.6);
    J4 = J3 + u.ux(0.7);
    K1 = XL + u.ux(8.7);

    y[0] = T + u.uy(0.6);
    y[1] = y[0] + h;
    y[2] = y[1] + hs;
    // The three variants fill the same number of rows down to y[7]. With the address it is 4 + 2 +
    // 3 rows, without it 7 + 2 + 0, with parcels 4 + 3 + 2: nine times h, plus hb and hs.
    // Everything from y[8] down therefore keeps its place whether or not the address is printed;
    // change one of these heights and the others must follow.
    y[3] = y[2] + (m_addr ? 4 * h : 7 * h);
    y[4] = y[3] + hb;
    y[5] = y[4] + (m_parcels ? 3 * h : 2 * h);
    y[6] = y[5] + hs;
    y[7] = m_parcels ? y[6] + 2 * h : (m_addr ? y[6] + 3 * h : y[6]);
    y[8] = y[7] + hs;
    y[9] = y[8] + h;
    y[10] = y[9] + hb;
    y[11] = y[10] + h;
    y[12] = y[11] + h;
    y[13] = y[12] + hs;
    // Four rows of h follow for the forest data; y[14] to y[16] are its inner dividers and y[17]
    // its lower edge.
    y[14] = y[13] + h;
    y[15] = y[13] + 2 * h;
    y[16] = y[13] + 3 * h;
    y[17] = y[16] + h;
    y[18] = y[17] + hs;
    y[19] = y[18] + h + (h / 2);
    y[20] = y[19] + hs;
    // The list of parts has four low rows of hs each, from y[20] to y[24], measured from the same
    // base.
    y[21] = y[20] + hs;
    y[22] = y[20] + 2 * hs;
    y[23] = y[20] + 3 * hs;
    y[24] = y[20] + 4 * hs;
    // The space between y[24] and y[25] is kept for the notice that Closing writes; it has no box
    // of its own.
    y[25] = u.uy(0.6) + y[24] + hb + 2 * h;
    y[26] = y[25] + h;
    y[27] = y[26] + hb;
    y[28] = y[27] + 2 * h;
    y[29] = y[28] + hb;
    y[30] = y[29] + 2 * h;
}

// Paints the whole form. The order matters: the background would cover anything drawn before it,
// and headings and footnotes have to be written while the brush still has the background's colour.
void TProtocol::Draw()
{
    // The caller's canvas settings are taken before the first change and put back at the end, so
    // the font, pen and brush used here do not leak into later drawing.
    const TCanvasState before = m_c.State();
    m_c.SetBrushStyle(TBrushStyle::Solid);
    m_c.SetPenStyle(TPenStyle::Solid);
    m_c.SetPenColor(Qt::black);
    m_c.SetFontColor(Qt::black);
    // 1. The coloured background; texts are written on it until the first
    // box makes the brush white.
    m_c.SetBrushColor(m_o.colour);
    m_c.FillRect(QRect(QPoint(L, T), QPoint(R - 1, B - 1)));
    m_c.SetPenWidth(3);
    Headings();
    Footnotes();
    m_c.SetBrushColor(Qt::white);
    // Footnotes leaves the font at 8 points, so the normal size has to be set again before the
    // header labels are measured.
    Normal();
    // 6. The header row.
    Box(XL, y[0], A1, y[1]);
    int end = Label(XL, y[0], U("Obec pověřená správou :"));
    // The value gets what the label leaves free, and so starts further right when the label's text
    // is wider.
    Fitted(end + pad, A1 - 2 * pad, y[0] + vpad, y[1], Urad(), naPravo);
    Box(A2, y[0], XR, y[1]);
    end = Label(A2, y[0], m_parcels ? U("Čj. ORP") : U("Čj.ORP "));
    Fitted(end + pad, XR - pad, y[0] + vpad, y[1], Rec(Tmajetky::kCjOU_C), naPravo);
    // Both fill the space from y[2] to y[5]: ParcelBlock as one frame, OwnerRows as two rows of
    // boxes with a gap at y[3].
    if (m_parcels)
        ParcelBlock();
    else
        OwnerRows();
    if (m_addr) AddressRow();
    Authorised();
    ForestData();
    Binding();
    Parts();
    Closing();
    m_c.SetState(before);
}

void TProtocol::Headings()
{
    // The heading keeps within the boxes' width: a face wider than the
    // designed one takes a smaller size (not below 7 points) rather than
    // losing its ends beyond the page's edges.
    const QString heading = U("Protokol o předání a převzetí vlastnického separátu lesní hospodářské osnovy");
    Font(14, true);
    // The size is lowered one point at a time and the width measured again after each step. At 7
    // points the loop stops even if the heading is still too wide.
    while (m_c.TextWidth(heading) > XR - XL && m_c.State().fontSize > 7)
        m_c.SetFontSize(m_c.State().fontSize - 1);
    ft::Centered(m_c, XL, XR, T, heading);
    Font(10, true);
    const int x = XL + pad;
    // Places the heading a quarter of the way down the gap between two boxes: for edges at 100 and
    // 140 the result is (300 + 140) / 4 = 110. The headings below use the same formula.
    m_c.TextOut(x, (3 * y[1] + y[2]) / 4, U("Údaje o vlastníkovi lesa"));
    m_c.TextOut(
        x, (3 * y[7] + y[8]) / 4, U("Jméno a adresa osoby zplnomocněné k převzetí vlastnického separátu"));
    m_c.TextOut(x, (3 * y[12] + y[13]) / 4, U("Údaje o lese"));
    m_c.TextOut(x, (3 * y[17] + y[18]) / 4, U("Závazná ustanovení lesní hospodářské osnovy"));
    m_c.TextOut(x, (3 * y[19] + y[20]) / 4, U("Seznam předaných a převzatých částí vlastnického separátu"));
    ft::Centered(m_c, H1, XR, (3 * y[19] + y[20]) / 4, U("Ostatní"));
    // Without the address row y[7] equals y[6], so its caption would stand above a row that does
    // not exist.
    if (m_addr) {
        Font(10);
        m_c.TextOut(
            x, (3 * y[5] + y[6]) / 4, U("Adresa trvalého bydliště fyzické osoby nebo sídla právnické osoby"));
    }
}

void TProtocol::Footnotes()
{
    // The widths must be measured in the font and with the wording that Headings uses, because the
    // reference marks are placed directly behind those headings. Change a heading there and its
    // copy here has to change too.
    Font(10, true);
    const int wAuth = m_c.TextWidth(U("Jméno a adresa osoby zplnomocněné k převzetí vlastnického separátu"));
    const int wBinding = m_c.TextWidth(U("Závazná ustanovení lesní hospodářské osnovy"));
    const int wList = m_c.TextWidth(U("Seznam předaných a převzatých částí vlastnického separátu"));
    Font(8);
    const int f = m_c.TextHeight(U("1)K tomuto protokolu je třeba")) / 2;
    const int first = m_parcels ? (3 * y[30] + B) / 4 - f : y[30] + f;
    const int third = m_parcels ? (3 * y[30] + B) / 4 + f : y[30] + 3 * f;
    m_c.TextOut(XL + pad, first, U("1)K tomuto protokolu je třeba přiložit plnou moc"));
    m_c.TextOut(H1 + pad, first, U("2)Nehodící se škrtněte nebo odstraňte text"));
    // The note lists the distinct HS values found below the owner, separated by commas, in the
    // order in which ValueNames meets them.
    m_c.TextOut(
        XL + pad, third, U("3)Pro hospodářské soubory:") + ValueNames(m_owner, "HS").join(QLatin1Char(',')));
    m_c.TextOut(XL + pad + wAuth, y[7] + vpad, U("1),2)"));
    m_c.TextOut(XL + pad + wBinding, y[17] + vpad, U("2)"));
    m_c.TextOut(XL + pad + wList, y[19] + vpad, U("2)"));
}

void TProtocol::OwnerRows()
{
    Normal();
    struct TCell {
        int l, r;
        const char* label;
        QString value;
    };
    QString owner = Rec(Tmajetky::kJmePrijm_C);
    // The owner's box shows kJmePrijm_C and falls back to kMAJ_NAZ_C when that is empty.
    if (owner.isEmpty()) owner = Rec(Tmajetky::kMAJ_NAZ_C);
    const TCell first[] = {{XL, B1, "Rodné číslo fyzické osoby", Rec(Tmajetky::kRodneCis_C)},
        {B2, B3, "Vlastník", owner}, {B4, XR, "IČO právnické osoby", Rec(Tmajetky::kICO_C)}};
    for (const TCell& c : first) {
        Box(c.l, y[2], c.r, y[3]);
        Label(c.l, y[2], U(c.label));
        // The value starts one row below the top of the box, leaving the first row to the label,
        // and is centred across the full width.
        Fitted(c.l + pad, c.r - pad, y[2] + h, y[3], c.value, uprostred);
    }
    const TCell second[] = {{XL, C1, "Obchodní jméno právnické osoby", Rec(Tmajetky::kObchodJm_C)},
        {C2, XR, "Příjmení, jméno, titul zástupce právnické osoby", Rec(Tmajetky::kZastupce_C)}};
    for (const TCell& c : second) {
        Box(c.l, y[4], c.r, y[5]);
        Label(c.l, y[4], U(c.label));
        Fitted(c.l + pad, c.r - pad, y[4] + h, y[5], c.value, uprostred);
    }
}

void TProtocol::ParcelBlock()
{
    Normal();
    m_c.SetPenWidth(3);
    Outline(XL, y[2], XR, y[5]);
    // Without parcels the frame stays empty, but it is still drawn, so the form keeps its shape.
    if (!m_rows || m_rows->empty()) return;
    QString K = QStringLiteral(" "), V = QStringLiteral(" ");
    for (const TOwnerParcel& p : *m_rows) {
        const QString k = p.KATUZE_KOD + QStringLiteral(" - ") + p.KATUZE_NAZ + QLatin1Char(' ');
        if (!K.contains(k)) K += k;
        // The blanks on both sides make the search match whole numbers: with " 12 " already in the
        // list, " 2 " is not found in it and is still added, while a second " 12 " is left out.
        const QString v = QLatin1Char(' ') + p.LV + QLatin1Char(' ');
        if (!V.contains(v)) V += v;
    }
    m_c.TextOut(XL + pad, y[2] + vpad, U("Katastr :") + K + U("   LV: ") + V);
    QString P = QStringLiteral(" ");
    for (const TOwnerParcel& p : *m_rows) {
        QString item = QLatin1Char(' ') + p.PARCELA + QLatin1Char(' ');
        // The bracketed part appears only for a parcel with a PARCELA_PK: "12" with "5" and "1"
        // prints as "12 (PK:5/1)".
        if (!p.PARCELA_PK.trimmed().isEmpty())
            item += QStringLiteral("(PK:") + p.PARCELA_PK + QLatin1Char('/') + p.PODLOM_PK
                + QStringLiteral(") ");
        if (!P.contains(item)) P += item;
    }
    // The parcel list has from 0.6 to 3 row heights below the top of the frame, just under the
    // line with the cadastral areas. The co-owners get the rest, from 3 row heights down to y[5].
    Fitted(XL + pad, XR - pad, y[2] + RoundHalfEven(h * 0.6), y[2] + 3 * h, U("Parcela: ") + P, naLevo);
    QString O = Rec(Tmajetky::kMAJ_NAZ_C) + QStringLiteral("@$&");
    for (const TOwnerParcel& p : *m_rows) {
        // A row without either part of a share adds no co-owner line. A line equal to one already
        // there is dropped as well, since the same person may occur with several parcels.
        if (p.PODIL_CITA.trimmed().isEmpty() && p.PODIL_JMEN.trimmed().isEmpty()) continue;
        const QString item = p.SUBJEKT + QStringLiteral("    ") + p.PODIL_CITA + QLatin1Char('/')
            + p.PODIL_JMEN + QStringLiteral("@$&");
        if (!O.contains(item)) O += item;
    }
    Fitted(XL + pad, XR - pad, y[2] + 3 * h, y[5], O, naLevo);
}

void TProtocol::AddressRow()
{
    Normal();
    Box(XL, y[6], XR, y[7]);
    // One box is drawn first and then divided by lines, because separate boxes would draw their
    // common edges twice. The labels sit in the top row and the values start one row lower.
    for (int x : {D1, D2, D3}) Line(x, y[6], x, y[7]);
    Label(XL, y[6], U("PSČ"));
    Label(D1, y[6], U("Obec"));
    Label(D2, y[6], U("Ulice"));
    Label(D3, y[6], U("Č.domu"));
    Fitted(XL + pad, D1 - pad, y[6] + h, y[7] - vpad, Rec(Tmajetky::kPSC_txt_C), uprostred);
    Fitted(D1 + pad, D2 - pad, y[6] + h, y[7] - vpad, Rec(Tmajetky::kAdrObec_C), uprostred);
    Fitted(D2 + pad, D3 - pad, y[6] + h, y[7] - vpad, Rec(Tmajetky::kAdrUlice_C), uprostred);
    Fitted(D3 + pad, XR - pad, y[6] + h, y[7] - vpad, Rec(Tmajetky::kAdrCDomu_C), uprostred);
}

void TProtocol::Authorised()
{
    Normal();
    Box(XL, y[8], XR, y[9]);
    int end = Label(XL, y[8], U("Příjmení, jméno, titul"));
    Fitted(end + pad, XR - pad, y[8] + vpad, y[9] - vpad, Rec(Tmajetky::kJmePrijmZpln_C), uprostred);
    Box(XL, y[10], XR, y[12]);
    for (int x : {D1, D2, D3}) Line(x, y[10], x, y[12]);
    // The middle line ends at D3, so the last column is a single cell two rows high. That is why
    // the second row below has three cells and the first has four.
    Line(XL, y[11], D3, y[11]);
    struct TCell {
        int l, r;
        const char* label;
        QString value;
    };
    // This postcode is passed through NonZeroNumberTextOrEmpty before printing, unlike the owner's
    // own postcode in AddressRow, which is printed as the record gives it.
    const TCell first[] = {{XL, D1, "PSČ", NonZeroNumberTextOrEmpty(Rec(Tmajetky::kPSCZpln_C))},
        {D1, D2, "Obec", Rec(Tmajetky::kObecZpln_C)}, {D2, D3, "Ulice", Rec(Tmajetky::kUliceZpln_C)},
        {D3, XR, "Č.domu", Rec(Tmajetky::kCDomuZpln_C)}};
    for (const TCell& c : first) {
        end = Label(c.l, y[10], U(c.label));
        Fitted(end + pad, c.r - pad, y[10] + vpad, y[11] - vpad, c.value, naPravo);
    }
    const TCell second[] = {{XL, D1, "E_mail", Rec(Tmajetky::kEMailZpln_C)},
        {D1, D2, "Telefon", Rec(Tmajetky::kTelefonZpln_C)}, {D2, D3, "Fax", Rec(Tmajetky::kFaxZpln_C)}};
    for (const TCell& c : second) {
        end = Label(c.l, y[11], U(c.label));
        Fitted(end + pad, c.r - pad, y[11] + vpad, y[12] - vpad, c.value, naPravo);
    }
}

void TProtocol::ForestData()
{
    Normal();
    Box(XL, y[13], XR, y[17]);
    // The dividers stop at D2, which leaves the column to its right as one tall cell for the list
    // of cadastral areas.
    for (int k : {14, 15, 16}) Line(XL, y[k], D2, y[k]);
    Line(D2, y[13], D2, y[17]);
    Line(E1, y[13], E1, y[14]);
    int end = Label(XL, y[13], U("Č.LV"));
    Fitted(end + pad, E1 - pad, y[13] + vpad, y[14] - vpad, Rec(Tmajetky::kLV_C), naPravo);
    end = Label(E1, y[13], U("Obec"));
    Fitted(end + pad, D2 - pad, y[13] + vpad, y[14] - vpad, Rec(Tmajetky::kObec_C), naPravo);
    Label(D2, y[13], U("Katastrální území"));

    const QStringList codes = ValueNames(m_owner, "KU_KOD");
    // Spreads the codes evenly over the height of the cell. Dividing by one more than their count
    // leaves the first step free for the label and keeps the last code above the lower edge: three
    // codes in a height of 400 stand at 100, 200 and 300. With no codes the divisor is 1 and the
    // loop does nothing.
    const int step = RoundHalfEven(double(y[17] - y[13]) / (codes.size() + 1));
    int at = y[13];
    for (const QString& code : codes) {
        at += step;
        m_c.TextOut(D2 + pad, at, code);
        // The variant with parcels prints the codes alone; the other adds the POPIS text found for
        // each code, right-aligned in the same line.
        if (!m_parcels)
            RightAt(XR - pad, at,
                RecordCodeText(
                    m_owner, TCodeList::TB_KU6a, QStringLiteral("Kod"), code, QStringLiteral("POPIS")));
    }

    TLHC* unit = m_owner ? m_owner->OwnerLHC() : nullptr;
    // If no unit is found, both dates stay empty and just their labels are printed.
    const QString od = unit ? GetPublishedPropText(unit, QStringLiteral("LHP_OD")) : QString();
    const QString dO = unit ? GetPublishedPropText(unit, QStringLiteral("LHP_DO")) : QString();
    const int t14 = y[14] + vpad;
    m_c.TextOut(XL + pad, t14, U("Platnost od "));
    m_c.TextOut(F1, t14, od);
    m_c.TextOut(F2, t14, U("do"));
    m_c.TextOut(F3, t14, dO);
    m_c.TextOut(XL + pad, y[15] + vpad, U("Výměra pozemků určených k plnění funkcí lesa v ha "));
    RightAt(D2 - pad, y[15] + vpad, ft::Area(m_owner ? PlochaPUPFL(m_owner) : 0.0));
    m_c.TextOut(XL + pad, y[16] + vpad, U("  z toho lesní pozemky v ha "));
    RightAt(D2 - pad, y[16] + vpad, ft::Area(m_owner ? PlochaLesnichPozemku(m_owner) : 0.0));
}

void TProtocol::Binding()
{
    Normal();
    Box(XL, y[18], XR, y[19]);
    const qint32 max = m_rec ? m_rec->m_c.FTEZB_MAX_C : 0;
    const qint32 vyp = m_rec ? m_rec->m_c.FTEZB_VYP_C : 0;
    // The value is an integer, so this holds from 1 upwards. A maximum of 120 prints 120 with the
    // letter m; a maximum of 0 falls back to FTEZB_VYP_C with the letter v.
    const bool byMax = max > 0.5;
    const QString letter = byMax ? QStringLiteral("m") : QStringLiteral("v");
    const QString value = QString::number(byMax ? max : vyp);
    const qint32 druh = m_owner ? m_owner->m_c.FMAJ_DRUH : 0;
    // The row has two forms. Owners of kind 4 with the option vychDo40 set to Ano get three
    // columns with two-line captions, the last one for tending up to 40 years; others get two
    // columns with one-line captions.
    if (druh == 4 && m_o.vychDo40 == Ano) {
        // The two caption lines are centred on the first and third quarter of the box: in a height
        // of 120 their middles lie at 30 and 90, t being half a line's height.
        const int q = (y[19] - y[18]) / 4;
        const int t = m_c.TextHeight(U("Mini")) / 2;
        m_c.TextOut(XL + pad, y[18] + q - t, U("Celková výše"));
        m_c.TextOut(XL + pad, y[18] + 3 * q - t, U("těžeb v m3 b.k."));
        // The column edges follow the measured text rather than fixed layout positions, so they
        // move with the font and with the length of the value. The dividers are therefore drawn
        // last, once g1 and g2 are known.
        const int g1 = XL + 2 * pad + m_c.TextWidth(U("těžeb v m3 b.k. ") + letter + U("     ") + value);
        RightAt(g1 - pad, y[18] + 2 * vpad, value);
        const QString second = U("zpevňujících dřevin při obnově porostu ");
        m_c.TextOut(g1 + pad, y[18] + q - t, U("Minimální podíl melioračních a "));
        m_c.TextOut(g1 + pad, y[18] + 3 * q - t, second);
        const int g2 = g1 + 2 * pad + m_c.TextWidth(second);
        m_c.TextOut(g2 + pad, y[18] + q - t, U("Plocha výchovy"));
        m_c.TextOut(g2 + pad, y[18] + 3 * q - t, U("do 40 let v ha"));
        RightAt(XR - pad, y[18] + 2 * vpad, ft::Area(m_owner ? dx::site::VychovaDo40let(m_owner) : 0.0));
        Line(g1, y[18], g1, y[19]);
        Line(g2, y[18], g2, y[19]);
    } else {
        m_c.TextOut(XL + pad, y[18] + vpad, U("Celková výše těžeb v m3 b.k. ") + letter);
        RightAt(G1 - pad, y[18] + vpad, value);
        // The limit lies just under 3, so an area of 3.0 gets the line and one of 2.99 does not,
        // even if summing the areas leaves a tiny rounding difference.
        if (m_owner && PlochaPUPFL(m_owner) > 2.999)
            m_c.TextOut(G1 + pad, y[18] + vpad,
                U("Minimální podíl melioračních a zpevňujících dřevin při obnově porostu "));
        Line(G1, y[18], G1, y[19]);
    }
}

void TProtocol::Parts()
{
    Normal();
    Box(XL, y[20], XR, y[24]);
    Line(H1, y[20], H1, y[24]);
    // The row lines end at H1; the part to the right stays undivided and takes the owner's number
    // and the remark or parcel numbers.
    for (int k : {21, 22, 23, 24}) Line(XL, y[k], H1, y[k]);
    m_c.TextOut(XL + pad, y[20] + vpad, U("Výpis podrobných údajů pro porosty,porostní skupiny a etáže"));
    m_c.TextOut(XL + pad, y[21] + vpad, U("Část plochové tabulky"));
    m_c.TextOut(XL + pad, y[22] + vpad, U("Část lesnické mapy"));
    // When the option is not Ano the fourth row stays blank but keeps its place, so nothing below
    // moves.
    if (m_o.ramcSmern == Ano) {
        const QString part = U("Část rámcových směrnic hospodaření");
        m_c.TextOut(XL + pad, y[23] + vpad, part);
        // The mark refers to the third footnote, which lists the HS values. Half the usual inset
        // raises it a little above the line, like a superscript.
        m_c.TextOut(XL + pad + m_c.TextWidth(part), y[23] + (vpad / 2), U("3)"));
    }
    m_c.TextOut(H1 + pad, y[20] + vpad, U("Čís.maj.: ") + Rec(Tmajetky::kMAJ_KOD_C));
    const QString right
        = m_parcels ? Rec(Tmajetky::kOSTATNI_C) : U("Čís.parcel: ") + Rec(Tmajetky::kPARCIS_C);
    Fitted(H1 + pad, XR - pad, y[21], y[23], right, naLevo);
}

void TProtocol::Closing()
{
    Font(9);
    const QString notice = U(
        "Poučení:(§25 odst.3 zák.č.289/1995 Sb.) Pro vlastníka lesa o výměře větší než 3 ha, který má zájem "
        "využít osnovu pro hospodaření v lese a protokolem o převzetí ji převezme,stává se závaznou celková "
        "výše "
        "těžeb, která je nepřekročitelná a podíl melioračních a zpevňujících dřevin při obnově porostů. Pro "
        "vlastníka lesa o výměře do 3 ha, který osnovu protokolem převezme, se stává závaznou celková výše "
        "těžeb, "
        "která je nepřekročitelná.Údaje LHO byly poskytnuty za podmínky vyloučení jejich komerčního využití, "
        "a to "
        "bezúplatně.");
    // The notice is fitted between y[24] and y[25]; the lower limit is passed before the upper
    // one, as WrappedTextFit takes them.
    ft::WrappedTextFit(m_c, XL, XR, notice, naLevo, false, y[25] + vpad, y[24] + vpad);
    Normal();
    struct TCell {
        int l, r;
        const char* label;
        QString value;
    };
    // Three separate boxes with gaps between them, the label and the value sharing one line in
    // each.
    const TCell row[] = {{XL, J1, "V", Rec(Tmajetky::kVPred_C)}, {J2, J3, "Dne", Rec(Tmajetky::kDnePred_C)},
        {J4, XR, "Počet příloh", Rec(Tmajetky::kPrilohyPred_C)}};
    for (const TCell& c : row) {
        Box(c.l, y[25], c.r, y[26]);
        const int end = Label(c.l, y[25], U(c.label));
        Fitted(end + pad, c.r - pad, y[25] + vpad, y[26] - vpad, c.value, uprostred);
    }
    Box(XL, y[27], K1, y[28]);
    Label(XL, y[27], U("Podpis vlastníka lesa nebo zplnomocněné osoby"));
    // The signature and stamp boxes on the right start at H1 and those on the left end at K1,
    // which lies further left, so a gap remains between the two columns.
    Box(H1, y[27], XR, y[28]);
    Label(H1, y[27],
        m_parcels ? U("Příjmení,jméno,titul a podpis zástupce obce")
                  : U("Příjmení,jméno,titul a podpis zástupce ORP"));
    // The representative's name goes below the label, leaving the first row of the box to it.
    Fitted(H1 + pad, XR - pad, y[27] + h, y[28] - vpad, Rec(Tmajetky::kZastOU_C), naLevo);
    Box(XL, y[29], K1, y[30]);
    Label(XL, y[29], U("Razítko vlastníka lesa(u právnické osoby vždy)"));
    Box(H1, y[29], XR, y[30]);
    Label(H1, y[29], m_parcels ? U("Razítko obce pověřené správou") : U("Razítko obecního úřadu"));
}

}  // namespace

bool ProtocolPrintsAddress(TAnoNeRozhodniSeSam adresa, Tmajetky* record)
{
    switch (adresa) {
    case Ano:
        return true;
    case Ne:
        return false;
    default:
        // If the option leaves the matter open, the record decides: the address is printed when
        // kJmePrijm_C is blank and kMAJ_NAZ_C is not. Without a record the answer is false.
        return record && record->Text(Tmajetky::kJmePrijm_C).trimmed().isEmpty()
            && !record->Text(Tmajetky::kMAJ_NAZ_C).trimmed().isEmpty();
    }
}

void KresliProtokol(TMajitel* owner, Tmajetky* record, TCanvas& canvas, int S1, int S2,
    const TProtocolOptions& options, const QString& fontName)
{
    // The temporary object exists for this one call. This variant uses the caller's font and has
    // no parcel rows.
    TProtocol(owner, record, canvas, S1, S2, options, fontName, false, nullptr).Draw();
}

void KresliProtokolParcely(TMajitel* owner, Tmajetky* record, TCanvas& canvas, int S1, int S2,
    const TProtocolOptions& options, const std::vector<TOwnerParcel>& parcels)
{
    // Here the font is fixed and not left to the caller. The parcels are passed by address, which
    // is enough because drawing ends before the function returns.
    TProtocol(owner, record, canvas, S1, S2, options, QStringLiteral("Arial CE"), true, &parcels).Draw();
}

QString ExtractPartFileName(const QString& fileName, const QString& word)
{
    // Looks for both kinds of slash, so that dots in folder names stay out of the search for the
    // first dot: "/out.d/abc.pdf" is split into "/out.d/" and "abc.pdf". Without a slash the
    // position is -1, the folder comes out empty and the whole name is used.
    const qsizetype slash
        = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const QString folder = fileName.left(slash + 1);
    return folder + InsertBeforeFirst(fileName.mid(slash + 1), QStringLiteral("."), word);
}

QString ExtractPartTitle(const Tmajetky* record, const QString& word)
{
    // Owner code 15 with the word "Prot" gives "15Prot"; without a record the title is the word
    // alone.
    return (record ? record->Text(Tmajetky::kMAJ_KOD_C).trimmed() : QString()) + word;
}

void TiskniProtokol(
    TMajitel* owner, Tmajetky* record, const TProtocolOptions& options, bool end, const QString& fontName)
{
    TPrinter& printer = GetGlobalPrinter();
    // A job still running is finished first, so the protocol begins a document of its own.
    if (printer.Printing()) printer.EndDoc();
    printer.Orientation = TPrinterOrientation::Portrait;
    // The page is measured after portrait is set, so that the layout fits the orientation it will
    // be printed in.
    const int S1 = printer.PageHeight();
    const int S2 = printer.PageWidth();
    const QString remembered = printer.FileName;
    const bool toFile = !remembered.isEmpty();
    // The protocol goes into a file named after the remembered one, with the word added, so it
    // does not overwrite the file meant for the main output.
    if (toFile) printer.FileName = ExtractPartFileName(remembered, QStringLiteral("Prot"));
    // Puts the printer's file name back when the function is left, by return or by exception. It
    // is destroyed after the EndDoc below, so the protocol's document is closed under its own
    // name.
    struct Restore {
        TPrinter& p;
        QString name;
        bool on;
        ~Restore()
        {
            if (on) p.FileName = name;
        }
    } restore {printer, remembered, toFile};
    printer.Title = ExtractPartTitle(record, QStringLiteral("Prot"));
    printer.BeginDoc();
    try {
        KresliProtokol(owner, record, printer.Canvas(), S1, S2, options, fontName);
    } catch (...) {
        // A failed drawing must not leave a half-finished job open; the job is dropped and the
        // exception goes on to the caller.
        printer.Abort();
        throw;
    }
    // Printing to a file closes the document in any case, since the name changes back on return.
    // On a real printer, end = false leaves it open, and the caller has to finish it.
    if (toFile || end) printer.EndDoc();
}

void TiskniProtokolParcely(TMajitel* owner, Tmajetky* record, const TProtocolOptions& options, bool end,
    const std::vector<TOwnerParcel>& parcels)
{
    TPrinter& printer = GetGlobalPrinter();
    // Unlike TiskniProtokol, a running job is finished here just when end is set; otherwise it is
    // an error. The file name is left as it is.
    if (end && printer.Printing()) printer.EndDoc();
    if (printer.Printing()) throw Exception(QStringLiteral("Printing in progress"));
    printer.Orientation = TPrinterOrientation::Portrait;
    const int S1 = printer.PageHeight();
    const int S2 = printer.PageWidth();
    printer.Title = ExtractPartTitle(record, QStringLiteral("Prot"));
    printer.BeginDoc();
    try {
        KresliProtokolParcely(owner, record, printer.Canvas(), S1, S2, options, parcels);
    } catch (...) {
        printer.Abort();
        throw;
    }
    // With end = false the document stays open and the caller must end it.
    if (end) printer.EndDoc();
}

namespace {

QSize ScreenSize()
{
    QScreen* s = QGuiApplication::primaryScreen();
    // Without a primary screen a size of 1280 x 1024 is assumed, so the layout still gets usable
    // measures.
    return s ? s->size() : QSize(1280, 1024);
}

}  // namespace

void ZobrazProtokol(TMajitel* owner, Tmajetky* record, const TProtocolOptions& options,
    const QString& fontName, QWidget* parent)
{
    TFCanvOR window(parent);
    window.setWindowTitle(U("Protokol o předání"));
    window.resize(822, 521);
    // The protocol is a single page, so no page step is needed.
    window.SetKrokStranky(0);
    const QSize screen = ScreenSize();
    // The page is drawn a tenth larger than the screen and reached by scrolling: a screen of 1920
    // x 1080 gives 2112 x 1188.
    KresliProtokol(owner, record, window.ImageCanvas(), RoundHalfEven(screen.width() * 1.1),
        RoundHalfEven(screen.height() * 1.1), options, fontName);
    // Drawing must be complete by now, because the image is painted from what the canvas has
    // recorded so far. The modal call after it returns when the window is closed.
    window.ZobrazObraz();
    window.exec();
}

void ZobrazProtokolParcely(TMajitel* owner, Tmajetky* record, const TProtocolOptions& options,
    const std::vector<TOwnerParcel>& parcels, QWidget* parent)
{
    TFCanvOR window(parent);
    window.setWindowTitle(U("Protokol o předání včetně parcel"));
    window.resize(633, 442);
    window.SetKrokStranky(0);
    const QSize screen = ScreenSize();
    // The factor is larger than in ZobrazProtokol, which gives the dense parcel block more pixels:
    // 1920 x 1080 becomes 2880 x 1620.
    KresliProtokolParcely(owner, record, window.ImageCanvas(), RoundHalfEven(screen.width() * 1.5),
        RoundHalfEven(screen.height() * 1.5), options, parcels);
    window.ZobrazObraz();
    window.exec();
}
