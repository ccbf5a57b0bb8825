#pragma once
// The source of a unit handed over in the institute's exchange files
// (PP.FST, BZL.FST, JP.FST and, from the 1999 layout on, LHC.FST) in one
// folder, read only. The drivers of IsKvo98, IsKvo99a and isKvo2000 open it
// (OpenExchangeUnitSource with their kind).
//
// The stand rows lie in PP.FST, the non-forest land in BZL.FST and the
// other land in JP.FST, each sorted by compartment. A compartment is
// assembled from the rows of all three files that carry its number: the
// smallest number the three files stand on comes next (a file at its end
// counts as 30000), its PP rows, then its BZL rows, then its JP rows, made
// into rows of the plan's levels (TExchangeRows) that the plan builder reads. An index of where each
// compartment starts in each file (built by one fast pass over the files,
// or handed in from the data set's side files) lets a compartment be read
// by number by jumping to its rows; a file without that compartment is
// moved to its next one, so a walk after it goes on there.
//
// The rows of one compartment stand together in each file, and the files
// are in the order of the compartments. A compartment whose rows do not
// (two runs of rows in one file, found by the index, or rows that a walk
// meets out of the files' order) is not read, as the rows at any one place
// are only a part of it: reading it by number raises TCompartmentUnreadable
// naming the file and line of each run, and a walk raises that once, at the
// first of its rows it meets, and passes over the others (until First).
// The side lists name such a compartment once per run.
//
// A damaged file (exchangedata.h) is reported once, with its name and
// line, and contributes no further rows; a row whose value cannot be taken
// is reported likewise and the others are read. Saving and deleting answer
// false after telling the user that these data are only read.
#include "forest/storage/source/unitsource.h"

#include <QHash>
#include <QSet>

#include <map>
#include <memory>
#include <set>
#include <vector>

class TExchangeRows;
class TImportStandardPP_FST;
class TPrenasecZeStandarduData;

class TExchangeUnitSource : public TReadOnlyUnitSource {
public:
    // Raises Exception when the folder does not exist ("Adresář ISKvo ...
    // neexistuje.").
    TExchangeUnitSource(TTypDatLHP kind, const QString& folder);
    ~TExchangeUnitSource() override;

    TEditionSettings Edition() const override { return {}; }
    const TNastaveniPHS& Options() const override { return m_options; }
    // "IsKvo98", "IsKvo99", "IsKvo2000".
    QString HowRead() const override;
    QString Refusal() const override;
    QString DataDirectory() const override { return m_dir; }
    QString PhsDirectory() const override { return QString(); }
    // Compartments are built under the unit, so their records find its
    // code lists (the unit reads Cis_051 ... Cis_055.FST itself).
    void BindCodeLists(TBoundUnit& unit) override;
    // LHC.FST's first row (the 1998 layout: PP.FST's) into the header.
    void ReadHeader(TLHC& unit) override;
    void First() override;
    bool AtEnd() override;
    std::unique_ptr<TOddeleni> ReadAndAdvance(TVcetneBarev colours) override;
    std::unique_ptr<TOddeleni> ReadByNumber(const QString& number, TVcetneBarev colours) override;
    QStringList CompartmentNumbers() override;
    void SetStartPositions(const QStringList& pp, const QStringList& bzl, const QStringList& jp) override;
    bool StartPositions(QStringList& pp, QStringList& bzl, QStringList& jp) override;

    // The compartment number that comes next (30000 when the three files
    // are at their ends).
    int NextNumber() const;

private:
    struct TFile;
    void BuildIndex();
    // Whether a file holds the compartment's rows in more than one run.
    bool Split(int number) const;
    // Whether the files stand on every row of the compartment: each file
    // holding its rows at their one run. An index of kept positions that
    // says otherwise is made anew from the files once first.
    bool Whole(int number);
    // The message of a split compartment, naming each run's file and line.
    QString SplitMessage(int number);
    // Past the rows of the compartment where the files stand; past every
    // run of a refused compartment there.
    void SkipRows(int number);
    void SkipRefused();
    void Report(TFile& f, const QString& text);
    void CheckFault(TFile& f);
    void ReadRow(TFile& f);
    std::unique_ptr<TOddeleni> Assemble(int number);

    TTypDatLHP m_kind;
    QString m_dir;
    TNastaveniPHS m_options;
    std::unique_ptr<TFile> m_files[3];  // PP, BZL, JP
    bool m_indexed = false;
    bool m_scanned = false;   // the index was made from the files, not kept positions
    std::set<int> m_refused;  // split compartments a walk has told since First
    quint32 m_unit = 0;       // the unit bound (reference number)
    QSet<QString> m_reported;
    // The rows of the compartment being read.
    std::unique_ptr<TExchangeRows> m_rows;
};

// Whether the folder holds the institute's exchange files of the kind:
// PP.FST; IsKvo99a and isKvo2000 also JP.FST naming POR among its items,
// isKvo2000 with KATALOG.FST starting with "2000"; IsKvo98 without stands.
TIdentified IdentifyExchange(TTypDatLHP kind, const TSourceFolder& folder, TSourceFound& found);
std::unique_ptr<TUnitSource> OpenExchangeUnitSource(
    TTypDatLHP kind, const QString& folder, const TUnitSourceOptions& options);
