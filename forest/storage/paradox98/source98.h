#pragma once
// The Paradox 1998 source of a unit: its own data module (TOvr98) on the
// unit's data folder. Every call into the 1998 storage the unit data set
// makes goes through source98.cpp. The driver of vyr98 opens it
// (OpenParadox98UnitSource).
#include "forest/storage/paradox98/module.h"
#include "forest/storage/source/unitsource.h"

#include <QSet>

#include <memory>
#include <optional>

class TCiselKavra;
class tciselnik_TB;

class TParadox98UnitSource : public TUnitSource {
public:
    // Creates and opens the module (FormCreate: settings, code lists, unit
    // tables on their first rows). Raises Exception when the data folder
    // cannot be opened; nothing is kept then.
    explicit TParadox98UnitSource(TOvr98Options options);
    ~TParadox98UnitSource() override;

    TOvr98& Module() { return *m_module; }

    // The unit's Paradox code-list container is pointed at the module's
    // code-list tables; they are taken out of it again when the source is
    // freed (when the container is still there).
    void AttachCodeLists(tciselnik_TB& container);
    // The per-unit code lists of the PHS tables into the item sets.
    void ReadPhsCodeLists(TCiselKavra& kavra) override;

    TEditionSettings Edition() const override;
    const TNastaveniPHS& Options() const override;
    QString HowRead() const override;
    QString DataDirectory() const override;
    QString PhsDirectory() const override;
    TMgmtSetWorkTables* WorkTables() override { return m_module->WorkTables(); }
    // The module's tables into the unit's container (made when the unit has
    // none), as AttachCodeLists.
    void BindCodeLists(TBoundUnit& unit) override;
    void ReadHeader(TLHC& unit) override;
    void WriteHeader(TLHC& unit) override;
    void First() override;
    bool AtEnd() override;
    std::unique_ptr<TOddeleni> ReadAndAdvance(TVcetneBarev colours) override;
    std::unique_ptr<TOddeleni> ReadByNumber(const QString& number, TVcetneBarev colours) override;
    QStringList CompartmentNumbers() override;
    bool Resave(TOddeleni& compartment, TVcetneBarev colours) override;
    bool Delete(TOddeleni& compartment) override;

private:
    // Why the compartment row the table stands on cannot be read with its
    // ID (missing, negative or shared with another row); empty when it can.
    QString DamagedId();

    std::unique_ptr<TOvr98> m_module;
    // The IDs that more than one compartment row carries, taken once per
    // walk (from First) and after each change of the table.
    std::optional<QSet<qint64>> m_sharedIds;
    quint32 m_container = 0;  // reference number of the container attached to
};

// Whether the folder holds the 1998 Paradox table set (OST_POZ.DB, a unit
// header of the 1998 layout, LHC_PN_PRO), with the unit's code. A set
// whose storeys lack the shares of 2011 is refused unless older data are
// accepted; tables that are there but whose header cannot be opened give
// the reason as the open error.
TIdentified IdentifyParadox98(const TSourceFolder& folder, TSourceFound& found);
// The vyr98 driver's Open: the module on the data folder. Raises Exception
// when the folder cannot be opened.
std::unique_ptr<TUnitSource> OpenParadox98UnitSource(
    const QString& folder, const TUnitSourceOptions& options);
