#pragma once
// Nature protection of a unit: the area of the unit's land in every
// protected area and zone that touches it, split into stand groups,
// non-forest land, other land and other areas (TPlochyOchrPrirMN, table
// "PlOchrPrir"), and the same per compartment and organisation levels with
// the compact list of the parts of the compartment that lie in it
// (TSkupinyOchrPrirMN, table "SkOchrPrir").
//
// An areal record lies in the areas its own codes name (European sites,
// national monuments and reserves, bird area, protected landscape area with
// its zone, national park with its zone of 2020, natural monument and
// reserve, contractually protected area) and, through its stand, in every
// special status of the stand. Both sets find their items by the whole key
// (kind, code, zone and, per compartment, the levels and the compartment),
// not by name.
#include "forest/stats/itemcolumns.h"

#include <memory>
#include <vector>

class TLesniPlosnyPrvek;

// One protection entry of an areal record.
struct TOchranaPrvku {
    QString OchrPrir;  // "EVL", "NPP", "NPR", "ZvlSt", "PO", "CHKO", "NP", "PP", "PR", "SCHU"
    qint32 SpecOchr = 0;
    QString Zona;  // "0" for kinds without zones
    QString OchrJmeno;
};
// The protection entries of the record in their fixed order: its European
// sites, national monuments, national reserves (one per listed code above
// 0; a listed 0 stands for none), the
// special statuses of its stand, then bird area, protected landscape area,
// national park, natural monument, natural reserve and contractually
// protected area when their code is above 0.
std::vector<TOchranaPrvku> OchranaPrvku(TLesniPlosnyPrvek* prvek);

// Calls f(TDilec*, TPorost*, TLesniPlosnyPrvek*) for every live areal record
// of the compartment: per sub-compartment and stand, its stand groups, then
// its non-forest land, its other land and its other areas.
template <class F> void ProKazdyPlosnyPrvek(TOddeleni& c, F&& f);

// Which accumulator an areal record adds to, by its class.
double* PlochaDleTridy(TLesniPlosnyPrvek* prvek, double& porPuda, double& bzl, double& jine, double& ost);

// ---- the unit -----------------------------------------------------------------------------

class TPlochyOchrPrir : public TSetMemberEntity {
    KAVRA_CLASS(TPlochyOchrPrir, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TPlochyOchrPrir>& b);
    static std::span<const TSloupecPrvku<TPlochyOchrPrir>> Sloupce();
    QString OchrPrir;
    qint32 SpecOchr = 0;
    QString OchrJmeno;
    QString Zona;
    double porPuda = 0;
    double Bzl_Pl = 0;
    double Jine_Pl = 0;
    double Ost_PL = 0;
    // The kind padded with "-" to 5, the code to 10, then the zone.
    QString OchrPrir_SpecOchr_Zona() const;
};

