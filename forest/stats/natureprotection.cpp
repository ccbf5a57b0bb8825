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

// Reads through the published property rather than a field, so a misspelt name shows only at run
// time. The element must not be null.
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
    // Starts from a plan that reads nothing, so a level counts only when it is listed here. Code
    // that begins to use a property of another level has to add that level, in this one place for
    // both statistics.
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    for (TPlanLevel level : {TPlanLevel::Dilec, TPlanLevel::Porost, TPlanLevel::ZvlSt, TPlanLevel::Skupina,
             TPlanLevel::Bezlesi, TPlanLevel::JinyPozemek, TPlanLevel::Ostatni})
        plan.WholeLevel(level);
    return plan;
}

constexpr TFieldType S = TFieldType::ftString;
constexpr TFieldType I = TFieldType::ftInteger;
constexpr TFieldType F = TFieldType::ftFloat;

using U = TPlochyOchrPrir;
// In each row the first name is the published property and the second the field of the result
// table. A row with nullptr as the second name is published but gets no field. The last row needs
// that: sorting looks the key up by its property name, yet the key is no column of the table.
const TSloupecPrvku<U> kSloupceJednotky[] = {
    {"OchrPrir", "OchrPrir", S, 6, &U::OchrPrir},
    {"SpecOchr", "SpecOchr", I, 0, &U::SpecOchr},
    {"OchrJmeno", "OchrJmeno", S, 255, &U::OchrJmeno},
    {"Zona", "Zona", S, 4, &U::Zona},
    {"porPuda", "porPuda", F, 0, &U::porPuda},
    {"Bzl_Pl", "Bzl_Pl", F, 0, &U::Bzl_Pl},
    {"Jine_Pl", "Jine_Pl", F, 0, &U::Jine_Pl},
    {"Ost_PL", "Ost_PL", F, 0, &U::Ost_PL},
    {"OchrPrir_SpecOchr_Zona", nullptr, S, 0, +[](const U& u) { return u.OchrPrir_SpecOchr_Zona(); }},
};

using C = TDilPorPSK;
// None of these rows has a table field; they are here to be published. SestavZkrDilPorPSK counts
// parts through the property names "Dil" and "DilPor", so renaming either row breaks the compact
// list.
const TSloupecPrvku<C> kSloupceCasti[] = {
    {"Dil", nullptr, S, 0, &C::Dil},
    {"Por", nullptr, S, 0, &C::Por},
    {"Psk", nullptr, S, 0, &C::Psk},
    {"DilPor", nullptr, S, 0, +[](const C& c) { return c.DilPor(); }},
};

// The parts of the compartment are published after the compartment and
// written before the areas.
using K = TSkupinyOchrPrir;
// Property names and field names differ here, for example OddOch is written as ODD and
// OrgUR1OchNazev as OrU1Naz. ZkrDilPorPSK has two rows: the first has no field name, the second
// places it in the table as DilPorPsk, between ODD and the areas. The order of the rows with a
// field name is the order of the table's fields.
const TSloupecPrvku<K> kSloupceOddeleni[] = {
    {"OchrPrir", "OchrPrir", S, 6, &K::OchrPrir},
    {"SpecOchr", "SpecOchr", I, 0, &K::SpecOchr},
    {"OchrJmeno", "OchrJmeno", S, 255, &K::OchrJmeno},
    {"Zona", "Zona", S, 4, &K::Zona},
    {"OrgUR1Och", "OrgUr1", S, 4, &K::OrgUR1Och},
    {"OrgUR2Och", "OrgUr2", S, 4, &K::OrgUR2Och},
    {"OrgUR3Och", "OrgUr3", S, 4, &K::OrgUR3Och},
    {"OrgUR1OchNazev", "OrU1Naz", S, 50, &K::OrgUR1OchNazev},
    {"OrgUR2OchNazev", "OrU2Naz", S, 50, &K::OrgUR2OchNazev},
    {"OrgUR3OchNazev", "OrU3Naz", S, 50, &K::OrgUR3OchNazev},
    {"ZkrDilPorPSK", nullptr, S, 0, &K::ZkrDilPorPSK},
    {"OddOch", "ODD", I, 0, &K::OddOch},
    {"ZkrDilPorPSK", "DilPorPsk", S, 255, &K::ZkrDilPorPSK, nullptr, true},
    {"porPuda", "porPuda", F, 0, &K::porPuda},
    {"Bzl_Pl", "Bzl_Pl", F, 0, &K::Bzl_Pl},
    {"Jine_Pl", "Jine_Pl", F, 0, &K::Jine_Pl},
    {"Ost_PL", "Ost_PL", F, 0, &K::Ost_PL},
    {"OrgUROchNazvy", nullptr, S, 0, +[](const K& k) { return k.OrgUROchNazvy(); }},
    {"OchrPrir_SpecOchr_Zona_Orgur_ODD", nullptr, S, 0,
        +[](const K& k) { return k.OchrPrir_SpecOchr_Zona_Orgur_ODD(); }},
};

