/*
 * Translates between two records of which value was entered: a stored code and a blue mark on the
 * property. MarkCompartment goes storey by storey and sets marks from codes for the areas, the
 * afforestation rows and the species; its flag decides whether records are also flagged edited,
 * which is all that separates the normal from the display variant. CodesFromMarks goes the other
 * way. DoplnPodleZjistZasob follows neither and sets code and marks together from the storey's
 * method.
 */
#include "forest/operations/entrymodes.h"

#include "forest/codes/text.h"
#include "forest/operations/optable.h"
#include "forest/operations/walk.h"
#include "forest/records/areas.h"
#include "forest/records/colourmarks.h"

namespace {

// The code for an entered final-felling area. It is kept as text on the storey's first species,
// although the mark sits on the storey.
const QString kZpZadTO2 = QStringLiteral("2");

bool Blue(TObecnyLesniPrvek* e, const char* property) { return IsBlueMark(e, property); }

void Mark(TObecnyLesniPrvek* e, const char* property, TColor c)
{
    SetBarva(e, QString::fromLatin1(property), c);
}

bool AnyBlue(TObecnyLesniPrvek* e, std::initializer_list<const char*> properties)
{
    for (const char* p : properties)
        if (Blue(e, p)) return true;
    return false;
}

// Null for a storey without species, so callers must test the result.
TDrevina* FirstSpecies(TEtaz& e)
{
    TDrevinaMN* ds = e.DrevinaMN();
    return ds->Count() > 0 ? ds->At(0) : nullptr;
}

// The areas of a storey: the final-felling area from the code of its first
// species, the thinning and cleaning areas and the storey area when they
// differ from the areas they default to.
void MarkStoreyAreas(TEtaz& e, bool flag)
{
    if (MaModrouBarvu(&e)) return;
    TPorostniSkupina* g = e.OwnerPorostniSkupina();
    // Without an owning group this is 0, and any storey area other than 0 then counts as
    // differing.
    const double group = g ? Plocha(g) : 0;
    const double area = e.m_c.FETAZ_PS;
    if (TDrevina* first = FirstSpecies(e);
        first && first->Texts().Get(TDrevina_FZpZadTO).trimmed() == kZpZadTO2)
        Mark(&e, "TO_P_TAX", clAqua);
    // Comes after the code check and overrides it: with code 2 but a final-felling area of 1.5 ha
    // in a storey of 1.5 ha, the value equals its default and ends unmarked.
    if (e.m_c.FTO_P == area || e.m_c.FTO_P == group) Mark(&e, "TO_P_TAX", clInfoBk);
    // With a storey of 1.5 ha in a group of 3 ha, 0.4 is an area of its own, while 1.5 and 3 are
    // defaults. The lower limit also rules out zero and NaN.
    auto own = [&](double v) { return v != area && v != group && v >= 0.001; };
    Mark(&e, "TV_P_TAX", own(e.m_c.FTV_P) ? clAqua : clInfoBk);
    Mark(&e, "PRO_P", own(e.m_c.FPRO_P) ? clAqua : clInfoBk);
    Mark(&e, "ETAZ_PS", area != group ? clAqua : clInfoBk);
    if (flag && MaModrouBarvu(&e)) e.SetBylEditovan(true);
}

void MarkAfforestation(TZalesneni& z, bool flag)
{
    if (MaModrouBarvu(&z)) return;
    // Code 1 marks the share and 2 the area; with any other code the row gets no mark and is not
    // flagged either.
    if (z.m_c.FZpZadZal == 1)
        Mark(&z, "ZAL_DR_P", clAqua);
    else if (z.m_c.FZpZadZal == 2)
        Mark(&z, "ZAL_P_st", clAqua);
    if (flag && MaModrouBarvu(&z)) z.SetBylEditovan(true);
}

// The stock group is marked from the stored code, not from ZpZadZasT: that
// property answers from the marks whenever the species has any, and would
// turn an entered total stock into an entered share on the way back.
void MarkSpecies(TDrevina& d, bool flag)
{
    if (!d.MamodrouBarvuVZasobach()) {
        switch (StoredZpZadZas(d)) {
        case dleVsHA:
            Mark(&d, "DR_ZAS_HA", clAqua);
            break;
        case dleVsCel:
            Mark(&d, "DR_ZAS_CEL", clAqua);
            break;
        case DleKmenu:
            Mark(&d, "POCET_KMENU", clAqua);
            break;
        case DleKrZak:
            Mark(&d, "VYCETNI_ZAKLADNA", clAqua);
            break;
        // A missing code reads as 0 and lands here with the unknown ones, so a species without a
        // stock mark leaves this switch with one.
        default:
            Mark(&d, "ZAST", clAqua);
            break;
        }
    }
    // The thinning volume is a group of its own: a blue stock mark does not
    // keep it unmarked (a recomputation would otherwise take the volume as
    // given in per cent).
    if (!AnyBlue(&d, {"N_ProcentoTV", "N_ObjemHaTV", "DR_TV"})) {
        switch (d.ZpZadTVT()) {
        case TVDleHA:
            Mark(&d, "N_ObjemHaTV", clAqua);
            break;
        case TVDleCEL:
            Mark(&d, "DR_TV", clAqua);
            break;
        case TVDleProc:
            // A percentage of 0 or NaN is not shown as entered, so such a species may end without
            // a thinning mark.
            if (d.m_c.FN_ProcentoTV > 0) Mark(&d, "N_ProcentoTV", clAqua);
            break;
        }
    }
    // Since the stock switch marks even species without a code, a run with flag set flags species
    // as edited that held nothing but defaults. Display therefore passes false.
    if (flag && MaModrouBarvu(&d)) d.SetBylEditovan(true);
}

void CodesFromMarks(TEtaz& e)
{
    // Without a first species there is nowhere to keep the code, and the storey's mark is passed
    // over.
    if (TDrevina* first = FirstSpecies(e); first && Blue(&e, "TO_P_TAX"))
        first->Texts().Set(TDrevina_FZpZadTO, kZpZadTO2);
    TZalesneniMN* zs = e.ZalesneniMN();
    const int nz = zs->Count();
    for (int i = 0; i < nz; ++i) {
        TZalesneni* z = zs->At(i);
        if (!z) continue;
        if (Blue(z, "ZAL_DR_P")) z->m_c.FZpZadZal = 1;
        if (Blue(z, "ZAL_P_st")) z->m_c.FZpZadZal = 2;  // the area wins over the share
    }
    TDrevinaMN* ds = e.DrevinaMN();
    const int nd = ds->Count();
    for (int i = 0; i < nd; ++i) {
        TDrevina* d = ds->At(i);
        if (!d) continue;
        // Each later hit overrides the earlier: an entered share wins.
        const std::pair<const char*, TZpZadZas> stock[] = {{"DR_ZAS_HA", dleVsHA}, {"DR_ZAS_CEL", dleVsCel},
            {"POCET_KMENU", DleKmenu}, {"VYCETNI_ZAKLADNA", DleKrZak}, {"ZAST", dleZast}};
        for (const auto& [p, code] : stock)
            if (Blue(d, p)) d->SetZpZadZasT(code);
        const std::pair<const char*, TZpZadTV> thinning[]
            = {{"N_ProcentoTV", TVDleProc}, {"N_ObjemHaTV", TVDleHA}, {"DR_TV", TVDleCEL}};
        // The last hit wins here too, but the list ends with the total: if both N_ProcentoTV and
        // DR_TV are blue, the code becomes TVDleCEL.
        for (const auto& [p, code] : thinning)
            if (Blue(d, p)) d->SetZpZadTVT(code);
    }
}

void MarkCompartment(TOddeleni& o, bool flag)
{
    // The row counts inside are read once, which holds because marking neither adds nor removes
    // rows.
    ForEachStorey(o, [flag](TEtaz& e) {
        MarkStoreyAreas(e, flag);
        TZalesneniMN* zs = e.ZalesneniMN();
        const int nz = zs->Count();
        for (int i = 0; i < nz; ++i)
            if (TZalesneni* z = zs->At(i)) MarkAfforestation(*z, flag);
        TDrevinaMN* ds = e.DrevinaMN();
        const int nd = ds->Count();
        for (int i = 0; i < nd; ++i)
            if (TDrevina* d = ds->At(i)) MarkSpecies(*d, flag);
    });
}

}  // namespace

