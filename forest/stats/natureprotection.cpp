// Nature protection of a unit and of its compartments.
#include "forest/stats/natureprotection.h"

#include "core/model/registry.h"
#include "forest/codes/text.h"
#include "forest/records/areas.h"
#include "forest/records/multivalue.h"
#include "forest/records/protectiontexts.h"
#include "forest/unit/lesnicelek.h"
#include "platform/ui/userinteraction.h"

namespace {

const char* const kUnit = "Statistics";

using dx::tables::TFieldType;

QString Text(TElement* e, const char* property)
{
    return e->GetPropertyStringByName(QLatin1String(property));
}

// A failure of the item lookup, told with the last step reached.
void ReportLookupFailure(int step)
{
    dx::ui::ui().message(QString::fromUtf8("najdiNeboVytvorPrvekOchr chyba č.:") + QString::number(step),
        dx::ui::MessageKind::Error);
}

// The protection statistics read the areal records whole (their codes and
// names), the stands' special statuses and organisation levels.
TPlanReadPlan PlanOchrany()
{
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    for (TPlanLevel level : {TPlanLevel::Dilec, TPlanLevel::Porost, TPlanLevel::ZvlSt, TPlanLevel::Skupina,
             TPlanLevel::Bezlesi, TPlanLevel::JinyPozemek, TPlanLevel::Ostatni})
        plan.WholeLevel(level);
    return plan;
}

template <class T> void PopisPlochy(TClassBuilder<T>& b)
{
    b.prop(
         "porPuda", [](T* t) { return t->porPuda; }, [](T* t, double v) { t->porPuda = v; })
        .never();
    b.prop(
         "Bzl_Pl", [](T* t) { return t->Bzl_Pl; }, [](T* t, double v) { t->Bzl_Pl = v; })
        .never();
    b.prop(
         "Jine_Pl", [](T* t) { return t->Jine_Pl; }, [](T* t, double v) { t->Jine_Pl = v; })
        .never();
    b.prop(
         "Ost_PL", [](T* t) { return t->Ost_PL; }, [](T* t, double v) { t->Ost_PL = v; })
        .never();
}

template <class T> void PopisOchrany(TClassBuilder<T>& b)
{
    b.prop(
         "OchrPrir", [](T* t) { return t->OchrPrir; }, [](T* t, const QString& v) { t->OchrPrir = v; })
        .never();
    b.prop(
         "SpecOchr", [](T* t) { return t->SpecOchr; }, [](T* t, qint32 v) { t->SpecOchr = v; })
        .never();
    b.prop(
         "OchrJmeno", [](T* t) { return t->OchrJmeno; }, [](T* t, const QString& v) { t->OchrJmeno = v; })
        .never();
    b.prop(
         "Zona", [](T* t) { return t->Zona; }, [](T* t, const QString& v) { t->Zona = v; })
        .never();
}

bool StejnaKategorie(const QString& a, const QString& b)
{
    return RemoveSpaces(a).toUpper() == RemoveSpaces(b).toUpper();
}

}  // namespace

// ---- protection entries --------------------------------------------------------------------

