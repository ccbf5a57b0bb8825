#pragma once
// Storeys tagged with their grouping codes, for the reports that print the
// storey areas by forest category and management set (TEtazeDleKtgHSMN,
// tables "EtKtgHS" and the summary "KtgHS") or by administration, district
// and management set (TEtazeDleReviruHSMN, table "EtRevirHS"): one item per
// storey, in walk order.
#include "forest/stats/itemcolumns.h"

// A storey with its management set and its stand's categories.
class TEtazeDleKtgHS : public TSeznEtazi {
    KAVRA_CLASS(TEtazeDleKtgHS, TSeznEtazi)
public:
    static void DescribeClass(TClassBuilder<TEtazeDleKtgHS>& b);
    QString NHS;
    QString NKtg;  // the stand's category codes joined by "/"
    // The categories (3 characters, blanks on the right), the management
    // set (8, blanks on the left), the compartment (4, leading zeros) and
    // the marks.
    QString NhsNktg() const;
    static std::span<const TSloupecPrvku<TEtazeDleKtgHS>> Sloupce();
};

// A storey with its management set and its stand's administration and
// district (organisation levels 1 and 2).
class TEtazeDleReviruHS : public TSeznEtazi {
    KAVRA_CLASS(TEtazeDleReviruHS, TSeznEtazi)
public:
    static void DescribeClass(TClassBuilder<TEtazeDleReviruHS>& b);
    QString NHS;
    QString NRevir;
    QString NSprava;
    // The administration and the district (3 characters each) and the
    // management set (8), blanks on the left, the compartment (4, leading
    // zeros) and the marks.
    QString NhsNRevir() const;
    // The district field holds the administration, a blank and the district.
    static std::span<const TSloupecPrvku<TEtazeDleReviruHS>> Sloupce();
};

// Two switches instead of one: ProvadetVypocetEt (the storey table EtKtgHS)
// and ProvadetVypocetSum (the summary KtgHS); the storeys are collected
// while either is on (ProvadetVypocet follows them; switching
// ProvadetVypocet on alone collects the storeys and writes neither table).
class TEtazeDleKtgHSMN : public TStatistikaMN {
    KAVRA_CLASS(TEtazeDleKtgHSMN, TStatistikaMN)
public:
    TEtazeDleKtgHSMN();
    static void DescribeClass(TClassBuilder<TEtazeDleKtgHSMN>& b);
    bool ProvadetVypocetEt() const { return m_et; }
    void SetProvadetVypocetEt(bool on);
    bool ProvadetVypocetSum() const { return m_sum; }
    void SetProvadetVypocetSum(bool on);
    // The storey table, written by DoTabulky while ProvadetVypocetEt is on.
    bool MaTabulku() const override { return m_et; }
    TStatTabulka Tabulka() override;
    // The summary: the items sorted by NhsNktg (the order stays in the set)
    // and one row per category and management set with the sum of its
    // storeys' areas, in the order of the pair's first storey.
    TStatTabulka TabulkaJenHS();
    // Writes the summary when ProvadetVypocetSum is on and a table is given;
    // returns its path, else empty. Raises Exception as ZapisStatTabulku.
    QString DoTabulkyJenHS(const TCilTabulky* cil, const TStatusText& infoEdit = {});

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;

private:
    bool m_et = false;
    bool m_sum = false;
};

class TEtazeDleReviruHSMN : public TStatistikaMN {
    KAVRA_CLASS(TEtazeDleReviruHSMN, TStatistikaMN)
public:
    TEtazeDleReviruHSMN();
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
};

// Registers the classes and the unit's factories of these statistics.
void RegisterCategoryListStatistics();
