/*
 * Builds the single list of compartment operations, finds entries in it by name and checks and
 * hands over the values of a call. A caller looks an operation up, may test its numbers against
 * the declared ranges, and then calls its run function, which draws each value through a typed
 * getter that raises Exception on a missing or wrong kind. The list is built once and handed out
 * as const, so pointers to entries stay valid afterwards.
 */
#include "forest/operations/optable.h"

#include "platform/errors/exception.h"
#include "platform/tables/tables.h"

#include <QSet>

#include <algorithm>
#include <cassert>

namespace {

// Positions follow the alternatives of TOperationArgs::TValue, as do the numbers the getters pass
// to Take; reordering the variant means changing all three. Both table kinds read "tabulka".
const char* KindName(int index)
{
    static const char* const names[]
        = {"nic", "logická hodnota", "celé číslo", "číslo", "text", "tabulka", "tabulka", "prvek"};
    return index >= 0 && index < int(std::size(names)) ? names[index] : "?";
}

TOperationTable BuildTable()
{
    TOperationTable t;
    AddEntryModeOperations(t);
    AddTargetSetOperations(t);
    AddMzdOperations(t);
    AddProtectionOperations(t);
    AddPollutionOperations(t);
    AddSiteCodeOperations(t);
    AddStockOperations(t);
    AddInterventionOperations(t);
    AddNoteOperations(t);
    AddStructureOperations(t);
    AddOwnerParcelOperations(t);
    AddAreaFilterOperations(t);
    AddContentFilterOperations(t);
    AddAgeingOperations(t);
    AddRecomputeOperations(t);
    AddFellingRepairOperations(t);
    AddCancelOperations(t);
    AddRemovalOperations(t);
    AddBarkOperations(t);
    AddOrgRepairOperations(t);
    AddDesignationOperations(t);
#ifndef NDEBUG
    // Debug builds only. Names are compared in upper case because FindOperation ignores case and
    // returns the first match, so a second entry differing only in case could not be reached.
    QSet<QString> names;
    for (const TOperation& op : t) {
        assert(op.run);
        for (const TOperationParam& p : op.params)
            if (p.kind == TParamKind::Int || p.kind == TParamKind::Double)
                assert(p.range && p.range->min <= p.range->max);
        assert(!names.contains(op.name.toUpper()));
        names.insert(op.name.toUpper());
    }
#endif
    return t;
}

}  // namespace

const TOperationTable& Operations()
{
    // Built on first use, so the order in which static objects of different files are initialised
    // does not matter.
    static const TOperationTable table = BuildTable();
    return table;
}

const TOperation* FindOperation(const QString& name)
{
    // Blanks around the requested name are dropped, so " prevedPEnaEL " is found too.
    for (const TOperation& op : Operations())
        if (op.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0) return &op;
    return nullptr;
}

QString HodnotaMimoRozsah(const TOperation& op, const TOperationParam& p, double value)
{
    // Both ends pass. NaN fails both comparisons and is therefore refused wherever a range exists.
    if (!p.range || (value >= p.range->min && value <= p.range->max)) return {};
    return QString::fromUtf8("Parametr %1 operace %2 má hodnotu %3 mimo rozsah %4 až %5.")
        .arg(p.name, op.name, QString::number(value, 'g', 12), QString::number(p.range->min, 'g', 12),
            QString::number(p.range->max, 'g', 12));
}

QString HodnotaMimoRozsah(const TOperation& op, const TOperationArgs& args)
{
    // Only positions present on both sides are checked; a missing value raises later, when the
    // operation reads it.
    const int n = std::min(int(op.params.size()), args.Count());
    for (int i = 0; i < n; ++i) {
        const TOperationParam& p = op.params[size_t(i)];
        if (p.kind != TParamKind::Int && p.kind != TParamKind::Double) continue;
        double value = 0;
        try {
            // Double also accepts integers, so one call serves both numeric kinds. A fractional
            // value for an Int parameter can pass here and is refused by Int.
            value = args.Double(i);
        } catch (const std::exception&) {
            continue;  // not a number: the operation names the fault
        }
        QString why = HodnotaMimoRozsah(op, p, value);
        if (!why.isEmpty()) return why;
    }
    return {};
}

const TOperationArgs::TValue& TOperationArgs::At(int i) const
{
    if (i < 0 || i >= int(m_values.size()))
        throw Exception(QStringLiteral("Operaci chybí parametr číslo %1.").arg(i + 1));
    return m_values[size_t(i)];
}

void TOperationArgs::Set(int i, TValue v)
{
    assert(i >= 0);
    // Skipped positions hold the empty alternative: Set(2, v) on no values gives a Count of 3, and
    // reading position 0 reports "nic".
    if (i >= int(m_values.size())) m_values.resize(size_t(i) + 1);
    m_values[size_t(i)] = std::move(v);
}

template <class T> static T Take(const TOperationArgs::TValue& v, int i, int wantedIndex)
{
    if (const T* p = std::get_if<T>(&v)) return *p;
    throw Exception(QStringLiteral("Parametr číslo %1 operace má být %2, je %3.")
                        .arg(i + 1)
                        .arg(QString::fromUtf8(KindName(wantedIndex)))
                        .arg(QString::fromUtf8(KindName(int(v.index())))));
}

bool TOperationArgs::Bool(int i) const { return Take<bool>(At(i), i, 1); }
qint32 TOperationArgs::Int(int i) const { return Take<qint32>(At(i), i, 2); }
double TOperationArgs::Double(int i) const
{
    const TValue& v = At(i);
    // A 32-bit integer fits a double exactly, so 7 is taken as 7.0; the reverse is not done.
    if (const qint32* n = std::get_if<qint32>(&v)) return *n;
    return Take<double>(v, i, 3);
}
QString TOperationArgs::Text(int i) const { return Take<QString>(At(i), i, 4); }
TTable* TOperationArgs::Table(int i) const { return Take<TTable*>(At(i), i, 5); }
TDataSet* TOperationArgs::DataSet(int i) const
{
    const TValue& v = At(i);
    // A table is stored under its own pointer type, so it has to be tried first and widened to its
    // base here.
    if (TTable* const* t = std::get_if<TTable*>(&v)) return static_cast<TDataSet*>(*t);
    return Take<TDataSet*>(v, i, 6);
}
TElement* TOperationArgs::Element(int i) const { return Take<TElement*>(At(i), i, 7); }
