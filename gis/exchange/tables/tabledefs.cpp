/*
 * Turns a text definition or the header of an existing dBase file into a list of field elements,
 * and such a list into a new table on disk. Both sources pass through DefinitionOf, so one
 * creation routine serves them; it validates the fields before it writes, builds the files in a
 * staging folder and then renames them into place. The readers answer with null or an empty
 * definition and the creators with false, but a template shorter than its header claims raises out
 * of either.
 */
#include "gis/exchange/tables/tabledefs.h"

#include "gis/exchange/fielddefs.h"
#include "gis/exchange/tables/deffiles.h"
#include "platform/encoding/codepage.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"
#include "platform/tables/dbasecreate.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>

namespace dx::exchange {

namespace {

void ShowError(const QString& text) { dx::ui::ui().message(text, dx::ui::MessageKind::Error); }

// Keeps the order of the list, which becomes the column order of a table created from the result.
std::unique_ptr<TOwnerEntity> DefinitionOf(const std::vector<TFieldDefLine>& fields)
{
    auto def = std::make_unique<TOwnerEntity>();
    for (const TFieldDefLine& f : fields) {
        auto* e = new TFieldDefElement();
        e->SetField(f.name, f.type, f.width, f.decimals);
        def->AddElement(e);
    }
    return def;
}

// The header of a template: its 32-byte header record, then as many bytes
// as its header length names. False when the file cannot be opened; a
// file shorter than its header claims raises.
bool ReadDbfHeader(const QString& path, TDbfHeaderFields& out)
{
    // A link is treated like a file that cannot be opened.
    if (dx::paths::isLink(path)) return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = f.read(32);
    // The total header length stands in the first 32 bytes, so just the remainder is read and
    // never the rows. A dBase III table with two fields has a header of 32 + 2 * 32 + 1 = 97
    // bytes, which leaves 65 to read.
    const qsizetype needed = DbfHeaderBytesNeeded(bytes);
    if (needed > bytes.size()) bytes += f.read(needed - bytes.size());
    out = ParseDbfHeaderFields(bytes);
    if (!out.complete)
        throw Exception(QStringLiteral("Soubor %1 je kratší, než udává jeho hlavička").arg(path));
    return true;
}

QString ExtensionUpper(const QString& path) { return QFileInfo(path).suffix().toUpper(); }

// Digits pass only in ASCII; beyond it a character must be a letter, so 'é' is accepted and '²' is
// not.
bool ValidNameCharacter(QChar c)
{
    return c == QLatin1Char('_') || (c.unicode() < 128 ? c.isLetterOrNumber() : c.isLetter());
}

}  // namespace

QString FieldDefProblem(const TFieldDefElement& field)
{
    const QString name = field.GetName();
    if (name.isEmpty()) return QStringLiteral("Pole bez jména");
    for (QChar c : name)
        if (!ValidNameCharacter(c)) return QStringLiteral("Neplatné jméno pole '%1'").arg(name);
    // The limit of ten applies to the encoded bytes that go into the file. A '?' among them cannot
    // come from the name itself, which the loop above has checked, so it marks a character the
    // code page lacks.
    const QByteArray encoded = dx::encoding::toCodePage(name, "CP1250");
    if (encoded.size() > 10 || encoded.contains('?'))
        return QStringLiteral("Neplatné jméno pole '%1'").arg(name);
    switch (field.dbType.unicode()) {
    case u'C':
        if (field.dbSize < 1 || field.dbSize > 254)
            return QStringLiteral("Pole '%1': neplatná šířka %2").arg(name).arg(field.dbSize);
        break;
    // The decimals must be fewer than the width: 6,5 passes and 6,6 is refused.
    case u'N':
        if (field.dbSize < 1 || field.dbSize > 32 || field.dbDecimal >= field.dbSize)
            return QStringLiteral("Pole '%1': neplatná šířka %2,%3")
                .arg(name)
                .arg(field.dbSize)
                .arg(field.dbDecimal);
        break;
    // For dates and logicals the given width is not checked.
    case u'D':
    case u'L':
        break;
    default:
        return QStringLiteral("Pole '%1': neznámý typ '%2'").arg(name, QString(field.dbType));
    }
    return QString();
}

// Null means that the file is absent, a link or cannot be opened. Once it is open a definition is
// returned in any case, even if lines were refused or the read broke off; the user sees the
// errors, the caller does not.
std::unique_ptr<TOwnerEntity> ReadFieldDefsFromCrt(const QString& path)
{
    QByteArray bytes;
    if (!dx::paths::exists(path)) return nullptr;
    const QString resolved = dx::paths::resolve(path);
    if (dx::paths::isLink(resolved)) return nullptr;
    QFile f(resolved);
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    bytes = f.readAll();
    const bool readOk = f.error() == QFileDevice::NoError;
    const TCrtDefinition def = ParseCrtDefinition(bytes, QFileInfo(path).fileName(), 8);
    for (const QString& e : def.errors) ShowError(e);
    if (!readOk) ShowError(QStringLiteral("Error reading fields def. by: ") + path);
    return DefinitionOf(def.fields);
}

std::unique_ptr<TOwnerEntity> ReadFieldDefsFromDbfHeader(const QString& path)
{
    if (!dx::paths::exists(path)) return nullptr;
    TDbfHeaderFields header;
    if (!ReadDbfHeader(dx::paths::resolve(path), header)) return std::make_unique<TOwnerEntity>();
    return DefinitionOf(header.fields);
}

// The extension is upper-cased first, so "def.crt" is read here although
// CreateTableFromDefinitionFile would ignore it.
std::unique_ptr<TOwnerEntity> ReadFieldDefsFromFile(const QString& path)
{
    const QString ext = ExtensionUpper(path);
    if (ext == QLatin1String("DBF")) return ReadFieldDefsFromDbfHeader(path);
    if (ext == QLatin1String("CRT")) return ReadFieldDefsFromCrt(path);
    return nullptr;
}

bool CreateTableFromFieldDefs(const QString& tablePath, TEntity& definition)
{
    // Shows the reason and yields false, so that each failing step can return it directly.
    const auto refuse = [&](const QString& reason) {
        ShowError(QStringLiteral("Nemohu vytvořit tabulku ") + tablePath
            + QStringLiteral("\r\nChybové hlášení: \r\n") + reason);
        return false;
    };
    std::vector<dx::tables::TDbaseField> fields;
    QSet<QString> names;
    for (int i = 0; i < definition.Count(); ++i) {
        auto* f = dynamic_cast<TFieldDefElement*>(definition.Get(i));
        // Children of other types are skipped without a message; they may share the entity with
        // the fields.
        if (!f) continue;
        const QString problem = FieldDefProblem(*f);
        if (!problem.isEmpty()) return refuse(problem);
        // Names are compared in upper case, so "Cislo" and "CISLO" count as the same field.
        const QString upper = f->GetName().toUpper();
        if (names.contains(upper))
            return refuse(QStringLiteral("Pole '%1' je v definici dvakrát").arg(f->GetName()));
        names.insert(upper);
        fields.push_back({f->GetName(), char(f->dbType.unicode()), f->dbSize, f->dbDecimal});
    }
    if (fields.empty()) return refuse(QStringLiteral("Definice nemá žádné pole"));

    const QString target = dx::paths::resolve(tablePath);
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir()) return refuse(QStringLiteral("Složka %1 neexistuje").arg(folder));
    // The new table is made in a folder of its own beside the old one, and
    // its files take their names only when all of them are written.
    QTemporaryDir staging(folder + QStringLiteral("/.newtable-XXXXXX"));
    if (!staging.isValid()) return refuse(staging.errorString());
    // Exceptions from the writer end here and become the same error box as a refused definition.
    try {
        dx::tables::CreateDbaseFile(staging.path() + QLatin1Char('/') + info.fileName(), fields);
    } catch (const std::exception& e) {
        return refuse(QString::fromUtf8(e.what()));
    }
    const QStringList made = QDir(staging.path()).entryList(QDir::Files | QDir::Hidden);
    // The table file goes last, so that a failure before it leaves the old
    // table whole.
    QStringList order;
    for (const QString& name : made)
        if (name.compare(info.fileName(), Qt::CaseInsensitive) != 0) order << name;
    for (const QString& name : made)
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0) order << name;
    for (const QString& name : order) {
        const QString from = staging.path() + QLatin1Char('/') + name;
        const QString to = dx::paths::resolve(folder + QLatin1Char('/') + name);
        // QFile::rename would refuse an existing target, while the POSIX rename replaces it in one
        // step.
        if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
            return refuse(QStringLiteral("Soubor %1 nelze zapsat").arg(to));
    }
    return true;
}

