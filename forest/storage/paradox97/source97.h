#pragma once
// The source of a unit kept in the older Paradox table set (before 1998):
// its data module (TOvr, forest/storage/paradox97) on the unit's data
// folder, read only. The driver of vyr97 opens it (OpenParadox97UnitSource).
//
// Nothing is ever written: the module opens every table read-only, the
// header and compartments cannot be saved or deleted (the user is told),
// and no column is added to the user's tables (columns the set gained late
// read empty when missing).
#include "forest/storage/paradox97/module97.h"
#include "forest/storage/source/unitsource.h"

#include <QSet>

#include <memory>
#include <optional>

class tciselnik_TB;

class TParadox97UnitSource : public TReadOnlyUnitSource {
public:
    // Creates and opens the module. Raises Exception when the unit cannot be
    // opened (the message names the table).
    explicit TParadox97UnitSource(TOvrOptions options);
    ~TParadox97UnitSource() override;

    TOvr& Module() { return *m_module; }

    // The unit's code-list container is pointed at the module's tables
    // (AttachCiselnikTablesOvr); they are taken out again when the source
    // is freed (when the container is still there).
    void AttachCodeLists(tciselnik_TB& container);

    TEditionSettings Edition() const override { return {}; }
    const TNastaveniPHS& Options() const override { return m_options; }
    QString HowRead() const override;
    QString Refusal() const override;
    QString DataDirectory() const override { return m_module->DataDirectory(); }
    QString PhsDirectory() const override { return m_module->PhsDirectory(); }
    void BindCodeLists(TBoundUnit& unit) override;
    void ReadHeader(TLHC& unit) override;
    // The set is read only: the user is told, nothing is written.
    void First() override;
    bool AtEnd() override;
    std::unique_ptr<TOddeleni> ReadAndAdvance(TVcetneBarev colours) override;
    std::unique_ptr<TOddeleni> ReadByNumber(const QString& number, TVcetneBarev colours) override;
    QStringList CompartmentNumbers() override;

private:
    // Why the compartment row the table stands on cannot be read (its ID
    // missing, negative or shared with another row); empty when it can.
    QString DamagedId();

    std::unique_ptr<TOvr> m_module;
    // The IDs that more than one compartment row holds, found on first need.
    std::optional<QSet<qint64>> m_sharedIds;
    TNastaveniPHS m_options;
    quint32 m_container = 0;  // reference number of the container attached to
};

// Whether the folder holds the older Paradox table set (OST_POZ.DB, a unit
// header without the 1998 layout), with the unit's code.
TIdentified IdentifyParadox97(const TSourceFolder& folder, TSourceFound& found);
// The vyr97 driver's Open: the module on the data folder, its code lists in
// the nearest "CISELNIK" above the data folder (else below the root
// directory). Raises Exception when the unit cannot be opened.
std::unique_ptr<TUnitSource> OpenParadox97UnitSource(
    const QString& folder, const TUnitSourceOptions& options);
