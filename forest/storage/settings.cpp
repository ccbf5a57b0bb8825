/*
 * Works out where a unit's data and PHS folders are, asking for the data directory where that is
 * allowed, and fills the edition flags and options from phs.ini. Both ReadStorageSettings
 * functions put the question first and call ReadPhsIni afterwards, so a failed question leaves the
 * two records untouched. The Ovr98 reading derives the PHS folder from the answer, while the Lite
 * one takes its folders from the database paths. The switch for the question is shared by the
 * whole process and has to be set before either reading starts.
 */
#include "forest/storage/settings.h"

#include "platform/errors/exception.h"
#include "platform/ini/inifile.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"

#include <QFileInfo>

namespace {

const QString kObecne = QStringLiteral("ObecneParametry");
const QString kDatabase = QStringLiteral("DATABASE");

bool g_bezDotazuNaAdresar = false;

// The text after the first "=" (the whole text without one).
QString AfterFirstEquals(const QString& text)
{
    // Cutting at the first sign keeps later ones in the directory: "PATH=/a=b" gives "/a=b".
    const int i = text.indexOf(QLatin1Char('='));
    return i < 0 ? text : text.mid(i + 1);
}

// The folder of a path: the text before its last separator (either kind);
// the whole text without one.
QString FolderOf(const QString& path)
{
    // A missing separator gives -1, so the larger index is the last separator of either kind:
    // "C:/A\plan.db" has them at 2 and 4 and gives "C:/A".
    const int i = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return i < 0 ? path : path.left(i);
}

}  // namespace

bool BezDotazuNaAdresar() { return g_bezDotazuNaAdresar; }
void SetBezDotazuNaAdresar(bool on) { g_bezDotazuNaAdresar = on; }

bool IsStorageYes(const QString& text)
{
    QString t;
    // Blanks inside the text go too, so "A N O" is a yes; an empty text stays empty and is a no.
    for (QChar c : text)
        if (!c.isSpace()) t += c;
    return t.toUpper() == QLatin1String("ANO");
}

QString DvxIniPath() { return dx::paths::besideProgram(QStringLiteral("dvx.ini")); }

// A missing key overwrites the field with its default instead of keeping the old value. The
// exceptions are VerzeProMorvel without withMorvel and a mode text that is not recognised.
void ReadPhsIni(const QString& phsIniPath, TEditionSettings& edition, TNastaveniPHS& options, bool withMorvel)
{
    const dx::ini::TIniFile ini(phsIniPath);
    // The default passes through the same yes rule as a read text; "CHYB" is not "ANO", so a
    // missing key means off unless the call names another default.
    auto flag = [&](const char* key, const QString& def = QStringLiteral("CHYB")) {
        return IsStorageYes(ini.ReadString(kObecne, QLatin1String(key), def));
    };
    const QString ano = QStringLiteral("ANO"), ne = QStringLiteral("NE");

    edition.VerzeProPark = flag("VerzeProNarodniPark");
    if (withMorvel) edition.VerzeProMorvel = flag("VerzeProMorvel");
    edition.VerzeProVRMDolvin = flag("VerzeProVRMDolvin");
    edition.VerzeProTalvo = flag("VerzeProTALVO");
    options.Katastr6mist9Mist
        = ini.ReadString(kObecne, QStringLiteral("Katastr6mist9Mist"), QStringLiteral("dleDat"));
    // The key and the field are spelled differently; the key has to stay as existing phs.ini files
    // write it.
    edition.VerzeProArdvel = flag("VerzeProArdenol");
    options.ReviryOd1VKazdeSprave = flag("ReviryOd1VKazdeSprave");
    options.DleBordalaAVrnelikaUpozadovaniSmrku = flag("DleBordalaAVrnelikaUpozadovaniSmrku");
    options.ODVOZ_TEZzHS = flag("ODVOZ_TEZzHS");
    options.VMzdNeexportovatMezeruJakoNuluAniKdyzMZDMusiByt
        = flag("VMzdNeexportovatMezeruJakoNuluAniKdyzMZDMusiByt");
    // A missing key yields dleKobranky2011, even though a new TEditionSettings starts at normalne.
    const QString mode = ini.ReadString(
        kObecne, QStringLiteral("ZpusobVyplneniPovinnehoMZD"), QStringLiteral("dleKobranky2011"));
    // Exact comparison, letter case included; anything else keeps the mode.
    if (mode == QLatin1String("normalne"))
        edition.ZpusobVyplneniPovinnehoMZD = normalne;
    else if (mode == QLatin1String("dleTorkvy"))
        edition.ZpusobVyplneniPovinnehoMZD = dleTorkvy;
    else if (mode == QLatin1String("dleKobranky2011"))
        edition.ZpusobVyplneniPovinnehoMZD = dleKobranky2011;
    options.probirky_Z_Tabulky = flag("probirky_Z_Tabulky");
    options.ZasetrovatHodnotnePrimesy = flag("ZasetrovatHodnotnePrimesy");
    options.PocitatHSdleZatwinPostaru = flag("PocitatHSdleZatwinPostaru", ano);
    options.triditKategoriePredHSdleZATWIN = flag("triditKategoriePredHSdleZATWIN", ne);
    options.DoplnovatKtgZvlOchrZeSamostTabulek = flag("DoplnovatKtgZvlOchrZeSamostTabulek", ano);
    options.CelOddZahrn = flag("CelOddZahrn", ne);
    options.CiselnikZvlStBezOchrPrir = flag("CiselnikZvlStBezOchrPrir", ano);
}

