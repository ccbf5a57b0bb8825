// The unit's statistics pass: the steps that hand a compartment to the
// sets, the rows that write their tables, and the passes over the unit.
#include "forest/stats/unitpass.h"

#include "forest/stats/ageclasses.h"
#include "forest/stats/categorylists.h"
#include "forest/stats/seedstands.h"
#include "forest/stats/statistics.h"
#include "forest/stats/targetsets.h"
#include "forest/unit/lesnicelek.h"

#include <QDir>

#include <unordered_set>

namespace {

// One step of a compartment: the set, the text shown after the compartment
// number (none: no text) and whether the set's pass gets the progress edit.
struct TKrok {
    // Looked up by this string at run time, so a misspelt name still compiles. ASCII only, because
    // it is turned into a QString through QLatin1String.
    const char* property;
    // Begins with its own space, since it is joined directly to the compartment number. nullptr
    // leaves the previous step's text on show: LViceEtazStup2aMN runs under the text of
    // LViceEtazStup1aMN.
    const char* text;
    // When false, PripoctiOddeleni gets an empty TStatusText instead of the unit's infoEdit.
    bool withInfo;
};

// Several texts name another table than the set writes; they are shown as
// they stand.
const TKrok kKroky[] = {
    {"OddeleniPoOrgUrovnichMN", " do tabulky OddOrgUr.db", false},
    {"PlochyLesnichTypu1MN", " do tabulky CHS_LT.db", false},
    {"PlochyLesnichTypuCil_HSMN", " do tabulky CHS_LT.db", false},
    {"VybLHPBolvekMN", " do tabulky VybLHPBol.db", true},
    {"VybLHPBolvekDrevinyMN", " do tabulky VybLHPBolDr.db", true},
    {"PlochyDR_LoupaniMN", " do tabulky ttt1.db", true},
    {"PlochyOLHMN", " do tabulky PlochyOLH.db", true},
    {"PlochyDR_ImiseMN", " do tabulky ttt2.db", true},
    {"PlochyORP_FenKlasMN", " do tabulky ttt3.db", true},
    {"PlochyORP_KatParKodMN", " do tabulky ttt4.db", true},
    {"PlochyORP_SK_BzlJpOstMN", " do tabulky ttt5.db", true},
    {"PlochyVychZasahMN", " do tabulky ttt6.db", true},
    {"PlochyAPocetJPRLMN", " do tabulky ttt7.db", true},
    {"PlochyVEK_STMN", " do tabulky ttt8.db", true},
    {"PlochyVEK_VyskaMN", " do  PlochyVEK_Vyska ", true},
    {"KubikyVEK_STdrevMN", " do tabulky ttt8a.db", true},
    {"PlochyObmytObnDobaMN", " do tabulky ttt8.db", true},
    {"PlochyZAl_DRUHMN", " do tabulky ttt9.db", true},
    {"PlochyTrofickychRadMN", " do tabulky TROF.db", true},
    {"PlochyLesnichTypuKelmarekMN", " do tabulky LT.db", true},
    {"KubikySousiMN", " do tabulky LT.db", true},
    {"PlochyCilHSzLTMN", " do tabulky CilHS.db", true},
    {"PlochyCilHSzHSMN", nullptr, true},
    {"PlochyCilHSDrevMN", " do tabulky CilHSDr.db", true},
    {"PlochyLvsMN", " do tabulky LVS.db", true},
    {"PlochyPloMN", " do tabulky PLO.db", true},
    {"LEtazStup1MN", " do tabulky LEtazStup1.db", false},
    {"LEtazStup1DrevMN", " do tabulky EtSt1Dr.db", false},
    {"LViceEtazStup1aMN", " do tabulky LViceEtazStup1.db", false},
    {"LViceEtazStup2aMN", nullptr, false},
    {"LViceEtazStup3aMN", nullptr, false},
    {"LViceEtazStup4aMN", nullptr, false},
    {"LViceEtazStupVseMN", nullptr, false},
    {"LSeznDrevinHmotnMN", " do tabulky LSeznDrevinHmotn.db", false},
    {"LZpusobZjZasobMN", " do tabulky LZpusobZjZasob.db", false},
    {"LHoliny_vxyzMN", " do tabulky LHoliny_vxyz.db", false},
    {"LMytEtZakm6MN", " do tabulky LMytEtZakm6.db", false},
    {"LVelkeTezbyMN", " do tabulky LVelkeTezby.db", false},
    {"LDuvodyTezbyVsechnyMN", " do tabulky LDuvTezVse.db", false},
    {"LDuvodyTezbyPod80letMN", " do tabulky LDuvTezPod80.db", false},
    {"LDuvodyTezbyVetsi1HaMN", " do tabulky LDuvTez1Ha.db", false},
    {"LEtazeDleKtgHSMN", " do tabulky LEtazeDleKtgHS.db", false},
    {"LEtazeDleReviruHSMN", " do tabulky LEtazeDleReviruHS.db", false},
    {"LPlanovaneProrezavky", " do tabulky PlanovaneProrezavky", false},
    {"LPlanovaneProrezavkyNal1", " do tabulky PlanovaneProrezavkyNal1 ", false},
    {"LProbirkaDo40", " do tabulky ProbirkaDo40", false},
    {"LProbirkaDo40Nal1", " do tabulky ProbirkaDo40Nal1", false},
    {"LProbirkaNad40", " do tabulky ProbirkaNad40", false},
    {"LProbirkaNad40Nal1", " do tabulky ProbirkaNad40Nal1", false},
    {"LUkolyTezby", " do tabulky UkolyTezby", false},
    {"LUkolyTV", " do tabulky UkolyTV ", false},
    {"LUkolyTVDo40", " do tabulky UkolyTVDo40", false},
    {"LUkolyTVNad40", " do tabulky UkolyTVNad40", false},
    {"LUkolyProrez", " do tabulky UkolyProrez", false},
    {"LUkolyZalesneni", " do tabulky UkolyZalesneni", false},
    {"LKubikyTezbyDleDrevin", " do tabulky KubTezDr", false},
    {"PorostyPoKategoriichMN", " do tabulky PorPoKtg.db", false},
    {"PorostyPoKategoriichBzlJpMN", " do tabulky PorPoKtgBzlJp.db", false},
    {"KategPorMN", " do tabulky KategPor.db", false},
    {"PrirustyPoHS_ZvlSt_KtgMN", " do tabulky Prirusty.db", false},
    {"PlochyOchrPrirMN", " do tabulky PlOchrPrir.db", false},
    {"SkupinyOchrPrirMN", " do tabulky SkOchrPrir.db", false},
};
// The array takes its size from its entries, so this count has to be changed together with the
// list. The same list drives both the preparation in ProvedVypoctyCelku and the feeding in
// PridejOddeleniDoStatistik, so one entry here serves both.
static_assert(std::size(kKroky) == 62);

// One row of the save: the set, its table's file stem, whether a unit of
// the older Paradox table set writes it, whether it is the category
// list's summary, and the texts shown before and after.
struct TRadek {
    // Not unique among the rows: LEtazeDleKtgHSMN stands in two, once for its full table EtKtgHS
    // and once for its summary KtgHS.
    const char* property;
    // File name without extension; UlozVypoctyCelku adds .db or .dbf. Two rows with the same stem
    // would name the same file in the same folder.
    const char* stem;
    // False leaves the row out for a unit loaded as Vyr97-Paradox only. CHS_LT, for instance, is
    // skipped there but written for Vyr98-Paradox and for DBlite.
    bool vyr97;
    // Chooses DoTabulkyJenHS over DoTabulky. It needs a set of type TEtazeDleKtgHSMN; with another
    // type the row writes nothing.
    bool jenHS;
    const char* before;
    const char* after;
};

// Rows are written from top to bottom, and the position of PlochyVEK_STMN matters because
// kRadekVeku points to it by number.
const TRadek kRadky[] = {
    {"LEtazStup1MN", "EtSt1", true, false, "Ukládám TbEtazStup1 ", "Ruším TbEtazStup1 "},
    {"LEtazStup1DrevMN", "EtSt1Dr", true, false, "Ukládám TbEtazStup1drev ", "Ruším TbEtazStup1drev "},
    {"LViceEtazStup1aMN", "VicEtSt1a", true, false, "Ukládám TbViceEtazStup1a ", "Ruším TbViceEtazStup1a "},
    {"LViceEtazStup2aMN", "VicEtSt2a", true, false, "Ukládám TbViceEtazStup2a ", "Ruším TbViceEtazStup2a "},
    {"LViceEtazStup3aMN", "VicEtSt3a", true, false, "Ukládám TbViceEtazStup3a ", "Ruším TbViceEtazStup3a "},
    {"LViceEtazStup4aMN", "VicEtSt4a", true, false, "Ukládám TbViceEtazStup4a ", "Ruším TbViceEtazStup4a "},
    {"LViceEtazStupVseMN", "VicEtStVse", true, false, "Ukládám TbViceEtazStupVse ",
        "Ruším TbViceEtazStupVse "},
    {"LSeznDrevinHmotnMN", "DrevHmot", true, false, "Ukládám TbSeznDrevinHmotn ", "Ruším TbSeznDrevinHmotn "},
    {"LZpusobZjZasobMN", "ZpZZasob", true, false, "Ukládám TbZpusobZjZasob ", "Ruším TbZpusobZjZasob "},
    {"LHoliny_vxyzMN", "Hol_vxyz", true, false, "Ukládám TbHoliny_vxyz ", "Ruším TbHoliny_vxyz "},
    {"LMytEtZakm6MN", "MytZakm6", true, false, "Ukládám TbMytEtZakm6 ", "Ruším TbMytEtZakm6 "},
    {"LVelkeTezbyMN", "VEL_TEZB", true, false, "Ukládám TbVelkeTezby ", "Ruším TbVelkeTezby "},
    {"LDuvodyTezbyVsechnyMN", "DUV_TEZBVse", true, false, "Ukládám TbDuvodyTezbyVse ",
        "Ruším TbDuvodyTezbyVse "},
    {"LDuvodyTezbyPod80letMN", "DUV_TEZBPod80", true, false, "Ukládám TbDuvodyTezbyPod80 ",
        "Ruším TbDuvodyTezbyPod80 "},
    {"LDuvodyTezbyVetsi1HaMN", "DUV_TEZB1ha", true, false, "Ukládám TbDuvodyTezby1ha ",
        "Ruším TbDuvodyTezby1ha "},
    {"LEtazeDleKtgHSMN", "EtKtgHS", true, false, "Ukládám TbEtazeDleKtgHS ", "Ruším TbEtazeDleKtgHS "},
    {"LEtazeDleKtgHSMN", "KtgHS", true, true, "Ukládám TbDleKtgHS ", "Ruším TbDleKtgHS "},
    {"LEtazeDleReviruHSMN", "EtRevirHS", true, false, "Ukládám TbEtazeDleReviruHS ",
        "Ruším TbEtazeDleReviruHS "},
    {"LPlanovaneProrezavky", "Pror", true, false, "Ukládám TbPlanovaneProrezavky ",
        "Ruším TbPlanovaneProrezavky "},
    {"LPlanovaneProrezavkyNal1", "ProrNal", true, false, "Ukládám TbPlanovaneProrezavkyNal1 ",
        "Ruším TbPlanovaneProrezavkyNal1 "},
    {"LProbirkaDo40", "Do40", true, false, "Ukládám TbProbirkaDo40 ", "Ruším TbProbirkaDo40 "},
    {"LProbirkaDo40Nal1", "Do40Nal", true, false, "Ukládám TbProbirkaDo40Nal1 ", "Ruším TbProbirkaDo40Nal1 "},
    {"LProbirkaNad40", "Nad40", true, false, "Ukládám TbProbirkaNad40 ", "Ruším TbProbirkaNad40 "},
    {"LProbirkaNad40Nal1", "Nad40Nal", true, false, "Ukládám TbProbirkaNad40Nal1 ",
        "Ruším TbProbirkaNad40Nal1 "},
    {"LUkolyTezby", "UkolyTez", true, false, "Ukládám TbUkolyTezby ", "Ruším TbUkolyTezby "},
    {"LUkolyTV", "UkTV", true, false, "Ukládám TbUkolyTV ", "Ruším TbUkolyTV "},
    {"LUkolyTVDo40", "UkDo40", true, false, "Ukládám TbUkolyTVDo40 ", "Ruším TbUkolyTVDo40 "},
    {"LUkolyTVNad40", "UkNad40", true, false, "Ukládám TbUkolyTVNad40 ", "Ruším TbUkolyTVNad40 "},
    {"LUkolyProrez", "UkPror", true, false, "Ukládám TbUkolyProrez ", "Ruším TbUkolyProrez "},
    {"LKubikyTezbyDleDrevin", "KubTezDr", true, false, "Ukládám TBKubikyTezbyDleDrevin ",
        "Ruším TBKubikyTezbyDleDrevin "},
    {"PlochyLesnichTypu1MN", "CHS_LT", false, false, "Ukládám CHS_LT ", "Ruším TbPlochyLesnichTypu1 "},
    {"PlochyLesnichTypuCil_HSMN", "Cil_HS_LT", false, false, "Ukládám CilHS_LT ",
        "Ruším TbPlochyLesnichTypuCIL_HS "},
    {"PlochyDR_LoupaniMN", "Loupani", false, false, "Ukládám 101010.db ", "Ruším TbPlochyDR_Loupani "},
    {"PlochyOLHMN", "PlochyOLH", false, false, "Ukládám PlochOLH.db ", "Ruším TbPlochyOLH "},
    {"VybLHPBolvekMN", "VybLHPBol", false, false, "Ukládám VybLHPBol.db ", "Ruším TbVybLHPBolvek "},
    {"PlochyDR_ImiseMN", "PlDrImise", false, false, "Ukládám 9999.db ", "Ruším TbPlochyDR_Imise "},
    {"PlochyORP_FenKlasMN", "ORPFenKl", false, false, "Ukládám 8888.db ", "Ruším TbPlochyORP_FenKlas "},
    {"PlochyORP_KatParKodMN", "KatParKod", false, false, "Ukládám 7777.db ", "Ruším TbPlochyORP_KatParKod "},
    {"PlochyORP_SK_BzlJpOstMN", "SkBzlJpOst", false, false, "Ukládám 6666.db ",
        "Ruším TbPlochyORP_SK_BzlJpOst "},
    {"PlochyVychZasahMN", "PlVychZas", false, false, "Ukládám 5555.db ", "Ruším TbPlochyVychZasah "},
    {"PlochyAPocetJPRLMN", "PocJPRL", false, false, "Ukládám 4444.db ", "Ruším TbPlochyAPocetJPRL "},
    {"PlochyVEK_STMN", "plVek", false, false, "Ukládám 3333.db ", "Ruším TbPlochyVEK_ST "},
    {"KubikyVEK_STdrevMN", "KubVekDr", false, false, "Ukládám  KubikyVEK_STdrev.db ",
        "Ruším TbKubikyVEK_STdrev "},
    {"KubikySousiMN", "KubSOUSI", false, false, "Ukládám  KubikySousi.db ", "Ruším TbKubikySousi "},
    {"PlochyObmytObnDobaMN", "ObmObnD", false, false, "Ukládám 3333.db ", "Ruším TbPlochyObmObnD "},
    {"PlochyZAl_DRUHMN", "plZAl_DR", false, false, "Ukládám 2222.db ", "Ruším TbPlochyZAl_DRUH "},
    {"PlochyLesnichTypuKelmarekMN", "LT_LT", false, false, "Ukládám LT_LT.db ",
        "Ruším TbPlochyLesnichTypuKelmarek "},
    {"PlochyTrofickychRadMN", "TROF", false, false, "Ukládám TROF.db ", "Ruším TbPlochyTrofickychRad "},
    {"PlochyCilHSzLTMN", "CilHSzLT", false, false, "Ukládám CilHSzLT.db ", "Ruším TbPlochyCilHSzLT "},
    {"PlochyCilHSzHSMN", "CilHSzHS", false, false, "Ukládám CilHSzHS.db ", "Ruším TbPlochyCilHSzHS "},
    {"PlochyCilHSDrevMN", "CilHSDr", false, false, "Ukládám CilHSDrev.db ", "Ruším TbPlochyCilHSDrev "},
    {"PlochyLvsMN", "Lvs", false, false, "Ukládám Lvs.db ", "Ruším TbPlochyLVS "},
    {"PlochyPloMN", "PLO", false, false, "Ukládám PLO.db ", "Ruším TbPlochyPLO "},
    {"OddeleniPoOrgUrovnichMN", "OddOrgUr", true, false, "Ukládám OddOrgUr.db ",
        "Ruším TbOddeleniPoOrgUrovnich "},
    {"PorostyPoKategoriichBzlJpMN", "PorKtgBzJ", true, false, "Ukládám PorKtgBzJ.db ",
        "Ruším TbPorostyPoKategoriichBzlJp "},
    {"PorostyPoKategoriichMN", "PorPoKtg", true, false, "Ukládám PorPoKtg.db ",
        "Ruším TbPorostyPoKategoriichBzlJp "},
    {"KategPorMN", "KategPor", true, false, "Ukládám KategPor.db ", "Ruším TbKategPor "},
    {"PrirustyPoHS_ZvlSt_KtgMN", "Prirusty", true, false, "Ukládám prirPoHs.db ",
        "Ruším TbPrirustyPoHS_ZvlSt_Ktg "},
    {"PlochyOchrPrirMN", "PlOchrPrir", true, false, "Ukládám PlOchrPrir.db ", "Ruším TbPlOchrPrir "},
    {"SkupinyOchrPrirMN", "SkOchrPrir", true, false, "Ukládám SkOchrPrir.db ", "Ruším TbSkOchrPrir "},
};
// This guards the number of rows but not their order. A row inserted or removed above
// PlochyVEK_STMN shifts that row away from index 41, and kRadekVeku must then move with it, or the
// normal areas are filled in at the wrong moment.
static_assert(std::size(kRadky) == 60);
// The row before which the age classes get their normal areas (from 0).
constexpr size_t kRadekVeku = 41;

// The shown texts contain Czech letters such as "á" and "ě", which take more than one byte in
// UTF-8, so they must not go through QLatin1String as the property names do.
QString U(const char* text) { return QString::fromUtf8(text); }

// Gives null both when the unit returns no object for the name and when the object is not a
// TStatistikaMN, so callers have to check the result.
TStatistikaMN* Sada(TLesniCelek& unit, const char* property)
{
    return dynamic_cast<TStatistikaMN*>(unit.StatistickaMnozina(QLatin1String(property)));
}

// A set switched on is made anew, empty, with the switches it had: what an
// earlier pass added is gone. A set switched off (or none) stays as it is.
void ZacniZnovu(TLesniCelek& unit, const QString& property)
{
    // Uses the lookup that may find nothing, so a set that does not exist is not made just to be
    // reset.
    auto* old = dynamic_cast<TStatistikaMN*>(unit.StatistickaMnozinaKdyzJe(property));
    if (!old || !old->ProvadetVypocet) return;
    const auto* ktgOld = dynamic_cast<const TEtazeDleKtgHSMN*>(old);
    // The settings are copied into locals now because old, ktgOld and seedOld all point to the one
    // object that is given up below. For a set of another type the values stay false or 0 and are
    // not used again.
    const bool et = ktgOld && ktgOld->ProvadetVypocetEt();
    const bool sum = ktgOld && ktgOld->ProvadetVypocetSum();
    const auto* seedOld = dynamic_cast<const TUznanePorostyMN*>(old);
    const bool tiskAB = seedOld && seedOld->TiskAB;
    const qint32 kraj = seedOld ? seedOld->Kraj : 0;

    // From here on old, ktgOld and seedOld must not be used. Callers that kept a pointer to the
    // set must fetch it again too, as both prepare functions do.
    unit.UvolniStatistickouMnozinu(property);
    auto* set = dynamic_cast<TStatistikaMN*>(unit.StatistickaMnozina(property));
    if (!set) return;
    if (auto* ktg = dynamic_cast<TEtazeDleKtgHSMN*>(set)) {
        // The two partial switches are independent of each other, so each is restored from its own
        // saved value and not from ProvadetVypocet.
        ktg->SetProvadetVypocetEt(et);
        ktg->SetProvadetVypocetSum(sum);
    }
    if (auto* seed = dynamic_cast<TUznanePorostyMN*>(set)) {
        seed->TiskAB = tiskAB;
        seed->Kraj = kraj;
    }
    // Always true here, since a set that was switched off returned at the top. Setting it last
    // makes it hold whatever the setters above do.
    set->ProvadetVypocet = true;
}

// The age-class sets whose normal areas were completed: a set is completed
// once (its mean heights are divided by their areas), a second save writes
// it as the first did.
std::unordered_set<quint32>& DoplneneVeky()
{
    // Lives as long as the program and is shared by all units; nothing removes an entry. The key
    // is the element's handle, so a set made anew by ZacniZnovu is completed again only if its
    // handle is not yet recorded.
    static std::unordered_set<quint32> done;
    return done;
}

// Fills the normal areas of PlochyVEK_STMN from PlochyObmytObnDobaMN. Both sets must already hold
// the whole unit, so this belongs to the save and not to the walk over compartments.
void DoplnVeky(TLesniCelek& unit)
{
    auto* vek = dynamic_cast<TPlochyVEK_STMN*>(unit.StatistickaMnozina(QStringLiteral("PlochyVEK_STMN")));
    auto* obmyti = dynamic_cast<TPlochyObmytObnDobaMN*>(
        unit.StatistickaMnozina(QStringLiteral("PlochyObmytObnDobaMN")));
    // Tested before the handle is recorded: a set that is switched off now is not marked as done
    // and can still be completed at a later save.
    if (!vek || !obmyti || !vek->ProvadetVypocet) return;
    // insert reports false in second when the handle was already there, so checking and marking
    // are one step. On the first save the areas are filled in; on the next one the function
    // returns here.
    if (!DoplneneVeky().insert(ElementHandle(vek)).second) return;
    obmyti->DoplnNormalituDoPlochyVEK_ST(vek);
}

}  // namespace

