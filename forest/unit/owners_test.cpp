// The owners of a unit over copies of the sample unit on both storages: the
// owner list, the owner extract, the cadastres by owners and the owners'
// details from "TBSepMaj.DB". Each reads every compartment through the
// unit's source and leaves the unit's walk where it was.
#include "forest/unit/unitfixture_test.h"

#include "forest/query/forestrecursors.h"
#include "forest/records/owners.h"
#include "forest/rules/codeitems.h"
#include "forest/unit/unitsource.h"
#include "platform/ini/inifile.h"
#include "platform/tables/tables.h"

#include <QRegularExpression>

#include <array>
#include <set>

namespace {

// Literals are decoded as UTF-8 because several expected messages carry Czech letters, such as
// "Vytvářím"; a Latin-1 conversion would garble them and the comparisons would fail.
QString S(const char* t) { return QString::fromUtf8(t); }

// Flattens the owner list into keys like "5-4:12-A-3": owner kind, owner code, then compartment,
// DIL and POR. Expected() builds the same shape in SQL, so the two sets compare directly. A set
// ignores order, so the sorting of the list is checked separately.
std::set<QString> ListedStands(TmajetkyMN* owners)
{
    std::set<QString> out;
    for (int i = 0; i < owners->Count(); ++i) {
        auto* m = static_cast<Tmajetky*>(owners->Get(i));
        for (int k = 0; k < m->MajPoPorostechMN()->Count(); ++k) {
            auto* s = static_cast<TMajPoPorostech*>(m->MajPoPorostechMN()->Get(k));
            out.insert(m->Text(Tmajetky::kMAJ_DRUH_C) + S("-") + m->Text(Tmajetky::kMAJ_KOD_C) + S(":")
                + QString::number(s->m_c.FODD) + S("-") + s->DIL() + S("-") + s->POR());
        }
    }
    return out;
}

// The storages: 0 SQLite, 1 the 1998 Paradox set, 2 the older Paradox set.
class UnitOwners : public SampleUnitTest, public ::testing::WithParamInterface<int> {
protected:
    bool Paradox() const { return GetParam() != 0; }
    // The first call makes the copy and later calls return the same path. A test can therefore put
    // a table into the folder with WriteTBSepMaj(Folder(), ...) and OpenWalked() then opens that
    // very folder.
    QString Folder()
    {
        if (m_folder.isEmpty())
            m_folder = GetParam() == 2 ? CopyP97(S("P")) : GetParam() == 1 ? CopyP98(S("P")) : LiteData();
        return m_folder;
    }
    // The unit, walked on to its third compartment.
    std::unique_ptr<TLesniCelek> OpenWalked()
    {
        auto u = Open(Folder());
        // The source's own order (read without moving it) is a walk's order.
        for (const QString& n : u->Source()->CompartmentNumbers()) order.append(n.trimmed().toInt());
        // Opening leaves the unit on its first compartment, so two steps bring it to the third,
        // order.at(2). Stopping in the middle gives the tests a position that a careless read of
        // all compartments would disturb.
        u->nactiOddeleni();
        u->nactiOddeleni();
        return u;
    }
    // What the stored plan holds (the Paradox copy holds the same).
    void Expected()
    {
        // The concatenation has to stay in step with ListedStands(), separators included. The
        // inner joins would drop a stand without a parent row; the first test rules that out by
        // comparing the size of the set with a bare count of porost.
        for (const QString& line : Sqlite3(LitePlan(),
                 S("select p.MAJ_DRUH||'-'||p.MAJ_KOD||':'||o.ODD||'-'||d.DIL||'-'||p.POR from porost p "
                   "join dilec d on p.VAZBA = d.ID join Oddeleni o on d.VAZBA = o.ID")))
            stands.insert(line);
    }
    // The stands of one owner as the owner list holds them.
    std::unique_ptr<Tmajetky> StoredOwner(int druh, const char* kod)
    {
        // Built by hand from the database, so the extract test needs no earlier run of
        // NactiSeznamMajitelu(). Only the kind, the code and the stand references are filled;
        // names and sums stay at their defaults.
        auto owner = std::make_unique<Tmajetky>();
        owner->SetText(Tmajetky::kMAJ_DRUH_C, QString::number(druh));
        owner->SetText(Tmajetky::kMAJ_KOD_C, S(kod));
        for (const QString& line : Sqlite3(LitePlan(),
                 S("select o.ODD||'|'||d.DIL||'|'||p.POR from porost p join dilec d on p.VAZBA = d.ID "
                   "join Oddeleni o on d.VAZBA = o.ID where p.MAJ_DRUH = %1 and p.MAJ_KOD = '%2'")
                     .arg(druh)
                     .arg(S(kod)))) {
            // A row such as "12|A|3" splits into three parts. at() requires its part to exist,
            // while value(2) gives an empty string if the last one is missing.
            const QStringList f = line.split(QLatin1Char('|'));
            auto* e = new TMajPoPorostech();
            e->Set(f.at(0).toInt(), f.at(1), f.value(2));
            e->m_c.FMAJ_DRUH = druh;
            e->m_texts.Set(TMajPoPorostech::kMAJ_KOD, S(kod));
            owner->MajPoPorostechMN()->AddElement(e);
        }
        return owner;
    }
    // The walk of the unit goes on with the fourth compartment.
    void WalkGoesOn(TLesniCelek& u, TOddeleni* held)
    {
        // The held pointer was taken before the tested call, so equality shows that the current
        // compartment object itself was kept, not merely one with the same number.
        EXPECT_EQ(u.LHC()->Oddeleni(), held);
        // order.at(3) below needs at least four compartments in the sample.
        ASSERT_GE(order.size(), 4);
        EXPECT_EQ(held->ODD(), order.at(2));
        // Only a further step reveals whether the source kept its place: had the tested call moved
        // it, the next compartment would not be order.at(3).
        u.nactiOddeleni();
        EXPECT_EQ(u.LHC()->Oddeleni()->ODD(), order.at(3));
    }
    // A separated-owners table in the folder.
    void WriteTBSepMaj(const QString& folder, const std::vector<QVariantList>& rows)
    {
        dx::tables::TTable t;
        t.SetDatabaseName(folder);
        t.SetTableName(S("TBSepMaj.DB"));
        t.SetFieldDefs({{S("MAJ_DRUH"), dx::tables::TFieldType::ftInteger, 0},
            {S("MAJ_KOD"), dx::tables::TFieldType::ftString, 15},
            {S("MAJ_NAZ"), dx::tables::TFieldType::ftString, 40},
            {S("ICO"), dx::tables::TFieldType::ftString, 12},
            {S("PSC"), dx::tables::TFieldType::ftInteger, 0}});
        t.CreateTable();
        t.Open();
        for (const QVariantList& r : rows) {
            t.Append();
            // Values go in by position, so each row must follow the field order above. ICO is a
            // text field, which keeps the leading zeros of "00123".
            for (int i = 0; i < r.size(); ++i) t.Fields(i).SetValue(r[i]);
            t.Post();
        }
        t.Close();
    }

