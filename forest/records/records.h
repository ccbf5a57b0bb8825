#pragma once
// The record classes of a management plan and their sets: the unit (TLHC)
// down to species, damage and afforestation rows. A record owns its child
// sets (created on first use, kept by reference number) and a set owns its
// records. Every stored column is published by name from the class's column
// table (columns.h, records.cpp).
//
// Deleting a child moves it into the parent's deleted-children set (the
// storage writer deletes its row at the next save); a child of a record
// that was never stored is freed at once. The record is freed with its
// parent or when the deleted set is emptied.
#include "forest/element/columns.h"
#include "forest/element/forestelement.h"
#include "forest/records/colourmarks.h"
#include "forest/records/multivalue.h"
#include "forest/records/recordbook.h"
#include "forest/records/recordcolumns.h"

class TLHC;
class TOddeleni;
class TDilec;
class TPorost;
class TMajitel;
class TPorostniSkupina;
class TBezlesi;
class TJinyPozemek;
class TOstatni;
class TCastParcely;
class TEtaz;
class TDrevina;
class TPoskozeni;
class TZalesneni;
class TKategorie1;
class TZvlSt;
class TOrg_Uroven;

// Rule for filling the obligatory soil-improving share.
enum TZpusobVyplneniPovinnehoMZD : quint8 { normalne = 0, dleTorkvy = 1, dleKobranky2011 = 2 };
// Input method of growing stock, of tending felling and of a storey.
enum TZpZadZas : quint8 {
    dleZast = 0,
    dleVsHA,
    dleVsCel,
    DleKmenu,
    DleKrZak,
    dleZastVolne,
    dleVyb_LesDolvin,
    dleNevim
};
enum TZpZadTV : quint8 { TVDleProc = 0, TVDleHA = 1, TVDleCEL = 2 };
enum TZpZadZasEt : quint8 { jenZast = 0, JenPrimo = 1, ZastIPrimo = 2 };
template <> struct TEnumTraits<TZpZadZas> {
    static const TEnumInfo& info();
};
template <> struct TEnumTraits<TZpZadTV> {
    static const TEnumInfo& info();
};
template <> struct TEnumTraits<TZpZadZasEt> {
    static const TEnumInfo& info();
};

// ---- sets ------------------------------------------------------------------------

// A record set of one class: FClass and the prefix set by the constructor;
// Current() is the current element as the record class.
#define DX_RECORD_SET(SetCls, RecCls)                                                                        \
    class SetCls : public TLesniMnozina {                                                                    \
        KAVRA_CLASS(SetCls, TLesniMnozina)                                                                   \
    public:                                                                                                  \
        SetCls();                                                                                            \
        static void DescribeClass(TClassBuilder<SetCls>& b);                                                 \
        RecCls* Current() const;                                                                             \
        RecCls* At(int i);                                                                                   \
        SET_EXTRA_##SetCls                                                                                   \
    };

#define SET_EXTRA_TOddeleniMN
#define SET_EXTRA_TDilecMN
#define SET_EXTRA_TPorostMN                                                                                  \
    /* The first one-character mark from "a" that no stand has. */                                           \
    QString PrvniVolneOznPorostu();                                                                          \
    /* The last stand group (storey) of any stand whose mark without blanks is the                           \
       given one; the flag goes false at a second match. */                                                  \
    TPorostniSkupina* HledanaPSK(const QString& vPSK, bool& existujeJenJednaPSK);                            \
    TEtaz* HledanaEtaz(const QString& vEtaz, bool& existujeJenJednaEtaz);                                    \
    /* The last stand group whose text lists vPSK after "také::" (the model of                              \
       that group); chyba is set by a malformed list (with a message). */                                    \
    TPorostniSkupina* VzorovaPSK(const QString& vPSK, bool& existujeJenJednaPSK, bool& chyba);               \
    /* After a stand "-" was added: moves it before PuvAktPorst, shifts the                                  \
       marks down by one stand and gives the last stand the next letter (asking                              \
       whether to skip "i" and "l"). */                                                                      \
    void VsunPorMinusZaPorostPosunOznaceni(TPorost* PuvAktPorst);
#define SET_EXTRA_TPorostniSkupinaMN                                                                         \
    /* Keys are normalised stand-group marks. */                                                             \
    void SetNovyPrvek(const QString& key) override;                                                          \
    void SetJmenoAktualnihoPrvku(const QString& value) override;
#define SET_EXTRA_TEtazMN                                                                                    \
    /* Keys are normalised storey marks. */                                                                  \
    void SetNovyPrvek(const QString& key) override;                                                          \
    void SetJmenoAktualnihoPrvku(const QString& value) override;
