#pragma once
// The source of a unit kept in the state enterprise's database (PostgreSQL,
// the database of alias "QVT"): its header and compartments read through
// forest/storage/enterprise, read only. The driver of OraQVT (a folder text
// holding "QVT-Oracle") opens it (OpenEnterpriseUnitSource).
//
// The connection's settings are those of alias "QVT" in dvx.ini
// ([DATABASE] QVT_HOST, QVT_PORT, QVT_DATABASE, QVT_USER); when they are
// refused the user is asked to log in (dx::plandb::
// ConnectEnterpriseDatabase). The unit read is the one given, else the
// first of the database (by LHC_KOD, LHC_ID); when the source is bound to
// a unit data set whose catalogue item names a unit (LHC_KOD_Sc,
// LHC_KOD_ID_Sc), that unit. Its compartments are walked in the order of
// their numbers.
//
// The unit's records ask the enterprise database for the names of their
// codes: binding sets the link of the unit's code lists
// (TCiselKavra::LOraQVT) to this source's TFOraQVT, and the source clears
// it when it goes, so the code lists never keep a link to a source that is
// gone.
//
// Nothing is ever written: the header and compartments cannot be saved or
// deleted (the user is told). The unit has no code lists of its own here:
// its records find the program's for everything the database does not
// name.
#include "forest/storage/enterprise/enterprisereader.h"
#include "forest/storage/source/unitsource.h"

#include <memory>
#include <optional>
#include <vector>

class TEnterpriseUnitSource : public TReadOnlyUnitSource {
public:
    // Connects with the settings of alias "QVT" in iniFile and takes the
    // unit's compartment list. Raises Exception when the user gives up the
    // login or the database holds no unit (or not the one given), and
    // dx::pg::EPgError when the server fails.
    TEnterpriseUnitSource(
        const QString& iniFile, const QString& folder, std::optional<TEnterpriseUnitKey> unit = std::nullopt);
    // Clears the link of the code lists it bound (when they still hold it).
    ~TEnterpriseUnitSource() override;

    // The unit read; {0, 0} after binding to a catalogue item whose unit
    // the database lacks (nothing is read then).
    TEnterpriseUnitKey Unit() const { return m_unit; }
    // The connection and the name lookups (FLHC_ID is the unit's ID).
    TFOraQVT& Form() { return m_qvt; }

    TEditionSettings Edition() const override { return {}; }
    const TNastaveniPHS& Options() const override { return m_options; }
    QString HowRead() const override { return QStringLiteral("OraQVT"); }
    QString Refusal() const override;
    QString DataDirectory() const override { return m_folder; }
    QString PhsDirectory() const override { return QString(); }
    // Links the unit's code lists to the database's names; the unit's
    // catalogue item, when it names a unit, chooses the unit read (the user
    // is told when the database lacks it).
    void BindCodeLists(TBoundUnit& unit) override;
    void ReadHeader(TLHC& unit) override;
    // The database is read only: the user is told, nothing is written.
    void First() override { m_position = 0; }
    bool AtEnd() override { return m_position >= m_compartments.size(); }
    std::unique_ptr<TOddeleni> ReadAndAdvance(TVcetneBarev colours) override;
    std::unique_ptr<TOddeleni> ReadByNumber(const QString& number, TVcetneBarev colours) override;
    QStringList CompartmentNumbers() override;

private:
    void Choose(TEnterpriseUnitKey unit);

    TFOraQVT m_qvt;
    QString m_folder;
    TEnterpriseUnitKey m_unit;
    std::vector<qint32> m_compartments;
    size_t m_position = 0;
    TNastaveniPHS m_options;
    quint32 m_codeLists = 0;  // the code lists linked (reference number)
};

// Whether the folder text names the enterprise database (holds
// "QVT-Oracle"); no folder is needed.
TIdentified IdentifyEnterprise(const TSourceFolder& folder, TSourceFound& found);
// The OraQVT driver's Open: the first unit of the database of alias "QVT"
// (dvx.ini of the writable root).
std::unique_ptr<TUnitSource> OpenEnterpriseUnitSource(
    const QString& folder, const TUnitSourceOptions& options);
