#pragma once
// Three small statistics with fixed rows: the planned tending areas
// (cleaning, thinning up to and over 40 years, their total, each with its
// urgent part; table "PlVychZas"), the number and area of the units of the
// spatial division (compartments down to species rows; "PocJPRL") and the
// planned afforestation area per kind of afforestation ("plZAl_DR").
#include "forest/stats/itemcolumns.h"

// One tending row: "PROREZAVKA", "PROBIRKAdo40", "PROBIRKAnad40", "CELKEM".
class TPlochyVychZasah : public TSetMemberEntity {
    KAVRA_CLASS(TPlochyVychZasah, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TPlochyVychZasah>& b);
    QString nVychZasah;
    double nPlocha = 0;       // ha
    double nPlochaNaleh = 0;  // the urgent part, ha
    static std::span<const TSloupecPrvku<TPlochyVychZasah>> Sloupce();
};

class TPlochyVychZasahMN : public TStatistikaMN {
    KAVRA_CLASS(TPlochyVychZasahMN, TStatistikaMN)
public:
    // Made with its four rows (Inicializace).
    TPlochyVychZasahMN();
    // Makes the four rows in their order when missing and sets every
    // row's areas to 0.
    void Inicializace();
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

// One level of the spatial division: "ODDELENI", "DILEC", "POROST",
// "SKUPINA", "ETAZ", "DREVINA".
class TPlochyAPocetJPRL : public TSetMemberEntity {
    KAVRA_CLASS(TPlochyAPocetJPRL, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TPlochyAPocetJPRL>& b);
    QString nJPRL;
    qint32 nPocet = 0;
    double nPlocha = 0;  // ha; none for the species rows
    static std::span<const TSloupecPrvku<TPlochyAPocetJPRL>> Sloupce();
};

class TPlochyAPocetJPRLMN : public TStatistikaMN {
    KAVRA_CLASS(TPlochyAPocetJPRLMN, TStatistikaMN)
public:
    // Made with its six rows (Inicializace).
    TPlochyAPocetJPRLMN();
    // Makes the six rows in their order when missing and sets every row's
    // count and area to 0.
    void Inicializace();
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
};

// One kind of afforestation.
class TPlochyZAl_DRUH : public TSetMemberEntity {
    KAVRA_CLASS(TPlochyZAl_DRUH, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TPlochyZAl_DRUH>& b);
    QString nZAl_DRUH;
    QString nZAl_DRUH_nazev;
    double nPlocha = 0;  // ha
    static std::span<const TSloupecPrvku<TPlochyZAl_DRUH>> Sloupce();
};

class TPlochyZAl_DRUHMN : public TStatistikaMN {
    KAVRA_CLASS(TPlochyZAl_DRUHMN, TStatistikaMN)
public:
    // Made with the five kinds "1" to "5" and their names.
    TPlochyZAl_DRUHMN();
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

// Registers the classes and the unit's factories of these statistics.
void RegisterTendingStatistics();
