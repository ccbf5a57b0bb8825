/*
 * Connects to the server plan database, settles on one unit and serves its header and compartments
 * to the program. The constructor fixes the unit and its key list; both ways of reading then share
 * m_position, an index into that list. Sequential reads go through a walk created on first use,
 * while a read by number queries directly and only moves the position. Server errors while reading
 * a compartment are turned into TCompartmentUnreadable.
 */
#include "forest/storage/serverplan/sourceserver.h"

#include "forest/records/records.h"
#include "forest/storage/settings.h"

#include <algorithm>

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

const char kReadOnly[] = "Data typu OraIDC se jen čtou; změny do databáze LHC nelze uložit.";

// The static inside the function is built on first use, so installing a chooser during start-up
// does not depend on the order of initialisation.
TServerUnitChooser& Chooser()
{
    static TServerUnitChooser chooser;
    return chooser;
}

}  // namespace

TServerPlanUnitSource::TServerPlanUnitSource(
    const dx::pg::TPgSettings& settings, std::optional<TServerUnitKey> unit)
{
    m_db.Open(settings);
    const std::vector<TServerUnitKey> units = ServerPlanUnits(m_db);
    if (units.empty()) throw Exception(U("V databázi LHC není žádný celek."));
    // A unit asked for by key must exist; it is never replaced by the first one.
    if (unit && std::find(units.begin(), units.end(), *unit) == units.end())
        throw Exception(U("V databázi LHC není celek %1 (LHC_KOD_ID %2).").arg(unit->code).arg(unit->id));
    m_unit = unit ? *unit : units.front();
    m_compartments = ServerPlanCompartments(m_db, m_unit);
}

void TServerPlanUnitSource::ReadHeader(TLHC& unit) { ReadLHCHeaderSQL(m_db, unit, m_unit); }

QString TServerPlanUnitSource::Refusal() const { return U(kReadOnly); }

std::unique_ptr<TOddeleni> TServerPlanUnitSource::ReadAndAdvance(TVcetneBarev)
{
    if (AtEnd()) return nullptr;
    const TServerCompartmentKey key = m_compartments[m_position];
    if (!m_walk) m_walk = std::make_unique<TServerCompartmentWalk>(m_db, m_unit, m_compartments);
    // The walk is set to m_position each time, since First and ReadByNumber change only that
    // index. It advances before the read, so a compartment that throws is passed over.
    m_walk->Seek(m_position++);
    try {
        return m_walk->ReadAndAdvance();
    } catch (const dx::pg::EPgError& e) {
        throw TCompartmentUnreadable(U("Oddělení %1 nelze načíst: %2").arg(key.odd).arg(e.Message()));
    }
}

std::unique_ptr<TOddeleni> TServerPlanUnitSource::ReadByNumber(const QString& number, TVcetneBarev)
{
    QString digits = number;
    // Blanks are dropped before conversion, so "1 2" is read as 12.
    digits.remove(QLatin1Char(' '));
    bool ok = false;
    const qint32 odd = digits.toInt(&ok);
    if (!ok) return nullptr;
    TServerCompartmentKey found;
    std::unique_ptr<TOddeleni> result;
    try {
        result = ReadOddeleniByNumberSQL(m_db, m_unit, odd, &found);
    } catch (const dx::pg::EPgError& e) {
        throw TCompartmentUnreadable(U("Oddělení %1 nelze načíst: %2").arg(number, e.Message()));
    }
    // A following walk continues after the compartment read.
    if (result) {
        // If key 4 of the list was read, the position becomes 5. A number not found leaves it
        // unchanged.
        const auto at = std::find(m_compartments.begin(), m_compartments.end(), found);
        if (at != m_compartments.end()) m_position = size_t(at - m_compartments.begin()) + 1;
    }
    return result;
}

QStringList TServerPlanUnitSource::CompartmentNumbers()
{
    QStringList numbers;
    for (const TServerCompartmentKey& key : m_compartments) numbers.append(QString::number(key.odd));
    return numbers;
}

TServerUnitChooser SetServerUnitChooser(TServerUnitChooser chooser)
{
    TServerUnitChooser previous = std::move(Chooser());
    Chooser() = std::move(chooser);
    return previous;
}

std::unique_ptr<TUnitSource> OpenServerPlanUnitSource(const QString&, const TUnitSourceOptions&)
{
    std::optional<TServerUnitKey> unit;
    // Both a missing chooser and one that returns no value leave unit empty, which selects the
    // first unit.
    if (Chooser()) unit = Chooser()();
    return std::make_unique<TServerPlanUnitSource>(
        dx::pg::ReadPgSettings(DvxIniPath(), QStringLiteral("LHP")), unit);
}

TIdentified IdentifyServerPlan(const TSourceFolder& folder, TSourceFound&)
{
    return folder.directory == QLatin1String("ALIAS") ? TIdentified::Yes : TIdentified::No;
}
