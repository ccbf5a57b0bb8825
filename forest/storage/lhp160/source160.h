#pragma once
// The LHP 160 source of a unit: the fixed-record plan files of its
// districts (<unit>.<district>V) in the unit's data folder, read only. The
// driver of LHP160 opens it (OpenLhp160UnitSource).
//
// The walk goes through the district files by district number, from the
// smallest; at the end of one file it goes on with the next one that has
// lines, and it is at its end when the last file is. The index (built at
// First, and when a compartment is asked by number before) records for each
// compartment number the first district file it occurs in; reading by
// number reads the compartment from that file.
//
// The lines of a compartment stand together in one file. A compartment
// whose lines do not (two runs of lines in one file, or lines continued in
// another district file) is not read, as its lines at any one place are only
// a part of it: reading it by number raises TCompartmentUnreadable naming
// where its runs start, and a walk raises that once, at the first of its
// runs it meets, and passes over the others (until First).
#include "forest/storage/source/unitsource.h"

#include <QMap>

#include <map>
#include <memory>
#include <set>
#include <vector>

class TCiselnikLiteModule;
class TUnivStareLHP;

class TLhp160UnitSource : public TReadOnlyUnitSource {
public:
    // folder: the unit's data folder; unit: the unit code of its files.
    // codeListFolder: the folder holding SEZLHC00.DB.
    TLhp160UnitSource(
        const QString& folder, qint32 unit, const QString& codeListFolder, const QString& codeListDatabase);
    ~TLhp160UnitSource() override;

    TEditionSettings Edition() const override { return {}; }
    const TNastaveniPHS& Options() const override { return m_options; }
    QString HowRead() const override { return QStringLiteral("LHP160"); }
    QString Refusal() const override;
    QString DataDirectory() const override { return m_folder; }
    QString PhsDirectory() const override;
    // The national SQLite code lists become a child of the unit.
    void BindCodeLists(TBoundUnit& unit) override;
    void ReadHeader(TLHC& unit) override;
    // Read only: raise Exception / answer false after telling the user.

    void First() override;
    bool AtEnd() override;
    std::unique_ptr<TOddeleni> ReadAndAdvance(TVcetneBarev colours) override;
    std::unique_ptr<TOddeleni> ReadByNumber(const QString& number, TVcetneBarev colours) override;
    QStringList CompartmentNumbers() override;

    // The district files of the unit (unit code and ".NNV" parsing), by
    // district number: {district, file name}.
    std::vector<std::pair<int, QString>> DistrictFiles() const;
    // The smallest and the largest district number; 1000 and -1 without files.
    int MinCisloPolesi160() const;
    int maxCisloPolesi160() const;
    // The file name (no folder) of the district file after the open one;
    // empty after the last or with none open.
    QString DalsiSouborLHP160() const;
    // Whether the open file is the one of the largest district.
    bool souborLHPJePosledni() const;
    // SeznamLHP160: compartment number (right-aligned to width 3) -> the
    // district text of the file it was first found in.
    const QMap<QString, QString>& SeznamLHP160();

private:
    void BuildIndex();
    // Opens the district file (by name in the folder) at its first line.
    void OpenFile(const QString& fileName);
    // While the open file is at its end and another follows: the next one.
    void SkipFinishedFiles();
    struct TPlace {
        QString file;
        int line = 0;
        bool atEnd = true;
    };
    TPlace Place() const;
    void Restore(const TPlace& place);
    // Whether the compartment's lines stand in more than one run (the
    // index knows); the message naming where each run starts.
    bool Split(int number) const;
    QString SplitMessage(int number) const;
    // Past the lines of the compartment at the position (and past files
    // at their end); past every run of a refused compartment there.
    void SkipRun();
    void SkipRefused();
    struct TRun {
        QString file;
        int line = 0;
    };

    QString m_folder;
    qint32 m_unit = 0;
    QString m_codeListFolder;
    TNastaveniPHS m_options;
    std::unique_ptr<TUnivStareLHP> m_cursor;
    QString m_openFile;  // name of the file the cursor reads; empty: none
    bool m_indexed = false;
    QMap<QString, QString> m_index;
    QStringList m_numbers;
    // Where each compartment's runs of lines start, in walk order.
    std::map<int, std::vector<TRun>> m_runs;
    // The split compartments the walk has told since First.
    std::set<int> m_refused;
    std::unique_ptr<TCiselnikLiteModule> m_codeLists;
};

// Whether the folder holds LHP 160 sentence files (<unit>.<district>V,
// both parts digits), with the first unit's code; the user is told when
// files of another unit are there too (only the first is read).
TIdentified IdentifyLhp160(const TSourceFolder& folder, TSourceFound& found);
std::unique_ptr<TUnitSource> OpenLhp160UnitSource(const QString& folder, const TUnitSourceOptions& options);
