// Cadastre, owner and organisational repairs of a compartment.
#include "forest/operations/orgrepairs.h"

#include "forest/codes/text.h"
#include "forest/operations/optable.h"
#include "forest/operations/walk.h"
#include "forest/rules/codeitems.h"
#include "platform/tables/tables.h"

namespace {

const QString kKU_KOD = QStringLiteral("KU_KOD");

}  // namespace

// The result is not stable under repetition: with rows 100 to 200 and 200 to 300, code 100 becomes
// 200 on the first run and 300 on the second. A code without a row is overwritten by -1, so the
// former value is gone from the record.
void zmen9KUdle3q2002(TOddeleni& o, dx::tables::TDataSet& tb2001ku3q852)
{
    ForEachAreaRecord(o, true, [&](TLesniPlosnyPrvek& r) {
        const qint32 code = r.GetPropertyLongIntByName(kKU_KOD);
        r.SetPropertyLongIntByName(kKU_KOD, ConvertNewKUToOld(code, tb2001ku3q852));
    });
}

void OpravKU9Na6aDoplnORP(TOddeleni& o, dx::tables::TDataSet& Tb9_6Win, dx::tables::TDataSet* /*tbKU*/,
    dx::tables::TDataSet* tbObce, bool& OddVPoradku)
{
    // Starts true and is only ever lowered, so one missing code marks the whole compartment
    // whatever the later records give.
    OddVPoradku = true;
    ForEachAreaRecord(o, true, [&](TLesniPlosnyPrvek& r) {
        const qint32 code = r.GetPropertyLongIntByName(kKU_KOD);
        bool found = false;
        qint32 orp = 0, identCis = 0;
        LookupKatastrKU(code, Tb9_6Win, tbObce, found, orp, identCis);
        if (!found) {
            OddVPoradku = false;
            // Leaves the lambda for this record only; the walk goes on and the remaining records
            // are still repaired.
            return;
        }
        r.SetPropertyLongIntByName(QStringLiteral("LES_URAD"), orp);
        // The test uses the code read at the start. With a row 1234567 to 654321 the record takes
        // 654321, while a held code such as 900 gets the office but keeps its number.
        if (code > 1000000) r.SetPropertyLongIntByName(kKU_KOD, identCis);
    });
}

void MajitelNa9Mist(TOddeleni& o)
{
    const QString name = QStringLiteral("MAJ_KOD");
    ForEachStand(o, [&](TPorost& p) {
        const QString code = p.GetPropertyStringByName(name);
        // Codes of nine characters or fewer are not written at all.
        if (code.size() > 9) p.SetPropertyStringByName(name, code.left(9));
    });
}

void UpravORG_UROVEN3NaJednoMisto(TOddeleni& o)
{
    const QString name = QStringLiteral("ORG_UROVEN3");
    ForEachStand(o, [&](TPorost& p) {
        // "12" gives "2", "A7" gives "7", and an empty level becomes "0", not empty.
        const int level = DigitsToIntSafe(p.GetPropertyStringByName(name));
        p.SetPropertyStringByName(name, QString::number(level % 10));
    });
}

// The ranges include both ends. The first has no lower bound, so zero and negative numbers count
// as inside; 706 lies outside, between the single 705 and the range from 707.
bool OddeleniVLesniOblasti10(qint32 odd)
{
    auto in = [odd](qint32 from, qint32 to) { return odd >= from && odd <= to; };
    return odd <= 275 || in(430, 431) || in(520, 523) || in(539, 543) || in(600, 633) || odd == 705
        || in(707, 728) || in(815, 839);
}

void opravLesniOblastDleOddeleni(TOddeleni& o)
{
    // Nothing is reset for other compartments: number 276 keeps whatever LES_OBL its stands had.
    if (!OddeleniVLesniOblasti10(o.ODD())) return;
    ForEachStand(
        o, [](TPorost& p) { p.SetPropertyStringByName(QStringLiteral("LES_OBL"), QStringLiteral("10")); });
}

