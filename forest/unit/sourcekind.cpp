// Source-kind detection and the table of source-kind drivers: which kind of
// forest plan data a folder holds, and how a source of each kind is opened.
//
// Only the folder's own files are looked at, by name (letter case ignored)
// and through the table layer; no SQL text and no path text is made of
// anything the folder holds, so a file or folder name with quotes,
// semicolons or ".." in it is only ever a name.
#include "forest/storage/enterprise/sourceenterprise.h"
#include "forest/storage/exchange/sourcefst.h"
#include "forest/storage/lhp160/source160.h"
#include "forest/storage/paradox97/source97.h"
#include "forest/storage/paradox98/source98.h"
#include "forest/storage/serverplan/sourceserver.h"
#include "forest/storage/sqlite/sourcelite.h"
#include "forest/unit/lesnicelek.h"
#include "forest/unit/unitsource.h"

#include "forest/codes/text.h"
#include "forest/records/records.h"
#include "platform/encoding/codepage.h"
#include "platform/ini/inifile.h"
#include "platform/paths/paths.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

// ---- the driver table ------------------------------------------------------------------

TSourceKindNotReadable::TSourceKindNotReadable(TTypDatLHP kind, bool serverDatabase)
    : Exception(
        QString::fromUtf8("Data typu %1 zatím neumím načíst.")
            .arg(!TypDatLHPNazev(kind).isEmpty() ? TypDatLHPNazev(kind)
                                                 : TEnumTraits<TTypDatLHP>::info().NameOf(qint64(kind)))),
      m_kind(kind),
      m_serverDatabase(serverDatabase)
{
}

namespace {

template <TTypDatLHP Kind, bool Server>
std::unique_ptr<TUnitSource> OpenNotReadable(const QString&, const TUnitSourceOptions&)
{
    throw TSourceKindNotReadable(Kind, Server);
}

template <TTypDatLHP Kind>
std::unique_ptr<TUnitSource> OpenExchange(const QString& folder, const TUnitSourceOptions& options)
{
    // A driver's Open call passes a folder and options but no kind, so the kind is fixed as a
    // template argument here, and the three exchange kinds share one opener.
    return OpenExchangeUnitSource(Kind, folder, options);
}

template <TTypDatLHP Kind> TIdentified ExchangeIn(const TSourceFolder& folder, TSourceFound& found)
{
    // The same binding for Identify: each exchange row asks the shared detector only whether the
    // folder holds its own kind.
    return IdentifyExchange(Kind, folder, found);
}

// What each kind's storage can do.
using N = TStockUnderBarkDefault;
TSourceAbilities Paradox1998()
{
    // Flags left unset keep the defaults of TSourceAbilities. Here tableFolder has an effect in
    // this file too: NajdiTypDatLHP writes the DATA entry and handles mazatMANAGER only for kinds
    // that set it.
    TSourceAbilities a;
    a.writes = true;
    a.stockUnderBark = N::Yes;
    a.unitCodeLists = true;
    a.codeListObjectFiles = true;
    a.ownerDetailTables = true;
    a.tableFolder = true;
    a.resultTableSuffix = ".db";
    return a;
}
TSourceAbilities Paradox1997()
{
    TSourceAbilities a;
    a.stockUnderBark = N::No;
    a.ownerDetailTables = true;
    a.tableFolder = true;
    a.resultTableSuffix = ".dbf";
    return a;
}
TSourceAbilities Data1999()
{
    // The row of this kind has no Open, but its abilities can still be asked for, since the
    // lookups by kind and by name search the whole table.
    TSourceAbilities a;
    a.stockUnderBark = N::Yes;
    a.ownerDetailTables = true;
    a.regionCodes99 = true;
    return a;
}
TSourceAbilities Exchange(bool listsWithHeader)
{
    // The argument is true for isKvo2000 and IsKvo99a and false for IsKvo98; the other abilities
    // are shared. standardFolder makes NajdiTypDatLHP keep the found folder as m_adresarStandardu
    // as well.
    TSourceAbilities a;
    a.startIndex = true;
    a.stockUnderBark = N::No;
    a.unitCodeLists = true;
    a.standardFolder = true;
    a.listsWithHeader = listsWithHeader;
    return a;
}
TSourceAbilities Lhp160()
{
    TSourceAbilities a;
    a.stockUnderBark = N::No;
    a.mapStandGroups = true;
    return a;
}
TSourceAbilities ServerPlan()
{
    TSourceAbilities a;
    a.unitVersions = true;
    return a;
}
TSourceAbilities Lite()
{
    // Without tableFolder, opening such a folder writes no DATA entry to the ini file, although
    // the kind can be written.
    TSourceAbilities a;
    a.writes = true;
    a.sqliteCodeLists = true;
    a.resultTableSuffix = ".dbf";
    return a;
}

// Every kind, the ones that open a storage in the order of precedence.
const std::vector<TUnitSourceDriver>& SourceKinds()
{
    // Row order decides detection: a folder with both PP.FST and 123.01V is claimed by IsKvo98 and
    // LHP160, and IsKvo98 wins because its row comes first. The fields are kind, display name,
    // abilities, Identify, claimsRefused and Open. The vector is built once and never changed, so
    // pointers to its rows stay valid.
    static const std::vector<TUnitSourceDriver> kinds = {
        {vyr98, "Vyr98", Paradox1998(), IdentifyParadox98, false, OpenParadox98UnitSource},
        {vyr97, "Vyr97", Paradox1997(), IdentifyParadox97, false, OpenParadox97UnitSource},
        {isKvo2000, "IsKvo2000", Exchange(true), ExchangeIn<isKvo2000>, false, OpenExchange<isKvo2000>},
        {IsKvo99a, "IsKvo99", Exchange(true), ExchangeIn<IsKvo99a>, false, OpenExchange<IsKvo99a>},
        {IsKvo98, "IsKvo98", Exchange(false), ExchangeIn<IsKvo98>, false, OpenExchange<IsKvo98>},
        {LHP160, "LHP160", Lhp160(), IdentifyLhp160, false, OpenLhp160UnitSource},
        {OraQVT, "", {}, IdentifyEnterprise, false, OpenEnterpriseUnitSource},
        {OraIDC, "OraIDC", ServerPlan(), IdentifyServerPlan, false, OpenServerPlanUnitSource},
        // Last, and also for a folder whose other data were refused.
        {DBlite, "", Lite(), IdentifyLite, true, OpenLiteUnitSource},
        // Known by name, with no storage this program finds or opens.
        {vyr99, "", Data1999(), nullptr, false, nullptr},
        {NeniLHP, "NeniLHP", {}, nullptr, false, nullptr},
    };
    return kinds;
}

const TUnitSourceDriver* FindSourceKind(TTypDatLHP kind)
{
    for (const TUnitSourceDriver& d : SourceKinds())
        if (d.kind == kind) return &d;
    return nullptr;
}

const TSourceAbilities* AbilitiesOfKind(TTypDatLHP kind)
{
    // The pointer leads into the static table, so it must not be freed; it is null for a kind that
    // has no row.
    const TUnitSourceDriver* d = FindSourceKind(kind);
    return d ? &d->abilities : nullptr;
}

}  // namespace

