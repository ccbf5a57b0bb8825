/*
 * Keeps two kinds of rule rows and the work done on them. TTalvoRSHMN loads its rows from a table
 * and picks one by type, number and forest type; that row then collects, in flags, which of its
 * main species were present in sufficient share, and these flags have to be reset before a new
 * count. TMZDHospSoubMN links management sets with forest types, species and a percentage. Its
 * rows are generated by crossing the unit's sets with the decree rows, rebuilt from existing rows,
 * or split where one row holds several codes. Generating adds to the set, while rebuilding
 * replaces it.
 */
#include "forest/rules/parkrules.h"

#include "forest/codes/itemcolumns.h"
#include "forest/codes/text.h"
#include "forest/codes/userfeedback.h"
#include "forest/mensuration/decree.h"
#include "forest/rules/codeitems.h"
#include "forest/rules/mgmtsetrules.h"
#include "platform/tables/tables.h"

#include <QCoreApplication>

#include <vector>

using dx::tables::TDataSet;
using dx::tables::TField;

namespace {
constexpr const char* kUnit = "CodeItems";

// The cast is unchecked, so this reader may stand only in the column table of TMZDHospSoub.
TPropValue ReadCisloHsLtSlt(TElement* e, const TColumnDef&)
{
    return TPropValue(static_cast<TMZDHospSoub*>(e)->CISLOHS_LTSLT());
}

// The two computed columns have no storage of their own; the others are tied to a text cell or to
// a field of Cols.
const TColumnDef kTMZDHospSoubColumns[] = {
    DX_COMPUTED("LHC_KOD", TColTyp::Int, ReadOwnerLhcKod),
    DX_TXT("CISLO_HS", TMZDHospSoub::kCISLO_HS),
    DX_INT("MZD", TMZDHospSoub::Cols, FMZD),
    DX_TXT("DR_ZKR", TMZDHospSoub::kDR_ZKR),
    DX_TXT("LT_SLT", TMZDHospSoub::kLT_SLT),
    DX_COMPUTED("CISLOHS_LTSLT", TColTyp::Text, ReadCisloHsLtSlt),
};
DX_ITEM_TABLE(TMZDHospSoub)

QString Code(const QString& s) { return RemoveSpaces(s); }

// Lets waiting Qt events run during a long rewrite. Their handlers can run while the set is half
// changed.
void ProcessPending() { QCoreApplication::processEvents(); }

}  // namespace

// ---------------------------------------------------------------- TTalvoRSH

KAVRA_IMPLEMENT(TTalvoRSH, kUnit)

void TTalvoRSH::ZaradDoHL_DR(const QString& vHl_DR, double vZAST)
{
    const QString code = Code(vHl_DR);
    for (int i = 1; i <= 4; ++i) {
        // A share of 0 is skipped before the division. Each call is judged alone: shares from two
        // calls for one species are not added up.
        if (Code(HL_DR[i]) != code || ZAST_DR[i] <= 0 || !std::isfinite(vZAST)) continue;
        // For a prescribed share of 40, 30 gives 0.75 and sets both flags, 20 gives 0.5 and sets
        // only the lower one. The limits lie just under 3/4 and 1/2 so that rounding does not lose
        // an exact hit. Flags are only ever set here, never cleared.
        const double ratio = vZAST / ZAST_DR[i];
        if (ratio > 0.749) JePritomnaVeSK75[i] = true;
        if (ratio > 0.499) JePritomnaVeSK50[i] = true;
    }
}

bool TTalvoRSH::JeV_DR(const QString& vV_DR) const
{
    const QString code = Code(vV_DR);
    for (int i = 1; i <= 7; ++i)
        if (Code(V_DR[i]) == code) return true;
    return false;
}

bool TTalvoRSH::VsechnyHlDrBylyPritomny75() const
{
    // Empty slots do not count, so a row that names no main species passes.
    for (int i = 1; i <= 4; ++i)
        if (!Code(HL_DR[i]).isEmpty() && !JePritomnaVeSK75[i]) return false;
    return true;
}

bool TTalvoRSH::VsechnyHlDrBylyPritomny50() const
{
    for (int i = 1; i <= 4; ++i)
        if (!Code(HL_DR[i]).isEmpty() && !JePritomnaVeSK50[i]) return false;
    return true;
}

void TTalvoRSH::VynulujJePritomnaVeSK()
{
    // The flags build up over the calls of ZaradDoHL_DR; without this reset a row found again
    // would still carry the earlier result.
    for (int i = 0; i <= 4; ++i) JePritomnaVeSK50[i] = JePritomnaVeSK75[i] = false;
}

