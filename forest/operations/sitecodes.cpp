/*
 * Fills site and terrain codes on the records of one compartment and registers each fill as an
 * operation. Most fills derive the code from the record's own LT text; the fills that look further
 * take the stand's prevailing value and then the compartment's. Terrain goes in two steps through
 * TER_TYP: LT gives the type and the type gives the group, so the type fill must run first if the
 * group is to follow the current LT. Some fills leave values marked blue alone unless told to
 * change them.
 */
#include "forest/operations/sitecodes.h"

#include "forest/codes/text.h"
#include "forest/measures/standops.h"
#include "forest/operations/optable.h"
#include "forest/operations/plainop.h"
#include "forest/operations/walk.h"
#include "forest/records/colourmarks.h"
#include "forest/records/records.h"
#include "forest/records/sitetypes.h"

namespace {

// A range of terrain-type numbers and the group it gives: nullptr keeps the
// group, "" clears it.
struct TTerrainBand {
    // Both ends belong to the band, so {14, 14, "B"} matches 14 alone.
    qint32 from;
    qint32 to;
    const char* group;
};

// The terrain groups of the general table; any other number clears.
const TTerrainBand kTerrainGroups[] = {
    {11, 13, "A"},
    {14, 14, "B"},
    {15, 15, "C"},
    {21, 25, "D"},
    {31, 35, "E"},
};

// The terrain groups of the other table; any other number keeps the group.
const TTerrainBand kTerrainGroupsVRM[] = {
    {11, 11, "U"},
    {12, 12, "S"},
    {13, 13, "F"},
    {15, 16, "L"},
    {21, 21, "U"},
    {22, 22, "S"},
    {23, 23, "F"},
    {25, 26, "L"},
    {29, 29, "E"},
    {31, 31, "F"},
    {32, 32, "S"},
    {33, 33, "F"},
    {35, 36, "L"},
    {39, 39, "E"},
    {41, 43, "K"},
    {45, 46, "L"},
    {49, 49, "E"},
    {59, 59, "E"},
    {69, 69, "E"},
};

QString StoredLT(TLesniPlosnyPrvek& r) { return r.GetPropertyStringByName(QStringLiteral("LT")); }

// Missing in the series and forest-type rules: empty or "NE" once blanks
// are removed.
bool Missing(const QString& value)
{
    // Case and blanks do not matter: " ne " is as missing as an empty text.
    const QString v = RemoveSpaces(value);
    return v.isEmpty() || v.toUpper() == QLatin1String("NE");
}

// The number of a leading digit; 0 for anything else.
qint32 LeadingDigit(const QString& text)
{
    return text.isEmpty() || !text.at(0).isDigit() ? 0 : qint32(text.at(0).digitValue());
}

TOddeleni* CompartmentOf(TPorost& p)
{
    TDilec* d = p.OwnerDilec();
    return d ? d->OwnerOddeleni() : nullptr;
}

// Narrower than Missing: "NE" or a single blank counts as a value here.
bool Empty(const QString& value) { return value.isEmpty(); }

// The stand's prevailing value, else (when that is missing) the
// compartment's; read afresh.
QString PrevailingSLT(TPorost& p, bool (*missing)(const QString&))
{
    // The missing test decides whether a stand's "NE" stops the search or lets the compartment
    // answer. The compartment's value is returned untested, so the result can itself be missing
    // and callers check it before writing.
    const QString v = dx::site::Prevladajici_SLT(&p);
    if (!missing(v)) return v;
    TOddeleni* o = CompartmentOf(p);
    return o ? dx::site::Prevladajici_SLT(o) : v;
}
QString PrevailingLT(TPorost& p)
{
    const QString v = dx::site::Prevladajici_LT(&p);
    if (!Missing(v)) return v;
    TOddeleni* o = CompartmentOf(p);
    return o ? dx::site::Prevladajici_LT(o) : v;
}
qint32 PrevailingLVS(TPorost& p)
{
    const qint32 v = dx::site::Prevladajici_LVS(&p);
    if (v != 0) return v;
    TOddeleni* o = CompartmentOf(p);
    return o ? dx::site::Prevladajici_LVS(o) : 0;
}

// Of every stand: its stand groups (when withGroups), then its non-forest
// land, then its other land; other areas are left out.
template <class F> void ForEachGroupOrLand(TOddeleni& o, bool withGroups, F&& f)
{
    ForEachStand(o, [&](TPorost& p) {
        ForEachAreaRecord(p, true, [&](TLesniPlosnyPrvek& r) {
            // The stand is handed over with the record so that a callback can fall back on its
            // prevailing values.
            if (dynamic_cast<TOstatni*>(&r) || (!withGroups && dynamic_cast<TPorostniSkupina*>(&r))) return;
            f(p, r);
        });
    });
}

// A value marked blue stays unless menitModre. Non-forest and other land
// keep the marks of their site codes under the names their grids show
// (LT_BZL, SLT_JP, ...); the plain name counts as well.
bool Kept(TLesniPlosnyPrvek& r, const char* property, bool menitModre)
{
    if (menitModre) return false;
    if (IsBlueMark(&r, property)) return true;
    const char* suffix = dynamic_cast<TBezlesi*>(&r) ? "_BZL"
        : dynamic_cast<TJinyPozemek*>(&r)            ? "_JP"
                                                     : nullptr;
    // The joined name, such as "LVS_BZL", is a temporary that lives until the end of this full
    // expression; its constData pointer must not be kept beyond the call.
    return suffix && IsBlueMark(&r, (QByteArray(property) + suffix).constData());
}

}  // namespace

