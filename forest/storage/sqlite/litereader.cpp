#include "forest/storage/sqlite/litereader.h"

#include "forest/codes/derivations.h"
#include "forest/codes/numbers.h"
#include "forest/codes/text.h"
#include "forest/element/columns.h"
#include "forest/records/colourmarks.h"
#include "forest/records/records.h"
#include "forest/records/stock.h"
#include "forest/storage/plan/builder.h"
#include "forest/storage/plan/columns.h"
#include "forest/storage/sqlite/litemodule.h"
#include "forest/storage/sqlite/literows.h"
#include "platform/errors/exception.h"
#include "platform/tables/sqlstatement.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <vector>

using dx::tables::TSqlType;

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// A value that cannot be read as what its column holds.
class EBadValue : public Exception {
public:
    using Exception::Exception;
};

// ---- the columns: the plan's tables (plan/columns.h) ----------------------------------

using TCols = std::vector<const TPlanColumn*>;
enum class TPart : quint8 { All, Common, Protection };

// The entries of a plan table the SQLite format stores; Common: those that
// are not protection codes, Protection: only those.
const TCols& Lite(TPlanTable table, TPart part = TPart::All)
{
    static std::map<std::pair<TPlanTable, TPart>, TCols> cache;
    static std::mutex lock;
    const std::lock_guard<std::mutex> guard(lock);
    const auto key = std::make_pair(table, part);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    TCols cols;
    const TPlanTableInfo& info = PlanColumns(table);
    for (int i = 0; i < info.count; ++i) {
        const TPlanColumn& c = info.cols[i];
        if (!PlanFormatHas(c, TPlanFormat::Lite)) continue;
        const bool protection = c.flags & kPlanProtection;
        if ((part == TPart::Common && protection) || (part == TPart::Protection && !protection)) continue;
        cols.push_back(&c);
    }
    return cache.emplace(key, std::move(cols)).first->second;
}

// The entries of cols from the one of column from (nullptr: the first) up
// to the one of column to (nullptr: the end), that one left out.
TCols Slice(const TCols& cols, const char* from, const char* to)
{
    auto at = [&](const char* column) {
        for (auto it = cols.begin(); it != cols.end(); ++it)
            if ((*it)->column && qstricmp((*it)->column, column) == 0) return it;
        return cols.end();
    };
    return TCols(from ? at(from) : cols.begin(), to ? at(to) : cols.end());
}

// Columns the reader reads in code rather than by the generic loop.
bool ReadInCode(const TPlanColumn& c)
{
    return (c.flags & kPlanStockYear) || (c.column && qstricmp(c.column, "MZD") == 0)
        || (c.flags & kPlanOfGroup);
}

// The step label reported when a later afforestation column fails.
const char* StepLabel(const char* column, bool twin)
{
    static const struct {
        const char* column;
        const char* data;
        const char* twin;
    } kSteps[] = {{"ZAL_P", "a4", "a9"}, {"ZAL_DR", "a5", "a10"}, {"ZAL_DR_P", "a6", "a12"},
        {"ZpZadZal", "a7", nullptr}};
    for (const auto& s : kSteps)
        if (column && qstricmp(column, s.column) == 0) return twin ? s.twin : s.data;
    return nullptr;
}

// ---- tables -------------------------------------------------------------------------

// Odd finds a compartment row by its ID alone, OddKey by (VAZBA, ODD, ID),
// the columns of the compartment table's index.
enum class T : quint8 {
    LHC, Odd, DL, POROST, Prekryv, ZvlSt, BZL, JINE, OST, SK, ETAZ, DR, Zalesneni, Poskoz, OddKey, Count
};

struct TTableDef {
    const char* table;
    const char* queryName;  // named in messages
    const char* order;      // after VAZBA
};
const TTableDef kDefs[] = {
    {"lhc", "FD_LHC", ""},
    {"Oddeleni", "FD_Odd", ""},
    {"dilec", "FD_DL", "DIL,ID"},
    {"porost", "FD_POROST", "POR,ID"},
    {"prekryv", "FD_Prekryv", "ID"},
    {"ZvlSt", "FD_zvlSt", "ID"},
    {"bezlesi", "FD_BZL", "BZL,ID"},
    {"jine_poz", "FD_JINE", "JP,ID"},
    {"ost_poz", "FD_OST", "OST,ID"},
    {"ps", "FD_SK", "PSK,ID"},
    {"etaz", "FD_ETAZ", "ETAZ,ID"},
    {"drevina", "FD_DR", "ID"},
    {"zalesneni", "FD_Zalesneni", "ID"},
    {"poskoz", "FD_Poskoz", "Druh_poskozeni"},
    {"Oddeleni", "FD_Odd", ""},
};

QString Quote(const QString& identifier)
{
    QString q = identifier;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString NumberText(double v)
{
    return QString::number(v, 'g', 15);
}

} // namespace

// ---- the reader ------------------------------------------------------------------------

struct TLiteReader::Impl {
    dx::tables::TSqlConnection& plan;
    TEditionSettings edition;
    TVcetneBarev colours = BezBarvy1;

    // One prepared statement per table and what its columns are.
    struct TTable {
        bool tried = false;
        bool usable = false;
        dx::tables::TSqlStatement st;
        QString sql;
        QHash<QString, int> columns;  // upper-cased name -> index
        T t = T::Count;
    };
    TTable tables[size_t(T::Count)];

    // Resolved properties per class and name.
    std::map<std::pair<TElementClass, QString>, const TColumnDef*> resolved;
    QSet<QString> unresolved;
    qint64 rowsRead = 0;
    qint64 fullScanSteps = 0;

    // The row being read, for messages.
    TTable* row = nullptr;

    quint32 editions = 0;  // the kPlanPark ... kPlanMorvel bits of the editions that are on

    Impl(dx::tables::TSqlConnection& c, const TEditionSettings& e) : plan(c), edition(e)
    {
        editions = (e.VerzeProPark ? kPlanPark : 0u) | (e.VerzeProVRMDolvin ? kPlanVrm : 0u)
            | (e.VerzeProTalvo ? kPlanTalvo : 0u) | (e.VerzeProArdvel ? kPlanArdvel : 0u)
            | (e.VerzeProMorvel ? kPlanMorvel : 0u);
    }

