/*
 * Builds, searches, saves and loads a user query as a collection of columns, one for each row of a
 * fixed catalogue. NovyDotaz fills the collection from the catalogue and takes each column's value
 * kind from the flat accessor's property of the same name. Callers then find columns with Najdi,
 * set their conditions and export flags, and have each condition's text compiled through its
 * column, which keeps the result for later calls. Uloz and NactiDotaz carry the collection to and
 * from an element file. The query's name and source path are not taken from the file's contents
 * but set again from its path after loading.
 */
#include "forest/flat/querycolumns.h"

#include "core/model/registry.h"
#include "core/stream/loader.h"
#include "core/stream/saver.h"
#include "forest/catalogue/replacefile.h"
#include "forest/flat/flataccessor.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"
#include "script/line/condcompiler.h"
#include "script/line/operators.h"

#include <QDir>
#include <QFileInfo>

// ---- type kind names ------------------------------------------------------------------

namespace {
// One row pairs a type kind with its spelling. Both conversion functions below scan the same
// table, so a kind added here can be written and read back without further changes. Keep each kind
// and each name on one row only, since both scans stop at the first hit.
struct TKindName {
    TTypeKind kind;
    const char* name;
};
// In the order of the kinds; "String" stands for the short-string kind on
// reading, and the text kind gives it too.
constexpr TKindName kKindNames[] = {
    {tkUnknown, "Unknown"},
    {tkInteger, "Integer"},
    {tkChar, "Char"},
    {tkEnumeration, "Enumeration"},
    {tkFloat, "Float"},
    {tkString, "String"},
    {tkSet, "Set"},
    {tkClass, "Class"},
    {tkMethod, "Method"},
    {tkWChar, "WChar"},
    {tkLString, "LString"},
    {tkWString, "WString"},
    {tkVariant, "Variant"},
    {tkArray, "Array"},
    {tkRecord, "Record"},
    {tkInterface, "Interface"},
    {tkInt64, "Int64"},
    {tkDynArray, "DynArray"},
};
}  // namespace

// Gives the text form of a kind by scanning kKindNames. It always returns something: a kind
// without a row gets a placeholder name instead of an error.
QString TypeKindNazev(TTypeKind kind)
{
    // tkUString has no row of its own and must be answered before the scan, or it would fall
    // through to the placeholder. It shares its name with tkString, so the way back is not exact:
    // tkUString becomes "String", and TypeKindZNazvu turns "String" into tkString.
    if (kind == tkUString) return QStringLiteral("String");
    for (const TKindName& k : kKindNames)
        if (k.kind == kind) return QString::fromLatin1(k.name);
    // The placeholder is not in the table, so TypeKindZNazvu refuses it and a column that reads it
    // back keeps the kind it had.
    return QStringLiteral("DivnyTyp");
}

// The reverse of TypeKindNazev. The comparison is exact and case-sensitive: "Integer" is found,
// "integer" is not. On false the output argument is left untouched, so a caller may use it only
// after true.
bool TypeKindZNazvu(const QString& name, TTypeKind& kind)
{
    for (const TKindName& k : kKindNames)
        if (name == QLatin1String(k.name)) {
            kind = k.kind;
            return true;
        }
    return false;
}

// ---- TKolonkaDotazu --------------------------------------------------------------------

KAVRA_IMPLEMENT(TKolonkaDotazu, "dotazy")

TKolonkaDotazu::TKolonkaDotazu() = default;
TKolonkaDotazu::~TKolonkaDotazu() = default;

// Returns the compiled form of the text, reusing the last one while the text stays the same. The
// cache holds a single entry: evaluating ">80" for thousands of storeys compiles once, while
// alternating two texts on one column would compile at every call. The column keeps ownership; the
// pointer is good until a call with another non-empty text or until the column is destroyed.
TCondition* TKolonkaDotazu::CompiledCondition(const QString& text)
{
    // Null stands for "no condition", so a caller has to test for it before evaluating. The cache
    // is not touched, so going back to the earlier text afterwards needs no new compile.
    if (text.isEmpty()) return nullptr;
    // Both parts are tested: the pointer is null before the first compile and after a failed one,
    // and the text differs once a condition has been changed.
    if (!m_compiled || m_compiledText != text) {
        // The old entry goes before the new text is compiled, because CreateCondition throws on a
        // syntax error. With ">80" cached and "(ZAKM>>7)" asked for, the exception leaves the
        // cache empty, not holding a condition that belongs to another text.
        m_compiled.reset();
        m_compiledText.clear();
        m_compiled.reset(CreateCondition(text));
        // Recorded only after a successful compile. A text that failed is therefore compiled again
        // at the next call and reports the same error again, instead of passing for a cached one.
        m_compiledText = text;
    }
    return m_compiled.get();
}

