#pragma once
// TLesniCelek: the data set of one forest management unit. It finds out
// which kind of source the unit's folder holds and opens it through that
// kind's driver (sourcekind.cpp, unitsource.h), keeps the
// unit's description tree (TLHC) with exactly one compartment in memory,
// loads, walks and saves compartments through the storage of its kind
// (walk.cpp), keeps the sorted list of the unit's compartments and its side
// files (compartmentlist.cpp), and holds the unit's code-list objects and
// settings.
//
// Each data set owns the one source of its kind (a SQLite module on its own
// plan database, a Paradox 1998 module on its own folder), reached only
// through TUnitSource; nothing of one unit is kept where a second unit would
// find it, and the source is freed with the data set. The unit's records
// take their source kind, storage options and code lists from it up their
// owner chain, so units of different kinds can be open at once. The objects it creates on demand are its
// children, found by name and freed with it; its published properties are
// read by name from scripts.
#include "forest/element/forestelement.h"
#include "forest/records/totals.h"
#include "forest/storage/settings.h"
#include "forest/storage/source/unitsource.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TCiselKavra;
class TLesniCelek;
class TLHC;
class TLesniStringListElement;
class TRadekLHEvidenceMN;
class TRadekRozhodnutiMN;
class Tmajetky;
class TmajetkyMN;
namespace dx::tables {
class TDataSet;
class TTable;
}  // namespace dx::tables
class TMgmtSetWorkTables;
class TObsahPhsIni;
class TMajitel;
class TOddeleni;
class TOddDilPorSkABlokMapyMN;
class TPoznNmdDto;
class TTransforDleMajiteleMN;
class TUnitSource;
class TpolozkaSeznamuCelku;

// The display name of a source kind ("Vyr98", "IsKvo99" ...), a column of
// its row in the driver table; empty for the kinds without one.
QString TypDatLHPNazev(TTypDatLHP kind);

// What a folder holds, found without touching anything but the folder's
// own files (no SQL text, no path text made of what the folder holds).
struct TZjistenyZdroj {
    TTypDatLHP kind = NeniLHP;
    QString directory;  // the folder inspected (trimmed, without a trailing separator)
    qint32 lhcKod = 0;  // the unit's code, when the folder's files name it (0 when none)
    bool lhcKodKnown = false;
    QString jmenoLite;     // the plan database's file name, for a kind stored in one
    QStringList messages;  // what the user is told (several LHP 160 units, an old layout)
    QString openError;     // why data found there cannot be opened (also among messages); empty: none
};
// ---- statistic sets -----------------------------------------------------------------
// The statistic sets of a unit are classes of the statistics library, which
// builds on this one: it registers one factory per property name here, and
// the unit makes its sets through them. The table is program-wide (it holds
// classes, nothing of a unit).
//
// The names of the unit's statistic-set properties (63), in their order.
const QStringList& StatisticSetProperties();
// Makes a new, empty set of one statistic (owned by the caller).
using TStatisticSetFactory = std::function<TLesniMnozina*()>;
// Registers (or replaces) the factory of one of the property names (letter
// case ignored). False, with nothing registered, for any other name.
bool RegisterStatisticSetFactory(const QString& property, TStatisticSetFactory make);
// Whether a factory is registered for the property.
bool StatisticSetRegistered(const QString& property);

// The statistics library's part of the unit's statistics pass (it builds
// on this library): the work of TLesniCelek::ProvedVypocty,
// AddOddeleniToStatistics, CompleteTargetHSSpecies,
// provedVypoctyProUznanePorosty and UlozVypocty.
struct TStatisticsPass {
    std::function<void(TLesniCelek&)> provedVypocty;
    std::function<void(TLesniCelek&)> addOddeleni;
    std::function<void(TLesniCelek&)> completeTargetHSSpecies;
    std::function<void(TLesniCelek&, bool)> uznanePorosty;
    std::function<void(TLesniCelek&)> ulozVypocty;
};
// Registers (replaces) the pass; program-wide, as the set factories are.
void RegisterStatisticsPass(TStatisticsPass pass);
// The government-decree lists of a unit (TLesniCelek::VystupDoExceluProVladniNarizeni),
// written by the spreadsheet reports, which build on this library and
// install them here; program-wide.
using TDecreeOutput = std::function<void(TLesniCelek&, qint32 stariPlanu)>;
void RegisterDecreeOutput(TDecreeOutput output);

// The unit's spreadsheet outputs of the care plans and the seed stands and
// the two selections of its seed stands, provided by the report library
// (which builds on this one) under their names. The unit's script
// properties of these names run them: writing true runs an output, writing
// a region or a species runs that selection. Without a registered
// operation a property does nothing.
using TUnitReportOperation = std::function<void(TLesniCelek&, const QString& argument)>;
// Registers (replaces) the operation of the name (one of the properties
// below); program-wide.
void RegisterUnitReportOperation(const QString& name, TUnitReportOperation operation);
// The names of those script properties.
const QStringList& UnitReportOperationNames();

