// The Paradox 1998 source: every call into the 1998 storage that the unit
// data set makes is in this file.
//
// The compartment reader and writer, the header and the per-unit code lists
// of the 1998 table set come from their own headers; while one of them is
// not part of the build, the operation that needs it raises an Exception
// saying that this data cannot be read (or written) yet.
#include "forest/unit/source98.h"

#include "forest/model/records/records.h"
#include "forest/storage/paradox98/rows.h"
#include "platform/errors/exception.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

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

[[noreturn]] void NotYet(const char* what)
{
    throw Exception(QString::fromUtf8("Data Vyr98 (Paradox) zatím neumím %1.").arg(QString::fromUtf8(what)));
}

} // namespace

TParadox98UnitSource::TParadox98UnitSource(TOvr98Options options)
{
    auto module = std::make_unique<TOvr98>(std::move(options));
    module->FormCreate();
    m_module = std::move(module);
}

TParadox98UnitSource::~TParadox98UnitSource() = default;

TEditionSettings TParadox98UnitSource::Edition() const { return m_module->Edition(); }

void TParadox98UnitSource::AttachCodeLists(tciselnik_TB& container)
{
#ifdef DX_HAVE_HEADER98
    AttachCiselnikTablesOvr98(container, *m_module);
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

void TParadox98UnitSource::First() { m_module->Table(T98::ODD).First(); }

bool TParadox98UnitSource::AtEnd() { return m_module->Table(T98::ODD).Eof(); }

std::unique_ptr<TOddeleni> TParadox98UnitSource::ReadAndAdvance(TVcetneBarev colours)
{
    if (m_module->Table(T98::ODD).Eof()) return nullptr;
#ifdef DX_HAVE_READER98
    return ReadOddeleniDB98(*m_module, colours);
#else
    (void)colours;
    NotYet("načíst (oddělení)");
#endif
}

std::unique_ptr<TOddeleni> TParadox98UnitSource::ReadByNumber(const QString& number, TVcetneBarev colours)
{
#ifdef DX_HAVE_READER98
    return ReadOddeleniByNumberDB98(number, *m_module, colours);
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
    for (t.First(); !t.Eof(); t.Next()) numbers.append(odd.AsString());
    return numbers;
}

bool TParadox98UnitSource::Resave(TOddeleni& compartment, TVcetneBarev colours)
{
#ifdef DX_HAVE_WRITER98
    try {
        if (!SmazPresunDoSmazOddeleni(*m_module, compartment)) return false;
        return ResaveOddeleniDB98(compartment, *m_module, colours);
    } catch (const std::exception& e) {
        dx::ui::ui().message(QString::fromUtf8("Oddělení %1 nebylo uloženo: %2")
                                 .arg(compartment.ODD())
                                 .arg(QString::fromUtf8(e.what())),
                             dx::ui::MessageKind::Warning);
        return false;
    }
#else
    (void)compartment;
    (void)colours;
    NotYet("uložit (oddělení)");
#endif
}

bool TParadox98UnitSource::Delete(TOddeleni& compartment) { return SmazOddeleniDleObjektu(*m_module, compartment); }
