// Storey lists by age stage.
#include "forest/stats/storeylists.h"

#include "core/model/registry.h"
#include "forest/records/areas.h"
#include "forest/records/codetexts.h"
#include "forest/records/siteindex.h"
#include "forest/unit/lesnicelek.h"

namespace {

const char* const kUnit = "Statistics";
using dx::tables::TFieldType;

// The fields every age-stage table starts with.
std::vector<TStatPole> PoleOznaceni()
{
    return {{QStringLiteral("ODD"), TFieldType::ftInteger, 0},
        {QStringLiteral("DIL"), TFieldType::ftString, 1}, {QStringLiteral("POR"), TFieldType::ftString, 1},
        {QStringLiteral("PSK"), TFieldType::ftString, 15}, {QStringLiteral("ETAZ"), TFieldType::ftString, 4},
        {QStringLiteral("ID"), TFieldType::ftInteger, 0}};
}

std::vector<QVariant> RadekOznaceni(const TSeznEtazi& item, int id)
{
    return {item.NOdd, item.NDil, item.NPor, item.NPSK, item.NEtaz, id};
}

const QString kKlic = QStringLiteral("ODD;DIL;POR;PSK;ETAZ;ID");

}  // namespace

// ---- items ---------------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TSeznEtazi, kUnit)

void TSeznEtazi::DescribeClass(TClassBuilder<TSeznEtazi>& b)
{
    using T = TSeznEtazi;
    b.prop(
         "NOdd", [](T* t) { return t->NOdd; }, [](T* t, qint32 v) { t->NOdd = v; })
        .never();
    b.prop(
         "NDil", [](T* t) { return t->NDil; }, [](T* t, const QString& v) { t->NDil = v; })
        .never();
    b.prop(
         "NPor", [](T* t) { return t->NPor; }, [](T* t, const QString& v) { t->NPor = v; })
        .never();
    b.prop(
         "NPSK", [](T* t) { return t->NPSK; }, [](T* t, const QString& v) { t->NPSK = v; })
        .never();
    b.prop(
         "NEtaz", [](T* t) { return t->NEtaz; }, [](T* t, const QString& v) { t->NEtaz = v; })
        .never();
    b.prop(
         "NPSK_P", [](T* t) { return t->NPSK_P; }, [](T* t, double v) { t->NPSK_P = v; })
        .never();
    b.prop(
         "NEtaz_PS1", [](T* t) { return t->NEtaz_PS1; }, [](T* t, double v) { t->NEtaz_PS1 = v; })
        .never();
    b.prop(
         "NEtaz_PP1", [](T* t) { return t->NEtaz_PP1; }, [](T* t, double v) { t->NEtaz_PP1 = v; })
        .never();
    b.prop(
         "NStareOzn", [](T* t) { return t->NStareOzn; }, [](T* t, const QString& v) { t->NStareOzn = v; })
        .never();
    b.prop(
         "NVek", [](T* t) { return t->NVek; }, [](T* t, qint32 v) { t->NVek = v; })
        .never();
}

void TSeznEtazi::NastavOznaceni(const TPolohaEtaze& at)
{
    NOdd = at.odd->ODD();
    NDil = at.dil->DIL();
    NPor = at.por->POR();
    NPSK = at.psk->PSK();
    NEtaz = at.etaz->ETAZ();
    NPSK_P = Plocha(at.psk);
}

KAVRA_IMPLEMENT(TViceEtazStup1, kUnit)
KAVRA_IMPLEMENT(TEtazStup1Drev, kUnit)

void TEtazStup1Drev::DescribeClass(TClassBuilder<TEtazStup1Drev>& b)
{
    using T = TEtazStup1Drev;
    b.prop(
         "tisknoutVse", [](T* t) { return t->tisknoutVse; }, [](T* t, bool v) { t->tisknoutVse = v; })
        .never();
    b.prop(
         "StZakm", [](T* t) { return t->StZakm; }, [](T* t, qint32 v) { t->StZakm = v; })
        .never();
    b.prop(
         "StDrev", [](T* t) { return t->StDrev; }, [](T* t, const QString& v) { t->StDrev = v; })
        .never();
    b.prop(
         "StZast", [](T* t) { return t->StZast; }, [](T* t, qint32 v) { t->StZast = v; })
        .never();
    b.prop(
         "StVyska", [](T* t) { return t->StVyska; }, [](T* t, qint32 v) { t->StVyska = v; })
        .never();
}

