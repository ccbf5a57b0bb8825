/*
 * Fills in and evaluates the MZD percentage of a compartment's storeys. The fill operations walk
 * the storeys that must state an MZD and write through SetMZD, which reports a forest change only
 * when the value differs; one of them also swaps afforestation rows. The two decree functions look
 * the storey's target up in a constant table and change nothing. The collecting operation adds to
 * the unit's code list instead of the compartment, and AddMzdOperations makes all six operations
 * available by name.
 */
#include "forest/operations/mzd.h"

#include "forest/codes/numbers.h"
#include "forest/codes/text.h"
#include "forest/element/changeclock.h"
#include "forest/operations/optable.h"
#include "forest/operations/plainop.h"
#include "forest/operations/walk.h"
#include "forest/records/colourmarks.h"
#include "forest/records/regeneration.h"
#include "forest/records/rulehooks.h"
#include "forest/records/shares.h"
#include "forest/records/storeyareas.h"
#include "forest/rules/codeitems.h"
#include "forest/rules/mgmtsetrules.h"
#include "forest/rules/parkrules.h"

#include <QStringList>

namespace {

// The decree's base table: per target set its basic share (-1: the storey's
// MZDDleHS) and the species whose shares count towards the share above it.
struct TDecreeRow {
    int target;
    int basicShare;
    // Codes are separated by single blanks, because Counted splits the text at each one.
    const char* species;
};

// Each target occurs once. DecreeRow returns the first match, so a second row for the same target
// would never be reached.
const TDecreeRow kDecree[] = {
    {1, -1, "BB BK BRK DB DBZ HB JD JL JR JS JV KL KOS LP MK OL OLS TS"},
    {3, 0, "JR"},
    {13, 15, "BK DB DBZ HB JD JR LP"},
    {19, 15, "BB BK BRK DB DBZ HB JD JL JLH JLV JV KL LP OL OS VR"},
    {21, 30, "BB BK BRK DB DBZ HB JD JL JLH JLV JS JV KL LP TS"},
    {23, 25, "BK DB DBZ HB JD LP"},
    {25, 20, "BB BK BRK DB DBZ HB JD JL JLH JLV JS JV KL LP TR"},
    {27, 20, "BK DB DBZ JD OS"},
    {29, 70, "DB JV KL OL VR"},
    {31, 30, "BK BRK DB DBZ HB JD JL JLH JLV JS JV KL LP TR"},
    {35, 70, "BK BRK DB DBZ HB JD JL JLH JLV JS JV KL LP TR"},
    {39, 10, "DB JD OS"},
    {41, 30, "BK DB DBZ JD JL JLH JLV JS JV KL LP"},
    {43, 25, "BK DB DBZ HB JD LP"},
    {45, 25, "BK DB DBZ HB JD JL JLH JLV JS JV KL LP TR"},
    {47, 25, "BK DB DBZ HB JD JL JLH JLV JS JV KL LP"},
    {51, 30, "BK JD JL JLH JLV JS JV KL LP"},
    {53, 25, "BK JD LP"},
    {55, 25, "BK JD JL JLH JLV JS JV KL LP TR"},
    {57, 25, "BK JD JL JLH JLV JS JV KL LP OS"},
    {59, 20, "BK DB DBZ JD JV KL LP OL OS"},
    {71, 15, "BK JD JR JV KL"},
    {73, 15, "BK JD JR"},
    {75, 15, "BK JD JR JV KL"},
    {77, 10, "BK JD JR JV KL"},
    {79, 5, "JD JR"},
};

const TDecreeRow* DecreeRow(TEtaz& e)
{
    // The table lists odd targets only; the conversion turns an even one into its odd neighbour,
    // so HS 025 (target 2) finds row 3.
    const int target = HSCodeToBaseCilHS(e.Texts().Get(TEtaz_FHS));
    for (const TDecreeRow& r : kDecree)
        if (r.target == target) return &r;
    return nullptr;
}

bool Counted(const TDecreeRow& row, const QString& species)
{
    if (species.isEmpty()) return false;
    // Whole codes are compared: JL in row 1 does not admit JLH, which a plain text search would
    // confuse.
    const QStringList list = QString::fromLatin1(row.species).split(QLatin1Char(' '));
    return list.contains(species);
}

void SetMZD(TEtaz& e, qint32 v)
{
    // An equal value is no change, so a repeated fill does not report one.
    if (e.m_c.FMZD == v) return;
    e.m_c.FMZD = v;
    NoteForestChange();
}

bool MzdIsBlue(TEtaz& e) { return IsBlueMark(&e, "MZDs"); }

// Every storey that must state an MZD.
template <class F> void ForEachObligedStorey(TOddeleni& o, F&& f)
{
    ForEachStorey(o, [&](TEtaz& e) {
        if (MusiBytMZD(&e)) f(e);
    });
}

struct TNewRow {
    const char* species;
    qint32 share;
};

// Replaces the storey's afforestation rows by the given ones, keeping the
// afforestation area it had; the old rows leave through the deleted-children
// set.
void ReplaceAfforestation(TEtaz& e, std::initializer_list<TNewRow> rows)
{
    // Read before the rows go, since the area is the sum over them.
    const double area = PlochaZalesneni(&e);
    TZalesneniMN* zs = e.ZalesneniMN();
    // Backwards, because a removed row shifts the positions of those behind it.
    for (int i = zs->Count() - 1; i >= 0; --i)
        if (TZalesneni* z = zs->At(i)) OdeberZaznam(z);
    for (const TNewRow& r : rows) {
        const QString code = QString::fromLatin1(r.species);
        zs->SetNovyPrvekVzdy(code);
        // The row just created is the storey's current one, so species and share go into it before
        // the next is made.
        TZalesneni* z = e.Zalesneni();
        z->SetPropertyStringByName(QStringLiteral("ZAL_DR"), code);
        z->m_c.FZAL_DR_P = r.share;
    }
    // Comes last, when all new rows exist with their shares and can take up the area.
    SetPlochaZalesneni(&e, area);
}

// Above the limit at the precision areas are kept to (a sum of row areas
// equal to the limit is not above it).
bool AreaAbove(double area, double limit) { return area > limit && !SameValueToDecimals(4, area, limit); }

}  // namespace

