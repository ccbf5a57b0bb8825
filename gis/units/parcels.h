#pragma once
// The cadastre's map model as data: cadastral areas, their parcels, the
// parts into which a parcel is drawn on the map and the parcel groups
// that gather parcels and parts into units of management, with the owners
// and forest managers that hold them. Links are owner links: a parcel is
// a child of its area's parcels and, when grouped whole, of a group's
// parcels; a part is a child of its parcel and, when grouped alone, of a
// group's parts; an owner or manager holds what it owns or manages.
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"

#include "core/values/dynprops.h"

class Tgis_Katastr;
class Tgis_Person;
class tgis_Tel;
class Tgis_Parcela;
class Tgis_ParcelaCast;
class Tgis_SkupinaParcel;

// An owner. Its number's first character is the owner kind and the rest
// the owner code, unless FixMaj keeps the stored kind and code.
class Tgis_Majitel : public TOwnerEntity {
    KAVRA_CLASS(Tgis_Majitel, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<Tgis_Majitel>& b);
    // Cislo; with FullNameToName the full name (and the address with
    // AdresaToName). Writing the name does nothing.
    QString GetName() const override;
    void SetName(const QString&) override { }
    bool StoreName() const override { return false; }
    QString FullName() const;
    // The kind: the first character of Cislo as a digit (0 for none).
    qint32 MajDruh() const;
    // The code: Cislo without its first character, "0" for a number of
    // one character or none.
    QString MajKod() const;
    // The ownership sheet that holds the owner; none.
    tgis_Tel* Tel() const;
    // The owner's sheet has other owners too.
    bool Multimajitel() const;
    // Fills the owner from a subject of the cadastre, or from an ownership
    // right through the subject that has it; anything else changes nothing.
    void SetBy(TElement* source);

    QString Cislo;
    qint32 MAJ_DRUH = 0;
    QString MAJ_KOD;
    bool FixMaj = false;
    QString Jmeno;
    QString Prijmeni;
    QString Adresa;
    QString Comment;
    bool SwapJmeno = false;
    bool FullNameToName = false;
    bool AdresaToName = false;
};

// The owner list. Its cursor follows the last lookup or creation and is
// not written to a model file.
class Tgis_Majitele : public TOwnerEntity {
    KAVRA_CLASS(Tgis_Majitele, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<Tgis_Majitele>& b);

    Tgis_Majitel* ActualMajitel() const;
    void SetActualMajitel(Tgis_Majitel* v) { m_actual = ElementHandle(v); }
    // The first owner of exactly that number (letter case counts); none.
    Tgis_Majitel* GetMajitelCislo(const QString& value);
    // The same, else a new owner of that number at the end of the list.
    Tgis_Majitel* CreateMajitelCislo(const QString& value);
    // An owner of another list taken into this one: the owner itself when
    // this list holds it, else this list's owner of its number, else a copy
    // of its values; none for none.
    Tgis_Majitel* CreateMajitelByMajitel(Tgis_Majitel* value);
    // Orders the owners by the text of their numbers, ignoring case.
    void SortByCislo();

private:
    quint32 m_actual = 0;
};

// A forest manager; its name reads its identifier.
class TGis_OLH : public TOwnerEntity {
    KAVRA_CLASS(TGis_OLH, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TGis_OLH>& b);
    QString GetName() const override { return OLH_ID; }
    QString FullName() const { return Jmeno + QLatin1Char(' ') + Prijmeni; }

    QString OLH_ID;
    QString OLH_PR_TIT;
    QString Jmeno;
    QString Prijmeni;
    QString Adresa;
    QString Comment;
};

// The list of forest managers; its cursor is written with the list.
class TGis_OLHs : public TOwnerEntity {
    KAVRA_CLASS(TGis_OLHs, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TGis_OLHs>& b);

    TGis_OLH* ActualOLH() const;
    void SetActualOLH(TGis_OLH* v) { m_actual = ElementHandle(v); }
    TGis_OLH* GetOLH_ID(const QString& value);
    TGis_OLH* CreateOLH_ID(const QString& value);
    TGis_OLH* CreateOLHByOLH(TGis_OLH* value);

private:
    quint32 m_actual = 0;
};

