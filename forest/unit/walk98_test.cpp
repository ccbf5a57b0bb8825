// The same walks over the 1998 Paradox copy of the sample unit: what the
// data set reads from it is what it reads from the SQLite unit, and saving
// and a second unit behave as there.
#include "forest/unit/unitfixture_test.h"

#include "forest/rules/mgmtsetbuffers.h"
#include "forest/storage/paradox98/module.h"
#include "forest/unit/unitsource.h"
#include "platform/tables/tables.h"

#include <functional>

namespace {

QStringList Numbers(TLesniCelek& u)
{
    QStringList seen {QString::number(u.LHC()->Oddeleni()->ODD())};
    while (!u.KonecOddeleni() && seen.size() < 100000) {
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

// Stand designations with their stand groups' areas and species, for
// comparing what two sources give.
QStringList Content(TOddeleni* c)
{
    QStringList lines;
    for (int i = 0; i < c->DilecMN()->Count(); ++i)
        for (int j = 0; j < c->DilecMN()->At(i)->PorostMN()->Count(); ++j) {
            TPorost* p = c->DilecMN()->At(i)->PorostMN()->At(j);
            QString line = p->CeleOznaceniKratce();
            for (int k = 0; k < p->PorostniSkupinaMN()->Count(); ++k) {
                TPorostniSkupina* s = p->PorostniSkupinaMN()->At(k);
                line += QStringLiteral(" | ") + s->GetPropertyStringByName(QStringLiteral("Plocha"));
                for (int l = 0; l < s->EtazMN()->Count(); ++l)
                    for (int m = 0; m < s->EtazMN()->At(l)->DrevinaMN()->Count(); ++m) {
                        TDrevina* d = s->EtazMN()->At(l)->DrevinaMN()->At(m);
                        line += QLatin1Char(' ') + d->DR_ZKR() + QLatin1Char(':')
                            + d->GetPropertyStringByName(QStringLiteral("ZAST")) + QLatin1Char(':')
                            + d->GetPropertyStringByName(QStringLiteral("DR_ZAS_CEL"));
                    }
            }
            lines.append(line);
        }
    return lines;
}

using UnitWalk98 = SampleUnitTest;

TEST_F(UnitWalk98, ReadsWhatTheSqliteUnitHolds)
{
    auto p98 = Open(CopyP98(QStringLiteral("P")));
    ASSERT_EQ(p98->TypDatLHP(), vyr98);
    EXPECT_EQ(p98->JakBylNacten(), QStringLiteral("Vyr98-Paradox"));
    EXPECT_EQ(p98->LHC()->m_c.FLHC_KOD, QStringLiteral(DX_SAMPLE_UNIT).toInt());
    auto lite = Open(LiteData());
    int compartments = 0;
    for (;;) {
        ++compartments;
        ASSERT_EQ(p98->LHC()->Oddeleni()->ODD(), lite->LHC()->Oddeleni()->ODD());
        EXPECT_EQ(Content(p98->LHC()->Oddeleni()), Content(lite->LHC()->Oddeleni()))
            << "compartment " << lite->LHC()->Oddeleni()->ODD();
        ASSERT_EQ(p98->KonecOddeleni(), lite->KonecOddeleni());
        if (lite->KonecOddeleni()) break;
        p98->nactiOddeleni();
        lite->nactiOddeleni();
    }
    EXPECT_EQ(compartments, StoredCount());
    EXPECT_EQ(*p98->SeznamOddeleni(), *lite->SeznamOddeleni());

    // By number and back, as for the SQLite unit.
    const QStringList list = *p98->SeznamOddeleni();
    ASSERT_TRUE(p98->OddeleniDleCisla1(list[2].trimmed().toInt()));
    p98->nactiPredchazejiciOddeleni();
    EXPECT_EQ(p98->LHC()->Oddeleni()->ODD(), list[1].trimmed().toInt());
    p98->nactiOddeleni();
    EXPECT_EQ(p98->LHC()->Oddeleni()->ODD(), list[2].trimmed().toInt());
    EXPECT_EQ(p98->OddeleniDleCisla1(999), nullptr);
    EXPECT_EQ(Messages(), 0);
}

TEST_F(UnitWalk98, EditSaveRoundTripAndASecondUnit)
{
    const QString a = CopyP98(QStringLiteral("P"));
    const QString b = CopyP98(QStringLiteral("Q"));
    auto ua = Open(a);
    // Taken after A's opening, which makes the unit's missing
    // protection-status tables.
    const auto aBefore = TreeHashes(Path(QStringLiteral("root/P")));
    auto ub = Open(b);
    EXPECT_NE(ua->Source(), ub->Source());
    ub->nactiOddeleni();
    TOddeleni* c = ub->LHC()->Oddeleni();
    const int number = c->ODD();
    TPorost* stand = FirstStand(c);
    ASSERT_TRUE(stand);
    stand->SetPropertyStringByName(QStringLiteral("POR_TEXT"), QStringLiteral("jen Q"));
    stand->SetBylEditovan(true);
    ASSERT_TRUE(ub->UlozZnovuOddeleni(c));
    EXPECT_EQ(ub->LHC()->Oddeleni(), c);
    // The walk of B goes on after the saved compartment; A walks its own.
    ub->nactiOddeleni();
    EXPECT_EQ(ub->LHC()->Oddeleni()->ODD(), (*ub->SeznamOddeleni())[2].trimmed().toInt());
    EXPECT_EQ(Numbers(*ua).size(), StoredCount());
    ua.reset();
    EXPECT_EQ(TreeHashes(Path(QStringLiteral("root/P"))), aBefore);
    ub.reset();

    auto again = Open(b);
    TOddeleni* read = again->OddeleniDleCisla1(number);
    ASSERT_TRUE(read);
    EXPECT_EQ(FirstStand(read)->GetPropertyStringByName(QStringLiteral("POR_TEXT")), QStringLiteral("jen Q"));
    EXPECT_EQ(Messages(), 0);
}

// A unit opened read-only refuses the save: the edits stay, the user is
// told, the tables are as they were.
TEST_F(UnitWalk98, FailingSaveKeepsTheEdits)
{
    const QString dir = CopyP98(QStringLiteral("P"));
    const auto before = TreeHashes(dir);
    auto u = std::make_unique<TLesniCelek>();
    u->SetPouzeCteni(true);
    u->NajdiTypDatLHP(false, dir, true, true, true, false);
    u->nactiPrvniOddeleni();
    TOddeleni* c = u->LHC()->Oddeleni();
    TPorost* stand = FirstStand(c);
    ASSERT_TRUE(stand);
    stand->SetPropertyStringByName(QStringLiteral("POR_TEXT"), QStringLiteral("neulozeno"));
    stand->SetBylEditovan(true);
    EXPECT_FALSE(u->UlozZnovuOddeleni(c));
    EXPECT_GE(Messages(), 1);
    EXPECT_EQ(u->LHC()->Oddeleni(), c);
    EXPECT_EQ(stand->GetPropertyStringByName(QStringLiteral("POR_TEXT")), QStringLiteral("neulozeno"));
    EXPECT_EQ(TreeHashes(dir), before);
    u->nactiOddeleni();
    EXPECT_EQ(u->LHC()->Oddeleni()->ODD(), (*u->SeznamOddeleni())[1].trimmed().toInt());
}

// Building the compartment list is a pass over the compartment table: its
// progress is shown and moves on every tenth row. The SQLite unit's list
// comes from one query and shows none.
TEST_F(UnitWalk98, CompartmentListShowsItsProgress)
{
    using K = dx::ui::Interaction::Kind;
    auto u = Open(CopyP98(QStringLiteral("P")));
    m_ui.clear();
    u->NilujANactiSeznamOddeleni();
    ASSERT_TRUE(u->SeznamOddeleni());
    const int rows = StoredCount();
    std::vector<dx::ui::Interaction> seen;
    for (const auto& i : m_ui.interactions())
        if (i.kind == K::ProgressStart || i.kind == K::ProgressPosition || i.kind == K::ProgressEnd)
            seen.push_back(i);
    ASSERT_EQ(seen.size(), size_t(rows / 10 + 2));
    EXPECT_EQ(seen.front().kind, K::ProgressStart);
    EXPECT_EQ(seen.front().caption, QString::fromUtf8("Načítám  seznam oddělení z vyru98"));
    EXPECT_EQ(seen.front().first, 0);
    EXPECT_EQ(seen.front().second, rows);
    for (size_t i = 1; i + 1 < seen.size(); ++i) {
        EXPECT_EQ(seen[i].kind, K::ProgressPosition);
        EXPECT_EQ(seen[i].first, int(i) * 10);
    }
    EXPECT_EQ(seen.back().kind, K::ProgressEnd);
    EXPECT_FALSE(m_ui.progressActive());

    auto lite = Open(LiteData());
    m_ui.clear();
    lite->NilujANactiSeznamOddeleni();
    EXPECT_TRUE(m_ui.interactions(K::ProgressStart).empty());
}

// Each unit's storage module makes work tables of its own; what the
// management-set computations see is the current unit's.
TEST_F(UnitWalk98, WorkTablesAreTheCurrentUnitsOwn)
{
    EXPECT_EQ(CurrentMgmtSetWorkTables(), nullptr);
    auto p98 = Open(CopyP98(QStringLiteral("P")));
    TMgmtSetWorkTables* own98 = p98->MgmtSetWorkTables();
    ASSERT_NE(own98, nullptr);
    EXPECT_EQ(CurrentMgmtSetWorkTables(), own98);

    auto lite = Open(LiteData());
    TMgmtSetWorkTables* ownLite = lite->MgmtSetWorkTables();
    ASSERT_NE(ownLite, nullptr);
    EXPECT_NE(ownLite, own98);
    EXPECT_EQ(CurrentMgmtSetWorkTables(), ownLite);
    EXPECT_GT(ownLite->vv().CreationNumber(), own98->hstext().CreationNumber());

    // Making the first unit current again shows its tables; a freed unit
    // leaves none behind.
    SetCurrentForestUnit(p98.get());
    EXPECT_EQ(CurrentMgmtSetWorkTables(), own98);
    p98.reset();
    EXPECT_EQ(CurrentMgmtSetWorkTables(), nullptr);
}

// A unit whose tables cannot be read is never shown as an empty unit: the
// open fails with the reason, and nothing of the folder (or outside it) is
// changed.
TEST_F(UnitWalk98, AUnitThatCannotBeOpenedSaysWhy)
{
    struct Case {
        const char* name;
        std::function<void(const QString& data, const QString& outside)> damage;
        const char* says;
    };
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    const Case cases[] = {
        {"JournalWithoutItsOriginal",
            [&](const QString& d, const QString&) {
                write(d + "/.dxbatch/manifest", "0\t1\tDREVINA.DB\nend\n");
            },
            "cannot be restored"},
        {"JournalIsALink",
            [&](const QString& d, const QString& out) {
                write(out + "/j/manifest", "0\t1\tDREVINA.DB\nend\n");
                ASSERT_TRUE(QFile::link(out + "/j", d + "/.dxbatch"));
            },
            "is a link"},
        {"HeaderMissing", [](const QString& d, const QString&) { ASSERT_TRUE(QFile::remove(d + "/LHC.DB")); },
            "does not exist"},
        {"HeaderDamaged",
            [](const QString& d, const QString&) {
                QFile f(d + "/LHC.DB");
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                ASSERT_TRUE(f.resize(100));
            },
            "LHC.DB"},
        {"HeaderIsALink",
            [](const QString& d, const QString& out) {
                ASSERT_TRUE(QFile::copy(d + "/LHC.DB", out + "/LHC.DB"));
                ASSERT_TRUE(QFile::remove(d + "/LHC.DB"));
                ASSERT_TRUE(QFile::link(out + "/LHC.DB", d + "/LHC.DB"));
            },
            "is a link"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = CopyP98(QStringLiteral("D%1").arg(n));
        const QString outside = Path(QStringLiteral("outside%1").arg(n++));
        QDir().mkpath(outside);
        c.damage(dir, outside);
        const auto before = TreeHashes(dir);
        const auto outsideBefore = TreeHashes(outside);
        auto u = std::make_unique<TLesniCelek>();
        try {
            u->NajdiTypDatLHP(false, dir, true, false, true, false);
            ADD_FAILURE() << "the unit was opened";
        } catch (const EUnitOpen& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.says))) << e.what();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("LHC.DB"))) << e.what();
        }
        EXPECT_EQ(u->TypDatLHP(), NeniLHP);
        EXPECT_EQ(TreeHashes(dir), before);
        EXPECT_EQ(TreeHashes(outside), outsideBefore);
    }
}

