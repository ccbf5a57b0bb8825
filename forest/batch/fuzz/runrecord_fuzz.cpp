// libFuzzer target of the record a batch run keeps in a unit's data folder
// (batch.h, PrectiZaznamBehu): the input is the file's bytes. Whatever they
// are, the record read must hold together: each compartment recorded done
// once, the one being saved not among them, nothing read when the bytes do
// not start as a record of the operation.
#include "forest/batch/batch.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Broken(const char* what)
{
    std::fprintf(stderr, "run record read inconsistently: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const TZaznamBehuStav st = PrectiZaznamBehu(bytes, QStringLiteral("ZestarniEtaze"));
    if (!st.platny) return 0;
    if (!bytes.startsWith("DX24 davka 1\n")) Broken("a record without its header line");
    QSet<qint32> seen;
    for (qint32 n : st.hotova) {
        if (seen.contains(n)) Broken("a compartment done twice");
        seen.insert(n);
    }
    if (st.ukladane && seen.contains(st.ukladane->first)) Broken("a compartment done and still being saved");
    return 0;
}
