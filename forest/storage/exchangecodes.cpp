#include "forest/storage/exchangecodes.h"

#include "forest/codes/czechtext.h"
#include "forest/element/forestelement.h"
#include "forest/records/owners.h"
#include "platform/encoding/codepage.h"
#include "platform/paths/paths.h"
#include "platform/ui/userinteraction.h"

#include "core/model/properties.h"
#include "core/model/typeinfo.h"
#include "core/text/textutils.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// The file's lines without their CR LF (or LF) endings.
QStringList ReadLines(const QString& path)
{
    QFile f(path);
    if (dx::paths::isLink(path))
        throw EExchangeFile(
            QString::fromUtf8("Soubor \"%1\" je odkaz jinam; data se přes odkaz nečtou.").arg(path));
    if (!f.exists()) throw EExchangeFile(QStringLiteral("Soubor \"%1\" neexistuje.").arg(path));
    // Opened without waiting and looked at before anything is read: a named
    // pipe or a device in place of the file would never end (or never
    // start); only a plain file is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw EExchangeFile(QStringLiteral("Soubor \"%1\" nelze otevřít: %2")
                                .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EExchangeFile(
            QStringLiteral("\"%1\" není obyčejný soubor (je to roura, zařízení nebo adresář); nečte se.")
                .arg(path));
    }
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw EExchangeFile(QStringLiteral("Soubor \"%1\" nelze otevřít: %2").arg(path, f.errorString()));
    }
    const QString text = dx::encoding::fromCodePage(f.readAll(), "CP1250");
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    // The last CR LF leaves one empty piece behind.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

[[noreturn]] void Damaged(const QString& path, int line, const QString& why)
{
    throw EExchangeFile(
        QStringLiteral("Soubor \"%1\" je poškozený (řádek %2): %3").arg(path).arg(line).arg(why));
}

class TLineCursor {
public:
    TLineCursor(const QString& path, QStringList lines) : m_path(path), m_lines(std::move(lines)) { }
    int Number() const { return m_next; }  // 1-based number of the line read last
    const QString& Next(const char* what)
    {
        if (m_next >= m_lines.size())
            Damaged(
                m_path, m_next + 1, QStringLiteral("soubor končí, chybí %1.").arg(QString::fromUtf8(what)));
        return m_lines[m_next++];
    }
    // A count line: strict (the whole trimmed text a number) or only its digits.
    int Count(const char* what, bool strict)
    {
        const QString& l = Next(what);
        bool ok = false;
        int n = -1;
        if (strict) {
            n = l.trimmed().toInt(&ok);
        } else {
            QString digits;
            for (QChar c : l)
                if (c.isDigit()) digits += c;
            n = digits.toInt(&ok);
        }
        if (!ok || n < 0)
            Damaged(m_path, m_next, QStringLiteral("%1 \"%2\" není číslo.").arg(QString::fromUtf8(what), l));
        return n;
    }
    QChar Separator(const char* what)
    {
        const QString& l = Next(what);
        if (l.isEmpty()) Damaged(m_path, m_next, QStringLiteral("chybí %1.").arg(QString::fromUtf8(what)));
        return l.front();
    }
    void Records(TExchangeFile& file, QChar separator, int count)
    {
        const int n = int(file.fields.size());
        // The count comes from the file: room is made only for the lines it
        // still has, so a damaged count cannot ask for gigabytes up front.
        file.records.reserve(size_t(std::min<qsizetype>(count, m_lines.size() - m_next)));
        for (int r = 0; r < count; ++r) {
            QStringList values = Next("datový řádek").split(separator);
            if (values.size() == n + 1 && values.last().isEmpty()) values.removeLast();
            if (values.size() != n)
                Damaged(m_path, m_next,
                    QStringLiteral("Chybná délka řádku: %1 hodnot místo %2.").arg(values.size()).arg(n));
            for (QString& v : values) v = ConvertCP852ToAnsi(v);
            file.records.push_back(std::move(values));
            file.lines.push_back(m_next);
        }
    }

private:
    QString m_path;
    QStringList m_lines;
    int m_next = 0;
};

