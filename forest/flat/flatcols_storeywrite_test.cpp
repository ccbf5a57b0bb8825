// Writes of the storey and species columns: plain writes store the value
// and nothing else, the others go through the record's own rules (marks
// and codes normalised with the element renamed, an empty minimum share,
// site index classes, dry-tree volume, pollution code, afforestation
// areas); a write without the record makes a placeholder first.
#include "forest/flat/flataccessor.h"
#include "forest/flat/flattree_test.h"

#include "forest/records/colourmarks.h"

#include <gtest/gtest.h>

namespace {

class StoreyWriteColumns : public FlatTreeTest {
protected:
    QString Read(const char* name) { return acc->GetPropertyStringByName(QLatin1String(name)); }
    void Write(const char* name, const QString& v) { acc->SetPropertyStringByName(QLatin1String(name), v); }

    // A stand group "1" with a storey "1" and no species.
    TEtaz* MakeStorey()
    {
        lhc->PorostniSkupinaVzdy()->SetPropertyStringByName(QStringLiteral("PSK"), QStringLiteral("1"));
        TEtaz* e = lhc->EtazVzdy();
        e->SetPropertyStringByName(QStringLiteral("ETAZ"), QStringLiteral("1"));
        return e;
    }
    TDrevina* AddSpecies(TEtaz* storey, const QString& code)
    {
        storey->DrevinaMN()->SetNovyPrvek(code);
        TDrevina* s = storey->DrevinaMN()->At(storey->DrevinaMN()->Count() - 1);
        s->SetPropertyStringByName(QStringLiteral("DR_ZKR"), code);
        storey->DrevinaMN()->SetAktualniPrvek(s);
        return s;
    }
};

// Writes where the records are missing: a storey write makes the stand
// group and the storey, a species write makes the species (a species read
// before it made nothing).
TEST_F(StoreyWriteColumns, WritesMakeTheMissingRecordOnce)
{
    ASSERT_EQ(stand->PorostniSkupinaMN()->Count(), 0);
    Write("VEK", QStringLiteral("35"));
    ASSERT_EQ(stand->PorostniSkupinaMN()->Count(), 1);
    TPorostniSkupina* group = stand->PorostniSkupinaMN()->At(0);
    ASSERT_EQ(group->EtazMN()->Count(), 1);
    TEtaz* storey = group->EtazMN()->At(0);
    EXPECT_EQ(storey->GetPropertyLongIntByName(QStringLiteral("VEK")), 35);
    EXPECT_EQ(Read("VEK"), QStringLiteral("35"));

    EXPECT_EQ(Read("ZAST"), QStringLiteral("0"));
    EXPECT_EQ(storey->DrevinaMN()->Count(), 0);
    Write("ZAST", QStringLiteral("60"));
    ASSERT_EQ(storey->DrevinaMN()->Count(), 1);
    EXPECT_EQ(storey->DrevinaMN()->At(0)->GetPropertyLongIntByName(QStringLiteral("ZAST")), 60);
    Write("TLOUSTKA", QStringLiteral("28"));
    EXPECT_EQ(storey->DrevinaMN()->Count(), 1);
    EXPECT_EQ(Read("ZAST"), QStringLiteral("60"));
    EXPECT_EQ(Read("TLOUSTKA"), QStringLiteral("28"));
}

// Every plain write stores the value as the column reads it back, on the
// record of its level, and leaves the edited flags and the storey's sums
// alone.
TEST_F(StoreyWriteColumns, PlainWritesStoreTheValueOnly)
{
    TEtaz* storey = MakeStorey();
    TDrevina* species = AddSpecies(storey, QStringLiteral("SM"));
    storey->SetBylEditovan(false);
    species->SetBylEditovan(false);
    struct Case {
        const char* name;
        const char* value;
        TElement* record;
        const char* stored = nullptr;  // the record's property that keeps it, where the
                                       // column reads a value computed from it
    };
    const Case cases[] = {
        {"HS", "25", storey},
        {"ETAZ_PP", "2.5", storey},
        {"ETAZ_PS", "2.25", storey},
        {"ETAZ_PSMenit", "True", storey},
        {"OBMYTI", "110", storey},
        {"OBN_DOBA", "30", storey},
        {"POC_OBNOVY", "91", storey},
        {"VEK", "85", storey},
        {"ZAKM", "9", storey},
        {"M_Z_ZASOBY", "2", storey},
        {"KVAL_HS", "3", storey},
        {"Rok_zjisteni_zasoby", "2019", storey},
        {"HOSP_TV", "N", storey},
        {"PRO_P", "0.4", storey},
        {"PRO_PMenit", "True", storey},
        {"PRO_NAL", "2", storey},
        {"PRO_POC", "1", storey},
        {"TV_P", "1.1", storey},
        {"TV_PMenit", "True", storey},
        {"TV_NAL", "1", storey},
        {"TV_POC", "2", storey},
        {"TO_P", "0.7", storey},
        {"TO_PMenit", "True", storey},
        {"TO_NAL", "3", storey},
        {"TO_DUVOD", "1", storey},
        {"TO_ZPUSOB", "N", storey},
        {"EKOL_HOD", "A", storey},
        {"TVYB_P", "0.3", storey},
        {"TVYB_NAL", "2", storey},
        {"ZP_TEZ_ST", "4", storey},
        {"TER_TYP_ST", "2", storey},
        {"NALEH_ST", "1", storey},
        {"ZAST", "70", species},
        {"TLOUSTKA", "32", species},
        {"VYSKA", "27", species},
        {"POCET_KMENU", "450", species},
        {"VYCETNI_ZAKLADNA", "31.5", species},
        {"GEN_KLAS", "B", species},
        {"VYB_STR", "2", species},
        {"DR_PUVOD", "A", species},
        {"PROC_SOUS", "12", species},
        {"DR_KVAL", "1", species},
        {"BON_R", "3", species, "BON_R_XML"},
        {"Vi", "1.75", species},
        {"METODA_ZJISTENI_PRIRUSTU", "2", species},
        {"DR_CBP", "40", species, "ffDR_CBP"},
        {"POC_JEHL", "3", species},
        {"ZPZADZAS", "1", species},
        {"DR_STAV_ZPRAC", "Z", species},
        {"N_ProcentoTV", "15", species},
        {"ZpZadTV", "2", species},
        {"TV_STAV_ZPRAC", "Z", species},
        {"ZpZadTO", "3", species},
        {"TO_STAV_ZPRAC", "Z", species},
        {"DR_TVYB", "17", species},
    };
    const int elements = ElementCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString value = QString::fromUtf8(c.value);
        Write(c.name, value);
        if (!c.stored) {
            EXPECT_EQ(Read(c.name), value);
        }
        EXPECT_EQ(c.record->GetPropertyStringByName(QLatin1String(c.stored ? c.stored : c.name)), value);
    }
    EXPECT_EQ(ElementCount(), elements);
    EXPECT_FALSE(storey->BylEditovan());
    EXPECT_FALSE(species->BylEditovan());
    // Still one species, and the share is not spread over the storey.
    EXPECT_EQ(storey->DrevinaMN()->Count(), 1);
    EXPECT_EQ(Read("ZastoupeniDrevin"), QStringLiteral("70"));
}

