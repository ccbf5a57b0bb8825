#pragma once
// The two roots of the forest description: TObecnyLesniPrvek, the generic
// forest record, and TLesniMnozina, a typed set of records with one current
// element. Every record of a management plan and every code-list item set
// stands on them; the forest tree is built only from these two kinds of node
// (a record owns its child sets, a set owns its records).
//
// Element names inside a set: the set's prefix, one blank and the record's
// key ("POR 1a"); the short name is the name without the prefix and blank.
// Name lookups ignore case and take the first match; the prefix test of
// AddElement and the child names "CiselKavra" and "TLHC" compare exactly.
#include "core/model/entity.h"
#include "forest/element/changeclock.h"
#include "forest/element/sourceabilities.h"
#include "forest/element/storageoptions.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TIntegerListElement;
class TStringListElement;
class TLesniMnozina;
// The code-list objects live in the code-list library, which builds on this
// one; they are reached only through TForestCodeListLinks below.
class tciselnik;
class tciselnik_TB;
class tciselnikVCL;

// ---- Enumerations ------------------------------------------------------------

// Source kind of a unit's data (one byte). On a record NeniLHP means that
// its owners are asked.
enum TTypDatLHP : quint8 {
    LHP160 = 0,
    vyr97 = 1,
    vyr98 = 2,
    IsKvo98 = 3,
    IsKvo99a = 4,
    OraIDC = 5,
    vyr99 = 6,
    NeniLHP = 7,
    isKvo2000 = 8,
    OraQVT = 9,
    DBlite = 10
};
template <> struct TEnumTraits<TTypDatLHP> {
    static const TEnumInfo& info();
};

// Change state of a row.
enum TTypZmeny : quint8 { nezmenilse = 0, bylNoveZaveden = 1, BudeSmazan1 = 2 };
// Language of printed documents.
enum TJazyk : quint8 { cesky = 0, nemecky = 1, anglicky1 = 2, Rakousko = 3 };
// Whether the readers and writers of the table sets handle the colour twins.
enum TVcetneBarev : quint8 { VcetneBarvy1 = 0, BezBarvy1 = 1 };
// Horizontal placement of printed values.
enum TPoziceTisku : quint8 { naLevo = 0, naPravo = 1, uprostred = 2 };
// Encoding of the texts handed to NactiProperty.
enum Tcestin : quint8 { mojeAnsi = 0, mojeUTF8 = 1 };

// ---- Program-wide state --------------------------------------------------------

// Nothing of a unit is kept here: each record finds its unit's source kind
// (TypDatLHP), storage options (StorageOptions) and code lists (Ciselnik)
// up its owner chain. What scripts and tools see program-wide is only a
// view of the current unit.
class TObecnyLesniPrvek;
// The current unit: the one a script made current, else the one opened
// last; none at start. Held by reference number, so a freed unit reads as
// none. Setting it changes which unit the views below show, nothing else.
TObecnyLesniPrvek* CurrentForestUnit();
void SetCurrentForestUnit(TObecnyLesniPrvek* unit);
// The source kind of the current unit (its TypDatLHP); NeniLHP when none is
// current.
TTypDatLHP GlobalniTypDatLHP();

// The stock-unit switch of the growing-stock computation (off at start):
// while on, the stock properties of a species read under bark.
bool StockUnderBark();
void SetStockUnderBark(bool on);

