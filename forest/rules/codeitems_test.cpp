// Code-list item and set classes: naming by prefix, the column tables as
// published properties, the container's sets, decision types from a table
// and the cadastral lookups.
#include "forest/rules/codeitems.h"

#include "core/model/messages.h"
#include "core/model/registry.h"
#include "forest/records/owners.h"
#include "forest/rules/mgmtsetrules.h"
#include "forest/rules/parkrules.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace dx::tables;

namespace {

// A table kept in memory (nothing written to a database).
std::unique_ptr<TQuery> MemoryTable(const std::vector<TFieldDef>& defs, const std::vector<QVariantList>& rows,
    const QString& index = QString())
{
    // The field definitions must be set before CreateTable, which makes the columns from them.
    // Each row lists its values in the order of the definitions and must not hold more values than
    // there are fields; a shorter row leaves the remaining fields as Append made them.
    auto q = std::make_unique<TQuery>();
    q->SetFieldDefs(defs);
    std::vector<TIndexDef> ix;
    // The index is made together with the table, so rows appended afterwards are already ordered
    // by it. Lookups by key need it; tests that only read row by row pass none.
    if (!index.isEmpty()) ix.push_back({QStringLiteral("ix"), index, 0, QString()});
    q->CreateTable(ix);
    for (const QVariantList& r : rows) {
        q->Append();
        for (int i = 0; i < r.size(); ++i) q->Fields(i).SetValue(r[i]);
        q->Post();
    }
    // Appending leaves the table on its last row. Callers that read the current row, such as the
    // CISORP lookup, count on starting at the first.
    q->First();
    return q;
}

TFieldDef Str(const char* name, int size = 20)
{
    return {QString::fromLatin1(name), TFieldType::ftString, size};
}
TFieldDef Int(const char* name) { return {QString::fromLatin1(name), TFieldType::ftInteger, 0}; }

// The name "KodPop 12" already carries the prefix and stays as it is, while "13" becomes "KodPop
// 13". The lookup completes its key the same way, so the bare "13" still finds the renamed
// element.
TEST(CodeItemSets, PrefixIsAddedOnceAndKeyLooksUpByName)
{
    TKodPopisMN set;
    auto* a = new TKodPopis();
    a->SetName(QStringLiteral("KodPop 12"));
    auto* b = new TKodPopis();
    b->SetName(QStringLiteral("13"));
    set.AddElement(a);
    set.AddElement(b);
    EXPECT_EQ(a->GetName(), QStringLiteral("KodPop 12"));
    EXPECT_EQ(b->GetName(), QStringLiteral("KodPop 13"));
    EXPECT_EQ(set.prvekDleJmena(QStringLiteral("13")), b);
}

TEST(CodeItemSets, ForeignClassIsRefused)
{
    // The interface object is declared before the scope that uses it, so it is destroyed after the
    // scope has ended.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    TOLHMN set;
    auto* wrong = new TVybText();
    set.AddElement(wrong);
    EXPECT_EQ(set.Count(), 0);
    // The refused element never joined the set, so the test still owns it and must free it.
    delete wrong;
}

TEST(CodeItemColumns, PublishedPropertiesReadAndWriteByName)
{
    TTypRozhodnuti t;
    t.SetPropertyStringByName(QStringLiteral("Typ_Dokum"), QStringLiteral("R"));
    t.SetPropertyStringByName(QStringLiteral("Kod"), QStringLiteral(" 1 2"));
    // JedinecnyTyp is not stored: it is put together from the two columns set above, "R" and " 1
    // 2" without its blanks.
    EXPECT_EQ(t.GetPropertyStringByName(QStringLiteral("JedinecnyTyp")), QStringLiteral("R12"));

    // Kod and Plocha are declared by the base class TKodPlocha and ZastPl by this class; all three
    // must be reachable by name on the derived object.
    TKodPlochaZAST z;
    z.SetPropertyStringByName(QStringLiteral("Kod"), QStringLiteral("A"));
    z.SetPropertyFloatByName(QStringLiteral("Plocha"), 2.5);
    z.SetPropertyFloatByName(QStringLiteral("ZastPl"), 0.25);
    EXPECT_EQ(z.GetPropertyStringByName(QStringLiteral("Kod")), QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(z.GetPropertyFloatByName(QStringLiteral("Plocha")), 2.5);
    EXPECT_DOUBLE_EQ(z.GetPropertyFloatByName(QStringLiteral("ZastPl")), 0.25);

    // Without an owning unit the unit code reads -1, never garbage.
    TCisSCHU s;
    EXPECT_EQ(s.GetPropertyLongIntByName(QStringLiteral("LHC_KOD")), -1);
    TOrgUr o;
    o.SetPropertyStringByName(QStringLiteral("Popis"), QStringLiteral("Polesí"));
    // The value written by property name and the inherited accessor Popis() must meet in the same
    // text cell.
    EXPECT_EQ(o.Popis(), QStringLiteral("Polesí"));
    EXPECT_EQ(o.GetPropertyLongIntByName(QStringLiteral("LHC_KOD")), -1);
}

TEST(CodeItemScripts, ItemCreatedByClassNameAnswersPropertiesByName)
{
    // Registration has to come first, because FindKavraClass throws for a name that is not
    // registered.
    RegisterCodeItemClasses();
    for (const char* cls : {"TOLH", "TCisHs", "Tmajetky", "TTalvoRSHMN", "TPoznNmdDto", "TProbirkaPhs"})
        EXPECT_NO_THROW(FindKavraClass(QString::fromLatin1(cls))) << cls;
    // The container and the simple lists are not for scripts.
    EXPECT_ANY_THROW(FindKavraClass(QStringLiteral("TCiselKavra")));
    EXPECT_ANY_THROW(FindKavraClass(QStringLiteral("TKodPopis")));

    std::unique_ptr<TElement> e(CreateRegisteredElement(QStringLiteral("TOLH")));
    ASSERT_NE(dynamic_cast<TOLH*>(e.get()), nullptr);
    e->SetPropertyStringByName(QStringLiteral("JMENO"), QStringLiteral("Ing. Dvořák"));
    EXPECT_EQ(e->GetPropertyStringByName(QStringLiteral("JMENO")), QStringLiteral("Ing. Dvořák"));

    std::unique_ptr<TElement> hs(CreateRegisteredElement(QStringLiteral("TCisHs")));
    // Numeric columns also accept their value as text. POC_OBNOVY is not set here but computed
    // from these two: 100 and 30 give 81.
    hs->SetPropertyStringByName(QStringLiteral("OBMYTI"), QStringLiteral("100"));
    hs->SetPropertyStringByName(QStringLiteral("OBN_DOBA"), QStringLiteral("30"));
    EXPECT_EQ(hs->GetPropertyStringByName(QStringLiteral("POC_OBNOVY")), QStringLiteral("81"));
}

TEST(CiselKavra, SetsAreChildrenInOrderAndComeBackWhenFreed)
{
    TCiselKavra k;
    // A new container already holds all its sets, before any accessor is called. Their order is
    // fixed: HospSoubPhsMN is child 0 and cisHsMN the seventh, child 6.
    EXPECT_EQ(k.Count(), 16);
    EXPECT_EQ(k.Get(0), k.HospSoubPhsMN());
    EXPECT_EQ(k.Get(6), k.cisHsMN());
    EXPECT_EQ(k.OrgUr2MN()->GetName(), QStringLiteral("OrgUr2MN"));
    EXPECT_EQ(k.CisSCHUMN()->GetName(), QStringLiteral("CisSCHUMN"));
    // This set's name begins with a small letter, unlike its accessor; code that looks it up by
    // name has to use this spelling.
    EXPECT_EQ(k.KatastryMN()->GetName(), QStringLiteral("katastryMN"));
    EXPECT_EQ(k.LOraQVT, nullptr);

    // A set freed by someone else is not handed out dangling.
    k.FreeElement(k.OLHMN());
    TOLHMN* fresh = k.OLHMN();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->Count(), 0);
    // Only membership is checked, so the place of the new set among the children is left open.
    EXPECT_GE(k.IndexOf(fresh), 0);
}

TEST(CiselKavra, ReplacedSetStaysChild)
{
    TCiselKavra k;
    TOLHMN* old = k.OLHMN();
    auto* other = new TOLHMN();
    // The container takes the new set as its child, so the test does not free it. The accessor
    // switches to the new set, yet pointers to the old one stay usable because it is not removed.
    k.SetOLHMN(other);
    EXPECT_EQ(k.OLHMN(), other);
    EXPECT_GE(k.IndexOf(old), 0);
    EXPECT_GE(k.IndexOf(other), 0);
}

TEST(CiselKavra, ZeroSchuRowIsAddedOnce)
{
    TCiselKavra k;
    k.ZajistiNulovouSCHU();
    // The second call finds the element of code 0 made by the first and adds nothing.
    k.ZajistiNulovouSCHU();
    ASSERT_EQ(k.CisSCHUMN()->Count(), 1);
    auto* s = dynamic_cast<TCisSCHU*>(k.CisSCHUMN()->Get(0));
    EXPECT_EQ(s->GetName(), QStringLiteral("SCHU 0 - Není SCHU"));
    EXPECT_EQ(s->GetPropertyStringByName(QStringLiteral("SCHU_SML")), QStringLiteral("Není"));
}

TEST(CiselKavra, JoinedContainerSharesElements)
{
    TCiselKavra a, b;
    auto* hs = new TCisHs();
    hs->SetName(QStringLiteral("41"));
    // The element is added before the join, since the join takes over the elements present at that
    // moment.
    b.cisHsMN()->AddElement(hs);
    a.SpojSCiselKavrou(&b);
    EXPECT_EQ(a.cisHsMN()->Count(), 1);
    EXPECT_EQ(b.cisHsMN()->Count(), 1);
    // The same pointer in both sets shows that the element is shared, so a change made through one
    // container is seen in the other.
    EXPECT_EQ(a.cisHsMN()->Get(0), hs);
}

TEST(CiselKavra, DecisionTypesFirstRowOfKeyWinsAndMissingPopisIsEmpty)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    TCiselKavra k;
    // The table has no Popis column at all, and its first two rows share the key R-1. Three rows
    // therefore give two elements, R-1 and S-2, the first with an empty description.
    auto t = MemoryTable({Str("Typ_Dokum"), Str("Kod")},
        {{QStringLiteral("R"), QStringLiteral("1")}, {QStringLiteral("R"), QStringLiteral("1")},
            {QStringLiteral("S"), QStringLiteral("2")}});
    k.zTabulkyTypRozhodnutiMN(*t, QStringLiteral("TypRozh.DB"));
    EXPECT_EQ(k.TypRozhodnutiMN()->Count(), 2);
    auto* first = dynamic_cast<TTypRozhodnuti*>(k.TypRozhodnutiMN()->Get(0));
    EXPECT_EQ(first->GetName(), QStringLiteral("TypRozh R-1"));
    EXPECT_TRUE(first->GetPropertyStringByName(QStringLiteral("Popis")).isEmpty());
    // A missing Popis column does not count as a failure, so no message may appear.
    EXPECT_TRUE(ui.interactions(dx::ui::Interaction::Kind::Message).empty());
}