// There are three outcomes: clear set (LT shorter than two characters) empties the type, nullptr
// without clear keeps it, and a text replaces it. The second character decides: "3K5" gives "11",
// "5A1" gives "31", "1G" gives "21", while "4E", a lower-case letter or a digit keeps what is
// stored.
const char* TerenniTypDleLT(const QString& lt, bool* clear)
{
    *clear = lt.size() < 2;
    if (*clear) return nullptr;
    const QChar c = lt.at(1);
    if (c.unicode() < 'A' || c.unicode() > 'Z') return nullptr;
    if (QLatin1String("AJXYZ").contains(c)) return "31";
    if (QLatin1String("GLRTUV").contains(c)) return "21";
    if (QLatin1String("EN").contains(c)) return nullptr;
    return "11";
}

// The tables differ in what a number outside their bands does. For 24 the general table gives "D"
// and the VRM table returns nullptr, which keeps the group; for 99 the general table returns "",
// which clears it, and the VRM table again keeps it.
const char* TerenniSkupinaDleTypu(qint32 terrainType, bool verzeProVRMDolvin)
{
    if (verzeProVRMDolvin) {
        for (const TTerrainBand& b : kTerrainGroupsVRM)
            if (terrainType >= b.from && terrainType <= b.to) return b.group;
        return nullptr;
    }
    for (const TTerrainBand& b : kTerrainGroups)
        if (terrainType >= b.from && terrainType <= b.to) return b.group;
    return "";
}

void DoplnTer_typDleLT(TOddeleni& o)
{
    ForEachStandGroup(o, [](TPorostniSkupina& g) {
        bool clear = false;
        const char* type = TerenniTypDleLT(StoredLT(g), &clear);
        if (clear)
            g.SetPropertyStringByName(QStringLiteral("TER_TYP"), QString());
        else if (type)
            g.SetPropertyStringByName(QStringLiteral("TER_TYP"), QString::fromLatin1(type));
    });
}

void DoplnTskZTerTyp(TOddeleni& o, bool VerzeProVRMDolvin)
{
    ForEachStandGroup(o, [&](TPorostniSkupina& g) {
        const QString type = g.GetPropertyStringByName(QStringLiteral("TER_TYP"));
        // A blank type leaves the group as it is; without this return it would be looked up as a
        // number, and the general table clears the group for any number outside its bands.
        if (RemoveSpaces(type).isEmpty()) return;
        if (const char* group = TerenniSkupinaDleTypu(DigitsToIntSafe(type), VerzeProVRMDolvin))
            g.SetPropertyStringByName(QStringLiteral("Terenni_skupina"), QString::fromLatin1(group));
    });
}

void DoplnPLTzLT(TOddeleni& o)
{
    // The pointer argument selects the overload for a single stand, so this is not a recursive
    // call.
    ForEachStand(o, [](TPorost& p) { DoplnPLTzLT(&p); });
}

void DoplnPLTzLTAbyVyhovelVorle(TOddeleni& o)
{
    ForEachStand(o, [](TPorost& p) { DoplnPLTzLTAbyVyhovelVorle(&p); });
}

// A non-zero LVS is never replaced, even with menitModre. For a zero one, a non-empty LT alone is
// asked for its leading digit: "3K5" gives 3, and an LT such as "K5" gives 0 without a look at the
// SLT, which serves only when LT is empty.
void DoplnLVS(TOddeleni& o, bool menitModre)
{
    ForEachGroupOrLand(o, true, [&](TPorost& p, TLesniPlosnyPrvek& r) {
        if (Kept(r, "LVS", menitModre)) return;
        qint32 lvs = r.m_cPlosny.FLVS;
        const QString lt = StoredLT(r);
        if (lvs == 0) {
            if (!lt.isEmpty())
                lvs = LeadingDigit(lt);
            else
                lvs = LeadingDigit(
                    dynamic_cast<TPorostniSkupina*>(&r) ? dx::site::SLT(&r) : dx::site::LandSLT(&r));
        }
        // Records are written one by one, so this is computed after the earlier records of the
        // walk have been filled.
        if (lvs == 0) lvs = PrevailingLVS(p);
        if (lvs != r.m_cPlosny.FLVS) r.SetPropertyLongIntByName(QStringLiteral("LVS"), lvs);
    });
}