// The code-list library announces its classes and program-wide objects here
// when it registers (its objects cannot be named from this library). Unset
// entries make the lookups answer none.
struct TForestCodeListLinks {
    TElementClass ciselnikClass = nullptr;     // tciselnik
    TElementClass ciselnikTBClass = nullptr;   // tciselnik_TB
    TElementClass ciselnikVCLClass = nullptr;  // tciselnikVCL
    // The fallbacks of a record in no unit: the program-wide facade
    // (GlobalniCiselnik, which answers for the current unit) and the
    // stand-alone container and SQLite object (StandaloneCiselnik_TB,
    // GlobalniCiselnikVCL), which no unit sets.
    TElement* (*globalCiselnik)() = nullptr;
    TElement* (*globalCiselnikTB)() = nullptr;
    TElement* (*globalCiselnikVCL)() = nullptr;
    // Typed views of an element of the classes above (a dynamic_cast).
    tciselnik* (*asCiselnik)(TElement*) = nullptr;
    tciselnik_TB* (*asCiselnikTB)(TElement*) = nullptr;
    tciselnikVCL* (*asCiselnikVCL)(TElement*) = nullptr;
};
void SetForestCodeListLinks(const TForestCodeListLinks& links);
const TForestCodeListLinks& ForestCodeListLinks();

// ---- TRareText ------------------------------------------------------------------

// A text that nearly every record leaves empty: one pointer in place, the
// text on the heap only while it is not empty. Reads and assigns as a QString.
class TRareText {
public:
    TRareText() = default;
    TRareText(const TRareText& other) { *this = other.Get(); }
    TRareText& operator=(const TRareText& other)
    {
        if (this != &other) *this = other.Get();
        return *this;
    }
    TRareText& operator=(const QString& text)
    {
        if (text.isEmpty())
            m_text.reset();
        else if (m_text)
            *m_text = text;
        else
            m_text = std::make_unique<QString>(text);
        return *this;
    }
    QString Get() const { return m_text ? *m_text : QString(); }
    operator QString() const { return Get(); }
    bool isEmpty() const { return !m_text; }

private:
    std::unique_ptr<QString> m_text;
};

// ---- TObecnyLesniPrvek ----------------------------------------------------------

// The designation of a record created since loading.
inline constexpr const char* kNoveVytvorenyPrvek = "+-=+-=";

class TObecnyLesniPrvek : public TOwnerEntity {
    KAVRA_CLASS(TObecnyLesniPrvek, TOwnerEntity)
public:
    TObecnyLesniPrvek();
    ~TObecnyLesniPrvek() override;
    static void DescribeClass(TClassBuilder<TObecnyLesniPrvek>& b);
    void InitZeroState() override;

    // A set that lists the record keeps a name index over its records:
    // renaming, joining and leaving a set tell the set's index.
    void SetName(const QString& name) override;
    void AddOwner(TEntity* owner) override;
    void RemoveOwner(TEntity* owner) override;

    // ---- fields ----
    qint32 FRId = 0;       // row identifier in the table set
    qint32 FVazba = 0;     // identifier of the parent row
    TRareText FjmenoLite;  // SQLite plan database (data-set element only)

