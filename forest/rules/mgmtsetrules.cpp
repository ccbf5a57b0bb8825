/*
 * Publishes the rows of the management-set rules as named columns, answers lookups over them, and
 * fills two of the sets from database tables. Column tables tie a public name to a text cell or to
 * an offset in the row's Cols struct, and the class descriptions pass them to PublishColumns. The
 * custom readers and writers cast the element with static_cast, so a column table may serve only
 * the class it was written for. The sets name their item class in FClass, and their lookups skip
 * elements of another class. Two further functions add a missing SEST_DTO column to TAB_HS, by SQL
 * or by rewriting the table's files, and report the outcome as a TColumnAddResult.
 */
#include "forest/rules/mgmtsetrules.h"

#include "core/model/registry.h"
#include "forest/codes/itemcolumns.h"
#include "forest/codes/numbers.h"
#include "forest/codes/text.h"
#include "forest/codes/userfeedback.h"
#include "platform/ini/inifile.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cmath>
#include <vector>

using dx::tables::TDataSet;
using dx::tables::TField;

namespace {
constexpr const char* kUnit = "CodeItems";

TPropValue ReadPocObnovy(TElement* e, const TColumnDef&)
{
    return TPropValue(qint64(static_cast<TCisHs*>(e)->POC_OBNOVY()));
}

// Goes through the setter rather than writing the text cell, so a value written through the column
// is reduced to "A" or "N" like one read from a table.
void WriteSestDto(TElement* e, const TColumnDef&, const TPropValue& v)
{
    static_cast<TCisHs*>(e)->SetJdeDoSestavDTO(PropValueString(v));
}

// Entries marked kColAlias are second names for a cell listed just above them: PovTezPod80,
// SEST_DTO and POD_MEL_DR share storage with PovolenaTezbaPod80DleObmyti, JdeDoSestavDTO and MZD.
// A custom writer has to be given on both names, as with WriteSestDto, or the alias would bypass
// it.
const TColumnDef kTCisHsColumns[] = {
    DX_COMPUTED("LHC_KOD", TColTyp::Int, ReadOwnerLhcKod),
    DX_TXT("CISLO_HS", TCisHs::kCISLO_HS),
    DX_TXT("NAZEV_HS", TCisHs::kNAZEV_HS),
    DX_INT("HOSP_ZP", TCisHs::Cols, FHOSP_ZP),
    DX_INT("OBMYTI", TCisHs::Cols, FOBMYTI),
    DX_INT("OBN_DOBA", TCisHs::Cols, FOBN_DOBA),
    DX_COMPUTED("POC_OBNOVY", TColTyp::Int, ReadPocObnovy),
    {"PovolenaTezbaPod80DleObmyti", "FPovTez", TColTyp::Text, TCisHs::kPovTez, 0, nullptr, nullptr},
    {"PovTezPod80", "FPovTez", TColTyp::Text, TCisHs::kPovTez, kColAlias, nullptr, nullptr},
    {"JdeDoSestavDTO", "FSEST_DTO", TColTyp::Text, TCisHs::kSEST_DTO, 0, nullptr, WriteSestDto},
    {"SEST_DTO", "FSEST_DTO", TColTyp::Text, TCisHs::kSEST_DTO, kColAlias, nullptr, WriteSestDto},
    DX_INT("MZD", TCisHs::Cols, FMZD),
    {"POD_MEL_DR", "FMZD", TColTyp::Int, quint16(offsetof(TCisHs::Cols, FMZD)), kColAlias, nullptr, nullptr},
    DX_INT("POC_PROR", TCisHs::Cols, FPOC_PROR),
    DX_INT("POC_PROB", TCisHs::Cols, FPOC_PROB),
    DX_INT("POC_MYTKLID", TCisHs::Cols, FPOC_MYTKLID),
    DX_TXT("ODVOZ_TEZ", TCisHs::kODVOZ_TEZ),
};

// The 36 column names of the matrix tables, built once.
const TColumnDef* IndexedTexts(const char* stem, std::vector<QByteArray>& names,
    std::vector<TColumnDef>& cols, const TColumnDef* lead, int leadCount)
{
    // The column definitions keep raw pointers into these byte arrays, so names must live as long
    // as cols and must not change once the pointers are taken. That is why callers hold both
    // vectors as statics, and why the names are completed before the loop that takes the pointers.
    // The reserve covers two strings for each of the 36 columns.
    names.reserve(72);
    for (int i = 0; i < leadCount; ++i) cols.push_back(lead[i]);
    for (int i = 0; i < 36; ++i) {
        // Names lie in pairs: the public name at 2*i and the field name at 2*i+1. For "SlHospSoub"
        // and i = 3, entry 6 is "SlHospSoub3" and entry 7 is "FSlHospSoub"; the field name carries
        // no number and is the same for all 36 columns.
        names.push_back(QByteArray(stem) + QByteArray::number(i));
        names.push_back("F" + QByteArray(stem));
    }
    for (int i = 0; i < 36; ++i)
        cols.push_back({names[2 * i].constData(), names[2 * i + 1].constData(), TColTyp::Text, quint16(i), 0,
            nullptr, nullptr});
    return cols.data();
}

// Placed ahead of the 36 text columns, which makes the row number the first column of the table.
const TColumnDef kHospSoubLead[] = {DX_INT("CisRad1", THospSoubPhs::Cols, FCisRad1)};

const TColumnTable* Table_THospSoubPhs()
{
    static std::vector<QByteArray> names;
    static std::vector<TColumnDef> cols;
    // The count must match what IndexedTexts pushes: 1 lead column and 36 texts. The two vectors
    // are declared before the table because its initializer fills them.
    static const TColumnTable t = MakeColumnTable<THospSoubPhs>(
        IndexedTexts("SlHospSoub", names, cols, kHospSoubLead, 1), 37, &THospSoubPhs::m_c);
    return &t;
}

const TColumnTable* Table_TLesTypPhs()
{
    static std::vector<QByteArray> names;
    static std::vector<TColumnDef> cols;
    static const TColumnTable t = MakeColumnTable<TLesTypPhs>(
        IndexedTexts("SlLesTyp", names, cols, nullptr, 0), 36, &TLesTypPhs::m_c);
    return &t;
}

// Nature-protection conditions: blanks removed and upper-cased, then empty,
// "V" or digits (or digits and slashes for the slash lists) are stored;
// anything else is refused with a message and the old value stays.
template <bool Slashes> void WriteProtection(TElement* e, const TColumnDef& c, const TPropValue& v)
{
    // With Slashes set, " 12\34/ " becomes "12/34": blanks go first, then backslashes turn into
    // slashes, and only then is one slash cut from either end, so a backslash at an end is cut
    // too. A lower-case "v" passes because the text is already upper-cased when it is compared.
    QString s = RemoveSpaces(PropValueString(v)).toUpper();
    QString label = QString::fromLatin1(c.name);
    // Depends on every DX_PROT column name ending in these three letters; "CHKO_Zphs" is shown to
    // the user as "CHKO_Z".
    label.chop(3);  // "phs"
    if constexpr (Slashes) {
        s.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (s.startsWith(QLatin1Char('/'))) s.remove(0, 1);
        if (s.endsWith(QLatin1Char('/'))) s.chop(1);
    }
    const bool ok
        = s.isEmpty() || s == QLatin1String("V") || (Slashes ? IsDigitsAndSlashes(s) : IsDigitsOnly(s));
    if (!ok) {
        ShowMessageAfterBeeps(Slashes ? label
                    + QStringLiteral(" může být jen číslo, čísla oddělená lomítkem nebo "
                                     "písmeno \"V\".")
                                      : label + QStringLiteral(" může být jen číslo nebo písmeno \"V\"."));
        return;
    }
    // The column's pos is the text cell index that DX_PROT stored, which lets one writer serve all
    // the protection columns.
    static_cast<TDrKtgPhs*>(e)->m_texts.Set(c.pos, s);
}

// A stored 0 means "not given" and reads as 50 through the column. The field itself keeps the 0,
// so code that reads m_c.FMinProcento directly has to apply the default itself.
TPropValue ReadMinProcento(TElement* e, const TColumnDef&)
{
    const qint32 v = static_cast<TDrKtgPhs*>(e)->m_c.FMinProcento;
    return TPropValue(qint64(v == 0 ? 50 : v));
}

// The last argument picks the writer: true accepts numbers separated by slashes, false a single
// run of digits. Both accept an empty text and "V".
#define DX_PROT(Name, Cell, Slashes)                                                                         \
    {                                                                                                        \
        Name, "F" Name, TColTyp::Text, quint16(Cell), 0, nullptr, WriteProtection<Slashes>                   \
    }

const TColumnDef kTDrKtgPhsColumns[] = {
    DX_INT("CisRadku", TDrKtgPhs::Cols, FCisRadku),
    DX_TXT("Ktg_ZvlSt", TDrKtgPhs::kKtg_ZvlSt),
    DX_TXT("KtgPhs", TDrKtgPhs::kKtgPhs),
    DX_TXT("ZvlStPHS", TDrKtgPhs::kZvlStPHS),
    DX_PROT("EVLphs", TDrKtgPhs::kEVL, true),
    DX_PROT("POphs", TDrKtgPhs::kPO, false),
    DX_PROT("CHKOphs", TDrKtgPhs::kCHKO, false),
    DX_PROT("CHKO_Zphs", TDrKtgPhs::kCHKO_Z, false),
    DX_PROT("NPphs", TDrKtgPhs::kNP, false),
    DX_PROT("NP_Zphs", TDrKtgPhs::kNP_Z, false),
    DX_PROT("NPPphs", TDrKtgPhs::kNPP, true),
    DX_PROT("NPRphs", TDrKtgPhs::kNPR, true),
    DX_PROT("PPphs", TDrKtgPhs::kPP, false),
    DX_PROT("PRphs", TDrKtgPhs::kPR, false),
    DX_PROT("SCHUphs", TDrKtgPhs::kSCHU, false),
    DX_TXT("ZkrDrev", TDrKtgPhs::kZkrDrev),
    DX_TXT("DrevPodpur", TDrKtgPhs::kDrevPodpur),
    DX_TXT("SpecPodminka", TDrKtgPhs::kSpecPodminka),
    DX_INT("Priorita", TDrKtgPhs::Cols, FPriorita),
    {"MinProcento", "FMinProcento", TColTyp::Int, quint16(offsetof(TDrKtgPhs::Cols, FMinProcento)), 0,
        ReadMinProcento, nullptr},
};

const TColumnDef kTSpecPodHSPhsColumns[] = {
    DX_TXT("UrciHS", TSpecPodHSPhs::kUrciHS),
    DX_TXT("PodminHS", TSpecPodHSPhs::kPodminHS),
    // A working value of the rule check, never stored.
    {"ZastoupHS", "FZastoupHS", TColTyp::Int, quint16(offsetof(TSpecPodHSPhs::Cols, FZastoupHS)), kColAlias,
        nullptr, nullptr},
    DX_TXT("MinZastoupHS", TSpecPodHSPhs::kMinZastoupHS),
};

// N counts from 1 while the array counts from 0: ProcTV3 lies two qint32, or 8 bytes, past the
// start of FProcTV.
#define DX_PROC(N)                                                                                           \
    {                                                                                                        \
        "ProcTV" #N, "FProcTV" #N, TColTyp::Int,                                                             \
            quint16(offsetof(TProbirkaPhs::Cols, FProcTV) + (N - 1) * sizeof(qint32)), 0, nullptr, nullptr   \
    }
const TColumnDef kTProbirkaPhsColumns[] = {
    DX_TXT("Drevina", TProbirkaPhs::kDrevina),
    DX_TXT("Podminka", TProbirkaPhs::kPodminka),
    DX_PROC(1),
    DX_PROC(2),
    DX_PROC(3),
    DX_PROC(4),
    DX_PROC(5),
    DX_PROC(6),
    DX_PROC(7),
    DX_PROC(8),
    DX_PROC(9),
    DX_PROC(10),
    DX_PROC(11),
    DX_PROC(12),
    DX_PROC(13),
    DX_PROC(14),
    DX_PROC(15),
    DX_PROC(16),
    DX_PROC(17),
    DX_PROC(18),
    DX_PROC(19),
};

// The public name is the bare word and the field is the same word with F in front, so a column
// here and its member in Cols must be renamed together.
#define DX_OINT(N) DX_INT(#N, TObsahPhsIni::Cols, F##N)
#define DX_OBOOL(N) DX_BOOL(#N, TObsahPhsIni::Cols, F##N)
const TColumnDef kTObsahPhsIniColumns[] = {
    DX_OINT(Strana1),
    DX_OINT(Strana_Pozadovana_k_tisku),
    DX_OINT(PenWidth3),
    DX_OBOOL(TisknoutMajitele),
    DX_OBOOL(TisknoutNasobnost),
    DX_OBOOL(mistoDilcePorost),
    DX_OBOOL(dilecIPorost),
    DX_OBOOL(tiskniEvidenciQVT),
    DX_OBOOL(tiskniEvidenciObce),
    DX_OINT(levaPrava),
    DX_OBOOL(tisknoutDruh_maj),
    DX_OBOOL(tisknoutOdb_hosp),
    DX_OBOOL(tisknoutPlDrZal),
    DX_OBOOL(Zhustene),
    DX_OBOOL(mistoRelSchw),
    DX_OBOOL(vymeru),
    DX_OBOOL(nasobneZasahy),
    DX_OBOOL(t0vimisich),
    DX_OBOOL(AniDilecAniPorost),
};

// DX_RULE_ITEM below calls Table_ followed by the class name, so a class needs its table before it
// is used there. THospSoubPhs and TLesTypPhs are not listed because their Table_ functions are
// written by hand above.
DX_ITEM_TABLE(TCisHs)
DX_ITEM_TABLE(TDrKtgPhs)
DX_ITEM_TABLE(TSpecPodHSPhs)
DX_ITEM_TABLE(TProbirkaPhs)
DX_ITEM_TABLE(TObsahPhsIni)

}  // namespace