// The writes with a rule, each as the record applies it.
TEST_F(StoreyWriteColumns, WritesThroughTheRecordsRules)
{
    TEtaz* storey = MakeStorey();
    TDrevina* species = AddSpecies(storey, QStringLiteral("SM"));

    // Storey mark: normalised, the element renamed.
    Write("ETAZ", QStringLiteral("2"));
    const QString mark = storey->GetPropertyStringByName(QStringLiteral("ETAZ"));
    EXPECT_EQ(mark.trimmed(), QStringLiteral("2"));
    EXPECT_EQ(Read("ETAZ"), mark);
    EXPECT_EQ(storey->GetName(), storey->OwnerPorostniSkupina()->EtazMN()->JmenoProKlic(mark));

    // Minimum share of soil-improving species: text and integer forms.
    Write("MZDs", QString());
    EXPECT_EQ(storey->GetPropertyLongIntByName(QStringLiteral("MZD")), -1);
    EXPECT_EQ(Read("MZDs"), QString());
    Write("MZDi", QStringLiteral("3"));
    EXPECT_EQ(storey->GetPropertyLongIntByName(QStringLiteral("MZD")), 3);
    EXPECT_EQ(Read("MZDs"), QStringLiteral("3"));
    Write("MZDs", QStringLiteral("12"));
    EXPECT_EQ(Read("MZDi"), QStringLiteral("12"));

    // Species code: upper case, three characters, the element renamed; the
    // code reads trimmed.
    Write("DR_ZKR", QStringLiteral("bk"));
    EXPECT_EQ(Read("DR_ZKR"), QStringLiteral("BK"));
    EXPECT_EQ(species->GetName(), storey->DrevinaMN()->JmenoProKlic(QStringLiteral("BK ")));
    Write("DR_ZKR", QStringLiteral("SM"));

    // Site index: a relative class goes through the growth tables, an
    // absolute index is stored.
    Write("BON_RVyhl", QStringLiteral("5"));
    const int absolute5 = species->GetPropertyLongIntByName(QStringLiteral("BON_A"));
    EXPECT_GT(absolute5, 9);
    Write("BON_A", QStringLiteral("25"));
    EXPECT_EQ(Read("BON_A"), QStringLiteral("25"));
    Write("BON_A", QStringLiteral("5"));
    EXPECT_EQ(Read("BON_A").toInt(), absolute5);
    Write("BON_RVyhl", QStringLiteral("12"));  // outside 0 to 9
    EXPECT_EQ(Read("BON_A"), QStringLiteral("0"));

    // Dry trees: the volume written becomes a share of the total volume.
    Write("DR_ZAS_CEL", QStringLiteral("200"));
    EXPECT_EQ(Read("DR_ZAS_CEL"), QStringLiteral("200"));
    Write("OBJ_SOUS", QStringLiteral("30"));
    EXPECT_EQ(Read("PROC_SOUS"), QStringLiteral("15"));
    Write("DR_ZAS_CEL", QStringLiteral("0"));
    Write("OBJ_SOUS", QStringLiteral("30"));
    EXPECT_EQ(Read("PROC_SOUS"), QStringLiteral("0"));

    // Volumes are stored as given while the under-bark switch is off.
    for (const char* name : {"ZAS_TAB_HA", "DR_ZAS_HA", "DR_TV", "DR_TO", "N_ObjemHaTV"}) {
        Write(name, QStringLiteral("123"));
        EXPECT_EQ(Read(name), QStringLiteral("123")) << name;
    }

    // Selection-forest structure as a number, pollution as a code.
    Write("VYB_STRInt", QStringLiteral("4"));
    EXPECT_EQ(Read("VYB_STR"), QStringLiteral("4"));
    Write("IMISE", QStringLiteral("0 / 1"));
    EXPECT_EQ(species->Texts().Get(TDrevina_FIMISE), QStringLiteral("01"));
    EXPECT_EQ(Read("IMISE"), QStringLiteral("0/1"));
    Write("IMISE", QStringLiteral("02"));
    EXPECT_EQ(species->Texts().Get(TDrevina_FIMISE), QStringLiteral("02"));
}