std::vector<TOchranaPrvku> OchranaPrvku(TLesniPlosnyPrvek* e)
{
    std::vector<TOchranaPrvku> out;
    const QString nula = QStringLiteral("0");
    // A listed 0 is how a record without such protection is stored (a
    // loaded "0" becomes a row holding 0): no protected area.
    auto list = [&](const char* kind, TNasobny_LongIntMN* set, QString (TLesniPlosnyPrvek::*name)(int)) {
        for (int i = 0; i < set->Count(); ++i)
            if (TNasobny_LongInt* n = set->At(i); n && n->CISLO_LongInt() > 0)
                out.push_back({QLatin1String(kind), n->CISLO_LongInt(), nula, (e->*name)(i)});
    };
    list("EVL", e->EVL_KODmn(), &TLesniPlosnyPrvek::GetIEVL_Nazev);
    list("NPP", e->NPP_KODmn(), &TLesniPlosnyPrvek::GetINPP_Nazev);
    list("NPR", e->NPR_KODmn(), &TLesniPlosnyPrvek::GetINPR_Nazev);
    if (TPorost* stand = e->OwnerPorost()) {
        TZvlStMN* statuses = stand->ZvlStMn();
        for (int i = 0; i < statuses->Count(); ++i)
            if (TZvlSt* s = statuses->At(i))
                out.push_back({QStringLiteral("ZvlSt"), qint32(DigitsToIntSafe(Text(s, "ZVL_STATUT"))), nula,
                    Text(s, "ZVL_STATUT_nazevZkr")});
    }
    const TLesniPlosnyPrvekCols& c = e->m_cPlosny;
    if (c.FPO_KOD > 0) out.push_back({QStringLiteral("PO"), c.FPO_KOD, nula, Text(e, "PO_Nazev")});
    if (c.FCHKO_KOD > 0)
        out.push_back(
            {QStringLiteral("CHKO"), c.FCHKO_KOD, QString::number(c.FCHKO_Z_KOD), Text(e, "CHKO_Nazev")});
    if (c.FNP_KOD > 0)
        out.push_back({QStringLiteral("NP"), c.FNP_KOD, Text(e, "NP_Z_KOD_2020"), Text(e, "NP_Nazev")});
    if (c.FPP_KOD > 0) out.push_back({QStringLiteral("PP"), c.FPP_KOD, nula, Text(e, "PP_Nazev")});
    if (c.FPR_KOD > 0) out.push_back({QStringLiteral("PR"), c.FPR_KOD, nula, Text(e, "PR_Nazev")});
    if (c.FSCHU_KOD > 0) out.push_back({QStringLiteral("SCHU"), c.FSCHU_KOD, nula, Text(e, "SCHU_Nazev")});
    return out;
}

double* PlochaDleTridy(TLesniPlosnyPrvek* e, double& porPuda, double& bzl, double& jine, double& ost)
{
    if (dynamic_cast<TPorostniSkupina*>(e)) return &porPuda;
    if (dynamic_cast<TBezlesi*>(e)) return &bzl;
    if (dynamic_cast<TJinyPozemek*>(e)) return &jine;
    if (dynamic_cast<TOstatni*>(e)) return &ost;
    return nullptr;
}

// ---- the unit ----------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TPlochyOchrPrir, kUnit)

void TPlochyOchrPrir::DescribeClass(TClassBuilder<TPlochyOchrPrir>& b)
{
    PopisOchrany(b);
    PopisPlochy(b);
    b.readOnly("OchrPrir_SpecOchr_Zona", &TPlochyOchrPrir::OchrPrir_SpecOchr_Zona).never();
}

QString TPlochyOchrPrir::OchrPrir_SpecOchr_Zona() const
{
    return PadLeft(OchrPrir, 5, QLatin1Char('-')) + PadLeft(QString::number(SpecOchr), 10, QLatin1Char('-'))
        + Zona;
}

KAVRA_IMPLEMENT(TPlochyOchrPrirMN, kUnit)

TPlochyOchrPrirMN::TPlochyOchrPrirMN()
{
    FClass = &TPlochyOchrPrir::StaticClass();
    SetPredponaName(QStringLiteral("PlOchrPrir"));
}

void TPlochyOchrPrirMN::DescribeClass(TClassBuilder<TPlochyOchrPrirMN>& b)
{
    using T = TPlochyOchrPrirMN;
    b.prop(
         "plochaLHC", [](T* t) { return t->plochaLHC; }, [](T* t, double v) { t->plochaLHC = v; })
        .never();
}

