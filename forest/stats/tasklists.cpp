// The plan's task lists.
#include "forest/stats/tasklists.h"

#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "forest/codes/text.h"
#include "forest/records/areas.h"
#include "forest/records/regeneration.h"
#include "forest/records/totals.h"
#include "forest/unit/lesnicelek.h"

#include <cmath>

namespace {

// Builds the plan's task lists by walking the storeys of a compartment and copying values into
// items. For the storey lists the base class walks and hands each storey to the virtual
// PridejEtaz; the concrete list tests it, takes an item from NovyUkol and fills in the task's
// values. The afforestation list has its own walk over the records of a storey. The two column
// arrays feed both the published properties and the table layout, so a column is described once.
// The registration at the end makes the classes and the list factories known.
const char* const kUnit = "Statistics";
using dx::tables::TFieldType;

constexpr TFieldType S = TFieldType::ftString;
constexpr TFieldType I = TFieldType::ftInteger;
constexpr TFieldType F = TFieldType::ftFloat;

// The digits of a text property of a record as a number (0 without digits).
qint32 CisloZTextu(TElement* record, const char* property)
{
    // A null record reads as 0, just like a text without digits, so the two can't be told apart in
    // the item; "12a" gives 12.
    return record ? DigitsToIntSafe(record->GetPropertyStringByName(QLatin1String(property))) : 0;
}

QString Text(TElement* record, const char* property)
{
    return record ? record->GetPropertyStringByName(QLatin1String(property)) : QString();
}

using U = TUkoly;
// The order of the rows is the field order of the tables, and the first eight field names match
// the primary index set in Tabulka. A row without a field name, such as NSpravaRevir, is published
// but gets no field. ID has no member behind it: it is the item's position in the list, counted
// from 0.
const TSloupecPrvku<U> kSloupceUkolu[] = {
    {"NSprava", "SPRAVA", I, 0, &U::NSprava},
    {"NRevir", "REVIR", I, 0, &U::NRevir},
    {"NOdd", "ODD", I, 0, &TSeznEtazi::NOdd, nullptr, true},
    {"NDil", "DIL", S, 1, &TSeznEtazi::NDil, nullptr, true},
    {"NPor", "POR", S, 1, &TSeznEtazi::NPor, nullptr, true},
    {"NPSK", "PSK", S, 15, &TSeznEtazi::NPSK, nullptr, true},
    {"NEtaz", "ETAZ", S, 4, &TSeznEtazi::NEtaz, nullptr, true},
    {nullptr, "ID", I, 0, {}, [](const U&, int index) { return QVariant(index); }},
    {"NVEK", "VEK", I, 0, &U::NVEK},
    {"NPSK_P", "PSK_P", F, 0, &TSeznEtazi::NPSK_P, nullptr, true},
    {"NZAS_CEL", "ZAS_CEL", I, 0, &U::NZAS_CEL},
    {"NPROC_HS", "PROC_HS", I, 0, &U::NPROC_HS},
    {"NPlochaTezby", "PLOCHA_TEZ", F, 0, &U::NPlochaTezby},
    {"NObjemTezby", "OBJEM_TEZ", I, 0, &U::NObjemTezby},
    {"NNalehavost", "NALEHAVOST", I, 0, &U::NNalehavost},
    {"NNasobnost", "NASOBNOST", I, 0, &U::NNasobnost},
    {"NText", "TEXT", S, 255, &U::NText},
    {"NTypZasahu", "ZASAH", S, 12, &U::NTypZasahu},
    {"NSpravaRevir", nullptr, S, 0, +[](const U& u) { return u.NSpravaRevir(); }},
};

using Z = TUkolyZalesneni;
// Each row has a field name and no selection is applied, so all of them reach the table. There is
// no ID field here, and no primary index is built on this layout.
const TSloupecPrvku<Z> kSloupceZalesneni[] = {
    {"NOrg_Ur1", "Org_Ur1", I, 0, &Z::NOrg_Ur1},
    {"NOrg_Ur2", "Org_Ur2", I, 0, &Z::NOrg_Ur2},
    {"NOdd", "ODD", I, 0, &Z::NOdd},
    {"NDil", "DIL", S, 1, &Z::NDil},
    {"NPor", "POR", S, 1, &Z::NPor},
    {"NPSK", "PSK", S, 15, &Z::NPSK},
    {"NEtaz", "ETAZ", S, 4, &Z::NEtaz},
    {"NPSK_P", "PSK_P", F, 0, &Z::NPSK_P},
    {"NStareOzn", "StareOzn", S, 20, &Z::NStareOzn},
    {"NZAL_DRUH", "ZAL_DRUH", S, 2, &Z::NZAL_DRUH},
    {"NZAL_DR", "ZAL_DR", S, 4, &Z::NZAL_DR},
    {"NZAL_P", "ZAL_P", F, 0, &Z::NZAL_P},
    {"NZAL_DR_P", "ZAL_DR_P", I, 0, &Z::NZAL_DR_P},
    {"NHS", "HS", S, 5, &Z::NHS},
    {"NLES_OBL", "NLES_OBL", S, 5, &Z::NLES_OBL},
    {"NLES_PODOBL", "LES_PODOBL", S, 6, &Z::NLES_PODOBL},
    {"NLT", "LT", S, 5, &Z::NLT},
    {"NCIL_HS", "CIL_HS", S, 5, &Z::NCIL_HS},
    {"NLVS", "LVS", I, 0, &Z::NLVS},
    {"NMZD", "MZD", I, 0, &Z::NMZD},
};

// The number is filled in first, then the five texts in a single pass, so a percent sign inside
// one of them is not taken for a placeholder. Compartment 4 with "B", "1", "9", "2" and "SM" gives
// "4B1 9 2 SM".
QString OznaceniZalesneni(const TUkolyZalesneni& z)
{
    return QStringLiteral("%1%2%3 %4 %5 %6").arg(z.NOdd).arg(z.NDil, z.NPor, z.NPSK, z.NEtaz, z.NZAL_DR);
}

// These three choose the fields of a storey table by name; true keeps the field. The first drops
// both optional fields, the second keeps TEXT, the third keeps ZASAH. The names must stay equal to
// those in kSloupceUkolu, or the unwanted field appears in the tables.
bool BezVolitelnych(const char* pole) { return qstrcmp(pole, "TEXT") != 0 && qstrcmp(pole, "ZASAH") != 0; }
bool STextem(const char* pole) { return qstrcmp(pole, "ZASAH") != 0; }
bool SeZasahem(const char* pole) { return qstrcmp(pole, "TEXT") != 0; }

}  // namespace

