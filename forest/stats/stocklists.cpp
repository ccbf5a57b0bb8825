// Stock and structure lists.
#include "forest/stats/stocklists.h"

#include "core/model/registry.h"
#include "forest/codes/text.h"
#include "forest/records/regeneration.h"
#include "forest/stats/itemproperties.h"
#include "forest/unit/lesnicelek.h"

namespace {

const char* const kUnit = "Statistics";
using dx::tables::TFieldType;

const TSloupecPolozky kOdd {"ODD", TFieldType::ftInteger, 0, "NOdd"};
const TSloupecPolozky kDil {"DIL", TFieldType::ftString, 1, "NDil"};
const TSloupecPolozky kPor {"POR", TFieldType::ftString, 1, "NPor"};
const TSloupecPolozky kPsk {"PSK", TFieldType::ftString, 15, "NPSK"};
const TSloupecPolozky kEtaz {"ETAZ", TFieldType::ftString, 4, "NEtaz"};

// The storeys' stored fields a list reads besides the designations.
TPlanReadPlan PlanEtazi(std::initializer_list<const char*> stored)
{
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    plan.WholeLevel(TPlanLevel::Skupina);
    for (const char* column : stored) plan.Stored(TPlanLevel::Etaz, QLatin1String(column));
    return plan;
}

QString Cislo(qint32 n, int width) { return PadLeft(QString::number(n), width, QLatin1Char('0')); }

}  // namespace

// ---- items --------------------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TSeznDrevinHmotn, kUnit)

void TSeznDrevinHmotn::DescribeClass(TClassBuilder<TSeznDrevinHmotn>& b)
{
    using T = TSeznDrevinHmotn;
    PolePrvku(b, "NOdd", &T::NOdd);
    PolePrvku(b, "NDil", &T::NDil);
    PolePrvku(b, "NPor", &T::NPor);
    PolePrvku(b, "NPSK", &T::NPSK);
    PolePrvku(b, "NEtaz", &T::NEtaz);
    PolePrvku(b, "NDR_ZKR", &T::NDR_ZKR);
    PolePrvku(b, "NZAST", &T::NZAST);
    PolePrvku(b, "NHmotnatost", &T::NHmotnatost);
}

KAVRA_IMPLEMENT(TZpusobZjZasob, kUnit)

void TZpusobZjZasob::DescribeClass(TClassBuilder<TZpusobZjZasob>& b)
{
    PolePrvku(b, "NM_Z_ZASOBY", &TZpusobZjZasob::NM_Z_ZASOBY);
    b.readOnly("M_Z_ZASOBYOddDilPorPSK", &TZpusobZjZasob::M_Z_ZASOBYOddDilPorPSK).never();
}

QString TZpusobZjZasob::M_Z_ZASOBYOddDilPorPSK() const
{
    return Cislo(NM_Z_ZASOBY, 2) + Cislo(NOdd, 4) + NDil + NPor + NPSK + NEtaz;
}

KAVRA_IMPLEMENT(THoliny_vxyz, kUnit)

KAVRA_IMPLEMENT(TMytEtZakm6, kUnit)

void TMytEtZakm6::DescribeClass(TClassBuilder<TMytEtZakm6>& b)
{
    using T = TMytEtZakm6;
    PolePrvku(b, "NHS", &T::NHS);
    PolePrvku(b, "NZAKM", &T::NZAKM);
    PolePrvku(b, "NZas_Celk", &T::NZas_Celk);
    PolePrvku(b, "NPlochaTezby", &T::NPlochaTezby);
    PolePrvku(b, "NObjemTezby", &T::NObjemTezby);
    b.readOnly("HSODDDILPOR", &TMytEtZakm6::HSODDDILPOR).never();
}

QString TMytEtZakm6::HSODDDILPOR() const
{
    return PadLeft(NHS, 4, QLatin1Char('0')) + Cislo(NOdd, 4) + NDil + NPor + NPSK + NEtaz;
}