// A subject of the cadastral exchange file: a person, a legal entity or
// the joint property of spouses ("BSM"), whose partners are among its
// owners. It holds its ownership rights.
class Tgis_Person : public TOwnerEntity {
    KAVRA_CLASS(Tgis_Person, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<Tgis_Person>& b);
    // The full name with AutoName, else the identifier.
    QString GetName() const override;
    // Sets the identifier unless the name is made of the name fields.
    void SetName(const QString& name) override;
    bool StoreName() const override { return false; }

    // First name, surname and the name of a legal entity, trimmed.
    QString JmenoFull() const;
    // Street, house numbers, part of the municipality, municipality and
    // city district, each after a blank; the postcode is not part of it.
    QString AdresaFull() const;
    // For a joint property, the owning person of the partner's identifier
    // (1 or 2); none otherwise.
    Tgis_Person* Partner(int which) const;

    QString aID;
    QString OPSUB_TYPE;
    QString ID_JE_1_PARTNER_BSM;
    QString ID_JE_2_PARTNER_BSM;
    qint32 CHAROS_KOD = 0;
    qint32 ICO = 0;
    qint32 DOPLNEK_ICO = 0;
    QString NAZEV;
    QString NAZEV_U;
    QString RODNE_CISLO;
    QString TITUL_PRED_JMENEM;
    QString TITUL_ZA_JMENEM;
    QString JMENO;
    QString JMENO_U;
    QString PRIJMENI;
    QString PRIJMENI_U;
    QString CISLO_DOMOVNI;
    QString CISLO_ORIENTACNI;
    QString NAZEV_ULICE;
    QString CAST_OBCE;
    QString OBEC;
    QString OKRES;
    QString STAT;
    QString PSC;
    QString MESTSKA_CAST;
    qint32 CP_CE = 0;
    bool AutoName = false;
};

class Tgis_People : public TOwnerEntity {
    KAVRA_CLASS(Tgis_People, TOwnerEntity)
};

// One ownership right of a subject, holding the sheet it is recorded on.
class Tgis_Vlastnictvi : public TOwnerEntity {
    KAVRA_CLASS(Tgis_Vlastnictvi, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<Tgis_Vlastnictvi>& b);
    // With AutoName "kind-numerator/denominator", else the stored name.
    QString GetName() const override;
    void SetName(const QString& name) override;
    bool StoreName() const override { return !AutoName && TOwnerEntity::StoreName(); }

    qint32 TYPRAV_KOD = 0;
    qint32 PODIL_CITATEL = 0;
    qint32 PODIL_JMENOVATEL = 0;
    QString TEL_ID;
    QString OPSUB_ID;
    bool AutoName = false;
};

// One ownership sheet, holding its owners.
class tgis_Tel : public TOwnerEntity {
    KAVRA_CLASS(tgis_Tel, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<tgis_Tel>& b);
    // With AutoName "area code-sheet number", else the stored name.
    QString GetName() const override;
    void SetName(const QString& name) override;
    bool StoreName() const override { return !AutoName && TOwnerEntity::StoreName(); }

    qint32 CISLO_TEL = 0;
    qint32 KATUZE_KOD = 0;
    bool AutoName = false;
};

// The stands that lie on a parcel group, and the stand groups linked to it
// one by one: containers of fixed names whose children are the forest
// units (each stays in its own collection too).
class TForest_ParcelConnectionEntity : public TOwnerEntity {
    KAVRA_CLASS(TForest_ParcelConnectionEntity, TOwnerEntity)
public:
    QString GetName() const override { return QStringLiteral("SKP_Porosty"); }
    void SetName(const QString&) override { }
    bool StoreName() const override { return false; }
};

class TForest_ParcelDetailConnectionEntity : public TOwnerEntity {
    KAVRA_CLASS(TForest_ParcelDetailConnectionEntity, TOwnerEntity)
public:
    QString GetName() const override { return QStringLiteral("SKP_Skupiny"); }
    void SetName(const QString&) override { }
    bool StoreName() const override { return false; }
};