// Describes the column's properties to the class registry. All of them go through the setters, so
// a value assigned by property name is normalised in the same way as one set from code.
void TKolonkaDotazu::DescribeClass(TClassBuilder<TKolonkaDotazu>& b)
{
    using K = TKolonkaDotazu;
    b.prop("Kolonka", &K::Kolonka, &K::SetKolonka);
    b.prop("Objekt", &K::Objekt, &K::SetObjekt);
    b.prop("Podminka", &K::Podminka, &K::SetPodminka);
    b.prop("Exportovat", &K::Exportovat, &K::SetExportovat);
    // The kind is described twice over the same field: as the enumeration value, marked never(),
    // and just below by name. The name does not depend on the numeric order of the enumeration.
    b.prop("TypeKind", &K::TypeKind, &K::SetTypeKind).never();
    b.prop("TypeKind_nazev", &K::TypeKind_nazev, &K::SetTypeKind_nazev);
    b.prop("DelkaFtString", &K::DelkaFtString, &K::SetDelkaFtString);
}

// Reduces any text to one of the two export constants, so code that reads the flag need not deal
// with case, blanks or other spellings.
void TKolonkaDotazu::SetExportovat(const QString& v)
{
    // Only the first letter after trimming counts: "ANO", " ano" and "a" switch the export on;
    // "NE", an empty text and any word with another first letter switch it off.
    m_exportovat
        = QString::fromLatin1(v.trimmed().toUpper().startsWith(QLatin1Char('A')) ? kExportAno : kExportNe);
}

// Sets the kind from its name. An unknown name is ignored without an error, and the previous kind
// stays.
void TKolonkaDotazu::SetTypeKind_nazev(const QString& v)
{
    // Left without a value on purpose of the call below: it is written only when the name is
    // known, and it is read only in that case.
    TTypeKind kind;
    if (TypeKindZNazvu(v, kind)) m_typeKind = kind;
}

// ---- the catalogue ---------------------------------------------------------------------

