// Selected storey lists and the species shares of the young storeys.
#include "forest/stats/selection.h"

#include "core/model/registry.h"
#include "forest/codes/text.h"
#include "forest/records/areas.h"
#include "forest/stats/storeylists.h"
#include "forest/unit/lesnicelek.h"

#include <cmath>

namespace {

const char* const kUnit = "Statistics";
using dx::tables::TFieldType;

// These three read a property by its published name. They serve values used here by name, such as
// the storey's stocks, while plain record fields are read directly from m_c.
QString Text(TElement* e, const char* name) { return e->GetPropertyStringByName(QLatin1String(name)); }
qint32 Int(TElement* e, const char* name) { return e->GetPropertyLongIntByName(QLatin1String(name)); }
double Float(TElement* e, const char* name) { return e->GetPropertyFloatByName(QLatin1String(name)); }

constexpr TFieldType S = TFieldType::ftString;
constexpr TFieldType I = TFieldType::ftInteger;
constexpr TFieldType F = TFieldType::ftFloat;

using B = TVybLHPBolvek;
// Each row gives the property name, the column name in the table, the type, the width and the
// member. The column name is the property name without its leading "n". Text columns state their
// width; numeric ones leave it at 0.
const TSloupecPrvku<B> kSloupceEtazi[] = {
    {"nOddeleni", "Oddeleni", I, 0, &B::nOddeleni},
    {"nDilec", "Dilec", S, 2, &B::nDilec},
    {"nPorost", "Porost", S, 2, &B::nPorost},
    {"nPsk", "Psk", S, 15, &B::nPsk},
    {"nEtaz", "Etaz", S, 4, &B::nEtaz},
    {"nPSK_P", "PSK_P", F, 0, &B::nPSK_P},
    {"nEtaz_PP", "Etaz_PP", F, 0, &B::nEtaz_PP},
    {"nEtaz_PS", "Etaz_PS", F, 0, &B::nEtaz_PS},
    {"nKateg", "Kateg", S, 15, &B::nKateg},
    {"nZvl_St", "Zvl_St", S, 15, &B::nZvl_St},
    {"nLT", "LT", S, 4, &B::nLT},
    {"nKU_KOD", "KU_KOD", F, 0, &B::nKU_KOD},
    {"nKU_NAZ", "KU_NAZ", S, 15, &B::nKU_NAZ},
    {"nHS", "HS", S, 6, &B::nHS},
    {"nVek", "Vek", I, 0, &B::nVek},
    {"nZakm", "Zakm", I, 0, &B::nZakm},
    {"nZAS_HA", "ZAS_HA", I, 0, &B::nZAS_HA},
    {"nZAS_CEL", "ZAS_CEL", I, 0, &B::nZAS_CEL},
    {"nPRO_NAL", "PRO_NAL", S, 2, &B::nPRO_NAL},
    {"nPRO_POC", "PRO_POC", I, 0, &B::nPRO_POC},
    {"nPRO_P", "PRO_P", F, 0, &B::nPRO_P},
    {"nTV_NAL", "TV_NAL", S, 2, &B::nTV_NAL},
    {"nTV_POC", "TV_POC", I, 0, &B::nTV_POC},
    {"nTV_ZAS", "TV_ZAS", I, 0, &B::nTV_ZAS},
    {"nTV_P", "TV_P", F, 0, &B::nTV_P},
    {"nTEZ_PROC", "TEZ_PROC", I, 0, &B::nTEZ_PROC},
    {"nOBMYTI", "OBMYTI", I, 0, &B::nOBMYTI},
    {"nOBN_DOBA", "OBN_DOBA", I, 0, &B::nOBN_DOBA},
    {"nTO_ZAS", "TO_ZAS", I, 0, &B::nTO_ZAS},
    {"nTO_P", "TO_P", F, 0, &B::nTO_P},
    {"nMZD", "MZD", S, 4, &B::nMZD},
    {"nZAL_DRUH", "ZAL_DRUH", S, 2, &B::nZAL_DRUH},
    {"nZAL_P", "ZAL_P", F, 0, &B::nZAL_P},
};

using D = TVybLHPBolvekDreviny;
// Only the fields a species item has beyond those of the storey item. They have no column names,
// as the species list writes no table.
const TSloupecPrvku<D> kSloupceDrevin[] = {
    {"nDR_ZKR", nullptr, S, 0, &D::nDR_ZKR},
    {"nZAST", nullptr, I, 0, &D::nZAST},
    {"nTLOUSTKA", nullptr, I, 0, &D::nTLOUSTKA},
    {"nVYSKA", nullptr, I, 0, &D::nVYSKA},
    {"nCIL_HS", nullptr, I, 0, &D::nCIL_HS},
    {"nLES_OBL", nullptr, S, 0, &D::nLES_OBL},
    {"nORG_UROVEN", nullptr, S, 0, &D::nORG_UROVEN},
    {"nORP", nullptr, I, 0, &D::nORP},
    {"nGen_KLAS", nullptr, S, 0, &D::nGen_KLAS},
    {"nBON_A", nullptr, I, 0, &D::nBON_A},
    {"nSkody", nullptr, I, 0, &D::nSkody},
};

}  // namespace