bool CreateTableFromCrt(const QString& crtPath, const QString& tablePath, bool& fieldsRead)
{
    fieldsRead = false;
    if (!dx::paths::exists(crtPath)) return false;
    const QString resolved = dx::paths::resolve(crtPath);
    QByteArray bytes;
    if (dx::paths::isLink(resolved)) return false;
    QFile f(resolved);
    if (!f.open(QIODevice::ReadOnly)) return false;
    bytes = f.readAll();
    // Unlike ReadFieldDefsFromCrt, a broken read stops here, so no table is made from half a
    // definition.
    if (f.error() != QFileDevice::NoError) {
        ShowError(QStringLiteral("Problém s vytvořením DBF dle ") + crtPath);
        return false;
    }
    const TCrtDefinition def = ParseCrtDefinition(bytes, QFileInfo(crtPath).fileName(), 6);
    for (const QString& e : def.errors) ShowError(e);
    fieldsRead = def.fieldsRead;
    // The parser has already appended CISLO if the file lacks it, so one other field is enough; a
    // file that names CISLO alone stays at one and makes no table.
    if (def.fields.size() < 2) return false;
    const auto definition = DefinitionOf(def.fields);
    return CreateTableFromFieldDefs(tablePath, *definition);
}

bool CreateTableFromDbfHeader(const QString& dbfPath, const QString& tablePath, bool& fieldsRead)
{
    fieldsRead = false;
    if (dbfPath.isEmpty() || tablePath.isEmpty() || !dx::paths::exists(dbfPath)) return false;
    TDbfHeaderFields header;
    if (!ReadDbfHeader(dx::paths::resolve(dbfPath), header)) return false;
    // Set before the count is tested: a template with a single field reports true here, yet the
    // result is false.
    fieldsRead = !header.fields.empty();
    if (header.fields.size() < 2) return false;
    const auto definition = DefinitionOf(header.fields);
    return CreateTableFromFieldDefs(tablePath, *definition);
}

bool CreateTableFromDefinitionFile(const QString& definitionPath, const QString& tablePath, bool& fieldsRead)
{
    // Cleared here as well, because an unknown extension returns without calling either creator.
    fieldsRead = false;
    const QString ext = QFileInfo(definitionPath).suffix();
    if (ext == QLatin1String("DBF")) return CreateTableFromDbfHeader(definitionPath, tablePath, fieldsRead);
    if (ext == QLatin1String("CRT")) return CreateTableFromCrt(definitionPath, tablePath, fieldsRead);
    return false;
}

}  // namespace dx::exchange