// The spreadsheet report set of the state forest enterprise over the
// unit's statistic sets (TLesniCelek::VystupDoExceluProSestavyQVT), done by
// the report library, which builds on this one and registers it here.
using TReportSetRun = std::function<void(TLesniCelek&)>;
// Registers (replaces) the run; program-wide.
void RegisterStateForestReportSet(TReportSetRun run);

// What the element counters of a unit count over all its compartments.
struct TPoctyPrvku {
    qint32 drevinAHolin = 0;  // species, plus one for every storey without species
    qint32 skupin = 0;
    qint32 bezlesi = 0;
    qint32 jinychPozemku = 0;
    qint32 ostatnich = 0;
    qint32 castParcelyVPsk = 0;  // parcel parts listed by stand groups
    qint32 castParcelyVBzl = 0;  // ... by non-forest land
    qint32 castParcelyVJp = 0;   // ... by other land
};

// Inspects the folder ("ALIAS" and texts holding "QVT-Oracle" name server
// databases). acceptPre2011: Paradox data without the storey column
// PODIL_ET are accepted.
TZjistenyZdroj DetectSourceKind(const QString& directory, bool acceptPre2011);

// The link of a unit to its returns table ("Tb_Navrat", owned) and the
// column mappings read from phs.ini (children). Made by
// TLesniCelek::VytvorPristupKMajiteli.
class TPripojeniMajitele : public TObecnyLesniPrvek {
    KAVRA_CLASS(TPripojeniMajitele, TObecnyLesniPrvek)
public:
    TPripojeniMajitele();
    ~TPripojeniMajitele() override;
    static void DescribeClass(TClassBuilder<TPripojeniMajitele>&) { }
    dx::tables::TTable* Navraty() const { return m_navraty.get(); }
    // Section "Pripojeni_Navratu" and "Pripojeni_CiselnikuMajitele" of
    // phs.ini; none until read (children once read).
    TLesniStringListElement* PredpisPripojeniKolonekNavratu() const;
    TLesniStringListElement* PredpisPripojeniKolonekCiselnikuMajitele() const;

private:
    friend class TLesniCelek;
    std::unique_ptr<dx::tables::TTable> m_navraty;
    quint32 m_navratu = 0, m_ciselnikuMajitele = 0;
};

class TLesniCelek : public TObecnyLesniPrvek, public TBoundUnit {
    KAVRA_CLASS(TLesniCelek, TObecnyLesniPrvek)
public:
    TLesniCelek();
    ~TLesniCelek() override;
    static void DescribeClass(TClassBuilder<TLesniCelek>& b);

    // ---- code lists ----------------------------------------------------------------
    // The unit's facade: created on the first read and added as a child;
    // the same object afterwards. The unit's records find it through their
    // own Ciselnik lookup.
    tciselnik* Ciselnik() override;
    // The unit's Paradox container: when the unit has none, a new one is
    // created and added as a child, and the unit becomes the current one
    // (CurrentForestUnit, so that cislenikP shows this container); the same
    // object afterwards. A Paradox 1998 source of the unit has its tables
    // attached to it. The SQLite code lists of a SQLite source are the
    // unit's child too (CiselnikVCL finds them).
    tciselnik_TB* Ciselnik_TB();
    // The options of the open source's phs.ini; none before a source is
    // open (the records then get the defaults).
    const TNastaveniPHS* OwnStorageOptions() override;
    // The management-set work tables of the open source's module (what
    // CurrentMgmtSetWorkTables shows while the unit is the current one);
    // none before a source is open. Not owned.
    TMgmtSetWorkTables* MgmtSetWorkTables();
    // The unit's code-list item sets: created on the first read, named
    // "CiselKavra" and added as a child; the same object afterwards.
    // VynulujCiselKavra frees it, so that the next read makes a fresh one.
    TCiselKavra* CiselKavra();
    void VynulujCiselKavra();
    TOwnerEntity* ciselKavraOwnEnt() override;
    // What the unit's source sees of it when it binds its code lists.
    TObecnyLesniPrvek& BoundElement() override { return *this; }
    tciselnik_TB* BoundCiselnik_TB() override { return Ciselnik_TB(); }
    TCiselKavra* BoundCiselKavra() override { return CiselKavra(); }
    const TpolozkaSeznamuCelku* BoundCatalogueItem() override { return PolozkaSeznamuCelkuOdkudPochazi(); }
    // Fills CiselKavra as the unit's storage keeps its code lists: from the
    // object files of the PHS folder and the per-unit code lists of the PHS
    // tables (codeListObjectFiles); from "Cis_051.FST" ... "Cis_055.FST" of
    // AdresarStandardu (standardFolder, only lists still empty); else
    // nothing.
    void NactiCiselKavraKvuliKatastru(bool hlasitKdyzNeni);
    // Fills the unit's document types (CiselKavra's TypRozhodnutiMN, when
    // still empty) from the table "TypRozh" of the PHS folder (PHSNazev,
    // known once the unit is read): the table of that name in "PHS.s3db",
    // else the Paradox table "TypRozh.DB". A unit without the table keeps
    // an empty list.
    void NactiTypyRozhodnuti();

