#pragma once
// The area of a unit's stand groups by site classification: by forest type
// with the management-set category of the first storey or with the target
// management set (TPlochyLesnichTypuMN, tables "CHS_LT" and "Cil_HS_LT"),
// by forest type against the built-in list of types and their ecological
// series (TPlochyLesnichTypuKelmarekMN, "LT_LT"), by trophic series
// (TPlochyTrofickychRadMN, "TROF"), by vegetation zone (TPlochyLvsMN,
// "Lvs") and by natural forest region (TPlochyPLOMN, "PLO").
#include "forest/stats/itemcolumns.h"

// Calls f(TPorost*, TPorostniSkupina*) for every live stand group of the
// compartment, each set in its order.
template <class F> void ProKazdouSkupinu(TOddeleni& c, F&& f)
{
    TDilecMN* dilce = c.DilecMN();
    for (int i = 0; i < dilce->Count(); ++i) {
        TDilec* dil = dilce->At(i);
        if (!dil) continue;
        TPorostMN* porosty = dil->PorostMN();
        for (int k = 0; k < porosty->Count(); ++k) {
            TPorost* por = porosty->At(k);
            if (!por) continue;
            TPorostniSkupinaMN* skupiny = por->PorostniSkupinaMN();
            for (int s = 0; s < skupiny->Count(); ++s)
                if (TPorostniSkupina* psk = skupiny->At(s)) f(por, psk);
        }
    }
}

class TPlochyLesnichTypu : public TSetMemberEntity {
    KAVRA_CLASS(TPlochyLesnichTypu, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TPlochyLesnichTypu>& b);
    static std::span<const TSloupecPrvku<TPlochyLesnichTypu>> Sloupce();
    QString nLT;
    QString nCHS;
    double nPlocha = 0;
    QString nSLT() const { return nLT.left(2); }
    QString CHS_LT() const;
};

class TPlochyLesnichTypuMN : public TStatistikaMN {
    KAVRA_CLASS(TPlochyLesnichTypuMN, TStatistikaMN)
public:
    TPlochyLesnichTypuMN();
    static void DescribeClass(TClassBuilder<TPlochyLesnichTypuMN>& b);
    // Keyed by the target management set instead of the category of the
    // first storey's management set.
    bool PodleCilHS = false;
    // The table's name in the progress texts is CHS_LT for both kinds.
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

class TPlochyLesnichTypuKelmarek : public TSetMemberEntity {
    KAVRA_CLASS(TPlochyLesnichTypuKelmarek, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TPlochyLesnichTypuKelmarek>& b);
    static std::span<const TSloupecPrvku<TPlochyLesnichTypuKelmarek>> Sloupce();
    QString nLT;
    QString nNazevLT;
    QString nEkologickaRada;
    double nPlocha = 0;
};

// The built-in forest types and site-type series with their ecological
// series, in table order (227 rows).
struct TRadekSLT {
    QString kod;
    QString ekologickaRada;
};
const std::vector<TRadekSLT>& TabulkaSLT();

class TPlochyLesnichTypuKelmarekMN : public TStatistikaMN {
    KAVRA_CLASS(TPlochyLesnichTypuKelmarekMN, TStatistikaMN)
public:
    // Made with an item for every row of the built-in table.
    TPlochyLesnichTypuKelmarekMN();
    static void DescribeClass(TClassBuilder<TPlochyLesnichTypuKelmarekMN>& b);
    double SumaPlochy = 0;
    // The area of the items of the ecological series (compared exactly).
    double PlochaEkolRady(const QString& HlEkolRada);
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;

private:
    // The names of the built-in items come from the unit's code lists,
    // reached through the first compartment added.
    bool m_nazvy = false;
};

class TPlochyTrofickychRad : public TSetMemberEntity {
    KAVRA_CLASS(TPlochyTrofickychRad, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TPlochyTrofickychRad>& b);
    static std::span<const TSloupecPrvku<TPlochyTrofickychRad>> Sloupce();
    QString nTrofickaRada;
    double nPlocha = 0;
};

class TPlochyTrofickychRadMN : public TStatistikaMN {
    KAVRA_CLASS(TPlochyTrofickychRadMN, TStatistikaMN)
public:
    TPlochyTrofickychRadMN();
    static void DescribeClass(TClassBuilder<TPlochyTrofickychRadMN>& b);
    // Makes the eight series items in their order, with area 0.
    void inicializace();
    TStatTabulka Tabulka() override;
    // The key and text of the series of a site-type letter (exact case);
    // false for a letter of no series.
    static bool RadaPismene(QChar letter, QString& key, QString& text);

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

class TPlochyLvs : public TSetMemberEntity {
    KAVRA_CLASS(TPlochyLvs, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TPlochyLvs>& b);
    static std::span<const TSloupecPrvku<TPlochyLvs>> Sloupce();
    QString nLvs;
    double nPlocha = 0;
};

class TPlochyLvsMN : public TStatistikaMN {
    KAVRA_CLASS(TPlochyLvsMN, TStatistikaMN)
public:
    TPlochyLvsMN();
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

class TPlochyPLO : public TSetMemberEntity {
    KAVRA_CLASS(TPlochyPLO, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TPlochyPLO>& b);
    static std::span<const TSloupecPrvku<TPlochyPLO>> Sloupce();
    QString nPLO;
    QString nPLO_nazev;
    double nPlocha = 0;
};

class TPlochyPLOMN : public TStatistikaMN {
    KAVRA_CLASS(TPlochyPLOMN, TStatistikaMN)
public:
    TPlochyPLOMN();
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

// Registers the classes and the unit's factories of these statistics.
void RegisterSiteStatistics();
