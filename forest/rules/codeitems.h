#pragma once
// The code lists of one forest management unit held as forest records: one
// item object per code-list row, one typed set per code list, and the
// container TCiselKavra that holds every set as its child. The published
// properties of an item class are the columns of the code list it mirrors;
// they are declared once per class as a column table (codeitems.cpp).
//
// A set names an element it takes "<prefix> <key>" (unless the name already
// begins with the prefix), so a lookup by key is a lookup by name.
#include "forest/element/columns.h"
#include "forest/element/enterprisenames.h"
#include "forest/element/forestelement.h"

#include <QString>

namespace dx::tables {
class TDataSet;
}

class THospSoubPhsMN;
class TLesTypPhsMN;
class TDrKtgPhsMN;
class TSpecPodHSPhsMN;
class TProbirkaPhsMN;
class TTalvoRSHMN;
class TCisHsMN;
class TMZDHospSoubMN;
class TmajetkyMN;

// ---- items -----------------------------------------------------------------------

// A code with its description (cadastral areas, organisational levels).
class TKodPopis : public TObecnyLesniPrvek {
    KAVRA_CLASS(TKodPopis, TObecnyLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<TKodPopis>& b);
    enum { kKod, kPopis, kCells };
    QString Kod() const { return m_texts.Get(kKod); }
    QString Popis() const { return m_texts.Get(kPopis); }
    void SetKod(const QString& v) { m_texts.Set(kKod, v); }
    void SetPopis(const QString& v) { m_texts.Set(kPopis, v); }
    struct Cols {
    } m_c;
    TTextCells m_texts;
};

// One organisational unit of level 1, 2 or 3; adds the owning unit's code.
class TOrgUr : public TKodPopis {
    KAVRA_CLASS(TOrgUr, TKodPopis)
public:
    static void DescribeClass(TClassBuilder<TOrgUr>& b);
    struct Cols {
    } m_c;
};

// A code with an area.
class TKodPlocha : public TObecnyLesniPrvek {
    KAVRA_CLASS(TKodPlocha, TObecnyLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<TKodPlocha>& b);
    enum { kKod, kCells };
    struct Cols {
        double FPlocha = 0;
    } m_c;
    TTextCells m_texts;
};

// A code with an area and a share of area.
class TKodPlochaZAST : public TKodPlocha {
    KAVRA_CLASS(TKodPlochaZAST, TKodPlocha)
public:
    static void DescribeClass(TClassBuilder<TKodPlochaZAST>& b);
    struct Cols {
        double FZastPl = 0;
    } m_c;
};

// A contractually protected area: code, name, contract, description.
class TCisSCHU : public TObecnyLesniPrvek {
    KAVRA_CLASS(TCisSCHU, TObecnyLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<TCisSCHU>& b);
    enum { kNazev, kSml, kPopis, kCells };
    struct Cols {
        qint32 FSCHU_KOD = 0;
    } m_c;
    TTextCells m_texts;
};

// A decision type of a document kind.
class TTypRozhodnuti : public TObecnyLesniPrvek {
    KAVRA_CLASS(TTypRozhodnuti, TObecnyLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<TTypRozhodnuti>& b);
    enum { kTyp_Dokum, kKod, kPopis, kCells };
    // Typ_Dokum followed by Kod without its blanks ("R" and " 1 2" give "R12").
    QString JedinecnyTyp() const;
    struct Cols {
    } m_c;
    TTextCells m_texts;
};

// A forest manager: code, name, district office, licence number.
class TOLH : public TObecnyLesniPrvek {
    KAVRA_CLASS(TOLH, TObecnyLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<TOLH>& b);
    enum { kKOD, kJMENO, kOKR_URAD, kCIS_LIC, kCells };
    struct Cols {
    } m_c;
    TTextCells m_texts;
};

// One pick text.
class TVybText : public TObecnyLesniPrvek {
    KAVRA_CLASS(TVybText, TObecnyLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<TVybText>& b);
    enum { kVybTxt, kCells };
    struct Cols {
    } m_c;
    TTextCells m_texts;
};

// ---- sets ----------------------------------------------------------------------------

#define DX_DECLARE_CODE_SET(SetCls, Base)                                                                    \
    class SetCls : public Base {                                                                             \
        KAVRA_CLASS(SetCls, Base)                                                                            \
    public:                                                                                                  \
        SetCls();                                                                                            \
        static void DescribeClass(TClassBuilder<SetCls>&) { }                                                \
    };

DX_DECLARE_CODE_SET(TKodPopisMN, TLesniMnozina)
DX_DECLARE_CODE_SET(TOrgUrMN, TKodPopisMN)
DX_DECLARE_CODE_SET(TKodPlochaMN, TLesniMnozina)
DX_DECLARE_CODE_SET(TKodPlochaZASTMN, TLesniMnozina)
DX_DECLARE_CODE_SET(TCisSCHUMN, TLesniMnozina)
DX_DECLARE_CODE_SET(TTypRozhodnutiMN, TLesniMnozina)
DX_DECLARE_CODE_SET(TOLHMN, TLesniMnozina)
DX_DECLARE_CODE_SET(TVybTextMN, TLesniMnozina)

