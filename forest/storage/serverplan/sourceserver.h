#pragma once
// The source of a unit kept in the server plan database (PostgreSQL, the
// database of alias "LHP"): its header and compartments read through
// forest/storage/serverplan, read only. The driver of OraIDC (the folder
// text "ALIAS") opens it (OpenServerPlanUnitSource).
//
// The connection's settings are those of alias "LHP" in dvx.ini
// ([DATABASE] LHP_HOST, LHP_PORT, LHP_DATABASE, LHP_USER; the password is
// asked when the server wants one). The unit read is the one given, else
// the first of the unit list (by LHC_KOD, LHC_KOD_ID), where the list
// stands when it is shown. Its compartments are walked in the order of
// their keys (ODD, ODD_ID); two records of one compartment number are two
// compartments. A walk reads the rows of a run of compartments at once
// (TServerCompartmentWalk), so a compartment walked to is as the server had
// it when its run was read; one read by its number is read on its own.
//
// Nothing is ever written: the header and compartments cannot be saved or
// deleted (the user is told). The unit has no code lists of its own here:
// its records find the program's.
#include "forest/storage/serverplan/serverplanreader.h"
#include "forest/storage/source/unitsource.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TServerPlanUnitSource : public TReadOnlyUnitSource {
public:
    // Connects and takes the unit's compartment list. Raises
    // dx::pg::EPgError when the server cannot be reached, and Exception
    // when the database holds no unit (or not the one given).
    explicit TServerPlanUnitSource(
        const dx::pg::TPgSettings& settings, std::optional<TServerUnitKey> unit = std::nullopt);

    TServerUnitKey Unit() const { return m_unit; }

    TEditionSettings Edition() const override { return {}; }
    const TNastaveniPHS& Options() const override { return m_options; }
    QString HowRead() const override { return QStringLiteral("OraIDC"); }
    QString Refusal() const override;
    QString DataDirectory() const override { return QStringLiteral("ALIAS"); }
    QString PhsDirectory() const override { return QString(); }
    void BindCodeLists(TBoundUnit&) override { }
    void ReadHeader(TLHC& unit) override;
    // The database is read only: the user is told, nothing is written.
    void First() override { m_position = 0; }
    bool AtEnd() override { return m_position >= m_compartments.size(); }
    std::unique_ptr<TOddeleni> ReadAndAdvance(TVcetneBarev colours) override;
    std::unique_ptr<TOddeleni> ReadByNumber(const QString& number, TVcetneBarev colours) override;
    QStringList CompartmentNumbers() override;

private:
    dx::pg::TPgConnection m_db;
    TServerUnitKey m_unit;
    std::vector<TServerCompartmentKey> m_compartments;
    size_t m_position = 0;
    std::unique_ptr<TServerCompartmentWalk> m_walk;  // made by the first read of a walk
    TNastaveniPHS m_options;
};

// Lets the user choose the unit that a unit of kind OraIDC opens; no value:
// the first unit of the list.
using TServerUnitChooser = std::function<std::optional<TServerUnitKey>()>;
// Installs the chooser (an empty one: none, the first unit is opened);
// returns the previous one. The windowed program installs the unit list's
// window; consoles and tests keep none.
TServerUnitChooser SetServerUnitChooser(TServerUnitChooser chooser);

// Whether the folder text names the server plan database ("ALIAS"); no
// folder is needed.
TIdentified IdentifyServerPlan(const TSourceFolder& folder, TSourceFound& found);
// The OraIDC driver's Open: the unit the installed chooser gives, else the
// first unit of the database of alias "LHP".
std::unique_ptr<TUnitSource> OpenServerPlanUnitSource(
    const QString& folder, const TUnitSourceOptions& options);
