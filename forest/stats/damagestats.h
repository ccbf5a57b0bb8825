#pragma once
// Bark peeling per species and age class (TPlochyDR_LoupaniMN, table
// "Loupani"), species areas and stock per pollution threat zone of the
// stand and damage zone of the species (TPlochyDR_ImiseMN, "PlDrImise") and
// land per forest manager of the stands (TPlochyOLHMN, "PlochyOLH").
#include "forest/stats/itemcolumns.h"

#include <array>

// The age classes of the bark peeling: 1 to 16, and 17 with every older one.
inline constexpr int kTridyLoupani = 17;

class TPlochyDR_Loupani : public TSetMemberEntity {
    KAVRA_CLASS(TPlochyDR_Loupani, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TPlochyDR_Loupani>& b);
    static std::span<const TSloupecPrvku<TPlochyDR_Loupani>> Sloupce();
    QString nDR_ZKR;
    // Index 1 to 17 (0 unused).
    std::array<double, kTridyLoupani + 1> plocha {};
    std::array<qint32, kTridyLoupani + 1> zasoba {};
};

class TPlochyDR_LoupaniMN : public TStatistikaMN {
    KAVRA_CLASS(TPlochyDR_LoupaniMN, TStatistikaMN)
public:
    TPlochyDR_LoupaniMN();
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

// The damage zones of a species, in the order of their fields.
inline constexpr int kImisniPasma = 8;  // 0, 01, 1, 2, 3a, 3b, 4a, 4b

class TPlochyDR_IMISE : public TSetMemberEntity {
    KAVRA_CLASS(TPlochyDR_IMISE, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TPlochyDR_IMISE>& b);
    static std::span<const TSloupecPrvku<TPlochyDR_IMISE>> Sloupce();
    QString nPAS_OHR;
    QString nDR_ZKR;
    std::array<double, kImisniPasma> nPlocha {};
    std::array<qint32, kImisniPasma> nZasoba {};
    double PlochaZaPasmo = 0;
    // The index of a damage zone as stored ("0" or empty 0, "0/1" 1, "1"
    // 2 ... "4b" 7); -1 for a text of no zone.
    static int IndexPasma(const QString& imise);
};

class TPlochyDR_ImiseMN : public TStatistikaMN {
    KAVRA_CLASS(TPlochyDR_ImiseMN, TStatistikaMN)
public:
    TPlochyDR_ImiseMN();
    static void DescribeClass(TClassBuilder<TPlochyDR_ImiseMN>& b);
    double SumPlochaZaPasmo();
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

class TPlochyOLH : public TSetMemberEntity {
    KAVRA_CLASS(TPlochyOLH, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TPlochyOLH>& b);
    static std::span<const TSloupecPrvku<TPlochyOLH>> Sloupce();
    QString Kod, POPIS, OLH, OLH_LIC, OLH_ID, OLH_PRAV_TIT;
    double PorostniPuda = 0;
    double PlochaPUPFL = 0;
};

class TPlochyOLHMN : public TStatistikaMN {
    KAVRA_CLASS(TPlochyOLHMN, TStatistikaMN)
public:
    TPlochyOLHMN();
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

// Registers the classes and the unit's factories of these statistics.
void RegisterDamageStatistics();
