// The check, colour-state and message columns: answers on small trees
// worked by hand, the same answer where a record is missing as on the empty
// record a write would make, the code checks on the sample unit, and the
// messages shown (and nothing changed) by the message columns.
#include "forest/flat/flataccessor.h"
#include "forest/flat/flatcolumns.h"
#include "forest/flat/flattree_test.h"

#include "forest/records/colourmarks.h"
#include "forest/unit/unitfixture_test.h"

#include <gtest/gtest.h>

namespace {

using Kind = dx::ui::Interaction::Kind;

class CheckColumns : public FlatTreeTest {
protected:
    qint32 ReadInt(const char* name) { return acc->GetPropertyLongIntByName(QLatin1String(name)); }
    void Write(const char* name) { acc->SetPropertyBooleanByName(QLatin1String(name), true); }
    QStringList Messages() { return ui.texts(Kind::Message); }

    TEtaz* MakeStorey()
    {
        lhc->PorostniSkupinaVzdy()->SetPropertyStringByName(QStringLiteral("PSK"), QStringLiteral("1"));
        TEtaz* e = lhc->EtazVzdy();
        e->SetPropertyStringByName(QStringLiteral("ETAZ"), QStringLiteral("1"));
        return e;
    }
    TDrevina* AddSpecies(TEtaz* storey, const QString& code, int share = 0)
    {
        storey->DrevinaMN()->SetNovyPrvek(code);
        TDrevina* s = storey->DrevinaMN()->At(storey->DrevinaMN()->Count() - 1);
        s->SetPropertyStringByName(QStringLiteral("DR_ZKR"), code);
        s->SetPropertyLongIntByName(QStringLiteral("ZAST"), share);
        storey->DrevinaMN()->SetAktualniPrvek(s);
        return s;
    }
    void Set(TElement* r, const char* name, int v) { r->SetPropertyLongIntByName(QLatin1String(name), v); }
    // Marks the fields of a record aqua (blue: entered by hand).
    void MarkBlue(TObecnyLesniPrvek* r, std::initializer_list<const char*> fields, TColor colour = clAqua)
    {
        VlastnostiMNCreateKdyzNejsou(r);
        for (const char* f : fields) SetBarva(r, QLatin1String(f), colour);
    }
};

// Where the level has no record, a check reads what it reads once a write
// has made the empty record there, and the read itself makes nothing.
TEST_F(CheckColumns, WithoutTheRecordTheAnswerOfAnEmptyRecord)
{
    for (const TFlatColumn& col : FlatColumnsOfChecks()) {
        if (!(col.access & kFlatRead)) continue;
        SCOPED_TRACE(col.name);
        SetUp();  // a fresh tree: compartment, sub-compartment and stand only
        const int before = ElementCount();
        const QString without = acc->GetPropertyStringByName(QLatin1String(col.name));
        EXPECT_EQ(ElementCount(), before);
        ASSERT_NE(acc->RecordForWrite(col.level, TFlatLookup::Creating), nullptr);
        EXPECT_EQ(acc->GetPropertyStringByName(QLatin1String(col.name)), without);
    }
}

// Clearing mark, age and stocking, worked by hand.
TEST_F(CheckColumns, AgeStockingAndClearingAgree)
{
    TEtaz* storey = MakeStorey();
    struct Case {
        const char* mark;
        int age;
        int stocking;
        int species;
        int clearingAge;    // HolinaAVek0vPoradku
        int stockingAge;    // Vek0aZakmvPoradku
        int clearing;       // JeToHolina
        int markWellFormed; // OznEtazevPoradku
    };
    const Case cases[] = {
        {"0", 0, 0, 0, 1, 1, 1, 1},   // a clearing of age 0
        {"0", 5, 0, 0, 0, 0, 0, 1},   // a clearing with an age
        {"1", 0, 0, 0, 0, 1, 1, 1},   // age 0 but not marked as a clearing
        {"1", 35, 7, 1, 1, 1, 0, 1},  // a stand of 35 years, stocked
        {"1", 35, 0, 1, 1, 0, 0, 1},  // aged but not stocked
        {"1", 0, 7, 1, 0, 0, 0, 1},   // stocked at age 0
        {"1", 0, 0, 1, 0, 1, 0, 1},   // age 0 with a species: no clearing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mark << " age " << c.age << " stocking " << c.stocking);
        storey->SetPropertyStringByName(QStringLiteral("ETAZ"), QLatin1String(c.mark));
        Set(storey, "VEK", c.age);
        Set(storey, "ZAKM", c.stocking);
        storey->DrevinaMN()->SmazVsechnyPrvkyVMnozine();
        if (c.species) AddSpecies(storey, QStringLiteral("SM"), 100);
        EXPECT_EQ(ReadInt("HolinaAVek0vPoradku"), c.clearingAge);
        EXPECT_EQ(ReadInt("Vek0aZakmvPoradku"), c.stockingAge);
        EXPECT_EQ(ReadInt("JeToHolina"), c.clearing);
        EXPECT_EQ(ReadInt("OznEtazevPoradku"), c.markWellFormed);
    }
    // Marks as stored, bypassing the normalising write.
    struct Mark {
        const char* stored;
        int wellFormed;
    };
    for (const Mark m : {Mark {" 1 ", 1}, Mark {"12a", 1}, Mark {" 0b", 1}, Mark {"1a ", 0}, Mark {" 1A", 0},
             Mark {"  1", 0}, Mark {"12", 0}}) {
        storey->Texts().Set(TEtaz_FETAZ, QLatin1String(m.stored));
        EXPECT_EQ(ReadInt("OznEtazevPoradku"), m.wellFormed) << m.stored;
    }
    TPorostniSkupina* group = storey->OwnerPorostniSkupina();
    for (const Mark m : {Mark {" 1 ", 1}, Mark {" 1 / 2 ", 1}, Mark {" 1 /x", 0}}) {
        group->Texts().Set(TPorostniSkupina_FPSK, QLatin1String(m.stored));
        EXPECT_EQ(ReadInt("OznSkupinyvPoradku"), m.wellFormed) << m.stored;
    }
}

// The code checks of a unit without code lists: every code's name begins
// with "*" (0), except where the rule lets an empty value or a missing row
// pass.
TEST_F(CheckColumns, CodeChecksAndTheirRulesForEmptyValues)
{
    TEtaz* storey = MakeStorey();
    EXPECT_EQ(ReadInt("CisHSvPoradku"), 1);      // no management set
    EXPECT_EQ(ReadInt("CisTO_NALvPoradku"), 0);  // no urgency: no name
    EXPECT_EQ(ReadInt("CisPOSKOZ_DvPoradku"), 1);  // no species
    EXPECT_EQ(ReadInt("CisZVL_STATUTvPoradku"), 1);  // no special status

    TDrevina* spruce = AddSpecies(storey, QStringLiteral("SM"), 100);
    EXPECT_EQ(ReadInt("CisPOSKOZ_DvPoradku"), 1);  // no damage rows
    spruce->SetPropertyStringByName(QStringLiteral("IMISE"), QStringLiteral("02"));
    EXPECT_EQ(ReadInt("CisIMISEvPoradku"), 0);
    TPoskozeniMN* damages = spruce->PoskozeniMN();
    damages->SetNovyPrvek(QStringLiteral("1"));
    damages->SetAktualniPrvek(damages->At(0));
    EXPECT_EQ(ReadInt("CisPOSKOZ_DvPoradku"), 1);  // code 0
    Set(damages->At(0), "POSKOZ_D", 26);
    EXPECT_EQ(ReadInt("CisPOSKOZ_DvPoradku"), 0);

    // Forest type: the form first, then its name.
    TPorostniSkupina* group = storey->OwnerPorostniSkupina();
    group->Texts().Set(TLesniPlosnyPrvek_FLT, QStringLiteral("5b1"));
    EXPECT_EQ(ReadInt("LTvPoradku"), 0);
}

// The code checks on a stand group of the sample unit, whose codes are in
// its code lists; a code that is not there turns its check to 0.
class CheckColumnsOnSample : public SampleUnitTest { };

TEST_F(CheckColumnsOnSample, CodesOfTheSampleAreListed)
{
    RegisterScriptLineClasses();
    RegisterForestFlatClasses();
    auto unit = Open(LiteData());
    TLHC* lhc = unit->LHC();
    ASSERT_NE(lhc, nullptr);
    TOddeleni* odd = lhc->Oddeleni();
    ASSERT_NE(odd, nullptr);
    TPorostniSkupina* group = nullptr;
    TEtaz* storey = nullptr;
    for (int d = 0; d < odd->DilecMN()->Count() && !storey; ++d) {
        TDilec* dil = odd->DilecMN()->At(d);
        for (int p = 0; p < dil->PorostMN()->Count() && !storey; ++p) {
            TPorost* por = dil->PorostMN()->At(p);
            for (int g = 0; g < por->PorostniSkupinaMN()->Count() && !storey; ++g) {
                TPorostniSkupina* psk = por->PorostniSkupinaMN()->At(g);
                for (int e = 0; e < psk->EtazMN()->Count() && !storey; ++e) {
                    TEtaz* et = psk->EtazMN()->At(e);
                    if (et->DrevinaMN()->Count() == 0 || et->GetPropertyStringByName(QStringLiteral("HS")).isEmpty())
                        continue;
                    storey = et;
                    group = psk;
                    odd->DilecMN()->SetAktualniPrvek(dil);
                    dil->PorostMN()->SetAktualniPrvek(por);
                    por->PorostniSkupinaMN()->SetAktualniPrvek(psk);
                    psk->EtazMN()->SetAktualniPrvek(et);
                }
            }
        }
    }
    ASSERT_NE(storey, nullptr) << "the sample unit has no storey with species and a management set";
    TLHCPrezCele acc;
    acc.SetLHCpc(lhc);
    const auto check = [&](const char* name) { return acc.GetPropertyLongIntByName(QLatin1String(name)); };
    EXPECT_EQ(check("CisHSvPoradku"), 1);
    EXPECT_EQ(check("LTvPoradku"), 1) << qPrintable(group->GetPropertyStringByName(QStringLiteral("LT")));
    EXPECT_EQ(check("OznSkupinyvPoradku"), 1);
    EXPECT_EQ(check("OznEtazevPoradku"), 1);
    EXPECT_EQ(check("DR_ZKRvPoradku"), 1);

    storey->SetPropertyStringByName(QStringLiteral("HS"), QStringLiteral("98"));
    EXPECT_EQ(check("CisHSvPoradku"), 0);
    group->SetPropertyStringByName(QStringLiteral("LT"), QStringLiteral("9Q9"));
    EXPECT_EQ(check("LTvPoradku"), 0);
    storey->DrevinaMN()->SetAktualniPrvek(storey->DrevinaMN()->At(0));
    storey->DrevinaMN()->At(0)->SetPropertyStringByName(QStringLiteral("DR_ZKR"), QStringLiteral("QQ"));
    EXPECT_EQ(check("DR_ZKRvPoradku"), storey->DrevinaMN()->Count() == 1 ? 1 : 0);
}

// How the stock was entered: the colour state of the storey's way of
// determination, the way of the preceding species, and a conflict of two
// ways on one species.
TEST_F(CheckColumns, StockEntryWaysFromTheBlueMarks)
{
    TEtaz* storey = MakeStorey();
    EXPECT_EQ(ReadInt("SediBarvaZasob_a_M_Z_ZASOBY"), 1);  // no species
    EXPECT_EQ(ReadInt("PredchZadZasob"), 0);
    EXPECT_EQ(ReadInt("KonfliktBarevVZasobach"), 0);

    TDrevina* spruce = AddSpecies(storey, QStringLiteral("SM"), 60);
    TDrevina* beech = AddSpecies(storey, QStringLiteral("BK"), 40);
    Set(storey, "M_Z_ZASOBY", 2);  // volume per hectare
    MarkBlue(spruce, {"DR_ZAS_HA"});
    EXPECT_EQ(ReadInt("SediBarvaZasob_a_M_Z_ZASOBY"), 0);  // the beech lacks the mark
    MarkBlue(beech, {"DR_ZAS_HA"}, clFuchsia);
    EXPECT_EQ(ReadInt("SediBarvaZasob_a_M_Z_ZASOBY"), 0);  // fuchsia is blue, but not the code 5
    MarkBlue(beech, {"DR_ZAS_HA"});
    EXPECT_EQ(ReadInt("SediBarvaZasob_a_M_Z_ZASOBY"), 1);
    Set(storey, "M_Z_ZASOBY", 7);  // no field named
    MarkBlue(beech, {"DR_ZAS_HA"}, clWhite);
    EXPECT_EQ(ReadInt("SediBarvaZasob_a_M_Z_ZASOBY"), 1);

    // The preceding species' way, read on the beech; on the first species 0.
    struct Way {
        std::initializer_list<const char*> blue;
        int expected;
    };
    const Way ways[] = {{{"DR_ZAS_HA"}, 1}, {{"DR_ZAS_CEL"}, 2}, {{"POCET_KMENU"}, 3},
        {{"VYCETNI_ZAKLADNA"}, 4}, {{"ZAST", "DR_ZAS_HA"}, 0}, {{"DR_ZAS_CEL", "POCET_KMENU"}, 2}, {{}, 0}};
    for (const Way& w : ways) {
        MarkBlue(spruce, {"ZAST", "DR_ZAS_HA", "DR_ZAS_CEL", "POCET_KMENU", "VYCETNI_ZAKLADNA"}, clWhite);
        MarkBlue(spruce, w.blue);
        storey->DrevinaMN()->SetAktualniPrvek(beech);
        EXPECT_EQ(ReadInt("PredchZadZasob"), w.expected) << w.expected;
        storey->DrevinaMN()->SetAktualniPrvek(spruce);
        EXPECT_EQ(ReadInt("PredchZadZasob"), 0);
    }

    // Conflicts on the spruce: one blue field is a way, a second one a
    // conflict; a basal area alone is one way.
    struct Conflict {
        std::initializer_list<const char*> blue;
        int expected;
    };
    const Conflict conflicts[] = {{{"DR_ZAS_HA"}, 0}, {{"DR_ZAS_HA", "ZAST"}, 1}, {{"VYCETNI_ZAKLADNA"}, 0},
        {{"POCET_KMENU", "DR_ZAS_CEL"}, 1}, {{}, 0}};
    storey->DrevinaMN()->SetAktualniPrvek(spruce);
    for (const Conflict& c : conflicts) {
        MarkBlue(spruce, {"ZAST", "DR_ZAS_HA", "DR_ZAS_CEL", "POCET_KMENU", "VYCETNI_ZAKLADNA"}, clWhite);
        MarkBlue(spruce, c.blue);
        spruce->SetPropertyStringByName(QStringLiteral("ZPZADZAS"), QStringLiteral("2"));
        EXPECT_EQ(ReadInt("KonfliktBarevVZasobach"), c.expected) << c.expected;
        // The stored way is given up by the check.
        EXPECT_EQ(spruce->GetPropertyStringByName(QStringLiteral("ZPZADZAS")).trimmed(), QString());
    }
    // In a selection forest the way is not one of the five: no conflict.
    stand->SetPropertyStringByName(QStringLiteral("Vyb_Les"), QStringLiteral("A"));
    EXPECT_EQ(ReadInt("Vyberny_LES"), 1);
    MarkBlue(spruce, {"DR_ZAS_HA", "ZAST"});
    EXPECT_EQ(ReadInt("KonfliktBarevVZasobach"), 0);

    // The colour codes of the species' stock fields.
    MarkBlue(spruce, {"BON_A"}, clYellow);
    EXPECT_EQ(ReadInt("ZAST_BAR"), 5);
    EXPECT_EQ(ReadInt("BON_A_BAR"), 2);
    EXPECT_EQ(ReadInt("POCET_KMENU_BAR"), 1);
}

// Each message column shows its text after the beeps, whatever value is
// written, and changes nothing in the model.
TEST_F(CheckColumns, MessageColumnsShowTheirTextAndChangeNothing)
{
    TEtaz* storey = MakeStorey();
    TDrevina* spruce = AddSpecies(storey, QStringLiteral("SM"), 60);
    TDrevina* beech = AddSpecies(storey, QStringLiteral("BK"), 40);
    storey->DrevinaMN()->SetAktualniPrvek(spruce);
    struct Case {
        const char* column;
        const char* text;
    };
    const Case cases[] = {
        {"OzviSeNaCiselnik", "Hodnota není v číselníku!"},
        {"OzviSeNaOznSkupiny", "Označení porostní skupiny není správné!"},
        {"OzviSeNaOznEtaze", "Označení etáže není správné!"},
        {"OzviSeNaLT", "Lesní typ není vyplněn správně!"},
        {"OzviSeNaSLTnaPOR", "Soubor lesních typů neodpovídá porostu!"},
        {"OzviSeHolinaAVek0", "Věk je roven 0 a etáž neni označena jako holina, nebo věk není roven 0 a etáž je "
                              "označena jako holina."},
        {"OzviSeZakmAVek0", "Pokud je věk je roven 0 a musí být zakmenění rovno 0, a naopak."},
        {"OzviSeZakmVetsi", "Zakmenění příliš vysoké."},
        {"OzviSeNaDR_ZKR", "Zkratka dřeviny je chybně."},
        {"OzviSeNaZnovuDR_ZKR", "Zkratka dřeviny je chybně. Zadej ji znovu."},
        {"OzviSeNaProcentaZalesneni", "Plocha zalesnění není rovna součtu plochy dřevin zalesnění."},
        {"OzviSeNaStihlKoef", "Výška neodpovídá tloušťce."},
        {"OzviSeNaVyskaAVek", "Výška neodpovídá věku."},
        {"OzviSeNaMZDzeZales", "Navržené dřeviny k zalesnění nedosahují procenta MZD."},
        {"OzviSeMZDNesmiByt", "MZD nesmí být vyplněno."},
        {"OzviSeEtazVyplnena", "Etáž vyplněna."},
        {"VypisHodnoty", "Etáž VypisHodnoty..."},
        {"OzviSeNaKonfliktBarev", "Zásoba u dřeviny SM je zadána dvěma konfliktními způsoby. Změn tlačítkem $ "
                                  "modrou barvu jednoho z políček."},
    };
    storey->SetBylEditovan(false);
    spruce->SetBylEditovan(false);
    const int elements = ElementCount();
    for (const Case& c : cases) {
        for (const bool value : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.column << " " << value);
            ui.clear();
            acc->SetPropertyBooleanByName(QLatin1String(c.column), value);
            EXPECT_EQ(Messages(), QStringList {QString::fromUtf8(c.text)});
            EXPECT_FALSE(ui.interactions(Kind::Beep).empty());
            ASSERT_FALSE(ui.interactions().empty());
            EXPECT_EQ(ui.interactions().front().kind, Kind::Beep);  // the beeps come first
        }
        EXPECT_FALSE(acc->ClassType().Prop(QLatin1String(c.column))->CanRead()) << c.column;
    }
    EXPECT_EQ(ElementCount(), elements);
    EXPECT_FALSE(storey->BylEditovan());
    EXPECT_FALSE(spruce->BylEditovan());

