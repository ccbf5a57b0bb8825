#include "forest/storage/exchange/exchangeimport.h"

#include "core/values/values.h"
#include "forest/codes/codenorm.h"
#include "forest/codes/czechtext.h"
#include "forest/codes/text.h"
#include "forest/element/columns.h"
#include "forest/records/records.h"
#include "forest/records/storeyareas.h"
#include "forest/storage/exchange/exchangedata.h"
#include "platform/ui/userinteraction.h"

#include <QHash>

#include <cmath>

const char* const kUnit = "ExchangeImport";
KAVRA_IMPLEMENT(TImportStandardPP_FST, kUnit)

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// The columns the import knows. The names are those of the file header.
enum TCol {
    cLHC_KOD,
    cLHC_NAZ,
    cLHP_T,
    cHDR_L,
    cHDR_I,
    cMVYCH_DO40,
    cODD,
    cDIL,
    cPOR,
    cPSK,
    cETAZ,
    cDR_ZKR,
    cBZL,
    cJP,
    // value pass: stand
    cSDR_POR,
    cMAJ_KOD,
    cMAJ_DRUH,
    cKATEGORIE,
    cORG_UROVEN,
    cKAT_SPEC,
    cPAS_OHR,
    cSTAND_TW,
    cOLH,
    cPOR_TEXT,
    // stand group
    cPSK_F,
    cPSK_P,
    cPSK_T,
    cPSK_TW,
    cPSK_I,
    cPSK_TEXT,
    cETAZ_TEXT,
    // by file
    cKVAL_P,
    cKAT_PAR_KOD,
    cLAND_IW,
    // non-forest, other land
    cBZL_F,
    cBZL_C,
    cJP_PUPFL,
    cJP_F,
    cDRUH_POZ,
    cJP_C,
    // storey
    cET_F,
    cHS,
    cET_I,
    cMZD,
    cET_T,
    cET_D,
    // species
    cDR_T,
    cIMISE,
    cDR_D,
    cDR_DW,
    cDR_IW,
    cDR_ZAS_TAB,
    cDR_I,
    // afforestation, damage
    cZAL_DR,
    cZAL_DRUH,
    cZAL_P,
    cZAL_DR_P,
    cPOSKOZ_D,
    cPOSKOZ_R,
    cNone
};

