#pragma once
// Stock and structure lists, one item per record that passes a list's test
// in walk order: species with a measurable mean stem volume (table
// "DrevHmot"), storeys whose stock was determined by an unusual method
// ("ZpZZasob"), clearings ("Hol_vxyz") and older storeys of stocking 6 or
// less that must meet the share of amelioration species ("MytZakm6").
#include "forest/stats/itemcolumns.h"

// A species with its mean stem volume.
class TSeznDrevinHmotn : public TSetMemberEntity {
    KAVRA_CLASS(TSeznDrevinHmotn, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TSeznDrevinHmotn>& b);
    qint32 NOdd = 0;
    QString NDil, NPor, NPSK, NEtaz;
    QString NDR_ZKR;
    qint32 NZAST = 0;
    double NHmotnatost = 0;  // m3 per stem
    static std::span<const TSloupecPrvku<TSeznDrevinHmotn>> Sloupce();
};

// A storey whose stock was determined by another method than 0 or 4.
class TZpusobZjZasob : public TSeznEtazi {
    KAVRA_CLASS(TZpusobZjZasob, TSeznEtazi)
public:
    static void DescribeClass(TClassBuilder<TZpusobZjZasob>& b);
    qint32 NM_Z_ZASOBY = 0;
    // The method (2 digits), the compartment (4 digits, leading zeros) and
    // the marks: the list's order as one text.
    QString M_Z_ZASOBYOddDilPorPSK() const;
    static std::span<const TSloupecPrvku<TZpusobZjZasob>> Sloupce();
};

// A clearing: a storey without trees.
class THoliny_vxyz : public TSeznEtazi {
    KAVRA_CLASS(THoliny_vxyz, TSeznEtazi)
public:
    static void DescribeClass(TClassBuilder<THoliny_vxyz>& b);
    // The storey's marks and its area, all published by TSeznEtazi.
    static std::span<const TSloupecPrvku<THoliny_vxyz>> Sloupce();
};

// An older storey of stocking 6 or less that must meet the amelioration share.
class TMytEtZakm6 : public TSeznEtazi {
    KAVRA_CLASS(TMytEtZakm6, TSeznEtazi)
public:
    static void DescribeClass(TClassBuilder<TMytEtZakm6>& b);
    QString NHS;
    qint32 NZAKM = 0;
    qint32 NZas_Celk = 0;     // m3
    double NPlochaTezby = 0;  // ha
    qint32 NObjemTezby = 0;   // m3
    // The management set and the compartment (4 characters each, leading
    // zeros) and the marks: the list's order as one text.
    QString HSODDDILPOR() const;
    static std::span<const TSloupecPrvku<TMytEtZakm6>> Sloupce();
};

class TSeznDrevinHmotnMN : public TStatistikaMN {
    KAVRA_CLASS(TSeznDrevinHmotnMN, TStatistikaMN)
public:
    TSeznDrevinHmotnMN();
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
};

class TZpusobZjZasobMN : public TStatistikaMN {
    KAVRA_CLASS(TZpusobZjZasobMN, TStatistikaMN)
public:
    TZpusobZjZasobMN();
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

class THoliny_vxyzMN : public TStatistikaMN {
    KAVRA_CLASS(THoliny_vxyzMN, TStatistikaMN)
public:
    THoliny_vxyzMN();
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

class TMytEtZakm6MN : public TStatistikaMN {
    KAVRA_CLASS(TMytEtZakm6MN, TStatistikaMN)
public:
    TMytEtZakm6MN();
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
};

// Registers the classes and the unit's factories of these statistics.
void RegisterStockListStatistics();
