// Bark peeling, pollution zones and forest managers.
#include "forest/stats/damagestats.h"

#include "core/model/registry.h"
#include "forest/codes/text.h"
#include "forest/records/areas.h"
#include "forest/records/codetexts.h"
#include "forest/records/siteindex.h"
#include "forest/records/stock.h"
#include "forest/unit/lesnicelek.h"

#include <cmath>

namespace {

const char* const kUnit = "Statistics";

using dx::tables::TFieldType;

QString Text(TElement* e, const char* property)
{
    return e->GetPropertyStringByName(QLatin1String(property));
}

qint32 RoundEven(double v) { return qint32(std::nearbyint(v)); }

const char* const kPasma[kImisniPasma] = {"0", "01", "1", "2", "3a", "3b", "4a", "4b"};

}  // namespace

// ---- bark peeling ---------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TPlochyDR_Loupani, kUnit)

void TPlochyDR_Loupani::DescribeClass(TClassBuilder<TPlochyDR_Loupani>& b)
{
    using T = TPlochyDR_Loupani;
    b.prop(
         "nDR_ZKR", [](T* t) { return t->nDR_ZKR; }, [](T* t, const QString& v) { t->nDR_ZKR = v; })
        .never();
    for (int i = 1; i <= kTridyLoupani; ++i) {
        b.prop(
             QStringLiteral("Plocha%1").arg(i), [i](T* t) { return t->plocha[size_t(i)]; },
             [i](T* t, double v) { t->plocha[size_t(i)] = v; })
            .never();
        b.prop(
             QStringLiteral("Zasoba%1").arg(i), [i](T* t) { return t->zasoba[size_t(i)]; },
             [i](T* t, qint32 v) { t->zasoba[size_t(i)] = v; })
            .never();
    }
}

KAVRA_IMPLEMENT(TPlochyDR_LoupaniMN, kUnit)

TPlochyDR_LoupaniMN::TPlochyDR_LoupaniMN()
{
    FClass = &TPlochyDR_Loupani::StaticClass();
    SetPredponaName(QStringLiteral("loup"));
}

void TPlochyDR_LoupaniMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        TEtaz* e = at.etaz;
        TDrevinaMN* druhy = e->DrevinaMN();
        for (int i = 0; i < druhy->Count(); ++i) {
            TDrevina* d = druhy->At(i);
            if (!d) continue;
            TPoskozeniMN* poskozeni = d->PoskozeniMN();
            for (int k = 0; k < poskozeni->Count(); ++k) {
                TPoskozeni* p = poskozeni->At(k);
                if (!p || p->m_c.FPOSKOZ_D != 26) continue;
                int trida = VekovyStupen(e);
                if (trida <= 0) continue;
                trida = std::min(trida, kTridyLoupani);
                const QString drevina = d->DR_ZKR();
                auto* item
                    = dynamic_cast<TPlochyDR_Loupani*>(PrvekKlice(PadRight(drevina, 3, QLatin1Char(' '))));
                if (!item) continue;
                item->nDR_ZKR = drevina;
                const qint64 r = p->m_c.FPOSKOZ_R;
                item->plocha[size_t(trida)] += RedukovanaPlochaDrDleZasoby(d) * double(r) / 100.0;
                item->zasoba[size_t(trida)]
                    += RoundEven(double(qint64(StockVolumeOut(d, d->m_c.FDR_ZAS_CEL2)) * r) / 100.0);
            }
        }
    });
}

TPlanReadPlan TPlochyDR_LoupaniMN::PlanCteni() const
{
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    for (TPlanLevel level : {TPlanLevel::Etaz, TPlanLevel::Drevina, TPlanLevel::Poskozeni})
        plan.WholeLevel(level);
    return plan;
}

