/*
 * Turns the text values of two ini files into a filled THKOptions. ReadHKOptions works out the two
 * paths from the unit and its catalogue item, and ReadHKOptionsFromFiles does the reading, so it
 * can also be run on plain paths. One TReader serves the layout section, and its values pass
 * through parsers for switches, numbers, the language and the page sides. The defaults are given
 * as text and go through the same parsers as values from the file.
 */
#include "gui/print/hkoptions.h"

#include "core/text/textutils.h"
#include "forest/catalogue/catalogueitem.h"
#include "forest/codes/text.h"
#include "forest/unit/lesnicelek.h"
#include "platform/errors/exception.h"
#include "platform/ini/inifile.h"
#include "platform/ini/inifunctions.h"
#include "platform/ui/userinteraction.h"

#include <QDir>

#include <memory>

namespace {

const QString kSection = QStringLiteral("Hosp_Kniha");

// Reads keys of the layout section and turns them into typed values. With an empty path no ini
// file is opened and each key yields its default.
class TReader {
public:
    // The file is resolved and read once for all the keys of a stand.
    explicit TReader(const QString& file)
        : m_ini(file.isEmpty() ? nullptr : std::make_unique<dx::ini::TIniFile>(file))
    {
    }

    QString Text(const char* key, const char* defaultValue) const
    {
        if (!m_ini) return QString::fromUtf8(defaultValue);
        return m_ini->ReadString(kSection, QString::fromLatin1(key), QString::fromUtf8(defaultValue));
    }
    // Goes by the start of the text, so the defaults "ANO" and "AN0" both mean on. A key present
    // with an empty value means off, whatever its default.
    bool Switch(const char* key, const char* defaultValue) const
    {
        return StartsWithAOrT(Text(key, defaultValue));
    }
    // A page number: the whole value as an integer; anything else stops the
    // print with the key and the value named.
    int Page(const char* key) const
    {
        const QString value = Text(key, "0");
        bool ok = false;
        const int n = ParseWholeInt(value, ok);
        if (!ok)
            throw Exception(
                QStringLiteral("Hodnota \"%1\" klíče %2 v sekci %3 souboru %4 není celé číslo.")
                    .arg(value, QString::fromLatin1(key), kSection, m_ini ? m_ini->FileName() : QString()));
        return n;
    }

private:
    std::unique_ptr<dx::ini::TIniFile> m_ini;
};

// Compares the upper-cased name, so "nemecky" and "NEMECKY" are the same. An unknown name is
// reported in upper case and the print goes on in Czech.
THKJazyk ParseLanguage(const QString& text)
{
    const QString upper = text.toUpper();
    if (upper == QLatin1String("CESKY")) return THKJazyk::Cesky;
    if (upper == QLatin1String("NEMECKY")) return THKJazyk::Nemecky;
    if (upper == QLatin1String("ANGLICKY")) return THKJazyk::Anglicky;
    if (upper == QLatin1String("RAKOUSKO")) return THKJazyk::Rakousko;
    dx::ui::ui().message(QStringLiteral("String\"%1\" není názvem jazyka.").arg(upper));
    return THKJazyk::Cesky;
}

// The five page-side switches in their order; the mode of each is its
// index. The last one set wins, every further one set is reported.
int ReadPageSideMode(const TReader& r)
{
    // The position in this array is the mode stored in RezimStran, so reordering changes what a
    // mode means; the defaults must stay in step with the keys.
    static const char* const kKeys[] = {
        "Jednostr_jako_leve", "Jen_leve_stranky", "Jen_prave_stranky", "Oboustranne", "Jednostr_jako_prave"};
    static const char* const kDefaults[] = {"ANO", "NE", "NE", "NE", "NE"};
    // -1 means no switch seen yet. With switches 0 and 2 on, the loop sets 0, reports the conflict
    // once and ends with 2; with 2, 3 and 4 on it reports twice and ends with 4.
    int mode = -1;
    for (int i = 0; i < 5; ++i) {
        if (!r.Switch(kKeys[i], kDefaults[i])) continue;
        if (mode >= 0)
            dx::ui::ui().message(QStringLiteral(
                "Z parametrů \"Jednostr_jako_leve\",\"Jen_leve_stranky\",\"Jen_prave_stranky\","
                "\"Oboustranne\",\"Jednostr_jako_prave\"  může mít ANO jen jeden."));
        mode = i;
    }
    // With all five off the result is the same as for the last switch alone.
    return mode < 0 ? 4 : mode;
}

// The book knows three print colours; any other name (compared exactly)
// prints white.
QColor PrintColour(const QString& name)
{
    if (name == QStringLiteral("žlutá")) return QColor(0xFF, 0xFF, 0x00);
    if (name == QStringLiteral("zelená")) return QColor(0x00, 0x80, 0x00);
    return QColor(0xFF, 0xFF, 0xFF);
}

}  // namespace