const std::vector<TUnitSourceDriver>& UnitSourceDrivers()
{
    // Holds copies of the rows that have an Open, in table order, so vyr99 and NeniLHP drop out
    // and nine remain. It is built on the first call and then left alone, which lets callers keep
    // pointers to its elements.
    static const std::vector<TUnitSourceDriver> drivers = [] {
        std::vector<TUnitSourceDriver> opening;
        for (const TUnitSourceDriver& d : SourceKinds())
            if (d.Open) opening.push_back(d);
        return opening;
    }();
    return drivers;
}

const TUnitSourceDriver* FindUnitSourceDriver(TTypDatLHP kind)
{
    // Searches only kinds that can be opened, so vyr99 and NeniLHP give null here while
    // FindSourceKind finds them.
    for (const TUnitSourceDriver& d : UnitSourceDrivers())
        if (d.kind == kind) return &d;
    return nullptr;
}

std::unique_ptr<TUnitSource> OpenUnitSource(
    TTypDatLHP kind, const QString& folder, const TUnitSourceOptions& options)
{
    const TUnitSourceDriver* d = FindUnitSourceDriver(kind);
    // Reached for a listed kind without an Open as well as for an unlisted one; the check also
    // guards the call through d below.
    if (!d) throw Exception(QString::fromUtf8("Pro data typu %1 není zdroj.").arg(int(kind)));
    return d->Open(folder, options);
}

const TSourceAbilities& SourceAbilitiesOfKindNamed(const QString& name)
{
    // A kind answers to its display name or its enum name, so a row with an empty display name can
    // still be found. An unknown name gets the default abilities instead of an error.
    for (const TUnitSourceDriver& d : SourceKinds())
        if (name == QLatin1String(d.name) || name == TEnumTraits<TTypDatLHP>::info().NameOf(qint64(d.kind)))
            return d.abilities;
    static const TSourceAbilities none;
    return none;
}

QString TypDatLHPNazev(TTypDatLHP kind)
{
    // Empty means either no row or a row with an empty display name, so a caller that needs some
    // text must supply its own, as TSourceKindNotReadable does with the enum name.
    const TUnitSourceDriver* d = FindSourceKind(kind);
    return d ? QString::fromLatin1(d->name) : QString();
}

void InstallSourceAbilities() { SetSourceAbilitiesLookup(AbilitiesOfKind); }