const QHash<QString, TCol>& Columns()
{
    static const QHash<QString, TCol> table = [] {
        QHash<QString, TCol> t;
        auto add = [&t](TCol c, std::initializer_list<const char*> names) {
            for (const char* n : names) t.insert(QString::fromLatin1(n), c);
        };
        add(cLHC_KOD, {"LHC_KOD"});
        add(cLHC_NAZ, {"LHC_NAZ"});
        add(cLHP_T,
            {"LHP_OD", "LHP_DO", "LHP_Z_OD", "LHP_Z_DO", "LHP_Z_TAX", "LHP_TAX", "LHP_LIC", "LHP_Z_LIC"});
        add(cHDR_L, {"ETAT_TV", "ETAT_TO", "ETAT_TVYB"});
        add(cHDR_I, {"TEZ_PROC", "NOR_PAS", "LHC_PN_PRO", "LHC_IND", "LHC_MAX"});
        add(cMVYCH_DO40, {"MVYCH_DO40"});
        add(cODD, {"ODD"});
        add(cDIL, {"DIL"});
        add(cPOR, {"POR"});
        add(cPSK, {"PSK"});
        add(cETAZ, {"ETAZ"});
        add(cDR_ZKR, {"DR_ZKR"});
        add(cBZL, {"BZL"});
        add(cJP, {"JP"});
        add(cSDR_POR, {"SDR_POR"});
        add(cMAJ_KOD, {"MAJ_KOD"});
        add(cMAJ_DRUH, {"MAJ_DRUH"});
        add(cKATEGORIE, {"KATEGORIE"});
        add(cORG_UROVEN, {"ORG_UROVEN"});
        add(cKAT_SPEC, {"KAT_SPEC"});
        add(cPAS_OHR, {"PAS_OHR"});
        add(cSTAND_TW, {"LES_OBL", "ZVL_STATUT"});
        add(cOLH, {"OLH"});
        add(cPOR_TEXT, {"POR_TEXT"});
        add(cPSK_F, {"PSK_P0", "PSK_V"});
        add(cPSK_P, {"PSK_P"});
        add(cPSK_T, {"SLT", "TER_TYP"});
        add(cPSK_TW, {"LT", "DAN"});
        add(cPSK_I, {"PRIB_VZD", "HOSP_ZP"});
        add(cPSK_TEXT, {"PSK_TEXT"});
        add(cETAZ_TEXT, {"ETAZ_TEXT"});
        add(cKVAL_P, {"KVAL_P"});
        add(cKAT_PAR_KOD, {"KAT_PAR_KOD"});
        add(cLAND_IW, {"KU_KOD", "LES_URAD"});
        add(cBZL_F, {"BZL_P0", "BZL_P", "BZL_V"});
        add(cBZL_C, {"BZL_VYUZ", "BZL_DRUH"});
        add(cJP_PUPFL, {"JP_PUPFL"});
        add(cJP_F, {"JP_P0", "JP_P", "JP_V"});
        add(cDRUH_POZ, {"DRUH_POZ"});
        add(cJP_C, {"JP_VYUZ", "JP_DRUH"});
        add(cET_F, {"ETAZ_PS", "ETAZ_PP", "PRO_P", "TV_P", "TO_P", "TVYB_P"});
        add(cHS, {"HS"});
        add(cET_I, {"OBMYTI", "OBN_DOBA", "POC_OBNOVY", "VEK", "ZAKM", "M_Z_ZASOBY", "M_TEZ_PROC"});
        add(cMZD, {"MZD"});
        add(cET_T,
            {"ODVOZ_TEZ", "HOSP_TV", "PRO_NAL", "TV_NAL", "TO_NAL", "TO_DUVOD", "TO_ZPUSOB", "TVYB_NAL"});
        add(cET_D, {"PRO_POC", "TV_POC"});
        add(cDR_T, {"DR_PUVOD", "GEN_KLAS", "VYB_STR", "DR_KVAL"});
        add(cIMISE, {"IMISE"});
        add(cDR_D, {"ZAST", "VYSKA", "TLOUSTKA", "PROC_SOUS"});
        add(cDR_DW, {"DR_TV", "DR_TO"});
        add(cDR_IW, {"BON_A", "DR_ZAS_HA", "DR_ZAS_CEL"});
        add(cDR_ZAS_TAB, {"DR_ZAS_TAB"});
        add(cDR_I, {"BON_R", "DR_TVYB"});
        add(cZAL_DR, {"ZAL_DR"});
        add(cZAL_DRUH, {"ZAL_DRUH"});
        add(cZAL_P, {"ZAL_P"});
        add(cZAL_DR_P, {"ZAL_DR_P"});
        add(cPOSKOZ_D, {"POSKOZ_D"});
        add(cPOSKOZ_R, {"POSKOZ_R"});
        return t;
    }();
    return table;
}

// ---- conversions -----------------------------------------------------------------------

QString A(const QString& v) { return RemoveSpacesOrZero(v); }

qint64 I(const QString& column, const QString& v)
{
    const QString a = A(v);
    bool ok = false;
    const qint64 n = a.toLongLong(&ok);
    if (!ok || n < INT32_MIN || n > INT32_MAX)
        throw Exception(U("Hodnota \"%1\" sloupce %2 není celé číslo.").arg(v, column));
    return n;
}

qint64 D(const QString& v)
{
    bool ok = false;
    const qint64 n = DigitsOrZero(v).toLongLong(&ok);
    return ok && n <= INT32_MAX ? n : 0;
}

qint64 L(const QString& v) { return DigitsToIntSafe(A(v)); }

double F(const QString& v) { return TextToFloat(A(v)); }

QString C(const QString& v) { return ConvertCP852ToAnsi(v); }

