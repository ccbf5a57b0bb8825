/*
 * Builds the balance of clearings from a record book, saves it as a Paradox table, and keeps the
 * book's rows in order. BilanceHolin turns the rows into balance rows with running sums, and
 * ZapisBilanciHolin writes such a list into a temporary folder before moving the finished files
 * over the former table. The other functions take rows from a loaded book, insert a row in sort
 * position or re-sort the whole book. They share the book's Druhtrideni, which names the order the
 * rows stand in and picks the property they are compared by. Two converters read a sort kind and a
 * whole number from user or table values.
 */
#include "forest/recordwork/recordwork.h"

#include "platform/errors/exception.h"
#include "platform/tables/tables.h"
#include "platform/tables/writebatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace dx::recordwork {

namespace {

using dx::tables::TFieldDef;
using dx::tables::TFieldType;
using dx::tables::TTable;

const char kBilance[] = "BilancHol.db";

QString Text(TRadekLHEvidence* r, const char* property)
{
    return r->GetPropertyStringByName(QLatin1String(property));
}

// The owner code as the number the table keeps; none when the code is no
// number (a code is never read by its digits alone).
QVariant KodJakoCislo(const QString& kod)
{
    QString t = kod.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? QVariant(v) : QVariant();
}

// The label is exactly four characters, the full width of the DIL field, so a longer one would be
// cut in the table.
TRadekBilance Soucet(const QString& odd, double plocha)
{
    TRadekBilance r;
    r.ODD = odd;
    r.DIL = QStringLiteral("Cel:");
    r.Plocha = plocha;
    return r;
}

struct TPole {
    const char* name;
    TFieldType type;
    int size;
};
// The order here is the column order of the created table, and Hodnoty must list its values in the
// same order because they are stored by position. A field added, moved or resized here needs the
// same change there, where the text widths are repeated.
const TPole kPole[] = {
    {"ODD", TFieldType::ftString, 4},
    {"DIL", TFieldType::ftString, 4},
    {"POR", TFieldType::ftString, 2},
    {"PSK", TFieldType::ftString, 15},
    {"MAJ_KOD", TFieldType::ftFloat, 0},
    {"MAJ_DRUH", TFieldType::ftInteger, 0},
    {"CisloDokladu", TFieldType::ftFloat, 0},
    {"DruhUkonu", TFieldType::ftString, 15},
    {"DruhPohybu", TFieldType::ftInteger, 0},
    {"Vykon", TFieldType::ftInteger, 0},
    {"PodVykon", TFieldType::ftInteger, 0},
    {"Rok", TFieldType::ftInteger, 0},
    {"Mesic", TFieldType::ftInteger, 0},
    {"Plocha", TFieldType::ftFloat, 0},
    {"Mnozstvi", TFieldType::ftFloat, 0},
    {"Drevina", TFieldType::ftString, 4},
    {"Poznamka", TFieldType::ftString, 255},
    {"PrirustekHoliny", TFieldType::ftInteger, 0},
};

// The values of a row in the order of the fields; a text longer than its
// field keeps the field's width.
std::vector<QVariant> Hodnoty(const TRadekBilance& r)
{
    // Empty text becomes a null value, which the writing loop skips, so the field is left unset
    // instead of holding an empty string.
    auto text = [](const QString& t, int size) { return t.isEmpty() ? QVariant() : QVariant(t.left(size)); };
    return {text(r.ODD, 4), text(r.DIL, 4), text(r.POR, 2), text(r.PSK, 15), r.MAJ_KOD, r.MAJ_DRUH,
        r.CisloDokladu, text(r.DruhUkonu, 15), r.DruhPohybu, r.Vykon, r.PodVykon, r.Rok, r.Mesic,
        QVariant(r.Plocha), r.Mnozstvi, text(r.Drevina, 4), text(r.Poznamka, 255), r.PrirustekHoliny};
}

void RenameOver(const QString& from, const QString& to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw Exception(QString::fromUtf8("Soubor \"%1\" nelze přejmenovat na \"%2\": %3")
                            .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to),
                                QString::fromLocal8Bit(std::strerror(errno))));
}

