#include "forest/storage/paradox98/writer98.h"

#include "forest/codes/helpers.h"
#include "forest/mensuration/species.h"
#include "forest/model/base/columns.h"
#include "forest/model/records/colourmarks.h"
#include "forest/model/records/records.h"
#include "forest/storage/litewriter.h"
#include "forest/storage/paradox98/events.h"
#include "forest/storage/paradox98/module.h"
#include "forest/storage/paradox98/rows.h"
#include "forest/storage/paradox98/upgrades.h"
#include "platform/errors/exception.h"
#include "platform/tables/tables.h"
#include "platform/tables/writebatch.h"
#include "platform/ui/userinteraction.h"

#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

using dx::tables::TDataSet;
using dx::tables::TDataSetState;
using dx::tables::TField;
using dx::tables::TTable;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

std::function<void(int)>& PostHook()
{
    static std::function<void(int)> hook;
    return hook;
}
std::function<void(const QString&)>& StatusSink()
{
    static std::function<void(const QString&)> sink;
    return sink;
}
int g_posts = 0;

void Status(const QString& text)
{
    if (StatusSink()) StatusSink()(text);
}

void Message(const QString& text) { dx::ui::ui().message(text, dx::ui::MessageKind::Warning); }

// A row writer that has told the user why it failed: the save stops there
// and is rolled back, and the user is not told the same thing twice.
class ERowWriteFailed : public Exception {
public:
    using Exception::Exception;
};

// ---- Properties ---------------------------------------------------------------------

const TColumnDef* Column(TElement& r, const char* name)
{
    static std::map<std::pair<TElementClass, std::string>, const TColumnDef*> cache;
    const auto key = std::make_pair(&r.ClassType(), std::string(name));
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, FindColumn(&r.ClassType(), name)).first;
    return it->second;
}

// The property's value as the record gives it (through its read routine);
// an invalid variant when the class has no such property.
QVariant Prop(TElement& r, const char* name)
{
    const TColumnDef* c = Column(r, name);
    if (!c) return {};
    const TPropValue v = dx::detail::ReadColumn(&r, TableOfColumn(c), c);
    switch (c->typ) {
    case TColTyp::Int:
    case TColTyp::Bool: return QVariant(qint64(PropValueOrdinal(v)));
    case TColTyp::Dbl: return QVariant(PropValueFloat(v));
    case TColTyp::Text: return QVariant(PropValueString(v));
    }
    return {};
}
QString PropText(TElement& r, const char* name) { return Prop(r, name).toString(); }
qint64 PropInt(TElement& r, const char* name) { return Prop(r, name).toLongLong(); }
double PropFloat(TElement& r, const char* name) { return Prop(r, name).toDouble(); }

void SetProp(TElement& r, const char* name, const TPropValue& v)
{
    if (const TColumnDef* c = Column(r, name)) WriteColumnValue(&r, c, v);
}

// Zero when rounded to thousandths (halves to even).
bool ZeroAt3(double v) { return std::nearbyint(v * 1000.0) == 0.0; }

// ---- Column lists ---------------------------------------------------------------------

enum class TConv : quint8 {
    Plain,
    DigitsOrZero,  // the digits of a text, "0" when none
    DigitsInt,     // the integer of a text's digits, 0 when none
    Round2,        // hundredths, halves away from zero
    Year,          // two-digit year: 2007 -> 7, 1987 -> 87, 0 -> 0
    Imise,         // "0/1" is stored as "01"
    Empty,         // always the empty text
    NoSpaces,      // every blank removed
    Office,        // office codes below 200000 get 200000 added
    IfNotEmpty,    // value and twin only when the text is not empty
};

// Edition switches of the data module a column needs (any of them).
enum : quint8 { ePark = 1, eVRMDolvin = 2, eTalvo = 4, eArdvel = 8 };

struct TCol {
    const char* column;    // the table's column
    const char* property;  // nullptr: no value (a twin alone)
    const char* colour;    // the property whose mark goes to the twin; nullptr: no twin
    TConv conv = TConv::Plain;
    quint8 editions = 0;
    const char* twin = nullptr;  // the twin column when not column + "_br"
};

const TCol kOdd[] = {{"ODD", "ODD", "ODD"}};
const TCol kDil[] = {{"DIL", "DIL", "DIL"}};
const TCol kPor[] = {
    {"POR", "POR", "POR"},
    {"MAJ_KOD", "MAJ_KOD", "MAJ_KOD"},
    {"MAJ_DRUH", "MAJ_DRUH", "MAJ_DRUH"},
    {"PAS_OHR", "PAS_OHR", "PAS_OHR"},
    {"LES_OBL", "LES_OBL", "LES_OBL"},
    {"LES_PODOBL", "LES_PODOBL", "LES_PODOBL"},
    {"KAT_SPEC", "KAT_SPEC", "KAT_SPEC"},
    {"ZVL_STATUS", "ZVL_STATUT", "ZVL_STATUT", TConv::NoSpaces, 0, "ZVL_STATUT_br"},
    {"Vyb_Les", "Vyb_Les", nullptr, TConv::Plain, eVRMDolvin},
    {"BezPrir", "BezPrir", nullptr, TConv::Plain, eVRMDolvin},
    {"SDR_POR", "SDR_POR", "SDR_POR"},
    {"DRUH_POZ", "DRUH_POZ", "DRUH_POZ"},
    {"OLH", "OLH_98", "OLH"},
    {"ZONACE", "ZONACE", nullptr, TConv::Plain, ePark},
    {"CISLO_ZONY", "CISLO_ZONY", nullptr, TConv::Plain, ePark},
    {"KTG_STR", nullptr, "KTG_STR"},
};
const TCol kKtg[] = {{"KTG_STR", "KATEGORIE", "KATEGORIE"}};
const TCol kZvl[] = {{"ZVL_STATUT", "ZVL_STATUT", "ZVL_STATUT"}};

const TCol kPs[] = {
    {"PSK", "PSK", "PSK"},
    {"LES_URAD", "LLES_URAD", "LES_URAD", TConv::Office},
    {"KU_KOD", "KU_KOD", "KU_KOD"},
    {"PRIB_VZD", "PRIB_VZD", "PRIB_VZD"},
    {"HOSP_TVAR", "HOSP_TVAR", "HOSP_TVAR"},
    {"TER_TYP", "TER_TYP", "TER_TYP", TConv::DigitsOrZero},
    {"Terenni_skupina", "Terenni_skupina", "Terenni_skupina"},
    {"Uzivatel", "Uzivatel", "Uzivatel"},
    {"HOSP_ZP", "HOSP_ZP", "HOSP_ZP"},
    {"PSK_P", "Plocha", "PSK_P_TAX"},
    {"PSK_P0", "PSK_P0", "PSK_P0", TConv::Round2},
    {"PSK_V", "PSK_V", "PSK_V"},
    {"KVAL_P", "KVAL_P", "KVAL_P"},
    {"POT_VLAST", "POT_VLAST", "POT_VLAST"},
    {"SKUPPARC", "SKUPPARC", "SKUPPARC"},
    {"DAN", "DAN", "DAN"},
    {"TXTNEPIS", "TxtNepis", "TxtNepis"},
    {"PocCasti", "PocetCasti", nullptr},
    {"StareOzn", "StareOzn", "StareOzn"},
    {"CISLO_TEL", "CISLO_TEL_XML", nullptr},
    {"Face", "Face", nullptr, TConv::Plain, eTalvo},
    {"BotanLok", "BotanLok", nullptr, TConv::Plain, eTalvo},
    {"ZoolLok", "ZoolLok", nullptr, TConv::Plain, eTalvo},
    {"StupPrir", "StupPrir", nullptr, TConv::Plain, eTalvo},
    {"TypManag", "TypManag", nullptr, TConv::Plain, eTalvo | eArdvel},
    {"KodLokDruh", "KodLokDruh", nullptr, TConv::Plain, ePark},
    {"STP", "STP", nullptr, TConv::Plain, ePark},
    {"DIL_PLO", "DIL_PLO", nullptr, TConv::Plain, ePark},
    {"ST_PR", "ST_PR", nullptr, TConv::Plain, ePark},
    {"SP_MNG", "SP_MNG", nullptr, TConv::Plain, ePark},
    {"NPN_Z_CIS", "NPN_Z_CIS", nullptr, TConv::Plain, ePark},
};

