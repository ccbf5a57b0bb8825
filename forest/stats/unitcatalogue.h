#pragma once
// The catalogue of the forest management units on this computer
// (TpolozkaSeznamuCelkuMN): built from the units' auxiliary-data folders or
// by scanning folders of the disk for unit data.
//
// Every unit of the catalogue is a TpolozkaSeznamuCelku (its codes, name,
// data folder, kind of data and settings, forest/catalogue/catalogueitem.h)
// with an auxiliary folder "<code>_<n>.pom" of its own directly below the
// catalogue's root AdresarPomDatu; the settings file identifi.ini there is
// the unit's registration, so the catalogue can always be rebuilt from the
// root. Items are named "POL_LHC <n>", n being the number of items when the
// item was added.
//
// The disk scan searches the folders named in the section
// [ProhledavaneDisky] of dvx.ini (the values of the section's keys, in file
// order; the key names are free) and accepts the kinds of data named in
// [NacitaneFormaty] (CatalogueKindName, letter case ignored). A value that
// is a lone drive letter ("C", "d:", "E:\") names nothing on this system:
// it is reported once per scan and skipped.
//
// Data folders and the root given as relative paths are taken from the root
// directory (rootpaths.h), as data paths of scripts are; the build registers
// the sample unit that way (its data folder "LHC/<code>/data"), so that a
// copy of the data root keeps a working catalogue.
#include "core/tools/tool.h"
#include "forest/catalogue/catalogueitem.h"
#include "forest/element/forestelement.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TLesniCelek;
class TObdelniky;
class TObdelnikyMN;

// How alike two catalogue items are; lower is more alike (PodobnostPolozek).
enum TPodobnostPolozkyCelku : quint8 {
    Shodna = 0,
    LisiSeAdresar = 1,
    LisiSeLHC_KOD_ID = 2,
    ShodnyAdresarATypANeniOracle = 3,
    lisiSeLHP_OD_DO = 4,
    ShodnyLHC_KODATypaLHP_OD_DO = 5,
    ShodnyLHC_NAZATypaLHP_OD_DO = 6,
    LisiSeTypShodnyLHC_KOD_LHC_NAZ_LHP_OD_DO = 7,
    LisiSeAdresarLHP_OD_DO = 8,
    ShodnyLHC_KODATyp = 9,
    ShodnyLHC_NAZATyp = 10,
    LisiSeTypShodnyLHC_KOD_LHC_NAZ = 11,
    ShodnyLHC_KOD = 12,
    ShodnyLHC_NAZ = 13,
    LisiSeUplne = 14,
};

// The grade of item I against the candidate P. Codes compare as numbers,
// texts exactly; "the same plan years" means both LHP_OD_Sc and LHP_DO_Sc.
// Rows of the grade table are tried from the top, the first that fits wins:
//   same code, same name: kind, folder, plan ID, years all same -> Shodna;
//     kind and folder same, plan ID same, years differ -> lisiSeLHP_OD_DO;
//     kind and folder same, plan ID differs, years same -> LisiSeLHC_KOD_ID;
//     kind and folder same, plan ID and years differ -> 3, or 4 when I's
//     kind is a database of several unit versions (unitVersions: the
//     server plan database, "OraIDC");
//     kind same, folder differs: years same -> 1, else 8;
//     kind differs: years same -> 7, else 11;
//   otherwise, folder and kind same and I's kind not of unit versions -> 3;
//   same code only: kind and years same -> 5, kind same -> 9, else 12;
//   same name only: kind and years same -> 6, kind same -> 10, else 13;
//   nothing alike -> LisiSeUplne.
TPodobnostPolozkyCelku PodobnostPolozek(const TpolozkaSeznamuCelku& I, const TpolozkaSeznamuCelku& P);

// The name of a kind of data as the catalogue keeps it (TypDatLHP_St_SC)
// and [NacitaneFormaty] lists it: "LHP160", "Vyr97", "Vyr98", "IsKvo98",
// "IsKvo99", "OraIDC", "NeniLHP", "IsKvo2000"; the kinds without a display
// name go by their enumeration names: the SQLite plan database "DBlite",
// "OraQVT", "vyr99".
QString CatalogueKindName(TTypDatLHP kind);