TStatTabulka TPlochyDR_LoupaniMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("Loupani");
    t.fields = {{QStringLiteral("DR_ZKR"), TFieldType::ftString, 3},
        {QStringLiteral("VEK_ST"), TFieldType::ftInteger, 0},
        {QStringLiteral("ZASOBA"), TFieldType::ftInteger, 0},
        {QStringLiteral("PLOCHA"), TFieldType::ftFloat, 0}};
    t.primaryIndex = QStringLiteral("DR_ZKR;VEK_ST");
    for (int i = 0; i < Count(); ++i)
        if (auto* item = dynamic_cast<TPlochyDR_Loupani*>(Get(i)))
            for (int j = 1; j <= kTridyLoupani; ++j)
                if (item->zasoba[size_t(j)] > 0 || item->plocha[size_t(j)] > 0.001) {
                    t.rows.push_back({item->nDR_ZKR, j, item->zasoba[size_t(j)], item->plocha[size_t(j)]});
                    t.rowLabels << item->nDR_ZKR + QLatin1Char(' ') + QString::number(j);
                }
    return t;
}

// ---- pollution zones ------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TPlochyDR_IMISE, kUnit)

int TPlochyDR_IMISE::IndexPasma(const QString& imise)
{
    if (RemoveSpaces(imise).isEmpty() || RemoveSpaces(imise) == QLatin1String("0")) return 0;
    if (imise == QLatin1String("0/1")) return 1;
    for (int i = 2; i < kImisniPasma; ++i)
        if (imise == QLatin1String(kPasma[i])) return i;
    return -1;
}

void TPlochyDR_IMISE::DescribeClass(TClassBuilder<TPlochyDR_IMISE>& b)
{
    using T = TPlochyDR_IMISE;
    b.prop(
         "nPAS_OHR", [](T* t) { return t->nPAS_OHR; }, [](T* t, const QString& v) { t->nPAS_OHR = v; })
        .never();
    b.prop(
         "nDR_ZKR", [](T* t) { return t->nDR_ZKR; }, [](T* t, const QString& v) { t->nDR_ZKR = v; })
        .never();
    for (int i = 0; i < kImisniPasma; ++i) {
        b.prop(
             QStringLiteral("nPlocha") + QLatin1String(kPasma[i]),
             [i](T* t) { return t->nPlocha[size_t(i)]; }, [i](T* t, double v) { t->nPlocha[size_t(i)] = v; })
            .never();
        b.prop(
             QStringLiteral("nZasoba") + QLatin1String(kPasma[i]),
             [i](T* t) { return t->nZasoba[size_t(i)]; }, [i](T* t, qint32 v) { t->nZasoba[size_t(i)] = v; })
            .never();
    }
    b.prop(
         "PlochaZaPasmo", [](T* t) { return t->PlochaZaPasmo; }, [](T* t, double v) { t->PlochaZaPasmo = v; })
        .never();
}

KAVRA_IMPLEMENT(TPlochyDR_ImiseMN, kUnit)

TPlochyDR_ImiseMN::TPlochyDR_ImiseMN()
{
    FClass = &TPlochyDR_IMISE::StaticClass();
    SetPredponaName(QStringLiteral("DR_Imise"));
}

void TPlochyDR_ImiseMN::DescribeClass(TClassBuilder<TPlochyDR_ImiseMN>& b)
{
    b.readOnly("SumPlochaZaPasmo", &TPlochyDR_ImiseMN::SumPlochaZaPasmo).never();
}

double TPlochyDR_ImiseMN::SumPlochaZaPasmo()
{
    double sum = 0;
    for (int i = 0; i < Count(); ++i)
        if (auto* item = dynamic_cast<TPlochyDR_IMISE*>(Get(i))) sum += item->PlochaZaPasmo;
    return sum;
}

