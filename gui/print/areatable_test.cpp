// Area table A drawn onto the recording canvas for compartments built in
// memory: where the rows, their numbers and the totals land, the land-use
// columns, the page breaks, and that printing makes no record.
#include "gui/print/areatable.h"

#include "gui/canvas/canvas.h"
#include "gui/celltext/celltext.h"

#include "core/text/textutils.h"
#include "forest/codes/numbers.h"
#include "forest/records/areas.h"
#include "forest/records/records.h"
#include "forest/unit/lesnicelek.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }
// An area as the table writes it.
QString A(const char* dotted)
{
    return QString::fromLatin1(dotted).replace(QLatin1Char('.'), DecimalSeparator());
}

constexpr int kW = 1100, kH = 780;
constexpr std::array<double, 28> kWidths = {0.75, 0.45, 0.45, 0.82, 0.83, 2.5, 1.5, 0.75, 0.75, 0.75, 0.75,
    0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 1.4, 1.85, 1.55};

class AreaTable : public ::testing::Test {
protected:
    void SetUp() override { RegisterForestUnitClasses(); }

    TOddeleni* Compartment(const char* odd)
    {
        m_lhc->OddeleniMN()->SetNovyPrvek(S(odd));
        TOddeleni* o = m_lhc->Oddeleni();
        o->SetODD(QString::fromLatin1(odd).toInt());
        return o;
    }
    static TPorost* Stand(TOddeleni* o, const char* dil, const char* por)
    {
        TDilec* d = o->DilecJmenem(S(dil));
        if (!d) {
            o->DilecMN()->SetNovyPrvek(S(dil));
            d = o->Dilec();
            d->SetDIL(S(dil));
        }
        d->PorostMN()->SetNovyPrvek(S(por));
        d->Porost()->SetPOR(S(por));
        return d->Porost();
    }
    static void Group(TPorost* p, const char* psk, double area, qint32 ku)
    {
        p->PorostniSkupinaMN()->SetNovyPrvek(S(psk));
        TPorostniSkupina* g = p->PorostniSkupina();
        g->m_cPlosny.FPlocha = area;
        g->m_cPlosny.FKU_KOD1 = ku;
    }
    static void NonForest(TPorost* p, qint32 number, double area, const char* use)
    {
        p->BezlesiMN()->SetNovyPrvek(QString::number(number));
        TBezlesi* b = p->Bezlesi();
        b->m_c.FBZL = number;
        b->m_cPlosny.FPlocha = area;
        b->Texts().Set(TLesniPlosnyNeporostniPrvek_FVYUZITI, S(use));
    }
    static void OtherLand(TPorost* p, qint32 number, double area, const char* use)
    {
        p->JinyPozemekMN()->SetNovyPrvek(QString::number(number));
        TJinyPozemek* j = p->JinyPozemek();
        j->m_c.FJP = number;
        j->m_cPlosny.FPlocha = area;
        j->Texts().Set(TLesniPlosnyNeporostniPrvek_FVYUZITI, S(use));
    }
    static void Outside(TPorost* p, qint32 number, double area)
    {
        p->OstatniMN()->SetNovyPrvek(QString::number(number));
        TOstatni* o = p->Ostatni();
        o->m_c.FOST = number;
        o->m_cPlosny.FPlocha = area;
    }

    int Print(TOddeleni* o)
    {
        int pages = 0;
        TiskPlochoveTabulkyOddeleni(o, pages, m_canvas, kW, kH, QColor(255, 255, 0), S("Arial"));
        return pages;
    }
    // Left and right edge of column 1..28.
    static int Left(int col) { return Edge(col - 1); }
    static int Right(int col) { return Edge(col); }
    static int Edge(int k)
    {
        int x = LayoutXToDevice(kW, 2.0);
        for (int i = 0; i < k; ++i) x += LayoutXToDevice(kW, kWidths[size_t(i)]);
        return x;
    }
    // The column a level text lies in (by the middle of its cell).
    static int ColumnOf(const TCanvasOp& op)
    {
        const int mid = op.at.x() + op.width / 2;
        for (int c = 1; c <= 28; ++c)
            if (mid >= Left(c) && mid < Right(c)) return c;
        return 0;
    }
    // The body texts (level, 9 pt, below the header) in drawing order.
    std::vector<const TCanvasOp*> Body(const QString& text) const
    {
        std::vector<const TCanvasOp*> out;
        const int headerBottom = LayoutYToDevice(kH, 1.8) + LayoutYToDevice(kH, 3.5);
        for (const TCanvasOp& op : m_canvas.Ops())
            if (op.kind == TCanvasOp::Text && op.text == text && op.state.escapement == 0
                && op.at.y() >= headerBottom)
                out.push_back(&op);
        return out;
    }
    int Count(TCanvasOp::Kind kind) const
    {
        return int(std::count_if(m_canvas.Ops().begin(), m_canvas.Ops().end(),
            [&](const TCanvasOp& op) { return op.kind == kind; }));
    }

