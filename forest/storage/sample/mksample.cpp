// mksample: writes the sample forest management unit, stored in SQLite, into
// a data root:
//
//   ROOT/CiselLITE/ciselniky.s3db          national code lists
//   ROOT/LHC/<LHC_KOD>/data/<LHC_KOD>.s3db the plan (the only ".s3db" there,
//                                          so source-kind detection finds it)
//   ROOT/LHC/<LHC_KOD>/PHS/PHS.s3db        the unit's code tables
//   ROOT/LHC/<LHC_KOD>/PHS/KategPor.s3db   stand categories
//   ROOT/LHC/<LHC_KOD>/PHS/phs.ini         the unit's storage settings
//
// Usage: mksample --schema DIR --sources DIR --out ROOT [--large]
//                 [--template98 TABLES] [--template97 TABLES]
//
// With --template98 (the 1998 table set's template, tables.txt) the same
// rows are also written into the 1998 Paradox table set under ROOT/LHC98
// (paradoxsink.h); with --template97 (the older set's template) into the
// older Paradox table set under ROOT/LHC97 (paradox97sink.h). The rows of
// the server plan database go to ROOT/serverplan/serverplan.data.sql
// (serverplansink.h), those of the enterprise database to
// ROOT/enterprise/enterprise.data.sql (enterprisesink.h); the test server
// loads each after its schema.
//
// The tables are created from the schema files (plan.sql, phs.sql,
// kategpor.sql, ciselniky.sql); the rows come from the generator
// (samplegen.h) and are inserted with bound parameters. Every database is
// written to a temporary file and renamed over the old one at the end, so
// an interrupted run never leaves a half-written database behind, and two
// runs with the same sources write the same bytes.
#include "forest/storage/sample/enterprisesink.h"
#include "forest/storage/sample/exchangesink.h"
#include "forest/storage/sample/lhp160sink.h"
#include "forest/storage/sample/paradox97sink.h"
#include "forest/storage/sample/paradoxsink.h"
#include "forest/storage/sample/samplegen.h"
#include "forest/storage/sample/serverplansink.h"
#include "forest/storage/sample/xmlsink.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using namespace dx::sample;

