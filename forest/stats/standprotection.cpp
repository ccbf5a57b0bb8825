// Stand categories, special statuses and nature protection, row by row.
#include "forest/stats/standprotection.h"

#include "core/model/registry.h"
#include "forest/codes/text.h"
#include "forest/records/multivalue.h"
#include "forest/unit/lesnicelek.h"

namespace {

// Lists the facts that put a stand under a special regime, one row each: first its categories,
// then its statuses, then the protection codes of one chosen land record. Pripocti walks the
// compartment and makes each row through one local helper, which fills in the stand's marks and
// the running number; that number completes the table's key. ChranenyPrvek picks the land record,
// and Tabulka writes the collected items through the column list.
const char* const kUnit = "Statistics";

using dx::tables::TFieldType;

// The areal record a stand's protection is read from: its first stand
// group, else its first non-forest plot, else its first other-land plot.
TLesniPlosnyPrvek* ChranenyPrvek(TPorost* por)
{
    // Records are not merged. A stand without groups whose first non-forest plot has a PR code and
    // whose other land has a SCHU code yields the PR row only. A stand without land gives null,
    // which the caller must test.
    if (por->PorostniSkupinaMN()->Count() > 0) return por->GetIPorostniSkupina(0);
    if (por->BezlesiMN()->Count() > 0) return por->GetIBezlesi(0);
    if (por->JinyPozemekMN()->Count() > 0) return por->GetIJinyPozemek(0);
    return nullptr;
}

constexpr TFieldType S = TFieldType::ftString;
constexpr TFieldType I = TFieldType::ftInteger;

// The unused designation is published before the row number and written
// after it.
using T = TKategPor;
// The order here is the order of the table's fields. The widths do not cut the text: a
// sub-compartment "AB" is written whole in the one-wide DIL.
const TSloupecPrvku<T> kSloupce[] = {
    {"NOdd", "ODD", I, 0, &T::NOdd},
    {"NDil", "DIL", S, 1, &T::NDil},
    {"NPor", "POR", S, 1, &T::NPor},
    {"NPskBzlJp", nullptr, S, 0, &T::NPskBzlJp},
    {"NId", "ID", I, 0, &T::NId},
    {"NPskBzlJp", "PskBzlJp", S, 25, &T::NPskBzlJp, nullptr, true},
    {"NKategorie", "KATEGORIE", S, 5, &T::NKategorie},
    // The field of this name holds the special status.
    {"NZvlSt", "Org_Ur2", I, 0, &T::NZvlSt},
    {"NSpecOchr", "SpecOchr", I, 0, &T::NSpecOchr},
    {"NZona", "ZONA", S, 4, &T::NZona},
    {"NOchrPrir", "OchrPrir", S, 10, &T::NOchrPrir},
    {"NOchrJmeno", "OchrJmeno", S, 250, &T::NOchrJmeno},
};

QString OznaceniRadku(const T& item)
{
    // Compartment 3, sub-compartment "B", stand "2", row 1 reads "3B2 1"; the space keeps the row
    // number apart from the stand's mark.
    return QStringLiteral("%1%2%3 %4").arg(item.NOdd).arg(item.NDil, item.NPor).arg(item.NId);
}

}  // namespace

KAVRA_IMPLEMENT(TKategPor, kUnit)

std::span<const TSloupecPrvku<TKategPor>> TKategPor::Sloupce() { return kSloupce; }

void TKategPor::DescribeClass(TClassBuilder<TKategPor>& b) { PublikujSloupce(b, Sloupce()); }

KAVRA_IMPLEMENT(TKategPorMN, kUnit)

TKategPorMN::TKategPorMN()
{
    FClass = &TKategPor::StaticClass();
    SetPredponaName(QStringLiteral("KategPor"));
}

void TKategPorMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    TDilecMN* dilce = compartment.DilecMN();
    for (int i = 0; i < dilce->Count(); ++i) {
        TDilec* dil = dilce->At(i);
        if (!dil) continue;
        TPorostMN* porosty = dil->PorostMN();
        for (int k = 0; k < porosty->Count(); ++k) {
            TPorost* por = porosty->At(k);
            if (!por) continue;
            // Declared inside the stand loop, so the numbering restarts with each stand.
            qint32 id = 0;
            // Every row of a stand has to come from here, or it would lack its key fields. The
            // number goes up only once an item exists, so a failed creation leaves no gap.
            auto novy = [&]() -> TKategPor* {
                auto* item = dynamic_cast<TKategPor*>(NovyPrvek());
                if (!item) return nullptr;
                item->NOdd = compartment.ODD();
                item->NDil = dil->DIL();
                item->NPor = por->POR();
                item->NId = ++id;
                return item;
            };
            TKategorie1MN* kategorie = por->Kategorie1Mn();
            for (int r = 0; r < kategorie->Count(); ++r) {
                TKategorie1* ktg = kategorie->At(r);
                if (!ktg) continue;
                const QString kod = ktg->Texts().Get(TKategorie1_FKATEGORIE);
                // The ordinary category is dropped before a row is made and so uses up no number:
                // "10", "32a", "21C" give rows 1 and 2. The comparison is with the exact text.
                if (kod == QLatin1String("10")) continue;
                if (TKategPor* item = novy()) item->NKategorie = kod;
            }
            TZvlStMN* statuty = por->ZvlStMn();
            for (int r = 0; r < statuty->Count(); ++r) {
                TZvlSt* zvl = statuty->At(r);
                if (!zvl) continue;
                // The status is text in the record and a number in the row; "5a" is stored as 5.
                if (TKategPor* item = novy())
                    item->NZvlSt = DigitsToIntSafe(zvl->Texts().Get(TZvlSt_FZVL_STATUT));
            }
            TLesniPlosnyPrvek* p = ChranenyPrvek(por);
            // Comes after the categories and statuses on purpose: a stand without land keeps those
            // rows and lacks only the protection ones.
            if (!p) continue;
            // Hands the item back so that a caller can add to it, as the CHKO case does with the
            // zone; null means no row was made.
            auto ochrana = [&](qint32 kod, const char* druh, const QString& jmeno) -> TKategPor* {
                TKategPor* item = novy();
                if (!item) return nullptr;
                item->NSpecOchr = kod;
                item->NOchrPrir = QLatin1String(druh);
                item->NOchrJmeno = jmeno;
                return item;
            };
            // A multi-valued list holds 0 for "none" as the single codes do:
            // no row for it.
            TNasobny_LongIntMN* npp = p->NPP_KODmn();
            // The index r ties a code to its name. Entries without a positive code are passed over
            // but still counted, so the name fetched belongs to the code at the same place.
            for (int r = 0; r < npp->Count(); ++r)
                if (TNasobny_LongInt* kod = npp->At(r); kod && kod->CISLO_LongInt() > 0)
                    ochrana(kod->CISLO_LongInt(), "NPP", p->GetINPP_Nazev(r));
            TNasobny_LongIntMN* evl = p->EVL_KODmn();
            for (int r = 0; r < evl->Count(); ++r)
                if (TNasobny_LongInt* kod = evl->At(r); kod && kod->CISLO_LongInt() > 0)
                    ochrana(kod->CISLO_LongInt(), "EVL", p->GetIEVL_Nazev(r));
            TNasobny_LongIntMN* npr = p->NPR_KODmn();
            for (int r = 0; r < npr->Count(); ++r)
                if (TNasobny_LongInt* kod = npr->At(r); kod && kod->CISLO_LongInt() > 0)
                    ochrana(kod->CISLO_LongInt(), "NPR", p->GetINPR_Nazev(r));
            const TLesniPlosnyPrvekCols& c = p->m_cPlosny;
            // Names are looked up by property name at run time, so the compiler will not notice
            // when such a property is renamed.
            auto nazev
                = [&](const char* vlastnost) { return p->GetPropertyStringByName(QLatin1String(vlastnost)); };
            if (c.FPR_KOD > 0) ochrana(c.FPR_KOD, "PR", nazev("PR_Nazev"));
            if (c.FPO_KOD > 0) ochrana(c.FPO_KOD, "PO", nazev("PO_Nazev"));
            if (c.FSCHU_KOD > 0) ochrana(c.FSCHU_KOD, "SCHU", nazev("SCHU_Nazev"));
            // The only kind with a zone: code 1 with zone code 2 gives NSpecOchr 1 and NZona "2".
            if (c.FCHKO_KOD > 0)
                if (TKategPor* item = ochrana(c.FCHKO_KOD, "CHKO", nazev("CHKO_Nazev")))
                    item->NZona = QString::number(c.FCHKO_Z_KOD);
        }
    }
}

TStatTabulka TKategPorMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("KategPor");
    RadkySloupcu<TKategPor>(t, *this, TKategPor::Sloupce(), &OznaceniRadku);
    // A stand can have many rows, so the key is unique only together with the number given in
    // Pripocti.
    t.primaryIndex = QStringLiteral("ODD;DIL;POR;ID");
    return t;
}

// The stands' categories and statuses, and the protection codes of their
// land records.
TPlanReadPlan TKategPorMN::PlanCteni() const
{
    // ChranenyPrvek chooses by the counts of the three land lists, so a land level left out here
    // would look like a stand without such land and lead it to another record.
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    for (TPlanLevel level : {TPlanLevel::Porost, TPlanLevel::Prekryv, TPlanLevel::ZvlSt, TPlanLevel::Skupina,
             TPlanLevel::Bezlesi, TPlanLevel::JinyPozemek})
        plan.WholeLevel(level);
    return plan;
}

void RegisterStandProtectionStatistics()
{
    RegisterKavraClass<TKategPor>();
    RegisterKavraClass<TKategPorMN>();
    // The factory goes by the class name without its leading T.
    RegisterStatisticSetFactory(QStringLiteral("KategPorMN"), [] { return new TKategPorMN(); });
}
