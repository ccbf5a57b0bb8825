// The Paradox 1998 source: every call into the 1998 storage that the unit
// data set makes is in this file.
//
// The compartment reader and writer, the header and the per-unit code lists
// of the 1998 table set come from their own headers; while one of them is
// not part of the build, the operation that needs it raises an Exception
// saying that this data cannot be read (or written) yet.
#include "forest/storage/paradox98/source98.h"
#include "forest/storage/source/codelisthome.h"

#include "forest/codes/ciselniktb.h"
#include "forest/records/records.h"
#include "forest/storage/paradox98/rows.h"
#include "forest/storage/source/compartmentids.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/tables/tables.h"
#include "platform/tables/writebatch.h"
#include "platform/ui/userinteraction.h"

#include <QFileInfo>

#if __has_include("forest/storage/paradox98/reader98.h")
#include "forest/storage/paradox98/reader98.h"
#define DX_HAVE_READER98 1
#endif
#if __has_include("forest/storage/paradox98/writer98.h")
#include "forest/storage/paradox98/writer98.h"
#define DX_HAVE_WRITER98 1
#endif
#if __has_include("forest/storage/paradox98/header98.h")
#include "forest/storage/paradox98/header98.h"
#define DX_HAVE_HEADER98 1
#endif
#if __has_include("forest/storage/paradox98/codelists98.h")
#include "forest/storage/paradox98/codelists98.h"
#define DX_HAVE_CODELISTS98 1
#endif

namespace {

[[noreturn]] [[maybe_unused]] void NotYet(const char* what)
{
    throw Exception(QString::fromUtf8("Data Vyr98 (Paradox) zatím neumím %1.").arg(QString::fromUtf8(what)));
}

const QString kId = QStringLiteral("ID");

// Where the compartment table stands: the row's ID, or past the last row.
struct TPlace {
    QVariant id;
    bool atEnd = false;
};

TPlace PlaceOf(dx::tables::TTable& odd)
{
    TPlace p;
    p.atEnd = odd.Eof();
    if (!p.atEnd && odd.Active() && !odd.IsEmpty())
        if (dx::tables::TField* f = odd.FindField(kId)) p.id = f->Value();
    return p;
}

QString U(const char* s) { return QString::fromUtf8(s); }

void GoTo(dx::tables::TTable& odd, const TPlace& p)
{
    if (!odd.Active() || odd.IsEmpty()) return;
    if (p.atEnd) {
        odd.Last();
        odd.Next();
        return;
    }
    if (p.id.isValid() && !p.id.isNull() && odd.Locate(kId, {p.id})) return;
    odd.First();
}

}  // namespace

TParadox98UnitSource::TParadox98UnitSource(TOvr98Options options)
{
    auto module = std::make_unique<TOvr98>(std::move(options));
    module->FormCreate();
    m_module = std::move(module);
}

TParadox98UnitSource::~TParadox98UnitSource()
{
#ifdef DX_HAVE_HEADER98
    if (auto* container = dynamic_cast<tciselnik_TB*>(ElementFromHandle(m_container)))
        DetachCiselnikTablesOvr98(*container, *m_module);
#endif
}

TEditionSettings TParadox98UnitSource::Edition() const { return m_module->Edition(); }

const TNastaveniPHS& TParadox98UnitSource::Options() const { return m_module->Options(); }

QString TParadox98UnitSource::HowRead() const { return QStringLiteral("Vyr98-Paradox"); }

QString TParadox98UnitSource::DataDirectory() const { return m_module->DataDirectory(); }

QString TParadox98UnitSource::PhsDirectory() const { return m_module->PhsDirectory(); }

void TParadox98UnitSource::BindCodeLists(TBoundUnit& unit)
{
    if (tciselnik_TB* container = unit.BoundCiselnik_TB()) AttachCodeLists(*container);
}

std::unique_ptr<TUnitSource> OpenParadox98UnitSource(const QString& folder, const TUnitSourceOptions& options)
{
    TOvr98Options moduleOptions;
    moduleOptions.dataDirectory = folder;
    moduleOptions.programDirectory
        = options.programDirectory98.isEmpty() ? CodeListHome98(folder) : options.programDirectory98;
    moduleOptions.readOnly = options.readOnly;
    return std::make_unique<TParadox98UnitSource>(moduleOptions);
}

