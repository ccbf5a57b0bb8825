// The LHP 160 source: every call into the LHP 160 files that the unit data
// set makes goes through here.
#include "forest/storage/lhp160/source160.h"

#include "forest/codes/ciselnik.h"
#include "forest/codes/codelistattach.h"
#include "forest/records/records.h"
#include "forest/storage/lhp160/builder160.h"
#include "forest/storage/lhp160/univstarelhp.h"
#include "forest/storage/plan/planfiles.h"
#include "forest/storage/source/codelisthome.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

const QString kReadOnly = QString::fromUtf8("Data typu LHP160 se jen čtou; změny nelze uložit.");

// Pads with spaces, so 7 becomes "  7" and 12 becomes " 12"; up to three digits the text order of
// the index keys is then the number order. Keys are stored and looked up in this one form.
QString Code3(int number) { return QString::number(number).rightJustified(3, QLatin1Char(' ')); }

int DistrictOf(const QString& fileName)
{
    int unit = 0, district = -1;
    return TUnivStareLHP::ParseLHP160FileName(fileName, unit, district) ? district : -1;
}

}  // namespace

TLhp160UnitSource::TLhp160UnitSource(
    const QString& folder, qint32 unit, const QString& codeListFolder, const QString& codeListDatabase)
    : m_folder(folder), m_unit(unit), m_codeListFolder(codeListFolder)
{
    RegisterLhp160Classes();
    m_cursor = std::make_unique<TUnivStareLHP>();
    // The national code lists of the SQLite installation; the unit has no
    // per-unit code tables of its own ("lhp160.s3db" is never opened).
    TCiselnikLiteSettings settings;
    settings.codeListDatabase = codeListDatabase;
    auto codeLists = std::make_unique<TCiselnikLiteModule>(
        QDir(folder).filePath(QStringLiteral("lhp160.s3db")), settings);
    codeLists->FormCreate();
    m_codeLists = std::move(codeLists);
}

TLhp160UnitSource::~TLhp160UnitSource() = default;

// The folder beside the unit's own: /data/601 gives /data/PHS. The path is cut at its last slash,
// so the folder is expected without a trailing one.
QString TLhp160UnitSource::PhsDirectory() const
{
    return QFileInfo(m_folder).path() + QStringLiteral("/PHS");
}

void TLhp160UnitSource::BindCodeLists(TBoundUnit& unit)
{
    if (tciselnikVCL* own = m_codeLists->CiselnikVCL()) unit.BoundElement().AddElement(own);
}

