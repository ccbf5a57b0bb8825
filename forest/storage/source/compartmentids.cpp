#include "forest/storage/source/compartmentids.h"

#include "forest/codes/text.h"
#include "platform/paths/lockfiles.h"

#include <QFileInfo>

#include <memory>

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

const QString kId = QStringLiteral("ID");

// The IDs that more than one row of the folder's ODDELENI.DB has, read
// through a table object of its own, so that the caller's keeps its place.
QSet<qint64> SharedIds(const QString& folder)
{
    dx::tables::TTable t;
    t.SetDatabaseName(folder);
    t.SetTableName(QStringLiteral("ODDELENI.DB"));
    t.SetReadOnly(true);
    t.Open();
    QSet<qint64> seen, shared;
    dx::tables::TField* id = t.FindField(kId);
    for (t.First(); id && !t.Eof(); t.Next()) {
        if (id->IsNull()) continue;
        const qint64 v = id->AsLargeInt();
        if (seen.contains(v)) shared.insert(v);
        seen.insert(v);
    }
    return shared;
}

}  // namespace

QString DamagedCompartmentId(
    dx::tables::TTable& odd, const QString& folder, std::optional<QSet<qint64>>& shared)
{
    dx::tables::TField* f = odd.FindField(kId);
    if (!f) return U("tabulka ODDELENI.DB nemá sloupec ID.");
    if (f->IsNull()) return U("řádek v tabulce ODDELENI.DB nemá ID.");
    bool ok = false;
    const double value = f->Value().toDouble(&ok);
    if (!ok || value < 0) return U("řádek v tabulce ODDELENI.DB má poškozené ID (%1).").arg(f->AsString());
    if (!shared) shared = SharedIds(folder);
    const qint64 id = f->AsLargeInt();
    if (shared->contains(id))
        return U("ID %1 má v tabulce ODDELENI.DB více řádků; jejich řádky by se smíchaly.").arg(id);
    return {};
}

QString CompartmentNumberOf(dx::tables::TTable& odd)
{
    dx::tables::TField* f = odd.FindField(QStringLiteral("ODD"));
    return f && !f->IsNull() ? f->AsString() : QStringLiteral("?");
}

namespace {

// Opens a table of the folder read-only; none when it cannot be opened,
// with the reason in why (when given).
std::unique_ptr<dx::tables::TTable> OpenReadOnly(
    const QString& folder, const QString& file, QString* why = nullptr)
{
    auto t = std::make_unique<dx::tables::TTable>();
    t->SetDatabaseName(folder);
    t->SetTableName(file);
    t->SetReadOnly(true);
    try {
        t->Open();
    } catch (const std::exception& e) {
        if (why) *why = ExceptionText(e);
        return nullptr;
    }
    return t;
}

}  // namespace

TParadoxHeader ReadParadoxHeader(const QString& folder)
{
    TParadoxHeader h;
    if (QFileInfo(folder).isWritable()) DeleteParadoxLockFiles(folder);
    auto lhc = OpenReadOnly(folder, QStringLiteral("LHC.DB"), &h.why);
    if (!lhc) return h;
    h.opened = true;
    h.layout1998 = lhc->FindField(QStringLiteral("LHC_PN_PRO")) != nullptr;
    lhc->First();
    if (!lhc->IsEmpty())
        if (dx::tables::TField* field = lhc->FindField(QStringLiteral("LHC_KOD")))
            h.unitCode = DigitsToIntSafe(field->AsString());
    // The storey layout of 2011 (PODIL_ET) belongs to the 1998 set; the
    // older set never has it.
    if (h.layout1998)
        if (auto etaz = OpenReadOnly(folder, QStringLiteral("ETAZ.DB")))
            h.storeysWithoutShares = !etaz->FindField(QStringLiteral("PODIL_ET"));
    return h;
}
