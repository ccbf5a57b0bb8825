#pragma once
// Stands by forest category: one row per category of every stand, the
// stand's land on the row of its first category and as overlap on the rows
// of its further ones, so that the areas sum every stand once and the
// overlaps show the land under more than one category. TPorostyPoKategoriichMN
// gives the whole land of the plan (table "PorPoKtg"),
// TPorostyPoKategoriichBzlJpMN splits it into stand land, non-forest land
// and other land ("PorKtgBzJ"). A stand without categories has one row of
// category "0" with no land. The items are appended, never looked up.
#include "forest/stats/itemcolumns.h"

class TPorostyPoKategoriich : public TSetMemberEntity {
    KAVRA_CLASS(TPorostyPoKategoriich, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TPorostyPoKategoriich>& b);
    static std::span<const TSloupecPrvku<TPorostyPoKategoriich>> Sloupce();
    QString NKategorie;
    qint32 NOdd = 0;
    QString NDil;
    QString NPor;
    double NPlocha = 0;
    double NPrekryv = 0;
};

class TPorostyPoKategoriichBzlJP : public TSetMemberEntity {
    KAVRA_CLASS(TPorostyPoKategoriichBzlJP, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TPorostyPoKategoriichBzlJP>& b);
    static std::span<const TSloupecPrvku<TPorostyPoKategoriichBzlJP>> Sloupce();
    QString NKategorie;
    qint32 NOdd = 0;
    QString NDil;
    QString NPor;
    double NPlochaPorostni = 0;
    double NPlochaBZL = 0;
    double NPlochaJP = 0;
    double NPlochaPUPFL = 0;
    double NPrekryvPorostni = 0;
    double NPrekryvBZL = 0;
    double NPrekryvJP = 0;
    double NPrekryvPUPFL = 0;
};

// The overlap from which a row's area fields are left blank in the table
// (the land is on the row of the stand's first category), ha.
inline constexpr double kPrekryvBezPlochy = 0.005;

class TPorostyPoKategoriichMN : public TStatistikaMN {
    KAVRA_CLASS(TPorostyPoKategoriichMN, TStatistikaMN)
public:
    TPorostyPoKategoriichMN();
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

class TPorostyPoKategoriichBzlJpMN : public TStatistikaMN {
    KAVRA_CLASS(TPorostyPoKategoriichBzlJpMN, TStatistikaMN)
public:
    TPorostyPoKategoriichBzlJpMN();
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

// Registers the classes and the unit's factories of these statistics.
void RegisterStandCategoryStatistics();
