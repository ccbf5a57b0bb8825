// The SQLite storage of a unit against SQLite itself, on the large sample
// unit (cmake --build build --target sample_unit_large):
//
//   bench_storage <plan.s3db of the large unit> [rounds] [save]
//
// ("save": the saving part alone, e.g. for a profile of it)
//
// (a) Reading: every compartment read into the record tree and freed again
//     (TLiteReader, one compartment after the other by row ID), against the
//     sqlite3 command-line program running, per plan table, the ordered
//     join from the compartments down to that table and writing the rows
//     as CSV to /dev/null. The child's CPU time comes from wait4's rusage.
// (b) Saving: a new compartment of 500 species rows (1 sub-compartment,
//     1 stand, 50 stand groups of one storey with 10 species each) saved
//     with UlozOddeleniLite, against SQLite inserting the very rows such a
//     save stored (every column, as stored) into the same tables in one
//     transaction with prepared statements. Both sides warm (one untimed
//     save first), each side first in every other round, every row checked
//     to be there after each round.
//
// The unit is copied first: the module adds its link indexes and the saves
// add rows, and the build's unit stays as it was.
#include "bench/benchfiles.h"
#include "bench/benchplan.h"
#include "bench/benchsqlite3.h"
#include "bench/benchstats.h"

#include "forest/element/columns.h"
#include "forest/records/records.h"
#include "forest/storage/sqlite/litemodule.h"
#include "forest/storage/sqlite/litereader.h"
#include "forest/storage/sqlite/litesave.h"
#include "platform/tables/tables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The ordered joins that give the rows the reader reads, each table's rows
// in the order of their parents and then of their own key.
const char* const kReadJoins = R"SQL(
.mode csv
.output /dev/null
select o.* from Oddeleni o order by o.ID;
select d.* from Oddeleni o join dilec d on d.VAZBA = o.ID order by o.ID, d.DIL, d.ID;
select p.* from Oddeleni o join dilec d on d.VAZBA = o.ID join porost p on p.VAZBA = d.ID order by o.ID, d.DIL, d.ID, p.POR, p.ID;
select x.* from Oddeleni o join dilec d on d.VAZBA = o.ID join porost p on p.VAZBA = d.ID join ZvlSt x on x.VAZBA = p.ID order by o.ID, d.DIL, d.ID, p.POR, p.ID, x.ID;
select x.* from Oddeleni o join dilec d on d.VAZBA = o.ID join porost p on p.VAZBA = d.ID join prekryv x on x.VAZBA = p.ID order by o.ID, d.DIL, d.ID, p.POR, p.ID, x.ID;
select x.* from Oddeleni o join dilec d on d.VAZBA = o.ID join porost p on p.VAZBA = d.ID join bezlesi x on x.VAZBA = p.ID order by o.ID, d.DIL, d.ID, p.POR, p.ID, x.BZL, x.ID;
select x.* from Oddeleni o join dilec d on d.VAZBA = o.ID join porost p on p.VAZBA = d.ID join jine_poz x on x.VAZBA = p.ID order by o.ID, d.DIL, d.ID, p.POR, p.ID, x.JP, x.ID;
select x.* from Oddeleni o join dilec d on d.VAZBA = o.ID join porost p on p.VAZBA = d.ID join ost_poz x on x.VAZBA = p.ID order by o.ID, d.DIL, d.ID, p.POR, p.ID, x.OST, x.ID;
select s.* from Oddeleni o join dilec d on d.VAZBA = o.ID join porost p on p.VAZBA = d.ID join ps s on s.VAZBA = p.ID order by o.ID, d.DIL, d.ID, p.POR, p.ID, s.PSK, s.ID;
select e.* from Oddeleni o join dilec d on d.VAZBA = o.ID join porost p on p.VAZBA = d.ID join ps s on s.VAZBA = p.ID join etaz e on e.VAZBA = s.ID order by o.ID, d.DIL, d.ID, p.POR, p.ID, s.PSK, s.ID, e.ETAZ, e.ID;
select r.* from Oddeleni o join dilec d on d.VAZBA = o.ID join porost p on p.VAZBA = d.ID join ps s on s.VAZBA = p.ID join etaz e on e.VAZBA = s.ID join drevina r on r.VAZBA = e.ID order by o.ID, d.DIL, d.ID, p.POR, p.ID, s.PSK, s.ID, e.ETAZ, e.ID, r.ID;
select z.* from Oddeleni o join dilec d on d.VAZBA = o.ID join porost p on p.VAZBA = d.ID join ps s on s.VAZBA = p.ID join etaz e on e.VAZBA = s.ID join zalesneni z on z.VAZBA = e.ID order by o.ID, d.DIL, d.ID, p.POR, p.ID, s.PSK, s.ID, e.ETAZ, e.ID, z.ID;
select k.* from Oddeleni o join dilec d on d.VAZBA = o.ID join porost p on p.VAZBA = d.ID join ps s on s.VAZBA = p.ID join etaz e on e.VAZBA = s.ID join drevina r on r.VAZBA = e.ID join poskoz k on k.VAZBA = r.ID order by o.ID, d.DIL, d.ID, p.POR, p.ID, s.PSK, s.ID, e.ETAZ, e.ID, r.ID, k.DRUH_POSKOZENI;
)SQL";

