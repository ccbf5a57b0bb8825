// libFuzzer target of the parameter file reader: any bytes are read as a
// parameter file and walked line by line to its end, each value converted
// by every reader. The walk must end after as many lines as the file has, a
// line is a parameter or a section or neither, and no parameter's value is
// longer than 250 characters. After a section the walk looks one line ahead
// and steps back, as the symbol readers search: the same line comes again,
// and past the last line the end stays the end.
#include "gis/engine/paramfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    bool ok = false;
    TCteniParametru reader(bytes, ok);
    if (ok != !bytes.isEmpty()) std::abort();
    if (!ok) return 0;
    const qsizetype lines = bytes.count('\n') + 1;
    bool parameter = false, section = false, last = false;
    QString name, value;
    while (!last) {
        reader.DejRadek(parameter, section, last, name, value);
        if (reader.CisloRadku > lines || last != reader.Konec()) std::abort();
        if (parameter && section) std::abort();
        if ((parameter && value.size() > 250) || (!parameter && !section && !value.isEmpty())) std::abort();
        if (!parameter && !section) continue;
        if (reader.Hodnota != value) std::abort();
        (void)reader.DejBooleanParametr();
        (void)reader.DejBoolParametr();
        (void)reader.DejIntParametr();
        const double real = reader.DejRealParametr();
        if (reader.BylaChybaParametru() && real != 0) std::abort();
        const double extended = reader.DejExtendedParametr();
        if (reader.BylaChybaParametru() && extended != 0) std::abort();
        const int integer = reader.DejLongIntParametr();
        if (reader.BylaChybaParametru() && integer != 0) std::abort();
        if (!section) continue;
        const int at = reader.CisloRadku;
        const TCteniParametru::Radek ahead = reader.DejRadek();
        reader.VratRadek();
        if (reader.CisloRadku != at || reader.Konec() != last) std::abort();
        if (last) continue;
        const TCteniParametru::Radek again = reader.DejRadek();
        if (again.JeToParametr != ahead.JeToParametr || again.JeToInfo != ahead.JeToInfo
            || again.NazevParametru != ahead.NazevParametru
            || again.HodnotaParametru != ahead.HodnotaParametru || again.PosledniRadek != ahead.PosledniRadek)
            std::abort();
        reader.VratRadek();
    }
    return 0;
}
