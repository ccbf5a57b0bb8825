#include "forest/storage/sqlite/litereader.h"

#include "forest/element/columns.h"
#include "forest/records/records.h"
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

using dx::tables::TSqlType;

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// ---- tables -------------------------------------------------------------------------

// Odd finds a compartment row by its ID alone, OddKey by (VAZBA, ODD, ID),
// the columns of the compartment table's index.
enum class T : quint8 {
    LHC,
    Odd,
    DL,
    POROST,
    Prekryv,
    ZvlSt,
    BZL,
    JINE,
    OST,
    SK,
    ETAZ,
    DR,
    Zalesneni,
    Poskoz,
    OddKey,
    Count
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

QString NumberText(double v) { return QString::number(v, 'g', 15); }

}  // namespace

// ---- the reader ------------------------------------------------------------------------

// The reader is the builder's row source (plan/builder.h): each level is
// read through its table's prepared statement.
struct TLiteReader::Impl : TPlanRowSource {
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
    // The compartment table the compartment row was read through.
    T compartment = T::Odd;

    qint64 rowsRead = 0;
    qint64 fullScanSteps = 0;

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
        if (!probe.Prepare(plan,
                QStringLiteral("select * from ") + Quote(QLatin1String(def.table))
                    + QStringLiteral(" where 0"))) {
            ReportOnce(U("V databázi plánu chybí tabulka %1; její řádky nebudou načteny.")
                           .arg(QLatin1String(def.table)));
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
                ReportOnce(
                    U("V tabulce %1 chybí sloupec ID; oddělení nelze načíst.").arg(QLatin1String(def.table)));
                return nullptr;
            }
            if (t == T::OddKey && cols.contains(QStringLiteral("VAZBA"))
                && cols.contains(QStringLiteral("ODD")))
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
            for (const QString& c :
                QString::fromLatin1(def.order).split(QLatin1Char(','), Qt::SkipEmptyParts))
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

    // ---- values of the current row, by a column's place ----
    QString Where(const TTable* tab, const char* column) const
    {
        QString where = U("tabulka %1, sloupec %2")
                            .arg(QLatin1String(kDefs[size_t(tab->t)].table), QLatin1String(column));
        const int id = Col(tab, "ID");
        if (id >= 0 && tab->st.ColumnType(id) == TSqlType::Integer)
            where += U(", řádek ID %1").arg(tab->st.ColumnInt64(id));
        return where;
    }
    [[noreturn]] void Bad(const TTable* tab, const char* column, const QString& why) const
    {
        throw EPlanBadValue(U("Poškozená hodnota (%1): %2").arg(Where(tab, column), why));
    }
    QString Text(const TTable* tab, int i, const char* column) const
    {
        if (i < 0) return QString();
        switch (tab->st.ColumnType(i)) {
        case TSqlType::Null:
            return QString();
        case TSqlType::Integer:
            return QString::number(tab->st.ColumnInt64(i));
        case TSqlType::Float:
            return NumberText(tab->st.ColumnDouble(i));
        case TSqlType::Text:
            return tab->st.ColumnText(i);
        default:
            Bad(tab, column, U("binární data místo textu"));
        }
    }
    double Number(const TTable* tab, int i, const char* column) const
    {
        if (i < 0) return 0;
        double v = 0;
        switch (tab->st.ColumnType(i)) {
        case TSqlType::Null:
            return 0;
        case TSqlType::Integer:
            return double(tab->st.ColumnInt64(i));
        case TSqlType::Float:
            v = tab->st.ColumnDouble(i);
            break;
        case TSqlType::Text: {
            QString s = tab->st.ColumnText(i).trimmed();
            if (s.isEmpty()) return 0;
            bool ok = false;
            v = s.toDouble(&ok);
            if (!ok) v = s.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            if (!ok) Bad(tab, column, U("„%1“ není číslo").arg(tab->st.ColumnText(i)));
            break;
        }
        default:
            Bad(tab, column, U("binární data místo čísla"));
        }
        if (!std::isfinite(v)) Bad(tab, column, U("číslo mimo rozsah"));
        return v;
    }
    qint64 Integer(const TTable* tab, int i, const char* column) const
    {
        if (i < 0) return 0;
        qint64 v = 0;
        if (tab->st.ColumnType(i) == TSqlType::Integer) {
            v = tab->st.ColumnInt64(i);
        } else {
            // A whole number written as text or as a real reads as that
            // number; a fraction goes to the nearest, halves to even.
            const double d = Number(tab, i, column);
            if (std::fabs(d) > double(std::numeric_limits<qint32>::max()))
                Bad(tab, column, U("číslo %1 je mimo rozsah").arg(NumberText(d)));
            v = qint64(std::nearbyint(d));
        }
        if (v > std::numeric_limits<qint32>::max() || v < std::numeric_limits<qint32>::min())
            Bad(tab, column, U("číslo %1 je mimo rozsah").arg(v));
        return v;
    }