int TTalvoRSH::ZASTdleHl_DR(const QString& vHl_DR) const
{
    const QString code = Code(vHl_DR);
    int r = 0;
    // When a species stands in two slots, the later share is returned; an unknown species gives 0.
    for (int i = 1; i <= 4; ++i)
        if (Code(HL_DR[i]) == code) r = ZAST_DR[i];
    return r;
}

int TTalvoRSH::SumZASTHl_DR() const
{
    int sum = 0;
    for (int i = 1; i <= 4; ++i)
        if (!Code(HL_DR[i]).isEmpty()) sum += ZAST_DR[i];
    return sum;
}

KAVRA_IMPLEMENT(TTalvoRSHMN, kUnit)
TTalvoRSHMN::TTalvoRSHMN()
{
    FClass = &TTalvoRSH::StaticClass();
    FPredponaName = QStringLiteral("TalvoRSH");
}

void TTalvoRSHMN::Nactise(TDataSet& table)
{
    if (!table.Active()) table.Open();
    // A field the table lacks reads as empty text, so a table with fewer numbered columns can
    // still be loaded.
    auto text = [&](const QString& name) {
        TField* f = table.FindField(name);
        return f ? f->AsString() : QString();
    };
    // Rows are added to those the set already holds. The arrays are filled from index 1, matching
    // the field names.
    for (table.First(); !table.Eof(); table.Next()) {
        auto* r = new TTalvoRSH();
        r->TVL = DigitsToIntSafe(text(QStringLiteral("TVL")));
        for (int i = 1; i <= 3; ++i) r->MNG[i] = DigitsToIntSafe(text(QStringLiteral("MNG%1").arg(i)));
        for (int i = 1; i <= 4; ++i) {
            r->ZAST_DR[i] = DigitsToIntSafe(text(QStringLiteral("ZAST_DR%1").arg(i)));
            r->HL_DR[i] = text(QStringLiteral("HL_DR%1").arg(i)).left(3);
        }
        for (int i = 1; i <= 7; ++i) r->V_DR[i] = text(QStringLiteral("V_DR%1").arg(i)).left(3);
        for (int i = 1; i <= 10; ++i) r->SLT_LT[i] = text(QStringLiteral("SLT_LT%1").arg(i)).left(3);
        AddElement(r);
    }
    // The table is closed even when the caller had opened it.
    table.Close();
}

TTalvoRSH* TTalvoRSHMN::NajdiVhodnyRadek(int vTVL, const QString& vLT, int vMNG)
{
    // Codes are compared on two characters: "5B1" searches as "5B", and shorter codes are used as
    // they are.
    const QString key = vLT.size() < 3 ? vLT : vLT.left(2);
    TTalvoRSH* found = nullptr;
    for (int i = 0; i < Count(); ++i) {
        auto* r = dynamic_cast<TTalvoRSH*>(Get(i));
        if (!r || r->TVL != vTVL) continue;
        // A row with three zeros accepts any vMNG; once one is filled, vMNG must equal one of the
        // three.
        if (r->MNG[1] || r->MNG[2] || r->MNG[3])
            if (vMNG != r->MNG[1] && vMNG != r->MNG[2] && vMNG != r->MNG[3]) continue;
        bool lt = false;
        for (int j = 1; j <= 10 && !lt; ++j) lt = !key.isEmpty() && r->SLT_LT[j].left(2) == key;
        // The search goes on after a hit, so the last suitable row wins and the order of the table
        // matters.
        if (lt) found = r;
    }
    return found;
}

// ---------------------------------------------------------------- TMZDHospSoub

KAVRA_IMPLEMENT(TMZDHospSoub, kUnit)
void TMZDHospSoub::DescribeClass(TClassBuilder<TMZDHospSoub>& b)
{
    PublishColumns(b, "TMZDHospSoub", Table_TMZDHospSoub());
}

QString TMZDHospSoub::CISLOHS_LTSLT() const
{
    // Fixed widths make the parts line up when compared as text: set "41" with type "5B1" gives
    // "00000041" followed by "5B1" and two blanks.
    return PadLeft(m_texts.Get(kCISLO_HS), 8, QLatin1Char('0'))
        + PadRight(m_texts.Get(kLT_SLT), 5, QLatin1Char(' '));
}

KAVRA_IMPLEMENT(TMZDHospSoubMN, kUnit)
TMZDHospSoubMN::TMZDHospSoubMN()
{
    FClass = &TMZDHospSoub::StaticClass();
    FPredponaName = QStringLiteral("MzdHS");
}

