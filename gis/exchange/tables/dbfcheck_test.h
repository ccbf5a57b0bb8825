#pragma once
// A dBase file read by python3 from its bytes, without the table layer:
// one line per field ("NAME TYPE WIDTH DECIMALS"), "--", then one line per
// record not marked deleted, its values trimmed and joined by "|".
#include <QProcess>
#include <QString>
#include <QStringList>

inline QStringList DbfByPython(const QString& path)
{
    static const char* script = R"(
import sys
b = open(sys.argv[1], 'rb').read()
count = int.from_bytes(b[4:8], 'little')
hlen = int.from_bytes(b[8:10], 'little')
rlen = int.from_bytes(b[10:12], 'little')
fields = []
at = 32
while at + 32 <= hlen and b[at] != 0x0D:
    d = b[at:at + 32]
    name = d[:11].split(b'\0')[0].decode('cp1250')
    fields.append((name, chr(d[11]), d[16], d[17]))
    at += 32
assert hlen + count * rlen <= len(b), 'records past the end'
assert rlen == 1 + sum(f[2] for f in fields), 'record length'
for f in fields:
    print('%s %s %d %d' % f)
print('--')
for r in range(count):
    rec = b[hlen + r * rlen: hlen + (r + 1) * rlen]
    if rec[0:1] == b'*':
        continue
    at = 1
    vals = []
    for f in fields:
        v = rec[at:at + f[2]].decode('cp1250').strip()
        vals.append('' if v and set(v) == {'*'} else v)  # a null number
        at += f[2]
    print('|'.join(vals))
)";
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {QStringLiteral("python3 failed: ") + QString::fromUtf8(p.readAllStandardError())};
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
