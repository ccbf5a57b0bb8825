// Loading, walking and saving compartments of copies of the SQLite sample
// unit through the data set.
#include "forest/unit/unitfixture_test.h"

#include "core/values/values.h"
#include "forest/catalogue/catalogueitem.h"
#include "forest/rules/rulesetfiles.h"
#include "forest/storage/sqlite/litemodule.h"
#include "forest/unit/unitsource.h"
#include "platform/tables/tables.h"

#include <QDirIterator>
#include <QStringList>

namespace {

// The compartment numbers of the plan database in the source's order,
// through the sqlite3 program.
QStringList StoredNumbers(const QString& plan)
{
    return Sqlite3(plan, QStringLiteral("select ODD from Oddeleni order by VAZBA, ODD, ID"));
}

// The numbers a walk from the first compartment to the end reaches.
QStringList Walk(TLesniCelek& u, int limit = 10000)
{
    QStringList seen;
    seen.append(QString::number(u.LHC()->Oddeleni()->ODD()));
    while (!u.KonecOddeleni() && seen.size() < limit) {
        u.nactiOddeleni();
        seen.append(QString::number(u.LHC()->Oddeleni()->ODD()));
    }
    return seen;
}

TPorost* FirstStand(TOddeleni* c)
{
    for (int i = 0; i < c->DilecMN()->Count(); ++i)
        if (c->DilecMN()->At(i)->PorostMN()->Count() > 0) return c->DilecMN()->At(i)->PorostMN()->At(0);
    return nullptr;
}

// Whether the process holds the file open (its descriptors in /proc).
bool ProcessHoldsOpen(const QString& path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    QDirIterator it(QStringLiteral("/proc/self/fd"), QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().symLinkTarget() == target) return true;
    }
    return false;
}

using UnitWalk = SampleUnitTest;

// The first reader moves on: a walk reaches every compartment once, in the
// source's order, and ends.
TEST_F(UnitWalk, ForwardReachesEveryCompartmentOnceAndEnds)
{
    std::vector<QString> status;
    auto u = std::make_unique<TLesniCelek>();
    u->infoEdit = [&](const QString& s) { status.push_back(s); };
    u->NajdiTypDatLHP(false, LiteData(), true, false, true, false);
    ASSERT_EQ(u->TypDatLHP(), DBlite);
    u->nactiPrvniOddeleni();
    EXPECT_EQ(u->JakBylNacten(), QStringLiteral("LITE"));
    EXPECT_EQ(u->LHC()->m_c.FLHC_KOD, QStringLiteral(DX_SAMPLE_UNIT).toInt());
    ASSERT_FALSE(status.empty());
    EXPECT_TRUE(status.front().startsWith(QString::fromUtf8("Z LITE načteno oddělení ")));

    const QStringList stored = StoredNumbers(LitePlan());
    ASSERT_GT(stored.size(), 2);
    // The compartment held before is freed when the next one is read.
    const quint32 first = ElementHandle(u->LHC()->Oddeleni());
    u->nactiOddeleni();
    EXPECT_EQ(ElementFromHandle(first), nullptr);
    EXPECT_EQ(u->LHC()->OddeleniMN()->Count(), 1);

    u = Open(LiteData());
    EXPECT_EQ(Walk(*u), stored);
    // At the end, reading on changes nothing.
    TOddeleni* last = u->LHC()->Oddeleni();
    u->nactiOddeleni();
    EXPECT_EQ(u->LHC()->Oddeleni(), last);
    EXPECT_TRUE(u->KonecOddeleni());
    EXPECT_EQ(Messages(), 0);
}

