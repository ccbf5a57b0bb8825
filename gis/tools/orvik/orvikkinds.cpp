/*
 * Loads a catalogue of object kinds from a dBase table and lets callers find a kind by code or
 * name. Each row becomes a kind that goes into a collection named after its type letter, or
 * directly under the catalogue when the letter is none of L, P and B. A search returns nothing
 * itself: it stores a handle to the match, which the ActualDruh getters read afterwards. Searches
 * on the catalogue run in one collection and then copy that selection to the catalogue. Loading
 * replaces the whole content, so the selection is dropped first.
 */
#include "gis/tools/orvik/orvikkinds.h"

#include "core/model/registry.h"
#include "platform/paths/paths.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QFileInfo>

#include <cmath>
#include <vector>

namespace {
const char* const kUnitKinds = "OrvikDruhy";

// A text as the table gives it read as an integer: a whole number, or a
// decimal one cut to its whole part; anything else is 0.
qint32 IntegerOf(const QString& text)
{
    // "12" is taken by toInt; "12.9" fails there, goes through double and gives 12, and "-3.7"
    // gives -3.
    const QString t = text.trimmed();
    bool ok = false;
    const qint32 v = t.toInt(&ok);
    if (ok) return v;
    const double d = t.toDouble(&ok);
    // Converting a double outside the integer's range is undefined, so such values give 0. The
    // lower bound is one below the minimum because -2147483648.5 still cuts to a valid integer.
    if (!ok || !std::isfinite(d) || d >= 2147483648.0 || d <= -2147483649.0) return 0;
    return qint32(d);
}

// One row of the table, read before the catalogue gives up what it holds.
struct KindRow {
    QString name;
    qint32 kod = 0, barva = 0, znacka = 0, zaloha = 0;
    QChar typ;
    QString trida;
};

// A column the table lacks reads as empty text, which IntegerOf turns into 0, so a table without
// an optional column still loads.
QString Column(const dx::tables::TTable& t, const char* name)
{
    const dx::tables::TField* f = t.FindField(QString::fromLatin1(name));
    return f ? f->AsString() : QString();
}
}  // namespace

QString OrvikDruhyFile(const QString& folder)
{
    // An empty folder gives the bare file name, "data" gives "data/znacky.dbf", and a folder
    // already ending in either slash gets no second one.
    QString path = folder;
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('/');
    return path + QStringLiteral("znacky.dbf");
}

// ---------------------------------------------------------------- TOrvikDruh

KAVRA_IMPLEMENT(TOrvikDruh, kUnitKinds)

void TOrvikDruh::DescribeClass(TClassBuilder<TOrvikDruh>& b)
{
    using D = TOrvikDruh;
    b.prop(
        "KOD", [](D* d) { return d->KOD; }, [](D* d, qint32 v) { d->KOD = v; });
    b.prop(
        "Barva", [](D* d) { return d->Barva; }, [](D* d, qint32 v) { d->Barva = v; });
    b.prop(
        "Znacka", [](D* d) { return d->Znacka; }, [](D* d, qint32 v) { d->Znacka = v; });
    b.prop(
        "Typ", [](D* d) { return d->Typ; }, [](D* d, QChar v) { d->Typ = v; });
    b.prop(
        "Trida", [](D* d) { return d->Trida; }, [](D* d, const QString& v) { d->Trida = v; });
    b.prop(
        "Zaloha", [](D* d) { return d->Zaloha; }, [](D* d, qint32 v) { d->Zaloha = v; });
}

// ---------------------------------------------------------------- TOrvikDruhCollection

KAVRA_IMPLEMENT(TOrvikDruhCollection, kUnitKinds)

void TOrvikDruhCollection::DescribeClass(TClassBuilder<TOrvikDruhCollection>& b)
{
    using C = TOrvikDruhCollection;
    b.prop("ActualDruh", &C::ActualDruh, &C::SetActualDruh).never();
    // Writing this property runs the search; the outcome is then read from the ActualDruh
    // properties.
    b.writeOnly("FindDruhKod", [](C* c, qint32 v) { c->FindDruhKod(v); }).never();
    b.writeOnly("FindDruhName", [](C* c, const QString& v) { c->FindDruhName(v); }).never();
    b.readOnly("ActualDruhName", &C::ActualDruhName).never();
    b.readOnly("ActualDruhKod", &C::ActualDruhKod).never();
}

TOrvikDruh* TOrvikDruhCollection::ActualDruh() const
{
    // Null when the handle leads to no element or to one that is not a kind.
    return dynamic_cast<TOrvikDruh*>(ElementFromHandle(m_actual));
}

