/*
 * Finds, appends and fills records of a DBF table that are keyed by the number in their CISLO
 * field. Selecting a table closes the previous one and its index, opens the new one and looks the
 * number up through a side file ending in ".IND", which maps numbers to record positions. That
 * index is only a hint: the record found is compared with the wanted number, and a mismatch can
 * lead to a rebuild. Missing tables can be created from a definition file before a record is
 * appended. The transfer methods then write into the current record, steered by name pairs or by
 * equal field names.
 */
#include "gis/exchange/tables/orvikdbf.h"

#include "core/values/dynprops.h"
#include "core/values/values.h"
#include "gis/exchange/orvikelements.h"
#include "gis/exchange/registers.h"
#include "gis/exchange/tables/namepairs.h"
#include "gis/exchange/tables/tabledefs.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"
#include "platform/paths/savefile.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QFileInfo>

#include <cstdio>
#include <exception>

KAVRA_IMPLEMENT(TOrvikDBFTable, "C_OvDBF")

using dx::tables::EDatabaseError;
using dx::tables::TField;

namespace {

constexpr const char* kCislo = "CISLO";

// The integer a text holds, blanks around it aside; 0 for anything else.
qint32 CisloOf(const QString& text)
{
    // Text such as "12a", an empty text or a number beyond 32 bits leaves ok false, so such
    // records count as number 0.
    bool ok = false;
    const qint32 v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

}  // namespace

void TOrvikDBFTable::DescribeClass(TClassBuilder<TOrvikDBFTable>& b)
{
    using E = TOrvikDBFTable;
    b.prop(
        "CreateFileName", [](E* e) { return e->CreateFileName; },
        [](E* e, const QString& v) { e->CreateFileName = v; });
    b.writeOnly("TransferScript", [](E* e, const QString& v) { e->SetTransferScript(v); }).never();
    b.readOnly("ShortTableName", [](E* e) { return e->ShortTableName(); }).never();
    // The result of the search is dropped here; a caller who needs it has to call LocateCislo.
    b.writeOnly("Cislo", [](E* e, qint32 v) { e->LocateCislo(v); }).never();
}

TOrvikDBFTable::TOrvikDBFTable() = default;

TOrvikDBFTable::~TOrvikDBFTable()
{
    CloseIndex();
    m_pairs.reset();
}

QString TOrvikDBFTable::ShortTableName() const
{
    const QString file = QFileInfo(dx::paths::normalize(TableName())).fileName();
    // Cut at the first dot, so "a.b.dbf" gives "a"; IndexFileName cuts at the last one.
    const qsizetype dot = file.indexOf(QLatin1Char('.'));
    return dot < 0 ? file : file.left(dot);
}

QString TOrvikDBFTable::IndexFileName() const
{
    const QString path = dx::paths::normalize(TableName());
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot counts only after the last slash: "x.d/tab" becomes "x.d/tab.IND", not "x.IND".
    const QString base = dot > slash ? path.left(dot) : path;
    return dx::paths::resolve(base + QStringLiteral(".IND"));
}

void TOrvikDBFTable::CloseIndex() { m_index.reset(); }

bool TOrvikDBFTable::OpenTable()
{
    if (!Table().Active()) Table().Open();
    return true;
}

// ---- The index -------------------------------------------------------------

bool TOrvikDBFTable::OKCreateIndexFile()
{
    // OKIndexFile returns at once while m_index is set, so a handle left open here would keep
    // lookups on the old index.
    CloseIndex();
    const QString path = IndexFileName();
    if (dx::paths::isLink(path)) throw Exception(QStringLiteral("Index %1 je odkaz").arg(path));
    // Written whole under a temporary name: a build that stops leaves no
    // index, never a part of one.
    dx::paths::TSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Index %1 nelze vytvořit: %2").arg(path, file.errorString()));
    OpenTable();
    dx::tables::TTable& table = Table();
    QByteArray entries;
    if (!table.IsEmpty()) {
        const TField& cislo = table.FieldByName(QString::fromLatin1(kCislo));
        for (table.First(); !table.Eof(); table.Next()) {
            const qint32 k = CisloOf(cislo.AsString());
            const int r = RecNo();
            // A read error gives up the whole build: the temporary file is dropped, the table
            // closed, and the caller gets false instead of an exception.
            if (Error() != 0) {
                dx::ui::ui().message(QStringLiteral("Chyba práce s DBF ") + TableName()
                    + QStringLiteral(" při čtení záznamu pro CISLO = ") + QString::number(k));
                file.cancelWriting();
                table.Close();
                return false;
            }
            // Negative numbers have no slot, and the upper bound limits how large one stray number
            // can make the index.
            if (k < 0 || k > kMaxIndexedNumber) continue;
            const qsizetype at = qsizetype(k) * 4;
            // Slot k is the four bytes from k * 4, low byte first: CISLO 5 in record 2 puts 02 00
            // 00 00 at bytes 20 to 23. Slots skipped on the way are filled with 0xFF, which reads
            // back as -1, no record. When two records share a number, the later one overwrites the
            // earlier.
            if (at + 4 > entries.size()) entries.append(at + 4 - entries.size(), char(0xFF));
            const quint32 u = quint32(r);
            entries[at] = char(u & 0xFF);
            entries[at + 1] = char((u >> 8) & 0xFF);
            entries[at + 2] = char((u >> 16) & 0xFF);
            entries[at + 3] = char((u >> 24) & 0xFF);
        }
    }
    const bool written = file.write(entries) == entries.size() && file.commit();
    // The table is left closed on success too, so a caller has to reopen it and loses its
    // position.
    table.Close();
    if (!written) throw Exception(QStringLiteral("Index %1 nelze zapsat: %2").arg(path, file.errorString()));
    return true;
}

// Opens the index once and keeps it open. An index file already there is taken as it is, with no
// check of its age; LocateCislo notices stale entries by comparing the record.
bool TOrvikDBFTable::OKIndexFile()
{
    if (m_index) return true;
    const QString path = IndexFileName();
    const bool existed = QFileInfo::exists(path);
    const bool built = existed ? false : OKCreateIndexFile();
    if (existed || built) {
        if (dx::paths::isLink(path)) throw Exception(QStringLiteral("Index %1 je odkaz").arg(path));
        auto f = std::make_unique<QFile>(path);
        if (!f->open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Index %1 nelze otevřít: %2").arg(path, f->errorString()));
        m_index = std::move(f);
        return true;
    }
    dx::ui::ui().message(
        QStringLiteral("Index ") + path + QStringLiteral(" je nepřístupný"), dx::ui::MessageKind::Warning);
    return false;
}

// Moves the table to the record whose CISLO is n. The position from the index counts only if the
// record there really holds n. On the first miss the index is rebuilt and the search repeated;
// later misses are put to the user and give false.
bool TOrvikDBFTable::LocateCislo(qint32 n)
{
    if (!OKIndexFile()) return false;
    OpenTable();
    const int count = RecordCount();
    if (Error() != 0) throw EDatabaseError(QStringLiteral("Tabulku %1 nelze číst").arg(TableName()));
    qint32 v = -1;
    // The product is taken in 64 bits because n * 4 can exceed 32. A number past the end of the
    // index leaves v at -1.
    if (n >= 0 && (qint64(n) * 4 + 4) <= m_index->size() && m_index->seek(qint64(n) * 4)) {
        const QByteArray b = m_index->read(4);
        // Each byte passes through quint8 first, since a signed char of 0x80 or more would spread
        // its sign over the higher bytes.
        if (b.size() == 4)
            v = qint32(quint32(quint8(b[0])) | (quint32(quint8(b[1])) << 8) | (quint32(quint8(b[2])) << 16)
                | (quint32(quint8(b[3])) << 24));
    }
    bool hit = false;
    // Record positions count from 1, so this turns away both the -1 of an empty slot and a 0.
    if (v >= 1 && count > 0) {
        SetRecNo(v);
        if (Error() == 0) {
            const TField& cislo = Table().FieldByName(QString::fromLatin1(kCislo));
            hit = CisloOf(cislo.AsString()) == n;
        }
    }
    if (hit) return true;
    if (!m_newIndex) {
        if (!OKCreateIndexFile()) return false;
        OpenTable();
        // Set before the repeated call, which therefore cannot rebuild again: the recursion is one
        // level deep.
        m_newIndex = true;
        m_wrongData = false;
        return LocateCislo(n);
    }
    if (!m_wrongData) {
        const QString text = QStringLiteral("Pro objekt č. ") + QString::number(n)
            + QStringLiteral(" nenalezen odpovídající záznam v\r(") + TableName()
            + QStringLiteral(")\r\rVypisovat další nesrovnalosti?");
        // Answering no silences the question for later misses; the result is false either way.
        if (!dx::ui::ui().askYesNo(text)) m_wrongData = true;
    }
    return false;
}

// ---- Table selection ---------------------------------------------------------

bool TOrvikDBFTable::SelectAndLocate(const QString& aName, qint32 aCislo, bool checkExists, Step4 onMissing)
{
    if (aName == TableName() && !aName.isEmpty()) {
        OpenTable();
        return LocateCislo(aCislo);
    }
    if (checkExists && !dx::paths::exists(aName)) return false;
    Table().Close();
    SetReadOnly(true);
    SetTableName(aName);
    // The index belongs to the old table name; left open, it would give positions from another
    // table.
    CloseIndex();
    if (dx::paths::exists(aName)) {
        OpenTable();
        return LocateCislo(aCislo);
    }
    // Without a file the field definitions of the previous table must not stay behind.
    Table().SetFieldDefs({});
    if (onMissing == Step4::ClearName) SetTableName(QString());
    return false;
}

bool TOrvikDBFTable::SetForName(const QString& aName)
{
    if (aName == TableName() && !aName.isEmpty()) return OpenTable();
    if (!dx::paths::exists(aName)) return false;
    Table().Close();
    SetReadOnly(true);
    SetTableName(aName);
    CloseIndex();
    if (dx::paths::exists(aName)) return OpenTable();
    Table().SetFieldDefs({});
    return false;
}

bool TOrvikDBFTable::SetForNameCislo(const QString& aName, qint32 aCislo)
{
    return SelectAndLocate(aName, aCislo, true, Step4::ClearName);
}

bool TOrvikDBFTable::SetForOrvikObject(const QString& blockDir, QChar objTyp, qint32 druh, qint32 aCislo)
{
    const QString name = OrvikDbfFileName(blockDir, objTyp, qint16(druh));
    // Tested here because SelectAndLocate takes the current name without looking at the file.
    if (!dx::paths::exists(name)) return false;
    return SelectAndLocate(name, aCislo, true, Step4::KeepName);
}

bool TOrvikDBFTable::SetForOrvikEntity(TElement* element)
{
    auto* orvik = dynamic_cast<TOrvikElement*>(element);
    if (!orvik) return false;
    // A missing table still becomes the current name and keeps it, which is the name
    // CreateAndAppend then creates.
    return SelectAndLocate(orvik->DBFName(), orvik->Cislo, false, Step4::KeepName);
}

// ---- Rows --------------------------------------------------------------------

bool TOrvikDBFTable::Append(const QString& name)
{
    if (name.isEmpty()) return false;
    try {
        if (name == TableName() && !name.isEmpty()) {
            OpenTable();
            Table().Append();
            return true;
        }
        Table().Close();
        if (!dx::paths::exists(name) && !OKCreateTableFromCreateFile(name)) return false;
        if (!dx::paths::exists(name)) return false;
        SetTableName(name);
        CloseIndex();
        OpenTable();
        Table().Append();
        return true;
    } catch (const std::exception&) {
        // Close may throw as well; its error is swallowed so that the result is still false.
        try {
            Table().Close();
        } catch (...) {
        }
        return false;
    }
}

// The number is not written into the new record; SetObjectNo does that.
bool TOrvikDBFTable::AddForOrvikObject(const QString& blockDir, QChar objTyp, qint32 druh, qint32 /*aCislo*/)
{
    return Append(OrvikDbfFileName(blockDir, objTyp, qint16(druh)));
}

bool TOrvikDBFTable::AddForOrvikEntity(TElement* element)
{
    auto* orvik = dynamic_cast<TOrvikElement*>(element);
    if (!orvik) return false;
    return Append(orvik->DBFName());
}

// Works on the current table name and, unlike Append, lets exceptions through. When the table
// cannot be created it returns without adding a record.
void TOrvikDBFTable::CreateAndAppend()
{
    if (!dx::paths::exists(TableName())) {
        Table().Close();
        if (!OKCreateTableFromCreateFile(TableName()) || !dx::paths::exists(TableName())) return;
    }
    OpenTable();
    Table().Append();
}

bool TOrvikDBFTable::OKCreateTableFromCreateFile(const QString& aName)
{
    Table().Close();
    if (CreateFileName.isEmpty() || !dx::paths::exists(CreateFileName)) return false;
    bool fieldsRead = false;
    const QString target = dx::paths::normalize(aName);
    if (QFileInfo(CreateFileName).suffix() == QLatin1String("DBF"))
        dx::exchange::CreateTableFromDbfHeader(CreateFileName, target, fieldsRead);
    else
        dx::exchange::CreateTableFromCrt(CreateFileName, target, fieldsRead);
    // Success means that fields were read, not that the file exists, which is why the callers test
    // for the file afterwards.
    return fieldsRead;
}

void TOrvikDBFTable::SetObjectNo(qint32 no)
{
    Table().FieldByName(QString::fromLatin1(kCislo)).SetAsInteger(no);
}

// ---- Fields ------------------------------------------------------------------

bool TOrvikDBFTable::FieldExists(QString& aName)
{
    const qsizetype dot = aName.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        if (aName.left(dot).compare(ShortTableName(), Qt::CaseInsensitive) != 0) return false;
        aName = aName.mid(dot + 1, 255);
    }
    return Table().Active() && Table().FindField(aName) != nullptr;
}

// A missing field, a closed table and a failed read all give an empty string, the same as an empty
// field.
QString TOrvikDBFTable::GetFieldAsString(QString aName)
{
    try {
        if (!FieldExists(aName)) return QString();
        return Table().FieldByName(aName).AsString();
    } catch (const std::exception&) {
        return QString();
    }
}

void TOrvikDBFTable::SetFieldAsString(QString aName, const QString& aValue)
{
    try {
        if (FieldExists(aName)) Table().FieldByName(aName).SetAsString(aValue);
    } catch (const std::exception&) {
    }
}

// The name goes to FieldByName as given, so a table prefix is not stripped here. intOK tells a
// real 0 from text that is no number: " 12 " gives 12 and true, "12.5" gives 0 and false, and
// strResult keeps the text untrimmed.
void TOrvikDBFTable::FieldAsStringAndInteger(
    const QString& aName, QString& strResult, qint32& intResult, bool& intOK)
{
    intOK = false;
    intResult = 0;
    strResult = Table().FieldByName(aName).AsString();
    bool ok = false;
    const qint32 v = strResult.trimmed().toInt(&ok);
    if (ok) {
        intResult = v;
        intOK = true;
    }
}

QString TOrvikDBFTable::IntegerFieldAsFormatedString(const QString& aName, const QString& formatString)
{
    return FormatOneInteger(formatString, Table().FieldByName(aName).AsLargeInt());
}

QString FormatOneInteger(const QString& format, qint64 value)
{
    // Text around one conversion %[-+ 0#]*[width][.precision](d|i|u|x|X);
    // "%%" is a percent sign. The conversion is rebuilt from its checked
    // parts, so no text of the caller reaches the formatting routine.
    QString out;
    bool converted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != QLatin1Char('%')) {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // Only one value is passed on, so a second conversion would read an argument that is not
        // there. "%%" does not count as one.
        if (converted) throw Exception(QStringLiteral("Formát '%1' má víc než jednu konverzi").arg(format));
        QByteArray directive("%");
        qsizetype j = i + 1;
        while (j < format.size() && QStringLiteral("-+ 0#").contains(format[j]))
            directive += char(format[j++].unicode());
        int digits = 0;
        // At most three digits are taken, so a width stays below 1000; a fourth one fails the
        // conversion check below. The test for 128 is needed because isDigit also accepts digits
        // of other scripts, which do not fit a char.
        while (j < format.size() && format[j].isDigit() && format[j].unicode() < 128 && digits < 3) {
            directive += char(format[j++].unicode());
            ++digits;
        }
        if (j < format.size() && format[j] == QLatin1Char('.')) {
            directive += '.';
            ++j;
            digits = 0;
            while (j < format.size() && format[j].isDigit() && format[j].unicode() < 128 && digits < 3) {
                directive += char(format[j++].unicode());
                ++digits;
            }
        }
        if (j >= format.size() || !QStringLiteral("diuxX").contains(format[j]))
            throw Exception(QStringLiteral("Neplatný formát '%1'").arg(format));
        const char conv = char(format[j].unicode());
        // The value is passed as long long, so the length must be "ll": "%05d" becomes "%05lld",
        // and 42 gives "00042".
        directive += "ll";
        directive += conv == 'i' ? 'd' : conv;
        // Width and precision end at 999, so with a sign or "0x" and the closing NUL the text
        // fits.
        char buffer[1100];
        std::snprintf(buffer, sizeof buffer, directive.constData(), static_cast<long long>(value));
        out += QString::fromLatin1(buffer);
        converted = true;
        // The loop's own step then moves past the conversion letter.
        i = j;
    }
    if (!converted) throw Exception(QStringLiteral("Formát '%1' nemá konverzi čísla").arg(format));
    return out;
}