class TPlochyOchrPrirMN : public TStatistikaMN {
    KAVRA_CLASS(TPlochyOchrPrirMN, TStatistikaMN)
public:
    TPlochyOchrPrirMN();
    static void DescribeClass(TClassBuilder<TPlochyOchrPrirMN>& b);
    // The area of the unit's areal records added so far, protected or not.
    double plochaLHC = 0;
    // Adds the record's area to the item of each of its protection entries.
    void PripoctiLesniPlosnyPrvek(TLesniPlosnyPrvek* VPrv);
    // The item of the key (kind, code and zone compared exactly), made and
    // appended when missing; none (after a message) when that fails.
    TPlochyOchrPrir* najdiNeboVytvorPrvekOchr(
        const QString& VOchrPrir, qint32 VSpecOchr, const QString& VOchrJmeno, const QString& VZona);
    // A new set of the items of one kind (upper-cased, blanks removed),
    // sorted by their key ascending; the items stay in this set too.
    std::unique_ptr<TPlochyOchrPrirMN> vyberPodleOchrPrir(const QString& VOchrPrir);
    // Sorts the items by their key descending, then gives the table.
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

// ---- per compartment ----------------------------------------------------------------------

// One part of a compartment that lies in a protected area.
class TDilPorPSK : public TSetMemberEntity {
    KAVRA_CLASS(TDilPorPSK, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TDilPorPSK>& b);
    static std::span<const TSloupecPrvku<TDilPorPSK>> Sloupce();
    QString Dil;
    QString Por;
    QString Psk;  // the stand-group mark, or the number of the other record
    QString DilPor() const { return Dil + Por; }
};

class TDilPorPskMN : public TLesniMnozina {
    KAVRA_CLASS(TDilPorPskMN, TLesniMnozina)
public:
    TDilPorPskMN();
};

class TSkupinyOchrPrir : public TSetMemberEntity {
    KAVRA_CLASS(TSkupinyOchrPrir, TOwnerEntity)
public:
    TSkupinyOchrPrir();
    static void DescribeClass(TClassBuilder<TSkupinyOchrPrir>& b);
    static std::span<const TSloupecPrvku<TSkupinyOchrPrir>> Sloupce();
    QString OchrPrir;
    qint32 SpecOchr = 0;
    QString OchrJmeno;
    QString Zona;
    QString OrgUR1Och, OrgUR2Och, OrgUR3Och;
    QString OrgUR1OchNazev, OrgUR2OchNazev, OrgUR3OchNazev;
    qint32 OddOch = 0;
    double porPuda = 0;
    double Bzl_Pl = 0;
    double Jine_Pl = 0;
    double Ost_PL = 0;
    QString ZkrDilPorPSK;
    // The parts of the compartment in the area (a child of the item).
    TDilPorPskMN* DilPorPskMN() const { return m_casti; }
    // The level names that are neither empty nor begin with "*", joined by ",".
    QString OrgUROchNazvy() const;
    // Kind to 5, code to 10, zone, the three levels to 5 each, compartment to 4.
    QString OchrPrir_SpecOchr_Zona_Orgur_ODD() const;
    // Builds ZkrDilPorPSK from the parts over the compartment.
    void SestavZkrDilPorPSK(TOddeleni& compartment);

private:
    TDilPorPskMN* m_casti = nullptr;  // a child of the item
};

class TSkupinyOchrPrirMN : public TStatistikaMN {
    KAVRA_CLASS(TSkupinyOchrPrirMN, TStatistikaMN)
public:
    TSkupinyOchrPrirMN();
    static void DescribeClass(TClassBuilder<TSkupinyOchrPrirMN>& b);
    // The index of the first item of the compartment being added.
    qint32 IPrvnihoRadkuODD = 0;
    // The compartment's item of each protection entry of the record, with
    // its area and a part record added. compartment: the record's.
    void PripoctiLesniPlosnyPrvek(TLesniPlosnyPrvek* VPrv, TOddeleni& compartment);
    // The item of the key among the current compartment's items, made and
    // appended when missing; none (after a message) when that fails.
    TSkupinyOchrPrir* najdiNeboVytvorPrvekOchr(const QString& VOchrPrir, qint32 VSpecOchr,
        const QString& VOchrJmeno, const QString& VZona, const QString& VOrgUR1Och, const QString& VOrgUR2Och,
        const QString& VOrgUR3Och, qint32 VOddOch, const QString& VOrgUR1OchNazev,
        const QString& VOrgUR2OchNazev, const QString& VOrgUR3OchNazev);
    std::unique_ptr<TSkupinyOchrPrirMN> vyberPodleOchrPrir(const QString& VOchrPrir);
    // Whether item iv starts a new block against item iv - 1: another
    // protected area; another area or zone; another area, zone or level.
    bool ZmenaOchrLokality(int iv);
    bool ZmenaOchrLokalityCiZony(int iv);
    bool ZmenaOrgUr(int iv);
    TStatTabulka Tabulka() override;

protected:
    void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit) override;
    TPlanReadPlan PlanCteni() const override;
};

// Registers the classes and the unit's factories of these statistics.
void RegisterNatureProtectionStatistics();

// ---- template definitions -----------------------------------------------------------------

template <class F> void ProKazdyPlosnyPrvek(TOddeleni& c, F&& f)
{
    TDilecMN* dilce = c.DilecMN();
    for (int i = 0; i < dilce->Count(); ++i) {
        TDilec* dil = dilce->At(i);
        if (!dil) continue;
        TPorostMN* porosty = dil->PorostMN();
        for (int k = 0; k < porosty->Count(); ++k) {
            TPorost* por = porosty->At(k);
            if (!por) continue;
            auto each = [&](auto* set) {
                for (int n = 0; n < set->Count(); ++n)
                    if (auto* e = set->At(n)) f(dil, por, static_cast<TLesniPlosnyPrvek*>(e));
            };
            each(por->PorostniSkupinaMN());
            each(por->BezlesiMN());
            each(por->JinyPozemekMN());
            each(por->OstatniMN());
        }
    }
}