// ---- the age-stage lists ----------------------------------------------------------------------------

KAVRA_IMPLEMENT(TViceEtazStupMN, kUnit)

TViceEtazStupMN::TViceEtazStupMN()
{
    FClass = &TViceEtazStup1::StaticClass();
    SetPredponaName(QStringLiteral("VicEtSt1"));
}

namespace {
// The designations down to the storey, the stand group's area (from its own
// columns) and old designation, the storey's and its species' fields the
// lists take.
TPlanReadPlan PlanSeznamu()
{
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    plan.WholeLevel(TPlanLevel::Skupina);
    for (const char* column : {"ETAZ_PS", "VEK", "ZAKM"})
        plan.Stored(TPlanLevel::Etaz, QLatin1String(column));
    for (const char* column : {"ZAST", "VYSKA"}) plan.Stored(TPlanLevel::Drevina, QLatin1String(column));
    return plan;
}
}  // namespace

TPlanReadPlan TViceEtazStupMN::PlanCteni() const { return PlanSeznamu(); }
TPlanReadPlan TEtazStup1DrevMN::PlanCteni() const { return PlanSeznamu(); }

void TViceEtazStupMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        const bool viceEtazova = at.psk->EtazMN()->Count() > 1;
        if (!Patri(at.etaz, viceEtazova)) return;
        auto* item = dynamic_cast<TSeznEtazi*>(NovyPrvek());
        if (!item) return;
        item->NastavOznaceni(at);
        item->NEtaz_PS1 = at.etaz->m_c.FETAZ_PS;
        if (SVekem())
            item->NVek = at.etaz->m_c.FVEK;
        else
            item->NStareOzn = at.psk->GetPropertyStringByName(QStringLiteral("StareOzn"));
    });
}

TStatTabulka TViceEtazStupMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("VicEtSt1");
    t.fields = PoleOznaceni();
    t.fields.push_back({QStringLiteral("PSK_P"), TFieldType::ftFloat, 0});
    t.fields.push_back({QStringLiteral("ETAZ_PS"), TFieldType::ftFloat, 0});
    t.fields.push_back({QStringLiteral("STARE_OZN"), TFieldType::ftString, 12});
    t.primaryIndex = kKlic;
    for (int i = 0; i < Count(); ++i)
        if (auto* item = dynamic_cast<TSeznEtazi*>(Get(i))) {
            std::vector<QVariant> row = RadekOznaceni(*item, i);
            row.insert(row.end(), {item->NPSK_P, item->NEtaz_PS1, item->NStareOzn});
            t.rows.push_back(std::move(row));
            t.rowLabels << QStringLiteral("%1%2%3 %4 %5")
                               .arg(item->NOdd)
                               .arg(item->NDil, item->NPor, item->NPSK, item->NEtaz);
        }
    return t;
}

KAVRA_IMPLEMENT(TEtazStup1MN, kUnit)
KAVRA_IMPLEMENT(TViceEtazStup1aMN, kUnit)
KAVRA_IMPLEMENT(TViceEtazStup2aMN, kUnit)
KAVRA_IMPLEMENT(TViceEtazStup3aMN, kUnit)
KAVRA_IMPLEMENT(TViceEtazStup4aMN, kUnit)
KAVRA_IMPLEMENT(TViceEtazStupVseMN, kUnit)

bool TEtazStup1MN::Patri(TEtaz* etaz, bool) const { return VekovyStupen(etaz) == 1; }
bool TViceEtazStup1aMN::Patri(TEtaz* etaz, bool vice) const { return vice && VekovyStupen(etaz) == 1; }
bool TViceEtazStup2aMN::Patri(TEtaz* etaz, bool vice) const { return vice && VekovyStupen(etaz) == 2; }
bool TViceEtazStup3aMN::Patri(TEtaz* etaz, bool vice) const { return vice && VekovyStupen(etaz) == 3; }
bool TViceEtazStup4aMN::Patri(TEtaz* etaz, bool vice) const { return vice && VekovyStupen(etaz) == 4; }
bool TViceEtazStupVseMN::Patri(TEtaz*, bool vice) const { return vice; }

// ---- the species of stage 1 ---------------------------------------------------------------------------

KAVRA_IMPLEMENT(TEtazStup1DrevMN, kUnit)