TPlochyOchrPrir* TPlochyOchrPrirMN::najdiNeboVytvorPrvekOchr(
    const QString& VOchrPrir, qint32 VSpecOchr, const QString& VOchrJmeno, const QString& VZona)
{
    int step = 1;
    try {
        step = 2;
        for (int i = 0; i < Count(); ++i) {
            step = 3;
            auto* item = dynamic_cast<TPlochyOchrPrir*>(Get(i));
            step = 4;
            if (item && item->OchrPrir == VOchrPrir && item->Zona == VZona && item->SpecOchr == VSpecOchr)
                return item;
            step = 8;
        }
        step = 10;
        auto* item = new TPlochyOchrPrir();
        item->OchrPrir = VOchrPrir;
        item->SpecOchr = VSpecOchr;
        item->OchrJmeno = VOchrJmeno;
        item->Zona = VZona;
        step = 15;
        item->SetName(item->OchrPrir_SpecOchr_Zona());
        AddElement(item);
        step = 20;
        if (!ListsElement(item)) return nullptr;  // refused (told by the set)
        step = 21;
        return item;
    } catch (const std::exception&) {
        ReportLookupFailure(step);
        return nullptr;
    }
}

void TPlochyOchrPrirMN::PripoctiLesniPlosnyPrvek(TLesniPlosnyPrvek* VPrv)
{
    if (!VPrv) return;
    const double plocha = Plocha(VPrv);
    for (const TOchranaPrvku& o : OchranaPrvku(VPrv)) {
        TPlochyOchrPrir* item = najdiNeboVytvorPrvekOchr(o.OchrPrir, o.SpecOchr, o.OchrJmeno, o.Zona);
        if (!item) continue;
        if (double* sum = PlochaDleTridy(VPrv, item->porPuda, item->Bzl_Pl, item->Jine_Pl, item->Ost_PL))
            *sum += plocha;
    }
}

void TPlochyOchrPrirMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    plochaLHC += PlochaPUPFL(&compartment) + PlochaOSTATNI(&compartment);
    ProKazdyPlosnyPrvek(
        compartment, [&](TDilec*, TPorost*, TLesniPlosnyPrvek* e) { PripoctiLesniPlosnyPrvek(e); });
}

TPlanReadPlan TPlochyOchrPrirMN::PlanCteni() const { return PlanOchrany(); }

std::unique_ptr<TPlochyOchrPrirMN> TPlochyOchrPrirMN::vyberPodleOchrPrir(const QString& VOchrPrir)
{
    auto out = std::make_unique<TPlochyOchrPrirMN>();
    for (int i = 0; i < Count(); ++i)
        if (auto* item = dynamic_cast<TPlochyOchrPrir*>(Get(i)))
            if (StejnaKategorie(item->OchrPrir, VOchrPrir)) out->AddElement(item);
    if (out->Count() > 0) out->setridPodlePropertyString(QStringLiteral("OchrPrir_SpecOchr_Zona"), true);
    return out;
}

TStatTabulka TPlochyOchrPrirMN::Tabulka()
{
    if (Count() > 0) setridPodlePropertyString(QStringLiteral("OchrPrir_SpecOchr_Zona"), false);
    TStatTabulka t;
    t.label = QStringLiteral("PlOchrPrir");
    t.indexText = false;
    t.fields = {{QStringLiteral("OchrPrir"), TFieldType::ftString, 6},
        {QStringLiteral("SpecOchr"), TFieldType::ftInteger, 0},
        {QStringLiteral("OchrJmeno"), TFieldType::ftString, 255},
        {QStringLiteral("Zona"), TFieldType::ftString, 4},
        {QStringLiteral("porPuda"), TFieldType::ftFloat, 0},
        {QStringLiteral("Bzl_Pl"), TFieldType::ftFloat, 0},
        {QStringLiteral("Jine_Pl"), TFieldType::ftFloat, 0},
        {QStringLiteral("Ost_PL"), TFieldType::ftFloat, 0}};
    for (int i = 0; i < Count(); ++i)
        if (auto* item = dynamic_cast<TPlochyOchrPrir*>(Get(i))) {
            t.rows.push_back({item->OchrPrir, item->SpecOchr, item->OchrJmeno, item->Zona, item->porPuda,
                item->Bzl_Pl, item->Jine_Pl, item->Ost_PL});
            t.rowLabels << item->OchrPrir_SpecOchr_Zona();
        }
    return t;
}