bool StejnaKategorie(const QString& a, const QString& b)
{
    // Both sides are normalised, so " N P", "np" and "NP" all name the same kind.
    return RemoveSpaces(a).toUpper() == RemoveSpaces(b).toUpper();
}

}  // namespace

// ---- protection entries --------------------------------------------------------------------

std::vector<TOchranaPrvku> OchranaPrvku(TLesniPlosnyPrvek* e)
{
    // A record may yield several entries, and both sets credit its full area to each, so areas
    // summed over the items can exceed the land itself. The order of the entries also decides the
    // order in which new items are appended.
    std::vector<TOchranaPrvku> out;
    const QString nula = QStringLiteral("0");
    // A listed 0 is how a record without such protection is stored (a
    // loaded "0" becomes a row holding 0): no protected area.
    auto list = [&](const char* kind, TNasobny_LongIntMN* set, QString (TLesniPlosnyPrvek::*name)(int)) {
        // The name is asked for by the position in the list, not by the code, so i has to keep
        // counting over the skipped zeros for code and name to stay paired.
        for (int i = 0; i < set->Count(); ++i)
            if (TNasobny_LongInt* n = set->At(i); n && n->CISLO_LongInt() > 0)
                out.push_back({QLatin1String(kind), n->CISLO_LongInt(), nula, (e->*name)(i)});
    };
    list("EVL", e->EVL_KODmn(), &TLesniPlosnyPrvek::GetIEVL_Nazev);
    list("NPP", e->NPP_KODmn(), &TLesniPlosnyPrvek::GetINPP_Nazev);
    list("NPR", e->NPR_KODmn(), &TLesniPlosnyPrvek::GetINPR_Nazev);
    // The statuses belong to the stand, so every record of the stand gets all of them. A status is
    // text and only its digits make the code: "A12" gives 12, and so falls under the same item as
    // a status "12".
    if (TPorost* stand = e->OwnerPorost()) {
        TZvlStMN* statuses = stand->ZvlStMn();
        for (int i = 0; i < statuses->Count(); ++i)
            if (TZvlSt* s = statuses->At(i))
                out.push_back({QStringLiteral("ZvlSt"), qint32(DigitsToIntSafe(Text(s, "ZVL_STATUT"))), nula,
                    Text(s, "ZVL_STATUT_nazevZkr")});
    }
    const TLesniPlosnyPrvekCols& c = e->m_cPlosny;
    if (c.FPO_KOD > 0) out.push_back({QStringLiteral("PO"), c.FPO_KOD, nula, Text(e, "PO_Nazev")});
    // The zone of CHKO is a number turned into text, while NP below takes its zone as text from a
    // property. Zones are therefore compared as strings everywhere, and park 12 in zones "A" and
    // "B" makes two items.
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

// Returns a pointer to one of the caller's four variables, so it is valid only as long as the item
// that holds them. A record of any other class gives nullptr, and the callers then add no area.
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

std::span<const TSloupecPrvku<TPlochyOchrPrir>> TPlochyOchrPrir::Sloupce() { return kSloupceJednotky; }

// Publishes the same column list that Tabulka writes from, so a new row there reaches both the
// properties and the table.
void TPlochyOchrPrir::DescribeClass(TClassBuilder<TPlochyOchrPrir>& b) { PublikujSloupce(b, Sloupce()); }

QString TPlochyOchrPrir::OchrPrir_SpecOchr_Zona() const
{
    // Kind NP, code 12 and zone A give "---NP--------12A". Padding on the left lines up the last
    // characters, so the digits of 9 and 12 are compared place by place in a text sort. The zone
    // stands last and is not padded.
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

// The name is not part of the key: a later record with the same kind, code and zone but another
// name joins the existing item, which keeps the name it was made with.
TPlochyOchrPrir* TPlochyOchrPrirMN::najdiNeboVytvorPrvekOchr(
    const QString& VOchrPrir, qint32 VSpecOchr, const QString& VOchrJmeno, const QString& VZona)
{
    // step exists only for the error message: each number marks the point passed last before an
    // exception. The values need not be consecutive, but each must stay unique within the method.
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
        // The result of adding is checked by asking whether the set now lists the item; a refused
        // item is not handed out, and callers skip that entry.
        if (!ListsElement(item)) return nullptr;  // refused (told by the set)
        step = 21;
        return item;
    } catch (const std::exception&) {
        ReportLookupFailure(step);
        return nullptr;
    }
}

// Adds the whole area once per entry. A stand group of area 3 in park 12 and in European sites 7
// and 8 adds 3 to porPuda of three items. A record without entries changes nothing here.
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
    // The total is taken from the compartment and not summed in the loop below, because there a
    // record in two protected areas would count twice and an unprotected one not at all.
    plochaLHC += PlochaPUPFL(&compartment) + PlochaOSTATNI(&compartment);
    ProKazdyPlosnyPrvek(
        compartment, [&](TDilec*, TPorost*, TLesniPlosnyPrvek* e) { PripoctiLesniPlosnyPrvek(e); });
}

