#pragma once
// Field-inventory records: strata of inventory plots with their measured
// trees, management groups with their diameter classes and species totals,
// and the records of the national-park customer edition. The exchange
// loaders add them element by element from an element's attribute list
// (the Add operations below); every published field is a stored column,
// declared once in the class's column table (inventory.cpp).
//
// Tree of sets and records (set prefix in brackets):
//   TStratumMN ("Stratum")          of TStratum, child set InvPlochaPilMN
//   TInvPlochaPilMN ("InvPlo")      of TInvPlochaPil, child set kmenPilMN
//   TKmenPilMN ("Kmen")             of TKmenPil
//   THospodarskaSkupinaMN ("HOS")   of THospodarskaSkupina, child sets
//                                   tloustkovaTridaPilMN and an unnamed
//                                   TDrevinaPilMN
//   TtloustkovaTridaPilMN ("TLT")   of TtloustkovaTridaPil
//   TDrevinaPilMN ("DRH")           of TDrevinaPil
//   TRecordNorvakMN ("RecordNorvak") of TRecordNorvak, child set
//                                   AttribNorvakMN (a plain TAttribNorvakMN)
// A record's child set is found among its children by class (so a record
// read from a model file keeps the one it was saved with) and made, named
// as above, when it has none. The sets own their records.
#include "forest/element/columns.h"
#include "forest/element/forestelement.h"

#include <QString>

class TStringListElement;

// Number blocks and text cells of the record classes, one field per column
// in the order of the column table. The lists give each column's kind and
// name once: INT (qint32), DBL (double), TXT (text cell).
// clang-format off
#define DX_INV_STRATUM(INT, DBL, TXT)  \
    TXT(STRATUM)                       \
    TXT(STRATUM_POPIS)                 \
    TXT(KAMPAN_DO)
#define DX_INV_PLOCHA(INT, DBL, TXT)  \
    TXT(LOKALITA)                     \
    TXT(PLOCHA)                       \
    INT(ODD)                          \
    TXT(DIL)                          \
    TXT(POR)                          \
    TXT(HOS)                          \
    TXT(DATUM_M)                      \
    TXT(DATUM_M_PRED)                 \
    DBL(MDCEL)                        \
    DBL(AZIMUT_STAB)                  \
    DBL(VZD_STAB)                     \
    TXT(GGEOM)                        \
    TXT(GEOM_GNSS)                    \
    INT(CIL_ZASOBA)                   \
    DBL(CBP)                          \
    INT(VYR_DOBA)                     \
    INT(STATUS)                       \
    INT(PRIST)                        \
    INT(STAB)                         \
    INT(IDENTIFIKACE)                 \
    INT(KAT_POZ)                      \
    INT(POZ_LES)                      \
    TXT(LT)                           \
    INT(PRIST_PRED)                   \
    INT(KAT_POZ_PRED)                 \
    INT(POZ_LES_PRED)                 \
    TXT(MERIC)                        \
    TXT(POZN_PLOCHA)
#define DX_INV_KMEN(INT, DBL, TXT)  \
    INT(KMEN)                       \
    INT(KMEN_PRED)                  \
    INT(OPAK_IDENT_KM)              \
    INT(PAREZ)                      \
    INT(SOUS)                       \
    TXT(DR_ZKR)                     \
    INT(DVOJAK)                     \
    INT(ZLOM_VYVRAT)                \
    INT(KOMP_ZMENY)                 \
    INT(VYKLIZ_KM)                  \
    INT(PAREZ_PRED)                 \
    INT(SOUS_PRED)                  \
    INT(ZLOM_VYVRAT_PRED)           \
    DBL(VZD_KM)                     \
    DBL(AZIMUT_KM)                  \
    DBL(TLOUSTKA_KM)                \
    DBL(TLOUSTKA_KM_PRED)           \
    DBL(MOD_VYSKA)                  \
    DBL(MOD_VYSKA_PRED)             \
    TXT(VZORNIK2)                   \
    TXT(VZORNIK2_PRED)              \
    DBL(MVYSKA)                     \
    DBL(MVYSKA_PRED)                \
    DBL(TO_MV_SK)                   \
    DBL(TO_MV_BK)                   \
    DBL(TO_MODV_SK)                 \
    DBL(TO_MODV_BK)                 \
    DBL(ZZ1)                        \
    DBL(ZZ2)                        \
    INT(PNO)                        \
    DBL(TO_MV_SK_PRED)              \
    DBL(TO_MV_BK_PRED)              \
    DBL(TO_MODV_SK_PRED)            \
    DBL(TO_MODV_BK_PRED)            \
    DBL(ZZ1_PRED)                   \
    DBL(ZZ2_PRED)                   \
    INT(PNO_PRED)                   \
    DBL(D13_DEPL)                   \
    DBL(MOD_VYSKA_DEPL)             \
    DBL(TO_MODV_SK_DEPL)            \
    DBL(TO_MODV_BK_DEPL)            \
    DBL(ZZ1_DEPL)                   \
    DBL(ZZ2_DEPL)                   \
    TXT(POZN_KM)
