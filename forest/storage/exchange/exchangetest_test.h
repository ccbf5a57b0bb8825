#pragma once
// Exchange files written for the tests: lines in code page 1250 joined by
// CR LF (a file ends with CR LF unless told otherwise).
#include "platform/encoding/codepage.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

// The data-file header: separators ';' and ',', the columns, the count.
inline QStringList FstHeader(const QStringList& columns, int rows)
{
    QStringList h = {QStringLiteral(";"), QStringLiteral(","), QString::number(columns.size())};
    h += columns;
    h.append(QString::number(rows));
    return h;
}

inline QString WriteFst(
    const QDir& dir, const QString& name, const QStringList& lines, bool finalLineEnd = true)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QString text = lines.join(QStringLiteral("\r\n"));
    if (finalLineEnd) text += QStringLiteral("\r\n");
    f.write(dx::encoding::toCodePage(text, "CP1250"));
    return path;
}

inline QString WriteRaw(const QDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
}