void Set(TElement* r, const char* name, const TPropValue& v)
{
    if (const TColumnDef* c = FindColumn(&r->ClassType(), name)) WriteColumnValue(r, c, v);
}

constexpr int kGroups = 50;
constexpr int kSpeciesPerStorey = 10;
const char* const kCodes[kSpeciesPerStorey] = {"SM", "BO", "JD", "MD", "BK", "DB", "HB", "JV", "LP", "BR"};

// A compartment never stored, with 500 species rows below it.
std::unique_ptr<TOddeleni> NewCompartment(int number)
{
    auto odd = std::make_unique<TOddeleni>();
    odd->SetODD(number);
    auto* dil = new TDilec;
    odd->DilecMN()->AddElement(dil);
    dil->SetDIL(QStringLiteral("a"));
    auto* por = new TPorost;
    dil->PorostMN()->AddElement(por);
    por->SetPOR(QStringLiteral("1"));
    for (int g = 0; g < kGroups; ++g) {
        auto* psk = new TPorostniSkupina;
        por->PorostniSkupinaMN()->AddElement(psk);
        psk->SetPSK(QString::number(g + 1));
        auto* etaz = new TEtaz;
        psk->EtazMN()->AddElement(etaz);
        etaz->SetETAZ(QStringLiteral("1"));
        Set(etaz, "VEK", TPropValue(qint64(40 + g)));
        for (int s = 0; s < kSpeciesPerStorey; ++s) {
            auto* dr = new TDrevina;
            etaz->DrevinaMN()->AddElement(dr);
            dr->SetDR_ZKR(QString::fromLatin1(kCodes[s]));
            Set(dr, "ZAST", TPropValue(qint64(10)));
            Set(dr, "VYCETNI_ZAKLADNA", TPropValue(12.5));
        }
    }
    return odd;
}

// SQLite's side of the save: the very rows a save of ours wrote (one
// compartment, 1 + 1 + 1 + 50 + 50 + 500 rows, every column as it was
// stored, defaults included), inserted again under fresh IDs with one
// prepared statement per table binding every column, in one transaction,
// in the order the save writes them.
struct TPeerInsert {
    sqlite3* db = nullptr;
    struct TTable {
        std::string name;
        sqlite3_stmt* insert = nullptr;
        int columns = 0;
        int id = -1, vazba = -1;  // column positions
    };
    struct TRow {
        TTable* table;
        int parent;  // index of the parent row in rows; -1: the unit header
        std::vector<sqlite3_value*> values;
    };
    std::vector<std::unique_ptr<TTable>> tables;
    std::vector<TRow> rows;
    qint64 header = 1;