// What the catalogue takes from the unit data in a folder: the kind of data
// found through the source-kind drivers (DetectSourceKind), then the unit
// header read quickly and without writing anything: a SQLite plan database
// read-only through the plan reader, any other kind through a read-only
// data set of its own (a kind that cannot be read yet is reported and gives
// no header). notAUnit: the folder holds no unit (nothing a driver claims,
// or a SQLite database that is not a plan: code lists, PHS tables).
struct THlavickaCelku {
    TTypDatLHP kind = NeniLHP;
    QString kindName;   // CatalogueKindName(kind)
    QString directory;  // the folder as detection gives it (trimmed)
    qint32 LHC_KOD = 0;
    qint32 LHC_KOD_ID = 0;
    QString LHC_NAZ, LHP_OD, LHP_DO;  // trimmed
    QString AdresarMapy;              // trimmed
    bool headerRead = false;
    bool notAUnit = false;
};
// Detects the kind of the folder (relative: from the root directory). When
// accepted is given, the header is read only for a kind it lists (letter
// case ignored); otherwise for any kind. Messages of detection and reading
// go to the user; a folder whose data cannot be opened is reported and
// answers with headerRead false. The process's current unit is the same
// afterwards.
THlavickaCelku NactiRychlePolozkyLHC(const QString& folder, const QStringList* accepted = nullptr);
// Gives the item the header's codes, name, plan years, data folder, map
// folder and kind name, and makes it visible; nothing else changes.
void PrevezmiHlavicku(TpolozkaSeznamuCelku& item, const THlavickaCelku& h);

// The set of catalogue items (prefix "POL_LHC"). Items are its children.
class TpolozkaSeznamuCelkuMN : public TLesniMnozina {
    KAVRA_CLASS(TpolozkaSeznamuCelkuMN, TLesniMnozina)
public:
    TpolozkaSeznamuCelkuMN();
    ~TpolozkaSeznamuCelkuMN() override;
    static void DescribeClass(TClassBuilder<TpolozkaSeznamuCelkuMN>& b);

    TpolozkaSeznamuCelku* At(int i);
    // The items in set order (not owned).
    std::vector<TpolozkaSeznamuCelku*> Polozky();
    // A new item, named by the number of items before it, appended and
    // returned (owned by the set).
    TpolozkaSeznamuCelku* PridejPolozku();

    // The root below which the auxiliary folders lie, as set: blank means
    // the program's folder (the writable root here). Setting a relative
    // folder stores it taken from the root directory. The items' new
    // auxiliary folders are made below it (catalogueitem.h reads it).
    QString AdresarPomDatu() const { return m_adresarPomDatu; }
    void SetAdresarPomDatu(const QString& folder);
    // The folder searched for "*.pom": AdresarPomDatu, else the writable root.
    QString KorenPomDat() const;

    // The folders the disk scan searches and the kinds it accepts: the
    // values of the sections [ProhledavaneDisky] and [NacitaneFormaty] of
    // dvx.ini (DvxIniPath), read on the first use and kept. A missing file
    // or section is told to the user as
    //   Chybí soubor "<file>" nebo v něm sekce "<section>".
    // and gives an empty list.
    const QStringList& ProhledavaneDisky();
    const QStringList& NacitaneFormaty();

    // Settings the main window keeps here (KontrolovatSdileni is the set's own).
    bool MistoRozhodnutiDokumenty = false;
    QString TriditLHC;
    QString AdresaMojeMapSQL;

    // ---- building the catalogue ----
    // Appends the units found in the folders of ProhledavaneDisky (each
    // searched to any depth, links not followed): a folder holding a file
    // named LHC.DB or PP.FST (any letter case) or a SQLite database
    // ("*.s3db") is a candidate; a candidate of an accepted kind whose
    // header reads becomes a new visible item with its codes, name, plan
    // years, data folder, map folder and kind, and no auxiliary folder yet.
    // Nothing already listed is removed or merged. A progress display
    // "Načítám LHP z disku <folder>" runs per folder.
    void nactiZPocitace();
    // Empties the catalogue and adds an item per entry "*.pom" of KorenPomDat
    // (in the order the file system lists them; a root without entries gives
    // an empty catalogue), its settings read from the entry. An item that
    // comes out detached (Viditelny false) is freed, or with INeviditelne
    // kept and made visible.
    void NactizAdresaruPomDat(bool INeviditelne);
    // Saves every item in item order (UlozDoPomDatVcetneAdresare: an item
    // without an auxiliary folder gets one below KorenPomDat). True when all
    // were saved; a failure is reported by the item and the rest are saved.
    bool UlozAdresarePomDat();

    // ---- queries ----
    // The last item with this code, plan ID, data folder and first plan year
    // (codes as numbers, texts exactly); none when nothing matches.
    TpolozkaSeznamuCelku* VyhovujiciPolozka(
        qint32 VLHC_KOD, qint32 VLHC_KOD_ID, const QString& VAdresarObecnychDat, const QString& VLHP_OD);
    // The first item of the lowest grade against Pol1 (PodobnostPolozek),
    // stopping at the first Shodna; podobnost gets the grade. None and
    // LisiSeUplne when the set is empty or nothing is alike at all.
    TpolozkaSeznamuCelku* PodobnaPolozka(const TpolozkaSeznamuCelku& Pol1, TPodobnostPolozkyCelku& podobnost);
    // The extents of the items that overlap VObdelnik (extents.h); the
    // caller owns the new set.
    TObdelnikyMN* PrekryvajiciSeObdelniky(TObdelniky* VObdelnik, bool rozlisovatSouvisleZobrazeni);

private:
    // Writes the root in the form the object file keeps.
    friend bool UlozSeznamCelku(TpolozkaSeznamuCelkuMN& catalogue, const QString& file);

