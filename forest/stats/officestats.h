#pragma once
// Areas by forest office (the office of municipalities with extended powers
// that the areal records name in LES_URAD, without its marker): species of
// genetic class A and B per office, species and natural forest region
// (TPlochyORP_FenKlasMN, table "ORPFenKl"), all land by parcel kind
// (TPlochyORP_KatParKodMN, "KatParKod") and stand groups, non-forest land,
// other land and other areas (TPlochyORP_SK_BzlJpOstMN, "SkBzlJpOst").
#include "forest/stats/itemcolumns.h"

class TPlochyORP_FenKlas : public TSetMemberEntity {
    KAVRA_CLASS(TPlochyORP_FenKlas, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TPlochyORP_FenKlas>& b);
    static std::span<const TSloupecPrvku<TPlochyORP_FenKlas>> Sloupce();
    qint32 nORP = 0;
    QString nORP_Nazev;
    QString nDR_ZKR;
    QString nLES_OBL;
    QString nLES_OBL_Nazev;
    double nPlochaA = 0;
    double nPlochaB = 0;
    // The office padded with "0" to 8 digits, the region with "0" to 4.
    QString ORP_LES_OBL() const;
};

class TPlochyORP_FenKlasMN : public TStatistikaMN {
    KAVRA_CLASS(TPlochyORP_FenKlasMN, TStatistikaMN)
public:
    TPlochyORP_FenKlasMN();
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

class TPlochyORP_KatParKod : public TSetMemberEntity {
    KAVRA_CLASS(TPlochyORP_KatParKod, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TPlochyORP_KatParKod>& b);
    static std::span<const TSloupecPrvku<TPlochyORP_KatParKod>> Sloupce();
    qint32 nORP = 0;
    QString nORP_Nazev;
    double nPlocha11 = 0, nPlocha12 = 0, nPlocha13 = 0, nPlocha14 = 0, nPlochaJC = 0;
};

class TPlochyORP_KatParKodMN : public TStatistikaMN {
    KAVRA_CLASS(TPlochyORP_KatParKodMN, TStatistikaMN)
public:
    TPlochyORP_KatParKodMN();
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

class TPlochyORP_SK_BzlJpOst : public TSetMemberEntity {
    KAVRA_CLASS(TPlochyORP_SK_BzlJpOst, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TPlochyORP_SK_BzlJpOst>& b);
    static std::span<const TSloupecPrvku<TPlochyORP_SK_BzlJpOst>> Sloupce();
    qint32 nORP = 0;
    QString nORP_Nazev;
    double nPlochaSkup = 0, nPlochaBzl = 0, nPlochaJP = 0, nPlochaOst = 0;
};

class TPlochyORP_SK_BzlJpOstMN : public TStatistikaMN {
    KAVRA_CLASS(TPlochyORP_SK_BzlJpOstMN, TStatistikaMN)
public:
    TPlochyORP_SK_BzlJpOstMN();
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

// The office of an areal record without its marker (0 for none).
qint32 UradPrvku(TLesniPlosnyPrvek* prvek);

// Registers the classes and the unit's factories of these statistics.
void RegisterOfficeStatistics();