namespace {
// Text rows give the width of their field; numeric rows carry 10, which
// the tables do not use. DIL and POR are as wide as the record's key.
constexpr TKatalogovaKolonka kKatalog[] = {
    {"Oddeleni", "ODD", 10, true},
    {"Dilec", "DIL", 2, true},
    {"Porost", "POR", 2, true},
    {"Porost", "POR_P", 10, false},
    {"Porost", "POR_V", 10, false},
    {"Porost", "PAS_OHR", 1, false},
    {"Porost", "LES_OBL", 2, false},
    {"Porost", "LES_PODOBL", 2, false},
    {"Porost", "KAT_SPEC", 10, false},
    {"Porost", "ZVL_STATUT", 3, false},
    {"Porost", "ZVL_STATUT_XML", 20, false},
    {"Porost", "MAJ_KOD", 10, false},
    {"Porost", "MAJ_DRUH", 10, false},
    {"Porost", "MAJ_NAZ", 200, false},
    {"Porost", "SDR_POR", 1, false},
    {"Porost", "DRUH_POZ", 2, false},
    {"Porost", "OLH", 10, false},
    {"Porost", "POR_TEXT_string", 255, false},
    {"Porost", "HIST_ROZD", 10, false},
    {"Porost", "HIST_LHC", 10, false},
    {"Porost", "HIST_LHPOD", 12, false},
    {"Porost", "KATEG_ST", 4, false},
    {"Porost", "HlavniKATEGORIE", 4, false},
    {"Porost", "DRUH_UZIV_ST", 10, false},
    {"Porost", "TER_SK_POR_ST", 2, false},
    {"Porost", "ORG_UR1", 3, false},
    {"Porost", "ORG_UR2", 3, false},
    {"Porost", "ORG_UR3", 3, false},
    {"Porost", "ORG_UROVEN1_nazev", 80, false},
    {"Porost", "ORG_UROVEN2_nazev", 80, false},
    {"Porost", "ORG_UROVEN3_nazev", 80, false},
    {"Porost", "OLH_nazev", 80, false},
    {"Porost", "DRUH_POZ_nazev", 80, false},
    {"Porost", "LES_OBL_nazev", 80, false},
    {"Porost", "LES_PODOBL_nazev", 80, false},
    {"Porost", "ZVL_STATUT_nazev", 80, false},
    {"Porost", "LV_C", 40, false},
    {"Porost", "PARCIS_C", 40, false},
    {"Porost", "PARPOD_C", 40, false},
    {"Porost", "PARDIL_C", 40, false},
    {"Porost", "PARVYM_C", 40, false},
    {"Porost", "DRUH_POZ_C", 40, false},
    {"Porost", "PUPFL_C", 40, false},
    {"Porost", "TEZB_VYP_C", 10, false},
    {"Porost", "TEZB_MAX_C", 10, false},
    {"Porost", "LesniPoz_C", 10, false},
    {"Porost", "JinePoz_C", 10, false},
    {"Porost", "RodneCis_C", 40, false},
    {"Porost", "JmePrijm_C", 200, false},
    {"Porost", "ICO_C", 40, false},
    {"Porost", "ObchodJm_C", 40, false},
    {"Porost", "Zastupce_C", 40, false},
    {"Porost", "PSC_C", 10, false},
    {"Porost", "AdrObec_C", 40, false},
    {"Porost", "AdrUlice_C", 40, false},
    {"Porost", "AdrCDomu_C", 40, false},
    {"Porost", "Obec_C", 40, false},
    {"Porost", "OSTATNI_C", 40, false},
    {"Porost", "KOD_C", 10, false},
    {"Porost", "DOPLKOD_C", 10, false},
    {"Porost", "CISJEDN_C", 40, false},
    {"Porost", "DATVYDANI_C", 40, false},
    {"Porost", "UZIVATEL_C", 200, false},
    {"Porost", "ZADATEL_C", 200, false},
    {"Porost", "CISORG_C", 40, false},
    {"Porost", "ODB_SPR_C", 40, false},
    {"Porost", "NAJDATE_C", 40, false},
    {"Porost", "NAJPLAT_C", 40, false},
    {"Porost", "CJ_ROZHOD_C", 40, false},
    {"Porost", "NAHRADA_C", 40, false},
    {"Porost", "POZN_C", 40, false},
    {"Porost", "UZIV_C", 40, false},
    {"Porost", "DOHODA_C", 40, false},
    {"Porost", "CjOU_C", 40, false},
    {"Porost", "LES_URAD_nazev_C", 40, false},
    {"Porost", "ZONACE", 10, false},
    {"Porost", "NP_ZONA_2020", 10, false},
    {"Porost", "CISLO_ZONY", 10, false},
    {"KATEGORIE", "KATEGORIE", 4, false},
    {"KATEGORIE", "KAT_SPEC", 10, false},
    {"ZVLASTNISTATUT", "ZVL_STAT", 10, false},
    {"ZVLASTNISTATUT", "ZVL_ST_naz", 40, false},
    {"ZVLASTNISTATUT", "ZVL_ST_Zkr", 20, false},
    {"Porost", "JmePrijmZpln_C", 200, false},
    {"Porost", "PSCZpln_C", 40, false},
    {"Porost", "EMailZpln_C", 40, false},
    {"Porost", "ObecZpln_C", 40, false},
    {"Porost", "TelefonZpln_C", 40, false},
    {"Porost", "UliceZpln_C", 40, false},
    {"Porost", "CDomuZpln_C", 40, false},
    {"Porost", "FaxZpln_C", 40, false},
    {"Porost", "VPred_C", 40, false},
    {"Porost", "DnePred_C", 40, false},
    {"Porost", "PrilohyPred_C", 40, false},
    {"Porost", "ZastOU_C", 40, false},
    {"Porost", "TEZB_VYCH_C", 10, false},
    {"Porost", "ZAS_CEL_C", 10, false},
    {"Porost", "PSC_txt_C", 40, false},
    {"PorostniSkupina", "PSK", 15, true},
    {"PorostniSkupina", "PSK_XML", 15, false},
    {"PorostniSkupina", "LT", 5, false},
    {"PorostniSkupina", "SLT", 2, false},
    {"PorostniSkupina", "PLT", 3, false},
    {"PorostniSkupina", "LVS", 10, false},
    {"PorostniSkupina", "PRIB_VZD", 10, false},
    {"PorostniSkupina", "CIL_HS", 10, false},
    {"PorostniSkupina", "CHS", 4, false},
    {"PorostniSkupina", "HOSP_TVAR", 1, false},
    {"PorostniSkupina", "TER_TYP", 2, false},
    {"PorostniSkupina", "TER_TYP_Nazev", 80, false},
    {"PorostniSkupina", "Terenni_skupina", 3, false},
    {"PorostniSkupina", "HOSP_ZP", 10, false},
    {"PorostniSkupina", "HOSP_ZP_Nazev", 80, false},
    {"PorostniSkupina", "PSK_P", 10, false},
    {"PorostniSkupina", "PSK_P0", 10, false},
    {"PorostniSkupina", "PSK_V", 10, false},
    {"PorostniSkupina", "DAN", 1, false},
    {"PorostniSkupina", "DAN_Nazev", 20, false},
    {"PorostniSkupina", "PSK_TEXT", 250, false},
    {"PorostniSkupina", "TxtNepis", 250, false},
    {"PorostniSkupina", "TypManag", 10, false},
    {"PorostniSkupina", "StareOzn", 250, false},
    {"PorostniSkupina", "KAT_PAR_KOD", 10, false},
    {"PorostniSkupina", "SKUPPARC", 5, false},
    {"PorostniSkupina", "LES_URAD", 10, false},
    {"PorostniSkupina", "KU_KOD", 10, false},
    {"PorostniSkupina", "LES_URAD_Nazev", 80, false},
    {"PorostniSkupina", "KU_NAZ", 80, false},
    {"PorostniSkupina", "EVL_KOD", 15, false},
    {"PorostniSkupina", "PO_KOD", 10, false},
    {"PorostniSkupina", "CHKO_KOD", 10, false},
    {"PorostniSkupina", "CHKO_Z_KOD", 10, false},
    {"PorostniSkupina", "NP_KOD", 10, false},
    {"PorostniSkupina", "NP_Z_KOD1", 10, false},
    {"PorostniSkupina", "NP_Z_KOD_2020", 15, false},
    {"PorostniSkupina", "NPP_KOD", 15, false},
    {"PorostniSkupina", "NPR_KOD", 15, false},
    {"PorostniSkupina", "PP_KOD", 10, false},
    {"PorostniSkupina", "PR_KOD", 10, false},
    {"PorostniSkupina", "SCHU_KOD", 10, false},
    {"PorostniSkupina", "STR_VRS", 15, false},
    {"PorostniSkupina", "ST_PR", 15, false},
    {"PorostniSkupina", "SP_MNG", 15, false},
    {"PorostniSkupina", "NPN_Z_CIS", 15, false},
    {"PorostniSkupina", "DIL_PLO", 15, false},
    {"Etaz", "ETAZ", 4, false},
    {"Etaz", "HS", 5, false},
    {"Etaz", "ETAZ_PP", 10, false},
    {"Etaz", "ETAZ_PS", 10, false},
    {"Etaz", "OBMYTI", 10, false},
    {"Etaz", "OBN_DOBA", 10, false},
    {"Etaz", "POC_OBNOVY", 10, false},
    {"Etaz", "PROC_HS", 10, false},
    {"Etaz", "VEK", 10, false},
    {"Etaz", "ZAKM", 10, false},
    {"Etaz", "M_Z_ZASOBY", 10, false},
    {"Etaz", "KVAL_HS", 10, false},
    {"Etaz", "Rok_zjisteni_zasoby", 10, false},
    {"Etaz", "MZD", 10, false},
    {"Etaz", "MZD_XML", 3, false},
    {"Etaz", "HOSP_TV", 2, false},
    {"Etaz", "PRO_P", 10, false},
    {"Etaz", "PRO_NAL", 2, false},
    {"Etaz", "PRO_POC", 10, false},
    {"Etaz", "TV_P", 10, false},
    {"Etaz", "TV_NAL", 2, false},
    {"Etaz", "TV_POC", 10, false},
    {"Etaz", "TO_P", 10, false},
    {"Etaz", "TO_NAL", 2, false},
    {"Etaz", "TO_DUVOD", 2, false},
    {"Etaz", "TO_ZPUSOB", 2, false},
    {"Etaz", "EKOL_HOD", 3, false},
    {"Etaz", "ODVOZ_TEZ", 1, false},
    {"Etaz", "TVYB_P", 10, false},
    {"Etaz", "TVYB_NAL", 2, false},
    {"Etaz", "ProcentoTODleObmObn", 10, false},
    {"Etaz", "MZDDleHS", 10, false},
    {"Etaz", "ZP_TEZ_ST", 10, false},
    {"Etaz", "TER_TYP_ST", 10, false},
    {"Etaz", "NALEH_ST", 10, false},
    {"Etaz", "ZAL_DRUH", 2, false},
    {"Etaz", "ZAL_P_ETAZ", 10, false},
    {"Etaz", "ZastoupeniDrevin", 10, false},
    {"Etaz", "ZastoupeniDrevinZal", 10, false},
    {"Etaz", "Etaz_ZAS_CELK", 10, false},
    {"Etaz", "Etaz_ZAS_HA", 10, false},
    {"Etaz", "Etaz_OBJ_SOUS", 10, false},
    {"Etaz", "EtazN_ObjemHaTV", 10, false},
    {"Etaz", "Etaz_TV", 10, false},
    {"Etaz", "Etaz_TO", 10, false},
    {"Etaz", "VekovyStupen", 10, false},
    {"Etaz", "DruhVykonu", 10, false},
    {"Etaz", "TAG_NPN", 30, false},
    {"Evidence", "CisloDokladu", 10, false},
    {"Evidence", "DruhUkonu", 3, false},
    {"Evidence", "DruhPohybu", 10, false},
    {"Evidence", "Vykon", 10, false},
    {"Evidence", "PodVykon", 10, false},
    {"Evidence", "Rok_EV", 10, false},
    {"Evidence", "Mesic_EV", 10, false},
    {"Evidence", "Drevina_EV", 3, false},
    {"Evidence", "Plocha_EV", 10, false},
    {"Evidence", "Mnozstvi_EV", 10, false},
    {"Evidence", "Poznamka_EV", 80, false},
    {"Evidence", "PrirustekHoliny", 10, false},
    {"Evidence", "Kod_EV", 10, false},
    {"Evidence", "NazevCinnosti", 80, false},
    {"Evidence", "Srafa_EV", 12, false},
    {"Evidence", "JeMZD_EV", 4, false},
    {"Drevina", "DR_ZKR", 3, false},
    {"Drevina", "DR_KOD", 10, false},
    {"Drevina", "ZAST", 10, false},
    {"Drevina", "TLOUSTKA", 10, false},
    {"Drevina", "VYSKA", 10, false},
    {"Drevina", "BON_A", 10, false},
    {"Drevina", "ZAS_TAB_HA", 10, false},
    {"Drevina", "DR_ZAS_HA", 10, false},
    {"Drevina", "DR_ZAS_CEL", 10, false},
    {"Drevina", "POCET_KMENU", 10, false},
    {"Drevina", "VYCETNI_ZAKLADNA", 10, false},
    {"Drevina", "GEN_KLAS", 3, false},
    {"Drevina", "VYB_STRInt", 10, false},
    {"Drevina", "DR_PUVOD", 2, false},
    {"Drevina", "DR_PUVOD_nazev", 80, false},
    {"Drevina", "HMOT", 10, false},
    {"Drevina", "IMISE", 4, false},
    {"Drevina", "PROC_SOUS", 10, false},
    {"Drevina", "OBJ_SOUS", 10, false},
    {"Drevina", "DR_KVAL", 3, false},
    {"Drevina", "BON_R", 10, false},
    {"Drevina", "BON_RVyhl", 10, false},
    {"Drevina", "DR_CBP", 10, false},
    {"Drevina", "PLOCHA_DREVINY", 10, false},
    {"Drevina", "POC_JEHL", 10, false},
    {"Drevina", "N_ProcentoTV", 10, false},
    {"Drevina", "N_ObjemHaTV", 10, false},
    {"Drevina", "DR_TV", 10, false},
    {"Drevina", "DR_TO", 10, false},
    {"Drevina", "DR_TVYB", 10, false},
    {"Drevina", "Jehlicnaty", 2, false},
    {"Drevina", "RedukovanaPlochaDrDleZasoby", 10, false},
    {"Zalesneni", "Jehlicnaty_ZAL", 2, false},
    {"Zalesneni", "ZAL_DRUH", 1, false},
    {"Zalesneni", "ZAL_P_DREV", 10, false},
    {"Zalesneni", "ZAL_DR", 3, false},
    {"Zalesneni", "ZAL_DR_P", 10, false},
    {"Poskozeni", "POSKOZ_D", 10, false},
    {"Poskozeni", "POSKOZ_R", 10, false},
    {"Poskozeni", "POSKOZ_ST", 10, false},
    {"Poskozeni", "POSKOZ_R10", 10, false},
    {"Bezlesi", "BZL", 10, false},
    {"Bezlesi", "BZL_P0", 10, false},
    {"Bezlesi", "BZL_P", 10, false},
    {"Bezlesi", "BZL_V", 10, false},
    {"Bezlesi", "BZL_VYUZ", 100, false},
    {"Bezlesi", "BZL_DRUH", 3, false},
    {"Bezlesi", "KAT_PAR_KOD", 10, false},
    {"Bezlesi", "SKUPPARC", 3, false},
    {"Bezlesi", "LES_URAD", 10, false},
    {"Bezlesi", "KU_KOD", 10, false},
    {"Bezlesi", "LES_URAD_Nazev", 80, false},
    {"Bezlesi", "KU_NAZ", 80, false},
    {"Bezlesi", "LT_BZL", 3, false},
    {"Bezlesi", "SLT_BZL", 2, false},
    {"Bezlesi", "PLT_BZL", 2, false},
    {"Bezlesi", "LVS_BZL", 10, false},
    {"Bezlesi", "EVL_KODBzl", 15, false},
    {"Bezlesi", "PO_KODBzl", 10, false},
    {"Bezlesi", "CHKO_KODBzl", 10, false},
    {"Bezlesi", "CHKO_Z_KODBzl", 10, false},
    {"Bezlesi", "NP_KODBzl", 10, false},
    {"Bezlesi", "NP_Z_KOD1Bzl", 10, false},
    {"Bezlesi", "NP_Z_KOD_2020Bzl", 15, false},
    {"Bezlesi", "NPP_KODBzl", 15, false},
    {"Bezlesi", "NPR_KODBzl", 15, false},
    {"Bezlesi", "PP_KODBzl", 10, false},
    {"Bezlesi", "PR_KODBzl", 10, false},
    {"Bezlesi", "SCHU_KODBzl", 10, false},
    {"JinyPozemek", "JP", 10, false},
    {"JinyPozemek", "JP_PUPFL", 2, false},
    {"JinyPozemek", "JP_P0", 10, false},
    {"JinyPozemek", "JP_P", 10, false},
    {"JinyPozemek", "JP_V", 10, false},
    {"JinyPozemek", "DRUH_POZ", 3, false},
    {"JinyPozemek", "JP_VYUZ", 100, false},
    {"JinyPozemek", "JP_DRUH", 3, false},
    {"JinyPozemek", "KAT_PAR_KOD", 10, false},
    {"JinyPozemek", "SKUPPARC", 3, false},
    {"JinyPozemek", "LES_URAD", 10, false},
    {"JinyPozemek", "KU_KOD", 10, false},
    {"JinyPozemek", "LES_URAD_Nazev", 80, false},
    {"JinyPozemek", "KU_NAZ", 80, false},
    {"JinyPozemek", "EVL_KODJP", 15, false},
    {"JinyPozemek", "PO_KODJP", 10, false},
    {"JinyPozemek", "CHKO_KODJP", 10, false},
    {"JinyPozemek", "CHKO_Z_KODJP", 10, false},
    {"JinyPozemek", "NP_KODJP", 10, false},
    {"JinyPozemek", "NP_Z_KOD1JP", 10, false},
    {"JinyPozemek", "NP_Z_KOD_2020JP", 15, false},
    {"JinyPozemek", "NPP_KODJP", 15, false},
    {"JinyPozemek", "NPR_KODJP", 15, false},
    {"JinyPozemek", "PP_KODJP", 10, false},
    {"JinyPozemek", "PR_KODJP", 10, false},
    {"JinyPozemek", "SCHU_KODJP", 10, false},
    {"JinyPozemek", "LVS_JP", 10, false},
    {"JinyPozemek", "LT_JP", 3, false},
    {"JinyPozemek", "SLT_JP", 2, false},
    {"JinyPozemek", "PLT_JP", 3, false},
    {"OSTATNI", "OP", 10, false},
    {"OSTATNI", "OP_P0", 10, false},
    {"OSTATNI", "OP_P", 10, false},
    {"OSTATNI", "OP_V", 10, false},
    {"OSTATNI", "DRUH_POZ", 3, false},
    {"OSTATNI", "OP_VYUZ", 100, false},
    {"OSTATNI", "OP_DRUH", 3, false},
    {"OSTATNI", "KAT_PAR_KOD", 10, false},
    {"OSTATNI", "SKUPPARC", 3, false},
    {"OSTATNI", "LES_URAD", 10, false},
    {"OSTATNI", "KU_KOD", 10, false},
    {"OSTATNI", "LES_URAD_Nazev", 80, false},
    {"OSTATNI", "KU_NAZ", 80, false},
    {"OSTATNI", "EVL_KODOP", 15, false},
    {"OSTATNI", "PO_KODOP", 10, false},
    {"OSTATNI", "CHKO_KODOP", 10, false},
    {"OSTATNI", "CHKO_Z_KODOP", 10, false},
    {"OSTATNI", "NP_KODOP", 10, false},
    {"OSTATNI", "NP_Z_KOD1OP", 10, false},
    {"OSTATNI", "NP_Z_KOD_2020OP", 15, false},
    {"OSTATNI", "NPP_KODOP", 15, false},
    {"OSTATNI", "NPR_KODOP", 15, false},
    {"OSTATNI", "PP_KODOP", 10, false},
    {"OSTATNI", "PR_KODOP", 10, false},
    {"OSTATNI", "SCHU_KODOP", 10, false},
    {"Oddeleni", "LHC_KOD", 10, false},
    {"Oddeleni", "LHC_NAZ", 30, false},
    {"Oddeleni", "LHP_OD", 15, false},
    {"Oddeleni", "LHP_DO", 15, false},
    {"Oddeleni", "LHO_OD", 15, false},
    {"Oddeleni", "LHO_DO", 15, false},
};
// Ties the row count to the constant in the header. Adding or removing a catalogue row fails to
// compile until kQueryCatalogueSize is changed with it.
static_assert(std::size(kKatalog) == kQueryCatalogueSize);

}  // namespace