TZjistenyZdroj DetectSourceKind(const QString& directoryText, bool acceptPre2011)
{
    // The folder is surveyed once and every driver judges that same survey, so their answers
    // cannot differ because of separate readings.
    const TSourceFolder f = SurveySourceFolder(directoryText, acceptPre2011);
    TZjistenyZdroj r;
    r.directory = f.directory;
    // Every driver looks, so that the user hears of everything found; the
    // first that claims the folder names its kind, unless a refusal leaves
    // it to the kinds that claim a refused folder.
    bool refused = false;
    std::vector<std::pair<const TUnitSourceDriver*, TSourceFound>> claims;
    for (const TUnitSourceDriver& d : UnitSourceDrivers()) {
        if (!d.Identify) continue;
        TSourceFound found;
        const TIdentified answer = d.Identify(f, found);
        r.messages += found.messages;
        // Only the first open error is kept, while the messages of all drivers are gathered.
        if (r.openError.isEmpty()) r.openError = found.openError;
        // One refusal counts against all claims, even those made earlier in the loop; that is why
        // the choice waits until every driver has answered.
        if (answer == TIdentified::Refused) refused = true;
        if (answer == TIdentified::Yes) claims.emplace_back(&d, std::move(found));
    }
    for (const auto& [d, found] : claims) {
        // After a refusal only rows with claimsRefused may win. If old Paradox data are refused
        // and the folder also has a claimed .s3db file, DBlite is chosen; without that file the
        // kind stays unset and only the messages remain.
        if (refused && !d->claimsRefused) continue;
        r.kind = d->kind;
        r.lhcKod = found.unitCode;
        r.lhcKodKnown = found.unitCodeKnown;
        r.jmenoLite = found.planFile;
        break;
    }
    return r;
}

void TLesniCelek::NajdiTypDatLHP(bool vyrobitNovyZdroj, const QString& adresar, bool mazatMANAGER,
    bool /*pouzecteni*/, bool VMoznoNacitatData2010aStarsi, bool odkudBudesNacitat)
{
    (void)vyrobitNovyZdroj;  // the chooser offers no new source here
    dx::ini::TIniFile ini(DvxIniPath());
    const QString db = QStringLiteral("DATABASE");
    QString dir = adresar;
    if (dir.isEmpty()) {
        QString start, caption;
        if (odkudBudesNacitat) {
            start = ini.ReadString(db, QStringLiteral("DataNacist"), QStringLiteral("C:"));
            const qsizetype p = start.indexOf(QLatin1String("PATH="), 0, Qt::CaseInsensitive);
            // The entry is stored with a PATH= prefix, which is cut off for the chooser:
            // PATH=D:/plan gives D:/plan. The 5 is the length of that prefix.
            if (p >= 0) start = start.mid(p + 5);
            caption = QString::fromUtf8("Najdi adresář dat, ze kterých budeš načítat");
        } else {
            start = ini.ReadString(db, QStringLiteral("DATA_OBECNE"), QStringLiteral("C:"));
            caption = QString::fromUtf8("Obecné hledání");
        }
        dir = Chooser ? Chooser(caption, start, QStringLiteral("*.*")) : QString::fromLatin1(kNothingChosen);
    }

    const TZjistenyZdroj found = DetectSourceKind(dir, VMoznoNacitatData2010aStarsi);
    // The open error is left out here because it is thrown below and would otherwise reach the
    // user twice.
    for (const QString& m : found.messages)
        if (m != found.openError) dx::ui::ui().message(m, dx::ui::MessageKind::Warning);
    if (!found.openError.isEmpty()) {
        // Nothing of another unit stays to be walked as if it were this one.
        FreeSources();
        // The kind is reset before the throw, so a caller that catches the exception does not find
        // the kind of the unit opened before.
        SetTypDatLHP(NeniLHP);
        throw EUnitOpen(found.openError);
    }
    SetTypDatLHP(found.kind);
    // The unit number is overwritten only when detection found one; otherwise the record keeps its
    // value.
    if (found.lhcKodKnown) LHC()->m_c.FLHC_KOD = found.lhcKod;
    const TSourceAbilities& can = SourceAbilitiesOfKind(found.kind);
    if (can.standardFolder) m_adresarStandardu = found.directory;
    if (!found.jmenoLite.isEmpty()) FjmenoLite = found.jmenoLite;
    // Leaving here keeps the ini entries and m_adresarObecnychDat as they were, though the kind
    // has already become NeniLHP.
    if (found.kind == NeniLHP) return;

    const bool paradox = can.tableFolder;
    if (paradox) {
        if (mazatMANAGER)
            ini.WriteString(db, QStringLiteral("MANAGER"), QStringLiteral("NE"));
        else
            SetBezDotazuNaAdresar(true);
    }
    if (odkudBudesNacitat) {
        // The PATH= prefix written here is the one removed when the entry is next read as the
        // chooser's start folder.
        ini.WriteString(db, QStringLiteral("DataNacist"), QStringLiteral("PATH=") + found.directory);
    } else {
        ini.WriteString(db, QStringLiteral("DATA_OBECNE"), found.directory);
        if (paradox) ini.WriteString(db, QStringLiteral("DATA"), QStringLiteral("PATH=") + found.directory);
    }
    // This is the directory reported by detection, not the text passed in, so a trailing separator
    // in adresar does not get stored.
    m_adresarObecnychDat = found.directory;
}