    // ---- lookups up the owner chain ----
    // Own child of the class (the last one), else the first forest-record
    // owner's answer, else the program-wide object. Ciselnik is never none
    // once the code lists have announced their program-wide facade.
    virtual tciselnik* Ciselnik();
    virtual tciselnikVCL* CiselnikVCL();
    tciselnik_TB* Ciselnik_TB();
    // The same as plain elements (what the published properties show).
    TElement* CiselnikElement();
    TElement* CiselnikTBElement();
    TElement* CiselnikVCLElement();
    // The last child named exactly "CiselKavra", else the first forest-record
    // owner's answer; none when none.
    virtual TOwnerEntity* ciselKavraOwnEnt();
    // The last child named exactly "TLHC"; otherwise every forest-record
    // owner is asked and the last answer wins (none included).
    virtual TOwnerEntity* LHCOwnEnt();
    // LHC_KOD of LHCOwnEnt; -1 when there is none.
    qint32 LHC_KODOwnEnt();
    // The child named "SeznamExportStandard" (case ignored); otherwise every
    // forest-record owner is asked and the last answer wins.
    virtual TElement* SeznamExportStandard();
    // Whether the export list names the property with "yes".
    bool ExportovatDoStandardu(const QString& name);
    // The own source kind, else copied from the owners (see the .cpp); a
    // record in no unit answers NeniLHP. A kind whose code lists are in
    // SQLite makes the record's code-list lookups (Ciselnik_TB,
    // CiselnikVCL) expect SQLite.
    virtual TTypDatLHP TypDatLHP();
    void SetTypDatLHP(TTypDatLHP kind) { FTypDatLHP = kind; }
    TTypDatLHP OwnTypDatLHP() const { return FTypDatLHP; }
    // The storage options of the record's unit: the element's own
    // (OwnStorageOptions), else the first forest-record owner's answer,
    // else the defaults (a record in no unit). The reference stays valid
    // while the answering element lives.
    const TNastaveniPHS& StorageOptions();
    // What the storage of the record's unit can do: the answers of the
    // source kind (TypDatLHP) by the source-kind lookup; the defaults for a
    // record of no kind.
    const TSourceAbilities& SourceAbilities() { return SourceAbilitiesOfKind(TypDatLHP()); }
    // The options this element holds itself; none (ask the owners) for a
    // record. The unit data set answers with its source's options.
    virtual const TNastaveniPHS* OwnStorageOptions() { return nullptr; }
    // The nearest owner of the class: direct owners first, then their owners.
    TElement* OwnerTypu(TElementClass cls);
    TLesniMnozina* OwnerLesniMnozina();
    // The first child of the class, depth first, direct children preferred.
    TElement* prvniPrvekTypu(TElementClass cls);

    // ---- flags ----
    bool Selekt() const { return FSelekt; }
    void SetSelekt(bool v) { FSelekt = v; }
    bool BylEditovan() const { return FBylEditovan; }
    // Setting the flag moves the change clock (code that writes fields
    // directly and flags the record is counted as a change).
    void SetBylEditovan(bool v)
    {
        FBylEditovan = v;
        if (v) NoteForestChange();
    }
    QString Puvodni_oznaceni() const;
    void SetPuvodni_oznaceni(const QString& v);
    qint32 RId() const { return FRId; }
    void SetRId(qint32 v) { FRId = v; }
    qint32 Vazba() const { return FVazba; }
    void SetVazba(qint32 v) { FVazba = v; }
    // Newly created exactly when the designation is "+-=+-=".
    bool BylNoveVytvoren() const;
    bool BylEditovanNeboNoveVytvorenRekurz();
    void NastavNebylEditovanVytvorRekurz();
    // This record has deleted children (the record classes with deletion
    // sets answer; the root never has any).
    virtual bool MaSmazany();
    // Deleted children somewhere in the subtree; a new record never has.
    virtual bool MaSmazanyRekurz();

    // ---- colour marks (the mark set itself is defined with the columns) ----
    TElement* VlastnostiMN() const { return FVlastnostiMN; }
    // Creates the mark set (a registered "TVlastnostiMN"), replacing an
    // earlier one; none while that class is not registered.
    virtual void VlastnostiMNCreate();
    // A copy of the element alone: stored published properties, no
    // children, no storage identity (RId and Vazba -1, newly created).
    virtual TObecnyLesniPrvek* KopieElementu();

