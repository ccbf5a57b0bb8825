#include "forest/storage/sqlite/litereader.h"

#include "forest/element/columns.h"
#include "forest/records/records.h"
#include "forest/storage/plan/builder.h"
#include "forest/storage/plan/columns.h"
#include "forest/storage/sqlite/litemodule.h"
#include "forest/storage/sqlite/literows.h"
#include "forest/storage/sqlite/litewriter.h"
#include "platform/errors/exception.h"
#include "platform/tables/sqlstatement.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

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

// The table whose rows a table's rows hang under (VAZBA = its ID); Count
// for the unit header and the compartments.
T ParentOf(T t)
{
    switch (t) {
    case T::DL:
        return T::Odd;
    case T::POROST:
        return T::DL;
    case T::Prekryv:
    case T::ZvlSt:
    case T::BZL:
    case T::JINE:
    case T::OST:
    case T::SK:
        return T::POROST;
    case T::ETAZ:
        return T::SK;
    case T::DR:
    case T::Zalesneni:
        return T::ETAZ;
    case T::Poskoz:
        return T::DR;
    default:
        return T::Count;
    }
}

// Whether a declared column type gives the column integer affinity.
bool IntegerAffinity(const QString& declared)
{
    return declared.contains(QLatin1String("INT"), Qt::CaseInsensitive);
}

// How SQLite stores a value bound to a column of that declared type (its
// column affinity), as the digest's bytes of the cell: its type and then
// the integer's or the number's bytes, or the text's UTF-8. nullopt for the
// values whose stored form the affinity may change (a text in a numeric
// column, a number in a text one, a number that is not finite or is -0, an
// integer a REAL column cannot hold exactly) or that are bound otherwise.
// A column's affinity by its declared type (SQLite's rules, in their order).
enum class TAffinity : quint8 { Integer, Text, Blob, Real, Numeric };
TAffinity AffinityOf(const QString& declared)
{
    const QString d = declared.toUpper();
    if (d.contains(QLatin1String("INT"))) return TAffinity::Integer;
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("CLOB"))
        || d.contains(QLatin1String("TEXT")))
        return TAffinity::Text;
    if (d.contains(QLatin1String("BLOB")) || d.isEmpty()) return TAffinity::Blob;
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA"))
        || d.contains(QLatin1String("DOUB")))
        return TAffinity::Real;
    return TAffinity::Numeric;
}

std::optional<QByteArray> StoredCellBytes(const QVariant& value, TAffinity affinity)
{
    using A = TAffinity;
    auto cell = [](TSqlType type, const void* data, size_t n) {
        QByteArray out;
        out.reserve(qsizetype(n) + 2);
        out.append('\x1f');
        out.append(char('0' + int(type)));
        out.append(static_cast<const char*>(data), qsizetype(n));
        return out;
    };
    if (value.isNull()) return cell(TSqlType::Null, nullptr, 0);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong: {
        const qint64 i = value.toLongLong();
        if (affinity == A::Integer || affinity == A::Numeric || affinity == A::Blob)
            return cell(TSqlType::Integer, &i, sizeof i);
        if (affinity == A::Real && std::abs(i) <= (qint64(1) << 53)) {
            const double r = double(i);
            return cell(TSqlType::Float, &r, sizeof r);
        }
        return std::nullopt;
    }
    case QMetaType::Double: {
        const double r = value.toDouble();
        if (!std::isfinite(r) || (r == 0 && std::signbit(r))) return std::nullopt;
        if (affinity == A::Real || affinity == A::Blob) return cell(TSqlType::Float, &r, sizeof r);
        return std::nullopt;
    }
    case QMetaType::QString: {
        const QString& text = *static_cast<const QString*>(value.constData());
        if ((affinity != A::Text && affinity != A::Blob) || !QStringView(text).isValidUtf16())
            return std::nullopt;
        const QByteArray bytes = text.toUtf8();
        return cell(TSqlType::Text, bytes.constData(), size_t(bytes.size()));
    }
    default:
        return std::nullopt;
    }
}

}  // namespace

// ---- the reader ------------------------------------------------------------------------

