// The stand-group and storey blocks of the management book: row counts and
// measured heights, the pairing of species, damage and afforestation rows,
// the captions of single- and multi-storey groups, the labels of the
// languages, and that printing leaves the records as they were.
#include "gui/print/hkblocks_fixture_test.h"

#include <cmath>

namespace {

// The captions hold Czech letters with diacritics, which have to be decoded as UTF-8 to equal the
// drawn text; plain codes can go through QStringLiteral or fromLatin1.
QString S(const char* t) { return QString::fromUtf8(t); }

class HKBlocks : public HKBlocksFixture { };

// The rule is max(sum of max(1, damage of the species), afforestation). For {2, 1} with 5
// afforestation rows that is max(3, 5) = 5; for three species without damage it is max(1 + 1 + 1,
// 0) = 3.
TEST_F(HKBlocks, RowsAreTheSpeciesWithTheirDamageOrTheAfforestationWhicheverIsMore)
{
    struct Case {
        std::vector<int> damagePerSpecies;
        int afforestation;
        int rows;
    };
    const Case cases[] = {
        {{2, 1}, 5, 5},     // 3 damage records, 5 afforestation rows
        {{2, 1}, 1, 3},     // the damage rows decide
        {{0, 0, 0}, 0, 3},  // a species without damage takes one row
        {{}, 2, 2},         // afforestation without species
        {{}, 0, 0},
    };
    int n = 0;
    for (const Case& k : cases) {
        // A new storey for each case keeps the records of earlier cases out of the count. The mark
        // doubles as the case number in a failure.
        TEtaz* e = AddStorey(QString::number(++n));
        int s = 0;
        for (int damage : k.damagePerSpecies) {
            TDrevina* d = AddSpecies(e, QStringLiteral("D%1").arg(++s), 10);
            // The kind is also the key of the new damage record, so the kinds run 10, 11, ... to
            // stay distinct within a species.
            for (int i = 0; i < damage; ++i) AddDamage(d, 10 + i, 5);
        }
        for (int i = 0; i < k.afforestation; ++i) AddAfforestation(e, QStringLiteral("Z%1").arg(i), 20, 0.1);
        EXPECT_EQ(CountEtazRows(e), k.rows) << "case " << n;
    }
}

TEST_F(HKBlocks, DamageAndAfforestationFillTheRowsInParallel)
{
    // Asks for the table head, so its height has to be part of firstRowTop below.
    c.firstBlockAfterHeader = true;
    // Set by hand because DrawEtazBlock is called directly here; with a single storey the totals
    // row is captioned "Por.sk.celkem:".
    c.multiStorey = false;
    TEtaz* e = AddStorey(QStringLiteral("1"));
    TDrevina* sm = AddSpecies(e, QStringLiteral("SM"), 70);
    TDrevina* bk = AddSpecies(e, QStringLiteral("BK"), 30);
    AddDamage(sm, 41, 5);
    AddDamage(sm, 42, 5);
    AddDamage(bk, 43, 5);
    const char* codes[] = {"DB", "JD", "LP", "MD", "JS"};
    for (const char* code : codes) AddAfforestation(e, QString::fromLatin1(code), 20, 0.1);

    c.blockY = 100;
    DrawEtazBlock(c, e);
    // The block starts at blockY = 100 with the storey line, one line high; the table head
    // follows, and the record rows after that.
    const int firstRowTop = 100 + c.lineHeight + HKTableHeadHeight(c);
    // Integer division in RowOf drops the text's offset inside its row. A text missing or drawn
    // twice makes YOf return -1, which gives a negative row and fails the comparison, so the codes
    // used here must differ from one another.
    const auto row = [&](const char* text) { return RowOf(YOf(S(text)), firstRowTop); };
    // SM takes rows 0 and 1 for its two damage records, so BK starts in row 2 beside its own
    // record 43. The afforestation codes run down rows 0 to 4 regardless of where a species
    // begins.
    EXPECT_EQ(row("SM"), 0);
    EXPECT_EQ(row("41"), 0);
    EXPECT_EQ(row("DB"), 0);
    EXPECT_EQ(row("42"), 1);
    EXPECT_EQ(row("JD"), 1);
    EXPECT_EQ(row("BK"), 2);
    EXPECT_EQ(row("43"), 2);
    EXPECT_EQ(row("LP"), 2);
    EXPECT_EQ(row("MD"), 3);
    EXPECT_EQ(row("JS"), 4);
    // Five record rows, the empty ruled row, then the totals.
    EXPECT_EQ(row("Por.sk.celkem:"), 6);
    // Five record rows, one empty row and the totals row make seven; rowY is left at the bottom of
    // the last one.
    EXPECT_EQ(c.rowY, firstRowTop + 7 * c.lineHeight);
    // The block moves blockY down to its end, so a caller that draws another block starts right
    // under this one.
    EXPECT_EQ(c.blockY, c.rowY);
}

TEST_F(HKBlocks, SingleStoreyGroupHasNoStoreyCaptionAndNoGroupTotals)
{
    TEtaz* e = AddStorey(QStringLiteral("1"));
    AddSpecies(e, QStringLiteral("SM"), 60);
    AddSpecies(e, QStringLiteral("BO"), 40);
    c.firstBlockAfterHeader = true;
    DrawPSKBlock(c, group);
    EXPECT_FALSE(Has(S("Etáž:")));
    EXPECT_FALSE(Has(S("Etáž celkem:")));
    ASSERT_EQ(Find(S("Por.sk.celkem:")).size(), 1u);
    // Two species rows, the empty ruled row and the totals row: the totals
    // sit in the fourth row, the share totals 100.
    const int rowsTop = YOf(S("SM")) - (c.RowText(0));
    EXPECT_EQ(RowOf(YOf(S("Por.sk.celkem:")), rowsTop), 3);
    EXPECT_TRUE(Has(S("100")));
    // The group block hands the reached height on in usedY, level with the last row drawn.
    EXPECT_EQ(c.usedY, c.rowY);
}

TEST_F(HKBlocks, SeveralStoreysEachHaveACaptionAndTheGroupItsTotals)
{
    TEtaz* first = AddStorey(QStringLiteral("1"));
    AddSpecies(first, QStringLiteral("SM"), 100);
    TEtaz* second = AddStorey(QStringLiteral("2"));
    AddSpecies(second, QStringLiteral("BK"), 100);
    c.firstBlockAfterHeader = true;
    DrawPSKBlock(c, group);
    EXPECT_EQ(Find(S("Etáž:")).size(), 2u);
    EXPECT_EQ(Find(S("Etáž celkem:")).size(), 2u);
    ASSERT_EQ(Find(S("Por.sk.celkem:")).size(), 1u);
    // The group totals come after the second storey's totals.
    EXPECT_GT(YOf(S("Por.sk.celkem:")), Find(S("Etáž celkem:")).back()->at.y());
    // The test never sets this flag, although the storey blocks depend on it for their captions
    // and totals.
    EXPECT_TRUE(c.multiStorey);
}

TEST_F(HKBlocks, GroupLabelsByLanguage)
{
    // Find compares whole strings: a caption drawn in pieces is listed piece by piece
    // ("Bestandes-", "gruppe"), and leading or trailing spaces count, as in "ZAKM: ".
    const TTextCase cases[] = {
        {THKJazyk::Cesky,
            {"Por.skupina:", "Plocha por.skup.:", "Les.typ:", "LVS:", "ZAKM: ", "ORP: ", "Kód KÚ:",
                "Název KÚ:", "Popis por.skup:"},
            {"CHS: "}},
        {THKJazyk::Nemecky,
            {"Bestandes-", "gruppe", "gruppefläche", "Standorttyp:", "Forstamt:", "KG Code:", "KG Name:"},
            {"LVS:", "ZAKM: ", "Popis por.skup:"}},
        {THKJazyk::Rakousko, {"Standorttyp:", "Forstamt:"}, {"LVS:"}},
        {THKJazyk::Anglicky,
            {"Part of", " a stand", "Forest type:", "Competent state", "forest authority", "Cadastral",
                "area code:", "Stand part description"},
            {"LVS:", "ZAKM: ", "CHS: "}},
    };
    group->SetPropertyStringByName(QStringLiteral("LT"), QStringLiteral("3K1"));
    group->SetPropertyLongIntByName(QStringLiteral("LVS"), 5);
    for (const TTextCase& k : cases) {
        // Find searches all the recorded operations, so without clearing, "LVS:" from the Czech
        // case would fail the German one, where it must be absent.
        canvas.Clear();
        c.opt.Jazyk = k.language;
        // With this option off "CHS: " must not appear; TargetSetLabelAndTerrainTypeLabels covers
        // the option on.
        c.opt.CilovyHospSoub = false;
        DrawPSKBlock(c, group);
        ExpectTexts(k.present, k.absent, int(k.language));
        // The values are printed in every language, labelled or not.
        EXPECT_TRUE(Has(QStringLiteral("3K1"))) << int(k.language);
        EXPECT_TRUE(Has(QStringLiteral("5"))) << int(k.language);
        EXPECT_TRUE(Has(QStringLiteral("1"))) << int(k.language);  // the group mark
    }
}

// The description row is the group's second row: its labels sit one line
// below the group's labels, never over them (a label drawn over another
// on its white ground hides it on the page).
TEST_F(HKBlocks, DescriptionRowLabelsLieOneLineBelowTheGroupLabels)
{
    c.opt.Jazyk = THKJazyk::Cesky;
    c.opt.tiskPribVzd = true;
    DrawPSKBlock(c, group);
    const int first = YOf(S("Por.skupina:"));
    // Without this check the test could pass with nothing drawn: YOf gives -1 for a missing label,
    // and -1 equals -1 in the loop below.
    ASSERT_GE(first, 0);
    for (const char* label : {"Plocha por.skup.:", "Les.typ:", "ORP: ", "Název KÚ:"})
        EXPECT_EQ(YOf(S(label)), first) << label;
    for (const char* label : {"Popis por.skup:", "Prib.vzd.:"})
        EXPECT_EQ(YOf(S(label)), first + c.lineHeight) << label;
}

TEST_F(HKBlocks, TargetSetLabelAndTerrainTypeLabels)
{
    // The target set label takes the place of the "Kód KÚ:" label, which is why the latter is
    // expected to be missing.
    c.opt.CilovyHospSoub = true;
    c.opt.Tisk_Ter_Typu = true;
    group->SetPropertyLongIntByName(QStringLiteral("CIL_HS"), 43);
    DrawPSKBlock(c, group);
    EXPECT_TRUE(Has(S("CHS: ")));
    EXPECT_TRUE(Has(S("Ter.typ:")));
    EXPECT_TRUE(Has(S("Ter.sk.:")));
    EXPECT_FALSE(Has(S("Kód KÚ:")));
    EXPECT_TRUE(Has(QStringLiteral("43")));
}

TEST_F(HKBlocks, MeasuredHeightCountsProtectionTwoLinesAndEachStoreysRowsPlusFour)
{
    TEtaz* first = AddStorey(QStringLiteral("1"));
    TDrevina* d = AddSpecies(first, QStringLiteral("SM"), 100);
    AddDamage(d, 11, 5);
    AddDamage(d, 12, 5);
    AddDamage(d, 13, 5);
    AddStorey(QStringLiteral("2"));  // no rows
    const int lh = c.lineHeight;
    c.firstBlockAfterHeader = false;
    // The first storey has one species with three damage records, so three rows plus four; the
    // second has none but still takes its four lines. With the group's two lines that is 2 + 7 + 4
    // = 13 line heights, and no table head.
    EXPECT_EQ(MeasurePSKHeight(c, group), 2 * lh + (3 + 4) * lh + (0 + 4) * lh);

    // After a page header the table head and the description's length count.
    c.opt.tiskPocetCasti = false;
    group->SetPropertyStringByName(QStringLiteral("PSK_TEXT"), QString(170, QLatin1Char('x')));
    c.firstBlockAfterHeader = true;
    // Apart from the table head the sum is 14 line heights against 13 before, so the 170-character
    // description costs one line more. The 11 are the two storeys' 7 + 4.
    EXPECT_EQ(MeasurePSKHeight(c, group), HKTableHeadHeight(c) + 2 * lh - lh + 2 * lh + 11 * lh);
}

TEST_F(HKBlocks, PrintingCreatesNoRecords)
{
    // A species without damage, a storey without afforestation and a
    // group without storeys: nothing may be made to read them.
    TEtaz* e = AddStorey(QStringLiteral("1"));
    TDrevina* d = AddSpecies(e, QStringLiteral("SM"), 100);
    stand->PorostniSkupinaMN()->SetNovyPrvek(QStringLiteral("2"));
    TPorostniSkupina* empty = stand->PorostniSkupinaMN()->Current();
    // Taken after the second group has been added, so that a difference can come from measuring
    // and drawing alone.
    const int before = RecordCount(lhc.get());
    c.firstBlockAfterHeader = true;
    MeasurePSKHeight(c, group);
    DrawPSKBlock(c, group);
    MeasurePSKHeight(c, empty);
    DrawPSKBlock(c, empty);
    EXPECT_EQ(RecordCount(lhc.get()), before);
    // No damage set for the species, no afforestation set for the storey,
    // no storey set for the group without storeys.
    const auto sets = [](TEntity* parent, TElementClass cls) {
        // Goes through the children already present and tests their class, instead of calling
        // ZalesneniMN() or EtazMN(), so that the check itself does not bring a set into being.
        // RecordCount would not notice an empty set, as it counts records and not their sets.
        int n = 0;
        for (int i = 0; i < parent->Count(); ++i) n += parent->Get(i)->InheritsFrom(cls) ? 1 : 0;
        return n;
    };
    // A species holding no children at all has not even an empty damage set.
    EXPECT_EQ(d->Count(), 0);
    EXPECT_EQ(sets(e, &TZalesneniMN::StaticClass()), 0);
    EXPECT_EQ(sets(empty, &TEtazMN::StaticClass()), 0);
    EXPECT_EQ(CountEtazRows(e), 1);
}

TEST_F(HKBlocks, NatureProtectionLinesOfTheGroup)
{
    // Two groups in different zones of one protected landscape area: the
    // zone is the group's own protection line.
    stand->PorostniSkupinaMN()->SetNovyPrvek(QStringLiteral("2"));
    TPorostniSkupina* other = stand->PorostniSkupinaMN()->Current();
    other->SetPSK(QStringLiteral("2"));
    stand->VynulujOchrprir();
    // Both groups share the area code 12 and differ in the zone code, 1 against 2, so the zone
    // cannot be stated for the stand as a whole.
    group->m_cPlosny.FCHKO_KOD = other->m_cPlosny.FCHKO_KOD = 12;
    group->m_cPlosny.FCHKO_Z_KOD = 1;
    other->m_cPlosny.FCHKO_Z_KOD = 2;
    const int lh = c.lineHeight;
    // A protection line is slightly lower than a table line and is rounded to whole units: a line
    // height of 60 gives 59.4, so 59. The expected value must be rounded in the same way.
    const int protection = std::lround(0.99 * lh);
    // The group has no storeys, so its height is the protection line and the group's own two
    // lines.
    EXPECT_EQ(MeasurePSKHeight(c, group), protection + 2 * lh);
    DrawPSKBlock(c, group);
    const int label = YOf(S("Ochrana přírody:"));
    EXPECT_EQ(label, c.RowText(100 + 2 * lh));  // under the description row
    EXPECT_EQ(c.usedY, 100 + 2 * lh + protection);
}

TEST_F(HKBlocks, LabelCellColourByCategoryOrMark)
{
    struct Case {
        const char* categories;
        const char* mark;
        bool byCategory, byMark;
        QColor fill;
    };
    // The order matters: categories are set on the shared stand and stay there for later cases, so
    // the cases without categories that look at them must come before "32a". The last two cases
    // still carry "10", but they colour by the mark.
    const Case cases[] = {
        {"", "1", false, false, QColor(0xFF, 0xFF, 0xFF)},
        {"", "1", true, false, QColor(0xF0, 0xF0, 0xF0)},
        {"32a", "1", true, false, QColor(0x00, 0x80, 0x00)},
        {"21b", "1", true, false, QColor(0xFF, 0x00, 0x00)},
        {"10", "1", true, false, QColor(0xF0, 0xF0, 0xF0)},
        {"", "1o", false, true, QColor(0xFF, 0x00, 0x00)},
        {"", "1", false, true, QColor(0xFF, 0xFF, 0x00)},
    };
    for (const Case& k : cases) {
        canvas.Clear();
        // An empty string leaves the stand's categories as they are; it does not clear them.
        if (*k.categories) stand->Kategorie1Mn()->SetNovaKategorieVcetnePrekryvu(S(k.categories));
        group->SetPSK(S(k.mark));
        c.opt.barvaPozDleKategorie = k.byCategory;
        c.opt.PodbarvitPSKsIndexem_o = k.byMark;
        DrawPSKBlock(c, group);
        // The label cell is expected to be the first rectangle filled, so later fills are ignored.
        const TCanvasOp* fill = nullptr;
        for (const TCanvasOp& op : canvas.Ops())
            if (op.kind == TCanvasOp::FillRect && !fill) fill = &op;
        ASSERT_NE(fill, nullptr) << k.categories << k.mark;
        EXPECT_EQ(fill->state.brushColor, k.fill) << k.categories << " " << k.mark;
        EXPECT_EQ(fill->rect.left(), c.X(1.2));
        // The right() of the rectangle is the last unit inside it, one less than the column edge
        // at 4.12.
        EXPECT_EQ(fill->rect.right(), c.X(4.12) - 1);
    }
}

TEST_F(HKBlocks, GroupWithoutStoreysPrintsItsRowsOnly)
{
    DrawPSKBlock(c, group);
    EXPECT_TRUE(Has(S("Por.skupina:")));
    EXPECT_FALSE(Has(S("Por.sk.celkem:")));
    // Mark row and description row.
    EXPECT_EQ(c.usedY, 100 + 2 * c.lineHeight);
}

TEST_F(HKBlocks, DescriptionWithAWordWiderThanTheLineEnds)
{
    c.opt.tiskPocetCasti = false;
    // 400 letters without a space offer no place to break, so the wrapping has to split the word
    // itself and still move forward on each line.
    const QString word(400, QLatin1Char('w'));
    group->SetPropertyStringByName(QStringLiteral("PSK_TEXT"), word);
    DrawPSKBlock(c, group);
    // Every character is printed once, on however many lines.
    QString printed;
    // Joins the pieces in drawing order; comparing the result with the word catches lost
    // characters as well as repeated ones.
    for (const TCanvasOp& op : canvas.Ops())
        if (op.kind == TCanvasOp::Text && op.text.startsWith(QLatin1Char('w'))) printed += op.text;
    EXPECT_EQ(printed, word);
}

TEST_F(HKBlocks, StoreyLineCellsByLanguageAndOptions)
{
    struct Case {
        THKJazyk language;
        bool cycle;
        std::vector<const char*> present;
        std::vector<const char*> absent;
        // Kept apart from `cycle` because the German line leaves the value out even with the
        // option on.
        bool cycleValue;
    };
    const Case cases[] = {
        {THKJazyk::Cesky, true,
            {"Kód majetku:", "Model.těž.%:", "Obmýtí / Obn.doba:", "% mel. a zpevň.dřevin:"},
            {"Model.těž.procento:"}, true},
        {THKJazyk::Cesky, false, {"Model.těž.procento:", "Podíl mel. a zpevň. dřevin:"},
            {"Obmýtí / Obn.doba:"}, false},
        {THKJazyk::Nemecky, true, {"Eigentumscode:", "Modellenutzungs%:", "MFB-Anteil:"}, {"Kód majetku:"},
            false},
        {THKJazyk::Anglicky, true,
            {"Property code:", "Model cutting %:", "Rotation/regeneration",
                "period:", "% soil-improving sp.:"},
            {}, true},
        {THKJazyk::Anglicky, false, {"Property code:", "% soil-improving sp.:"}, {"period:"}, false},
    };
    TEtaz* e = AddStorey(QStringLiteral("1"));
    // The two numbers are printed joined by a slash, as "110/30".
    e->SetPropertyLongIntByName(QStringLiteral("OBMYTI"), 110);
    e->SetPropertyLongIntByName(QStringLiteral("OBN_DOBA"), 30);
    for (const Case& k : cases) {
        canvas.Clear();
        c.opt.Jazyk = k.language;
        c.opt.Tisk_Obmyti_Obnovni_Dobu = k.cycle;
        c.firstBlockAfterHeader = false;
        c.multiStorey = false;
        DrawEtazBlock(c, e);
        ExpectTexts(k.present, k.absent, int(k.language));
        EXPECT_EQ(Has(QStringLiteral("110/30")), k.cycleValue) << int(k.language);
    }
}

TEST_F(HKBlocks, StoreyLineOfSeveralStoreysShowsMarkAndArea)
{
    TEtaz* e = AddStorey(QStringLiteral("2"));
    // The two areas differ, so the printed number shows which of them was used: 1.50 for the
    // partial area, 0.75 for the actual one.
    e->SetPropertyFloatByName(QStringLiteral("ETAZ_PP"), 1.5);
    e->SetPropertyFloatByName(QStringLiteral("ETAZ_PS"), 0.75);
    c.multiStorey = true;
    DrawEtazBlock(c, e);
    EXPECT_TRUE(Has(S("Parciál.pl.etáže:")));
    EXPECT_TRUE(Has(QStringLiteral("1.50")));
    canvas.Clear();
    c.opt.mistoSkutPl_PlochaParcialni = false;
    DrawEtazBlock(c, e);
    EXPECT_TRUE(Has(S("Skut.plocha etáže:")));
    EXPECT_TRUE(Has(QStringLiteral("0.75")));
    // Looks for a text that is exactly "%", which is what a sign appended to an empty share would
    // leave.
    EXPECT_FALSE(Has(QStringLiteral("%")));  // no soil-improving share given

    // The soil-improving share ends the line at the table's right edge.
    canvas.Clear();
    // The spaces around the number must be trimmed before the sign is added, giving "25%".
    e->SetPropertyStringByName(QStringLiteral("MZDs"), QStringLiteral(" 25 "));
    DrawEtazBlock(c, e);
    const auto share = Find(QStringLiteral("25%"));
    ASSERT_EQ(share.size(), 1u);
    // The text is aligned to the right: its start plus its width must meet the column edge less
    // the cell inset.
    EXPECT_EQ(share.front()->at.x() + share.front()->width, c.X(HKTableColumns(c).right) - c.inset);
}

TEST_F(HKBlocks, RowsStartUnderTheStoreyLineWithoutAHeadInsideAPage)
{
    TEtaz* e = AddStorey(QStringLiteral("1"));
    AddSpecies(e, QStringLiteral("SM"), 100);
    c.firstBlockAfterHeader = false;
    c.blockY = 500;
    DrawEtazBlock(c, e);
    EXPECT_FALSE(Has(S("Dřevina")));
    EXPECT_EQ(RowOf(YOf(QStringLiteral("SM")), 500 + c.lineHeight), 0);
    // Also needed for YOf: a second "SM" on the canvas would make it return -1.
    canvas.Clear();
    c.firstBlockAfterHeader = true;
    // The first draw moved blockY down, so it is put back to compare both layouts from the same
    // top. The rows now start lower by the height of the table head.
    c.blockY = 500;
    DrawEtazBlock(c, e);
    EXPECT_TRUE(Has(S("Dřevina")));
    EXPECT_EQ(RowOf(YOf(QStringLiteral("SM")), 500 + c.lineHeight + HKTableHeadHeight(c)), 0);
}

}  // namespace