QString AskDataDirectoryIfWanted(const QString& dataPathText, const TDataDirectoryChooser& chooser)
{
    const QString manager = dx::ini::TIniFile(DvxIniPath())
                                .ReadString(kDatabase, QStringLiteral("MANAGER"), QStringLiteral("ANO"));
    // An empty chooser must be caught here, since calling an empty std::function throws. MANAGER
    // is compared as it stands, so "ne" still asks.
    if (manager == QLatin1String("NE") || BezDotazuNaAdresar() || !chooser) return dataPathText;
    // Drops the prefix by length, so the text must begin with "PATH=" in either case:
    // "path=\dwx\data\zdroj" starts the chooser at "\dwx\data\zdroj".
    const QString chosen = chooser(
        QString::fromUtf8("Vyhledej adresář dat vyru."), dataPathText.mid(5), QStringLiteral("*.DB"));
    // Thrown before the write below, which is what keeps the stored DATA unchanged.
    if (chosen == QLatin1String(kNothingChosen) || chosen.isEmpty())
        throw Exception(QString::fromUtf8("Neúspěšné otevření souboru s údaji."));
    const QString text = QStringLiteral("PATH=") + chosen;
    dx::ini::TIniFile(DvxIniPath()).WriteString(kDatabase, QStringLiteral("DATA"), text);
    return text;
}

QString PhsPathTextOf(const QString& dataPathText)
{
    // The separator itself is kept, so its kind survives: in "PATH=/a/data" it is at 7, and the
    // first 8 characters plus "PHS" give "PATH=/a/PHS".
    const int i
        = std::max(dataPathText.lastIndexOf(QLatin1Char('/')), dataPathText.lastIndexOf(QLatin1Char('\\')));
    return dataPathText.left(i + 1) + QStringLiteral("PHS");
}

TOvr98SettingsPaths ReadStorageSettingsOvr98(
    TEditionSettings& edition, TNastaveniPHS& options, const TDataDirectoryChooser& chooser)
{
    TOvr98SettingsPaths p;
    const QString stored
        = dx::ini::TIniFile(DvxIniPath())
              .ReadString(kDatabase, QStringLiteral("DATA"), QStringLiteral("path=\\dwx\\data\\zdroj"));
    // Must come before the PHS path is derived: choosing "/new/data" also moves the reading to
    // "/new/PHS/phs.ini".
    p.dataPathText = AskDataDirectoryIfWanted(stored, chooser);
    p.phsPathText = PhsPathTextOf(p.dataPathText);
    p.dataDirectory = AfterFirstEquals(p.dataPathText);
    p.phsDirectory = AfterFirstEquals(p.phsPathText);
    // Has to run before the code-list check below, because it assigns CiselnikZvlStBezOchrPrir and
    // would undo the check's result.
    ReadPhsIni(p.phsDirectory + QStringLiteral("/phs.ini"), edition, options, false);
    // Without the code list of special states free of nature protection the
    // full list serves, whatever phs.ini says.
    if (!QFileInfo(dx::paths::resolve(ExpandRootPath(QStringLiteral("CISELNIK/ZVL_STBzOchr.DB")))).isFile())
        options.CiselnikZvlStBezOchrPrir = false;
    return p;
}

void ReadStorageSettingsLite(const QString& planDatabase, const QString& phsDatabase,
    TEditionSettings& edition, TNastaveniPHS& options, const TDataDirectoryChooser& chooser)
{
    // The data path names the plan database's folder; the question runs on
    // it as on the Paradox one, but nothing is connected with its answer.
    AskDataDirectoryIfWanted(QStringLiteral("PATH=") + FolderOf(planDatabase), chooser);
    // The folder comes from phsDatabase whatever was chosen above: "/u/phs/x.db" leads to
    // "/u/phs/phs.ini".
    ReadPhsIni(FolderOf(phsDatabase) + QStringLiteral("/phs.ini"), edition, options, true);
}