// Site columns of stand groups, non-forest land and other land; the twin
// keys of the last two carry their level's suffix (below).
const TCol kSite[] = {
    {"LVS", "LVS", "LVS", TConv::DigitsInt},
    {"LT", "LT", "LT"},
    {"SLT", "SLT", "SLT"},
    {"PLT", "PLT", "PLT"},
    {"CIL_HS", "CIL_HS", "CIL_HS"},
};
const TCol kProtection[] = {
    {"EVL_KOD", "EVL_KOD", "EVL_KOD"},
    {"NPP_KOD", "NPP_KOD", "NPP_KOD"},
    {"NPR_KOD", "NPR_KOD", "NPR_KOD"},
    {"PO_KOD", "PO_KOD", "PO_KOD"},
    {"CHKO_KOD", "CHKO_KOD", "CHKO_KOD"},
    {"CHKO_Z_KOD", "CHKO_Z_KOD", "CHKO_Z_KOD"},
    {"NP_KOD", "NP_KOD", "NP_KOD"},
    {"NP_Z_KOD", "NP_Z_KOD1", "NP_Z_KOD1"},
    {"NP_Z_KOD_2020", "NP_Z_KOD_2020", "NP_Z_KOD_2020", TConv::IfNotEmpty},
    {"PP_KOD", "PP_KOD", "PP_KOD"},
    {"PR_KOD", "PR_KOD", "PR_KOD"},
    {"SCHU_KOD", "SCHU_KOD", "SCHU_KOD"},
    {"MNG_REZIM", "MNG_REZIM", "MNG_REZIM"},
};

const TCol kBzl[] = {
    {"BZL", "BZL", "BZL"},
    {"MAJ_KOD", "MAJ_KOD", "MAJ_KOD_BZL"},
    {"MAJ_DRUH", "MAJ_DRUH", "MAJ_DRUH_BZL"},
    {"KU_KOD", "KU_KOD", "KU_KOD_BZL"},
    {"LES_URAD", "LLES_URAD", "LES_URAD_BZL", TConv::Office},
    {"BZL_P0", "Plocha0", "BZL_P0"},
    {"BZL_P", "Plocha", "BZL_P_st"},
    {"BZL_V", "Vymera", "BZL_V_st"},
    {"KVAL_P", "KVAL_P_BZL", "KVAL_P_BZL"},
    {"BZL_VYUZ", "BZL_VYUZ", "BZL_VYUZ"},
    {"POT_VLAST", "POT_VLAST_BZL", "POT_VLAST_BZL"},
    {"SKUPPARC", "SKUPPARC_BZL", "SKUPPARC_BZL"},
    {"BZL_DRUH", "BZL_DRUH", "BZL_DRUH"},
    {"INV_CIS", "INV_CIS_BZL", "INV_CIS_BZL"},
    {"CISLO_TEL", "CISLO_TEL_Lom", nullptr},
};
const TCol kJp[] = {
    {"JP", "JP", "JP"},
    {"JP_PUPFL", "JP_PUPFL", "JP_PUPFL"},
    {"MAJ_KOD", "MAJ_KOD", "MAJ_KOD_JP"},
    {"MAJ_DRUH", "MAJ_DRUH", "MAJ_DRUH_JP"},
    {"KU_KOD", "KU_KOD", "KU_KOD_JP"},
    {"LES_URAD", "LLES_URAD", "LES_URAD_JP", TConv::Office},
    {"JP_P0", "Plocha0", "JP_P0"},
    {"JP_P", "Plocha", "JP_P_st"},
    {"JP_V", "Vymera", "JP_V_st"},
    {"KVAL_P", "KVAL_P_JP", "KVAL_P_JP"},
    {"DRUH_POZ", "DRUH_POZ_JP", "DRUH_POZ_JP", TConv::DigitsOrZero},
    {"JP_VYUZ", "JP_VYUZ", "JP_VYUZ"},
    {"POT_VLAST", "POT_VLAST_JP", "POT_VLAST_JP"},
    {"SKUPPARC", "SKUPPARC_JP", "SKUPPARC_JP"},
    {"JP_DRUH", "JP_DRUH", "JP_DRUH"},
    {"INV_CIS", "INV_CIS_JP", "INV_CIS_JP"},
    {"CISLO_TEL", "CISLO_TEL_Lom", nullptr},
};
const TCol kOst[] = {
    {"OST", "OST", "OST"},
    {"MAJ_KOD", "MAJ_KOD", "MAJ_KOD_OST"},
    {"MAJ_DRUH", "MAJ_DRUH", "MAJ_DRUH_OST"},
    {"KU_KOD", "KU_KOD", "KU_KOD_OST"},
    {"LES_URAD", "LLES_URAD", "LES_URAD_OST", TConv::Office},
    {"OST_P0", "Plocha0", "OST_P0"},
    {"OST_P", "Plocha", "OST_P_st"},
    {"OST_V", "Vymera", "OST_V_st"},
    {"KVAL_P", "KVAL_P_OST", "KVAL_P_OST"},
    {"DRUH_POZ", "DRUH_POZ_OST", "DRUH_POZ_OST"},
    {"OST_VYUZ", "OST_VYUZ", "OST_VYUZ"},
    {"POT_VLAST", "POT_VLAST_OST", "POT_VLAST_OST"},
    {"SKUPPARC", "SKUPPARC_OST", "SKUPPARC_OST"},
    {"VYUZITI", "OP_DRUH", "OP_DRUH"},
    {"INV_CIS", "INV_CIS_OST", "INV_CIS_OST"},
    {"CISLO_TEL", "CISLO_TEL_Lom", nullptr},
};

const TCol kEtaz[] = {
    {"ETAZ", "ETAZ", "ETAZ"},
    {"HS", "HS", "HS"},
    {"ETAZ_PP", "ETAZ_PP", "ETAZ_PP"},
    {"ETAZ_PS", "ETAZ_PS", "ETAZ_PS"},
    {"PODIL_ET", "PODIL_ET", "PODIL_ET"},
    {"OBMYTI", "OBMYTI", "OBMYTI"},
    {"OBN_DOBA", "OBN_DOBA", "OBN_DOBA"},
    {"POC_OBNOVY", "POC_OBNOVY", "POC_OBNOVY"},
    {"VEK", "VEK", "VEK"},
    {"PROC_HS", "PROC_HS", "PROC_HS"},
    {"ZAKM_ET", "ZAKM", "ZAKM"},
    {"ZAKM", "ZAKM", "ZAKM"},
    {"Metoda_zjisteni_zasoby", "M_Z_ZASOBY", "M_Z_ZASOBY"},
    {"KVAL_HS", "KVAL_HS", "KVAL_HS"},
    {"Rok_zjisteni_zasoby", "Rok_zjisteni_zasoby", "Rok_zjisteni_zasoby", TConv::Year},
    {"MZD", "MZDs", "MZDs"},
    {"HOSP_TV", "HOSP_TV", "HOSP_TV"},
    {"EtVedle", "EtVedle", "EtVedle"},
    {"OMEZ_TEZ", "OMEZ_TEZ", "OMEZ_TEZ"},
    {"TO_ZPUSOB", "TO_ZPUSOB", "TO_ZPUSOB"},
    {"TBH_P", "TBH_P", "TBH_P_TAX"},
    {"ProcentoTBH", "ProcentoTBH", "ProcentoTBH"},
    {"EKOL_HOD", nullptr, "EKOL_HOD"},
    {"ZAL_P_TAX", nullptr, "ZAL_P_TAX"},
};