// Compares the whole name before the last dot, so "bilanchol.px" belongs to the table but
// "BilancHol.old.db" does not.
bool SoucastTabulky(const QFileInfo& fi)
{
    const QString s = fi.suffix().toUpper();
    return fi.completeBaseName().compare(
               QFileInfo(QLatin1String(kBilance)).completeBaseName(), Qt::CaseInsensitive)
        == 0
        && (s == QLatin1String("DB") || s == QLatin1String("PX") || s == QLatin1String("MB"));
}

}  // namespace

QString SouborBilance() { return QString::fromLatin1(kBilance); }

// The rows must come grouped by FODD, since a sum row is put out whenever the next row's FODD
// differs. Changes of +2.0 and -0.5 in compartment 1 and +1.0 in compartment 2 give two rows, a
// sum of 1.5, one row, a sum of 1.0 and the LHC total of 2.5. A compartment without changes still
// gets a sum of 0; an empty book gives an empty list with no total.
std::vector<TRadekBilance> BilanceHolin(TRadekLHEvidenceMN& book)
{
    std::vector<TRadekBilance> out;
    std::vector<TRadekLHEvidence*> rows;
    // Null entries are dropped beforehand, so that rows[i + 1] below is the real next row and the
    // last index really ends the book.
    for (int i = 0; i < book.Count(); ++i)
        if (TRadekLHEvidence* r = book.At(i)) rows.push_back(r);
    double oddeleni = 0, celek = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        TRadekLHEvidence* r = rows[i];
        const TRadekLHEvidenceCols& c = r->m_c;
        const QString odd = QString::number(c.FODD);
        if (c.FPrirustekHoliny != 0) {
            TRadekBilance b;
            b.ODD = odd;
            b.DIL = Text(r, "DIL");
            b.POR = Text(r, "POR");
            b.PSK = Text(r, "PSK");
            b.MAJ_KOD = KodJakoCislo(Text(r, "MAJ_KOD"));
            b.MAJ_DRUH = c.FMAJ_DRUH;
            b.CisloDokladu = double(c.FCisloDokladu);
            b.DruhUkonu = Text(r, "DruhUkonu");
            b.DruhPohybu = c.FDruhPohybu;
            b.Vykon = c.FVykon;
            b.PodVykon = c.FPodVykon;
            b.Rok = c.FRok;
            b.Mesic = c.FMesic;
            // The sign of the change decides the sign of the area: 0.4 with a change of -1 is
            // entered as -0.4.
            b.Plocha = c.FPrirustekHoliny > 0 ? c.FPlocha : -c.FPlocha;
            b.Mnozstvi = c.FMnozstvi;
            b.Drevina = Text(r, "Drevina");
            b.Poznamka = Text(r, "Poznamka");
            b.PrirustekHoliny = c.FPrirustekHoliny;
            // A single NaN would turn every later sum into NaN, so such a row is listed but not
            // counted.
            if (std::isfinite(b.Plocha)) {
                oddeleni += b.Plocha;
                celek += b.Plocha;
            }
            out.push_back(std::move(b));
        }
        if (i + 1 == rows.size()) {
            out.push_back(Soucet(odd, oddeleni));
            out.push_back(Soucet(QStringLiteral("LHC"), celek));
        } else if (rows[i + 1]->m_c.FODD != c.FODD) {
            out.push_back(Soucet(odd, oddeleni));
            oddeleni = 0;
        }
    }
    return out;
}

