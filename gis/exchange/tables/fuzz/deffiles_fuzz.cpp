// libFuzzer target of the readers of table definitions and name pairs: any
// bytes as a ".CRT" file, as the head of a ".DBF" template and as a
// name-pair file. Reading ends in fields, messages and pairs, never in a
// crash, a hang or a read past the bytes: every field has a name and one
// of the four types, the key field stands last when it was added, a
// template yields no more descriptors than its bytes hold, every pair has
// two non-empty upper-case names, and a second reading gives the same.
#include "gis/exchange/tables/deffiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace dx::exchange;

namespace {
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "deffiles_fuzz: %s\n", what);
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const TCrtDefinition crt = ParseCrtDefinition(bytes, QStringLiteral("F.CRT"), 8);
    for (const TFieldDefLine& f : crt.fields) {
        if (f.name.isEmpty()) Fail("a field without a name");
        if (f.type != QLatin1Char('C') && f.type != QLatin1Char('D') && f.type != QLatin1Char('L')
            && f.type != QLatin1Char('N'))
            Fail("a field of another type");
    }
    if (crt.fieldsRead == crt.fields.empty()) Fail("fields read and fields do not agree");
    if (crt.fieldsRead && !crt.keyFieldMarked) {
        const TFieldDefLine& last = crt.fields.back();
        if (last.name != QLatin1String("CISLO") || last.width != 8) Fail("the key field is not last");
    }
    const TCrtDefinition again = ParseCrtDefinition(bytes, QStringLiteral("F.CRT"), 8);
    if (again.fields.size() != crt.fields.size() || again.errors != crt.errors)
        Fail("a second reading differs");

    const qsizetype needed = DbfHeaderBytesNeeded(bytes);
    if (needed < 32 || needed > 65536) Fail("a header size out of bounds");
    const TDbfHeaderFields dbf = ParseDbfHeaderFields(bytes);
    if (!dbf.fields.empty() && qsizetype(dbf.fields.size()) * 32 + 32 > bytes.size())
        Fail("more descriptors than bytes");
    if (dbf.complete && bytes.size() >= needed && needed > 32
        && qsizetype(dbf.fields.size()) != needed / 32 - 1)
        Fail("a complete header with a descriptor missing");
    for (const TFieldDefLine& f : dbf.fields)
        if (f.name.size() > 11) Fail("a descriptor name longer than its bytes");

    for (const TNamePair& p : ParseNamePairs(bytes)) {
        if (p.source.isEmpty() || p.target.isEmpty()) Fail("a pair with an empty name");
        if (p.target.size() > 255) Fail("a target longer than 255 characters");
        for (QChar c : p.source + p.target)
            if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) Fail("a name left in lower case");
        if (p.source.contains(QLatin1Char(' '))) Fail("a source with a blank");
    }
    return 0;
}