const TCol kDrevina[] = {
    {"DR_ZKR", "DR_ZKR", "DR_ZKR"},
    {"ZAST", "ZAST", "ZAST"},
    {"TLOUSTKA", "TLOUSTKA", "TLOUSTKA"},
    {"VYSKA", "VYSKA", "VYSKA"},
    {"BON_A", "BON_A", "BON_A"},
    {"ZAS_TAB_HA", "ZAS_TAB_HA", "ZAS_TAB_HA"},
    {"DR_ZAS_HA", "DR_ZAS_HA", "DR_ZAS_HA"},
    {"DR_ZAS_CELK", "DR_ZAS_CEL", "DR_ZAS_CEL"},
    {"POCET_KMENU", "POCET_KMENU", "POCET_KMENU"},
    {"VYCETNI_ZAKLADNA", "VYCETNI_ZAKLADNA", "VYCETNI_ZAKLADNA"},
    {"GEN_KLAS", "GEN_KLAS", "GEN_KLAS"},
    {"VYB_STR", "VYB_STR", "VYB_STR"},
    {"PUVOD_DR", "DR_PUVOD", "DR_PUVOD"},
    {"IMISE", "IMISE", "IMISE", TConv::Imise},
    {"PROC_SOUS", "PROC_SOUS", "PROC_SOUS"},
    {"DR_KVAL", "DR_KVAL", "DR_KVAL"},
    {"BON_R", "BON_R", "BON_R"},
    {"Vi", "Vi", "Vi"},
    {"METODA_ZJISTENI_PRIRUSTU", "METODA_ZJISTENI_PRIRUSTU", nullptr},
    {"DR_CBP", "DR_CBP", nullptr},
    {"PLOCHA_DREVINY", "PLOCHA_DREVINY", "PLOCHA_DREVINY"},
    {"ZPZADZAS", "ZPZADZAS", nullptr},
    {"STAV_ZPRAC", nullptr, nullptr, TConv::Empty},
    {"GEN_PUVOD", "GEN_PUVOD", "GEN_PUVOD"},
    {"GEN_PUVOD_OBLAST", "GEN_PUVOD_OBLAST", "GEN_PUVOD_OBLAST"},
    {"RS_KLON", "RS_KLON", "RS_KLON"},
    {"TVyb", "TVyb", nullptr, TConv::Plain, eVRMDolvin},
    {"TL8_16", "TL8_16", nullptr, TConv::Plain, eVRMDolvin},
    {"TL16_24", "TL16_24", nullptr, TConv::Plain, eVRMDolvin},
    {"TL24_36", "TL24_36", nullptr, TConv::Plain, eVRMDolvin},
    {"TL36_52", "TL36_52", nullptr, TConv::Plain, eVRMDolvin},
    {"TL52_72", "TL52_72", nullptr, TConv::Plain, eVRMDolvin},
    {"TL72_plus", "TL72_plus", nullptr, TConv::Plain, eVRMDolvin},
    {"POC_JEHL", "POC_JEHL", "POC_JEHL"},
    {"HMOT", "HMOT", nullptr},
};

const TCol kPoskoz[] = {
    {"Druh_poskozeni", "POSKOZ_D", "POSKOZ_D"},
    {"Stupen_poskozeni", "POSKOZ_R", "POSKOZ_R"},
};

template <size_t N>
std::vector<TCol> List(const TCol (&a)[N])
{
    return std::vector<TCol>(a, a + N);
}

// The site columns of a level whose twins take the keys with the suffix.
std::vector<TCol> SiteCols(const char* suffix)
{
    static std::map<std::string, std::vector<std::string>> keys;
    std::vector<std::string>& k = keys[suffix];
    if (k.empty())
        for (const TCol& c : kSite) k.push_back(std::string(c.colour) + suffix);
    std::vector<TCol> out = List(kSite);
    for (size_t i = 0; i < out.size(); ++i) out[i].colour = k[i].c_str();
    return out;
}

quint8 EditionBits(const TOvr98& m)
{
    const TEditionSettings& e = m.Edition();
    return quint8((e.VerzeProPark ? ePark : 0) | (e.VerzeProVRMDolvin ? eVRMDolvin : 0)
                  | (e.VerzeProTalvo ? eTalvo : 0) | (e.VerzeProArdvel ? eArdvel : 0));
}

// The stored form of the column's value; an invalid variant: nothing written.
QVariant StoredValue(TElement& record, const TCol& c)
{
    if (c.conv == TConv::Empty) return QVariant(QString());
    if (!c.property) return {};
    QVariant v = Prop(record, c.property);
    if (!v.isValid()) return {};
    switch (c.conv) {
    case TConv::Plain:
    case TConv::Empty: break;
    case TConv::DigitsOrZero: v = QVariant(DigitsOrZero(v.toString())); break;
    case TConv::DigitsInt: {
        bool ok = false;
        const qint64 n = KeepDigits(v.toString()).toLongLong(&ok);
        v = QVariant(ok ? n : qint64(0));
        break;
    }
    case TConv::Round2: v = QVariant(RoundToPowerOf10(-2, v.toDouble())); break;
    case TConv::Year: {
        // Two-digit storage of every year; an unknown year (0 or less) is
        // stored as 0, so that a year the user cleared does not stay behind.
        const qint64 y = v.toLongLong();
        v = QVariant(y >= 2000 ? y - 2000 : y > 1000 ? y - 1900 : y > 0 ? y : qint64(0));
        break;
    }
    case TConv::Imise: {
        const QString s = v.toString();
        v = QVariant(s == QStringLiteral("0/1") ? QStringLiteral("01") : s);
        break;
    }
    case TConv::NoSpaces: v = QVariant(RemoveSpaces(v.toString())); break;
    case TConv::Office: {
        const qint64 code = v.toLongLong();
        v = QVariant(code < 200000 ? code + 200000 : code);
        break;
    }
    case TConv::IfNotEmpty:
        if (v.toString().isEmpty()) return {};
        break;
    }
    return v;
}

void SetField(TDataSet& t, const QString& column, const QVariant& value)
{
    if (TField* f = t.FindField(column)) {
        if (f->DataType() == dx::tables::TFieldType::ftString) f->SetAsString(value.toString());
        else f->SetValue(value);
    }
}
void SetField(TDataSet& t, const char* column, const QVariant& value) { SetField(t, QLatin1String(column), value); }

int ColourCode(TObecnyLesniPrvek& r, const QString& property) { return LiteColourCode(r, property); }

void SetTwin(TDataSet& t, const QString& twin, TObecnyLesniPrvek& r, const QString& property, TVcetneBarev barvy)
{
    if (barvy != VcetneBarvy1) return;
    if (TField* f = t.FindField(twin)) f->SetAsInteger(ColourCode(r, property));
}
void SetTwin(TDataSet& t, const char* twin, TObecnyLesniPrvek& r, const char* property, TVcetneBarev barvy)
{
    SetTwin(t, QLatin1String(twin), r, QLatin1String(property), barvy);
}

void WriteColumns(TObecnyLesniPrvek& record, TDataSet& t, const std::vector<TCol>& cols, quint8 editions,
                  TVcetneBarev barvy)
{
    for (const TCol& c : cols) {
        if (c.editions && !(c.editions & editions)) continue;
        const QString column = QLatin1String(c.column);
        const QVariant v = StoredValue(record, c);
        if (v.isValid()) SetField(t, column, v);
        if (!c.colour || (c.conv == TConv::IfNotEmpty && !v.isValid())) continue;
        SetTwin(t, c.twin ? QLatin1String(c.twin) : column + QStringLiteral("_br"), record,
                QLatin1String(c.colour), barvy);
    }
}

void BeginEdit(TDataSet& t)
{
    if (t.State() == TDataSetState::dsEdit || t.State() == TDataSetState::dsInsert) return;
    if (t.IsEmpty()) throw Exception(U("Tabulka ") + t.TableName() + U(" nestojí na žádném řádku."));
    t.Edit();
}

void PostRow(TDataSet& t)
{
    t.Post();
    ++g_posts;
    if (PostHook()) PostHook()(g_posts);
}

qint64 IntOf(const TField& f) { return f.IsNull() ? 0 : qint64(std::llround(f.AsFloat())); }

// Holds the stock switch off (stored values, never the under-bark ones).
class TStockSwitchOff {
public:
    TStockSwitchOff() : m_was(StockUnderBark()) { SetStockUnderBark(false); }
    ~TStockSwitchOff() { SetStockUnderBark(m_was); }
    TStockSwitchOff(const TStockSwitchOff&) = delete;
    TStockSwitchOff& operator=(const TStockSwitchOff&) = delete;

private:
    bool m_was;
};

