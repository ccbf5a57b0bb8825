// Recognised seed stands.
#include "forest/stats/seedstands.h"

#include "core/model/registry.h"
#include "forest/codes/text.h"
#include "forest/records/areas.h"
#include "forest/records/codetexts.h"
#include "forest/records/descriptions.h"
#include "forest/records/regeneration.h"
#include "forest/records/shares.h"
#include "forest/records/sitetypes.h"
#include "forest/records/stock.h"
#include "forest/records/storeyareas.h"
#include "forest/unit/lesnicelek.h"

namespace {

const char* const kUnit = "Statistics";

using dx::tables::TFieldType;

constexpr TFieldType S = TFieldType::ftString;
constexpr TFieldType I = TFieldType::ftInteger;
constexpr TFieldType F = TFieldType::ftFloat;

using U = TUznanePorosty;
// Ties each property name to its member through a member pointer. The column name stays null and
// the width 0 because no table is written from these rows; only the name, type and member are of
// use here.
const TSloupecPrvku<U> kSloupce[] = {
    {"Drevina", nullptr, S, 0, &U::Drevina},
    {"oblastProvenience", nullptr, S, 0, &U::oblastProvenience},
    {"vyskovePasmo", nullptr, S, 0, &U::vyskovePasmo},
    {"vek", nullptr, I, 0, &U::vek},
    {"bonita", nullptr, I, 0, &U::bonita},
    {"Zakm", nullptr, I, 0, &U::Zakm},
    {"Zast", nullptr, I, 0, &U::Zast},
    {"poradoveCisloPorostu", nullptr, I, 0, &U::poradoveCisloPorostu},
    {"Oddeleni", nullptr, I, 0, &U::Oddeleni},
    {"Dilec", nullptr, S, 0, &U::Dilec},
    {"Porost", nullptr, S, 0, &U::Porost},
    {"PorostniSkupina", nullptr, S, 0, &U::PorostniSkupina},
    {"NoveOznaceniPorSkupiny", nullptr, S, 0, &U::NoveOznaceniPorSkupiny},
    {"StareOznaceniPorSkupiny", nullptr, S, 0, &U::StareOznaceniPorSkupiny},
    {"PlochaSkupiny", nullptr, F, 0, &U::PlochaSkupiny},
    {"PlochaDreviny", nullptr, F, 0, &U::PlochaDreviny},
    {"FenotypTrida", nullptr, S, 0, &U::FenotypTrida},
    {"EvidCisloUznaneJednotky", nullptr, S, 0, &U::EvidCisloUznaneJednotky},
    {"PopisBonVekZakmZast", nullptr, S, 0, &U::PopisBonVekZakmZast},
    {"PopisZast", nullptr, S, 0, &U::PopisZast},
    {"PuvodPorostu", nullptr, I, 0, &U::PuvodPorostu},
    {"OchranLhuta", nullptr, S, 0, &U::OchranLhuta},
    {"NavrhOmezMytTez", nullptr, I, 0, &U::NavrhOmezMytTez},
    {"Poznamka", nullptr, S, 0, &U::Poznamka},
    {"Kraj", nullptr, I, 0, &U::Kraj},
};

// Rounds half to even.
qint32 RoundEven(double v) { return qint32(std::nearbyint(v)); }

}  // namespace

KAVRA_IMPLEMENT(TUznanePorosty, kUnit)

std::span<const TSloupecPrvku<TUznanePorosty>> TUznanePorosty::Sloupce() { return kSloupce; }

// Publishes the properties straight from the column table, so a new member needs a row there and
// nothing here.
void TUznanePorosty::DescribeClass(TClassBuilder<TUznanePorosty>& b) { PublikujSloupce(b, Sloupce()); }

KAVRA_IMPLEMENT(TUznanePorostyMN, kUnit)

TUznanePorostyMN::TUznanePorostyMN()
{
    // Names the class of the set's items. Pripocti casts each new item to TUznanePorosty and skips
    // it when the cast fails, so another class here would leave the list empty.
    FClass = &TUznanePorosty::StaticClass();
    SetPredponaName(QStringLiteral("UznPor"));
}

void TUznanePorostyMN::DescribeClass(TClassBuilder<TUznanePorostyMN>& b)
{
    using T = TUznanePorostyMN;
    b.prop(
        "TiskAB", [](T* t) { return t->TiskAB; }, [](T* t, bool v) { t->TiskAB = v; });
    b.prop(
        "Kraj", [](T* t) { return t->Kraj; }, [](T* t, qint32 v) { t->Kraj = v; });
    // Read only, because the text is put together from the items at each call and there is no
    // member behind it.
    b.readOnly("ZkrUznanychDrevin", &T::ZkrUznanychDrevin).never();
}

QString TUznanePorostyMN::ZkrUznanychDrevin()
{
    // The list starts with a comma so that each code stands between two commas; a search for
    // ",SM," then does not hit "SMC". Items SM, BK, SM build ",SM,BK,".
    QString list = QStringLiteral(",");
    for (int i = 0; i < Count(); ++i)
        if (auto* item = dynamic_cast<TUznanePorosty*>(Get(i)))
            if (!list.contains(QLatin1Char(',') + item->Drevina + QLatin1Char(',')))
                list += item->Drevina + QLatin1Char(',');
    // Cuts off the outer commas: ",SM,BK," has 7 characters, and 5 taken from position 1 give
    // "SM,BK". With no items only the first comma is there, and the result is empty.
    return list.size() < 2 ? QString() : list.mid(1, list.size() - 2);
}