#define SET_EXTRA_TDrevinaMN
#define SET_EXTRA_TPoskozeniMN
#define SET_EXTRA_TZalesneniMN
#define SET_EXTRA_TBezlesiMN
#define SET_EXTRA_TJinyPozemekMN
#define SET_EXTRA_TOstatniMN
#define SET_EXTRA_TKategorie1MN                                                                              \
    /* Text forms of the list (categories.cpp): every code joined by "/" or                                  \
       " "; the writers rebuild the rows from a text cut at "/" or ",". */                                   \
    QString KategorieVcetnePrekryvu();                                                                       \
    QString KategorieVcetnePrekryvuSMezerama();                                                              \
    void SetNovaKategorieVcetnePrekryvu(const QString& v);                                                   \
    void SetNovaKategorieVcetnePrekryvuSCarkama(const QString& v);                                           \
    /* The main category of the stand of the first row as a number; 0 when                                   \
       the set is empty. */                                                                                  \
    qint32 KATEGORIEint();                                                                                   \
    /* A row's code equals the code (both upper-cased and trimmed). */                                       \
    bool ObsahujeKategorii(const QString& code);
#define SET_EXTRA_TZvlStMN                                                                                   \
    /* Text forms of the list (categories.cpp). */                                                           \
    QString ZvlStVcetnePrekryvu();                                                                           \
    void SetNovaZvlStVcetnePrekryvu(const QString& v);                                                       \
    void SetNovaZvlStVcetnePrekryvuSCarkama(const QString& v);                                               \
    /* Merges a "/" text into the list: rows already present stay (with their                                \
       marks and flags), new codes are added, then the list is ordered by                                    \
       the code as text. */                                                                                  \
    void SetZvlStVcetnePrekryvuBezMazani(const QString& v);                                                  \
    bool ObsahujeZvlSt(const QString& code);                                                                 \
    /* Frees the rows whose status is not marked blue. */                                                    \
    void SmazBileZvlStatuty();                                                                               \
    /* Orders the rows by their sort key when they are out of order; the                                     \
       first row becomes current. */                                                                         \
    void SetridInduktDopredu();
#define SET_EXTRA_TOrg_UrovenMN                                                                              \
    /* Always a new level, even of a key already present. */                                                 \
    void SetNovyPrvek(const QString& key) override;
#define SET_EXTRA_TCastParcelyMN
#define SET_EXTRA_TMajitelMN

DX_RECORD_SET(TOddeleniMN, TOddeleni)
DX_RECORD_SET(TDilecMN, TDilec)
DX_RECORD_SET(TPorostMN, TPorost)
DX_RECORD_SET(TPorostniSkupinaMN, TPorostniSkupina)
DX_RECORD_SET(TEtazMN, TEtaz)
DX_RECORD_SET(TDrevinaMN, TDrevina)
DX_RECORD_SET(TPoskozeniMN, TPoskozeni)
DX_RECORD_SET(TZalesneniMN, TZalesneni)
DX_RECORD_SET(TBezlesiMN, TBezlesi)
DX_RECORD_SET(TJinyPozemekMN, TJinyPozemek)
DX_RECORD_SET(TOstatniMN, TOstatni)
DX_RECORD_SET(TKategorie1MN, TKategorie1)
DX_RECORD_SET(TZvlStMN, TZvlSt)
DX_RECORD_SET(TOrg_UrovenMN, TOrg_Uroven)
DX_RECORD_SET(TCastParcelyMN, TCastParcely)
DX_RECORD_SET(TMajitelMN, TMajitel)

// ---- records ------------------------------------------------------------------------

// A forest record: categories, special statuses and organisational levels.
class TLesniPrvek : public TObecnyLesniPrvek {
    KAVRA_CLASS(TLesniPrvek, TObecnyLesniPrvek)
public:
    TLesniPrvek();
    static void DescribeClass(TClassBuilder<TLesniPrvek>& b);

    TTextCells& Texts() { return m_texts; }
    TLesniPrvekCols m_cLesniPrvek;

    TKategorie1MN* Kategorie1Mn();
    TZvlStMN* ZvlStMn();
    TOrg_UrovenMN* Org_UrovenMn();
    // The organisational levels when the record has any set of them; none
    // otherwise (reading creates nothing).
    TOrg_UrovenMN* Org_UrovenMnKdyzJe();
    TKategorie1MN* SmazanyKategorie1Mn();
    TZvlStMN* SmazanyZvlStMn();
    TOrg_UrovenMN* SmazanyOrg_UrovenMn();
    bool MaSmazany() override;
    // Whether the child is one of this record's deleted-children sets (whose
    // records are never counted in a sum or an area). Reads no set and makes
    // none.
    virtual bool IsDeletedChildrenSet(const TElement* child) const;