// Note lines: consecutive rows of at most 255 characters under the parent
// row, their ID the line number from 0. Rows are inserted with their line
// number at once (a counter value would only be replaced), and lines left
// over from a longer note are deleted. An empty note keeps one empty line.
void WriteNoteLines(TTable& notes, TTable& parent, const QString& text, TObecnyLesniPrvek& r,
                    const char* colourKey, TVcetneBarev barvy)
{
    if (!notes.Active()) notes.Open();
    PostIfEditing98(notes);
    const qint64 vazba = IntOf(parent.FieldByName(QStringLiteral("ID")));
    const int lines = std::max(1, int((text.size() + 254) / 255));
    notes.First();
    for (int line = 0; line < lines; ++line) {
        // Rows of this parent in ID order: the row at this position is the
        // one with the line number or, after its own post, the next one.
        if (notes.Eof() || notes.IsEmpty()) {
            notes.Insert();
            SetField(notes, "VAZBA", vazba);
        } else {
            notes.Edit();
        }
        SetField(notes, "ID", line);
        SetField(notes, "Poznamka", text.mid(line * 255, 255));
        SetTwin(notes, "Poznamka_br", r, colourKey, barvy);
        PostRow(notes);
        notes.Next();
    }
    notes.First();
    while (!notes.Eof() && !notes.IsEmpty()) {
        if (IntOf(notes.FieldByName(QStringLiteral("ID"))) >= lines) notes.Delete();
        else notes.Next();
    }
}

template <class Set, class F>
void ForEach(Set* set, F f)
{
    if (!set) return;
    for (int i = 0; i < set->Count(); ++i)
        if (auto* r = set->At(i)) f(*r);
}

TEtaz* StoreyOf(TLesniPrvek& r) { return dynamic_cast<TEtaz*>(r.OwnerTypu(&TEtaz::StaticClass())); }

} // namespace

// ---- Row writers ------------------------------------------------------------------------

void SetWriter98PostHook(std::function<void(int)> hook) { PostHook() = std::move(hook); }
void SetWriter98StatusSink(std::function<void(const QString&)> sink) { StatusSink() = std::move(sink); }

void WriteOddeleniRowDB98(TOddeleni& odd, TOvr98& m, TVcetneBarev barvy)
{
    TTable& t = m.Table(T98::ODD);
    BeginEdit(t);
    WriteColumns(odd, t, List(kOdd), EditionBits(m), barvy);
    PostRow(t);
    odd.SetPuvodni_oznaceni(QString::number(odd.ODD()));
}

void WriteDilecRowDB98(TDilec& dil, TOvr98& m, TVcetneBarev barvy)
{
    TTable& t = m.Table(T98::DL);
    BeginEdit(t);
    WriteColumns(dil, t, List(kDil), EditionBits(m), barvy);
    PostRow(t);
    dil.SetPuvodni_oznaceni(t.FieldByName(QStringLiteral("DIL")).AsString());
}

void WritePorostRowDB98(TPorost& por, TOvr98& m, TVcetneBarev barvy)
{
    TTable& t = m.Table(T98::Porost);
    BeginEdit(t);
    WriteColumns(por, t, List(kPor), EditionBits(m), barvy);
    // The main category as a number (0 without categories).
    SetField(t, "KATEGORIE", por.Kategorie1Mn()->KATEGORIEint());
    SetTwin(t, "KATEGORIE_br", por, "KATEGORIE", barvy);
    // Organisational levels: each column only when the stand has that level.
    if (TOrg_UrovenMN* levels = por.Org_UrovenMnKdyzJe()) {
        static const char* const cols[] = {"ORG_UROVEN1", "ORG_UROVEN2", "ORG_UROVEN3"};
        for (int i = 0; i < 3 && i < levels->Count(); ++i) {
            if (TOrg_Uroven* level = levels->At(i)) {
                SetField(t, cols[i], PropInt(*level, "ORG_UROVEN"));
                SetTwin(t, (QLatin1String(cols[i]) + QStringLiteral("_br")), por, QLatin1String(cols[i]), barvy);
            }
        }
    }
    PostRow(t);
    por.SetPuvodni_oznaceni(t.FieldByName(QStringLiteral("POR")).AsString());
    WriteNoteLines(m.Table(T98::POR_POZN), t, PropText(por, "POR_TEXT"), por, "POR_TEXT_Vse", barvy);
}

void WriteKategorie1RowDB98(TKategorie1& ktg, TOvr98& m, TVcetneBarev barvy)
{
    try {
        TTable& t = m.Table(T98::PREKRYV1);
        BeginEdit(t);
        WriteColumns(ktg, t, List(kKtg), EditionBits(m), barvy);
        PostRow(t);
        ktg.SetPuvodni_oznaceni(t.FieldByName(QStringLiteral("KTG_STR")).AsString());
    } catch (const std::exception& e) {
        const QString text = U("Chyba při ukládání kategorie : ") + ktg.CeleOznaceni();
        Message(text);
        throw ERowWriteFailed(text + U(" (") + QString::fromUtf8(e.what()) + U(")"));
    }
}

void WriteZvlStRowDB98(TZvlSt& zvl, TOvr98& m, TVcetneBarev barvy)
{
    int step = 1;
    try {
        TTable& t = m.Table(T98::ZvlSt);
        if (!t.Active()) t.Open();
        step = 2;
        BeginEdit(t);
        step = 3;
        WriteColumns(zvl, t, List(kZvl), EditionBits(m), barvy);
        step = 4;
        if (t.FindField(QStringLiteral("IZVL_STAT"))) {
            bool ok = false;
            const int n = KeepDigits(t.FieldByName(QStringLiteral("ZVL_STATUT")).AsString()).toInt(&ok);
            SetField(t, "IZVL_STAT", ok ? n : 0);
        }
        step = 5;
        zvl.SetPuvodni_oznaceni(t.FieldByName(QStringLiteral("ZVL_STATUT")).AsString());
        step = 6;
        PostRow(t);
        step = 8;
    } catch (const std::exception& e) {
        const QString text = U("Chyba \"") + QString::number(step) + U("\" při ukládání ZvlSt : ") + zvl.CeleOznaceni();
        Message(text);
        throw ERowWriteFailed(text + U(" (") + QString::fromUtf8(e.what()) + U(")"));
    }
}

void WritePlosnyCommonDB98(TLesniPlosnyPrvek& rec, TTable& t, TOvr98& m, TVcetneBarev barvy)
{
    const char* suffix = dynamic_cast<TBezlesi*>(&rec) ? "_BZL" : dynamic_cast<TJinyPozemek*>(&rec) ? "_JP" : "";
    if (!dynamic_cast<TOstatni*>(&rec)) {
        WriteColumns(rec, t, SiteCols(""), EditionBits(m), barvy);
        // Non-forest and other land keep their own marks in the same twins.
        if (*suffix) WriteColumns(rec, t, SiteCols(suffix), EditionBits(m), barvy);
        if (dynamic_cast<TJinyPozemek*>(&rec)) SetTwin(t, "LVS_BR", rec, "LVS_JP", barvy);
    }
    if (!t.FindField(QStringLiteral("EVL_KOD"))) return;
    // Protection twins only where the table has them.
    const TVcetneBarev protectionColours = t.FindField(QStringLiteral("EVL_KOD_br")) ? barvy : BezBarvy1;
    WriteColumns(rec, t, List(kProtection), EditionBits(m), protectionColours);
}

namespace {

template <class R>
void WriteAreal(R& rec, TOvr98& m, TVcetneBarev barvy, T98 level, const std::vector<TCol>& cols, const char* key,
                const char* message)
{
    try {
        TTable& t = m.Table(level);
        BeginEdit(t);
        WriteColumns(rec, t, cols, EditionBits(m), barvy);
        WritePlosnyCommonDB98(rec, t, m, barvy);
        PostRow(t);
        rec.SetPuvodni_oznaceni(QString::number(IntOf(t.FieldByName(QLatin1String(key)))));
    } catch (const std::exception& e) {
        const QString text = U(message) + rec.CeleOznaceni();
        Message(text);
        throw ERowWriteFailed(text + U(" (") + QString::fromUtf8(e.what()) + U(")"));
    }
}

} // namespace

void WriteBezlesiRowDB98(TBezlesi& r, TOvr98& m, TVcetneBarev barvy)
{
    WriteAreal(r, m, barvy, T98::BZL, List(kBzl), "BZL", "Chyba při ukládání bezlesí : ");
}
void WriteJinyPozemekRowDB98(TJinyPozemek& r, TOvr98& m, TVcetneBarev barvy)
{
    WriteAreal(r, m, barvy, T98::Jine, List(kJp), "JP", "Chyba při ukládání jiného pozemku : ");
}
void WriteOstatniRowDB98(TOstatni& r, TOvr98& m, TVcetneBarev barvy)
{
    WriteAreal(r, m, barvy, T98::OST, List(kOst), "OST", "Chyba při ukládání ostatní plochy : ");
}