// ---- items ---------------------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TVybLHPBolvek, kUnit)

std::span<const TSloupecPrvku<TVybLHPBolvek>> TVybLHPBolvek::Sloupce() { return kSloupceEtazi; }

void TVybLHPBolvek::DescribeClass(TClassBuilder<TVybLHPBolvek>& b) { PublikujSloupce(b, Sloupce()); }

// Fills what describes the storey and leaves out areas and stocks. These are set separately
// because the species list puts them on certain rows only. A field added here has to be added to
// PrevezmiEtaz as well.
void TVybLHPBolvek::NastavEtaz(const TPolohaEtaze& at)
{
    TEtaz* e = at.etaz;
    nOddeleni = at.odd->ODD();
    nDilec = at.dil->DIL();
    nPorost = at.por->POR();
    nPsk = at.psk->PSK();
    nEtaz = e->ETAZ();
    nKateg = at.por->Kategorie1Mn()->KategorieVcetnePrekryvu();
    nZvl_St = at.por->ZvlStMn()->ZvlStVcetnePrekryvu();
    nLT = Text(at.psk, "LT");
    nKU_KOD = at.psk->m_cPlosny.FKU_KOD1;
    nKU_NAZ = NazevKatastru(at.psk);
    nHS = Text(e, "HS");
    nVek = e->m_c.FVEK;
    nZakm = e->m_c.FZAKM;
    nPRO_NAL = Text(e, "PRO_NAL");
    nPRO_POC = e->m_c.FPRO_POC;
    nTV_NAL = Text(e, "TV_NAL");
    nTV_POC = e->m_c.FTV_POC;
    nTEZ_PROC = e->m_c.FM_TEZ_PROC;
    nOBMYTI = e->m_c.FOBMYTI;
    nOBN_DOBA = e->m_c.FOBN_DOBA;
    nMZD = Text(e, "MZD_xml");
    nZAL_DRUH = Text(e, "ZAL_DRUH");
}

// Copies exactly the fields that NastavEtaz sets, which saves looking them up again for each
// species. A field missing here would be filled on a storey's first species row and stay at its
// initial value on the others. Areas and stocks are left out on purpose, since copying them would
// count them several times.
void TVybLHPBolvek::PrevezmiEtaz(const TVybLHPBolvek& o)
{
    nOddeleni = o.nOddeleni;
    nDilec = o.nDilec;
    nPorost = o.nPorost;
    nPsk = o.nPsk;
    nEtaz = o.nEtaz;
    nKateg = o.nKateg;
    nZvl_St = o.nZvl_St;
    nLT = o.nLT;
    nKU_KOD = o.nKU_KOD;
    nKU_NAZ = o.nKU_NAZ;
    nHS = o.nHS;
    nVek = o.nVek;
    nZakm = o.nZakm;
    nPRO_NAL = o.nPRO_NAL;
    nPRO_POC = o.nPRO_POC;
    nTV_NAL = o.nTV_NAL;
    nTV_POC = o.nTV_POC;
    nTEZ_PROC = o.nTEZ_PROC;
    nOBMYTI = o.nOBMYTI;
    nOBN_DOBA = o.nOBN_DOBA;
    nMZD = o.nMZD;
    nZAL_DRUH = o.nZAL_DRUH;
}

