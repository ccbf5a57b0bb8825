// The unit's side sets: decision and register rows shared through their
// share locks, and the owner transformations' clean-up and application.
#include "forest/unit/unitfixture_test.h"

#include "forest/element/sidefiles.h"
#include "forest/records/decisions.h"
#include "forest/records/owners.h"
#include "forest/records/recordbook.h"
#include "forest/rules/codeitems.h"
#include "platform/ini/inifile.h"
#include "platform/tables/tables.h"

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

// Each test gets its own unit whose shared folder is an empty directory. The sets load on first
// use, so a test must write its data and lock files before it asks the unit for them.
class SideSets : public SampleUnitTest {
protected:
    void SetUp() override
    {
        // The base goes first, because Path and m_ui are inherited from it.
        SampleUnitTest::SetUp();
        shared = Path(S("shared"));
        QDir().mkpath(shared);
        unit.SetAdresarSpolecnychPomDat(shared);
    }
    QString File(const char* name) const { return QDir(shared).filePath(S(name)); }
    // A decision file of n rows.
    void WriteDecisions(int n)
    {
        // The rows are keyed "1" to "n". A failed ASSERT here leaves this helper but not the test
        // that called it.
        TRadekRozhodnutiMN set;
        for (int i = 0; i < n; ++i) set.SetNovyPrvekVzdy(QString::number(i + 1));
        ASSERT_TRUE(SaveEntityFileWithBackups(&set, File("Rozhodnu.KVR"), 0));
    }
    void Lock(const char* file, const char* holder)
    {
        // Imitates another computer by writing its name as the present user into the lock file
        // beside the data file.
        dx::ini::TIniFile ini(File(file));
        ini.WriteString(S("Sdileni"), S("Prave_uziva"), S(holder));
        ini.UpdateFile();
    }

    QString shared;
    TLesniCelek unit;
};

TEST_F(SideSets, DecisionsHeldByAnotherComputerAreReadOnlyAndNotWritten)
{
    WriteDecisions(2);
    Lock("Rozhodnu.UZI", "JINY-POCITAC");
    // The hash is taken before the unit touches the file, so the later comparisons cover loading
    // as well as the refused saves.
    const QByteArray before = FileHash(File("Rozhodnu.KVR"));

    TRadekRozhodnutiMN* rows = unit.RadekRozhodnutiMN();
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->Count(), 2);
    EXPECT_TRUE(rows->PouzeCteni());
    EXPECT_EQ(rows->AktualniPrvek(), nullptr);
    EXPECT_EQ(unit.RadekRozhodnutiMN(), rows);  // loaded once
    EXPECT_GE(unit.IndexOf(rows), 0);

    // The row goes into the set in memory even though it is read-only; what the lock prevents is
    // the writing.
    rows->SetNovyPrvekVzdy(S("3"));
    EXPECT_FALSE(unit.UlozRadekRozhodnuti());
    EXPECT_EQ(FileHash(File("Rozhodnu.KVR")), before);
    // A refused save must not leave a backup either, and the lock must still name the other
    // computer.
    EXPECT_FALSE(QFileInfo::exists(File("Rozhodnu1.KVR")));
    EXPECT_EQ(ReadShareLock(File("Rozhodnu.KVR")).holder, S("JINY-POCITAC"));

    // Declining to take the lock over keeps it read-only.
    m_ui.queueYesNo(false);
    // Asking for write access raises the question whose answer, no, was queued just before.
    rows->SetPouzeCteni(false);
    EXPECT_TRUE(rows->PouzeCteni());
    EXPECT_FALSE(unit.UlozRadekRozhodnuti());
    EXPECT_EQ(FileHash(File("Rozhodnu.KVR")), before);

    // NactiRadekRozhodnuti always reads the file again.
    unit.NactiRadekRozhodnuti();
    // The row "3" added above is gone and the two stored ones are back. The old pointer was freed
    // by the reload, so the set is asked for anew.
    EXPECT_EQ(unit.RadekRozhodnutiMN()->Count(), 2);
}