// ---- per compartment ------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TDilPorPSK, kUnit)

void TDilPorPSK::DescribeClass(TClassBuilder<TDilPorPSK>& b)
{
    using T = TDilPorPSK;
    b.prop(
         "Dil", [](T* t) { return t->Dil; }, [](T* t, const QString& v) { t->Dil = v; })
        .never();
    b.prop(
         "Por", [](T* t) { return t->Por; }, [](T* t, const QString& v) { t->Por = v; })
        .never();
    b.prop(
         "Psk", [](T* t) { return t->Psk; }, [](T* t, const QString& v) { t->Psk = v; })
        .never();
    b.readOnly("DilPor", &T::DilPor).never();
}

KAVRA_IMPLEMENT(TDilPorPskMN, kUnit)

TDilPorPskMN::TDilPorPskMN()
{
    FClass = &TDilPorPSK::StaticClass();
    SetPredponaName(QStringLiteral("DilPorPSK"));
}

KAVRA_IMPLEMENT(TSkupinyOchrPrir, kUnit)

TSkupinyOchrPrir::TSkupinyOchrPrir()
{
    m_casti = new TDilPorPskMN();
    AddElement(m_casti);
}

void TSkupinyOchrPrir::DescribeClass(TClassBuilder<TSkupinyOchrPrir>& b)
{
    using T = TSkupinyOchrPrir;
    PopisOchrany(b);
#define DX_TEXT(name)                                                                                        \
    b.prop(                                                                                                  \
         #name, [](T* t) { return t->name; }, [](T* t, const QString& v) { t->name = v; })                   \
        .never();
    DX_TEXT(OrgUR1Och)
    DX_TEXT(OrgUR2Och)
    DX_TEXT(OrgUR3Och)
    DX_TEXT(OrgUR1OchNazev)
    DX_TEXT(OrgUR2OchNazev)
    DX_TEXT(OrgUR3OchNazev)
    DX_TEXT(ZkrDilPorPSK)
#undef DX_TEXT
    b.prop(
         "OddOch", [](T* t) { return t->OddOch; }, [](T* t, qint32 v) { t->OddOch = v; })
        .never();
    PopisPlochy(b);
    b.readOnly("DilPorPskMN", &T::DilPorPskMN).never();
    b.readOnly("OrgUROchNazvy", &T::OrgUROchNazvy).never();
    b.readOnly("OchrPrir_SpecOchr_Zona_Orgur_ODD", &T::OchrPrir_SpecOchr_Zona_Orgur_ODD).never();
}

QString TSkupinyOchrPrir::OrgUROchNazvy() const
{
    QStringList parts;
    for (const QString* n : {&OrgUR1OchNazev, &OrgUR2OchNazev, &OrgUR3OchNazev})
        if (!n->isEmpty() && !n->startsWith(QLatin1Char('*'))) parts << *n;
    return parts.join(QLatin1Char(','));
}

QString TSkupinyOchrPrir::OchrPrir_SpecOchr_Zona_Orgur_ODD() const
{
    const QChar m = QLatin1Char('-');
    return PadLeft(OchrPrir, 5, m) + PadLeft(QString::number(SpecOchr), 10, m) + Zona
        + PadLeft(OrgUR1Och, 5, m) + PadLeft(OrgUR2Och, 5, m) + PadLeft(OrgUR3Och, 5, m)
        + PadLeft(QString::number(OddOch), 4, m);
}

void TSkupinyOchrPrir::SestavZkrDilPorPSK(TOddeleni& c)
{
    TDilPorPskMN* s = m_casti;
    QString text;
    if (s->Count() == dx::prottext::pocetSkupBzlJpOst(&c)) {
        ZkrDilPorPSK = QStringLiteral("Celé odd.") + QString::number(c.ODD());
        return;
    }
    TDilecMN* dilce = c.DilecMN();
    for (int i = 0; i < dilce->Count(); ++i) {
        TDilec* d = dilce->At(i);
        if (!d) continue;
        if (s->PocetPrvkuPodleHodnotyProperty(QStringLiteral("Dil"), d->DIL())
            == dx::prottext::pocetSkupBzlJpOst(d)) {
            text += d->DIL() + QLatin1Char(',');
            continue;
        }
        TPorostMN* porosty = d->PorostMN();
        for (int k = 0; k < porosty->Count(); ++k) {
            TPorost* p = porosty->At(k);
            if (!p) continue;
            const QString key = d->DIL() + p->POR();
            const int count = s->PocetPrvkuPodleHodnotyProperty(QStringLiteral("DilPor"), key);
            if (count == 0) continue;
            if (count == dx::prottext::pocetSkupBzlJpOst(p)) {
                text += key + QLatin1Char(',');
                continue;
            }
            text += key + QLatin1Char('(');
            for (int n = 0; n < s->Count(); ++n)
                if (auto* part = dynamic_cast<TDilPorPSK*>(s->Get(n)))
                    if (part->DilPor() == key) text += RemoveSpaces(part->Psk) + QLatin1Char(',');
            text.chop(1);
            text += QStringLiteral("),");
        }
    }
    if (text.endsWith(QLatin1Char(','))) text.chop(1);
    ZkrDilPorPSK = text;
}

KAVRA_IMPLEMENT(TSkupinyOchrPrirMN, kUnit)

TSkupinyOchrPrirMN::TSkupinyOchrPrirMN()
{
    FClass = &TSkupinyOchrPrir::StaticClass();
    SetPredponaName(QStringLiteral("SkOchrPrir"));
}

void TSkupinyOchrPrirMN::DescribeClass(TClassBuilder<TSkupinyOchrPrirMN>& b)
{
    using T = TSkupinyOchrPrirMN;
    b.prop(
         "IPrvnihoRadkuODD", [](T* t) { return t->IPrvnihoRadkuODD; },
         [](T* t, qint32 v) { t->IPrvnihoRadkuODD = v; })
        .never();
}

TSkupinyOchrPrir* TSkupinyOchrPrirMN::najdiNeboVytvorPrvekOchr(const QString& VOchrPrir, qint32 VSpecOchr,
    const QString& VOchrJmeno, const QString& VZona, const QString& VOrgUR1Och, const QString& VOrgUR2Och,
    const QString& VOrgUR3Och, qint32 VOddOch, const QString& VOrgUR1OchNazev, const QString& VOrgUR2OchNazev,
    const QString& VOrgUR3OchNazev)
{
    int step = 1;
    try {
        step = 2;
        for (int i = std::max(0, int(IPrvnihoRadkuODD)); i < Count(); ++i) {
            step = 3;
            auto* item = dynamic_cast<TSkupinyOchrPrir*>(Get(i));
            step = 4;
            if (item && item->OchrPrir == VOchrPrir && item->Zona == VZona && item->OrgUR1Och == VOrgUR1Och
                && item->OrgUR2Och == VOrgUR2Och && item->OrgUR3Och == VOrgUR3Och
                && item->SpecOchr == VSpecOchr && item->OddOch == VOddOch)
                return item;
            step = 8;
        }
        step = 10;
        auto* item = new TSkupinyOchrPrir();
        item->OchrPrir = VOchrPrir;
        item->SpecOchr = VSpecOchr;
        item->OchrJmeno = VOchrJmeno;
        item->Zona = VZona;
        item->OrgUR1Och = VOrgUR1Och;
        item->OrgUR2Och = VOrgUR2Och;
        item->OrgUR3Och = VOrgUR3Och;
        item->OddOch = VOddOch;
        item->OrgUR1OchNazev = VOrgUR1OchNazev;
        item->OrgUR2OchNazev = VOrgUR2OchNazev;
        item->OrgUR3OchNazev = VOrgUR3OchNazev;
        step = 19;
        item->SetName(item->OchrPrir_SpecOchr_Zona_Orgur_ODD());
        AddElement(item);
        step = 20;
        if (!ListsElement(item)) return nullptr;
        step = 21;
        return item;
    } catch (const std::exception&) {
        ReportLookupFailure(step);
        return nullptr;
    }
}

void TSkupinyOchrPrirMN::PripoctiLesniPlosnyPrvek(TLesniPlosnyPrvek* VPrv, TOddeleni& c)
{
    if (!VPrv) return;
    TPorost* stand = VPrv->OwnerPorost();
    TDilec* dil = stand ? stand->OwnerDilec() : nullptr;
    const std::vector<TOchranaPrvku> entries = OchranaPrvku(VPrv);
    if (entries.empty()) return;
    QString org[3], names[3];
    if (stand)
        for (int i = 0; i < 3; ++i) {
            org[i] = Text(stand, QStringLiteral("ORG_UROVEN%1").arg(i + 1).toLatin1().constData());
            names[i] = Text(stand, QStringLiteral("ORG_UROVEN%1_nazev").arg(i + 1).toLatin1().constData());
        }
    const double plocha = Plocha(VPrv);
    auto* psk = dynamic_cast<TPorostniSkupina*>(VPrv);
    auto* jiny = dynamic_cast<TLesniPlosnyNeporostniPrvek*>(VPrv);
    const QString mark = psk ? psk->PSK() : jiny ? jiny->Ozn() : QString();
    for (const TOchranaPrvku& o : entries) {
        TSkupinyOchrPrir* item = najdiNeboVytvorPrvekOchr(o.OchrPrir, o.SpecOchr, o.OchrJmeno, o.Zona, org[0],
            org[1], org[2], c.ODD(), names[0], names[1], names[2]);
        if (!item) continue;
        if (double* sum = PlochaDleTridy(VPrv, item->porPuda, item->Bzl_Pl, item->Jine_Pl, item->Ost_PL))
            *sum += plocha;
        auto* part = new TDilPorPSK();
        part->Dil = dil ? dil->DIL() : QString();
        part->Por = stand ? stand->POR() : QString();
        part->Psk = mark;
        item->DilPorPskMN()->AddElement(part);
    }
}

void TSkupinyOchrPrirMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    IPrvnihoRadkuODD = Count();
    ProKazdyPlosnyPrvek(compartment,
        [&](TDilec*, TPorost*, TLesniPlosnyPrvek* e) { PripoctiLesniPlosnyPrvek(e, compartment); });
    for (int i = IPrvnihoRadkuODD; i < Count(); ++i)
        if (auto* item = dynamic_cast<TSkupinyOchrPrir*>(Get(i))) item->SestavZkrDilPorPSK(compartment);
}