// The test is written as a negation because a comparison with a value that is not a number is
// false: such an area therefore counts, which "plocha > 0.001" would not do. 0.0015 counts,
// exactly 0.001 does not.
bool JePlochaUkolu(double plocha) { return !(plocha <= 0.001); }

// ---- items ---------------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TUkoly, kUnit)

std::span<const TSloupecPrvku<TUkoly>> TUkoly::Sloupce() { return kSloupceUkolu; }

void TUkoly::DescribeClass(TClassBuilder<TUkoly>& b) { PublikujSloupce(b, Sloupce()); }

// Padding makes the text order agree with the number order as long as the numbers fit their
// widths; a longer number is kept whole and shifts what follows. 12, 3, 7, "k", "1", "2" give
// "00012" + "0003" + "0007" + "k12". NPSK is not part of the key.
QString TUkoly::NSpravaRevir() const
{
    return PadLeft(QString::number(NSprava), 5, QLatin1Char('0'))
        + PadLeft(QString::number(NRevir), 4, QLatin1Char('0'))
        + PadLeft(QString::number(NOdd), 4, QLatin1Char('0')) + NDil + NPor + NEtaz;
}

KAVRA_IMPLEMENT(TUkolyZalesneni, kUnit)

std::span<const TSloupecPrvku<TUkolyZalesneni>> TUkolyZalesneni::Sloupce() { return kSloupceZalesneni; }

void TUkolyZalesneni::DescribeClass(TClassBuilder<TUkolyZalesneni>& b) { PublikujSloupce(b, Sloupce()); }

// ---- the storey lists --------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TUkolyMN, kUnit)

TUkolyMN::TUkolyMN()
{
    // NovyUkol casts each new item to TUkoly and gives up when that fails, so a derived list has
    // to keep this class or one derived from it.
    FClass = &TUkoly::StaticClass();
    SetPredponaName(QStringLiteral("UkolyTez"));
}

// The tests read the must-have-MZD rule, the renewal percentage and the
// organisation levels, which are worked out of other records: everything
// is read.
TPlanReadPlan TUkolyMN::PlanCteni() const { return TPlanReadPlan(); }

