#pragma once
// The SQLite source of a unit: its own data module (litemodule.h) on the
// unit's plan database and one reader (litereader.h) kept for the module's
// life, so that walking the unit prepares its statements once. The driver
// of DBlite opens it (OpenLiteUnitSource).
//
// A compartment row is read only when its ID is an integer of its own: a
// row whose ID is missing, not a whole number or negative, or whose ID
// another compartment row shares, raises TCompartmentUnreadable (its rows
// below could not be told from another compartment's). Each compartment
// read is remembered with the digest of its rows (litesave.h), made from
// the rows the reader took in the same read transaction (read again only
// when they do not settle it, litereader.h); its save is refused when the
// stored rows no longer match it (another program saved them meanwhile).
#include "forest/storage/source/unitsource.h"
#include "forest/storage/sqlite/litemodule.h"

#include <QByteArray>
#include <QHash>

#include <memory>
#include <optional>

class TLiteReader;
class TLiteCompartmentDigest;

class TLiteUnitSource : public TUnitSource {
public:
    // Creates and opens the module on the plan database (FormCreate: the
    // storage settings, the code lists, the plan queries). Raises Exception
    // when the database is missing or cannot be read; nothing is kept then.
    explicit TLiteUnitSource(const QString& planDatabasePath, TLiteModuleOptions options = {});
    ~TLiteUnitSource() override;

    TFOVR98VCL& Module() { return *m_module; }

    TEditionSettings Edition() const override;
    const TNastaveniPHS& Options() const override;
    QString HowRead() const override;
    QString DataDirectory() const override;
    QString PhsDirectory() const override;
    TMgmtSetWorkTables* WorkTables() override { return m_module->WorkTables(); }
    // The module's SQLite code-list object becomes a child of the unit.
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
    std::unique_ptr<TOddeleni> ReadCurrent(TVcetneBarev colours);
    // Puts the compartment query back where it stood: on the row with that
    // ID, or past the last row.
    void Restore(const QVariant& rowId, bool atEnd);

    std::unique_ptr<TFOVR98VCL> m_module;
    std::unique_ptr<TLiteReader> m_reader;
    std::unique_ptr<TLiteCompartmentDigest> m_digest;
    // The digest of each compartment's rows as last read or saved, by row ID.
    QHash<qint64, QByteArray> m_readDigests;
    // The compartment whose digest the reader made from the rows it holds
    // (read whole, not saved since): its save's digest is made from them
    // and the cells the save wrote.
    std::optional<qint64> m_digestFromReader;
};

// Whether the folder holds a SQLite plan database: the first "*.s3db" file
// of the folder's own, never a link to a file elsewhere (the user is told
// of such a link), its name the plan file.
TIdentified IdentifyLite(const TSourceFolder& folder, TSourceFound& found);
// The DBlite driver's Open: the source on the folder's plan database (its
// first "*.s3db" file by name, letter case ignored). Raises Exception when
// the folder has none or it cannot be read.
std::unique_ptr<TUnitSource> OpenLiteUnitSource(const QString& folder, const TUnitSourceOptions& options);
