/*
 * Looks up one owner's rows in a dBASE parcel table and returns them as text records in a fixed
 * order. ReadOwnerParcels first asks OwnerParcelTable whether the table exists, then opens it
 * read-only, keeps the rows whose MAJ_KOD matches, and sorts them by keys taken from PARCIS,
 * PARPOD and SUBJEKT. The keys live beside each record just until the sort is done, since PARCIS
 * and PARPOD are not part of the result. A missing table or a missing MAJ_KOD column ends in an
 * Exception, while an owner without rows gives an empty list.
 */
#include "gui/print/ownerparcels.h"

#include "platform/errors/exception.h"
#include "platform/paths/paths.h"
#include "platform/tables/tables.h"

#include <QDir>
#include <QFileInfo>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

using dx::tables::TField;
using dx::tables::TFieldType;

bool Numeric(TFieldType t)
{
    switch (t) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
        return true;
    default:
        return false;
    }
}

// A sort key of one field: numbers before texts, numbers by value.
struct TKey {
    bool number = false;
    double value = 0;
    QString text;
    bool operator<(const TKey& o) const
    {
        // With just one number among the two, the answer is whether this side is it, which puts
        // numbers first. By value 5 comes before 12; as texts "12" would come before "5".
        if (number != o.number) return number;
        if (number) return value < o.value;
        return text < o.text;
    }
};

TKey KeyOf(TField* f)
{
    TKey k;
    // A missing or null field gives an empty text key, which sorts after the numbers and before
    // any text that is not blank.
    if (!f || f->IsNull()) return k;
    if (Numeric(f->DataType())) {
        k.number = true;
        k.value = f->AsFloat();
    } else {
        k.text = f->AsString().trimmed();
    }
    return k;
}

QString Text(dx::tables::TDataSet& t, const char* name)
{
    TField* f = t.FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsString() : QString();
}

}  // namespace

QString OwnerParcelTable(const QString& commonDataFolder)
{
    if (commonDataFolder.trimmed().isEmpty()) return {};
    const QString path
        = dx::paths::resolve(QDir(commonDataFolder).filePath(QString::fromLatin1(kParcelTableName)));
    // A folder that happens to bear the table's name does not count, as isFile demands a file.
    return QFileInfo(path).isFile() ? path : QString();
}

QString MissingParcelTableText(const QString& commonDataFolder)
{
    return QStringLiteral(
        "Chybí tabulka parcel \"%1\" v adresáři \"%2\": protokol s parcelami nelze vytisknout.")
        .arg(QString::fromLatin1(kParcelTableName), commonDataFolder);
}

std::vector<TOwnerParcel> ReadOwnerParcels(const QString& commonDataFolder, const QString& ownerCode)
{
    if (OwnerParcelTable(commonDataFolder).isEmpty())
        throw Exception(MissingParcelTableText(commonDataFolder));
    dx::tables::TTable t;
    t.SetTableType(dx::tables::TTable::TTableType::ttDBase);
    // The table is found whatever the case of its name ("Dendrix_Parcely.dbF"
    // as it comes from Windows).
    t.SetDatabaseName(commonDataFolder);
    t.SetTableName(QString::fromLatin1(kParcelTableName));
    t.SetReadOnly(true);
    t.Open();
    TField* codeField = t.FindField(QStringLiteral("MAJ_KOD"));
    if (!codeField) {
        t.Close();
        throw Exception(
            QStringLiteral("Field 'MAJ_KOD' not found in ") + QString::fromLatin1(kParcelTableName));
    }
    const QString wanted = ownerCode.trimmed();
    bool wantedIsNumber = false;
    // A decimal comma is turned into a point before reading, so "12,5" becomes 12.5. A code that
    // is no number leaves wantedIsNumber false and then matches no row of a numeric column.
    const double wantedNumber
        = QString(wanted).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&wantedIsNumber);

    struct TRow {
        TKey parcis, parpod, subjekt;
        TOwnerParcel parcel;
    };
    std::vector<TRow> rows;
    for (t.First(); !t.Eof(); t.Next()) {
        TField* f = t.FindField(QStringLiteral("MAJ_KOD"));
        if (!f || f->IsNull()) continue;
        bool match = false;
        // Numeric codes are compared with a tolerance of 1e-9, so that a tiny floating-point
        // difference does not lose a row.
        if (Numeric(f->DataType()))
            match = wantedIsNumber && std::fabs(f->AsFloat() - wantedNumber) < 1e-9;
        else
            match = f->AsString().trimmed() == wanted;
        if (!match) continue;
        TRow r;
        r.parcis = KeyOf(t.FindField(QStringLiteral("PARCIS")));
        r.parpod = KeyOf(t.FindField(QStringLiteral("PARPOD")));
        r.subjekt = KeyOf(t.FindField(QStringLiteral("SUBJEKT")));
        TOwnerParcel& p = r.parcel;
        p.KATUZE_KOD = Text(t, "KATUZE_KOD");
        p.KATUZE_NAZ = Text(t, "KATUZE_NAZ");
        p.LV = Text(t, "LV");
        p.PARCELA = Text(t, "PARCELA");
        p.PARCELA_PK = Text(t, "PARCELA_PK");
        p.PODLOM_PK = Text(t, "PODLOM_PK");
        p.SUBJEKT = Text(t, "SUBJEKT");
        p.PODIL_CITA = Text(t, "PODIL_CITA");
        p.PODIL_JMEN = Text(t, "PODIL_JMEN");
        rows.push_back(std::move(r));
    }
    t.Close();
    // A field counts as equal when neither key is less than the other, and then the next field
    // decides. The sort is stable: rows equal in all three keys keep their table order.
    std::stable_sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) {
        if (a.parcis < b.parcis || b.parcis < a.parcis) return a.parcis < b.parcis;
        if (a.parpod < b.parpod || b.parpod < a.parpod) return a.parpod < b.parpod;
        return a.subjekt < b.subjekt;
    });
    std::vector<TOwnerParcel> out;
    out.reserve(rows.size());
    for (TRow& r : rows) out.push_back(std::move(r.parcel));
    return out;
}