TPlanReadPlan TPlochyOchrPrirMN::PlanCteni() const { return PlanOchrany(); }

std::unique_ptr<TPlochyOchrPrirMN> TPlochyOchrPrirMN::vyberPodleOchrPrir(const QString& VOchrPrir)
{
    // The selection lists the same item objects, not copies, so a change made through one set
    // shows in the other.
    auto out = std::make_unique<TPlochyOchrPrirMN>();
    for (int i = 0; i < Count(); ++i)
        if (auto* item = dynamic_cast<TPlochyOchrPrir*>(Get(i)))
            if (StejnaKategorie(item->OchrPrir, VOchrPrir)) out->AddElement(item);
    if (out->Count() > 0) out->setridPodlePropertyString(QStringLiteral("OchrPrir_SpecOchr_Zona"), true);
    return out;
}

TStatTabulka TPlochyOchrPrirMN::Tabulka()
{
    // This reorders the set itself, not a copy, so item positions remembered from before the call
    // no longer hold.
    if (Count() > 0) setridPodlePropertyString(QStringLiteral("OchrPrir_SpecOchr_Zona"), false);
    TStatTabulka t;
    t.label = QStringLiteral("PlOchrPrir");
    t.indexText = false;
    RadkySloupcu<TPlochyOchrPrir>(
        t, *this, TPlochyOchrPrir::Sloupce(),
        +[](const TPlochyOchrPrir& item) { return item.OchrPrir_SpecOchr_Zona(); });
    return t;
}

// ---- per compartment ------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TDilPorPSK, kUnit)

std::span<const TSloupecPrvku<TDilPorPSK>> TDilPorPSK::Sloupce() { return kSloupceCasti; }

void TDilPorPSK::DescribeClass(TClassBuilder<TDilPorPSK>& b) { PublikujSloupce(b, Sloupce()); }

KAVRA_IMPLEMENT(TDilPorPskMN, kUnit)

TDilPorPskMN::TDilPorPskMN()
{
    FClass = &TDilPorPSK::StaticClass();
    SetPredponaName(QStringLiteral("DilPorPSK"));
}

KAVRA_IMPLEMENT(TSkupinyOchrPrir, kUnit)

TSkupinyOchrPrir::TSkupinyOchrPrir()
{
    // The set of parts is made with the item, so DilPorPskMN() can be used without a null check.
    // Adding it as a child is what ties it to the item; m_casti is only a direct way to reach it.
    m_casti = new TDilPorPskMN();
    AddElement(m_casti);
}

std::span<const TSloupecPrvku<TSkupinyOchrPrir>> TSkupinyOchrPrir::Sloupce() { return kSloupceOddeleni; }

void TSkupinyOchrPrir::DescribeClass(TClassBuilder<TSkupinyOchrPrir>& b)
{
    PublikujSloupce(b, Sloupce());
    // The item's set of the parts is no column.
    b.readOnly("DilPorPskMN", &TSkupinyOchrPrir::DilPorPskMN).never();
}

QString TSkupinyOchrPrir::OrgUROchNazvy() const
{
    QStringList parts;
    // Skipped names leave no gap: "A", "*", "C" gives "A,C", and three unusable names give an
    // empty text.
    for (const QString* n : {&OrgUR1OchNazev, &OrgUR2OchNazev, &OrgUR3OchNazev})
        if (!n->isEmpty() && !n->startsWith(QLatin1Char('*'))) parts << *n;
    return parts.join(QLatin1Char(','));
}

