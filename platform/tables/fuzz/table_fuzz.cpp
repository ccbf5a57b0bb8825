// libFuzzer target: any bytes as a table file (Paradox in paradox_fuzz,
// dBase in dbase_fuzz, chosen by DX_FUZZ_TABLE). Opening must end in an open
// table or an EDatabaseError, never in a crash, a hang, an over-read or a
// leak; every row and field of an open table is read.
#include "platform/tables/tables.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <unistd.h>

namespace {
QString g_dir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_dir = QDir::tempPath() + QStringLiteral("/table_fuzz_") + QString::number(getpid())
        + QStringLiteral(DX_FUZZ_SUFFIX);
    QDir().mkpath(g_dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        QFile f(g_dir + QStringLiteral("/" DX_FUZZ_TABLE));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    dx::tables::TTable t;
    t.SetDatabaseName(g_dir);
    t.SetTableName(QStringLiteral(DX_FUZZ_TABLE));
    t.SetReadOnly(true);
    try {
        t.Open();
        for (t.First(); !t.Eof(); t.Next())
            for (int i = 0; i < t.FieldCount(); ++i)
                (void)t.Fields(i).AsString();
        t.Last();
        t.Prior();
    } catch (const dx::tables::EDatabaseError&) {
    }
    return 0;
}
