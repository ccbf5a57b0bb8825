// Selected storey lists and the species shares of the young storeys.
#include "forest/stats/selection.h"

#include "core/model/registry.h"
#include "forest/codes/text.h"
#include "forest/records/areas.h"
#include "forest/stats/itemproperties.h"
#include "forest/stats/storeylists.h"
#include "forest/unit/lesnicelek.h"

#include <cmath>

namespace {

const char* const kUnit = "Statistics";
using dx::tables::TFieldType;

QString Text(TElement* e, const char* name) { return e->GetPropertyStringByName(QLatin1String(name)); }
qint32 Int(TElement* e, const char* name) { return e->GetPropertyLongIntByName(QLatin1String(name)); }
double Float(TElement* e, const char* name) { return e->GetPropertyFloatByName(QLatin1String(name)); }

}  // namespace

// ---- items ---------------------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TVybLHPBolvek, kUnit)

void TVybLHPBolvek::DescribeClass(TClassBuilder<TVybLHPBolvek>& b)
{
    using T = TVybLHPBolvek;
    PolePrvku(b, "nOddeleni", &T::nOddeleni);
    PolePrvku(b, "nDilec", &T::nDilec);
    PolePrvku(b, "nPorost", &T::nPorost);
    PolePrvku(b, "nPsk", &T::nPsk);
    PolePrvku(b, "nEtaz", &T::nEtaz);
    PolePrvku(b, "nPSK_P", &T::nPSK_P);
    PolePrvku(b, "nEtaz_PP", &T::nEtaz_PP);
    PolePrvku(b, "nEtaz_PS", &T::nEtaz_PS);
    PolePrvku(b, "nKateg", &T::nKateg);
    PolePrvku(b, "nZvl_St", &T::nZvl_St);
    PolePrvku(b, "nLT", &T::nLT);
    PolePrvku(b, "nKU_KOD", &T::nKU_KOD);
    PolePrvku(b, "nKU_NAZ", &T::nKU_NAZ);
    PolePrvku(b, "nHS", &T::nHS);
    PolePrvku(b, "nVek", &T::nVek);
    PolePrvku(b, "nZakm", &T::nZakm);
    PolePrvku(b, "nZAS_HA", &T::nZAS_HA);
    PolePrvku(b, "nZAS_CEL", &T::nZAS_CEL);
    PolePrvku(b, "nPRO_NAL", &T::nPRO_NAL);
    PolePrvku(b, "nPRO_POC", &T::nPRO_POC);
    PolePrvku(b, "nPRO_P", &T::nPRO_P);
    PolePrvku(b, "nTV_NAL", &T::nTV_NAL);
    PolePrvku(b, "nTV_POC", &T::nTV_POC);
    PolePrvku(b, "nTV_ZAS", &T::nTV_ZAS);
    PolePrvku(b, "nTV_P", &T::nTV_P);
    PolePrvku(b, "nTEZ_PROC", &T::nTEZ_PROC);
    PolePrvku(b, "nOBMYTI", &T::nOBMYTI);
    PolePrvku(b, "nOBN_DOBA", &T::nOBN_DOBA);
    PolePrvku(b, "nTO_ZAS", &T::nTO_ZAS);
    PolePrvku(b, "nTO_P", &T::nTO_P);
    PolePrvku(b, "nMZD", &T::nMZD);
    PolePrvku(b, "nZAL_DRUH", &T::nZAL_DRUH);
    PolePrvku(b, "nZAL_P", &T::nZAL_P);
}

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

void TVybLHPBolvekDreviny::DescribeClass(TClassBuilder<TVybLHPBolvekDreviny>& b)
{
    using T = TVybLHPBolvekDreviny;
    PolePrvku(b, "nDR_ZKR", &T::nDR_ZKR);
    PolePrvku(b, "nZAST", &T::nZAST);
    PolePrvku(b, "nTLOUSTKA", &T::nTLOUSTKA);
    PolePrvku(b, "nVYSKA", &T::nVYSKA);
    PolePrvku(b, "nCIL_HS", &T::nCIL_HS);
    PolePrvku(b, "nLES_OBL", &T::nLES_OBL);
    PolePrvku(b, "nORG_UROVEN", &T::nORG_UROVEN);
    PolePrvku(b, "nORP", &T::nORP);
    PolePrvku(b, "nGen_KLAS", &T::nGen_KLAS);
    PolePrvku(b, "nBON_A", &T::nBON_A);
    PolePrvku(b, "nSkody", &T::nSkody);
}

