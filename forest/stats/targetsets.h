#pragma once
// Areas per target management set: by the set recorded at the stand group
// (TPlochyCilHSzLTMN, table "CilHSzLT"), by the set derived from the
// storey's management set (TPlochyCilHSzHSMN, "CilHSzHS"), both with a row
// for every set of the built-in table; and by the stand group's set with
// its recommended species composition (TPlochyCilHSDrevMN, "CilHSDr"),
// completed after the run from the species-share table "cilHSDrev" of the
// unit's PHS folder, which is made with default shares when missing.
#include "forest/stats/itemcolumns.h"

// A target set and its area.
class TPlochyCilHS : public TSetMemberEntity {
    KAVRA_CLASS(TPlochyCilHS, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TPlochyCilHS>& b);
    QString nCilHS;
    QString nNazevCilHS;
    double nPlocha = 0;  // ha
    static std::span<const TSloupecPrvku<TPlochyCilHS>> Sloupce();
};

// A species of a target set's composition.
struct TPdrev {
    QString dr;
    double proc = 0;    // share, percent
    double plocha = 0;  // ha
};

// A target set with its species (as many as the share table gives).
class TPlochyCilHSDrev : public TPlochyCilHS {
    KAVRA_CLASS(TPlochyCilHSDrev, TPlochyCilHS)
public:
    static void DescribeClass(TClassBuilder<TPlochyCilHSDrev>& b);
    std::vector<TPdrev> FPdrev;
    qint32 MaxDrev() const { return qint32(FPdrev.size()); }
    // The species entry k (1 to MaxDrev); none outside.
    const TPdrev* Drevina(int k) const;
};

// The sets of the first two statistics: made with one item per row of the
// built-in table of target sets, in its order, keyed by the two-digit code.
class TPlochyCilHSpMN : public TStatistikaMN {
    KAVRA_CLASS(TPlochyCilHSpMN, TStatistikaMN)
public:
    TPlochyCilHSpMN();
    TStatTabulka Tabulka() override;

protected:
    // Adds the area to the item of target set n (made at the end, without
    // a name, for a set not in the table).
    TPlochyCilHS* Pridej(qint32 n, double plocha);
};

class TPlochyCilHSzLTMN : public TPlochyCilHSpMN {
    KAVRA_CLASS(TPlochyCilHSzLTMN, TPlochyCilHSpMN)
protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

class TPlochyCilHSzHSMN : public TPlochyCilHSpMN {
    KAVRA_CLASS(TPlochyCilHSzHSMN, TPlochyCilHSpMN)
protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

class TPlochyCilHSDrevMN : public TStatistikaMN {
    KAVRA_CLASS(TPlochyCilHSDrevMN, TStatistikaMN)
public:
    TPlochyCilHSDrevMN();
    TStatTabulka Tabulka() override;
    // Completes the species of every item from the table "cilHSDrev" of
    // the folder (made there with the default rows when missing; with no
    // folder, from the default rows without writing anything; a table
    // that cannot be made or read raises Exception) and appends the total
    // item "Celkem": every species of the items with its summed area and
    // its share of the total's area (0 when that area is 0). A row whose
    // target set is not a whole number stops the completion with
    // Exception; the items completed so far keep their species. Meant to
    // run once per filling of the set.
    void dopocitejDreviny(const QString& VPhsZdroj);
    void Dokonci(TLesniCelek& unit) override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

// The default rows of the share table: target set, species, percent.
struct TCilHSDrevRadek {
    const char* cilHS;
    const char* drev;
    double procento;
};
std::span<const TCilHSDrevRadek> VychoziCilHSDrev();

// Registers the classes and the unit's factories of these statistics.
void RegisterTargetSetStatistics();
