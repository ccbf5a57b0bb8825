// Stands by forest category.
#include "forest/stats/standcategories.h"

#include "core/model/registry.h"
#include "forest/records/areas.h"
#include "forest/unit/lesnicelek.h"

namespace {

const char* const kUnit = "Statistics";

using dx::tables::TFieldType;

// The land of a stand as both lists read it.
struct TPlochyPorostu {
    double pupfl = 0;
    double porostni = 0;
    double bezlesi = 0;
    double jine = 0;
};

// Calls f(compartment, sub-compartment, stand, category code or none for a
// stand without categories, whether it is the stand's first row, land).
template <class F> void ProKazdouKategorii(TOddeleni& c, F&& f)
{
    TDilecMN* dilce = c.DilecMN();
    for (int i = 0; i < dilce->Count(); ++i) {
        TDilec* dil = dilce->At(i);
        if (!dil) continue;
        TPorostMN* porosty = dil->PorostMN();
        for (int k = 0; k < porosty->Count(); ++k) {
            TPorost* por = porosty->At(k);
            if (!por) continue;
            TKategorie1MN* kategorie = por->Kategorie1Mn();
            if (kategorie->Count() == 0) {
                f(dil, por, QStringLiteral("0"), false, TPlochyPorostu());
                continue;
            }
            const TPlochyPorostu plochy {
                PlochaPUPFL(por), PorostniPuda(por), PlochaBEZLESI(por), PlochaJinychPozemku(por)};
            bool prvni = true;
            for (int r = 0; r < kategorie->Count(); ++r) {
                TKategorie1* ktg = kategorie->At(r);
                if (!ktg) continue;
                f(dil, por, ktg->Texts().Get(TKategorie1_FKATEGORIE), prvni, plochy);
                prvni = false;
            }
        }
    }
}

// An area field: blank on a row that carries its land as overlap.
template <class T, double T::*Plocha, double T::*Prekryv> QVariant PlochaRadku(const T& t)
{
    return t.*Prekryv >= kPrekryvBezPlochy ? QVariant() : QVariant(t.*Plocha);
}

TPlanReadPlan CtenePlochy()
{
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    for (TPlanLevel level : {TPlanLevel::Porost, TPlanLevel::Prekryv, TPlanLevel::Skupina,
             TPlanLevel::Bezlesi, TPlanLevel::JinyPozemek})
        plan.WholeLevel(level);
    return plan;
}

}  // namespace

// ---- the whole land of the plan ------------------------------------------------------------

KAVRA_IMPLEMENT(TPorostyPoKategoriich, kUnit)

const TSloupcePolozky<TPorostyPoKategoriich>& TPorostyPoKategoriich::Sloupce()
{
    using T = TPorostyPoKategoriich;
    static const TSloupcePolozky<T> s {
        {
            {"NKategorie", &T::NKategorie},
            {"NOdd", &T::NOdd},
            {"NDil", &T::NDil},
            {"NPor", &T::NPor},
            {"NPlocha", &T::NPlocha},
            {"NPrekryv", &T::NPrekryv},
        },
        {
            {"KATEG", TFieldType::ftString, 4, "NKategorie"},
            {"ODD", TFieldType::ftInteger, 0, "NOdd"},
            {"DIL", TFieldType::ftString, 1, "NDil"},
            {"POR", TFieldType::ftString, 1, "NPor"},
            {"PLOCHA", TFieldType::ftFloat, 0, nullptr, &PlochaRadku<T, &T::NPlocha, &T::NPrekryv>},
            {"PREKRYV", TFieldType::ftFloat, 0, "NPrekryv"},
        },
    };
    return s;
}

void TPorostyPoKategoriich::DescribeClass(TClassBuilder<TPorostyPoKategoriich>& b) { Sloupce().Publish(b); }

KAVRA_IMPLEMENT(TPorostyPoKategoriichMN, kUnit)

TPorostyPoKategoriichMN::TPorostyPoKategoriichMN()
{
    FClass = &TPorostyPoKategoriich::StaticClass();
    SetPredponaName(QStringLiteral("PorPoKtg"));
}

void TPorostyPoKategoriichMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdouKategorii(compartment,
        [&](TDilec* dil, TPorost* por, const QString& kategorie, bool prvni, const TPlochyPorostu& plochy) {
            auto* item = dynamic_cast<TPorostyPoKategoriich*>(NovyPrvek());
            if (!item) return;
            item->NKategorie = kategorie;
            item->NOdd = compartment.ODD();
            item->NDil = dil->DIL();
            item->NPor = por->POR();
            (prvni ? item->NPlocha : item->NPrekryv) = plochy.pupfl;
        });
}

TStatTabulka TPorostyPoKategoriichMN::Tabulka()
{
    const auto& sloupce = TPorostyPoKategoriich::Sloupce();
    TStatTabulka t;
    t.label = QStringLiteral("PorPoKtg");
    t.fields = sloupce.Pole();
    t.primaryIndex = QStringLiteral("KATEG;ODD;DIL;POR");
    for (int i = 0; i < Count(); ++i)
        if (auto* item = dynamic_cast<TPorostyPoKategoriich*>(Get(i))) {
            t.rows.push_back(sloupce.Radek(*item));
            t.rowLabels << QStringLiteral("%1 %2%3%4")
                               .arg(item->NKategorie)
                               .arg(item->NOdd)
                               .arg(item->NDil, item->NPor);
        }
    return t;
}

TPlanReadPlan TPorostyPoKategoriichMN::PlanCteni() const { return CtenePlochy(); }

// ---- split by kind of land ----------------------------------------------------------------------

KAVRA_IMPLEMENT(TPorostyPoKategoriichBzlJP, kUnit)