#define DX_INV_HOS(INT, DBL, TXT)  \
    TXT(HOS)                       \
    DBL(HOS_V)                     \
    INT(INV_ZAS_PRED_CEL)          \
    INT(INV_ZAS_PRED_HA)           \
    INT(INV_ZAS_SOUC_CEL)          \
    INT(INV_ZAS_SOUC_HA)           \
    INT(C_TEZBA_INVOBD_LHE_CEL)    \
    INT(C_TEZBA_INVOBD_LHE_HA)     \
    INT(PPR_INVOBD_CEL)            \
    INT(PPR_INVOBD_HA)             \
    TXT(HOS_TEXT)                  \
    INT(DRH_zasobaJehlicnata)      \
    INT(DRH_zasobaListnata)
#define DX_INV_TLT(INT, DBL, TXT)  \
    INT(TLT)                       \
    INT(TLT_SPOD_HRA)              \
    INT(TLT_ZAS)                   \
    INT(TLT_KM_POC)                \
    TXT(TLT_TEXT)
#define DX_INV_DRH(INT, DBL, TXT)  \
    TXT(DRH_ZKR)                   \
    TXT(DRH_NAZ)                   \
    INT(DRH_ZAS)                   \
    INT(DRH_ZAST)                  \
    INT(DRH_KM_POC)                \
    INT(DRh_pocetKmenuMoje)        \
    DBL(DR_ZASmoje)
#define DX_INV_NORVAK(INT, DBL, TXT)  \
    TXT(LAYER)                        \
    TXT(TYPEnorvak)                   \
    TXT(LEVEL)
// clang-format on

#define DX_INV_NONE(n)
#define DX_INV_INT_FIELD(n) qint32 F##n = 0;
#define DX_INV_DBL_FIELD(n) double F##n = 0;
#define DX_INV_TXT_CELL(n) kF##n,

// The common part of an inventory record: its number block (Cols) and its
// text cells, and the class's column table.
#define DX_INV_RECORD(Cls, LIST)                                                                             \
    struct Cls##Cols {                                                                                       \
        qint32 unused = 0;                                                                                   \
        LIST(DX_INV_INT_FIELD, DX_INV_DBL_FIELD, DX_INV_NONE)                                                \
    };                                                                                                       \
    class Cls : public TObecnyLesniPrvek {                                                                   \
        KAVRA_CLASS(Cls, TObecnyLesniPrvek)                                                                  \
    public:                                                                                                  \
        enum : quint16 { LIST(DX_INV_NONE, DX_INV_NONE, DX_INV_TXT_CELL) kTextCells };                       \
        static void DescribeClass(TClassBuilder<Cls>& b);                                                    \
        Cls##Cols m_c;                                                                                       \
        TTextCells m_texts;                                                                                  \
        const QString& Text(quint16 cell) const { return m_texts.Get(cell); }                                \
        DX_INV_EXTRA_##Cls                                                                                   \
    };

class TInvPlochaPilMN;
class TKmenPilMN;
class TtloustkovaTridaPilMN;
class TDrevinaPilMN;
class TAttribNorvakMN;

#define DX_INV_EXTRA_TStratum                                                                                \
    /* The plots of the stratum (made on first use). */                                                      \
    TInvPlochaPilMN* InvPlochaPilMN();
#define DX_INV_EXTRA_TInvPlochaPil                                                                           \
    /* The measured trees of the plot (made on first use). */                                                \
    TKmenPilMN* kmenPilMN();
#define DX_INV_EXTRA_TKmenPil
#define DX_INV_EXTRA_THospodarskaSkupina                                                                     \
    /* The diameter classes and the species of the group (made on first use). */                             \
    TtloustkovaTridaPilMN* tloustkovaTridaPilMN();                                                           \
    TDrevinaPilMN* DrevinaPilMN();                                                                           \
    /* The forest category of the group: HOS 3 and 5 give "32f", 11 gives                                    \
       "21a", any other number (0 when HOS holds no digit) "32d". */                                         \
    QString KategorieNaVRMDolvin() const;                                                                    \
    /* The sum of TLT_ZAS over the diameter classes (limited to the integer                                  \
       range). */                                                                                            \
    qint32 ZasobaZTloustkovychtrid();
#define DX_INV_EXTRA_TtloustkovaTridaPil
#define DX_INV_EXTRA_TDrevinaPil
#define DX_INV_EXTRA_TRecordNorvak                                                                           \
    /* The attribute set of the record (made on first use). */                                               \
    TAttribNorvakMN* AttribNorvakMN();

DX_INV_RECORD(TStratum, DX_INV_STRATUM)
DX_INV_RECORD(TInvPlochaPil, DX_INV_PLOCHA)
DX_INV_RECORD(TKmenPil, DX_INV_KMEN)
DX_INV_RECORD(THospodarskaSkupina, DX_INV_HOS)
DX_INV_RECORD(TtloustkovaTridaPil, DX_INV_TLT)
DX_INV_RECORD(TDrevinaPil, DX_INV_DRH)
DX_INV_RECORD(TRecordNorvak, DX_INV_NORVAK)