// Hands the unit's current compartment to each set in kKroky, in list order. It adds to what the
// sets already hold, so calling it twice for one compartment passes that compartment to them
// twice; ZacniZnovu is what empties them.
void PridejOddeleniDoStatistik(TLesniCelek& unit)
{
    // Without a current compartment nothing is shown and no set is touched.
    TOddeleni* c = unit.LHC()->OddeleniKdyzJe();
    if (!c) return;
    const QString number = QString::number(c->ODD());
    for (const TKrok& krok : kKroky) {
        // For compartment 12 the first step shows "Zpracovávám oddělení 12 do tabulky
        // OddOrgUr.db". The text appears before the set is looked up, so it is shown even if the
        // set turns out to be missing.
        if (krok.text) ShowStatus(unit.infoEdit, U("Zpracovávám oddělení ") + number + U(krok.text));
        TStatistikaMN* set = Sada(unit, krok.property);
        if (!set) continue;
        // The input has to be set before PripoctiOddeleni, which is not given the compartment as
        // an argument. ProvadetVypocet is not tested here; a set that is switched off gets both
        // calls as well.
        set->SetInputOddeleni(c);
        set->PripoctiOddeleni(krok.withInfo ? unit.infoEdit : TStatusText());
    }
}

// Needs the species sums of the whole unit, so ProvedVypoctyCelku calls it after the walk. Callers
// that feed compartments one by one through PridejOddeleniDoStatistik have to call it themselves
// at the end.
void DopocitejDrevinyCilHS(TLesniCelek& unit)
{
    // A set switched off computes nothing, its total row included.
    auto* set
        = dynamic_cast<TPlochyCilHSDrevMN*>(unit.StatistickaMnozina(QStringLiteral("PlochyCilHSDrevMN")));
    if (set && set->ProvadetVypocet) set->dopocitejDreviny(unit.PHSNazev());
}