    // ---- operations over the subtree ----
    // Frees every direct child of the class, last to first.
    void SmazEntityTridy(TElementClass cls);
    // Frees every element of the class at every depth below.
    void SmazEntityTridyRekursivne(TElementClass cls);
    // Frees every child, last first; forest children are emptied first.
    void VsechnoSmaz();
    // Sum of the property over the subtree (this element included), rounded
    // half to even. A value that is no number raises Exception.
    qint32 SumaPodleProperty(const QString& name);
    // Distinct values of the property over the subtree, in the order met.
    QString SumRetezecPodleProperty(const QString& name, const QString& separator);
    // Distinct integer values of the property over the subtree in a new list,
    // each item named by the text value. The list is offered to AddElement;
    // a set refuses it (with its class message) and the caller then owns it.
    TIntegerListElement* SeznamHodnotTypu(const QString& name);
    // Recomputes the table stock of every species record in the subtree
    // with the stock-unit switch off; the switch is restored afterwards.
    void VypoctiVsechnyTabulkoveZasoby();
    // Sets: the first element becomes current; then every forest child, depth first.
    void nastavAktualniNaPrvni();
    // Properties from a name=value list (the "_XML" form preferred).
    void NactiProperty(TStringListElement* aElement, Tcestin cestin);
    // Saves the record's tree to its own model file without the end marker,
    // keeping `backups` numbered copies (SaveEntityFileWithBackups in
    // sidefiles.h); false, after a message, when it fails.
    bool SaveToFileWithBackups(const QString& path, int backups);

protected:
    // The species record recomputes its table stock here (ZAS_TAB_HA from
    // the growing-stock rules); other records do nothing.
    virtual void ObnovTabulkovouZasobu() { }
    void SetVlastnostiMN(TElement* marks);

    TElement* FVlastnostiMN = nullptr;
    TTypDatLHP FTypDatLHP = NeniLHP;
    TTypDatLHP FTypDatLHPukl = TTypDatLHP(0);
    TTypDatLHP FTypDatLHPnact = TTypDatLHP(0);
    bool FSelekt = true;
    bool FBylEditovan = false;
    // The original designation: the designation of a new record (nearly
    // every record made since loading) as a flag, any other in the text.
    bool m_noveVytvoreny = false;
    TRareText FPuvodni_oznaceni;

private:
    TElement* FindLastChildOfClass(TElementClass cls);
    TElement* LookupCodeList(
        TElementClass cls, TElement* (TObecnyLesniPrvek::*ownerAsk)(), TElement* (*fallback)());
};

// ---- TLesniMnozina ------------------------------------------------------------------

// The records of a set kept packed by a storage reader (TEntity's packed
// children). What a walk asks of the set before its records are made (its
// first element made current) is noted here and done once they are.
class TPackedRecords : public TPackedChildren {
public:
    bool firstCurrent = false;
};

class TLesniMnozina : public TObecnyLesniPrvek {
    KAVRA_CLASS(TLesniMnozina, TObecnyLesniPrvek)
public:
    TLesniMnozina();
    ~TLesniMnozina() override;
    static void DescribeClass(TClassBuilder<TLesniMnozina>& b);

    // The class every element must be (or derive from); the record-set
    // classes set it in their constructors. A plain set takes forest records.
    TElementClass FClass = nullptr;
    QString historie;  // free trace text

    // Refuses elements of other classes (with a message); puts the prefix
    // before a name that lacks it; keeps one element when asked to.
    void AddElement(TElement* element) override;

    // ---- names and the current element ----
    QString PredponaName() const { return FPredponaName; }
    void SetPredponaName(const QString& v) { FPredponaName = v; }
    // The short name of an element: its name without the prefix and blank.
    QString KratkeJmeno(const TElement* element) const;
    // The full name of a key: prefix, blank, key.
    QString JmenoProKlic(const QString& key) const;

