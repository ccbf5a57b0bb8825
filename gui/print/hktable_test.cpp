// The storey table of the management book: column positions by language
// and options, the head's texts by language, the rows of species, damage
// and afforestation, the totals and the rules of a row.
#include "gui/print/hkblocks_fixture_test.h"

#include <algorithm>
#include <cmath>

namespace {

// Decodes as UTF-8, so expectations with Czech or German letters match the drawn text; plain ASCII
// values use QStringLiteral directly.
QString S(const char* t) { return QString::fromUtf8(t); }

// Each test gets a fresh fixture holding one storey without species. A test sets options in c or
// properties on the objects, calls a drawing function and then reads the recorded operations back
// from canvas through Find, Has and YOf.
class HKTable : public HKBlocksFixture {
protected:
    TEtaz* storey = nullptr;
    void SetUp() override
    {
        // The base must be set up first, since AddStorey belongs to it.
        HKBlocksFixture::SetUp();
        storey = AddStorey(QStringLiteral("1"));
    }
    // Draws the head with its top at 100, the offset HeadGeometry counts from. It also moves
    // c.rowY below the head, so the row tests set rowY themselves.
    void Head()
    {
        c.headTop = 100;
        DrawEtazTableHead(c, storey);
    }
    // The switch sits on the stand, not on the storey, and "A" turns the table over to diameter
    // class columns.
    void SelectionForest() { stand->SetPropertyStringByName(QStringLiteral("Vyb_Les"), QStringLiteral("A")); }
    // The x where a text drawn once ends.
    int RightOf(const QString& text) const
    {
        const auto found = Find(text);
        // A missing text and one drawn twice both give -1, so an ambiguous match fails the
        // comparison instead of testing an arbitrary hit.
        return found.size() == 1 ? found.front()->at.x() + found.front()->width : -1;
    }
};

TEST_F(HKTable, ColumnsFollowLanguageAndOptions)
{
    struct Case {
        const char* name;
        THKJazyk language;
        bool genetics, thinningPerHa, quality;
        // Column edges in centimetres, as HKTableColumns returns them and before c.X turns them
        // into canvas positions.
        double left, hsEnd, zakmEnd, poskDEnd, imisEnd, zasHaStart, zasHaEnd, zalDruhEnd;
    };
    // Compare each case with "czech". Genetics puts the left edge at 1.2 in both languages, and
    // the next two edges follow at fixed distances of 1.2 and 1.0. Thinning per hectare pulls
    // poskDEnd from 9.85 to 9.6. Only quality parts imisEnd from zasHaStart: 11.7 - 11.13 leaves a
    // column of 0.57.
    const Case cases[] = {
        {"czech", THKJazyk::Cesky, false, false, false, 1.3, 2.5, 3.5, 9.85, 11.13, 11.13, 11.9, 19.93},
        {"german", THKJazyk::Nemecky, false, false, false, 0.9, 2.1, 3.1, 9.85, 11.13, 11.13, 11.8, 19.73},
        {"austrian", THKJazyk::Rakousko, false, false, false, 0.9, 2.1, 3.1, 9.85, 11.13, 11.13, 11.8, 19.73},
        {"czech genetics", THKJazyk::Cesky, true, false, false, 1.2, 2.4, 3.4, 9.85, 11.13, 11.13, 11.9,
            19.93},
        {"german genetics", THKJazyk::Nemecky, true, false, false, 1.2, 2.4, 3.4, 9.85, 11.13, 11.13, 11.8,
            19.73},
        {"czech per ha", THKJazyk::Cesky, false, true, false, 1.3, 2.5, 3.5, 9.6, 10.58, 10.58, 11.35, 19.93},
        {"english per ha", THKJazyk::Anglicky, false, true, false, 1.3, 2.5, 3.5, 9.6, 10.58, 10.58, 11.9,
            19.93},
        {"czech quality", THKJazyk::Cesky, false, false, true, 1.3, 2.5, 3.5, 9.85, 11.13, 11.7, 12.65,
            19.93},
    };
    for (const Case& k : cases) {
        // All four options are written in every pass, so no case inherits a setting from the one
        // before.
        c.opt.Jazyk = k.language;
        c.opt.GenPuvod = k.genetics;
        c.opt.probirkuPoHA = k.thinningPerHa;
        c.opt.Tisk_Kvality_Dreviny_Misto_Sousi = k.quality;
        const THKTableColumns t = HKTableColumns(c);
        // The order must match want below, because the two are compared by index and a failure
        // reports only that index; column 4, for example, is imisEnd.
        const double got[]
            = {t.left, t.hsEnd, t.zakmEnd, t.poskDEnd, t.imisEnd, t.zasHaStart, t.zasHaEnd, t.zalDruhEnd};
        const double want[]
            = {k.left, k.hsEnd, k.zakmEnd, k.poskDEnd, k.imisEnd, k.zasHaStart, k.zasHaEnd, k.zalDruhEnd};
        for (size_t i = 0; i < std::size(got); ++i)
            EXPECT_NEAR(got[i], want[i], 1e-9) << k.name << " column " << i;
        EXPECT_EQ(t.quality, k.quality) << k.name;
    }
}

TEST_F(HKTable, GeneticsAndDiameterClassesDivideTheirColumns)
{
    c.opt.GenPuvod = true;
    const THKTableColumns t = HKTableColumns(c);
    // The width is taken between converted edges, so the shares below are rounded in canvas units
    // and not in centimetres.
    const int w = c.X(t.fenEnd) - c.X(t.fenStart);
    EXPECT_EQ(HKGeneticsX(c, t, 0), c.X(t.fenStart));
    EXPECT_EQ(HKGeneticsX(c, t, 1) - HKGeneticsX(c, t, 0), std::lround(0.18 * w));
    EXPECT_EQ(HKGeneticsX(c, t, 3) - HKGeneticsX(c, t, 2), std::lround(0.39 * w));
    // The last edge is the column's own end, not a sum of rounded shares, so rounding cannot leave
    // a gap there.
    EXPECT_EQ(HKGeneticsX(c, t, 4), c.X(t.fenEnd));
    // Integer division drops the remainder, which the sixth class takes up because edge 6 is
    // pinned to 18.2. With a width of 100, part is 16: five classes are 16 wide and the last is
    // 20.
    const int part = (c.X(18.2) - c.X(13.55)) / 6;
    for (int k = 0; k < 6; ++k) EXPECT_EQ(HKDiameterClassX(c, t, k), c.X(13.55) + k * part);
    EXPECT_EQ(HKDiameterClassX(c, t, 6), c.X(18.2));
}

TEST_F(HKTable, HeadTextsByLanguage)
{
    // Each case lists texts that must appear, then texts that must not. The second list catches a
    // head in the wrong language; German and Austrian share "Betriebs-" but exclude each other's
    // felling and mean-diameter headings.
    const TTextCase cases[] = {
        {THKJazyk::Cesky,
            {"Hosp.", "soubor", "Dřevina", "Poškození", "Zásoba v m3 b.k.", "Těžba výchovná", "Těžba obnovní",
                "Prořezávky", "Zalesnění", "Obj.stř.", "Imise", "Souše", "Na 1"},
            {"Baumart", "Species"}},
        {THKJazyk::Nemecky,
            {"Betriebs-", "Baumart", "Beschä-", "Vorrat in m3 o.R.", "Erneuerungs-", "Mittels-",
                "Aufforstung", "Imission", "Dürrholz"},
            {"Endnutzung", "Mittleres", "Dřevina"}},
        {THKJazyk::Rakousko, {"Betriebs-", "Endnutzung", "Mittleres", "Vorrat in m3 o.R."},
            {"Erneuerungs-", "Mittels-"}},
        {THKJazyk::Anglicky,
            {"Manage-", "ment set", "of stands", "Species", "Damage", "Stock in m3 i.b.", "Thinning",
                "Cutting", "Cleaning", "Reforestation", "air pollution"},
            {"Dřevina", "Baumart"}},
    };
    for (const TTextCase& k : cases) {
        // Without this, texts of the previous language would still be found and would upset both
        // lists.
        canvas.Clear();
        c.opt.Jazyk = k.language;
        Head();
        ExpectTexts(k.present, k.absent, int(k.language));
    }
}

TEST_F(HKTable, HeadGeometry)
{
    Head();
    // Rows start under the head; narrow columns are headed turned.
    EXPECT_EQ(c.rowY, 100 + HKTableHeadHeight(c));
    EXPECT_EQ(HKTableHeadHeight(c), std::lround(3.0 * c.lineHeight));
    // Must be an ASSERT: front() on an empty result below would be undefined behaviour.
    ASSERT_EQ(Find(S("Dřevina")).size(), 1u);
    EXPECT_EQ(Find(S("Dřevina")).front()->state.escapement, 900);
    EXPECT_EQ(Find(S("Poškození")).front()->state.escapement, 0);
    // Group headings at the head's top, a quarter line down.
    EXPECT_EQ(YOf(S("Poškození")), 100 + c.lineHeight / 4);

    // Normal density: a shorter head and no Czech stock-per-ha heading.
    canvas.Clear();
    Density(false);
    Head();
    EXPECT_EQ(HKTableHeadHeight(c), std::lround(2.5 * c.lineHeight));
    EXPECT_FALSE(Has(S("pl.et.")));
}

// No rule of the head runs through a heading written across it: a rule
// dividing the columns under a group's title starts below the title.
TEST_F(HKTable, NoRuleCrossesAHeading)
{
    struct Case {
        const char* name;
        THKJazyk language;
        bool dense, selection, perHa, genetics;
    };
    const Case cases[] = {
        {"czech", THKJazyk::Cesky, true, false, false, false},
        {"czech normal density", THKJazyk::Cesky, false, false, false, false},
        {"czech selection forest", THKJazyk::Cesky, true, true, false, false},
        {"czech per ha, genetics", THKJazyk::Cesky, true, false, true, true},
        {"english", THKJazyk::Anglicky, true, false, false, false},
        {"german", THKJazyk::Nemecky, true, false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        canvas.Clear();
        // Resets whatever the previous case changed. It has to come before the case's own options,
        // which it would otherwise wipe out.
        c.opt = THKOptions();
        c.opt.Jazyk = k.language;
        c.opt.probirkuPoHA = k.perHa;
        c.opt.GenPuvod = k.genetics;
        // The stand lives through the whole loop, so ordinary cases must write an empty value to
        // undo the "A" of the selection forest case.
        stand->SetPropertyStringByName(
            QStringLiteral("Vyb_Les"), k.selection ? QStringLiteral("A") : QString());
        Density(k.dense);
        Head();
        QStringList crossed;
        int headings = 0;
        for (const TCanvasOp& text : canvas.Ops()) {
            // Only level, non-blank texts are tested; turned headings are left out.
            if (text.kind != TCanvasOp::Text || text.state.escapement != 0 || text.text.trimmed().isEmpty())
                continue;
            ++headings;
            // The letters' part of the cell, without the line's leading.
            const QRect cell = TextCellOf(text);
            // One unit is taken off each side and a fifth of the height off top and bottom, so a
            // rule along the cell's border is no crossing. A cell 50 high loses 10 units at each
            // end.
            const int left = cell.left() + 1, right = cell.right() - 1;
            const int top = cell.top() + cell.height() / 5, bottom = cell.bottom() - cell.height() / 5;
            for (const TCanvasOp& rule : canvas.Ops()) {
                if (rule.kind != TCanvasOp::Polyline) continue;
                for (size_t i = 1; i < rule.points.size(); ++i) {
                    const QPoint a = rule.points[i - 1], b = rule.points[i];
                    // A vertical segment crosses when its x lies strictly inside and its y span
                    // overlaps the letters. With left 100, right 200, top 10 and bottom 30, a rule
                    // at x 150 from y 0 to 40 counts, one at x 100 does not. Any other segment is
                    // taken as horizontal and placed by the y of its first point.
                    const bool across = a.x() == b.x() ? a.x() > left && a.x() < right
                            && std::max(a.y(), b.y()) > top && std::min(a.y(), b.y()) < bottom
                                                       : a.y() > top && a.y() < bottom
                            && std::max(a.x(), b.x()) > left && std::min(a.x(), b.x()) < right;
                    if (across) crossed << text.text;
                }
            }
        }
        // Guards against an empty pass: with hardly any headings drawn, nothing could be crossed
        // and the next check would prove little.
        EXPECT_GT(headings, 10);
        EXPECT_TRUE(crossed.isEmpty()) << crossed.join(QStringLiteral(" | ")).toStdString();
    }
}

TEST_F(HKTable, HeadOptionVariants)
{
    c.opt.Tisk_Nasobnost = true;
    c.opt.mistoZalesneniObnovaLesa = true;
    c.opt.Tisk_Kvality_Dreviny_Misto_Sousi = true;
    Head();
    EXPECT_EQ(Find(S("Naléh.")).size(), 2u);  // thinning and cleaning
    EXPECT_EQ(Find(S("Násob.")).size(), 2u);
    EXPECT_TRUE(Has(S("Obnova lesa")));
    EXPECT_TRUE(Has(S("Kvalita")));
    // Quality takes over the dead wood column, so the two headings never stand together here.
    EXPECT_FALSE(Has(S("Souše")));

    canvas.Clear();
    // Fresh options drop the three settings made above, so the second head shows only the changes
    // that follow.
    c.opt = THKOptions();
    c.opt.Tisk_Nasobnost = false;
    c.opt.tisknoutImise = false;
    c.opt.GenPuvod = true;
    Head();
    // With no multiplicity column beside it the urgency heading is broken with a hyphen, again
    // once for thinning and once for cleaning.
    EXPECT_EQ(Find(S("Nalé-")).size(), 2u);
    EXPECT_FALSE(Has(S("Imise")));
    EXPECT_TRUE(Has(S("Gen.původ")));
    EXPECT_TRUE(Has(S("R.s.klon")));
}

TEST_F(HKTable, SelectionForestHeadAndRow)
{
    SelectionForest();
    Head();
    for (const char* text : {"8-16", "16-24", "24-36", "36-52", "52-72", "nad 72", "Počet kmenů", "výběrná",
             "Zásoba dle tloušťkových tříd v m3 b.k.", "Kruhová"})
        EXPECT_TRUE(Has(S(text))) << text;
    for (const char* text : {"Těžba výchovná", "Prořezávky", "Věk", "Výška"})
        EXPECT_FALSE(Has(S(text))) << text;

    canvas.Clear();
    TDrevina* d = AddSpecies(storey, QStringLiteral("JD"), 100);
    // 77 and 88 differ from every other value set here, so finding either would mean that the
    // diameter or the age was printed.
    d->SetPropertyLongIntByName(QStringLiteral("TLOUSTKA"), 77);
    d->SetPropertyLongIntByName(QStringLiteral("POCET_KMENU"), 321);
    d->SetPropertyLongIntByName(QStringLiteral("TL24_36"), 55);
    storey->SetPropertyLongIntByName(QStringLiteral("VEK"), 88);
    c.rowY = 500;
    DrawHSLine(c, storey);
    DrawDrevinaRow(c, d);
    EXPECT_FALSE(Has(QStringLiteral("77")));  // no diameter
    EXPECT_FALSE(Has(QStringLiteral("88")));  // no age
    EXPECT_TRUE(Has(QStringLiteral("321")));
    // The third class value ends 0.05 cm before the class's right edge.
    const THKTableColumns t = HKTableColumns(c);
    // Class edges count from 0, so the third class, 24-36, ends at edge 3. The gap is a length,
    // not a position, hence XNoMargin.
    EXPECT_EQ(RightOf(QStringLiteral("55")), HKDiameterClassX(c, t, 3) - c.XNoMargin(0.05));
}

TEST_F(HKTable, SpeciesRowValues)
{
    TDrevina* d = AddSpecies(storey, QStringLiteral("SM"), 65);
    // Zeros are treated column by column. Diameter and total stock stay blank, while site index
    // and imission print 0, which is why exactly two are expected below.
    d->SetPropertyLongIntByName(QStringLiteral("TLOUSTKA"), 0);  // suppressed
    d->SetPropertyLongIntByName(QStringLiteral("VYSKA"), 27);
    d->SetPropertyLongIntByName(QStringLiteral("BON_A"), 0);  // printed
    d->SetPropertyLongIntByName(QStringLiteral("DR_ZAS_CEL"), 0);
    c.rowY = 500;
    DrawDrevinaRow(c, d);
    const THKTableColumns t = HKTableColumns(c);
    EXPECT_EQ(RightOf(QStringLiteral("65")), c.X(t.zastEnd) - c.inset);
    EXPECT_TRUE(Has(QStringLiteral("27")));
    EXPECT_EQ(Find(QStringLiteral("0")).size(), 2u);  // site index 0 and imission "0"
    EXPECT_EQ(YOf(QStringLiteral("27")), c.RowText(500));

    // Without the zero in imissions only the site index prints 0.
    canvas.Clear();
    c.opt.Tisk_0_v_Imisich = false;
    DrawDrevinaRow(c, d);
    EXPECT_EQ(Find(QStringLiteral("0")).size(), 1u);
}

TEST_F(HKTable, QualityReplacesDeadWood)
{
    TDrevina* d = AddSpecies(storey, QStringLiteral("SM"), 100);
    d->SetPropertyStringByName(QStringLiteral("DR_KVAL"), QStringLiteral("Q7"));
    d->m_c.FPROC_SOUS = 12;
    c.rowY = 500;
    c.opt.mistoSousiRedPlDreviny = true;
    // With a share of 100 the species covers the whole storey, so its area is the full 0.37.
    storey->SetPropertyFloatByName(QStringLiteral("ETAZ_PP"), 0.37);  // the species' area
    DrawDrevinaRow(c, d);
    EXPECT_FALSE(Has(QStringLiteral("Q7")));
    EXPECT_TRUE(Has(QStringLiteral("0.37")));
    canvas.Clear();
    // The reduced area option is still on, so this also shows that quality wins when both are set.
    c.opt.Tisk_Kvality_Dreviny_Misto_Sousi = true;
    DrawDrevinaRow(c, d);
    EXPECT_TRUE(Has(QStringLiteral("Q7")));
    EXPECT_FALSE(Has(QStringLiteral("0.37")));
}

TEST_F(HKTable, DamageAndAfforestationRows)
{
    TDrevina* d = AddSpecies(storey, QStringLiteral("SM"), 100);
    TPoskozeni* p = AddDamage(d, 41, 25);
    TZalesneni* z = AddAfforestation(storey, QStringLiteral("BK"), 35, 0.125);
    c.rowY = 500;
    DrawPoskozeniRow(c, p);
    DrawZalesneniRow(c, z);
    const THKTableColumns t = HKTableColumns(c);
    const auto centre = [&](const char* text) {
        const auto found = Find(S(text));
        // Returns twice the centre, which avoids halving and compares directly with the sum of a
        // cell's two edges. In a cell from 100 to 140, a text 21 wide at 109 gives 239 against
        // 240, within the tolerance of 1.
        return found.size() == 1 ? found.front()->at.x() * 2 + found.front()->width : -1;
    };
    EXPECT_NEAR(centre("41"), c.X(t.fenEnd) + c.X(t.poskDEnd), 1);
    EXPECT_NEAR(centre("25"), c.X(t.poskDEnd) + c.X(t.poskREnd), 1);
    EXPECT_NEAR(centre("BK"), c.X(t.zalDruhEnd) + c.X(t.zalDrEnd), 1);
    EXPECT_EQ(RightOf(QStringLiteral("35")), c.X(t.zalShareEnd) - c.inset);
    // 0.125 lies halfway between two printable values, so either rounding is accepted.
    EXPECT_TRUE(Has(QStringLiteral("0.12")) || Has(QStringLiteral("0.13")));

    canvas.Clear();
    c.opt.Tisk_Plocha_dreviny_k_zalesneni = false;
    DrawZalesneniRow(c, z);
    EXPECT_FALSE(Has(QStringLiteral("0.12")) || Has(QStringLiteral("0.13")));
}

TEST_F(HKTable, TotalsWithProposals)
{
    struct Case {
        // The two flags are independent: withCount adds the count to the urgency text, multiplied
        // applies it to the area.
        bool withCount, multiplied;
        int count;
        const char* urgency;
        const char* area;
    };
    // The area starts from 1.25. Multiplied by a count of 2 it prints 2.50, even where the count
    // itself is not shown; unmultiplied it stays 1.25. A count of 0 is still printed in "1 0" but
    // leaves the area at 1.25 instead of bringing it to zero.
    const Case cases[] = {
        {true, true, 2, "1 2", "2.50"}, {true, false, 2, "1 2", "1.25"}, {false, true, 2, "1", "2.50"},
        {true, true, 0, "1 0", "1.25"},  // no count: one intervention
    };
    storey->SetPropertyFloatByName(QStringLiteral("TV_P"), 1.25);
    storey->SetPropertyStringByName(QStringLiteral("TV_NAL"), QStringLiteral("1"));
    for (const Case& k : cases) {
        canvas.Clear();
        storey->SetPropertyLongIntByName(QStringLiteral("TV_POC"), k.count);
        c.opt.Tisk_Nasobnost = k.withCount;
        c.opt.Tisk_Nasobnost_Zasahu = k.multiplied;
        c.rowY = 500;
        DrawEtazTotals(c, storey, false);
        EXPECT_TRUE(Has(S(k.urgency))) << k.urgency;
        EXPECT_TRUE(Has(S(k.area))) << k.area;
    }
    // No cleaning proposal, no regeneration felling: nothing in their columns.
    EXPECT_FALSE(Has(QStringLiteral("0.00")));
}

TEST_F(HKTable, TotalsCaptionsByLanguage)
{
    struct Case {
        THKJazyk language;
        // Passed on to DrawEtazTotals: true names the storey in the caption, false names the whole
        // group.
        bool several;
        // A caption may be drawn as two separate texts, as in German, so each line is looked up by
        // itself.
        std::vector<const char*> lines;
    };
    const Case cases[] = {
        {THKJazyk::Cesky, true, {"Etáž celkem:"}},
        {THKJazyk::Cesky, false, {"Por.sk.celkem:"}},
        {THKJazyk::Nemecky, true, {"Bestandesschicht", "insgesamt"}},
        {THKJazyk::Rakousko, false, {"Bestandesgruppe", "insgesamt"}},
        {THKJazyk::Anglicky, true, {"Storey total:"}},
        {THKJazyk::Anglicky, false, {"Part of a stand total:"}},
    };
    for (const Case& k : cases) {
        canvas.Clear();
        c.opt.Jazyk = k.language;
        c.rowY = 500;
        DrawEtazTotals(c, storey, k.several);
        for (const char* line : k.lines) EXPECT_TRUE(Has(S(line))) << int(k.language) << " " << line;
    }
    // The loop has already drawn the same Czech caption, so the canvas must be empty for the match
    // to prove anything about DrawPSKTotals.
    canvas.Clear();
    c.opt.Jazyk = THKJazyk::Cesky;
    DrawPSKTotals(c, group);
    EXPECT_TRUE(Has(S("Por.sk.celkem:")));
}

TEST_F(HKTable, ManagementSetLine)
{
    storey->SetPropertyStringByName(QStringLiteral("HS"), QStringLiteral("45l"));
    storey->SetPropertyLongIntByName(QStringLiteral("VEK"), 85);
    storey->SetPropertyLongIntByName(QStringLiteral("ZAKM"), 9);
    c.rowY = 500;
    DrawHSLine(c, storey);
    const THKTableColumns t = HKTableColumns(c);
    // The code "45l" is drawn in two pieces, with the letter in upper case and set against the
    // right edge.
    EXPECT_EQ(RightOf(QStringLiteral("L")), c.X(t.hsEnd - 0.05));
    const auto digits = Find(QStringLiteral("45 "));
    ASSERT_EQ(digits.size(), 1u);
    // The digits, with their trailing blank, end exactly where the letter begins, so their
    // position depends on the letter's width.
    EXPECT_EQ(digits.front()->at.x() + digits.front()->width, Find(QStringLiteral("L")).front()->at.x());
    EXPECT_EQ(RightOf(QStringLiteral("85")), c.X(t.ageEnd - 0.05));
    EXPECT_FALSE(Has(QStringLiteral("9")));  // no species: no density

    canvas.Clear();
    // The density of 9 was set from the start; adding a species is what makes it print.
    AddSpecies(storey, QStringLiteral("SM"), 100);
    DrawHSLine(c, storey);
    EXPECT_EQ(RightOf(QStringLiteral("9")), c.X(t.zakmEnd - 0.05));
}

TEST_F(HKTable, RowGridRules)
{
    c.rowY = 500;
    DrawRowGrid(c, storey);
    const THKTableColumns t = HKTableColumns(c);
    int strong = 0, dotted = 0, thin = 0;
    bool ageRule = false;
    for (const TCanvasOp& op : canvas.Ops()) {
        if (op.kind != TCanvasOp::Polyline) continue;
        // The dotted style is tested first, so that rule is counted once whatever its pen width.
        // The remaining rules are split by width alone.
        if (op.state.penStyle == TPenStyle::Dot) {
            ++dotted;
            // The line between rows starts at zakmEnd, leaving the management set, age and density
            // columns open.
            EXPECT_EQ(op.points.front(), QPoint(c.X(t.zakmEnd), 500 + c.lineHeight));
            EXPECT_EQ(op.points.back(), QPoint(c.X(t.right), 500 + c.lineHeight));
        } else if (op.state.penWidth == c.strongPen) {
            ++strong;
        } else {
            ++thin;
        }
        // Looks at the first point only, which is enough to place a vertical rule; none may stand
        // at the end of the management set or age column.
        if (op.points.front().x() == c.X(t.hsEnd) || op.points.front().x() == c.X(t.ageEnd)) ageRule = true;
    }
    EXPECT_EQ(dotted, 1);
    // Left and right edges, damage, imission, stock per ha, stock total end,
    // regeneration, cleaning and afforestation starts.
    EXPECT_EQ(strong, 9);
    EXPECT_EQ(thin, 8);
    EXPECT_FALSE(ageRule);

    // Nothing is drawn while the output is suppressed.
    canvas.Clear();
    // The canvas was cleared just before, so any operation found afterwards would come from this
    // suppressed call.
    c.outputSuppressed = true;
    DrawRowGrid(c, storey);
    EXPECT_TRUE(canvas.Ops().empty());
}

}  // namespace
