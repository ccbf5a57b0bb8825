// Loading, walking and saving the compartments of a unit.
//
// The unit's compartment set keeps one compartment: adding the one read
// frees the one held before. Every operation goes through the unit's source
// (unitsource.h), opened by the driver of its kind; a kind that is
// recognised but cannot be read yet reports so when read (the driver's
// message) and changes nothing. Saves go to the source too: a read-only
// storage refuses them (TReadOnlyUnitSource).
//
// Status texts go to infoEdit ("Z LITE načteno oddělení 7").
#include "forest/unit/lesnicelek.h"

#include "forest/codes/text.h"
#include "forest/records/orgunits.h"
#include "forest/records/owners.h"
#include "forest/records/records.h"
#include "forest/rules/codeitems.h"
#include "forest/storage/exchangecodes.h"
#include "forest/unit/unitsource.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"
#include "platform/ui/userinteraction.h"

#include <QFileInfo>

namespace {

void Warn(const QString& text) { dx::ui::ui().message(text, dx::ui::MessageKind::Warning); }

// Moves the set's current element one place on; false on its last one (or
// when it has none).
bool Advance(TLesniMnozina* set)
{
    if (!set || set->Count() == 0) return false;
    const int at = set->PoradiAktualnihoPrvku();
    if (at < 0 || at >= set->Count() - 1) return false;
    set->SetAktualniPrvek(set->Get(at + 1));
    return true;
}

// Reads from the source's position until a compartment can be read. Each
// one that cannot is reported as an error and left out (the source has
// moved past it); skipped tells whether any was. nullptr at the end.
template <class Read>
std::unique_ptr<TOddeleni> ReadNextReadable(
    TUnitSource& source, TVcetneBarev colours, bool& skipped, Read&& read)
{
    skipped = false;
    // A source that failed to move past a row would be read for ever: at
    // most as many failures as the source has compartment rows.
    qsizetype allowed = -1;
    for (;;) {
        try {
            return read([&] { return source.ReadAndAdvance(colours); });
        } catch (const TCompartmentUnreadable& e) {
            skipped = true;
            dx::ui::ui().message(
                e.Message() + QString::fromUtf8(" Oddělení bylo vynecháno."), dx::ui::MessageKind::Error);
            if (allowed < 0) allowed = source.CompartmentNumbers().size();
            if (--allowed <= 0 || source.AtEnd()) return nullptr;
        }
    }
}

// Held in place of compartments that could not be read when no readable one
// follows: it shows nothing, and it is neither new nor stored, so it is
// never saved as a compartment.
std::unique_ptr<TOddeleni> PlaceholderCompartment()
{
    auto c = std::make_unique<TOddeleni>();
    c->SetPuvodni_oznaceni(QString());
    return c;
}

}  // namespace

// ---- reading by a plan ------------------------------------------------------------------------

template <class F> std::unique_ptr<TOddeleni> TLesniCelek::ReadPlanned(TUnitSource& source, F&& read)
{
    const bool partial = m_readPlan && !m_readPlan->Everything();
    // The plan is the source's for this read only: the unit's other reads
    // (owners, positions) read everything.
    struct TSet {
        TUnitSource& source;
        ~TSet() { source.SetReadPlan(nullptr); }
    } set {source};
    source.SetReadPlan(partial ? m_readPlan : nullptr);
    std::unique_ptr<TOddeleni> c = read();
    if (c && partial) {
        std::erase_if(m_partlyRead, [](quint32 h) { return ElementFromHandle(h) == nullptr; });
        m_partlyRead.push_back(ElementHandle(c.get()));
    }
    return c;
}

bool TLesniCelek::CastecneNacteno(const TOddeleni* compartment) const
{
    if (!compartment) return false;
    for (quint32 h : m_partlyRead)
        if (ElementFromHandle(h) == compartment) return true;
    return false;
}

TOddeleni* TLesniCelek::Prevezmi(std::unique_ptr<TOddeleni> compartment, bool transform)
{
    if (!compartment) return nullptr;
    TOddeleni* c = compartment.release();
    TOddeleniMN* set = LHC()->OddeleniMN();
    // The set remembers the number of the compartment held before.
    auto* previous = dynamic_cast<TOddeleni*>(set->AktualniPrvek());
    const QString previousNumber = previous ? QString::number(previous->ODD()) : QString();
    set->AddElement(c);
    if (previous) set->SetJmenoStarehoPrvku(previousNumber);
    // The sentence files hold the stand groups as surveyed; the map's
    // attribute table says which of them are drawn as one.
    if (SourceAbilities().mapStandGroups) PripojSkupinyZMapy(*c);
    if (transform) DistributeTransforDleMajitele(c, TransforDleMajiteleMN());
    c->nastavAktualniNaPrvni();
    return c;
}