    // The current element (not owned; need not belong to the set). One freed
    // elsewhere reads as none: a listed forest record (or set member) tells
    // the set when it leaves or goes, any other element is kept by reference
    // number.
    TElement* AktualniPrvek() const
    {
        Touch();
        return m_aktualni ? m_aktualni : ElementFromHandle(FAktualniPrvek);
    }
    // Remembers the current short name in JmenoStarehoPrvku, then selects.
    void SetAktualniPrvek(TElement* element);
    QString JmenoAktualnihoPrvku();
    // Whether the set lists the element, without walking the set for an
    // element that keeps its owners (otherwise from the newest end, where
    // the element just added stands), so filling and walking a large set
    // stay linear.
    bool ListsElement(const TElement* element);
    virtual void SetJmenoAktualnihoPrvku(const QString& value);
    QString JmenoStarehoPrvku() const
    {
        Touch();
        return m_staryOrez ? FJmenoStarehoPrvku.mid(m_staryOrez) : FJmenoStarehoPrvku;
    }
    void SetJmenoStarehoPrvku(const QString& v)
    {
        Touch();
        FJmenoStarehoPrvku = v;
        m_staryOrez = 0;
    }
    TElement* prvekDleJmena(const QString& value);
    virtual void SetNovyPrvek(const QString& key);
    virtual void SetNovyPrvekVzdy(const QString& name);
    // The names this class's SetNovyPrvek gives a list of keys under a
    // prefix, with what the name index needs of them, made once and kept
    // for lists many sets are filled with (a record's colour marks).
    struct TPripravenaJmena {
        QString prefix;
        QStringList keys;
        QStringList names;           // JmenoProKlic of each key
        QStringList indexKeys;       // the index's key of each name
        std::vector<bool> repeated;  // the name of an earlier key, letter case aside
        // A set filled from nothing: the position of the element each name
        // (as made, or as the index's key) finds, and how many there are.
        QHash<QString, int> byName;
        QHash<QString, int> byKey;
        QStringList made;                // the name of the element at each position
        QHash<QString, int> byGivenKey;  // a key as given: the position its name finds
        int count = 0;
    };
    static std::shared_ptr<const TPripravenaJmena> PripravJmena(
        const QString& prefix, const QStringList& keys);
    // What this class's SetNovyPrvek does for each key in turn (a class
    // that redefines SetNovyPrvek does its own), without working out names
    // and index keys again for every set. `names` must be made for this
    // set's prefix (else the keys go through SetNovyPrvek one by one).
    void SetNovePrvky(const std::shared_ptr<const TPripravenaJmena>& names);
    // What FindElementName(JmenoProKlic(key)) of this class finds, answered
    // from the prepared names of a set SetNovePrvky filled and nothing has
    // changed since, for a key given as it was then; false when that does
    // not answer (then ask prvekDleJmena).
    bool PrvekDleKliceZPripravenych(const QString& key, TElement*& found);
    virtual void SetNovyNeboAktualniPrvek(const QString& key);
    TElement* AktualniPrvekVzdy();
    TElement* AktualniPrvekVzdyN();
    TElement* AktualniPrvekKdyzJe();
    int PoradiAktualnihoPrvku();
    void IncAktualniPrvek();
    void DecAktualniPrvek();
    bool PrvekJeVMnozine(const TElement* element);
    bool AktualniPrvekJeVMnozine();
    int PocetPrvku();
    int SelektPocet();
    // The blank element of the set's class, made on the first call, owned
    // by the set, never one of its children.
    TElement* GetPrazdny();
    void SmazVsechnyPrvkyVMnozine();
    void OdpojVsechnyPrvkyVMnozine();
    // Adds every element of the other set (they stay there too).
    void pripojLesniMnozinu(TLesniMnozina* other);

    bool NechavatJenJedenPrvek() const { return FNechavatJenJedenPrvek; }
    void SetNechavatJenJedenPrvek(bool v) { FNechavatJenJedenPrvek = v; }
    QString AdresaKavru() const { return m_file ? m_file->adresa : QString(); }
    void SetAdresaKavru(const QString& v)
    {
        if (m_file || !v.isEmpty()) File().adresa = v;
    }
    bool KontrolovatSdileni() const { return m_file && m_file->kontrolovat; }
    void SetKontrolovatSdileni(bool v)
    {
        if (m_file || v) File().kontrolovat = v;
    }
    bool PouzeCteni() const { return m_file && m_file->pouzeCteni; }
    // The share-lock protocol of the set's side file (sidefiles.h), when
    // KontrolovatSdileni is set and the set has a file. True gives the lock
    // back (OdhlasSeZeZapisu) and makes the set read-only. False takes the
    // lock when nobody else holds it; otherwise the user is asked whether
    // to take it over, and "Ne" leaves the set read-only. A failure is
    // shown in three messages and leaves the value reached so far.
    virtual void SetPouzeCteni(bool v);
    // Gives the lock back when the set is writable and this process (or
    // this computer before process numbers, or a dead process of it) holds
    // it; a lock of somebody else stays.
    void OdhlasSeZeZapisu();
    // Saves the set to AdresaKavru with `backups` numbered copies. A
    // read-only set is not saved. With KontrolovatSdileni, a lock of
    // somebody else asks first ("Ne": nothing written, neither file nor
    // lock; "Ano": saved, then the lock taken); otherwise the lock is taken
    // and the set saved. True when the file was written.
    bool UlozDoKavruPodleAdresy(int backups);

