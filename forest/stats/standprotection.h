#pragma once
// What puts a stand under a special regime: its forest categories other
// than the ordinary one, its special statuses and the nature-protection
// areas that cover it, one row per fact, numbered within the stand
// (TKategPorMN, table "KategPor"). The items are appended, never looked up.
#include "forest/stats/itemcolumns.h"

class TKategPor : public TSetMemberEntity {
    KAVRA_CLASS(TKategPor, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TKategPor>& b);
    static std::span<const TSloupecPrvku<TKategPor>> Sloupce();
    qint32 NOdd = 0;
    QString NDil;
    QString NPor;
    QString NPskBzlJp;  // never set
    qint32 NId = 0;     // the row within its stand, from 1
    QString NKategorie;
    qint32 NZvlSt = 0;
    qint32 NSpecOchr = 0;
    QString NZona;
    QString NOchrPrir;  // "NPP", "EVL", "NPR", "PR", "PO", "SCHU" or "CHKO"
    QString NOchrJmeno;
};

class TKategPorMN : public TStatistikaMN {
    KAVRA_CLASS(TKategPorMN, TStatistikaMN)
public:
    TKategPorMN();
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

// Registers the classes and the unit's factory of this statistic.
void RegisterStandProtectionStatistics();
