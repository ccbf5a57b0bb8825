// The stand group's identity, site and note columns and the site columns of
// the non-forest land and the other land: writes go through the record's
// own rules (mark normalised and unique, forest type and tax code in their
// forms, note appended once), reads see the record of their own level.
#include "forest/flat/flataccessor.h"
#include "forest/flat/flattree_test.h"

#include <gtest/gtest.h>

namespace {

using Kind = dx::ui::Interaction::Kind;

class GroupSiteColumns : public FlatTreeTest {
protected:
    QString Read(const char* name) { return acc->GetPropertyStringByName(QLatin1String(name)); }
    void Write(const char* name, const QString& v) { acc->SetPropertyStringByName(QLatin1String(name), v); }
    int Messages() { return int(ui.interactions(Kind::Message).size()); }
};

// A mark written by either name is normalised and renames the group; the
// exchange form reads it without blanks; a mark another group of the stand
// holds is refused with the record's message and changes nothing.
TEST_F(GroupSiteColumns, MarkWritesRenameTheGroupAndRefuseATakenMark)
{
    Write("PSK", QStringLiteral("2"));
    ASSERT_EQ(stand->PorostniSkupinaMN()->Count(), 1);
    TPorostniSkupina* group = stand->PorostniSkupinaMN()->At(0);
    const QString stored = group->GetPropertyStringByName(QStringLiteral("PSK"));
    EXPECT_EQ(Read("PSK"), stored);
    EXPECT_EQ(stored.trimmed(), QStringLiteral("2"));
    EXPECT_EQ(Read("PSK_XML"), QStringLiteral("2"));
    EXPECT_EQ(group->GetName(), stand->PorostniSkupinaMN()->JmenoProKlic(stored));
    EXPECT_EQ(Read("PSK_CELEOZNACENI"), QStringLiteral("1a2"));

    Write("PSK_XML", QStringLiteral("3"));
    EXPECT_EQ(Read("PSK_XML"), QStringLiteral("3"));
    EXPECT_EQ(group->GetName(), stand->PorostniSkupinaMN()->JmenoProKlic(Read("PSK")));

    stand->PorostniSkupinaMN()->SetNovyPrvek(QStringLiteral("4"));
    TPorostniSkupina* other = stand->PorostniSkupinaMN()->At(1);
    other->SetPropertyStringByName(QStringLiteral("PSK"), QStringLiteral("4"));
    stand->PorostniSkupinaMN()->SetAktualniPrvek(group);
    for (const char* name : {"PSK", "PSK_XML"}) {
        SCOPED_TRACE(name);
        const int before = Messages();
        Write(name, QStringLiteral("4"));
        EXPECT_EQ(Read("PSK_XML"), QStringLiteral("3"));
        ASSERT_EQ(Messages(), before + 1);
        EXPECT_TRUE(ui.interactions(Kind::Message).back().text.contains(QStringLiteral("už existuje")));
    }
    EXPECT_EQ(stand->PorostniSkupinaMN()->Count(), 2);
}

// Site and management fields: the record's forms on write (forest type,
// tax code), the plain ones stored as given, and the fields that share one
// record field.
TEST_F(GroupSiteColumns, SiteAndManagementFieldsOfTheGroup)
{
    struct Step {
        const char* write;
        const char* value;
        const char* read;
        const char* expected;
    };
    const Step steps[] = {
        {"LT", " 5b 1", "LT", "5B1"},
        {"SLT", "", "SLT", "5B"},  // too short: the forest type's first two characters
        {"SLT", "6s", "SLT", "6s"},  // stored as given
        {"SLT", "6S", "STAN_RADA", "S"},
        {"PLT", "5Bx", "PLT", "5Bx"},
        {"DAN", "ab", "DAN", "AB"},
        {"PRIB_VZD", "3", "PRIB_VZD", "3"},
        {"HOSP_TVAR", "V", "HOSP_TVAR", "V"},
        {"TER_TYP", "2", "TER_TYP", "2"},
        {"Terenni_skupina", "B", "Terenni_skupina", "B"},
        {"Uzivatel", "12", "Uzivatel", "12"},
        {"KVAL_P", "7", "KVAL_P", "7"},
        {"SKUPPARC", "PK-12", "SKUPPARC", "PK-12"},
        {"LVS", "4", "LVS", "4"},
        {"PSK_P0", "1.25", "PSK_P0", "1.25"},
        {"PSK_V", "1.3", "PSK_V", "1.3"},
        {"PSK_P", "3.456", "PSK_P", "3.46"},
        {"PSK_P", "0.001", "PSK_P", "3.46"},  // 0.001 ha or less is ignored
        {"TxtNepis", "x", "TxtNepis", "x"},
        {"TypManag", "M1", "TypManag", "M1"},
        {"StareOzn", "12b1", "StareOzn", "12b1"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.write);
        Write(s.write, QString::fromUtf8(s.value));
        EXPECT_EQ(Read(s.read), QString::fromUtf8(s.expected)) << s.read;
    }
    // The writes went to one placeholder group, made by the first write.
    ASSERT_EQ(stand->PorostniSkupinaMN()->Count(), 1);
    TPorostniSkupina* group = stand->PorostniSkupinaMN()->At(0);
    EXPECT_EQ(group->GetPropertyStringByName(QStringLiteral("DAN")), QStringLiteral("AB"));
    EXPECT_FALSE(group->BylEditovan());
}

// The note: appended through the record's rule once, with the NMD and DTO
// tails kept last; a note too long to take more says so with the group's
// full designation.
TEST_F(GroupSiteColumns, NoteAppendedOnceAndTheLimitTold)
{
    Write("PSK", QStringLiteral("1"));
    Write("PSK_TEXT", QStringLiteral("pozn DTO:d1 NMD:n1"));
    Write("PSK_PRIDPOZN", QStringLiteral("nová"));
    const QString once = Read("PSK_TEXT");
    EXPECT_TRUE(once.contains(QStringLiteral("nová")));
    EXPECT_TRUE(once.endsWith(QStringLiteral("NMD:n1 DTO:d1 "))) << qPrintable(once);
    Write("PSK_PRIDPOZN", QStringLiteral("nová"));
    EXPECT_EQ(Read("PSK_TEXT"), once);
    EXPECT_FALSE(acc->ClassType().Prop(QStringLiteral("PSK_PRIDPOZN"))->CanRead());

    const QString full(1100, QLatin1Char('x'));
    Write("PSK_TEXT", full);
    const int before = Messages();
    Write("PSK_PRIDPOZN", QStringLiteral("pastva"));
    EXPECT_EQ(Read("PSK_TEXT"), full);
    ASSERT_EQ(Messages(), before + 1);
    EXPECT_EQ(ui.interactions(Kind::Message).back().text,
        QStringLiteral("Do poznámky skupiny ") + stand->PorostniSkupinaMN()->At(0)->CeleOznaceni()
            + QStringLiteral(" nelze přidat."));
}

// The site columns of the non-forest land and the other land read their own
// parcel, never the stand group's, and LVS writes reach the parcel only.
TEST_F(GroupSiteColumns, SiteColumnsOfTheOtherParcels)
{
    Write("LT", QStringLiteral("5B1"));
    Write("LVS", QStringLiteral("2"));
    TBezlesi* barren = lhc->BezlesiVzdy();
    barren->SetPropertyStringByName(QStringLiteral("LT"), QStringLiteral("3K2"));
    barren->SetPropertyStringByName(QStringLiteral("PLT"), QStringLiteral("3Kx"));
    TJinyPozemek* land = lhc->JinyPozemekVzdy();
    land->SetPropertyStringByName(QStringLiteral("LT"), QStringLiteral("7M1"));
    land->SetPropertyStringByName(QStringLiteral("SLT"), QStringLiteral("7N"));

    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {{"LT_BZL", "3K2"}, {"SLT_BZL", "3K"}, {"PLT_BZL", "3Kx"}, {"LT_JP", "7M1"},
        {"SLT_JP", "7N"}, {"PLT_JP", ""}, {"LT", "5B1"}, {"SLT", "5B"}};
    for (const Case& c : cases) EXPECT_EQ(Read(c.name), QLatin1String(c.expected)) << c.name;

    Write("LVS_BZL", QStringLiteral("5"));
    Write("LVS_JP", QStringLiteral("6"));
    EXPECT_EQ(barren->GetPropertyLongIntByName(QStringLiteral("LVS")), 5);
    EXPECT_EQ(land->GetPropertyLongIntByName(QStringLiteral("LVS")), 6);
    EXPECT_EQ(Read("LVS"), QStringLiteral("2"));
    EXPECT_EQ(Read("LVS_BZL"), QStringLiteral("5"));
    EXPECT_EQ(Read("LVS_JP"), QStringLiteral("6"));
}

}  // namespace