    // ---- queries the code lists rely on ----
    // Values of the property, in set order, that are not blank, each
    // followed by the separator; the last separator cut off.
    QString ZaSebouStr(const QString& propertyName, const QString& separator);
    // The element whose property equals the value (upper-cased, trimmed):
    // the current one when it matches, else the last match; none when none.
    TElement* PrvekPodleHodnotyProperty(const QString& propertyName, const QString& value);
    // In a set sorted by the text property: the current element's index when
    // it holds exactly the value, else the last index whose value <= the
    // value (0 when even the first is greater); -1 for an empty set.
    int GetIndexNejblizsihoPrvkuPodleSetridenePropertyString(
        const QString& propertyName, const QString& value);
    // In a set sorted by the integer property: the first index and the
    // length of the run of equal values; count 0 and the insertion index
    // when none equals.
    void PrvniIndexAPocetStejnychPrvkuPodleSetridenePropertyLongInt(
        const QString& propertyName, qint32 value, int& firstIndex, int& count);
    // In a set sorted by the text property: selects the element holding the
    // value or creates a new one (its property left to the caller).
    void nastavNeboVytvorAktualDleProperty(const QString& propertyName, const QString& value);

protected:
    // Selects without touching JmenoStarehoPrvku.
    void SetAktualniDirect(TElement* element);

    // The current element while it is a listed child that tells the set
    // when it leaves (then it is kept by number) or goes (then none).
    TElement* m_aktualni = nullptr;
    quint32 FAktualniPrvek = 0;  // otherwise the current element's reference number
    // JmenoStarehoPrvku is FJmenoStarehoPrvku without its first m_staryOrez
    // characters: the old element's full name is kept (shared, not copied)
    // and its prefix cut off when asked for (a prefix too long for the
    // count is cut off at once).
    quint16 m_staryOrez = 0;
    bool FNechavatJenJedenPrvek = false;
    QString FPredponaName;
    QString FJmenoStarehoPrvku;
    // What only a set kept in a side file of its own, or asked for its
    // blank element, has: made with the first of it, so that the many sets
    // of a unit's records carry one word for it.
    struct TSideFileState {
        QString adresa;  // AdresaKavru
        bool kontrolovat = false;
        bool pouzeCteni = false;
        TElement* prazdny = nullptr;  // the blank element (GetPrazdny)
    };
    void SetPouzeCteniFlag(bool v)
    {
        if (m_file || v) File().pouzeCteni = v;
    }
    TSideFileState& File()
    {
        if (!m_file) m_file = std::make_unique<TSideFileState>();
        return *m_file;
    }
    std::unique_ptr<TSideFileState> m_file;

