#pragma once
// Forest owners of a unit with their stands and parcels, the stand lists of
// the forest managers that care for parts of an owner's property, the
// owner-transformation rows that record a change of owner per stand, and
// the grammar of stand names typed by the user ("12Ab", "12A1").
#include "forest/element/columns.h"
#include "forest/element/forestelement.h"

#include <QString>
#include <QStringList>

#include <functional>

class QObject;
namespace dx::tables {
class TDataSet;
}

class TMajPoPorostechMN;
class TTransforDleMajiteleMN;
class TParcelyMN;

// One stand of an owner.
class TMajPoPorostech : public TObecnyLesniPrvek {
    KAVRA_CLASS(TMajPoPorostech, TObecnyLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<TMajPoPorostech>& b);
    enum { kMAJ_KOD, kDIL, kPOR, kOLH, kCells };
    struct Cols {
        qint32 FMAJ_DRUH = 0, FODD = 0, FJP1 = 0, FKU_KOD = 0;
        bool FJeCely = false;
    } m_c;
    TTextCells m_texts;
    QString DIL() const { return m_texts.Get(kDIL); }
    QString POR() const { return m_texts.Get(kPOR); }
    // ODD, DIL and POR joined ("12Ab"); ODD_DIL_PORtr pads ODD to 4 digits.
    QString ODD_DIL_POR() const;
    QString ODD_DIL_PORtr() const;
    void Set(qint32 odd, const QString& dil, const QString& por);
};

// One owner or property.
class Tmajetky : public TObecnyLesniPrvek {
    KAVRA_CLASS(Tmajetky, TObecnyLesniPrvek)
public:
    Tmajetky();
    static void DescribeClass(TClassBuilder<Tmajetky>& b);
    // Text cells in the order of the column table.
    enum : quint16 {
        kMAJ_KOD_C,
        kMAJ_KOD_C0,
        kKU_KOD_C,
        kMAJ_NAZ_C,
        kMAJ_DRUH_C,
        kODB_SPR_C,
        kLV_C,
        kPARCIS_C,
        kPARPOD_C,
        kPARDIL_C,
        kPARVYM_C,
        kDRUH_POZ_C,
        kPUPFL_C,
        kRodneCis_C,
        kJmePrijm_C,
        kICO_C,
        kObchodJm_C,
        kZastupce_C,
        kAdrObec_C,
        kAdrUlice_C,
        kAdrCDomu_C,
        kObec_C,
        kOSTATNI_C,
        kCISJEDN_C,
        kDATVYDANI_C,
        kUZIVATEL_C,
        kZADATEL_C,
        kCISORG_C,
        kNAJDATE_C,
        kNAJPLAT_C,
        kCJ_ROZHOD_C,
        kNAHRADA_C,
        kPOZN_C,
        kUZIV_C,
        kDOHODA_C,
        kCjOU_C,
        kLES_URAD_nazev_C1,
        kJmePrijmZpln_C,
        kPSCZpln_C,
        kEMailZpln_C,
        kObecZpln_C,
        kTelefonZpln_C,
        kUliceZpln_C,
        kCDomuZpln_C,
        kFaxZpln_C,
        kVPred_C,
        kDnePred_C,
        kPrilohyPred_C,
        kZastOU_C,
        kPSC_txt_C,
        kPoznamkaDoMapy_C,
        kOLH1_C,
        kOLH2_C,
        kOLH3_C,
        kCells
    };
    struct Cols {
        qint32 FTEZB_VYP_C = 0, FTEZB_MAX_C = 0, FPSC_C = 0, FKOD_C = 0, FDOPLKOD_C = 0, FTEZB_VYCH_C = 0,
               FZAS_CEL_C = 0;
        double FLesniPoz_C = 0, FJinePoz_C = 0;
    } m_c;
    TTextCells m_texts;

    QString Text(quint16 cell) const { return m_texts.Get(cell); }
    void SetText(quint16 cell, const QString& v) { m_texts.Set(cell, v); }

    // Its stands and parcels: children found by class, made on first use.
    TMajPoPorostechMN* MajPoPorostechMN();
    TParcelyMN* ParcelyMN();
    // The stand list of forest manager 1..3: the child of that name, or none
    // (B...) / made and added on first use.
    TMajPoPorostechMN* BMajPoPorostechOLHMN(int which);
    TMajPoPorostechMN* MajPoPorostechOLHMN(int which);