    QString m_folder;
    // Compartment numbers in walk order, filled by OpenWalked(). Index 2 is the compartment held
    // during a test and index 3 the one WalkGoesOn() expects next.
    QList<qint32> order;
    std::set<QString> stands;
};

// Gathers the list in the middle of a walk and checks it against the database. The details table
// holds one row for an owner of the plan, 2/1, and one for 9/999, who has no stands: the first
// must reach its owner, the second must not create one.
TEST_P(UnitOwners, OwnerListGatheredFromEveryCompartment)
{
    Expected();
    // Details of separated owners: read for the Paradox kinds only.
    WriteTBSepMaj(
        Folder(), {{2, S("1"), S("Obec Lhota"), S("00123"), 38401}, {9, S("999"), S("Nikdo"), S("1"), 1}});
    auto u = OpenWalked();
    // The table was written for all three storages, yet its path is set only for the Paradox ones,
    // so the choice depends on the storage and not on whether the file exists.
    EXPECT_EQ(u->AdresarTabulky_TBSepMaj().isEmpty(), !Paradox());
    TOddeleni* held = u->LHC()->Oddeleni();
    u->NactiSeznamMajitelu();
    TmajetkyMN* owners = u->CiselKavra()->majetkyMN();

    // An owner is the pair of kind and code. The dash keeps pairs apart: without it kind 1 with
    // code 23 and kind 12 with code 3 would both read "123" and count as one.
    const int distinct = Sqlite3(LitePlan(), S("select count(distinct MAJ_DRUH||'-'||MAJ_KOD) from porost"))
                             .value(0)
                             .toInt();
    ASSERT_GT(distinct, 1);
    EXPECT_EQ(owners->Count(), distinct);
    EXPECT_EQ(ListedStands(owners), stands);
    // Guards the expectation itself: two stands with the same key, or one lost in the joins, would
    // make the set smaller than the table.
    EXPECT_EQ(int(stands.size()), Sqlite3(LitePlan(), S("select count(*) from porost")).value(0).toInt());
    EXPECT_EQ(owners->TridenoPodle, S("MAJ_KOD"));
    // Codes are compared as numbers, so 9 comes before 10, where text order would reverse them.
    // Equal neighbours are allowed because one code can occur under several kinds.
    for (int i = 1; i < owners->Count(); ++i)
        EXPECT_LE(static_cast<Tmajetky*>(owners->Get(i - 1))->Text(Tmajetky::kMAJ_KOD_C).toInt(),
            static_cast<Tmajetky*>(owners->Get(i))->Text(Tmajetky::kMAJ_KOD_C).toInt());
    double area = 0;
    for (int i = 0; i < owners->Count(); ++i) area += static_cast<Tmajetky*>(owners->Get(i))->m_c.FLesniPoz_C;
    EXPECT_GT(area, 0);
    const auto progress = m_ui.interactions(dx::ui::Interaction::Kind::ProgressStart);
    // back() on an empty container is undefined, so the test has to stop here if no progress was
    // started.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().caption, S("Vytvářím seznam majitelů a jejich porostů"));

    Tmajetky* m = owners->NajdiMAJ_DRUH_MAJ_KOD(S("2"), S("1"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(owners->NajdiMAJ_DRUH_MAJ_KOD(S("9"), S("999")), nullptr);  // a row of nobody in the list
    // Both Paradox sets read the details of separated owners from their
    // data folder.
    if (Paradox()) {
        EXPECT_EQ(m->Text(Tmajetky::kMAJ_NAZ_C), S("Obec Lhota"));
        EXPECT_EQ(m->Text(Tmajetky::kICO_C), S("00123"));
        EXPECT_EQ(m->m_c.FPSC_C, 38401);
        EXPECT_EQ(m->Text(Tmajetky::kLV_C), QString());  // not in the table: untouched
    } else {
        EXPECT_NE(m->Text(Tmajetky::kMAJ_NAZ_C), S("Obec Lhota"));
        EXPECT_EQ(m->m_c.FPSC_C, 0);
        // Once more: the same owners, stands and sums.
        u->NactiSeznamMajitelu();
        // The list is fetched again, so the checks do not depend on the second run keeping the
        // same list object.
        owners = u->CiselKavra()->majetkyMN();
        EXPECT_EQ(owners->Count(), distinct);
        EXPECT_EQ(ListedStands(owners), stands);
        // A second run that added to the old sums instead of starting from zero would give twice
        // the area.
        double again = 0;
        for (int i = 0; i < owners->Count(); ++i)
            again += static_cast<Tmajetky*>(owners->Get(i))->m_c.FLesniPoz_C;
        EXPECT_DOUBLE_EQ(again, area);
    }
    WalkGoesOn(*u, held);
}

// Cuts the unit down to the owner of kind 5 and code 4, then compares the extract with the stand
// references read straight from the database.
TEST_P(UnitOwners, OwnerExtractCutDownToOneOwner)
{
    Expected();
    auto u = OpenWalked();
    TOddeleni* held = u->LHC()->Oddeleni();
    std::unique_ptr<Tmajetky> stored = StoredOwner(5, "4");
    Tmajetky* owner = stored.get();
    // Several stands may lie in one compartment, so the numbers are collected in a set: stands in
    // 12, 12 and 15 make two compartments.
    std::set<qint32> compartments;
    for (int k = 0; k < owner->MajPoPorostechMN()->Count(); ++k)
        compartments.insert(static_cast<TMajPoPorostech*>(owner->MajPoPorostechMN()->Get(k))->m_c.FODD);
    // With a single compartment the test could not show that the extract is gathered across the
    // unit.
    ASSERT_GT(int(compartments.size()), 1);

    QStringList memo;
    u->NactiJednohoMajiteleOr(owner, true, &memo);
    TMajitel* extract = u->LHC()->Majitel();
    ASSERT_NE(extract, nullptr);
    EXPECT_TRUE(extract->GetName().endsWith(S(" 5*4")));  // keyed in the owner set
    EXPECT_EQ(extract->m_c.FMAJ_DRUH, 5);
    EXPECT_EQ(extract->GetPropertyStringByName(S("MAJ_KOD")), S("4"));
    // Each compartment of the owner once, holding nothing of other owners.
    TOddeleniMN* held_ = extract->OddeleniMN();
    EXPECT_EQ(held_->Count(), int(compartments.size()));
    int standsSeen = 0;
    for (int i = 0; i < held_->Count(); ++i) {
        auto* c = static_cast<TOddeleni*>(held_->Get(i));
        EXPECT_EQ(compartments.count(c->ODD()), 1u);
        for (int d = 0; d < c->DilecMN()->Count(); ++d)
            for (int p = 0; p < c->DilecMN()->At(d)->PorostMN()->Count(); ++p) {
                TPorost* stand = c->DilecMN()->At(d)->PorostMN()->At(p);
                ++standsSeen;
                EXPECT_EQ(stand->GetPropertyStringByName(S("MAJ_KOD")), S("4"));
                // Every stand group left in the extract must have this flag switched on.
                for (int g = 0; g < stand->PorostniSkupinaMN()->Count(); ++g)
                    EXPECT_TRUE(stand->PorostniSkupinaMN()->At(g)->GetPropertyBooleanByName(
                        S("PouzivatPlochuJakoVymeru")));
            }
    }
    // The loop shows that no stand with another owner code was left in; the equal total shows that
    // none of the owner's stands was cut away.
    EXPECT_EQ(standsSeen, owner->MajPoPorostechMN()->Count());
    // The memo gets one "nact " line for each compartment and one "hleda " line for each stand.
    // Three stands in two compartments give two and three lines, so a compartment is loaded once
    // however many of its stands are wanted.
    EXPECT_EQ(memo.filter(QRegularExpression(S("^nact "))).size(), int(compartments.size()));
    EXPECT_EQ(memo.filter(QRegularExpression(S("^hleda "))).size(), owner->MajPoPorostechMN()->Count());

    // An owner kind without digits reads 0; a missing owner is told.
    Tmajetky odd;
    odd.SetText(Tmajetky::kMAJ_DRUH_C, S("x"));
    odd.SetText(Tmajetky::kMAJ_KOD_C, S("4"));
    u->NactiJednohoMajiteleOr(&odd, false, nullptr);
    EXPECT_EQ(u->LHC()->Majitel()->m_c.FMAJ_DRUH, 0);
    // Still one extract after two calls, so the second replaced the first. Pointers taken from the
    // first, such as extract and held_, are not used beyond this point.
    EXPECT_EQ(u->LHC()->MajitelMN()->Count(), 1);
    u->NactiJednohoMajiteleOr(nullptr, false, nullptr);
    EXPECT_TRUE(m_ui.texts(dx::ui::Interaction::Kind::Message).contains(S("Pozor nulové majetky")));

    WalkGoesOn(*u, held);
}

TEST_P(UnitOwners, OwnerExtractFromSeparatedOwnerRows)
{
    Expected();
    auto u = OpenWalked();
    TOddeleni* held = u->LHC()->Oddeleni();
    // The query serves as a table of its own here: it gets its fields and rows directly, with no
    // database name or SQL text.
    dx::tables::TQuery rows;
    rows.SetFieldDefs({{S("ODD"), dx::tables::TFieldType::ftInteger, 0},
        {S("MAJ_DRUH"), dx::tables::TFieldType::ftInteger, 0},
        {S("MAJ_KOD"), dx::tables::TFieldType::ftString, 15}});
    rows.CreateTable();
    // The first row names a compartment of the unit and the second one, 999, that cannot be
    // loaded. The extract must end up with one compartment, and the other row must be reported in
    // a message.
    for (const QVariantList& r : {QVariantList {order.at(0), 5, S("4")}, QVariantList {999, 5, S("4")}}) {
        rows.Append();
        for (int i = 0; i < r.size(); ++i) rows.Fields(i).SetValue(r[i]);
        rows.Post();
    }
    u->NactiMajitele(rows);
    TMajitel* extract = u->LHC()->Majitel();
    ASSERT_NE(extract, nullptr);
    // The same kind and code that NactiJednohoMajiteleOr() keys as " 5*4" are keyed as " 500004"
    // on this path, so code looking up an extract by name must know which call made it.
    EXPECT_TRUE(extract->GetName().endsWith(S(" 500004")));
    ASSERT_EQ(extract->OddeleniMN()->Count(), 1);
    auto* c = static_cast<TOddeleni*>(extract->OddeleniMN()->Get(0));
    EXPECT_EQ(c->ODD(), order.at(0));
    for (int d = 0; d < c->DilecMN()->Count(); ++d)
        for (int p = 0; p < c->DilecMN()->At(d)->PorostMN()->Count(); ++p)
            EXPECT_EQ(c->DilecMN()->At(d)->PorostMN()->At(p)->GetPropertyStringByName(S("MAJ_KOD")), S("4"));
    EXPECT_TRUE(m_ui.texts(dx::ui::Interaction::Kind::Message)
                    .contains(S("Nemohu načíst oddělení \"999\". Po dokončení výpočtu stiskni tlačítko "
                                "\"Obnov seznam majitelů\" a zopakuj výpočet.")));
    WalkGoesOn(*u, held);
}

// Elements of the class anywhere in the tree, each once.
void Collect(TElement* e, TElementClass cls, std::set<TElement*>& out)
{
    if (e->InheritsFrom(cls)) out.insert(e);
    // Elements that are not a TEntity have no children and end the recursion. A matching element
    // is still searched further down, so matches nested inside matches are found too.
    if (auto* entity = dynamic_cast<TEntity*>(e))
        for (int i = 0; i < entity->Count(); ++i) Collect(entity->Get(i), cls, out);
}

// Checks the tree from both sides: each owner's branch holds only stands with that owner's code,
// and the whole tree holds as many stands and groups as the database.
TEST_P(UnitOwners, CadastresGroupedByOwners)
{
    Expected();
    auto u = OpenWalked();
    TOddeleni* held = u->LHC()->Oddeleni();
    u->ObnovKatastryPodleMajitelu();
    TEntity* tree = u->KatastryPodleMajitelu();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(u->KatastryPodleMajitelu(), tree);  // kept, not made again
    EXPECT_EQ(tree->GetName(), S("KatDleMaj"));
    EXPECT_GE(u->IndexOf(tree), 0);

    // Owner code, owner kind, cadastre: every stand under its own owner.
    const QStringList owners = Sqlite3(LitePlan(), S("select distinct MAJ_KOD||' '||MAJ_DRUH from porost"));
    for (const QString& line : owners) {
        // A line such as "4 5" gives code 4 and kind 5. The code comes first because it is the
        // upper level of the tree, with the kind below it.
        const QStringList kodDruh = line.split(QLatin1Char(' '));
        auto* byKod = dynamic_cast<TEntity*>(tree->FindElementName(kodDruh.at(0)));
        ASSERT_NE(byKod, nullptr) << qPrintable(line);
        auto* byDruh = dynamic_cast<TEntity*>(byKod->FindElementName(kodDruh.at(1)));
        ASSERT_NE(byDruh, nullptr) << qPrintable(line);
        std::set<TElement*> filed;
        // Collecting from the kind downwards takes in all cadastres of the owner, so the test need
        // not know their names.
        Collect(byDruh, &TPorost::StaticClass(), filed);
        EXPECT_FALSE(filed.empty());
        for (TElement* s : filed) EXPECT_EQ(s->GetPropertyStringByName(S("MAJ_KOD")), kodDruh.at(0));
    }
    // What has no owner code or cadastre goes under "___".
    auto* blank = dynamic_cast<TEntity*>(tree->FindElementName(S("___")));
    ASSERT_NE(blank, nullptr);
    std::set<TElement*> all;
    Collect(tree, &TPorost::StaticClass(), all);
    // The set counts a stand once even if it hangs in several branches, so the equal number means
    // that none is missing and none was loaded twice as separate objects.
    EXPECT_EQ(int(all.size()), Sqlite3(LitePlan(), S("select count(*) from porost")).value(0).toInt());
    std::set<TElement*> groups;
    Collect(tree, &TPorostniSkupina::StaticClass(), groups);
    EXPECT_EQ(int(groups.size()), Sqlite3(LitePlan(), S("select count(*) from ps")).value(0).toInt());

    WalkGoesOn(*u, held);
    // Made again, the former tree goes.
    u->ObnovKatastryPodleMajitelu();
    // The tree is asked for again because the earlier pointer belongs to the tree that was just
    // replaced.
    EXPECT_EQ(u->KatastryPodleMajitelu()->GetName(), S("KatDleMaj"));
}

TEST_P(UnitOwners, CopyFieldToPropertyByNameWithoutLetterCase)
{
    dx::tables::TQuery t;
    t.SetFieldDefs(
        {{S("ico"), dx::tables::TFieldType::ftString, 12}, {S("PSC"), dx::tables::TFieldType::ftInteger, 0}});
    t.CreateTable();
    t.Append();
    t.Fields(0).SetValue(S("777"));
    t.Fields(1).SetValue(12345);
    t.Post();
    // CopyFieldToProperty() takes no row argument and reads the current record, so the table has
    // to stand on the row first.
    t.First();
    Tmajetky m;
    // The column "ico" is asked for as "ICO", and in the next call "PSC" as "psc" together with a
    // property name in small letters, so letter case varies on both the column and the property
    // side.
    EXPECT_TRUE(TLesniCelek::CopyFieldToProperty(&m, t, S("ICO_C"), S("ICO")));
    EXPECT_TRUE(TLesniCelek::CopyFieldToProperty(&m, t, S("psc_c"), S("psc")));
    EXPECT_FALSE(TLesniCelek::CopyFieldToProperty(&m, t, S("LV_C"), S("LV")));         // no such field
    EXPECT_FALSE(TLesniCelek::CopyFieldToProperty(&m, t, S("NoProperty"), S("ICO")));  // no such property
    EXPECT_EQ(m.Text(Tmajetky::kICO_C), S("777"));
    EXPECT_EQ(m.m_c.FPSC_C, 12345);
}

// The numbers are the ones Folder() and Paradox() interpret, so a new storage needs a change there
// as well as here. GoogleTest requires the generated names to be unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(
    EveryStorage, UnitOwners, ::testing::Values(0, 1, 2), [](const ::testing::TestParamInfo<int>& info) {
        return info.param == 2 ? "Paradox97" : info.param == 1 ? "Paradox98" : "Sqlite";
    });

}  // namespace

namespace {

using OwnerTables = SampleUnitTest;

void WriteIni(const QString& path, const QList<std::array<const char*, 3>>& entries)
{
    dx::ini::TIniFile ini(path);
    // Each entry is section, key and value; a section may come up repeatedly to collect several
    // keys.
    for (const auto& e : entries) ini.WriteString(S(e[0]), S(e[1]), S(e[2]));
    ini.UpdateFile();
}

// Covers both ends of the dialogue: answers that lead to no table until the user gives up, then a
// folder that holds one.
TEST_F(OwnerTables, ReturnsTableAskedForAgainUntilCancelled)
{
    TLesniCelek u;
    const QString folder = Path(S("navrat"));
    QDir().mkpath(folder);
    // A folder without the table, twice, then no answer.
    m_ui.queueInput(folder);
    m_ui.queueInput(Path(S("nowhere")));
    m_ui.queueInput(std::nullopt);
    u.VytvorPristupKMajiteli();
    EXPECT_EQ(u.PripojeniMajitele(), nullptr);
    const QStringList said = m_ui.texts(dx::ui::Interaction::Kind::Message);
    // Three questions but two messages: each unusable folder is reported, while giving no answer
    // ends the dialogue silently.
    ASSERT_EQ(said.size(), 2);
    EXPECT_TRUE(said.at(0).startsWith(S("Nelze otevřít tabulku ")));
    EXPECT_EQ(m_ui.interactions(dx::ui::Interaction::Kind::InputText).size(), 3u);
    // The failed attempts must not leave a half-made link among the children of the unit.
    EXPECT_EQ(u.FindChild<TPripojeniMajitele>(), nullptr);

    // The table there: opened and indexed by the mapping of phs.ini.
    {
        // The inner scope destroys this table object before the unit opens the same file.
        dx::tables::TTable t;
        t.SetDatabaseName(folder);
        t.SetTableName(S("Navrat.DBF"));
        t.SetFieldDefs({{S("MAJ_KOD"), dx::tables::TFieldType::ftString, 15},
            {S("NAZEV"), dx::tables::TFieldType::ftString, 30}});
        t.CreateTable();
    }
    // The name must be set before the link is made, because the mapping is read from phs.ini in
    // the folder of that name.
    u.SetPHSNazev(Path(S("phs")));
    QDir().mkpath(Path(S("phs")));
    WriteIni(Path(S("phs/phs.ini")),
        {{"Pripojeni_Navratu", "index:1", "MAJ_KOD"}, {"Pripojeni_CiselnikuMajitele", "NAZEV", "MAJ_NAZ_C"}});
    // Forgets the three earlier questions; without this the count below would be four instead of
    // one.
    m_ui.clear();
    m_ui.queueInput(folder);
    u.VytvorPristupKMajiteli();
    EXPECT_EQ(m_ui.interactions(dx::ui::Interaction::Kind::InputText).size(), 1u);
    TPripojeniMajitele* link = u.PripojeniMajitele();
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->Navraty()->Active());
    EXPECT_EQ(link->Navraty()->IndexName(), S("NavVlast"));
    ASSERT_NE(link->PredpisPripojeniKolonekCiselnikuMajitele(), nullptr);
    // The list holds the right side of the ini entry, the owner property, and not the column name
    // NAZEV.
    EXPECT_EQ(
        link->PredpisPripojeniKolonekCiselnikuMajitele()->StringListElement()->GetString(0), S("MAJ_NAZ_C"));
}

TEST_F(OwnerTables, OwnerDetailsFromAChosenTableAndMapping)
{
    TLesniCelek u;
    TmajetkyMN* owners = u.CiselKavra()->majetkyMN();
    // Three owners of one kind, with the matching code 20 in the middle, so that a value written
    // to a neighbour on either side would show.
    for (const char* kod : {"10", "20", "30"}) {
        auto* m = new Tmajetky();
        m->SetText(Tmajetky::kMAJ_DRUH_C, S("1"));
        m->SetText(Tmajetky::kMAJ_KOD_C, S(kod));
        owners->AddElement(m);
    }
    const QString folder = Path(S("vlastnici"));
    QDir().mkpath(folder);
    {
        dx::tables::TTable t;
        t.SetDatabaseName(folder);
        t.SetTableName(S("VLAST.DB"));
        t.SetFieldDefs({{S("CISLO"), dx::tables::TFieldType::ftString, 10},
            {S("NAZEV"), dx::tables::TFieldType::ftString, 30},
            {S("OBEC"), dx::tables::TFieldType::ftString, 30}});
        t.CreateTable();
        t.Open();
        for (const auto& r :
            {QStringList {S("20"), S("Les obce"), S("Lhota")}, QStringList {S("25"), S("Nikdo"), S("X")}}) {
            t.Append();
            for (int i = 0; i < r.size(); ++i) t.Fields(i).SetAsString(r.at(i));
            t.Post();
        }
    }
    // The first section says how a row finds its owner: CISLO is compared with MAJ_KOD_C. The
    // second lists what is then copied, so the row "20" puts "Les obce" into MAJ_NAZ_C and "Lhota"
    // into Obec_C.
    WriteIni(QDir(folder).filePath(S("mapa.ini")),
        {{"Z_tabulky_do_Majetku_indexy", "CISLO", "MAJ_KOD_C"},
            {"Z_tabulky_do_Majetku_Hodnoty", "NAZEV", "MAJ_NAZ_C"},
            {"Z_tabulky_do_Majetku_Hodnoty", "OBEC", "Obec_C"}});
    // Answers are used in the order they are queued: the table is asked for first, then the
    // mapping.
    m_ui.queueInput(QDir(folder).filePath(S("VLAST.DB")));
    m_ui.queueInput(QDir(folder).filePath(S("mapa.ini")));
    u.NactiZTabulky_Navrat();
    auto* twenty = owners->NajdiMAJ_DRUH_MAJ_KOD(S("1"), S("20"));
    EXPECT_EQ(twenty->Text(Tmajetky::kMAJ_NAZ_C), S("Les obce"));
    EXPECT_EQ(twenty->Text(Tmajetky::kObec_C), S("Lhota"));
    // "25" is nearest to 20 but not equal: nobody else changes.
    EXPECT_EQ(owners->NajdiMAJ_DRUH_MAJ_KOD(S("1"), S("10"))->Text(Tmajetky::kMAJ_NAZ_C), QString());
    EXPECT_EQ(owners->NajdiMAJ_DRUH_MAJ_KOD(S("1"), S("30"))->Text(Tmajetky::kMAJ_NAZ_C), QString());
    EXPECT_TRUE(m_ui.texts(dx::ui::Interaction::Kind::Message).contains(S("Načtení do majetků provedeno.")));

    // A table that does not open is told and nothing else is asked.
    m_ui.clear();
    m_ui.queueInput(QDir(folder).filePath(S("CHYBI.DB")));
    u.NactiZTabulky_Navrat();
    // The whole list is compared, so a message about a completed load would fail the test too.
    // That needs the clear() above, since the first load left its own message.
    EXPECT_EQ(m_ui.texts(dx::ui::Interaction::Kind::Message),
        QStringList {S("Tabulka \"") + QDir(folder).filePath(S("CHYBI.DB")) + S("\"nejde otevřít.")});
}

}  // namespace