TEST(CiselKavra, MeasureOfUnknownSetIsNamed)
{
    TCiselKavra k;
    EXPECT_EQ(k.zasahDlePHS(QStringLiteral("99"), 50), QStringLiteral("neni soubor"));
    auto* hs = new TCisHs();
    hs->SetPropertyStringByName(QStringLiteral("CISLO_HS"), QStringLiteral("41"));
    hs->SetPropertyLongIntByName(QStringLiteral("OBMYTI"), 100);
    hs->SetPropertyLongIntByName(QStringLiteral("OBN_DOBA"), 20);
    k.cisHsMN()->AddElement(hs);
    // The set is found by its CISLO_HS, as the element was given no name here, and the blanks
    // around 41 are trimmed. With OBMYTI 100 and OBN_DOBA 20, age 95 gives "t67".
    EXPECT_EQ(k.zasahDlePHS(QStringLiteral(" 41 "), 95), QStringLiteral("t67"));
}

TEST(CodeItemTables, OrgUnitsAndManagersFromTables)
{
    TOrgUrMN org;
    auto t = MemoryTable({Str("KOD"), Str("POPIS")}, {{QStringLiteral("1"), QStringLiteral("Polesí Sever")}});
    FillOrgUrFromTable(*t, &org);
    ASSERT_EQ(org.Count(), 1);
    EXPECT_EQ(org.Get(0)->GetName(), QStringLiteral("OrgUr 1 - Polesí Sever"));

    TOLHMN olh;
    // This table carries the licence in OLH_LIC instead of CIS_LIC; either column ends up in the
    // property CIS_LIC, and POPIS ends up in JMENO.
    auto o = MemoryTable({Str("KOD"), Str("POPIS"), Str("OLH_LIC")},
        {{QStringLiteral("7"), QStringLiteral("Novák"), QStringLiteral("L-12")}});
    FillOLHFromTable(*o, &olh);
    ASSERT_EQ(olh.Count(), 1);
    EXPECT_EQ(olh.Get(0)->GetPropertyStringByName(QStringLiteral("CIS_LIC")), QStringLiteral("L-12"));
    EXPECT_EQ(olh.Get(0)->GetPropertyStringByName(QStringLiteral("JMENO")), QStringLiteral("Novák"));
    // A filled set is not filled again.
    FillOLHFromTable(*o, &olh);
    EXPECT_EQ(olh.Count(), 1);
}