// The stand's region, the stand group's site and every column of the storey
// and its species that the list shows.
TPlanReadPlan TUznanePorostyMN::PlanCteni() const
{
    // Starts from nothing and adds whole levels, so when Pripocti begins to read from a further
    // level, that level has to be added here.
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    for (TPlanLevel level :
        {TPlanLevel::Dilec, TPlanLevel::Porost, TPlanLevel::Skupina, TPlanLevel::Etaz, TPlanLevel::Drevina})
        plan.WholeLevel(level);
    return plan;
}

// Walks the storeys of one compartment and appends an item for each species row that passes the
// test of TiskAB. Nothing here checks whether the compartment was added before.
void TUznanePorostyMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        TEtaz* e = at.etaz;
        TPorostniSkupina* psk = at.psk;
        TDrevinaMN* druhy = e->DrevinaMN();
        // Leaves only the current storey; the walk goes on with the next one.
        if (druhy->Count() == 0) return;
        // The species areas have to be worked out before the loop, which copies FPLOCHA_DREVINY
        // from each row.
        VypocitejPlochyDrevin(e);
        for (int i = 0; i < druhy->Count(); ++i) {
            TDrevina* d = druhy->At(i);
            if (!d) continue;
            // Goes through the reader instead of the stored text, because an empty class can still
            // have a meaning: in a storey aged 80 it reads as "C".
            const QString genKlas = PropValueString(ReadGEN_KLAS(d, {}));
            const qint32 vybStr = qint32(PropValueOrdinal(ReadVYB_STRInt(d, {})));
            // With TiskAB a positive selection code is enough, whatever the class. Without it only
            // the class decides, so a species of class "C" with code 3 belongs to both lists.
            const bool counts = TiskAB
                ? (genKlas == QLatin1String("A") || genKlas == QLatin1String("B") || vybStr > 0)
                : genKlas == QLatin1String("C");
            if (!counts) continue;
            auto* item = dynamic_cast<TUznanePorosty*>(NovyPrvek());
            if (!item) continue;
            const QString drevina = PropValueString(ReadDR_ZKR(d, {}));
            item->Drevina = drevina;
            item->oblastProvenience = dx::site::LES_OBL(at.por);
            // The zone number of the group comes first, and only when it is 0 does the first
            // character of the site type stand in. Number 4 with type "5S1" gives "4", number 0
            // gives "5", and with neither the zone is empty.
            const qint32 lvs = psk->m_cPlosny.FLVS;
            const QString lt = psk->GetPropertyStringByName(QStringLiteral("LT"));
            item->vyskovePasmo = lvs != 0 ? QString::number(lvs) : lt.isEmpty() ? QString() : lt.left(1);
            item->vek = e->m_c.FVEK;
            item->bonita = d->m_c.FBON_A;
            item->Zakm = e->m_c.FZAKM;
            item->Zast = d->m_c.FZAST;
            // The new item is already in the set when it is counted, so numbering starts at 1 and
            // runs on through later compartments.
            item->poradoveCisloPorostu = Count();
            item->Oddeleni = at.odd->ODD();
            item->Dilec = at.dil->DIL();
            item->Porost = at.por->POR();
            item->PorostniSkupina = psk->PSK();
            item->NoveOznaceniPorSkupiny = psk->CeleOznaceniKratce();
            item->StareOznaceniPorSkupiny = psk->GetPropertyStringByName(QStringLiteral("StareOzn"));
            // This is the area of the whole group and repeats on each item from that group, so it
            // must not be summed over the items. The next line holds the species' own share.
            item->PlochaSkupiny = Plocha(psk);
            item->PlochaDreviny = d->m_c.FPLOCHA_DREVINY;
            item->FenotypTrida = genKlas;
            const QString krajText = psk->GetPropertyStringByName(QStringLiteral("KRAJ"));
            item->Kraj = DigitsToIntSafe(krajText);
            // A positive selection code chooses the ending 1, otherwise it is 2. Class "A",
            // species "SM" and zone "4" without a code give "CZ-2-2A- SM....-..-4", followed by
            // the region text. The species is padded to three characters so that the parts after
            // it keep their places.
            item->EvidCisloUznaneJednotky = (vybStr > 0 ? QStringLiteral("CZ-2-1") : QStringLiteral("CZ-2-2"))
                + genKlas + QLatin1Char('-') + PadLeft(drevina, 3, QLatin1Char(' '))
                + QStringLiteral("....-..-") + item->vyskovePasmo + krajText;
            // The storey's description starts with the current species' site index.
            druhy->SetAktualniPrvek(d);
            item->PopisBonVekZakmZast = PopisBonVekZakmZast(e);
            item->PopisZast = dx::desc::PopisZast(e);
            const qint32 zasoba = StockVolumeOut(d, d->m_c.FDR_ZAS_CEL2);
            // The percentage is multiplied in 64 bits, as percentage times stock could exceed 32
            // bits. For example, 25 percent of 500 is 125, and 25 percent of 50 is 12.5, which
            // rounds to the even 12.
            const qint32 zTezby = RoundEven(double(qint64(PROC_HS(e)) * zasoba) / 100.0);
            // The planned felling volume is the lower bound: the share of the stock counts only
            // where it is larger.
            item->NavrhOmezMytTez = std::max(StockVolumeOut(d, d->m_c.FDR_TO2), zTezby);
            // Origin and protection period are not taken from the plan: every item has 0 and an
            // empty text.
            item->PuvodPorostu = 0;
            item->OchranLhuta.clear();
        }
    });
}

// The classes are registered along with a factory under the set's name; each call of the factory
// creates a new, empty set.
void RegisterSeedStandStatistics()
{
    RegisterKavraClass<TUznanePorosty>();
    RegisterKavraClass<TUznanePorostyMN>();
    RegisterStatisticSetFactory(QStringLiteral("UznanePorostyMN"), [] { return new TUznanePorostyMN(); });
}