// Sets the figures of the storey as a whole. It fits an item that stands for the entire storey:
// each row of the storey list, and in the species list a storey without species.
void TVybLHPBolvek::NastavPlochyAZasoby(const TPolohaEtaze& at)
{
    TEtaz* e = at.etaz;
    nPSK_P = Plocha(at.psk);
    nEtaz_PP = e->m_c.FETAZ_PP;
    nEtaz_PS = e->m_c.FETAZ_PS;
    nZAS_HA = Int(e, "Etaz_ZAS_HA");
    nZAS_CEL = Int(e, "Etaz_ZAS_CELK");
    nPRO_P = e->m_c.FPRO_P;
    nTV_ZAS = Int(e, "Etaz_TV");
    nTV_P = e->m_c.FTV_P;
    nTO_ZAS = Int(e, "Etaz_TO");
    nTO_P = e->m_c.FTO_P;
    nZAL_P = Float(e, "ZAL_P");
}

KAVRA_IMPLEMENT(TVybLHPBolvekDreviny, kUnit)

std::span<const TSloupecPrvku<TVybLHPBolvekDreviny>> TVybLHPBolvekDreviny::Sloupce()
{
    return kSloupceDrevin;
}

void TVybLHPBolvekDreviny::DescribeClass(TClassBuilder<TVybLHPBolvekDreviny>& b)
{
    PublikujSloupce(b, Sloupce());
}

// Values of the stand and the group that only the species list shows. PrevezmiSkupinu has to copy
// the same four fields.
void TVybLHPBolvekDreviny::NastavSkupinu(const TPolohaEtaze& at)
{
    nCIL_HS = at.psk->m_cPlosny.FCIL_HS;
    nLES_OBL = Text(at.por, "LES_OBL");
    // The three levels are joined with dashes, so 1, 2 and 3 give "1-2-3". An empty level keeps
    // its dash, which leaves the others in their places.
    nORG_UROVEN = Text(at.por, "ORG_UROVEN1") + QLatin1Char('-') + Text(at.por, "ORG_UROVEN2")
        + QLatin1Char('-') + Text(at.por, "ORG_UROVEN3");
    nORP = Int(at.psk, "LES_URAD");
}

// The counterpart of PrevezmiEtaz for the fields set by NastavSkupinu.
void TVybLHPBolvekDreviny::PrevezmiSkupinu(const TVybLHPBolvekDreviny& o)
{
    nCIL_HS = o.nCIL_HS;
    nLES_OBL = o.nLES_OBL;
    nORG_UROVEN = o.nORG_UROVEN;
    nORP = o.nORP;
}

// ---- the storey list ---------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TVybLHPBolvekMN, kUnit)

TVybLHPBolvekMN::TVybLHPBolvekMN()
{
    // Pripocti casts the items to this class, so the two have to agree.
    FClass = &TVybLHPBolvek::StaticClass();
    SetPredponaName(QStringLiteral("VybLHPBol"));
}

void TVybLHPBolvekMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        // The key is the group's full designation followed by the storey, which makes one item for
        // each storey. The fields are assigned and not added up, so filling the same item again
        // leaves the same figures.
        auto* item = dynamic_cast<TVybLHPBolvek*>(PrvekKlice(at.psk->CeleOznaceniKratce() + at.etaz->ETAZ()));
        if (!item) return;
        item->NastavEtaz(at);
        item->NastavPlochyAZasoby(at);
    });
}

TStatTabulka TVybLHPBolvekMN::Tabulka()
{
    TStatTabulka t;
    // The label is also the base name of the written file, VybLHPBol.dbf.
    t.label = QStringLiteral("VybLHPBol");
    t.indexText = false;
    RadkySloupcu<TVybLHPBolvek>(t, *this, TVybLHPBolvek::Sloupce());
    // Works on the filled table, so it has to come after the rows and columns have been put in.
    DesetinnaJakoText(t);
    return t;
}

// ---- the species list ----------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TVybLHPBolvekDrevinyMN, kUnit)

TVybLHPBolvekDrevinyMN::TVybLHPBolvekDrevinyMN()
{
    FClass = &TVybLHPBolvekDreviny::StaticClass();
    SetPredponaName(QStringLiteral("VybLHPBolDrev"));
}

