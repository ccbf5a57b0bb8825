// Stock under bark and code texts over the large unit's record tree against
// SQLite computing the same expressions with a join to the code-list tables.
//
// Our side: with the under-bark switch on, every species reads DR_ZAS_CEL
// (the stored over-bark volume converted by the species' bark factor) and
// DR_NAZ (its name from the species code list), every stand reads
// SDR_POR_nazev (from its code list), each through the column's reader, as
// grids and scripts read them. The code lists are Paradox tables attached to
// the program's code-list object, looked up through its indexed lookups.
// Peer: SQLite in memory holding the same rows and code lists (with their
// primary keys) runs
//   SELECT round(d.DR_ZAS_CEL * CASE c.JEHL WHEN 1 THEN f1 ELSE f2 END), c.POPIS_CS
//     FROM drevina d LEFT JOIN cis_drev c ON c.CKOD = d.DR_ZKR
//   SELECT s.POPIS FROM porost p LEFT JOIN sdr_por s ON s.Kod = p.SDR_POR
// and steps through every row reading both columns. Both sides by CPU time.
#include "bench/benchstats.h"
#include "bench/recordtree_bench.h"
#include "forest/codes/ciselnik.h"
#include "forest/codes/ciselniktb.h"
#include "forest/records/records.h"
#include "platform/tables/tables.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace dx::tables;

namespace {

struct SpeciesRow {
    const char* code;
    const char* name;
    bool softwood;
};
// The benchmark tree's species, with the bark factors the program uses
// (softwood 0.90909, broadleaf 0.86956).
const SpeciesRow kSpecies[] = {
    {"SM", "smrk ztepilý", true},    {"BK", "buk lesní", false},   {"JD", "jedle bělokorá", true},
    {"BO", "borovice lesní", true},  {"DB", "dub zimní", false},    {"MD", "modřín opadavý", true},
    {"BR", "bříza bradavičnatá", false}, {"LP", "lípa srdčitá", false},
};
const char* kStandKinds[][2] = {{"1", "samostatný porost"}, {"2", "sdružený porost"}, {"3", "porost v maloplošném území"}};

void Exec(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", err ? err : "?");
        std::exit(1);
    }
}

std::unique_ptr<TTable> CodeTable(const QString& dir, const char* file, const std::vector<TFieldDef>& fields,
                                  const std::vector<std::vector<QString>>& rows)
{
    auto t = std::make_unique<TTable>();
    t->SetDatabaseName(dir);
    t->SetTableName(QLatin1String(file));
    t->SetFieldDefs(fields);
    t->CreateTable();
    t->Open();
    for (const auto& row : rows) {
        t->Append();
        for (size_t i = 0; i < row.size(); ++i) t->Fields(int(i)).SetAsString(row[i]);
        t->Post();
    }
    return t;
}

struct Records {
    std::vector<TDrevina*> species;
    std::vector<TPorost*> stands;
};

Records Collect(bench::Tree& tree)
{
    Records r;
    TOddeleniMN* odd = tree.compartments.get();
    for (int o = 0; o < odd->Count(); ++o) {
        TDilecMN* dil = odd->At(o)->DilecMN();
        for (int d = 0; d < dil->Count(); ++d) {
            TPorostMN* por = dil->At(d)->PorostMN();
            for (int p = 0; p < por->Count(); ++p) {
                TPorost* stand = por->At(p);
                r.stands.push_back(stand);
                TPorostniSkupinaMN* groups = stand->PorostniSkupinaMN();
                for (int g = 0; g < groups->Count(); ++g) {
                    TEtazMN* storeys = groups->At(g)->EtazMN();
                    for (int e = 0; e < storeys->Count(); ++e) {
                        TDrevinaMN* sp = storeys->At(e)->DrevinaMN();
                        for (int s = 0; s < sp->Count(); ++s) r.species.push_back(sp->At(s));
                    }
                }
            }
        }
    }
    return r;
}