    explicit TPeerInsert(const std::string& path) { sqlite3_open(path.c_str(), &db); }
    ~TPeerInsert()
    {
        for (TRow& r : rows)
            for (sqlite3_value* v : r.values) sqlite3_value_free(v);
        for (auto& t : tables) sqlite3_finalize(t->insert);
        sqlite3_close(db);
    }
    TTable& Table(const char* name)
    {
        for (auto& t : tables)
            if (t->name == name) return *t;
        auto t = std::make_unique<TTable>();
        t->name = name;
        sqlite3_stmt* info = nullptr;
        sqlite3_prepare_v2(
            db, (std::string("pragma table_info(\"") + name + "\")").c_str(), -1, &info, nullptr);
        std::string cols, marks;
        while (sqlite3_step(info) == SQLITE_ROW) {
            const std::string column = reinterpret_cast<const char*>(sqlite3_column_text(info, 1));
            if (column == "ID") t->id = t->columns;
            if (column == "VAZBA") t->vazba = t->columns;
            cols += (cols.empty() ? "\"" : ", \"") + column + "\"";
            marks += marks.empty() ? "?" : ", ?";
            ++t->columns;
        }
        sqlite3_finalize(info);
        if (sqlite3_prepare_v2(db,
                ("insert into \"" + t->name + "\" (" + cols + ") values (" + marks + ")").c_str(), -1,
                &t->insert, nullptr)
            != SQLITE_OK) {
            std::fprintf(stderr, "peer: %s\n", sqlite3_errmsg(db));
            std::exit(1);
        }
        tables.push_back(std::move(t));
        return *tables.back();
    }
    // Copies the rows of the table below the parent row (by VAZBA), each
    // followed by the rows below it, as the save writes them.
    void Copy(const std::vector<const char*>& path, size_t level, qint64 vazba, int parent)
    {
        if (level == path.size()) return;
        TTable& t = Table(path[level]);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, ("select * from \"" + t.name + "\" where VAZBA = ? order by rowid").c_str(),
            -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, vazba);
        std::vector<TRow> found;
        std::vector<qint64> ids;
        while (sqlite3_step(st) == SQLITE_ROW) {
            TRow row {&t, parent, {}};
            for (int i = 0; i < t.columns; ++i)
                row.values.push_back(sqlite3_value_dup(sqlite3_column_value(st, i)));
            ids.push_back(sqlite3_column_int64(st, t.id));
            found.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        for (size_t i = 0; i < found.size(); ++i) {
            rows.push_back(std::move(found[i]));
            Copy(path, level + 1, ids[i], int(rows.size()) - 1);
        }
    }
    // The rows of the compartment with that ID, as a save of ours left them.
    void CopyCompartment(qint64 compartmentId)
    {
        Table("Oddeleni");
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "select * from Oddeleni where ID = ?", -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, compartmentId);
        TTable& odd = Table("Oddeleni");
        if (sqlite3_step(st) == SQLITE_ROW) {
            header = sqlite3_column_int64(st, odd.vazba);
            TRow row {&odd, -1, {}};
            for (int i = 0; i < odd.columns; ++i)
                row.values.push_back(sqlite3_value_dup(sqlite3_column_value(st, i)));
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        Copy({"dilec", "porost", "ps", "etaz", "drevina"}, 0, compartmentId, 0);
    }
    // Inserts the copied rows under IDs from base up; false when a row is
    // refused.
    bool Insert(qint64 base)
    {
        bool ok = sqlite3_exec(db, "begin", nullptr, nullptr, nullptr) == SQLITE_OK;
        std::vector<qint64> ids(rows.size());
        for (size_t r = 0; r < rows.size(); ++r) {
            TRow& row = rows[r];
            TTable& t = *row.table;
            ids[r] = base + qint64(r);
            for (int i = 0; i < t.columns; ++i) {
                if (i == t.id)
                    sqlite3_bind_int64(t.insert, i + 1, ids[r]);
                else if (i == t.vazba)
                    sqlite3_bind_int64(t.insert, i + 1, row.parent < 0 ? header : ids[size_t(row.parent)]);
                else
                    sqlite3_bind_value(t.insert, i + 1, row.values[size_t(i)]);
            }
            ok = sqlite3_step(t.insert) == SQLITE_DONE && ok;
            sqlite3_reset(t.insert);
        }
        return sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    }
    // The rows stored under the compartment row with that ID, for checking
    // that both sides wrote the whole compartment.
    qint64 CountBelow(qint64 compartmentId)
    {
        const char* sql
            = "select (select count(*) from Oddeleni where ID = ?1)"
              " + (select count(*) from dilec d where d.VAZBA = ?1)"
              " + (select count(*) from dilec d join porost p on p.VAZBA = d.ID where d.VAZBA = ?1)"
              " + (select count(*) from dilec d join porost p on p.VAZBA = d.ID join ps s on s.VAZBA = p.ID "
              "where d.VAZBA = ?1)"
              " + (select count(*) from dilec d join porost p on p.VAZBA = d.ID join ps s on s.VAZBA = p.ID"
              " join etaz e on e.VAZBA = s.ID where d.VAZBA = ?1)"
              " + (select count(*) from dilec d join porost p on p.VAZBA = d.ID join ps s on s.VAZBA = p.ID"
              " join etaz e on e.VAZBA = s.ID join drevina r on r.VAZBA = e.ID where d.VAZBA = ?1)";
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, compartmentId);
        const qint64 n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return n;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <plan.s3db of the large unit> [rounds]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (tool.isEmpty()) {
        std::fprintf(stderr, "the sqlite3 program is not installed\n");
        return 2;
    }
    RegisterForestRecordClasses();