TVyberPole TUkolyMN::VyberPole() const { return &BezVolitelnych; }

namespace {
// The tending and cleaning lists read stored values only: the storey's
// task columns, its age and periods (the renewal percentage), the species'
// tending volumes and stock, the stand group's area and the stand's
// organisation levels.
TPlanReadPlan PlanVychovy()
{
    // The plan starts empty, so whatever the four lists below use has to be named here. A value
    // added to NovyUkol, NastavTV or NastavProrezavku needs its column added as well.
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    plan.WholeLevel(TPlanLevel::Skupina);
    for (const char* column :
        {"VEK", "OBMYTI", "OBN_DOBA", "TV_P", "TV_POC", "TV_NAL", "PRO_P", "PRO_POC", "PRO_NAL"})
        plan.Stored(TPlanLevel::Etaz, QLatin1String(column));
    // The tending volume is needed for more than the copied value: through MaTV it decides whether
    // a storey without a tending area is listed.
    for (const char* column : {"DR_TV", "DR_ZAS_CEL"})
        plan.Stored(TPlanLevel::Drevina, QLatin1String(column));
    for (const char* column : {"ORG_UROVEN1", "ORG_UROVEN2"})
        plan.Stored(TPlanLevel::Porost, QLatin1String(column));
    return plan;
}
}  // namespace

// The renewal list has no such override and keeps the base's full plan, because its test calls
// MusiBytMZD.
TPlanReadPlan TUkolyTVMN::PlanCteni() const { return PlanVychovy(); }
TPlanReadPlan TUkolyTVDo40MN::PlanCteni() const { return PlanVychovy(); }
TPlanReadPlan TUkolyTVNad40MN::PlanCteni() const { return PlanVychovy(); }
TPlanReadPlan TUkolyProrezMN::PlanCteni() const { return PlanVychovy(); }

void TUkolyMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    // The virtual call leaves the choice to the concrete list, which may append no item, one, or
    // two for the same storey.
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) { PridejEtaz(at); });
}

TUkoly* TUkolyMN::NovyUkol(const TPolohaEtaze& at)
{
    // The new item belongs to the list from here on and nothing takes it out again, so callers
    // test the storey before they call this. They also have to check the result for null.
    auto* item = dynamic_cast<TUkoly*>(NovyPrvek());
    if (!item) return nullptr;
    item->NastavOznaceni(at);
    item->NSprava = CisloZTextu(at.por, "ORG_UROVEN1");
    item->NRevir = CisloZTextu(at.por, "ORG_UROVEN2");
    item->NVEK = at.etaz->m_c.FVEK;
    item->NPROC_HS = PROC_HS(at.etaz);
    item->NZAS_CEL = Etaz_ZAS_CELK(at.etaz);
    return item;
}

TStatTabulka TUkolyMN::Tabulka()
{
    TStatTabulka t;
    // The label is what the progress messages show, the same for all five lists; the file written
    // is named by the target given to DoTabulky.
    t.label = QStringLiteral("ukolyTez");
    RadkySloupcu<TUkoly>(t, *this, TUkoly::Sloupce(), nullptr, VyberPole());
    // ID closes the key because the tending list can hold two rows of one storey, equal in the
    // seven fields before it.
    t.primaryIndex = QStringLiteral("SPRAVA;REVIR;ODD;DIL;POR;PSK;ETAZ;ID");
    return t;
}

namespace {

// The values of a tending felling and of a cleaning.
void NastavTV(TUkoly* u, TEtaz* e)
{
    // The stored area is that of one intervention, so 2 interventions of 0.8 give 1.6. A count of
    // 0 gives area 0, yet the storey stays listed. The volume is not multiplied by the count.
    u->NPlochaTezby = e->m_c.FTV_POC * e->m_c.FTV_P;
    u->NObjemTezby = Etaz_TV(e);
    u->NNalehavost = CisloZTextu(e, "TV_NAL");
    u->NNasobnost = e->m_c.FTV_POC;
}
void NastavProrezavku(TUkoly* u, TEtaz* e)
{
    u->NPlochaTezby = e->m_c.FPRO_POC * e->m_c.FPRO_P;
    // A cleaning is listed without a volume, even when the same storey also has a tending volume.
    u->NObjemTezby = 0;
    u->NNalehavost = CisloZTextu(e, "PRO_NAL");
    u->NNasobnost = e->m_c.FPRO_POC;
}
// Either one is enough: a storey with area 0 and a tending volume of 12 on its species is listed.
bool MaTV(TEtaz* e) { return JePlochaUkolu(e->m_c.FTV_P) || Etaz_TV(e) > 0; }

}  // namespace