// Kind PO, code 5, zone 0, levels 1, 2, 3 and compartment 12 give
// "---PO---------50----1----2----3--12". The compartment comes last, so sorting groups by area,
// zone and levels first and the compartments follow within each group.
QString TSkupinyOchrPrir::OchrPrir_SpecOchr_Zona_Orgur_ODD() const
{
    const QChar m = QLatin1Char('-');
    return PadLeft(OchrPrir, 5, m) + PadLeft(QString::number(SpecOchr), 10, m) + Zona
        + PadLeft(OrgUR1Och, 5, m) + PadLeft(OrgUR2Och, 5, m) + PadLeft(OrgUR3Och, 5, m)
        + PadLeft(QString::number(OddOch), 4, m);
}

// Shortens the list from the top down: whole compartment, whole sub-compartment, whole stand, then
// single marks. At each level the number of parts in the area is compared with the number of land
// records there. All parts of the compartment must have been added before, otherwise a whole unit
// would look partial.
void TSkupinyOchrPrir::SestavZkrDilPorPSK(TOddeleni& c)
{
    TDilPorPskMN* s = m_casti;
    QString text;
    // With 7 records in compartment 12 and 7 parts in the item, the text is "Celé odd.12" and no
    // sub-compartment is looked at.
    if (s->Count() == dx::prottext::pocetSkupBzlJpOst(&c)) {
        ZkrDilPorPSK = QStringLiteral("Celé odd.") + QString::number(c.ODD());
        return;
    }
    TDilecMN* dilce = c.DilecMN();
    for (int i = 0; i < dilce->Count(); ++i) {
        TDilec* d = dilce->At(i);
        if (!d) continue;
        // If all 4 records of k are in the area, the text gets "k," and its stands are passed
        // over. With 3 of 4, the stands are examined one by one.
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
            // A stand that the area does not touch is left out. This comes before the comparison
            // below, so a count of zero can never be taken for a whole stand.
            if (count == 0) continue;
            if (count == dx::prottext::pocetSkupBzlJpOst(p)) {
                text += key + QLatin1Char(',');
                continue;
            }
            // For stand k1 with groups 2 and 3 of its three in the area, this writes "k1(2,3),".
            // If k2 is whole, the finished text is "k1(2,3),k2".
            text += key + QLatin1Char('(');
            // Goes over the parts of the whole item and keeps those of this stand, in the order
            // they were added: stand groups, non-forest land, other land, other areas.
            for (int n = 0; n < s->Count(); ++n)
                if (auto* part = dynamic_cast<TDilPorPSK*>(s->Get(n)))
                    if (part->DilPor() == key) text += RemoveSpaces(part->Psk) + QLatin1Char(',');
            // Removes the comma after the last mark. The count above was not zero, so there is a
            // mark before it and the opening bracket stays.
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

// The compartment and the three level codes belong to the key, so stands of one compartment with
// different levels get separate items for the same protected area. The names of the area and of
// the levels are not compared; the item keeps those it was made with.
TSkupinyOchrPrir* TSkupinyOchrPrirMN::najdiNeboVytvorPrvekOchr(const QString& VOchrPrir, qint32 VSpecOchr,
    const QString& VOchrJmeno, const QString& VZona, const QString& VOrgUR1Och, const QString& VOrgUR2Och,
    const QString& VOrgUR3Och, qint32 VOddOch, const QString& VOrgUR1OchNazev, const QString& VOrgUR2OchNazev,
    const QString& VOrgUR3OchNazev)
{
    int step = 1;
    try {
        step = 2;
        // Items before this index come from compartments added earlier and cannot match, so the
        // search skips them. The index can also be set from outside as a property, hence the lower
        // bound of 0.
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
    // The sub-compartment is reached only through the stand. Without a stand, the levels, their
    // names and both designations of the part stay empty.
    TPorost* stand = VPrv->OwnerPorost();
    TDilec* dil = stand ? stand->OwnerDilec() : nullptr;
    const std::vector<TOchranaPrvku> entries = OchranaPrvku(VPrv);
    if (entries.empty()) return;
    QString org[3], names[3];
    if (stand)
        for (int i = 0; i < 3; ++i) {
            // Properties are numbered from 1 and the arrays from 0. The temporary byte array lives
            // until the end of the full expression, so its pointer is valid during the call to
            // Text but must not be kept in a variable.
            org[i] = Text(stand, QStringLiteral("ORG_UROVEN%1").arg(i + 1).toLatin1().constData());
            names[i] = Text(stand, QStringLiteral("ORG_UROVEN%1_nazev").arg(i + 1).toLatin1().constData());
        }
    const double plocha = Plocha(VPrv);
    auto* psk = dynamic_cast<TPorostniSkupina*>(VPrv);
    auto* jiny = dynamic_cast<TLesniPlosnyNeporostniPrvek*>(VPrv);
    // A stand group is marked by its PSK and non-stand land by its Ozn; any other class gets an
    // empty mark.
    const QString mark = psk ? psk->PSK() : jiny ? jiny->Ozn() : QString();
    for (const TOchranaPrvku& o : entries) {
        TSkupinyOchrPrir* item = najdiNeboVytvorPrvekOchr(o.OchrPrir, o.SpecOchr, o.OchrJmeno, o.Zona, org[0],
            org[1], org[2], c.ODD(), names[0], names[1], names[2]);
        if (!item) continue;
        if (double* sum = PlochaDleTridy(VPrv, item->porPuda, item->Bzl_Pl, item->Jine_Pl, item->Ost_PL))
            *sum += plocha;
        // Each entry needs a part of its own, because the part becomes a child of that entry's
        // item. The number of parts is what SestavZkrDilPorPSK later compares with the land
        // records.
        auto* part = new TDilPorPSK();
        part->Dil = dil ? dil->DIL() : QString();
        part->Por = stand ? stand->POR() : QString();
        part->Psk = mark;
        item->DilPorPskMN()->AddElement(part);
    }
}

// Three steps in a fixed order: remember where this compartment's items begin, add its records,
// then build the compact lists.
void TSkupinyOchrPrirMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    // Must come before the records are added, since the lookup and the loop below both start here.
    // If the first compartment made 2 items, the value is 0 for the first and 2 for the second.
    IPrvnihoRadkuODD = Count();
    ProKazdyPlosnyPrvek(compartment,
        [&](TDilec*, TPorost*, TLesniPlosnyPrvek* e) { PripoctiLesniPlosnyPrvek(e, compartment); });
    // The lists are built only now, when every record has added its parts, and only for the items
    // made in this call; the earlier ones would be measured against the wrong compartment.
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

// Compares the code alone, not the kind, so PO 5 next to EVL 5 is no change. In a selection of one
// kind, as vyberPodleOchrPrir gives, the code is enough. Blocks are meaningful only when the set
// is sorted by its key.
bool TSkupinyOchrPrirMN::ZmenaOchrLokality(int iv)
{
    // The first item has no predecessor, so it opens a block; an index outside the set also counts
    // as a change.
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
    // Code 5 in zone "2" after code 5 in zone "1" is a change here, but not in ZmenaOchrLokality.
    return !a || !b || !(a->SpecOchr == b->SpecOchr && a->Zona == b->Zona);
}

bool TSkupinyOchrPrirMN::ZmenaOrgUr(int iv)
{
    // Besides deciding the case, this guards the casts below: it returns false only when iv has a
    // predecessor and both items are of the expected class, so a and b cannot be null afterwards.
    if (ZmenaOchrLokalityCiZony(iv)) return true;
    auto* a = dynamic_cast<TSkupinyOchrPrir*>(Get(iv));
    auto* b = dynamic_cast<TSkupinyOchrPrir*>(Get(iv - 1));
    return a->OrgUR1Och != b->OrgUR1Och || a->OrgUR2Och != b->OrgUR2Och || a->OrgUR3Och != b->OrgUR3Och;
}

TStatTabulka TSkupinyOchrPrirMN::Tabulka()
{
    // Reorders the set in place, after which IPrvnihoRadkuODD no longer marks the start of a
    // compartment until Pripocti sets it again. As levels precede the compartment in the key,
    // level 6 of compartment 1 comes before level 5 of compartment 2.
    if (Count() > 0) setridPodlePropertyString(QStringLiteral("OchrPrir_SpecOchr_Zona_Orgur_ODD"), false);
    TStatTabulka t;
    t.label = QStringLiteral("PlOchrPrir");
    t.indexText = false;
    RadkySloupcu<TSkupinyOchrPrir>(
        t, *this, TSkupinyOchrPrir::Sloupce(),
        +[](const TSkupinyOchrPrir& item) { return item.OchrPrir_SpecOchr_Zona_Orgur_ODD(); });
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
    // The factory names are the class names without the leading T. They are plain strings, so
    // renaming a class does not change them, and whoever asks for a statistic by name depends on
    // this spelling.
    RegisterStatisticSetFactory(QStringLiteral("PlochyOchrPrirMN"), [] { return new TPlochyOchrPrirMN(); });
    RegisterStatisticSetFactory(QStringLiteral("SkupinyOchrPrirMN"), [] { return new TSkupinyOchrPrirMN(); });
}