void ProvedVypoctyCelku(TLesniCelek& unit)
{
    // Only a storage with a folder for result tables is counted.
    if (*unit.SourceAbilities().resultTableSuffix) {
        // Empties the sets that are switched on and gathers their reading plans into one, so that
        // a single walk can serve them all. It has to run before the first compartment is added,
        // or the emptying would throw counted values away.
        const auto prepare = [&unit](TPlanReadPlan& plan) {
            for (const TKrok& krok : kKroky) {
                const QString property = QLatin1String(krok.property);
                ZacniZnovu(unit, property);
                // Fetched again because ZacniZnovu may have replaced the object. A set that is
                // missing or switched off adds nothing to the plan.
                auto* set = dynamic_cast<TStatistikaMN*>(unit.StatistickaMnozinaKdyzJe(property));
                if (set && set->ProvadetVypocet) plan.Add(set->PlanCteni());
            }
            return true;
        };
        // The visitor ignores the compartment it is given: PridejOddeleniDoStatistik takes the
        // current one from LHC(). The walk must therefore have made the visited compartment
        // current before it calls the visitor.
        ProjdiOddeleniStatistik(unit, prepare, [&unit](TOddeleni&) { PridejOddeleniDoStatistik(unit); });
    }
    // Stands outside the condition, so it also runs for a storage whose compartments were not
    // walked.
    DopocitejDrevinyCilHS(unit);
}