void WriteSkupinaRowDB98(TPorostniSkupina& psk, TOvr98& m, TVcetneBarev barvy)
{
    TTable& t = m.Table(T98::SK);
    BeginEdit(t);
    WriteColumns(psk, t, List(kPs), EditionBits(m), barvy);
    WritePlosnyCommonDB98(psk, t, m, barvy);
    // The notes hang on the group's row, which exists since it was added.
    WriteNoteLines(m.Table(T98::PS_POZN), t, PropText(psk, "PSK_TEXT"), psk, "PSK_TEXT", barvy);
    BeginEdit(t);
    PostRow(t);
    psk.SetPuvodni_oznaceni(t.FieldByName(QStringLiteral("PSK")).AsString());
}

void WriteEtazRowDB98(TEtaz& etaz, TOvr98& m, TVcetneBarev barvy)
{
    int step = 0;
    try {
        TTable& t = m.Table(T98::ETAZ);
        BeginEdit(t);
        step = 1;
        WriteColumns(etaz, t, List(kEtaz), EditionBits(m), barvy);
        step = 2;
        if (m.Edition().VerzeProPark && t.FindField(QStringLiteral("STR_VRS")))
            if (TPorostniSkupina* psk = etaz.OwnerPorostniSkupina()) SetField(t, "STR_VRS", PropText(*psk, "STR_VRS"));
        step = 3;
        PostRow(t);
        etaz.SetPuvodni_oznaceni(t.FieldByName(QStringLiteral("ETAZ")).AsString());
        m.NastavRozsahyNavrhu();
        step = 4;

        // Thinning: one row of kind 12, species "000".
        const double proP = PropFloat(etaz, "PRO_P");
        const QString proNal = PropText(etaz, "PRO_NAL");
        const qint64 proPoc = PropInt(etaz, "PRO_POC");
        TTable& pror = m.Table(T98::Pror);
        TTable& all = m.Table(T98::Navrh1);
        if (!ZeroAt3(proP) || !proNal.isEmpty() || proPoc != 0) {
            bool found = false;
            if (pror.Active() && !pror.IsEmpty() && all.Active()) {
                for (all.First(); !all.Eof() && !all.IsEmpty(); all.Next())
                    if (all.FieldByName(QStringLiteral("N_Zkratka_dreviny")).AsString().trimmed() == QLatin1String("000")
                        && IntOf(all.FieldByName(QStringLiteral("N_Druh_vykonu"))) == 12) {
                        found = true;
                        break;
                    }
            }
            step = 5;
            if (found) all.Edit();
            else PridejNavrh(m);
            step = 6;
            SetField(all, "N_Zkratka_dreviny", QStringLiteral("000"));
            SetField(all, "N_Druh_vykonu", 12);
            SetField(all, "N_Plocha", proP);
            SetField(all, "N_Nalehavost", proNal.trimmed());
            SetField(all, "Pocet_Zasahu", proPoc);
            SetTwin(all, "N_Plocha_br", etaz, "PRO_P", barvy);
            SetTwin(all, "N_Nalehavost_br", etaz, "PRO_NAL", barvy);
            SetTwin(all, "Pocet_Zasahu_br", etaz, "PRO_POC", barvy);
            step = 7;
            PostRow(all);
        } else if (pror.Active() && !pror.IsEmpty()) {
            SmazPror(m);
        }
        step = 8;
        TTable& tv = m.Table(T98::NAVRH);
        if (ZeroAt3(PropFloat(etaz, "TV_P")) && PropText(etaz, "TV_NAL").isEmpty() && PropInt(etaz, "TV_POC") == 0
            && tv.Active() && !tv.IsEmpty())
            SmazTV(m);
        step = 9;
        TTable& to = m.Table(T98::TEZOB);
        if (ZeroAt3(PropFloat(etaz, "TO_P")) && PropText(etaz, "TO_NAL").isEmpty()
            && RemoveSpaces(PropText(etaz, "TO_DUVOD")).isEmpty() && RemoveSpaces(PropText(etaz, "TO_ZPUSOB")).isEmpty()
            && to.Active() && !to.IsEmpty())
            SmazTO(m);
        step = 10;
    } catch (const std::exception& e) {
        const QString text = U("Nemohu uložit etáž \"") + etaz.CeleOznaceni() + U("\" do tabulky DB ic=")
                             + QString::number(step);
        Message(text);
        throw ERowWriteFailed(text + U(" (") + QString::fromUtf8(e.what()) + U(")"));
    }
}

void WriteZalesneniRowDB98(TZalesneni& zal, TOvr98& m, TVcetneBarev barvy)
{
    TEtaz* etaz = zal.OwnerEtaz();
    QString colourStep;
    try {
        TTable& t = m.Table(T98::Navrh1);
        BeginEdit(t);
        const QString kind = etaz ? PropText(*etaz, "ZAL_DRUH") : QString();
        SetField(t, "N_Druh_vykonu", DigitsOrZero(kind).toInt());
        SetField(t, "N_Plocha", PropFloat(zal, "ZAL_P"));
        SetField(t, "N_Zkratka_dreviny", PropText(zal, "ZAL_DR"));
        SetField(t, "N_Procento", PropInt(zal, "ZAL_DR_P"));
        SetField(t, "ZpZadTV", QString::number(PropInt(zal, "ZpZadZal")));
        if (barvy == VcetneBarvy1) {
            colourStep = QStringLiteral("b10");
            SetTwin(t, "N_Plocha_br", zal, "ZAL_P", barvy);
            colourStep = QStringLiteral("b11");
            SetTwin(t, "N_Zkratka_dreviny_br", zal, "ZAL_DR", barvy);
            colourStep = QStringLiteral("b12");
            SetTwin(t, "N_Procento_br", zal, "ZAL_DR_P", barvy);
            colourStep = QStringLiteral("b13");
            if (etaz) SetTwin(t, "N_Druh_vykonu_br", *etaz, "ZAL_DRUH", barvy);
            colourStep = QStringLiteral("b14");
            colourStep.clear();
        }
        PostRow(t);
        zal.SetPuvodni_oznaceni(kind);
    } catch (const std::exception& e) {
        QString text;
        if (!colourStep.isEmpty()) {
            Message(U("Chyba při uložení barev zalesneni ") + colourStep);
            text = U("Chyba při uložení zalesneni ") + zal.CeleOznaceni();
        } else {
            text = U("Chyba při ukládání zalesnění :") + zal.CeleOznaceni();
        }
        Message(text);
        throw ERowWriteFailed(text + U(" (") + QString::fromUtf8(e.what()) + U(")"));
    }
}

namespace {

// Whether any species of the storey carries the storey's proposal area.
bool SomeSpeciesCarries(TEtaz* etaz, bool tending)
{
    bool any = false;
    if (etaz)
        ForEach(etaz->DrevinaMN(), [&](TDrevina& d) { any |= tending ? d.m_c.FJedinaProTV_P : d.m_c.FJedinaProTO_P; });
    return any;
}

// The storey's proposal area goes to exactly one species row.
double ProposalArea(TDrevina& dr, TEtaz* etaz, bool tending)
{
    const double area = etaz ? PropFloat(*etaz, tending ? "TV_P" : "TO_P") : 0.0;
    bool& carries = tending ? dr.m_c.FJedinaProTV_P : dr.m_c.FJedinaProTO_P;
    if (SomeSpeciesCarries(etaz, tending)) return carries ? area : 0.0;
    if (area > 0.001) {
        carries = true;
        return area;
    }
    return 0.0;
}

bool IsBlue(TObecnyLesniPrvek& r, const char* property)
{
    const TColor c = GetBarva(&r, QLatin1String(property));
    return c == clAqua || c == clFuchsia;
}

} // namespace