    // ---- the row source ----
    static T TableOf(TPlanLevel level)
    {
        switch (level) {
        case TPlanLevel::Header:
            return T::LHC;
        case TPlanLevel::Oddeleni:
            return T::Odd;
        case TPlanLevel::Dilec:
            return T::DL;
        case TPlanLevel::Porost:
            return T::POROST;
        case TPlanLevel::Prekryv:
            return T::Prekryv;
        case TPlanLevel::ZvlSt:
            return T::ZvlSt;
        case TPlanLevel::Bezlesi:
            return T::BZL;
        case TPlanLevel::JinyPozemek:
            return T::JINE;
        case TPlanLevel::Ostatni:
            return T::OST;
        case TPlanLevel::Skupina:
            return T::SK;
        case TPlanLevel::Etaz:
            return T::ETAZ;
        case TPlanLevel::Zalesneni:
            return T::Zalesneni;
        case TPlanLevel::Drevina:
            return T::DR;
        case TPlanLevel::Poskozeni:
            return T::Poskoz;
        case TPlanLevel::Count:
            break;
        }
        return T::Count;
    }
    // The table of the level's current row (the compartment: the one it was
    // read through).
    const TTable* At(TPlanLevel level) const
    {
        const T t = level == TPlanLevel::Oddeleni ? compartment : TableOf(level);
        return &tables[size_t(t)];
    }

    bool Start(TPlanLevel level, qint64 parentId) override
    {
        TTable* tab = Table(TableOf(level));
        if (!tab) return false;
        Start(tab, parentId);
        return true;
    }
    bool Step(TPlanLevel level) override { return Step(&tables[size_t(TableOf(level))]); }
    // Every statement of a table reads all its columns ("select *"), so a
    // column has one place for the life of the reader.
    int ColumnIndex(TPlanLevel level, const char* column) override
    {
        const TTable* tab = Table(level == TPlanLevel::Oddeleni ? compartment : TableOf(level));
        return tab ? Col(tab, column) : -1;
    }
    bool IsNull(TPlanLevel level, TPlanField f) override
    {
        return f.index < 0 || At(level)->st.ColumnType(f.index) == TSqlType::Null;
    }
    QString Text(TPlanLevel level, TPlanField f) override { return Text(At(level), f.index, f.name); }
    double Number(TPlanLevel level, TPlanField f) override { return Number(At(level), f.index, f.name); }
    qint64 Integer(TPlanLevel level, TPlanField f) override { return Integer(At(level), f.index, f.name); }
    QString TableName(TPlanLevel level) const override
    {
        return QLatin1String(kDefs[size_t(TableOf(level))].table);
    }
    QString QueryName(TPlanLevel level) const override
    {
        return QLatin1String(kDefs[size_t(TableOf(level))].queryName);
    }
    QString SourceKey() const override { return plan.DatabaseName(); }
    TPlanFormat Format() const override { return TPlanFormat::Lite; }
    quint32 Editions() const override { return editions; }
    bool Colours() const override { return colours == VcetneBarvy1; }
    bool ReadsThroughWriteRoutine() const override { return true; }
    QString StandRowText(const QString& rowText) const override { return QLatin1Char(' ') + rowText; }
    // A value is read from the statement's current row alone.
    bool RowsReplayable() const override { return true; }

    std::unique_ptr<TOddeleni> BuildCompartment(TTable* tab);
};

std::unique_ptr<TOddeleni> TLiteReader::Impl::BuildCompartment(TTable* tab)
{
    if (!Step(tab)) return nullptr;
    compartment = tab->t;
    std::unique_ptr<TOddeleni> odd;
    try {
        odd = TPlanBuilder(*this).BuildCompartment();
    } catch (...) {
        tab->st.Reset();
        throw;
    }
    tab->st.Reset();
    return odd;
}

TLiteReader::TLiteReader(dx::tables::TSqlConnection& plan, const TEditionSettings& edition)
    : d(std::make_unique<Impl>(plan, edition))
{
}

TLiteReader::~TLiteReader() = default;

qint64 TLiteReader::RowsRead() const { return d->rowsRead; }
qint64 TLiteReader::FullScanSteps() const
{
    qint64 steps = d->fullScanSteps;
    for (const Impl::TTable& t : d->tables) steps += t.st.FullScanSteps();
    return steps;
}

QStringList TLiteReader::UnresolvedProperties() const { return UnresolvedPlanProperties(); }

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
        TPlanBuilder builder(*d);
        if (const TPlanField id = d->Field(TPlanLevel::Header, "ID"); id.index >= 0)
            unit.SetRId(qint32(d->Integer(TPlanLevel::Header, id)));
        builder.ReadColumns(unit, TPlanLevel::Header, TPlanTable::Header);
        if (d->Has(TPlanLevel::Header, "LHC_PIL"))
            builder.ReadColumns(unit, TPlanLevel::Header, TPlanTable::HeaderPlots);
    } catch (const EPlanBadValue& e) {
        tab->st.Reset();
        throw Exception(U("Chyba při načítání hlavičky LHC : ") + e.Message());
    }
    tab->st.Reset();
    if (const TColumnDef* c = ResolvePlanProperty(&unit.ClassType(), "PUVOD_DAT"))
        WriteColumnValue(&unit, c, TPropValue(QStringLiteral("LITE")));
    return true;
}

std::unique_ptr<TOddeleni> TLiteReader::ReadCompartment(qint64 rowId, TVcetneBarev colours)
{
    d->colours = colours;
    Impl::TTable* tab = d->Table(T::Odd);
    if (!tab) return nullptr;
    d->Start(tab, rowId);
    return d->BuildCompartment(tab);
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
    return d->BuildCompartment(tab);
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

std::unique_ptr<TOddeleni> ReadOddeleniByNumberDB98VCL(
    const QString& number, TFOVR98VCL& m, TVcetneBarev colours)
{
    if (!nastavOddeleni_dleCislaVCL(m, number)) return nullptr;
    return ReadOddeleniDB98VCL(m, colours);
}