    // Marks of the class's listed properties (or of every property after the
    // object model's when the class lists none).
    void VlastnostiMNCreate() override;
    // The copy also takes the source's colour marks (not their error codes).
    TObecnyLesniPrvek* KopieElementu() override;
    // The properties that carry a colour mark, in order; empty: all.
    virtual QStringList MarkedProperties() const { return {}; }

protected:
    // A new mark set of the given properties' marks (a non-empty list).
    void VlastnostiMNCreateZ(const QStringList& names);

public:
    // A full label for messages and lists.
    virtual QString CeleOznaceni() { return GetName(); }

protected:
    // The child set held in slot: made and added as a child on first use
    // when create is set; none otherwise. The slot holds the set while this
    // record lists it (a set freed or taken away elsewhere reads as none).
    template <class S> S* ChildSet(TElement*& slot, bool create = true);
    // Whether this record lists the element itself (by address; nothing of
    // the element is read, so a freed one is merely not found).
    bool ListsChild(const TElement* e) const;
    // Moves a child into its deleted-children set, or frees it at once when
    // this record was never stored. False when the child is not in the set.
    template <class S> bool MoveToDeleted(S* live, TElement*& deletedSlot, TElement* child);
    static bool HasElements(TLesniMnozina* set) { return set && set->Count() > 0; }

    TTextCells m_texts;
    // The category, status and organisational-level sets (live and
    // deleted), which most records never have: made with the first of them.
    enum TRareSet { kKategorie1, kZvlSt, kOrgUroven, kSmazKategorie1, kSmazZvlSt, kSmazOrgUroven, kRareSets };
    struct TRareSets {
        TElement* slot[kRareSets] = {};
    };
    TElement*& RareSlot(TRareSet which);
    // The set in that slot without making anything; none when there is none.
    template <class S> S* RareSetKdyzJe(TRareSet which);
    std::unique_ptr<TRareSets> m_rare;
};

// One row of the table of areas of a composite record.
class TRadekPole : public TElement {
    KAVRA_CLASS(TRadekPole, TElement)
public:
    static void DescribeClass(TClassBuilder<TRadekPole>& b);
    QString Klasifikator() const { return m_klasifikator; }
    // At most 30 characters; a longer text is cut (with a message).
    void SetKlasifikator(const QString& v);
    double ProPlocha = 0;
    qint32 Soucet = 0;

private:
    QString m_klasifikator;
};

// The table of areas: 40 rows, addressed 1 to 40.
class TFPole : public TOwnerEntity {
    KAVRA_CLASS(TFPole, TOwnerEntity)
public:
    TFPole();
    TRadekPole* Radek(int n);
};

// A composite record: the table of areas by classifier.
class TLesniSlozenyPrvek : public TLesniPrvek {
    KAVRA_CLASS(TLesniSlozenyPrvek, TLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<TLesniSlozenyPrvek>& b);
    qint32 FPocetVPoli = 0;
    qint32 FAktualniVPoli = 0;
    // Sums over the subtree kept with the change clock's reading (totals.h,
    // areas.h); a copy of the record keeps none.
    TSubtreeSums& SubtreeSums() { return m_subtreeSums; }
    // Made with its 40 rows and added as a child on first use.
    TFPole* FPole();
    // Its columns are all computed (areas.h): the block is empty.
    TLesniSlozenyPrvekCols m_cSlozeny;

private:
    TElement* m_hPole = nullptr;
    TSubtreeSums m_subtreeSums;
};

class TLHC : public TLesniSlozenyPrvek {
    KAVRA_CLASS(TLHC, TLesniSlozenyPrvek)
public:
    TLHC();
    static void DescribeClass(TClassBuilder<TLHC>& b);
    TLHCCols m_c;
    TZpusobVyplneniPovinnehoMZD FZpusobVyplneniPovinnehoMZD = dleKobranky2011;

    // Both keep one element: one compartment and one owner at a time.
    TOddeleniMN* OddeleniMN();
    TMajitelMN* MajitelMN();
    TOddeleni* Oddeleni();
    TMajitel* Majitel();

