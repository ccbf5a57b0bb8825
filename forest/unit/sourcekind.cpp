// Source-kind detection and the table of source-kind drivers: which kind of
// forest plan data a folder holds, and how a source of each kind is opened.
//
// Only the folder's own files are looked at, by name (letter case ignored)
// and through the table layer; no SQL text and no path text is made of
// anything the folder holds, so a file or folder name with quotes,
// semicolons or ".." in it is only ever a name.
#include "forest/unit/lesnicelek.h"
#include "forest/unit/source160.h"
#include "forest/unit/source97.h"
#include "forest/unit/source98.h"
#include "forest/unit/sourceenterprise.h"
#include "forest/unit/sourcefst.h"
#include "forest/unit/sourcelite.h"
#include "forest/unit/sourceserver.h"
#include "forest/unit/unitsource.h"

#include "forest/codes/text.h"
#include "forest/records/records.h"
#include "forest/storage/paradox98/module.h"
#include "platform/encoding/codepage.h"
#include "platform/ini/inifile.h"
#include "platform/paths/lockfiles.h"
#include "platform/paths/paths.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {

bool AllDigits(const QString& s)
{
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// The file of the folder with that name, letter case ignored; empty when
// there is none.
QString FileIn(const QString& folder, const QString& name)
{
    const QString path = dx::paths::resolve(folder + QLatin1Char('/') + name);
    return QFileInfo(path).isFile() ? path : QString();
}

// The lines of a text file up to the first `count` (code page 1250).
QStringList FirstLines(const QString& path, int count)
{
    QStringList lines;
    // No such file, or a link to another place, which is never read.
    if (path.isEmpty() || dx::paths::isLink(path)) return lines;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return lines;
    while (lines.size() < count && !f.atEnd()) {
        QByteArray line = f.readLine(4096);
        while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
        lines.append(dx::encoding::fromCodePage(line, "CP1250"));
    }
    return lines;
}

// Whether the header of an exchange data file names the item: line 3 gives
// the number of columns (its digits), the lines after it their names.
bool ExchangeHeaderHasItem(const QString& path, const QString& item)
{
    const QStringList head = FirstLines(path, 3);
    if (head.size() < 3) return false;
    const int columns = DigitsToIntSafe(head[2]);
    if (columns <= 0 || columns > 10000) return false;
    const QStringList all = FirstLines(path, 3 + columns);
    for (int i = 3; i < all.size(); ++i)
        if (all[i].trimmed().compare(item, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Opens a table of the folder read-only; none when it cannot be opened,
// with the reason in why (when given).
std::unique_ptr<dx::tables::TTable> OpenReadOnly(
    const QString& folder, const QString& file, QString* why = nullptr)
{
    auto t = std::make_unique<dx::tables::TTable>();
    t->SetDatabaseName(folder);
    t->SetTableName(file);
    t->SetReadOnly(true);
    try {
        t->Open();
    } catch (const std::exception& e) {
        if (why) *why = ExceptionText(e);
        return nullptr;
    }
    return t;
}

}  // namespace

QString TypDatLHPNazev(TTypDatLHP kind)
{
    switch (kind) {
    case LHP160:
        return QStringLiteral("LHP160");
    case vyr97:
        return QStringLiteral("Vyr97");
    case vyr98:
        return QStringLiteral("Vyr98");
    case IsKvo98:
        return QStringLiteral("IsKvo98");
    case IsKvo99a:
        return QStringLiteral("IsKvo99");
    case OraIDC:
        return QStringLiteral("OraIDC");
    case NeniLHP:
        return QStringLiteral("NeniLHP");
    case isKvo2000:
        return QStringLiteral("IsKvo2000");
    default:
        return QString();  // vyr99, OraQVT, DBlite
    }
}

TSourceFolder SurveySourceFolder(const QString& directoryText, bool acceptPre2011)
{
    TSourceFolder f;
    QString dir = directoryText.trimmed();
    if (dir.endsWith(QLatin1Char('\\')) || (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))) dir.chop(1);
    f.directory = dir;
    f.acceptPre2011 = acceptPre2011;
    f.path = dx::paths::resolve(dir);
    f.isFolder = !dir.isEmpty() && QFileInfo(f.path).isDir();
    if (!f.isFolder) return f;
    const QString& folder = f.path;
    f.files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);

    // LHP 160 sentence files: <unit>.<district>V, both parts digits.
    for (const QString& name : std::as_const(f.files)) {
        if (!name.endsWith(QLatin1Char('V'), Qt::CaseInsensitive)) continue;
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot < 0) continue;
        const QString unit = name.left(dot);
        const QString district = name.mid(dot + 1).chopped(1);
        if (!AllDigits(unit) || !AllDigits(district)) continue;
        bool ok = false;
        const qint32 code = unit.toInt(&ok);
        if (!ok) continue;  // too many digits for a unit code
        if (!f.lhp160) {
            f.lhp160 = true;
            f.lhp160Unit = code;
        } else if (code != f.lhp160Unit) {
            f.messages.append(QString::fromUtf8("V adresáři ") + dir + QString::fromUtf8("jsou data lhc č.")
                + QString::number(f.lhp160Unit) + QString::fromUtf8(" i lhc č.") + QString::number(code)
                + QString::fromUtf8(". Načítám pouze lhc č.") + QString::number(f.lhp160Unit)
                + QStringLiteral(" ."));
        }
    }

    // The institute's exchange files.
    if (!FileIn(folder, QStringLiteral("PP.FST")).isEmpty()) {
        f.exchange = true;
        const QString jp = FileIn(folder, QStringLiteral("JP.FST"));
        f.exchangeWithStands = !jp.isEmpty() && ExchangeHeaderHasItem(jp, QStringLiteral("POR"));
        if (f.exchangeWithStands) {
            const QStringList katalog = FirstLines(FileIn(folder, QStringLiteral("KATALOG.FST")), 1);
            f.exchange2000 = !katalog.isEmpty() && katalog.first().trimmed() == QLatin1String("2000");
        }
    }

    // Paradox tables: the unit header tells the 1998 layout from the older one.
    if (!FileIn(folder, QStringLiteral("OST_POZ.DB")).isEmpty()) {
        dx::tables::Session::RemovePassword(QString::fromLatin1(kOvr98Password));
        dx::tables::Session::AddPassword(QString::fromLatin1(kOvr98Password));
        if (QFileInfo(folder).isWritable()) DeleteParadoxLockFiles(folder);
        QString why;
        if (auto lhc = OpenReadOnly(folder, QStringLiteral("LHC.DB"), &why)) {
            f.paradoxHeader = true;
            f.paradox1998 = lhc->FindField(QStringLiteral("LHC_PN_PRO")) != nullptr;
            lhc->First();
            if (!lhc->IsEmpty())
                if (dx::tables::TField* field = lhc->FindField(QStringLiteral("LHC_KOD")))
                    f.paradoxUnit = DigitsToIntSafe(field->AsString());
            // The storey layout of 2011 (PODIL_ET) belongs to the 1998 set;
            // the older set never has it and is read without it.
            auto etaz = f.paradox1998 ? OpenReadOnly(folder, QStringLiteral("ETAZ.DB")) : nullptr;
            if (etaz && !etaz->FindField(QStringLiteral("PODIL_ET")) && !acceptPre2011) {
                f.messages.append(QString::fromUtf8("Data nejsou kompatibilní s vyr2011."));
                f.paradoxRefused = true;
            }
        } else {
            // The tables are there but cannot be read (a journal that
            // cannot be put back, a missing or damaged header table): the
            // unit cannot be opened, and the user learns why.
            f.paradoxError = QString::fromUtf8("Nelze otevřít tabulku LHC.DB v adresáři ") + dir
                + QStringLiteral(": ") + why;
            f.messages.append(f.paradoxError);
        }
    }

    // A SQLite plan database: a name of the folder's own, never a link to
    // a file elsewhere.
    for (const QString& name : std::as_const(f.files)) {
        if (QFileInfo(name).suffix().compare(QLatin1String("s3db"), Qt::CaseInsensitive) != 0) continue;
        if (dx::paths::isLink(folder + QLatin1Char('/') + name)) {
            f.messages.append(
                QString::fromUtf8("Soubor %1 v adresáři %2 je odkaz jinam; data se přes odkaz nečtou.")
                    .arg(name, dir));
            continue;
        }
        f.sqlitePlan = name;
        break;
    }
    return f;
}