    // A table or column the database lacks is told once per database and
    // run, not at every compartment of a walk over the unit.
    void ReportOnce(const QString& text)
    {
        static QSet<QString> told;
        const QString key = plan.DatabaseName() + QLatin1Char('\n') + text;
        if (told.contains(key)) return;
        told.insert(key);
        dx::ui::ui().message(text, dx::ui::MessageKind::Warning);
    }

    // The table's statement, prepared on first use; nullptr when the table
    // cannot be read (reported once).
    TTable* Table(T t)
    {
        TTable& tab = tables[size_t(t)];
        if (tab.tried) return tab.usable ? &tab : nullptr;
        tab.tried = true;
        tab.t = t;
        const TTableDef& def = kDefs[size_t(t)];
        if (!plan.Handle()) return nullptr;
        // The columns first: "select *" of a table that is not there fails.
        dx::tables::TSqlStatement probe;
        if (!probe.Prepare(
                plan, QStringLiteral("select * from ") + Quote(QLatin1String(def.table)) + QStringLiteral(" where 0"))) {
            ReportOnce(U("V databázi plánu chybí tabulka %1; její řádky nebudou načteny.").arg(QLatin1String(def.table)));
            return nullptr;
        }
        QHash<QString, int> cols;
        for (int i = 0; i < probe.ColumnCount(); ++i) cols.insert(probe.ColumnName(i).toUpper(), i);
        probe.Finalize();

        QString sql = QStringLiteral("select * from ") + Quote(QLatin1String(def.table));
        if (t == T::LHC) {
            sql += cols.contains(QStringLiteral("ID")) ? QStringLiteral(" where \"ID\" = ?1 or ?1 is null")
                                                       : QStringLiteral(" where ?1 is null or 1");
            sql += QStringLiteral(" limit 1");
        } else if (t == T::Odd || t == T::OddKey) {
            if (!cols.contains(QStringLiteral("ID"))) {
                ReportOnce(U("V tabulce %1 chybí sloupec ID; oddělení nelze načíst.").arg(QLatin1String(def.table)));
                return nullptr;
            }
            if (t == T::OddKey && cols.contains(QStringLiteral("VAZBA")) && cols.contains(QStringLiteral("ODD")))
                sql += QStringLiteral(" where \"VAZBA\" = ?2 and \"ODD\" = ?3 and \"ID\" = ?1");
            else
                sql += QStringLiteral(" where \"ID\" = ?1");
        } else {
            if (!cols.contains(QStringLiteral("VAZBA"))) {
                ReportOnce(U("V tabulce %1 chybí sloupec VAZBA; její řádky nebudou načteny.")
                               .arg(QLatin1String(def.table)));
                return nullptr;
            }
            sql += QStringLiteral(" where \"VAZBA\" = ?1 order by \"VAZBA\"");
            for (const QString& c : QString::fromLatin1(def.order).split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (cols.contains(c.toUpper())) sql += QStringLiteral(", ") + Quote(c);
        }
        if (!tab.st.Prepare(plan, sql)) {
            ReportOnce(U("Tabulku %1 nelze číst: %2").arg(QLatin1String(def.table), tab.st.ErrorText()));
            return nullptr;
        }
        tab.sql = sql;
        tab.columns = cols;
        tab.usable = true;
        return &tab;
    }

    // Runs the table's statement for the key; the rows are visited by Step.
    void Start(TTable* tab, std::optional<qint64> key)
    {
        fullScanSteps += tab->st.TakeFullScanSteps();
        tab->st.Reset();
        if (key)
            tab->st.BindInt64(1, *key);
        else
            tab->st.BindNull(1);
    }
    bool Step(TTable* tab)
    {
        const dx::tables::TSqlStep rc = tab->st.Step();
        if (rc == dx::tables::TSqlStep::Row) {
            ++rowsRead;
            return true;
        }
        fullScanSteps += tab->st.TakeFullScanSteps();
        if (rc != dx::tables::TSqlStep::Done)
            throw Exception(U("Chyba při čtení tabulky %1: %2")
                                .arg(QLatin1String(kDefs[size_t(tab->t)].table), tab->st.ErrorText()));
        return false;
    }
    int Col(const TTable* tab, const char* name) const
    {
        return tab->columns.value(QString::fromLatin1(name).toUpper(), -1);
    }
    bool Has(const TTable* tab, const char* name) const { return Col(tab, name) >= 0; }

    // ---- values of the current row ----
    QString Where(const TTable* tab, const char* column) const
    {
        QString where = U("tabulka %1, sloupec %2").arg(QLatin1String(kDefs[size_t(tab->t)].table), QLatin1String(column));
        const int id = Col(tab, "ID");
        if (id >= 0 && tab->st.ColumnType(id) == TSqlType::Integer)
            where += U(", řádek ID %1").arg(tab->st.ColumnInt64(id));
        return where;
    }
    [[noreturn]] void Bad(const TTable* tab, const char* column, const QString& why) const
    {
        throw EBadValue(U("Poškozená hodnota (%1): %2").arg(Where(tab, column), why));
    }
    QString RawText(const TTable* tab, int i) const
    {
        return tab->st.ColumnText(i);
    }
    QString Text(const TTable* tab, const char* column) const
    {
        const int i = Col(tab, column);
        if (i < 0) return QString();
        switch (tab->st.ColumnType(i)) {
        case TSqlType::Null: return QString();
        case TSqlType::Integer: return QString::number(tab->st.ColumnInt64(i));
        case TSqlType::Float: return NumberText(tab->st.ColumnDouble(i));
        case TSqlType::Text: return RawText(tab, i);
        default: Bad(tab, column, U("binární data místo textu"));
        }
    }
    double Number(const TTable* tab, const char* column) const
    {
        const int i = Col(tab, column);
        if (i < 0) return 0;
        double v = 0;
        switch (tab->st.ColumnType(i)) {
        case TSqlType::Null: return 0;
        case TSqlType::Integer: return double(tab->st.ColumnInt64(i));
        case TSqlType::Float: v = tab->st.ColumnDouble(i); break;
        case TSqlType::Text: {
            QString s = RawText(tab, i).trimmed();
            if (s.isEmpty()) return 0;
            bool ok = false;
            v = s.toDouble(&ok);
            if (!ok) v = s.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            if (!ok) Bad(tab, column, U("„%1“ není číslo").arg(RawText(tab, i)));
            break;
        }
        default: Bad(tab, column, U("binární data místo čísla"));
        }
        if (!std::isfinite(v)) Bad(tab, column, U("číslo mimo rozsah"));
        return v;
    }
    qint64 Integer(const TTable* tab, const char* column) const
    {
        const int i = Col(tab, column);
        if (i < 0) return 0;
        qint64 v = 0;
        if (tab->st.ColumnType(i) == TSqlType::Integer) {
            v = tab->st.ColumnInt64(i);
        } else {
            // A whole number written as text or as a real reads as that
            // number; a fraction goes to the nearest, halves to even.
            const double d = Number(tab, column);
            if (std::fabs(d) > double(std::numeric_limits<qint32>::max()))
                Bad(tab, column, U("číslo %1 je mimo rozsah").arg(NumberText(d)));
            v = qint64(std::nearbyint(d));
        }
        if (v > std::numeric_limits<qint32>::max() || v < std::numeric_limits<qint32>::min())
            Bad(tab, column, U("číslo %1 je mimo rozsah").arg(v));
        return v;
    }

    // ---- writing into records ----
    const TColumnDef* Resolve(TElement* record, const char* property)
    {
        const TElementClass cls = &record->ClassType();
        const auto key = std::make_pair(cls, QString::fromLatin1(property));
        if (auto it = resolved.find(key); it != resolved.end()) return it->second;
        const TColumnDef* found = nullptr;
        for (const QString& name : key.second.split(QLatin1Char('|'))) {
            found = FindColumn(cls, name.toLatin1().constData());
            if (found) break;
        }
        if (!found) unresolved.insert(cls->name + QLatin1Char('.') + key.second);
        resolved.emplace(key, found);
        return found;
    }

    bool EditionOn(const TPlanColumn& c) const
    {
        return PlanEditionApplies(c, TPlanFormat::Lite, editions, false);
    }

    void ReportMissing(const TTable* tab, const char* column)
    {
        ReportOnce(U("V tabulce %1 chybí sloupec %2; jeho hodnoty nebudou načteny.")
                       .arg(QLatin1String(kDefs[size_t(tab->t)].table), QLatin1String(column)));
    }

    // One column of the current row into the record.
    void Put(TElement* record, const TTable* tab, const TPlanColumn& m)
    {
        const TColumnDef* c = Resolve(record, m.property);
        if (!c) return;
        TPropValue v;
        switch (m.kind) {
        case TPlanKind::Int:
            v = Integer(tab, m.column);
            break;
        case TPlanKind::Float:
            v = m.flags & kPlanR6 ? RoundTo6Decimals(Number(tab, m.column)) : Number(tab, m.column);
            break;
        case TPlanKind::Text:
        case TPlanKind::TextReadInt:
            v = Text(tab, m.column);
            break;
        case TPlanKind::Digits:
            v = qint64(DigitsToIntSafe(Text(tab, m.column)));
            break;
        }
        // Into what the property holds.
        switch (c->typ) {
        case TColTyp::Int:
        case TColTyp::Bool:
            if (std::holds_alternative<double>(v)) v = qint64(std::nearbyint(std::get<double>(v)));
            if (std::holds_alternative<QString>(v)) {
                const QString s = std::get<QString>(v).trimmed();
                bool ok = s.isEmpty();
                const qint64 n = ok ? 0 : s.toLongLong(&ok);
                if (!ok) Bad(tab, m.column, U("„%1“ není celé číslo").arg(s));
                v = n;
            }
            break;
        case TColTyp::Dbl:
            if (std::holds_alternative<qint64>(v)) v = double(std::get<qint64>(v));
            if (std::holds_alternative<QString>(v)) v = Number(tab, m.column);
            break;
        case TColTyp::Text:
            if (std::holds_alternative<qint64>(v)) v = QString::number(std::get<qint64>(v));
            if (std::holds_alternative<double>(v)) v = NumberText(std::get<double>(v));
            break;
        }
        WriteColumnValue(record, c, v);
    }

    // Reads the data columns of the entries in order (those of editions
    // that are off are left out; a column the table lacks is reported
    // unless the entry reads it only when present); label: the last step
    // passed.
    void Columns(TElement* record, const TTable* tab, const TCols& cols, QString* label = nullptr)
    {
        for (const TPlanColumn* m : cols) {
            if (!m->column || !m->property || m->flags & kPlanNoRead || ReadInCode(*m)) continue;
            if (!EditionOn(*m)) continue;
            if (!Has(tab, m->column)) {
                if (!(m->flags & kPlanIfPresent)) ReportMissing(tab, m->column);
                continue;
            }
            if (m->flags & kPlanIfValue && tab->st.ColumnType(Col(tab, m->column)) == TSqlType::Null)
                continue;
            Put(record, tab, *m);
            if (label)
                if (const char* l = StepLabel(m->column, false)) *label = QLatin1String(l);
        }
    }

    // The colour twins of the entries, when colours are read; a twin the
    // table lacks marks nothing.
    void Twins(TObecnyLesniPrvek* record, const TTable* tab, const TCols& cols, QString* label = nullptr)
    {
        if (colours != VcetneBarvy1) return;
        bool created = false;
        for (const TPlanColumn* w : cols) {
            if (!w->twin || !w->twinKey || w->flags & kPlanNoTwinRead) continue;
            if (!EditionOn(*w) || !Has(tab, w->twin)) continue;
            const qint64 code = Integer(tab, w->twin);
            if (!created) {
                VlastnostiMNCreateKdyzNejsou(record);
                created = true;
                if (label) *label = QStringLiteral("a8");
            }
            SetBarva(record, QLatin1String(w->twinKey), BarvaCodeToColor(int(code)));
            if (label)
                if (const char* l = StepLabel(w->column, true)) *label = QLatin1String(l);
        }
    }

    void Message(const QString& text) { dx::ui::ui().message(text, dx::ui::MessageKind::Warning); }

    qint64 RowId(const TTable* tab) { return Has(tab, "ID") ? Integer(tab, "ID") : 0; }
    void Identity(TObecnyLesniPrvek* r, const TTable* tab)
    {
        r->SetRId(qint32(RowId(tab)));
        r->SetVazba(qint32(Integer(tab, "VAZBA")));
    }

    // ---- the levels ----
    void ReadArea(TLesniPlosnyPrvek* r, const TTable* tab, TPlanTable areal);
    void ReadStand(TPorost* stand, const TTable* tab);
    void ReadStandGroup(TPorostniSkupina* g, TPorost* stand, const TTable* tab);
    void ReadStorey(TEtaz* e, const TTable* tab);
    void ReadSpecies(TDrevina* d, const TTable* tab);
    void OwnerTransfer(TLesniPlosnyPrvek* r, TPorost* stand);

    void WalkStand(TPorost* stand, qint64 standId);
    void WalkStandGroup(TPorostniSkupina* g, qint64 groupId);
    void WalkStorey(TEtaz* e, qint64 storeyId);

    // Calls f on each row of the parent. The levels below use statements of
    // their own, so this one stays on its row while the subtree is read.
    // Where the reading goes on after a damaged row (goesOn), a damaged
    // value that f lets through is reported and the next row is read.
    template <class F>
    void EachRow(T t, qint64 parentId, F&& f, bool goesOn = true)
    {
        TTable* tab = Table(t);
        if (!tab) return;
        Start(tab, parentId);
        while (Step(tab)) {
            if (!goesOn) {
                f(tab);
                continue;
            }
            try {
                f(tab);
            } catch (const EBadValue& e) {
                Message(U("Řádek tabulky %1 nelze načíst a bude vynechán.\n").arg(QLatin1String(kDefs[size_t(t)].table))
                    + e.Message());
            }
        }
    }
    TPropValue Value(TElement* record, const char* property)
    {
        const TColumnDef* c = Resolve(record, property);
        return c ? dx::detail::ReadColumn(record, TableOfColumn(c), c) : TPropValue();
    }
};

void TLiteReader::Impl::OwnerTransfer(TLesniPlosnyPrvek* r, TPorost* stand)
{
    if (const TColumnDef* c = Resolve(r, "MAJ_KODtransf"))
        WriteColumnValue(r, c, TPropValue(PropValueString(Value(stand, "MAJ_KOD"))));
    if (const TColumnDef* c = Resolve(r, "MAJ_DRUHtransf"))
        WriteColumnValue(r, c, TPropValue(PropValueOrdinal(Value(stand, "MAJ_DRUH"))));
}

void TLiteReader::Impl::ReadArea(TLesniPlosnyPrvek* r, const TTable* tab, TPlanTable areal)
{
    // The forest type and target set: a failure is reported and the
    // protection codes are read all the same.
    try {
        Columns(r, tab, Lite(areal, TPart::Common));
        Twins(r, tab, Lite(areal, TPart::Common));
    } catch (const EBadValue& e) {
        Message(U("NactiPolozkyOchrPrirSltLtPlt_DBVCL - chyba v tabulce ")
            + QLatin1String(kDefs[size_t(tab->t)].queryName) + QLatin1Char('\n') + e.Message());
    }
    if (Has(tab, "EVL_KOD")) {
        Columns(r, tab, Lite(areal, TPart::Protection));
        if (Has(tab, "EVL_KOD_br")) Twins(r, tab, Lite(areal, TPart::Protection));
    }
}

void TLiteReader::Impl::ReadStand(TPorost* stand, const TTable* tab)
{
    Identity(stand, tab);
    Columns(stand, tab, Lite(TPlanTable::Porost));
    stand->SetPuvodni_oznaceni(Text(tab, "POR"));
    TZvlStMN* statuses = stand->ZvlStMn();
    if (statuses->Count() == 1) {
        if (const TColumnDef* c = Resolve(statuses->At(0), "Z_Porostu"))
            WriteColumnValue(statuses->At(0), c, TPropValue(qint64(1)));
    } else if (statuses->Count() > 1) {
        Message(U(" V porostu ") + stand->CeleOznaceni() + U(" už jsou zvláštní statuty."));
    }
    Twins(stand, tab, Lite(TPlanTable::Porost));
}

void TLiteReader::Impl::ReadStandGroup(TPorostniSkupina* g, TPorost* stand, const TTable* tab)
{
    Identity(g, tab);
    Columns(g, tab, Lite(TPlanTable::Skupina));
    g->SetPuvodni_oznaceni(Text(tab, "PSK"));
    // A terrain type "0" means none.
    if (Has(tab, "TER_TYP")) {
        QString t = Text(tab, "TER_TYP");
        t.remove(QLatin1Char(' '));
        if (t == QLatin1String("0"))
            if (const TColumnDef* c = Resolve(g, "TER_TYP")) WriteColumnValue(g, c, TPropValue(QString()));
    }
    OwnerTransfer(g, stand);
    ReadArea(g, tab, TPlanTable::ArealPS);
    Twins(g, tab, Lite(TPlanTable::Skupina));
}

void TLiteReader::Impl::ReadStorey(TEtaz* e, const TTable* tab)
{
    Identity(e, tab);
    Columns(e, tab, Lite(TPlanTable::Etaz));
    e->SetPuvodni_oznaceni(Text(tab, "ETAZ"));
    // Two-digit years of the stock survey (StockYearFromStored); an empty
    // value is no year (0).
    if (Has(tab, "Rok_zjisteni_zasoby")) {
        const qint64 y = Text(tab, "Rok_zjisteni_zasoby").trimmed().isEmpty()
            ? 0
            : StockYearFromStored(Integer(tab, "Rok_zjisteni_zasoby"));
        if (const TColumnDef* c = Resolve(e, "Rok_zjisteni_zasoby")) WriteColumnValue(e, c, TPropValue(y));
    } else {
        ReportMissing(tab, "Rok_zjisteni_zasoby");
    }
    // The minimum share of soil-improving species: an empty text clears it.
    if (Has(tab, "MZD")) {
        const QString mzd = Text(tab, "MZD").trimmed();
        if (const TColumnDef* c = Resolve(e, "MZDs|MZDi")) {
            if (c->typ == TColTyp::Text) {
                WriteColumnValue(e, c, TPropValue(mzd));
            } else {
                bool ok = mzd.isEmpty();
                const qint64 n = ok ? -1 : mzd.toLongLong(&ok);
                if (!ok) Bad(tab, "MZD", U("„%1“ není celé číslo").arg(mzd));
                WriteColumnValue(e, c, TPropValue(n));
            }
        }
    } else {
        ReportMissing(tab, "MZD");
    }
    if ((edition.VerzeProPark || edition.VerzeProMorvel) && Has(tab, "STR_VRS"))
        if (TPorostniSkupina* g = e->OwnerPorostniSkupina())
            if (const TColumnDef* c = Resolve(g, "STR_VRS")) WriteColumnValue(g, c, TPropValue(Text(tab, "STR_VRS")));
    Twins(e, tab, Lite(TPlanTable::Etaz));
}

void TLiteReader::Impl::ReadSpecies(TDrevina* d, const TTable* tab)
{
    Identity(d, tab);
    const TCols& cols = Lite(TPlanTable::Drevina);
    Columns(d, tab, Slice(cols, nullptr, "DR_TV"));
    d->SetPuvodni_oznaceni(Text(tab, "DR_ZKR"));
    // Stocks are stored under bark with a rounding correction + 5 in the
    // processing-state column; an empty column means stored as they are.
    auto overBark = [&](const char* property, qint64 correction) {
        const TColumnDef* c = Resolve(d, property);
        if (!c) return;
        const int v = int(PropValueOrdinal(Value(d, property)));
        WriteColumnValue(d, c, TPropValue(qint64(ConvertToOverBark(v, d->DR_ZKR())) - correction));
    };
    if (const int n = DigitsToIntSafe(Text(tab, "STAV_ZPRAC")); n != 0) {
        overBark("DR_ZAS_CEL", n - 5);
        overBark("DR_ZAS_HA", 0);
    }
    Columns(d, tab, Slice(cols, "DR_TV", "DR_TO"));
    if (const int n = DigitsToIntSafe(Text(tab, "TV_STAV_ZPRAC")); n != 0) {
        overBark("DR_TV", n - 5);
        overBark("N_ObjemHaTV", 0);
    }
    Columns(d, tab, Slice(cols, "DR_TO", "POC_JEHL"));
    if (const TColumnDef* c = Resolve(d, "DR_TVYB")) WriteColumnValue(d, c, TPropValue(qint64(0)));
    if (const int n = DigitsToIntSafe(Text(tab, "TO_STAV_ZPRAC")); n != 0) overBark("DR_TO", n - 5);
    Columns(d, tab, Slice(cols, "POC_JEHL", nullptr));
    Twins(d, tab, cols);
}

namespace {
QString RowText(const QString& vazba, const QString& id)
{
    return QStringLiteral("vazba=") + vazba + QStringLiteral("  id=") + id;
}
} // namespace

void TLiteReader::Impl::WalkStand(TPorost* stand, qint64 standId)
{
    // Category overlaps.
    EachRow(T::Prekryv, standId, [&](TTable* tab) {
        const QString key = Text(tab, "KTG_STR");
        TKategorie1MN* set = stand->Kategorie1Mn();
        set->SetNovyPrvek(key);
        auto* k = set->Current();
        if (!k) return;
        try {
            Identity(k, tab);
            k->SetPuvodni_oznaceni(key);
            Columns(k, tab, Lite(TPlanTable::Prekryv));
        } catch (const Exception& e) {
            Message(U("Chyba při načítání kategorie : ") + k->CeleOznaceni() + QLatin1Char('\n') + e.Message());
        }
    });
    // Special states: a row whose key the stand's own column made fills
    // that record; a row already read is not read twice.
    EachRow(T::ZvlSt, standId, [&](TTable* tab) {
        const QString key = Text(tab, "ZVL_STATUT");
        TZvlStMN* set = stand->ZvlStMn();
        set->SetNovyPrvek(key);
        TZvlSt* z = set->Current();
        if (!z) {
            set->SetJmenoAktualnihoPrvku(key);
            z = set->Current();
            if (!z || !z->BylNoveVytvoren()) return;
        }
        try {
            Identity(z, tab);
            z->SetPuvodni_oznaceni(key);
            Columns(z, tab, Lite(TPlanTable::ZvlSt));
        } catch (const Exception& e) {
            Message(U("Chyba při načítání ZvlSt : ") + z->CeleOznaceni() + QLatin1Char('\n') + e.Message());
            return;
        }
        try {
            Twins(z, tab, Lite(TPlanTable::ZvlSt));
        } catch (const Exception& e) {
            Message(U("Chyba při načítání barva ZvlSt : ") + z->CeleOznaceni() + QLatin1Char('\n') + e.Message());
        }
    });
    // The stand's own status that no row carries stays a new record beside
    // the statuses of the rows (none of them is given up for it, which
    // would lose that row's status at the next save); the stand is edited
    // so that the next save stores it.
    {
        TZvlStMN* set = stand->ZvlStMn();
        if (set->Count() > 1 && set->At(0)->BylNoveVytvoren()) stand->SetBylEditovan(true);
    }
    // Barren land: repeated numbers get the letters a, b, ...
    EachRow(T::BZL, standId, [&](TTable* tab) {
        TBezlesi* b = nullptr;
        const qint64 number = Integer(tab, "BZL");
        if (number == 0) {
            Message(stand->CeleOznaceni() + U(" vyskytuje se chybné označení bezlesi."));
            return;
        }
        TBezlesiMN* set = stand->BezlesiMN();
        const QString key = QString::number(number);
        set->SetNovyPrvek(key);
        for (ushort letter = 'a'; !set->Current() && letter < 0xD800; ++letter)
            set->SetNovyPrvek(key + QChar(letter));
        b = set->Current();
        if (!b) return;
        const QString made = set->KratkeJmeno(b);
        try {
            Identity(b, tab);
            const TCols& cols = Lite(TPlanTable::Bezlesi);
            Columns(b, tab, TCols(cols.begin(), cols.begin() + 1));
            b->SetPuvodni_oznaceni(key);
            Columns(b, tab, TCols(cols.begin() + 1, cols.end()));
            OwnerTransfer(b, stand);
            ReadArea(b, tab, TPlanTable::ArealBZL);
            Twins(b, tab, cols);
        } catch (const Exception& e) {
            Message(U("Chyba při načítání bezlesí : ") + b->CeleOznaceni() + QLatin1Char('\n') + e.Message());
        }
        // The number read renames the record; a repeated number keeps the
        // lettered key it was made under.
        if (set->KratkeJmeno(b) != made) b->SetName(set->JmenoProKlic(made));
    });
    EachRow(T::JINE, standId, [&](TTable* tab) {
        TJinyPozemekMN* set = stand->JinyPozemekMN();
        set->SetNovyPrvekVzdy(Text(tab, "JP"));
        TJinyPozemek* j = set->Current();
        if (!j) return;
        try {
            Identity(j, tab);
            Columns(j, tab, Lite(TPlanTable::JinyPozemek));
            j->SetPuvodni_oznaceni(QString::number(Integer(tab, "JP")));
            OwnerTransfer(j, stand);
            ReadArea(j, tab, TPlanTable::ArealJP);
            Twins(j, tab, Lite(TPlanTable::JinyPozemek));
        } catch (const Exception& e) {
            Message(U("Chyba při načítání jiného pozemku : ") + j->CeleOznaceni() + QLatin1Char('\n') + e.Message());
        }
    });
    EachRow(T::OST, standId, [&](TTable* tab) {
        TOstatniMN* set = stand->OstatniMN();
        set->SetNovyPrvekVzdy(Text(tab, "OST"));
        TOstatni* o = set->Current();
        if (!o) return;
        try {
            Identity(o, tab);
            Columns(o, tab, Lite(TPlanTable::Ostatni));
            o->SetPuvodni_oznaceni(QString::number(Integer(tab, "OST")));
            OwnerTransfer(o, stand);
            ReadArea(o, tab, TPlanTable::ArealOST);
            Twins(o, tab, Lite(TPlanTable::Ostatni));
        } catch (const Exception& e) {
            Message(U("Chyba při načítání ostatní plochy : ") + o->CeleOznaceni() + QLatin1Char('\n') + e.Message());
        }
    });
    // Stand groups.
    EachRow(T::SK, standId, [&](TTable* tab) {
        const QString psk = Text(tab, "PSK");
        const QString vazba = Text(tab, "VAZBA");
        const QString id = Text(tab, "ID");
        const QString rowText = QLatin1Char('"') + psk + QStringLiteral("\" VAZBA=") + vazba + QStringLiteral(" id=") + id;
        TPorostniSkupinaMN* set = stand->PorostniSkupinaMN();
        set->SetNovyPrvek(psk);
        TPorostniSkupina* g = set->Current();
        if (!g) {
            Message(stand->CeleOznaceni() + psk + U(" vyskytuje se duplicitní označení porostní skupiny.")
                + RowText(vazba, id));
            return;
        }
        try {
            ReadStandGroup(g, stand, tab);
        } catch (const Exception& e) {
            Message(QStringLiteral("Nemohu nacist polozky skupiny ") + stand->CeleOznaceni() + QLatin1Char(' ') + rowText
                + QLatin1Char('\n') + e.Message());
        }
        WalkStandGroup(g, RowId(tab));
    });
    if (TPorostniSkupinaMN* set = stand->PorostniSkupinaMN(); set->Count() > 0) set->SetAktualniPrvek(set->At(0));
}

void TLiteReader::Impl::WalkStandGroup(TPorostniSkupina* g, qint64 groupId)
{
    EachRow(T::ETAZ, groupId, [&](TTable* tab) {
        const QString key = Text(tab, "ETAZ");
        TEtazMN* set = g->EtazMN();
        set->SetNovyPrvek(key);
        TEtaz* e = set->Current();
        if (!e) {
            Message(g->CeleOznaceni() + key + U(" vyskytuje se duplicitní označení etáže.")
                + RowText(Text(tab, "VAZBA"), Text(tab, "ID")));
            return;
        }
        try {
            ReadStorey(e, tab);
        } catch (const EBadValue& x) {
            // Not a damaged row to skip: the compartment cannot be given.
            throw Exception(U("Chyba při načítání etáže : ") + e->CeleOznaceni() + QLatin1Char('\n') + x.Message());
        }
        WalkStorey(e, RowId(tab));
    }, false);
}

void TLiteReader::Impl::WalkStorey(TEtaz* e, qint64 storeyId)
{
    EachRow(T::Zalesneni, storeyId, [&](TTable* tab) {
        const QString key = Text(tab, "ZAL_DR");
        TZalesneniMN* set = e->ZalesneniMN();
        set->SetNovyPrvek(key);
        TZalesneni* z = set->Current();
        if (!z) {
            Message(e->CeleOznaceni() + key + U(" vyskytuje se duplicitní drevina k zalesnění.") + QLatin1Char(' ')
                + RowText(Text(tab, "VAZBA"), Text(tab, "ID")));
            return;
        }
        QString label;
        try {
            Identity(z, tab);
            z->SetPuvodni_oznaceni(key);
            Columns(z, tab, Lite(TPlanTable::Zalesneni), &label);
            Twins(z, tab, Lite(TPlanTable::Zalesneni), &label);
        } catch (const Exception& x) {
            Message(U("Chyba při načítání zalesnění : ") + label + QLatin1Char('\n') + x.Message());
            try {
                Message(U("Chyba při načítání zalesnění : ") + z->CeleOznaceni());
            } catch (...) {
            }
        }
    });
    // Species.
    EachRow(T::DR, storeyId, [&](TTable* tab) {
        const QString code = Text(tab, "DR_ZKR");
        TDrevinaMN* set = e->DrevinaMN();
        const int before = set->Count();
        set->SetNovyPrvek(code);
        if (!set->Current()) {
            set->SetJmenoAktualnihoPrvku(code);
            TDrevina* existing = set->Current();
            // A 100 % snag row makes way under a name of its own.
            if (existing && PropValueOrdinal(Value(existing, "PROC_SOUS")) == 100) {
                existing->SetName(set->JmenoProKlic(existing->DR_ZKR() + QStringLiteral("s DREV")));
                set->SetNovyPrvek(code);
            }
            if (set->Count() == before && Has(tab, "PROC_SOUS") && Integer(tab, "PROC_SOUS") == 100)
                set->SetNovyPrvek(code + QStringLiteral("s"));
        }
        // Only a species made for this row takes it: an existing one that
        // the tries above made current keeps its own row's values.
        TDrevina* d = set->Count() > before ? set->Current() : nullptr;
        const QString key = d ? set->KratkeJmeno(d) : QString();
        if (!d) {
            Message(e->CeleOznaceni() + code + U(" vyskytuje se duplicitní drevina.") + QLatin1Char(' ')
                + RowText(Text(tab, "VAZBA"), Text(tab, "ID")));
            return;
        }
        // The stock values are read as stored, not converted to under bark.
        try {
            TStockOverBarkScope off;
            ReadSpecies(d, tab);
        } catch (const Exception& x) {
            Message(U("Chyba při načítání dřeviny : ") + d->CeleOznaceni() + QLatin1Char('\n') + x.Message());
        }
        // The code read renames the record; a snag row keeps the key it was
        // made under, so that the next row of its code finds the live species.
        if (set->KratkeJmeno(d) != key) d->SetName(set->JmenoProKlic(key));
        // Damage (rows with kind and degree 0 are not damage).
        EachRow(T::Poskoz, RowId(tab), [&](TTable* pt) {
            const qint64 kind = Integer(pt, "Druh_poskozeni");
            const qint64 degree = Integer(pt, "Stupen_poskozeni");
            if (kind == 0 && degree == 0) return;
            TPoskozeniMN* ps = d->PoskozeniMN();
            ps->SetNovyPrvek(QString::number(kind));
            TPoskozeni* p = ps->Current();
            if (!p) {
                const QString id = Has(pt, "ID") ? Text(pt, "ID") : QString();
                Message(d->CeleOznaceni() + QString::number(kind) + U(" vyskytuje se duplicitní označení poškození.")
                    + QLatin1Char(' ') + RowText(Text(pt, "VAZBA"), id));
                return;
            }
            try {
                p->SetRId(0);
                p->SetVazba(qint32(Integer(pt, "VAZBA")));
                Columns(p, pt, Lite(TPlanTable::Poskozeni));
                p->SetPuvodni_oznaceni(QString::number(kind));
                Twins(p, pt, Lite(TPlanTable::Poskozeni));
            } catch (const Exception& x) {
                Message(U("Chyba při načítání poškození : ") + p->CeleOznaceni() + QLatin1Char('\n') + x.Message());
            }
        });
    });
}

namespace {
std::unique_ptr<TOddeleni> BuildCompartment(TLiteReader::Impl& m, TLiteReader::Impl::TTable* tab, qint64 rowId)
{
    using Impl = TLiteReader::Impl;
    if (!m.Step(tab)) return nullptr;
    auto odd = std::make_unique<TOddeleni>();
    auto fail = [&](const QString& what, TLesniPrvek* r, const Exception& e) {
        tab->st.Reset();
        throw Exception(U("Chyba při načítání ") + what + QStringLiteral(" : ") + r->CeleOznaceni()
            + QLatin1Char('\n') + e.Message());
    };
    try {
        m.Identity(odd.get(), tab);
        m.Columns(odd.get(), tab, Lite(TPlanTable::Oddeleni));
        odd->SetPuvodni_oznaceni(QString::number(m.Integer(tab, "ODD")));
        m.Twins(odd.get(), tab, Lite(TPlanTable::Oddeleni));
    } catch (const EBadValue& e) {
        fail(U("oddělení"), odd.get(), e);
    }
    m.EachRow(T::DL, rowId, [&](Impl::TTable* dt) {
        TDilecMN* dset = odd->DilecMN();
        dset->SetNovyPrvekVzdy(m.Text(dt, "DIL"));
        TDilec* dil = dset->Current();
        if (!dil) return;
        try {
            m.Identity(dil, dt);
            m.Columns(dil, dt, Lite(TPlanTable::Dilec));
            if (const TColumnDef* c = m.Resolve(dil, "DIL"))
                dil->SetPuvodni_oznaceni(PropValueString(dx::detail::ReadColumn(dil, TableOfColumn(c), c)));
            m.Twins(dil, dt, Lite(TPlanTable::Dilec));
        } catch (const EBadValue& e) {
            fail(U("dílce"), dil, e);
        }
        m.EachRow(T::POROST, m.RowId(dt), [&](Impl::TTable* pt) {
            TPorostMN* pset = dil->PorostMN();
            pset->SetNovyPrvek(m.Text(pt, "POR"));
            TPorost* stand = pset->Current();
            if (!stand) {
                // A repeated stand designation: the row and everything below
                // it is skipped, but the user must learn that stored rows
                // were left out, or a later save would seem to lose them.
                m.Message(dil->CeleOznaceni() + m.Text(pt, "POR")
                    + U(" vyskytuje se duplicitní označení porostu.") + QLatin1Char(' ')
                    + RowText(m.Text(pt, "VAZBA"), m.Text(pt, "ID")));
                return;
            }
            try {
                m.ReadStand(stand, pt);
            } catch (const EBadValue& e) {
                fail(U("porostu"), stand, e);
            }
            m.WalkStand(stand, m.RowId(pt));
        }, false);
        if (TPorostMN* pset = dil->PorostMN(); pset->Count() > 0) pset->SetAktualniPrvek(pset->At(0));
    }, false);
    tab->st.Reset();
    // Species and afforestation in the plan's order, in every storey.
    PlanOrderCompartment(*odd);
    if (TDilecMN* dset = odd->DilecMN(); dset->Count() > 0) {
        dset->SetAktualniPrvek(dset->At(0));
    }
    return odd;
}

} // namespace

TLiteReader::TLiteReader(dx::tables::TSqlConnection& plan, const TEditionSettings& edition)
    : d(std::make_unique<Impl>(plan, edition))
{
}

TLiteReader::~TLiteReader() = default;

qint64 TLiteReader::RowsRead() const { return d->rowsRead; }
qint64 TLiteReader::FullScanSteps() const
{
    qint64 steps = d->fullScanSteps;
    for (const Impl::TTable& t : d->tables)
        steps += t.st.FullScanSteps();
    return steps;
}

QStringList TLiteReader::UnresolvedProperties() const
{
    QStringList list(d->unresolved.begin(), d->unresolved.end());
    list.sort();
    return list;
}

QString TLiteReader::ChildStatement(const QString& table)
{
    if (table.compare(QLatin1String("Oddeleni"), Qt::CaseInsensitive) == 0) {
        auto* tab = d->Table(T::OddKey);
        return tab ? tab->sql : QString();
    }
    for (int i = 0; i < int(T::Count); ++i)
        if (QString::fromLatin1(kDefs[i].table).compare(table, Qt::CaseInsensitive) == 0) {
            auto* tab = d->Table(T(i));
            return tab ? tab->sql : QString();
        }
    return QString();
}

bool TLiteReader::ReadHeader(TLHC& unit, std::optional<qint64> rowId)
{
    Impl::TTable* tab = d->Table(T::LHC);
    if (!tab) return false;
    d->Start(tab, rowId);
    if (!d->Step(tab)) return false;
    try {
        if (d->Has(tab, "ID")) unit.SetRId(qint32(d->Integer(tab, "ID")));
        d->Columns(&unit, tab, Lite(TPlanTable::Header));
        if (d->Has(tab, "LHC_PIL")) d->Columns(&unit, tab, Lite(TPlanTable::HeaderPlots));
    } catch (const EBadValue& e) {
        tab->st.Reset();
        throw Exception(U("Chyba při načítání hlavičky LHC : ") + e.Message());
    }
    tab->st.Reset();
    if (const TColumnDef* c = d->Resolve(&unit, "PUVOD_DAT")) WriteColumnValue(&unit, c, TPropValue(QStringLiteral("LITE")));
    return true;
}

std::unique_ptr<TOddeleni> TLiteReader::ReadCompartment(qint64 rowId, TVcetneBarev colours)
{
    d->colours = colours;
    Impl::TTable* tab = d->Table(T::Odd);
    if (!tab) return nullptr;
    d->Start(tab, rowId);
    return BuildCompartment(*d, tab, rowId);
}

std::unique_ptr<TOddeleni> TLiteReader::ReadCompartment(
    qint64 vazba, qint64 odd, qint64 rowId, TVcetneBarev colours)
{
    d->colours = colours;
    Impl::TTable* tab = d->Table(T::OddKey);
    if (!tab) return nullptr;
    d->Start(tab, rowId);
    if (tab->st.ParameterCount() >= 3) {
        tab->st.BindInt64(2, vazba);
        tab->st.BindInt64(3, odd);
    }
    return BuildCompartment(*d, tab, rowId);
}

// ---- the data module's entry points ----------------------------------------------

void ReadLHCHeaderDB98VCL(TLHC& unit, TFOVR98VCL& m)
{
    dx::tables::TQuery& lhc = m.Query(TLiteTable::LHC);
    if (lhc.IsEmpty()) return;
    std::optional<qint64> id;
    if (dx::tables::TField* f = lhc.FindField(QStringLiteral("ID")); f && !f->IsNull()) id = f->AsLargeInt();
    TLiteReader reader(m.PlanConnection(), m.Edition());
    reader.ReadHeader(unit, id);
}

std::unique_ptr<TOddeleni> ReadOddeleniDB98VCL(TFOVR98VCL& m, TVcetneBarev colours)
{
    dx::tables::TQuery& odd = m.Query(TLiteTable::Odd);
    dx::tables::TField* f = odd.IsEmpty() ? nullptr : odd.FindField(QStringLiteral("ID"));
    if (!f || f->IsNull()) return std::make_unique<TOddeleni>();
    TLiteReader reader(m.PlanConnection(), m.Edition());
    // Through the compartment index when the row's VAZBA and ODD are
    // integers (they are unless the row is damaged).
    bool keyed = false;
    qint64 vazba = 0, number = 0;
    if (dx::tables::TField* v = odd.FindField(QStringLiteral("VAZBA")))
        if (dx::tables::TField* o = odd.FindField(QStringLiteral("ODD"))) {
            const QVariant vv = v->Value(), ov = o->Value();
            keyed = (vv.typeId() == QMetaType::LongLong || vv.typeId() == QMetaType::Int)
                && (ov.typeId() == QMetaType::LongLong || ov.typeId() == QMetaType::Int);
            vazba = vv.toLongLong();
            number = ov.toLongLong();
        }
    auto result = keyed ? reader.ReadCompartment(vazba, number, f->AsLargeInt(), colours)
                        : reader.ReadCompartment(f->AsLargeInt(), colours);
    return result ? std::move(result) : std::make_unique<TOddeleni>();
}

std::unique_ptr<TOddeleni> ReadOddeleniByNumberDB98VCL(const QString& number, TFOVR98VCL& m, TVcetneBarev colours)
{
    if (!nastavOddeleni_dleCislaVCL(m, number)) return nullptr;
    return ReadOddeleniDB98VCL(m, colours);
}