// The described afforestation area: spread over the rows by their shares
// when these sum to less than 100 (each changed row marked edited), the
// storey's afforestation area when they sum to 100.
TEST_F(StoreyWriteColumns, DescribedAfforestationAreaSpreadByShares)
{
    TEtaz* storey = MakeStorey();
    TZalesneniMN* rows = storey->ZalesneniMN();
    rows->SetNovyPrvek(QStringLiteral("SM"));
    rows->SetNovyPrvek(QStringLiteral("BK"));
    TZalesneni* spruce = rows->At(0);
    TZalesneni* beech = rows->At(1);
    spruce->SetPropertyLongIntByName(QStringLiteral("ZAL_DR_P"), 30);
    beech->SetPropertyLongIntByName(QStringLiteral("ZAL_DR_P"), 20);
    spruce->SetBylEditovan(false);
    beech->SetBylEditovan(false);

    Write("ZAL_P_TAX", QStringLiteral("1.53"));
    EXPECT_DOUBLE_EQ(spruce->GetPropertyFloatByName(QStringLiteral("ZAL_P")), 0.46);  // 0.459
    EXPECT_DOUBLE_EQ(beech->GetPropertyFloatByName(QStringLiteral("ZAL_P")), 0.31);   // 0.306
    EXPECT_TRUE(spruce->BylEditovan());
    EXPECT_TRUE(beech->BylEditovan());

    beech->SetPropertyLongIntByName(QStringLiteral("ZAL_DR_P"), 70);
    Write("ZAL_P_TAX", QStringLiteral("2"));
    EXPECT_NEAR(Read("ZAL_P_ETAZ").toDouble(), 2.0, 1e-9);
    EXPECT_NEAR(storey->GetPropertyFloatByName(QStringLiteral("ZAL_P")), 2.0, 1e-9);

    Write("ZAL_P_ETAZ", QStringLiteral("3"));
    EXPECT_NEAR(Read("ZAL_P_ETAZ").toDouble(), 3.0, 1e-9);
}

// The colour codes of the storey's area and minimum-share marks.
TEST_F(StoreyWriteColumns, StoreyColourCodes)
{
    EXPECT_EQ(Read("ETAZ_PS_BAR"), QStringLiteral("-1"));  // no storey: no mark, nothing made
    EXPECT_EQ(stand->PorostniSkupinaMN()->Count(), 0);
    TEtaz* storey = MakeStorey();
    EXPECT_EQ(Read("MZDs_BAR"), QStringLiteral("-1"));
    VlastnostiMNCreateKdyzNejsou(storey);
    struct Case {
        TColor colour;
        int code;
    };
    const Case cases[] = {{clAqua, 5}, {clFuchsia, 42}, {clYellow, 2}, {clWhite, 1}, {clInfoBk, 0}};
    for (const Case& c : cases) {
        SetBarva(storey, QStringLiteral("ETAZ_PS"), c.colour);
        SetBarva(storey, QStringLiteral("MZDs"), c.colour == clAqua ? clYellow : clAqua);
        EXPECT_EQ(acc->GetPropertyLongIntByName(QStringLiteral("ETAZ_PS_BAR")), c.code);
        EXPECT_EQ(acc->GetPropertyLongIntByName(QStringLiteral("MZDs_BAR")), c.colour == clAqua ? 2 : 5);
    }
    EXPECT_FALSE(acc->ClassType().Prop(QStringLiteral("MZDs_BAR"))->CanWrite());
}

}  // namespace