// The folder must exist already; failures are thrown. The former table is left alone until the new
// one is complete in the temporary folder.
void ZapisBilanciHolin(const std::vector<TRadekBilance>& rows, const QString& folder)
{
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
        throw Exception(QString::fromUtf8("Složka \"%1\" pro bilanci holin neexistuje.")
                            .arg(QDir::toNativeSeparators(folder)));
    // Lying inside the target folder, the temporary one is normally on the same file system, which
    // std::rename needs. QTemporaryDir deletes it with its contents on leaving the function, also
    // after an exception.
    QTemporaryDir temp(QDir(folder).filePath(QStringLiteral(".bilance-XXXXXX")));
    if (!temp.isValid())
        throw Exception(QString::fromUtf8("Ve složce \"%1\" nelze zapisovat: %2")
                            .arg(QDir::toNativeSeparators(folder), temp.errorString()));
    {
        // The inner scope ends the table and the batch before their files are renamed.
        TTable table;
        table.SetDatabaseName(temp.path());
        table.SetTableName(QString::fromLatin1(kBilance));
        std::vector<TFieldDef> defs;
        for (const TPole& p : kPole) {
            TFieldDef d;
            d.Name = QLatin1String(p.name);
            d.DataType = p.type;
            d.Size = p.size;
            defs.push_back(d);
        }
        table.SetFieldDefs(defs);
        table.CreateTable();
        // The rows go to the file once, at the commit: a row the table
        // refuses stops the whole table.
        dx::tables::TWriteBatch batch(temp.path());
        table.Open();
        for (const TRadekBilance& r : rows) {
            const std::vector<QVariant> values = Hodnoty(r);
            table.Append();
            for (size_t k = 0; k < values.size(); ++k)
                if (!values[k].isNull()) table.Fields(int(k)).SetValue(values[k]);
            table.Post();
        }
        batch.Commit();
        table.Close();
    }
    // The whole table takes the place of the former one: its other files
    // first, the table file last; what the former one had beside them
    // (an index the new one has not) goes afterwards.
    QStringList made;
    QString tableFile;
    for (const QFileInfo& fi : QDir(temp.path()).entryInfoList(QDir::Files)) {
        if (!SoucastTabulky(fi)) continue;
        if (fi.fileName().compare(QLatin1String(kBilance), Qt::CaseInsensitive) == 0)
            tableFile = fi.fileName();
        else
            made << fi.fileName();
    }
    // Checked before the first rename, so a missing table file leaves the former table whole.
    if (tableFile.isEmpty())
        throw Exception(QString::fromUtf8("Tabulka %1 nebyla vytvořena.").arg(QLatin1String(kBilance)));
    for (const QString& f : made) RenameOver(QDir(temp.path()).filePath(f), QDir(folder).filePath(f));
    RenameOver(QDir(temp.path()).filePath(tableFile), QDir(folder).filePath(tableFile));
    made << tableFile;
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files))
        if (SoucastTabulky(fi) && !made.contains(fi.fileName())) QFile::remove(fi.filePath());
}

int PripojRadky(TRadekLHEvidenceMN& book, TRadekLHEvidenceMN& loaded)
{
    // The pointers are collected first because RemoveElement below changes the count and positions
    // of the loaded book while it is being emptied.
    std::vector<TRadekLHEvidence*> rows;
    for (int i = 0; i < loaded.Count(); ++i)
        if (TRadekLHEvidence* r = loaded.At(i)) rows.push_back(r);
    int moved = 0;
    for (TRadekLHEvidence* r : rows) {
        // A name the book holds already is not given twice.
        if (book.FindElementName(book.JmenoProKlic(r->GetName())) || book.FindElementName(r->GetName())) {
            // With five rows in the book, the names made from 6, 7 and so on are tried until one
            // is free. Rows moved earlier in this call are in the book by then, so they count too.
            for (int n = book.Count() + 1;; ++n) {
                const QString name = book.JmenoProKlic(QString::number(n));
                if (!book.FindElementName(name)) {
                    r->SetName(name);
                    break;
                }
            }
        }
        book.AddElement(r);
        loaded.RemoveElement(r);
        ++moved;
    }
    // The last row moved becomes the current one; when nothing was moved, the current row stays.
    if (!rows.empty()) book.SetAktualniPrvek(rows.back());
    book.RadkyZmeneny();
    return moved;
}

