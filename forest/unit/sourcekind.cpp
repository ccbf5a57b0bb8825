// Source-kind detection: which kind of forest plan data a folder holds.
//
// Only the folder's own files are looked at, by name (letter case ignored)
// and through the table layer; no SQL text and no path text is made of
// anything the folder holds, so a file or folder name with quotes,
// semicolons or ".." in it is only ever a name.
#include "forest/unit/lesnicelek.h"

#include "forest/codes/helpers.h"
#include "forest/model/records/records.h"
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
    QFile f(path);
    QStringList lines;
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

// Opens a table of the folder read-only; none when it cannot be opened.
std::unique_ptr<dx::tables::TTable> OpenReadOnly(const QString& folder, const QString& file)
{
    auto t = std::make_unique<dx::tables::TTable>();
    t->SetDatabaseName(folder);
    t->SetTableName(file);
    t->SetReadOnly(true);
    try {
        t->Open();
    } catch (const std::exception&) {
        return nullptr;
    }
    return t;
}

} // namespace

QString TypDatLHPNazev(TTypDatLHP kind)
{
    switch (kind) {
    case LHP160: return QStringLiteral("LHP160");
    case vyr97: return QStringLiteral("Vyr97");
    case vyr98: return QStringLiteral("Vyr98");
    case IsKvo98: return QStringLiteral("IsKvo98");
    case IsKvo99a: return QStringLiteral("IsKvo99");
    case OraIDC: return QStringLiteral("OraIDC");
    case NeniLHP: return QStringLiteral("NeniLHP");
    case isKvo2000: return QStringLiteral("IsKvo2000");
    default: return QString();  // vyr99, OraQVT, DBlite
    }
}