void TOrvikDruhCollection::SetActualDruh(TOrvikDruh* druh) { m_actual = ElementHandle(druh); }

void TOrvikDruhCollection::FindDruhKod(qint32 kod)
{
    // Clearing first makes a failed search leave no selection instead of the previous one. With
    // duplicate codes the first kind in the collection's order wins.
    SetActualDruh(nullptr);
    for (int i = 0; i < Count(); ++i)
        if (auto* d = dynamic_cast<TOrvikDruh*>(Get(i)); d && d->KOD == kod) {
            SetActualDruh(d);
            return;
        }
}

void TOrvikDruhCollection::FindDruhName(const QString& name)
{
    // Same rules as the search by code, but the whole name must match, ignoring case.
    SetActualDruh(nullptr);
    for (int i = 0; i < Count(); ++i)
        if (auto* d = dynamic_cast<TOrvikDruh*>(Get(i));
            d && d->GetName().compare(name, Qt::CaseInsensitive) == 0) {
            SetActualDruh(d);
            return;
        }
}

QString TOrvikDruhCollection::ActualDruhName() const
{
    TOrvikDruh* d = ActualDruh();
    // Without a selection the name is a single space, not an empty text, so callers cannot test it
    // with isEmpty.
    return d ? d->GetName() : QStringLiteral(" ");
}

qint32 TOrvikDruhCollection::ActualDruhKod() const
{
    TOrvikDruh* d = ActualDruh();
    // 0 also comes back for a selected kind whose code is 0; ActualDruh tells the two apart.
    return d ? d->KOD : 0;
}

// The index counts only the kinds and skips other children: with a kind, something else and a
// kind, index 1 gives the third child. A negative or too large index gives null. Each call walks
// from the start, so a loop over all indexes takes quadratic time.
TOrvikDruh* TOrvikDruhCollection::DruhAt(int index) const
{
    auto* self = const_cast<TOrvikDruhCollection*>(this);
    int n = 0;
    for (int i = 0; i < self->Count(); ++i)
        if (auto* d = dynamic_cast<TOrvikDruh*>(self->Get(i))) {
            if (n == index) return d;
            ++n;
        }
    return nullptr;
}

int TOrvikDruhCollection::DruhCount() const
{
    auto* self = const_cast<TOrvikDruhCollection*>(this);
    int n = 0;
    for (int i = 0; i < self->Count(); ++i)
        if (dynamic_cast<TOrvikDruh*>(self->Get(i))) ++n;
    return n;
}

// ---------------------------------------------------------------- TOrvikDruhy

KAVRA_IMPLEMENT(TOrvikDruhy, kUnitKinds)

void TOrvikDruhy::DescribeClass(TClassBuilder<TOrvikDruhy>& b)
{
    using C = TOrvikDruhy;
    b.writeOnly("DBFPath", [](C* c, const QString& v) { c->SetDBFPath(v); }).never();
    b.readOnly("L", [](C* c) { return c->L(); }).never();
    b.readOnly("P", [](C* c) { return c->P(); }).never();
    b.readOnly("B", [](C* c) { return c->B(); }).never();
    b.writeOnly("FindLDruhKod", [](C* c, qint32 v) { c->FindLDruhKod(v); }).never();
    b.writeOnly("FindLDruhName", [](C* c, const QString& v) { c->FindLDruhName(v); }).never();
    b.writeOnly("FindBDruhKod", [](C* c, qint32 v) { c->FindBDruhKod(v); }).never();
    b.writeOnly("FindBDruhName", [](C* c, const QString& v) { c->FindBDruhName(v); }).never();
}

// Finds the child collection of exactly that name, or adds an empty one. Even reading the L, P or
// B property can therefore change the catalogue.
TOrvikDruhCollection* TOrvikDruhy::Collection(const QString& name)
{
    for (int i = 0; i < Count(); ++i)
        if (auto* c = dynamic_cast<TOrvikDruhCollection*>(Get(i)); c && c->GetName() == name) return c;
    auto* c = new TOrvikDruhCollection();
    c->SetName(name);
    AddElement(c);
    return c;
}

TOrvikDruhCollection* TOrvikDruhy::L() { return Collection(QStringLiteral("L")); }
TOrvikDruhCollection* TOrvikDruhy::P() { return Collection(QStringLiteral("P")); }
TOrvikDruhCollection* TOrvikDruhy::B() { return Collection(QStringLiteral("B")); }

