// Query columns: the export switch and type-kind texts, the catalogue of a
// new query, and a query file written and read back.
#include "forest/flat/querycolumns.h"

#include "forest/flat/flataccessor.h"
#include "forest/flat/queryresult.h"
#include "forest/flat/registration.h"
#include "platform/paths/paths.h"
#include "platform/ui/headlessui.h"
#include "script/line/registration.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Pins down the text rules of a query column, the rows of a new query and what survives a trip
// through a query file. The fixture puts a headless user interface in place and registers the
// script-line and flat-forest classes before a test body runs, so property access by name and file
// reading happen with the classes known. The tests build their own columns and queries; the file
// test also redirects the writable root, which lives outside the fixture.
class QueryColumns : public ::testing::Test {
protected:
    dx::ui::HeadlessUi ui;
    // Must stay below ui: members are built in declaration order and destroyed in reverse, so the
    // object it refers to outlives it.
    dx::ui::ScopedUi scoped {ui};
    void SetUp() override
    {
        RegisterScriptLineClasses();
        RegisterForestFlatClasses();
    }
};

TEST_F(QueryColumns, ExportSwitchKeepsAnoOrNe)
{
    // Only the first letter after trimming and upper-casing decides: "  a" becomes "A" and is
    // stored as "ANO", while "yes" starts with "Y" and gives "NE".
    const struct {
        const char* written;
        const char* stored;
    } cases[] = {
        {"ANO", "ANO"},
        {"ano", "ANO"},
        {"  a", "ANO"},
        {"Ahoj", "ANO"},
        {"", "NE"},
        {"   ", "NE"},
        {"NE", "NE"},
        {"x", "NE"},
        {"yes", "NE"},
    };
    // One column serves all rows, so a row also shows that the former value is replaced: the empty
    // text comes right after "Ahoj" had left "ANO".
    TKolonkaDotazu k;
    for (const auto& c : cases) {
        k.SetExportovat(QString::fromLatin1(c.written));
        EXPECT_EQ(k.Exportovat(), QLatin1String(c.stored)) << c.written;
        // The same through the published property, as a script or a file sets it.
        k.SetPropertyStringByName(QStringLiteral("Exportovat"), QString::fromLatin1(c.written));
        EXPECT_EQ(k.GetPropertyStringByName(QStringLiteral("Exportovat")), QLatin1String(c.stored))
            << c.written;
    }
}

TEST_F(QueryColumns, TypeKindNames)
{
    // Two kinds share "String", so the mapping cannot be fully reversed; the steps below the loop
    // show which kind the name gives back.
    const struct {
        TTypeKind kind;
        const char* name;
    } cases[] = {
        {tkUnknown, "Unknown"},
        {tkInteger, "Integer"},
        {tkEnumeration, "Enumeration"},
        {tkFloat, "Float"},
        {tkString, "String"},
        {tkUString, "String"},
        {tkInt64, "Int64"},
        {tkDynArray, "DynArray"},
        {tkPointer, "DivnyTyp"},
    };
    for (const auto& c : cases) EXPECT_EQ(TypeKindNazev(c.kind), QLatin1String(c.name)) << int(c.kind);

    TKolonkaDotazu k;
    k.SetTypeKind(tkUString);
    k.SetTypeKind_nazev(QStringLiteral("Float"));
    EXPECT_EQ(k.TypeKind(), tkFloat);
    // "String" is the short-string kind; an unknown name changes nothing.
    k.SetTypeKind_nazev(QStringLiteral("String"));
    EXPECT_EQ(k.TypeKind(), tkString);
    // "DivnyTyp" is written for a kind without a name but is not accepted as one, so tkString from
    // the step before has to remain.
    k.SetTypeKind_nazev(QStringLiteral("DivnyTyp"));
    EXPECT_EQ(k.TypeKind(), tkString);
    k.SetTypeKind_nazev(QStringLiteral("integer"));  // names match exactly
    EXPECT_EQ(k.TypeKind(), tkString);
}