    // ---- source kind and folders (sourcekind.cpp) ------------------------------------
    // Inspects the folder (none: asks through Chooser) and sets the source
    // kind, adresarObecnychDatLHP, and by kind the unit code, AdresarStandardu
    // and jmenoLite; writes the folder to dvx.ini as the program always has
    // ([DATABASE] DataNacist, DATA_OBECNE, DATA, MANAGER). A folder holding
    // nothing known leaves the kind NeniLHP and writes nothing. pouzecteni
    // is accepted and not used.
    void NajdiTypDatLHP(bool vyrobitNovyZdroj, const QString& adresar, bool mazatMANAGER, bool pouzecteni,
        bool VMoznoNacitatData2010aStarsi, bool odkudBudesNacitat);
    // Asked for a folder when NajdiTypDatLHP is given none: (caption, start
    // folder, file mask) -> the folder, "ALIAS", or "NicSeNevybralo". None
    // set: nothing is chosen.
    TDataDirectoryChooser Chooser;
    QString TypDatLHP_nazev() { return TypDatLHPNazev(TypDatLHP()); }
    QString jmenoLite() const { return FjmenoLite; }

    QString JakBylNacten() const { return m_jakBylNacten; }
    void SetJakBylNacten(const QString& v) { m_jakBylNacten = v; }
    bool PouzeCteni() const { return m_pouzeCteni; }
    void SetPouzeCteni(bool v) { m_pouzeCteni = v; }
    QString adresarObecnychDatLHP() const { return m_adresarObecnychDat; }
    void SetadresarObecnychDatLHP(const QString& v) { m_adresarObecnychDat = v; }
    QString AdresarStandardu() const { return m_adresarStandardu; }
    void SetAdresarStandardu(const QString& v) { m_adresarStandardu = v; }
    QString AdrStandardIniFile() const { return m_adrStandardIniFile; }
    void SetAdrStandardIniFile(const QString& v) { m_adrStandardIniFile = v; }
    // AdresarStandardu + "\ISKVOQVT" when AdrStandardIniFile contains
    // "\QVT.INI" (letter case as stored), else + "\ISKVO".
    QString AdresarIsKvou() const;
    // The catalogue item's map folder when there is an item, else the field;
    // writing sets both.
    QString AdresarMapy() const;
    void SetAdresarMapy(const QString& v);

    // The catalogue item the unit was opened from (not owned; the caller
    // adds it as a child when it wants it freed with the unit); none.
    TpolozkaSeznamuCelku* PolozkaSeznamuCelkuOdkudPochazi() const;
    void SetPolozkaSeznamuCelkuOdkudPochazi(TpolozkaSeznamuCelku* item);

    // The folder of the unit's PHS tables: SetPHSNazev when given one; else
    // by how the unit was read ("LITE": "PHS" beside the data folder;
    // "Vyr98-Paradox": the 1998 module's PHS folder); else the catalogue
    // item's auxiliary folder; else empty.
    QString PHSNazev();
    void SetPHSNazev(const QString& folder) { m_phsNazev = folder; }
    // The source's name: the data folder for "LITE" and "Vyr98-Paradox";
    // otherwise "Pěkná blbost".
    QString ZdrojNazev();
    // The shared auxiliary folder (holds "TransMaj.KVR"): the one set, else
    // the catalogue item's; empty when neither.
    QString AdresarSpolecnychPomDat() const;
    void SetAdresarSpolecnychPomDat(const QString& folder) { m_adresarSpolecnych = folder; }

    // Whether colour marks are read and written with the data (BezBarvy1
    // at start).
    TVcetneBarev VcetneBarev = BezBarvy1;
    // Receives the status texts of loading ("Z LITE načteno oddělení 7");
    // none: they are not shown.
    std::function<void(const QString&)> infoEdit;

    // ---- the tree ----------------------------------------------------------------------
    // Created on the first read and added as a child; the same one after.
    TLHC* LHC();
    // The number of the compartment held before the current one; -1 when
    // there is no tree or that name is no number.
    qint32 stareOddeleni();

    // ---- the source (the unit's own, freed with it) ------------------------------------
    // The source of the unit's kind on adresarObecnychDatLHP, opened through
    // the kind's driver on the first read (BezDotazuNaAdresar on,
    // JakBylNacten the source's HowRead, the source's code lists bound to
    // the unit, the unit made the current one); a source of an earlier kind
    // is freed then. None for kinds without a driver that opens one and
    // for kinds this program cannot read yet. Raises Exception when the
    // storage cannot be opened (nothing is kept then).
    TUnitSource* Source();
    // Options handed to the driver when the source is opened (tests point
    // the code lists and the settings elsewhere).
    QString CodeListDatabase;  // SQLite code lists; empty: under the root directory
    // The folder with "CISELNIK"; empty: the root directory when it has
    // one, else the nearest folder above the data folder that has one.
    QString ProgramDirectory98;