TPlanReadPlan TSkupinyOchrPrirMN::PlanCteni() const { return PlanOchrany(); }

std::unique_ptr<TSkupinyOchrPrirMN> TSkupinyOchrPrirMN::vyberPodleOchrPrir(const QString& VOchrPrir)
{
    auto out = std::make_unique<TSkupinyOchrPrirMN>();
    for (int i = 0; i < Count(); ++i)
        if (auto* item = dynamic_cast<TSkupinyOchrPrir*>(Get(i)))
            if (StejnaKategorie(item->OchrPrir, VOchrPrir)) out->AddElement(item);
    if (out->Count() > 0)
        out->setridPodlePropertyString(QStringLiteral("OchrPrir_SpecOchr_Zona_Orgur_ODD"), true);
    return out;
}

bool TSkupinyOchrPrirMN::ZmenaOchrLokality(int iv)
{
    if (iv <= 0 || iv >= Count()) return true;
    auto* a = dynamic_cast<TSkupinyOchrPrir*>(Get(iv));
    auto* b = dynamic_cast<TSkupinyOchrPrir*>(Get(iv - 1));
    return !a || !b || a->SpecOchr != b->SpecOchr;
}

bool TSkupinyOchrPrirMN::ZmenaOchrLokalityCiZony(int iv)
{
    if (iv <= 0 || iv >= Count()) return true;
    auto* a = dynamic_cast<TSkupinyOchrPrir*>(Get(iv));
    auto* b = dynamic_cast<TSkupinyOchrPrir*>(Get(iv - 1));
    return !a || !b || !(a->SpecOchr == b->SpecOchr && a->Zona == b->Zona);
}