// The span refers to a constant array with static storage, so it stays valid for the whole run and
// callers need not copy it. The row order carries meaning: NovyDotaz creates the columns in this
// order, and Najdi without an object returns the first of several columns with the same name.
std::span<const TKatalogovaKolonka> KatalogKolonekDotazu() { return kKatalog; }

// ---- TKolonkaDotazuMN -------------------------------------------------------------------

KAVRA_IMPLEMENT(TKolonkaDotazuMN, "dotazy")

TKolonkaDotazuMN::TKolonkaDotazuMN()
{
    FClass = &TKolonkaDotazu::StaticClass();
    FPredponaName = QStringLiteral("KOL_DOT");
}

void TKolonkaDotazuMN::DescribeClass(TClassBuilder<TKolonkaDotazuMN>& b)
{
    using Q = TKolonkaDotazuMN;
    // Both properties are marked never() because they describe where the query came from, not what
    // it asks. NactiDotaz derives them from the path, so a file renamed outside the program loads
    // under its new name.
    b.prop("Nazev", &Q::Nazev, &Q::SetNazev).never();
    b.prop("OdkudPochazi", &Q::OdkudPochazi, &Q::SetOdkudPochazi).never();
}

// Typed access by index. It gives null for an index outside the collection and for an element of
// another class, so loops over the columns have to skip nulls, as Najdi does.
TKolonkaDotazu* TKolonkaDotazuMN::Kolonka(int i)
{
    return i >= 0 && i < Count() ? dynamic_cast<TKolonkaDotazu*>(Get(i)) : nullptr;
}