THKOptions ReadHKOptionsFromFiles(const QString& phsIni, const QString& identifiIni)
{
    const TReader r(phsIni);
    THKOptions o;
    // The page numbers come first, so a value that is no integer throws before any message about
    // the language or the page sides appears.
    o.Cislovat_od_strany = r.Page("Cislovat_od_strany");
    o.Tisknout_jen_stranu = r.Page("Tisknout_jen_stranu");
    // Loose text is accepted: "4 body" gives 4 and "silná" gives 0, which leaves the pen width to
    // the density.
    o.TloustkaSilneCary = DigitsToIntSafe(r.Text("TloustkaSilneCary", "0"));
    o.Jazyk = ParseLanguage(r.Text("Jazyk", "CESKY"));
    o.Zhusteny_Tisk = r.Switch("Zhusteny_Tisk", "ANO");
    o.odsazeniRadkuOdHornihoOkraje = TextToFloat(r.Text("odsazeniRadkuOdHornihoOkraje", "2.0833"));
    o.RezimStran = ReadPageSideMode(r);
    o.strankovatPoMax3Skupinach = r.Switch("strankovatPoMax3Skupinach", "ANO");
    o.smazatZruseneStatuty = r.Switch("smazatZruseneStatuty", "ANO");
    o.Tisk_Majitele = r.Switch("Tisk_Majitele", "ANO");
    o.Tisk_Druh_maj = r.Switch("Tisk_Druh_maj", "ANO");
    o.textMajitele = r.Switch("textMajitele", "NE");
    o.Misto_Dilce_Porost = r.Switch("Misto_Dilce_Porost", "NE");
    o.I_Dilec_I_Porost = r.Switch("I_Dilec_I_Porost", "ANO");
    o.netiskODDPl = r.Switch("netiskODDPl", "NE");
    o.Tisk_Vymera = r.Switch("Tisk_Vymera", "NE");
    o.Tisk_OLH = r.Switch("Tisk_OLH", "ANO");
    o.Tisk_Useku = r.Switch("Tisk_Useku", "NE");
    o.mistoUsekuRevir = r.Switch("mistoUsekuRevir", "NE");
    o.Organizacni_ur_Dle_HMT = r.Switch("Organizacni_ur_Dle_HMT", "NE");
    o.barvaPozDleKategorie = r.Switch("barvaPozDleKategorie", "NE");
    o.PodbarvitPSKsIndexem_o = r.Switch("PodbarvitPSKsIndexem_o", "NE");
    o.BilePodFontem = r.Switch("BilePodFontem", "ANO");
    o.tiskPocetCasti = r.Switch("tiskPocetCasti", "ANO");
    o.StareOznDoPozn = r.Switch("StareOznDoPozn", "NE");
    o.InterniPoznamka = r.Switch("InterniPoznamka", "NE");
    o.tiskPribVzd = r.Switch("tiskPribVzd", "NE");
    o.tisknoutLV = r.Switch("tisknoutLV", "NE");
    o.CilovyHospSoub = r.Switch("CilovyHospSoub", "NE");
    o.CilovyHospSoubVypocteny = r.Switch("CilovyHospSoubVypocteny", "NE");
    o.Tisk_Ter_Typu = r.Switch("Tisk_Ter_Typu", "NE");
    o.tisknoutPOT_VLAST = r.Switch("tisknoutPOT_VLAST", "ANO");
    o.mistoSkutPl_PlochaParcialni = r.Switch("mistoSkutPl_PlochaParcialni", "ANO");
    o.Tisk_Obmyti_Obnovni_Dobu = r.Switch("Tisk_Obmyti_Obnovni_Dobu", "AN0");
    o.GenPuvod = r.Switch("GenPuvod", "NE");
    o.probirkuPoHA = r.Switch("probirkuPoHA", "NE");
    o.tisknoutImise = r.Switch("tisknoutImise", "ANO");
    o.Tisk_0_v_Imisich = r.Switch("Tisk_0_v_Imisich", "AN0");
    o.Tisk_Kvality_Dreviny_Misto_Sousi = r.Switch("Tisk_Kvality_Dreviny_Misto_Sousi", "NE");
    o.mistoSousiRedPlDreviny = r.Switch("mistoSousiRedPlDreviny", "NE");
    o.Tisk_Nasobnost = r.Switch("Tisk_Nasobnost", "ANO");
    o.Tisk_Nasobnost_Zasahu = r.Switch("Tisk_Nasobnost_Zasahu", "ANO");
    o.Tisk_Plocha_dreviny_k_zalesneni = r.Switch("Tisk_Plocha_dreviny_k_zalesneni", "ANO");
    o.mistoZalesneniObnovaLesa = r.Switch("mistoZalesneniObnovaLesa", "NE");

    // This key lives in another section, so it is read past TReader; with no path the field keeps
    // its default of false.
    if (!phsIni.isEmpty())
        o.ReviryOd1VKazdeSprave = StartsWithAOrT(ReadIniString(phsIni, QStringLiteral("ObecneParametry"),
            QStringLiteral("ReviryOd1VKazdeSprave"), QStringLiteral("NE")));

    // The print colour: the catalogue item's identifi.ini when there is
    // one, else PHS.ini.
    const QString colourFile = identifiIni.isEmpty() ? phsIni : identifiIni;
    // The two files are not merged: once an identifi.ini path is given, a colour missing there
    // becomes white even if PHS.ini names one.
    QString colourName = QStringLiteral("bílá");
    if (!colourFile.isEmpty())
        colourName = ReadIniString(colourFile, QStringLiteral("LHC_pomocnych_Souboru"),
            QStringLiteral("Barva_tisku_v_sep_HK"), QStringLiteral("bílá"));
    o.BarvaTisku = PrintColour(colourName);
    // Keeps the name as read, even one that PrintColour does not know: "šedá" prints white but
    // stays "šedá" here.
    o.BarvaTiskuNazev = colourName;
    return o;
}

THKOptions ReadHKOptions(TLesniCelek& unit)
{
    const QString phs = QDir(unit.PHSNazev()).filePath(QStringLiteral("PHS.ini"));
    TpolozkaSeznamuCelku* item = unit.PolozkaSeznamuCelkuOdkudPochazi();
    const QString identifi
        = item ? QDir(item->AdresarPomDat_SC).filePath(QStringLiteral("identifi.ini")) : QString();
    THKOptions o = ReadHKOptionsFromFiles(phs, identifi);
    // Reading the options also changes the catalogue item; a unit without an item skips this step.
    if (item) item->SetColorStr_SC(o.BarvaTiskuNazev);
    return o;
}