// ---- the driver table ------------------------------------------------------------------

TSourceKindNotReadable::TSourceKindNotReadable(TTypDatLHP kind, bool serverDatabase)
    : Exception(QString::fromUtf8("Data typu %1 zatím neumím načíst.")
                    .arg(!TypDatLHPNazev(kind).isEmpty() ? TypDatLHPNazev(kind)
                            : kind == OraQVT             ? QStringLiteral("OraQVT")
                                                         : QStringLiteral("vyr99"))),
      m_kind(kind),
      m_serverDatabase(serverDatabase)
{
}

namespace {

// A folder whose Paradox tables were refused holds nothing any kind but
// the SQLite one claims.
bool Vyr98In(const TSourceFolder& f) { return f.paradoxHeader && f.paradox1998 && !f.paradoxRefused; }
bool Vyr97In(const TSourceFolder& f) { return f.paradoxHeader && !f.paradox1998 && !f.paradoxRefused; }
bool IsKvo2000In(const TSourceFolder& f)
{
    return f.exchange && f.exchangeWithStands && f.exchange2000 && !f.paradoxRefused;
}
bool IsKvo99In(const TSourceFolder& f)
{
    return f.exchange && f.exchangeWithStands && !f.exchange2000 && !f.paradoxRefused;
}
bool IsKvo98In(const TSourceFolder& f) { return f.exchange && !f.exchangeWithStands && !f.paradoxRefused; }
bool Lhp160In(const TSourceFolder& f) { return f.lhp160 && !f.paradoxRefused; }
bool OraQvtIn(const TSourceFolder& f)
{
    return f.directory.contains(QLatin1String("QVT-Oracle")) && !f.paradoxRefused;
}
bool OraIdcIn(const TSourceFolder& f) { return f.directory == QLatin1String("ALIAS") && !f.paradoxRefused; }
bool LiteIn(const TSourceFolder& f) { return !f.sqlitePlan.isEmpty(); }

template <TTypDatLHP Kind, bool Server>
std::unique_ptr<TUnitSource> OpenNotReadable(const QString&, const TUnitSourceOptions&)
{
    throw TSourceKindNotReadable(Kind, Server);
}

template <TTypDatLHP Kind>
std::unique_ptr<TUnitSource> OpenExchange(const QString& folder, const TUnitSourceOptions& options)
{
    return OpenExchangeUnitSource(Kind, folder, options);
}

}  // namespace