void DoplnSLTDoBZLJP(TOddeleni& o, bool menitModre)
{
    ForEachGroupOrLand(o, false, [&](TPorost& p, TLesniPlosnyPrvek& r) {
        if (Kept(r, "SLT", menitModre)) return;
        if (!Missing(dx::site::SLT(&r))) return;
        const QString lt = StoredLT(r);
        // "3K5" gives "3K". An LT of "NE" yields "NE", which is missing as well, so the stand's
        // value is tried next.
        QString slt = lt.size() >= 2 ? lt.left(2) : QString();
        if (Missing(slt)) slt = PrevailingSLT(p, Missing);
        if (!Missing(slt)) r.SetPropertyStringByName(QStringLiteral("SLT"), slt);
    });
}

// Unlike DoplnSLTDoBZLJP, this overwrites existing SLT values and does not look at blue marks. An
// LT shorter than two characters first clears the SLT; the value is then read back, and only if it
// is empty does the prevailing one go in. "NE" counts as a value throughout.
void DoplnSLTDoBZLJPvsechno(TOddeleni& o)
{
    ForEachGroupOrLand(o, false, [](TPorost& p, TLesniPlosnyPrvek& r) {
        const QString lt = StoredLT(r);
        r.SetPropertyStringByName(QStringLiteral("SLT"), lt.size() >= 2 ? lt.left(2) : QString());
        if (!dx::site::SLT(&r).isEmpty()) return;
        const QString prevailing = PrevailingSLT(p, Empty);
        if (!prevailing.isEmpty()) r.SetPropertyStringByName(QStringLiteral("SLT"), prevailing);
    });
}

void DoplnLTDoBZLJP(TOddeleni& o, bool menitModre)
{
    ForEachGroupOrLand(o, false, [&](TPorost& p, TLesniPlosnyPrvek& r) {
        if (Kept(r, "LT", menitModre)) return;
        if (!Missing(StoredLT(r))) return;
        // With no usable LT in the stand or the compartment the record stays untouched, so a
        // stored "NE" is not replaced by another missing value.
        const QString lt = PrevailingLT(p);
        if (!Missing(lt)) dx::site::SetLT(&r, lt);
    });
}

void AddSiteCodeOperations(TOperationTable& t)
{
    const QString family = QStringLiteral("Stanoviště a terén");
    auto plain = [&](const char* name, const char* caption, void (*f)(TOddeleni&)) {
        AddPlainOperation(t, family, name, caption, f);
    };
    const TOperationParam blue {QStringLiteral("menitModre"), TParamKind::Bool,
        QStringLiteral("Měnit i modře označené hodnoty?"), QStringLiteral("NE")};
    auto withBlue = [&](const char* name, const char* caption, void (*f)(TOddeleni&, bool)) {
        // The blue switch is the only parameter, hence index 0. The function pointer f is captured
        // by value because the table entry outlives this lambda's call.
        t.push_back({QString::fromLatin1(name), QString::fromUtf8(caption), family, {blue},
            TOperationKind::Edit, false, [f](TOddeleni& o, TOperationArgs& a) { f(o, a.Bool(0)); }});
    };
    plain("DoplnTer_typDleLT", "Doplň terénní typ dle LT", DoplnTer_typDleLT);
    t.push_back({QStringLiteral("DoplnTskZTerTyp"), QStringLiteral("Doplň terénní skupinu z terénního typu"),
        family,
        {{QStringLiteral("VerzeProVRMDolvin"), TParamKind::Bool,
            QStringLiteral("Použít tabulku terénních skupin pro VRM?"), QStringLiteral("NE")}},
        TOperationKind::Edit, false, [](TOddeleni& o, TOperationArgs& a) { DoplnTskZTerTyp(o, a.Bool(0)); }});
    // The parameter type of plain picks the compartment overload of this name, not the one taking
    // a stand pointer.
    plain("DoplnPLTzLT", "Doplň PLT z LT", DoplnPLTzLT);
    plain("DoplnPLTzLTAbyVyhovelVorle", "Doplň PLT z LT pro výměnný formát", DoplnPLTzLTAbyVyhovelVorle);
    withBlue("DoplnLVS", "Doplň LVS", DoplnLVS);
    withBlue("DoplnSLTDoBZLJP", "Doplň SLT do bezlesí a jiných pozemků", DoplnSLTDoBZLJP);
    plain("DoplnSLTDoBZLJPvsechno", "Doplň SLT do všech bezlesí a jiných pozemků", DoplnSLTDoBZLJPvsechno);
    withBlue("DoplnLTDoBZLJP", "Doplň LT do bezlesí a jiných pozemků", DoplnLTDoBZLJP);
}
