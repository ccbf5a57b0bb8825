// libFuzzer target: any bytes as a table file (Paradox in paradox_fuzz,
// dBase in dbase_fuzz, chosen by DX_FUZZ_TABLE). Opening must end in an open
// table or an EDatabaseError, never in a crash, a hang, an over-read or a
// leak; every row and field of an open table is read.
//
// A table that opens is then written as a user would: its first row posted
// back unchanged (the whole file rewritten, with its primary index), a row
// added and another deleted in a write batch that is committed. The table
// must read back with the rows it had (a write may refuse a value it cannot
// store with an EDatabaseError, and then must leave the file as it was).
#include "cmake/fuzz/fuzzinput.h"
#include "platform/tables/tables.h"
#include "platform/tables/writebatch.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
QString g_dir;

void readAll(dx::tables::TTable& t)
{
    for (t.First(); !t.Eof(); t.Next())
        for (int i = 0; i < t.FieldCount(); ++i) (void)t.Fields(i).AsString();
    t.Last();
    t.Prior();
}

int reopenCount()
{
    dx::tables::TTable t;
    t.SetDatabaseName(g_dir);
    t.SetTableName(QStringLiteral(DX_FUZZ_TABLE));
    t.SetReadOnly(true);
    t.Open();
    readAll(t);
    return t.RecordCount();
}

[[noreturn]] void lost(const char* what, int had, int has)
{
    std::fprintf(stderr, "table_fuzz: %s: %d rows before, %d after\n", what, had, has);
    std::abort();
}

void writeBack()
{
    using namespace dx::tables;
    TTable t;
    t.SetDatabaseName(g_dir);
    t.SetTableName(QStringLiteral(DX_FUZZ_TABLE));
    t.Open();
    if (!t.CanModify()) return;
    const int had = t.RecordCount();
    if (had > 0) {
        t.First();
        t.Edit();
        try {
            t.Post();
        } catch (const EDatabaseError&) {
            t.Cancel();
            const int has = reopenCount();
            if (has != had) lost("a refused post changed the file", had, has);
            return;
        }
        const int has = reopenCount();
        if (has != had) lost("posting a row back", had, has);
    }
    // In a batch: a row added (nulls but for the first field), the first
    // row deleted; committed.
    int expected = had;
    {
        TWriteBatch batch(g_dir);
        try {
            t.Append();
            if (t.FieldCount() > 0 && t.Fields(0).DataType() != TFieldType::ftAutoInc)
                t.Fields(0).SetAsString(QStringLiteral("9"));
            t.Post();
            ++expected;
        } catch (const EDatabaseError&) {
            t.Cancel();
        }
        if (!t.IsEmpty()) {
            t.First();
            t.Delete();
            --expected;
        }
        try {
            batch.Commit();
        } catch (const EDatabaseError&) {
            expected = had;
        }
    }
    const int has = reopenCount();
    if (has != expected) lost("a committed batch", expected, has);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_dir = dx::fuzz::InputFolder(QStringLiteral("table_fuzz" DX_FUZZ_SUFFIX));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Nothing of the last input stays beside the table (a primary index).
    for (const QString& name : QDir(g_dir).entryList(QDir::Files | QDir::Hidden)) {
        QFile old(g_dir + QLatin1Char('/') + name);
        if (!old.remove()) dx::fuzz::Fail(QStringLiteral("removing ") + old.fileName(), old.errorString());
    }
    dx::fuzz::WriteInput(g_dir + QStringLiteral("/" DX_FUZZ_TABLE), data, size);
    bool opened = false;
    {
        dx::tables::TTable t;
        t.SetDatabaseName(g_dir);
        t.SetTableName(QStringLiteral(DX_FUZZ_TABLE));
        t.SetReadOnly(true);
        try {
            t.Open();
            readAll(t);
            opened = true;
        } catch (const dx::tables::EDatabaseError&) {
        }
    }
    if (opened) {
        try {
            writeBack();
        } catch (const dx::tables::EDatabaseError&) {
        }
    }
    return 0;
}