    // Navigation along the chain of current elements. The Vzdy family
    // creates missing levels keyed "Vzdy"; VzdyN takes the first element at
    // the last level; KdyzJe never creates (none ends the chain).
    TOddeleni* OddeleniVzdy();
    TOddeleni* OddeleniVzdyN();
    TDilec* DilecVzdy();
    TDilec* DilecVzdyN();
    TPorost* PorostVzdy();
    TPorost* PorostVzdyN();
    TPorostniSkupina* PorostniSkupinaVzdy();
    TPorostniSkupina* PorostniSkupinaVzdyN();
    TZvlSt* ZvlStVzdy();
    TZvlSt* ZvlStVzdyN();
    TKategorie1* KategorieVzdy();
    TKategorie1* KategorieVzdyN();
    TJinyPozemek* JinyPozemekVzdy();
    TOstatni* OstatniVzdy();
    TBezlesi* BezlesiVzdy();
    TEtaz* EtazVzdy();
    TDrevina* DrevinaVzdy();
    TDrevina* DrevinaVzdyN();
    TZalesneni* ZalesneniVzdy();
    TZalesneni* ZalesneniVzdyN();
    TPoskozeni* PoskozeniVzdy();
    TOddeleni* OddeleniKdyzJe();
    TDilec* DileckdyzJe();
    TPorost* PorostkdyzJe();
    TPorostniSkupina* PorostniSkupinakdyzJe();
    TZvlSt* ZvlStkdyzJe();
    TKategorie1* KategorieKdyzJe();
    TJinyPozemek* JinyPozemekkdyzJe();
    TOstatni* OstatnikdyzJe();
    TBezlesi* BezlesikdyzJe();
    TEtaz* EtazkdyzJe();
    TDrevina* DrevinakdyzJe();
    TZalesneni* ZalesnenikdyzJe();
    TPoskozeni* PoskozenikdyzJe();
    // The last stand of the current compartment's last sub-compartment that has stands.
    TPorost* posledniPorost();
    TPorostniSkupina* PosledniPorostniSkupina1();
    class TLesniPlosnyPrvek* PorostniSkupinakdyzJeNeboPrvniLesniPrvek();

    // The unit's forest-record book, held sorted by OddDilPorPskEtMinus.
    // Set from outside and not owned (none until set; one freed elsewhere
    // reads as none).
    TRadekLHEvidenceMN* FRadekLHEvidenceMN() const;
    void SetFRadekLHEvidenceMN(TRadekLHEvidenceMN* book) { m_hRadekLHEvidence = ElementHandle(book); }
    // The book rows of the current storey (EtazVzdy).
    TRadekLHEvidenceMN* RadekLHEvidenceVzdy();

private:
    TElement *m_hOddeleni = nullptr, *m_hMajitel = nullptr;
    quint32 m_hRadekLHEvidence = 0;
};

class TOddeleni : public TLesniSlozenyPrvek {
    KAVRA_CLASS(TOddeleni, TLesniSlozenyPrvek)
public:
    TOddeleni();
    static void DescribeClass(TClassBuilder<TOddeleni>& b);
    TOddeleniCols m_c;

    TDilecMN* DilecMN();
    TDilecMN* SmazanyDilecMN();
    TDilec* Dilec();
    TDilec* GetIDilec(int i);
    void PresunDoSmazDilec(TDilec* d);
    bool MaSmazany() override;
    bool IsDeletedChildrenSet(const TElement* child) const override;
    TLHC* OwnerLHC();
    qint32 OwnerLHC_KOD();
    QString OwnerLHC_NAZ();
    qint32 ODD() const { return m_c.FODD; }
    // The key written directly (renames as the ODD property does).
    void SetODD(qint32 v);
    void NastavBylEditovan();
    TOddeleni* KopieOddeleni();
    // The sub-compartment of that key; the current one stays as it was.
    TDilec* DilecJmenem(const QString& a);
    TPorost* PosledniPorostVOddeleni();
    // Every sub-compartment gets a stand; first elements become current.
    void NastavNeboVytvorPrvniPorost();
    void NastavNeboVytvorPrvniPorost1();

private:
    TElement *m_hDilec = nullptr, *m_hSmazDilec = nullptr;
};

class TDilec : public TLesniSlozenyPrvek {
    KAVRA_CLASS(TDilec, TLesniSlozenyPrvek)
public:
    static void DescribeClass(TClassBuilder<TDilec>& b);
    TDilecCols m_c;
    TPorostMN* PorostMN();
    TPorostMN* SmazanyPorostMN();
    TPorost* Porost();
    TPorost* GetIPorost(int i);
    void PresunDoSmazPorost(TPorost* p);
    bool MaSmazany() override;
    bool IsDeletedChildrenSet(const TElement* child) const override;
    TOddeleni* OwnerOddeleni();
    QString DIL() const { return m_texts.Get(TDilec_FDIL); }
    void SetDIL(const QString& v);
    void NastavBylEditovan();
    TDilec* KopieDilce();
    TPorost* PorostJmenem(const QString& a);
    QString CeleOznaceni() override;
    QString CeleOznaceniKratce();
    QStringList MarkedProperties() const override;

private:
    TElement *m_hPorost = nullptr, *m_hSmazPorost = nullptr;
};