void WriteDrevinaRowDB98(TDrevina& dr, TOvr98& m, TVcetneBarev barvy)
{
    QString step = QStringLiteral("0");
    try {
        TStockSwitchOff stock;
        TEtaz* etaz = dr.OwnerEtaz();
        TTable& t = m.Table(T98::DR);
        BeginEdit(t);
        step = QStringLiteral("1");
        WriteColumns(dr, t, List(kDrevina), EditionBits(m), barvy);
        step = QStringLiteral("20");
        PostRow(t);
        dr.SetPuvodni_oznaceni(t.FieldByName(QStringLiteral("DR_ZKR")).AsString());
        step = QStringLiteral("30");

        // Tending rows of species that the storey no longer has go.
        TTable& tv = m.Table(T98::NAVRH);
        if (tv.Active() && etaz) {
            QStringList codes;
            ForEach(etaz->DrevinaMN(), [&](TDrevina& d) { codes << NormalizeSpeciesSynonym(d.DR_ZKR()); });
            tv.First();
            while (!tv.Eof() && !tv.IsEmpty()) {
                const QString code = NormalizeSpeciesSynonym(tv.FieldByName(QStringLiteral("N_Zkratka_dreviny")).AsString());
                if (codes.contains(code)) break;
                const QString kind = tv.FieldByName(QStringLiteral("N_Druh_vykonu")).AsString().trimmed();
                if (kind != QLatin1String("10") && kind != QLatin1String("11") && kind != QLatin1String("0")
                    && !kind.isEmpty())
                    break;
                tv.Delete();
            }
        }
        step = QStringLiteral("40");

        // Tending felling (kind 11).
        const bool tending = etaz
                             && (!ZeroAt3(PropFloat(*etaz, "TV_P")) || !PropText(*etaz, "TV_NAL").isEmpty()
                                 || PropInt(*etaz, "TV_POC") != 0 || PropInt(*etaz, "Etaz_TV") > 0);
        const bool tvFound = dr.m_c.FId_TV > 0 && nastavTezVychObjID(m, dr.m_c.FId_TV);
        if (tending) {
            step = QStringLiteral("45c");
            if (tvFound) {
                tv.Edit();
            } else {
                PridejNavrhTV(m);
                dr.m_c.FId_TV = qint32(IntOf(tv.FieldByName(QStringLiteral("ID"))));
            }
            step = QStringLiteral("50");
            SetField(tv, "N_Zkratka_dreviny", dr.DR_ZKR());
            SetField(tv, "N_Druh_vykonu", 11);
            SetField(tv, "N_Plocha", ProposalArea(dr, etaz, true));
            SetField(tv, "N_Nalehavost", PropText(*etaz, "TV_NAL").trimmed());
            SetField(tv, "Pocet_Zasahu", PropInt(*etaz, "TV_POC"));
            SetField(tv, "N_Procento", PropInt(dr, "N_ProcentoTV"));
            SetField(tv, "N_ObjemHa", PropInt(dr, "N_ObjemHaTV"));
            SetField(tv, "ZpZadTV", PropText(dr, "ZpZadTV"));
            SetField(tv, "STAV_ZPRAC", QString());
            SetField(tv, "N_Objem", PropInt(dr, "DR_TV"));
            step = QStringLiteral("60");
            SetTwin(tv, "N_Plocha_br", *etaz, "TV_P_TAX", barvy);
            SetTwin(tv, "N_Nalehavost_br", *etaz, "TV_NAL", barvy);
            SetTwin(tv, "Pocet_Zasahu_br", *etaz, "TV_POC", barvy);
            SetTwin(tv, "N_Objem_br", dr, "DR_TV", barvy);
            SetTwin(tv, "N_Procento_br", dr, "N_ProcentoTV", barvy);
            SetTwin(tv, "N_ObjemHa_br", dr, "N_ObjemHaTV", barvy);
            PostRow(tv);
        } else if (tvFound) {
            tv.Delete();
        }
        step = QStringLiteral("70");

        // Renewal felling (kind 10).
        TTable& to = m.Table(T98::TEZOB);
        const bool renewal = etaz
                             && (!ZeroAt3(PropFloat(*etaz, "TO_P")) || !PropText(*etaz, "TO_NAL").isEmpty()
                                 || !RemoveSpaces(PropText(*etaz, "TO_DUVOD")).isEmpty()
                                 || !RemoveSpaces(PropText(*etaz, "TO_ZPUSOB")).isEmpty()
                                 || PropInt(*etaz, "Etaz_TO") > 0);
        const bool toFound = dr.m_c.FId_TO > 0 && nastavTezObnObjID(m, dr.m_c.FId_TO);
        if (!renewal) {
            if (toFound) to.Delete();
            return;
        }
        step = QStringLiteral("80");
        if (toFound) {
            to.Edit();
        } else {
            PridejNavrhTO(m);
            dr.m_c.FId_TO = qint32(IntOf(to.FieldByName(QStringLiteral("ID"))));
        }
        step = QStringLiteral("90");
        if (barvy == VcetneBarvy1) {
            // The colour marker the reader turns back into marks.
            QString marker = QStringLiteral("1");
            if (IsBlue(*etaz, "TO_P_TAX")) marker = IsBlue(dr, "DR_TO") ? QStringLiteral("2") : QStringLiteral("3");
            SetProp(dr, "ZpZadTO", TPropValue(marker));
        }
        SetField(to, "N_Zkratka_dreviny", dr.DR_ZKR());
        SetField(to, "N_Druh_vykonu", 10);
        SetField(to, "N_Plocha", ProposalArea(dr, etaz, false));
        SetField(to, "N_Nalehavost", RemoveSpaces(PropText(*etaz, "TO_NAL")));
        SetField(to, "ZpZadTV", PropText(dr, "ZpZadTO"));
        SetField(to, "Duvod", PropText(*etaz, "TO_DUVOD"));
        SetField(to, "STAV_ZPRAC", QString());
        SetField(to, "N_Objem", PropInt(dr, "DR_TO"));
        step = QStringLiteral("100");
        SetTwin(to, "N_Plocha_br", *etaz, "TO_P_TAX", barvy);
        SetTwin(to, "N_Nalehavost_br", *etaz, "TO_NAL", barvy);
        SetTwin(to, "N_Objem_br", dr, "DR_TO", barvy);
        SetTwin(to, "Duvod_br", *etaz, "TO_DUVOD", barvy);
        PostRow(to);
        step = QStringLiteral("103");
    } catch (const std::exception& e) {
        Message(step);
        throw ERowWriteFailed(U("Chyba při ukládání dřeviny ") + dr.CeleOznaceni() + U(" (krok ") + step + U("): ")
                              + QString::fromUtf8(e.what()));
    }
}

void WritePoskozeniRowDB98(TPoskozeni& posk, TOvr98& m, TVcetneBarev barvy)
{
    TTable& t = m.Table(T98::Poskoz);
    BeginEdit(t);
    WriteColumns(posk, t, List(kPoskoz), EditionBits(m), barvy);
    PostRow(t);
    posk.SetPuvodni_oznaceni(QString::number(IntOf(t.FieldByName(QStringLiteral("Druh_poskozeni")))));
}

// ---- Saving a compartment -------------------------------------------------------------

