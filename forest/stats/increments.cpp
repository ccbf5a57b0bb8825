// Increments by category and management set.
#include "forest/stats/increments.h"

#include "core/model/registry.h"
#include "forest/codes/text.h"
#include "forest/records/fellings.h"
#include "forest/unit/lesnicelek.h"

namespace {

const char* const kUnit = "Statistics";

using dx::tables::TFieldType;

}  // namespace

KAVRA_IMPLEMENT(TPrirustyPoHS_ZvlSt_Ktg, kUnit)

const TSloupcePolozky<TPrirustyPoHS_ZvlSt_Ktg>& TPrirustyPoHS_ZvlSt_Ktg::Sloupce()
{
    using T = TPrirustyPoHS_ZvlSt_Ktg;
    static const TSloupcePolozky<T> s {
        {
            {"NHS", &T::NHS},
            {"NZvlSt", &T::NZvlSt},
            {"NKtg", &T::NKtg},
            {"NCPP", &T::NCPP},
            {"NPMP", &T::NPMP},
            {"NCBP", &T::NCBP},
            {"NPrPlo", &T::NPrPlo},
            {"NSumVek", &T::NSumVek},
            {"NPrumVek", +[](const T& t) { return t.NPrumVek(); }},
            {"KtgZvlStHs", +[](const T& t) { return t.KtgZvlStHs(); }},
        },
        {
            {"KATEGORIE", TFieldType::ftString, 4, "NKtg"},
            {"ZVL_STAT", TFieldType::ftString, 3, "NZvlSt"},
            {"HS", TFieldType::ftString, 6, "NHS"},
            {"CPP", TFieldType::ftFloat, 0, "NCPP"},
            {"PMP", TFieldType::ftFloat, 0, "NPMP"},
            {"CBP", TFieldType::ftFloat, 0, "NCBP"},
            {"PrPlo", TFieldType::ftFloat, 0, "NPrPlo"},
            {"SumVek", TFieldType::ftFloat, 0, "NSumVek"},
            {"PrumVek", TFieldType::ftFloat, 0, "NPrumVek"},
            {"Bez_Kury", TFieldType::ftString, 3, nullptr,
                +[](const T&) {
                    return QVariant(StockUnderBark() ? QStringLiteral("ANO") : QStringLiteral("NE"));
                }},
        },
    };
    return s;
}

void TPrirustyPoHS_ZvlSt_Ktg::DescribeClass(TClassBuilder<TPrirustyPoHS_ZvlSt_Ktg>& b)
{
    Sloupce().Publish(b);
}

double TPrirustyPoHS_ZvlSt_Ktg::NPrumVek() const
{
    return NPrPlo >= kMinPlochaPrumVeku ? NSumVek / NPrPlo : 0.0;
}

QString TPrirustyPoHS_ZvlSt_Ktg::KtgZvlStHs() const
{
    const QChar nula(QLatin1Char('0'));
    return PadLeft(NKtg, 15, nula) + PadLeft(NZvlSt, 15, nula) + PadLeft(NHS, 8, nula);
}

KAVRA_IMPLEMENT(TPrirustyPoHS_ZvlSt_KtgMN, kUnit)

TPrirustyPoHS_ZvlSt_KtgMN::TPrirustyPoHS_ZvlSt_KtgMN()
{
    FClass = &TPrirustyPoHS_ZvlSt_Ktg::StaticClass();
    SetPredponaName(QStringLiteral("Prirusty"));
}

void TPrirustyPoHS_ZvlSt_KtgMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    const QChar pomlcka(QLatin1Char('-'));
    TPorost* porost = nullptr;
    QString ktg;
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        TEtaz* e = at.etaz;
        TDrevinaMN* druhy = e->DrevinaMN();
        if (druhy->Count() == 0) return;
        if (at.por != porost) {
            porost = at.por;
            ktg = porost->HlavniKATEGORIE();
        }
        const QString hs = e->Texts().Get(TEtaz_FHS);
        const QString key = PadRight(ktg, 3, pomlcka) + PadLeft(hs, 8, pomlcka);
        const double vek = e->m_c.FVEK;
        for (int i = 0; i < druhy->Count(); ++i) {
            TDrevina* d = druhy->At(i);
            if (!d) continue;
            auto* item = dynamic_cast<TPrirustyPoHS_ZvlSt_Ktg*>(PrvekKlice(key));
            if (!item) continue;
            item->NHS = hs;
            item->NZvlSt.clear();
            item->NKtg = ktg;
            const double redukovana = RedukovanaPlocha(d);
            item->NCBP += BeznyPrirSkut(d);
            item->NPMP += PMPSkut(d);
            item->NCPP += CPPSkut(d);
            item->NPrPlo += redukovana;
            item->NSumVek += redukovana * vek;
        }
    });
}

TStatTabulka TPrirustyPoHS_ZvlSt_KtgMN::Tabulka()
{
    const auto& sloupce = TPrirustyPoHS_ZvlSt_Ktg::Sloupce();
    TStatTabulka t;
    t.label = QStringLiteral("Prirust");
    t.fields = sloupce.Pole();
    t.primaryIndex = QStringLiteral("KATEGORIE;ZVL_STAT;HS");
    for (int i = 0; i < Count(); ++i)
        if (auto* item = dynamic_cast<TPrirustyPoHS_ZvlSt_Ktg*>(Get(i))) {
            t.rows.push_back(sloupce.Radek(*item));
            t.rowLabels << item->GetName();
        }
    return t;
}

// The stands' categories, the storeys and their species (the increments
// come from the growth tables by the species' values).
TPlanReadPlan TPrirustyPoHS_ZvlSt_KtgMN::PlanCteni() const
{
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    for (TPlanLevel level :
        {TPlanLevel::Porost, TPlanLevel::Prekryv, TPlanLevel::Skupina, TPlanLevel::Etaz, TPlanLevel::Drevina})
        plan.WholeLevel(level);
    return plan;
}

void RegisterIncrementStatistics()
{
    RegisterKavraClass<TPrirustyPoHS_ZvlSt_Ktg>();
    RegisterKavraClass<TPrirustyPoHS_ZvlSt_KtgMN>();
    RegisterStatisticSetFactory(
        QStringLiteral("PrirustyPoHS_ZvlSt_KtgMN"), [] { return new TPrirustyPoHS_ZvlSt_KtgMN(); });
}