void ReadFields(TLineCursor& c, TExchangeFile& file, int n)
{
    for (int i = 0; i < n; ++i) file.fields << c.Next("název sloupce").trimmed().toUpper();
}

// Whether the value may go into the property: a numeric property takes a
// number (or nothing: an empty value), never a text that would be stored
// as 0. The value of a numeric property loses its surrounding blanks.
bool NumberFits(TElement& e, const QString& property, QString& value)
{
    const TPropInfo* p = e.ClassType().Prop(property);
    if (!p) return true;
    const QString text = value.trimmed();
    if (p->kind == tkInteger || p->kind == tkInt64 || p->kind == tkFloat) value = text;
    if (text.isEmpty()) return true;
    qint64 whole = 0;
    switch (p->kind) {
    case tkInteger:
    case tkInt64:
        return ParseWholeInteger(text, whole);
    case tkFloat:
        return IsFloatText(text);
    default:
        return true;
    }
}

// Makes one element per record off the set, sets its properties, then
// hands them all to the set; nothing is added when any of it fails.
bool Fill(const QString& path, TLesniMnozina* set, bool owners)
{
    if (!set) return false;
    try {
        const TExchangeFile file = owners ? ReadStandardDataFile(path) : ReadStandardCodeListFile(path);
        if (!set->FClass || !set->FClass->create)
            throw EExchangeFile(QStringLiteral("Seznam %1 nemá třídu prvků.").arg(set->GetName()));
        std::vector<std::unique_ptr<TElement>> made;
        made.reserve(file.records.size());
        QStringList props;
        for (const QString& f : file.fields) props << (owners ? f + QStringLiteral("_C") : f);
        for (size_t r = 0; r < file.records.size(); ++r) {
            std::unique_ptr<TElement> e(set->FClass->create());
            e->SetName(QString::number(r + 1));
            for (int i = 0; i < props.size(); ++i) {
                if (!e->HasPropertyByName(props[i])) continue;
                QString value = file.records[r][i];
                if (!NumberFits(*e, props[i], value))
                    Damaged(path, file.lines[r],
                        QStringLiteral("sloupec %1 (%2): \"%3\" není číslo.")
                            .arg(i + 1)
                            .arg(file.fields[i], value));
                e->SetPropertyStringByName(props[i], value);
            }
            made.push_back(std::move(e));
        }
        for (auto& e : made) {
            TElement* raw = e.release();
            set->AddElement(raw);
            if (!set->ListsElement(raw)) delete raw;  // refused by the set (its message was shown)
        }
        return true;
    } catch (const std::exception& e) {
        dx::ui::ui().message(QStringLiteral("Číselník ze souboru \"%1\" nebyl načten. %2")
                                 .arg(path, QString::fromUtf8(e.what())),
            dx::ui::MessageKind::Error);
        return false;
    }
}

}  // namespace

TExchangeFile ReadStandardCodeListFile(const QString& path)
{
    TLineCursor c(path, ReadLines(path));
    TExchangeFile file;
    file.name = c.Next("název číselníku");
    const int n = c.Count("počet sloupců", true);
    ReadFields(c, file, n);
    const QChar sep = c.Separator("oddělovač hodnot");
    const int r = c.Count("počet řádků", true);
    c.Records(file, sep, r);
    return file;
}

TExchangeFile ReadStandardDataFile(const QString& path)
{
    TLineCursor c(path, ReadLines(path));
    TExchangeFile file;
    const QChar sep = c.Separator("oddělovač hodnot");
    c.Next("oddělovač násobných hodnot");
    const int n = c.Count("počet sloupců", false);
    ReadFields(c, file, n);
    const int r = c.Count("počet řádků", false);
    c.Records(file, sep, r);
    return file;
}

bool LoadStandardCodeList(const QString& path, TLesniMnozina* set) { return Fill(path, set, false); }

bool LoadStandardMajetky(const QString& path, TmajetkyMN* set) { return Fill(path, set, true); }
