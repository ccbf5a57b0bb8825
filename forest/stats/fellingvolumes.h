#pragma once
// Felling volumes by species and age class: per species and age class of
// the storey, the planned felling volume (tending plus renewal fellings)
// with its volume-weighted mean diameter, and the volume computed from the
// planned percentages with its own mean diameter
// (TKubikyTezbyDleDrevinMN, table "KubTezDr"). An item is found by its age
// class and species code (exact text); items keep the order of creation.
#include "forest/stats/itemcolumns.h"

#include <QHash>

class TKubikyTezbyDleDrevin : public TSetMemberEntity {
    KAVRA_CLASS(TKubikyTezbyDleDrevin, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TKubikyTezbyDleDrevin>& b);
    static std::span<const TSloupecPrvku<TKubikyTezbyDleDrevin>> Sloupce();
    QString Drev;
    qint32 Vek_st = 0;
    qint32 Objem_TezSkut = 0;     // m³
    qint32 ObjemTezDleProc = 0;   // m³
    double PrumTloustka = 0;      // cm
    double PrumTloustkaSpoc = 0;  // cm
};

class TKubikyTezbyDleDrevinMN : public TStatistikaMN {
    KAVRA_CLASS(TKubikyTezbyDleDrevinMN, TStatistikaMN)
public:
    TKubikyTezbyDleDrevinMN();
    // The diameters are written rounded to whole centimetres (halves to
    // the even neighbour).
    TStatTabulka Tabulka() override;
    // The first item of the age class and species; none when there is none.
    TKubikyTezbyDleDrevin* Polozka(qint32 vekSt, const QString& drev);

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;

private:
    // The index of the first item of every age class and species, made
    // again when the number of items is not that indexed.
    QHash<QPair<qint32, QString>, int> m_index;
    int m_indexed = 0;
};

// Adds planned volumes (tending v1 at mean diameter d1, renewal v2 at d2)
// to a sum of volume v at mean diameter d: the new mean diameter weighted
// by the volumes. The products are whole numbers. A sum of no positive
// volume keeps d (nothing is divided by zero).
double PrumernaTloustka(qint64 v, double d, qint64 v1, qint64 d1, qint64 v2, qint64 d2);

// Registers the classes and the unit's factory of this statistic.
void RegisterFellingVolumeStatistics();