const std::vector<TUnitSourceDriver>& UnitSourceDrivers()
{
    static const std::vector<TUnitSourceDriver> drivers = {
        {vyr98, Vyr98In, OpenParadox98UnitSource},
        {vyr97, Vyr97In, OpenParadox97UnitSource},
        {isKvo2000, IsKvo2000In, OpenExchange<isKvo2000>},
        {IsKvo99a, IsKvo99In, OpenExchange<IsKvo99a>},
        {IsKvo98, IsKvo98In, OpenExchange<IsKvo98>},
        {LHP160, Lhp160In, OpenLhp160UnitSource},
        {OraQVT, OraQvtIn, OpenEnterpriseUnitSource},
        {OraIDC, OraIdcIn, OpenServerPlanUnitSource},
        {DBlite, LiteIn, OpenLiteUnitSource},
    };
    return drivers;
}

const TUnitSourceDriver* FindUnitSourceDriver(TTypDatLHP kind)
{
    for (const TUnitSourceDriver& d : UnitSourceDrivers())
        if (d.kind == kind) return &d;
    return nullptr;
}

std::unique_ptr<TUnitSource> OpenUnitSource(
    TTypDatLHP kind, const QString& folder, const TUnitSourceOptions& options)
{
    const TUnitSourceDriver* d = FindUnitSourceDriver(kind);
    if (!d) throw Exception(QString::fromUtf8("Pro data typu %1 není zdroj.").arg(int(kind)));
    return d->Open(folder, options);
}

