#pragma once
// Increments by the stand's main category and the storey's management set:
// the current, the mean-at-rotation and the total mean increment of every
// species, its reduced area and the reduced area weighted by the storey's
// age, from which the mean age follows (TPrirustyPoHS_ZvlSt_KtgMN, table
// "Prirusty").
#include "forest/stats/itemcolumns.h"

class TPrirustyPoHS_ZvlSt_Ktg : public TSetMemberEntity {
    KAVRA_CLASS(TPrirustyPoHS_ZvlSt_Ktg, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TPrirustyPoHS_ZvlSt_Ktg>& b);
    static std::span<const TSloupecPrvku<TPrirustyPoHS_ZvlSt_Ktg>> Sloupce();
    QString NHS;
    QString NZvlSt;  // cleared at every addition
    QString NKtg;
    double NCPP = 0;
    double NPMP = 0;
    double NCBP = 0;
    double NPrPlo = 0;   // reduced area, ha
    double NSumVek = 0;  // reduced area x storey age
    // NSumVek / NPrPlo; 0 below a reduced area of kMinPlochaPrumVeku.
    double NPrumVek() const;
    // The sort key of the reports: category, status and management set,
    // each filled on the left with "0" to 15, 15 and 8 characters.
    QString KtgZvlStHs() const;
};

// The reduced area from which a mean age is given, ha.
inline constexpr double kMinPlochaPrumVeku = 0.002;

class TPrirustyPoHS_ZvlSt_KtgMN : public TStatistikaMN {
    KAVRA_CLASS(TPrirustyPoHS_ZvlSt_KtgMN, TStatistikaMN)
public:
    TPrirustyPoHS_ZvlSt_KtgMN();
    // The column Bez_Kury tells the under-bark switch as it is now.
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

// Registers the classes and the unit's factory of this statistic.
void RegisterIncrementStatistics();