// Stores the value of the record's property: through the property's write
// routine (rule) or as the stored value. A property the record does not
// have is passed over.
void Store(TElement* r, const QString& property, const TPropValue& v, bool rule)
{
    if (!r) return;
    // The column of a class and name, looked up once (rows repeat them).
    thread_local QHash<QPair<const void*, QString>, const TColumnDef*> columns;
    const QPair<const void*, QString> key(&r->ClassType(), property);
    auto it = columns.constFind(key);
    if (it == columns.constEnd())
        it = columns.insert(key, FindColumn(&r->ClassType(), property.toLatin1().constData()));
    if (const TColumnDef* c = it.value()) {
        if (rule || !c->field)
            WriteColumnValue(r, c, v);
        else
            SetColumnRaw(r, *TableOfColumn(c), *c, v);
        return;
    }
    if (!r->HasPropertyByName(property)) return;
    if (const auto* s = std::get_if<QString>(&v))
        r->SetPropertyStringByName(property, *s);
    else if (const auto* d = std::get_if<double>(&v))
        r->SetPropertyFloatByName(property, *d);
    else if (const auto* i = std::get_if<qint64>(&v))
        r->SetPropertyLongIntByName(property, qint32(*i));
}
void StoreText(TElement* r, const QString& p, const QString& v, bool rule = false)
{
    Store(r, p, TPropValue(v), rule);
}
void StoreInt(TElement* r, const QString& p, qint64 v, bool rule = false)
{
    Store(r, p, TPropValue(v), rule);
}
void StoreFloat(TElement* r, const QString& p, double v, bool rule = false)
{
    Store(r, p, TPropValue(v), rule);
}

// The i-th piece of the value belongs to element i of the set (added as needed);
// with names each piece also names its element; the property is set on each
// element by name (a name the element lacks is passed over).
void Multi(
    TLesniMnozina* set, const QString& value, const QString& separator, bool names, const QString& property)
{
    if (!set) return;
    const QStringList parts = separator.isEmpty() ? QStringList {value} : value.split(separator);
    for (int i = 0; i < parts.size(); ++i) {
        while (set->Count() <= i) {
            const int before = set->Count();
            set->SetNovyPrvekVzdy(set->JmenoProKlic(QString::number(before + 1) + QStringLiteral("_FST")));
            if (set->Count() == before) return;  // the set takes no more
        }
        TElement* e = set->Get(i);
        if (names) e->SetName(set->JmenoProKlic(parts[i]));
        // By name, as the text form of the property takes it.
        if (e->HasPropertyByName(property)) e->SetPropertyStringByName(property, parts[i]);
    }
}

}  // namespace

TPorost* TImportStandardPP_FST::TCurrent::PorostVzdy()
{
    if (!porost) porost = lhc->PorostVzdy();
    return porost;
}

TPorostniSkupina* TImportStandardPP_FST::TCurrent::PorostniSkupinaVzdy()
{
    if (!skupina) skupina = lhc->PorostniSkupinaVzdy();
    return skupina;
}

TEtaz* TImportStandardPP_FST::TCurrent::EtazVzdy()
{
    if (!etaz) etaz = lhc->EtazVzdy();
    return etaz;
}

TBezlesi* TImportStandardPP_FST::TCurrent::BezlesiVzdy()
{
    if (!bezlesi) bezlesi = lhc->BezlesiVzdy();
    return bezlesi;
}

TJinyPozemek* TImportStandardPP_FST::TCurrent::JinyPozemekVzdy()
{
    if (!jiny) jiny = lhc->JinyPozemekVzdy();
    return jiny;
}

void TImportStandardPP_FST::Process(TElement* element)
{
    auto* value = dynamic_cast<TStringElement*>(element);
    if (!value) return;
    const QString& name = element->GetName();
    // The reader keeps the names upper-cased already.
    bool upper = true;
    for (QChar ch : name)
        if (ch.isLower()) {
            upper = false;
            break;
        }
    Apply(upper ? name : name.toUpper(), value->GetAsString());
}

void TImportStandardPP_FST::ApplyPass(TPrenasecZeStandarduData& reader, bool nastavuj)
{
    Nastavuj = nastavuj;
    Oddelovac = reader.OddelovacMeziNasobnymiHodnotami;
    m_current = TCurrent {LesniCelek};
    if (!LesniCelek) return;
    // The same as the walk over NosicHlavicka (Process for each value in
    // header order), with each header name looked up once per reader.
    TStringListElement* header = reader.NosicHlavicka();
    if (m_header != header || int(m_columns.size()) != reader.PocetHodnotHlavicky) {
        m_header = header;
        m_columns.clear();
        for (int i = 0; i < reader.PocetHodnotHlavicky; ++i) {
            const QString name = header->GetNameAtIndex(i).toUpper();
            const auto it = Columns().constFind(name);
            m_columns.push_back({it == Columns().constEnd() ? int(cNone) : int(it.value()), name});
        }
    }
    for (int i = 0; i < int(m_columns.size()); ++i) {
        const auto& [col, name] = m_columns[size_t(i)];
        if (col == cNone) continue;
        if (Nastavuj)
            KeyPass(col, name, reader.Hodnota(i));
        else
            ValuePass(col, name, reader.Hodnota(i));
    }
}

