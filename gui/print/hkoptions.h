#pragma once
// Layout options of the management book: section "Hosp_Kniha" of the
// unit's PHS.ini, read afresh for every stand, and the print colour of the
// unit's catalogue item. Each field is named as its key.
#include <QColor>
#include <QString>

class TLesniCelek;

enum class THKJazyk { Cesky = 0, Nemecky = 1, Anglicky = 2, Rakousko = 3 };

struct THKOptions {
    int Cislovat_od_strany = 0;
    int Tisknout_jen_stranu = 0;
    int TloustkaSilneCary = 0;  // as written; 0: the density's default
    THKJazyk Jazyk = THKJazyk::Cesky;
    bool Zhusteny_Tisk = true;
    double odsazeniRadkuOdHornihoOkraje = 2.0833;
    int RezimStran = 0;  // page-side mode 0..4
    bool strankovatPoMax3Skupinach = true;
    bool smazatZruseneStatuty = true;
    bool Tisk_Majitele = true;
    bool Tisk_Druh_maj = true;
    bool textMajitele = false;
    bool Misto_Dilce_Porost = false;
    bool I_Dilec_I_Porost = true;
    bool netiskODDPl = false;
    bool Tisk_Vymera = false;
    bool Tisk_OLH = true;
    bool Tisk_Useku = false;
    bool mistoUsekuRevir = false;
    bool Organizacni_ur_Dle_HMT = false;
    bool barvaPozDleKategorie = false;
    bool PodbarvitPSKsIndexem_o = false;
    bool BilePodFontem = true;
    bool tiskPocetCasti = true;
    bool StareOznDoPozn = false;
    bool InterniPoznamka = false;
    bool tiskPribVzd = false;
    bool tisknoutLV = false;
    bool CilovyHospSoub = false;
    bool CilovyHospSoubVypocteny = false;
    bool Tisk_Ter_Typu = false;
    bool tisknoutPOT_VLAST = true;
    bool mistoSkutPl_PlochaParcialni = true;
    bool Tisk_Obmyti_Obnovni_Dobu = true;
    bool GenPuvod = false;
    bool probirkuPoHA = false;
    bool tisknoutImise = true;
    bool Tisk_0_v_Imisich = true;
    bool Tisk_Kvality_Dreviny_Misto_Sousi = false;
    bool mistoSousiRedPlDreviny = false;
    bool Tisk_Nasobnost = true;
    bool Tisk_Nasobnost_Zasahu = true;
    bool Tisk_Plocha_dreviny_k_zalesneni = true;
    bool mistoZalesneniObnovaLesa = false;
    // Section ObecneParametry.
    bool ReviryOd1VKazdeSprave = false;
    // The print colour (white, yellow or green).
    QColor BarvaTisku = QColor(0xFF, 0xFF, 0xFF);
    // The colour's name as read (the catalogue item keeps it).
    QString BarvaTiskuNazev = QStringLiteral("bílá");

    bool German() const { return Jazyk == THKJazyk::Nemecky || Jazyk == THKJazyk::Rakousko; }
    bool English() const { return Jazyk == THKJazyk::Anglicky; }
};

// Reads the options of the unit (its PHS.ini; the print colour from its
// catalogue item when it came from one). Messages (conflicting page-side
// switches, an unknown language, an unreadable top offset) go through the
// user-interaction service. Throws Exception naming the key and the value
// when a page number is no integer.
THKOptions ReadHKOptions(TLesniCelek& unit);
// The same from a PHS.ini path and an identifi.ini path (empty: none).
THKOptions ReadHKOptionsFromFiles(const QString& phsIni, const QString& identifiIni);