const TSloupcePolozky<TPorostyPoKategoriichBzlJP>& TPorostyPoKategoriichBzlJP::Sloupce()
{
    using T = TPorostyPoKategoriichBzlJP;
    static const TSloupcePolozky<T> s {
        {
            {"NKategorie", &T::NKategorie},
            {"NOdd", &T::NOdd},
            {"NDil", &T::NDil},
            {"NPor", &T::NPor},
            {"NPlochaPorostni", &T::NPlochaPorostni},
            {"NPlochaBZL", &T::NPlochaBZL},
            {"NPlochaJP", &T::NPlochaJP},
            {"NPlochaPUPFL", &T::NPlochaPUPFL},
            {"NPrekryvPorostni", &T::NPrekryvPorostni},
            {"NPrekryvBZL", &T::NPrekryvBZL},
            {"NPrekryvJP", &T::NPrekryvJP},
            {"NPrekryvPUPFL", &T::NPrekryvPUPFL},
        },
        {
            {"KATEG", TFieldType::ftString, 4, "NKategorie"},
            {"ODD", TFieldType::ftInteger, 0, "NOdd"},
            {"DIL", TFieldType::ftString, 1, "NDil"},
            {"POR", TFieldType::ftString, 1, "NPor"},
            {"PLOCHPUPFL", TFieldType::ftFloat, 0, nullptr,
                &PlochaRadku<T, &T::NPlochaPUPFL, &T::NPrekryvPUPFL>},
            {"PLOCHPor", TFieldType::ftFloat, 0, nullptr,
                &PlochaRadku<T, &T::NPlochaPorostni, &T::NPrekryvPUPFL>},
            {"PLOCHBzl", TFieldType::ftFloat, 0, nullptr, &PlochaRadku<T, &T::NPlochaBZL, &T::NPrekryvPUPFL>},
            {"PLOCHJp", TFieldType::ftFloat, 0, nullptr, &PlochaRadku<T, &T::NPlochaJP, &T::NPrekryvPUPFL>},
            {"PREKRPUPFL", TFieldType::ftFloat, 0, "NPrekryvPUPFL"},
            {"PREKRPor", TFieldType::ftFloat, 0, "NPrekryvPorostni"},
            {"PREKRBzl", TFieldType::ftFloat, 0, "NPrekryvBZL"},
            {"PREKRJp", TFieldType::ftFloat, 0, "NPrekryvJP"},
        },
    };
    return s;
}

void TPorostyPoKategoriichBzlJP::DescribeClass(TClassBuilder<TPorostyPoKategoriichBzlJP>& b)
{
    Sloupce().Publish(b);
}

KAVRA_IMPLEMENT(TPorostyPoKategoriichBzlJpMN, kUnit)

TPorostyPoKategoriichBzlJpMN::TPorostyPoKategoriichBzlJpMN()
{
    FClass = &TPorostyPoKategoriichBzlJP::StaticClass();
    SetPredponaName(QStringLiteral("PorPoKtgBzlJp"));
}

void TPorostyPoKategoriichBzlJpMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdouKategorii(compartment,
        [&](TDilec* dil, TPorost* por, const QString& kategorie, bool prvni, const TPlochyPorostu& plochy) {
            auto* item = dynamic_cast<TPorostyPoKategoriichBzlJP*>(NovyPrvek());
            if (!item) return;
            item->NKategorie = kategorie;
            item->NOdd = compartment.ODD();
            item->NDil = dil->DIL();
            item->NPor = por->POR();
            if (prvni) {
                item->NPlochaPUPFL = plochy.pupfl;
                item->NPlochaPorostni = plochy.porostni;
                item->NPlochaBZL = plochy.bezlesi;
                item->NPlochaJP = plochy.jine;
            } else {
                item->NPrekryvPUPFL = plochy.pupfl;
                item->NPrekryvPorostni = plochy.porostni;
                item->NPrekryvBZL = plochy.bezlesi;
                item->NPrekryvJP = plochy.jine;
            }
        });
}

TStatTabulka TPorostyPoKategoriichBzlJpMN::Tabulka()
{
    const auto& sloupce = TPorostyPoKategoriichBzlJP::Sloupce();
    TStatTabulka t;
    t.label = QStringLiteral("PorKtgBzJ");
    t.fields = sloupce.Pole();
    t.primaryIndex = QStringLiteral("KATEG;ODD;DIL;POR");
    for (int i = 0; i < Count(); ++i)
        if (auto* item = dynamic_cast<TPorostyPoKategoriichBzlJP*>(Get(i))) {
            t.rows.push_back(sloupce.Radek(*item));
            t.rowLabels << QStringLiteral("%1 %2%3%4")
                               .arg(item->NKategorie)
                               .arg(item->NOdd)
                               .arg(item->NDil, item->NPor);
        }
    return t;
}

TPlanReadPlan TPorostyPoKategoriichBzlJpMN::PlanCteni() const { return CtenePlochy(); }

void RegisterStandCategoryStatistics()
{
    RegisterKavraClass<TPorostyPoKategoriich>();
    RegisterKavraClass<TPorostyPoKategoriichMN>();
    RegisterKavraClass<TPorostyPoKategoriichBzlJP>();
    RegisterKavraClass<TPorostyPoKategoriichBzlJpMN>();
    RegisterStatisticSetFactory(
        QStringLiteral("PorostyPoKategoriichMN"), [] { return new TPorostyPoKategoriichMN(); });
    RegisterStatisticSetFactory(
        QStringLiteral("PorostyPoKategoriichBzlJpMN"), [] { return new TPorostyPoKategoriichBzlJpMN(); });
}