void TParadox98UnitSource::AttachCodeLists(tciselnik_TB& container)
{
#ifdef DX_HAVE_HEADER98
    AttachCiselnikTablesOvr98(container, *m_module);
    m_container = ElementHandle(&container);
#else
    (void)container;
#endif
}

void TParadox98UnitSource::ReadPhsCodeLists(TCiselKavra& kavra)
{
#ifdef DX_HAVE_CODELISTS98
    ReadPHSCiselnikyDB98(kavra, *m_module);
#else
    (void)kavra;
#endif
}

void TParadox98UnitSource::ReadHeader(TLHC& unit)
{
#ifdef DX_HAVE_HEADER98
    ReadLHCHeaderDB98(unit, *m_module);
#else
    (void)unit;
    NotYet("načíst (hlavička LHC)");
#endif
}

void TParadox98UnitSource::WriteHeader(TLHC& unit)
{
#ifdef DX_HAVE_HEADER98
    WriteLHCHeaderDB98(unit, m_module.get());
#else
    (void)unit;
    NotYet("uložit (hlavička LHC)");
#endif
}

void TParadox98UnitSource::First()
{
    m_sharedIds.reset();
    m_module->Table(T98::ODD).First();
}

QString TParadox98UnitSource::DamagedId()
{
    return DamagedCompartmentId(m_module->Table(T98::ODD), m_module->DataDirectory(), m_sharedIds);
}

bool TParadox98UnitSource::AtEnd() { return m_module->Table(T98::ODD).Eof(); }

std::unique_ptr<TOddeleni> TParadox98UnitSource::ReadAndAdvance(TVcetneBarev colours)
{
    dx::tables::TTable& odd = m_module->Table(T98::ODD);
    if (odd.Eof()) return nullptr;
#ifdef DX_HAVE_READER98
    const QString number = CompartmentNumberOf(odd);
    // Read with a damaged ID it would be a compartment that is neither
    // stored nor new: never handed out.
    if (const QString why = DamagedId(); !why.isEmpty()) {
        odd.Next();
        throw TCompartmentUnreadable(U("Oddělení %1 nelze načíst: %2").arg(number, why));
    }
    try {
        // The reader moves on also when it fails.
        return ReadOddeleniDB98(*m_module, colours);
    } catch (const EIncompatible98&) {
        throw;
    } catch (const std::exception& e) {
        throw TCompartmentUnreadable(
            U("Oddělení %1 nelze načíst: %2").arg(number, QString::fromUtf8(e.what())));
    }
#else
    (void)colours;
    NotYet("načíst (oddělení)");
#endif
}

std::unique_ptr<TOddeleni> TParadox98UnitSource::ReadByNumber(const QString& number, TVcetneBarev colours)
{
#ifdef DX_HAVE_READER98
    // A text that is no compartment number names no compartment.
    bool isNumber = false;
    QString(number).remove(QLatin1Char(' ')).toLongLong(&isNumber);
    if (!isNumber) return nullptr;
    dx::tables::TTable& odd = m_module->Table(T98::ODD);
    const TPlace before = PlaceOf(odd);
    if (!nastavOddeleni_dleCisla(*m_module, number)) {
        GoTo(odd, before);
        return nullptr;
    }
    const QString stored = CompartmentNumberOf(odd);
    if (const QString why = DamagedId(); !why.isEmpty()) {
        GoTo(odd, before);
        throw TCompartmentUnreadable(U("Oddělení %1 nelze načíst: %2").arg(stored, why));
    }
    try {
        return ReadOddeleniDB98(*m_module, colours);
    } catch (const EIncompatible98&) {
        GoTo(odd, before);
        throw;
    } catch (const std::exception& e) {
        GoTo(odd, before);
        throw TCompartmentUnreadable(
            U("Oddělení %1 nelze načíst: %2").arg(stored, QString::fromUtf8(e.what())));
    }
#else
    (void)number;
    (void)colours;
    NotYet("načíst (oddělení)");
#endif
}

