// Saving a compartment into the 1998 Paradox table set against pxlib
// writing the same rows into copies of the same tables, on the large sample
// unit (cmake --build build --target sample_unit_large):
//
//   bench_paradox98_save <root of the large unit, build/data-large> [rounds]
//
// Ours: each round makes a compartment never stored with 500 species rows
// (1 sub-compartment, 1 stand, 50 stand groups of one storey with 10
// species each) and saves it with SaveOddeleniDB98 into the unit's 1998
// set: one write batch, every table file the save changed written once, as
// a whole, at the commit (journal and syncs included), and the identifiers
// taken from the counter table ID.DB.
//
// Peer: pxlib writing the same rows into copies of the same tables. A save
// rewrites each table file it changes, so the peer writes the same
// resulting file: for every table file our save changed in the round, all
// its records (read from our result before the clock starts) are put with
// PX_put_record into a new file of the same fields, key and code page
// (laid out by pxlib in memory, then written at once), with its primary
// index (PX_write_primary_index), and synced. The first round checks that
// the peer's files hold exactly our files' records.
//
// Both sides by the process's CPU time; a figure is the median of the
// rounds' ratios. The unit is copied into a temporary folder first; the
// saves add rows to the copy.
#include "bench/benchfiles.h"
#include "bench/benchstats.h"

#include "forest/element/columns.h"
#include "forest/records/records.h"
#include "forest/storage/paradox98/module.h"
#include "forest/storage/paradox98/writer98.h"
#include "platform/tables/tables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