TEST_F(SideSets, DecisionsTakenForWritingAreSavedWithBackups)
{
    WriteDecisions(1);
    TRadekRozhodnutiMN* rows = unit.RadekRozhodnutiMN();
    rows->SetPouzeCteni(false);  // nobody holds it: taken without asking
    ASSERT_FALSE(rows->PouzeCteni());
    EXPECT_EQ(ReadShareLock(File("Rozhodnu.KVR")).state, TShareLockState::ThisProcess);
    rows->SetNovyPrvekVzdy(S("2"));
    EXPECT_TRUE(unit.UlozRadekRozhodnuti());
    // The first save moves the earlier state into a numbered backup beside the file.
    EXPECT_TRUE(QFileInfo::exists(File("Rozhodnu1.KVR")));
    unit.NactiRadekRozhodnuti();
    EXPECT_EQ(unit.RadekRozhodnutiMN()->Count(), 2);
    // The lock outlives the reload, so the newly loaded set is writable without another request.
    EXPECT_FALSE(unit.RadekRozhodnutiMN()->PouzeCteni());  // this process holds the lock
}

TEST_F(SideSets, WithoutFileAnEmptySetIsWrittenOnFirstSave)
{
    TRadekRozhodnutiMN* rows = unit.RadekRozhodnutiMN();
    EXPECT_EQ(rows->Count(), 0);
    // The empty set already carries the address of the missing file, which is what lets the first
    // save create it.
    EXPECT_EQ(rows->AdresaKavru(), File("Rozhodnu.KVR"));
    rows->SetNovyPrvekVzdy(S("1"));
    EXPECT_TRUE(unit.UlozRadekRozhodnuti());
    TLesniCelek again;
    again.SetAdresarSpolecnychPomDat(shared);
    // A second unit on the same folder shows that the row came from the file and not from memory.
    EXPECT_EQ(again.RadekRozhodnutiMN()->Count(), 1);

    // Without a folder nothing is read or written anywhere.
    TLesniCelek nowhere;
    nowhere.RadekRozhodnutiMN()->SetNovyPrvekVzdy(S("1"));
    EXPECT_FALSE(nowhere.UlozRadekRozhodnuti());
    // No register set was asked for before; the save makes one itself, finds its address empty and
    // returns false.
    EXPECT_FALSE(nowhere.UlozRadekLHEvidence());
    // The relative name looks in the working directory, where a file saved without a folder would
    // have landed.
    EXPECT_FALSE(QFileInfo::exists(S("Rozhodnu.KVR")));
}

TEST_F(SideSets, RegisterRowsHangBelowTheTreeWithTheActivityTable)
{
    {
        TRadekLHEvidenceMN set;
        set.SetNovyPrvekVzdy(S("1"));
        ASSERT_TRUE(SaveEntityFileWithBackups(&set, File("LHEvidence.KVR"), 0));
    }
    Lock("LHEvidence.UZI", "JINY-POCITAC");
    {
        // A table with no rows is enough, as the test checks that it is attached and open. The
        // block ends the writer's use of the table before the unit opens it.
        dx::tables::TTable t;
        t.SetDatabaseName(shared);
        t.SetTableName(S("CisEvid.DB"));
        t.SetFieldDefs({{S("Kod"), dx::tables::TFieldType::ftInteger, 0},
            {S("POPIS"), dx::tables::TFieldType::ftString, 40}});
        t.CreateTable({{QString(), S("Kod"), dx::tables::ixPrimary, QString()}});
    }
    TRadekLHEvidenceMN* rows = unit.RadekLHEvidenceMN();
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->Count(), 1);
    EXPECT_TRUE(rows->PouzeCteni());
    // The LHC's pointer and its list of children must both lead to the set that the accessor
    // returns.
    EXPECT_EQ(unit.LHC()->FRadekLHEvidenceMN(), rows);
    EXPECT_GE(unit.LHC()->IndexOf(rows), 0);
    ASSERT_FALSE(rows->ciselVykonPodVykon.IsNone());
    EXPECT_TRUE(rows->ciselVykonPodVykon->Active());
    EXPECT_EQ(unit.RadekLHEvidenceMN(), rows);
    const QByteArray before = FileHash(File("LHEvidence.KVR"));
    EXPECT_FALSE(unit.UlozRadekLHEvidence());
    EXPECT_EQ(FileHash(File("LHEvidence.KVR")), before);
}

// ---- owner transformations -------------------------------------------------------------------