// The reader is the builder's row source (plan/builder.h). The compartment
// row is read through its table's prepared statement; the rows of each level
// below it come from one statement per level and compartment, every row of
// the level under the compartment ordered by VAZBA and the level's key, read
// once into a row store; the builder's Start(level, parent) then serves the
// parent's run of rows from it. A level whose links cannot be trusted to be
// plain integers (columns without integer affinity, a parent row read row by
// row) is read per parent row by the table's own statement, as it always
// was: either way a parent gets the rows "VAZBA = parent" selects.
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

    // A value of a stored row: its type, the number, or where its bytes lie.
    struct TCell {
        union {
            qint64 i;
            double d;
            quint64 off;
        };
        quint32 len;
        TSqlType type;
    };
    // The rows of one level below the compartment read, in the statement's
    // order, and the runs of one parent each.
    struct TBatch {
        // The statement: tried once per reader; usable when the level may be
        // read this way.
        bool tried = false;
        bool usable = false;
        dx::tables::TSqlStatement st;
        QString sql;
        int columns = 0;
        // The rows of the current compartment: fetched at the first Start,
        // ok when every row was read.
        bool fetched = false;
        bool ok = false;
        std::vector<TCell> cells;  // columns per row, in the table's order
        std::vector<qint64> rowids;
        std::vector<char> bytes;
        struct TRun {
            qint64 key;
            int begin, end;
        };
        std::vector<TRun> runs;    // by key
        std::vector<qint64> keys;  // the parents whose rows all are here, sorted
        // The cursor: serving a run of the store, or the table's statement.
        bool serving = false;
        int pos = 0, end = 0;

        const TCell* Row(int r) const { return cells.data() + size_t(r) * size_t(columns); }
        const TRun* RunOf(qint64 key) const
        {
            auto it = std::lower_bound(
                runs.begin(), runs.end(), key, [](const TRun& r, qint64 k) { return r.key < k; });
            return it != runs.end() && it->key == key ? &*it : nullptr;
        }
        bool Covers(qint64 key) const { return std::binary_search(keys.begin(), keys.end(), key); }
    };
    TBatch batches[size_t(T::Count)];
    // The compartment rows with the compartment's ID, for its digest.
    TBatch oddRows;
    // The ID of the compartment being read; none when its row has no
    // integer ID (every level is then read per parent row).
    std::optional<qint64> compartmentId;
    // The digest's bytes before they are hashed, kept between compartments.
    std::vector<char> digestBytes;
    // Declared column types by table, upper-cased column names.
    QHash<QString, QHash<QString, QString>> declared;

    // The current row of a level: a row of the store, or the statement's.
    struct TCur {
        const TTable* tab;
        const TCell* cells;  // nullptr: the statement's current row
        const char* bytes;

        TSqlType Type(int i) const { return cells ? cells[i].type : tab->st.ColumnType(i); }
        qint64 Int(int i) const { return cells ? cells[i].i : tab->st.ColumnInt64(i); }
        double Double(int i) const { return cells ? cells[i].d : tab->st.ColumnDouble(i); }
        QString Text(int i) const
        {
            return cells ? QString::fromUtf8(bytes + cells[i].off, qsizetype(cells[i].len))
                         : tab->st.ColumnText(i);
        }
    };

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
            sql += QStringLiteral(" where \"VAZBA\" = ?1 order by \"VAZBA\"") + OrderTail(t, cols);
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

    // The level's key columns after VAZBA in the order of its rows.
    static QString OrderTail(T t, const QHash<QString, int>& cols)
    {
        QString tail;
        for (const QString& c :
            QString::fromLatin1(kDefs[size_t(t)].order).split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (cols.contains(c.toUpper())) tail += QStringLiteral(", ") + Quote(c);
        return tail;
    }

    // The declared types of the table's columns, by upper-cased name.
    const QHash<QString, QString>& DeclaredTypes(T t)
    {
        const QString table = QLatin1String(kDefs[size_t(t)].table);
        auto it = declared.find(table);
        if (it == declared.end()) {
            QHash<QString, QString> types;
            dx::tables::TSqlStatement info;
            if (info.Prepare(plan, QStringLiteral("pragma table_info(") + Quote(table) + QLatin1Char(')'))) {
                while (info.Step() == dx::tables::TSqlStep::Row)
                    types.insert(info.ColumnText(1).toUpper(), info.ColumnText(2));
            }
            it = declared.insert(table, types);
        }
        return *it;
    }

    // The affinity of each column of the table as the reader's statements
    // read them (TAffinity; -1: a column pragma table_info does not tell).
    std::vector<int> affinities[size_t(T::Count)];
    const std::vector<int>& Affinities(T t)
    {
        std::vector<int>& out = affinities[size_t(t)];
        const QHash<QString, int>& columns = tables[size_t(t)].columns;
        if (out.size() != size_t(columns.size())) {
            out.assign(size_t(columns.size()), -1);
            const QHash<QString, QString>& types = DeclaredTypes(t);
            for (auto it = columns.constBegin(); it != columns.constEnd(); ++it)
                if (const auto type = types.constFind(it.key());
                    type != types.constEnd() && it.value() >= 0 && size_t(it.value()) < out.size())
                    out[size_t(it.value())] = int(AffinityOf(*type));
        }
        return out;
    }

    // Whether the table's column is declared with integer affinity.
    bool IntegerColumn(T t, const char* column)
    {
        const QHash<QString, QString>& types = DeclaredTypes(t);
        const auto type = types.constFind(QString::fromLatin1(column).toUpper());
        return type != types.constEnd() && IntegerAffinity(*type);
    }

    // The IDs of the level's rows below the compartment (?1), the integer
    // ones only, as one subquery: the tables up to the compartment joined
    // on their links (integer columns all, so "VAZBA = ID" is the equality
    // of the numbers, as in the per-parent statement). One list of IDs per
    // run, not one per level: SQLite builds each such list as a table of
    // its own and drops it again.
    static QString Parents(T t)
    {
        QString from, where;
        T level = t;
        for (int n = 0;; ++n) {
            const QString alias = QStringLiteral("p%1").arg(n);
            const QString table = Quote(QLatin1String(kDefs[size_t(level)].table)) + QLatin1Char(' ') + alias;
            if (n == 0)
                from = table;
            else
                from += QStringLiteral(" join %1 on p%2.\"VAZBA\" = %3.\"ID\"")
                            .arg(table)
                            .arg(n - 1)
                            .arg(alias);
            if (n > 0) where += QStringLiteral(" and ");
            where += QStringLiteral("typeof(%1.\"ID\") = 'integer'").arg(alias);
            const T up = ParentOf(level);
            if (up == T::Odd) {
                where += QStringLiteral(" and %1.\"VAZBA\" = ?1").arg(alias);
                break;
            }
            level = up;
        }
        return QStringLiteral("select p0.\"ID\" from ") + from + QStringLiteral(" where ") + where;
    }

    // The level's statement over the whole compartment, prepared once per
    // reader; nullptr when the level is read per parent row.
    TBatch* Batch(T t)
    {
        TBatch& b = batches[size_t(t)];
        if (b.tried) return b.usable ? &b : nullptr;
        b.tried = true;
        const T parent = ParentOf(t);
        TTable* tab = parent == T::Count ? nullptr : Table(t);
        if (!tab || !IntegerColumn(t, "VAZBA")) return nullptr;
        // Every table above up to the compartment: integer IDs and links
        // read through a statement of their own.
        if (parent != T::Odd) {
            if (!Batch(parent) || !Table(parent)->columns.contains(QStringLiteral("ID"))
                || !IntegerColumn(parent, "ID"))
                return nullptr;
        }
        const QString sql = QStringLiteral("select rowid, * from ")
            + Quote(QLatin1String(kDefs[size_t(t)].table)) + QStringLiteral(" where \"VAZBA\" ")
            + (parent == T::Odd ? QStringLiteral("= ?1")
                                : QStringLiteral("in (") + Parents(parent) + QLatin1Char(')'))
            + QStringLiteral(" order by \"VAZBA\"") + OrderTail(t, tab->columns) + QStringLiteral(", rowid");
        if (!b.st.Prepare(plan, sql) || b.st.ColumnCount() != int(tab->columns.size()) + 1) return nullptr;
        b.sql = sql;
        b.columns = int(tab->columns.size());
        b.usable = true;
        return &b;
    }

    // Reads the statement's rows into the store (the statement's column 0
    // is the row ID); false when a row cannot be read or a link is not an
    // integer.
    bool Fill(TBatch& b, int linkColumn)
    {
        b.cells.clear();
        b.rowids.clear();
        b.bytes.clear();
        b.runs.clear();
        dx::tables::TSqlStatement& st = b.st;
        dx::tables::TSqlStep rc;
        bool ok = true;
        while (ok && (rc = st.Step()) == dx::tables::TSqlStep::Row) {
            ++rowsRead;
            b.rowids.push_back(st.ColumnInt64(0));
            for (int i = 0; i < b.columns; ++i) {
                TCell c;
                c.i = 0;
                c.len = 0;
                c.type = st.ColumnType(i + 1);
                switch (c.type) {
                case TSqlType::Integer:
                    c.i = st.ColumnInt64(i + 1);
                    break;
                case TSqlType::Float:
                    c.d = st.ColumnDouble(i + 1);
                    break;
                case TSqlType::Text:
                case TSqlType::Blob: {
                    const QByteArrayView v = st.ColumnBytes(i + 1);
                    c.off = b.bytes.size();
                    c.len = quint32(v.size());
                    b.bytes.insert(b.bytes.end(), v.data(), v.data() + v.size());
                    break;
                }
                case TSqlType::Null:
                    break;
                }
                b.cells.push_back(c);
            }
            if (linkColumn >= 0) {
                const TCell& link = b.cells[b.cells.size() - size_t(b.columns) + size_t(linkColumn)];
                const int row = int(b.rowids.size()) - 1;
                if (link.type != TSqlType::Integer) {
                    ok = false;
                } else if (!b.runs.empty() && b.runs.back().key == link.i) {
                    b.runs.back().end = row + 1;
                } else if (b.runs.empty() || b.runs.back().key < link.i) {
                    b.runs.push_back({link.i, row, row + 1});
                } else {
                    ok = false;  // not in the order asked for
                }
            }
        }
        if (ok && rc != dx::tables::TSqlStep::Done) ok = false;
        fullScanSteps += st.TakeFullScanSteps();
        st.Reset();
        return ok;
    }

    // The level's rows of the compartment, read at its first Start; nullptr
    // when the level is read per parent row in this compartment.
    TBatch* Rows(T t)
    {
        if (!compartmentId) return nullptr;
        TBatch* b = Batch(t);
        if (!b) return nullptr;
        if (!b->fetched) {
            b->fetched = true;
            b->ok = false;
            b->keys.clear();
            const T parent = ParentOf(t);
            if (parent == T::Odd) {
                b->keys.push_back(*compartmentId);
            } else {
                const TBatch* p = Rows(parent);
                if (!p) return nullptr;
                const int id = tables[size_t(parent)].columns.value(QStringLiteral("ID"), -1);
                for (size_t r = 0; r < p->rowids.size(); ++r)
                    if (const TCell& c = p->Row(int(r))[id]; c.type == TSqlType::Integer)
                        b->keys.push_back(c.i);
                std::sort(b->keys.begin(), b->keys.end());
                b->keys.erase(std::unique(b->keys.begin(), b->keys.end()), b->keys.end());
            }
            b->st.Reset();
            b->st.BindInt64(1, *compartmentId);
            b->ok = Fill(*b, tables[size_t(t)].columns.value(QStringLiteral("VAZBA"), -1));
        }
        return b->ok ? b : nullptr;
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
    QString Where(const TCur& row, const char* column) const
    {
        QString where = U("tabulka %1, sloupec %2")
                            .arg(QLatin1String(kDefs[size_t(row.tab->t)].table), QLatin1String(column));
        const int id = Col(row.tab, "ID");
        if (id >= 0 && row.Type(id) == TSqlType::Integer) where += U(", řádek ID %1").arg(row.Int(id));
        return where;
    }
    [[noreturn]] void Bad(const TCur& row, const char* column, const QString& why) const
    {
        throw EPlanBadValue(U("Poškozená hodnota (%1): %2").arg(Where(row, column), why));
    }
    QString Text(const TCur& row, int i, const char* column) const
    {
        if (i < 0) return QString();
        switch (row.Type(i)) {
        case TSqlType::Null:
            return QString();
        case TSqlType::Integer:
            return QString::number(row.Int(i));
        case TSqlType::Float:
            return NumberText(row.Double(i));
        case TSqlType::Text:
            return row.Text(i);
        default:
            Bad(row, column, U("binární data místo textu"));
        }
    }
    double Number(const TCur& row, int i, const char* column) const
    {
        if (i < 0) return 0;
        double v = 0;
        switch (row.Type(i)) {
        case TSqlType::Null:
            return 0;
        case TSqlType::Integer:
            return double(row.Int(i));
        case TSqlType::Float:
            v = row.Double(i);
            break;
        case TSqlType::Text: {
            QString s = row.Text(i).trimmed();
            if (s.isEmpty()) return 0;
            bool ok = false;
            v = s.toDouble(&ok);
            if (!ok) v = s.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            if (!ok) Bad(row, column, U("„%1“ není číslo").arg(row.Text(i)));
            break;
        }
        default:
            Bad(row, column, U("binární data místo čísla"));
        }
        if (!std::isfinite(v)) Bad(row, column, U("číslo mimo rozsah"));
        return v;
    }
    qint64 Integer(const TCur& row, int i, const char* column) const
    {
        if (i < 0) return 0;
        qint64 v = 0;
        if (row.Type(i) == TSqlType::Integer) {
            v = row.Int(i);
        } else {
            // A whole number written as text or as a real reads as that
            // number; a fraction goes to the nearest, halves to even.
            const double d = Number(row, i, column);
            if (std::fabs(d) > double(std::numeric_limits<qint32>::max()))
                Bad(row, column, U("číslo %1 je mimo rozsah").arg(NumberText(d)));
            v = qint64(std::nearbyint(d));
        }
        if (v > std::numeric_limits<qint32>::max() || v < std::numeric_limits<qint32>::min())
            Bad(row, column, U("číslo %1 je mimo rozsah").arg(v));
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
    // The level's current row (the compartment: the one it was read
    // through).
    TCur At(TPlanLevel level) const
    {
        const T t = level == TPlanLevel::Oddeleni ? compartment : TableOf(level);
        const TBatch& b = batches[size_t(t)];
        if (b.serving) return {&tables[size_t(t)], b.Row(b.pos), b.bytes.data()};
        return {&tables[size_t(t)], nullptr, nullptr};
    }

    bool Start(TPlanLevel level, qint64 parentId) override
    {
        const T t = TableOf(level);
        TBatch& b = batches[size_t(t)];
        b.serving = false;
        if (const TBatch* rows = Rows(t); rows && rows->Covers(parentId)) {
            const TBatch::TRun* run = rows->RunOf(parentId);
            b.serving = true;
            b.pos = run ? run->begin - 1 : -1;
            b.end = run ? run->end : 0;
            return true;
        }
        TTable* tab = Table(t);
        if (!tab) return false;
        Start(tab, parentId);
        return true;
    }
    bool Step(TPlanLevel level) override
    {
        const T t = TableOf(level);
        TBatch& b = batches[size_t(t)];
        if (b.serving) {
            if (b.pos + 1 >= b.end) return false;
            ++b.pos;
            return true;
        }
        return Step(&tables[size_t(t)]);
    }
    // Every statement of a table reads all its columns ("select *"; the
    // compartment's: its row ID before them, left out of the store), so a
    // column has one place for the life of the reader.
    int ColumnIndex(TPlanLevel level, const char* column) override
    {
        const TTable* tab = Table(level == TPlanLevel::Oddeleni ? compartment : TableOf(level));
        return tab ? Col(tab, column) : -1;
    }
    bool IsNull(TPlanLevel level, TPlanField f) override
    {
        return f.index < 0 || At(level).Type(f.index) == TSqlType::Null;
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
    std::optional<QByteArray> Digest(qint64 compartmentRowId, const TLiteWrittenCells* written);
};

std::unique_ptr<TOddeleni> TLiteReader::Impl::BuildCompartment(TTable* tab)
{
    for (TBatch& b : batches) {
        b.fetched = false;
        b.serving = false;
    }
    oddRows.fetched = false;
    compartmentId.reset();
    if (!Step(tab)) return nullptr;
    compartment = tab->t;
    if (const int id = Col(tab, "ID"); id >= 0 && tab->st.ColumnType(id) == TSqlType::Integer)
        compartmentId = tab->st.ColumnInt64(id);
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

// The digest of TLiteCompartmentDigest::Of made from the stores: every
// table's rows below the compartment, each row once for every chain of
// parent rows it hangs under, in the order of the parents' row IDs and then
// its own, with all its columns.
std::optional<QByteArray> TLiteReader::Impl::Digest(qint64 compartmentRowId, const TLiteWrittenCells* written)
{
    if (written && !written->listed) return std::nullopt;
    if (!compartmentId || *compartmentId != compartmentRowId) return std::nullopt;
    // The compartment rows with that ID.
    if (!oddRows.fetched) {
        oddRows.fetched = true;
        oddRows.ok = false;
        const TTable* odd = Table(T::Odd);
        if (!odd) return std::nullopt;
        if (!oddRows.tried) {
            oddRows.tried = true;
            oddRows.usable = oddRows.st.Prepare(
                plan, QStringLiteral("select rowid, * from \"Oddeleni\" where \"ID\" = ?1 order by rowid"));
            oddRows.columns = int(odd->columns.size());
            oddRows.usable = oddRows.usable && oddRows.st.ColumnCount() == oddRows.columns + 1;
        }
        if (!oddRows.usable) return std::nullopt;
        oddRows.st.Reset();
        oddRows.st.BindInt64(1, compartmentRowId);
        oddRows.ok = Fill(oddRows, -1);
    }
    if (!oddRows.ok) return std::nullopt;

    // The tables in the digest's order, each after its parent.
    struct TPart {
        T t;
        TLiteTable table;
    };
    std::vector<TPart> parts;
    for (int i = 0; i < int(TLiteTable::Count); ++i) {
        const TLiteTable lt = TLiteTable(i);
        const QLatin1String name(LiteTableInfo(lt).tableName);
        for (T t : {T::Odd, T::DL, T::POROST, T::Prekryv, T::ZvlSt, T::BZL, T::JINE, T::OST, T::SK, T::ETAZ,
                 T::DR, T::Zalesneni, T::Poskoz})
            if (name.compare(QLatin1String(kDefs[size_t(t)].table), Qt::CaseInsensitive) == 0)
                parts.push_back({t, lt});
    }
    // Every level read whole, and every parent's ID an integer or NULL (a
    // join on any other value could match rows the stores left out).
    auto store = [&](T t) -> const TBatch* { return t == T::Odd ? &oddRows : Rows(t); };
    for (const TPart& p : parts) {
        const TBatch* b = store(p.t);
        if (!b) return std::nullopt;
        if (p.t != T::Odd && p.t != T::DL && p.t != T::POROST && p.t != T::SK && p.t != T::ETAZ
            && p.t != T::DR)
            continue;
        const int id = tables[size_t(p.t)].columns.value(QStringLiteral("ID"), -1);
        if (id < 0) return std::nullopt;
        for (size_t r = 0; r < b->rowids.size(); ++r) {
            const TSqlType type = b->Row(int(r))[id].type;
            if (type != TSqlType::Integer && type != TSqlType::Null) return std::nullopt;
        }
    }

    // The written rows, by level and rowid: each column's cell as stored,
    // or empty where the row keeps what was read.
    struct TWrittenRow {
        std::vector<QByteArray> cells;
        bool seen = false;
    };
    std::unordered_map<qint64, TWrittenRow> writtenRows[size_t(T::Count)];
    if (written) {
        for (const TLiteWrittenCells::TCell& w : written->cells) {
            const auto part = std::find_if(
                parts.begin(), parts.end(), [&](const TPart& p) { return p.table == w.table; });
            if (part == parts.end()) return std::nullopt;
            if (w.column == QLatin1String("ID") || w.column == QLatin1String("VAZBA")) return std::nullopt;
            const int column = tables[size_t(part->t)].columns.value(w.column, -1);
            const std::vector<int>& affinities = Affinities(part->t);
            if (column < 0 || size_t(column) >= affinities.size() || affinities[size_t(column)] < 0)
                return std::nullopt;
            std::optional<QByteArray> bytes = StoredCellBytes(w.value, TAffinity(affinities[size_t(column)]));
            if (!bytes) return std::nullopt;
            TWrittenRow& row = writtenRows[size_t(part->t)][w.rowid];
            row.cells.resize(size_t(store(part->t)->columns));
            if (size_t(column) >= row.cells.size()) return std::nullopt;
            row.cells[size_t(column)] = std::move(*bytes);
        }
    }

    QCryptographicHash hash(QCryptographicHash::Sha1);
    bool any = false;
    std::vector<int> order[size_t(T::Count)];
    // The rows' bytes go to the hash in large pieces: the digest of the
    // pieces is the digest of the rows one by one.
    std::vector<char>& out = digestBytes;
    size_t used = 0;
    auto room = [&](size_t n) {
        if (out.size() < used + n) out.resize(std::max(out.size() * 2, used + n + 4096));
        return out.data() + used;
    };
    auto put = [&](const void* data, size_t n) {
        std::memcpy(room(n), data, n);
        used += n;
    };
    for (const TPart& p : parts) {
        const TBatch& b = *store(p.t);
        std::vector<int>& seq = order[size_t(p.t)];
        seq.clear();
        if (p.t == T::Odd) {
            for (int r = 0; r < int(b.rowids.size()); ++r) seq.push_back(r);
        } else {
            const T parent = ParentOf(p.t);
            const TBatch& pb = *store(parent);
            const int id = tables[size_t(parent)].columns.value(QStringLiteral("ID"), -1);
            for (int r : order[size_t(parent)]) {
                const TCell& key = pb.Row(r)[id];
                if (key.type != TSqlType::Integer) continue;
                const TBatch::TRun* run = b.RunOf(key.i);
                if (!run) continue;
                const size_t from = seq.size();
                for (int c = run->begin; c < run->end; ++c) seq.push_back(c);
                std::sort(seq.begin() + qsizetype(from), seq.end(),
                    [&](int x, int y) { return b.rowids[size_t(x)] < b.rowids[size_t(y)]; });
            }
        }
        const QByteArrayView tableName(LiteTableInfo(p.table).tableName);
        auto& writtenHere = writtenRows[size_t(p.t)];
        for (int r : seq) {
            const TCell* cells = b.Row(r);
            *room(1) = '\x1e';
            ++used;
            put(tableName.data(), size_t(tableName.size()));
            TWrittenRow* w = nullptr;
            if (!writtenHere.empty())
                if (const auto it = writtenHere.find(b.rowids[size_t(r)]); it != writtenHere.end()) {
                    w = &it->second;
                    w->seen = true;
                }
            for (int i = 0; i < b.columns; ++i) {
                if (w && !w->cells[size_t(i)].isEmpty()) {
                    put(w->cells[size_t(i)].constData(), size_t(w->cells[size_t(i)].size()));
                    continue;
                }
                const TCell& c = cells[i];
                const char tag[2] = {'\x1f', char('0' + int(c.type))};
                put(tag, 2);
                if (c.type == TSqlType::Integer)
                    put(&c.i, sizeof c.i);
                else if (c.type == TSqlType::Float)
                    put(&c.d, sizeof c.d);
                else if (c.type != TSqlType::Null && c.len > 0)
                    put(b.bytes.data() + c.off, c.len);
            }
            any = true;
            if (used >= 65536) {
                hash.addData(QByteArrayView(out.data(), qsizetype(used)));
                used = 0;
            }
        }
    }
    if (used > 0) hash.addData(QByteArrayView(out.data(), qsizetype(used)));
    // A written row that was not among the rows read: what it holds now is
    // not known here.
    for (const auto& rows : writtenRows)
        for (const auto& [rowid, row] : rows)
            if (!row.seen) return std::nullopt;
    // No row: no compartment row has that ID.
    if (!any) return QByteArray();
    return hash.result();
}

TLiteReader::TLiteReader(dx::tables::TSqlConnection& plan, const TEditionSettings& edition)
    : d(std::make_unique<Impl>(plan, edition))
{
}

TLiteReader::~TLiteReader() = default;

void TLiteReader::SetReadPlan(const TPlanReadPlan* plan) { d->SetReadPlan(plan); }

qint64 TLiteReader::RowsRead() const { return d->rowsRead; }
qint64 TLiteReader::FullScanSteps() const
{
    qint64 steps = d->fullScanSteps;
    for (const Impl::TTable& t : d->tables) steps += t.st.FullScanSteps();
    return steps;
}

std::optional<QByteArray> TLiteReader::Digest(qint64 compartmentRowId, const TLiteWrittenCells* written)
{
    return d->Digest(compartmentRowId, written);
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