// A separate walk for UznanePorostyMN, which is not among the steps in kKroky, so
// ProvedVypoctyCelku neither resets nor fills it.
void ProvedVypoctyUznanychPorostu(TLesniCelek& unit, bool tiskAB)
{
    const QString property = QStringLiteral("UznanePorostyMN");
    // Captured by reference in both lambdas: prepare assigns it and visit uses it without a null
    // check. This relies on prepare running first and on its false result stopping the walk.
    TUznanePorostyMN* seed = nullptr;
    const auto prepare = [&](TPlanReadPlan& plan) {
        ZacniZnovu(unit, property);
        // This lookup comes after the reset, so seed points to the new set and not to the one
        // given up.
        seed = dynamic_cast<TUznanePorostyMN*>(unit.StatistickaMnozina(property));
        if (seed && seed->ProvadetVypocet) plan.Add(static_cast<const TStatistikaMN*>(seed)->PlanCteni());
        return seed != nullptr;
    };
    const auto visit = [&](TOddeleni& c) {
        ShowStatus(unit.infoEdit,
            U("Zpracovávám oddělení ") + QString::number(c.ODD()) + U(" do uznanych porostu "));
        // The argument wins over the TiskAB value that ZacniZnovu carried across. It is set before
        // the compartment is counted, so it already applies to the first one.
        seed->TiskAB = tiskAB;
        seed->SetInputOddeleni(&c);
        seed->PripoctiOddeleni(unit.infoEdit);
    };
    ProjdiOddeleniStatistik(unit, prepare, visit);
}