QStringList TParadox98UnitSource::CompartmentNumbers()
{
    // A table object of its own: the module's compartment table keeps its
    // place.
    dx::tables::TTable t;
    t.SetDatabaseName(m_module->DataDirectory());
    t.SetTableName(QStringLiteral("ODDELENI.DB"));
    t.SetReadOnly(true);
    t.Open();
    QStringList numbers;
    dx::tables::TField& odd = t.FieldByName(QStringLiteral("ODD"));
    // A pass over the whole table: its progress is shown, moved on every
    // tenth row, and closed however the pass ends.
    dx::ui::UserInteraction& ui = dx::ui::ui();
    ui.progressStart(QString::fromUtf8("Načítám  seznam oddělení z vyru98"), 0, t.RecordCount());
    struct ProgressEnd {
        dx::ui::UserInteraction& ui;
        ~ProgressEnd() { ui.progressEnd(); }
    } end {ui};
    int rows = 0;
    for (t.First(); !t.Eof(); t.Next()) {
        numbers.append(odd.AsString());
        if (++rows % 10 == 0) ui.progressPosition(rows);
    }
    return numbers;
}

bool TParadox98UnitSource::Resave(TOddeleni& compartment, TVcetneBarev colours)
{
#ifdef DX_HAVE_WRITER98
    // The writer deletes the deleted records' rows and rewrites the
    // compartment in one write batch; the walk keeps its place.
    dx::tables::TTable& odd = m_module->Table(T98::ODD);
    const TPlace before = PlaceOf(odd);
    bool saved = false;
    try {
        m_sharedIds.reset();
        saved = ResaveOddeleniDB98(compartment, *m_module, colours);
    } catch (const std::exception& e) {
        dx::ui::ui().message(QString::fromUtf8("Oddělení %1 nebylo uloženo: %2")
                                 .arg(compartment.ODD())
                                 .arg(QString::fromUtf8(e.what())),
            dx::ui::MessageKind::Warning);
    }
    GoTo(odd, before);
    return saved;
#else
    (void)compartment;
    (void)colours;
    NotYet("uložit (oddělení)");
#endif
}

bool TParadox98UnitSource::Delete(TOddeleni& compartment)
{
    dx::tables::TTable& odd = m_module->Table(T98::ODD);
    TPlace before = PlaceOf(odd);
    // Standing on the row that goes: the walk goes on with the row after it.
    const bool standingOnDeleted
        = !before.atEnd && before.id.isValid() && before.id.toLongLong() == compartment.RId();
    if (standingOnDeleted) {
        odd.Next();
        before = PlaceOf(odd);
    }
    bool deleted = false;
    m_sharedIds.reset();
    try {
        // All rows of the compartment or none: one write batch; the row-ID
        // counter is not touched by deleting.
        dx::tables::TWriteBatch batch(m_module->DataDirectory(), {QStringLiteral("ID.DB")});
        deleted = SmazOddeleniDleObjektu(*m_module, compartment);
        if (deleted) batch.Commit();
    } catch (const std::exception& e) {
        deleted = false;
        dx::ui::ui().message(QString::fromUtf8("Oddělení %1 nebylo smazáno: %2")
                                 .arg(compartment.ODD())
                                 .arg(QString::fromUtf8(e.what())),
            dx::ui::MessageKind::Warning);
    }
    GoTo(odd, before);
    return deleted;
}

TIdentified IdentifyParadox98(const TSourceFolder& folder, TSourceFound& found)
{
    if (folder.File(QStringLiteral("OST_POZ.DB")).isEmpty()) return TIdentified::No;
    dx::tables::Session::RemovePassword(QString::fromLatin1(kOvr98Password));
    dx::tables::Session::AddPassword(QString::fromLatin1(kOvr98Password));
    const TParadoxHeader header = ReadParadoxHeader(folder.path);
    if (!header.opened) {
        // The tables are there but cannot be read (a journal that cannot be
        // put back, a missing or damaged header table): the unit cannot be
        // opened, and the user learns why.
        found.openError = U("Nelze otevřít tabulku LHC.DB v adresáři ") + folder.directory
            + QStringLiteral(": ") + header.why;
        found.messages.append(found.openError);
        return TIdentified::No;
    }
    if (!header.layout1998) return TIdentified::No;
    found.unitCode = header.unitCode;
    found.unitCodeKnown = true;
    if (header.storeysWithoutShares && !folder.acceptPre2011) {
        found.messages.append(U("Data nejsou kompatibilní s vyr2011."));
        return TIdentified::Refused;
    }
    return TIdentified::Yes;
}