    // ---- the compartment list (compartmentlist.cpp) ----------------------------------
    // The sorted list of compartment numbers, each right-aligned to width 3
    // with blanks; read from "OddSezn.KVR" of the catalogue item's
    // auxiliary folder, else built from the source (and then stored there).
    // None for kinds without compartments.
    const QStringList* SeznamOddeleni();
    void NilujANactiSeznamOddeleni();
    void NactiSeznamOddeleni();
    void UlozSeznamOddeleni();
    void ObnovNeboVytvorSeznamOddeleni();
    // Start positions of the compartments in PP.FST, BZL.FST and JP.FST
    // ("  5=120"); none until read.
    const QStringList* SeznamPPFST() const { return m_seznamPPFST ? &*m_seznamPPFST : nullptr; }
    const QStringList* SeznamBZLFST() const { return m_seznamBZLFST ? &*m_seznamBZLFST : nullptr; }
    const QStringList* SeznamJPFST() const { return m_seznamJPFST ? &*m_seznamJPFST : nullptr; }
    // Loads a list file of the auxiliary folder into the list (none when
    // there is no catalogue item or no file). NactiSeznamJakoOdd also
    // right-aligns the name of every "name=value" line to width 3.
    void NactiSeznam1(std::optional<QStringList>& seznam, const QString& cestaAJmeno, bool sorted);
    void NactiSeznamJakoOdd(std::optional<QStringList>& seznam, const QString& cestaAJmeno, bool sorted);
    // Writes the list to the file when there is a catalogue item and a list.
    void UlozSeznam(const std::optional<QStringList>& seznam, const QString& cestaAJmeno);
    void nactiCoMuzes();
    void ulozCoMuzes();

    // ---- loading, walking and saving (walk.cpp) --------------------------------------
    // The unit header and the edition flags from the source; a kind this
    // program cannot read yet is reported.
    void nactiSE();
    // The header row written back through the unit's source. Raises
    // Exception when the write fails or the storage is read only (then
    // nothing is written and nothing of the unit is marked saved).
    void ulozSe();
    // Rebuilds the compartment list, then reads the header and the first
    // compartment. A kind this program cannot read yet is reported. These
    // and the other reading operations raise Exception when the source
    // cannot be opened or a compartment cannot be read (the held
    // compartment then stays).
    void nactiPrvniOddeleni();
    void nactiPrvniOddeleniBezSeznamu();
    // The compartment at the source's position becomes the held one (the
    // one held before is freed); nothing at the end.
    void nactiOddeleni(bool gaugeVisible = false);
    // The source is past its last compartment. True for the kinds whose
    // readers this program does not have (nothing to read); false for the
    // kinds without a next step (server databases, no data).
    bool KonecOddeleni();
    bool tb_oddKonec();
    void nactiPredchazejiciOddeleni();
    // Puts the source after the held compartment, where reading it leaves
    // the source (it is read again by number and the copy freed), so that
    // the walk goes on with the compartment after it: for a command that
    // read other compartments and came back to the held one. Nothing
    // without an open source or for a compartment never stored; one that
    // cannot be read again leaves the source where it is.
    void NastavZdrojZaDrzeneOddeleni();
    bool PosledniOddeleniRadejiVyhodim();
    // The compartment with that number, built anew (owned by the caller,
    // attached nowhere); none when the source has no such compartment.
    std::unique_ptr<TOddeleni> OddeleniDleCislaBezTransformace(int iOdd);
    // The same, made the held compartment with its owner transformations.
    TOddeleni* OddeleniDleCisla1(int iOdd);
    // Advances the walk over the unit at the tree level (TUrovenPlneni,
    // forest/records/totals.h).
    void nastavNaDalsiPodleUrovne1(TUrovenPlneni uroven, bool& vKonecOddeleni);
    bool NastavDalsiPorostCel();
    bool NastavDalsiDilecCel();
    bool NastavDalsiOddeleniCel();
    // Writes an edited compartment back through the unit's source. False
    // when it was not written: a read-only storage, or a save that failed,
    // which was
    // reported and left the compartment held with its edits and the stored
    // data as before.
    // A compartment read by a partial plan (see below) is refused by both:
    // the user is told, nothing is written and the answer is false.
    bool UlozZnovuOddeleni(TOddeleni* vOdd);
    bool SmazODD_dleObjektu(TOddeleni* vOdd);

    // ---- walks that read what they use (walk.cpp) ---------------------------------------
    // While a plan is set, the compartments the walk reads (the first, the
    // next, one by number) are read by it (forest/storage/plan/readplan.h);
    // none: everything. A compartment read while a partial plan was set
    // lacks stored values: it is for reading only, and saving or deleting
    // it is refused. A walk sets its plan through TReadPlanScope.
    void SetReadPlan(const TPlanReadPlan* plan) { m_readPlan = plan; }
    const TPlanReadPlan* ReadPlan() const { return m_readPlan; }
    // Whether the compartment was read by a partial plan.
    bool CastecneNacteno(const TOddeleni* compartment) const;
    // Sets the plan for its lifetime; the plan set before comes back after.
    class TReadPlanScope {
    public:
        TReadPlanScope(TLesniCelek& unit, const TPlanReadPlan* plan) : m_unit(unit), m_before(unit.ReadPlan())
        {
            unit.SetReadPlan(plan);
        }
        ~TReadPlanScope() { m_unit.SetReadPlan(m_before); }
        TReadPlanScope(const TReadPlanScope&) = delete;
        TReadPlanScope& operator=(const TReadPlanScope&) = delete;