    // " 12Ab 13Cd" over its stands; "příliš mnoho" above 100 stands.
    QString NamePorostu();
    // The same over list 1..3; empty when the list does not exist.
    QString NamePorostuOLH(int which);
    // Assigns the named stands to list 1..3 (see owners.cpp); a refused
    // list changes nothing and is reported by message.
    void SetNamePorostuOLH(int which, const QString& value);
    // The stand list with one stand typed at its end: that stand moves to
    // this owner from whoever held it (OpravMajetkyPodleNamePorostu over the
    // owner's set and its hooks); anything else is refused by message and
    // changes nothing.
    void SetNamePorostu(const QString& value);
};

class TParcely : public TObecnyLesniPrvek {
    KAVRA_CLASS(TParcely, TObecnyLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<TParcely>& b);
    enum { kParCis, kParPodl, kLV, kPkParCis, kPkParPodl, kCells };
    struct Cols {
        qint32 FKultura = 0, FPar_SKU_KN = 0;
        double FPlocha = 0;
    } m_c;
    TTextCells m_texts;
};

// One owner assignment of a stand, with its change state.
class TTransforDleMajitele : public TObecnyLesniPrvek {
    KAVRA_CLASS(TTransforDleMajitele, TObecnyLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<TTransforDleMajitele>& b);
    enum { kDIL, kPOR, kMAJ_KOD, kCells };
    struct Cols {
        qint32 FODD = 0, FMAJ_DRUH = 0;
    } m_c;
    TTextCells m_texts;
    QString skupina;  // stand-group mark
    TTypZmeny Zmena = nezmenilse;
    QString Zmena_nazev() const;
    void SetZmena_nazev(const QString& v);
    QString celeOzn() const;
    // ODD + 5000, DIL, POR ("5012Ab").
    QString OddDilPor() const;
};

class TmajetkyMN : public TLesniMnozina {
    KAVRA_CLASS(TmajetkyMN, TLesniMnozina)
public:
    TmajetkyMN();
    static void DescribeClass(TClassBuilder<TmajetkyMN>& b);
    QString TridenoPodle;
    // The last owner of that kind and code (both trimmed); none when none.
    Tmajetky* NajdiMAJ_DRUH_MAJ_KOD(const QString& vMAJ_DRUH, const QString& vMAJ_KOD);
    // The forest manager of the owner's stand; empty when the owner is unknown.
    QString OLH_DLE_MAJ(const QString& vMAJ_DRUH, const QString& vMAJ_KOD, int vOdd, const QString& vDIL,
        const QString& vPOR, const QString& vPSK);
    // Adds the owner, or merges its forest manager into the existing owner
    // of the same kind and code; then the given owner is not added and
    // stays with the caller. Returns whether it was added.
    bool kdyzNeniMAJ_DRUH_MAJ_KODTakPridej(Tmajetky* vMajetky);

    // What the writer of an owner's stand list (Tmajetky::SetNamePorostu)
    // works with; neither is stored. The unit's owner-transformation rows,
    // in which a stand moved to another owner is recorded (unset or none:
    // the move is refused, for the stand would go back to its former owner
    // the next time its compartment loads); and what runs after a stand has
    // moved, with the trace lines of the move.
    std::function<TTransforDleMajiteleMN*()> TransforDleMajitele;
    std::function<void(Tmajetky* owner, const QStringList& trace)> PoPresunuPorostu;
};

class TMajPoPorostechMN : public TLesniMnozina {
    KAVRA_CLASS(TMajPoPorostechMN, TLesniMnozina)
public:
    TMajPoPorostechMN();
    static void DescribeClass(TClassBuilder<TMajPoPorostechMN>&) { }
    // The last entry equal in all fields; VJP or vKU_KOD -1 match any value.
    TMajPoPorostech* NajdiMAJ_DRUH_MAJ_KOD_ODD_DIL_POR_JP_KU_KOD(int vMAJ_DRUH, const QString& vMAJ_KOD,
        int vODD, const QString& vDIL, const QString& vPOR, int VJP, int vKU_KOD);
};