TPropValue Read(TElement* e, const TColumnDef* c) { return dx::detail::ReadColumn(e, TableOfColumn(c), c); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    RegisterCodeListClasses();
    RegisterForestRecordClasses();

    bench::Tree tree;
    bench::BuildTree(tree);
    Records rec = Collect(tree);

    // Stored values: a volume per species, a kind per stand.
    const TColumnDef* zasCel = FindColumn(&TDrevina::StaticClass(), "DR_ZAS_CEL");
    const TColumnDef* drNaz = FindColumn(&TDrevina::StaticClass(), "DR_NAZ");
    const TColumnDef* sdr = FindColumn(&TPorost::StaticClass(), "SDR_POR");
    const TColumnDef* sdrNaz = FindColumn(&TPorost::StaticClass(), "SDR_POR_nazev");
    if (!zasCel || !drNaz || !sdr || !sdrNaz) {
        std::fprintf(stderr, "a column is missing\n");
        return 1;
    }
    SetStockUnderBark(false);
    for (size_t i = 0; i < rec.species.size(); ++i)
        WriteColumnValue(rec.species[i], zasCel, TPropValue(qint64(50 + (i * 37) % 900)));
    for (size_t i = 0; i < rec.stands.size(); ++i)
        WriteColumnValue(rec.stands[i], sdr, TPropValue(QString::fromLatin1(kStandKinds[i % 3][0])));

    // The code lists as Paradox tables of the program's code-list object.
    QTemporaryDir dir;
    auto* container = new tciselnik_TB();
    SetCislenikP(container);
    std::vector<std::vector<QString>> drevRows, sdrRows;
    for (const SpeciesRow& s : kSpecies)
        drevRows.push_back({QString::fromLatin1(s.code).leftJustified(3), QString::fromUtf8(s.name)});
    for (auto& k : kStandKinds) sdrRows.push_back({QString::fromLatin1(k[0]), QString::fromUtf8(k[1])});
    auto drev = CodeTable(dir.path(), "CIS_DREV.DB",
                          {{QStringLiteral("CKOD"), TFieldType::ftString, 3, false},
                           {QStringLiteral("POPIS_CS"), TFieldType::ftString, 40, false}},
                          drevRows);
    auto sdrTable = CodeTable(dir.path(), "SDR_POR.DB",
                              {{QStringLiteral("Kod"), TFieldType::ftString, 4, false},
                               {QStringLiteral("POPIS"), TFieldType::ftString, 40, false}},
                              sdrRows);
    GlobalniCiselnik()->Set(TCodeList::TB_DrevCis, drev.get());
    GlobalniCiselnik()->Set(TCodeList::TB_sdr_por, sdrTable.get());

    // The same rows in SQLite.
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    Exec(db, "CREATE TABLE cis_drev(CKOD TEXT PRIMARY KEY, POPIS_CS TEXT, JEHL INTEGER);"
             "CREATE TABLE sdr_por(Kod TEXT PRIMARY KEY, POPIS TEXT);"
             "CREATE TABLE drevina(ID INTEGER PRIMARY KEY, DR_ZKR TEXT, DR_ZAS_CEL INTEGER);"
             "CREATE TABLE porost(ID INTEGER PRIMARY KEY, SDR_POR TEXT);");
    Exec(db, "BEGIN");
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO cis_drev VALUES(?,?,?)", -1, &st, nullptr);
        for (const SpeciesRow& s : kSpecies) {
            sqlite3_bind_text(st, 1, s.code, -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 2, s.name, -1, SQLITE_STATIC);
            sqlite3_bind_int(st, 3, s.softwood ? 1 : 0);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_prepare_v2(db, "INSERT INTO sdr_por VALUES(?,?)", -1, &st, nullptr);
        for (auto& k : kStandKinds) {
            sqlite3_bind_text(st, 1, k[0], -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 2, k[1], -1, SQLITE_STATIC);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_prepare_v2(db, "INSERT INTO drevina VALUES(?,?,?)", -1, &st, nullptr);
        for (size_t i = 0; i < rec.species.size(); ++i) {
            const QByteArray code = rec.species[i]->DR_ZKR().trimmed().toUtf8();
            sqlite3_bind_int64(st, 1, qint64(i));
            sqlite3_bind_text(st, 2, code.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(st, 3, qint64(50 + (i * 37) % 900));
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_prepare_v2(db, "INSERT INTO porost VALUES(?,?)", -1, &st, nullptr);
        for (size_t i = 0; i < rec.stands.size(); ++i) {
            sqlite3_bind_int64(st, 1, qint64(i));
            sqlite3_bind_text(st, 2, kStandKinds[i % 3][0], -1, SQLITE_STATIC);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
    Exec(db, "COMMIT");
    sqlite3_stmt* qSpecies = nullptr;
    sqlite3_stmt* qStands = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT round(d.DR_ZAS_CEL * CASE c.JEHL WHEN 1 THEN 0.90909 ELSE 0.86956 END), c.POPIS_CS "
                       "FROM drevina d LEFT JOIN cis_drev c ON c.CKOD = d.DR_ZKR",
                       -1, &qSpecies, nullptr);
    sqlite3_prepare_v2(db, "SELECT s.POPIS FROM porost p LEFT JOIN sdr_por s ON s.Kod = p.SDR_POR", -1, &qStands,
                       nullptr);

    // Both sides answer the same sums: the check catches a side that
    // stopped computing.
    qint64 oursVolume = 0, oursText = 0, peerVolume = 0, peerText = 0;
    auto ours = [&] {
        SetStockUnderBark(true);
        oursVolume = oursText = 0;
        for (TDrevina* d : rec.species) {
            oursVolume += PropValueOrdinal(Read(d, zasCel));
            oursText += PropValueString(Read(d, drNaz)).size();
        }
        for (TPorost* p : rec.stands) oursText += PropValueString(Read(p, sdrNaz)).size();
        SetStockUnderBark(false);
    };
    auto peer = [&] {
        peerVolume = peerText = 0;
        while (sqlite3_step(qSpecies) == SQLITE_ROW) {
            peerVolume += sqlite3_column_int64(qSpecies, 0);
            const unsigned char* t = sqlite3_column_text(qSpecies, 1);
            peerText += t ? QString::fromUtf8(reinterpret_cast<const char*>(t)).size() : 0;
        }
        sqlite3_reset(qSpecies);
        while (sqlite3_step(qStands) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(qStands, 0);
            peerText += t ? QString::fromUtf8(reinterpret_cast<const char*>(t)).size() : 0;
        }
        sqlite3_reset(qStands);
    };

    std::vector<double> ratios, oursMs, peerMs;
    for (int r = 0; r < rounds; ++r) {
        double t0 = bench::CpuMs();
        ours();
        double t1 = bench::CpuMs();
        peer();
        double t2 = bench::CpuMs();
        oursMs.push_back(t1 - t0);
        peerMs.push_back(t2 - t1);
        ratios.push_back((t1 - t0) / (t2 - t1));
    }
    std::printf("species %zu, stands %zu; volume sums ours %lld / SQLite %lld, text lengths %lld / %lld\n",
                rec.species.size(), rec.stands.size(), (long long)oursVolume, (long long)peerVolume,
                (long long)oursText, (long long)peerText);
    bench::PrintSpread("stock under bark + code texts / SQLite join", bench::SpreadOf(ratios));
    std::printf("median ms: ours %.1f, SQLite %.1f\n", bench::SpreadOf(oursMs).median, bench::SpreadOf(peerMs).median);

    sqlite3_finalize(qSpecies);
    sqlite3_finalize(qStands);
    sqlite3_close(db);
    GlobalniCiselnik()->Set(TCodeList::TB_DrevCis, TMujTFDQueryTTable());
    GlobalniCiselnik()->Set(TCodeList::TB_sdr_por, TMujTFDQueryTTable());
    SetCislenikP(nullptr);
    delete container;
    return 0;
}