namespace {

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw TSampleError("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One database being written: a temporary file, its schema, one open
// transaction and one prepared INSERT per table and column list.
class TSqliteFile {
public:
    TSqliteFile(fs::path target, const fs::path& schema) : m_target(std::move(target))
    {
        m_temporary = m_target;
        m_temporary += ".tmp";
        fs::create_directories(m_target.parent_path());
        fs::remove(m_temporary);
        if (sqlite3_open_v2(m_temporary.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            != SQLITE_OK)
            Fail("cannot create");
        Exec("PRAGMA journal_mode=OFF");
        Exec("PRAGMA synchronous=OFF");
        Exec(ReadFile(schema));
        Exec("BEGIN");
    }
    ~TSqliteFile()
    {
        for (auto& [key, statement] : m_inserts) sqlite3_finalize(statement);
        if (m_db) sqlite3_close(m_db);
        if (!m_finished) fs::remove(m_temporary);
    }
    TSqliteFile(const TSqliteFile&) = delete;
    TSqliteFile& operator=(const TSqliteFile&) = delete;

    void Insert(const std::string& table, const TSampleRow& row)
    {
        std::string key = table;
        for (const auto& cell : row.cells) key += '\x1f' + cell.first;
        sqlite3_stmt*& statement = m_inserts[key];
        if (!statement) {
            std::string columns, marks;
            for (const auto& cell : row.cells) {
                columns += (columns.empty() ? "\"" : ", \"") + cell.first + "\"";
                marks += marks.empty() ? "?" : ", ?";
            }
            const std::string sql = "INSERT INTO \"" + table + "\" (" + columns + ") VALUES (" + marks + ")";
            if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
                Fail("cannot prepare " + sql);
        }
        int index = 1;
        for (const auto& [column, value] : row.cells) {
            int rc = SQLITE_OK;
            switch (value.kind) {
            case TSampleValue::Kind::Null:
                rc = sqlite3_bind_null(statement, index);
                break;
            case TSampleValue::Kind::Int:
                rc = sqlite3_bind_int64(statement, index, value.i);
                break;
            case TSampleValue::Kind::Real:
                rc = sqlite3_bind_double(statement, index, value.r);
                break;
            case TSampleValue::Kind::Text:
                rc = sqlite3_bind_text(
                    statement, index, value.s.data(), int(value.s.size()), SQLITE_TRANSIENT);
                break;
            }
            if (rc != SQLITE_OK) Fail("cannot bind " + table + "." + column);
            ++index;
        }
        if (sqlite3_step(statement) != SQLITE_DONE) Fail("cannot insert into " + table);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }

    // Commits, closes and puts the file in its place.
    void Finish()
    {
        Exec("COMMIT");
        for (auto& [key, statement] : m_inserts) sqlite3_finalize(statement);
        m_inserts.clear();
        if (sqlite3_close(m_db) != SQLITE_OK) Fail("cannot close");
        m_db = nullptr;
        fs::rename(m_temporary, m_target);
        m_finished = true;
    }

private:
    void Exec(const std::string& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string text = error ? error : "unknown error";
            sqlite3_free(error);
            throw TSampleError(m_target.string() + ": " + text);
        }
    }
    [[noreturn]] void Fail(const std::string& what)
    {
        throw TSampleError(
            m_target.string() + ": " + what + ": " + (m_db ? sqlite3_errmsg(m_db) : "no database"));
    }

    fs::path m_target, m_temporary;
    sqlite3* m_db = nullptr;
    std::map<std::string, sqlite3_stmt*> m_inserts;
    bool m_finished = false;
};

class TSqliteSink : public TSampleSink {
public:
    TSqliteSink(const fs::path& root, const fs::path& schema, const std::string& unitCode)
    {
        const fs::path unit = root / "LHC" / unitCode;
        m_files[TSampleDatabase::CodeLists]
            = std::make_unique<TSqliteFile>(root / "CiselLITE" / "ciselniky.s3db", schema / "ciselniky.sql");
        m_files[TSampleDatabase::Plan]
            = std::make_unique<TSqliteFile>(unit / "data" / (unitCode + ".s3db"), schema / "plan.sql");
        m_files[TSampleDatabase::Phs]
            = std::make_unique<TSqliteFile>(unit / "PHS" / "PHS.s3db", schema / "phs.sql");
        m_files[TSampleDatabase::StandCategories]
            = std::make_unique<TSqliteFile>(unit / "PHS" / "KategPor.s3db", schema / "kategpor.sql");
    }
    void Row(TSampleDatabase database, const std::string& table, const TSampleRow& row) override
    {
        m_files.at(database)->Insert(table, row);
    }
    void Finish()
    {
        for (auto& [database, file] : m_files) file->Finish();
    }

private:
    std::map<TSampleDatabase, std::unique_ptr<TSqliteFile>> m_files;
};

// Hands every row to each of its sinks, in order.
class TTeeSink : public TSampleSink {
public:
    void Add(TSampleSink* sink)
    {
        if (sink) m_sinks.push_back(sink);
    }
    void Row(TSampleDatabase database, const std::string& table, const TSampleRow& row) override
    {
        for (TSampleSink* s : m_sinks) s->Row(database, table, row);
    }

private:
    std::vector<TSampleSink*> m_sinks;
};

// The storage settings of the unit: the defaults, written out so that the
// sample shows where they live.
void WritePhsIni(const fs::path& path)
{
    const fs::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << "[ObecneParametry]\r\n"
               "VerzeProNarodniPark=NE\r\n"
               "VerzeProMorvel=NE\r\n"
               "VerzeProVRMDolvin=NE\r\n"
               "VerzeProTALVO=NE\r\n"
               "VerzeProArdenol=NE\r\n"
               "Katastr6mist9Mist=dleDat\r\n"
               "ZpusobVyplneniPovinnehoMZD=dleKobranky2011\r\n"
               "PocitatHSdleZatwinPostaru=ANO\r\n"
               "DoplnovatKtgZvlOchrZeSamostTabulek=ANO\r\n"
               "CiselnikZvlStBezOchrPrir=ANO\r\n";
        if (!out) throw TSampleError("cannot write " + temporary.string());
    }
    fs::rename(temporary, path);
}

int Usage()
{
    std::fputs("usage: mksample --schema DIR --sources DIR --out ROOT [--large] [--template98 TABLES] "
               "[--template97 TABLES]\n"
               "       mksample --schema DIR --sources DIR --out ROOT --xml-map POLYGONS.csv\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    fs::path schema, sources, out;
    std::string template98;
    std::string template97;
    fs::path xmlMap;
    bool large = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--xml-map" && i + 1 < argc)
            xmlMap = argv[++i];
        else if (a == "--template98" && i + 1 < argc)
            template98 = argv[++i];
        else if (a == "--template97" && i + 1 < argc)
            template97 = argv[++i];
        else if ((a == "--schema" || a == "--sources" || a == "--out") && i + 1 < argc)
            (a == "--schema" ? schema : a == "--sources" ? sources : out) = argv[++i];
        else if (a == "--large")
            large = true;
        else
            return Usage();
    }
    if (schema.empty() || sources.empty() || out.empty()) return Usage();
    try {
        const TSource unit = ReadSource((sources / "unit.txt").string());
        const TSource codeLists = ReadSource((sources / "ciselniky.txt").string());
        const TSource phs = ReadSource((sources / "phs.txt").string());
        const std::string unitCode = unit.Parameter("LHC_KOD");
        if (!xmlMap.empty()) {
            // The forest-plan XML again, now with the map of the unit's
            // stand groups (which is drawn from the plan database written
            // before).
            TXmlSink xml(out, unitCode);
            xml.ReadMap(xmlMap);
            GenerateSample(unit, codeLists, phs, SizeOf(unit, large ? "large." : ""), xml);
            xml.Finish();
            std::printf("mksample: forest-plan XML of unit %s with its map in %s\n", unitCode.c_str(),
                out.string().c_str());
            return 0;
        }
        TSqliteSink sink(out, schema, unitCode);
        std::unique_ptr<TParadoxSink> paradox;
        if (!template98.empty()) paradox = std::make_unique<TParadoxSink>(out, unitCode, template98);
        // The storages the program writes get their designations in the
        // form its writers store them; the read-only formats as written.
        TStoredDesignationSink storedLite(&sink);
        std::unique_ptr<TStoredDesignationSink> stored98;
        if (paradox) stored98 = std::make_unique<TStoredDesignationSink>(paradox.get());
        TTeeSink all;
        all.Add(&storedLite);
        all.Add(stored98.get());
        TLhp160Sink lhp160(out, unitCode);
        all.Add(&lhp160);
        // The older set sorts a stand's groups by their stored marks as the
        // two above do: it gets the same marks, so that it reads in the same
        // order; a damage row keeps its species' code there.
        std::unique_ptr<TParadox97Sink> paradox97;
        std::unique_ptr<TStoredDesignationSink> stored97;
        if (!template97.empty()) {
            paradox97 = std::make_unique<TParadox97Sink>(out, unitCode, template97);
            stored97 = std::make_unique<TStoredDesignationSink>(paradox97.get(), false);
        }
        all.Add(stored97.get());
        TExchangeSink exchange(out, unitCode);
        all.Add(&exchange);
        TXmlSink xml(out, unitCode);
        all.Add(&xml);
        TServerPlanSink serverPlan(out, unitCode);
        all.Add(&serverPlan);
        TEnterpriseSink enterprise(out, unitCode);
        all.Add(&enterprise);
        const TSampleCounts counts
            = GenerateSample(unit, codeLists, phs, SizeOf(unit, large ? "large." : ""), all);
        sink.Finish();
        if (paradox) {
            paradox->Finish();
            if (paradox->CutTexts() > 0)
                std::printf("mksample: %d texts cut to the width of their 1998 field\n", paradox->CutTexts());
        }
        lhp160.Finish();
        if (lhp160.LeftOut() > 0)
            std::printf(
                "mksample: %zu compartments above 999 left out of the LHP 160 copy\n", lhp160.LeftOut());
        if (paradox97) {
            paradox97->Finish();
            if (paradox97->CutTexts() > 0)
                std::printf("mksample: %d texts cut to the width of their older set's field\n",
                    paradox97->CutTexts());
        }
        exchange.Finish();
        xml.Finish();
        serverPlan.Finish();
        enterprise.Finish();
        WritePhsIni(out / "LHC" / unitCode / "PHS" / "phs.ini");
        std::printf("mksample: unit %s in %s:", unitCode.c_str(), out.string().c_str());
        for (const char* table : {"Oddeleni", "porost", "ps", "etaz", "drevina"}) {
            auto it = counts.rows.find(table);
            std::printf(" %s %lld", table, static_cast<long long>(it == counts.rows.end() ? 0 : it->second));
        }
        std::printf("\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mksample: %s\n", e.what());
        return 1;
    }
    return 0;
}