TEST(CadastralLookups, NearestRowAndExactness)
{
    // The lookup moves by the table's current index, so the table must be indexed on KATUZ.
    auto ku
        = MemoryTable({Int("KATUZ"), Int("IDENTCIS")}, {{600001, 11}, {600010, 12}}, QStringLiteral("KATUZ"));
    auto orp = MemoryTable({Int("CISORP")}, {{3101}});
    bool found = true;
    qint32 orpCode = 0, ident = 0;
    LookupKatastrKU(600010, *ku, orp.get(), found, orpCode, ident);
    EXPECT_TRUE(found);
    EXPECT_EQ(ident, 12);
    // 200000 plus the CISORP 3101 of the current row gives 203101.
    EXPECT_EQ(orpCode, 203101);
    // Below every key: not found, the first row's identification number.
    LookupKatastrKU(5, *ku, nullptr, found, orpCode, ident);
    EXPECT_FALSE(found);
    EXPECT_EQ(ident, 11);
    EXPECT_EQ(orpCode, 0);

    auto empty = MemoryTable({Int("KATUZ"), Int("IDENTCIS")}, {}, QStringLiteral("KATUZ"));
    LookupKatastrKU(1, *empty, nullptr, found, orpCode, ident);
    EXPECT_FALSE(found);

    auto conv = MemoryTable({Int("N_KATUZ"), Int("KATUZ")}, {{700001, 600001}}, QStringLiteral("N_KATUZ"));
    EXPECT_EQ(ConvertNewKUToOld(700001, *conv), 600001);
    // 700002 lies beyond the only key; the conversion answers -1 instead of taking the nearest
    // row.
    EXPECT_EQ(ConvertNewKUToOld(700002, *conv), -1);
}