// Appends one column with all its values set. The returned pointer is for further settings only;
// the column belongs to the collection, which frees it in NovyDotaz.
TKolonkaDotazu* TKolonkaDotazuMN::pridej(const QString& kolonka, const QString& objekt,
    const QString& podminka, TTypeKind typeKind, qint32 delkaFtString, const QString& exportovat)
{
    auto* k = new TKolonkaDotazu();
    k->SetKolonka(kolonka);
    k->SetObjekt(objekt);
    k->SetPodminka(podminka);
    k->SetTypeKind(typeKind);
    k->SetDelkaFtString(delkaFtString);
    k->SetExportovat(exportovat);
    // The key is the column's position counted from 1, taken before the column is added. In a new
    // query ODD gets 1, DIL 2 and POR 3. Keys stay distinct as long as columns are only appended
    // or the whole collection is emptied first.
    k->SetName(JmenoProKlic(QString::number(Count() + 1)));
    AddElement(k);
    return k;
}

// Turns the collection into a fresh query: whatever columns it held are freed, so pointers to them
// obtained earlier become invalid. The new columns have no conditions, and the catalogue switches
// on the export of ODD, DIL, POR and PSK only. The query's name and source path are left as they
// were.
void TKolonkaDotazuMN::NovyDotaz()
{
    // The current element is cleared first, so that it cannot go on pointing at a column freed by
    // the next loop.
    SetAktualniPrvek(nullptr);
    // Runs from the last index to the first, so that removing a column does not shift those still
    // to be freed: three columns go as 2, 1, 0.
    for (int i = Count() - 1; i >= 0; --i) FreeElementIndex(i);
    // The accessor class, not the catalogue, decides each column's kind, so a property whose type
    // changes there needs no matching edit in the table above.
    const TClassInfo& accessor = TLHCPrezCele::StaticClass();
    for (const TKatalogovaKolonka& row : kKatalog) {
        const QString name = QString::fromLatin1(row.kolonka);
        // Looked up by column name alone. Rows that share a name under different objects, such as
        // KAT_SPEC of Porost and of KATEGORIE, therefore get the same kind.
        const TPropInfo* p = accessor.Prop(name);
        // A column without an accessor property is still added, with the kind tkUnknown, so the
        // query always has one column for each catalogue row.
        pridej(name, QString::fromLatin1(row.objekt), QString(), p ? p->kind : tkUnknown, row.delka,
            QString::fromLatin1(row.exportovat ? kExportAno : kExportNe));
    }
}

