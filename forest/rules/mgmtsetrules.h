#pragma once
// The rule data of planning by management sets: the unit's management sets
// (TCisHs) with the measure a set prescribes for an age, the rule tables of
// the management-set program (matrix rows, forest-type columns, category and
// nature-protection rows, special conditions, thinning percentages), the
// printing options of the unit's PHS.ini, and the small computations made
// from them. Item and set classes follow codeitems.h.
#include "forest/codes/regenfelling.h"
#include "forest/element/columns.h"
#include "forest/element/forestelement.h"

#include <QString>

namespace dx::tables {
class TDataSet;
class TSqlConnection;
}

// ---- management sets -----------------------------------------------------------------

class TCisHs : public TObecnyLesniPrvek {
    KAVRA_CLASS(TCisHs, TObecnyLesniPrvek)
public:
    TCisHs();
    static void DescribeClass(TClassBuilder<TCisHs>& b);
    enum { kCISLO_HS, kNAZEV_HS, kPovTez, kSEST_DTO, kODVOZ_TEZ, kCells };
    struct Cols {
        qint32 FHOSP_ZP = 0, FOBMYTI = 0, FOBN_DOBA = 0, FMZD = 0, FPOC_PROR = 0, FPOC_PROB = 0,
               FPOC_MYTKLID = 0;
    } m_c;
    TTextCells m_texts;

    QString CISLO_HS() const { return m_texts.Get(kCISLO_HS); }
    // "A" or "N" (blanks removed, upper-cased; "N..." gives "N", anything else "A").
    QString JdeDoSestavDTO() const { return m_texts.Get(kSEST_DTO); }
    void SetJdeDoSestavDTO(const QString& v);
    // Start of regeneration: ((OBMYTI - OBN_DOBA div 2) div 10) * 10 + 1;
    // never below 0 (a rotation shorter than half the period gives 0).
    qint32 POC_OBNOVY() const;
    // "t<p>" for a regeneration felling, else "o", "v10" or "p1" by the
    // final-felling, thinning and cleaning ages.
    QString zasahDlePHS(int vek) const;
};

class TCisHsMN : public TLesniMnozina {
    KAVRA_CLASS(TCisHsMN, TLesniMnozina)
public:
    TCisHsMN();
    static void DescribeClass(TClassBuilder<TCisHsMN>& b);
    // CISLO_HS of every set that does not go into the DTO reports, joined by ",".
    QString HScoNejdouDoSestavDTO();
};

// 100 x the product of (1 - p/100) over the ages 1, 11, 21, ... up to
// vek - 10; 100 below age 11. Always within 0..100.
double ComputeRemainingPercent(int vek, int obmyti, int obnDoba);

// ---- management-set program rule tables ---------------------------------------------------

class THospSoubPhs : public TObecnyLesniPrvek {
    KAVRA_CLASS(THospSoubPhs, TObecnyLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<THospSoubPhs>& b);
    struct Cols {
        qint32 FCisRad1 = 0;
    } m_c;
    TTextCells m_texts;  // cells 0..35: the management set of each column
    QString Sloupec(int i) const { return i >= 0 && i < 36 ? m_texts.Get(quint16(i)) : QString(); }
    void SetSloupec(int i, const QString& v)
    {
        if (i >= 0 && i < 36) m_texts.Set(quint16(i), v);
    }
    // The set of the column or of the nearest non-blank column left of it;
    // empty for a column outside 0..35 or when none is filled.
    QString nejblizsiLevyHS(int sloup) const;
};

class TLesTypPhs : public TObecnyLesniPrvek {
    KAVRA_CLASS(TLesTypPhs, TObecnyLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<TLesTypPhs>& b);
    struct Cols {
    } m_c;
    TTextCells m_texts;  // cells 0..35: the forest-type code of each column
    QString Sloupec(int i) const { return i >= 0 && i < 36 ? m_texts.Get(quint16(i)) : QString(); }
    void SetSloupec(int i, const QString& v)
    {
        if (i >= 0 && i < 36) m_texts.Set(quint16(i), v);
    }
};

class TDrKtgPhs : public TObecnyLesniPrvek {
    KAVRA_CLASS(TDrKtgPhs, TObecnyLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<TDrKtgPhs>& b);
    enum {
        kKtg_ZvlSt,
        kKtgPhs,
        kZvlStPHS,
        kEVL,
        kPO,
        kCHKO,
        kCHKO_Z,
        kNP,
        kNP_Z,
        kNPP,
        kNPR,
        kPP,
        kPR,
        kSCHU,
        kZkrDrev,
        kDrevPodpur,
        kSpecPodminka,
        kCells
    };
    struct Cols {
        qint32 FCisRadku = 0, FPriorita = 0, FMinProcento = 0;
    } m_c;
    TTextCells m_texts;
    bool obsahujeDrevinu(const QString& drev, bool jeDrevPodpur) const;
    bool obsahujeKategorii(const QString& ktgZvlSt) const;
};

class TSpecPodHSPhs : public TObecnyLesniPrvek {
    KAVRA_CLASS(TSpecPodHSPhs, TObecnyLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<TSpecPodHSPhs>& b);
    enum { kUrciHS, kPodminHS, kMinZastoupHS, kCells };
    struct Cols {
        qint32 FZastoupHS = 0;
    } m_c;
    TTextCells m_texts;
};

