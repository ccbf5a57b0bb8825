#pragma once
// Rules of species composition kept with a unit's code lists: the rule rows
// of the national-park edition (which main species a stand type and forest
// type need, in which share, and which further species are allowed) and the
// minimum shares of improving and reinforcing species per management set,
// forest type and species, derived from the management sets and the decree
// rows (forest/mensuration/decree.h).
#include "forest/element/columns.h"
#include "forest/element/forestelement.h"

#include <QString>

class TCiselKavra;
class QObject;
namespace dx::tables {
class TDataSet;
}

// One national-park rule row; no published properties (public fields).
class TTalvoRSH : public TObecnyLesniPrvek {
    KAVRA_CLASS(TTalvoRSH, TObecnyLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<TTalvoRSH>&) { }
    // Arrays are indexed from 1 as the rule tables number their fields; [0] is unused.
    qint32 TVL = 0;
    QString SLT_LT[11];
    qint32 MNG[4] = {};
    QString HL_DR[5];
    qint32 ZAST_DR[5] = {};
    bool JePritomnaVeSK50[5] = {};
    bool JePritomnaVeSK75[5] = {};
    QString V_DR[8];

    // Sets the presence flags of every main species equal to the code by
    // the ratio of the share to its required share; a required share of 0
    // (or less) sets nothing.
    void ZaradDoHL_DR(const QString& vHl_DR, double vZAST);
    bool JeV_DR(const QString& vV_DR) const;
    bool VsechnyHlDrBylyPritomny75() const;
    bool VsechnyHlDrBylyPritomny50() const;
    void VynulujJePritomnaVeSK();
    int ZASTdleHl_DR(const QString& vHl_DR) const;
    int SumZASTHl_DR() const;
};

class TTalvoRSHMN : public TLesniMnozina {
    KAVRA_CLASS(TTalvoRSHMN, TLesniMnozina)
public:
    TTalvoRSHMN();
    static void DescribeClass(TClassBuilder<TTalvoRSHMN>&) { }
    // Appends one row per table row (TVL, MNG1-3, HL_DR1-4, ZAST_DR1-4,
    // V_DR1-7, SLT_LT1-10; missing fields read as empty).
    void Nactise(dx::tables::TDataSet& table);
    // The last row of the stand type whose groups admit vMNG and one of
    // whose forest types starts with the key of vLT; none when none fits.
    TTalvoRSH* NajdiVhodnyRadek(int vTVL, const QString& vLT, int vMNG);
};

// A minimum share of a species for a management set and forest type.
class TMZDHospSoub : public TObecnyLesniPrvek {
    KAVRA_CLASS(TMZDHospSoub, TObecnyLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<TMZDHospSoub>& b);
    enum { kCISLO_HS, kDR_ZKR, kLT_SLT, kCells };
    struct Cols {
        qint32 FMZD = 0;
    } m_c;
    TTextCells m_texts;
    // CISLO_HS padded left with "0" to 8, then LT_SLT padded right with blanks to 5.
    QString CISLOHS_LTSLT() const;
};

class TMZDHospSoubMN : public TLesniMnozina {
    KAVRA_CLASS(TMZDHospSoubMN, TLesniMnozina)
public:
    TMZDHospSoubMN();
    static void DescribeClass(TClassBuilder<TMZDHospSoubMN>&) { }
    // Splits every row whose DR_ZKR or LT_SLT holds "$"-separated parts
    // into one row per species and type.
    void TransformujSe();
    TMZDHospSoub* Pridej(const QString& cisloHS, int mzd, const QString& ltSlt, const QString& drZkr,
        const QString& name = QString());
};

// Minimum-share rows from the decree rows for every management set of the
// container (status text to the edit control when one is given).
void DoplnMZDHospSoub1(TCiselKavra* kavra, QObject* edInfo = nullptr);
// The same rows without the status text.
void DoplnMZDHospSoubPuv1(TCiselKavra* kavra);
// Rebuilds the container's minimum-share rows by forest type.
void RozvinMZDHospSoub1(TCiselKavra* kavra);