    // A new element of FClass through its virtual constructor (none without a class).
    TElement* CreateElementOfClass() const;

public:
    // ---- the name index -------------------------------------------------------
    // A set of many records finds a record by name through a hash of the
    // case-folded names (first match in set order, as the list scan would);
    // small sets scan. The children keep the index current (see SetName,
    // AddOwner, RemoveOwner of TObecnyLesniPrvek and of TSetMemberEntity);
    // a count that no longer matches (a child of a class that does not tell)
    // or a stale entry rebuilds it.
    TElement* FindElementName(const QString& name) override;
    void InsertElement(int index, TElement* element) override;
    void IndexChildJoined(TElement* e);
    void IndexChildLeft(TElement* e);
    void IndexChildRenamed(TElement* e, const QString& oldName);
    // The same for a child of any class, to be called from its AddOwner,
    // RemoveOwner, SetName (after the change) and destructor: each tells the
    // sets among the child's owners.
    static void ChildJoinedOwner(TElement* child, TEntity* owner);
    static void ChildLeavesOwner(TElement* child, TEntity* owner);
    static void ChildRenamed(TElement* child, const QString& oldName);
    static void ChildGoes(TElement* child);
    // The current element's side of a child leaving (alive) or going.
    void CurrentLeaves(TElement* e, bool goes);

    // ---- queries over the set (setqueries.cpp) ----------------------------------
    // Loose comparison: both sides upper-cased and trimmed.
    TElement* PrvekPodleHodnotyPropertyKontrolneVypisuj(
        const QString& poleKtereZname, const QString& hodnotaPoleKtereZname);
    // The first match in set order (the scan runs from the back); no
    // current-element shortcut.
    TElement* PrvekPodleHodnotyPropertyOdZadu(
        const QString& poleKtereZname, const QString& hodnotaPoleKtereZname);
    int PocetPrvkuPodleHodnotyProperty(const QString& poleKtereZname, const QString& hodnotaPoleKtereZname);
    bool HodnotaPropertyExistuje(const QString& poleKtereZname, const QString& hodnotaPoleKtereZname);
    // Adds every match, in set order, to RR (they stay here too).
    void VsechnyPrvkyPodlePropertyString(
        const QString& SProperta, const QString& HlHodnota, TLesniMnozina* RR);
    // "*0" for an empty set; the wanted column of the last match; "*" when none.
    QString jakoPodleCiselniku(const QString& poleKtereZname, const QString& hodnotaPoleKtereZname,
        const QString& poleKtereHledameVCiselniku);
    // The first element after AktPrvek (from the start when it is none or
    // not here) whose value contains the text (both upper-cased); none when none.
    TElement* NajdiSubstrVProperte(
        const QString& poleKtereZname, const QString& HledSubstr, TElement* AktPrvek);
    TElement* NajdiSubstrVPropertach(const QString& poleKtereZname1, const QString& HledSubstr1,
        const QString& poleKtereZname2, const QString& HledSubstr2, TElement* AktPrvek);
    // Aggregates; a value that is no number raises Exception.
    double Suma(const QString& Properta);
    TElement* MaxPrvek(const QString& Properta);
    QString ZaSebouStrFlo(const QString& Properta, const QString& Oddelovac, int delka, int desMista);
    void VyplnHromadneHodnotu(const QString& Properta, const QString& AStr);
    // Piece i of the text cut at the separator goes to element i (created
    // when missing); the property NAME gets the set's prefix first.
    void SetStringNasobnychHodnot(const QString& Properta, const QString& AStr, const QString& Oddelovac);
    void SetStringNasobnychPrvku(const QString& AStr, const QString& Oddelovac);

    // Sorting by one property, O(n log n). Equal values keep their set order
    // in both directions; the last element added back becomes current. A
    // property the first element lacks leaves the set unchanged (message).
    // Text values compare in the normalised order (Czech letters without
    // accents, trimmed, by UTF-16 code), integers as numbers.
    void setridPodlePropertyString(const QString& SProperty, bool vzestupne);
    void setridPodlePropertyLongInt(const QString& SProperty, bool vzestupne);
    void setridPodlePropertyStringPuvodni(const QString& SProperty, bool vzestupne);
    void setridPodlePropertyLongIntPuvodni(const QString& SProperty, bool vzestupne);
    // Puts the children in the given order (the same elements, rearranged).
    void PreradPrvky(const std::vector<TElement*>& order);

