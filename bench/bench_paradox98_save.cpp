// Saving a compartment into the 1998 Paradox table set against saving the
// same compartment into the SQLite plan database, on the large sample unit
// (cmake --build build --target sample_unit_large):
//
//   bench_paradox98_save <root of the large unit, build/data-large> [rounds]
//
// Each round makes a compartment never stored with 500 species rows (1
// sub-compartment, 1 stand, 50 stand groups of one storey with 10 species
// each), saves it with SaveOddeleniDB98 into the unit's 1998 set (one write
// batch: every table file the save changed is written once at the commit)
// and a copy of it with UlozOddeleniLite into the unit's SQLite database
// (one transaction, the plan queries re-read afterwards), both timed by the
// process's CPU time, and yields the ratio of the two.
//
// Both units are copied into a temporary folder first; the saves add rows.
#include "bench/benchstats.h"

#include "forest/element/columns.h"
#include "forest/records/records.h"
#include "forest/storage/paradox98/module.h"
#include "forest/storage/paradox98/writer98.h"
#include "forest/storage/sqlite/litemodule.h"
#include "forest/storage/sqlite/litesave.h"
#include "platform/tables/tables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

void CopyDir(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (f.isDir()) CopyDir(f.filePath(), to + QLatin1Char('/') + f.fileName());
        else QFile::copy(f.filePath(), to + QLatin1Char('/') + f.fileName());
    }
}

// Code lists the data module opens that the sample unit does not make:
// empty ones, so that the module opens.
void AddMissingCodeLists(const QString& folder)
{
    const QDir lists(folder);
    for (const char* f : {"CIS_NALEKomb.DB", "TVAR.DB", "ZPUSOB.DB", "CIS_ZJZ.DB", "ZVL_STAT.DB", "DRUH_VLA.DB",
             "CIS_PAOH.DB", "CIS_LEOB.DB", "CISLOB99.DB", "SDR_POR.DB", "DRUH_POZ.DB", "POT_VLA.DB", "CisLT.DB",
             "Cis_SLT.DB", "CIS_TETY.DB", "KVAL_P.DB", "DUV_TEZB.DB", "DRUH_ZAL.DB", "CIS_DAN.DB", "9_6_WIN.db",
             "KU.db", "Obce.db", "Orp.db", "KU6.DB", "GEN_KLAS.DB", "IMISE.DB", "IMISE99.DB", "KATEGORI.DB",
             "PUVOD_DR.DB", "CISPOSK1.DB", "CIS_DREV.DB", "CIS_BEZL.DB", "Cis_jine.db", "ZP_TEZBY.DB",
             "ODV_TEZ.DB", "RustTab.db"}) {
        bool present = false;
        for (const QString& e : lists.entryList(QDir::Files))
            present |= e.compare(QLatin1String(f), Qt::CaseInsensitive) == 0;
        if (present) continue;
        dx::tables::TTable t;
        t.SetDatabaseName(lists.path());
        t.SetTableName(QLatin1String(f));
        t.SetFieldDefs({{QStringLiteral("KOD"), dx::tables::TFieldType::ftInteger, 0, false},
            {QStringLiteral("POPIS"), dx::tables::TFieldType::ftString, 30, false}});
        t.CreateTable({dx::tables::TIndexDef{QString(), QStringLiteral("KOD"), dx::tables::ixPrimary, QString()}});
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

} // namespace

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
    for (const QString& d : QDir(root + QStringLiteral("/LHC98")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (d != QLatin1String("CISELNIK")) unitCode = d;
    if (unitCode.isEmpty()) {
        std::fprintf(stderr, "no 1998 table set under %s/LHC98\n", argv[1]);
        return 2;
    }
    QTemporaryDir tmp;
    CopyDir(root + QStringLiteral("/LHC98/") + unitCode, tmp.filePath(QStringLiteral("LHC98/unit")));
    CopyDir(root + QStringLiteral("/LHC98/CISELNIK"), tmp.filePath(QStringLiteral("LHC98/CISELNIK")));
    AddMissingCodeLists(tmp.filePath(QStringLiteral("LHC98/CISELNIK")));
    CopyDir(root + QStringLiteral("/LHC/") + unitCode, tmp.filePath(QStringLiteral("LHC/unit")));

    const QString data98 = tmp.filePath(QStringLiteral("LHC98/unit/data"));
    TOvr98Options o;
    o.dataDirectory = data98;
    o.programDirectory = tmp.filePath(QStringLiteral("LHC98"));
    TOvr98 m98(o);
    m98.FormCreate();
    std::printf("1998 set: %d compartments, %d species rows\n", RowCount(data98, "ODDELENI.DB"),
        RowCount(data98, "DREVINA.DB"));

    TLiteModuleOptions options;
    options.codeListDatabase = root + QStringLiteral("/CiselLITE/ciselniky.s3db");
    TFOVR98VCL lite(tmp.filePath(QStringLiteral("LHC/unit/data/") + unitCode + QStringLiteral(".s3db")), options);
    lite.FormCreate();

    std::vector<double> ratios, ours, peer;
    for (int r = 0; r < rounds; ++r) {
        auto odd = NewCompartment(9000 + r);
        const double paradox = bench::TimeCpuMs([&] { SaveOddeleniDB98(*odd, m98, VcetneBarvy1); });
        auto twin = NewCompartment(9000 + r);
        const double sqlite = bench::TimeCpuMs([&] {
            if (!UlozOddeleniLite(*twin, lite, VcetneBarvy1)) std::fprintf(stderr, "SQLite save failed\n");
        });
        ours.push_back(paradox);
        peer.push_back(sqlite);
        ratios.push_back(paradox / sqlite);
    }
    bench::PrintSpread("save a compartment of 500 species: 1998 set / SQLite", bench::SpreadOf(ratios));
    std::printf("  1998 set %.1f ms, SQLite %.1f ms (medians)\n", bench::SpreadOf(ours).median,
        bench::SpreadOf(peer).median);
    std::printf("1998 set after the saves: %d compartments, %d species rows\n", RowCount(data98, "ODDELENI.DB"),
        RowCount(data98, "DREVINA.DB"));
    return 0;
}