    private:
        TLesniCelek& m_unit;
        const TPlanReadPlan* m_before;
    };

    // ---- item lists of the exchange standard (itemlists.cpp) --------------------------
    // Each read once from its INI section into a list named like the
    // property and kept as a child; only for units read from Paradox data
    // (otherwise none, and for the lists marked so the user is told
    // "Nevím jak byl načten lesní celek.").
    // SeznamExportStandard: section "PolozkyStandardu_ExportDoStandardu" of
    // "UnivExp.ini" beside the program, else of AdrStandardIniFile when it
    // names "\QVT.INI" (the field is upper-cased), else of PHSNazev + "\PHS.INI".
    TElement* SeznamExportStandard() override;
    // The others: section "PolozkyStandardu<file>_FST" of AdrStandardIniFile
    // for file PP, BZL, CPP, CPB, CPJ, JP, OST or LHC.
    TElement* SeznamStandard(const QString& file);

    // ---- other parts of the unit -------------------------------------------------------
    // The three pick-text lists: created on the first read, named
    // "PoznNmdDto" and added as a child; the same object afterwards.
    TPoznNmdDto* PoznNmdDto();
    // The printing options of the management book: read from "PHS.ini" of
    // PHSNazev on the first read (defaults without the file) and kept, so
    // that later changes of the file are not seen. Owned by the unit, not a
    // child.
    TObsahPhsIni* ObsahPhsIni();

    // The owner transformations: on the first read loaded from
    // "TransMaj.KVR" of AdresarSpolecnychPomDat (a loaded set is also a
    // child), else a new empty set held by the unit only. Never none.
    TTransforDleMajiteleMN* TransforDleMajiteleMN();

    // ---- statistic sets and element counters -------------------------------------------
    // The statistic set of the property (one of StatisticSetProperties,
    // letter case ignored): made on the first read by its registered
    // factory and added as a child; the same set afterwards. None for any
    // other name and for a property whose set class is not registered.
    // Owned by the unit.
    TLesniMnozina* StatistickaMnozina(const QString& property);
    // The set when the unit holds one; nothing is made.
    TLesniMnozina* StatistickaMnozinaKdyzJe(const QString& property) const;
    // Frees the property's set, so that the next read makes an empty one.
    void UvolniStatistickouMnozinu(const QString& property);
    // Frees every statistic set but the six kept between runs (the seed
    // stands, the target species of the plan's sets, the afforestation
    // tasks and the three felling-reason lists).
    void smazVypocty();
    // ---- the statistics pass (its work is done by the statistics library,
    // registered with RegisterStatisticsPass; without it these do nothing) --
    // The pass over the unit's compartments: for a unit whose storage has
    // a folder for result tables (the two Paradox table sets, SQLite) every
    // compartment is read in turn and handed to AddOddeleniToStatistics;
    // a unit of another kind has no compartment counted. Each set switched
    // on starts the pass empty, keeping its switches, so that a second pass
    // gives the totals of the first; sets switched off are not touched.
    // The compartment held before is held again afterwards. Then, for every
    // kind, CompleteTargetHSSpecies. A unit whose source cannot be opened,
    // or whose held compartment has changes not saved, has nothing counted
    // and the user is told; an error reading a compartment ends the pass
    // and is raised (the sets keep what they had added).
    void ProvedVypocty();
    // Hands the held compartment to every statistic set, in the fixed order
    // of the sets, each step told in infoEdit ("Zpracovávám oddělení 12 do
    // tabulky OddOrgUr.db"); a set switched off ignores it.
    void AddOddeleniToStatistics();
    // Completes the species of the target management sets from the unit's
    // PHS folder (PHSNazev).
    void CompleteTargetHSSpecies();
    // The pass that feeds only the seed stands (UznanePorostyMN) with the
    // selection TiskAB; the seed set starts it empty.
    void provedVypoctyProUznanePorosty(bool TiskAB);
    // Writes the result tables of the sets into "vypocty" of ZdrojNazev:
    // Paradox ".db" tables for a unit of the older Paradox table set (its
    // part of the tables only) and of the 1998 one, dBase ".dbf" tables
    // for a SQLite unit, none for any other kind. A set switched off writes
    // nothing. Raises Exception when a table cannot be written (the tables
    // written before stay; the one that failed keeps its former content).
    void UlozVypocty();
    // The government-decree lists into "vypocty" of ZdrojNazev, with
    // stariPlanu added to every storey age (the work is installed with
    // RegisterDecreeOutput; without it nothing is done).
    void VystupDoExceluProVladniNarizeni(qint32 stariPlanu);

    // Writes the report set of the state forest enterprise: one workbook
    // in "vypocty" of ZdrojNazev for each statistic set switched on, from
    // its template. Nothing without the report library's run registered.
    // Raises what the run lets pass (a report that could not be written
    // ends the set).
    void VystupDoExceluProSestavyQVT();

