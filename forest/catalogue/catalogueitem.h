#pragma once
// TpolozkaSeznamuCelku: one forest management unit of the catalogue of
// units the user can open on this computer: its codes and name, where its
// data, maps and auxiliary files lie, its display and print settings, and
// the reading and writing of its settings file; the catalogue set and its
// disk scan build on it above the data set.
//
// It sits below the data set (forest/unit) because the data set keeps the
// item it was opened from and reads its folders; the catalogue itself opens
// data sets and so sits above.
//
// Every unit has an auxiliary folder of its own, "<code>_<n>.pom", holding
// its settings file identifi.ini (code page 1250, one section
// "LHC_pomocnych_Souboru"); the unit's map extents lie in "Obdelni.Kvr" of
// the shared auxiliary folder (extents.h).
#include "forest/element/forestelement.h"

class TObdelnikyMN;
class TAdresarRastruMN;

// A print option: print, do not print, let the data decide.
enum TAnoNeRozhodniSeSam : quint8 { Ano = 0, Ne = 1, RozhodniSeSam = 2 };
template <> struct TEnumTraits<TAnoNeRozhodniSeSam> {
    static const TEnumInfo& info();
};
// "tisknout", "netisknout", "podle dat".
QString PrintOptionText(TAnoNeRozhodniSeSam v);
// The text in lower case "tisknout" gives Ano, "netisknout" Ne, anything
// else RozhodniSeSam.
TAnoNeRozhodniSeSam PrintOptionFromText(const QString& text);

// Print colours (24-bit, red in the low byte) and their names.
constexpr quint32 kBarvaZluta = 0x00FFFF;
constexpr quint32 kBarvaZelena = 0x008000;
constexpr quint32 kBarvaBila = 0xFFFFFF;
constexpr quint32 kBarvaSeda = 0xC0C0C0;
// "žlutá", "zelená", "bílá", "šedá"; "neznam" for any other colour.
QString PrintColourName(quint32 colour);
// The colour of a name (compared exactly); white for any other text.
quint32 PrintColourFromName(const QString& name);

class TpolozkaSeznamuCelku : public TObecnyLesniPrvek {
    KAVRA_CLASS(TpolozkaSeznamuCelku, TObecnyLesniPrvek)
public:
    TpolozkaSeznamuCelku();
    ~TpolozkaSeznamuCelku() override;
    static void DescribeClass(TClassBuilder<TpolozkaSeznamuCelku>& b);

    // Published under these names; a new item has every text empty, every
    // number 0, every flag false, every print option Ano and colour 0.
    qint32 LHC_KOD_Sc = 0;          // code of the unit
    qint32 LHC_KOD_ID_Sc = 0;       // identification number of its plan
    QString LHC_NAZ_Sc;             // name of the unit
    QString LHP_OD_Sc;              // first year of the plan, as read
    QString LHP_DO_Sc;              // last year of the plan, as read
    QString adresarObecnychDat_Sc;  // where the unit's data lie
    QString TypDatLHP_St_SC;        // name of the kind of data
    QString AdresarMapy_SC;         // the unit's map folder
    QString TypMapyLHP_St_SC;       // "Kavra", "Orvik" or empty
    QString AdresarRastru_SC;       // the one raster folder
    QString AdresarVrstevnic_SC;    // folder of the contour lines
    QString AdresarPomDat_SC;       // the unit's own auxiliary folder (side object files)
    // The auxiliary folder shared by several computers; when empty, the
    // unit's own auxiliary folder serves.
    QString AdresarSpolecnychPomDat() const;
    QString AdresarSpolecnychPomDat_SC;
    bool NasobneRastry_SC = false;  // a list of raster folders (AdresarRastruMN) instead of one
    bool ZobrazovatRastry_SC = false;
    bool ZobrazovatRastryNahore_SC = false;
    bool ZobrazovatVrstevnice_SC = false;
    bool NacitatMapuCelLHC_SC = false;
    bool NacitatVrstevnice_SC = false;
    bool SouvisleZobrazeni_SC = false;  // takes part in the continuous display of units
    qint32 VirtualScale_SC = 0;         // scale denominator of the map display
    bool Osnovy_SC = false;             // work with the owners of management outlines
    bool LHEvidence_SC = false;         // keep the forest management records
    QString Odkornene_SC1;              // display option of debarked volumes
    bool Viditelny = false;             // listed; false for a detached unit
    TAnoNeRozhodniSeSam VychDo40_SC = Ano;
    TAnoNeRozhodniSeSam RamcSmern_SC = Ano;
    TAnoNeRozhodniSeSam AdresaNeniSoucastiJmena_SC = Ano;
    qint32 LHC_KOD_P0110_SC = 0;  // a second code of the unit; 0 when absent
    // LHC_KOD_P0110_SC when it is not 0, else LHC_KOD_Sc.
    qint32 LHC_KOD_nebo_P0110_KOD_SC() const { return LHC_KOD_P0110_SC != 0 ? LHC_KOD_P0110_SC : LHC_KOD_Sc; }