// ---- header --------------------------------------------------------------------------

void TLesniCelek::ReadHeaderFromSource(TUnitSource& source)
{
    m_jakBylNacten = source.HowRead();
    TLHC* lhc = LHC();
    source.ReadHeader(*lhc);
    const TEditionSettings e = source.Edition();
    lhc->m_c.FVerzeProPark = e.VerzeProPark;
    lhc->m_c.FVerzeProMorvel = e.VerzeProMorvel;  // read by the SQLite module only
    lhc->m_c.FVerzeProVRMDolvin = e.VerzeProVRMDolvin;
    lhc->m_c.FVerzeProTalvo = e.VerzeProTalvo;
    lhc->m_c.FVerzeProArdvel = e.VerzeProArdvel;
    lhc->FZpusobVyplneniPovinnehoMZD = e.ZpusobVyplneniPovinnehoMZD;
    m_adresarStandardu = ZdrojNazev();
    const TSourceAbilities& can = SourceAbilities();
    if (can.standardFolder) {
        // The exchange files' folder also holds the unit's code lists and
        // owners (the 1999 and 2000 layouts): each list still empty is
        // read from there.
        m_adresarStandardu = source.DataDirectory();
        if (can.listsWithHeader) {
            NactiCiselKavraKvuliKatastru(false);
            const QString owners = dx::paths::resolve(m_adresarStandardu + QStringLiteral("/Maj.FST"));
            if (CiselKavra()->majetkyMN()->Count() == 0 && QFileInfo::exists(owners))
                LoadStandardMajetky(owners, CiselKavra()->majetkyMN());
        }
    }
}

void TLesniCelek::nactiSE()
{
    if (TUnitSource* source = SourceOrReport(true)) ReadHeaderFromSource(*source);
}

void TLesniCelek::ulozSe()
{
    if (TUnitSource* source = Source()) source->WriteHeader(*LHC());
}

// ---- first compartment -------------------------------------------------------------------

void TLesniCelek::nactiPrvniOddeleni()
{
    NilujANactiSeznamOddeleni();
    nactiPrvniOddeleniBezSeznamu();
}

void TLesniCelek::ReadFirstFromSource(TUnitSource& source)
{
    source.First();
    bool skipped = false;
    std::unique_ptr<TOddeleni> read
        = ReadNextReadable(source, VcetneBarev, skipped, [&](auto&& f) { return ReadPlanned(source, f); });
    const bool placeholder = !read && skipped;
    if (placeholder) read = PlaceholderCompartment();
    if (TOddeleni* c = Prevezmi(std::move(read), false); c && !placeholder)
        Status((source.HowRead() == QLatin1String("LITE") ? QString::fromUtf8("Z LITE načteno oddělení ")
                                                          : QString::fromUtf8("Z vyru 98 načteno oddělení "))
            + QString::number(c->ODD()));
}

void TLesniCelek::nactiPrvniOddeleniBezSeznamu()
{
    if (TUnitSource* source = SourceOrReport(true)) {
        ReadHeaderFromSource(*source);
        ReadFirstFromSource(*source);
    }
    // With nothing read the unit still has a (new, empty) compartment.
    DistributeTransforDleMajitele(LHC()->OddeleniVzdy(), TransforDleMajiteleMN());
}

// ---- walking --------------------------------------------------------------------------------

void TLesniCelek::nactiOddeleni(bool /*gaugeVisible*/)
{
    // A server database has no next compartment to read: nothing is said.
    TUnitSource* source = SourceOrReport(false);
    if (!source) return;
    bool skipped = false;
    std::unique_ptr<TOddeleni> read
        = ReadNextReadable(*source, VcetneBarev, skipped, [&](auto&& f) { return ReadPlanned(*source, f); });
    // Only unreadable compartments were left: the one held before is not
    // shown again as if it were the next.
    const bool placeholder = !read && skipped;
    if (placeholder) read = PlaceholderCompartment();
    if (TOddeleni* c = Prevezmi(std::move(read), true); c && !placeholder)
        Status(QString::fromUtf8("Z vyru 98 načteno oddělení ") + QString::number(c->ODD()));
}

