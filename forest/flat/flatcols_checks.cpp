// The check, colour-state and message columns that the data-entry screens
// ask about the current records.
//
// Check columns answer 1 (in order) or 0 (not in order): whether a code of
// the current record has a name in its code list (a missing table, row or
// failed lookup gives a name beginning with "*"), whether a storey or
// stand-group mark is well formed, whether age, stocking and the clearing
// mark agree, how the stock of a species was entered. Colour-state columns
// read the colour code of a species' stock field. Message columns are
// write-only: writing any value shows their fixed text after the beeps and
// changes nothing in the model.
#include "forest/codes/codenorm.h"
#include "forest/codes/userfeedback.h"
#include "forest/flat/flataccessor.h"
#include "forest/flat/flatcolumns.h"
#include "forest/records/colourmarks.h"
#include "forest/records/records.h"

namespace {

constexpr auto Stand = TFlatLevel::Stand;
constexpr auto Group = TFlatLevel::StandGroup;
constexpr auto Storey = TFlatLevel::Storey;
constexpr auto Species = TFlatLevel::Species;
constexpr auto Damage = TFlatLevel::Damage;
constexpr auto Affor = TFlatLevel::Afforestation;
constexpr auto Barren = TFlatLevel::NonForest;
constexpr auto Land = TFlatLevel::OtherLand;
constexpr auto Area = TFlatLevel::OtherArea;
constexpr auto Status = TFlatLevel::SpecialStatus;
constexpr auto NoLevel = TFlatLevel::None;

constexpr auto I = TColTyp::Int;
constexpr auto D = TColTyp::Dbl;
constexpr auto B = TColTyp::Bool;

constexpr quint8 R = kFlatRead;
constexpr quint8 A = kFlatAction;

constexpr auto Make = TFlatLookup::Creating;
constexpr auto First = TFlatLookup::FirstElement;

TPropValue Answer(bool inOrder) { return TPropValue(qint64(inOrder ? 1 : 0)); }

QString Text(TElement* record, const char* name)
{
    return record->GetPropertyStringByName(QString::fromLatin1(name));
}
qint32 Int(TElement* record, const char* name)
{
    return record->GetPropertyLongIntByName(QString::fromLatin1(name));
}
bool Flag(TElement* record, const char* name)
{
    return record->GetPropertyBooleanByName(QString::fromLatin1(name));
}
QString NoBlanks(QString s) { return s.remove(QLatin1Char(' ')); }

// A code's name from the code lists: a name beginning with "*" stands for a
// code that is not in its list.
bool IsListedName(const QString& name) { return !name.isEmpty() && !name.startsWith(QLatin1Char('*')); }

// ---- code-validity checks (the name property is the column's field) -------------

TPropValue ReadNameListed(TLHCPrezCele&, TElement* record, const TFlatColumn& col)
{
    return Answer(IsListedName(Text(record, col.field)));
}

// The management set may be left empty.
TPropValue ReadNameListedOrEmpty(TLHCPrezCele&, TElement* record, const TFlatColumn& col)
{
    const QString name = Text(record, col.field);
    return Answer(name.isEmpty() || IsListedName(name));
}

TPropValue ReadPollutionListed(TLHCPrezCele&, TElement* record, const TFlatColumn& col)
{
    return Answer(NoBlanks(Text(record, "IMISE")).isEmpty() || IsListedName(Text(record, col.field)));
}

TPropValue ReadDamageListed(TLHCPrezCele&, TElement* record, const TFlatColumn& col)
{
    return Answer(Int(record, "POSKOZ_D") == 0 || IsListedName(Text(record, col.field)));
}

TPropValue ReadStatusListed(TLHCPrezCele&, TElement* record, const TFlatColumn& col)
{
    return Answer(NoBlanks(Text(record, "ZVL_STATUT")).isEmpty() || IsListedName(Text(record, col.field)));
}

// The record's own check of its kind of use.
TPropValue ReadRecordCheck(TLHCPrezCele&, TElement* record, const TFlatColumn& col)
{
    return Answer(Flag(record, col.field));
}

// ---- marks and plausibility -----------------------------------------------------------

TPropValue ReadGroupMarkWellFormed(TLHCPrezCele&, TElement* record, const TFlatColumn&)
{
    return Answer(IsEtazMarkList(Text(record, "PSK")));
}

TPropValue ReadStoreyMarkWellFormed(TLHCPrezCele&, TElement* record, const TFlatColumn&)
{
    return Answer(IsEtazMark(Text(record, "ETAZ")));
}

// A storey marked " 0" is a clearing and must be of age 0; any other storey
// must be older.
TPropValue ReadClearingAgreesWithAge(TLHCPrezCele&, TElement* record, const TFlatColumn&)
{
    const qint32 age = Int(record, "VEK");
    const bool clearing = Text(record, "ETAZ").left(2) == QLatin1String(" 0");
    return Answer(clearing ? age == 0 : age > 0);
}

// Stocking and age are both zero or both not.
TPropValue ReadStockingAgreesWithAge(TLHCPrezCele&, TElement* record, const TFlatColumn&)
{
    const qint32 age = Int(record, "VEK");
    return Answer(Int(record, "ZAKM") != 0 ? age > 0 : age == 0);
}

TPropValue ReadForestTypeWellFormed(TLHCPrezCele&, TElement* record, const TFlatColumn&)
{
    if (!IsLesTypCode(Text(record, "LT"))) return Answer(false);
    const QString name = Text(record, "LT_nazev");
    return Answer(name.isEmpty() || !name.startsWith(QLatin1Char('*')));
}

// The stand letter the group's site-type set implies is the stand's mark.
TPropValue ReadSiteSetFitsStand(TLHCPrezCele&, TElement* record, const TFlatColumn&)
{
    auto* group = dynamic_cast<TPorostniSkupina*>(record);
    TPorost* stand = group ? group->OwnerPorost() : nullptr;
    if (!stand) return Answer(false);
    return Answer(Text(group, "PorostZeSLT") == Text(stand, "POR").toUpper());
}

TDrevinaMN* SpeciesIfAny(TEtaz* storey)
{
    return storey && FlatHasChildSet(storey, &TDrevinaMN::StaticClass()) ? storey->DrevinaMN() : nullptr;
}

int SpeciesCount(TEtaz* storey)
{
    TDrevinaMN* set = SpeciesIfAny(storey);
    return set ? set->Count() : 0;
}

// A storey whose only row is a freshly added one (blank code) is in order;
// otherwise the current row's own code check.
template <class Row> TPropValue ReadRowCodeInOrder(TLHCPrezCele&, TElement* record, const TFlatColumn& col)
{
    auto* row = dynamic_cast<Row*>(record);
    TLesniMnozina* set = nullptr;
    for (int i = 0; row && !set && i < row->GetOwnersCount(); ++i)
        set = dynamic_cast<TLesniMnozina*>(row->GetOwnerEntity(i));
    const char* code = col.level == Species ? "DR_ZKR" : "ZAL_DR";
    if (set && set->Count() == 1 && Text(row, code).trimmed().isEmpty()) return Answer(true);
    return Answer(Flag(record, col.field));
}

TPropValue ReadRecordFlag(TLHCPrezCele&, TElement* record, const TFlatColumn& col)
{
    return Answer(Flag(record, col.field));
}

// A minimum share of soil-improving species of this kind must be entered
// and the storey's management set goes into those reports.
TPropValue ReadMustHaveDTO(TLHCPrezCele&, TElement* record, const TFlatColumn&)
{
    return Answer(Flag(record, "MusiBytDTO") && Flag(record, "HS_JdeDoSestavDTO"));
}

TPropValue ReadIsClearing(TLHCPrezCele&, TElement* record, const TFlatColumn&)
{
    return Answer(Int(record, "VEK") == 0 && SpeciesCount(dynamic_cast<TEtaz*>(record)) == 0);
}

TPropValue ReadSelectionForest(TLHCPrezCele&, TElement* record, const TFlatColumn&)
{
    return Answer(Text(record, "Vyb_Les") == QLatin1String("A"));
}

// ---- how the stock was entered ------------------------------------------------------

bool MarkedBlue(TElement* record, const char* name)
{
    auto* r = dynamic_cast<TObecnyLesniPrvek*>(record);
    return r && IsBlueMarkColor(GetBarva(r, QString::fromLatin1(name)));
}

// Whether the colour marks of the species' stock fields agree with the
// storey's way of stock determination: every species carries the aqua mark
// on the field that way names.
TPropValue ReadStockMarksAgree(TLHCPrezCele&, TElement* record, const TFlatColumn&)
{
    auto* storey = dynamic_cast<TEtaz*>(record);
    TDrevinaMN* species = SpeciesIfAny(storey);
    if (!species || species->Count() == 0) return Answer(true);
    const char* field = nullptr;
    switch (Int(storey, "M_Z_ZASOBY")) {
    case 1:
        field = "DR_ZAS_CEL";
        break;
    case 2:
    case 6:
        field = "DR_ZAS_HA";
        break;
    case 3:
        field = "VYCETNI_ZAKLADNA";
        break;
    case 4:
        field = "ZAST";
        break;
    case 5:
        field = "POCET_KMENU";
        break;
    default:
        return Answer(true);
    }
    for (int i = 0; i < species->Count(); ++i)
        if (GetBarva(species->At(i), QString::fromLatin1(field)) != clAqua) return Answer(false);
    return Answer(true);
}

// How the species before the current one had its stock entered: 0 by share
// (or by nothing marked), 1 volume per hectare, 2 total volume, 3 stem
// count, 4 basal area.
TPropValue ReadPrecedingStockEntry(TLHCPrezCele&, TElement* record, const TFlatColumn&)
{
    auto* current = dynamic_cast<TDrevina*>(record);
    TDrevinaMN* species = SpeciesIfAny(current ? current->OwnerEtaz() : nullptr);
    if (!species) return Answer(false);
    int before = -1;
    for (int i = 1; i < species->Count() && before < 0; ++i)
        if (species->Get(i) == current) before = i - 1;
    if (before < 0) return TPropValue(qint64(0));
    TDrevina* previous = species->At(before);
    if (MarkedBlue(previous, "ZAST")) return TPropValue(qint64(0));
    const char* order[] = {"DR_ZAS_HA", "DR_ZAS_CEL", "POCET_KMENU", "VYCETNI_ZAKLADNA"};
    for (int i = 0; i < 4; ++i)
        if (MarkedBlue(previous, order[i])) return TPropValue(qint64(i + 1));
    return TPropValue(qint64(0));
}

// Whether the current species' stock is entered in two ways at once. The
// species gives up its stored way of entry first, so the way read follows
// from its blue marks.
TPropValue ReadStockEntryConflict(TLHCPrezCele&, TElement* record, const TFlatColumn&)
{
    auto* species = dynamic_cast<TDrevina*>(record);
    if (!species) return Answer(false);
    species->SetPropertyStringByName(QStringLiteral("ZPZADZAS"), QString());
    const TZpZadZas way = species->ZpZadZasT();
    if (way > dleZastVolne) return Answer(false);
    const char* byWay[5][4] = {
        {"DR_ZAS_HA", "DR_ZAS_CEL", "POCET_KMENU", "VYCETNI_ZAKLADNA"},  // dleZast, dleZastVolne
        {"ZAST", "DR_ZAS_CEL", "POCET_KMENU", "VYCETNI_ZAKLADNA"},       // dleVsHA
        {"ZAST", "DR_ZAS_HA", "POCET_KMENU", "VYCETNI_ZAKLADNA"},        // dleVsCel
        {"ZAST", "DR_ZAS_HA", "DR_ZAS_CEL", "VYCETNI_ZAKLADNA"},         // DleKmenu
        {"ZAST", "DR_ZAS_HA", "DR_ZAS_CEL", "POCET_KMENU"},              // DleKrZak
    };
    const int row = way == dleZastVolne ? 0 : int(way);
    for (const char* field : byWay[row])
        if (MarkedBlue(species, field)) return Answer(true);
    return Answer(false);
}

// ---- messages -------------------------------------------------------------------------

// The column's fixed text (its field) shown after the beeps.
void WriteShowMessage(TLHCPrezCele&, TElement*, const TFlatColumn& col, const TPropValue&)
{
    ShowMessageAfterBeeps(QString::fromUtf8(col.field));
}

// The site index message, shown only when the current species' index lies
// outside its growth type; without a species there is nothing to find wrong.
void WriteSiteIndexMessage(TLHCPrezCele& acc, TElement*, const TFlatColumn& col, const TPropValue&)
{
    TElement* species = acc.RecordForRead(Species, Make);
    if (species && !Flag(species, "BON_AvPoradku")) ShowMessageAfterBeeps(QString::fromUtf8(col.field));
}

void WriteStockConflictMessage(TLHCPrezCele& acc, TElement*, const TFlatColumn&, const TPropValue&)
{
    ShowMessageAfterBeeps(QStringLiteral("Zásoba u dřeviny ") + acc.GetPropertyStringByName(QStringLiteral("DR_ZKR"))
        + QStringLiteral(" je zadána dvěma konfliktními způsoby. Změn tlačítkem $ modrou barvu jednoho z políček."));
}

// Names a species code that stands on more than one species of the storey.
void WriteSameSpeciesMessage(TLHCPrezCele& acc, TElement*, const TFlatColumn&, const TPropValue&)
{
    auto* current = dynamic_cast<TDrevina*>(acc.RecordForRead(Species, First));
    TDrevinaMN* species = SpeciesIfAny(current ? current->OwnerEtaz() : nullptr);
    if (!species) return;
    const QString code = Text(current, "DR_ZKR").trimmed();
    int count = 0;
    for (int i = 0; i < species->Count(); ++i)
        if (Text(species->At(i), "DR_ZKR").trimmed() == code) ++count;
    if (count > 1)
        ShowMessageAfterBeeps(QStringLiteral("Etáž obsahuje dvakrát dřevinu \"") + code + QStringLiteral("\"."));
}

// ---- the table ------------------------------------------------------------------------

// A check of a level without a record answers as it would on the empty
// record the creating lookup would make there: a code 0 has no name (0),
// while the rules that let an empty value pass answer 1.

// clang-format off
const TFlatColumn kColumns[] = {
    // Codes of the current records in their code lists.
    {"CisMAJ_KODvPoradku", Stand, "MAJ_NAZ", I, R, Make, nullptr, ReadNameListed},
    {"CisMAJ_DRUHvPoradku", Stand, "MAJ_DR_NAZ", I, R, Make, nullptr, ReadNameListed},
    {"CisPAS_OHRvPoradku", Stand, "PAS_OHR_nazev", I, R, Make, nullptr, ReadNameListed},
    {"CisOLHvPoradku", Stand, "OLH_nazev", I, R, Make, nullptr, ReadNameListed},
    {"CisLES_OBLvPoradku", Stand, "LES_OBL_nazev", I, R, Make, nullptr, ReadNameListed},
    {"CisSDR_PORvPoradku", Stand, "SDR_POR_nazev", I, R, Make, nullptr, ReadNameListed},
    {"CisDRUH_POZvPoradku", Stand, "DRUH_POZ_nazev", I, R, Make, nullptr, ReadNameListed},
    {"CisORG_UROVEN1vPoradku", Stand, "ORG_UROVEN1_nazev", I, R, Make, nullptr, ReadNameListed},
    {"CisORG_UROVEN2vPoradku", Stand, "ORG_UROVEN2_nazev", I, R, Make, nullptr, ReadNameListed},
    {"CisLES_URADvPoradku", Group, "LES_URAD_Nazev", I, R, Make, nullptr, ReadNameListed},
    {"CisKU_KODvPoradku", Group, "NazevKatastru", I, R, Make, nullptr, ReadNameListed},
    {"CisKVAL_PvPoradku", Group, "KVAL_P_nazev", I, R, Make, nullptr, ReadNameListed},
    {"CisTER_TYPvPoradku", Group, "TER_TYP_Nazev", I, R, Make, nullptr, ReadNameListed},
    {"CisPLT_PSKvPoradku", Group, "PLT_nazev", I, R, Make, nullptr, ReadNameListed},
    {"CisHOSP_ZPvPoradku", Group, "HOSP_ZP_Nazev", I, R, Make, nullptr, ReadNameListed},
    {"CisDANvPoradku", Group, "DAN_Nazev", I, R, Make, nullptr, ReadNameListed},
    {"CisPOT_VLASTvPoradku", Group, "POT_VLAST_Nazev", I, R, Make, nullptr, ReadNameListed},
    {"CisPLT_BZLvPoradku", Barren, "PLT_nazev", I, R, Make, nullptr, ReadNameListed},
    {"CisHSvPoradku", Storey, "HS_nazev", I, R, Make, "1", ReadNameListedOrEmpty},
    {"CisM_Z_ZASOBYvPoradku", Storey, "M_Z_ZASOBY_nazev", I, R, Make, nullptr, ReadNameListed},
    {"CisPRO_NALvPoradku", Storey, "PRO_NAL_nazev", I, R, Make, nullptr, ReadNameListed},
    {"CisTV_NALvPoradku", Storey, "TV_NAL_nazev", I, R, Make, nullptr, ReadNameListed},
    {"CisTO_NALvPoradku", Storey, "TO_NAL_nazev", I, R, Make, nullptr, ReadNameListed},
    {"CisZAL_DRUHvPoradku", Storey, "ZAL_DRUH_nazev", I, R, Make, nullptr, ReadNameListed},
    {"CisTO_ZPUSOBvPoradku", Storey, "TO_ZPUSOB_nazev", I, R, Make, nullptr, ReadNameListed},
    {"CisTO_DUVOD_nazevvPoradku", Storey, "TO_DUVOD_nazev", I, R, Make, nullptr, ReadNameListed},
    {"CisHOSP_TVvPoradku", Storey, "HOSP_TV_nazev", I, R, Make, nullptr, ReadNameListed},
    {"CisIMISEvPoradku", Species, "IMISE_nazev", I, R, Make, nullptr, ReadPollutionListed},
    {"CisPOSKOZ_DvPoradku", Damage, "POSKOZ_D_nazev", I, R, Make, "1", ReadDamageListed},
    {"CisZVL_STATUTvPoradku", Status, "ZVL_STATUT_nazev", I, R, Make, "1", ReadStatusListed},
    {"CisBZL_DRUHvPoradku", Barren, "BZL_DRUHVPoradku", I, R, Make, "1", ReadRecordCheck},
    {"CisJP_DRUHvPoradku", Land, "JP_DRUHVPoradku", I, R, Make, "1", ReadRecordCheck},
    {"CisOP_DRUHvPoradku", Area, "OP_DRUHVPoradku", I, R, Make, "1", ReadRecordCheck},

    // Marks and plausibility.
    {"OznSkupinyvPoradku", Group, "PSK", I, R, Make, nullptr, ReadGroupMarkWellFormed},
    {"OznEtazevPoradku", Storey, "ETAZ", I, R, Make, nullptr, ReadStoreyMarkWellFormed},
    {"HolinaAVek0vPoradku", Storey, "VEK", I, R, Make, nullptr, ReadClearingAgreesWithAge},
    {"Vek0aZakmvPoradku", Storey, "ZAKM", I, R, Make, "1", ReadStockingAgreesWithAge},
    {"LTvPoradku", Group, "LT", I, R, Make, nullptr, ReadForestTypeWellFormed},
    {"SLTnaPORNorvak", Group, "PorostZeSLT", I, R, Make, nullptr, ReadSiteSetFitsStand},
    {"BON_AvPoradku", Species, "BON_AvPoradku", I, R, Make, "1", ReadRecordFlag},
    {"DR_ZKRvPoradku", Species, "DR_ZKRvPoradku", I, R, First, "1", ReadRowCodeInOrder<TDrevina>},
    {"ZAL_DRvPoradku", Affor, "ZAL_DRvPoradku", I, R, First, "1", ReadRowCodeInOrder<TZalesneni>},
    {"VyskaAVekVPoradku", Species, "VyskaAVekVPoradku", I, R, Make, "1", ReadRecordFlag},
    {"MusiBytMZDi", Storey, "MusiBytMZD", I, R, Make, "1", ReadRecordFlag},
    {"MusiBytDTOi", Storey, "MusiBytDTO", I, R, Make, nullptr, ReadMustHaveDTO},
    {"JeToHolina", Storey, "VEK", I, R, Make, "1", ReadIsClearing},
    {"Vyberny_LES", Stand, "Vyb_Les", I, R, Make, nullptr, ReadSelectionForest},

    // Colour states of the current species' stock fields and how its stock
    // was entered.
    {"ZAST_BAR", Species, "ZAST", I, R, Make, "-1", FlatReadColourCode},
    {"DR_ZAS_HA_BAR", Species, "DR_ZAS_HA", I, R, Make, "-1", FlatReadColourCode},
    {"DR_ZAS_CEL_BAR", Species, "DR_ZAS_CEL", I, R, Make, "-1", FlatReadColourCode},
    {"POCET_KMENU_BAR", Species, "POCET_KMENU", I, R, Make, "-1", FlatReadColourCode},
    {"VYCETNI_ZAKLADNA_BAR", Species, "VYCETNI_ZAKLADNA", I, R, Make, "-1", FlatReadColourCode},
    {"BON_A_BAR", Species, "BON_A", I, R, Make, "-1", FlatReadColourCode},
    {"StihlKoef", Species, nullptr, D, R, Make, "1"},
    {"SediBarvaZasob_a_M_Z_ZASOBY", Storey, "M_Z_ZASOBY", I, R, Make, "1", ReadStockMarksAgree},
    {"PredchZadZasob", Species, "ZAST", I, R, First, nullptr, ReadPrecedingStockEntry},
    {"KonfliktBarevVZasobach", Species, "ZPZADZAS", I, R, First, nullptr, ReadStockEntryConflict},

    // Messages: the field is the text shown.
    {"OzviSeNaCiselnik", NoLevel, "Hodnota není v číselníku!", B, A, Make, nullptr, nullptr, WriteShowMessage},
    {"OzviSeNaOznSkupiny", NoLevel, "Označení porostní skupiny není správné!", B, A, Make, nullptr, nullptr, WriteShowMessage},
    {"OzviSeNaOznEtaze", NoLevel, "Označení etáže není správné!", B, A, Make, nullptr, nullptr, WriteShowMessage},
    {"OzviSeNaLT", NoLevel, "Lesní typ není vyplněn správně!", B, A, Make, nullptr, nullptr, WriteShowMessage},
    {"OzviSeNaSLTnaPOR", NoLevel, "Soubor lesních typů neodpovídá porostu!", B, A, Make, nullptr, nullptr, WriteShowMessage},
    {"OzviSeHolinaAVek0", NoLevel, "Věk je roven 0 a etáž neni označena jako holina, nebo věk není roven 0 a etáž je označena jako holina.", B, A, Make, nullptr, nullptr, WriteShowMessage},
    {"OzviSeZakmAVek0", NoLevel, "Pokud je věk je roven 0 a musí být zakmenění rovno 0, a naopak.", B, A, Make, nullptr, nullptr, WriteShowMessage},
    {"OzviSeZakmVetsi", NoLevel, "Zakmenění příliš vysoké.", B, A, Make, nullptr, nullptr, WriteShowMessage},
    {"OzviSeNaDR_ZKR", NoLevel, "Zkratka dřeviny je chybně.", B, A, Make, nullptr, nullptr, WriteShowMessage},
    {"OzviSeNaZnovuDR_ZKR", NoLevel, "Zkratka dřeviny je chybně. Zadej ji znovu.", B, A, Make, nullptr, nullptr, WriteShowMessage},
    {"OzviSeNaProcentaZalesneni", NoLevel, "Plocha zalesnění není rovna součtu plochy dřevin zalesnění.", B, A, Make, nullptr, nullptr, WriteShowMessage},
    {"OzviSeNaBON_AvPoradku", NoLevel, "Absolutni bonita je chybně.", B, A, Make, nullptr, nullptr, WriteSiteIndexMessage},
    {"OzviSeNaStihlKoef", NoLevel, "Výška neodpovídá tloušťce.", B, A, Make, nullptr, nullptr, WriteShowMessage},
    {"OzviSeNaVyskaAVek", NoLevel, "Výška neodpovídá věku.", B, A, Make, nullptr, nullptr, WriteShowMessage},
    {"OzviSeNaMZDzeZales", NoLevel, "Navržené dřeviny k zalesnění nedosahují procenta MZD.", B, A, Make, nullptr, nullptr, WriteShowMessage},
    {"OzviSeMZDNesmiByt", NoLevel, "MZD nesmí být vyplněno.", B, A, Make, nullptr, nullptr, WriteShowMessage},
    {"OzviSeEtazVyplnena", NoLevel, "Etáž vyplněna.", B, A, Make, nullptr, nullptr, WriteShowMessage},
    {"VypisHodnoty", NoLevel, "Etáž VypisHodnoty...", B, A, Make, nullptr, nullptr, WriteShowMessage},
    {"OzviSeNaKonfliktBarev", NoLevel, nullptr, B, A, Make, nullptr, nullptr, WriteStockConflictMessage},
    {"OzviSeNaStejnouDR_ZKR", NoLevel, nullptr, B, A, Make, nullptr, nullptr, WriteSameSpeciesMessage},
};
// clang-format on

}  // namespace

TFlatColumnTable FlatColumnsOfChecks() { return kColumns; }