    // The print colour of the separators of the management book, and its
    // name (PrintColourName / PrintColourFromName).
    quint32 BarvaTisku() const { return m_barvaTisku; }
    void SetBarvaTisku(quint32 v) { m_barvaTisku = v; }
    QString ColorStr_SC() const { return PrintColourName(m_barvaTisku); }
    void SetColorStr_SC(const QString& v) { m_barvaTisku = PrintColourFromName(v); }

    // The unit's map extents: the stored set, else the child named
    // "TObdelnikyMN", else none. Owned by the item.
    TObdelnikyMN* ObdelnikyMN();
    // Gives the item its extents (owned from now on, named "TObdelnikyMN");
    // the previous set is freed. None removes them.
    void SetObdelnikyMN(TObdelnikyMN* set);
    // The unit's raster folders: the stored set, else the child named
    // "TAdresarRastruMN", else a new empty set added as a child. Owned by
    // the item; never none.
    TAdresarRastruMN* AdresarRastruMN();

    // ---- the auxiliary folder ----
    // Reads AdresarPomDat_SC/identifi.ini into the fields (a missing file or
    // key gives its default), rebuilds the raster folders from it, then
    // takes the extents from Obdelni.Kvr of the shared folder (none when the
    // file is missing; a file that does not load is reported and gives none).
    void NactizAdresarePomDat();
    // Writes the fields into AdresarPomDat_SC/identifi.ini (an empty shared
    // folder is first set to the own one), creates the shared folder and
    // writes the extents there when the item has any. Each file is written
    // whole under a temporary name beside it and renamed into place, so a
    // failure leaves the previous file; keys and sections of the old file
    // that are not written here are kept. A failure is shown as
    //   chyba v UlozDoPomDat <path and the steps reached>
    // and gives false; a file already replaced stays replaced.
    bool UlozDoPomDat();
    // Creates the folder root/<code>_<n>.pom with the lowest n from 1 that
    // names no existing folder, and sets AdresarPomDat_SC to it. The name
    // comes from LHC_KOD_Sc alone. False (nothing set) when it cannot.
    bool ZalozAdresarPomDat(const QString& root);
    // The same below the catalogue's root: the AdresarPomDatu of the first
    // owner that publishes one and holds more than blanks, else the writable
    // root of the program.
    bool ZalozAdresarPomDat();
    // UlozDoPomDat, creating the folder first (ZalozAdresarPomDat) when
    // AdresarPomDat_SC is blank. A folder that cannot be created is shown
    // as "UlozDoPomDatVcetneAdresare <steps>"; false on any failure.
    bool UlozDoPomDatVcetneAdresare();

private:
    quint32 m_barvaTisku = 0;
    quint32 m_obdelniky = 0;      // reference number of the extents
    quint32 m_adresarRastru = 0;  // reference number of the raster folders
};

// Registers the item class in the script class registry (once per process).
void RegisterCatalogueItemClasses();