#define DX_RULE_ITEM(Cls)                                                                                    \
    KAVRA_IMPLEMENT(Cls, kUnit)                                                                              \
    void Cls::DescribeClass(TClassBuilder<Cls>& b) { PublishColumns(b, #Cls, Table_##Cls()); }

// ---------------------------------------------------------------- TCisHs

DX_RULE_ITEM(TCisHs)

TCisHs::TCisHs()
{
    // A new row starts with both flags at "A", so a row nobody has edited counts as going into the
    // reports.
    m_texts.Set(kPovTez, QStringLiteral("A"));
    m_texts.Set(kSEST_DTO, QStringLiteral("A"));
}

// Only a text whose first non-blank character is N or n gives "N". Everything else, the empty text
// included, gives "A", so the cell holds one of two values and HScoNejdouDoSestavDTO can compare
// with "N" exactly.
void TCisHs::SetJdeDoSestavDTO(const QString& v)
{
    const QString s = RemoveSpaces(v).toUpper();
    m_texts.Set(kSEST_DTO, s.startsWith(QLatin1Char('N')) ? QStringLiteral("N") : QStringLiteral("A"));
}

// Takes the rotation less half the regeneration period, cuts it down to a whole ten and adds 1,
// which gives the first year of a decade. With 120 and 30: 120 - 15 = 105, cut to 100, result 101.
// The sum is done in 64 bits so extreme inputs cannot overflow, and the result is then held
// between 0 and INT32_MAX.
qint32 TCisHs::POC_OBNOVY() const
{
    const qint64 v = ((qint64(m_c.FOBMYTI) - m_c.FOBN_DOBA / 2) / 10) * 10 + 1;
    return v < 0 ? 0 : qint32(std::min<qint64>(v, INT32_MAX));
}

// The first rule that applies wins, so the order of the tests matters: a regeneration felling
// percent comes before the three age limits. A limit of 0 or less is switched off. With no felling
// percent and limits POC_PROR 10, POC_PROB 40 and POC_MYTKLID 100, age 20 gives "p1", 50 gives
// "v10" and 105 gives "o"; age 5 reaches no limit and also gives "o". Testing POC_PROR first would
// hide the later stages.
QString TCisHs::zasahDlePHS(int vek) const
{
    const int p = RegenerationFellingPercent(vek, m_c.FOBMYTI, m_c.FOBN_DOBA);
    if (p > 0) return QStringLiteral("t") + QString::number(p);
    if (m_c.FPOC_MYTKLID > 0 && vek >= m_c.FPOC_MYTKLID) return QStringLiteral("o");
    if (m_c.FPOC_PROB > 0 && vek >= m_c.FPOC_PROB) return QStringLiteral("v10");
    if (m_c.FPOC_PROR > 0 && vek >= m_c.FPOC_PROR) return QStringLiteral("p1");
    return QStringLiteral("o");
}

KAVRA_IMPLEMENT(TCisHsMN, kUnit)
TCisHsMN::TCisHsMN()
{
    FClass = &TCisHs::StaticClass();
    FPredponaName = QStringLiteral("CiHS");
}
void TCisHsMN::DescribeClass(TClassBuilder<TCisHsMN>& b)
{
    b.readOnly("HScoNejdouDoSestavDTO", &TCisHsMN::HScoNejdouDoSestavDTO).never();
}

// Joins the numbers with bare commas in set order, a form IsInCommaList can split again. An empty
// result means no row is marked "N".
QString TCisHsMN::HScoNejdouDoSestavDTO()
{
    QStringList out;
    for (int i = 0; i < Count(); ++i)
        if (auto* h = dynamic_cast<TCisHs*>(Get(i)); h && h->JdeDoSestavDTO() == QLatin1String("N"))
            out << h->CISLO_HS();
    return out.join(QLatin1Char(','));
}

// Steps through ages 1, 11, 21 and so on up to vek - 10, and each step fells its percent of what
// is still standing, not of the original whole. Age 35 takes in 1, 11 and 21; two steps of 20
// percent leave 100 * 0.8 * 0.8 = 64. Below age 11 the loop does not run and the result is 100.
// The 64-bit counter keeps vek - 10 and the step from overflowing.
double ComputeRemainingPercent(int vek, int obmyti, int obnDoba)
{
    double product = 1.0;
    for (qint64 age = 1; age <= qint64(vek) - 10; age += 10)
        product *= 1.0 - RegenerationFellingPercent(int(age), obmyti, obnDoba) / 100.0;
    return 100.0 * product;
}

// ---------------------------------------------------------------- matrix rows

KAVRA_IMPLEMENT(THospSoubPhs, kUnit)
void THospSoubPhs::DescribeClass(TClassBuilder<THospSoubPhs>& b)
{
    PublishColumns(b, "THospSoubPhs", Table_THospSoubPhs());
}

// The search begins at the given column itself, so a filled column returns its own text.
// Blank-only cells count as empty, but the text found is returned untrimmed. A column outside
// 0..35, or nothing filled to the left, gives a null string.
QString THospSoubPhs::nejblizsiLevyHS(int sloup) const
{
    if (sloup < 0 || sloup > 35) return QString();
    for (int i = sloup; i >= 0; --i)
        if (!Sloupec(i).trimmed().isEmpty()) return Sloupec(i);
    return QString();
}

KAVRA_IMPLEMENT(TLesTypPhs, kUnit)
void TLesTypPhs::DescribeClass(TClassBuilder<TLesTypPhs>& b)
{
    PublishColumns(b, "TLesTypPhs", Table_TLesTypPhs());
}

DX_RULE_ITEM(TDrKtgPhs)

bool TDrKtgPhs::obsahujeDrevinu(const QString& drev, bool jeDrevPodpur) const
{
    return IsInCommaList(m_texts.Get(jeDrevPodpur ? kDrevPodpur : kZkrDrev), drev);
}

bool TDrKtgPhs::obsahujeKategorii(const QString& ktgZvlSt) const
{
    return IsInCommaList(m_texts.Get(kKtg_ZvlSt), ktgZvlSt);
}

DX_RULE_ITEM(TSpecPodHSPhs)
DX_RULE_ITEM(TProbirkaPhs)

bool TProbirkaPhs::obsahujeDrevinu(const QString& stDrev) const
{
    return IsInCommaList(m_texts.Get(kDrevina), stDrev);
}

// Indexes run from 1 to 19 and are clamped rather than refused. The two age functions rely on this
// when they ask for k + 1 or k - 1 past an end: the first or last value is repeated.
int TProbirkaPhs::GetProcTV(int index) const { return m_c.FProcTV[std::clamp(index, 1, 19) - 1]; }

// Interpolates between the values of neighbouring five-year classes, where class k holds exactly
// at age 5k + 5. For age 32, v = 27, k = 5 and m = 2; with ProcTV5 = 10 and ProcTV6 = 20 the
// result is (10 * 3 + 20 * 2) / 5 = 14. Age 30 gives ProcTV5 unchanged. Below age 10 both terms
// read ProcTV1, and from age 100 both read ProcTV19, so the result stays flat there.
int TProbirkaPhs::ProcTVPodleVeku(int vVEK) const
{
    const qint64 v = qint64(vVEK) - 5;
    const int k = int(std::clamp<qint64>(v / 5, -1000, 1000));
    const int m = int(v % 5);
    return RoundHalfEven((double(GetProcTV(k)) * (5 - m) + double(m) * GetProcTV(k + 1)) / 5.0);
}

// Uses the same k and m but carries on the slope from class k - 1 to k instead of looking ahead to
// k + 1. For age 32 with ProcTV4 = 5 and ProcTV5 = 10 it gives (10 * 7 - 2 * 5) / 5 = 12. Being an
// extrapolation, the result can lie outside the two values it is made from.
int TProbirkaPhs::ProcTVPodleVekuPostaru(int vVEK) const
{
    const qint64 v = qint64(vVEK) - 5;
    const int k = int(std::clamp<qint64>(v / 5, -1000, 1000));
    const int m = int(v % 5);
    return RoundHalfEven((double(GetProcTV(k)) * (m + 5) - double(m) * GetProcTV(k - 1)) / 5.0);
}

// ---------------------------------------------------------------- the sets

#define DX_RULE_SET(SetCls, ItemCls, Prefix)                                                                 \
    KAVRA_IMPLEMENT(SetCls, kUnit)                                                                           \
    SetCls::SetCls()                                                                                         \
    {                                                                                                        \
        FClass = &ItemCls::StaticClass();                                                                    \
        FPredponaName = QStringLiteral(Prefix);                                                              \
    }

DX_RULE_SET(THospSoubPhsMN, THospSoubPhs, "HospSoubPhs")
DX_RULE_SET(TLesTypPhsMN, TLesTypPhs, "LesTypPhs")
DX_RULE_SET(TDrKtgPhsMN, TDrKtgPhs, "DrKtgPhs")
DX_RULE_SET(TSpecPodHSPhsMN, TSpecPodHSPhs, "SpecPodHSPhs")
DX_RULE_SET(TProbirkaPhsMN, TProbirkaPhs, "ProbirkaPhs")

void THospSoubPhsMN::DescribeClass(TClassBuilder<THospSoubPhsMN>&) { }
void TLesTypPhsMN::DescribeClass(TClassBuilder<TLesTypPhsMN>&) { }
void TSpecPodHSPhsMN::DescribeClass(TClassBuilder<TSpecPodHSPhsMN>&) { }
void TProbirkaPhsMN::DescribeClass(TClassBuilder<TProbirkaPhsMN>&) { }
void TDrKtgPhsMN::DescribeClass(TClassBuilder<TDrKtgPhsMN>& b)
{
    // This property reads and writes the integer field directly, while the one below goes through
    // the class's accessor methods.
    b.prop(
        "iKTGaZvlStDohromady", [](TDrKtgPhsMN* s) { return s->FiKTGaZvlStDohromady; },
        [](TDrKtgPhsMN* s, qint32 v) { s->FiKTGaZvlStDohromady = v; });
    b.prop("KTGaZvlStDohromady", &TDrKtgPhsMN::KTGaZvlStDohromady, &TDrKtgPhsMN::SetKTGaZvlStDohromady)
        .never();
}

// Searches from the end, so when a row number occurs more than once the last such row is returned.
// The result is an index into the set, or -1 when no row has the number.
int THospSoubPhsMN::radekDleCisRadku(int cisRadku)
{
    for (int i = Count() - 1; i >= 0; --i)
        if (auto* r = dynamic_cast<THospSoubPhs*>(Get(i)); r && r->m_c.FCisRad1 == cisRadku) return i;
    return -1;
}

int TLesTypPhsMN::CisloSloupeckuDleLT(const QString& lt)
{
    // Keeps going after a hit, so the last match in row and column order wins. Cells are
    // upper-cased for the comparison but their blanks are kept, whereas the code looked for has
    // had its blanks removed.
    auto search = [this](const QString& code) {
        int found = -1;
        for (int i = 0; i < Count(); ++i)
            if (auto* r = dynamic_cast<TLesTypPhs*>(Get(i)))
                for (int c = 0; c < 36; ++c)
                    if (r->Sloupec(c).toUpper() == code) found = c;
        return found;
    };
    QString code = RemoveSpaces(lt).toUpper();
    int col = search(code);
    // Falls back from the exact code to coarser ones: "3K1A" is tried whole, then as "3KA" without
    // its third character, then as "3K". The length test guards at(3), which needs at least four
    // characters. The result is -1 if all attempts fail.
    if (col < 0 && code.size() > 3) col = search(code.left(2) + code.at(3));
    if (col < 0) col = search(code.left(2));
    return col;
}

bool TSpecPodHSPhsMN::jeVUrciHS(const QString& hlHS)
{
    // The comparison is exact: case and blanks count, and UrciHS is taken as one whole text, not
    // as a comma list.
    for (int i = 0; i < Count(); ++i)
        if (auto* r = dynamic_cast<TSpecPodHSPhs*>(Get(i));
            r && r->m_texts.Get(TSpecPodHSPhs::kUrciHS) == hlHS)
            return true;
    return false;
}

// ---------------------------------------------------------------- TObsahPhsIni

KAVRA_IMPLEMENT(TObsahPhsIni, kUnit)
TObsahPhsIni::TObsahPhsIni() = default;
void TObsahPhsIni::DescribeClass(TClassBuilder<TObsahPhsIni>& b)
{
    PublishColumns(b, "TObsahPhsIni", Table_TObsahPhsIni());
}

void TObsahPhsIni::NactiZIni(const QString& iniPath)
{
    const dx::ini::TIniFile ini(iniPath);
    const QString sec = QStringLiteral("Hosp_Kniha");
    auto num = [&](const char* key) {
        return DigitsToIntSafe(ini.ReadString(sec, QString::fromLatin1(key), "0"));
    };
    auto yes = [&](const char* key, const char* def) {
        return StartsWithAOrT(ini.ReadString(sec, QString::fromLatin1(key), QString::fromLatin1(def)));
    };
    // A missing key is read as "0" here; the yes/no settings below name their own default, which
    // applies when the key is missing.
    m_c.FStrana1 = num("Cislovat_od_strany");
    m_c.FStrana_Pozadovana_k_tisku = num("Tisknout_jen_stranu");
    m_c.FPenWidth3 = num("TloustkaSilneCary");
    m_c.FTisknoutMajitele = yes("Tisk_Majitele", "ANO");
    m_c.FTisknoutNasobnost = yes("Tisk_Nasobnost", "ANO");
    m_c.FmistoDilcePorost = yes("Misto_Dilce_Porost", "NE");
    m_c.FdilecIPorost = yes("I_Dilec_I_Porost", "ANO");
    // These two have no key in the file and are reset on every load, so a value set earlier does
    // not survive a reload.
    m_c.FtiskniEvidenciQVT = false;
    m_c.FtiskniEvidenciObce = false;
    // The position in this list is the value stored in FlevaPrava, so the order must not change.
    static const char* const kLayout[] = {
        "Jednostr_jako_leve", "Jen_leve_stranky", "Jen_prave_stranky", "Oboustranne", "Jednostr_jako_prave"};
    int layout = -1;
    // The first key defaults to yes and the others to no, so a file with none of them gives 0.
    // Every yes after the first shows the message and replaces the earlier choice, so the last one
    // wins. A file that holds only Oboustranne=ANO still finds the first key at its default, shows
    // the message and ends with 3.
    for (int i = 0; i < 5; ++i) {
        if (!yes(kLayout[i], i == 0 ? "ANO" : "NE")) continue;
        if (layout >= 0)
            ShowMessageAfterBeeps(QStringLiteral(
                "Z parametrů "
                "\"Jednostr_jako_leve\",\"Jen_leve_stranky\",\"Jen_prave_stranky\",\"Oboustranne\","
                "\"Jednostr_jako_prave\"  může mít ANO jen jeden."));
        layout = i;
    }
    // Reached with -1 only when the first key is explicitly not yes and no other key is; the
    // choice is then 4, the same as Jednostr_jako_prave.
    m_c.FlevaPrava = layout < 0 ? 4 : layout;
    m_c.FtisknoutDruh_maj = yes("Tisk_Druh_maj", "ANO");
    m_c.FtisknoutOdb_hosp = yes("Tisk_OLH", "ANO");
    m_c.FtisknoutPlDrZal = yes("Tisk_Plocha_dreviny_k_zalesneni", "ANO");
    m_c.FZhustene = yes("Zhusteny_Tisk", "ANO");
    m_c.FmistoRelSchw = yes("Rel_Bon_Dle_Schwappacha", "ANO");
    m_c.Fvymeru = yes("Tisk_Vymera", "NE");
    m_c.FnasobneZasahy = yes("Tisk_Nasobnost_Zasahu", "ANO");
    // Read from the multiple-interventions key a second time, with a
    // default that reads as yes: it always equals nasobneZasahy.
    m_c.Ft0vimisich = yes("Tisk_Nasobnost_Zasahu", "AN0");
    m_c.FAniDilecAniPorost = yes("Tisk_VEvidenciQVT_DilecPorost", "ANO");
    jazyk = ParseLanguageName(ini.ReadString(sec, QStringLiteral("Jazyk"), QStringLiteral("CESKY")));
}

// ---------------------------------------------------------------- small rules

bool IsInCommaList(const QString& list, const QString& item)
{
    // Blanks are removed from the list but not from the item, and case matters. Whole entries are
    // compared, so "1" is not found in "12, 14". A list that is empty or only blanks contains
    // nothing, not even an empty item.
    const QString l = RemoveSpaces(list);
    if (l.isEmpty()) return false;
    const QStringList parts = l.split(QLatin1Char(','));
    return parts.contains(item);
}

// A code that reads as 453 splits into 45 here and 3 in HSCodeLastDigit.
int HSCodeDiv10(const QString& code) { return DigitsToIntSafe(code) / 10; }
int HSCodeLastDigit(const QString& code) { return DigitsToIntSafe(code) % 10; }
// Drops the last digit and anything above the hundreds, then raises an even result to the next odd
// number: 1453 gives 45, and 441 gives 44 and so 45. A code that reads as 0 gives 1.
int HSCodeToBaseCilHS(const QString& code)
{
    int n = (DigitsToIntSafe(code) % 1000) / 10;
    if (n % 2 == 0) ++n;
    return n;
}

// ---------------------------------------------------------------- TAB_HS

void FillCisHsFromTable(TDataSet& table, TCisHsMN* set)
{
    // Fills only an empty set, so a second call neither duplicates rows nor overwrites edits.
    if (!set || set->Count() > 0) return;
    if (!table.Active()) table.Open();
    // The columns are looked up once before the loop. A column the table does not have stays null,
    // and the row then keeps the default text or gets 0.
    TField* cislo = table.FindField(QStringLiteral("Cislo_HS"));
    TField* nazev = table.FindField(QStringLiteral("NAZEV_HS"));
    TField* obmyti = table.FindField(QStringLiteral("OBMYTI"));
    TField* obnDoba = table.FindField(QStringLiteral("OBN_DOBA"));
    TField* mzd = table.FindField(QStringLiteral("POD_MEL_DR"));
    TField* odvoz = table.FindField(QStringLiteral("ODVOZ_TEZ"));
    TField* sest = table.FindField(QStringLiteral("SEST_DTO"));
    auto num = [](TField* f) { return f && !f->IsNull() ? DigitsToIntSafe(f->AsString()) : 0; };
    for (table.First(); !table.Eof(); table.Next()) {
        auto* hs = new TCisHs();
        const QString key = cislo ? cislo->AsString() : QString();
        hs->m_texts.Set(TCisHs::kCISLO_HS, key);
        if (nazev) hs->m_texts.Set(TCisHs::kNAZEV_HS, nazev->AsString());
        hs->m_c.FOBMYTI = num(obmyti);
        hs->m_c.FOBN_DOBA = num(obnDoba);
        hs->m_c.FMZD = num(mzd);
        if (odvoz) hs->m_texts.Set(TCisHs::kODVOZ_TEZ, odvoz->AsString());
        // A table without SEST_DTO passes an empty text, which the setter turns into "A", so all
        // its rows go into the reports.
        hs->SetJdeDoSestavDTO(sest ? sest->AsString() : QString());
        // The element is complete, name included, before it is handed to the set.
        hs->SetName(key);
        set->AddElement(hs);
    }
}

void FillProbirkaFromTable(TDataSet& table, TProbirkaPhsMN* set)
{
    // There is no test for an empty set here, unlike in FillCisHsFromTable: the rows are added
    // after those already present, so the caller decides whether to clear the set first.
    if (!set) return;
    if (!table.Active()) table.Open();
    // Tables come with one of two naming schemes, and the presence of ProcTV1 decides for all 19
    // columns. The other scheme names the age span: i = 0 gives Proc06_10 and i = 18 gives
    // Proc96_100. The number is padded to two digits only in the first half of the name.
    const bool newNames = table.FindField(QStringLiteral("ProcTV1")) != nullptr;
    TField* fields[19] = {};
    for (int i = 0; i < 19; ++i) {
        const int from = 6 + 5 * i;
        const QString name = newNames
            ? QStringLiteral("ProcTV%1").arg(i + 1)
            : QStringLiteral("Proc%1_%2").arg(from, 2, 10, QLatin1Char('0')).arg(from + 4);
        fields[i] = table.FindField(name);
    }
    TField* drevina = table.FindField(QStringLiteral("DREVINA"));
    TField* podminka = table.FindField(QStringLiteral("Podminka"));
    for (table.First(); !table.Eof(); table.Next()) {
        auto* p = new TProbirkaPhs();
        const QString d = drevina ? drevina->AsString() : QString();
        p->m_texts.Set(TProbirkaPhs::kDrevina, d);
        if (podminka) p->m_texts.Set(TProbirkaPhs::kPodminka, podminka->AsString());
        // A missing column and a null cell both become 0, so the percent array is always fully
        // set.
        for (int i = 0; i < 19; ++i)
            p->m_c.FProcTV[i]
                = fields[i] && !fields[i]->IsNull() ? DigitsToIntSafe(fields[i]->AsString()) : 0;
        p->SetName(d);
        set->AddElement(p);
    }
}

namespace {

QString SestDtoQuestion(const QString& where)
{
    return QStringLiteral("Tabulce hospodářských souborů ") + where
        + QStringLiteral(" chybí sloupec SEST_DTO. Mám jej do tabulky doplnit?");
}

}  // namespace

TColumnAddResult AddSestDtoColumnSqlite(dx::tables::TSqlConnection& db)
{
    try {
        dx::tables::TQuery q(&db);
        // The condition is false for every row, so the query brings back the column list without
        // reading the table's contents.
        q.SetSQL(QStringLiteral("select * from TAB_HS where 0"));
        q.Open();
        const bool present = q.FindField(QStringLiteral("SEST_DTO")) != nullptr;
        // Closed before the table is altered, so that no open query is still using TAB_HS when its
        // structure changes.
        q.Close();
        if (present) return TColumnAddResult::Present;
        if (!ShowAnoNeDialog(SestDtoQuestion(QStringLiteral("\"TAB_HS\"")))) return TColumnAddResult::Refused;
        db.StartTransaction();
        try {
            db.ExecSQL(QStringLiteral("ALTER TABLE TAB_HS ADD SEST_DTO CHAR(2)"));
            db.Commit();
        } catch (...) {
            // The rethrow hands the error to the outer handler, which reports Failed; here only
            // the open transaction has to be undone.
            db.Rollback();
            throw;
        }
        return TColumnAddResult::Added;
    } catch (const std::exception&) {
        return TColumnAddResult::Failed;
    }
}

TColumnAddResult AddSestDtoColumnParadox(const QString& folder)
{
    using dx::tables::TTable;
    try {
        TTable src;
        src.SetDatabaseName(folder);
        src.SetTableName(QStringLiteral("TAB_HS.DB"));
        src.SetReadOnly(true);
        src.Open();
        if (src.FindField(QStringLiteral("SEST_DTO"))) return TColumnAddResult::Present;
        const QString path = src.FilePath();
        if (!ShowAnoNeDialog(SestDtoQuestion(QLatin1Char('"') + path + QLatin1Char('"'))))
            return TColumnAddResult::Refused;

        // The new table is written and checked beside the original first;
        // only a complete copy takes the original's place.
        std::vector<dx::tables::TFieldDef> defs = src.FieldDefs();
        // Appended last, so the old fields keep their positions and the rows can be copied back by
        // index.
        defs.push_back({QStringLiteral("SEST_DTO"), dx::tables::TFieldType::ftString, 2, false});
        std::vector<dx::tables::TIndexDef> indexes;
        // Only the primary index is passed on to CreateTable.
        for (const auto& ix : src.IndexDefs())
            if (ix.Options & dx::tables::ixPrimary) indexes.push_back(ix);
        // All rows are held in memory because the table is later written anew under its own name,
        // when the old contents can no longer be read from it.
        std::vector<std::vector<QVariant>> rows;
        for (src.First(); !src.Eof(); src.Next()) {
            std::vector<QVariant> row;
            for (int i = 0; i < src.FieldCount(); ++i) row.push_back(src.Fields(i).Value());
            rows.push_back(std::move(row));
        }
        // Taken while the table is open; the copying and the check need it after the close. The
        // close in turn has to come before the table's files are copied.
        const int fieldCount = src.FieldCount();
        src.Close();

        // The table's files are copied aside first; the table is then
        // written anew with the column added and checked, and any failure
        // puts the copies back, so no row is ever lost.
        const QFileInfo info(path);
        QStringList saved;
        // The pattern takes in every file that shares the table's base name, not just the .DB
        // file, so that the files belonging together are saved and put back together.
        for (const QString& f :
            info.dir().entryList({info.completeBaseName() + QStringLiteral(".*")}, QDir::Files)) {
            // Backups left from an earlier run match the pattern too; without this test they would
            // be backed up in turn as .bak.bak.
            if (f.endsWith(QLatin1String(".bak"))) continue;
            const QString full = info.dir().filePath(f);
            // QFile::copy does not overwrite, so a leftover backup would make the copy fail.
            QFile::remove(full + QStringLiteral(".bak"));
            if (!QFile::copy(full, full + QStringLiteral(".bak"))) {
                // The originals have not been touched yet at this point, so removing the copies
                // made so far is all the undoing needed.
                for (const QString& s : saved) QFile::remove(s + QStringLiteral(".bak"));
                return TColumnAddResult::Failed;
            }
            saved << full;
        }
        auto restore = [&saved]() {
            for (const QString& s : saved) {
                // The file must go first because QFile::rename refuses an existing target.
                QFile::remove(s);
                QFile::rename(s + QStringLiteral(".bak"), s);
            }
        };
        try {
            {
                // Lives in its own block so that it is destroyed before the table is opened again
                // for the check. When something throws, it is likewise gone before the handler
                // calls restore.
                TTable dst;
                dst.SetDatabaseName(folder);
                dst.SetTableName(info.fileName());
                dst.SetFieldDefs(defs);
                dst.CreateTable(indexes);
                dst.Open();
                for (const auto& row : rows) {
                    dst.Append();
                    // Runs over the old fields only; the new SEST_DTO field is left unset, and
                    // FillCisHsFromTable later reads it as "A" when its text is empty.
                    for (int i = 0; i < fieldCount; ++i) dst.Fields(i).SetValue(row[size_t(i)]);
                    dst.Post();
                }
                dst.Close();
            }
            TTable check;
            check.SetDatabaseName(folder);
            check.SetTableName(info.fileName());
            check.SetReadOnly(true);
            check.Open();
            // Compares the number of rows and fields, not the values in them.
            const bool complete
                = check.RecordCount() == int(rows.size()) && check.FieldCount() == fieldCount + 1;
            // Closed before restore may run, since restore removes and renames the files this
            // object has open.
            check.Close();
            if (!complete) {
                restore();
                return TColumnAddResult::Failed;
            }
        } catch (const std::exception&) {
            restore();
            return TColumnAddResult::Failed;
        }
        // The backups are dropped only after the check has passed; until then they are the sole
        // copy of the old table on disk.
        for (const QString& s : saved) QFile::remove(s + QStringLiteral(".bak"));
        return TColumnAddResult::Added;
    } catch (const std::exception&) {
        return TColumnAddResult::Failed;
    }
}