    dx::ui::HeadlessUi m_ui;
    dx::ui::ScopedUi m_scope {m_ui};
    std::unique_ptr<TLHC> m_lhc = std::make_unique<TLHC>();
    TRecordingCanvas m_canvas {96};
};

TEST_F(AreaTable, HeaderNamesTheOwnerAndEveryColumn)
{
    TOddeleni* o = Compartment("7");
    TPorost* p = Stand(o, "a", "1");
    p->SetPropertyStringByName(S("MAJ_KOD"), S("124"));
    Group(p, "1", 1.0, 0);
    EXPECT_EQ(Print(o), 1);
    const std::vector<QString> texts = m_canvas.Texts();
    auto has = [&](const QString& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    EXPECT_TRUE(has(AreaTableTitle()));
    EXPECT_TRUE(has(S("Číslo:  124")));
    for (const char* t : {"Oddělení", "Dílec", "Porost", "Bezlesí a", "jiné pozemky", "Pozemky ",
             "mimo PUPFL ", "Katastrální", "území", "Porostní", "půda", "( ha )", "PUPFL", "celkem",
             "Kategorie", "s překryvem", "Bezlesí ( ha )", "Jiné pozemky ( ha )", "Rozčleňovací průseky",
             "hranicí lesa", "Další jiné pozemky"})
        EXPECT_TRUE(has(S(t))) << t;
    // The 18 codes each centred in its own column of the code row.
    const QStringList& codes = LandUseCodes();
    for (int i = 0; i < codes.size(); ++i) {
        const auto it = std::find_if(m_canvas.Ops().begin(), m_canvas.Ops().end(),
            [&](const TCanvasOp& op) { return op.kind == TCanvasOp::Text && op.text == codes[i]; });
        ASSERT_NE(it, m_canvas.Ops().end()) << codes[i].toStdString();
        EXPECT_EQ(ColumnOf(*it), 8 + i) << codes[i].toStdString();
    }
}

TEST_F(AreaTable, CadastreRowsFollowTheFirstOccurrenceAndOnlyTheFirstCarriesTheMarks)
{
    TOddeleni* o = Compartment("7");
    TPorost* p = Stand(o, "a", "1");
    Group(p, "1", 1.25, 300);
    Group(p, "2", 0.5, 100);
    Group(p, "3", 2.0, 300);
    Group(p, "4", 0.75, 200);
    Print(o);
    // Three cadastre rows, by first occurrence: 300 (3.25), 100 (0.50), 200
    // (0.75), each area in column 7 and again in column 26.
    const char* areas[] = {"3.25", "0.50", "0.75"};
    int lastY = 0;
    for (const char* a : areas) {
        const auto ops = Body(A(a));
        ASSERT_GE(ops.size(), 2u) << a;
        EXPECT_EQ(ColumnOf(*ops[0]), 7) << a;
        EXPECT_EQ(ColumnOf(*ops[1]), 26) << a;
        EXPECT_GT(ops[0]->at.y(), lastY) << a;
        lastY = ops[0]->at.y();
    }
    // The compartment number stands in the first cadastre row, the stand
    // total row and the compartment total row: three times.
    EXPECT_EQ(Body(S("7")).size(), 3u);
    EXPECT_EQ(Body(S("a")).size(), 2u);
    // Stand land 4.50 in the stand total and in the compartment total.
    EXPECT_EQ(Body(A("4.50")).size(), 4u);
    EXPECT_EQ(Body(S("Celkem za oddělení : ")).size(), 1u);
}

TEST_F(AreaTable, LandGoesToTheColumnOfItsUseCode)
{
    TOddeleni* o = Compartment("7");
    TPorost* p = Stand(o, "a", "1");
    NonForest(p, 1, 0.11, "rp");  // lower case: column RP
    NonForest(p, 2, 0.12, "XX");  // none of the twelve: column DB and a message
    OtherLand(p, 3, 0.13, "VP");
    OtherLand(p, 4, 0.14, "QQ");  // none of the six: column DJ, no message
    Outside(p, 5, 0.15);
    Print(o);
    struct Case {
        const char* area;
        int column;
    } cases[] = {{"0.11", 8}, {"0.12", 19}, {"0.13", 21}, {"0.14", 25}};
    for (const Case& c : cases) {
        const auto ops = Body(A(c.area));
        ASSERT_FALSE(ops.empty()) << c.area;
        EXPECT_EQ(ColumnOf(*ops[0]), c.column) << c.area;
        // The row's area again in the PUPFL column.
        ASSERT_GE(ops.size(), 2u) << c.area;
        EXPECT_EQ(ColumnOf(*ops[1]), 26) << c.area;
    }
    // Land outside PUPFL: its area in column 28, its number in column 5.
    const auto outside = Body(A("0.15"));
    ASSERT_FALSE(outside.empty());
    EXPECT_EQ(ColumnOf(*outside[0]), 28);
    const auto number = Body(S("5"));
    ASSERT_FALSE(number.empty());
    EXPECT_EQ(ColumnOf(*number[0]), 5);

    const QStringList messages = m_ui.texts(dx::ui::Interaction::Kind::Message);
    const QString expected = S("je chybně zkratka VYUZITI \"XX\"");
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                  [&](const QString& m) { return m.startsWith(S("V bezlesi ")) && m.endsWith(expected); }),
        1)
        << messages.join(S(" | ")).toStdString();
}