TZjistenyZdroj DetectSourceKind(const QString& directoryText, bool acceptPre2011)
{
    TZjistenyZdroj r;
    QString dir = directoryText.trimmed();
    if (dir.endsWith(QLatin1Char('\\')) || (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))) dir.chop(1);
    r.directory = dir;

    if (dir == QLatin1String("ALIAS")) r.kind = OraIDC;
    if (dir.contains(QLatin1String("QVT-Oracle"))) r.kind = OraQVT;

    const QString folder = dx::paths::resolve(dir);
    const bool isFolder = !dir.isEmpty() && QFileInfo(folder).isDir();
    QStringList files;
    if (isFolder) files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);

    // LHP 160 sentence files: <unit>.<district>V, both parts digits.
    for (const QString& name : files) {
        if (!name.endsWith(QLatin1Char('V'), Qt::CaseInsensitive)) continue;
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot < 0) continue;
        const QString unit = name.left(dot);
        const QString district = name.mid(dot + 1).chopped(1);
        if (!AllDigits(unit) || !AllDigits(district)) continue;
        bool ok = false;
        const qint32 code = unit.toInt(&ok);
        if (!ok) continue;  // too many digits for a unit code
        r.kind = LHP160;
        if (!r.lhcKodKnown) {
            r.lhcKod = code;
            r.lhcKodKnown = true;
        } else if (code != r.lhcKod) {
            r.messages.append(QString::fromUtf8("V adresáři ") + dir + QString::fromUtf8("jsou data lhc č.")
                              + QString::number(r.lhcKod) + QString::fromUtf8(" i lhc č.") + QString::number(code)
                              + QString::fromUtf8(". Načítám pouze lhc č.") + QString::number(r.lhcKod)
                              + QStringLiteral(" ."));
        }
    }

    // The institute's exchange files.
    if (isFolder && !FileIn(folder, QStringLiteral("PP.FST")).isEmpty()) {
        const QString jp = FileIn(folder, QStringLiteral("JP.FST"));
        if (jp.isEmpty() || !ExchangeHeaderHasItem(jp, QStringLiteral("POR"))) {
            r.kind = IsKvo98;
        } else {
            const QStringList katalog = FirstLines(FileIn(folder, QStringLiteral("KATALOG.FST")), 1);
            r.kind = !katalog.isEmpty() && katalog.first().trimmed() == QLatin1String("2000") ? isKvo2000 : IsKvo99a;
        }
    }

    // Paradox tables: the unit header tells the 1998 layout from the older one.
    if (isFolder && !FileIn(folder, QStringLiteral("OST_POZ.DB")).isEmpty()) {
        dx::tables::Session::RemovePassword(QString::fromLatin1(kOvr98Password));
        dx::tables::Session::AddPassword(QString::fromLatin1(kOvr98Password));
        if (QFileInfo(folder).isWritable()) DeleteParadoxLockFiles(folder);
        if (auto lhc = OpenReadOnly(folder, QStringLiteral("LHC.DB"))) {
            r.kind = lhc->FindField(QStringLiteral("LHC_PN_PRO")) ? vyr98 : vyr97;
            r.lhcKod = 0;
            lhc->First();
            if (!lhc->IsEmpty())
                if (dx::tables::TField* f = lhc->FindField(QStringLiteral("LHC_KOD")))
                    r.lhcKod = DigitsToIntSafe(f->AsString());
            r.lhcKodKnown = true;
        } else {
            r.messages.append(QString::fromUtf8("Nelze otevřít tabulku LHC.DB v adresáři ") + dir);
        }
        if (r.kind == vyr97 || r.kind == vyr98) {
            auto etaz = OpenReadOnly(folder, QStringLiteral("ETAZ.DB"));
            if (etaz && !etaz->FindField(QStringLiteral("PODIL_ET")) && !acceptPre2011) {
                r.messages.append(QString::fromUtf8("Data nejsou kompatibilní s vyr2011."));
                r.kind = NeniLHP;
            }
        }
    }

    // A SQLite plan database, when nothing else was found.
    if (isFolder && r.kind == NeniLHP)
        for (const QString& name : files)
            if (QFileInfo(name).suffix().compare(QLatin1String("s3db"), Qt::CaseInsensitive) == 0) {
                r.jmenoLite = name;
                r.kind = DBlite;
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
            if (p >= 0) start = start.mid(p + 5);
            caption = QString::fromUtf8("Najdi adresář dat, ze kterých budeš načítat");
        } else {
            start = ini.ReadString(db, QStringLiteral("DATA_OBECNE"), QStringLiteral("C:"));
            caption = QString::fromUtf8("Obecné hledání");
        }
        dir = Chooser ? Chooser(caption, start, QStringLiteral("*.*")) : QString::fromLatin1(kNothingChosen);
    }

    const TZjistenyZdroj found = DetectSourceKind(dir, VMoznoNacitatData2010aStarsi);
    for (const QString& m : found.messages) dx::ui::ui().message(m, dx::ui::MessageKind::Warning);
    SetTypDatLHP(found.kind);
    if (found.lhcKodKnown && (found.kind == LHP160 || found.kind == vyr97 || found.kind == vyr98))
        LHC()->m_c.FLHC_KOD = found.lhcKod;
    if (found.kind == IsKvo98 || found.kind == IsKvo99a || found.kind == isKvo2000)
        m_adresarStandardu = found.directory;
    if (found.kind == DBlite) FjmenoLite = found.jmenoLite;
    if (found.kind == NeniLHP) return;

    const bool paradox = found.kind == vyr97 || found.kind == vyr98;
    if (paradox) {
        if (mazatMANAGER) ini.WriteString(db, QStringLiteral("MANAGER"), QStringLiteral("NE"));
        else SetBezDotazuNaAdresar(true);
    }
    if (odkudBudesNacitat) {
        ini.WriteString(db, QStringLiteral("DataNacist"), QStringLiteral("PATH=") + found.directory);
    } else {
        ini.WriteString(db, QStringLiteral("DATA_OBECNE"), found.directory);
        if (paradox) ini.WriteString(db, QStringLiteral("DATA"), QStringLiteral("PATH=") + found.directory);
    }
    m_adresarObecnychDat = found.directory;
}