void TPlochyDR_ImiseMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        TEtaz* e = at.etaz;
        const QString pasmo = Text(at.por, "PAS_OHR");  // upper case, blanks removed
        const QString p = PadRight(pasmo, 2, QLatin1Char('-'));
        const double pp = e->m_c.FETAZ_PP;
        TDrevinaMN* druhy = e->DrevinaMN();
        if (druhy->Count() == 0) {
            auto* item = dynamic_cast<TPlochyDR_IMISE*>(PrvekKlice(p + QStringLiteral("-+-")));
            if (!item) return;
            item->nDR_ZKR = QStringLiteral("-+-");
            item->nPAS_OHR = pasmo;
            item->PlochaZaPasmo += pp;
            return;
        }
        for (int i = 0; i < druhy->Count(); ++i) {
            TDrevina* d = druhy->At(i);
            if (!d) continue;
            const QString drevina = d->DR_ZKR();
            auto* item = dynamic_cast<TPlochyDR_IMISE*>(
                PrvekKlice(p + PadRight(drevina.trimmed(), 3, QLatin1Char('-'))));
            if (!item) continue;
            item->nDR_ZKR = drevina;
            item->nPAS_OHR = pasmo;
            item->PlochaZaPasmo += d->m_c.FZAST * pp / 100.0;
            const int z = TPlochyDR_IMISE::IndexPasma(Text(d, "IMISE"));
            if (z < 0) continue;  // a zone text of no zone
            item->nPlocha[size_t(z)] += RedukovanaPlochaDrDleZasoby(d);
            item->nZasoba[size_t(z)] += StockVolumeOut(d, d->m_c.FDR_ZAS_CEL2);
        }
    });
}

TPlanReadPlan TPlochyDR_ImiseMN::PlanCteni() const
{
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    for (TPlanLevel level : {TPlanLevel::Porost, TPlanLevel::Etaz, TPlanLevel::Drevina})
        plan.WholeLevel(level);
    return plan;
}

TStatTabulka TPlochyDR_ImiseMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("imiseDr");
    t.labelOpen = QStringLiteral("ImiseDr");
    t.fields = {{QStringLiteral("PAS_OHR"), TFieldType::ftString, 2},
        {QStringLiteral("DR_ZKR"), TFieldType::ftString, 3}};
    for (int i = 1; i < kImisniPasma; ++i) {
        t.fields.push_back({QStringLiteral("ZASOBA") + QLatin1String(kPasma[i]), TFieldType::ftInteger, 0});
        t.fields.push_back({QStringLiteral("PLOCHA") + QLatin1String(kPasma[i]), TFieldType::ftFloat, 0});
    }
    t.primaryIndex = QStringLiteral("PAS_OHR;DR_ZKR");
    for (int i = 0; i < Count(); ++i)
        if (auto* item = dynamic_cast<TPlochyDR_IMISE*>(Get(i))) {
            std::vector<QVariant> row {item->nPAS_OHR, item->nDR_ZKR};
            for (int z = 1; z < kImisniPasma; ++z) {
                row.push_back(item->nZasoba[size_t(z)]);
                row.push_back(item->nPlocha[size_t(z)]);
            }
            t.rows.push_back(row);
            t.rowLabels << item->nPAS_OHR + QLatin1Char(' ') + item->nDR_ZKR;
        }
    return t;
}

// ---- forest managers ------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TPlochyOLH, kUnit)