// EvDlePSK leaves the switch for the final return, which also serves any value outside the
// enumeration. With no default label, compilers can warn about an enumerator that is not handled.
QString KlicTrideni(TtrideniEvidence order)
{
    switch (order) {
    case EvDleDatumu:
        return QStringLiteral("RokMesicVykon");
    case EvDleCasuZadani:
        return QStringLiteral("CasZadani");
    case EvDlePSK:
        break;
    }
    return QStringLiteral("OddDilPorPskEtMinus");
}

// The set must already be sorted by the given property, since the position comes from a search for
// the nearest value. The new order is worked out on a list of the old elements and then applied to
// the set as a whole.
void VlozZaNejblizsi(TLesniMnozina& set, TElement* element, const QString& property)
{
    const QString value = element->GetPropertyStringByName(property);
    std::vector<TElement*> order;
    for (int i = 0; i < set.Count(); ++i) order.push_back(set.Get(i));
    int at = int(order.size());
    if (!order.empty()) {
        const int nearest = set.GetIndexNejblizsihoPrvkuPodleSetridenePropertyString(property, value);
        // The place is just behind the nearest element: index 2 gives position 3. A result of -1
        // would give 0, the front.
        at = nearest + 1;
        // Before the first element when its value is greater: the set stays sorted.
        if (nearest == 0 && order.front()->GetPropertyStringByName(property) > value) at = 0;
        at = std::clamp(at, 0, int(order.size()));
    }
    set.AddElement(element);
    order.insert(order.begin() + at, element);
    set.PreradPrvky(order);
    set.SetAktualniPrvek(element);
}

// Relies on Druhtrideni matching the order the rows really stand in; with another key the search
// would run over unsorted values.
void VlozDleTrideni(TRadekLHEvidenceMN& book, TRadekLHEvidence* row)
{
    VlozZaNejblizsi(book, row, KlicTrideni(book.Druhtrideni));
    book.RadkyZmeneny();
}

bool Setrid(TRadekLHEvidenceMN& book, TtrideniEvidence order)
{
    if (book.Druhtrideni == order) return false;
    // Sorting comes before the new order is recorded, so an exception from it leaves Druhtrideni
    // as it was. An empty book only records the order, for rows inserted later.
    if (book.Count() > 0) book.setridPodlePropertyString(KlicTrideni(order), true);
    book.Druhtrideni = order;
    book.RadkyZmeneny();
    return true;
}

QString TextTrideni(TtrideniEvidence order)
{
    switch (order) {
    case EvDleDatumu:
        return QString::fromUtf8("dle datumu provedení");
    case EvDleCasuZadani:
        return QString::fromUtf8("dle času zadání");
    case EvDlePSK:
        break;
    }
    return QString::fromUtf8("dle rozdělení lesa");
}

// Matches only the exact text, including case and accents. The texts are taken from TextTrideni so
// both directions agree; a new sort kind must be added to this list too.
std::optional<TtrideniEvidence> TrideniZTextu(const QString& text)
{
    for (TtrideniEvidence o : {EvDlePSK, EvDleDatumu, EvDleCasuZadani})
        if (text == TextTrideni(o)) return o;
    return std::nullopt;
}

// Accepts a whole number within the qint32 range and never rounds: "3,0" gives 3, while "3,5",
// empty text and 2147483648 give none.
std::optional<qint32> CeleCislo(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return std::nullopt;
    double v = 0;
    const int type = value.typeId();
    if (type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::Int
        || type == QMetaType::LongLong || type == QMetaType::UInt || type == QMetaType::ULongLong
        || type == QMetaType::Short || type == QMetaType::UShort) {
        v = value.toDouble();
    } else {
        QString t = value.toString().trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        v = t.toDouble(&ok);
        if (!ok) return std::nullopt;
    }
    // The range is tested before the cast, because converting a double that does not fit into an
    // integer is undefined behaviour. Both qint32 limits are exact as doubles, so they are
    // accepted themselves.
    if (!std::isfinite(v) || v != std::trunc(v) || v < double(std::numeric_limits<qint32>::min())
        || v > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(v);
}

}  // namespace dx::recordwork