// The collections of the model: layers of areas with fixed names.
class Tgis_ParcelCollection : public TAreaCollection {
    KAVRA_CLASS(Tgis_ParcelCollection, TAreaCollection)
public:
    QString GetName() const override { return FixedName(); }
    void SetName(const QString&) override { }
    bool StoreName() const override { return false; }
    virtual QString FixedName() const { return QString(); }
};

#define DX_PARCEL_COLLECTION(Cls, Text)                                                                      \
    class Cls : public Tgis_ParcelCollection {                                                               \
        KAVRA_CLASS(Cls, Tgis_ParcelCollection)                                                              \
    public:                                                                                                  \
        QString FixedName() const override { return QStringLiteral(Text); }                                  \
    };

DX_PARCEL_COLLECTION(Tgis_SkupinyParcel, "Skupiny parcel")
DX_PARCEL_COLLECTION(Tgis_KParcely, "PARCELY K")
DX_PARCEL_COLLECTION(Tgis_Parcely, "Parcely")
DX_PARCEL_COLLECTION(Tgis_ParCasti, "Parcely_Cast")
#undef DX_PARCEL_COLLECTION

// The common base of areas, groups, parcels and parts: a number, the
// colour and symbol the renderers use, a multi-area shape, an owner and a
// forest manager.
class Tgis_KatastralElement : public TPropertyGeometryElement {
    KAVRA_CLASS(Tgis_KatastralElement, TPropertyGeometryElement)
public:
    static void DescribeClass(TClassBuilder<Tgis_KatastralElement>& b);

    QString GetName() const override { return QString::number(Cislo); }
    void SetName(const QString&) override { }
    bool StoreName() const override { return false; }
    bool GetMultiElement() override { return true; }
    TElementClass MultiElementClass() override;

    // The owner and forest manager: here the first owner of their class.
    virtual Tgis_Majitel* GetMajitel() const;
    // Leaves the current owner and joins the new one (none: no owner).
    virtual void SetMajitel(Tgis_Majitel* v);
    virtual bool SameMajitel() const { return true; }
    virtual TGis_OLH* GetOLH() const;
    virtual void SetOLH(TGis_OLH* v);
    virtual bool SameOLH() const { return true; }

    QString aID;
    qint32 Cislo = 0;
    qint32 Barva = 0;
    qint32 Znacka = 0;
};

class Tgis_Katastr : public Tgis_KatastralElement {
    KAVRA_CLASS(Tgis_Katastr, Tgis_KatastralElement)
public:
    static void DescribeClass(TClassBuilder<Tgis_Katastr>& b);

    Tgis_SkupinyParcel* SkupinyParcel() const;
    void SetSkupinyParcel(Tgis_SkupinyParcel* v);
    Tgis_KParcely* Parcely() const;
    void SetParcely(Tgis_KParcely* v);
    // Adds to the collection, made when missing.
    void AddSkupinaParcel(Tgis_SkupinaParcel* g);
    void AddParcela(Tgis_Parcela* p);
    bool NoSkupinaParcel() const;
    bool NoParcela() const;
    void SwapCislo() { std::swap(Cislo, Cislo_); }

    // The first group of that number; none without.
    Tgis_SkupinaParcel* GetSkupinaParcelCislo(qint32 aCislo) const;
    Tgis_SkupinaParcel* CreateSkupinaParcelCislo(qint32 aCislo);
    // "0" or empty is group 0; else the first group of that comment, the
    // letters A to Z compared without case.
    Tgis_SkupinaParcel* GetSkupinaParcelComment(const QString& aComment) const;
    // A new group is numbered by its position in the groups.
    Tgis_SkupinaParcel* CreateSkupinaParcelComment(const QString& aComment);
    // A negative former area code matches any.
    Tgis_Parcela* GetParcelaCislo(qint32 aParcis, qint32 aParpod, qint32 aKATUZE_KOD_PUV) const;
    // A new parcel (former code 0 for a negative one) joins aSKP when
    // that group is of this area.
    Tgis_Parcela* CreateParcelaCislo(
        qint32 aParcis, qint32 aParpod, qint32 aKATUZE_KOD_PUV, Tgis_SkupinaParcel* aSKP);

