#pragma once
// The age structure of a unit: storey areas per age class with the spruce
// heights and site indexes of each class (TPlochyVEK_STMN, table "plVek"),
// storey areas per rotation and regeneration period (TPlochyObmytObnDobaMN,
// "ObmObnD"), which also completes the age classes with their normal areas,
// the growing stock per species and age class (TKubikyVEK_STdrevMN,
// "KubVekDr") and the volume of dry trees per species and age class
// (TKubikySousiMN, "KubSOUSI").
//
// An age class is ten years wide (class 1: ages 1 to 10) and is the
// storey's VekovyStupen; age 0 is class 0, which none of the age-class
// statistics counts.
#include "forest/stats/itemcolumns.h"

#include <array>

class TEtaz;

// The number of age-class items, and the class that stands for itself and
// every older one in the volume tables and, after the completion, in plVek.
inline constexpr int kVekoveTridy = 30;
inline constexpr int kPosledniTrida = 17;

// One age class.
class TPlochyVEK_ST : public TSetMemberEntity {
    KAVRA_CLASS(TPlochyVEK_ST, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TPlochyVEK_ST>& b);
    static std::span<const TSloupecPrvku<TPlochyVEK_ST>> Sloupce();
    qint32 nVEK_ST = 0;
    double nPlocha1 = 0;         // storey areas, ha
    double NormalniPlocha = 0;   // ha
    double PodilKNormalite = 0;  // nPlocha1 / NormalniPlocha
    double PrumVyska = 0;        // spruce heights x areas; after the completion their mean
    double PrumBonita = 0;       // spruce site indexes x areas; after the completion their mean
    double plochaProVysku = 0;   // the spruce area of the two means, ha
};

class TPlochyVEK_STMN : public TStatistikaMN {
    KAVRA_CLASS(TPlochyVEK_STMN, TStatistikaMN)
public:
    // Made with its 30 items, keys "1" to "30", in that order.
    TPlochyVEK_STMN();
    TStatTabulka Tabulka() override;
    // The item of the class (1 based, in item order); none past the items.
    TPlochyVEK_ST* Trida(int trida);

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

// One pair of rotation and regeneration period.
class TPlochyObmytObnDoba : public TSetMemberEntity {
    KAVRA_CLASS(TPlochyObmytObnDoba, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TPlochyObmytObnDoba>& b);
    static std::span<const TSloupecPrvku<TPlochyObmytObnDoba>> Sloupce();
    qint32 nObmyti = 0;
    qint32 nObnDoba = 0;
    double nPlocha = 0;
    qint32 ObmytObnDoba() const { return nObmyti * 1000 + nObnDoba; }
};

class TPlochyObmytObnDobaMN : public TStatistikaMN {
    KAVRA_CLASS(TPlochyObmytObnDobaMN, TStatistikaMN)
public:
    TPlochyObmytObnDobaMN();
    // Sorts the items by ObmytObnDoba (the order stays in the set).
    TStatTabulka Tabulka() override;
    // Completes the age classes: the normal area of every class from the
    // areas and periods of this set's items, the ratio of real to normal
    // area and the spruce means (0 where the area they are divided by is
    // 0.0001 ha or less, so nothing is divided by zero); classes 18 to 30
    // are then added to class 17 and freed. Expects the set as it is made,
    // with its 30 classes; on a set with fewer it completes the classes
    // there are. Does not depend on ProvadetVypocet.
    void DoplnNormalituDoPlochyVEK_ST(TPlochyVEK_STMN* VPlochyVEK_STmn);

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

// The remaining percentage of a stand's area at the middle of each age
// class 1 to 30 (index 0 is class 1) under the rotation and regeneration
// periods (the management-set rules' ComputeRemainingPercent).
std::array<double, kVekoveTridy> ZbyvajiciProcentaTrid(int obmyti, int obnDoba);

// Growing stock of one species per age class.
class TKubikyVEK_STdrev : public TSetMemberEntity {
    KAVRA_CLASS(TKubikyVEK_STdrev, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TKubikyVEK_STdrev>& b);
    static std::span<const TSloupecPrvku<TKubikyVEK_STdrev>> Sloupce();
    QString nDrev;
    // Index 1 to 17 (0 unused): classes 1 to 16, and class 17 with every
    // older one.
    std::array<qint32, kPosledniTrida + 1> nVEK_ST_kubiky {};
    qint32 celkem() const;
};

class TKubikyVEK_STdrevMN : public TStatistikaMN {
    KAVRA_CLASS(TKubikyVEK_STdrevMN, TStatistikaMN)
public:
    TKubikyVEK_STdrevMN();
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

// Volume of dry trees of one species per age decade.
class TKubikySousi : public TSetMemberEntity {
    KAVRA_CLASS(TKubikySousi, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TKubikySousi>& b);
    static std::span<const TSloupecPrvku<TKubikySousi>> Sloupce();
    QString FdrevinaKub;
    // Index 1 to 17 (0 unused): ages 0-9 at 1, 10-19 at 2, ... 160 and
    // more at 17.
    std::array<qint32, kPosledniTrida + 1> Kub {};
    qint32 nCelkem() const;
};

class TKubikySousiMN : public TStatistikaMN {
    KAVRA_CLASS(TKubikySousiMN, TStatistikaMN)
public:
    TKubikySousiMN();
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

// The index of the volume arrays of an age class (KubVekDr) or of an age
// (KubSOUSI): classes above 17 count at 17, the last bucket; an age below
// 0 counts with ages 0 to 9 at 1. Never outside 1 to 17.
int IndexTridyKubiku(int trida);
int IndexVekuSousi(int vek);

// Registers the classes and the unit's factories of these statistics.
void RegisterAgeClassStatistics();