namespace {

// What a failed save puts back on the records.
struct TIdentity {
    TObecnyLesniPrvek* record;
    qint32 rid, vazba;
    QString puvodni;
    bool edited;
    // Species: the proposal rows and the area flags.
    qint32 idTV = 0, idTO = 0;
    bool carriesTV = false, carriesTO = false;
    QString zpZadTO;
};

void CollectIdentities(TElement* e, std::vector<TIdentity>& out)
{
    if (auto* r = dynamic_cast<TObecnyLesniPrvek*>(e); r && !dynamic_cast<TLesniMnozina*>(r)) {
        TIdentity id{r, r->RId(), r->Vazba(), r->Puvodni_oznaceni(), r->BylEditovan()};
        if (auto* d = dynamic_cast<TDrevina*>(r)) {
            id.idTV = d->m_c.FId_TV;
            id.idTO = d->m_c.FId_TO;
            id.carriesTV = d->m_c.FJedinaProTV_P;
            id.carriesTO = d->m_c.FJedinaProTO_P;
            id.zpZadTO = PropText(*d, "ZpZadTO");
        }
        out.push_back(id);
    }
    if (auto* ent = dynamic_cast<TEntity*>(e))
        for (int i = 0; i < ent->Count(); ++i) CollectIdentities(ent->Get(i), out);
}

void RestoreIdentities(const std::vector<TIdentity>& ids)
{
    for (const TIdentity& id : ids) {
        id.record->SetRId(id.rid);
        id.record->SetVazba(id.vazba);
        id.record->SetPuvodni_oznaceni(id.puvodni);
        id.record->SetBylEditovan(id.edited);
        if (auto* d = dynamic_cast<TDrevina*>(id.record)) {
            d->m_c.FId_TV = id.idTV;
            d->m_c.FId_TO = id.idTO;
            d->m_c.FJedinaProTV_P = id.carriesTV;
            d->m_c.FJedinaProTO_P = id.carriesTO;
            SetProp(*d, "ZpZadTO", TPropValue(id.zpZadTO));
        }
    }
}

const T98 kUnitTables[] = {T98::LHC,      T98::ODD, T98::DL,  T98::Porost, T98::SK,    T98::PS_POZN,
                           T98::POR_POZN, T98::PREKRYV1, T98::ZvlSt, T98::BZL, T98::Jine,  T98::OST,
                           T98::ETAZ,     T98::DR,  T98::Poskoz, T98::TEZOB, T98::NAVRH, T98::Pror,
                           T98::ZAL,      T98::Navrh1, T98::ID};

void PostAll(TOvr98& m)
{
    for (T98 t : kUnitTables) {
        TTable& table = m.Table(t);
        if (table.Active()) PostIfEditing98(table);
    }
}
void CancelAll(TOvr98& m)
{
    for (T98 t : kUnitTables) {
        TTable& table = m.Table(t);
        try {
            if (table.Active()
                && (table.State() == TDataSetState::dsEdit || table.State() == TDataSetState::dsInsert))
                table.Cancel();
        } catch (const std::exception&) {
        }
    }
}

// The row events that add proposal rows of their own are off while the
// writer appends rows; they are bound again however the save ends.
class TEventsOff {
public:
    explicit TEventsOff(TOvr98& m) : m_m(m)
    {
        for (T98 t : {T98::DR, T98::NAVRH, T98::TEZOB}) {
            TTable& table = m.Table(t);
            table.SetAfterInsert({});
            table.SetAfterPost({});
            table.SetBeforeInsert({});
        }
    }
    ~TEventsOff() { BindOvr98Events(m_m); }
    TEventsOff(const TEventsOff&) = delete;
    TEventsOff& operator=(const TEventsOff&) = delete;

private:
    TOvr98& m_m;
};

// Columns the writers fill that older tables lack. Each upgrade replaces
// its table whole (or leaves it), so they run before the batch.
void UpgradeColumns(TOvr98& m)
{
    if (m.ReadOnly()) return;
    PostAll(m);
    PridejBarvy(m);
    AddColumnsIfLacking(m, m.Table(T98::ETAZ), QStringLiteral("PROC_HS"),
                        QStringLiteral("PROC_HS INTEGER, PROC_HS_br INTEGER"));
    PridejTBH(m);
    if (m.Edition().VerzeProPark) {
        PridejPolozkyEtazeProNorvaku(m);
        PridejPolozkySkupinyProNorvaku(m);
    }
}

class TWriter {
public:
    TWriter(TOvr98& m, TVcetneBarev barvy, TOddeleni& odd) : m_m(m), m_barvy(barvy), m_odd(odd) {}

    QString Number() const { return QString::number(m_odd.ODD()); }

    // ---- the whole compartment, appended -----------------------------------------
    void SaveNew()
    {
        Status(U("V UlozOddeleni_DB98 ") + Number());
        Status(U("Pred uloz polozky ") + Number());
        PridejRadekOdd(m_m);
        PrevezmiIdAVazbu(m_odd, m_m.Table(T98::ODD));
        WriteOddeleniRowDB98(m_odd, m_m, m_barvy);
        Status(U("Za uloz polozky ") + Number());
        ForEach(m_odd.DilecMN(), [&](TDilec& d) {
            Status(U("Pred uloz dilec  ") + Number() + d.DIL());
            NewDilec(d);
            Status(U("Za uloz dilec  ") + Number() + d.DIL());
        });
        Status(U("Pred afterInsert ") + Number());
        Status(U("Koncim UlozOddeleni_DB98 ") + Number());
    }

    // ---- edited and new records --------------------------------------------------
    void Resave()
    {
        if (m_odd.BylEditovan()) WriteOddeleniRowDB98(m_odd, m_m, m_barvy);
        ForEach(m_odd.DilecMN(), [&](TDilec& d) {
            if (!d.BylEditovanNeboNoveVytvorenRekurz()) return;
            if (d.BylNoveVytvoren()) {
                NewDilec(d);
                return;
            }
            if (!nastavDilecObj(m_m, d)) return;
            if (d.BylEditovan()) WriteDilecRowDB98(d, m_m, m_barvy);
            ForEach(d.PorostMN(), [&](TPorost& p) {
                if (!p.BylEditovanNeboNoveVytvorenRekurz()) return;
                if (p.BylNoveVytvoren()) {
                    NewPorost(p);
                    return;
                }
                if (!nastavDilecObj(m_m, d) || !nastavPorostObj(m_m, p)) return;
                if (p.BylEditovan()) WritePorostRowDB98(p, m_m, m_barvy);
                ResavePorost(p);
            });
        });
    }

private:
    template <class R>
    void Take(R& r, T98 table)
    {
        PrevezmiIdAVazbu(r, m_m.Table(table));
    }

    void NewDilec(TDilec& d)
    {
        PridejRadekDil(m_m);
        Take(d, T98::DL);
        WriteDilecRowDB98(d, m_m, m_barvy);
        ForEach(d.PorostMN(), [&](TPorost& p) { NewPorost(p); });
    }

    void NewPorost(TPorost& p)
    {
        Status(U("Pred uloz porost  ") + p.CeleOznaceni());
        PridejRadekPor(m_m);
        Take(p, T98::Porost);
        WritePorostRowDB98(p, m_m, m_barvy);
        ForEach(p.Kategorie1Mn(), [&](TKategorie1& k) { NewKategorie(k); });
        ForEach(p.ZvlStMn(), [&](TZvlSt& z) { NewZvlSt(z); });
        ForEach(p.BezlesiMN(), [&](TBezlesi& b) { NewBezlesi(b); });
        ForEach(p.PorostniSkupinaMN(), [&](TPorostniSkupina& s) { NewSkupina(s); });
        ForEach(p.JinyPozemekMN(), [&](TJinyPozemek& j) { NewJiny(j); });
        ForEach(p.OstatniMN(), [&](TOstatni& o) { NewOstatni(o); });
    }

    void NewKategorie(TKategorie1& k)
    {
        PridejRadekPrekryv1(m_m);
        Take(k, T98::PREKRYV1);
        WriteKategorie1RowDB98(k, m_m, m_barvy);
    }
    void NewZvlSt(TZvlSt& z)
    {
        PridejRadekZvlSt(m_m);
        Take(z, T98::ZvlSt);
        WriteZvlStRowDB98(z, m_m, m_barvy);
    }
    void NewBezlesi(TBezlesi& b)
    {
        PridejRadekBezlesi(m_m);
        Take(b, T98::BZL);
        WriteBezlesiRowDB98(b, m_m, m_barvy);
    }
    void NewJiny(TJinyPozemek& j)
    {
        PridejRadekJinyPozemek(m_m);
        Take(j, T98::Jine);
        WriteJinyPozemekRowDB98(j, m_m, m_barvy);
    }
    void NewOstatni(TOstatni& o)
    {
        PridejRadekOstatni(m_m);
        Take(o, T98::OST);
        WriteOstatniRowDB98(o, m_m, m_barvy);
    }

    void NewSkupina(TPorostniSkupina& s)
    {
        PridejRadekPS(m_m);
        Take(s, T98::SK);
        WriteSkupinaRowDB98(s, m_m, m_barvy);
        ForEach(s.EtazMN(), [&](TEtaz& e) { NewEtaz(e); });
    }

    void NewEtaz(TEtaz& e)
    {
        PridejRadekEtaz(m_m);
        Take(e, T98::ETAZ);
        WriteEtazRowDB98(e, m_m, m_barvy);
        ForEach(e.DrevinaMN(), [&](TDrevina& d) { NewDrevina(d); });
        ForEach(e.ZalesneniMN(), [&](TZalesneni& z) { NewZalesneni(z); });
    }