void DoplnMZDDleHS(TOddeleni& o)
{
    ForEachObligedStorey(o, [](TEtaz& e) { SetMZD(e, MZDDleHS(&e)); });
}

void DoplnMZDKdeNeni(TOddeleni& o)
{
    ForEachObligedStorey(o, [](TEtaz& e) {
        // -1 means not stated. A stated 0 is a value and stays.
        if (e.m_c.FMZD == -1) SetMZD(e, MZDDleHS(&e));
    });
}

void DoplnMZDDleHSkde999aNeniModre(TOddeleni& o)
{
    ForEachObligedStorey(o, [](TEtaz& e) {
        // The mark alone decides: a stated 55 is overwritten on a storey without the blue mark.
        if (!MzdIsBlue(e)) SetMZD(e, MZDDleHS(&e));
    });
}

void DoplnMZDvOchrAtypech(TOddeleni& o)
{
    ForEachObligedStorey(o, [](TEtaz& e) {
        TPorostniSkupina* g = e.OwnerPorostniSkupina();
        // A storey without a stand group has no protection code to go by and keeps its value.
        if (!g || g->m_cPlosny.FPO_KOD <= 0) return;
        const QString lt = g->Texts().Get(TLesniPlosnyPrvek_FLT);
        // The size test comes first, so that at(1) exists; it also rules out two-character types:
        // 2R1 gets 15, 6Q does not.
        if (lt.size() > 2 && QStringLiteral("RQGT").contains(lt.at(1))) SetMZD(e, 15);
    });
}

void DoplnMZDSpecialne(TOddeleni& o)
{
    ForEachObligedStorey(o, [](TEtaz& e) {
        // Leaves before the switch, so a blue mark protects the afforestation rows as well as the
        // MZD.
        if (MzdIsBlue(e)) return;
        // A storey without rows gets the MZD only; no rows are invented for it.
        const bool rows = e.ZalesneniMN()->Count() > 0;
        switch (CIL_HSzHS(&e)) {
        case 12:
        case 13:
            SetMZD(e, 10);
            // Rows of 0.10 and 0.05 ha stay, as they only reach the limit; 0.10 and 0.06 ha are
            // replaced.
            if (rows && AreaAbove(PlochaZalesneni(&e), 0.15))
                ReplaceAfforestation(e, {{"BO", 90}, {"DB", 5}, {"BR", 5}});
            break;
        case 26:
        case 27:
            SetMZD(e, 20);
            if (rows && AreaAbove(PlochaZalesneni(&e), 0.095))
                ReplaceAfforestation(e, {{"BO", 80}, {"DB", 10}, {"BR", 10}});
            break;
        case 40:
        case 41:
            SetMZD(e, 30);
            break;
        default:
            break;
        }
    });
}

