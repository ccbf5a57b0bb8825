// Stock, share and area recompute actions of the flat accessor: the
// storey's area from its share of the stand group and back, stocking,
// species stocks and shares from the value entered by hand, thinning
// values, the absolute site class and the afforestation areas and shares.
#include "forest/codes/userfeedback.h"
#include "forest/flat/flatactions.h"
#include "forest/records/colourmarks.h"
#include "forest/records/fellings.h"
#include "forest/records/proposals.h"
#include "forest/records/shares.h"
#include "forest/records/siteindex.h"
#include "forest/records/stock.h"
#include "forest/records/storeyadjust.h"
#include "forest/records/storeyareas.h"
#include "forest/records/totals.h"

#include <QDate>

#include <vector>

namespace {

// The cast gives null for any other record type and the callers do not test it, so the actions
// need a TLHC.
TLHC* Unit(TElement* record) { return dynamic_cast<TLHC*>(record); }

bool HasSpecies(TEtaz* e)
{
    // The child set is tested for before DrevinaMN() is called, so a null storey or one without
    // the set answers false and never reaches the count.
    return e && FlatHasChildSet(e, &TDrevinaMN::StaticClass()) && e->DrevinaMN()->Count() > 0;
}

bool HasAfforestation(TEtaz* e)
{
    return e && FlatHasChildSet(e, &TZalesneniMN::StaticClass()) && e->ZalesneniMN()->Count() > 0;
}

// The list is a snapshot of pointers it does not own, so callers may change the current species
// while they loop. A null storey gives an empty list, which is why callers use the storey inside
// the loop without testing it.
std::vector<TDrevina*> SpeciesOf(TEtaz* e)
{
    std::vector<TDrevina*> list;
    if (!HasSpecies(e)) return list;
    for (int i = 0; i < e->DrevinaMN()->Count(); ++i)
        if (TDrevina* d = e->DrevinaMN()->At(i)) list.push_back(d);
    return list;
}

// The divisor and multiplier for the storey's share. It may be 0, so whoever divides by it has to
// test it first.
double GroupArea(TEtaz* e) { return FlatDouble(e->OwnerPorostniSkupina(), "Plocha"); }

// Follow-up shared by both directions of the area and share conversion. The storey's own stocks
// are adjusted first, then the partial areas of the whole stand group are recomputed.
void AfterStoreyArea(TEtaz* e)
{
    upravZasobyZakmZastDleetaz_PS(e);
    if (TPorostniSkupina* g = e->OwnerPorostniSkupina()) ETAZ_PPzPSK_PdleQVT(g);
}

// ---- storey area and share --------------------------------------------------------------------

void DoplnEtaz_PSDlePODIL_ET(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TEtaz* e = Unit(record)->EtazVzdy();
    // Blue marks a value entered by hand. The share is the source here, so without that mark
    // nothing is derived from it.
    if (!FlatIsBlue(e, "PODIL_ET")) return;
    // Yellow shows the user that an area typed by hand is being overwritten.
    if (FlatIsBlue(e, "ETAZ_PS")) FlatMark(e, "ETAZ_PS", clYellow);
    // Percent times hectares gives hundredths of a hectare, so rounding before the division keeps
    // two decimals: 35 % of 2.5 ha is 87.5, rounded half to even to 88, stored as 0.88.
    FlatSetDouble(e, "ETAZ_PS", double(FlatRound(FlatInt(e, "PODIL_ET") * GroupArea(e))) / 100.0);
    AfterStoreyArea(e);
}

// On a stand group without area no share can be derived: the share stays.
void DoplnPODIL_ETdleETAZ_PS(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TEtaz* e = Unit(record)->EtazVzdy();
    if (!FlatIsBlue(e, "ETAZ_PS")) return;
    if (FlatIsBlue(e, "PODIL_ET")) FlatMark(e, "PODIL_ET", clYellow);
    const double area = GroupArea(e);
    // The inverse conversion, in whole percent: 1.0 ha of 2.5 ha gives 40. The test on the area
    // prevents a division by zero.
    if (area > 0) FlatSetInt(e, "PODIL_ET", qint32(FlatRound(FlatDouble(e, "ETAZ_PS") / area * 100.0)));
    AfterStoreyArea(e);
}

void VypoctiParcialniPlochy(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    ETAZ_PPzPSK_PdleQVT(Unit(record)->PorostniSkupinaVzdy());
}

void VypoctiZastoupeniAction(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    VypoctiZastoupeni(Unit(record)->EtazVzdy());
}

void VypoctiZakmeneni(TLHCPrezCele& acc, TElement* record, const TFlatColumn& col, const TPropValue& v)
{
    TLHC* u = Unit(record);
    // Stands with "A" in this field are left out, before anything is computed.
    if (FlatText(u->PorostVzdy(), "Vyb_Les") == QLatin1String("A")) return;
    TEtaz* e = u->EtazVzdy();
    const qint32 computed = PocitaneZakmeneniInt(e);
    // Two reasons to leave ZAKM alone: it already equals the computed value, or the two total
    // stock functions agree for this storey.
    if (FlatInt(e, "ZAKM") == computed || EtazZAS_CELzeZASTaZAKM(e) == Etaz_ZAS_CELK(e)) return;
    // The mark is read before the write, so the message and the yellow mark below depend on how
    // the value stood on entry.
    const bool typed = FlatIsBlue(e, "ZAKM");
    e->SetPropertyLongIntByName(QStringLiteral("ZAKM"), computed);
    e->SetBylEditovan(true);
    if (typed) {
        // This informs and does not ask: the new value has already been stored when the message
        // appears.
        ShowMessageAfterBeeps(
            QStringLiteral("Zakmenění bylo zadáno ručně, ale neodpovídá vypočítanému, bude změněno."));
        FlatMark(e, "ZAKM", clYellow);
    }
    // Reached only after ZAKM has changed, because the early returns above skip it.
    VypoctiParcialniPlochy(acc, record, col, v);
}

void M_Z_ZASOBYVypln4(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TEtaz* e = Unit(record)->EtazVzdy();
    // A 0 typed by hand is an answer and stays; an unmarked 0 counts as not filled in and becomes
    // 4.
    if (!FlatIsBlue(e, "M_Z_ZASOBY") && FlatInt(e, "M_Z_ZASOBY") == 0) FlatSetInt(e, "M_Z_ZASOBY", 4);
}

void HOSP_TVnaV(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TEtaz* e = Unit(record)->EtazVzdy();
    // A field holding only blanks counts as empty. The blanks are removed from the returned text,
    // not from the record.
    if (!FlatIsBlue(e, "HOSP_TV") && FlatText(e, "HOSP_TV").remove(QLatin1Char(' ')).isEmpty())
        FlatSetText(e, "HOSP_TV", QStringLiteral("V"));
}

void DoplnRok_zjisteni_zasoby(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    // Overwrites whatever year is there, without looking at its mark, with the year of the local
    // system date.
    FlatSetInt(Unit(record)->EtazVzdy(), "Rok_zjisteni_zasoby", QDate::currentDate().year());
}

void vypoctiDR_TOPoTBH(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    DoplnDR_TOPoTBH(Unit(record)->EtazVzdy());
}

// ---- species stock ----------------------------------------------------------------------------

void StockOfSpecies(TDrevina* d)
{
    VypoctiZasoby(d);
    dopoctiTO(d);
    vypoctiTVDleZpZadTV(d);
}

void VypoctiZasobyAction(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TLHC* u = Unit(record);
    // The test comes first so that a storey without species never gets to the species lookup.
    if (HasSpecies(u->EtazVzdy())) StockOfSpecies(u->DrevinaVzdyN());
}

void Zasoba_z_TL_STAction(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TLHC* u = Unit(record);
    if (!HasSpecies(u->EtazVzdy())) return;
    TDrevina* d = u->DrevinaVzdyN();
    // This has to precede VypoctiZasoby, which then works on the species as this call leaves it.
    Zasoba_z_TL_ST(d);
    VypoctiZasoby(d);
}

// The conflict of two hand-entered stock values is the check column's
// answer; a species in conflict is reported by its message column instead
// of being computed.
void VypoctiVsechnyZasobyvEtazi(TLHCPrezCele& acc, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TEtaz* e = Unit(record)->EtazVzdy();
    for (TDrevina* d : SpeciesOf(e)) {
        // The two accessor columns below are given no species, so the one they are to judge must
        // be made current first. After the loop the last species stays current.
        e->DrevinaMN()->SetAktualniPrvek(d);
        // Zero means no conflict, and the species is computed.
        if (acc.GetPropertyLongIntByName(QStringLiteral("KonfliktBarevVZasobach")) == 0)
            StockOfSpecies(d);
        else
            acc.SetPropertyBooleanByName(QStringLiteral("OzviSeNaKonfliktBarev"), true);
    }
}

// Shares from the stock field entered by hand.
void SharesAfter(TElement* record, const char* field)
{
    // The four stock fields that can serve as the source of a share. The field passed in has to be
    // spelled like one of them, otherwise its own mark would be reset with the others.
    static const char* const kStock[] = {"DR_ZAS_CEL", "DR_ZAS_HA", "POCET_KMENU", "VYCETNI_ZAKLADNA"};
    TEtaz* e = Unit(record)->EtazkdyzJe();
    for (TDrevina* d : SpeciesOf(e)) {
        // Species are judged one by one: those whose field is not marked as typed keep their share
        // and marks.
        if (!FlatIsBlue(d, field)) continue;
        FlatSetInt(d, "ZAST", ZastoupenizRedukPl(d));
        // The share is now a derived value, so it must not go on showing as typed.
        FlatResetMark(d, "ZAST");
        // The other three stock marks are cleared and the source keeps its blue. After DR_ZAS_HA,
        // for example, the marks of DR_ZAS_CEL, POCET_KMENU and VYCETNI_ZAKLADNA are reset.
        for (const char* s : kStock)
            if (qstrcmp(s, field) != 0) FlatResetMark(d, s);
    }
}

void DopoctiPoDR_ZAS_CEL(TLHCPrezCele&, TElement* r, const TFlatColumn&, const TPropValue&)
{
    SharesAfter(r, "DR_ZAS_CEL");
}
void DopoctiPoDR_ZAS_HA(TLHCPrezCele&, TElement* r, const TFlatColumn&, const TPropValue&)
{
    SharesAfter(r, "DR_ZAS_HA");
}
void DopoctiPoPOCET_KMENU(TLHCPrezCele&, TElement* r, const TFlatColumn&, const TPropValue&)
{
    SharesAfter(r, "POCET_KMENU");
}
void DopoctiPoVYCETNI_ZAKLADNA(TLHCPrezCele&, TElement* r, const TFlatColumn&, const TPropValue&)
{
    SharesAfter(r, "VYCETNI_ZAKLADNA");
}

// ---- thinning ---------------------------------------------------------------------------------

void DopoctiTV(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    for (TDrevina* d : SpeciesOf(Unit(record)->EtazkdyzJe())) vypoctiTVDleZpZadTV(d);
}

// Derives the volume and percentage from a thinning volume per hectare entered by hand;
// DopoctiTVHa_Proc goes the other way, from the total volume.
void DopoctiDRTV_Proc(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TEtaz* e = Unit(record)->EtazkdyzJe();
    for (TDrevina* d : SpeciesOf(e)) {
        if (!FlatIsBlue(d, "N_ObjemHaTV")) continue;
        // Held as doubles so that the division below is not an integer one.
        const double perHa = FlatInt(d, "N_ObjemHaTV");
        const double stockHa = FlatInt(d, "DR_ZAS_HA");
        // 15 per hectare on 1.5 ha is 22.5, which rounds to the even 22.
        FlatSetInt(d, "DR_TV", qint32(FlatRound(perHa * FlatDouble(e, "TV_P"))));
        FlatSetInt(d, "N_ProcentoTV", stockHa > 0 ? qint32(FlatRound(perHa / stockHa * 100.0)) : 0);
        // Clearing both derived marks leaves N_ObjemHaTV as the typed source. It also keeps
        // DopoctiTVHa_Proc, which looks for a blue DR_TV, from working backwards on this species.
        FlatResetMark(d, "N_ProcentoTV");
        FlatResetMark(d, "DR_TV");
    }
}

void DopoctiTVHa_Proc(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TEtaz* e = Unit(record)->EtazkdyzJe();
    for (TDrevina* d : SpeciesOf(e)) {
        if (!FlatIsBlue(d, "DR_TV")) continue;
        const double volume = FlatInt(d, "DR_TV");
        const double area = FlatDouble(e, "TV_P");
        // The percentage is taken from the total stock here, since the typed volume is a total as
        // well: 40 of 400 gives 10.
        const double total = FlatInt(d, "DR_ZAS_CEL");
        // An area of 0.001 or less counts as none and gives 0 instead of a huge quotient or a
        // division by zero. With 2.0 ha, a volume of 40 gives 20 per hectare.
        FlatSetInt(d, "N_ObjemHaTV", area > 0.001 ? qint32(FlatRound(volume / area)) : 0);
        FlatSetInt(d, "N_ProcentoTV", total > 0 ? qint32(FlatRound(volume / total * 100.0)) : 0);
        FlatResetMark(d, "N_ProcentoTV");
        FlatResetMark(d, "N_ObjemHaTV");
    }
}

// ---- site class -------------------------------------------------------------------------------

void VypoctiBonA(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TDrevina* d = Unit(record)->DrevinaVzdy();
    const qint32 computed = BON_AVypoctena(d);
    // An equal value is not written, so the species is not flagged as edited for nothing.
    if (computed != FlatInt(d, "BON_A")) {
        d->SetBylEditovan(true);
        d->SetPropertyLongIntByName(QStringLiteral("BON_A"), computed);
    }
}

void ZeptejSeAVypoctiBonA(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TDrevina* d = Unit(record)->DrevinaVzdy();
    const qint32 computed = BON_AVypoctena(d);
    // Nothing to ask when the result would be the same.
    if (computed == FlatInt(d, "BON_A")) return;
    // A refusal leaves the value, its mark and the edited flag as they were.
    if (!FlatZeptejSe(QStringLiteral("Dotaz"),
            QStringLiteral("Mám u dřeviny ") + FlatText(d, "DR_ZKR")
                + QStringLiteral("znovu vypočítat bonitu, přestože byla zadána ručně?"),
            QString(), QString()))
        return;
    d->SetBylEditovan(true);
    d->SetPropertyLongIntByName(QStringLiteral("BON_A"), computed);
    // Once replaced, the value no longer counts as typed, so the storey-wide action below will not
    // ask about it again.
    FlatMark(d, "BON_A", clWhite);
}

void ZeptejSeAVypoctiVsechnyBonAvEtazi(
    TLHCPrezCele& acc, TElement* record, const TFlatColumn& col, const TPropValue& v)
{
    TLHC* u = Unit(record);
    u->DrevinaVzdy();
    TEtaz* e = u->EtazVzdy();
    for (TDrevina* d : SpeciesOf(e)) {
        // Both routines below find their species through DrevinaVzdy() on the same record, so each
        // one has to be made current before the call.
        e->DrevinaMN()->SetAktualniPrvek(d);
        if (GetBarva(d, QStringLiteral("BON_A")) == clAqua)
            ZeptejSeAVypoctiBonA(acc, record, col, v);
        else
            VypoctiBonA(acc, record, col, v);
    }
}

// ---- afforestation ----------------------------------------------------------------------------

void SpoctiZAL_P(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TLHC* u = Unit(record);
    TZalesneni* z = u->ZalesnenikdyzJe();
    if (!z) return;
    // Percent times hectares gives hundredths: 40 % of 1.25 ha is 50, stored as 0.50.
    const qint64 wanted = FlatRound(FlatInt(z, "ZAL_DR_P") * ZAL_P_TAX(u->EtazVzdy()));
    // Both sides are compared as whole hundredths, so a tiny floating point difference does not
    // cause a write.
    if (FlatRound(FlatDouble(z, "ZAL_P") * 100.0) != wanted)
        FlatSetDouble(z, "ZAL_P", double(wanted) / 100.0);
}

// Without an area to afforest no share can be derived: the share stays.
void DopoctiZAL_DR_P(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    TLHC* u = Unit(record);
    TEtaz* e = u->EtazVzdy();
    // Keeps a storey without afforestation rows from reaching the ZalesneniVzdy() lookup.
    if (!HasAfforestation(e)) return;
    const double total = ZAL_P_TAX(e);
    if (total <= 0) return;
    TZalesneni* z = u->ZalesneniVzdy();
    // 0.25 ha of 1.25 ha gives 20 %.
    const qint32 share = qint32(FlatRound(FlatDouble(z, "ZAL_P") / total * 100.0));
    if (FlatInt(z, "ZAL_DR_P") != share) FlatSetInt(z, "ZAL_DR_P", share);
}

void UpravPlochyZalesneni(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    if (TEtaz* e = Unit(record)->EtazkdyzJe()) upravPlochuZalesneni(e);
}

void UpravProcentaZalesneni(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue&)
{
    if (TEtaz* e = Unit(record)->EtazkdyzJe()) e->upravProcentoZalesneni();
}

// For wrappers whose routine carries a suffix while the column keeps the plain name.
#define DX_FLAT_ACTION_AS(name, routine)                                                                     \
    {                                                                                                        \
        name, TFlatLevel::None, nullptr, TColTyp::Bool, kFlatAction, TFlatLookup::Creating, nullptr,         \
            nullptr, routine                                                                                 \
    }

// The names are the interface: callers and tests run an action by this text.
const TFlatColumn kStock[] = {
    DX_FLAT_ACTION(DoplnEtaz_PSDlePODIL_ET),
    DX_FLAT_ACTION(DoplnPODIL_ETdleETAZ_PS),
    DX_FLAT_ACTION(VypoctiParcialniPlochy),
    DX_FLAT_ACTION_AS("VypoctiZastoupeni", VypoctiZastoupeniAction),
    DX_FLAT_ACTION(VypoctiZakmeneni),
    DX_FLAT_ACTION(M_Z_ZASOBYVypln4),
    DX_FLAT_ACTION(HOSP_TVnaV),
    DX_FLAT_ACTION(DoplnRok_zjisteni_zasoby),
    DX_FLAT_ACTION(vypoctiDR_TOPoTBH),
    DX_FLAT_ACTION_AS("VypoctiZasoby", VypoctiZasobyAction),
    DX_FLAT_ACTION_AS("Zasoba_z_TL_ST", Zasoba_z_TL_STAction),
    DX_FLAT_ACTION(VypoctiVsechnyZasobyvEtazi),
    DX_FLAT_ACTION(DopoctiPoDR_ZAS_CEL),
    DX_FLAT_ACTION(DopoctiPoDR_ZAS_HA),
    DX_FLAT_ACTION(DopoctiPoPOCET_KMENU),
    DX_FLAT_ACTION(DopoctiPoVYCETNI_ZAKLADNA),
    DX_FLAT_ACTION(DopoctiTV),
    DX_FLAT_ACTION(DopoctiDRTV_Proc),
    DX_FLAT_ACTION(DopoctiTVHa_Proc),
    DX_FLAT_ACTION(VypoctiBonA),
    DX_FLAT_ACTION(ZeptejSeAVypoctiBonA),
    DX_FLAT_ACTION(ZeptejSeAVypoctiVsechnyBonAvEtazi),
    DX_FLAT_ACTION(SpoctiZAL_P),
    DX_FLAT_ACTION(DopoctiZAL_DR_P),
    DX_FLAT_ACTION(UpravPlochyZalesneni),
    DX_FLAT_ACTION(UpravProcentaZalesneni),
};

#undef DX_FLAT_ACTION_AS

}  // namespace

TFlatColumnTable FlatActionsOfStock() { return kStock; }