// ---- species with a mean stem volume -----------------------------------------------------------------

KAVRA_IMPLEMENT(TSeznDrevinHmotnMN, kUnit)

TSeznDrevinHmotnMN::TSeznDrevinHmotnMN()
{
    FClass = &TSeznDrevinHmotn::StaticClass();
    SetPredponaName(QStringLiteral("DrevHmotn"));
}

void TSeznDrevinHmotnMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        TDrevinaMN* druhy = at.etaz->DrevinaMN();
        for (int i = 0; i < druhy->Count(); ++i) {
            TDrevina* d = druhy->At(i);
            if (!d) continue;
            const double hmot = d->GetPropertyFloatByName(QStringLiteral("HMOT"));
            if (!(hmot > 0.05)) continue;
            auto* item = dynamic_cast<TSeznDrevinHmotn*>(NovyPrvek());
            if (!item) continue;
            item->NOdd = at.odd->ODD();
            item->NDil = at.dil->DIL();
            item->NPor = at.por->POR();
            item->NPSK = at.psk->PSK();
            item->NEtaz = at.etaz->ETAZ();
            item->NDR_ZKR = d->GetPropertyStringByName(QStringLiteral("DR_ZKR"));
            item->NZAST = d->m_c.FZAST;
            item->NHmotnatost = hmot;
        }
    });
}

TStatTabulka TSeznDrevinHmotnMN::Tabulka()
{
    return TabulkaPolozek(*this, QStringLiteral("DrevHmot"),
        {kOdd, kDil, kPor, kPsk, kEtaz, {"ID", TFieldType::ftInteger, 0, nullptr},
            {"DR_ZKR", TFieldType::ftString, 4, "NDR_ZKR"}, {"ZAST", TFieldType::ftInteger, 0, "NZAST"},
            {"Hmotnat", TFieldType::ftFloat, 0, "NHmotnatost"}},
        QStringLiteral("ODD;DIL;POR;PSK;ETAZ;ID;DR_ZKR"));
}

// ---- unusual stock methods -------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TZpusobZjZasobMN, kUnit)

TZpusobZjZasobMN::TZpusobZjZasobMN()
{
    FClass = &TZpusobZjZasob::StaticClass();
    SetPredponaName(QStringLiteral("ZpZZasob"));
}

TPlanReadPlan TZpusobZjZasobMN::PlanCteni() const { return PlanEtazi({"M_Z_ZASOBY"}); }

void TZpusobZjZasobMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        const qint32 zpusob = at.etaz->m_c.FM_Z_ZASOBY;
        if (zpusob == 0 || zpusob == 4) return;
        auto* item = dynamic_cast<TZpusobZjZasob*>(NovyPrvek());
        if (!item) return;
        item->NM_Z_ZASOBY = zpusob;
        item->NastavOznaceni(at);
    });
}

TStatTabulka TZpusobZjZasobMN::Tabulka()
{
    return TabulkaPolozek(*this, QStringLiteral("ZpZZasob"),
        {{"M_Z_ZASOBY", TFieldType::ftInteger, 0, "NM_Z_ZASOBY"}, kOdd, kDil, kPor, kPsk, kEtaz,
            {"PSK_P", TFieldType::ftFloat, 0, "NPSK_P"}},
        QStringLiteral("M_Z_ZASOBY;ODD;DIL;POR;PSK;ETAZ"));
}

// ---- clearings
// ----------------------------------------------------------------------------------------------

KAVRA_IMPLEMENT(THoliny_vxyzMN, kUnit)

THoliny_vxyzMN::THoliny_vxyzMN()
{
    FClass = &THoliny_vxyz::StaticClass();
    SetPredponaName(QStringLiteral("Hol_vxyz"));
}

TPlanReadPlan THoliny_vxyzMN::PlanCteni() const
{
    TPlanReadPlan plan = PlanEtazi({"VEK", "ETAZ_PP"});
    plan.Level(TPlanLevel::Drevina);
    return plan;
}