// ---- Transfers ---------------------------------------------------------------

void TOrvikDBFTable::SetTransferScript(const QString& name)
{
    // The same name is not read again, even if the file has changed. After a failed read the
    // container's name is empty, so setting the name once more tries again.
    if (m_pairs && m_pairs->FileName() == name) return;
    m_pairs.reset();
    if (name.isEmpty() || !dx::paths::exists(name)) return;
    auto pairs = std::make_unique<TMovedItemContainer>();
    pairs->ReadItems(name);
    m_pairs = std::move(pairs);
}

void TOrvikDBFTable::TransferFieldsFromDBF(TDatasetElement& aTable)
{
    dx::tables::TTable& source = aTable.Table();
    dx::tables::TTable& target = Table();
    // With pairs loaded, only the fields they name are copied; without them, fields of equal name
    // are.
    if (m_pairs && m_pairs->Count() > 0) {
        for (int i = 0; i < m_pairs->Count(); ++i) {
            const QString from = m_pairs->GetSourceItem(i);
            if (from.isEmpty() || from.startsWith(QLatin1Char('*')) || from.startsWith(QLatin1Char(';')))
                continue;
            // Each pair has its own try, so a field missing on either side skips that pair alone.
            try {
                target.FieldByName(m_pairs->GetTargetItem(i))
                    .SetAsString(source.FieldByName(from).AsString());
            } catch (const EDatabaseError&) {
            }
        }
        return;
    }
    for (int f = 0; f < target.FieldCount(); ++f) {
        TField& field = target.Fields(f);
        // The target record keeps its own number; copying by equal names would replace it with the
        // source's.
        if (field.FieldName() == QLatin1String(kCislo)) continue;
        try {
            field.SetAsString(source.FieldByName(field.FieldName()).AsString());
        } catch (const EDatabaseError&) {
        }
    }
}