Tmajetky* Owner(TmajetkyMN* list, const char* druh, const char* kod,
    std::vector<std::tuple<int, const char*, const char*>> stands)
{
    // Adds an owner named "kind-code", such as "1-10", together with its stands. The objects are
    // handed over to their lists; the returned pointer is for comparing later.
    auto* m = new Tmajetky();
    m->SetName(S(druh) + S("-") + S(kod));
    m->SetText(Tmajetky::kMAJ_DRUH_C, S(druh));
    m->SetText(Tmajetky::kMAJ_KOD_C, S(kod));
    list->AddElement(m);
    for (const auto& [odd, dil, por] : stands) {
        auto* e = new TMajPoPorostech();
        e->Set(odd, S(dil), S(por));
        e->m_texts.Set(TMajPoPorostech::kMAJ_KOD, S(kod));
        m->MajPoPorostechMN()->AddElement(e);
    }
    return m;
}

TTransforDleMajitele* Row(TTransforDleMajiteleMN* set, int odd, const char* dil, const char* por, int druh,
    const char* kod, TTypZmeny zmena = bylNoveZaveden)
{
    // By default the row is a newly introduced one, the state that the first pass of the
    // transformation works on.
    auto* r = new TTransforDleMajitele();
    r->m_c.FODD = odd;
    r->m_texts.Set(TTransforDleMajitele::kDIL, S(dil));
    r->m_texts.Set(TTransforDleMajitele::kPOR, S(por));
    r->m_c.FMAJ_DRUH = druh;
    r->m_texts.Set(TTransforDleMajitele::kMAJ_KOD, S(kod));
    r->Zmena = zmena;
    set->AddElement(r);
    return r;
}

QStringList Stands(Tmajetky* m)
{
    QStringList out;
    // Stands appear in list order as joined text: 5,a,2 gives "5a2", and 8,a without POR gives
    // "8a".
    for (int i = 0; i < m->MajPoPorostechMN()->Count(); ++i)
        out << static_cast<TMajPoPorostech*>(m->MajPoPorostechMN()->Get(i))->ODD_DIL_POR();
    return out;
}

QStringList Kody(TLesniMnozina* set)
{
    QStringList out;
    // Writes a row as compartment, POR, colon and owner code, so 5,a,1 with code 10 becomes
    // "51:10"; DIL is left out. The casts are unchecked, so the set may hold nothing but
    // transformation rows.
    for (int i = 0; i < set->Count(); ++i)
        out << QString::number(static_cast<TTransforDleMajitele*>(set->Get(i))->m_c.FODD)
                + static_cast<TTransforDleMajitele*>(set->Get(i))->m_texts.Get(TTransforDleMajitele::kPOR)
                + S(":")
                + static_cast<TTransforDleMajitele*>(set->Get(i))
                      ->m_texts.Get(TTransforDleMajitele::kMAJ_KOD);
    return out;
}

TEST_F(SideSets, DuplicateTransformationsKeepTheOneNamingTheStandsOwner)
{
    TmajetkyMN* owners = unit.CiselKavra()->majetkyMN();
    Owner(owners, "1", "10", {{5, "a", "1"}, {5, "a", "2"}});
    Owner(owners, "2", "20", {{6, "b", "1"}});
    TTransforDleMajiteleMN* set = unit.TransforDleMajiteleMN();
    // The rows are added out of order on purpose of the check: duplicates such as 6,b,1 stand
    // apart here and meet only after the sort.
    Row(set, 6, "b", "1", 2, "77");
    Row(set, 5, "a", "1", 1, "30");
    Row(set, 5, "a", "1", 1, "10");  // the owner: stays
    Row(set, 6, "b", "1", 2, "20");  // the owner: stays
    Row(set, 9, "x", "1", 1, "40");  // no owner lists the stand: the later stays
    Row(set, 9, "x", "1", 1, "50");
    // Code 10 is the owner's but kind 2 is not, so this row gives way to the later one with code
    // 60, although that one does not name the owner either.
    Row(set, 5, "a", "2", 2, "10");  // a kind that is not the owner's
    Row(set, 5, "a", "2", 1, "60");
    Row(set, 7, "c", "1", 1, "70");  // alone
    unit.vyhazZTransformceStejne();
    EXPECT_EQ(Kody(set), (QStringList {S("51:10"), S("52:60"), S("61:20"), S("71:70"), S("91:50")}));

    // Loading the file cleans it the same way.
    TTransforDleMajiteleMN stored;
    Row(&stored, 5, "a", "1", 1, "30");
    Row(&stored, 5, "a", "1", 1, "10");
    ASSERT_TRUE(SaveEntityFileWithBackups(&stored, File("TransMaj.KVR"), 0));
    unit.NactiTransforDleMajitele();
    // The owners added above are still in the unit's list, so code 10 wins over 30 again.
    EXPECT_EQ(Kody(unit.TransforDleMajiteleMN()), QStringList {S("51:10")});
    EXPECT_GE(unit.IndexOf(unit.TransforDleMajiteleMN()), 0);
}