    QString m_adresarPomDatu;
    std::optional<QStringList> m_prohledavaneDisky;
    std::optional<QStringList> m_nacitaneFormaty;
};

// Frees the catalogue and makes it anew from the auxiliary folders with the
// same AdresarPomDatu: detached units come back, visible; the items are
// sorted by LHC_KOD_Sc ascending. The new catalogue takes the old one's
// place among the children of its first owner (the world's object model in
// the main window); without an owner the caller owns it. catalogue then
// points to the new one. A none catalogue stays none.
void ReloadSeznamCelku(TpolozkaSeznamuCelkuMN*& catalogue);

// The catalogue's own object file, kept from one start of the program to
// the next: "PolSezCel.Kvr" in the catalogue's root adresarPomDatu when
// that holds more than blanks (relative: from the root directory), else in
// the writable root.
QString SouborSeznamuCelku(const QString& adresarPomDatu = QString());
// Writes the catalogue with its items to the object file (empty: the file
// of the catalogue's own AdresarPomDatu), whole: under a temporary name,
// renamed into place, so a failure leaves the former file. A failure is
// told to the user; false then. The items' own and shared auxiliary
// folders are written relative to the file's folder when they lie inside
// it, the catalogue's root relative to the root directory (RelativeToRoot),
// so that a copy of the data root lists its own folders; in memory they
// stay absolute.
bool UlozSeznamCelku(TpolozkaSeznamuCelkuMN& catalogue, const QString& file = QString());
// What reading the object file found.
enum class TStavSouboruSeznamu { Nacten, Chybi, Necitelny };
// Reads the object file alone: the catalogue it holds (owned by the
// caller), or none when the file is missing (Chybi) or holds no catalogue
// or cannot be read (Necitelny; nothing is told to the user, the caller
// decides, and the file is left as it is). Relative auxiliary folders are
// taken from the file's folder. A file of the older form names its folders
// absolute: when an item's own auxiliary folder lies in another folder
// than the file, and the file's folder has an auxiliary folder of that
// name, the file was copied or moved with its root, and every folder of
// the catalogue inside the former root is taken inside the file's folder.
TpolozkaSeznamuCelkuMN* NactiSouborSeznamuCelku(const QString& file, TStavSouboruSeznamu& stav);
// The catalogue of the object file (owned by the caller). When the file is
// missing or yields no units, the catalogue (with the root the file gave,
// if any) is loaded from the auxiliary folders instead; a file that cannot
// be read as a catalogue is told to the user and treated as missing.
TpolozkaSeznamuCelkuMN* NactiSeznamCelku(const QString& file = SouborSeznamuCelku());

// The catalogue for scripts: a tool that holds a catalogue and the unit
// opened from it (both its children).
//   AdresarPomDatu  the catalogue's root (blank: the writable root;
//                   relative: from the root directory)
//   INeviditelne    DoIt keeps detached units (made visible)
//   ProhledatDisky  DoIt also runs the disk scan after loading
//   DoIt            loads the catalogue: the object file of the root when
//                   it lists units (the list as the program last kept
//                   it), else the auxiliary folders; with INeviditelne or
//                   ProhledatDisky always the auxiliary folders
//   SeznamCelku     the catalogue (read only)
//   Vypis           one line per unit: "<code>; <name>; <data folder>; <kind>"
//   OtevriLHC       (write a code) opens the last listed unit with exactly
//                   that code and reads its first compartment
//   Celek           the unit opened last; none before
class TSeznamCelkuTool : public TTool {
    KAVRA_CLASS(TSeznamCelkuTool, TTool)
public:
    TSeznamCelkuTool();
    ~TSeznamCelkuTool() override;
    static void DescribeClass(TClassBuilder<TSeznamCelkuTool>& b);

    QString AdresarPomDatu;
    bool INeviditelne = false;
    bool ProhledatDisky = false;

    void DoIt() override;
    // Created on the first use; never none; owned by the tool.
    TpolozkaSeznamuCelkuMN* SeznamCelku();
    QString Vypis();
    // Opens the unit; a code the catalogue does not list, or a unit that
    // cannot be opened, is told to the user and leaves no unit open. False
    // then.
    bool OtevriLHC(qint32 code);
    // The unit opened last (owned by the tool); none.
    TLesniCelek* Celek() const;

private:
    quint32 m_seznam = 0;
    quint32 m_celek = 0;
};
