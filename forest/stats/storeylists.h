#pragma once
// Storey lists: one item per storey (or species of a storey) that passes a
// list's test, copying the storey's designation and a few values; nothing
// is summed and the items keep the walk order. The lists of young storeys
// by ten-year age stage, in single- and multi-storey stand groups, and the
// shared list item TSeznEtazi.
#include "forest/stats/statistics.h"

#include <span>

template <class T> struct TSloupecPrvku;

// A storey of a list.
class TSeznEtazi : public TSetMemberEntity {
    KAVRA_CLASS(TSeznEtazi, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TSeznEtazi>& b);
    // The storey's properties; the lists made of it write them in their
    // own tables.
    static std::span<const TSloupecPrvku<TSeznEtazi>> Sloupce();
    qint32 NOdd = 0;
    QString NDil;
    QString NPor;
    QString NPSK;
    QString NEtaz;
    double NPSK_P = 0;
    double NEtaz_PS1 = 0;
    double NEtaz_PP1 = 0;
    QString NStareOzn;
    qint32 NVek = 0;
    // Sets the marks of the storey and its stand group's area.
    void NastavOznaceni(const TPolohaEtaze& at);
};

// A storey of the age-stage lists.
class TViceEtazStup1 : public TSeznEtazi {
    KAVRA_CLASS(TViceEtazStup1, TSeznEtazi)
public:
    static void DescribeClass(TClassBuilder<TViceEtazStup1>& b);
    static std::span<const TSloupecPrvku<TViceEtazStup1>> Sloupce();
};

// A species of a storey of stage 1.
class TEtazStup1Drev : public TSeznEtazi {
    KAVRA_CLASS(TEtazStup1Drev, TSeznEtazi)
public:
    static void DescribeClass(TClassBuilder<TEtazStup1Drev>& b);
    static std::span<const TSloupecPrvku<TEtazStup1Drev>> Sloupce();
    bool tisknoutVse = false;  // the storey's first species
    qint32 StZakm = 0;
    QString StDrev;
    qint32 StZast = 0;
    qint32 StVyska = 0;
};

// The age-stage lists: the constructor and the table of the six below.
class TViceEtazStupMN : public TStatistikaMN {
    KAVRA_CLASS(TViceEtazStupMN, TStatistikaMN)
public:
    TViceEtazStupMN();
    TStatTabulka Tabulka() override;

protected:
    // Whether the storey belongs to the list, and whether the list copies
    // the age (else the old designation of the stand group).
    virtual bool Patri(TEtaz* etaz, bool viceEtazova) const
    {
        (void)etaz;
        (void)viceEtazova;
        return false;
    }
    virtual bool SVekem() const { return false; }
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

// Stage 1, any number of storeys in the group (the age is copied).
class TEtazStup1MN : public TViceEtazStupMN {
    KAVRA_CLASS(TEtazStup1MN, TViceEtazStupMN)
protected:
    bool Patri(TEtaz* etaz, bool viceEtazova) const override;
    bool SVekem() const override { return true; }
};
// Multi-storey groups, stages 1 to 4, and any stage.
class TViceEtazStup1aMN : public TViceEtazStupMN {
    KAVRA_CLASS(TViceEtazStup1aMN, TViceEtazStupMN)
protected:
    bool Patri(TEtaz* etaz, bool viceEtazova) const override;
};
class TViceEtazStup2aMN : public TViceEtazStupMN {
    KAVRA_CLASS(TViceEtazStup2aMN, TViceEtazStupMN)
protected:
    bool Patri(TEtaz* etaz, bool viceEtazova) const override;
};
class TViceEtazStup3aMN : public TViceEtazStupMN {
    KAVRA_CLASS(TViceEtazStup3aMN, TViceEtazStupMN)
protected:
    bool Patri(TEtaz* etaz, bool viceEtazova) const override;
};
class TViceEtazStup4aMN : public TViceEtazStupMN {
    KAVRA_CLASS(TViceEtazStup4aMN, TViceEtazStupMN)
protected:
    bool Patri(TEtaz* etaz, bool viceEtazova) const override;
};
class TViceEtazStupVseMN : public TViceEtazStupMN {
    KAVRA_CLASS(TViceEtazStupVseMN, TViceEtazStupMN)
protected:
    bool Patri(TEtaz* etaz, bool viceEtazova) const override;
};

// Every species of every storey of stage 1.
class TEtazStup1DrevMN : public TStatistikaMN {
    KAVRA_CLASS(TEtazStup1DrevMN, TStatistikaMN)
public:
    TEtazStup1DrevMN();
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

// Registers the classes and the unit's factories of these statistics.
void RegisterStoreyListStatistics();