// Finds a column by name, ignoring case, and returns the first match in collection order, or null.
// An empty object matches any object. In a new query "KAT_SPEC" alone gives the column of Porost,
// which comes first; the one of KATEGORIE is reached only by naming that object. Pass the object
// wherever a name occurs more than once.
TKolonkaDotazu* TKolonkaDotazuMN::Najdi(const QString& kolonka, const QString& objekt)
{
    for (int i = 0; i < Count(); ++i)
        if (TKolonkaDotazu* k = Kolonka(i))
            if (k->Kolonka().compare(kolonka, Qt::CaseInsensitive) == 0
                && (objekt.isEmpty() || k->Objekt().compare(objekt, Qt::CaseInsensitive) == 0))
                return k;
    return nullptr;
}

// Writes the query to a file and remembers that file as its source. The query's name is not
// changed, so it may differ from the file's name until the query is loaded again.
void TKolonkaDotazuMN::Uloz(const QString& path)
{
    // The element file is written to the temporary path that ReplaceFileWhole hands to the
    // callback, not to the target directly.
    ReplaceFileWhole(path, false, [this](const QString& temp) { SaveElementFile(this, temp); });
    // Reached only when the write has not thrown, so after a failure the query still names its
    // earlier source. The path is made absolute, as in NactiDotaz, so that it does not depend on
    // the working directory.
    m_odkud = QFileInfo(path).absoluteFilePath();
}