// Makes one item for each species row, or a single item for a storey without species, so that no
// storey is missing from the list. Descriptive fields repeat on all rows of a storey, while areas
// appear once and stocks belong to the single species.
void TVybLHPBolvekDrevinyMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        const QString klic = at.psk->CeleOznaceniKratce() + at.etaz->ETAZ();
        TDrevinaMN* druhy = at.etaz->DrevinaMN();
        // Without species there is nothing to divide, so the one item takes the storey's bare key
        // and its whole areas and stocks. The return ends this storey only, not the walk.
        if (druhy->Count() == 0) {
            auto* item = dynamic_cast<TVybLHPBolvekDreviny*>(PrvekKlice(klic));
            if (!item) return;
            item->NastavEtaz(at);
            item->NastavPlochyAZasoby(at);
            item->NastavSkupinu(at);
            return;
        }
        // Found out once for the storey, as it decides below whether the group's area may be
        // written.
        const bool prvniEtaz = at.psk->EtazMN()->IndexOf(at.etaz) == 0;
        // The storey's and group's fields are looked up for the storey's
        // first species row and copied to the others.
        const TVybLHPBolvekDreviny* vzor = nullptr;
        for (int i = 0; i < druhy->Count(); ++i) {
            TDrevina* d = druhy->At(i);
            if (!d) continue;
            const QString zkratka = Text(d, "DR_ZKR");
            // The species code extends the storey's key, so the rows of one storey get separate
            // items.
            auto* item = dynamic_cast<TVybLHPBolvekDreviny*>(PrvekKlice(klic + QLatin1Char('-') + zkratka));
            if (!item) continue;
            if (vzor) {
                item->PrevezmiEtaz(*vzor);
                item->PrevezmiSkupinu(*vzor);
            } else {
                item->NastavEtaz(at);
                item->NastavSkupinu(at);
                // From here on this item is the model for the storey's remaining species. It is
                // chosen as the first item really filled, so a skipped record at the start does no
                // harm.
                vzor = item;
            }
            if (i == 0) {
                // The storey's areas only on its first species row, the
                // group's only on the first species row of its first storey.
                TEtaz* e = at.etaz;
                // Written once so that a column can be summed: a storey of 2.0 ha with three
                // species adds 2.0 to the total and not 6.0.
                item->nEtaz_PP = e->m_c.FETAZ_PP;
                item->nEtaz_PS = e->m_c.FETAZ_PS;
                item->nPRO_P = e->m_c.FPRO_P;
                item->nTV_P = e->m_c.FTV_P;
                item->nTO_P = e->m_c.FTO_P;
                item->nZAL_P = Float(e, "ZAL_P");
                if (prvniEtaz) item->nPSK_P = Plocha(at.psk);
            }
            item->nDR_ZKR = zkratka;
            item->nZAST = d->m_c.FZAST;
            item->nTLOUSTKA = d->m_c.FTLOUSTKA;
            item->nVYSKA = d->m_c.FVYSKA;
            item->nGen_KLAS = Text(d, "GEN_KLAS");
            item->nBON_A = d->m_c.FBON_A;
            // These four are the species' own volumes, so they are set on every row and add up
            // over the species. The item of a storey without species has the storey's volumes in
            // the same fields.
            item->nZAS_HA = Int(d, "DR_ZAS_HA");
            item->nZAS_CEL = Int(d, "DR_ZAS_CEL");
            item->nTV_ZAS = Int(d, "DR_TV");
            item->nTO_ZAS = Int(d, "DR_TO");
            TPoskozeniMN* skody = d->PoskozeniMN();
            // Adds up the extent of damage kinds 7 and 26 and passes over the others. Records of
            // kind 7 with 10, kind 26 with 5 and kind 3 with 20 give 15.
            for (int k = 0; k < skody->Count(); ++k)
                if (TPoskozeni* p = skody->At(k); p && (p->m_c.FPOSKOZ_D == 7 || p->m_c.FPOSKOZ_D == 26))
                    item->nSkody += p->m_c.FPOSKOZ_R;
        }
    });
}

// ---- species shares -----------------------------------------------------------------------------------