    qint32 Cislo_ = 0;
    QString Nazev;
    qint32 ORP = 0;
    QString ORP_Nazev;
    QString Kraj;
    QString Kraj_Nazev;
    QString Poznamka;
};

// What parcels, parts and groups share: the cadastral area above them, the
// areas and the group they belong to.
class Tgis_ParcelaElement : public Tgis_KatastralElement {
    KAVRA_CLASS(Tgis_ParcelaElement, Tgis_KatastralElement)
public:
    static void DescribeClass(TClassBuilder<Tgis_ParcelaElement>& b);

    // Square metres of its area shape; 0 for another shape or none.
    virtual double GetPlocha();
    virtual Tgis_Katastr* GetKatastr() const { return nullptr; }
    virtual qint32 GetSKUPAR_CIS() const { return -1; }
    virtual void SetKatastr(Tgis_Katastr*) { }
    virtual QString GetSKUPAR_Comment() const { return QString(); }
    virtual void SetSKUPAR_Comment(const QString&) { }
    virtual void SetSKUPAR_CIS(qint32) { }
    virtual double GetVymera() const { return Vymera; }
    virtual bool Multiparcela() const { return false; }
    virtual double MultiVymera() const { return 0; }

    double Vymera = 0;
    qint32 KATPAR_KOD = 0;
    quint8 KVAL_P = 0;
    QString TEL_ID;
};

class Tgis_Parcela : public Tgis_ParcelaElement {
    KAVRA_CLASS(Tgis_Parcela, Tgis_ParcelaElement)
public:
    static void DescribeClass(TClassBuilder<Tgis_Parcela>& b);

    // Cislo, and "/" PARPOD when PARPOD is above 0.
    QString GetName() const override;
    // "stem/subdivision": a piece that is no integer reads 0.
    void SetName(const QString& name) override;

    int PartCount() const;
    Tgis_ParcelaCast* Part(int index) const;
    // The group holding the whole parcel; none.
    Tgis_SkupinaParcel* GetSkupinaParcel() const;
    void SetSkupinaParcel(Tgis_SkupinaParcel* g);
    quint8 ParSkuKn() const;
    void SetParSkuKn(quint8 k);

    double GetPlocha() override;
    Tgis_Katastr* GetKatastr() const override;
    void SetKatastr(Tgis_Katastr* k) override;
    qint32 GetSKUPAR_CIS() const override;
    QString GetSKUPAR_Comment() const override;
    bool Multiparcela() const override { return PartCount() > 1; }
    double MultiVymera() const override;
    Tgis_Majitel* GetMajitel() const override;
    void SetMajitel(Tgis_Majitel* v) override;
    bool SameMajitel() const override;
    TGis_OLH* GetOLH() const override;
    void SetOLH(TGis_OLH* v) override;
    bool SameOLH() const override;

    // Part lookups: with useGP the part's GP must equal aGP.
    Tgis_ParcelaCast* GetParcastPKCislo(qint32 aPKCis, qint32 aPKPod, bool aGP, bool useGP) const;
    Tgis_ParcelaCast* GetParcastPKCisloDil(
        qint32 aPKCis, qint32 aPKPod, qint32 aPKDil, bool aGP, bool useGP) const;
    Tgis_ParcelaCast* GetParcastDil(qint32 aPKDil, bool aGP, bool useGP) const;
    Tgis_ParcelaCast* GetParcastID(const QString& aID) const;
    // The same searches from the part after aParcast (from the first part
    // when it is none or no part of this parcel).
    Tgis_ParcelaCast* GetNextParcastPKCislo(
        Tgis_ParcelaCast* aParcast, qint32 aPKCis, qint32 aPKPod, bool aGP, bool useGP) const;
    Tgis_ParcelaCast* GetNextParcastPKCisloDil(
        Tgis_ParcelaCast* aParcast, qint32 aPKCis, qint32 aPKPod, qint32 aPKDil, bool aGP, bool useGP) const;
    Tgis_ParcelaCast* GetNextParcastDil(
        Tgis_ParcelaCast* aParcast, qint32 aPKDil, bool aGP, bool useGP) const;
    // The first part whose shape the point hits (tolerance 0).
    Tgis_ParcelaCast* GetParCastByXY(double aX, double aY) const;
    Tgis_ParcelaCast* CreateParCast();
    Tgis_ParcelaCast* CreateParcastPKCislo(qint32 aPKCis, qint32 aPKPod);
    Tgis_ParcelaCast* CreateParcastPKCisloDil(qint32 aPKCis, qint32 aPKPod, qint32 aPKDil);
    Tgis_ParcelaCast* CreateParcastDil(qint32 aPKDil);
    Tgis_ParcelaCast* CreateParcastID(const QString& aID);