void THoliny_vxyzMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        TEtaz* e = at.etaz;
        if (e->DrevinaMN()->Count() > 0 || !JeIndex_vxyz(e) || e->m_c.FVEK != 0) return;
        auto* item = dynamic_cast<THoliny_vxyz*>(NovyPrvek());
        if (!item) return;
        item->NastavOznaceni(at);
        item->NPSK_P = 0;  // the list takes the storey's area, not the group's
        item->NEtaz_PP1 = e->m_c.FETAZ_PP;
    });
}

TStatTabulka THoliny_vxyzMN::Tabulka()
{
    return TabulkaPolozek(*this, QStringLiteral("Hol_vxyz"),
        {kOdd, kDil, kPor, kPsk, kEtaz, {"ETAZ_PP", TFieldType::ftFloat, 0, "NEtaz_PP1"}},
        QStringLiteral("ODD;DIL;POR;PSK;ETAZ"));
}

// ---- open older storeys
// ------------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TMytEtZakm6MN, kUnit)

TMytEtZakm6MN::TMytEtZakm6MN()
{
    FClass = &TMytEtZakm6::StaticClass();
    SetPredponaName(QStringLiteral("MytZakm6"));
}

void TMytEtZakm6MN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        TEtaz* e = at.etaz;
        if (e->m_c.FZAKM > 6 || e->m_c.FVEK <= 20 || !MusiBytMZD(e)) return;
        auto* item = dynamic_cast<TMytEtZakm6*>(NovyPrvek());
        if (!item) return;
        item->NHS = e->GetPropertyStringByName(QStringLiteral("HS"));
        item->NastavOznaceni(at);
        item->NZAKM = e->m_c.FZAKM;
        item->NPlochaTezby = e->m_c.FTO_P;
        item->NZas_Celk = e->GetPropertyLongIntByName(QStringLiteral("Etaz_ZAS_CELK"));
        item->NObjemTezby = e->GetPropertyLongIntByName(QStringLiteral("Etaz_TO"));
    });
}

TStatTabulka TMytEtZakm6MN::Tabulka()
{
    return TabulkaPolozek(*this, QStringLiteral("MytZakm6"),
        {{"HS", TFieldType::ftString, 6, "NHS"}, kOdd, kDil, kPor, kPsk, kEtaz,
            {"ZAKM", TFieldType::ftInteger, 0, "NZAKM"}, {"PSK_P", TFieldType::ftFloat, 0, "NPSK_P"},
            {"PL_TEZBY", TFieldType::ftFloat, 0, "NPlochaTezby"},
            {"OBJ_TEZBY", TFieldType::ftInteger, 0, "NObjemTezby"}},
        QStringLiteral("HS;ODD;DIL;POR;PSK;ETAZ"));
}

// ---- registration -------------------------------------------------------------------------------------

void RegisterStockListStatistics()
{
    RegisterKavraClass<TSeznDrevinHmotn>();
    RegisterKavraClass<TZpusobZjZasob>();
    RegisterKavraClass<THoliny_vxyz>();
    RegisterKavraClass<TMytEtZakm6>();
    RegisterKavraClass<TSeznDrevinHmotnMN>();
    RegisterKavraClass<TZpusobZjZasobMN>();
    RegisterKavraClass<THoliny_vxyzMN>();
    RegisterKavraClass<TMytEtZakm6MN>();
    RegisterStatisticSetFactory(
        QStringLiteral("LSeznDrevinHmotnMN"), [] { return new TSeznDrevinHmotnMN(); });
    RegisterStatisticSetFactory(QStringLiteral("LZpusobZjZasobMN"), [] { return new TZpusobZjZasobMN(); });
    RegisterStatisticSetFactory(QStringLiteral("LHoliny_vxyzMN"), [] { return new THoliny_vxyzMN(); });
    RegisterStatisticSetFactory(QStringLiteral("LMytEtZakm6MN"), [] { return new TMytEtZakm6MN(); });
}