bool TLesniCelek::tb_oddKonec()
{
    TUnitSource* source = Source();
    return source ? source->AtEnd() : true;
}

bool TLesniCelek::KonecOddeleni()
{
    try {
        // No source (no data): no next step at all, never at an end, so a
        // caller must not loop on it.
        TUnitSource* source = OpenSource();
        return source && source->AtEnd();
    } catch (const TSourceKindNotReadable& e) {
        // Kinds with a reader of their own, which this program does not
        // have yet: nothing is open, so nothing is left to read. A server
        // database has no next step at all.
        return !e.ServerDatabase();
    }
}

void TLesniCelek::nactiPredchazejiciOddeleni()
{
    TOddeleni* held = LHC()->OddeleniKdyzJe();
    const QStringList* list = SeznamOddeleni();
    if (!held || !list) return;
    const qsizetype at = list->indexOf(CisloOddeleniVSeznamu(QString::number(held->ODD())));
    if (at <= 0) return;
    bool ok = false;
    const int previous = list->at(at - 1).trimmed().toInt(&ok);
    if (!ok || !OddeleniDleCisla1(previous)) Warn(QString::fromUtf8("Vybrané oddělení neexistuje."));
}

void TLesniCelek::NastavZdrojZaDrzeneOddeleni()
{
    TOddeleni* held = LHC()->OddeleniKdyzJe();
    if (!m_source || m_sourceKind != TypDatLHP() || !held || held->BylNoveVytvoren()) return;
    try {
        m_source->ReadByNumber(QString::number(held->ODD()), VcetneBarev);
    } catch (const std::exception&) {
        // It was read before; the source stays where the command left it.
    }
}

bool TLesniCelek::PosledniOddeleniRadejiVyhodim()
{
    if (!m_seznamOddeleni) return false;
    if (m_seznamOddeleni->isEmpty()) return true;
    TOddeleni* held = LHC()->OddeleniKdyzJe();
    return held && CisloOddeleniVSeznamu(QString::number(held->ODD())) == m_seznamOddeleni->last();
}

// ---- by number ---------------------------------------------------------------------------------

std::unique_ptr<TOddeleni> TLesniCelek::OddeleniDleCislaBezTransformace(int iOdd)
{
    TUnitSource* source = SourceOrReport(true);
    if (!source) return nullptr;
    try {
        return ReadPlanned(*source, [&] { return source->ReadByNumber(QString::number(iOdd), VcetneBarev); });
    } catch (const TCompartmentUnreadable& e) {
        // Reported, and nothing is handed out in its place.
        dx::ui::ui().message(e.Message(), dx::ui::MessageKind::Error);
        return nullptr;
    }
}

TOddeleni* TLesniCelek::OddeleniDleCisla1(int iOdd)
{
    return Prevezmi(OddeleniDleCislaBezTransformace(iOdd), true);
}

// ---- walking level by level ---------------------------------------------------------------------

