#include "forest/operations/ownerparcels.h"

#include "core/model/properties.h"
#include "forest/codes/ciselnik.h"
#include "forest/operations/walk.h"
#include "forest/records/areas.h"
#include "forest/rules/codeitems.h"
#include "platform/errors/exception.h"

void DoplnOlH_DleTb_Majetky(TOddeleni& o)
{
    ForEachStand(o, [](TPorost& p) {
        QString manager = GetPublishedPropText(&p, QStringLiteral("OlH_DleTb_Majetky"));
        // A lookup that finds no table or no row answers a marker ("*zz1*",
        // "*zz2*" + code), which is no manager code.
        if (manager.startsWith(QLatin1Char('*')) || manager.contains(QLatin1String("*zz"))) manager.clear();
        SetPublishedPropText(&p, QStringLiteral("OLH_XML"), manager);
    });
}

void DoplnORPdleKU6(TOddeleni& o)
{
    ForEachAreaRecord(o, true, [](TLesniPlosnyPrvek& r) {
        int orp = 0;
        if (tciselnik* codeLists = r.Ciselnik()) codeLists->VypORP(r.m_cPlosny.FKU_KOD1, orp);
        // Written through the property, which stores the office in the
        // form the unit's cadastre-code setting asks for.
        SetPublishedPropText(&r, QStringLiteral("LES_URAD"), QString::number(orp));
    });
}

void DoplnCastParcely(TOddeleni& o)
{
    ForEachStand(o, [](TPorost& p) {
        // Reading the current parcel part makes an empty one in an empty set.
        auto each = [](auto* set) {
            const int n = set->Count();
            for (int i = 0; i < n; ++i)
                if (auto* r = set->At(i)) r->CastParcely();
        };
        each(p.PorostniSkupinaMN());
        each(p.BezlesiMN());
        each(p.JinyPozemekMN());
    });
}

void DoplnPlochyMajitelu(TOddeleni& o, TKodPlochaMN& KodPlochaMN)
{
    ForEachStand(o, [&](TPorost& p) {
        const QString owner = p.Texts().Get(TPorost_FMAJ_KOD);
        KodPlochaMN.SetNovyNeboAktualniPrvek(owner);
        auto* sum = dynamic_cast<TKodPlocha*>(KodPlochaMN.AktualniPrvek());
        if (!sum) return;
        sum->m_texts.Set(TKodPlocha::kKod, owner);
        sum->m_c.FPlocha += PlochaPUPFL(&p);
    });
}

TKodPlochaMN& KodPlochaMNParametr(const TOperationArgs& a, int i)
{
    if (auto* set = dynamic_cast<TKodPlochaMN*>(a.Element(i))) return *set;
    throw Exception(
        QStringLiteral("Parametr číslo %1 operace má být množina ploch majitelů (TKodPlochaMN).").arg(i + 1));
}

void AddOwnerParcelOperations(TOperationTable& t)
{
    const QString family = QStringLiteral("Majitelé, parcely a katastry");
    t.push_back({QStringLiteral("DoplnOlH_DleTb_Majetky"), QStringLiteral("Doplň OLH dle tabulky majetků"),
        family, {}, TOperationKind::Edit, false,
        [](TOddeleni& o, TOperationArgs&) { DoplnOlH_DleTb_Majetky(o); }});
    t.push_back({QStringLiteral("DoplnORPdleKU6"), QStringLiteral("Doplň ORP dle katastrálního území"),
        family, {}, TOperationKind::Edit, false, [](TOddeleni& o, TOperationArgs&) { DoplnORPdleKU6(o); }});
    t.push_back({QStringLiteral("DoplnCastParcely"), QStringLiteral("Doplň části parcel"), family, {},
        TOperationKind::Edit, false, [](TOddeleni& o, TOperationArgs&) { DoplnCastParcely(o); }});
    t.push_back({QStringLiteral("DoplnPlochyMajitelu"), QStringLiteral("Sečti plochy majitelů"), family,
        {{QStringLiteral("KodPlochaMN"), TParamKind::Element, QStringLiteral("Množina ploch majitelů"), {}}},
        TOperationKind::Count, false,
        [](TOddeleni& o, TOperationArgs& a) { DoplnPlochyMajitelu(o, KodPlochaMNParametr(a, 0)); }});
    // A stand's owner and its area of forest land, summed from its stand
    // groups, barren land, other land and other areas (whose areas may
    // follow their storeys): those levels whole, not the species below.
    t.back().plan = [] {
        TPlanReadPlan p = TPlanReadPlan::Nothing();
        for (TPlanLevel l : {TPlanLevel::Oddeleni, TPlanLevel::Dilec, TPlanLevel::Porost, TPlanLevel::Prekryv,
                 TPlanLevel::ZvlSt, TPlanLevel::Bezlesi, TPlanLevel::JinyPozemek, TPlanLevel::Ostatni,
                 TPlanLevel::Skupina, TPlanLevel::Etaz})
            p.WholeLevel(l);
        return p;
    };
}
