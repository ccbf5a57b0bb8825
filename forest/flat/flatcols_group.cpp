// The columns of the stand group and below it (storey, species, damage,
// afforestation, record-book row), of the stand's other parcels (non-forest
// land, other land, other area) and of the unit's header.
//
// Nearly every entry forwards to a property of its level's record; the few
// routines below compute what no record holds: the full designation of the
// stand group, the pasture test of its note, the mark on any afforestation
// row, the damage sums of a storey and the seed-stand species text (the
// colour codes of marked fields read through FlatReadColourCode).
#include "forest/flat/flataccessor.h"
#include "forest/flat/flatcolumns.h"
#include "forest/records/colourmarks.h"
#include "forest/records/records.h"

#include <cmath>

namespace {

constexpr auto Unit = TFlatLevel::Unit;
constexpr auto Group = TFlatLevel::StandGroup;
constexpr auto Storey = TFlatLevel::Storey;
constexpr auto Species = TFlatLevel::Species;
constexpr auto Damage = TFlatLevel::Damage;
constexpr auto Affor = TFlatLevel::Afforestation;
constexpr auto Book = TFlatLevel::EvidenceRow;
constexpr auto Barren = TFlatLevel::NonForest;
constexpr auto Land = TFlatLevel::OtherLand;
constexpr auto Area = TFlatLevel::OtherArea;

constexpr auto I = TColTyp::Int;
constexpr auto D = TColTyp::Dbl;
constexpr auto B = TColTyp::Bool;
constexpr auto S = TColTyp::Text;

constexpr quint8 R = kFlatRead;
constexpr quint8 W = kFlatWrite;
constexpr quint8 RW = kFlatReadWrite;

constexpr auto Make = TFlatLookup::Creating;
constexpr auto IfAny = TFlatLookup::NonCreating;

// ---- routines --------------------------------------------------------------------

// The record's set of class Set, none where the record has not made it yet
// (a read makes nothing, not even an empty set).
template <class Set, class Rec> Set* SetIfAny(Rec* record, Set* (Rec::*set)())
{
    return FlatHasChildSet(record, &Set::StaticClass()) ? (record->*set)() : nullptr;
}

// 5 when any afforestation row of the storey has the aqua mark on ZAL_P_st.
TPropValue ReadAnyAfforestationMarked(TLHCPrezCele&, TElement* record, const TFlatColumn&)
{
    auto* storey = dynamic_cast<TEtaz*>(record);
    if (!storey) return TPropValue(qint64(0));
    TZalesneniMN* rows = SetIfAny(storey, &TEtaz::ZalesneniMN);
    for (int i = 0; rows && i < rows->Count(); ++i)
        if (GetBarva(rows->At(i), QStringLiteral("ZAL_P_st")) == clAqua) return TPropValue(qint64(5));
    return TPropValue(qint64(0));
}

// Compartment number, sub-compartment letter and stand-group mark written
// together: the sub-compartment's designation ("ODD", a blank, the number,
// the letter) followed by the mark, without its first four characters and
// without blanks.
TPropValue ReadFullDesignation(TLHCPrezCele&, TElement* record, const TFlatColumn&)
{
    auto* group = dynamic_cast<TPorostniSkupina*>(record);
    if (!group) return TPropValue(QString());
    TPorost* stand = group->OwnerPorost();
    TDilec* sub = stand ? stand->OwnerDilec() : nullptr;
    QString s = sub ? (sub->CeleOznaceni() + group->PSK()).mid(4) : group->PSK();
    s.remove(QLatin1Char(' '));
    return TPropValue(s);
}

TPropValue ReadNoteMentionsPasture(TLHCPrezCele&, TElement* record, const TFlatColumn&)
{
    const QString note = record->GetPropertyStringByName(QStringLiteral("PSK_TEXT"));
    return TPropValue(qint64(note.contains(QLatin1String("PASTEV"), Qt::CaseInsensitive)));
}

// Rounding of the damage sums: to the nearest, halves to the even neighbour.
qint64 RoundHalfEven(double v) { return qint64(std::nearbyint(v)); }

// Over every species of the storey and every damage of it whose code
// passes `take`: the sum of the damage degree times the species share, both
// percentages, as a percentage.
template <class Take> double StoreyDamage(TEtaz* storey, Take take)
{
    double sum = 0;
    TDrevinaMN* species = SetIfAny(storey, &TEtaz::DrevinaMN);
    for (int i = 0; species && i < species->Count(); ++i) {
        TDrevina* s = species->At(i);
        if (!s) continue;
        TPoskozeniMN* damages = SetIfAny(s, &TDrevina::PoskozeniMN);
        for (int j = 0; damages && j < damages->Count(); ++j) {
            TPoskozeni* d = damages->At(j);
            if (d && take(d->m_c.FPOSKOZ_D)) sum += d->m_c.FPOSKOZ_R * (s->m_c.FZAST / 100.0);
        }
    }
    return sum;
}

TPropValue ReadStoreyDamage26(TLHCPrezCele&, TElement* record, const TFlatColumn&)
{
    auto* storey = dynamic_cast<TEtaz*>(record);
    if (!storey) return TPropValue(qint64(0));
    return TPropValue(RoundHalfEven(StoreyDamage(storey, [](qint32 code) { return code == 26; })));
}

TPropValue ReadStoreyDamage26or17(TLHCPrezCele&, TElement* record, const TFlatColumn&)
{
    auto* storey = dynamic_cast<TEtaz*>(record);
    if (!storey) return TPropValue(qint64(0));
    return TPropValue(
        RoundHalfEven(StoreyDamage(storey, [](qint32 code) { return code == 26 || code == 17; })));
}

// The degree of the species' last damage with code 26.
TPropValue ReadSpeciesDamage26(TLHCPrezCele&, TElement* record, const TFlatColumn&)
{
    auto* s = dynamic_cast<TDrevina*>(record);
    qint64 degree = 0;
    if (TPoskozeniMN* damages = SetIfAny(s, &TDrevina::PoskozeniMN)) {
        for (int j = 0; j < damages->Count(); ++j)
            if (TPoskozeni* d = damages->At(j); d && d->m_c.FPOSKOZ_D == 26) degree = d->m_c.FPOSKOZ_R;
    }
    return TPropValue(degree);
}

bool CarriesDamage(TDrevina* s, qint32 code)
{
    TPoskozeniMN* damages = SetIfAny(s, &TDrevina::PoskozeniMN);
    for (int j = 0; damages && j < damages->Count(); ++j)
        if (TPoskozeni* d = damages->At(j); d && d->m_c.FPOSKOZ_D == code) return true;
    return false;
}

// The storey's degree of the current damage's code, given once per storey:
// on the first species that carries the code; 0 on the later ones.
TPropValue ReadStoreyDegreeOfDamage(TLHCPrezCele&, TElement* record, const TFlatColumn&)
{
    auto* damage = dynamic_cast<TPoskozeni*>(record);
    TDrevina* species = damage ? damage->OwnerDrevina() : nullptr;
    TEtaz* storey = species ? species->OwnerEtaz() : nullptr;
    if (!storey) return TPropValue(qint64(0));
    const qint32 code = damage->m_c.FPOSKOZ_D;
    TDrevinaMN* all = SetIfAny(storey, &TEtaz::DrevinaMN);
    for (int i = 0; all && i < all->Count() && all->Get(i) != species; ++i)
        if (TDrevina* s = all->At(i); s && CarriesDamage(s, code)) return TPropValue(qint64(0));
    return TPropValue(RoundHalfEven(StoreyDamage(storey, [code](qint32 c) { return c == code; })));
}

// The species of the recognised seed stands when a report attached its
// seed-stand set; "nil" without one.
TPropValue ReadSeedStandSpecies(TLHCPrezCele& acc, TElement*, const TFlatColumn&)
{
    TElement* set = acc.UznanePorostyMNpc();
    if (!set) return TPropValue(QStringLiteral("nil"));
    return TPropValue(set->GetPropertyStringByName(QStringLiteral("ZkrUznanychDrevin")));
}

// ---- the table -------------------------------------------------------------------

// A column of a level without a record reads its `missing` text: for the
// guarded columns the default their level has, for the others the value an
// empty record of the level reads (a site code "0", an area "  0.00"; an
// empty stand group or other area has 1 ha).

// clang-format off
const TFlatColumn kColumns[] = {
    // The stand group: identity, site, areas, management fields and texts.
    {"PSK", Group, nullptr, S, RW},
    {"PSK_XML", Group, nullptr, S, RW},
    {"PSK_CELEOZNACENI", Group, nullptr, S, R, Make, nullptr, ReadFullDesignation},
    {"LT", Group, nullptr, S, RW},
    {"SLT", Group, nullptr, S, RW},
    {"PLT", Group, nullptr, S, RW},
    {"STAN_RADA", Group, nullptr, S, R},
    {"PRIB_VZD", Group, nullptr, I, RW},
    {"CIL_HS", Group, nullptr, I, RW},
    {"CHS", Group, nullptr, S, RW, Make, "00"},
    {"HOSP_TVAR", Group, nullptr, S, RW},
    {"TER_TYP", Group, nullptr, S, RW},
    {"TER_TYP_Nazev", Group, nullptr, S, R},
    {"Terenni_skupina", Group, nullptr, S, RW},
    {"Uzivatel", Group, nullptr, I, RW},
    {"HOSP_ZP", Group, nullptr, I, RW},
    {"HOSP_ZP_Nazev", Group, nullptr, S, R},
    {"HOSP_ZP_BAR", Group, "HOSP_ZP", I, R, Make, "-1", FlatReadColourCode},
    {"PSK_P", Group, nullptr, D, RW, Make, "1"},
    {"PSK_P0", Group, nullptr, D, RW},
    {"PSK_V", Group, nullptr, D, RW},
    {"DAN", Group, nullptr, S, RW},
    {"DAN_Nazev", Group, nullptr, S, R},
    {"POT_VLAST", Group, nullptr, I, RW},
    {"KAT_PAR_KOD", Group, nullptr, I, RW},
    {"KVAL_P", Group, nullptr, I, RW},
    {"SKUPPARC", Group, nullptr, S, RW},
    {"LES_URAD", Group, nullptr, I, RW},
    {"KU_KOD", Group, nullptr, I, RW},
    {"LVS", Group, nullptr, I, RW},
    {"PSK_TEXT", Group, nullptr, S, RW},
    {"PSK_TEXTobsahujePastev", Group, "PSK_TEXT", B, R, Make, nullptr, ReadNoteMentionsPasture},
    {"PSK_PRIDPOZN", Group, "PRIDPOZN", S, W},
    {"TxtNepis", Group, nullptr, S, RW},
    {"TypManag", Group, nullptr, S, RW},
    {"StareOzn", Group, nullptr, S, RW},
    // The stand group: cadastre, office and description texts.
    {"Kraj", Group, "KRAJ", S, R},
    {"LES_URAD_Nazev", Group, nullptr, S, R},
    {"LES_URAD_NazevBezCis", Group, "LES_URAD_NazevBezCisla", S, R},
    {"KU_NAZ", Group, "NazevKatastru", S, R},
    {"KVAL_P_nazev", Group, nullptr, S, R},
    {"STR_VRS", Group, nullptr, S, R},
    {"DIL_PLO", Group, nullptr, S, R},
    {"ST_PR", Group, nullptr, S, R},
    {"SP_MNG", Group, nullptr, S, R},
    {"NPN_Z_CIS", Group, nullptr, S, R},
    {"NMD_Text", Group, nullptr, S, R},
    {"DTO_Text", Group, nullptr, S, R},

    // Nature-protection codes of the four areal records: the stand group's
    // under the plain name, the others suffixed Bzl, JP and OP.
    {"EVL_KOD", Group, nullptr, S, RW},
    {"PO_KOD", Group, nullptr, I, RW},
    {"CHKO_KOD", Group, nullptr, I, RW},
    {"CHKO_Z_KOD", Group, nullptr, I, RW},
    {"NP_KOD", Group, nullptr, I, RW},
    {"NP_Z_KOD1", Group, nullptr, I, RW},
    {"NP_Z_KOD_2020", Group, nullptr, S, RW, Make, "0"},
    {"NPP_KOD", Group, nullptr, S, RW},
    {"NPR_KOD", Group, nullptr, S, RW},
    {"PP_KOD", Group, nullptr, I, RW},
    {"PR_KOD", Group, nullptr, I, RW},
    {"SCHU_KOD", Group, nullptr, I, RW},
    {"EVL_KODBzl", Barren, "EVL_KOD", S, RW},
    {"PO_KODBzl", Barren, "PO_KOD", I, RW},
    {"CHKO_KODBzl", Barren, "CHKO_KOD", I, RW},
    {"CHKO_Z_KODBzl", Barren, "CHKO_Z_KOD", I, RW},
    {"NP_KODBzl", Barren, "NP_KOD", I, RW},
    {"NP_Z_KOD1Bzl", Barren, "NP_Z_KOD1", I, RW},
    {"NP_Z_KOD_2020Bzl", Barren, "NP_Z_KOD_2020", S, RW, Make, "0"},
    {"NPP_KODBzl", Barren, "NPP_KOD", S, RW},
    {"NPR_KODBzl", Barren, "NPR_KOD", S, RW},
    {"PP_KODBzl", Barren, "PP_KOD", I, RW},
    {"PR_KODBzl", Barren, "PR_KOD", I, RW},
    {"SCHU_KODBzl", Barren, "SCHU_KOD", I, RW},
    {"EVL_KODJP", Land, "EVL_KOD", S, RW},
    {"PO_KODJP", Land, "PO_KOD", I, RW},
    {"CHKO_KODJP", Land, "CHKO_KOD", I, RW},
    {"CHKO_Z_KODJP", Land, "CHKO_Z_KOD", I, RW},
    {"NP_KODJP", Land, "NP_KOD", I, RW},
    {"NP_Z_KOD1JP", Land, "NP_Z_KOD1", I, RW},
    {"NP_Z_KOD_2020JP", Land, "NP_Z_KOD_2020", S, RW, Make, "0"},
    {"NPP_KODJP", Land, "NPP_KOD", S, RW},
    {"NPR_KODJP", Land, "NPR_KOD", S, RW},
    {"PP_KODJP", Land, "PP_KOD", I, RW},
    {"PR_KODJP", Land, "PR_KOD", I, RW},
    {"SCHU_KODJP", Land, "SCHU_KOD", I, RW},
    {"EVL_KODOP", Area, "EVL_KOD", S, RW},
    {"PO_KODOP", Area, "PO_KOD", I, RW},
    {"CHKO_KODOP", Area, "CHKO_KOD", I, RW},
    {"CHKO_Z_KODOP", Area, "CHKO_Z_KOD", I, RW},
    {"NP_KODOP", Area, "NP_KOD", I, RW},
    {"NP_Z_KOD1OP", Area, "NP_Z_KOD1", I, RW},
    {"NP_Z_KOD_2020OP", Area, "NP_Z_KOD_2020", S, RW, Make, "0"},
    {"NPP_KODOP", Area, "NPP_KOD", S, RW},
    {"NPR_KODOP", Area, "NPR_KOD", S, RW},
    {"PP_KODOP", Area, "PP_KOD", I, RW},
    {"PR_KODOP", Area, "PR_KOD", I, RW},
    {"SCHU_KODOP", Area, "SCHU_KOD", I, RW},

    // The storey. Plain writes set the field and nothing else; ETAZ, MZDs,
    // ZAL_P_ETAZ and ZAL_P_TAX write through the storey's own rules (mark
    // normalised and the element renamed, an empty set -1, the areas of the
    // afforestation rows).
    {"ETAZ", Storey, nullptr, S, RW},
    {"HS", Storey, nullptr, S, RW},
    {"HSi", Storey, nullptr, I, R},
    {"ETAZ_PP", Storey, nullptr, D, RW},
    {"IEtaze", Storey, nullptr, I, R},
    {"ETAZ_PS", Storey, nullptr, D, RW},
    {"ETAZ_PSMenit", Storey, nullptr, B, RW},
    {"OBMYTI", Storey, nullptr, I, RW},
    {"OBN_DOBA", Storey, nullptr, I, RW},
    {"POC_OBNOVY", Storey, nullptr, I, RW},
    {"VEK", Storey, nullptr, I, RW},
    {"ZAKM", Storey, nullptr, I, RW},
    {"M_Z_ZASOBY", Storey, nullptr, I, RW},
    {"KVAL_HS", Storey, nullptr, I, RW},
    {"Rok_zjisteni_zasoby", Storey, nullptr, I, RW},
    {"MZDi", Storey, nullptr, I, RW},
    {"MZDs", Storey, nullptr, S, RW, Make, "0"},
    {"MZD", Storey, nullptr, I, R},
    {"MZD_XML", Storey, "MZD_xml", S, R, Make, "0"},
    {"HOSP_TV", Storey, nullptr, S, RW},
    {"PRO_P", Storey, nullptr, D, RW},
    {"PRO_PMenit", Storey, nullptr, B, RW},
    {"PRO_NAL", Storey, nullptr, S, RW},
    {"PRO_NALi", Storey, nullptr, I, R},
    {"PRO_POC", Storey, nullptr, I, RW},
    {"TV_P", Storey, nullptr, D, RW},
    {"TV_PMenit", Storey, nullptr, B, RW},
    {"TV_NAL", Storey, nullptr, S, RW},
    {"TV_NALi", Storey, nullptr, I, R},
    {"TV_POC", Storey, nullptr, I, RW},
    {"TO_P", Storey, nullptr, D, RW},
    {"TO_PMenit", Storey, nullptr, B, RW},
    {"TO_NAL", Storey, nullptr, S, RW},
    {"TO_DUVOD", Storey, nullptr, S, RW},
    {"TO_ZPUSOB", Storey, nullptr, S, RW},
    {"EKOL_HOD", Storey, nullptr, S, RW},
    {"ODVOZ_TEZ", Storey, nullptr, S, R, Make, "D"},
    {"TVYB_P", Storey, nullptr, D, RW},
    {"TVYB_NAL", Storey, nullptr, S, RW},
    {"PROC_HS", Storey, nullptr, I, R},
    {"ProcentoTODleObmObn", Storey, "PROC_HS", I, R},
    {"MZDDleHS", Storey, nullptr, I, R},
    {"MZDzeZales", Storey, nullptr, I, R},
    {"ZP_TEZ_ST", Storey, nullptr, I, RW},
    {"TER_TYP_ST", Storey, nullptr, I, RW},
    {"NALEH_ST", Storey, nullptr, I, RW},
    {"ZAL_DRUH_ETAZ", Storey, "ZAL_DRUH", S, R, Make, "-"},
    {"ZAL_DRUH", Storey, nullptr, S, R, IfAny},
    {"ZAL_P_ETAZ", Storey, "ZAL_P", D, RW},
    {"ZAL_P_TAX", Storey, nullptr, D, RW},
    {"ZastoupeniDrevin", Storey, nullptr, I, R},
    {"ZastoupeniDrevinZal", Storey, nullptr, I, R},
    {"Etaz_ZAS_CELK", Storey, nullptr, I, R},
    {"Etaz_ZAS_HA", Storey, nullptr, I, R},
    {"Etaz_OBJ_SOUS", Storey, nullptr, I, R},
    {"EtazN_ObjemHaTV", Storey, nullptr, I, R},
    {"Etaz_TV", Storey, nullptr, I, R},
    {"Etaz_TO", Storey, nullptr, I, R},
    {"RedukovanaPlochaEtDleZasoby", Storey, nullptr, D, R},
    {"PocitaneZakmeneniFlo", Storey, nullptr, D, R},
    {"PocitaneZakmeneniInt", Storey, nullptr, I, R},
    {"VekovyStupen", Storey, nullptr, I, R},
    {"NejmensiTabulkovaZasoba", Storey, nullptr, I, R},
    {"MusiBytMZD", Storey, nullptr, B, R},
    {"ProcPodpurDrKtgPhs", Storey, nullptr, I, R},
    {"ProcHlavDrKtgPhs", Storey, nullptr, I, R},
    {"VsechnyMZDr1", Storey, nullptr, S, R},
    {"ZAST_SOUSI_VETAZI", Storey, nullptr, I, R},
    {"TAG_NPN", Storey, nullptr, S, R},
    {"JeIndex_vxyz", Storey, nullptr, B, R},
    {"DruhVykonu", Storey, nullptr, I, R},
    {"zasahDlePHS", Storey, nullptr, S, R},
    {"ETAZ_PS_BAR", Storey, "ETAZ_PS", I, R, Make, "-1", FlatReadColourCode},
    {"MZDs_BAR", Storey, "MZDs", I, R, Make, "-1", FlatReadColourCode},

    // The species, guarded: without one a read gives the default and
    // creates nothing, while a write makes a placeholder species first. The
    // code, site index, volume, dry-tree and pollution writes go through
    // the species' own rules (code normalised and the element renamed,
    // relative class to absolute index, volumes over bark, the dry-tree
    // volume as a share of the total).
    {"DR_ZKR", Species, nullptr, S, RW, IfAny, "   "},
    {"DR_KOD", Species, nullptr, I, R, IfAny},
    {"ZAST", Species, nullptr, I, RW, IfAny},
    {"TLOUSTKA", Species, nullptr, I, RW, IfAny},
    {"VYSKA", Species, nullptr, I, RW, IfAny},
    {"BON_A", Species, nullptr, I, RW, IfAny},
    {"ZAS_TAB_HA", Species, nullptr, I, RW, IfAny},
    {"DR_ZAS_HA", Species, nullptr, I, RW, IfAny},
    {"DR_ZAS_CEL", Species, nullptr, I, RW, IfAny},
    {"POCET_KMENU", Species, nullptr, I, RW, IfAny},
    {"POCET_KMENUVypocteny", Species, nullptr, I, R, IfAny},
    {"VYCETNI_ZAKLADNA", Species, nullptr, D, RW, IfAny},
    {"VYCETNI_ZAKLADNATabul", Species, nullptr, D, R, IfAny},
    {"GEN_KLAS", Species, nullptr, S, RW, IfAny},
    {"VYB_STR", Species, nullptr, S, RW, IfAny},
    {"VYB_STRInt", Species, nullptr, I, RW, IfAny},
    {"DR_PUVOD", Species, nullptr, S, RW, IfAny},
    {"DR_PUVOD_nazev", Species, nullptr, S, R, IfAny},
    {"HMOT", Species, nullptr, D, R, IfAny},
    {"IMISE", Species, nullptr, S, RW, IfAny},
    {"PROC_SOUS", Species, nullptr, I, RW, IfAny},
    {"OBJ_SOUS", Species, nullptr, I, RW, IfAny},
    {"DR_KVAL", Species, nullptr, S, RW, IfAny},
    {"BON_R", Species, nullptr, I, RW, IfAny},
    {"BON_RVyhl", Species, nullptr, I, RW, IfAny},
    {"Vi", Species, nullptr, D, RW, IfAny},
    {"METODA_ZJISTENI_PRIRUSTU", Species, nullptr, I, RW, IfAny},
    {"DR_CBP", Species, nullptr, I, RW, IfAny},
    {"PLOCHA_DREVINY", Species, nullptr, D, R, IfAny},
    {"POC_JEHL", Species, nullptr, I, RW, IfAny},
    {"ZPZADZAS", Species, nullptr, S, RW, IfAny},
    {"DR_STAV_ZPRAC", Species, nullptr, S, RW, IfAny},
    {"N_ProcentoTV", Species, nullptr, I, RW, IfAny},
    {"N_ObjemHaTV", Species, nullptr, I, RW, IfAny},
    {"DR_TV", Species, nullptr, I, RW, IfAny},
    {"KontrolniN_ObjemHaTV", Species, nullptr, I, R, IfAny},
    {"ZpZadTV", Species, nullptr, S, RW, IfAny},
    {"TV_STAV_ZPRAC", Species, nullptr, S, RW, IfAny},
    {"DR_TO", Species, nullptr, I, RW, IfAny},
    {"ZpZadTO", Species, nullptr, S, RW, IfAny},
    {"TO_STAV_ZPRAC", Species, nullptr, S, RW, IfAny},
    {"DR_TVYB", Species, nullptr, I, RW, IfAny},
    {"Jehlicnaty", Species, nullptr, B, R, IfAny, "true"},
    {"RedukovanaPlochaDrDleZasoby", Species, nullptr, D, R, IfAny},
    {"VypoctenaTabulkovaZasoba", Species, nullptr, I, R, IfAny},
    {"VypoctenaDR_ZAS_HAzTabulek", Species, nullptr, I, R, IfAny},
    {"KontrolniDR_ZAS_HA", Species, "KontrolniDR_ZAS_HADleETAZ_PS", I, R, IfAny},
    {"VypoctenaDR_ZAS_CELzTabulek", Species, "VypoctenaDR_ZAS_CELzTabulekDleETAZ_PS", I, R, IfAny},
    {"KontrolniDR_ZAS_CEL", Species, nullptr, I, R, IfAny},

    // The damage, guarded, and the damage sums of the storey.
    {"POSKOZ_D", Damage, nullptr, I, R, IfAny},
    {"POSKOZ_R", Damage, nullptr, I, R, IfAny},
    {"POSKOZ_ST", Damage, nullptr, I, R, IfAny},
    {"POSKOZ_R10", Damage, nullptr, I, R, IfAny},
    {"POSKOZ_R26ZaEtaz", Storey, nullptr, I, R, Make, nullptr, ReadStoreyDamage26},
    {"POSKOZ_R26_17ZaEtaz", Storey, nullptr, I, R, Make, nullptr, ReadStoreyDamage26or17},
    {"POSKOZ_R26", Species, nullptr, I, R, Make, nullptr, ReadSpeciesDamage26},
    {"POSKOZ_RZaEtaz", Damage, nullptr, I, R, IfAny, nullptr, ReadStoreyDegreeOfDamage},

    // The afforestation row of the storey, guarded.
    {"Jehlicnaty_ZAL", Affor, "Jehlicnaty", B, R, IfAny, "true"},
    {"ZAL_P", Affor, nullptr, D, R, IfAny},
    {"ZAL_P_DREV", Affor, "ZAL_P", D, R, IfAny},
    {"ZAL_DR", Affor, nullptr, S, R, IfAny},
    {"ZAL_DR_P", Affor, nullptr, I, R, IfAny},
    {"ZAL_P_st", Affor, nullptr, S, R, IfAny},
    {"ZAL_P_st_BAR", Affor, "ZAL_P_st", I, R, IfAny, "-1", FlatReadColourCode},
    {"AlesponJednoZAL_P_st_BAR", Storey, nullptr, I, R, Make, nullptr, ReadAnyAfforestationMarked},

    // The record-book row of the storey.
    {"CisloDokladu", Book, nullptr, I, R},
    {"DruhUkonu", Book, nullptr, S, R},
    {"DruhPohybu", Book, nullptr, I, R},
    {"Vykon", Book, nullptr, I, R},
    {"PodVykon", Book, nullptr, I, R},
    {"Rok_EV", Book, "Rok", I, R},
    {"Mesic_EV", Book, "Mesic", I, R},
    {"Drevina_EV", Book, "Drevina", S, R},
    {"Plocha_EV", Book, "Plocha", D, R},
    {"Mnozstvi_EV", Book, "Mnozstvi", D, R},
    {"Poznamka_EV", Book, "Poznamka", S, R},
    {"PrirustekHoliny", Book, nullptr, I, R},
    {"Kod_EV", Book, "Kod", I, R},
    {"NazevCinnosti", Book, nullptr, S, R},
    {"Srafa_EV", Book, "Srafa", S, R},
    {"JeMZD_EV", Book, "JeMZD", S, R},

    // Site fields of the non-forest land and the other land.
    {"LT_BZL", Barren, "LT", S, R},
    {"SLT_BZL", Barren, "SLT", S, R},
    {"PLT_BZL", Barren, "PLT", S, R},
    {"LVS_BZL", Barren, "LVS", I, RW},
    {"LT_JP", Land, "LT", S, R},
    {"SLT_JP", Land, "SLT", S, R},
    {"PLT_JP", Land, "PLT", S, R},
    {"LVS_JP", Land, "LVS", I, RW},

    // The other land.
    {"JP", Land, nullptr, I, R},
    {"JP_PUPFL", Land, nullptr, S, R},
    {"JP_P0", Land, "Plocha0", D, R},
    {"JP_P", Land, nullptr, D, R},
    {"JP_V", Land, "Vymera", D, R},
    {"JP_P_st", Land, nullptr, S, R, Make, "  0.00"},
    {"JP_V_st", Land, nullptr, S, R, Make, "  0.00"},
    {"DRUH_POZ_JP", Land, nullptr, S, R},
    {"JP_VYUZ", Land, nullptr, S, R},
    {"JP_DRUH", Land, nullptr, S, R},
    {"MAJ_KOD_JP", Land, nullptr, S, R},
    {"MAJ_DRUH_JP", Land, nullptr, I, R},
    {"MAJ_NAZ_JP", Land, nullptr, S, R},
    {"LES_URAD_JP", Land, nullptr, I, R},
    {"KU_KOD_JP", Land, nullptr, I, R},
    {"LES_URAD_JP_Nazev", Land, "LES_URAD_JP_nazev", S, R},
    {"KU_NAZ_JP", Land, nullptr, S, R},
    {"KVAL_P_JP", Land, "KVAL_P", I, R},
    {"KAT_PAR_KOD_JP", Land, "KAT_PAR_KOD", I, R},
    {"SKUPPARC_JP", Land, "SKUPPARC", S, R},

    // The other area.
    {"OST", Area, nullptr, I, R},
    {"OP", Area, "OST", I, R},
    {"OST_P0", Area, "Plocha0", D, R},
    {"OST_P", Area, nullptr, D, R, Make, "1"},
    {"OST_V", Area, "Vymera", D, R},
    {"OST_P_st", Area, nullptr, S, R, Make, "  1.00"},
    {"OST_V_st", Area, nullptr, S, R, Make, "  0.00"},
    {"OST_VYUZ", Area, nullptr, S, R},
    {"OP_VYUZ", Area, "OST_VYUZ", S, R},
    {"OP_DRUH", Area, nullptr, S, R},
    {"LES_URAD_OST", Area, nullptr, I, R},
    {"KU_KOD_OST", Area, nullptr, I, R},
    {"KVAL_P_OST", Area, "KVAL_P", I, R},
    {"DRUH_POZ_OST", Area, nullptr, S, R},
    {"POT_VLAST_OST", Area, "POT_VLAST", I, R},
    {"SKUPPARC_OST", Area, "SKUPPARC", S, R},
    {"OP_P_XML", Area, nullptr, S, R, Make, "1.00"},
    {"OP_P", Area, "OP_P_XML", S, R, Make, "1.00"},
    {"OP_P0_XML", Area, nullptr, S, R},
    {"OP_P0", Area, "OP_P0_XML", S, R},
    {"OP_V_XML", Area, nullptr, S, R},
    {"OP_V", Area, "OP_V_XML", S, R},

    // The non-forest land.
    {"BZL", Barren, nullptr, I, R},
    {"BZL_P0", Barren, "Plocha0", D, R},
    {"BZL_P", Barren, nullptr, D, R},
    {"BZL_V", Barren, "Vymera", D, R},
    {"BZL_P_st", Barren, nullptr, S, R, Make, "  0.00"},
    {"BZL_V_st", Barren, nullptr, S, R, Make, "  0.00"},
    {"BZL_VYUZ", Barren, nullptr, S, R},
    {"BZL_DRUH", Barren, nullptr, S, R},
    {"LES_URAD_BZL", Barren, nullptr, I, R},
    {"KU_KOD_BZL", Barren, nullptr, I, R},
    {"LES_URAD_BZL_nazev", Barren, nullptr, S, R},
    {"KU_NAZ_BZL", Barren, nullptr, S, R},
    {"KVAL_P_BZL", Barren, "KVAL_P", I, R},
    {"KAT_PAR_KOD_BZL", Barren, "KAT_PAR_KOD", I, R},
    {"SKUPPARC_BZL", Barren, "SKUPPARC", S, R},

    // The unit's header.
    {"LHC_KOD", Unit, nullptr, I, R},
    {"LHC_KOD_ID", Unit, nullptr, I, R},
    {"LHC_NAZ", Unit, nullptr, S, R},
    {"LHP_OD", Unit, nullptr, S, R},
    {"LHO_OD", Unit, "LHP_OD", S, R},
    {"LHP_DO", Unit, nullptr, S, R},
    {"LHO_DO", Unit, "LHP_DO", S, R},
    {"KVORN_KOD", Unit, nullptr, S, R},
    {"PUVOD_DAT", Unit, nullptr, S, R},
    {"ETAT_TO", Unit, nullptr, I, R},
    {"ETAT_TV", Unit, nullptr, I, R},
    {"ETAT_TO_XML", Unit, nullptr, I, R},
    {"ETAT_TV_XML", Unit, nullptr, I, R},
    {"ETAT", Unit, nullptr, I, R},
    {"LHP_Z_OD", Unit, nullptr, S, R},
    {"LHO_Z_OD", Unit, "LHP_Z_OD", S, R},
    {"LHP_Z_DO", Unit, nullptr, S, R},
    {"LHO_Z_DO", Unit, "LHP_Z_DO", S, R},
    {"LHP_Z_TAX", Unit, nullptr, S, R},
    {"LHO_Z_TAX", Unit, "LHP_Z_TAX", S, R},
    {"LHP_TAX", Unit, nullptr, S, R},
    {"LHO_TAX", Unit, "LHP_TAX", S, R},
    {"LHP_LIC", Unit, nullptr, S, R},
    {"LHO_LIC", Unit, "LHP_LIC", S, R},
    {"LHP_Z_LIC", Unit, nullptr, S, R},
    {"LHO_Z_LIC", Unit, "LHP_Z_LIC", S, R},
    {"MVYCH_DO40", Unit, nullptr, D, R},
    {"VYCH_DO40", Unit, nullptr, D, R},
    {"MVYCH_DO40_XML", Unit, nullptr, S, R},
    {"VYCH_DO40_XML", Unit, nullptr, S, R},
    {"TEZ_PROC", Unit, nullptr, I, R},
    {"NOR_PAS", Unit, nullptr, I, R},
    {"LHC_PN_PRO", Unit, nullptr, I, R},
    {"LHC_IND", Unit, nullptr, I, R},
    {"LHC_IND_TV", Unit, nullptr, I, R},
    {"LHC_IND_TO", Unit, nullptr, I, R},
    {"LHC_MAX", Unit, nullptr, I, R},

    // The species of the recognised seed stands of an attached seed-stand set.
    {"ZkrUznDr", TFlatLevel::None, nullptr, S, R, Make, "nil", ReadSeedStandSpecies},
};
// clang-format on

}  // namespace

TFlatColumnTable FlatColumnsOfStandGroup() { return kColumns; }
