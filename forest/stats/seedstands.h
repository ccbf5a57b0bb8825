#pragma once
// Recognised seed stands: one item per species record that qualifies as a
// source of reproductive material, with what the register of recognised
// units asks for (TUznanePorostyMN). The items are appended, never looked
// up; the set writes no table (the seed-stand reports read the items).
#include "forest/stats/itemcolumns.h"

class TUznanePorosty : public TSetMemberEntity {
    KAVRA_CLASS(TUznanePorosty, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TUznanePorosty>& b);
    // The properties the reports read; the set writes no table.
    static std::span<const TSloupecPrvku<TUznanePorosty>> Sloupce();
    QString Drevina;
    QString oblastProvenience;
    QString vyskovePasmo;
    qint32 vek = 0;
    qint32 bonita = 0;
    qint32 Zakm = 0;
    qint32 Zast = 0;
    qint32 poradoveCisloPorostu = 0;
    qint32 Oddeleni = 0;
    QString Dilec;
    QString Porost;
    QString PorostniSkupina;
    QString NoveOznaceniPorSkupiny;
    QString StareOznaceniPorSkupiny;
    double PlochaSkupiny = 0;
    double PlochaDreviny = 0;
    QString FenotypTrida;
    QString EvidCisloUznaneJednotky;
    QString PopisBonVekZakmZast;
    QString PopisZast;
    qint32 PuvodPorostu = 0;
    QString OchranLhuta;
    qint32 NavrhOmezMytTez = 0;
    QString Poznamka;
    qint32 Kraj = 0;
};

class TUznanePorostyMN : public TStatistikaMN {
    KAVRA_CLASS(TUznanePorostyMN, TStatistikaMN)
public:
    TUznanePorostyMN();
    static void DescribeClass(TClassBuilder<TUznanePorostyMN>& b);
    bool MaTabulku() const override { return false; }
    // The selection of the next compartment: true lists genetic classes
    // "A" and "B" and species with a positive selection code, false only
    // class "C" (compared with letter case).
    bool TiskAB = false;
    // The region the unit narrowed the set to; 0 when not narrowed.
    qint32 Kraj = 0;
    // The distinct species of the items in order of first appearance,
    // joined by "," (letter case counts); empty for an empty set.
    QString ZkrUznanychDrevin();

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

// Registers the classes and the unit's factory of this statistic.
void RegisterSeedStandStatistics();