    qint32 PARPOD = 0;
    qint32 KATUZE_KOD_PUV = 0;
    qint32 DRUH_CISLOVANI_PAR = 0;
    bool PK = false;
    qint32 LV = 0;
    qint32 Kultura = 0;
    qint32 Zpusob_Vyuziti = 0;
    bool ParZar = false;
    bool PUPFL = false;
};

class Tgis_ParcelaCast : public Tgis_ParcelaElement {
    KAVRA_CLASS(Tgis_ParcelaCast, Tgis_ParcelaElement)
public:
    static void DescribeClass(TClassBuilder<Tgis_ParcelaCast>& b);

    // The parcel's name, and "." and the part's position when the parcel
    // has more than one part; "?" without a parcel.
    QString GetName() const override;
    // The text before the first "." names the parcel.
    void SetName(const QString& name) override;

    Tgis_Parcela* GetParcela() const;
    // Leaves its parcel for another one.
    void SetParcela(Tgis_Parcela* p);
    // 1-based position among the parcel's parts; 0 without a parcel.
    qint32 PARCAST() const;
    // The group holding this part alone; none.
    Tgis_SkupinaParcel* GetPCSkupinaParcel() const;
    void SetPCSkupinaParcel(Tgis_SkupinaParcel* g);
    // Its own group when grouped alone, else its parcel's.
    Tgis_SkupinaParcel* GetSkupinaParcel() const;
    // Groups the part, the whole parcel when all its parts end in one group.
    void SetSkupinaParcel(Tgis_SkupinaParcel* g);
    quint8 ParSkuKn() const;
    void SetParSkuKn(quint8 k);

    Tgis_Katastr* GetKatastr() const override;
    void SetKatastr(Tgis_Katastr* k) override;
    qint32 GetSKUPAR_CIS() const override;
    QString GetSKUPAR_Comment() const override;
    bool Multiparcela() const override;
    double MultiVymera() const override;
    Tgis_Majitel* GetMajitel() const override;
    TGis_OLH* GetOLH() const override;

    qint32 LV = 0;
    qint32 LVC = 0;
    qint32 KulturaC = 0;
    qint32 Zpusob_Vyuziti = 0;
    qint32 DRUH_CISLOVANI_PAR = 0;
    bool ParZar = false;
    bool PUPFLc = false;
    qint32 PKCIS = 0;
    qint32 PKPOD = 0;
    qint32 PK_Dil = 0;
    bool GP = false;
    bool NEP = false;
    qint32 SuperID = 0;
    QString Zmena;
    QString Poznamka;
    qint32 ATR_PUV = 0;
};

class Tgis_SkupinaParcel : public Tgis_ParcelaElement {
    KAVRA_CLASS(Tgis_SkupinaParcel, Tgis_ParcelaElement)
public:
    static void DescribeClass(TClassBuilder<Tgis_SkupinaParcel>& b);

