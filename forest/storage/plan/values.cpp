/*
 * Turns a record's property into the value a plan row stores for one column. PlanNameRules derives
 * a bit mask from the column's name, and PlanStoredValue takes that mask, reads the property,
 * converts it to a QVariant and then applies the column's flags and the name rules in a fixed
 * order. An empty optional means there is no value to give for the column, which differs from a
 * null QVariant, the value for a missing stock year. Colour marks take a separate path through
 * PlanColourCode.
 */
#include "forest/storage/plan/values.h"

#include "forest/codes/numbers.h"
#include "forest/codes/text.h"
#include "forest/element/columns.h"
#include "forest/records/colourmarks.h"

namespace {

bool Is(const char* a, const char* b) { return a && qstricmp(a, b) == 0; }
bool StartsWith(const char* a, const char* prefix) { return a && qstrnicmp(a, prefix, qstrlen(prefix)) == 0; }

}  // namespace

quint8 PlanNameRules(const TPlanColumn& c)
{
    quint8 rules = 0;
    if (StartsWith(c.column, "STAV_ZPRAC") || Is(c.column, "TO_STAV_ZPRAC") || Is(c.column, "TV_STAV_ZPRAC"))
        rules |= kPlanRuleUnderBark;
    if (Is(c.column, "IMISE")) rules |= kPlanRuleImise;
    if (StartsWith(c.column, "ORG_UROVEN") || Is(c.column, "NP_Z_KOD_2020")) rules |= kPlanRuleOnlyValue;
    return rules;
}

QVariant PlanPropertyVariant(const TColumnDef* def, const TPropValue& v)
{
    switch (def->typ) {
    case TColTyp::Int:
    case TColTyp::Bool:
        return QVariant(qint64(PropValueOrdinal(v)));
    case TColTyp::Dbl:
        return QVariant(PropValueFloat(v));
    case TColTyp::Text:
        return QVariant(PropValueString(v));
    }
    return {};
}

std::optional<QVariant> PlanStoredValue(TElement* source, const TPlanColumn& c, const TColumnDef* def,
    quint8 nameRules, bool readRoutine, const TColumnTable* table)
{
    // Tested before the definition, so these columns get a value even when def is null.
    if (nameRules & kPlanRuleUnderBark) return QVariant(QString());
    if (!def) return std::nullopt;
    if (!table) table = TableOfColumn(def);
    TPropValue pv;
    // The field is read directly only if no routine is asked for and both the field and its table
    // are known.
    if (readRoutine || (c.flags & kPlanR) || !def->field || !table) {
        pv = dx::detail::ReadColumn(source, table, def);
    } else {
        switch (def->typ) {
        case TColTyp::Int:
            pv = TPropValue(qint64(ColumnInt(source, *table, *def)));
            break;
        case TColTyp::Bool:
            pv = TPropValue(qint64(ColumnBool(source, *table, *def)));
            break;
        case TColTyp::Dbl:
            pv = TPropValue(ColumnDbl(source, *table, *def));
            break;
        case TColTyp::Text:
            pv = TPropValue(ColumnText(source, *table, *def));
            break;
        }
    }
    QVariant v = PlanPropertyVariant(def, pv);
    if (c.kind == TPlanKind::Digits) {
        bool ok = false;
        // Text without digits, or with too many for 64 bits, fails to convert and becomes 0.
        const qint64 n = KeepDigits(v.toString()).toLongLong(&ok);
        v = QVariant(ok ? n : qint64(0));
    }
    if (c.flags & kPlanRound2) v = QVariant(RoundToPowerOf10(-2, v.toDouble()));
    if (c.flags & kPlanOffice) v = QVariant(qint64(PlanStoredOfficeCode(v.toLongLong())));
    if (c.flags & kPlanDigitsOnWrite) v = QVariant(DigitsOrZero(v.toString()));
    if (c.flags & kPlanNoBlanksOnWrite) v = QVariant(RemoveSpaces(v.toString()));
    if (c.flags & kPlanTrimOnWrite) v = QVariant(v.toString().trimmed());
    if (c.flags & kPlanStockYear) {
        // Two digits for every year; no year is the empty value, so that a
        // year the user cleared neither stays behind nor reads back as 2000.
        const qint64 y = StockYearToStored(v.toLongLong());
        // Returns at once, so the name rules below don't apply to stock years.
        return y < 0 ? QVariant() : QVariant(y);
    }
    if (nameRules & kPlanRuleImise && v.toString() == QLatin1String("0/1"))
        v = QVariant(QStringLiteral("01"));
    if (nameRules & kPlanRuleOnlyValue && v.toString().isEmpty()) return std::nullopt;
    return v;
}

// Codes below 200000 are shifted up: 123 becomes 200123, while 200123 stays, so converting a
// non-negative code twice does no harm.
qint32 PlanStoredOfficeCode(qint64 code) { return qint32(code < 200000 ? code + 200000 : code); }

int PlanColourCode(TObecnyLesniPrvek& record, const QString& propertyName)
{
    const TColor c = GetBarva(&record, propertyName);
    // This colour bypasses ColorToBarvaCode because its code depends on the storage in use.
    if (c == cl3DLight) return SQLiteStorage() ? 0 : -1;
    return ColorToBarvaCode(c);
}