TEST_F(SideSets, TransformationsMoveStandsBetweenOwners)
{
    TmajetkyMN* owners = unit.CiselKavra()->majetkyMN();
    Tmajetky* a = Owner(owners, "1", "10", {{5, "a", "1"}, {5, "a", "2"}});
    Tmajetky* b = Owner(owners, "1", "20", {{6, "b", "1"}, {6, "b", "2"}});
    Tmajetky* c = Owner(owners, "1", "30", {});
    TTransforDleMajiteleMN* set = unit.TransforDleMajiteleMN();
    Row(set, 5, "a", "1", 1, "20");
    Row(set, 8, "a", "", 1, "30");   // a stand nobody lists, without POR: not reported
    Row(set, 8, "a", "3", 1, "30");  // reported
    Row(set, 6, "b", "1", 1, "20", BudeSmazan1);
    Row(set, 6, "b", "9", 1, "99", BudeSmazan1);  // no such owner: reported, the rest goes on
    // An unchanged row is passed over by both passes, so 5,a,2 stays with owner 10.
    Row(set, 5, "a", "2", 1, "10", nezmenilse);

    std::unique_ptr<TmajetkyMN> affected;
    bool ok = true;
    QStringList memo;
    unit.opravPorMajitelePodlePorTransformace(affected, ok, &memo);
    // Code 99 alone makes the result false; the moves and the other deletion are still carried
    // out.
    EXPECT_FALSE(ok);
    EXPECT_EQ(Stands(a), QStringList {S("5a2")});
    // The list began as 6b1 and 6b2; the first pass appended 5a1 and the second removed 6b1.
    EXPECT_EQ(Stands(b), (QStringList {S("6b2"), S("5a1")}));
    EXPECT_EQ(Stands(c), (QStringList {S("8a"), S("8a3")}));
    EXPECT_TRUE(b->MajPoPorostechMN()->Get(1)->GetName().endsWith(S(" OPR 5,a,1.")));  // keyed in the set
    ASSERT_NE(affected, nullptr);
    // Every owner that lost or gained a stand, once.
    ASSERT_EQ(affected->Count(), 3);
    // The first row notes its former owner a and its new owner b, the next two note c, and the
    // deletion at b adds nothing new.
    EXPECT_EQ(affected->Get(0), a);
    EXPECT_EQ(affected->Get(1), b);
    EXPECT_EQ(affected->Get(2), c);
    EXPECT_EQ(owners->Count(), 3);
    // Both deletion rows are in the memo, the one for the missing owner 99 too.
    EXPECT_EQ(memo.size(), 2);
    EXPECT_TRUE(memo.at(0).endsWith(S(" bude smazan v opravPorMajitelePodlePorTrans")));
    const QStringList said = m_ui.texts(dx::ui::Interaction::Kind::Message);
    EXPECT_TRUE(said.contains(S("Porost 8,a,3 v seznamu majitelů.")));
    EXPECT_FALSE(said.contains(S("Porost 8,a, v seznamu majitelů.")));
    EXPECT_TRUE(said.contains(S("Pozor majetek 99 se nepodařilo nalézt v seznamu majitelů 1.")));

    // A new owner that is not in the list stops the run there.
    Row(set, 5, "a", "2", 1, "55");
    unit.opravPorMajitelePodlePorTransformaceN(affected, ok, nullptr);
    EXPECT_FALSE(ok);
    // This ending belongs to the first pass, where the second search found no owner with the code
    // either.
    EXPECT_TRUE(m_ui.texts(dx::ui::Interaction::Kind::Message)
                    .contains(S("Pozor majetek 55 se nepodařilo nalézt v seznamu majitelů ani na podruhé.")));
}

}  // namespace