    Tgis_Parcely* Parcely() const;
    void SetParcely(Tgis_Parcely* v);
    Tgis_ParCasti* ParCasti() const;
    void SetParCasti(Tgis_ParCasti* v);
    TForest_ParcelConnectionEntity* Porosty() const;
    TForest_ParcelDetailConnectionEntity* Skupiny() const;
    void AddParcela(Tgis_Parcela* p);
    void AddParCast(Tgis_ParcelaCast* c);
    // Adds a forest unit once, the container made on first use.
    void AddPorost(TElement* stand);
    void AddSkupina(TElement* standGroup);
    void RemoveParcela(TElement* p);
    void RemoveParCast(TElement* c);
    void RemovePorost(TElement* stand);
    void RemoveSkupina(TElement* standGroup);
    // Frees both connection containers (not the forest units).
    void Disconnect();
    bool ForestConnected() const;
    // The first single part; else the first part of its first parcel.
    Tgis_ParcelaCast* GetFirstParCast() const;
    // Only in the group's own parcels, all three values equal.
    Tgis_Parcela* GetParcelaCislo(qint32 aParcis, qint32 aParpod, qint32 aKATUZE_KOD_PUV) const;
    Tgis_Parcela* CreateParcelaCislo(qint32 aParcis, qint32 aParpod, qint32 aKATUZE_KOD_PUV);

    Tgis_Katastr* GetKatastr() const override;
    qint32 GetSKUPAR_CIS() const override { return Cislo; }
    void SetSKUPAR_CIS(qint32 v) override { Cislo = v; }
    QString GetSKUPAR_Comment() const override { return Comment; }
    void SetSKUPAR_Comment(const QString& v) override { Comment = v; }
    Tgis_Majitel* GetMajitel() const override;
    void SetMajitel(Tgis_Majitel* v) override;
    bool SameMajitel() const override;
    TGis_OLH* GetOLH() const override;
    void SetOLH(TGis_OLH* v) override;
    bool SameOLH() const override;

    QString Comment;
};

// A detached record of a part's values, attached as the attributes of
// another map object (the label point of a parcel number, say) so that it
// answers the part's property names. Its computed texts follow from its
// fields as the part's do; writing them does nothing.
class Tgis_ParcelaCast_Props : public TProperties {
    KAVRA_CLASS(Tgis_ParcelaCast_Props, TProperties)
public:
    static void DescribeClass(TClassBuilder<Tgis_ParcelaCast_Props>& b);
    // Copies every field from a part (its area, group, parcel and owner
    // values as they are now) or from another record; anything else
    // changes nothing.
    void AssignBy(TElement* source);
    quint8 ParSkuKn() const;

    QString aID;
    double Vymera = 0;
    qint32 KU_KOD = 0;
    qint32 KU_KOD_ = 0;
    QString KU_Nazev;
    qint32 ORP = 0;
    QString ORP_Nazev;
    QString Kraj;
    QString Kraj_Nazev;
    qint32 KATPAR_KOD = 0;
    qint32 SKUPAR_CIS = 0;
    QString SKUPAR_Comment;
    quint8 KVAL_P = 0;
    QString TEL_ID;
    qint32 KATUZE_KOD_PUV = 0;
    qint32 PARCIS = 0;
    qint32 PARPOD = 0;
    qint32 LV = 0;
    qint32 LVC = 0;
    double PAR_Vymera = 0;
    qint32 Kultura = 0;
    bool ParZar = false;
    bool PUPFL = false;
    bool PUPFLc = false;
    qint32 PKCIS = 0;
    qint32 PKPOD = 0;
    qint32 PK_Dil = 0;
    qint32 SuperID = 0;
    bool GP = false;
    bool NEP = false;
    QString Zmena;
    QString Poznamka;
    qint32 ATR_PUV = 0;
    QString Vlastnik;
    qint32 MAJ_DRUH = 0;
    QString MAJ_KOD;
    QString MAJ_Name;
    QString MAJ_Adresa;
};

// The root of the parcel model with its cursors: writing a cursor clears
// every cursor below it; nothing of them is written to a model file.
class Tgis_ParcelModel : public TRectEntity {
    KAVRA_CLASS(Tgis_ParcelModel, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<Tgis_ParcelModel>& b);