    // Counts the elements of every compartment of the unit, read one at a
    // time from the unit's source (the compartment held stays held, and the
    // source's position is put back after it). A compartment that cannot be
    // read is reported and left out; a unit without a readable source
    // counts nothing.
    TPoctyPrvku SpoctiPrvky();
    qint32 PocetDrevinAHolin() { return SpoctiPrvky().drevinAHolin; }
    qint32 PocetSkupin() { return SpoctiPrvky().skupin; }
    qint32 PocetBezlesi() { return SpoctiPrvky().bezlesi; }
    qint32 PocetJinychPozemku() { return SpoctiPrvky().jinychPozemku; }
    qint32 PocetOstatnich() { return SpoctiPrvky().ostatnich; }
    qint32 PocetCastParcelyVPsk() { return SpoctiPrvky().castParcelyVPsk; }
    qint32 PocetCastParcelyVBzl() { return SpoctiPrvky().castParcelyVBzl; }
    qint32 PocetCastParcelyVJp() { return SpoctiPrvky().castParcelyVJp; }
    // Frees the held set and loads the file when the folder is known and the
    // file exists (a damaged file is reported and leaves none held).
    void NactiTransforDleMajitele();
    // Writes the held set to "TransMaj.KVR" when the folder is known; a
    // file that cannot be written is reported and the former file kept.
    void UlozTransforDleMajitele();

    // ---- owners of the unit (owners.cpp) -------------------------------------------------
    // Every owner operation reads compartments through the unit's source,
    // whatever its kind, one at a time and outside the unit's tree: the
    // compartment held stays held and the source's position is put back
    // after it, so that a walk goes on where it was. A compartment that
    // cannot be read is reported and left out.
    //
    // Rebuilds the owner list of CiselKavra (majetkyMN) from every
    // compartment: the owners known before are kept (each kind and code
    // once), every stand joins the list of its owner (made when missing)
    // and adds its areas, fellings and stock to it once. The list ends
    // sorted by the integer of MAJ_KOD_C ("MAJ_KOD"). For a storage that keeps
    // them in side tables (ownerDetailTables) the owners' details are then
    // read from "TBSepMaj.DB". Progress: "Vytvářím seznam majitelů a jejich porostů".
    void NactiSeznamMajitelu();
    // The owner extract of one owner: a new owner of the tree (the current
    // one, the one held before freed) named MAJ_DRUH_C*MAJ_KOD_C with the
    // owner's details, holding each compartment that has stands of the
    // owner, cut down to the owner's records. PouzivatPlochuJakoVymeru is
    // set everywhere below the unit. memo (may be none) gets the lines
    // "<stand>", "hleda <ODD>", "nact <ODD>". None: "Pozor nulové majetky".
    void NactiJednohoMajiteleOr(Tmajetky* owner, bool plochaJakoVymera, QStringList* memo = nullptr);
    // One owner extract from rows (ODD, MAJ_DRUH, MAJ_KOD) of a
    // separated-owners data set, read from its first row; the owner is
    // named MAJ_DRUH * 100000 + MAJ_KOD. Nothing for an empty data set.
    void NactiMajitele(dx::tables::TDataSet& rows);
    // Asks for the returns table until it opens or the user cancels, then
    // reads its column mappings from phs.ini of PHSNazev and indexes it
    // ("NavVlast"). The link is none when nothing was chosen or the index
    // could not be made. Both arguments are accepted and not used.
    void VytvorPristupKMajiteli(
        const QString& cestaNavratu = QString(), const QString& kolonkaCislaMajitele = QString());
    TPripojeniMajitele* PripojeniMajitele() const;
    // The cadastres by owners, "KatDleMaj": every entity of every
    // compartment filed under owner code, owner kind and cadastre code
    // ("___" for an empty value). Rebuilt from the source; the read makes it
    // when there is none. A child of the unit.
    void ObnovKatastryPodleMajitelu();
    TEntity* KatastryPodleMajitelu();
    // ZdrojNazev + "/TBSepMaj.DB" for a storage with the owners' details in
    // side tables (ownerDetailTables); else empty.
    QString AdresarTabulky_TBSepMaj();
    // Copies the owners' details from "TBSepMaj.DB" (a table that does not
    // open is passed over): each row's owner by MAJ_DRUH and MAJ_KOD.
    void NactiZTabulky_TBSepMaj();
    // Copies owners' details from a table and an INI mapping the user picks.
    void NactiZTabulky_Navrat();
    // When the table has the field, the element's property of that name
    // (letter case ignored) gets the field's text; false otherwise or when
    // the property refuses the value.
    static bool CopyFieldToProperty(
        TElement* element, dx::tables::TDataSet& table, const QString& property, const QString& field);

