#include "core/values/fileentities.h"

#include "core/model/registry.h"
#include "platform/encoding/codepage.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

const char* const kUnit = "E_files";

QString Resolved(const QString& name)
{
    const QString r = dx::paths::resolve(name);
    return r.isEmpty() ? name : r;
}

}  // namespace

// ---------------------------------------------------------------- file element

KAVRA_IMPLEMENT(TFileElement, kUnit)

void TFileElement::DescribeClass(TClassBuilder<TFileElement>& b)
{
    b.prop(
        "FileName", [](TFileElement* e) { return e->FileName(); },
        [](TFileElement* e, const QString& v) { e->SetFileName(v); });
}

void TFileElement::SetFileName(const QString& name)
{
    m_fileName = name;
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    SetName(cut < 0 ? name : name.mid(cut + 1));
}

// ---------------------------------------------------------------- file-based entity

KAVRA_IMPLEMENT(TFileBasedEntity, kUnit)

void TFileBasedEntity::DescribeClass(TClassBuilder<TFileBasedEntity>& b)
{
    using E = TFileBasedEntity;
    b.prop(
        "FileName", [](E* e) { return e->FileName(); }, [](E* e, const QString& v) { e->SetFileName(v); });
    b.prop(
        "Error", [](E* e) { return e->Error; }, [](E* e, qint32 v) { e->Error = v; });
}

void TFileBasedEntity::SetFileName(const QString& name)
{
    m_fileName = name;
    Error = 0;
    if (name.isEmpty()) {
        Error = kNoFileName;
        return;
    }
    if (!TextFileExists(name)) {
        Error = kFileMissing;
        return;
    }
    try {
        LoadFromFile(name);
    } catch (const std::exception&) {
        Error = kLoadFailed;
    }
}

// ---------------------------------------------------------------- text files

QStringList TextLinesFromBytes(const QByteArray& bytes)
{
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringConverter::Utf16LE);
        text = d.decode(bytes.mid(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringConverter::Utf16BE);
        text = d.decode(bytes.mid(2));
    } else {
        text = dx::encoding::fromCodePage(bytes, "CP1250");
    }
    return TextLines(std::move(text));
}

QStringList TextLines(QString text)
{
    if (text.isEmpty()) return {};
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.last().isEmpty()) lines.removeLast();
    return lines;
}

bool TextFileExists(const QString& fileName)
{
    return !fileName.isEmpty() && QFileInfo(Resolved(fileName)).isFile();
}

QStringList ReadTextFileLines(const QString& fileName)
{
    const QString path = Resolved(fileName);
    const QFileInfo info(path);
    if (!info.isFile()) throw Exception(QStringLiteral("Soubor \"%1\" neexistuje").arg(fileName));
    if (info.size() > kMaxTextFileBytes)
        throw Exception(QStringLiteral("Soubor \"%1\" je příliš velký").arg(fileName));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Nelze otevřít soubor \"%1\". %2").arg(fileName, f.errorString()));
    const QByteArray bytes = f.read(kMaxTextFileBytes + 1);
    if (f.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Nelze číst soubor \"%1\". %2").arg(fileName, f.errorString()));
    if (bytes.size() > kMaxTextFileBytes)
        throw Exception(QStringLiteral("Soubor \"%1\" je příliš velký").arg(fileName));
    return TextLinesFromBytes(bytes);
}

void RegisterFileEntityClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TFileElement>();
    RegisterKavraClass<TFileBasedEntity>();
}