std::vector<TDrevinaPlZast> ComputeDrevinaShares(TEtazStup1DrevMN& list)
{
    // The order of the codes is the order of the rows in the result. Each code has a row even if
    // no storey contains the species, so the result starts with the same rows for any input.
    static const char* const kDruhy[] = {"SM", "SMP", "SMC", "SMS", "SMO", "SME", "SMX", "JD", "JDO", "JDJ",
        "JDK", "JDV", "JDX", "DG", "BO", "BOC", "BKS", "VJ", "LMB", "BOP", "BOX", "KOS", "BL", "MD", "MDX",
        "TS", "JAL", "JX", "DB", "DBS", "DBZ", "DBC", "DBP", "DBB", "DBX", "CER", "BK", "HB", "JV", "KL",
        "BB", "JVJ", "JVX", "JS", "JSA", "JSU", "JL", "JLH", "JLV", "AK", "BR", "BRP", "JR", "BRK", "MK",
        "OR", "ORC", "PL", "TR", "STR", "HR", "JB", "LTX", "LP", "LPV", "LPS", "OL", "OLS", "OLZ", "OS", "TP",
        "TPC", "TPX", "TPS", "JIV", "VR", "KS", "KJ", "PJ", "LMX", "KR", "SOU", "SOL", "SOJ"};
    std::vector<TDrevinaPlZast> t;
    // The codes are padded to three characters, area and share start at 0.
    for (const char* code : kDruhy) t.push_back({PadRight(QLatin1String(code), 3, QLatin1Char(' ')), 0, 0});
    for (int i = 0; i < list.Count(); ++i) {
        auto* item = dynamic_cast<TEtazStup1Drev*>(list.Get(i));
        if (!item) continue;
        // The share is a percentage of the storey's area: 30 percent of 2.5 ha is 0.75 ha.
        const double a = item->StZast * item->NEtaz_PS1 / 100;
        // Blanks are removed on both sides of the comparison, so "SM" finds the padded row "SM ".
        const QString druh = RemoveSpaces(item->StDrev);
        bool nalezen = false;
        for (TDrevinaPlZast& r : t)
            if (RemoveSpaces(r.dDR_ZKR) == druh) {
                r.plocha += a;
                nalezen = true;
            }
        // A species outside the fixed list gets a row at the end, and later items of the same
        // species find it there. The row is added only after the search loop has ended, because
        // growing the vector would invalidate the loop's position.
        if (!nalezen) t.push_back({item->StDrev, a, 0});
    }
    double s = 0;
    for (const TDrevinaPlZast& r : t) s += r.plocha;
    // With no area at all the shares stay 0. This avoids the division by zero, and it keeps the
    // correction at the end from giving some species 100 percent.
    if (s == 0) return t;
    double soucet = 0;
    TDrevinaPlZast* nejvetsi = nullptr;
    for (TDrevinaPlZast& r : t) {
        // Rounds to hundredths of a percent: 1 ha of 3 ha gives 3333.33, rounded to 3333, and so
        // 33.33.
        r.zastoup = std::nearbyint(r.plocha / s * 10000) / 100;
        soucet += r.zastoup;
        // Only a strictly larger share replaces the one found, so of equal shares the first row is
        // kept. The pointer stays valid because no rows are added any more.
        if (!nejvetsi || r.zastoup > nejvetsi->zastoup) nejvetsi = &r;
    }
    // The rounding difference goes to the largest share, where it matters least, so the shares add
    // up to 100. Three equal species give 3 times 33.33 = 99.99, and the first of them becomes
    // 33.34. The pointer is set by now, since the fixed list guarantees at least one row.
    nejvetsi->zastoup += 100 - soucet;
    return t;
}

// ---- registration -------------------------------------------------------------------------------------

void RegisterSelectionStatistics()
{
    // Item classes and set classes are both registered. The names given to the factories below are
    // those by which a run asks for the statistics, so they have to match the callers' spelling.
    RegisterKavraClass<TVybLHPBolvek>();
    RegisterKavraClass<TVybLHPBolvekDreviny>();
    RegisterKavraClass<TVybLHPBolvekMN>();
    RegisterKavraClass<TVybLHPBolvekDrevinyMN>();
    RegisterStatisticSetFactory(QStringLiteral("VybLHPBolvekMN"), [] { return new TVybLHPBolvekMN(); });
    RegisterStatisticSetFactory(
        QStringLiteral("VybLHPBolvekDrevinyMN"), [] { return new TVybLHPBolvekDrevinyMN(); });
}