    // ---- decision rows, register rows, owner transformations (sidesets.cpp) -------------
    // The three sets live in object files of AdresarSpolecnychPomDat:
    // "Rozhodnu.KVR" and "LHEvidence.KVR" shared between computers through
    // their ".UZI" locks (read-only unless this computer holds the lock),
    // and "TransMaj.KVR".
    //
    // The decision rows: on the first read loaded (no current row), else a
    // new empty set with the file's address; a child of the unit. Never none.
    TRadekRozhodnutiMN* RadekRozhodnutiMN();
    // Frees the held set and loads the file when the folder is known and
    // the file exists.
    void NactiRadekRozhodnuti();
    // Writes the set with 3 backups. False when nothing was written (no
    // folder, a read-only set, a lock of somebody else the user would not take).
    bool UlozRadekRozhodnuti();
    // The register rows, held by the unit tree (TLHC::FRadekLHEvidenceMN, a
    // child of the tree), made as the decision rows are; the activity code
    // table "CisEvid.DB" (the shared folder's, else the one in "ciselnik" of
    // the program) is attached when the set has none.
    TRadekLHEvidenceMN* RadekLHEvidenceMN();
    void NactiRadekLHEvidence();
    bool UlozRadekLHEvidence();
    // Of two transformations of one stand (ODD, DIL, POR), the one naming
    // the stand's owner in the owner list stays; a stand no owner lists
    // keeps the later one.
    void vyhazZTransformceStejne();
    // Applies the transformations to the owner list: stands newly
    // introduced leave their old owner and join the new one, stands to be
    // deleted leave their owner. affected: a new set (owned by the caller)
    // of every owner that lost or gained a stand, each once (the owners stay
    // in the owner list too). ok false when an owner was not found; a new
    // owner not found stops the run there. memo may be none.
    void opravPorMajitelePodlePorTransformace(
        std::unique_ptr<TmajetkyMN>& affected, bool& ok, QStringList* memo = nullptr);
    void opravPorMajitelePodlePorTransformaceN(
        std::unique_ptr<TmajetkyMN>& affected, bool& ok, QStringList* memo = nullptr)
    {
        opravPorMajitelePodlePorTransformace(affected, ok, memo);
    }

    // ---- map blocks of compartments and stand groups (mapblocks.cpp) --------------------
    // The unit's map lies in blocks: folders below AdresarMapy, each with
    // the map attribute table "P0110.DBF" in its sub-folder "DET.BLK" (the
    // file and the sub-folder found whatever their letter case). Two indexes
    // say which block draws what; each is built once by walking every such
    // table and kept in the catalogue item's auxiliary folder, which is used
    // from then on instead of the map (without a catalogue item they are
    // built and not stored). Tables are walked through the table layer.
    //
    // The compartment index: sorted lines "<number>=<block folder>" (the
    // number as the table holds it in a freshly built list, right-aligned
    // to width 3 once loaded from "OddBlMap.KVR"), also kept as the child
    // string list "OddeleniABlokMapy_elem". Read: the held one, else loaded
    // (nactiOddeleniABlokMapy), else built (vytvorOddeleniABlokMapy).
    const QStringList& OddeleniABlokMapy();
    void nactiOddeleniABlokMapy();
    // Builds it anew; of a compartment drawn in two blocks the first block
    // found stays and the user is told once per further block.
    void vytvorOddeleniABlokMapy();
    // The block folder of the compartment; empty when it is in none.
    QString BlokMapyDleOddeleni(qint32 Odd);
    // The stand-group index, the child set "OddDilPorSkABlokMapy" (never
    // none): read from "OddSkBlMap.KVR" for a map of the kind "Kavra",
    // else from "OddSkBlMapTP.KVR" for one of the kind "Orvik", else built.
    TOddDilPorSkABlokMapyMN* OddDilPorSkABlokMapy();
    void NactiOddDilPorSkABlokMapy();
    // Builds it anew from the tables (their ODDELENI, DILEC, POROST,
    // SKUPINA; a table without DILEC gives the stand code as the
    // sub-compartment and "-" as the stand), compresses it and stores it in
    // "OddSkBlMapTP.KVR" without backup copies.
    void vytvorOddDilPorSkABlokMapy();
    // Names every element "OddSkBlMap " + four-digit compartment + SDil +
    // SPor + SPsk, and keeps of a compartment drawn wholly in one block one
    // element with SDil, SPor and SPsk "*". The set ends ordered by name.
    void smrskniOddDilPorSkABlokMapy();
    bool OddDilPorSkABlokMapyExistuje() const;
    // The block folder of a stand group (its mark without blanks); empty
    // when the index names none.
    QString BlokMapyDleOddDilPorSk(qint32 Odd, const QString& DIL, const QString& POR, const QString& PSK);
    // Links the stand groups of a compartment read from the unit's source
    // with its map: with a catalogue item and a block for the compartment,
    // the stand groups of each stand are merged as the SKUPINA lists of the
    // block's "DET.BLK/P0110.DBF" say (AddMapSkupinyToOddeleni). A table
    // that does not open is reported and the compartment stays as read.
    void PripojSkupinyZMapy(TOddeleni& c);

private:
    std::optional<QStringList> m_oddeleniABlokMapy;
    quint32 m_oddeleniABlokMapyElem = 0;  // the child string list
    quint32 m_oddDilPorSkABlokMapy = 0;   // the child set
    void UvolniOddeleniABlokMapy();
    void DrzOddDilPorSkABlokMapy(TOddDilPorSkABlokMapyMN* set);
    QStringList TabulkyMapy() const;