void VyberMzdHsLTADoplndoMZDHospSoubMN(TOddeleni& o)
{
    // The list belongs to the unit's code lists, so additions from several compartments meet in
    // the same set.
    auto* kavra = dynamic_cast<TCiselKavra*>(o.ciselKavraOwnEnt());
    if (!kavra) return;
    TMZDHospSoubMN* set = kavra->MZDHospSoubMN();
    const QString sortKey = QStringLiteral("CISLOHS_LTSLT");
    // Takes in all storeys, not only those that must state an MZD.
    ForEachStorey(o, [&](TEtaz& e) {
        TPorostniSkupina* g = e.OwnerPorostniSkupina();
        const QString hs = e.Texts().Get(TEtaz_FHS);
        // Without a stand group the type is empty and the pair is kept with five blanks in the
        // key.
        const QString lt = g ? g->Texts().Get(TLesniPlosnyPrvek_FLT) : QString();
        // The key of TMZDHospSoub::CISLOHS_LTSLT.
        const QString key = PadLeft(hs, 8, QLatin1Char('0')) + PadRight(lt, 5, QLatin1Char(' '));
        auto make = [&] {
            auto* r = new TMZDHospSoub();
            r->m_texts.Set(TMZDHospSoub::kCISLO_HS, hs);
            r->m_texts.Set(TMZDHospSoub::kLT_SLT, lt);
            return r;
        };
        if (set->Count() == 0) {
            set->AddElement(make());
            return;
        }
        // Gives the place nearest to the key, not necessarily a match, so the record there is
        // compared in full. This relies on the set being sorted, which the insertion below
        // preserves.
        const int pos = set->GetNejblizsiPoradiIPodleSetridenePropertyString(sortKey, key);
        if (auto* there = dynamic_cast<TMZDHospSoub*>(set->Get(pos)); there && there->CISLOHS_LTSLT() == key)
            return;
        // A new record goes behind the nearest one. Only a key smaller than the first has no
        // predecessor and needs place 0: with 45/3B1 alone in the set, 21/1A1 goes to 0 and 61/1A1
        // to 1.
        auto* first = dynamic_cast<TMZDHospSoub*>(set->Get(0));
        const bool beforeFirst
            = first && NormalisedSortText(key) < NormalisedSortText(first->CISLOHS_LTSLT());
        set->InsertElement(beforeFirst ? 0 : pos + 1, make());
    });
}

qint32 ZakladniMZDDleCilHS(TEtaz& e)
{
    const TDecreeRow* row = DecreeRow(e);
    // 0 is no proof of an unlisted target: row 3 states a basic share of 0 too.
    if (!row) return 0;
    return row->basicShare < 0 ? MZDDleHS(&e) : row->basicShare;
}

qint32 procentoMZDProVladNariz(TEtaz& e)
{
    const qint32 base = ZakladniMZDDleCilHS(e);
    const TDecreeRow* row = DecreeRow(e);
    qint32 sum = 0;
    if (row) {
        TDrevinaMN* ds = e.DrevinaMN();
        const int n = ds->Count();
        for (int i = 0; i < n; ++i) {
            TDrevina* d = ds->At(i);
            // Codes are compared without blanks and in capitals, so " jr " counts as JR.
            if (!d || !Counted(*row, RemoveSpaces(d->DR_ZKR()).toUpper())) continue;
            const qint32 share = d->m_c.FZAST;
            // Only the largest share is capped. With base 70, DB 85 counts as 80, JV 10 in full,
            // and the result is 80 + 10 - 70 = 20.
            sum += MaNejvyssiZastZEtaze(d) && share > base + 10 ? base + 10 : share;
        }
    }
    // Without a row both terms are 0, and so is the result.
    return sum - base;
}

void AddMzdOperations(TOperationTable& t)
{
    const QString family = QStringLiteral("MZD");
    auto add = [&](const char* name, const char* caption, void (*f)(TOddeleni&)) {
        AddPlainOperation(t, family, name, caption, f);
    };
    add("DoplnMZDDleHS", "Doplň MZD dle HS", &DoplnMZDDleHS);
    add("DoplnMZDKdeNeni", "Doplň MZD, kde není", &DoplnMZDKdeNeni);
    add("DoplnMZDDleHSkde999aNeniModre", "Doplň MZD dle HS, kde není modré", &DoplnMZDDleHSkde999aNeniModre);
    add("DoplnMZDvOchrAtypech", "Doplň MZD v ochranných typech", &DoplnMZDvOchrAtypech);
    add("DoplnMZDSpecialne", "Doplň MZD speciálně", &DoplnMZDSpecialne);
    // Adds to the unit's code lists, not to the compartment: nothing to write
    // back; the result is the number of pairs added.
    t.push_back(
        {QStringLiteral("VyberMzdHsLTADoplndoMZDHospSoubMN"), QStringLiteral("Vyber HS a LT do tabulky MZD"),
            family, {}, TOperationKind::Count, false, [](TOddeleni& o, TOperationArgs& a) {
                auto* kavra = dynamic_cast<TCiselKavra*>(o.ciselKavraOwnEnt());
                // The operation returns nothing, so the number of added pairs is the difference of
                // the counts; it stays 0 without a code-list container.
                const int before = kavra ? kavra->MZDHospSoubMN()->Count() : 0;
                VyberMzdHsLTADoplndoMZDHospSoubMN(o);
                a.result = kavra ? kavra->MZDHospSoubMN()->Count() - before : 0;
            }});
    // The management set of each storey and the forest type of its stand
    // group, both as stored.
    t.back().plan = [] {
        // Names the two fields the collection reads; a further field read there must be added
        // here. The plan goes to the table's last entry, so nothing may be pushed between the two
        // statements.
        TPlanReadPlan p = TPlanReadPlan::Nothing();
        p.Stored(TPlanLevel::Etaz, QStringLiteral("HS")).Stored(TPlanLevel::Skupina, QStringLiteral("LT"));
        return p;
    };
}