KAVRA_IMPLEMENT(TUkolyTezbyMN, kUnit)
TUkolyTezbyMN::TUkolyTezbyMN() { SetPredponaName(QStringLiteral("UkolyTez")); }
TVyberPole TUkolyTezbyMN::VyberPole() const { return &STextem; }
void TUkolyTezbyMN::PridejEtaz(const TPolohaEtaze& at)
{
    TEtaz* e = at.etaz;
    const qint32 objem = Etaz_TO(e);
    // The age is tested first, so MusiBytMZD is not asked about a storey of age 0; such a storey
    // still gets in by its felling volume. The felling area plays no part: an area alone does not
    // list the storey.
    if (!((e->m_c.FVEK > 0 && MusiBytMZD(e)) || objem > 0)) return;
    if (TUkoly* u = NovyUkol(at)) {
        u->NPlochaTezby = e->m_c.FTO_P;
        u->NObjemTezby = objem;
        u->NNalehavost = CisloZTextu(e, "TO_NAL");
        // A renewal felling counts as one intervention, so its area is taken over without
        // multiplying.
        u->NNasobnost = 1;
        // The text belongs to the stand group, so it repeats on each listed storey of the group.
        u->NText = Text(at.psk, "PSK_TEXT");
    }
}

KAVRA_IMPLEMENT(TUkolyTVMN, kUnit)
TUkolyTVMN::TUkolyTVMN() { SetPredponaName(QStringLiteral("UkolyTV")); }
TVyberPole TUkolyTVMN::VyberPole() const { return &SeZasahem; }
void TUkolyTVMN::PridejEtaz(const TPolohaEtaze& at)
{
    TEtaz* e = at.etaz;
    // Cleaning and tending are tested independently, so a storey with both gives two items. The
    // cleaning comes first, which also gives it the lower ID.
    if (JePlochaUkolu(e->m_c.FPRO_P))
        if (TUkoly* u = NovyUkol(at)) {
            NastavProrezavku(u, e);
            u->NTypZasahu = QString::fromUtf8("Prořezavka");
        }
    if (MaTV(e))
        if (TUkoly* u = NovyUkol(at)) {
            NastavTV(u, e);
            u->NTypZasahu = QString::fromUtf8("Těž.vych.");
        }
}

KAVRA_IMPLEMENT(TUkolyTVDo40MN, kUnit)
TUkolyTVDo40MN::TUkolyTVDo40MN() { SetPredponaName(QStringLiteral("UkolyTVDo40")); }
void TUkolyTVDo40MN::PridejEtaz(const TPolohaEtaze& at)
{
    // Age 40 belongs here and 41 to the list of older storeys; the two conditions share out the
    // storeys that pass MaTV with no overlap.
    if (at.etaz->m_c.FVEK <= 40 && MaTV(at.etaz))
        if (TUkoly* u = NovyUkol(at)) NastavTV(u, at.etaz);
}

KAVRA_IMPLEMENT(TUkolyTVNad40MN, kUnit)
TUkolyTVNad40MN::TUkolyTVNad40MN() { SetPredponaName(QStringLiteral("UkolyTVNad40")); }
void TUkolyTVNad40MN::PridejEtaz(const TPolohaEtaze& at)
{
    if (at.etaz->m_c.FVEK > 40 && MaTV(at.etaz))
        if (TUkoly* u = NovyUkol(at)) NastavTV(u, at.etaz);
}

KAVRA_IMPLEMENT(TUkolyProrezMN, kUnit)
TUkolyProrezMN::TUkolyProrezMN() { SetPredponaName(QStringLiteral("UkolyPror")); }
void TUkolyProrezMN::PridejEtaz(const TPolohaEtaze& at)
{
    // The same test as for the cleanings in the combined tending list, but without a kind of
    // intervention, since this table drops ZASAH.
    if (JePlochaUkolu(at.etaz->m_c.FPRO_P))
        if (TUkoly* u = NovyUkol(at)) NastavProrezavku(u, at.etaz);
}

// ---- afforestation ----------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TUkolyZalesneniMN, kUnit)