// Uses just the pairs whose source begins with "*": "*DRUH PLOCHA" writes the element's property
// DRUH into the field PLOCHA. Pairs without a matching field, or whose transfer throws, are passed
// over.
void TOrvikDBFTable::TransferFieldsFromProperties(TElement* anElement)
{
    if (!m_pairs || !anElement) return;
    for (int i = 0; i < m_pairs->Count(); ++i) {
        const QString from = m_pairs->GetSourceItem(i);
        if (!from.startsWith(QLatin1Char('*'))) continue;
        QString target = m_pairs->GetTargetItem(i);
        try {
            if (!FieldExists(target)) continue;
            Table().FieldByName(target).SetAsString(anElement->GetPropertyStringByName(from.mid(1)));
        } catch (const std::exception&) {
        }
    }
}

void TOrvikDBFTable::TransferFieldsFromDynamicProperties(
    TElement* /*anElement*/, TDynamicProperties* aDynProps)
{
    if (!aDynProps) return;
    for (int i = 0; i < aDynProps->Count(); ++i) {
        auto* value = dynamic_cast<TTypeElement*>(aDynProps->Get(i));
        if (!value || value->GetName().isEmpty()) continue;
        // Values reach fields by their upper-case name; if two values share one, the later wins.
        QString target = value->GetName().toUpper();
        try {
            if (FieldExists(target)) Table().FieldByName(target).SetAsString(value->GetAsString());
        } catch (const std::exception&) {
        }
    }
}