    bench::TUnitCopy unit(QString::fromLocal8Bit(argv[1]));
    TFOVR98VCL& m = *unit.module;
    const QString copy = unit.planPath;
    const std::vector<qint64> ids = bench::CompartmentIds(m.PlanConnection());
    std::printf("large unit: %zu compartments\n", ids.size());

    // (a) reading
    std::vector<double> readRatios, readOurs, readPeer;
    const bool saveOnly = argc > 3 && std::string(argv[3]) == "save";
    for (int r = 0; !saveOnly && r < rounds; ++r) {
        TLiteReader reader(m.PlanConnection(), m.Edition());
        const double ours = bench::TimeCpuMs([&] {
            for (qint64 id : ids) reader.ReadCompartment(id, VcetneBarvy1).reset();
        });
        const double peer = bench::Sqlite3ChildCpuMs(tool.toStdString(), copy.toStdString(), kReadJoins);
        if (peer <= 0) {
            std::fprintf(stderr, "sqlite3 failed\n");
            return 1;
        }
        readOurs.push_back(ours);
        readPeer.push_back(peer);
        readRatios.push_back(ours / peer);
    }
    if (!saveOnly)
        bench::PrintSpread(
            "read every compartment / sqlite3 ordered joins to CSV", bench::SpreadOf(readRatios));
    if (!saveOnly)
        std::printf("  ours %.1f ms, sqlite3 %.1f ms (medians)\n", bench::SpreadOf(readOurs).median,
            bench::SpreadOf(readPeer).median);

    // (b) saving. One save first, untimed: it warms our statements as the
    // peer's are warm, and its rows are the ones the peer inserts.
    std::vector<double> saveRatios, saveOurs, savePeer;
    TPeerInsert peer(copy.toStdString());
    {
        auto warm = NewCompartment(8999);
        if (!UlozOddeleniLite(*warm, m, VcetneBarvy1)) {
            std::fprintf(stderr, "save failed\n");
            return 1;
        }
        peer.CopyCompartment(warm->RId());
    }
    const qint64 expectedRows = qint64(peer.rows.size());
    if (expectedRows != 3 + 2 * kGroups + kGroups * kSpeciesPerStorey) {
        std::fprintf(stderr, "the saved compartment has %lld rows\n", static_cast<long long>(expectedRows));
        return 1;
    }
    for (int r = 0; r < rounds; ++r) {
        auto odd = NewCompartment(9000 + r);
        const qint64 peerBase = qint64(50'000'000) + qint64(r) * 1000;
        bool saved = false, inserted = false;
        double ours = 0, theirs = 0;
        // Each side goes first in every other round.
        for (int side = 0; side < 2; ++side) {
            if ((side == 0) == (r % 2 == 0))
                ours = bench::TimeCpuMs([&] { saved = UlozOddeleniLite(*odd, m, VcetneBarvy1); });
            else
                theirs = bench::TimeCpuMs([&] { inserted = peer.Insert(peerBase); });
        }
        // Both sides wrote the whole compartment.
        if (!saved || !inserted || peer.CountBelow(odd->RId()) != expectedRows
            || peer.CountBelow(peerBase) != expectedRows) {
            std::fprintf(stderr, "round %d: a side did not write the compartment\n", r);
            return 1;
        }
        saveOurs.push_back(ours);
        savePeer.push_back(theirs);
        saveRatios.push_back(ours / theirs);
    }
    bench::PrintSpread("save a compartment of 500 species / prepared inserts in one transaction",
        bench::SpreadOf(saveRatios));
    std::printf("  ours %.2f ms, sqlite %.2f ms (medians)\n", bench::SpreadOf(saveOurs).median,
        bench::SpreadOf(savePeer).median);
    return 0;
}