TUkolyZalesneniMN::TUkolyZalesneniMN()
{
    FClass = &TUkolyZalesneni::StaticClass();
    SetPredponaName(QStringLiteral("UkolyZales"));
}

void TUkolyZalesneniMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        TEtaz* e = at.etaz;
        TZalesneniMN* zaznamy = e->ZalesneniMN();
        for (int i = 0; i < zaznamy->Count(); ++i) {
            TZalesneni* zal = zaznamy->At(i);
            if (!zal) continue;
            auto* z = dynamic_cast<TUkolyZalesneni*>(NovyPrvek());
            // This leaves only the lambda: the remaining records of this storey are skipped and
            // the walk goes on with the next one.
            if (!z) return;
            z->NOrg_Ur1 = CisloZTextu(at.por, "ORG_UROVEN1");
            z->NOrg_Ur2 = CisloZTextu(at.por, "ORG_UROVEN2");
            z->NOdd = at.odd->ODD();
            z->NDil = at.dil->DIL();
            z->NPor = at.por->POR();
            z->NPSK = at.psk->PSK();
            z->NEtaz = e->ETAZ();
            // The area is that of the whole stand group and repeats on each record, so adding it
            // up over the items would count it several times.
            z->NPSK_P = Plocha(at.psk);
            z->NStareOzn = Text(at.psk, "StareOzn");
            z->NZAL_DRUH = Text(e, "ZAL_DRUH");
            z->NZAL_DR = Text(zal, "ZAL_DR");
            z->NZAL_P = zal->m_c.FZAL_P;
            z->NZAL_DR_P = zal->m_c.FZAL_DR_P;
            z->NHS = Text(e, "HS");
            z->NLES_OBL = Text(at.por, "LES_OBL");
            z->NLES_PODOBL = Text(at.por, "LES_PODOBL");
            z->NLT = Text(at.psk, "LT");
            // The number becomes text because the column is a string; 45 gives "45" and 0 gives
            // "0", not an empty text.
            z->NCIL_HS = QString::number(at.psk->m_cPlosny.FCIL_HS);
            z->NLVS = at.psk->m_cPlosny.FLVS;
            z->NMZD = MZDi(e);
        }
    });
}

TStatTabulka TUkolyZalesneniMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("ukolyZalesneni");
    // The three labels appear at different stages of the progress messages: the first on creating
    // the table, this one on opening it, the last around closing it.
    t.labelMiddle = QStringLiteral("ukolyTez");
    t.labelEnd = QStringLiteral("ukolyzales");
    t.indexText = false;
    RadkySloupcu<TUkolyZalesneni>(t, *this, TUkolyZalesneni::Sloupce(), &OznaceniZalesneni);
    return t;
}

// ---- registration -----------------------------------------------------------------------------------

void RegisterTaskListStatistics()
{
    // The storey base is registered as a class but gets no factory, since its own PridejEtaz adds
    // nothing. The factory names are separate from the prefixes set in the constructors:
    // "LUkolyProrez" makes the list with the prefix "UkolyPror". Each factory returns a new list
    // on every call.
    RegisterKavraClass<TUkoly>();
    RegisterKavraClass<TUkolyZalesneni>();
    RegisterKavraClass<TUkolyMN>();
    RegisterKavraClass<TUkolyTezbyMN>();
    RegisterKavraClass<TUkolyTVMN>();
    RegisterKavraClass<TUkolyTVDo40MN>();
    RegisterKavraClass<TUkolyTVNad40MN>();
    RegisterKavraClass<TUkolyProrezMN>();
    RegisterKavraClass<TUkolyZalesneniMN>();
    RegisterStatisticSetFactory(QStringLiteral("LUkolyTezby"), [] { return new TUkolyTezbyMN(); });
    RegisterStatisticSetFactory(QStringLiteral("LUkolyTV"), [] { return new TUkolyTVMN(); });
    RegisterStatisticSetFactory(QStringLiteral("LUkolyTVDo40"), [] { return new TUkolyTVDo40MN(); });
    RegisterStatisticSetFactory(QStringLiteral("LUkolyTVNad40"), [] { return new TUkolyTVNad40MN(); });
    RegisterStatisticSetFactory(QStringLiteral("LUkolyProrez"), [] { return new TUkolyProrezMN(); });
    RegisterStatisticSetFactory(QStringLiteral("LUkolyZalesneni"), [] { return new TUkolyZalesneniMN(); });
}
