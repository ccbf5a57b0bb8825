// Tending areas, units of the spatial division and afforestation kinds.
#include "forest/stats/tending.h"

#include "core/model/registry.h"
#include "forest/records/areas.h"
#include "forest/unit/lesnicelek.h"

namespace {

// Sums compartments into three sets of keyed rows and turns each set into a table. A set's
// constructor first makes its fixed rows through PrvekKlice, which finds a row by key or makes it,
// so the row order is settled before any data arrives. Pripocti then looks rows up by the same key
// texts and adds to them, and Tabulka lays them out by the column lists below, which also feed the
// published properties. Where a set overrides PlanCteni, it names the stored columns that Pripocti
// reads, so the two have to change together.
const char* const kUnit = "Statistics";
using dx::tables::TFieldType;

// Row keys in output order. Pripocti spells the same keys as literals: a key changed only here
// would stay at zero while its area went to an extra, unlabelled row after these four.
const char* const kVychZasahRows[] = {"PROREZAVKA", "PROBIRKAdo40", "PROBIRKAnad40", "CELKEM"};
const char* const kJPRLRows[] = {"ODDELENI", "DILEC", "POROST", "SKUPINA", "ETAZ", "DREVINA"};

// The storeys' fields the tending and afforestation statistics read.
TPlanReadPlan PlanEtazi(std::initializer_list<const char*> stored)
{
    // Begins with an empty plan, so only the storey columns passed in are requested; a column
    // newly read in Pripocti has to be added to the caller's list.
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    for (const char* column : stored) plan.Stored(TPlanLevel::Etaz, QLatin1String(column));
    return plan;
}

constexpr TFieldType S = TFieldType::ftString;
constexpr TFieldType I = TFieldType::ftInteger;
constexpr TFieldType F = TFieldType::ftFloat;

using V = TPlochyVychZasah;
const TSloupecPrvku<V> kSloupceVychovy[] = {
    {"nVychZasah", "VZasah", S, 30, &V::nVychZasah},
    {"nPlocha", "PLOCHA", F, 0, &V::nPlocha},
    {"nPlochaNaleh", "PLOCHANal", F, 0, &V::nPlochaNaleh},
};

using J = TPlochyAPocetJPRL;
const TSloupecPrvku<J> kSloupceJPRL[] = {
    {"nJPRL", "JPRL", S, 25, &J::nJPRL},
    {"nPocet", "POCET", I, 0, &J::nPocet},
    {"nPlocha", "PLOCHA", F, 0, &J::nPlocha},
};

using Z = TPlochyZAl_DRUH;
// The null column name keeps nZAl_DRUH_nazev out of the table: the file has just ZAl_DRUH and
// PLOCHA, while the name stays available on the item.
const TSloupecPrvku<Z> kSloupceZalesneni[] = {
    {"nZAl_DRUH", "ZAl_DRUH", S, 3, &Z::nZAl_DRUH},
    {"nZAl_DRUH_nazev", nullptr, S, 0, &Z::nZAl_DRUH_nazev},
    {"nPlocha", "PLOCHA", F, 0, &Z::nPlocha},
};

}  // namespace

// ---- tending ---------------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TPlochyVychZasah, kUnit)

std::span<const TSloupecPrvku<TPlochyVychZasah>> TPlochyVychZasah::Sloupce() { return kSloupceVychovy; }

void TPlochyVychZasah::DescribeClass(TClassBuilder<TPlochyVychZasah>& b) { PublikujSloupce(b, Sloupce()); }

KAVRA_IMPLEMENT(TPlochyVychZasahMN, kUnit)

TPlochyVychZasahMN::TPlochyVychZasahMN()
{
    // The item class is set before Inicializace, because the rows are made there.
    FClass = &TPlochyVychZasah::StaticClass();
    SetPredponaName(QStringLiteral("VychZasah"));
    Inicializace();
}

void TPlochyVychZasahMN::Inicializace()
{
    // Existing rows are found again instead of doubled, so a repeated call leaves the count at
    // four.
    for (const char* key : kVychZasahRows)
        if (auto* item = dynamic_cast<TPlochyVychZasah*>(PrvekKlice(QLatin1String(key))))
            item->nVychZasah = QLatin1String(key);
    // Walks the whole set and not just the fixed keys, so a row added under another key is zeroed
    // too.
    for (int i = 0; i < Count(); ++i)
        if (auto* item = dynamic_cast<TPlochyVychZasah*>(Get(i))) item->nPlocha = item->nPlochaNaleh = 0;
}

TPlanReadPlan TPlochyVychZasahMN::PlanCteni() const
{
    // VEK is here because the age chooses between the two thinning rows.
    return PlanEtazi({"PRO_P", "PRO_NAL", "TV_P", "TV_NAL", "VEK"});
}

void TPlochyVychZasahMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    // An urgent area goes into both sums, so nPlochaNaleh is a part of nPlocha and not an addition
    // to it.
    auto pridej = [&](const char* key, double plocha, bool naleh) {
        auto* item = dynamic_cast<TPlochyVychZasah*>(PrvekKlice(QLatin1String(key)));
        if (!item) return;
        item->nPlocha += plocha;
        if (naleh) item->nPlochaNaleh += plocha;
    };
    // Cleaning and thinning are tested independently, and a storey with both enters CELKEM twice:
    // 2.0 ha of cleaning and 0.5 ha of thinning add 2.5 ha. The total is therefore area of work,
    // not of land.
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        TEtaz* e = at.etaz;
        ShowStatus(infoEdit, e->CeleOznaceni());
        const double pro = e->m_c.FPRO_P;
        if (pro > 0) {
            // The text is compared as stored, blanks included: " 1" adds its area to the row but
            // not to the urgent part.
            const bool naleh = e->GetPropertyStringByName(QStringLiteral("PRO_NAL")) == QLatin1String("1");
            pridej("PROREZAVKA", pro, naleh);
            pridej("CELKEM", pro, naleh);
        }
        const double tv = e->m_c.FTV_P;
        if (tv > 0) {
            const bool naleh = e->GetPropertyStringByName(QStringLiteral("TV_NAL")) == QLatin1String("1");
            // Age 40 still belongs to the lower row; 41 is the first age that goes to
            // PROBIRKAnad40.
            pridej(e->m_c.FVEK <= 40 ? "PROBIRKAdo40" : "PROBIRKAnad40", tv, naleh);
            pridej("CELKEM", tv, naleh);
        }
    });
}

TStatTabulka TPlochyVychZasahMN::Tabulka()
{
    TStatTabulka t;
    // No primary index is named, so the table is written without a key and its rows keep the order
    // of the set.
    t.label = QStringLiteral("VychZas");
    RadkySloupcu<TPlochyVychZasah>(t, *this, TPlochyVychZasah::Sloupce());
    DesetinnaJakoText(t);
    return t;
}

// ---- units of the spatial division ------------------------------------------------------------------

KAVRA_IMPLEMENT(TPlochyAPocetJPRL, kUnit)

std::span<const TSloupecPrvku<TPlochyAPocetJPRL>> TPlochyAPocetJPRL::Sloupce() { return kSloupceJPRL; }

void TPlochyAPocetJPRL::DescribeClass(TClassBuilder<TPlochyAPocetJPRL>& b) { PublikujSloupce(b, Sloupce()); }

KAVRA_IMPLEMENT(TPlochyAPocetJPRLMN, kUnit)

TPlochyAPocetJPRLMN::TPlochyAPocetJPRLMN()
{
    FClass = &TPlochyAPocetJPRL::StaticClass();
    SetPredponaName(QStringLiteral("PocetJPRL"));
    Inicializace();
}

void TPlochyAPocetJPRLMN::Inicializace()
{
    for (const char* key : kJPRLRows)
        if (auto* item = dynamic_cast<TPlochyAPocetJPRL*>(PrvekKlice(QLatin1String(key))))
            item->nJPRL = QLatin1String(key);
    for (int i = 0; i < Count(); ++i)
        if (auto* item = dynamic_cast<TPlochyAPocetJPRL*>(Get(i))) {
            item->nPocet = 0;
            item->nPlocha = 0;
        }
}

// Goes down the levels itself and counts each unit before looking at its children, so a stand
// without groups or a group without storeys still counts. A null entry is skipped together with
// everything below it.
void TPlochyAPocetJPRLMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    auto pridej = [&](const char* key, double plocha) {
        auto* item = dynamic_cast<TPlochyAPocetJPRL*>(PrvekKlice(QLatin1String(key)));
        if (!item) return;
        item->nPocet += 1;
        item->nPlocha += plocha;
    };
    // Levels take their area from different sources: the upper three from PlochaPUPFL, groups from
    // Plocha, storeys from FETAZ_PP. Their totals may differ, as when a stand holds 0.5 ha of
    // non-forest land that lies in no group.
    pridej("ODDELENI", PlochaPUPFL(&compartment));
    TDilecMN* dilce = compartment.DilecMN();
    for (int i = 0; i < dilce->Count(); ++i) {
        TDilec* dil = dilce->At(i);
        if (!dil) continue;
        pridej("DILEC", PlochaPUPFL(dil));
        TPorostMN* porosty = dil->PorostMN();
        for (int k = 0; k < porosty->Count(); ++k) {
            TPorost* por = porosty->At(k);
            if (!por) continue;
            pridej("POROST", PlochaPUPFL(por));
            TPorostniSkupinaMN* skupiny = por->PorostniSkupinaMN();
            for (int s = 0; s < skupiny->Count(); ++s) {
                TPorostniSkupina* psk = skupiny->At(s);
                if (!psk) continue;
                pridej("SKUPINA", Plocha(psk));
                TEtazMN* etaze = psk->EtazMN();
                for (int e = 0; e < etaze->Count(); ++e) {
                    TEtaz* etaz = etaze->At(e);
                    if (!etaz) continue;
                    pridej("ETAZ", etaz->m_c.FETAZ_PP);
                    // A storey without species counts as one species row.
                    const int druhy = etaz->DrevinaMN()->Count();
                    // Passing area 0 makes this row a pure count. Five storeys with two species
                    // each and one with none give 5 * 2 + 1 = 11.
                    for (int d = 0; d < std::max(druhy, 1); ++d) pridej("DREVINA", 0);
                }
            }
        }
    }
}

TStatTabulka TPlochyAPocetJPRLMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("PocJPRL");
    t.indexText = false;
    RadkySloupcu<TPlochyAPocetJPRL>(t, *this, TPlochyAPocetJPRL::Sloupce());
    DesetinnaJakoText(t);
    return t;
}

// ---- afforestation kinds ------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TPlochyZAl_DRUH, kUnit)

std::span<const TSloupecPrvku<TPlochyZAl_DRUH>> TPlochyZAl_DRUH::Sloupce() { return kSloupceZalesneni; }

void TPlochyZAl_DRUH::DescribeClass(TClassBuilder<TPlochyZAl_DRUH>& b) { PublikujSloupce(b, Sloupce()); }

KAVRA_IMPLEMENT(TPlochyZAl_DRUHMN, kUnit)

TPlochyZAl_DRUHMN::TPlochyZAl_DRUHMN()
{
    FClass = &TPlochyZAl_DRUH::StaticClass();
    SetPredponaName(QStringLiteral("ZAl_DRUH"));
    static const char* const kNazvy[] = {"Zalesnění na holině z těžby", "Opakované zalesnění (vylepšení)",
        "Zalesňovací úkol z umístěné těžby v LHP", "Zalesnění na holině z nesouladu kultur (0z)",
        "Zalesnění z podsadeb pod porostem"};
    // The position in kNazvy fixes the key: index 0 is kind "1", index 4 is kind "5". The bound
    // has to match the length of the array.
    for (int i = 0; i < 5; ++i) {
        const QString key = QString::number(i + 1);
        if (auto* item = dynamic_cast<TPlochyZAl_DRUH*>(PrvekKlice(key))) {
            item->nZAl_DRUH = key;
            // The names hold accented letters in UTF-8; QLatin1String, used for the plain keys
            // elsewhere, would garble them.
            item->nZAl_DRUH_nazev = QString::fromUtf8(kNazvy[i]);
        }
    }
}

TPlanReadPlan TPlochyZAl_DRUHMN::PlanCteni() const
{
    TPlanReadPlan plan = PlanEtazi({"ZAL_DRUH"});
    // The kind is stored on the storey but the area on the afforestation records below it, so a
    // second level has to be read.
    plan.Stored(TPlanLevel::Zalesneni, QStringLiteral("ZAL_P"));
    return plan;
}

void TPlochyZAl_DRUHMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        TEtaz* e = at.etaz;
        // The storey's value is the sum over its afforestation records: 0.5 and 0.25 ha give 0.75.
        const double plocha = e->GetPropertyFloatByName(QStringLiteral("ZAL_P"));
        // Leaves only the lambda, so the walk goes on with the next storey. An area of exactly
        // 0.001 ha is dropped.
        if (plocha <= 0.001) return;
        ShowStatus(infoEdit, e->CeleOznaceni());
        const QString druh = e->GetPropertyStringByName(QStringLiteral("ZAL_DRUH"));
        // A kind outside "1" to "5" gets a row of its own after the fixed ones. Its key is filled
        // in below, as the constructor did not do it, and its name stays empty.
        auto* item = dynamic_cast<TPlochyZAl_DRUH*>(PrvekKlice(druh));
        if (!item) return;
        item->nZAl_DRUH = druh;
        item->nPlocha += plocha;
    });
}

TStatTabulka TPlochyZAl_DRUHMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("Zal_DR");
    RadkySloupcu<TPlochyZAl_DRUH>(t, *this, TPlochyZAl_DRUH::Sloupce());
    // Each kind has one row, found by its key, so the kind can serve as the table's primary key.
    t.primaryIndex = QStringLiteral("ZAl_DRUH");
    DesetinnaJakoText(t);
    return t;
}

// ---- registration -------------------------------------------------------------------------------------

void RegisterTendingStatistics()
{
    RegisterKavraClass<TPlochyVychZasah>();
    RegisterKavraClass<TPlochyVychZasahMN>();
    RegisterKavraClass<TPlochyAPocetJPRL>();
    RegisterKavraClass<TPlochyAPocetJPRLMN>();
    RegisterKavraClass<TPlochyZAl_DRUH>();
    RegisterKavraClass<TPlochyZAl_DRUHMN>();
    // The sets are created by these names, so the texts have to match what callers ask for. Each
    // call returns a new set with its fixed rows already made.
    RegisterStatisticSetFactory(QStringLiteral("PlochyVychZasahMN"), [] { return new TPlochyVychZasahMN(); });
    RegisterStatisticSetFactory(
        QStringLiteral("PlochyAPocetJPRLMN"), [] { return new TPlochyAPocetJPRLMN(); });
    RegisterStatisticSetFactory(QStringLiteral("PlochyZAl_DRUHMN"), [] { return new TPlochyZAl_DRUHMN(); });
}
