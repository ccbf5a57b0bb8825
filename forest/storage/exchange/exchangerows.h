#pragma once
// The lines of one compartment of the exchange data files (PP.FST, BZL.FST,
// JP.FST) as rows of the plan's levels, which the plan builder reads
// (TPlanBuilder over TPlanMemoryRows) as it reads the rows of any other
// storage.
//
// A line names its place from the top of the tree down (ODD, DIL, POR,
// then PSK, ETAZ and DR_ZKR in PP.FST, BZL in BZL.FST, JP in JP.FST). The
// lines naming the same sub-compartment, stand, stand group or storey are
// the file's way of spreading one record over several lines: they make one
// row of that level, whose values are those of its lines, a later line's
// value replacing an earlier one's. A PP.FST line with a species code makes
// a species row, a BZL.FST line a barren-land row, a JP.FST line an
// other-land row, each of its own: the same species twice in one storey is
// a repeat that the builder reports and skips. A JP.FST line without a
// stand or sub-compartment name names them "-".
//
// A value goes to the level whose table (plan/columns.h, the entries
// marked kPlanFst) has its column, the first of the file's levels from the
// top (so MAJ_KOD of any file is the stand's, KVAL_P of BZL.FST the barren
// land's). MAJ_KOD and MAJ_DRUH of JP.FST are the stand's only in the
// 1998 layout (IsKvo98). A column of no level is passed over. A file holds
// the columns its header names (the layouts of the years differ): every
// entry is read only when present, and only when the row holds a value (a
// row holds only the values its lines gave); the record keeps its own
// value otherwise.
//
// What the column table cannot say is done here:
// - code page 852 letters of names and notes (POR_TEXT, PSK_TEXT,
//   ETAZ_TEXT, BZL_VYUZ, BZL_DRUH, JP_VYUZ, JP_DRUH) are turned into their
//   Windows-1250 forms; HS and MAJ_KOD lose their blanks ("0" when nothing
//   is left), MZD its blanks; PSK is normalised (NormalizePSKMark);
// - ETAZ_TEXT is added to the stand group's PSK_TEXT (" ETÁŽ: " between);
// - the fields of several values (the separator of the file's line 2):
//   KATEGORIE makes the stand's overlap rows, ORG_UROVEN its
//   organisational levels, ZAL_DR (with ZAL_DR_P and ZAL_P) the storey's
//   afforestation rows, POSKOZ_D (with POSKOZ_R) the species' damage rows;
//   value i of a later line replaces value i of an earlier one. ZAL_DRUH
//   is the storey's own while it has no afforestation. A single ZAL_P of a
//   storey with several afforestation records sets their total area; a
//   ZAL_DR_P sets their areas anew by the shares;
// - numbers are read with their blanks removed; an integer must be a whole
//   number and a float a number, or the value is damaged (EPlanBadValue,
//   naming the file and the line).
//
// The records take no row identities: RId and Vazba stay 0, as the rows'
// IDs are made up.
#include "forest/element/forestelement.h"
#include "forest/storage/plan/memoryrows.h"

#include <QHash>

#include <memory>
#include <vector>

class TPrenasecZeStandarduData;
struct TExchangeSlot;

class TExchangeRows : public TPlanMemoryRows {
public:
    enum class TFile : quint8 { PP, BZL, JP };

    // kind: the unit's source kind (IsKvo98: JP.FST carries the stand's
    // owner). sourceKey: names the folder (a missing column is told once
    // per folder).
    TExchangeRows(TTypDatLHP kind, const QString& sourceKey);
    ~TExchangeRows() override;

    // The columns of the three files (their headers' names, HeaderOf); a
    // file not there has none. Before the first line: a line of another
    // header is passed over.
    void SetHeaders(const QStringList& pp, const QStringList& bzl, const QStringList& jp);
    // The header's names of the reader's file, upper-cased.
    static QStringList HeaderOf(const TPrenasecZeStandarduData& reader);

    // The rows of the last compartment dropped; a compartment of that
    // number begins.
    void BeginCompartment(int number);
    // The reader's current line (of that file) into the rows.
    void AddLine(TFile file, TPrenasecZeStandarduData& reader);
    // The compartment of the lines added, built by the plan builder.
    std::unique_ptr<TOddeleni> Build();

    // ---- the row source ----
    bool Start(TPlanLevel level, qint64 parentId) override;
    bool Step(TPlanLevel level) override;
    double Number(TPlanLevel level, TPlanField column) override;
    qint64 Integer(TPlanLevel level, TPlanField column) override;
    QString TableName(TPlanLevel level) const override;
    QString SourceKey() const override;
    TPlanFormat Format() const override { return TPlanFormat::Exchange; }
    quint32 Editions() const override { return 0; }
    bool Colours() const override { return false; }
    bool ReadsThroughWriteRoutine() const override { return false; }
    TPlanColumnList Columns(TPlanTable table) const override;
    const char* KeyColumn(TPlanLevel level) const override;
    void EndRecord(TPlanLevel level, TElement& record) override;
    void EndCompartment(TOddeleni& compartment) override;

private:
    struct TData;
    std::unique_ptr<TData> d;

    int Row(TPlanLevel level, int parent, const QString& key, bool always, int place);
    void Put(TPlanLevel level, int row, const TExchangeSlot& column, const QString& value, int place);
    QVariant CurrentValue(TPlanLevel level, TPlanField column, int* place) const;
    [[noreturn]] void Bad(TPlanLevel level, TPlanField column, const QString& value, const char* what) const;
    void MakeListRows();
};