// Scripts read the compartment list by name: one line per compartment.
TEST_F(UnitWalk, CompartmentListIsPublishedAsText)
{
    auto u = Open(LiteData());
    const QStringList list = *u->SeznamOddeleni();
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(u->GetPropertyStringByName(QStringLiteral("SeznamOddeleni")),
        list.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

TEST_F(UnitWalk, BackByNumberAndLevelByLevel)
{
    auto u = Open(LiteData());
    const QStringList list = *u->SeznamOddeleni();
    ASSERT_GT(list.size(), 3);
    EXPECT_EQ(list.first(), QStringLiteral("  1"));
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));

    // Back: from the third to the second; from the first nothing happens.
    const int third = list[2].trimmed().toInt();
    ASSERT_TRUE(u->OddeleniDleCisla1(third));
    EXPECT_EQ(u->LHC()->Oddeleni()->ODD(), third);
    u->nactiPredchazejiciOddeleni();
    EXPECT_EQ(u->LHC()->Oddeleni()->ODD(), list[1].trimmed().toInt());
    // A walk goes on after a compartment fetched by number.
    u->nactiOddeleni();
    EXPECT_EQ(u->LHC()->Oddeleni()->ODD(), third);
    ASSERT_TRUE(u->OddeleniDleCisla1(list[0].trimmed().toInt()));
    TOddeleni* firstHeld = u->LHC()->Oddeleni();
    u->nactiPredchazejiciOddeleni();
    EXPECT_EQ(u->LHC()->Oddeleni(), firstHeld);
    EXPECT_FALSE(u->PosledniOddeleniRadejiVyhodim());

    // A number the unit does not have: none, the held compartment stays.
    EXPECT_EQ(u->OddeleniDleCisla1(999), nullptr);
    EXPECT_EQ(u->LHC()->Oddeleni(), firstHeld);
    EXPECT_EQ(u->OddeleniDleCislaBezTransformace(999), nullptr);

    // Stand by stand through the whole unit.
    int stands = 0;
    ASSERT_TRUE(u->OddeleniDleCisla1(list[0].trimmed().toInt()));
    do {
        ++stands;
    } while (u->NastavDalsiPorostCel() && stands < 100000);
    EXPECT_EQ(stands, Sqlite3(LitePlan(), QStringLiteral("select count(*) from porost")).value(0).toInt());
    EXPECT_TRUE(u->PosledniOddeleniRadejiVyhodim());
    TOddeleni* lastHeld = u->LHC()->Oddeleni();
    EXPECT_FALSE(u->NastavDalsiPorostCel());
    EXPECT_EQ(u->LHC()->Oddeleni(), lastHeld);

    // Species by species, level by level, from the first compartment.
    u = Open(LiteData());
    int species = 0;
    bool end = false;
    while (!end && species < 1000000) {
        if (u->LHC()->DrevinakdyzJe()) ++species;
        u->nastavNaDalsiPodleUrovne1(PoDrevinu, end);
    }
    EXPECT_EQ(species, Sqlite3(LitePlan(), QStringLiteral("select count(*) from drevina")).value(0).toInt());
    TOddeleni* held = u->LHC()->Oddeleni();
    u->nastavNaDalsiPodleUrovne1(PoNeplnit, end);
    EXPECT_FALSE(end);
    EXPECT_EQ(u->LHC()->Oddeleni(), held);
    EXPECT_EQ(Messages(), 0);
}

// An edit saved through the data set is what a new data set and the
// sqlite3 program read; a walk that saves as it goes still ends.
TEST_F(UnitWalk, EditSaveRoundTrip)
{
    auto u = Open(LiteData());
    u->nactiOddeleni();
    TOddeleni* c = u->LHC()->Oddeleni();
    const int number = c->ODD();
    TPorost* stand = FirstStand(c);
    ASSERT_TRUE(stand);
    const qint32 standId = stand->RId();
    stand->SetPropertyStringByName(QStringLiteral("POR_TEXT"), QString::fromUtf8("Upravený porost"));
    stand->SetBylEditovan(true);
    ASSERT_TRUE(u->UlozZnovuOddeleni(c));
    EXPECT_EQ(u->LHC()->Oddeleni(), c);
    EXPECT_EQ(Sqlite3(LitePlan(), QStringLiteral("select POR_TEXT from porost where ID = %1").arg(standId)),
        QStringList {QString::fromUtf8("Upravený porost")});
    // The walk goes on after the saved compartment and reaches the end.
    QStringList rest;
    while (!u->KonecOddeleni()) {
        u->nactiOddeleni();
        rest.append(QString::number(u->LHC()->Oddeleni()->ODD()));
        ASSERT_TRUE(u->UlozZnovuOddeleni(u->LHC()->Oddeleni()));
    }
    EXPECT_EQ(rest, StoredNumbers(LitePlan()).mid(2));
    u.reset();

    auto again = Open(LiteData());
    TOddeleni* read = again->OddeleniDleCisla1(number);
    ASSERT_TRUE(read);
    EXPECT_EQ(FirstStand(read)->GetPropertyStringByName(QStringLiteral("POR_TEXT")),
        QString::fromUtf8("Upravený porost"));
    EXPECT_EQ(Messages(), 0);

    // Read-only kinds never write.
    TLesniCelek none;
    EXPECT_FALSE(none.UlozZnovuOddeleni(read));
    EXPECT_FALSE(none.SmazODD_dleObjektu(read));
}