void prevedPEnaEL(TOddeleni& o)
{
    // Generic over the set type, so both land sets share it through Count and At. The whole text
    // must equal "PE" once blanks are gone: " P E" is replaced, "PEX" is not. Empty slots are
    // skipped.
    auto repair = [](auto* set, const QString& name) {
        const int n = set->Count();
        for (int i = 0; i < n; ++i) {
            auto* r = set->At(i);
            if (r && RemoveSpaces(r->GetPropertyStringByName(name)) == QLatin1String("PE"))
                r->SetPropertyStringByName(name, QStringLiteral("EL"));
        }
    };
    ForEachStand(o, [&](TPorost& p) {
        repair(p.BezlesiMN(), QStringLiteral("BZL_DRUH"));
        repair(p.JinyPozemekMN(), QStringLiteral("JP_DRUH"));
    });
}

// Entries are filled by position, in the field order of TOperation, so a new field in the middle
// shifts them all. The false stands for marksOwnEdits: these repairs set no edited flags, which
// leaves the marking to the runner. No read plan is given, as edits need the full compartment.
void AddOrgRepairOperations(TOperationTable& t)
{
    const QString family = QString::fromUtf8("Opravy katastrů, majitelů a organizace");
    // The table must not be null, since the pointer is dereferenced at once; a missing value or
    // another kind raises in Table.
    t.push_back(
        {QStringLiteral("zmen9KUdle3q2002"), QString::fromUtf8("Změň KÚ dle převodní tabulky 3q2002"), family,
            {{QStringLiteral("tb2001ku3q852"), TParamKind::Table,
                QString::fromUtf8("Převodní tabulka nových kódů KÚ na staré"), QString()}},
            TOperationKind::Edit, false,
            [](TOddeleni& o, TOperationArgs& a) { zmen9KUdle3q2002(o, *a.Table(0)); }});
    // The compartment not in order is counted, so that a run over a unit
    // tells how many compartments hold codes the table lacks.
    t.push_back({QStringLiteral("OpravKU9Na6aDoplnORP"),
        QString::fromUtf8("Oprav KÚ z 9 na 6 míst a doplň ORP"), family,
        {{QStringLiteral("Tb9_6Win"), TParamKind::Table, QString::fromUtf8("Tabulka dlouhých kódů KÚ"),
             QString()},
            {QStringLiteral("tbKU"), TParamKind::Table, QString::fromUtf8("Tabulka KÚ"), QString()},
            {QStringLiteral("tbObce"), TParamKind::Table, QString::fromUtf8("Tabulka obcí s ORP"),
                QString()}},
        TOperationKind::Edit, false, [](TOddeleni& o, TOperationArgs& a) {
            bool inOrder = true;
            // tbKU and tbObce may be left out.
            auto optional = [&a](int i) -> TDataSet* { return i < a.Count() ? a.Table(i) : nullptr; };
            // Only values missing from the end count as left out. With one value both pointers are
            // null; to pass tbObce, position 1 must hold a table pointer too, which may be null.
            OpravKU9Na6aDoplnORP(o, *a.Table(0), optional(1), optional(2), inOrder);
            a.result = inOrder ? 0 : 1;
        }});
    t.push_back({QStringLiteral("MajitelNa9Mist"), QString::fromUtf8("Majitel na 9 míst"), family, {},
        TOperationKind::Edit, false, [](TOddeleni& o, TOperationArgs&) { MajitelNa9Mist(o); }});
    t.push_back({QStringLiteral("UpravORG_UROVEN3NaJednoMisto"),
        QString::fromUtf8("Uprav 3. organizační úroveň na jedno místo"), family, {}, TOperationKind::Edit,
        false, [](TOddeleni& o, TOperationArgs&) { UpravORG_UROVEN3NaJednoMisto(o); }});
    t.push_back({QStringLiteral("opravLesniOblastDleOddeleni"),
        QString::fromUtf8("Oprav lesní oblast dle oddělení"), family, {}, TOperationKind::Edit, false,
        [](TOddeleni& o, TOperationArgs&) { opravLesniOblastDleOddeleni(o); }});
    t.push_back({QStringLiteral("prevedPEnaEL"), QString::fromUtf8("Převeď PE na EL"), family, {},
        TOperationKind::Edit, false, [](TOddeleni& o, TOperationArgs&) { prevedPEnaEL(o); }});
}