// The three pick-text lists of a unit (remarks, NMD and DTO texts), owned
// as children in that order. They are made on first use (asking for any one
// makes all three), so that an object read from a model file keeps exactly
// the three lists it was stored with.
class TPoznNmdDto : public TObecnyLesniPrvek {
    KAVRA_CLASS(TPoznNmdDto, TObecnyLesniPrvek)
public:
    TPoznNmdDto();
    static void DescribeClass(TClassBuilder<TPoznNmdDto>&) { }
    // Never none: a list that was freed elsewhere is made again.
    TVybTextMN* VybPozn_MN();
    TVybTextMN* VybNMD_MN();
    TVybTextMN* VybDTO_MN();

private:
    TVybTextMN* List(int position);
    quint32 m_pozn = 0, m_nmd = 0, m_dto = 0;
};

// ---- the container ----------------------------------------------------------------

// The unit's code-list item sets, one of each kind, owned as children. The
// accessors never answer none: a set freed elsewhere is made again, empty.
// The link to the enterprise database (LOraQVT, enterprisenames.h) is not
// owned: none until the unit's source sets it.
class TCiselKavra : public TObecnyLesniPrvek, public TEnterpriseNamesLink {
    KAVRA_CLASS(TCiselKavra, TObecnyLesniPrvek)
public:
    TCiselKavra();
    static void DescribeClass(TClassBuilder<TCiselKavra>&) { }

    THospSoubPhsMN* HospSoubPhsMN();
    TLesTypPhsMN* LesTypPhsMN();
    TDrKtgPhsMN* DrKtgPhsMN();
    TSpecPodHSPhsMN* SpecPodHSPhsMN();
    TProbirkaPhsMN* ProbirkaPhsMN();
    TTalvoRSHMN* TalvoRSHMN();
    TCisHsMN* cisHsMN();
    TMZDHospSoubMN* MZDHospSoubMN();
    TOrgUrMN* OrgUr1MN();
    TOrgUrMN* OrgUr2MN();
    TOrgUrMN* OrgUr3MN();
    TCisSCHUMN* CisSCHUMN();
    TOLHMN* OLHMN();
    TKodPopisMN* KatastryMN();
    TmajetkyMN* majetkyMN();
    TTypRozhodnutiMN* TypRozhodnutiMN();

    // Replace a set: a different set is stored and added as a child (the
    // previous set stays a child). None is ignored.
    void SetcisHsMN(TCisHsMN* set);
    void SetOLHMN(TOLHMN* set);
    void SetmajetkyMN(TmajetkyMN* set);
    void SetTypRozhodnutiMN(TTypRozhodnutiMN* set);
    void SetMZDHospSoubMN(TMZDHospSoubMN* set);

    // Adds every element of the other container's HospSoubPhsMN,
    // LesTypPhsMN, DrKtgPhsMN, SpecPodHSPhsMN and cisHsMN to the same set
    // here (they then belong to both; nothing is copied).
    void SpojSCiselKavrou(TCiselKavra* other);

    // The measure the management set HS prescribes for an age; "neni
    // soubor" when no set has that CISLO_HS (trimmed, case ignored).
    QString zasahDlePHS(const QString& HS, int vek);

    // Fills TypRozhodnutiMN from the decision-type table (Typ_Dokum, Kod,
    // Popis; the first row of a key wins). A failure shows one message
    // ("Problémy v tabulce ...") and keeps the rows read before it.
    void zTabulkyTypRozhodnutiMN(dx::tables::TDataSet& table, const QString& tableName);

    // Adds the row "Není SCHU" of SCHU_KOD 0 when no element has code 0.
    void ZajistiNulovouSCHU();

    // Completes the descriptions of KatastryMN from the cadastral table
    // (searched by its current index, else by its field KOD): the POPIS of
    // the row holding the item's Kod, "Není v seznamu." when the table
    // lacks it. Without a table (none, or one that cannot be read) the
    // descriptions stay as they are and one protocol line says so.
    void LookUpKatastrNames(dx::tables::TDataSet* table);

private:
    template <class S> S* Set(quint32& handle, const char* name);
    template <class S> void Replace(quint32& handle, S* set);
    quint32 m_hospSoub = 0, m_lesTyp = 0, m_drKtg = 0, m_specPod = 0, m_probirka = 0, m_talvo = 0,
            m_cisHs = 0, m_mzd = 0, m_orgUr1 = 0, m_orgUr2 = 0, m_orgUr3 = 0, m_schu = 0, m_olh = 0,
            m_katastry = 0, m_majetky = 0, m_typRozh = 0;
};

// ---- filling sets from tables -------------------------------------------------------

// Organisational units from a table with KOD and POPIS, named "KOD - POPIS".
void FillOrgUrFromTable(dx::tables::TDataSet& table, TOrgUrMN* set);
// Forest managers from "OLH.DB" (KOD, POPIS to JMENO, CIS_LIC or OLH_LIC),
// only when the set is empty; named by KOD.
void FillOLHFromTable(dx::tables::TDataSet& table, TOLHMN* set);

// ---- cadastral lookups over a table positioned by key ---------------------------------

// Moves the table (current index on KATUZ) to the nearest row of the code;
// found tells whether that row holds the code; identCis is its IDENTCIS;
// orp is 200000 + CISORP of orpTable's current row, or 0 without it. An
// empty table gives found false and zeros.
void LookupKatastrKU(qint32 katuz, dx::tables::TDataSet& table, dx::tables::TDataSet* orpTable, bool& found,
    qint32& orp, qint32& identCis);
// KATUZ of the row whose N_KATUZ is the code (index on N_KATUZ); -1 when none.
qint32 ConvertNewKUToOld(qint32 nKatuz, dx::tables::TDataSet& table);

// Registers the code-list item and set classes for scripts and model files.
void RegisterCodeItemClasses();