// A save that fails keeps the compartment held with its edits, tells the
// user, and leaves the database as it was.
TEST_F(UnitWalk, FailingSaveKeepsTheEditsAndReports)
{
    // Any change of a stand row is refused by the database.
    Sqlite3(LitePlan(),
        QStringLiteral("create trigger refuse before update on porost begin "
                       "select raise(abort, 'zamitnuto'); end;"));
    auto u = Open(LiteData());
    // Taken after the opening, which may complete the database (its link
    // indexes); the failed save must change nothing after that.
    const QByteArray before = FileHash(LitePlan());
    TOddeleni* c = u->LHC()->Oddeleni();
    TPorost* stand = FirstStand(c);
    ASSERT_TRUE(stand);
    const quint32 standHandle = ElementHandle(stand);
    stand->SetPropertyStringByName(QStringLiteral("POR_TEXT"), QStringLiteral("neulozeno"));
    stand->SetBylEditovan(true);
    const int next = StoredNumbers(LitePlan()).value(1).toInt();

    EXPECT_FALSE(u->UlozZnovuOddeleni(c));
    EXPECT_GE(Messages(), 1);
    EXPECT_EQ(u->LHC()->Oddeleni(), c);
    EXPECT_EQ(ElementFromHandle(standHandle), stand);
    EXPECT_EQ(stand->GetPropertyStringByName(QStringLiteral("POR_TEXT")), QStringLiteral("neulozeno"));
    EXPECT_TRUE(stand->BylEditovan());
    EXPECT_EQ(FileHash(LitePlan()), before);
    // The walk's place is kept: the next compartment is the next one.
    u->nactiOddeleni();
    EXPECT_EQ(u->LHC()->Oddeleni()->ODD(), next);
}

// Two units open at once: each reads and writes its own databases only;
// a unit's module goes with the unit.
TEST_F(UnitWalk, SecondUnitNeverTouchesTheFirst)
{
    CopyLite(QStringLiteral("B"));
    Sqlite3(LitePlan(QStringLiteral("B")), QStringLiteral("update lhc set LHC_NAZ = 'Druhý celek'"));
    auto a = Open(LiteData());
    // Taken after A's opening, which may complete its database.
    const QByteArray planA = FileHash(LitePlan());
    const QString phsA = Path(QStringLiteral("root/A/PHS/PHS.s3db"));
    const QByteArray phsBefore = FileHash(phsA);
    const QString nameA = a->LHC()->GetPropertyStringByName(QStringLiteral("LHC_NAZ"));
    auto b = Open(LiteData(QStringLiteral("B")));
    EXPECT_EQ(b->LHC()->GetPropertyStringByName(QStringLiteral("LHC_NAZ")), QString::fromUtf8("Druhý celek"));
    EXPECT_EQ(a->LHC()->GetPropertyStringByName(QStringLiteral("LHC_NAZ")), nameA);
    EXPECT_NE(a->Source(), b->Source());
    EXPECT_EQ(QFileInfo(a->Source()->DataDirectory()).canonicalFilePath(),
        QFileInfo(LiteData()).canonicalFilePath());
    EXPECT_NE(a->CiselnikVCL(), b->CiselnikVCL());
    EXPECT_EQ(a->LHC()->Oddeleni()->CiselnikVCL(), a->CiselnikVCL());

    // B saves; A walks on in its own unit.
    TPorost* stand = FirstStand(b->LHC()->Oddeleni());
    stand->SetPropertyStringByName(QStringLiteral("POR_TEXT"), QStringLiteral("jen B"));
    stand->SetBylEditovan(true);
    ASSERT_TRUE(b->UlozZnovuOddeleni(b->LHC()->Oddeleni()));
    EXPECT_EQ(Walk(*a), StoredNumbers(LitePlan()));
    EXPECT_EQ(FileHash(LitePlan()), planA);
    EXPECT_EQ(FileHash(phsA), phsBefore);
    EXPECT_EQ(Sqlite3(LitePlan(), QStringLiteral("select count(*) from porost where POR_TEXT = 'jen B'")),
        QStringList {QStringLiteral("0")});
    EXPECT_EQ(Sqlite3(LitePlan(QStringLiteral("B")),
                  QStringLiteral("select count(*) from porost where POR_TEXT = 'jen B'")),
        QStringList {QStringLiteral("1")});

    // Freeing A closes A's databases and leaves B working.
    EXPECT_TRUE(ProcessHoldsOpen(LitePlan()));
    a.reset();
    EXPECT_FALSE(ProcessHoldsOpen(LitePlan()));
    EXPECT_FALSE(ProcessHoldsOpen(phsA));
    EXPECT_EQ(Walk(*b).size(), StoredNumbers(LitePlan(QStringLiteral("B"))).size());
}