void TImportStandardPP_FST::ApplyRow(TPrenasecZeStandarduData& reader)
{
    ApplyPass(reader, true);
    ApplyPass(reader, false);
}

void TImportStandardPP_FST::Apply(const QString& column, const QString& value)
{
    if (!LesniCelek) return;
    m_current = TCurrent {LesniCelek};
    const auto it = Columns().constFind(column);
    if (it == Columns().constEnd()) return;
    if (Nastavuj)
        KeyPass(it.value(), column, value);
    else
        ValuePass(it.value(), column, value);
}

void TImportStandardPP_FST::KeyPass(int col, const QString& name, const QString& v)
{
    TLHC* lhc = LesniCelek;
    switch (col) {
    case cLHC_KOD:
        StoreInt(lhc, QStringLiteral("LHC_KOD"), L(v));
        StoreText(lhc, QStringLiteral("PUVOD_DAT"), PUVOD_DAT_PP);
        return;
    case cLHC_NAZ:
        StoreText(lhc, QStringLiteral("LHC_NAZ"), C(v));
        return;
    case cLHP_T:
        StoreText(lhc, name, v);
        return;
    case cHDR_L:
        StoreInt(lhc, name, L(v));
        return;
    case cHDR_I:
        StoreInt(lhc, name, I(name, v));
        return;
    case cMVYCH_DO40:
        StoreFloat(lhc, name, F(v));
        return;
    case cODD:
        StoreInt(lhc->OddeleniVzdy(), QStringLiteral("ODD"), I(name, v));
        return;
    case cDIL: {
        TDilecMN* set = lhc->OddeleniVzdy()->DilecMN();
        set->SetNovyNeboAktualniPrvek(v);
        StoreText(set->AktualniPrvek(), QStringLiteral("DIL"), v);
        return;
    }
    case cPOR: {
        TPorostMN* set = lhc->DilecVzdy()->PorostMN();
        set->SetNovyNeboAktualniPrvek(v);
        StoreText(set->AktualniPrvek(), QStringLiteral("POR"), v);
        return;
    }
    case cPSK: {
        const QString mark = NormalizePSKMark(v);
        TPorostniSkupinaMN* set = lhc->PorostVzdy()->PorostniSkupinaMN();
        set->SetNovyNeboAktualniPrvek(mark);
        StoreText(set->AktualniPrvek(), QStringLiteral("PSK"), mark);
        return;
    }
    case cETAZ: {
        TEtazMN* set = lhc->PorostniSkupinaVzdy()->EtazMN();
        set->SetNovyNeboAktualniPrvek(v);
        StoreText(set->AktualniPrvek(), QStringLiteral("ETAZ"), v);
        return;
    }
    case cDR_ZKR: {
        TDrevinaMN* set = lhc->EtazVzdy()->DrevinaMN();
        if (v.isEmpty()) {
            set->SetAktualniPrvek(nullptr);
            return;
        }
        set->SetNovyPrvekVzdy(v);
        StoreText(set->AktualniPrvek(), QStringLiteral("DR_ZKR"), v, true);
        return;
    }
    case cBZL: {
        TBezlesiMN* set = lhc->PorostVzdy()->BezlesiMN();
        set->SetNovyPrvekVzdy(v);
        StoreInt(set->AktualniPrvek(), QStringLiteral("BZL"), I(name, v), true);
        return;
    }
    case cJP: {
        TPorost* stand = lhc->PorostVzdy();
        if (stand->GetPropertyStringByName(QStringLiteral("POR")).isEmpty())
            StoreText(stand, QStringLiteral("POR"), QStringLiteral("-"));
        if (TDilec* dil = lhc->DileckdyzJe();
            dil && dil->GetPropertyStringByName(QStringLiteral("DIL")).isEmpty())
            StoreText(dil, QStringLiteral("DIL"), QStringLiteral("-"));
        TJinyPozemekMN* set = stand->JinyPozemekMN();
        set->SetNovyPrvekVzdy(v);
        StoreInt(set->AktualniPrvek(), QStringLiteral("JP"), I(name, v), true);
        return;
    }
    default:
        return;
    }
}