TZjistenyZdroj DetectSourceKind(const QString& directoryText, bool acceptPre2011)
{
    TSourceFolder f = SurveySourceFolder(directoryText, acceptPre2011);
    TZjistenyZdroj r;
    r.directory = f.directory;
    r.messages = f.messages;
    r.openError = f.paradoxError;
    for (const TUnitSourceDriver& d : UnitSourceDrivers())
        if (d.Identify(f)) {
            r.kind = d.kind;
            break;
        }
    if (r.kind == LHP160) {
        r.lhcKod = f.lhp160Unit;
        r.lhcKodKnown = true;
    }
    if (r.kind == vyr97 || r.kind == vyr98) {
        r.lhcKod = f.paradoxUnit;
        r.lhcKodKnown = true;
    }
    if (r.kind == DBlite) r.jmenoLite = f.sqlitePlan;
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
            if (p >= 0) start = start.mid(p + 5);
            caption = QString::fromUtf8("Najdi adresář dat, ze kterých budeš načítat");
        } else {
            start = ini.ReadString(db, QStringLiteral("DATA_OBECNE"), QStringLiteral("C:"));
            caption = QString::fromUtf8("Obecné hledání");
        }
        dir = Chooser ? Chooser(caption, start, QStringLiteral("*.*")) : QString::fromLatin1(kNothingChosen);
    }

    const TZjistenyZdroj found = DetectSourceKind(dir, VMoznoNacitatData2010aStarsi);
    for (const QString& m : found.messages)
        if (m != found.openError) dx::ui::ui().message(m, dx::ui::MessageKind::Warning);
    if (!found.openError.isEmpty()) {
        // Nothing of another unit stays to be walked as if it were this one.
        FreeSources();
        SetTypDatLHP(NeniLHP);
        throw EUnitOpen(found.openError);
    }
    SetTypDatLHP(found.kind);
    if (found.lhcKodKnown && (found.kind == LHP160 || found.kind == vyr97 || found.kind == vyr98))
        LHC()->m_c.FLHC_KOD = found.lhcKod;
    if (found.kind == IsKvo98 || found.kind == IsKvo99a || found.kind == isKvo2000)
        m_adresarStandardu = found.directory;
    if (found.kind == DBlite) FjmenoLite = found.jmenoLite;
    if (found.kind == NeniLHP) return;

    const bool paradox = found.kind == vyr97 || found.kind == vyr98;
    if (paradox) {
        if (mazatMANAGER)
            ini.WriteString(db, QStringLiteral("MANAGER"), QStringLiteral("NE"));
        else
            SetBezDotazuNaAdresar(true);
    }
    if (odkudBudesNacitat) {
        ini.WriteString(db, QStringLiteral("DataNacist"), QStringLiteral("PATH=") + found.directory);
    } else {
        ini.WriteString(db, QStringLiteral("DATA_OBECNE"), found.directory);
        if (paradox) ini.WriteString(db, QStringLiteral("DATA"), QStringLiteral("PATH=") + found.directory);
    }
    m_adresarObecnychDat = found.directory;
}