// Returns the paths of the tables that were written. A row that is skipped, has no set or gives
// back an empty path is missing from the list without any other sign, so the list can be shorter
// than kRadky.
QStringList UlozVypoctyCelku(TLesniCelek& unit)
{
    const TStatusText& info = unit.infoEdit;
    ShowStatus(info, U("Vytvářím TbOddeleniPoOrgUrovnich "));
    QString extension;
    bool jen97 = false;
    // The way the unit was loaded is tested before its data type, so the two Paradox names get .db
    // whatever TypDatLHP says. For any other unit that is not DBlite the extension stays empty:
    // the texts still run through, but no table is written.
    if (unit.JakBylNacten() == QLatin1String("Vyr97-Paradox")) {
        extension = QStringLiteral(".db");
        jen97 = true;
    } else if (unit.JakBylNacten() == QLatin1String("Vyr98-Paradox")) {
        extension = QStringLiteral(".db");
    } else if (unit.TypDatLHP() == DBlite) {
        extension = QStringLiteral(".dbf");
    }
    // All tables go into the subfolder vypocty of the unit's source. With extension .db the row
    // OddOrgUr becomes vypocty/OddOrgUr.db under ZdrojNazev.
    const QString folder
        = extension.isEmpty() ? QString() : QDir(unit.ZdrojNazev()).filePath(QStringLiteral("vypocty"));
    QStringList written;
    for (size_t i = 0; i < std::size(kRadky); ++i) {
        const TRadek& radek = kRadky[i];
        // Must come before the write below, so that the PlochyVEK_STMN table contains the normal
        // areas. It does not depend on the extension or on vyr97, so the set is completed even
        // where its row is not written.
        if (i == kRadekVeku) DoplnVeky(unit);
        ShowStatus(info, U(radek.before));
        if (!extension.isEmpty() && (!jen97 || radek.vyr97)) {
            // Made for this one row and passed by address, so it is valid only until the end of
            // this block.
            const TCilTabulky cil {folder, QLatin1String(radek.stem) + extension};
            QString path;
            if (radek.jenHS) {
                // Sada gives the base type, while DoTabulkyJenHS belongs to TEtazeDleKtgHSMN,
                // hence the second cast; null from either one leaves path empty.
                if (auto* ktg = dynamic_cast<TEtazeDleKtgHSMN*>(Sada(unit, radek.property)))
                    path = ktg->DoTabulkyJenHS(&cil, info);
            } else if (TStatistikaMN* set = Sada(unit, radek.property)) {
                path = set->DoTabulky(&cil, info);
            }
            if (!path.isEmpty()) written << path;
        }
        // Only a text: no set is released here, so the sets keep their values and the save can be
        // repeated.
        ShowStatus(info, U(radek.after));
    }
    ShowStatus(info, U("Výsledky uloženy "));
    return written;
}

// Makes the functions of this unit reachable through the registered TStatisticsPass. It has to be
// called before anything uses the pass through that registration.
void RegisterUnitStatisticsPass()
{
    TStatisticsPass pass;
    pass.provedVypocty = ProvedVypoctyCelku;
    pass.addOddeleni = PridejOddeleniDoStatistik;
    pass.completeTargetHSSpecies = DopocitejDrevinyCilHS;
    pass.uznanePorosty = ProvedVypoctyUznanychPorostu;
    // The lambda drops the list of written paths; a caller that needs it must call
    // UlozVypoctyCelku directly.
    pass.ulozVypocty = [](TLesniCelek& unit) { UlozVypoctyCelku(unit); };
    RegisterStatisticsPass(std::move(pass));
}