    Tgis_Katastr* ActualKatastr() const;
    Tgis_SkupinaParcel* ActualSkupinaParcel() const;
    Tgis_Parcela* ActualParcela() const;
    Tgis_ParcelaCast* ActualParCast() const;
    void SetActualKatastr(Tgis_Katastr* v);
    void SetActualSkupinaParcel(Tgis_SkupinaParcel* v);
    void SetActualParcela(Tgis_Parcela* v);
    void SetActualParCast(Tgis_ParcelaCast* v);

    Tgis_Katastr* GetKatastrCislo(qint32 aCislo);
    Tgis_Katastr* CreateKatastrCislo(qint32 aCislo);
    Tgis_SkupinaParcel* GetSkupinaParcelCislo(qint32 aCislo);
    Tgis_SkupinaParcel* CreateSkupinaParcelCislo(qint32 aCislo);
    Tgis_SkupinaParcel* GetSkupinaParcelComment(const QString& aComment);
    Tgis_SkupinaParcel* CreateSkupinaParcelComment(const QString& aComment);
    Tgis_Parcela* GetParcelaCislo(qint32 aParcis, qint32 aParpod, qint32 aKATUZE_KOD_PUV);
    Tgis_Parcela* CreateParcelaCislo(qint32 aParcis, qint32 aParpod, qint32 aKATUZE_KOD_PUV);
    Tgis_ParcelaCast* CreateParCast();
    // The cursor parcel's part of those PK numbers; none without a cursor
    // parcel. The part cursor is set to the result.
    Tgis_ParcelaCast* GetParCastPKCislo(qint32 aPKCis, qint32 aPKPod, bool aGP, bool useGP);
    // The same for the cursor parcel's other lookups and get-or-create
    // operations: none without a cursor parcel; the part cursor is set to
    // the result.
    Tgis_ParcelaCast* GetParCastPKCisloDil(qint32 aPKCis, qint32 aPKPod, qint32 aPKDil, bool aGP, bool useGP);
    Tgis_ParcelaCast* GetParCastDil(qint32 aPKDil, bool aGP, bool useGP);
    Tgis_ParcelaCast* GetParCastID(const QString& aID);
    Tgis_ParcelaCast* CreateParCastPKCislo(qint32 aPKCis, qint32 aPKPod);
    Tgis_ParcelaCast* CreateParCastPKCisloDil(qint32 aPKCis, qint32 aPKPod, qint32 aPKDil);
    Tgis_ParcelaCast* CreateParCastDil(qint32 aPKDil);
    Tgis_ParcelaCast* CreateParCastID(const QString& aID);
    // "stem/subdivision\former area code" as written to
    // Parcela_CisloPodlomeni.
    static void ParseParcelText(const QString& text, qint32& parcis, qint32& parpod, qint32& katuzePuv);
    // Updates the rectangles of every area's groups and parcels.
    void UpdateAll();
    // The shapes of a cadastral map read into another model: each part of
    // source's areas gives its shape to the part of the same area, parcel
    // and designation here (made, with its registered area, when missing);
    // areas and parcels missing here are made. The parts here keep their
    // owners, managers and values. The number of parts given a shape.
    int TakeKatastrs(Tgis_ParcelModel* source);
    // Whether the area of that number holds a part with a shape: its
    // cadastral map is loaded.
    bool KatastrLoaded(qint32 aCislo);
    // The parts of the area of that number lose their shapes (the map of
    // the area is unloaded); the area, its parcels and parts stay.
    void DropKatastrShapes(qint32 aCislo);
    // Orders areas and groups by number, parcels and parts by stem and
    // subdivision number.
    void Sort();
    void FreeAll() override;

    bool AutoCreate = false;
    qint32 Version = 0;
    bool FullTest = false;

private:
    void SetCursor(int level, TElement* e);
    // Runs a lookup of the cursor parcel and sets the part cursor to its
    // result; none without a cursor parcel.
    template <class F> Tgis_ParcelaCast* OnCursorParcel(F lookup);
    quint32 m_cursor[4] = {};
};