TEST(CiselKavra, CadastralNamesFromTableOrProtocolLineWithout)
{
    TCiselKavra k;
    for (const char* kod : {"600001", "600002"}) {
        auto* item = new TKodPopis();
        item->SetKod(QString::fromLatin1(kod));
        item->SetPopis(QStringLiteral("stará"));
        item->SetName(QString::fromLatin1(kod));
        k.KatastryMN()->AddElement(item);
    }
    auto* first = dynamic_cast<TKodPopis*>(k.KatastryMN()->Get(0));
    auto* second = dynamic_cast<TKodPopis*>(k.KatastryMN()->Get(1));

    // No code list: nothing changes, nothing crashes, the protocol says why.
    QStringList protocol;
    // The hook takes over each message: it marks it handled and frees it, so the text must be
    // copied out before the delete. It holds a reference to the local list and must be removed
    // before that list goes out of scope.
    SetApplicationMessageHook([&protocol](TWinMsg& w, bool& handled) {
        auto* t = dynamic_cast<TKavraTextMessage*>(w.lParam);
        if (t && t->Message == tm_AddToProtocol) protocol << t->Text;
        handled = true;
        delete w.lParam;
    });
    k.LookUpKatastrNames(nullptr);
    // The protocol line arrives as an application message, so pending events are processed before
    // the hook is removed and the lines are counted.
    QCoreApplication::processEvents();
    SetApplicationMessageHook(nullptr);
    EXPECT_EQ(protocol.size(), 1);
    EXPECT_EQ(first->Popis(), QStringLiteral("stará"));

    // 600002 is left out on purpose while its neighbour 600003 is present: the second item must
    // get the text for a missing code, not the description of the nearest row.
    auto t = MemoryTable({Str("KOD"), Str("POPIS")},
        {{QStringLiteral("600001"), QStringLiteral("Ločenice")},
            {QStringLiteral("600003"), QStringLiteral("Nesměň")}},
        QStringLiteral("KOD"));
    k.LookUpKatastrNames(t.get());
    EXPECT_EQ(first->Popis(), QStringLiteral("Ločenice"));
    EXPECT_EQ(second->Popis(), QStringLiteral("Není v seznamu."));
}

TEST(PoznNmdDto, ThreeListsInOrder)
{
    TPoznNmdDto p;
    p.VybDTO_MN();  // asking for one list makes all three, in their order
    ASSERT_EQ(p.Count(), 3);
    // Asking again returns the lists already made, the remarks first and the DTO texts last,
    // although the DTO list was requested first.
    EXPECT_EQ(p.Get(0), p.VybPozn_MN());
    EXPECT_EQ(p.Get(2), p.VybDTO_MN());
}

}  // namespace