// A set of one inventory record class: FClass and the prefix set by the
// constructor; At and Current give the records as that class.
#define DX_INV_SET(SetCls, RecCls)                                                                           \
    class SetCls : public TLesniMnozina {                                                                    \
        KAVRA_CLASS(SetCls, TLesniMnozina)                                                                   \
    public:                                                                                                  \
        SetCls();                                                                                            \
        RecCls* Current() const;                                                                             \
        RecCls* At(int i);                                                                                   \
        DX_INV_SET_EXTRA_##SetCls                                                                            \
    };

#define DX_INV_SET_EXTRA_TStratumMN
#define DX_INV_SET_EXTRA_TInvPlochaPilMN
#define DX_INV_SET_EXTRA_TKmenPilMN
#define DX_INV_SET_EXTRA_TtloustkovaTridaPilMN
#define DX_INV_SET_EXTRA_TDrevinaPilMN
#define DX_INV_SET_EXTRA_TRecordNorvakMN
#define DX_INV_SET_EXTRA_THospodarskaSkupinaMN                                                               \
    /* Sums over the groups of one forest category, in set order. The class                                  \
       of a group is the number of its KategorieNaVRMDolvin: below 20                                        \
       commercial, 20 to 29 protective, 30 and above special-purpose. The                                    \
       areas sum HOS_V; the stocks sum, by kind, 1 DRH_zasobaJehlicnata, 2                                   \
       DRH_zasobaListnata, 3 INV_ZAS_SOUC_CEL, and give 0 for any other kind                                 \
       (sums limited to the integer range). */                                                               \
    double LesyHospodPlocha();                                                                               \
    double LesyOchrannePlocha();                                                                             \
    double LesyZvlUrcPlocha();                                                                               \
    qint32 LesyHospodZasoba(qint32 kind);                                                                    \
    qint32 LesyOchranneZasoba(qint32 kind);                                                                  \
    qint32 LesyZvlUrcZasoba(qint32 kind);

DX_INV_SET(TStratumMN, TStratum)
DX_INV_SET(TInvPlochaPilMN, TInvPlochaPil)
DX_INV_SET(TKmenPilMN, TKmenPil)
DX_INV_SET(THospodarskaSkupinaMN, THospodarskaSkupina)
DX_INV_SET(TtloustkovaTridaPilMN, TtloustkovaTridaPil)
DX_INV_SET(TDrevinaPilMN, TDrevinaPil)
DX_INV_SET(TRecordNorvakMN, TRecordNorvak)

// The attribute set of a customer-edition record: a plain set of forest
// elements, without a prefix.
class TAttribNorvakMN : public TLesniMnozina {
    KAVRA_CLASS(TAttribNorvakMN, TLesniMnozina)
public:
    TAttribNorvakMN();
};

namespace dx::inventory {

// Adding a record from an exchange element's attribute list (name=value
// pairs). Each operation makes the record, names it by the attribute given
// below, adds it to its set (which puts the set's prefix before the name)
// as the set's current record, and loads its properties from the list as
// plain text (NactiProperty: an attribute N goes to N_XML when the record
// has it, else to N; a single value that cannot be taken is reported by
// the loader and skipped). A failure of the loading itself shows the
// operation's message; the record stays in its set with what was loaded.
// The record belongs to its set; the return value is that record.
//
// AddStratum          named by "Stratum", into the stratum set
// AddInvPlochaPil     named by "LOKALITA", into the plots of the current
//                     stratum
// AddKmenPil          named by "KMEN", into the trees of the current plot
//                     of the current stratum
// AddHospodarskaSkupina named by "HOS", into the group set
// AddTloustkovaTridaPil named by "TLT_TEXT", into the diameter classes of
//                     the current group
// AddDrevinaPil       named by "DRH_ZKR", into the species of the current
//                     group
// AddRecordNorvak     added first (named "RecordNorvak TRecordNorvak"),
//                     then loaded and renamed "REC " + TYPEnorvak (no set
//                     prefix); its attribute set is made empty.
//
// A missing attribute list or set, or a missing current parent (no current
// stratum, plot or group), adds nothing: it is reported with the
// operation's message and a reason, and nullptr is returned.
TStratum* AddStratum(TStringListElement* attributes, TStratumMN* strata);
TInvPlochaPil* AddInvPlochaPil(TStringListElement* attributes, TStratumMN* strata);
TKmenPil* AddKmenPil(TStringListElement* attributes, TStratumMN* strata);
THospodarskaSkupina* AddHospodarskaSkupina(TStringListElement* attributes, THospodarskaSkupinaMN* groups);
TtloustkovaTridaPil* AddTloustkovaTridaPil(TStringListElement* attributes, THospodarskaSkupinaMN* groups);
TDrevinaPil* AddDrevinaPil(TStringListElement* attributes, THospodarskaSkupinaMN* groups);
TRecordNorvak* AddRecordNorvak(TStringListElement* attributes, TRecordNorvakMN* records);

}  // namespace dx::inventory

// Registers the inventory record and set classes.
void RegisterInventoryClasses();