TMZDHospSoub* TMZDHospSoubMN::Pridej(
    const QString& cisloHS, int mzd, const QString& ltSlt, const QString& drZkr, const QString& name)
{
    auto* r = new TMZDHospSoub();
    r->m_texts.Set(TMZDHospSoub::kCISLO_HS, cisloHS);
    r->m_c.FMZD = mzd;
    r->m_texts.Set(TMZDHospSoub::kLT_SLT, ltSlt);
    r->m_texts.Set(TMZDHospSoub::kDR_ZKR, drZkr);
    if (!name.isEmpty()) r->SetName(name);
    AddElement(r);
    return r;
}

void TMZDHospSoubMN::TransformujSe()
{
    // Going backwards keeps the lower indexes valid while the old row is removed and new ones are
    // added, and the new rows are not visited again.
    for (int i = Count() - 1; i >= 0; --i) {
        auto* old = dynamic_cast<TMZDHospSoub*>(Get(i));
        if (!old) continue;
        const QString dr = old->m_texts.Get(TMZDHospSoub::kDR_ZKR);
        const QString lt = old->m_texts.Get(TMZDHospSoub::kLT_SLT);
        if (!dr.contains(QLatin1Char('$')) && !lt.contains(QLatin1Char('$'))) continue;
        // The values are copied because the old row is freed further down.
        const QString hs = old->m_texts.Get(TMZDHospSoub::kCISLO_HS);
        const int mzd = old->m_c.FMZD;
        const QString base = KratkeJmeno(old);
        // Each species is paired with each type: "SM$BK" with "5B$5K" gives four rows, the first
        // named with "_SM_5B" at its end.
        for (const QString& s : dr.split(QLatin1Char('$')))
            for (const QString& t : lt.split(QLatin1Char('$'))) {
                Pridej(hs, mzd, t, s, base + QLatin1Char('_') + s + QLatin1Char('_') + t);
                ProcessPending();
            }
        ProcessPending();
        FreeElement(old);
        ProcessPending();
    }
}

// ---------------------------------------------------------------- decree-based rows

namespace {

QString GroupOf(const QString& cisloHS)
{
    // Only codes 30-39, 50-59 and 60-69 have a group. "53" gives "DB", while "531" divides to 53
    // and gives none.
    switch (HSCodeDiv10(cisloHS)) {
    case 3:
        return QStringLiteral("BO");
    case 5:
        return QStringLiteral("DB");
    case 6:
        return QStringLiteral("BK");
    default:
        return QString();
    }
}

QStringList Parts(const QString& list)
{
    QStringList out;
    // Dropping empty parts lets a list end with a comma without producing an empty code.
    for (const QString& p : list.split(QLatin1Char(',')))
        if (!p.isEmpty()) out << p;
    return out;
}

}  // namespace

void DoplnMZDHospSoub1(TCiselKavra* kavra, QObject* edInfo)
{
    if (!kavra) return;
    TCisHsMN* sets = kavra->cisHsMN();
    TMZDHospSoubMN* out = kavra->MZDHospSoubMN();
    // Index 0 stays unused so that indexes equal the decree row numbers. The rows are fetched once
    // because they are scanned again for each set.
    std::vector<strlt_MZD> rows(kMZDRowCount + 1);
    for (int i = 1; i <= kMZDRowCount; ++i) rows[size_t(i)] = GetMZDRow(i);
    for (int h = 0; h < sets->Count(); ++h) {
        auto* hs = dynamic_cast<TCisHs*>(sets->Get(h));
        if (!hs) continue;
        if (edInfo)
            ShowStatusText(QStringLiteral("Tvořím MZD dle HS a LT soubor: ") + hs->CISLO_HS(), edInfo);
        const int target = HSCodeToBaseCilHS(hs->CISLO_HS());
        const QString group = GroupOf(hs->CISLO_HS());
        for (int i = 1; i <= kMZDRowCount; ++i) {
            const strlt_MZD& r = rows[size_t(i)];
            // Only rows without a header start a match; rows with one are reached through the
            // search below.
            if (r.oHS != target || !r.hdr.isEmpty()) continue;
            int s = 0;
            // Looks up to eight rows either way for the same forest types under the group's
            // header. The last hit wins, and 0 keeps the row itself.
            if (!group.isEmpty())
                for (int j = -8; j <= 8; ++j)
                    if (i + j > 0 && i + j < kMZDRowCount && rows[size_t(i + j)].LT == r.LT
                        && rows[size_t(i + j)].hdr == group)
                        s = j;
            const strlt_MZD& src = rows[size_t(i + s)];
            // Types and species come from the row found, but the percentage stays that of the
            // starting row r. The first character of Dr is not part of the list.
            for (const QString& lt : Parts(src.LT))
                for (const QString& dr : Parts(src.Dr.mid(1))) out->Pridej(hs->CISLO_HS(), r.p, lt, dr);
        }
    }
}