TEST_F(QueryColumns, NewQueryIsTheCatalogue)
{
    TKolonkaDotazuMN q;
    // A row that must vanish: had NovyDotaz appended without clearing, the count would be 340, "X"
    // would lead the exported list and one condition would be found.
    q.pridej(
        QStringLiteral("X"), QStringLiteral("Etaz"), QStringLiteral(">1"), tkInteger, 3, QStringLiteral("A"));
    q.NovyDotaz();
    ASSERT_EQ(q.Count(), kQueryCatalogueSize);
    QStringList exported;
    int withCondition = 0;
    int resolved = 0;
    for (int i = 0; i < q.Count(); ++i) {
        TKolonkaDotazu* k = q.Kolonka(i);
        ASSERT_NE(k, nullptr);
        EXPECT_TRUE(k->GetName().startsWith(QLatin1String("KOL_DOT "))) << k->GetName().toStdString();
        if (k->Exportuje()) exported << k->Kolonka();
        if (!k->Podminka().isEmpty()) ++withCondition;
        if (k->TypeKind() != tkUnknown) ++resolved;
        // Checked in both directions: a kind is known exactly when the accessor has a property of
        // that name.
        EXPECT_EQ(k->TypeKind() != tkUnknown, TLHCPrezCele::StaticClass().Prop(k->Kolonka()) != nullptr);
    }
    // Compares order as well as content, since the names were gathered in catalogue order.
    EXPECT_EQ(exported, QStringList({"ODD", "DIL", "POR", "PSK"}));
    EXPECT_EQ(withCondition, 0);
    // The first and last rows and a column standing at two levels.
    EXPECT_EQ(q.Kolonka(0)->Objekt(), QStringLiteral("Oddeleni"));
    EXPECT_EQ(q.Kolonka(kQueryCatalogueSize - 1)->Kolonka(), QStringLiteral("LHO_DO"));
    EXPECT_NE(q.Najdi(QStringLiteral("KAT_SPEC"), QStringLiteral("Porost")), nullptr);
    // The lower-case level name also exercises the case-blind comparison.
    EXPECT_NE(q.Najdi(QStringLiteral("KAT_SPEC"), QStringLiteral("kategorie")), nullptr);
    // The accessor's columns resolve as the accessor gains them; the count
    // is printed for the record and the key columns must resolve.
    std::cout << "catalogue columns with an accessor property: " << resolved << " of " << kQueryCatalogueSize
              << std::endl;
    EXPECT_EQ(q.Najdi(QStringLiteral("ODD"))->TypeKind(), tkInteger);
    EXPECT_EQ(q.Najdi(QStringLiteral("DIL"))->TypeKind(), tkUString);
    EXPECT_EQ(q.Najdi(QStringLiteral("POR"))->TypeKind(), tkUString);
    // DIL and POR as wide as the record's key.
    EXPECT_GE(q.Najdi(QStringLiteral("DIL"))->DelkaFtString(), 2);
    EXPECT_GE(q.Najdi(QStringLiteral("POR"))->DelkaFtString(), 2);
    EXPECT_EQ(q.Najdi(QStringLiteral("PSK_TEXT"))->DelkaFtString(), 250);
}

TEST_F(QueryColumns, QueryFileRoundTrip)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Has to precede SouborDotazu, which builds its path from the writable root.
    dx::paths::setWritableRoot(dir.path());
    TKolonkaDotazuMN q;
    q.NovyDotaz();
    // These three edits depart from the catalogue, so a reader that merely rebuilt a new query
    // would fail the comparison. They also leave four exported columns: PSK goes, LHC_NAZ comes.
    q.Najdi(QStringLiteral("ODD"))->SetPodminka(QStringLiteral("=12"));
    q.Najdi(QStringLiteral("PSK"))->SetExportovat(QStringLiteral("NE"));
    q.Najdi(QStringLiteral("LHC_NAZ"))->SetExportovat(QStringLiteral("ANO"));
    const QString path = SouborDotazu(QStringLiteral("Starsi porosty"));
    EXPECT_TRUE(path.startsWith(dir.path() + QStringLiteral("/dotazy/")));
    q.Uloz(path);
    // Saving also records the path in the query itself; nothing had set it before.
    EXPECT_EQ(q.OdkudPochazi(), path);

    std::unique_ptr<TKolonkaDotazuMN> r = NactiDotaz(path);
    ASSERT_TRUE(r);
    // q was never given a name, so this one can only come from the file name.
    EXPECT_EQ(r->Nazev(), QStringLiteral("Starsi porosty"));
    EXPECT_EQ(r->OdkudPochazi(), path);
    ASSERT_EQ(r->Count(), kQueryCatalogueSize);
    for (int i = 0; i < q.Count(); ++i) {
        TKolonkaDotazu* a = q.Kolonka(i);
        TKolonkaDotazu* b = r->Kolonka(i);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->Kolonka(), b->Kolonka());
        EXPECT_EQ(a->Objekt(), b->Objekt());
        EXPECT_EQ(a->Podminka(), b->Podminka());
        EXPECT_EQ(a->Exportovat(), b->Exportovat());
        EXPECT_EQ(a->DelkaFtString(), b->DelkaFtString());
        // Names are compared instead of kinds because tkUString is stored as "String" and read
        // back as tkString.
        EXPECT_EQ(a->TypeKind_nazev(), b->TypeKind_nazev());
    }
    // A text column comes back as the short-string kind and still gives a
    // text field of its width.
    TKolonkaDotazu* naz = r->Najdi(QStringLiteral("LHC_NAZ"));
    if (naz->TypeKind() != tkUnknown) {
        EXPECT_EQ(naz->TypeKind(), tkString);
    }
    EXPECT_EQ(r->Najdi(QStringLiteral("DIL"))->TypeKind(), tkString);
    const std::vector<TQueryResultField> layout = QueryResultLayout(*r);
    // ODD, DIL, POR and LHC_NAZ in query order; the checks below index up to 3, hence the
    // assertion.
    ASSERT_EQ(layout.size(), 4u);
    EXPECT_EQ(layout[0].type, dx::tables::TFieldType::ftInteger);
    EXPECT_EQ(layout[1].type, dx::tables::TFieldType::ftString);
    EXPECT_EQ(layout[3].name, QStringLiteral("LHC_NAZ"));
    EXPECT_EQ(layout[3].type, dx::tables::TFieldType::ftString);
    EXPECT_EQ(layout[3].size, 30);

    // A file that holds no query is refused with a message of its own.
    QFile junk(dir.filePath(QStringLiteral("junk.kvr")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a model file");
    // Closing flushes the buffered text, so the reader meets real content and refuses it for that,
    // unlike the missing file below.
    junk.close();
    EXPECT_THROW(NactiDotaz(junk.fileName()), Exception);
    EXPECT_THROW(NactiDotaz(dir.filePath(QStringLiteral("missing.kvr"))), Exception);
    dx::paths::setWritableRoot(QString());
}

}  // namespace