extern "C" {
#include <paradox.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Code lists the data module opens that the sample unit does not make:
// empty ones, so that the module opens.
void AddMissingCodeLists(const QString& folder)
{
    const QDir lists(folder);
    for (const char* f : {"CIS_NALEKomb.DB", "TVAR.DB", "ZPUSOB.DB", "CIS_ZJZ.DB", "ZVL_STAT.DB",
             "DRUH_VLA.DB", "CIS_PAOH.DB", "CIS_LEOB.DB", "CISLOB99.DB", "SDR_POR.DB", "DRUH_POZ.DB",
             "POT_VLA.DB", "CisLT.DB", "Cis_SLT.DB", "CIS_TETY.DB", "KVAL_P.DB", "DUV_TEZB.DB", "DRUH_ZAL.DB",
             "CIS_DAN.DB", "9_6_WIN.db", "KU.db", "Obce.db", "Orp.db", "KU6.DB", "GEN_KLAS.DB", "IMISE.DB",
             "IMISE99.DB", "KATEGORI.DB", "PUVOD_DR.DB", "CISPOSK1.DB", "CIS_DREV.DB", "CIS_BEZL.DB",
             "Cis_jine.db", "ZP_TEZBY.DB", "ODV_TEZ.DB", "RustTab.db"}) {
        bool present = false;
        for (const QString& e : lists.entryList(QDir::Files))
            present |= e.compare(QLatin1String(f), Qt::CaseInsensitive) == 0;
        if (present) continue;
        dx::tables::TTable t;
        t.SetDatabaseName(lists.path());
        t.SetTableName(QLatin1String(f));
        t.SetFieldDefs({{QStringLiteral("KOD"), dx::tables::TFieldType::ftInteger, 0, false},
            {QStringLiteral("POPIS"), dx::tables::TFieldType::ftString, 30, false}});
        t.CreateTable(
            {dx::tables::TIndexDef {QString(), QStringLiteral("KOD"), dx::tables::ixPrimary, QString()}});
    }
}

void Set(TElement* r, const char* name, const TPropValue& v)
{
    if (const TColumnDef* c = FindColumn(&r->ClassType(), name)) WriteColumnValue(r, c, v);
}

constexpr int kGroups = 50;
constexpr int kSpeciesPerStorey = 10;
const char* const kCodes[kSpeciesPerStorey] = {"SM", "BO", "JD", "MD", "BK", "DB", "HB", "JV", "LP", "BR"};

// A compartment never stored, with 500 species rows below it (as
// bench_storage makes it).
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

int RowCount(const QString& folder, const char* file)
{
    dx::tables::TTable t;
    t.SetDatabaseName(folder);
    t.SetTableName(QLatin1String(file));
    t.Open();
    return t.RecordCount();
}

// What tells a file's contents apart from an earlier state of it.
std::map<QString, std::pair<qint64, qint64>> Stamps(const QString& folder)
{
    std::map<QString, std::pair<qint64, qint64>> out;
    for (const QFileInfo& f : QDir(folder).entryInfoList({QStringLiteral("*.DB")}, QDir::Files)) {
        struct stat st { };
        if (::stat(QFile::encodeName(f.filePath()).constData(), &st) == 0)
            out[f.fileName()]
                = {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    }
    return out;
}

// A table as pxlib reads it: its layout and every record's bytes.
struct PxTable {
    std::string name;
    std::vector<pxfield_t> fields;  // names owned by fieldNames
    std::vector<std::string> fieldNames;
    int fileType = pxfFileTypNonIndexDB;
    int primaryKeys = 0;
    int codePage = 0;
    std::string tableName;
    int recordSize = 0;
    std::vector<char> records;  // recordSize bytes each
    int Count() const { return recordSize ? int(records.size() / size_t(recordSize)) : 0; }
};

PxTable PxRead(const std::string& path)
{
    PxTable t;
    pxdoc_t* px = PX_new();
    if (PX_open_file(px, path.c_str()) < 0) {
        std::fprintf(stderr, "pxlib cannot open %s\n", path.c_str());
        std::exit(1);
    }
    const pxhead_t* head = px->px_head;
    t.fileType = head->px_filetype;
    t.primaryKeys = head->px_primarykeyfields;
    t.codePage = head->px_doscodepage;
    t.tableName = head->px_tablename ? head->px_tablename : "";
    t.recordSize = PX_get_recordsize(px);
    const int n = PX_get_num_fields(px);
    const pxfield_t* pf = PX_get_fields(px);
    for (int i = 0; i < n; ++i) t.fieldNames.emplace_back(pf[i].px_fname);
    for (int i = 0; i < n; ++i) {
        pxfield_t f = pf[i];
        f.px_fname = t.fieldNames[size_t(i)].data();
        t.fields.push_back(f);
    }
    const int count = PX_get_num_records(px);
    t.records.resize(size_t(count) * size_t(t.recordSize));
    for (int r = 0; r < count; ++r)
        if (!PX_get_record(px, r, t.records.data() + size_t(r) * size_t(t.recordSize))) {
            std::fprintf(stderr, "pxlib cannot read record %d of %s\n", r, path.c_str());
            std::exit(1);
        }
    PX_close(px);
    PX_delete(px);
    return t;
}

void Sync(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// pxlib writes the table (and its primary index) anew at path: the peer.
// pxlib puts each record with a few seeks and reads of the file and
// rewrites the header after it; on a file on disk that is a system call
// each time, minutes for the species table. So pxlib writes into memory (a
// stream of the largest size the file can take) and the file is written
// from there at once and synced, the fastest way pxlib makes the file.
void PxWrite(const PxTable& t, const std::string& path)
{
    const std::string index = path.substr(0, path.size() - 3) + ".PX";
    std::remove(path.c_str());
    std::remove(index.c_str());
    // The most the file can take: a header below 64 KiB and blocks of 1 to
    // 32 KiB, each as full as its size allows.
    size_t bound = 0;
    for (size_t block = 1024; block <= 32768; block *= 2) {
        const size_t perBlock = (block - 6) / size_t(std::max(t.recordSize, 1));
        if (perBlock > 0) bound = std::max(bound, 65536 + (size_t(t.Count()) / perBlock + 2) * block);
    }
    std::vector<char> memory(bound);
    FILE* fp = ::fmemopen(memory.data(), memory.size(), "w+");
    pxdoc_t* px = PX_new();
    // pxlib owns the field array and its names.
    auto* pf = static_cast<pxfield_t*>(px->malloc(px, sizeof(pxfield_t) * t.fields.size(), "fields"));
    for (size_t i = 0; i < t.fields.size(); ++i) {
        pf[i] = t.fields[i];
        pf[i].px_fname = PX_strdup(px, t.fields[i].px_fname);
    }
    if (!fp || PX_create_fp(px, pf, int(t.fields.size()), fp, t.fileType) < 0) {
        std::fprintf(stderr, "pxlib cannot create %s\n", path.c_str());
        std::exit(1);
    }
    if (t.codePage > 0) PX_set_value(px, "codepage", float(t.codePage));
    if (t.fileType == pxfFileTypIndexDB) PX_set_value(px, "numprimkeys", float(t.primaryKeys));
    if (!t.tableName.empty()) PX_set_parameter(px, "tablename", t.tableName.c_str());
    std::vector<char> record(size_t(t.recordSize));
    for (int r = 0; r < t.Count(); ++r) {
        std::memcpy(record.data(), t.records.data() + size_t(r) * size_t(t.recordSize), record.size());
        if (PX_put_record(px, record.data()) < 0) {
            std::fprintf(stderr, "pxlib cannot write record %d of %s\n", r, path.c_str());
            std::exit(1);
        }
    }
    if (t.fileType == pxfFileTypIndexDB) {
        pxdoc_t* pindex = PX_new();
        if (PX_create_file(pindex, nullptr, 0, index.c_str(), pxfFileTypPrimIndex) < 0
            || PX_write_primary_index(px, pindex) < 0) {
            std::fprintf(stderr, "pxlib cannot write the primary index of %s\n", path.c_str());
            std::exit(1);
        }
        PX_close(pindex);
        PX_delete(pindex);
        Sync(index);
    }
    const pxhead_t* head = px->px_head;
    const size_t size
        = size_t(head->px_headersize) + size_t(head->px_fileblocks) * head->px_maxtablesize * 1024;
    PX_close(px);
    PX_delete(px);
    std::fflush(fp);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || size > memory.size() || ::write(fd, memory.data(), size) != ssize_t(size)
        || ::fsync(fd) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    ::close(fd);
    std::fclose(fp);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <root of the large unit (build/data-large)> [rounds]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    RegisterForestRecordClasses();

    const QString root = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    QString unitCode;
    for (const QString& d :
        QDir(root + QStringLiteral("/LHC98")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (d != QLatin1String("CISELNIK")) unitCode = d;
    if (unitCode.isEmpty()) {
        std::fprintf(stderr, "no 1998 table set under %s/LHC98\n", argv[1]);
        return 2;
    }
    QTemporaryDir tmp;
    bench::CopyDir(root + QStringLiteral("/LHC98/") + unitCode, tmp.filePath(QStringLiteral("LHC98/unit")));
    bench::CopyDir(root + QStringLiteral("/LHC98/CISELNIK"), tmp.filePath(QStringLiteral("LHC98/CISELNIK")));
    AddMissingCodeLists(tmp.filePath(QStringLiteral("LHC98/CISELNIK")));
    const QString peerDir = tmp.filePath(QStringLiteral("peer"));
    QDir().mkpath(peerDir);

    const QString data98 = tmp.filePath(QStringLiteral("LHC98/unit/data"));
    TOvr98Options o;
    o.dataDirectory = data98;
    o.programDirectory = tmp.filePath(QStringLiteral("LHC98"));
    TOvr98 m98(o);
    m98.FormCreate();
    std::printf("1998 set: %d compartments, %d species rows\n", RowCount(data98, "ODDELENI.DB"),
        RowCount(data98, "DREVINA.DB"));

    std::vector<double> ratios, ours, peer;
    for (int r = 0; r < rounds; ++r) {
        auto odd = NewCompartment(9000 + r);
        const auto before = Stamps(data98);
        const double paradox = bench::TimeCpuMs([&] { SaveOddeleniDB98(*odd, m98, VcetneBarvy1); });
        // The tables the save changed, as it left them.
        std::vector<PxTable> changed;
        qint64 bytes = 0;
        for (const auto& [file, stamp] : Stamps(data98)) {
            const auto was = before.find(file);
            if (was != before.end() && was->second == stamp) continue;
            changed.push_back(PxRead((data98 + QLatin1Char('/') + file).toStdString()));
            changed.back().name = file.toStdString();
            bytes += stamp.first;
        }
        const double px = bench::TimeCpuMs([&] {
            for (const PxTable& t : changed) PxWrite(t, peerDir.toStdString() + "/" + t.name);
        });
        if (r == 0) {
            std::printf("the save changed %zu table files, %.1f MB:", changed.size(), double(bytes) / 1e6);
            for (const PxTable& t : changed) {
                std::printf(" %s", t.name.c_str());
                const PxTable again = PxRead(peerDir.toStdString() + "/" + t.name);
                if (again.records != t.records) {
                    std::fprintf(stderr, "\nthe peer's %s holds other records than ours\n", t.name.c_str());
                    return 1;
                }
            }
            std::printf("\n");
        }
        ours.push_back(paradox);
        peer.push_back(px);
        ratios.push_back(paradox / px);
    }
    bench::PrintSpread("save a compartment of 500 species: 1998 set / pxlib writing the same files",
        bench::SpreadOf(ratios));
    std::printf("  1998 set %.1f ms, pxlib %.1f ms (medians)\n", bench::SpreadOf(ours).median,
        bench::SpreadOf(peer).median);
    std::printf("1998 set after the saves: %d compartments, %d species rows\n",
        RowCount(data98, "ODDELENI.DB"), RowCount(data98, "DREVINA.DB"));
    return 0;
}