class TPorost : public TLesniSlozenyPrvek {
    KAVRA_CLASS(TPorost, TLesniSlozenyPrvek)
public:
    static void DescribeClass(TClassBuilder<TPorost>& b);
    TPorostCols m_c;
    TPorostniSkupinaMN* PorostniSkupinaMN();
    TBezlesiMN* BezlesiMN();
    TJinyPozemekMN* JinyPozemekMN();
    TOstatniMN* OstatniMN();
    TPorostniSkupinaMN* SmazanyPorostniSkupinaMN();
    TBezlesiMN* SmazanyBezlesiMN();
    TJinyPozemekMN* SmazanyJinyPozemekMN();
    TOstatniMN* SmazanyOstatniMN();
    TPorostniSkupina* PorostniSkupina();
    TBezlesi* Bezlesi();
    TJinyPozemek* JinyPozemek();
    TOstatni* Ostatni();
    TPorostniSkupina* GetIPorostniSkupina(int i);
    TBezlesi* GetIBezlesi(int i);
    TJinyPozemek* GetIJinyPozemek(int i);
    TOstatni* GetIOstatni(int i);
    TKategorie1* GetIKategorie1(int i);
    TZvlSt* GetIZvlSt(int i);
    void PresunDoSmazPorostniSkupinu(TPorostniSkupina* e);
    void PresunDoSmazBezlesi(TBezlesi* e);
    void PresunDoSmazJinyPozemek(TJinyPozemek* e);
    void PresunDoSmazOstatni(TOstatni* e);
    void PresunDoSmazKategorie1(TKategorie1* e);
    void PresunDoSmazZvlSt(TZvlSt* e);
    void PresunDoSmazOrg_Uroven(TOrg_Uroven* e);
    bool MaSmazany() override;
    bool IsDeletedChildrenSet(const TElement* child) const override;
    TDilec* OwnerDilec();
    QString POR() const { return m_texts.Get(TPorost_FPOR); }
    void SetPOR(const QString& v);
    void NastavBylEditovan();
    TPorost* KopiePorostu();
    TPorost* KopiePorostuBezPskJpBzl();
    class TLesniPlosnyPrvek* PrvniLesniPrvek();
    TPorostniSkupina* PorostniSkupinaJmenem(const QString& VPsk);
    TEtaz* HledanaEtazvPorostu(const QString& vEtaz, bool& existujeJenJednaEtaz);
    QString CeleOznaceni() override;
    QString CeleOznaceniKratce();
    QStringList MarkedProperties() const override;

    // Categories and special statuses (categories.cpp).
    // The status list contains the code (upper-cased, trimmed comparison).
    bool EZvl_st(const QString& code);
    // The first category; "31c" instead of a first "31a" or "31b" when the
    // unit has its edition flag VerzeProArdvel and the list holds 31c.
    QString HlavniKATEGORIE();
    // Over the areal records, stand groups first, then non-forest land,
    // other land and other parts (multivalue.cpp, protection.cpp).
    // Frees the rows holding 0 from their code sets; a failure is reported
    // with the record it happened at and ends the walk.
    void SmazNulyVNasOchrPrir();
    // Empties the owner numbers of every areal record.
    void smazCisloTel();
    // Clears every protection field of every areal record.
    void VynulujOchrprir();

    // Storey-mark checks over every storey of every stand group. oznEtaz is
    // a normalised three-character mark: the storey number in the first two
    // characters, an index letter in the third (blank for none).
    int PocetEtaziBezIndexu(const QString& oznEtaz);
    int PocetEtaziSIndexem(const QString& oznEtaz);
    int PocetEtaziStejnehoOzn(const QString& oznEtaz);
    bool ObsahujeEtazBezIndexu(const QString& oznEtaz) { return PocetEtaziBezIndexu(oznEtaz) > 0; }
    bool ObsahujeEtazSIndexem(const QString& oznEtaz) { return PocetEtaziSIndexem(oznEtaz) > 0; }
    // More than the one storey of that exact mark (none is reported as odd).
    bool ObsahujeShodnouEtaz(const QString& oznEtaz);
    // True when the storey one lower exists (and for numbers 0, 1, > 10).
    bool ObsahujeOJednoMensiEtaz(const QString& oznEtaz);
    // A storey of the same number with a later index letter and a lower age;
    // its label goes to CeleOznSporneEtaze.
    bool ObsahujeMladsiEtazSVyssimIndexem(const QString& oznEtaz, qint32 vVek, QString& CeleOznSporneEtaze);

private:
    template <class F> void ForEachStorey(F&& f);
    TElement *m_hPsk = nullptr, *m_hBzl = nullptr, *m_hJp = nullptr, *m_hOst = nullptr;
    TElement *m_hSmazPsk = nullptr, *m_hSmazBzl = nullptr, *m_hSmazJp = nullptr, *m_hSmazOst = nullptr;
};