TEtazStup1DrevMN::TEtazStup1DrevMN()
{
    FClass = &TEtazStup1Drev::StaticClass();
    SetPredponaName(QStringLiteral("EtSt1Dr"));
}

void TEtazStup1DrevMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        if (VekovyStupen(at.etaz) != 1) return;
        TDrevinaMN* druhy = at.etaz->DrevinaMN();
        for (int i = 0; i < druhy->Count(); ++i) {
            TDrevina* d = druhy->At(i);
            if (!d) continue;
            auto* item = dynamic_cast<TEtazStup1Drev*>(NovyPrvek());
            if (!item) continue;
            item->NastavOznaceni(at);
            item->NEtaz_PS1 = at.etaz->m_c.FETAZ_PS;
            item->NVek = at.etaz->m_c.FVEK;
            item->tisknoutVse = i == 0;
            item->StZakm = at.etaz->m_c.FZAKM;
            item->StDrev = PropValueString(ReadDR_ZKR(d, {}));
            item->StZast = d->m_c.FZAST;
            item->StVyska = d->m_c.FVYSKA;
        }
    });
}

TStatTabulka TEtazStup1DrevMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("EtSt1Dr");
    t.fields = PoleOznaceni();
    t.fields.insert(t.fields.end(),
        {{QStringLiteral("VEK"), TFieldType::ftInteger, 0},
            {QStringLiteral("ZAKM"), TFieldType::ftInteger, 0},
            {QStringLiteral("PSK_P"), TFieldType::ftFloat, 0},
            {QStringLiteral("ETAZ_PS"), TFieldType::ftFloat, 0},
            {QStringLiteral("STARE_OZN"), TFieldType::ftString, 12},
            {QStringLiteral("DREV"), TFieldType::ftString, 4},
            {QStringLiteral("ZAST"), TFieldType::ftInteger, 0},
            {QStringLiteral("VYSKA"), TFieldType::ftInteger, 0}});
    t.primaryIndex = kKlic;
    for (int i = 0; i < Count(); ++i)
        if (auto* item = dynamic_cast<TEtazStup1Drev*>(Get(i))) {
            std::vector<QVariant> row = RadekOznaceni(*item, i);
            row.insert(row.end(),
                {item->NVek, item->StZakm, item->NPSK_P, item->NEtaz_PS1, item->NStareOzn, item->StDrev,
                    item->StZast, item->StVyska});
            t.rows.push_back(std::move(row));
            t.rowLabels << QStringLiteral("%1%2%3 %4 %5 %6")
                               .arg(item->NOdd)
                               .arg(item->NDil, item->NPor, item->NPSK, item->NEtaz, item->StDrev);
        }
    return t;
}

// ---- registration -----------------------------------------------------------------------------------

void RegisterStoreyListStatistics()
{
    RegisterKavraClass<TSeznEtazi>();
    RegisterKavraClass<TViceEtazStup1>();
    RegisterKavraClass<TEtazStup1Drev>();
    RegisterKavraClass<TViceEtazStupMN>();
    RegisterKavraClass<TEtazStup1MN>();
    RegisterKavraClass<TViceEtazStup1aMN>();
    RegisterKavraClass<TViceEtazStup2aMN>();
    RegisterKavraClass<TViceEtazStup3aMN>();
    RegisterKavraClass<TViceEtazStup4aMN>();
    RegisterKavraClass<TViceEtazStupVseMN>();
    RegisterKavraClass<TEtazStup1DrevMN>();
    RegisterStatisticSetFactory(QStringLiteral("LEtazStup1MN"), [] { return new TEtazStup1MN(); });
    RegisterStatisticSetFactory(QStringLiteral("LEtazStup1DrevMN"), [] { return new TEtazStup1DrevMN(); });
    RegisterStatisticSetFactory(QStringLiteral("LViceEtazStup1aMN"), [] { return new TViceEtazStup1aMN(); });
    RegisterStatisticSetFactory(QStringLiteral("LViceEtazStup2aMN"), [] { return new TViceEtazStup2aMN(); });
    RegisterStatisticSetFactory(QStringLiteral("LViceEtazStup3aMN"), [] { return new TViceEtazStup3aMN(); });
    RegisterStatisticSetFactory(QStringLiteral("LViceEtazStup4aMN"), [] { return new TViceEtazStup4aMN(); });
    RegisterStatisticSetFactory(
        QStringLiteral("LViceEtazStupVseMN"), [] { return new TViceEtazStupVseMN(); });
}
