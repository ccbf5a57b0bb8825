#include "forest/storage/paradox98/module.h"
#include "forest/storage/paradox98/paradox98fixture_test.h"

#include <QFile>

using namespace p98test;

TEST_F(Paradox98Test, CreationOpensTablesOnFirstRowsAndPasswordOnce)
{
    auto m = Create();
    auto m2 = Create();
    EXPECT_EQ(dx::tables::Session::Passwords().count(QLatin1String(kOvr98Password)), 1);
    for (int i = 0; i < int(T98::Count); ++i) EXPECT_TRUE(m->Table(T98(i)).Active()) << Ovr98TableInfo(T98(i)).component;
    EXPECT_EQ(m->Table(T98::ODD).FieldByName(QStringLiteral("ODD")).AsInteger(), 1);
    EXPECT_TRUE(m->CodeList(QStringLiteral("ZPUSOB"))->Active());
    EXPECT_TRUE(m->SettingsTable(QStringLiteral("OLH"))->Active());
    // The special-status table was made because it was missing.
    EXPECT_TRUE(QFile::exists(Data(QStringLiteral("ZvlSt.DB"))));
}

TEST_F(Paradox98Test, MissingDataFolderIsReported)
{
    TOvr98Options o = Options();
    o.dataDirectory = m_tmp.filePath(QStringLiteral("nowhere"));
    TOvr98 m(o);
    EXPECT_THROW(m.FormCreate(), Exception);
}

TEST_F(Paradox98Test, NastavPorostGoesToNearestRows)
{
    auto m = Create();
    m->NastavPorost(1, QStringLiteral("a"), QStringLiteral("1 "));
    EXPECT_EQ(m->Table(T98::Porost).FieldByName(QStringLiteral("ID")).AsInteger(), 30);
    // A stand that does not exist: the nearest row after it, no message.
    m->NastavPorost(1, QStringLiteral("a"), QStringLiteral("15"));
    EXPECT_EQ(m->Table(T98::Porost).FieldByName(QStringLiteral("ID")).AsInteger(), 31);
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(Paradox98Test, ProposalViewsShowTheirKindsOfTheStorey)
{
    auto m = Create();
    GoToStorey(*m);
    auto ids = [&](T98 t) {
        QList<int> out;
        TTable& v = m->Table(t);
        for (v.First(); !v.Eof(); v.Next()) out << v.FieldByName(QStringLiteral("ID")).AsInteger();
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(ids(T98::ZAL), QList<int>({90}));
    EXPECT_EQ(ids(T98::TEZOB), QList<int>({92}));
    EXPECT_EQ(ids(T98::NAVRH), QList<int>({93, 95}));  // 900001 is above the range
    EXPECT_EQ(ids(T98::Pror), QList<int>({94}));
    EXPECT_EQ(ids(T98::Navrh1), QList<int>({90, 91, 92, 93, 94, 95, 900001}));
}

TEST_F(Paradox98Test, ReadOnlyOpensEverythingReadOnlyAndChangesNoFile)
{
    const PxInfo before = ReadPx(Data(QStringLiteral("PS.DB")));
    SetDataJenProCteni(true);
    QFile::remove(m_phs + QStringLiteral("/ORGUR2.DB"));
    TOvr98 m(Options());
    for (int i = 0; i < int(T98::Count); ++i) EXPECT_TRUE(m.Table(T98(i)).ReadOnly());
    // A missing table is not made in read-only mode: the creation stops.
    EXPECT_THROW(m.FormCreate(), dx::tables::EDatabaseError);
    SetDataJenProCteni(false);
    EXPECT_FALSE(QFile::exists(m_phs + QStringLiteral("/ORGUR2.DB")));
    MakeTable(m_phs, QStringLiteral("ORGUR2.DB"), {I("KOD"), S("POPIS", 20)}, QStringLiteral("KOD"));
    SetDataJenProCteni(true);
    auto ro = Create();
    SetDataJenProCteni(false);
    EXPECT_FALSE(ro->Table(T98::SK).CanModify());
    EXPECT_EQ(ReadPx(Data(QStringLiteral("PS.DB"))).lengths, before.lengths);
    EXPECT_FALSE(QFile::exists(Data(QStringLiteral("ZvlSt.DB"))));
}

TEST_F(Paradox98Test, MissingOrgUnitListIsCreatedAndOfferedForFilling)
{
    QFile::remove(m_phs + QStringLiteral("/ORGUR2.DB"));
    QStringList labels;
    TOvr98Options o = Options();
    o.fillCodeList = [&](TTable& t, const QString& label) {
        labels << label;
        EXPECT_TRUE(t.Active());
    };
    auto m = Create(o);
    EXPECT_EQ(labels, QStringList{QString::fromUtf8("Zapiš čiselník revírů")});
    const PxInfo px = ReadPx(m_phs + QStringLiteral("/ORGUR2.DB"));
    EXPECT_EQ(px.lengths.count("KOD"), 1u);
    EXPECT_EQ(px.lengths.at("POPIS"), 20);
}

TEST_F(Paradox98Test, MissingCadastralListClosesTheListsAfterIt)
{
    QFile::remove(m_prog + QStringLiteral("/CISELNIK/Orp.db"));
    auto m = Create();
    EXPECT_TRUE(m->CodeList(QStringLiteral("Obce"))->Active());
    EXPECT_FALSE(m->CodeList(QStringLiteral("Orp"))->Active());
    EXPECT_FALSE(m->CodeList(QStringLiteral("KU6")) && m->CodeList(QStringLiteral("KU6"))->Active());
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(Paradox98Test, MissingOlhTableIsReportedAndCreationGoesOn)
{
    QFile::remove(m_phs + QStringLiteral("/OLH.DB"));
    auto m = Create();
    EXPECT_TRUE(Messages().contains(QStringLiteral("Nelze otevřít tabulku OLH")));
    EXPECT_TRUE(m->Table(T98::ETAZ).Active());
}

TEST_F(Paradox98Test, FreeingTheModulePostsAndCloses)
{
    {
        auto m = Create();
        m->Table(T98::ODD).Edit();
        m->Table(T98::ODD).FieldByName(QStringLiteral("ODD")).SetAsInteger(7);
    }
    TTable t;
    t.SetDatabaseName(m_data);
    t.SetTableName(QStringLiteral("ODDELENI.DB"));
    t.Open();
    EXPECT_TRUE(t.Locate(QStringLiteral("ODD"), {7}));
}

TEST_F(Paradox98Test, CreationLoadsTheUnitsDecreeRows)
{
    // A decree table that cannot be read is offered for deletion, so the
    // creation must have tried to load it from the settings folder.
    QFile f(m_phs + QStringLiteral("/MelDRVyhl.DB"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(300, '\x7f'));
    f.close();
    m_ui.queueYesNo(true);
    auto m = Create();
    bool asked = false;
    for (const auto& i : m_ui.interactions())
        asked = asked || (i.kind == dx::ui::Interaction::Kind::AskYesNo && i.text.contains(QStringLiteral("MelDRVyhl.DB")));
    EXPECT_TRUE(asked);
    EXPECT_FALSE(QFile::exists(m_phs + QStringLiteral("/MelDRVyhl.DB")));
    EXPECT_TRUE(m->Table(T98::ETAZ).Active());
}