int StoredZpZadZas(TDrevina& d) { return DigitsToIntSafe(d.Texts().Get(TDrevina_FZPZADZAS)); }

void DoplnBarvy(TOddeleni& o, bool& konfliktVBarvach)
{
    konfliktVBarvach = false;
    MarkCompartment(o, true);
}

void DoplnBarvyProZobrazeni(TOddeleni& o) { MarkCompartment(o, false); }

void DoplnBarvy(TOddeleni& o)
{
    bool conflict = false;
    DoplnBarvy(o, conflict);
}

void DoplnZpZdPodleBarev(TOddeleni& o)
{
    ForEachStorey(o, [](TEtaz& e) { CodesFromMarks(e); });
}

void DoplnPodleZjistZasob(TOddeleni& o)
{
    // One way of entering the stock: its code, the property to mark and the four to clear. In each
    // table the five properties are the same set.
    struct TByMethod {
        TZpZadZas code;
        const char* entered;
        const char* others[4];
    };
    // Static, so the lambda below can use the tables without capturing them and m can point to
    // them.
    static const TByMethod total {
        dleVsCel, "DR_ZAS_CEL", {"ZAST", "DR_ZAS_HA", "VYCETNI_ZAKLADNA", "POCET_KMENU"}};
    static const TByMethod perHa {
        dleVsHA, "DR_ZAS_HA", {"ZAST", "DR_ZAS_CEL", "VYCETNI_ZAKLADNA", "POCET_KMENU"}};
    static const TByMethod basal {
        DleKrZak, "VYCETNI_ZAKLADNA", {"ZAST", "DR_ZAS_CEL", "DR_ZAS_HA", "POCET_KMENU"}};
    static const TByMethod stems {
        DleKmenu, "POCET_KMENU", {"ZAST", "DR_ZAS_CEL", "DR_ZAS_HA", "VYCETNI_ZAKLADNA"}};
    ForEachStorey(o, [](TEtaz& e) {
        const TByMethod* m = nullptr;
        switch (e.m_c.FM_Z_ZASOBY) {
        case 1:
            m = &total;
            break;
        case 2:
            m = &perHa;
            break;
        case 3:
            m = &basal;
            break;
        case 5:
            m = &stems;
            break;
        default:
            // Leaves the lambda for this storey only; the walk goes on with the next one.
            return;
        }
        TDrevinaMN* ds = e.DrevinaMN();
        const int nd = ds->Count();
        for (int i = 0; i < nd; ++i) {
            TDrevina* d = ds->At(i);
            if (!d) continue;
            d->SetZpZadZasT(m->code);
            // Existing marks are overwritten here, unlike in MarkSpecies, so one of the five stays
            // blue. Method 2, for example, leaves DR_ZAS_HA aqua and sets ZAST, DR_ZAS_CEL,
            // VYCETNI_ZAKLADNA and POCET_KMENU back to the plain colour.
            for (const char* p : m->others) Mark(d, p, clInfoBk);
            Mark(d, m->entered, clAqua);
        }
    });
}

void AddEntryModeOperations(TOperationTable& t)
{
    const QString family = QStringLiteral("Způsob zadání a barvy");
    // The variant that flags records as edited is the one offered to users; DoplnBarvyProZobrazeni
    // is not put in the table.
    t.push_back({QStringLiteral("DoplnBarvy"), QStringLiteral("Doplň barvy podle způsobu zadání"), family, {},
        TOperationKind::Edit, false, [](TOddeleni& o, TOperationArgs&) { DoplnBarvy(o); }});
    t.push_back(
        {QStringLiteral("DoplnZpZdPodleBarev"), QStringLiteral("Doplň způsob zadání podle barev"), family, {},
            TOperationKind::Edit, false, [](TOddeleni& o, TOperationArgs&) { DoplnZpZdPodleBarev(o); }});
    t.push_back({QStringLiteral("DoplnPodleZjistZasob"),
        QStringLiteral("Doplň způsob zadání dle zjišťování zásob"), family, {}, TOperationKind::Edit, false,
        [](TOddeleni& o, TOperationArgs&) { DoplnPodleZjistZasob(o); }});
}