void TVybLHPBolvekDreviny::NastavSkupinu(const TPolohaEtaze& at)
{
    nCIL_HS = at.psk->m_cPlosny.FCIL_HS;
    nLES_OBL = Text(at.por, "LES_OBL");
    nORG_UROVEN = Text(at.por, "ORG_UROVEN1") + QLatin1Char('-') + Text(at.por, "ORG_UROVEN2")
        + QLatin1Char('-') + Text(at.por, "ORG_UROVEN3");
    nORP = Int(at.psk, "LES_URAD");
}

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
    FClass = &TVybLHPBolvek::StaticClass();
    SetPredponaName(QStringLiteral("VybLHPBol"));
}

void TVybLHPBolvekMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        auto* item = dynamic_cast<TVybLHPBolvek*>(PrvekKlice(at.psk->CeleOznaceniKratce() + at.etaz->ETAZ()));
        if (!item) return;
        item->NastavEtaz(at);
        item->NastavPlochyAZasoby(at);
    });
}

TStatTabulka TVybLHPBolvekMN::Tabulka()
{
    return TabulkaPolozek(*this, QStringLiteral("VybLHPBol"),
        {{"Oddeleni", TFieldType::ftInteger, 0, "nOddeleni"}, {"Dilec", TFieldType::ftString, 2, "nDilec"},
            {"Porost", TFieldType::ftString, 2, "nPorost"}, {"Psk", TFieldType::ftString, 15, "nPsk"},
            {"Etaz", TFieldType::ftString, 4, "nEtaz"}, {"PSK_P", TFieldType::ftFloat, 0, "nPSK_P"},
            {"Etaz_PP", TFieldType::ftFloat, 0, "nEtaz_PP"}, {"Etaz_PS", TFieldType::ftFloat, 0, "nEtaz_PS"},
            {"Kateg", TFieldType::ftString, 15, "nKateg"}, {"Zvl_St", TFieldType::ftString, 15, "nZvl_St"},
            {"LT", TFieldType::ftString, 4, "nLT"}, {"KU_KOD", TFieldType::ftFloat, 0, "nKU_KOD"},
            {"KU_NAZ", TFieldType::ftString, 15, "nKU_NAZ"}, {"HS", TFieldType::ftString, 6, "nHS"},
            {"Vek", TFieldType::ftInteger, 0, "nVek"}, {"Zakm", TFieldType::ftInteger, 0, "nZakm"},
            {"ZAS_HA", TFieldType::ftInteger, 0, "nZAS_HA"},
            {"ZAS_CEL", TFieldType::ftInteger, 0, "nZAS_CEL"},
            {"PRO_NAL", TFieldType::ftString, 2, "nPRO_NAL"},
            {"PRO_POC", TFieldType::ftInteger, 0, "nPRO_POC"}, {"PRO_P", TFieldType::ftFloat, 0, "nPRO_P"},
            {"TV_NAL", TFieldType::ftString, 2, "nTV_NAL"}, {"TV_POC", TFieldType::ftInteger, 0, "nTV_POC"},
            {"TV_ZAS", TFieldType::ftInteger, 0, "nTV_ZAS"}, {"TV_P", TFieldType::ftFloat, 0, "nTV_P"},
            {"TEZ_PROC", TFieldType::ftInteger, 0, "nTEZ_PROC"},
            {"OBMYTI", TFieldType::ftInteger, 0, "nOBMYTI"},
            {"OBN_DOBA", TFieldType::ftInteger, 0, "nOBN_DOBA"},
            {"TO_ZAS", TFieldType::ftInteger, 0, "nTO_ZAS"}, {"TO_P", TFieldType::ftFloat, 0, "nTO_P"},
            {"MZD", TFieldType::ftString, 4, "nMZD"}, {"ZAL_DRUH", TFieldType::ftString, 2, "nZAL_DRUH"},
            {"ZAL_P", TFieldType::ftFloat, 0, "nZAL_P"}},
        QString(), false);
}

// ---- the species list ----------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TVybLHPBolvekDrevinyMN, kUnit)

TVybLHPBolvekDrevinyMN::TVybLHPBolvekDrevinyMN()
{
    FClass = &TVybLHPBolvekDreviny::StaticClass();
    SetPredponaName(QStringLiteral("VybLHPBolDrev"));
}

void TVybLHPBolvekDrevinyMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        const QString klic = at.psk->CeleOznaceniKratce() + at.etaz->ETAZ();
        TDrevinaMN* druhy = at.etaz->DrevinaMN();
        if (druhy->Count() == 0) {
            auto* item = dynamic_cast<TVybLHPBolvekDreviny*>(PrvekKlice(klic));
            if (!item) return;
            item->NastavEtaz(at);
            item->NastavPlochyAZasoby(at);
            item->NastavSkupinu(at);
            return;
        }
        const bool prvniEtaz = at.psk->EtazMN()->IndexOf(at.etaz) == 0;
        // The storey's and group's fields are looked up for the storey's
        // first species row and copied to the others.
        const TVybLHPBolvekDreviny* vzor = nullptr;
        for (int i = 0; i < druhy->Count(); ++i) {
            TDrevina* d = druhy->At(i);
            if (!d) continue;
            const QString zkratka = Text(d, "DR_ZKR");
            auto* item = dynamic_cast<TVybLHPBolvekDreviny*>(PrvekKlice(klic + QLatin1Char('-') + zkratka));
            if (!item) continue;
            if (vzor) {
                item->PrevezmiEtaz(*vzor);
                item->PrevezmiSkupinu(*vzor);
            } else {
                item->NastavEtaz(at);
                item->NastavSkupinu(at);
                vzor = item;
            }
            if (i == 0) {
                // The storey's areas only on its first species row, the
                // group's only on the first species row of its first storey.
                TEtaz* e = at.etaz;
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
            item->nZAS_HA = Int(d, "DR_ZAS_HA");
            item->nZAS_CEL = Int(d, "DR_ZAS_CEL");
            item->nTV_ZAS = Int(d, "DR_TV");
            item->nTO_ZAS = Int(d, "DR_TO");
            TPoskozeniMN* skody = d->PoskozeniMN();
            for (int k = 0; k < skody->Count(); ++k)
                if (TPoskozeni* p = skody->At(k); p && (p->m_c.FPOSKOZ_D == 7 || p->m_c.FPOSKOZ_D == 26))
                    item->nSkody += p->m_c.FPOSKOZ_R;
        }
    });
}

// ---- species shares -----------------------------------------------------------------------------------

std::vector<TDrevinaPlZast> ComputeDrevinaShares(TEtazStup1DrevMN& list)
{
    static const char* const kDruhy[] = {"SM", "SMP", "SMC", "SMS", "SMO", "SME", "SMX", "JD", "JDO", "JDJ",
        "JDK", "JDV", "JDX", "DG", "BO", "BOC", "BKS", "VJ", "LMB", "BOP", "BOX", "KOS", "BL", "MD", "MDX",
        "TS", "JAL", "JX", "DB", "DBS", "DBZ", "DBC", "DBP", "DBB", "DBX", "CER", "BK", "HB", "JV", "KL",
        "BB", "JVJ", "JVX", "JS", "JSA", "JSU", "JL", "JLH", "JLV", "AK", "BR", "BRP", "JR", "BRK", "MK",
        "OR", "ORC", "PL", "TR", "STR", "HR", "JB", "LTX", "LP", "LPV", "LPS", "OL", "OLS", "OLZ", "OS", "TP",
        "TPC", "TPX", "TPS", "JIV", "VR", "KS", "KJ", "PJ", "LMX", "KR", "SOU", "SOL", "SOJ"};
    std::vector<TDrevinaPlZast> t;
    for (const char* code : kDruhy) t.push_back({PadRight(QLatin1String(code), 3, QLatin1Char(' ')), 0, 0});
    for (int i = 0; i < list.Count(); ++i) {
        auto* item = dynamic_cast<TEtazStup1Drev*>(list.Get(i));
        if (!item) continue;
        const double a = item->StZast * item->NEtaz_PS1 / 100;
        const QString druh = RemoveSpaces(item->StDrev);
        bool nalezen = false;
        for (TDrevinaPlZast& r : t)
            if (RemoveSpaces(r.dDR_ZKR) == druh) {
                r.plocha += a;
                nalezen = true;
            }
        if (!nalezen) t.push_back({item->StDrev, a, 0});
    }
    double s = 0;
    for (const TDrevinaPlZast& r : t) s += r.plocha;
    if (s == 0) return t;
    double soucet = 0;
    TDrevinaPlZast* nejvetsi = nullptr;
    for (TDrevinaPlZast& r : t) {
        r.zastoup = std::nearbyint(r.plocha / s * 10000) / 100;
        soucet += r.zastoup;
        if (!nejvetsi || r.zastoup > nejvetsi->zastoup) nejvetsi = &r;
    }
    nejvetsi->zastoup += 100 - soucet;
    return t;
}

// ---- registration -------------------------------------------------------------------------------------

void RegisterSelectionStatistics()
{
    RegisterKavraClass<TVybLHPBolvek>();
    RegisterKavraClass<TVybLHPBolvekDreviny>();
    RegisterKavraClass<TVybLHPBolvekMN>();
    RegisterKavraClass<TVybLHPBolvekDrevinyMN>();
    RegisterStatisticSetFactory(QStringLiteral("VybLHPBolvekMN"), [] { return new TVybLHPBolvekMN(); });
    RegisterStatisticSetFactory(
        QStringLiteral("VybLHPBolvekDrevinyMN"), [] { return new TVybLHPBolvekDrevinyMN(); });
}