void TPlochyOLH::DescribeClass(TClassBuilder<TPlochyOLH>& b)
{
    using T = TPlochyOLH;
#define DX_TEXT(name)                                                                                        \
    b.prop(                                                                                                  \
         #name, [](T* t) { return t->name; }, [](T* t, const QString& v) { t->name = v; })                   \
        .never();
    DX_TEXT(Kod)
    DX_TEXT(POPIS)
    DX_TEXT(OLH)
    DX_TEXT(OLH_LIC)
    DX_TEXT(OLH_ID)
    DX_TEXT(OLH_PRAV_TIT)
#undef DX_TEXT
    b.prop(
         "PorostniPuda", [](T* t) { return t->PorostniPuda; }, [](T* t, double v) { t->PorostniPuda = v; })
        .never();
    b.prop(
         "PlochaPUPFL", [](T* t) { return t->PlochaPUPFL; }, [](T* t, double v) { t->PlochaPUPFL = v; })
        .never();
}

KAVRA_IMPLEMENT(TPlochyOLHMN, kUnit)

TPlochyOLHMN::TPlochyOLHMN()
{
    FClass = &TPlochyOLH::StaticClass();
    SetPredponaName(QStringLiteral("plOLH"));
}

void TPlochyOLHMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    TDilecMN* dilce = compartment.DilecMN();
    for (int i = 0; i < dilce->Count(); ++i) {
        TDilec* dil = dilce->At(i);
        if (!dil) continue;
        for (int k = 0; k < dil->PorostMN()->Count(); ++k) {
            TPorost* p = dil->PorostMN()->At(k);
            if (!p) continue;
            const QString kod = Text(p, "OLH_98");
            auto* item = dynamic_cast<TPlochyOLH*>(PrvekKlice(PadLeft(kod, 5, QLatin1Char(' '))));
            if (!item) continue;
            item->Kod = kod;
            item->OLH_LIC = Text(p, "OLH_LIC");
            item->OLH_ID = Text(p, "OLH_ID");
            item->OLH_PRAV_TIT = Text(p, "OLH_PRAV_TIT");
            item->OLH
                = RecordCodeText(dil, TCodeList::TB_OLH, QStringLiteral("Kod"), kod, QStringLiteral("OLH"));
            item->POPIS
                = RecordCodeText(dil, TCodeList::TB_OLH, QStringLiteral("Kod"), kod, QStringLiteral("POPIS"));
            item->PorostniPuda += ::PorostniPuda(p);
            item->PlochaPUPFL += ::PlochaPUPFL(p);
        }
    }
}

TPlanReadPlan TPlochyOLHMN::PlanCteni() const
{
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    for (TPlanLevel level :
        {TPlanLevel::Porost, TPlanLevel::Skupina, TPlanLevel::Bezlesi, TPlanLevel::JinyPozemek})
        plan.WholeLevel(level);
    return plan;
}

TStatTabulka TPlochyOLHMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("PlochyOLH");
    auto text = [](const char* name, int width) {
        return TStatPole {QLatin1String(name), TFieldType::ftString, width};
    };
    t.fields = {text("Kod", 10), text("POPIS", 20), text("OLH_LIC", 30), text("OLH", 80), text("OLH_ID", 10),
        text("OLH_PRAV_TIT", 10), {QStringLiteral("PUPFL"), TFieldType::ftFloat, 0},
        {QStringLiteral("PorPuda"), TFieldType::ftFloat, 0}};
    t.primaryIndex = QStringLiteral("Kod");
    for (int i = 0; i < Count(); ++i)
        if (auto* item = dynamic_cast<TPlochyOLH*>(Get(i))) {
            t.rows.push_back({item->Kod, item->POPIS, item->OLH_LIC, item->OLH, item->OLH_ID,
                item->OLH_PRAV_TIT, item->PlochaPUPFL, item->PorostniPuda});
            t.rowLabels << item->Kod;
        }
    return t;
}

void RegisterDamageStatistics()
{
    RegisterKavraClass<TPlochyDR_Loupani>();
    RegisterKavraClass<TPlochyDR_LoupaniMN>();
    RegisterKavraClass<TPlochyDR_IMISE>();
    RegisterKavraClass<TPlochyDR_ImiseMN>();
    RegisterKavraClass<TPlochyOLH>();
    RegisterKavraClass<TPlochyOLHMN>();
    RegisterStatisticSetFactory(
        QStringLiteral("PlochyDR_LoupaniMN"), [] { return new TPlochyDR_LoupaniMN(); });
    RegisterStatisticSetFactory(QStringLiteral("PlochyDR_ImiseMN"), [] { return new TPlochyDR_ImiseMN(); });
    RegisterStatisticSetFactory(QStringLiteral("PlochyOLHMN"), [] { return new TPlochyOLHMN(); });
}