void DoplnMZDHospSoubPuv1(TCiselKavra* kavra) { DoplnMZDHospSoub1(kavra, nullptr); }

void RozvinMZDHospSoub1(TCiselKavra* kavra)
{
    if (!kavra) return;
    TMZDHospSoubMN* old = kavra->MZDHospSoubMN();
    // The new rows are collected apart, because the old set is still being read in the loop.
    auto* fresh = new TMZDHospSoubMN();
    std::vector<strlt_MZD> rows(kMZDRowCount + 1);
    for (int i = 1; i <= kMZDRowCount; ++i) rows[size_t(i)] = GetMZDRow(i);
    QString lastKey;
    int lastRow = 0;
    for (int n = 0; n < old->Count(); ++n) {
        auto* r = dynamic_cast<TMZDHospSoub*>(old->Get(n));
        if (!r) continue;
        const QString ltSlt = r->m_texts.Get(TMZDHospSoub::kLT_SLT);
        QString typeCode = ltSlt;
        int c = 0;
        // The comma closes the code, so "5B" is not found inside "5B1,". The last matching row
        // counts.
        if (!ltSlt.isEmpty())
            for (int i = 1; i <= kMZDRowCount; ++i)
                if (rows[size_t(i)].LT.contains(ltSlt + QLatin1Char(','))) c = i;
        // Without a hit on the full code the first two characters are tried, and the new rows then
        // carry this shorter code.
        if (c == 0) {
            typeCode = ltSlt.left(2);
            const QString key = typeCode + QLatin1Char(',');
            if (typeCode.isEmpty()) continue;
            // Neighbouring rows often share the short code, so the last search is remembered, a
            // failed one with its 0 included.
            if (key == lastKey) {
                c = lastRow;
            } else {
                for (int i = 1; i <= kMZDRowCount; ++i)
                    if (rows[size_t(i)].LT.contains(key)) c = i;
                lastKey = key;
                lastRow = c;
            }
        }
        // A row whose type is in no decree row is not carried into the new set.
        if (c == 0) continue;
        const QString cislo = r->m_texts.Get(TMZDHospSoub::kCISLO_HS);
        QString group = GroupOf(cislo);
        // Finds the last row within eight of c that has the same forest types and the given
        // header; 0 means none.
        auto pick = [&](const QString& g) {
            int found = 0;
            for (int j = c - 8; j <= c + 8; ++j)
                if (j > 0 && j <= kMZDRowCount && rows[size_t(j)].LT == rows[size_t(c)].LT
                    && rows[size_t(j)].hdr == g)
                    found = j;
            return found;
        };
        int chosen = pick(group);
        // A set with a group, such as "53" with "DB", falls back to the row without a header when
        // its own is missing.
        if (chosen == 0 && !group.isEmpty()) {
            group.clear();
            chosen = pick(group);
        }
        if (chosen == 0) {
            QString trace;
            for (int j = c - 8; j <= c + 8; ++j) {
                if (j <= 0 || j > kMZDRowCount) continue;
                trace += QStringLiteral("<<") + rows[size_t(j)].LT + QLatin1Char('=') + rows[size_t(c)].LT
                    + QStringLiteral(":::") + rows[size_t(j)].hdr + QLatin1Char('=') + group
                    + QStringLiteral(">>");
            }
            ShowMessageAfterBeeps(QStringLiteral(
                "Často proto, že LT nejsou (ale musí) být stejné pro různé dreviny a jeden ridHS"));
            ShowMessageAfterBeeps(QStringLiteral(" pro hlRozvin=") + QString::number(c)
                + QStringLiteral("  LT=") + rows[size_t(c)].LT + QStringLiteral("  ssHDR=\"") + group
                + QStringLiteral("\" nebylo nalezeno ir :") + trace);
            continue;
        }
        // The percentage is that of the chosen row, not of the starting row as in
        // DoplnMZDHospSoub1, and the old row's own percentage and species are not used.
        for (const QString& dr : Parts(rows[size_t(chosen)].Dr.mid(1)))
            fresh->Pridej(cislo, rows[size_t(chosen)].p, typeCode, dr);
    }
    // Nothing refers to the old rows any more: their texts were copied into the new ones.
    old->SmazVsechnyPrvkyVMnozine();
    kavra->SetMZDHospSoubMN(fresh);
    // The emptied old set goes; the fresh one takes its place.
    kavra->FreeElement(old);
}