// The match is selected in the L collection and then in the catalogue, so a miss clears both. The
// catalogue has one selection for all its searches: a later search among the B kinds replaces this
// one.
void TOrvikDruhy::FindLDruhKod(qint32 kod)
{
    TOrvikDruhCollection* l = L();
    l->FindDruhKod(kod);
    SetActualDruh(l->ActualDruh());
}

void TOrvikDruhy::FindLDruhName(const QString& name)
{
    TOrvikDruhCollection* l = L();
    l->FindDruhName(name);
    SetActualDruh(l->ActualDruh());
}

void TOrvikDruhy::FindBDruhKod(qint32 kod)
{
    TOrvikDruhCollection* c = B();
    c->FindDruhKod(kod);
    SetActualDruh(c->ActualDruh());
}

void TOrvikDruhy::FindBDruhName(const QString& name)
{
    TOrvikDruhCollection* c = B();
    c->FindDruhName(name);
    SetActualDruh(c->ActualDruh());
}

// The result of the load is dropped here; a caller that must know whether it succeeded calls
// LoadTable.
void TOrvikDruhy::SetDBFPath(const QString& folder) { LoadTable(folder); }

bool TOrvikDruhy::LoadTable(const QString& folder)
{
    const QString given = OrvikDruhyFile(folder);
    const QString path = dx::paths::resolve(given);
    if (!QFileInfo(path).isFile()) {
        // The messages name the path as asked for, not the resolved one.
        dx::ui::ui().message(QStringLiteral("Soubor ") + given
                + QStringLiteral(" asi neexistuje... nelze načíst druhy z Orviku"),
            dx::ui::MessageKind::Error);
        return false;
    }
    // Every row is read before the catalogue lets go of its kinds: a table
    // that fails half way leaves the catalogue whole.
    std::vector<KindRow> rows;
    try {
        dx::tables::TTable t;
        const QFileInfo file(path);
        t.SetDatabaseName(file.absolutePath());
        t.SetTableName(file.fileName());
        t.SetTableType(dx::tables::TTable::TTableType::ttDBase);
        t.SetReadOnly(true);
        t.Open();
        for (t.First(); !t.Eof(); t.Next()) {
            KindRow r;
            r.name = Column(t, "NAZEV");
            r.kod = IntegerOf(Column(t, "KOD_OBJEKT"));
            r.barva = IntegerOf(Column(t, "DISP_BARVA"));
            r.znacka = IntegerOf(Column(t, "DISP_ZNAC"));
            const QString typ = Column(t, "TYP_OBJEKT");
            // An empty type becomes a null character, which matches no collection below.
            r.typ = typ.isEmpty() ? QChar() : typ.at(0);
            r.trida = Column(t, "TRIDA");
            r.zaloha = IntegerOf(Column(t, "REZERVA"));
            rows.push_back(std::move(r));
        }
        t.Close();
    } catch (const std::exception& e) {
        dx::ui::ui().message(
            QStringLiteral("Soubor ") + given + QStringLiteral(" nelze načíst: ") + ExceptionText(e),
            dx::ui::MessageKind::Error);
        return false;
    }
    // The selection goes before the elements it could refer to. From here on the old content is
    // gone, so a table without rows leaves an empty catalogue and still counts as loaded.
    SetActualDruh(nullptr);
    FreeAll();
    // The collections are looked up once (each made on its first kind), not
    // among all the catalogue's children for every row.
    TOrvikDruhCollection* b = nullptr;
    TOrvikDruhCollection* l = nullptr;
    TOrvikDruhCollection* p = nullptr;
    // Takes the pointer by reference, so the first call stores the collection and later rows reuse
    // it.
    const auto into = [this](TOrvikDruhCollection*& c, TOrvikDruhCollection* (TOrvikDruhy::*make)()) {
        if (!c) c = (this->*make)();
        return c;
    };
    for (const KindRow& r : rows) {
        auto* d = new TOrvikDruh();
        d->SetName(r.name);
        d->KOD = r.kod;
        d->Barva = r.barva;
        d->Znacka = r.znacka;
        d->Typ = r.typ;
        d->Trida = r.trida;
        d->Zaloha = r.zaloha;
        // The comparison is case-sensitive: a row typed "l" lands directly under the catalogue,
        // where FindLDruhKod does not look.
        if (r.typ == QLatin1Char('B'))
            into(b, &TOrvikDruhy::B)->AddElement(d);
        else if (r.typ == QLatin1Char('L'))
            into(l, &TOrvikDruhy::L)->AddElement(d);
        else if (r.typ == QLatin1Char('P'))
            into(p, &TOrvikDruhy::P)->AddElement(d);
        else
            AddElement(d);
    }
    return true;
}