class TParcelyMN : public TLesniMnozina {
    KAVRA_CLASS(TParcelyMN, TLesniMnozina)
public:
    TParcelyMN();
    static void DescribeClass(TClassBuilder<TParcelyMN>&) { }
    // The last parcel equal in the five fields, or a new one (area 0) added here.
    TParcely* NajdiNeboVytvorParcelu(const QString& parCis, const QString& parPodl, int par_SKU_KN,
        const QString& pkParCis, const QString& pkParPodl);
};

class TTransforDleMajiteleMN : public TLesniMnozina {
    KAVRA_CLASS(TTransforDleMajiteleMN, TLesniMnozina)
public:
    TTransforDleMajiteleMN();
    static void DescribeClass(TClassBuilder<TTransforDleMajiteleMN>&) { }
    int FIndexPrvniho = 0;
    int FPocet = 0;
    // "pocet TTransforDleMajiteleMN =<n>", then "<i>.<celeOzn>" per element.
    void vypisSeDoMema(QStringList& lines);
};

// ---- routines of the owner data ------------------------------------------------------------

// One entry per element of the set with ODD, DIL and POR read by name; an
// empty set for an empty source; none (after a message) when the first
// element lacks ODD or DIL. The caller owns the result.
TMajPoPorostechMN* CreateMajPoPorostechFromSet(TLesniMnozina* source);
// Entries from the current row on (ODD; DIL and POR when present); empty
// without ODD. The caller owns the result.
TMajPoPorostechMN* ReadMajPoPorostechFromTable(dx::tables::TDataSet& table);
// Opens the table file (type by extension), reads it and closes it; any
// failure gives an empty set. The caller owns the result.
TMajPoPorostechMN* LoadMajPoPorostechFromTable(const QString& fileName);
TMajPoPorostech* FindStandInList(
    int odd, const QString& dil, const QString& por, const QString& psk, TMajPoPorostechMN* list);
QString PadMajKod15(const QString& kod);
void SplitPorostName(const QString& name, QString& odd, QString& dil, QString& por, QString& psk);
// Validates a typed stand name; false with the error text on the first rule
// broken. A valid stand-group part comes back normalised.
bool CheckPorostName(
    const QString& name, QString& odd, QString& dil, QString& por, QString& psk, QString& error);
bool HasWordNotInList(const QString& oldText, const QString& newText);
// warnTwice: tells "tohle je divnost" when the owner already had a row for
// the stand.
void MarkTransforDleMajitele(const QString& majKod, int majDruh, int odd, const QString& dil,
    const QString& por, TTransforDleMajiteleMN* set, QObject* status = nullptr, bool warnTwice = true);
// False with the error text when the name is refused.
bool MarkTransforDleMajiteleByPorostName(const QString& majKod, int majDruh, const QString& name,
    TTransforDleMajiteleMN* set, QString& error, QObject* status = nullptr);
bool CheckPorostNameList(const QString& majKod, int majDruh, const QString& names,
    TTransforDleMajiteleMN* set, QObject* status = nullptr);
// Moves every matching stand entry of every owner into a new set (the
// caller owns it); none when nothing matched.
TMajPoPorostechMN* ExtractPorostEntries(TmajetkyMN* owners, int odd, const QString& dil, const QString& por);
TMajPoPorostech* FindPorostOwnerEntry(
    TmajetkyMN* owners, int odd, const QString& dil, const QString& por, Tmajetky*& owner);
// Moves one stand to the owner by its stand list: the text typed is the
// owner's present list (NamePorostu, leading blanks aside) followed by one
// stand's designation (compartment number, sub-compartment and stand; "12Ab",
// blanks ignored). Every entry any owner holds for that stand leaves its
// former owner (and the former owner's forest-manager lists), takes this
// owner's code and kind and joins this owner's list, and the move is
// recorded in the transformation rows. A text that changes the list
// otherwise, a designation that is incomplete or holds more than one stand,
// a stand no owner holds, or an owner without a code is refused by message
// and changes nothing; an empty addition changes nothing without a word.
// True when a stand moved; trace gets the trace lines.
bool OpravMajetkyPodleNamePorostu(TmajetkyMN* owners, Tmajetky* owner, const QString& text,
    TTransforDleMajiteleMN* transformace, QStringList* trace = nullptr);
// A run of stand names without separators ("12ab13CD") as "12Ab 13Cd".
QString ParsePorostName(const QString& text, bool& valid);