// Tables the user may read but not write (a read-only share, an unpacked
// archive): the unit opens read-only and reads what a writable copy reads;
// a save is refused with a message and changes nothing. The permission
// bits count also for a user whom the system would let write.
TEST_F(UnitWalk98, TablesTheUserMayOnlyReadAreReadAndNotSaved)
{
    const QString writable = CopyP98(QStringLiteral("W"));
    const QString readOnly = CopyP98(QStringLiteral("R"));
    for (const QString& f : QDir(readOnly).entryList(QDir::Files))
        QFile::setPermissions(
            readOnly + QLatin1Char('/') + f, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const auto before = TreeHashes(readOnly);
    auto w = Open(writable);
    auto r = Open(readOnly);
    ASSERT_EQ(r->TypDatLHP(), vyr98);
    EXPECT_EQ(Messages(), 0);
    int compartments = 0;
    for (;;) {
        EXPECT_EQ(Content(r->LHC()->Oddeleni()), Content(w->LHC()->Oddeleni()));
        ++compartments;
        const bool end = w->KonecOddeleni();
        EXPECT_EQ(r->KonecOddeleni(), end);
        if (end || compartments > 100000) break;
        w->nactiOddeleni();
        r->nactiOddeleni();
    }
    EXPECT_EQ(compartments, StoredCount());
    r->nactiPrvniOddeleni();
    TOddeleni* c = r->LHC()->Oddeleni();
    TPorost* stand = FirstStand(c);
    ASSERT_TRUE(stand);
    stand->SetPropertyStringByName(QStringLiteral("POR_TEXT"), QStringLiteral("neulozeno"));
    stand->SetBylEditovan(true);
    EXPECT_FALSE(r->UlozZnovuOddeleni(c));
    EXPECT_GE(Messages(), 1);
    r.reset();
    EXPECT_EQ(TreeHashes(readOnly), before);
    for (const QString& f : QDir(readOnly).entryList(QDir::Files))
        QFile::setPermissions(readOnly + QLatin1Char('/') + f, QFile::ReadOwner | QFile::WriteOwner);
}

}  // namespace