    // Ordered search in a set sorted ascending by the property: the position
    // of the last element not greater than the key, 0 when even the first is
    // greater, -1 for an empty set.
    int GetNejblizsiPoradiIPodleSetridenePropertyString(const QString& SProperta, const QString& HlHodnota);
    TObecnyLesniPrvek* GetNejblizsiPrvekPodleSetridenePropertyString(
        const QString& SProperta, const QString& HlHodnota);
    int GetIndexNejblizsihoPrvkuPodleSetridenePropertyLongInt(const QString& SProperta, qint32 HlHodnota);
    TObecnyLesniPrvek* GetNejblizsiPrvekPodleSetridenePropertyLongInt(
        const QString& SProperta, qint32 HlHodnota);
    void PrvniIndexAPocetStejnychPrvkuPodleSetridenePropertyString(
        const QString& SProperta, const QString& HlHodnota, int& indexPrvniho, int& Pocet);
    // Every element of the run whose trimmed value equals the trimmed key.
    void VsechnyPrvkyPodleSetridenePropertyString(
        const QString& SProperta, const QString& HlHodnota, TLesniMnozina* RR);
    int GetNejblizsiPredchazejiciIndexHledaneHodnoty(
        const QString& SProperta, const QString& HlHodnota, int index);
    bool ExistujePredchazejiciIndexHledaneHodnoty(
        const QString& SProperta, const QString& HlHodnota, int index);

private:
    void RebuildNameIndex();
    // FindElementName with the index key of the name already made.
    TElement* FindElementNameKey(const QString& name, const QString& key);
    // The index with what keeps it current; only a set that was searched
    // by name while it had many children has one.
    struct TNameIndex {
        QHash<QString, TElement*> byKey;
        const QString* joiningKey = nullptr;  // the index key of the child joining now, when known
        const TElement* joining = nullptr;
        int count = 0;       // children the index covers
        bool dirty = false;  // to be made again before use
        bool dup = false;    // some name is listed more than once
    };
    std::unique_ptr<TNameIndex> m_nameIndex;
    // Filled from nothing by SetNovePrvky and not changed since: names are
    // found through the prepared names, and the set needs no index of its
    // own. Any change of the children drops it.
    std::shared_ptr<const TPripravenaJmena> m_shape;
    // Sets `found` from the shape; false when there is none or it no longer holds.
    bool FindInShape(const QString& name, const QString* key, TElement*& found);
};

// The normalised order of texts: Czech and Slovak letters without their
// accents, trimmed; compared by UTF-16 code.
QString NormalisedSortText(const QString& text);

// ---- Functions --------------------------------------------------------------------

void AddStringIfMissing(QStringList& list, const QString& text);
// "  1=value": the code padded left with blanks to 3 characters.
void AddCodeNameIfMissing(QStringList& list, const QString& code, const QString& value);
void UpperCaseNamesRecursive(TElement* element);
// One child per line, each named by its line; none for a null list.
TStringListElement* StringListToElement(const QStringList* list);
QString TypZmenyToString(TTypZmeny kind);
TTypZmeny StringToTypZmeny(const QString& text);
TJazyk ParseLanguageName(const QString& text);

// Registers the classes of the forest roots in the script class registry.
void RegisterForestElementClasses();

// An owner entity that is no forest record but may sit in a forest set (the
// colour marks and column definitions of the records): it tells the sets
// among its owners when it joins, leaves, is renamed or goes, so that their
// name index stays current. Not a registered class; a class deriving from
// it names TOwnerEntity as its registered base.
class TSetMemberEntity : public TOwnerEntity {
public:
    ~TSetMemberEntity() override;
    void SetName(const QString& name) override;
    void AddOwner(TEntity* owner) override;
    void RemoveOwner(TEntity* owner) override;
};
