#pragma once
// The land balance of a unit by organisation: for every administration,
// district and compartment of the stands, the stand land, the non-forest
// and other land, the whole land of the plan, the other areas and the total
// (TOddeleniPoOrgUrovnichMN, table "OddOrgUr").
#include "forest/stats/itemcolumns.h"

class TOddeleniPoOrgUrovnich : public TSetMemberEntity {
    KAVRA_CLASS(TOddeleniPoOrgUrovnich, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TOddeleniPoOrgUrovnich>& b);
    static std::span<const TSloupecPrvku<TOddeleniPoOrgUrovnich>> Sloupce();
    qint32 NOdd = 0;
    qint32 NORG_UROVEN1 = 0;
    qint32 NORG_UROVEN2 = 0;
    double NPorostniPuda = 0;
    double NPlBezlesi = 0;
    double NLesniPuda = 0;
    double NPlJinePoz = 0;
    double NPlPUPFL = 0;
    double NPlOstatni = 0;
    double NPlCelk = 0;
    // The sort key of the reports: the two levels and the compartment, each
    // filled on the left with "0" to four digits.
    QString ORG1ORG2ODD() const;
};

class TOddeleniPoOrgUrovnichMN : public TStatistikaMN {
    KAVRA_CLASS(TOddeleniPoOrgUrovnichMN, TStatistikaMN)
public:
    TOddeleniPoOrgUrovnichMN();
    // One row per item in item order; items written under the same level
    // numbers and compartment (a stand without levels beside one whose
    // levels are coded 0) are summed into the first of them, so that the
    // table's key stays unique and no area is lost.
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

// Registers the classes and the unit's factory of this statistic.
void RegisterOrgLevelStatistics();