    // Reads every compartment of the unit from its source into visit (the
    // compartment is visit's to keep; otherwise it is freed), leaving the
    // held compartment and the source's position as they were. A
    // compartment that cannot be read is reported with the suffix and left
    // out. False when the unit has no readable source.
    bool ProjdiOddeleniZdroje(
        const std::function<void(std::unique_ptr<TOddeleni>&)>& visit, const QString& skippedSuffix);
    // While it lives, the source may be moved (compartments read by
    // number); when it goes, the source is put back after the held
    // compartment (or on its first one when none is held and it was not
    // past the last), where the unit's walk left it.
    class TPoziceZdroje {
    public:
        TPoziceZdroje(TLesniCelek& unit, TUnitSource& source);
        ~TPoziceZdroje();
        TPoziceZdroje(const TPoziceZdroje&) = delete;
        TPoziceZdroje& operator=(const TPoziceZdroje&) = delete;

    private:
        TLesniCelek& m_unit;
        TUnitSource& m_source;
        QString m_held;
        bool m_wasAtEnd;
    };
    // The compartment of that number from the source (owned by the caller);
    // none when there is none or it cannot be read (reported). Moves the
    // source: callers keep a TPoziceZdroje.
    std::unique_ptr<TOddeleni> OddeleniZeZdroje(TUnitSource& source, int iOdd);
    // Adds a new owner to the tree's owner set (the current one).
    TMajitel* NovyMajitel(const QString& name);
    // Cuts the compartment down to the owner and adds it to the owner.
    void PridejOddeleniMajiteli(
        TMajitel* owner, std::unique_ptr<TOddeleni> compartment, qint32 druh, const QString& kod);
    void FreeRadekRozhodnuti();
    void FreeRadekLHEvidence();
    void AttachCisEvid(TRadekLHEvidenceMN* set);
    TLesniMnozina* LoadSharedSet(const QString& fileName, TElementClass cls);

    void FreeTransforDleMajitele();
    void Status(const QString& text);
    // Adds a compartment read to the tree (freeing the one held before),
    // hands it its owner transformations when asked and makes the first
    // element of each of its sets current.
    TOddeleni* Prevezmi(std::unique_ptr<TOddeleni> compartment, bool transform);
    // Reads a compartment from the source by the unit's read plan; one read
    // by a partial plan is remembered as such (CastecneNacteno).
    template <class F> std::unique_ptr<TOddeleni> ReadPlanned(TUnitSource& source, F&& read);
    void ReadHeaderFromSource(TUnitSource& source);
    void ReadFirstFromSource(TUnitSource& source);
    QString AuxFile(const char* name) const;
    void FreeSources();
    // The source as Source() opens it, raising TSourceKindNotReadable for a
    // kind that cannot be read yet.
    TUnitSource* OpenSource();
    // Source(), reporting a kind that cannot be read yet (a server database
    // only when reportServer) and answering none for it.
    TUnitSource* SourceOrReport(bool reportServer);

    QString m_phsNazev;
    QString m_adresarSpolecnych;
    QString m_jakBylNacten;
    bool m_pouzeCteni = false;
    QString m_adresarObecnychDat;
    QString m_adresarStandardu;
    QString m_adrStandardIniFile;
    QString m_adresarMapy;
    quint32 m_polozka = 0;  // reference number of the catalogue item
    quint32 m_lhc = 0;

    std::unique_ptr<TUnitSource> m_source;  // made by the driver of m_sourceKind
    const TPlanReadPlan* m_readPlan = nullptr;
    // The reference numbers of the compartments read by a partial plan that
    // may still live.
    std::vector<quint32> m_partlyRead;
    TTypDatLHP m_sourceKind = NeniLHP;

    std::optional<QStringList> m_seznamOddeleni;
    std::optional<QStringList> m_seznamPPFST, m_seznamBZLFST, m_seznamJPFST;

    quint32 m_poznNmdDto = 0;
    std::unique_ptr<TObsahPhsIni> m_obsahPhsIni;
    // A loaded set is a child (m_transfor names it); an empty one made
    // without a file is owned here.
    quint32 m_transfor = 0;
    std::unique_ptr<TTransforDleMajiteleMN> m_transforOwned;

    quint32 m_radekRozhodnuti = 0;                  // the decision rows (a child)
    quint32 m_radekLHEvidence = 0;                  // the register rows (a child of the tree)
    std::unique_ptr<dx::tables::TTable> m_cisEvid;  // the activity code table
    quint32 m_pripojeniMajitele = 0;
    quint32 m_katastryPodleMajitelu = 0;

    // The statistic sets made so far: upper-cased property name ->
    // reference number of the child.
    QHash<QString, quint32> m_statisticSets;

    quint32 m_ciselnik = 0;  // reference numbers of the children
    quint32 m_ciselnikTB = 0;
    quint32 m_ciselKavra = 0;
};

// The right-aligned form of a compartment number in the unit's lists
// ("  5", " 12", "101").
QString CisloOddeleniVSeznamu(const QString& number);
// Opens a table file read-only, its kind by the extension (the name found
// whatever its letter case); none when it does not open, with the table
// layer's reason in error when one is given. The caller owns the table.
std::unique_ptr<dx::tables::TTable> OpenTableFileReadOnly(const QString& path, QString* error = nullptr);
// Inserts into a sorted list unless an equal line is there.
void PridejDoSerazenehoSeznamu(QStringList& list, const QString& line);

// Registers the unit's classes in the script class registry.
void RegisterForestUnitClasses();