    // The same species twice in the storey.
    ui.clear();
    Write("OzviSeNaStejnouDR_ZKR");
    EXPECT_TRUE(Messages().isEmpty());
    beech->SetPropertyStringByName(QStringLiteral("DR_ZKR"), QStringLiteral("SM"));
    Write("OzviSeNaStejnouDR_ZKR");
    EXPECT_EQ(Messages(), QStringList {QStringLiteral("Etáž obsahuje dvakrát dřevinu \"SM\".")});

    // The site index message only when the index is out of its range.
    const bool inRange = spruce->GetPropertyBooleanByName(QStringLiteral("BON_AvPoradku"));
    EXPECT_EQ(ReadInt("BON_AvPoradku"), inRange ? 1 : 0);
    ui.clear();
    Write("OzviSeNaBON_AvPoradku");
    EXPECT_EQ(Messages().size(), inRange ? 0 : 1);
    Set(spruce, "BON_A", inRange ? 99 : 24);
    const bool nowInRange = spruce->GetPropertyBooleanByName(QStringLiteral("BON_AvPoradku"));
    ASSERT_NE(nowInRange, inRange);
    ui.clear();
    Write("OzviSeNaBON_AvPoradku");
    EXPECT_EQ(Messages(), nowInRange ? QStringList {} : QStringList {QStringLiteral("Absolutni bonita je chybně.")});
    EXPECT_EQ(ElementCount(), elements);
}

// The stand letter implied by the site-type set and the stand's mark.
TEST_F(CheckColumns, SiteSetAgainstTheStandMark)
{
    TPorostniSkupina* group = MakeStorey()->OwnerPorostniSkupina();
    group->SetPropertyStringByName(QStringLiteral("SLT"), QStringLiteral("5B"));
    const QString implied = group->GetPropertyStringByName(QStringLiteral("PorostZeSLT"));
    ASSERT_FALSE(implied.isEmpty());
    stand->SetPropertyStringByName(QStringLiteral("POR"), implied.toLower());
    EXPECT_EQ(ReadInt("SLTnaPORNorvak"), 1);
    stand->SetPropertyStringByName(QStringLiteral("POR"), implied + QStringLiteral("x"));
    EXPECT_EQ(ReadInt("SLTnaPORNorvak"), 0);
}

}  // namespace