void TLesniCelek::nastavNaDalsiPodleUrovne1(TUrovenPlneni uroven, bool& vKonecOddeleni)
{
    vKonecOddeleni = false;
    if (uroven > poKategorii1) return;
    TLHC* lhc = LHC();
    // The set a level advances, reached through the current elements.
    auto setOf = [lhc](TUrovenPlneni level) -> TLesniMnozina* {
        switch (level) {
        case poDilec:
            if (TOddeleni* o = lhc->OddeleniKdyzJe()) return o->DilecMN();
            return nullptr;
        case poPorost:
            if (TDilec* d = lhc->DileckdyzJe()) return d->PorostMN();
            return nullptr;
        case poSkupinu:
            if (TPorost* p = lhc->PorostkdyzJe()) return p->PorostniSkupinaMN();
            return nullptr;
        case PoEtaz:
        case PoNavrh:
            if (TPorostniSkupina* s = lhc->PorostniSkupinakdyzJe()) return s->EtazMN();
            return nullptr;
        case PoDrevinu:
            if (TEtaz* e = lhc->EtazkdyzJe()) return e->DrevinaMN();
            return nullptr;
        case PoEvidenci:
            if (TEtaz* e = lhc->EtazkdyzJe()) return e->RadekLHEvidenceMN();
            return nullptr;
        case PoPoskoz:
            if (TDrevina* d = lhc->DrevinakdyzJe()) return d->PoskozeniMN();
            return nullptr;
        case PoZalesneni:
            if (TEtaz* e = lhc->EtazkdyzJe()) return e->ZalesneniMN();
            return nullptr;
        case PoJine:
            if (TPorost* p = lhc->PorostkdyzJe()) return p->JinyPozemekMN();
            return nullptr;
        case PoOstatni:
            if (TPorost* p = lhc->PorostkdyzJe()) return p->OstatniMN();
            return nullptr;
        case PoBezlesi:
            if (TPorost* p = lhc->PorostkdyzJe()) return p->BezlesiMN();
            return nullptr;
        case poKategorii1:
            if (TPorost* p = lhc->PorostkdyzJe()) return p->Kategorie1Mn();
            return nullptr;
        default:
            return nullptr;
        }
    };
    auto parentOf = [](TUrovenPlneni level) -> TUrovenPlneni {
        switch (level) {
        case poDilec:
            return poOddeleni;
        case poPorost:
            return poDilec;
        case poSkupinu:
            return poPorost;
        case PoEtaz:
        case PoNavrh:
            return poSkupinu;
        case PoDrevinu:
        case PoEvidenci:
        case PoZalesneni:
            return PoEtaz;
        case PoPoskoz:
            return PoDrevinu;
        default:
            return poPorost;  // the land records of a stand
        }
    };
    TUrovenPlneni level = uroven;
    while (level != poOddeleni) {
        if (Advance(setOf(level))) return;
        level = parentOf(level);
    }
    if (KonecOddeleni()) {
        vKonecOddeleni = true;
        return;
    }
    nactiOddeleni(true);
}

bool TLesniCelek::NastavDalsiPorostCel()
{
    if (TDilec* d = LHC()->DileckdyzJe())
        if (Advance(d->PorostMN())) return true;
    return NastavDalsiDilecCel();
}

bool TLesniCelek::NastavDalsiDilecCel()
{
    if (TOddeleni* o = LHC()->OddeleniKdyzJe())
        if (Advance(o->DilecMN())) return true;
    return NastavDalsiOddeleniCel();
}

bool TLesniCelek::NastavDalsiOddeleniCel()
{
    TOddeleni* held = LHC()->OddeleniKdyzJe();
    const QStringList* list = SeznamOddeleni();
    if (!held || !list) return false;
    const qsizetype at = list->indexOf(CisloOddeleniVSeznamu(QString::number(held->ODD())));
    if (at + 1 >= list->size()) return false;
    const int next = DigitsToIntSafe(list->at(at + 1));
    TOddeleni* c = Prevezmi(OddeleniDleCislaBezTransformace(next), false);
    return c != nullptr;
}

// ---- writing -------------------------------------------------------------------------------------

namespace {
// A compartment read by a partial plan would lose the values not read.
void RefusePartlyRead(TOddeleni& c)
{
    dx::ui::ui().message(QString::fromUtf8("Oddělení %1 bylo načteno jen zčásti (pro dotaz nebo statistiku); "
                                           "změny v něm nelze uložit.")
                             .arg(c.ODD()),
        dx::ui::MessageKind::Error);
}
}  // namespace

bool TLesniCelek::UlozZnovuOddeleni(TOddeleni* vOdd)
{
    if (!vOdd) return false;
    if (CastecneNacteno(vOdd)) {
        RefusePartlyRead(*vOdd);
        return false;
    }
    try {
        // A failed save leaves the compartment where it is, with its edits:
        // the user can correct and save it again. The source reports why.
        // Kinds without a readable source write nothing.
        TUnitSource* source = Source();
        return source && source->Resave(*vOdd, VcetneBarev);
    } catch (const std::exception& e) {
        Warn(QString::fromUtf8(e.what()));
        return false;
    }
}

bool TLesniCelek::SmazODD_dleObjektu(TOddeleni* vOdd)
{
    if (!vOdd) return false;
    if (CastecneNacteno(vOdd)) {
        RefusePartlyRead(*vOdd);
        return false;
    }
    try {
        TUnitSource* source = Source();
        return source && source->Delete(*vOdd);
    } catch (const std::exception& e) {
        Warn(QString::fromUtf8(e.what()));
        return false;
    }
}