// An LHP 160 unit whose district file holds no line opens and has nothing
// to read.
TEST_F(UnitWalk, EmptyLhp160UnitHasNothingToRead)
{
    const QString dir = Path(QStringLiteral("lhp160"));
    QDir().mkpath(dir);
    QFile f(dir + QStringLiteral("/123.01V"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    auto u = Open(dir);
    EXPECT_EQ(u->TypDatLHP(), LHP160);
    EXPECT_EQ(u->JakBylNacten(), QStringLiteral("LHP160"));
    EXPECT_EQ(u->LHC()->Oddeleni()->DilecMN()->Count(), 0);
    EXPECT_TRUE(u->KonecOddeleni());
    EXPECT_NE(u->Source(), nullptr);
    TLesniCelek none;
    EXPECT_FALSE(none.KonecOddeleni());
}

// ---- the compartment list and its side files -----------------------------------------

TEST_F(UnitWalk, CompartmentListIsStoredWithACatalogueItemAndReadBack)
{
    const QString aux = Path(QStringLiteral("aux.pom"));
    QDir().mkpath(aux);
    {
        // Without an item nothing is written.
        auto u = Open(LiteData());
        EXPECT_EQ(u->SeznamOddeleni()->size(), StoredNumbers(LitePlan()).size());
        EXPECT_TRUE(QDir(aux).entryList(QDir::Files).isEmpty());
    }
    auto* item = new TpolozkaSeznamuCelku();
    item->AdresarPomDat_SC = aux;
    auto u = std::make_unique<TLesniCelek>();
    u->SetPolozkaSeznamuCelkuOdkudPochazi(item);
    u->AddElement(item);
    u->NajdiTypDatLHP(false, LiteData(), true, false, true, false);
    u->nactiPrvniOddeleni();
    const QStringList list = *u->SeznamOddeleni();
    ASSERT_TRUE(QFileInfo::exists(aux + QStringLiteral("/OddSezn.KVR")));

    // Once stored, the file wins over the source.
    Sqlite3(LitePlan(),
        QStringLiteral(
            "insert into Oddeleni (ID, VAZBA, ODD) select 99999, VAZBA, 777 from Oddeleni limit 1"));
    u->NilujANactiSeznamOddeleni();
    EXPECT_EQ(*u->SeznamOddeleni(), list);
    // Lines "name=value" get their name right-aligned; lines without "="
    // stay as they are.
    TStringListElement stored;
    stored.AddString(QStringLiteral("5=120"));
    stored.AddString(QStringLiteral("12=7"));
    stored.AddString(QStringLiteral("x"));
    SaveEntityFileWithBackups(&stored, aux + QStringLiteral("/PPFST.KVR"), 0);
    u->nactiCoMuzes();
    ASSERT_TRUE(u->SeznamPPFST());
    EXPECT_EQ(*u->SeznamPPFST(),
        (QStringList {QStringLiteral("  5=120"), QStringLiteral(" 12=7"), QStringLiteral("x")}));
    EXPECT_EQ(u->SeznamBZLFST(), nullptr);
}

TEST(CompartmentList, RightAlignedSortedWithoutRepeats)
{
    QStringList list;
    for (const char* n : {"101", "5", "12", "5", " 12 "})
        PridejDoSerazenehoSeznamu(list, CisloOddeleniVSeznamu(QString::fromLatin1(n)));
    EXPECT_EQ(list, (QStringList {QStringLiteral("  5"), QStringLiteral(" 12"), QStringLiteral("101")}));
    EXPECT_EQ(CisloOddeleniVSeznamu(QStringLiteral("1234")), QStringLiteral("1234"));
}

}  // namespace

namespace {

// Deleting a compartment through the data set takes its rows with it; the
// walk goes on with the compartment after it. The header row is written
// back by ulozSe.
TEST_F(UnitWalk, DeleteCompartmentAndSaveHeader)
{
    auto u = Open(LiteData());
    const QStringList stored = StoredNumbers(LitePlan());
    TOddeleni* first = u->LHC()->Oddeleni();
    const qint32 firstId = first->RId();
    const QString standsBelow
        = QStringLiteral("select count(*) from porost p join dilec d on p.VAZBA = d.ID where d.VAZBA = %1")
              .arg(firstId);
    ASSERT_NE(Sqlite3(LitePlan(), standsBelow), QStringList {QStringLiteral("0")});
    ASSERT_TRUE(u->SmazODD_dleObjektu(first));
    EXPECT_EQ(StoredNumbers(LitePlan()), stored.mid(1));
    EXPECT_EQ(Sqlite3(LitePlan(), standsBelow), QStringList {QStringLiteral("0")});
    u->nactiOddeleni();
    EXPECT_EQ(QString::number(u->LHC()->Oddeleni()->ODD()), stored.value(1));

    u->LHC()->SetPropertyStringByName(QStringLiteral("LHC_NAZ"), QString::fromUtf8("Nový název"));
    u->ulozSe();
    EXPECT_EQ(Sqlite3(LitePlan(), QStringLiteral("select LHC_NAZ from lhc")),
        QStringList {QString::fromUtf8("Nový název")});
    EXPECT_EQ(Messages(), 0);
}

// A compartment read by a partial plan lacks stored values: saving or
// deleting it is refused, told as an error, and the database keeps every
// value; read whole again it saves.
TEST_F(UnitWalk, ACompartmentReadByAPartialPlanIsNeverSaved)
{
    auto u = Open(LiteData());
    const QByteArray before = FileHash(LitePlan());
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    plan.Stored(TPlanLevel::Porost, QStringLiteral("POR_TEXT"));
    ASSERT_FALSE(plan.Everything());
    TOddeleni* c = nullptr;
    {
        const TLesniCelek::TReadPlanScope scope(*u, &plan);
        u->nactiPrvniOddeleniBezSeznamu();
        c = u->LHC()->Oddeleni();
    }
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(u->CastecneNacteno(c));
    EXPECT_EQ(u->ReadPlan(), nullptr);
    const int number = c->ODD();
    TPorost* stand = FirstStand(c);
    ASSERT_TRUE(stand);
    const qint32 standId = stand->RId();
    // Nothing below the stand was read.
    EXPECT_EQ(stand->PorostniSkupinaMN()->Count(), 0);
    ASSERT_GT(Sqlite3(LitePlan(), QStringLiteral("select count(*) from ps where VAZBA = %1").arg(standId))
                  .value(0)
                  .toInt(),
        0);
    stand->SetPropertyStringByName(QStringLiteral("POR_TEXT"), QStringLiteral("jen zcasti"));
    stand->SetBylEditovan(true);
    const int said = Messages();
    EXPECT_FALSE(u->UlozZnovuOddeleni(c));
    EXPECT_FALSE(u->SmazODD_dleObjektu(c));
    EXPECT_EQ(FileHash(LitePlan()), before);
    const auto messages = m_ui.interactions(dx::ui::Interaction::Kind::Message);
    ASSERT_EQ(int(messages.size()), said + 2);
    EXPECT_EQ(messages.back().messageKind, dx::ui::MessageKind::Error);
    EXPECT_TRUE(messages.back().text.contains(QString::fromUtf8("načteno jen zčásti")))
        << messages.back().text.toStdString();

    // The same compartment read whole is saved.
    TOddeleni* whole = u->OddeleniDleCisla1(number);
    ASSERT_NE(whole, nullptr);
    EXPECT_FALSE(u->CastecneNacteno(whole));
    EXPECT_GT(FirstStand(whole)->PorostniSkupinaMN()->Count(), 0);
    FirstStand(whole)->SetPropertyStringByName(QStringLiteral("POR_TEXT"), QStringLiteral("cely"));
    FirstStand(whole)->SetBylEditovan(true);
    ASSERT_TRUE(u->UlozZnovuOddeleni(whole));
    EXPECT_EQ(Sqlite3(LitePlan(), QStringLiteral("select POR_TEXT from porost where ID = %1").arg(standId)),
        QStringList {QStringLiteral("cely")});
}

}  // namespace
