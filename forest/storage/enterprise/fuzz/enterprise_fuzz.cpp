// libFuzzer target of the rows of the state enterprise's database: the
// input holds tables as texts (forest/storage/plandb/fuzz/textrows.h),
// and a connection answers the reader's statements from them instead of a
// server, so every value a server could send reaches the conversion of rows
// into records (the row source shared with the server plan reader,
// rowcolumns.h, and the plan builder): the unit list, the header, the
// compartment numbers, each compartment and one by its number. A damaged
// row must end in EPgError or Exception, never in a crash or a sanitizer
// report.
#include "forest/records/records.h"
#include "forest/storage/enterprise/enterprisereader.h"
#include "forest/storage/plandb/fuzz/textrows.h"
#include "platform/errors/exception.h"
#include "platform/pgsql/pgconnection.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "enterprise_fuzz";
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
        const std::vector<TEnterpriseUnitKey> units = EnterpriseUnits(db);
        const TEnterpriseUnitKey unit = units.empty() ? TEnterpriseUnitKey {} : units.front();
        auto lhc = std::make_unique<TLHC>();
        (void)ReadLHCHeaderQVT(db, *lhc, unit);
        std::vector<qint32> list = EnterpriseCompartments(db, unit.id);
        if (list.size() > 16) list.resize(16);
        for (qint32 odd : list) {
            try {
                (void)ReadOddeleniQVT(db, unit.id, odd);
            } catch (const Exception&) {
            }
        }
        if (!list.empty()) (void)ReadOddeleniByNumberQVT(db, unit.id, list.front());
    } catch (const Exception&) {
    }
    ui.clear();
    return 0;
}