bool TSkupinyOchrPrirMN::ZmenaOrgUr(int iv)
{
    if (ZmenaOchrLokalityCiZony(iv)) return true;
    auto* a = dynamic_cast<TSkupinyOchrPrir*>(Get(iv));
    auto* b = dynamic_cast<TSkupinyOchrPrir*>(Get(iv - 1));
    return a->OrgUR1Och != b->OrgUR1Och || a->OrgUR2Och != b->OrgUR2Och || a->OrgUR3Och != b->OrgUR3Och;
}

TStatTabulka TSkupinyOchrPrirMN::Tabulka()
{
    if (Count() > 0) setridPodlePropertyString(QStringLiteral("OchrPrir_SpecOchr_Zona_Orgur_ODD"), false);
    TStatTabulka t;
    t.label = QStringLiteral("PlOchrPrir");
    t.indexText = false;
    auto text = [](const char* name, int width) {
        return TStatPole {QLatin1String(name), TFieldType::ftString, width};
    };
    auto number = [](const char* name, TFieldType type) { return TStatPole {QLatin1String(name), type, 0}; };
    t.fields = {text("OchrPrir", 6), number("SpecOchr", TFieldType::ftInteger), text("OchrJmeno", 255),
        text("Zona", 4), text("OrgUr1", 4), text("OrgUr2", 4), text("OrgUr3", 4), text("OrU1Naz", 50),
        text("OrU2Naz", 50), text("OrU3Naz", 50), number("ODD", TFieldType::ftInteger),
        text("DilPorPsk", 255), number("porPuda", TFieldType::ftFloat), number("Bzl_Pl", TFieldType::ftFloat),
        number("Jine_Pl", TFieldType::ftFloat), number("Ost_PL", TFieldType::ftFloat)};
    for (int i = 0; i < Count(); ++i)
        if (auto* item = dynamic_cast<TSkupinyOchrPrir*>(Get(i))) {
            t.rows.push_back({item->OchrPrir, item->SpecOchr, item->OchrJmeno, item->Zona, item->OrgUR1Och,
                item->OrgUR2Och, item->OrgUR3Och, item->OrgUR1OchNazev, item->OrgUR2OchNazev,
                item->OrgUR3OchNazev, item->OddOch, item->ZkrDilPorPSK, item->porPuda, item->Bzl_Pl,
                item->Jine_Pl, item->Ost_PL});
            t.rowLabels << item->OchrPrir_SpecOchr_Zona_Orgur_ODD();
        }
    return t;
}

void RegisterNatureProtectionStatistics()
{
    RegisterKavraClass<TPlochyOchrPrir>();
    RegisterKavraClass<TPlochyOchrPrirMN>();
    RegisterKavraClass<TDilPorPSK>();
    RegisterKavraClass<TDilPorPskMN>();
    RegisterKavraClass<TSkupinyOchrPrir>();
    RegisterKavraClass<TSkupinyOchrPrirMN>();
    RegisterStatisticSetFactory(QStringLiteral("PlochyOchrPrirMN"), [] { return new TPlochyOchrPrirMN(); });
    RegisterStatisticSetFactory(QStringLiteral("SkupinyOchrPrirMN"), [] { return new TSkupinyOchrPrirMN(); });
}