class TMajitel : public TLesniSlozenyPrvek {
    KAVRA_CLASS(TMajitel, TLesniSlozenyPrvek)
public:
    static void DescribeClass(TClassBuilder<TMajitel>& b);
    TMajitelCols m_c;
    TOddeleniMN* OddeleniMN();
    TOddeleni* Oddeleni();
    TLHC* OwnerLHC();

private:
    TElement* m_hOddeleni = nullptr;
};

// An areal record: areas, parcel data, protection codes.
class TLesniPlosnyPrvek : public TLesniPrvek {
    KAVRA_CLASS(TLesniPlosnyPrvek, TLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<TLesniPlosnyPrvek>& b);
    TLesniPlosnyPrvekCols m_cPlosny;
    TPorost* OwnerPorost();
    // Appends the protection codes to an existing mark set.
    void DoplnVlastnostiMN();
    void VlastnostiMNCreate() override;
    static const QStringList& ProtectionMarks();

    // The multi-valued code sets and the owner numbers (made on first use).
    TNasobny_LongIntMN* EVL_KODmn();
    TNasobny_LongIntMN* NPP_KODmn();
    TNasobny_LongIntMN* NPR_KODmn();
    TNasobny_VlastnikMN* Nasobny_VlastnikMN();
    // The code-list text of code index (from 0) of the set; the index must
    // lie within the set.
    QString GetIEVL_Nazev(int index);
    QString GetINPP_Nazev(int index);
    QString GetINPR_Nazev(int index);
    // Frees the rows holding 0 from the code sets that exist.
    void SmazNulyVNasOchrPrirVPrvku();

    // Predicates of the batch rules (protection.cpp). kind names the
    // protection (EVL, NPP, NPR, PO, CHKO, NP, PP, PR, SCHU; upper-cased,
    // blanks removed). wanted "*" asks for any code; otherwise the code must
    // be one of the element's.
    bool KodVybraneOchrPrirOdpovida(const QString& kind, const QString& wanted);
    // The numbered zone of CHKO or NP equals zone ("" and "*": any).
    bool KodVybraneZonyOdpovida1(const QString& kind, const QString& zone);
    // The national-park zone since 2020 equals zone ("" and "*": any).
    bool KodVybraneZonyOdpovida2020(const QString& kind, const QString& zone);
    // In a Natura 2000 area: statuses 55 or 56 of the stand, an EVL code or a
    // bird area.
    bool MaEVL_PO_Zvlst55_56();
    // Clears every protection field (the 2020 zone becomes "0").
    void VynulujOchrPrirDleKategPor();

private:
    TElement *m_hEvl = nullptr, *m_hNpp = nullptr, *m_hNpr = nullptr, *m_hVlastnik = nullptr;
};

class TLesniPlosnyNeporostniPrvek : public TLesniPlosnyPrvek {
    KAVRA_CLASS(TLesniPlosnyNeporostniPrvek, TLesniPlosnyPrvek)
public:
    static void DescribeClass(TClassBuilder<TLesniPlosnyNeporostniPrvek>& b);
    TLesniPlosnyNeporostniPrvekCols m_cNeporostni;
    TCastParcelyMN* CastParcelyMN();
    TCastParcely* CastParcely();
    virtual QString CeleOznaceniKratce();
    virtual QString Ozn();

private:
    TElement* m_hCastParcely = nullptr;
};

class TPorostniSkupina : public TLesniPlosnyPrvek {
    KAVRA_CLASS(TPorostniSkupina, TLesniPlosnyPrvek)
public:
    TPorostniSkupina();
    static void DescribeClass(TClassBuilder<TPorostniSkupina>& b);
    TPorostniSkupinaCols m_c;
    TEtazMN* EtazMN();
    TEtazMN* SmazanyEtazMN();
    TCastParcelyMN* CastParcelyMN();
    TEtaz* Etaz();
    TCastParcely* CastParcely();
    TEtaz* GetIEtaz(int i);
    void PresunDoSmazEtaz(TEtaz* e);
    bool MaSmazany() override;
    bool IsDeletedChildrenSet(const TElement* child) const override;
    QString PSK() const { return m_texts.Get(TPorostniSkupina_FPSK); }
    void SetPSK(const QString& v);
    void NastavBylEditovan();
    TPorostniSkupina* KopiePorostniSkupiny();
    TEtaz* EtazJmenem(const QString& VEtaz);
    QString CeleOznaceni() override;
    QString CeleOznaceniKratce();
    QString Ozn() { return PSK(); }
    QStringList MarkedProperties() const override;

private:
    TElement *m_hEtaz = nullptr, *m_hSmazEtaz = nullptr, *m_hCastParcely = nullptr;
};

