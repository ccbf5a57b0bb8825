#pragma once
// Lists of the planned renewal fellings, one item per storey that passes a
// list's test, in walk order: the large fellings (stand groups of at least
// 4 ha where at least half of the group is to be felled; table "VEL_TEZB")
// and the fellings that need a written justification: all of them
// ("DUV_TEZBVse"), those of storeys younger than 80 years
// ("DUV_TEZBPod80") and those over 1 ha ("DUV_TEZB1ha").
#include "forest/stats/itemcolumns.h"
#include "forest/stats/storeylists.h"

// A large felling.
class TVelkeTezby : public TSeznEtazi {
    KAVRA_CLASS(TVelkeTezby, TSeznEtazi)
public:
    static void DescribeClass(TClassBuilder<TVelkeTezby>& b);
    qint32 NVEK = 0;
    double NPlochaTezby = 0;
    qint32 NObjemTezby = 0;
    double NPlochaDleProcenta = 0;  // the group's area x the felling percentage / 100
    qint32 NProcentoTezby = 0;
    static std::span<const TSloupecPrvku<TVelkeTezby>> Sloupce();
};

// A felling to be justified; the three lists share its columns.
class TDuvodyTezby : public TSeznEtazi {
    KAVRA_CLASS(TDuvodyTezby, TSeznEtazi)
public:
    static void DescribeClass(TClassBuilder<TDuvodyTezby>& b);
    qint32 NVEK = 0;
    QString NHS;
    double NPlochaTezby = 0;
    qint32 NObjemTezby = 0;
    QString NDUVOD;
    QString NDuvTxt;
    QString NKraj;
    static std::span<const TSloupecPrvku<TDuvodyTezby>> Sloupce();
};
class TDuvodyTezbyVsechny : public TDuvodyTezby {
    KAVRA_CLASS(TDuvodyTezbyVsechny, TDuvodyTezby)
};
class TDuvodyTezbyPod80let : public TDuvodyTezby {
    KAVRA_CLASS(TDuvodyTezbyPod80let, TDuvodyTezby)
};
class TDuvodyTezbyVetsi1Ha : public TDuvodyTezby {
    KAVRA_CLASS(TDuvodyTezbyVetsi1Ha, TDuvodyTezby)
};

class TVelkeTezbyMN : public TStatistikaMN {
    KAVRA_CLASS(TVelkeTezbyMN, TStatistikaMN)
public:
    TVelkeTezbyMN();
    TStatTabulka Tabulka() override;

protected:
    // A storey of a group below 0.004 ha is told to the user (a warning
    // with its designation) and skipped.
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
};

// The three justification lists: the walk and the table; each says which
// storeys count and how its table names and numbers them.
class TDuvodyTezbyMN : public TStatistikaMN {
    KAVRA_CLASS(TDuvodyTezbyMN, TStatistikaMN)
public:
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    // Whether the storey (its management set goes into the reports) counts.
    virtual bool Patri(TEtaz* e) const
    {
        (void)e;
        return false;
    }
    // The table's label, its "ID" field (none, the item's position or 0 on
    // every row) and its key.
    enum class TId { Zadne, Poradi, Nula };
    virtual QString Popisek() const { return QString(); }
    virtual TId Id() const { return TId::Zadne; }
    virtual QString Klic() const { return QString(); }
};

class TDuvodyTezbyVsechnyMN : public TDuvodyTezbyMN {
    KAVRA_CLASS(TDuvodyTezbyVsechnyMN, TDuvodyTezbyMN)
public:
    TDuvodyTezbyVsechnyMN();

protected:
    bool Patri(TEtaz* e) const override;
    QString Popisek() const override { return QStringLiteral("DUV_TEZBVse"); }
    TId Id() const override { return TId::Poradi; }
    QString Klic() const override { return QStringLiteral("KRAJ;ODD;DIL;POR;PSK;ETAZ;id"); }
};

class TDuvodyTezbyPod80letMN : public TDuvodyTezbyMN {
    KAVRA_CLASS(TDuvodyTezbyPod80letMN, TDuvodyTezbyMN)
public:
    TDuvodyTezbyPod80letMN();

protected:
    bool Patri(TEtaz* e) const override;
    QString Popisek() const override { return QStringLiteral("DUV_TEZBpod80"); }
    TId Id() const override { return TId::Zadne; }
    QString Klic() const override { return QStringLiteral("KRAJ;ODD;DIL;POR;PSK;ETAZ"); }
};

class TDuvodyTezbyVetsi1HaMN : public TDuvodyTezbyMN {
    KAVRA_CLASS(TDuvodyTezbyVetsi1HaMN, TDuvodyTezbyMN)
public:
    TDuvodyTezbyVetsi1HaMN();

protected:
    bool Patri(TEtaz* e) const override;
    QString Popisek() const override { return QStringLiteral("DUV_TEZB1ha"); }
    TId Id() const override { return TId::Nula; }
    QString Klic() const override { return QStringLiteral("KRAJ;ODD;DIL;POR;PSK;ETAZ;ID"); }
};

// Registers the classes and the unit's factories of the felling lists.
void RegisterFellingListStatistics();
