// The older Paradox copy of the sample unit as the unit data set reads it:
// the same compartments as the SQLite unit, by number, nothing ever
// written; the copy itself checked with pxlib.
#include "forest/unit/pxnumbers_test.h"
#include "forest/unit/unitfixture_test.h"

#include "forest/storage/paradox97/source97.h"
#include "forest/unit/unitsource.h"
#include "platform/tables/tables.h"

#include <set>

namespace {

// Decodes the literal as UTF-8, which the Czech message text compared below needs.
QString S(const char* t) { return QString::fromUtf8(t); }

// Stand designations with their stand groups' areas, species and the
// storeys' fellings, for comparing what two sources give.
QStringList Content(TOddeleni* c)
{
    // Gives one line per stand, built in list order, so two sources compare equal only if their
    // stands, groups, storeys and species also come in the same order. A stand with two groups has
    // two " | " parts in its line.
    QStringList lines;
    for (int i = 0; i < c->DilecMN()->Count(); ++i)
        for (int j = 0; j < c->DilecMN()->At(i)->PorostMN()->Count(); ++j) {
            TPorost* p = c->DilecMN()->At(i)->PorostMN()->At(j);
            QString line
                = p->CeleOznaceniKratce() + QLatin1Char(' ') + p->GetPropertyStringByName(S("MAJ_KOD"));
            for (int k = 0; k < p->PorostniSkupinaMN()->Count(); ++k) {
                TPorostniSkupina* s = p->PorostniSkupinaMN()->At(k);
                line += S(" | ") + s->GetPropertyStringByName(S("Plocha"));
                for (int l = 0; l < s->EtazMN()->Count(); ++l) {
                    TEtaz* e = s->EtazMN()->At(l);
                    line += S(" TO ") + e->GetPropertyStringByName(S("TO_P")) + S(" TV ")
                        + e->GetPropertyStringByName(S("TV_P"));
                    for (int m = 0; m < e->DrevinaMN()->Count(); ++m) {
                        TDrevina* d = e->DrevinaMN()->At(m);
                        line += QLatin1Char(' ') + d->DR_ZKR() + QLatin1Char(':')
                            + d->GetPropertyStringByName(S("ZAST")) + QLatin1Char(':')
                            + d->GetPropertyStringByName(S("DR_ZAS_CEL")) + QLatin1Char(':')
                            + d->GetPropertyStringByName(S("DR_TO")) + QLatin1Char(':')
                            + d->GetPropertyStringByName(S("DR_TV"));
                    }
                }
            }
            // These records hang on the stand and not on a group, so they follow the last group's
            // text.
            for (int k = 0; k < p->BezlesiMN()->Count(); ++k)
                line += S(" BZL ") + p->BezlesiMN()->At(k)->GetPropertyStringByName(S("BZL_P"));
            lines.append(line);
        }
    return lines;
}

using UnitWalk97 = SampleUnitTest;

TEST_F(UnitWalk97, ReadsWhatTheSqliteUnitHolds)
{
    // Both units are open at once and walked in step, so a difference is reported at the
    // compartment where it appears.
    auto p97 = Open(CopyP97(S("P")));
    ASSERT_EQ(p97->TypDatLHP(), vyr97);
    EXPECT_EQ(p97->JakBylNacten(), S("Vyr97-Paradox"));
    EXPECT_EQ(p97->LHC()->m_c.FLHC_KOD, QStringLiteral(DX_SAMPLE_UNIT).toInt());
    auto lite = Open(LiteData());
    int compartments = 0;
    // The end is tested after the comparison and before the next read, so the last compartment is
    // compared too. With three compartments the body runs three times and each unit advances
    // twice.
    for (;;) {
        ++compartments;
        ASSERT_EQ(p97->LHC()->Oddeleni()->ODD(), lite->LHC()->Oddeleni()->ODD());
        EXPECT_EQ(Content(p97->LHC()->Oddeleni()), Content(lite->LHC()->Oddeleni()))
            << "compartment " << lite->LHC()->Oddeleni()->ODD();
        // Has to be an ASSERT: the loop leaves on the SQLite unit's end alone, so with unequal
        // ends the Paradox unit would be read past its own.
        ASSERT_EQ(p97->KonecOddeleni(), lite->KonecOddeleni());
        if (lite->KonecOddeleni()) break;
        p97->nactiOddeleni();
        lite->nactiOddeleni();
    }
    // Catches a walk that ends too early in both units alike, which the comparisons inside the
    // loop would let pass.
    EXPECT_EQ(compartments, StoredCount());
    EXPECT_EQ(*p97->SeznamOddeleni(), *lite->SeznamOddeleni());

    // By number and back; a number past the last reads nothing.
    const QStringList list = *p97->SeznamOddeleni();
    // Jumps to the third entry, then steps back to the second and forward to the third again,
    // which shows that a read by number also moves the place the walk goes on from. The sample
    // needs at least three compartments for these indexes.
    ASSERT_TRUE(p97->OddeleniDleCisla1(list[2].trimmed().toInt()));
    p97->nactiPredchazejiciOddeleni();
    EXPECT_EQ(p97->LHC()->Oddeleni()->ODD(), list[1].trimmed().toInt());
    p97->nactiOddeleni();
    EXPECT_EQ(p97->LHC()->Oddeleni()->ODD(), list[2].trimmed().toInt());
    EXPECT_EQ(p97->OddeleniDleCisla1(999), nullptr);
    EXPECT_EQ(Messages(), 0) << m_ui.texts(dx::ui::Interaction::Kind::Message).join(S(" | ")).toStdString();
}

TEST_F(UnitWalk97, NothingIsWrittenAndTheUserIsTold)
{
    const QString dir = CopyP97(S("P"));
    // Hashes all of root97, the code lists as well as the unit, and does so before the opening, so
    // that a file changed by merely opening the unit would show.
    const auto before = TreeHashes(Path(S("root97")));
    auto u = Open(dir);
    TOddeleni* c = u->LHC()->Oddeleni();
    TPorost* stand = c->DilecMN()->At(0)->PorostMN()->At(0);
    stand->SetPropertyStringByName(S("POR_TEXT"), S("neulozeno"));
    // The stand is changed and marked as edited, so the refusal below is tested on a compartment
    // with something to save.
    stand->SetBylEditovan(true);
    EXPECT_FALSE(u->UlozZnovuOddeleni(c));
    EXPECT_TRUE(m_ui.texts(dx::ui::Interaction::Kind::Message)
                    .contains(S("Data typu Vyr97 se jen čtou; změny nelze uložit.")));
    // Asks the source directly, so the refusal is shown to come from the source itself and not
    // only from the unit data set above it.
    EXPECT_FALSE(u->Source()->Delete(*c));
    // The walk reads on; the by-number search past the end keeps its place.
    const int first = c->ODD();
    EXPECT_EQ(u->Source()->ReadByNumber(S("999"), BezBarvy1), nullptr);
    u->nactiOddeleni();
    EXPECT_NE(u->LHC()->Oddeleni()->ODD(), first);
    // The unit is destroyed before the second hashing, so anything written while closing would be
    // found too.
    u.reset();
    EXPECT_EQ(TreeHashes(Path(S("root97"))), before);
}

// A unit table whose columns are not the older set's: the unit does not
// open, and the message names the table and the column.
TEST_F(UnitWalk97, ATableOfOtherColumnsStopsTheOpeningWithItsName)
{
    const QString dir = CopyP97(S("P"));
    {
        // The inner block ends the table object's life before the unit opens the same folder.
        dx::tables::TTable t;
        t.SetDatabaseName(dir);
        t.SetTableName(S("PS.DB"));
        t.Open();
        std::vector<dx::tables::TFieldDef> fields = t.FieldDefs();
        // Only the width of PSK is changed; its name and type stay, so the opening has to compare
        // more than column names to notice it.
        for (auto& f : fields)
            if (f.Name.compare(S("PSK"), Qt::CaseInsensitive) == 0) f.Size = 10;
        // The definitions were copied out above, so the table can be deleted and made again under
        // its old name. It comes back without rows, which does not matter because only its columns
        // are under test.
        t.Close();
        t.DeleteTable();
        t.SetFieldDefs(fields);
        t.CreateTable({});
    }
    auto u = std::make_unique<TLesniCelek>();
    try {
        // Both calls stand inside the try, so the test accepts the exception from the opening or
        // from the first read.
        u->NajdiTypDatLHP(false, dir, true, false, true, false);
        u->nactiPrvniOddeleni();
        // Reached only if nothing was thrown; without this failure the test would pass with no
        // check made.
        ADD_FAILURE() << "opened: "
                      << m_ui.texts(dx::ui::Interaction::Kind::Message).join(S(" | ")).toStdString();
    } catch (const EUnitOpen& e) {
        EXPECT_TRUE(e.Message().contains(S("PS.DB"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(S("PSK"))) << e.Message().toStdString();
    }
}

// The copy the sample tool writes, read by pxlib: the older layout (no
// 1998 header column, no storey share of 2011, no special-status table),
// every species row, other land under its compartment.
TEST_F(UnitWalk97, TheSampleCopyHasTheOlderLayout)
{
    const QString data = S(DX_SAMPLE_ROOT "/LHC97/" DX_SAMPLE_UNIT "/data");
    const auto header = PxNumbers(data, "LHC.DB");
    // An ASSERT, because the lines below index the first row.
    ASSERT_EQ(header.size(), 1u);
    // Rows are keyed by column name, so a column the table lacks shows as a count of 0.
    EXPECT_EQ(header[0].count(S("LHC_PN_PRO")), 0u);
    EXPECT_EQ(header[0].at(S("LHC_KOD")), QStringLiteral(DX_SAMPLE_UNIT).toDouble());
    EXPECT_FALSE(QFileInfo::exists(data + S("/ZvlSt.DB")));
    const auto storeys = PxNumbers(data, "ETAZ.DB");
    // An empty table would let the loop below pass without checking a single row.
    ASSERT_FALSE(storeys.empty());
    for (const auto& row : storeys) EXPECT_EQ(row.count(S("PODIL_ET")), 0u);
    EXPECT_EQ(int(PxNumbers(data, "DREVINA.DB").size()),
        Sqlite3(LitePlan(), S("select count(*) from drevina")).value(0).toInt());
    // PxNumbers gives the IDs as doubles. Whole numbers of this kind are exact up to 2 to the
    // power 53, so looking them up by equality is reliable.
    std::set<double> compartmentIds;
    for (const auto& row : PxNumbers(data, "ODDELENI.DB")) compartmentIds.insert(row.at(S("ID")));
    const auto other = PxNumbers(data, "JINE_POZ.DB");
    EXPECT_EQ(int(other.size()), Sqlite3(LitePlan(), S("select count(*) from jine_poz")).value(0).toInt());
    // A set holds a value at most once, so 1 means that VAZBA is the ID of an existing compartment
    // and 0 that the row hangs on nothing.
    for (const auto& row : other) EXPECT_EQ(compartmentIds.count(row.at(S("VAZBA"))), 1u);
    for (const auto& row : PxNumbers(data, "OST_POZ.DB"))
        EXPECT_EQ(compartmentIds.count(row.at(S("VAZBA"))), 1u);
    EXPECT_TRUE(QFileInfo::exists(S(DX_SAMPLE_ROOT "/LHC97/CISELNIK/CIS_LT.DB")));
    EXPECT_TRUE(QFileInfo::exists(S(DX_SAMPLE_ROOT "/LHC97/CISELNIK/CIS_NALE.DB")));
}

}  // namespace