// Lists the folder anew on each call, so two calls can differ if files come or go between them.
// The sort is stable: names with the same district number keep their name order.
std::vector<std::pair<int, QString>> TLhp160UnitSource::DistrictFiles() const
{
    std::vector<std::pair<int, QString>> files;
    const QStringList names
        = QDir(dx::paths::resolve(m_folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        int unit = 0, district = 0;
        if (TUnivStareLHP::ParseLHP160FileName(name, unit, district) && unit == m_unit)
            files.emplace_back(district, name);
    }
    std::stable_sort(
        files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return files;
}

int TLhp160UnitSource::MinCisloPolesi160() const
{
    int least = 1000;
    for (const auto& f : DistrictFiles()) least = std::min(least, f.first);
    return least;
}

int TLhp160UnitSource::maxCisloPolesi160() const
{
    int most = -1;
    for (const auto& f : DistrictFiles()) most = std::max(most, f.first);
    return most;
}

QString TLhp160UnitSource::DalsiSouborLHP160() const
{
    const int open = DistrictOf(m_openFile);
    if (open < 0) return {};
    // The list ascends by district, so the first larger number is the nearest one: with districts
    // 1, 3 and 5 and 3 open, the answer is the file of 5.
    for (const auto& f : DistrictFiles())
        if (f.first > open) return f.second;
    return {};
}

bool TLhp160UnitSource::souborLHPJePosledni() const
{
    const int open = DistrictOf(m_openFile);
    return open >= 0 && open == maxCisloPolesi160();
}

void TLhp160UnitSource::OpenFile(const QString& fileName)
{
    // The name and the cursor must change together: the search for the next file starts from this
    // name, while the lines come from the cursor.
    m_openFile = fileName;
    m_cursor->Soubor_LHP = QDir(m_folder).filePath(fileName);
    m_cursor->Open();
    m_cursor->First();
}

void TLhp160UnitSource::SkipFinishedFiles()
{
    // Passes over several files without lines in a row. It ends because each file opened has a
    // larger district number than the last; with none left the cursor stays at its end, which
    // AtEnd reports.
    while (m_cursor->Eof1()) {
        const QString next = DalsiSouborLHP160();
        if (next.isEmpty()) return;
        OpenFile(next);
    }
}

void TLhp160UnitSource::BuildIndex()
{
    m_index.clear();
    m_numbers.clear();
    m_runs.clear();
    // A cursor of its own, silent: the walk reports damaged files itself.
    TUnivStareLHP c;
    c.SetSilent(true);
    for (const auto& [district, name] : DistrictFiles()) {
        c.Soubor_LHP = QDir(m_folder).filePath(name);
        c.Open();
        // The text between the dot and the final letter, "05" for "601000.05V". It stays text,
        // leading zero included, because ReadByNumber finds the file by comparing the same piece.
        const QString districtText = name.mid(name.indexOf(QLatin1Char('.')) + 1).chopped(1);
        // Starts afresh for each file, so a compartment that closes one file and opens the next
        // gets two runs and counts as split.
        int last = -1;
        for (; !c.Eof1(); c.Next()) {
            const int odd = c.N(7);
            // Only a change of number starts a run. Lines numbered 5, 5, 7, 5 give 5 two runs, at
            // the first and the fourth line, and 7 one run.
            if (odd == last) continue;
            last = odd;
            m_runs[odd].push_back({name, c.LineNumber()});
            const QString code = Code3(odd);
            // The first occurrence decides the district; later runs only add to m_runs. So
            // m_numbers holds each number once, in walk order, while the map is ordered by its
            // keys.
            if (!m_index.contains(code)) {
                m_index.insert(code, districtText);
                m_numbers.append(QString::number(odd));
            }
        }
    }
    m_indexed = true;
}

const QMap<QString, QString>& TLhp160UnitSource::SeznamLHP160()
{
    if (!m_indexed) BuildIndex();
    return m_index;
}

void TLhp160UnitSource::ReadHeader(TLHC& unit)
{
    const auto files = DistrictFiles();
    TUnivStareLHP c;
    c.SetSilent(true);
    if (!files.empty()) {
        c.Soubor_LHP = QDir(m_folder).filePath(files.front().second);
        c.Open();
    }
    // Only the file of the smallest district is tried. The empty list is tested first, as the
    // cursor has then opened nothing.
    if (files.empty() || c.Eof1()) {
        // No line to read the header from.
        unit.SetPropertyLongIntByName(QStringLiteral("LHC_KOD"), m_unit);
        unit.SetPropertyStringByName(QStringLiteral("PUVOD_DAT"), QStringLiteral("LHP 160"));
        return;
    }
    ReadLHCHeaderLHP160(unit, c, m_codeListFolder + QStringLiteral("/CISELNIK"));
}

QString TLhp160UnitSource::Refusal() const { return kReadOnly; }

void TLhp160UnitSource::First()
{
    // Built again at each start, so the runs match the files as they are now. With the refusals
    // cleared as well, a new walk reports each split compartment once more.
    BuildIndex();
    m_refused.clear();
    const auto files = DistrictFiles();
    if (files.empty()) {
        m_openFile.clear();
        m_cursor->Soubor_LHP.clear();
        return;
    }
    OpenFile(files.front().second);
    SkipFinishedFiles();
}

// The name is tested first: without an open file the cursor is not asked at all.
bool TLhp160UnitSource::AtEnd() { return m_openFile.isEmpty() || m_cursor->Eof1(); }

bool TLhp160UnitSource::Split(int number) const
{
    const auto runs = m_runs.find(number);
    return runs != m_runs.end() && runs->second.size() > 1;
}

QString TLhp160UnitSource::SplitMessage(int number) const
{
    QStringList places;
    if (const auto runs = m_runs.find(number); runs != m_runs.end())
        for (const TRun& run : runs->second) places << U("%1, řádek %2").arg(run.file).arg(run.line);
    return ZpravaRozdeleneOddeleni(number, places);
}

// Needs the cursor on a line, whose number it takes before moving. It stops at the end of the file
// before going on to the next, so a run with the same number there is left for SkipRefused.
void TLhp160UnitSource::SkipRun()
{
    const int odd = m_cursor->N(7);
    while (!m_cursor->Eof1() && m_cursor->N(7) == odd) m_cursor->Next();
    SkipFinishedFiles();
}

void TLhp160UnitSource::SkipRefused()
{
    while (!AtEnd() && m_refused.count(m_cursor->N(7))) SkipRun();
}

// Each way out, by result or by exception, leaves the cursor on the next compartment to handle or
// at the end, so a caller can catch the exception and call again. With runs 5, 7, 5 the first call
// throws for 5, and the second returns 7 and passes the last 5, after which AtEnd is true.
std::unique_ptr<TOddeleni> TLhp160UnitSource::ReadAndAdvance(TVcetneBarev)
{
    if (!m_indexed) BuildIndex();
    SkipRefused();
    if (AtEnd()) return nullptr;
    const int odd = m_cursor->N(7);
    if (Split(odd)) {
        // Its lines here are only a part of it: told once, and the walk
        // passes over every part of it.
        m_refused.insert(odd);
        SkipRun();
        SkipRefused();
        throw TCompartmentUnreadable(SplitMessage(odd));
    }
    std::unique_ptr<TOddeleni> c;
    try {
        // On success the builder has consumed the compartment's lines. When it throws, the handler
        // relies on the cursor still being on the first of them, since SkipRun takes the number to
        // pass over from there.
        c = ReadOddeleniLHP160(*m_cursor);
    } catch (const std::exception& e) {
        // The walk goes on after this compartment's lines.
        SkipRun();
        SkipRefused();
        throw TCompartmentUnreadable(
            U("Oddělení %1 nelze načíst: %2").arg(QString::number(odd), QString::fromUtf8(e.what())));
    }
    OznacOddeleniJakoNactene(*c);
    // Done now rather than at the next call: AtEnd looks only at the open file, so stopping at its
    // end would finish the walk while later districts still have lines.
    SkipFinishedFiles();
    SkipRefused();
    return c;
}

TLhp160UnitSource::TPlace TLhp160UnitSource::Place() const
{
    return {m_openFile, m_cursor->LineNumber(), m_openFile.isEmpty() || m_cursor->Eof1()};
}

// Reopens the file and steps forward from its first line, so the cost grows with the position. If
// the file has become shorter, the walk ends up at its end.
void TLhp160UnitSource::Restore(const TPlace& place)
{
    if (place.file.isEmpty()) {
        m_openFile.clear();
        return;
    }
    OpenFile(place.file);
    if (place.atEnd) {
        while (!m_cursor->Eof1()) m_cursor->Next();
        return;
    }
    while (!m_cursor->Eof1() && m_cursor->LineNumber() < place.line) m_cursor->Next();
}

// Uses the walk's own cursor. After a successful read the walk goes on behind the compartment
// read; after a failure it is put back where it was.
std::unique_ptr<TOddeleni> TLhp160UnitSource::ReadByNumber(const QString& number, TVcetneBarev colours)
{
    bool ok = false;
    // Spaces are dropped, so " 12" and "12" ask for the same compartment; text that is not a
    // number gives null.
    const int wanted = QString(number).remove(QLatin1Char(' ')).toInt(&ok);
    if (!ok) return nullptr;
    const auto district = SeznamLHP160().constFind(Code3(wanted));
    if (district == m_index.constEnd()) return nullptr;
    // Thrown before the cursor is touched, so there is nothing to restore.
    if (Split(wanted)) throw TCompartmentUnreadable(SplitMessage(wanted));
    QString file;
    for (const auto& f : DistrictFiles())
        if (f.second.mid(f.second.indexOf(QLatin1Char('.')) + 1).chopped(1) == district.value())
            file = f.second;
    if (file.isEmpty()) return nullptr;
    // Must be taken before OpenFile, which overwrites both the file name and the position.
    const TPlace before = Place();
    OpenFile(file);
    while (!m_cursor->Eof1() && m_cursor->N(7) != wanted) m_cursor->Next();
    if (m_cursor->Eof1()) {
        // The file changed since the index was built.
        Restore(before);
        return nullptr;
    }
    try {
        return ReadAndAdvance(colours);
    } catch (...) {
        // ReadAndAdvance has by now moved past the compartment that failed, so the position has to
        // be set back before the exception goes on.
        Restore(before);
        throw;
    }
}

QStringList TLhp160UnitSource::CompartmentNumbers()
{
    // Reuses an index already built. The numbers come without padding and include split
    // compartments, for which ReadByNumber throws.
    if (!m_indexed) BuildIndex();
    return m_numbers;
}

std::unique_ptr<TUnitSource> OpenLhp160UnitSource(const QString& folder, const TUnitSourceOptions& options)
{
    // The unit: the code of the first district file in name order.
    const QStringList names
        = QDir(dx::paths::resolve(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // Stays -1 if no name parses, which raises the exception below. Name order is text order, so a
    // file of unit 1000 comes before one of unit 601.
    qint32 unit = -1;
    for (const QString& name : names) {
        int code = 0, district = 0;
        if (TUnivStareLHP::ParseLHP160FileName(name, code, district)) {
            unit = code;
            break;
        }
    }
    if (unit < 0) throw Exception(U("V adresáři \"%1\" nejsou soubory LHP160.").arg(folder));
    const QString home
        = options.programDirectory98.isEmpty() ? CodeListHome98(folder) : options.programDirectory98;
    return std::make_unique<TLhp160UnitSource>(folder, unit, home, options.codeListDatabase);
}

TIdentified IdentifyLhp160(const TSourceFolder& folder, TSourceFound& found)
{
    // Accepts only 0 to 9 and refuses empty text, so names such as ".05V" or "601.V" do not count.
    auto allDigits = [](const QString& s) {
        if (s.isEmpty()) return false;
        for (QChar c : s)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        return true;
    };
    bool any = false;
    for (const QString& name : folder.files) {
        if (!name.endsWith(QLatin1Char('V'), Qt::CaseInsensitive)) continue;
        // Cut at the first dot: "601000.05V" gives "601000" and "05", while "601.05.1V" leaves
        // "05.1", which is not all digits and is passed over.
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot < 0) continue;
        const QString unit = name.left(dot);
        const QString district = name.mid(dot + 1).chopped(1);
        if (!allDigits(unit) || !allDigits(district)) continue;
        bool ok = false;
        const qint32 code = unit.toInt(&ok);
        if (!ok) continue;  // too many digits for a unit code
        if (!any) {
            any = true;
            found.unitCode = code;
            found.unitCodeKnown = true;
        } else if (code != found.unitCode) {
            // Added for each file of another unit, so two such files give two messages. The unit
            // code stays that of the first matching file in the order of folder.files.
            found.messages.append(U("V adresáři ") + folder.directory + U("jsou data lhc č.")
                + QString::number(found.unitCode) + U(" i lhc č.") + QString::number(code)
                + U(". Načítám pouze lhc č.") + QString::number(found.unitCode) + QStringLiteral(" ."));
        }
    }
    return any ? TIdentified::Yes : TIdentified::No;
}