class TBezlesi : public TLesniPlosnyNeporostniPrvek {
    KAVRA_CLASS(TBezlesi, TLesniPlosnyNeporostniPrvek)
public:
    static void DescribeClass(TClassBuilder<TBezlesi>& b);
    TBezlesiCols m_c;
    QString CeleOznaceni() override;
    QString CeleOznaceniKratce() override;
    QString Ozn() override { return QString::number(m_c.FBZL); }
    QStringList MarkedProperties() const override;
};

class TJinyPozemek : public TLesniPlosnyNeporostniPrvek {
    KAVRA_CLASS(TJinyPozemek, TLesniPlosnyNeporostniPrvek)
public:
    static void DescribeClass(TClassBuilder<TJinyPozemek>& b);
    TJinyPozemekCols m_c;
    QString CeleOznaceni() override;
    QString CeleOznaceniKratce() override;
    QString Ozn() override { return QString::number(m_c.FJP); }
    QStringList MarkedProperties() const override;
};

class TOstatni : public TLesniPlosnyNeporostniPrvek {
    KAVRA_CLASS(TOstatni, TLesniPlosnyNeporostniPrvek)
public:
    TOstatni();
    static void DescribeClass(TClassBuilder<TOstatni>& b);
    TOstatniCols m_c;
    QString CeleOznaceni() override;
    QString CeleOznaceniKratce() override;
    QString Ozn() override { return QString::number(m_c.FOST); }
    QStringList MarkedProperties() const override;
};

class TCastParcely : public TLesniPlosnyPrvek {
    KAVRA_CLASS(TCastParcely, TLesniPlosnyPrvek)
public:
    static void DescribeClass(TClassBuilder<TCastParcely>& b);
    TCastParcelyCols m_c;
};

class TEtaz : public TLesniPrvek {
    KAVRA_CLASS(TEtaz, TLesniPrvek)
public:
    TEtaz();
    static void DescribeClass(TClassBuilder<TEtaz>& b);
    TEtazCols m_c;
    qint32 FcisRadku_DrKtgPhs = -1;
    // An unnamed species-set child found after loading is taken over.
    TDrevinaMN* DrevinaMN();
    TZalesneniMN* ZalesneniMN();
    TDrevinaMN* SmazanyDrevinaMN();
    TZalesneniMN* SmazanyZalesneniMN();
    TDrevina* Drevina();
    TZalesneni* Zalesneni();
    TDrevina* GetIDrevina(int i);
    TZalesneni* GetIZalesneni(int i);
    // Deleting a species marks the storey as edited.
    void PresunDoSmazDrevina(TDrevina* d);
    void PresunDoSmazZalesneni(TZalesneni* z);
    bool MaSmazany() override;
    bool IsDeletedChildrenSet(const TElement* child) const override;
    TPorostniSkupina* OwnerPorostniSkupina();
    // Position in the stand group's storey set; -1 without a stand group.
    int IEtaze();
    QString ETAZ() const { return m_texts.Get(TEtaz_FETAZ); }
    void SetETAZ(const QString& v);
    TEtaz* KopieEtaze();
    // The afforestation shares made to add up to 100 when the areas add up
    // to the storey's area to be afforested.
    void upravProcentoZalesneni();
    TZpZadZasEt ZpZadZasEt();
    QString CeleOznaceni() override;
    QStringList MarkedProperties() const override;

    // The storey's rows of the unit's book: made on the first call from the
    // rows whose OddDilPorPskEtMinus is the storey's key (they stay rows of
    // the unit's book too) and kept; owned by the storey, not a child. An
    // empty set when no unit book is reachable.
    TRadekLHEvidenceMN* RadekLHEvidenceMN();
    // The sums over the storey's species kept with the change clock's
    // reading (totals.h); a copy of the storey keeps none.
    TSubtreeSums& KeptSums() { return m_keptSums; }
    // The storey's book key: compartment padded with "-" to 4 characters,
    // then sub-compartment, stand, stand group and storey marks.
    QString KlicLHEvidence();
    ~TEtaz() override;

private:
    TElement *m_hDrevina = nullptr, *m_hZalesneni = nullptr, *m_hSmazDrevina = nullptr,
             *m_hSmazZalesneni = nullptr;
    quint32 m_hRadekLHEvidence = 0;
    TSubtreeSums m_keptSums;
};

