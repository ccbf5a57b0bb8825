// libFuzzer target of the rows of the server plan database: the input
// holds tables as texts, and a connection answers the reader's statements
// from them instead of a server (TPgConnection::SetAnswers), so every value
// a server could send reaches the conversion of rows into records: the unit
// list, the header, the compartment list, each compartment read on its own
// and by the walk in runs, one compartment by its number. A damaged row
// must end in EPgError or Exception, never in a crash, a sanitizer report
// or an endless walk. The input holds the tables as textrows.h reads them.
#include "cmake/fuzz/fuzzinput.h"
#include "forest/records/records.h"
#include "forest/storage/plandb/fuzz/textrows.h"
#include "forest/storage/serverplan/serverplanreader.h"
#include "platform/errors/exception.h"
#include "platform/pgsql/pgconnection.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "serverplan_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static const bool registered = [] {
        RegisterForestRecordClasses();
        return true;
    }();
    (void)registered;
    static dx::ui::HeadlessUi ui;
    static dx::ui::ScopedUi scopedUi(ui);

    const std::map<QByteArray, dx::fuzz::TTableRows> tables
        = dx::fuzz::Tables(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    dx::pg::TPgConnection db;
    db.SetAnswers(
        [&](const QString& sql, const dx::pg::TPgParams&) { return dx::fuzz::Answer(tables, sql); });
    try {
        const std::vector<TServerUnitKey> units = ServerPlanUnits(db);
        const TServerUnitKey unit = units.empty() ? TServerUnitKey {} : units.front();
        auto lhc = std::make_unique<TLHC>();
        (void)ReadLHCHeaderSQL(db, *lhc, unit);
        std::vector<TServerCompartmentKey> list = ServerPlanCompartments(db, unit);
        if (list.size() > 16) list.resize(16);
        for (const TServerCompartmentKey& key : list) {
            try {
                (void)ReadOddeleniSQL(db, unit, key);
            } catch (const Exception&) {
            }
        }
        TServerCompartmentWalk walk(db, unit, list, 3);
        size_t read = 0;
        while (!walk.AtEnd()) {
            if (++read > list.size()) {
                std::fprintf(stderr, "serverplan_fuzz: the walk does not end\n");
                std::abort();
            }
            try {
                (void)walk.ReadAndAdvance();
            } catch (const Exception&) {
            }
        }
        if (!list.empty()) (void)ReadOddeleniByNumberSQL(db, unit, list.front().odd);
    } catch (const Exception&) {
    }
    ui.clear();
    return 0;
}
