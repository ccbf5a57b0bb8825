#include "forest/storage/paradox97/source97.h"

#include "forest/codes/ciselniktb.h"
#include "forest/records/records.h"
#include "forest/storage/paradox97/reader97.h"
#include "forest/storage/source/codelisthome.h"
#include "forest/storage/source/compartmentids.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/tables/tables.h"

#include <QFileInfo>

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

const char kReadOnly[] = "Data typu Vyr97 se jen čtou; změny nelze uložit.";

// The code-list folder of the older set: the nearest "CISELNIK" above the
// unit's data folder (the set keeps its own beside its units), else the
// one of the root directory.
QString CodeListFolder97(const QString& dataFolder)
{
    const QString near = NearestFolderHolding(dataFolder, QStringLiteral("CISELNIK"));
    return (near.isEmpty() ? GetRootDirectory() : near) + QStringLiteral("/CISELNIK");
}

}  // namespace

TParadox97UnitSource::TParadox97UnitSource(TOvrOptions options)
{
    auto module = std::make_unique<TOvr>(std::move(options));
    module->FormCreate();
    m_module = std::move(module);
}

TParadox97UnitSource::~TParadox97UnitSource()
{
    if (auto* container = dynamic_cast<tciselnik_TB*>(ElementFromHandle(m_container)))
        DetachCiselnikTablesOvr(*container, *m_module);
}

QString TParadox97UnitSource::HowRead() const { return QStringLiteral("Vyr97-Paradox"); }

void TParadox97UnitSource::AttachCodeLists(tciselnik_TB& container)
{
    AttachCiselnikTablesOvr(container, *m_module);
    m_container = ElementHandle(&container);
}

void TParadox97UnitSource::BindCodeLists(TBoundUnit& unit)
{
    if (tciselnik_TB* container = unit.BoundCiselnik_TB()) AttachCodeLists(*container);
}

void TParadox97UnitSource::ReadHeader(TLHC& unit) { ReadLHCHeaderVyr97(unit, *m_module); }

QString TParadox97UnitSource::Refusal() const { return U(kReadOnly); }

void TParadox97UnitSource::First()
{
    m_sharedIds.reset();
    m_module->Table(T97::ODD).First();
}

QString TParadox97UnitSource::DamagedId()
{
    return DamagedCompartmentId(m_module->Table(T97::ODD), m_module->DataDirectory(), m_sharedIds);
}

bool TParadox97UnitSource::AtEnd()
{
    dx::tables::TTable& odd = m_module->Table(T97::ODD);
    return DataSetIsEmpty(odd) || odd.Eof();
}

std::unique_ptr<TOddeleni> TParadox97UnitSource::ReadAndAdvance(TVcetneBarev)
{
    dx::tables::TTable& odd = m_module->Table(T97::ODD);
    if (AtEnd()) return nullptr;
    const QString number = CompartmentNumberOf(odd);
    // Read with a damaged ID it would be empty or show another
    // compartment's rows: never handed out.
    if (const QString why = DamagedId(); !why.isEmpty()) {
        odd.Next();
        throw TCompartmentUnreadable(U("Oddělení %1 nelze načíst: %2").arg(number, why));
    }
    std::unique_ptr<TOddeleni> result;
    try {
        result = ReadOddeleniVyr97(*m_module);
    } catch (const std::exception& e) {
        // The walk goes on with the next compartment.
        odd.Next();
        throw TCompartmentUnreadable(
            U("Oddělení %1 nelze načíst: %2").arg(number, QString::fromUtf8(e.what())));
    }
    odd.Next();
    return result;
}

std::unique_ptr<TOddeleni> TParadox97UnitSource::ReadByNumber(const QString& number, TVcetneBarev)
{
    dx::tables::TTable& odd = m_module->Table(T97::ODD);
    // Where the walk stands, kept when no compartment is read.
    const bool atEnd = AtEnd();
    const auto mark = atEnd ? dx::tables::TDataSet::TBookmark() : odd.GetBookmark();
    auto back = [&] {
        if (DataSetIsEmpty(odd)) return;
        if (atEnd) {
            odd.Last();
            odd.Next();
        } else {
            odd.GotoBookmark(mark);
        }
    };
    if (!LocateOddeleniVyr97(number, *m_module)) {
        back();
        return nullptr;
    }
    const QString stored = CompartmentNumberOf(odd);
    if (const QString why = DamagedId(); !why.isEmpty()) {
        back();
        throw TCompartmentUnreadable(U("Oddělení %1 nelze načíst: %2").arg(stored, why));
    }
    std::unique_ptr<TOddeleni> result;
    try {
        result = ReadOddeleniVyr97(*m_module);
    } catch (const std::exception& e) {
        back();
        throw TCompartmentUnreadable(
            U("Oddělení %1 nelze načíst: %2").arg(stored, QString::fromUtf8(e.what())));
    }
    // A following walk continues after the compartment read.
    if (result)
        odd.Next();
    else
        back();
    return result;
}

QStringList TParadox97UnitSource::CompartmentNumbers()
{
    // A table object of its own: the module's compartment table keeps its
    // place. The unit's own rows only, in the table's order.
    dx::tables::TTable t;
    t.SetDatabaseName(m_module->DataDirectory());
    t.SetTableName(QStringLiteral("ODDELENI.DB"));
    t.SetReadOnly(true);
    t.SetIndexFieldNames(QStringLiteral("VAZBA;ODD;ID"));
    t.Open();
    dx::tables::TTable& lhc = m_module->Table(T97::LHC);
    const bool oneUnit = !DataSetIsEmpty(lhc);
    const qint64 unit = oneUnit ? lhc.FieldByName(QStringLiteral("ID")).AsLargeInt() : 0;
    QStringList numbers;
    dx::tables::TField& odd = t.FieldByName(QStringLiteral("ODD"));
    dx::tables::TField& vazba = t.FieldByName(QStringLiteral("VAZBA"));
    for (t.First(); !t.Eof(); t.Next())
        if (!oneUnit || vazba.AsLargeInt() == unit) numbers.append(odd.AsString());
    return numbers;
}

std::unique_ptr<TUnitSource> OpenParadox97UnitSource(const QString& folder, const TUnitSourceOptions&)
{
    TOvrOptions options;
    options.dataDirectory = folder;
    options.codeListDirectory = CodeListFolder97(folder);
    return std::make_unique<TParadox97UnitSource>(options);
}

TIdentified IdentifyParadox97(const TSourceFolder& folder, TSourceFound& found)
{
    if (folder.File(QStringLiteral("OST_POZ.DB")).isEmpty()) return TIdentified::No;
    // A header that cannot be opened (also one of the 1998 set, whose
    // password this driver does not give) is reported by the 1998 set's
    // driver.
    const TParadoxHeader header = ReadParadoxHeader(folder.path);
    if (!header.opened || header.layout1998) return TIdentified::No;
    found.unitCode = header.unitCode;
    found.unitCodeKnown = true;
    return TIdentified::Yes;
}