class TDrevina : public TLesniPrvek {
    KAVRA_CLASS(TDrevina, TLesniPrvek)
public:
    TDrevina();
    static void DescribeClass(TClassBuilder<TDrevina>& b);
    TDrevinaCols m_c;
    qint32 iZAKM_DRV = 0;
    qint32 FSpocteneN_ProcentoTVVyhled = -99;
    TPoskozeniMN* PoskozeniMN();
    TPoskozeniMN* SmazanyPoskozeniMN();
    TPoskozeni* Poskozeni();
    TPoskozeni* GetIPoskozeni(int i);
    void PresunDoSmazPoskozeni(TPoskozeni* p);
    bool MaSmazany() override;
    bool IsDeletedChildrenSet(const TElement* child) const override;
    TEtaz* OwnerEtaz();
    QString DR_ZKR() const { return m_texts.Get(TDrevina_FDR_ZKR); }
    void SetDR_ZKR(const QString& v);
    TDrevina* KopieDreviny();
    // The pollution zone as read: blanks removed (and kept so), "01" as
    // "0/1", empty as "0"; a unit whose storage keeps the codes of the 1999
    // data (regionCodes99) reads "4a"/"4b" as "4", "hol" as "0".
    QString IMISE();
    bool MamodrouBarvuVZasobach();
    bool MamodrouBarvuVProbirkach() { return false; }
    qint32 DR_TObarva();
    TZpZadZas ZpZadZasT();
    void SetZpZadZasT(TZpZadZas v);
    TZpZadTV ZpZadTVT();
    void SetZpZadTVT(TZpZadTV v);
    QString CeleOznaceni() override;
    QStringList MarkedProperties() const override;

protected:
    // ZAS_TAB_HA := the old-table stock (stock.h).
    void ObnovTabulkovouZasobu() override;

private:
    TElement *m_hPoskozeni = nullptr, *m_hSmazPoskozeni = nullptr;
};

class TPoskozeni : public TLesniPrvek {
    KAVRA_CLASS(TPoskozeni, TLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<TPoskozeni>& b);
    TPoskozeniCols m_c;
    TDrevina* OwnerDrevina();
    TPoskozeni* KopiePoskozeni();
    QString CeleOznaceni() override;
    QStringList MarkedProperties() const override;
};

class TZalesneni : public TLesniPrvek {
    KAVRA_CLASS(TZalesneni, TLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<TZalesneni>& b);
    TZalesneniCols m_c;
    TEtaz* OwnerEtaz();
    TZalesneni* KopieZalesneni();
    QString CeleOznaceni() override;
    QStringList MarkedProperties() const override;
};

class TKategorie1 : public TLesniPrvek {
    KAVRA_CLASS(TKategorie1, TLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<TKategorie1>& b);
    TKategorie1Cols m_c;
    TPorost* OwnerPorost();
    QString CeleOznaceni() override;
    QStringList MarkedProperties() const override;
};

class TZvlSt : public TLesniPrvek {
    KAVRA_CLASS(TZvlSt, TLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<TZvlSt>& b);
    TZvlStCols m_c;
    TPorost* OwnerPorost();
    QString CeleOznaceni() override;
    QStringList MarkedProperties() const override;
};

class TOrg_Uroven : public TLesniPrvek {
    KAVRA_CLASS(TOrg_Uroven, TLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<TOrg_Uroven>& b);
    TOrg_UrovenCols m_c;
    TPorost* OwnerPorost();
    QString CeleOznaceni() override;
};

// Subclasses that add nothing.
class TLHCMoje : public TLHC {
    KAVRA_CLASS(TLHCMoje, TLHC)
};
class TOddeleniMoje : public TOddeleni {
    KAVRA_CLASS(TOddeleniMoje, TOddeleni)
};
class TDilecMoje : public TDilec {
    KAVRA_CLASS(TDilecMoje, TDilec)
};
class TPorostMoje : public TPorost {
    KAVRA_CLASS(TPorostMoje, TPorost)
};
class TPorostniSkupinaMoje : public TPorostniSkupina {
    KAVRA_CLASS(TPorostniSkupinaMoje, TPorostniSkupina)
};

// Registers the record classes, their sets and the colour-mark classes.
void RegisterForestRecordClasses();
