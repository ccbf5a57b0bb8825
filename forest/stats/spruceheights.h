#pragma once
// Spruce heights of a unit (TPlochyVEK_VyskaMN): the spruce area by storey
// age and spruce height, turned into areas by age class and site index, a
// size class of every age-height pair for display and the median spruce
// height of an age. The set writes no table; the spruce-height report reads
// its items, its matrix and its medians after the compartment walk.
#include "forest/stats/statistics.h"

#include <array>

// One storey age and spruce height.
class TPlochyVEK_Vyska : public TSetMemberEntity {
    KAVRA_CLASS(TPlochyVEK_Vyska, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TPlochyVEK_Vyska>& b);
    qint32 nVEK = 0;            // years
    qint32 nVyska = 0;          // m
    double nRedPlocha = 0;      // spruce area, ha
    double nProcRedPlochy = 0;  // percent of the spruce area of all items
    qint32 StRedPlochy = 0;     // size class 1 (over 0.5 %) to 11 (0.005 % or less)
};

// The rows of the matrix (age classes) and its columns (site indexes 16,
// 18, ... 44), both counted from 1.
inline constexpr int kRadkyBonit = 17;
inline constexpr int kSloupceBonit = 15;

class TPlochyVEK_VyskaMN : public TStatistikaMN {
    KAVRA_CLASS(TPlochyVEK_VyskaMN, TStatistikaMN)
public:
    TPlochyVEK_VyskaMN();
    static void DescribeClass(TClassBuilder<TPlochyVEK_VyskaMN>& b);
    bool MaTabulku() const override { return false; }
    // Fills the matrix afresh from the items and gives every item its
    // percentage and size class (all 0 when the items hold no area).
    void doplnProcRedPlochy();
    // The spruce area of age class row (1-17) and site-index column (1-15)
    // after doplnProcRedPlochy; 0 outside.
    double zastoupBonit(int row, int column) const;
    // The smallest height at which the spruce area of the items within 5
    // years of the age reaches half of their area; -1 when they have none.
    qint32 VyskaMedianu(int HlVek);
    // The matrix row of an age: (age - 5) / 10 rounded half to even,
    // storeys of 180 years and more in the last row.
    static int RadekVeku(int age);
    // The matrix column of a site index: (index - 14) / 2 within 1 ... 15.
    static int SloupecBonity(int siteIndex);
    // The size class of a percentage.
    static qint32 StupenPlochy(double percent);

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;

private:
    std::array<std::array<double, kSloupceBonit + 1>, kRadkyBonit + 1> m_bonity {};
};

// Registers the classes and the unit's factory of this statistic.
void RegisterSpruceHeightStatistics();