class TProbirkaPhs : public TObecnyLesniPrvek {
    KAVRA_CLASS(TProbirkaPhs, TObecnyLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<TProbirkaPhs>& b);
    enum { kDrevina, kPodminka, kCells };
    struct Cols {
        qint32 FProcTV[19] = {};
    } m_c;
    TTextCells m_texts;
    bool obsahujeDrevinu(const QString& stDrev) const;
    // ProcTV<index>, the index clamped to 1..19.
    int GetProcTV(int index) const;
    // Interpolated between the classes around the age / extrapolated from the previous one.
    int ProcTVPodleVeku(int vVEK) const;
    int ProcTVPodleVekuPostaru(int vVEK) const;
};

#define DX_DECLARE_RULE_SET(SetCls)                                                                          \
    class SetCls : public TLesniMnozina {                                                                    \
        KAVRA_CLASS(SetCls, TLesniMnozina)                                                                   \
    public:                                                                                                  \
        SetCls();                                                                                            \
        static void DescribeClass(TClassBuilder<SetCls>& b);

DX_DECLARE_RULE_SET(THospSoubPhsMN)
// Index of the last row whose CisRad1 is the number; -1 when none.
int radekDleCisRadku(int cisRadku);
}
;
DX_DECLARE_RULE_SET(TLesTypPhsMN)
// The column of a forest type: the code, then its first two characters
// and fourth, then its first two; -1 when not found.
int CisloSloupeckuDleLT(const QString& lt);
}
;
DX_DECLARE_RULE_SET(TDrKtgPhsMN)
bool KTGaZvlStDohromady() const { return FiKTGaZvlStDohromady != 2; }
void SetKTGaZvlStDohromady(bool v) { FiKTGaZvlStDohromady = v ? 3 : 2; }
qint32 FiKTGaZvlStDohromady = 3;
}
;
DX_DECLARE_RULE_SET(TSpecPodHSPhsMN)
bool jeVUrciHS(const QString& hlHS);
}
;
DX_DECLARE_RULE_SET(TProbirkaPhsMN)
}
;

// ---- the printing options of PHS.ini ------------------------------------------------------

class TObsahPhsIni : public TObecnyLesniPrvek {
    KAVRA_CLASS(TObsahPhsIni, TObecnyLesniPrvek)
public:
    TObsahPhsIni();
    static void DescribeClass(TClassBuilder<TObsahPhsIni>& b);
    struct Cols {
        qint32 FStrana1 = 0, FStrana_Pozadovana_k_tisku = 0, FPenWidth3 = 0, FlevaPrava = 4;
        bool FTisknoutMajitele = true, FTisknoutNasobnost = true, FmistoDilcePorost = false,
             FdilecIPorost = true, FtiskniEvidenciQVT = false, FtiskniEvidenciObce = false,
             FtisknoutDruh_maj = true, FtisknoutOdb_hosp = true, FtisknoutPlDrZal = true, FZhustene = true,
             FmistoRelSchw = true, Fvymeru = false, FnasobneZasahy = true, Ft0vimisich = true,
             FAniDilecAniPorost = true;
    } m_c;
    TTextCells m_texts;
    TJazyk jazyk = cesky;
    // Reads section Hosp_Kniha of the file (a missing file gives the defaults).
    void NactiZIni(const QString& iniPath);
};

// ---- small rules ---------------------------------------------------------------------------

// The list without blanks, cut at ","; true when a part equals the item
// exactly (case-sensitive). An empty list gives false.
bool IsInCommaList(const QString& list, const QString& item);
// The code reduced to its digits (0 when none): div 10, mod 10, and the
// base target set ((n mod 1000) div 10, raised by one when even).
int HSCodeDiv10(const QString& code);
int HSCodeLastDigit(const QString& code);
int HSCodeToBaseCilHS(const QString& code);

// ---- reading the management-set table TAB_HS --------------------------------------------------

// Fills the empty set from the table's rows (Cislo_HS, NAZEV_HS, OBMYTI,
// OBN_DOBA, POD_MEL_DR, ODVOZ_TEZ, SEST_DTO), each named by its Cislo_HS.
// Reading never changes the table: a table without SEST_DTO gives "A" to
// every set. A set that already has elements is left as it is.
void FillCisHsFromTable(dx::tables::TDataSet& table, TCisHsMN* set);

// Thinning rows from "Probir.DB" (DREVINA names a row): ProcTV1-16 always,
// ProcTV17-19 when present; a table without ProcTV1 is read from the older
// fields Proc06_10 ... Proc96_100. A value that is no number reads 0.
void FillProbirkaFromTable(dx::tables::TDataSet& table, TProbirkaPhsMN* set);

// Adding the SEST_DTO column to the user's own table. Nothing is changed
// unless the column is missing and the user answers "Ano"; the rows and
// their values are kept.
enum class TColumnAddResult { Present, Refused, Added, Failed };
// SQLite: "ALTER TABLE TAB_HS ADD SEST_DTO CHAR(2)" in one transaction.
TColumnAddResult AddSestDtoColumnSqlite(dx::tables::TSqlConnection& db);
// Paradox "TAB_HS.DB" in the folder: rewritten through a verified copy;
// the original stays as it was when anything fails.
TColumnAddResult AddSestDtoColumnParadox(const QString& folder);
