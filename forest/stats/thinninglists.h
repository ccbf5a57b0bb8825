#pragma once
// The lists of storeys with planned cleanings and thinnings: one set class
// of six kinds (all cleanings, the urgent ones, thinnings in storeys up to
// 40 years, the urgent ones, thinnings in older storeys, the urgent ones),
// each writing its own table ("Pror", "ProrNal", "Do40", "Do40Nal",
// "Nad40", "Nad40Nal").
#include "forest/stats/itemcolumns.h"

enum TTypProbirkyVEtazich : quint8 {
    PlanovaneProrezavky = 0,
    PlanovaneProrezavkyNal1,
    ProbirkaDo40,
    ProbirkaDo40Nal1,
    ProbirkaNad40,
    ProbirkaNad40Nal1
};
template <> struct TEnumTraits<TTypProbirkyVEtazich> {
    static const TEnumInfo& info();
};

// A storey with its cleaning or thinning area.
class TProbirkyVEtazich : public TSeznEtazi {
    KAVRA_CLASS(TProbirkyVEtazich, TSeznEtazi)
public:
    static void DescribeClass(TClassBuilder<TProbirkyVEtazich>& b);
    double NPlochaProb = 0;  // ha
    static std::span<const TSloupecPrvku<TProbirkyVEtazich>> Sloupce();
};

class TProbirkyVEtazichMN : public TStatistikaMN {
    KAVRA_CLASS(TProbirkyVEtazichMN, TStatistikaMN)
public:
    TProbirkyVEtazichMN();
    static void DescribeClass(TClassBuilder<TProbirkyVEtazichMN>& b);
    // The kind of the list; set by whoever makes the set, right after.
    TTypProbirkyVEtazich TypProbirkyVEtazich = PlanovaneProrezavky;
    // Whether the storey belongs to the list of the kind, and the area the
    // list takes of it.
    static bool Patri(TTypProbirkyVEtazich typ, TEtaz* etaz);
    static double PlochaProbirky(TTypProbirkyVEtazich typ, TEtaz* etaz);
    // The label and table name of the kind ("Pror" ... "Nad40Nal").
    static QString NazevTabulky(TTypProbirkyVEtazich typ);
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

// Registers the classes and the unit's factories of these statistics.
void RegisterThinningListStatistics();
