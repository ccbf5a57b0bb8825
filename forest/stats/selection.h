#pragma once
// Selected storey lists for an outside evaluation: one row per storey
// (TVybLHPBolvekMN, table "VybLHPBol") and one row per species of a storey,
// or per storey without species (TVybLHPBolvekDrevinyMN, read by a report,
// no table), each with the storey's identification, site, stock and planned
// interventions. Rows are found by the storey's (and species') designation
// and overwritten, not summed. And the species shares of the young storeys
// (ComputeDrevinaShares over the species list of age stage 1).
#include "forest/stats/itemcolumns.h"

#include <vector>

class TEtazStup1DrevMN;

// One storey.
class TVybLHPBolvek : public TSetMemberEntity {
    KAVRA_CLASS(TVybLHPBolvek, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TVybLHPBolvek>& b);
    qint32 nOddeleni = 0;
    QString nDilec, nPorost, nPsk, nEtaz;
    double nPSK_P = 0;
    double nEtaz_PP = 0;
    double nEtaz_PS = 0;
    QString nKateg, nZvl_St, nLT;
    qint32 nKU_KOD = 0;
    QString nKU_NAZ, nHS;
    qint32 nVek = 0, nZakm = 0;
    qint32 nZAS_HA = 0, nZAS_CEL = 0;
    QString nPRO_NAL;
    qint32 nPRO_POC = 0;
    double nPRO_P = 0;
    QString nTV_NAL;
    qint32 nTV_POC = 0, nTV_ZAS = 0;
    double nTV_P = 0;
    qint32 nTEZ_PROC = 0, nOBMYTI = 0, nOBN_DOBA = 0, nTO_ZAS = 0;
    double nTO_P = 0;
    QString nMZD, nZAL_DRUH;
    double nZAL_P = 0;

    // The identification, site, count and urgency fields of the storey
    // (those a species row takes too).
    void NastavEtaz(const TPolohaEtaze& at);
    // The fields NastavEtaz sets, taken from an item of the same storey
    // (the storey's further species rows need not look them up again).
    void PrevezmiEtaz(const TVybLHPBolvek& o);
    // The storey's areas, stock and felling volumes.
    void NastavPlochyAZasoby(const TPolohaEtaze& at);
    static std::span<const TSloupecPrvku<TVybLHPBolvek>> Sloupce();
};

// One species of a storey (or a storey without species).
class TVybLHPBolvekDreviny : public TVybLHPBolvek {
    KAVRA_CLASS(TVybLHPBolvekDreviny, TVybLHPBolvek)
public:
    static void DescribeClass(TClassBuilder<TVybLHPBolvekDreviny>& b);
    QString nDR_ZKR;
    qint32 nZAST = 0, nTLOUSTKA = 0, nVYSKA = 0;
    qint32 nCIL_HS = 0;
    QString nLES_OBL, nORG_UROVEN;
    qint32 nORP = 0;
    QString nGen_KLAS;
    qint32 nBON_A = 0;
    qint32 nSkody = 0;  // extents of the damage kinds 7 and 26, percent
    // The stand group's and stand's fields of a species row.
    void NastavSkupinu(const TPolohaEtaze& at);
    // The fields NastavSkupinu sets, taken from an item of the same storey.
    void PrevezmiSkupinu(const TVybLHPBolvekDreviny& o);
    // Published only: the species list writes no table.
    static std::span<const TSloupecPrvku<TVybLHPBolvekDreviny>> Sloupce();
};

class TVybLHPBolvekMN : public TStatistikaMN {
    KAVRA_CLASS(TVybLHPBolvekMN, TStatistikaMN)
public:
    TVybLHPBolvekMN();
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
};

class TVybLHPBolvekDrevinyMN : public TStatistikaMN {
    KAVRA_CLASS(TVybLHPBolvekDrevinyMN, TStatistikaMN)
public:
    TVybLHPBolvekDrevinyMN();
    // Read by a report; no table.
    bool MaTabulku() const override { return false; }

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
};

// A species' area and share among the young storeys.
struct TDrevinaPlZast {
    QString dDR_ZKR;
    double plocha = 0;   // ha
    double zastoup = 0;  // percent, two decimals
};

// The species shares of the storeys of age stage 1: the 84 usual species
// codes first, in their fixed order (a two-letter code with a trailing
// blank), then every other code of the list in the order met; each with
// the sum of share x storey area / 100 of its items and its share of the
// total in percent with two decimals, the rounding remainder given to the
// first of the largest shares so that the shares add up to 100. Codes are
// compared without blanks and with letter case. Any number of codes is
// held. When the total area is 0 every share is 0 (nothing is divided).
std::vector<TDrevinaPlZast> ComputeDrevinaShares(TEtazStup1DrevMN& list);

// Registers the classes and the unit's factories of these statistics.
void RegisterSelectionStatistics();