TEST_F(AreaTable, TotalsShowOutsideLandAndUseSumsOnlyWhereThereAreSome)
{
    TOddeleni* o = Compartment("7");
    TPorost* first = Stand(o, "a", "1");
    Group(first, "1", 0.0, 0);
    Outside(first, 1, 0.5);
    TPorost* second = Stand(o, "a", "2");
    Group(second, "1", 1.0, 0);
    NonForest(second, 2, 0.25, "SK");
    Print(o);
    auto columns = [&](const char* area) {
        std::vector<int> out;
        for (const TCanvasOp* op : Body(A(area))) out.push_back(ColumnOf(*op));
        return out;
    };
    // The outside row, the first stand's total and the compartment total.
    EXPECT_EQ(columns("0.50"), (std::vector<int> {28, 28, 28}));
    // The non-forest row (its column and PUPFL), the second stand's and the
    // compartment's use sums.
    EXPECT_EQ(columns("0.25"), (std::vector<int> {10, 26, 10, 10}));
    // Stand land and PUPFL of the first stand are zero and shown anyway.
    EXPECT_EQ(columns("0.00"), (std::vector<int> {7, 26, 7, 26}));
    EXPECT_EQ(columns("1.25"), (std::vector<int> {26, 26}));
}

TEST_F(AreaTable, CompartmentWithoutStandsPrintsZeroRowsAndMakesNoRecord)
{
    TOddeleni* o = Compartment("9");
    Print(o);
    EXPECT_EQ(o->DilecMN()->Count(), 0) << "printing created a sub-compartment";
    EXPECT_EQ(Body(S("-")).size(), 2u);  // the stand "-" in columns 2 and 3
    EXPECT_EQ(Body(S("Celkem za oddělení : ")).size(), 1u);
    EXPECT_EQ(Body(A("0.00")).size(), 4u);
}

TEST_F(AreaTable, RowsNeverStartBelowTheBottomLimitTheFirstStandIncluded)
{
    TOddeleni* o = Compartment("7");
    // The first stand alone is longer than a page; a second one follows.
    TPorost* first = Stand(o, "a", "1");
    for (int i = 1; i <= 40; ++i) Group(first, QByteArray::number(i).constData(), 0.01 * i, 1000 + i);
    for (int i = 1; i <= 20; ++i) NonForest(first, i, 0.5, "SK");
    TPorost* second = Stand(o, "a", "2");
    Group(second, "1", 9.99, 1);
    const int pages = Print(o);
    const int feeds = Count(TCanvasOp::NewPage);
    EXPECT_EQ(pages, feeds + 1);
    EXPECT_GE(feeds, 2);
    // Every detail row begins at or above the limit (a total row may reach
    // into the last twentieth, none goes off the page).
    const int limit = RoundHalfEven(0.95 * kH);
    const int row = LayoutYToDevice(kH, 0.5);
    const int textOff = LayoutYToDevice(kH, 0.1);
    for (const TCanvasOp& op : m_canvas.Ops()) {
        if (op.kind != TCanvasOp::Text) continue;
        EXPECT_LE(op.at.y() - textOff, limit + row) << op.text.toStdString();
        EXPECT_LT(op.at.y(), kH) << op.text.toStdString();
    }
    // Each page starts with the header.
    int headers = 0;
    for (const TCanvasOp& op : m_canvas.Ops())
        if (op.kind == TCanvasOp::Text && op.text == AreaTableTitle()) ++headers;
    EXPECT_EQ(headers, pages);
}

}  // namespace