// Loads a query file and gives the caller ownership of the result. It never returns null: a path
// that is not a file and a file whose root is some other element are both reported by an exception
// that shows the path in native form.
std::unique_ptr<TKolonkaDotazuMN> NactiDotaz(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        throw Exception(
            QString::fromUtf8("Soubor dotazu \"%1\" neexistuje.").arg(QDir::toNativeSeparators(path)));
    // The root is held as a plain element until its class is known, so a file with other contents
    // is freed again when the exception below is thrown.
    std::unique_ptr<TElement> root(LoadElementFile(info.absoluteFilePath()));
    auto* q = dynamic_cast<TKolonkaDotazuMN*>(root.get());
    if (!q)
        throw Exception(
            QString::fromUtf8("Soubor \"%1\" neobsahuje dotaz.").arg(QDir::toNativeSeparators(path)));
    // Ownership moves from root to result, which point to the same object. Without the release
    // both would delete it.
    root.release();
    std::unique_ptr<TKolonkaDotazuMN> result(q);
    // Set after loading, since neither property is taken from the file. completeBaseName drops
    // only the last suffix: "zakm.kvr" gives "zakm", and "zakm.2.kvr" gives "zakm.2".
    result->SetOdkudPochazi(info.absoluteFilePath());
    result->SetNazev(info.completeBaseName());
    return result;
}

// Gives the folder for saved queries under the writable root. The folder is created on demand at
// each call, which does nothing when it already exists, so asking for the path alone can create
// it.
QString SlozkaDotazu()
{
    const QString folder = QDir(dx::paths::writableRoot()).filePath(QStringLiteral("dotazy"));
    QDir().mkpath(folder);
    return folder;
}

// Maps a query's name to its file in the query folder, for saving and loading alike; whether the
// file exists is not checked. The suffix is always appended, so pass the bare name: "zakm" gives
// "zakm.kvr", but "zakm.kvr" would give "zakm.kvr.kvr".
QString SouborDotazu(const QString& nazev)
{
    return QDir(SlozkaDotazu()).filePath(nazev + QStringLiteral(".kvr"));
}