void TImportStandardPP_FST::ValuePass(int col, const QString& name, const QString& v)
{
    // The key columns did their work in the key pass.
    if (col < cSDR_POR) return;
    // The current records stay the same through a value pass: each is
    // found once per pass.
    TCurrent* lhc = &m_current;
    const bool pp = JmenoTextFile == QLatin1String("PP.FST") || JmenoTextFile == QLatin1String("PSK.FST");
    const bool bzl = JmenoTextFile == QLatin1String("BZL.FST");
    const bool jp = JmenoTextFile == QLatin1String("JP.FST");
    // The record of the columns that depend on the file.
    auto land = [&]() -> TElement* {
        if (jp) return lhc->JinyPozemekVzdy();
        if (pp) return lhc->PorostniSkupinaVzdy();
        if (bzl) return lhc->BezlesiVzdy();
        return nullptr;
    };
    switch (col) {
    // ---- the stand ----
    case cSDR_POR:
        StoreText(lhc->PorostVzdy(), name, v);
        return;
    case cMAJ_KOD:
    case cMAJ_DRUH:
        if (pp || bzl || (jp && Druh == IsKvo98)) {
            if (col == cMAJ_KOD)
                StoreText(lhc->PorostVzdy(), name, A(v));
            else
                StoreInt(lhc->PorostVzdy(), name, I(name, v));
        }
        return;
    case cKATEGORIE:
        Multi(lhc->PorostVzdy()->Kategorie1Mn(), v, Oddelovac, true, name);
        return;
    case cORG_UROVEN:
        Multi(lhc->PorostVzdy()->Org_UrovenMn(), v, Oddelovac, true, name);
        return;
    case cKAT_SPEC:
        StoreInt(lhc->PorostVzdy(), name, I(name, v));
        return;
    case cPAS_OHR:
        StoreText(lhc->PorostVzdy(), name, v);
        return;
    case cSTAND_TW:
        StoreText(lhc->PorostVzdy(), name, v, true);
        return;
    case cOLH:
        StoreText(lhc->PorostVzdy(), QStringLiteral("OLH_98"), v, true);
        return;
    case cPOR_TEXT:
        StoreText(lhc->PorostVzdy(), name, C(v));
        return;
    // ---- the stand group ----
    case cPSK_F:
        StoreFloat(lhc->PorostniSkupinaVzdy(), name, F(v));
        return;
    case cPSK_P:
        StoreFloat(lhc->PorostniSkupinaVzdy(), name, F(v), true);
        return;
    case cPSK_T:
        StoreText(lhc->PorostniSkupinaVzdy(), name, v);
        return;
    case cPSK_TW:
        StoreText(lhc->PorostniSkupinaVzdy(), name, v, true);
        return;
    case cPSK_I:
        StoreInt(lhc->PorostniSkupinaVzdy(), name, I(name, v));
        return;
    case cPSK_TEXT:
        StoreText(lhc->PorostniSkupinaVzdy(), name, C(v));
        return;
    case cETAZ_TEXT: {
        TPorostniSkupina* g = lhc->PorostniSkupinaVzdy();
        StoreText(g, QStringLiteral("PSK_TEXT"),
            g->GetPropertyStringByName(QStringLiteral("PSK_TEXT")) + U(" ETÁŽ: ") + C(v));
        return;
    }
    // ---- by file ----
    case cKVAL_P:
        if (TElement* r = land())
            StoreInt(r, jp ? QStringLiteral("KVAL_P_JP") : bzl ? QStringLiteral("KVAL_P_BZL") : name, D(v));
        return;
    case cKAT_PAR_KOD:
        if (TElement* r = land()) StoreInt(r, name, I(name, v));
        return;
    case cLAND_IW:
        if (TElement* r = land()) StoreInt(r, name, I(name, v), true);
        return;
    // ---- non-forest land, other land ----
    case cBZL_F:
        StoreFloat(lhc->BezlesiVzdy(), name, F(v));
        return;
    case cBZL_C:
        StoreText(lhc->BezlesiVzdy(), name, C(v));
        return;
    case cJP_PUPFL:
        StoreText(lhc->JinyPozemekVzdy(), name, v);
        return;
    case cJP_F:
        StoreFloat(lhc->JinyPozemekVzdy(), name, F(v));
        return;
    case cDRUH_POZ:
        if (jp) StoreText(lhc->JinyPozemekVzdy(), QStringLiteral("DRUH_POZ_JP"), v);
        return;
    case cJP_C:
        StoreText(lhc->JinyPozemekVzdy(), name, C(v));
        return;
    // ---- the storey ----
    case cET_F:
        StoreFloat(lhc->EtazVzdy(), name, F(v));
        return;
    case cHS:
        StoreText(lhc->EtazVzdy(), name, A(v));
        return;
    case cET_I:
        StoreInt(lhc->EtazVzdy(), name, I(name, v));
        return;
    case cMZD: {
        QString t = v;
        t.remove(QLatin1Char(' '));
        StoreText(lhc->EtazVzdy(), QStringLiteral("MZDs"), t, true);
        return;
    }
    case cET_T:
        StoreText(lhc->EtazVzdy(), name, v);
        return;
    case cET_D:
        StoreInt(lhc->EtazVzdy(), name, D(v));
        return;
    default:
        break;
    }
    // ---- the species (only a current one), afforestation and damage ----
    TEtaz* storey = lhc->EtazVzdy();
    auto* species = dynamic_cast<TDrevina*>(storey->DrevinaMN()->AktualniPrvek());
    switch (col) {
    case cDR_T:
        if (species) StoreText(species, name, v);
        return;
    case cIMISE:
        if (species) StoreText(species, name, v, true);
        return;
    case cDR_D:
        if (species) StoreInt(species, name, D(v));
        return;
    case cDR_DW:
        if (species) StoreInt(species, name, D(v), true);
        return;
    case cDR_IW:
        if (species) StoreInt(species, name, I(name, v), true);
        return;
    case cDR_ZAS_TAB:
        if (species) StoreInt(species, QStringLiteral("ZAS_TAB_HA"), I(name, v), true);
        return;
    case cDR_I:
        if (species) StoreInt(species, name, I(name, v));
        return;
    case cZAL_DR:
        if (!v.isEmpty()) Multi(storey->ZalesneniMN(), v, Oddelovac, true, name);
        return;
    case cZAL_DRUH:
        if (v.isEmpty()) return;
        if (storey->ZalesneniMN()->Count() == 0)
            StoreText(storey, name, v, true);
        else
            Multi(storey->ZalesneniMN(), v, Oddelovac, false, name);
        return;
    case cZAL_P: {
        // Several values (one per record) count by their sum: the text as
        // a whole is no number and would drop every record's area.
        double f = 0;
        for (const QString& part : Oddelovac.isEmpty() ? QStringList {v} : v.split(Oddelovac)) f += F(part);
        if (f <= 0.001) {
            // Too small a part to share out; the total still follows a
            // single value given for several records.
            if (!v.isEmpty() && !v.contains(Oddelovac) && storey->ZalesneniMN()->Count() > 1)
                SetPlochaZalesneni(storey, f);
            return;
        }
        Multi(storey->ZalesneniMN(), v, Oddelovac, false, name);
        if (!v.isEmpty() && !v.contains(Oddelovac) && storey->ZalesneniMN()->Count() > 1)
            SetPlochaZalesneni(storey, f);
        return;
    }
    case cZAL_DR_P:
        if (A(v) == QLatin1String("0")) return;
        Multi(storey->ZalesneniMN(), A(v), Oddelovac, false, name);
        SetPlochaZalesneni(storey, PlochaZalesneni(storey));
        return;
    case cPOSKOZ_D:
        if (!v.isEmpty() && species) Multi(species->PoskozeniMN(), v, Oddelovac, true, name);
        return;
    case cPOSKOZ_R:
        if (v.isEmpty() || !species) return;
        try {
            Multi(species->PoskozeniMN(), v, Oddelovac, false, QStringLiteral("POSKOZ_R10"));
        } catch (const std::exception&) {
            dx::ui::ui().message(
                U("Chyba při načítání POSKOZ_R10.=") + QLatin1Char('"') + v + QLatin1Char('"'),
                dx::ui::MessageKind::Warning);
        }
        return;
    default:
        return;
    }
}