    void NewDrevina(TDrevina& d)
    {
        PridejRadekDrev(m_m);
        Take(d, T98::DR);
        WriteDrevinaRowDB98(d, m_m, m_barvy);
        ForEach(d.PoskozeniMN(), [&](TPoskozeni& p) { NewPoskozeni(d, p); });
    }

    void NewPoskozeni(TDrevina& d, TPoskozeni& p)
    {
        PridejRadekPosk(m_m);
        // A damage row has no ID: it is found by its species row and kind.
        p.SetRId(0);
        p.SetVazba(d.RId());
        WritePoskozeniRowDB98(p, m_m, m_barvy);
    }

    void NewZalesneni(TZalesneni& z)
    {
        PridejNavrh(m_m);
        Take(z, T98::Navrh1);
        WriteZalesneniRowDB98(z, m_m, m_barvy);
    }

    // The stand's row is current.
    void RewriteStand(TPorost& p)
    {
        TTable& t = m_m.Table(T98::Porost);
        PostIfEditing98(t);
        WritePorostRowDB98(p, m_m, m_barvy);
    }

    void ResavePorost(TPorost& p)
    {
        ForEach(p.BezlesiMN(), [&](TBezlesi& b) {
            if (b.BylNoveVytvoren()) NewBezlesi(b);
            else if (b.BylEditovanNeboNoveVytvorenRekurz() && nastavBezlesiObj(m_m, b))
                WriteBezlesiRowDB98(b, m_m, m_barvy);
        });
        ForEach(p.JinyPozemekMN(), [&](TJinyPozemek& j) {
            if (j.BylNoveVytvoren()) NewJiny(j);
            else if (j.BylEditovanNeboNoveVytvorenRekurz() && nastavJinyPozemekObj(m_m, j))
                WriteJinyPozemekRowDB98(j, m_m, m_barvy);
        });
        ForEach(p.OstatniMN(), [&](TOstatni& o) {
            if (o.BylNoveVytvoren()) NewOstatni(o);
            else if (o.BylEditovanNeboNoveVytvorenRekurz() && nastavOstatniObj(m_m, o))
                WriteOstatniRowDB98(o, m_m, m_barvy);
        });
        ForEach(p.Kategorie1Mn(), [&](TKategorie1& k) {
            if (k.BylNoveVytvoren()) NewKategorie(k);
            else if (k.BylEditovan() && nastavKategorie1Obj(m_m, k)) WriteKategorie1RowDB98(k, m_m, m_barvy);
        });
        ForEach(p.ZvlStMn(), [&](TZvlSt& z) {
            // The stand's list of statuses (ZVL_STATUS) changes with them.
            if (z.BylNoveVytvoren()) {
                RewriteStand(p);
                NewZvlSt(z);
            } else if (z.BylEditovan() && nastavZvlStObj(m_m, z)) {
                RewriteStand(p);
                WriteZvlStRowDB98(z, m_m, m_barvy);
            }
        });
        ForEach(p.PorostniSkupinaMN(), [&](TPorostniSkupina& s) {
            if (!s.BylEditovanNeboNoveVytvorenRekurz()) return;
            if (s.BylNoveVytvoren()) {
                NewSkupina(s);
                return;
            }
            if (!nastavSkupinuObj(m_m, s)) return;
            WriteSkupinaRowDB98(s, m_m, m_barvy);
            ForEach(s.EtazMN(), [&](TEtaz& e) {
                if (!e.BylEditovanNeboNoveVytvorenRekurz()) return;
                if (e.BylNoveVytvoren()) {
                    NewEtaz(e);
                    return;
                }
                if (!nastavSkupinuObj(m_m, s) || !nastavEtazObj(m_m, e)) return;
                if (e.BylEditovan()) {
                    WriteEtazRowDB98(e, m_m, m_barvy);
                    // The storey's proposals are spread over its species rows.
                    ForEach(e.DrevinaMN(), [](TDrevina& d) { d.SetBylEditovan(true); });
                }
                m_m.NastavRozsahyNavrhu();
                ResaveEtaz(e);
            });
        });
    }

    // The storey's row is current.
    void ResaveEtaz(TEtaz& e)
    {
        ForEach(e.ZalesneniMN(), [&](TZalesneni& z) {
            if (z.BylNoveVytvoren()) NewZalesneni(z);
            else if (z.BylEditovan() && nastavZalesneniObj1(m_m, z)) WriteZalesneniRowDB98(z, m_m, m_barvy);
        });
        ForEach(e.DrevinaMN(), [&](TDrevina& d) {
            if (!d.BylEditovanNeboNoveVytvorenRekurz()) return;
            if (d.BylNoveVytvoren()) {
                NewDrevina(d);
                return;
            }
            if (!nastavDrevinuObj(m_m, d)) return;
            if (d.BylEditovan()) WriteDrevinaRowDB98(d, m_m, m_barvy);
            ForEach(d.PoskozeniMN(), [&](TPoskozeni& p) {
                if (p.BylNoveVytvoren()) NewPoskozeni(d, p);
                else if (p.BylEditovan() && nastavPoskozeniObj(m_m, p)) WritePoskozeniRowDB98(p, m_m, m_barvy);
            });
        });
    }

    TOvr98& m_m;
    TVcetneBarev m_barvy;
    TOddeleni& m_odd;
};

QString NotSavedText(TOddeleni& odd)
{
    return U("Oddělení ") + QString::number(odd.ODD()) + U(" nebylo uloženo, tabulky zůstaly beze změny: ");
}

// Runs the body inside one batch over the unit's data folder: committed
// when it returns true, rolled back (with the records' identities put back)
// when it returns false or throws. The body's exceptions reach the caller
// as Exception with the compartment named.
template <class Body>
bool InBatch(TOddeleni& odd, TOvr98& m, Body body)
{
    if (m.ReadOnly()) throw Exception(NotSavedText(odd) + U("data jsou otevřena jen pro čtení."));
    UpgradeColumns(m);
    PostAll(m);
    std::vector<TIdentity> before;
    CollectIdentities(&odd, before);
    g_posts = 0;
    std::optional<dx::tables::TWriteBatch> batch;
    try {
        batch.emplace(m.DataDirectory(), QStringList{QStringLiteral("ID.DB")});
    } catch (const std::exception& e) {
        throw Exception(NotSavedText(odd) + QString::fromUtf8(e.what()));
    }
    try {
        bool done = false;
        {
            TEventsOff events(m);
            done = body();
            PostAll(m);
        }
        if (!done) {
            batch->Rollback();
            RestoreIdentities(before);
            return false;
        }
        batch->Commit();
        return true;
    } catch (const std::exception& e) {
        CancelAll(m);
        try {
            batch->Rollback();
        } catch (const std::exception&) {
        }
        RestoreIdentities(before);
        throw Exception(NotSavedText(odd) + QString::fromUtf8(e.what()));
    }
}

} // namespace

void SaveOddeleniDB98(TOddeleni& odd, TOvr98& m, TVcetneBarev barvy)
{
    InBatch(odd, m, [&] {
        TWriter(m, barvy, odd).SaveNew();
        return true;
    });
}

bool ResaveOddeleniDB98(TOddeleni& odd, TOvr98& m, TVcetneBarev barvy)
{
    if (odd.RId() == -1) {
        SaveOddeleniDB98(odd, m, barvy);
        return true;
    }
    std::vector<TLesniMnozina*> processed;
    bool notFound = false;
    const bool saved = InBatch(odd, m, [&] {
        if (!nastavOddeleniObj(m, odd)) {
            notFound = true;
            return false;
        }
        if (!SmazPresunDoSmazOddeleni(m, odd, &processed))
            throw Exception(U("řádek smazaného záznamu se nepodařilo najít."));
        if (!nastavOddeleniObj(m, odd)) throw Exception(U("řádek oddělení se nepodařilo znovu najít."));
        TWriter(m, barvy, odd).Resave();
        return true;
    });
    if (notFound) {
        Message(U(" Nepodařilo se mi nastavit oddělení ") + QString::number(odd.ODD())
                + U(" pravděpodobně není vyplněna vazba v tabulce ODDELENI.DB. Změny nebudou uloženy."));
        return false;
    }
    // The deleted records' rows are gone for good: so are the records.
    if (saved)
        for (TLesniMnozina* set : processed) set->SmazVsechnyPrvkyVMnozine();
    return saved;
}
