#pragma once
// The plan's task lists: one item per storey that carries a task of the
// list (renewal fellings, tending fellings, those of storeys up to 40 years
// and of older ones, cleanings), copying the storey's designation and the
// task's area, volume, urgency and count; and one item per afforestation
// record. Nothing is summed; items keep the walk order. The five storey
// lists write the tables "UkolyTez", "UkTV", "UkDo40", "UkNad40" and
// "UkPror" of one layout; the afforestation list is read by the reports
// only (its table is defined, the run writes none).
#include "forest/stats/itemcolumns.h"
#include "forest/stats/storeylists.h"

// A task of a storey.
class TUkoly : public TSeznEtazi {
    KAVRA_CLASS(TUkoly, TSeznEtazi)
public:
    static void DescribeClass(TClassBuilder<TUkoly>& b);
    qint32 NSprava = 0;  // organisation level 1 of the stand, its digits as a number
    qint32 NRevir = 0;   // organisation level 2
    qint32 NVEK = 0;     // the storey's age (the base's NVek stays 0)
    qint32 NPROC_HS = 0;
    qint32 NZAS_CEL = 0;
    double NPlochaTezby = 0;
    qint32 NObjemTezby = 0;
    qint32 NNalehavost = 0;
    qint32 NNasobnost = 0;
    QString NTypZasahu;  // the tending list's kind of intervention
    QString NText;       // the renewal list's text of the stand group
    // NSprava, NRevir and NOdd padded with "0" to 5, 4 and 4 digits (never
    // cut), then NDil, NPor and NEtaz: the key the reports sort by.
    QString NSpravaRevir() const;
    // The columns of the item and of the five tables (TEXT and ZASAH are
    // each in one table only).
    static std::span<const TSloupecPrvku<TUkoly>> Sloupce();
};

// An afforestation record of a storey.
class TUkolyZalesneni : public TSetMemberEntity {
    KAVRA_CLASS(TUkolyZalesneni, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TUkolyZalesneni>& b);
    qint32 NOrg_Ur1 = 0;
    qint32 NOrg_Ur2 = 0;
    qint32 NOdd = 0;
    QString NDil, NPor, NPSK, NEtaz;
    double NPSK_P = 0;
    QString NStareOzn;
    QString NZAL_DRUH;
    QString NZAL_DR;
    double NZAL_P = 0;
    qint32 NZAL_DR_P = 0;
    QString NHS;
    QString NLES_OBL;
    QString NLES_PODOBL;
    QString NLT;
    QString NCIL_HS;
    qint32 NLVS = 0;
    qint32 NMZD = 0;
    static std::span<const TSloupecPrvku<TUkolyZalesneni>> Sloupce();
};

// The five storey lists: the walk, the common values of an item and the
// table; each list says which storeys count and with what values.
class TUkolyMN : public TStatistikaMN {
    KAVRA_CLASS(TUkolyMN, TStatistikaMN)
public:
    TUkolyMN();
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
    // Appends the storey's items (none when it carries no task of the list).
    virtual void PridejEtaz(const TPolohaEtaze& at) { (void)at; }
    // Which optional field the table has (TEXT, ZASAH); none by default.
    virtual TVyberPole VyberPole() const;
    // A new item with the storey's designation and common values.
    TUkoly* NovyUkol(const TPolohaEtaze& at);
};

class TUkolyTezbyMN : public TUkolyMN {
    KAVRA_CLASS(TUkolyTezbyMN, TUkolyMN)
public:
    TUkolyTezbyMN();

protected:
    void PridejEtaz(const TPolohaEtaze& at) override;
    TVyberPole VyberPole() const override;
};

class TUkolyTVMN : public TUkolyMN {
    KAVRA_CLASS(TUkolyTVMN, TUkolyMN)
public:
    TUkolyTVMN();

protected:
    TPlanReadPlan PlanCteni() const override;
    void PridejEtaz(const TPolohaEtaze& at) override;
    TVyberPole VyberPole() const override;
};

class TUkolyTVDo40MN : public TUkolyMN {
    KAVRA_CLASS(TUkolyTVDo40MN, TUkolyMN)
public:
    TUkolyTVDo40MN();

protected:
    TPlanReadPlan PlanCteni() const override;
    void PridejEtaz(const TPolohaEtaze& at) override;
};

class TUkolyTVNad40MN : public TUkolyMN {
    KAVRA_CLASS(TUkolyTVNad40MN, TUkolyMN)
public:
    TUkolyTVNad40MN();

protected:
    TPlanReadPlan PlanCteni() const override;
    void PridejEtaz(const TPolohaEtaze& at) override;
};

class TUkolyProrezMN : public TUkolyMN {
    KAVRA_CLASS(TUkolyProrezMN, TUkolyMN)
public:
    TUkolyProrezMN();

protected:
    TPlanReadPlan PlanCteni() const override;
    void PridejEtaz(const TPolohaEtaze& at) override;
};

// Every afforestation record of every storey.
class TUkolyZalesneniMN : public TStatistikaMN {
    KAVRA_CLASS(TUkolyZalesneniMN, TStatistikaMN)
public:
    TUkolyZalesneniMN();
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
};

// Whether an area counts as a task: above 0.001 ha, or not a number.
bool JePlochaUkolu(double plocha);

// Registers the classes and the unit's factories of the task lists.
void RegisterTaskListStatistics();
