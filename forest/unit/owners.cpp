// The owners of a unit: the owner list gathered from the compartments, the
// owner extract of one owner, the cadastres grouped by owners and the
// owners' details from side tables.
//
// Compartments are read through the unit's own source (SQLite or the 1998
// Paradox set alike) outside the unit's tree: the compartment held stays
// held and the source's position is put back after it (ProjdiOddeleniZdroje,
// TPoziceZdroje in lesnicelek.cpp). Tables are found by their
// file names and rows by their fields' values; no query text is made of
// codes.
#include "forest/unit/lesnicelek.h"

#include "core/model/registry.h"
#include "core/tools/grouping.h"
#include "forest/codes/codelistcatalog.h"
#include "forest/codes/text.h"
#include "forest/query/forestrecursors.h"
#include "forest/records/codetexts.h"
#include "forest/records/orgunits.h"
#include "forest/records/owners.h"
#include "forest/records/records.h"
#include "forest/rules/codeitems.h"
#include "forest/storage/paradox98/header98.h"
#include "forest/unit/ownertools.h"
#include "forest/unit/unitsource.h"
#include "platform/ini/inifile.h"
#include "platform/paths/paths.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>

KAVRA_IMPLEMENT(TPripojeniMajitele, "LesniCelek")

TPripojeniMajitele::TPripojeniMajitele() = default;
TPripojeniMajitele::~TPripojeniMajitele() = default;

// The link keeps its two column lists as handles, not pointers. The cast gives null when the
// handle resolves to no list of this type, so the result has to be tested before use.
TLesniStringListElement* TPripojeniMajitele::PredpisPripojeniKolonekNavratu() const
{
    return dynamic_cast<TLesniStringListElement*>(ElementFromHandle(m_navratu));
}

TLesniStringListElement* TPripojeniMajitele::PredpisPripojeniKolonekCiselnikuMajitele() const
{
    return dynamic_cast<TLesniStringListElement*>(ElementFromHandle(m_ciselnikuMajitele));
}

namespace {

void Say(const QString& text) { dx::ui::ui().message(text, dx::ui::MessageKind::Warning); }

// Quotes a path or number inside a message; quotes already in the text are not doubled.
QString Quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// A compartment read for the owners hangs below the unit while it is looked
// at, so that its records reach the unit's code lists and options; it never
// enters the unit's compartment set (which would free the held one).
class TPrechodneVCelku {
public:
    // The unit is only a passing parent here. The compartment still belongs to the caller's
    // unique_ptr, so the guard has to end before that pointer frees it.
    TPrechodneVCelku(TLesniCelek& unit, TOddeleni* c) : m_unit(unit), m_c(c) { m_unit.AddElement(c); }
    ~TPrechodneVCelku() { m_unit.RemoveElement(m_c); }
    // A copy would take the same compartment out of the unit a second time.
    TPrechodneVCelku(const TPrechodneVCelku&) = delete;
    TPrechodneVCelku& operator=(const TPrechodneVCelku&) = delete;

private:
    TLesniCelek& m_unit;
    TOddeleni* m_c;
};

// Frees a compartment read for the owners unless something else (a group
// of the cadastre tree) took it as well; then that owner keeps it.
void FreeUnlessHeld(std::unique_ptr<TOddeleni>& c)
{
    // Ask only after TPrechodneVCelku has let go, since the unit itself may otherwise count as an
    // owner. Either way the caller's pointer ends up null and the compartment must not be touched
    // through it again.
    if (c && c->GetOwnersCount() > 0)
        (void)c.release();
    else
        c.reset();
}

// ---- the stands and their owners --------------------------------------------------------------

double Float(TElement* e, const char* property)
{
    // A property that is missing or cannot be computed counts as 0, so one bad stand does not
    // break off the sums of TVyberMajiteleOr.
    try {
        return e->GetPropertyFloatByName(QLatin1String(property));
    } catch (const std::exception&) {
        return 0;
    }
}

qint32 Whole(TElement* e, const char* property)
{
    try {
        return e->GetPropertyLongIntByName(QLatin1String(property));
    } catch (const std::exception&) {
        return 0;
    }
}

void SetEverywhere(TElement* root, const QString& property, const QString& value)
{
    // The walker takes the value as text whatever the property's type, which is why callers pass
    // "true" and "false" for a boolean.
    TNastavHodnotuProperty walker;
    walker.PropertaStr = property;
    walker.HodnotaStr = value;
    walker.SetInput(root);
    walker.DoIt();
}

}  // namespace

// ---- the owner tools ------------------------------------------------------------------------------

TVlastnikZaznamu VlastnikZaznamu(TLesniPlosnyPrvek& record)
{
    // A transformed owner code wins over the stand's own, and its kind comes from the matching
    // transformed property, so code and kind are not mixed from two sources. Spaces are stripped
    // only for the test; the code is returned as stored, and a comparison has to allow for that.
    const QString transformed = record.GetPropertyStringByName(QStringLiteral("MAJ_KODtransf"));
    if (!RemoveSpaces(transformed).isEmpty())
        return {record.GetPropertyLongIntByName(QStringLiteral("MAJ_DRUHtransf")), transformed};
    TPorost* stand = record.OwnerPorost();
    // A record outside a stand, with no transformed code, gets an empty owner.
    if (!stand) return {};
    return {stand->GetPropertyLongIntByName(QStringLiteral("MAJ_DRUH")),
        stand->GetPropertyStringByName(QStringLiteral("MAJ_KOD"))};
}

KAVRA_IMPLEMENT(TPresunMajiteleZBezlesiDoPorostu, "LesniCelek")

void TPresunMajiteleZBezlesiDoPorostu::DescribeClass(TClassBuilder<TPresunMajiteleZBezlesiDoPorostu>& b)
{
    using T = TPresunMajiteleZBezlesiDoPorostu;
    b.prop(
        "BylaProvedenaZmenaMajitele", [](T* t) { return t->BylaProvedenaZmenaMajitele; },
        [](T* t, bool v) { t->BylaProvedenaZmenaMajitele = v; });
}

// Called for the elements the walk meets; whatever is not a stand is passed over. Only a stand
// with no stand group and at least one piece of non-forest land changes, because with stand groups
// present the stand's own owner stands.
void TPresunMajiteleZBezlesiDoPorostu::Process(TElement* element)
{
    auto* p = dynamic_cast<TPorost*>(element);
    if (!p || p->PorostniSkupinaMN()->Count() > 0 || p->BezlesiMN()->Count() == 0) return;
    // The first piece of land decides for the whole stand, even if later pieces have other owners.
    auto* first = dynamic_cast<TLesniPlosnyPrvek*>(p->BezlesiMN()->Get(0));
    if (!first) return;
    const TVlastnikZaznamu land = VlastnikZaznamu(*first);
    // Code and kind must both agree for the stand to count as unchanged; the flag below then keeps
    // its value.
    if (land.kod == p->GetPropertyStringByName(QStringLiteral("MAJ_KOD"))
        && land.druh == p->GetPropertyLongIntByName(QStringLiteral("MAJ_DRUH")))
        return;
    p->SetPropertyStringByName(QStringLiteral("MAJ_KOD"), land.kod);
    p->SetPropertyLongIntByName(QStringLiteral("MAJ_DRUH"), land.druh);
    // The walk only raises this flag and does not lower it, so reusing the object for a second
    // walk needs it cleared first.
    BylaProvedenaZmenaMajitele = true;
}

KAVRA_IMPLEMENT(TVyberMajiteleOr, "LesniCelek")

void TVyberMajiteleOr::DescribeClass(TClassBuilder<TVyberMajiteleOr>& b)
{
    using T = TVyberMajiteleOr;
    b.prop(
        "MajetkyMN", [](T* t) { return t->MajetkyMN; }, [](T* t, TmajetkyMN* v) { t->MajetkyMN = v; });
}

// Files a stand under its owner in MajetkyMN, making the owner when the pair of kind and code is
// new, and adds the stand's areas and volumes to the owner's totals. It reads the stand's owner as
// it is now, so TPresunMajiteleZBezlesiDoPorostu has to run over the compartment first.
void TVyberMajiteleOr::Process(TElement* element)
{
    auto* stand = dynamic_cast<TPorost*>(element);
    if (!stand || !MajetkyMN) return;
    TPorost& p = *stand;
    const qint32 druh = p.GetPropertyLongIntByName(QStringLiteral("MAJ_DRUH"));
    const QString kod = p.GetPropertyStringByName(QStringLiteral("MAJ_KOD"));
    const QString druhText = QString::number(druh);
    Tmajetky* owner = MajetkyMN->NajdiMAJ_DRUH_MAJ_KOD(druhText, kod);
    if (!owner) {
        owner = new Tmajetky();
        // Kind and code form the name: kind 1 with code 25 gives "1-25".
        owner->SetName(druhText + QLatin1Char('-') + kod);
        owner->SetText(Tmajetky::kMAJ_DRUH_C, druhText);
        owner->SetText(Tmajetky::kMAJ_KOD_C, kod);
        owner->SetText(Tmajetky::kODB_SPR_C, p.GetPropertyStringByName(QStringLiteral("OLH_XML")));
        bool available = false;
        const QString name = RecordCodeText(
            &p, TCodeList::TB_Majetky, QStringLiteral("MAJ_KOD"), kod, QStringLiteral("MAJ_NAZ"), &available);
        // Without an available code list the name cell stays unset, so a failed lookup is not
        // taken for an owner's name.
        if (available) owner->SetText(Tmajetky::kMAJ_NAZ_C, name);
        MajetkyMN->AddElement(owner);
    }
    TMajPoPorostechMN* stands = owner->MajPoPorostechMN();
    TDilec* d = p.OwnerDilec();
    // A stand outside a sub-compartment or compartment is still filed, with number 0 or an empty
    // sub-compartment.
    TOddeleni* c = d ? d->OwnerOddeleni() : nullptr;
    const qint32 odd = c ? c->ODD() : 0;
    const QString dil = d ? d->DIL() : QString();
    // A stand already listed leaves here, before the sums. This keeps its areas and volumes from
    // being added twice when the list is gathered again with the owners known before.
    if (stands->NajdiMAJ_DRUH_MAJ_KOD_ODD_DIL_POR_JP_KU_KOD(druh, kod, odd, dil, p.POR(), -1, -1)) return;
    auto* entry = new TMajPoPorostech();
    // Compartment, sub-compartment and stand, such as "12-a-1".
    entry->SetName(QString::number(odd) + QLatin1Char('-') + dil + QLatin1Char('-') + p.POR());
    entry->m_c.FMAJ_DRUH = druh;
    entry->m_texts.Set(TMajPoPorostech::kMAJ_KOD, kod);
    entry->Set(odd, dil, p.POR());
    stands->AddElement(entry);
    // Read once because the same figure goes into two of the totals below.
    const qint32 tezby = Whole(&p, "TezbyCelkem");
    owner->m_c.FLesniPoz_C += Float(&p, "PlochaLesnichPozemku");
    owner->m_c.FJinePoz_C += Float(&p, "PlochaJinychPozemku");
    owner->m_c.FTEZB_VYP_C += tezby;
    owner->m_c.FTEZB_VYCH_C += Whole(&p, "TezbyVychovne");
    owner->m_c.FZAS_CEL_C += Whole(&p, "ZasobaCelkem");
    owner->m_c.FTEZB_MAX_C += tezby;
}

// Cuts a compartment down to what one owner holds: records of other owners go first, then stands
// left without records, then sub-compartments left without stands. The compartment itself stays
// even if nothing remains in it. It frees elements for good, so it must be given a compartment
// read for the owner, not the one held by the unit.
void KeepOwnerInOddeleni(qint32 druh, const QString& kod, TOddeleni& c)
{
    // Codes are compared without spaces, so " 25" and "25" are one owner; the kind has to match as
    // well.
    const QString wanted = RemoveSpaces(kod);
    auto other = [&](TLesniPlosnyPrvek* r) {
        const TVlastnikZaznamu owner = VlastnikZaznamu(*r);
        return RemoveSpaces(owner.kod) != wanted || owner.druh != druh;
    };
    // A generic lambda, because the three record sets of a stand have different types.
    auto prune = [&](auto* set) {
        // Runs from the end because freeing shortens the set. Going forward, freeing index 1 of
        // three would move the last record to index 1 and the loop would step over it.
        for (int i = set->Count() - 1; i >= 0; --i)
            if (auto* r = set->At(i); r && other(r)) set->FreeElement(r);
    };
    TDilecMN* ds = c.DilecMN();
    for (int i = ds->Count() - 1; i >= 0; --i) {
        TDilec* d = ds->At(i);
        if (!d) continue;
        TPorostMN* ps = d->PorostMN();
        for (int k = ps->Count() - 1; k >= 0; --k) {
            TPorost* p = ps->At(k);
            if (!p) continue;
            prune(p->PorostniSkupinaMN());
            prune(p->BezlesiMN());
            prune(p->JinyPozemekMN());
            // This also drops a stand that had no records to begin with, whoever its own owner is.
            if (p->PorostniSkupinaMN()->Count() == 0 && p->BezlesiMN()->Count() == 0
                && p->JinyPozemekMN()->Count() == 0)
                ps->FreeElement(p);
        }
        if (ps->Count() == 0) ds->FreeElement(d);
    }
}

void RegisterOwnerToolClasses()
{
    // Later calls return at once, so the classes are registered once however often this is called.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TPresunMajiteleZBezlesiDoPorostu>();
    RegisterKavraClass<TVyberMajiteleOr>();
}

// Gives an open table owned by the caller, or null. Failures are not thrown for standard
// exceptions; their text goes to error when the caller passes one, and is otherwise dropped.
std::unique_ptr<dx::tables::TTable> OpenTableFileReadOnly(const QString& path, QString* error)
{
    const QString resolved = dx::paths::resolve(path);
    if (resolved.isEmpty() || !QFileInfo(resolved).isFile()) {
        // Names the path as asked for, since the resolved one may be empty.
        if (error) *error = QString::fromUtf8("Soubor %1 neexistuje.").arg(Quoted(path));
        return nullptr;
    }
    auto t = std::make_unique<dx::tables::TTable>();
    try {
        // The table layer wants folder and file name apart, so the resolved path is split.
        t->SetDatabaseName(QFileInfo(resolved).absolutePath());
        t->SetTableName(QFileInfo(resolved).fileName());
        t->SetReadOnly(true);
        t->Open();
    } catch (const std::exception& e) {
        if (error) *error = QString::fromUtf8(e.what());
        return nullptr;
    }
    return t;
}

// ---- the owner list ------------------------------------------------------------------------------

void TLesniCelek::NactiSeznamMajitelu()
{
    TCiselKavra* kavra = CiselKavra();
    TmajetkyMN* old = kavra->majetkyMN();
    // A new list holding each owner known before once.
    auto* owners = new TmajetkyMN();
    for (int i = 0; i < old->Count(); ++i)
        if (auto* m = dynamic_cast<Tmajetky*>(old->Get(i))) owners->kdyzNeniMAJ_DRUH_MAJ_KODTakPridej(m);
    // The new list is put in place before the old one is freed. The owners in it already belong to
    // the new list by then, which is what keeps them alive.
    kavra->SetmajetkyMN(owners);
    kavra->FreeElement(old);  // owners taken over stay, repeated ones go

    const QStringList* numbers = SeznamOddeleni();
    dx::ui::ui().progressStart(QString::fromUtf8("Vytvářím seznam majitelů a jejich porostů"), 0,
        numbers ? int(numbers->size()) : 0);
    int done = 0;
    // The progress display has to be closed on both ways out; an exception closes it and goes on
    // to the caller.
    try {
        ProjdiOddeleniZdroje(
            [&](std::unique_ptr<TOddeleni>& c) {
                // Declared before the two walkers, so it is destroyed after them and the
                // compartment stays in the unit for as long as they refer to it.
                TPrechodneVCelku attached(*this, c.get());
                // A stand without stand groups takes the owner of its
                // non-forest land first, then every stand joins its owner.
                TPresunMajiteleZBezlesiDoPorostu move;
                move.SetInput(c.get());
                move.DoIt();
                TVyberMajiteleOr pick;
                // The walkers are made afresh for each compartment, but the list is shared, so an
                // owner with stands in several compartments gathers them in one entry.
                pick.MajetkyMN = owners;
                pick.SetInput(c.get());
                pick.DoIt();
                dx::ui::ui().progressPosition(++done);
            },
            QString::fromUtf8(" Oddělení bylo vynecháno."));
    } catch (...) {
        dx::ui::ui().progressEnd();
        throw;
    }
    dx::ui::ui().progressEnd();

    // Ascending by the number of the owner code.
    std::vector<TElement*> order;
    for (int i = 0; i < owners->Count(); ++i) order.push_back(owners->Get(i));
    // Codes sort as numbers: 9 comes before 10, where text order would put "10" first. An element
    // that is no owner record counts as 0.
    auto number = [](TElement* e) {
        auto* m = dynamic_cast<Tmajetky*>(e);
        return m ? DigitsToIntSafe(m->Text(Tmajetky::kMAJ_KOD_C)) : 0;
    };
    // Stable, so owners with the same code number but different kinds keep the order in which they
    // were gathered.
    std::stable_sort(
        order.begin(), order.end(), [&](TElement* a, TElement* b) { return number(a) < number(b); });
    owners->PreradPrvky(order);
    // Records the property the order follows; it has to be kept in step with the sort above.
    owners->TridenoPodle = QStringLiteral("MAJ_KOD");

    // Comes last because the side table only fills in owners already in the list. The path is
    // empty for a source without such tables.
    if (!AdresarTabulky_TBSepMaj().isEmpty()) NactiZTabulky_TBSepMaj();
}

// ---- the owner extract ---------------------------------------------------------------------------

TMajitel* TLesniCelek::NovyMajitel(const QString& name)
{
    // The set makes the new element its current one, and that is what Majitel() then hands back.
    // Callers still test it for null.
    TMajitelMN* set = LHC()->MajitelMN();
    set->SetNovyPrvekVzdy(name);
    return LHC()->Majitel();
}

void TLesniCelek::PridejOddeleniMajiteli(
    TMajitel* owner, std::unique_ptr<TOddeleni> compartment, qint32 druh, const QString& kod)
{
    TOddeleni* c = compartment.get();
    // Ownership passes to the owner's set here; the plain pointer taken above is what remains
    // usable afterwards.
    owner->OddeleniMN()->AddElement(compartment.release());
    // The owners the stands have after the transformations decide.
    DistributeTransforDleMajitele(c, TransforDleMajiteleMN());
    // Pruning must follow the transformations: VlastnikZaznamu prefers the transformed code, and
    // pruning earlier would judge records by the untransformed owner and free the wrong ones.
    KeepOwnerInOddeleni(druh, kod, *c);
}

// Builds an extract for one entry of the owner list: a new TMajitel with the owner's details, then
// the compartments of the owner's stands, each read from the source and cut down to that owner.
// The memo, when given, receives a trace of what was looked for and what was read.
void TLesniCelek::NactiJednohoMajiteleOr(Tmajetky* owner, bool plochaJakoVymera, QStringList* memo)
{
    if (!owner) {
        Say(QString::fromUtf8("Pozor nulové majetky"));
        return;
    }
    // Kind and code joined by a star, for example "1*25".
    TMajitel* m = NovyMajitel(
        owner->Text(Tmajetky::kMAJ_DRUH_C) + QLatin1Char('*') + owner->Text(Tmajetky::kMAJ_KOD_C));
    if (!m) return;
    m->m_c.FMAJ_DRUH = DigitsToIntSafe(owner->Text(Tmajetky::kMAJ_DRUH_C));
    m->m_c.FAdrPSC = owner->m_c.FPSC_C;
    // Pairs each text property of the new owner with the cell of the list entry it is copied from;
    // a further text detail needs only another pair here.
    const struct {
        const char* property;
        quint16 cell;
    } copies[] = {{"MAJ_KOD", Tmajetky::kMAJ_KOD_C}, {"bJmePrijm", Tmajetky::kMAJ_NAZ_C},
        {"bRodneCis", Tmajetky::kRodneCis_C}, {"bICO", Tmajetky::kICO_C},
        {"bObchodJm", Tmajetky::kObchodJm_C}, {"bZastupce", Tmajetky::kZastupce_C},
        {"bAdrObec", Tmajetky::kAdrObec_C}, {"bAdrUlice", Tmajetky::kAdrUlice_C},
        {"bAdrCDomu", Tmajetky::kAdrCDomu_C}, {"bLV", Tmajetky::kLV_C}, {"bObec", Tmajetky::kObec_C}};
    for (const auto& c : copies) m->SetPropertyStringByName(QLatin1String(c.property), owner->Text(c.cell));

    TUnitSource* source = SourceOrReport(true);
    // Optional, because the position can be kept only when there is a source. It lives to the end
    // of the method, so the source is put back after the last compartment is read.
    std::optional<TPoziceZdroje> keep;
    if (source) keep.emplace(*this, *source);
    TMajPoPorostechMN* stands = owner->MajPoPorostechMN();
    for (int i = 0; i < stands->Count(); ++i) {
        auto* e = dynamic_cast<TMajPoPorostech*>(stands->Get(i));
        if (!e) continue;
        const qint32 odd = e->m_c.FODD;
        if (memo) {
            memo->append(e->ODD_DIL_PORtr());
            memo->append(QStringLiteral("hleda ") + QString::number(odd));
        }
        // The list has one entry per stand, but a compartment is read whole. With stands 12-a-1
        // and 12-b-2, compartment 12 is read for the first and found held for the second.
        bool held = false;
        TOddeleniMN* held_ = m->OddeleniMN();
        for (int k = 0; k < held_->Count() && !held; ++k)
            if (auto* c = dynamic_cast<TOddeleni*>(held_->Get(k))) held = c->ODD() == odd;
        if (held) continue;
        // With no source each compartment still needed is reported as unreadable below, and the
        // loop goes on to the next stand.
        std::unique_ptr<TOddeleni> c = source ? OddeleniZeZdroje(*source, odd) : nullptr;
        if (!c) {
            Say(QString::fromUtf8("V NactiJednohoMajiteleOr nemohu načíst oddělení ")
                + Quoted(QString::number(odd)) + QLatin1Char('.'));
            continue;
        }
        if (memo) memo->append(QStringLiteral("nact ") + QString::number(c->ODD()));
        PridejOddeleniMajiteli(m, std::move(c), e->m_c.FMAJ_DRUH, e->m_texts.Get(TMajPoPorostech::kMAJ_KOD));
    }
    // Set after the loop, so that the compartments just added are in place when the walk runs down
    // from the unit.
    SetEverywhere(this, QStringLiteral("PouzivatPlochuJakoVymeru"),
        plochaJakoVymera ? QStringLiteral("true") : QStringLiteral("false"));
}

// Builds one owner from a table of rows with MAJ_DRUH, MAJ_KOD and ODD. The first row names the
// owner, and each row then brings in a compartment. An empty table leaves the unit as it was.
void TLesniCelek::NactiMajitele(dx::tables::TDataSet& rows)
{
    rows.First();
    if (rows.Eof()) return;
    auto value = [&rows](const char* field) { return rows.FieldByName(QLatin1String(field)).AsString(); };
    // Kind 1 and code 25 give the name 100025. The widening comes before the multiplication
    // because a kind of 30000 would already make 3000000000, more than 32 signed bits hold.
    const qint64 key
        = qint64(DigitsToIntSafe(value("MAJ_DRUH"))) * 100000 + DigitsToIntSafe(value("MAJ_KOD"));
    TMajitel* m = NovyMajitel(QString::number(key));
    if (!m) return;
    TUnitSource* source = SourceOrReport(true);
    std::optional<TPoziceZdroje> keep;
    if (source) keep.emplace(*this, *source);
    for (; !rows.Eof(); rows.Next()) {
        // Unlike NactiJednohoMajiteleOr there is no test for a compartment already held, so the
        // rows are expected to name each compartment once.
        const qint32 odd = DigitsToIntSafe(value("ODD"));
        std::unique_ptr<TOddeleni> c = source ? OddeleniZeZdroje(*source, odd) : nullptr;
        if (!c) {
            Say(QString::fromUtf8("Nemohu načíst oddělení ") + Quoted(QString::number(odd))
                + QString::fromUtf8(". Po dokončení výpočtu stiskni tlačítko ")
                + Quoted(QString::fromUtf8("Obnov seznam majitelů"))
                + QString::fromUtf8(" a zopakuj výpočet."));
            continue;
        }
        // The compartment is pruned by the kind and code of its own row, not by those of the first
        // row.
        PridejOddeleniMajiteli(m, std::move(c), DigitsToIntSafe(value("MAJ_DRUH")), value("MAJ_KOD"));
    }
    SetEverywhere(this, QStringLiteral("PouzivatPlochuJakoVymeru"), QStringLiteral("true"));
}

// ---- the returns table ----------------------------------------------------------------------------

TPripojeniMajitele* TLesniCelek::PripojeniMajitele() const
{
    auto* link = dynamic_cast<TPripojeniMajitele*>(ElementFromHandle(m_pripojeniMajitele));
    // A link that resolves but no longer belongs to this unit is treated as none.
    return link && link->IsMyOwner(const_cast<TLesniCelek*>(this)) ? link : nullptr;
}

// Sets up the link to the returns table: asks for the table, tries to open it, then loads two
// column lists from phs.ini and indexes the table by the first. The unit's handle is stored only
// at the very end, so PripojeniMajitele() gives null until the link is complete. Both arguments
// are ignored.
void TLesniCelek::VytvorPristupKMajiteli(const QString&, const QString&)
{
    // The former link goes first, together with its table, so there is one link at most.
    if (TPripojeniMajitele* old = PripojeniMajitele()) FreeElement(old);
    m_pripojeniMajitele = 0;
    auto* link = new TPripojeniMajitele();
    AddElement(link);
    // Undoes a half-built link. The table belongs to the link, so the reference to it below is
    // dead after this call and each use is followed by a return.
    auto drop = [&] {
        FreeElement(link);
        m_pripojeniMajitele = 0;
    };
    link->m_navraty = std::make_unique<dx::tables::TTable>();
    dx::tables::TTable& navraty = *link->m_navraty;
    // Asked again until the table opens or the user gives no answer.
    for (;;) {
        const QString path = AskNavratDatabase();
        if (path.isEmpty()) {
            drop();
            return;
        }
        const QString resolved = dx::paths::resolve(path);
        try {
            navraty.SetDatabaseName(QFileInfo(resolved).absolutePath());
            navraty.SetTableName(QFileInfo(resolved).fileName());
            navraty.Open();
            // Opened only as a trial; the index step below has to leave the table active, and that
            // is checked there.
            navraty.Close();
            break;
        } catch (const std::exception&) {
            Say(QString::fromUtf8("Nelze otevřít tabulku ") + path);
        }
    }
    const QString ini = QDir(PHSNazev()).filePath(QStringLiteral("phs.ini"));
    TLesniStringListElement* navratu = nullptr;
    LoadIniSectionList(navratu, ini, QStringLiteral("Pripojeni_Navratu"));
    // The link takes the list as its child and remembers it by handle, so the list is freed along
    // with the link.
    link->AddElement(navratu);
    link->m_navratu = ElementHandle(navratu);
    // Success needs both the index and an open table; otherwise the whole link is dropped.
    if (!CreateIndexFromList(TMujTFDQueryTTable(&navraty, TTableForm::Paradox), navratu->StringListElement(),
            QStringLiteral("NavVlast"))
        || !navraty.Active()) {
        drop();
        return;
    }
    TLesniStringListElement* ciselniku = nullptr;
    LoadIniSectionList(ciselniku, ini, QStringLiteral("Pripojeni_CiselnikuMajitele"));
    link->AddElement(ciselniku);
    link->m_ciselnikuMajitele = ElementHandle(ciselniku);
    m_pripojeniMajitele = ElementHandle(link);
}

// ---- cadastres by owners ---------------------------------------------------------------------------

TEntity* TLesniCelek::KatastryPodleMajitelu()
{
    // The tree is built on first demand and kept. A handle whose element is no longer a child of
    // the unit counts as no tree.
    auto* tree = dynamic_cast<TEntity*>(ElementFromHandle(m_katastryPodleMajitelu));
    if (!tree || IndexOf(tree) < 0) {
        ObnovKatastryPodleMajitelu();
        // The rebuild stored a new handle, so it has to be resolved again.
        tree = dynamic_cast<TEntity*>(ElementFromHandle(m_katastryPodleMajitelu));
    }
    return tree;
}

void TLesniCelek::ObnovKatastryPodleMajitelu()
{
    // Frees the former tree only while the unit still holds it as a child.
    if (auto* old = dynamic_cast<TEntity*>(ElementFromHandle(m_katastryPodleMajitelu));
        old && IndexOf(old) >= 0)
        FreeElement(old);
    auto* tree = new TOwnerEntity();
    tree->SetName(QStringLiteral("KatDleMaj"));
    AddElement(tree);
    m_katastryPodleMajitelu = ElementHandle(tree);

    // Owner code, then owner kind, then cadastre code: one level each.
    TGroupper groupper;
    // The order of the properties is the nesting of the groups: code 25, within it kind 1, within
    // that the cadastres. Changing the order changes the shape of the tree.
    auto* criterion = new TOwnerEntity();
    for (const char* property : {"MAJ_KOD", "MAJ_DRUH", "KU_KOD"}) {
        auto* level = new TPropertyList();
        level->AddNameString(QLatin1String(property), QString());
        criterion->AddElement(level);
    }
    groupper.SetCriterion(criterion);
    groupper.SetOutput(tree);
    // One walker and groupper serve the whole run, so compartments read one after another add to
    // the same tree.
    TRecurursivniGroupper walker;
    walker.SetGroupper(&groupper);

    ProjdiOddeleniZdroje(
        [&](std::unique_ptr<TOddeleni>& c) {
            {
                // The inner block ends this guard before FreeUnlessHeld counts the owners; only
                // the groups of the tree should count there.
                TPrechodneVCelku attached(*this, c.get());
                Status(QString::fromUtf8(" Načítám majitele a katastry z oddělení ")
                    + QString::number(c->ODD()));
                walker.SetInput(c.get());
                walker.DoIt();
            }
            // What the groups took stays with them; the rest goes.
            FreeUnlessHeld(c);
        },
        QString::fromUtf8(" Oddělení bylo vynecháno."));
}

// ---- owners' details from side tables ---------------------------------------------------------------

QString TLesniCelek::AdresarTabulky_TBSepMaj()
{
    // An empty path means the source has no such table, and NactiSeznamMajitelu relies on that to
    // skip the step.
    if (!SourceAbilities().ownerDetailTables) return QString();
    return ZdrojNazev() + QStringLiteral("/TBSepMaj.DB");
}

// Copies one field of the current row into a property, as text. A null element, an unknown field
// or property, or a value the property refuses gives false and no exception, so callers can run
// through a list of names and let the absent ones fall out.
bool TLesniCelek::CopyFieldToProperty(
    TElement* element, dx::tables::TDataSet& table, const QString& property, const QString& field)
{
    if (!element) return false;
    dx::tables::TField* f = table.FindField(field.trimmed());
    if (!f || !element->HasPropertyByName(property.trimmed())) return false;
    try {
        element->SetPropertyStringByName(property.trimmed(), f->AsString());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TLesniCelek::NactiZTabulky_TBSepMaj()
{
    // No error text is asked for: the details are an extra, and a table that is missing or does
    // not open leaves the owners as gathered.
    std::unique_ptr<dx::tables::TTable> t = OpenTableFileReadOnly(AdresarTabulky_TBSepMaj());
    if (!t) return;
    // Each name is a table field and, with "_C" added, the owner property it fills: LV goes to
    // LV_C. Where the property exists, the table's value replaces what was there before, sums
    // gathered from stands included.
    static const char* const kFields[] = {"KU_KOD", "MAJ_NAZ", "LV", "PARCIS", "CJOU", "PARPOD", "PARDIL",
        "PARVYM", "DRUH_POZ", "PUPFL", "TEZB_VYP", "TEZB_MAX", "LesniPoz", "JinePoz", "RodneCis", "JmePrijm",
        "ICO", "ObchodJm", "Zastupce", "PSC", "AdrObec", "AdrUlice", "AdrCDomu", "Obec", "OSTATNI", "KOD",
        "DOPLKOD", "CISJEDN", "DATVYDANI", "UZIVATEL", "ZADATEL", "CISORG", "ODB_SPR", "NAJDATE", "NAJPLAT",
        "CJ_ROZHOD", "NAHRADA", "POZN", "UZIV", "DOHODA"};
    // Fields are looked up once and read the current row as the table moves on. Without both key
    // fields no row could be matched.
    dx::tables::TField* druh = t->FindField(QStringLiteral("MAJ_DRUH"));
    dx::tables::TField* kod = t->FindField(QStringLiteral("MAJ_KOD"));
    if (!druh || !kod) return;
    TmajetkyMN* owners = CiselKavra()->majetkyMN();
    for (t->First(); !t->Eof(); t->Next()) {
        // Only owners already in the list are filled; a row for another owner is skipped and makes
        // no new entry.
        Tmajetky* m = owners->NajdiMAJ_DRUH_MAJ_KOD(druh->AsString(), kod->AsString());
        if (!m) continue;
        for (const char* field : kFields)
            CopyFieldToProperty(m, *t, QLatin1String(field) + QStringLiteral("_C"), QLatin1String(field));
    }
}

// Fills owners from a table the user picks, steered by an INI file picked after it. One section
// names the key that joins a row to an owner, the other lists which field goes to which property.
// Cancelling either choice ends the method with nothing changed.
void TLesniCelek::NactiZTabulky_Navrat()
{
    const std::optional<QString> tablePath = dx::ui::ui().chooseFile(
        QStringLiteral("Vyber tabulku DB,DBF"), QStringLiteral("C:\\"), QStringLiteral("*.*"));
    if (!tablePath || tablePath->trimmed().isEmpty()) return;
    std::unique_ptr<dx::tables::TTable> t = OpenTableFileReadOnly(*tablePath);
    if (!t) {
        Say(QStringLiteral("Tabulka ") + Quoted(*tablePath) + QString::fromUtf8("nejde otevřít."));
        return;
    }
    const std::optional<QString> iniPath
        = dx::ui::ui().chooseFile(QStringLiteral("Vyber soubor .INI pro nacteni tabulky "),
            QStringLiteral("C:\\"), QStringLiteral("*.ini"));
    if (!iniPath || iniPath->trimmed().isEmpty()) return;
    const QString ini = dx::paths::resolve(*iniPath);
    // The loader hands back plain pointers; these take them over so the lists are freed on each
    // way out.
    std::unique_ptr<TLesniStringListElement> keys, values;
    {
        TLesniStringListElement* k = nullptr;
        LoadIniSectionList(k, ini, QStringLiteral("Z_tabulky_do_Majetku_indexy"));
        keys.reset(k);
        TLesniStringListElement* v = nullptr;
        LoadIniSectionList(v, ini, QStringLiteral("Z_tabulky_do_Majetku_Hodnoty"));
        values.reset(v);
    }
    TStringListElement* keyList = keys->StringListElement();
    if (!keyList || keyList->Count() == 0) return;
    // Only the first entry of the section is used. Its name is the table field and its value the
    // owner property, so a line CISLO=MAJ_KOD_C would join field CISLO to property MAJ_KOD_C.
    const QString keyField = keyList->GetNameAtIndex(0).trimmed();
    const QString keyProperty = keyList->GetString(0).trimmed();
    dx::tables::TField* key = t->FindField(keyField);
    TStringListElement* mapping = values->StringListElement();
    TmajetkyMN* owners = CiselKavra()->majetkyMN();
    if (key)
        for (t->First(); !t->Eof(); t->Next()) {
            const QString keyText = key->AsString().trimmed();
            TObecnyLesniPrvek* m = nullptr;
            try {
                // The search is by number and gives the nearest owner, not necessarily an equal
                // one. It expects the owners to be sorted by this property.
                m = owners->GetNejblizsiPrvekPodleSetridenePropertyLongInt(
                    keyProperty, DigitsToIntSafe(keyText));
            } catch (const std::exception&) {
                m = nullptr;
            }
            QString ownerKey;
            try {
                if (m) ownerKey = m->GetPropertyStringByName(keyProperty).trimmed();
            } catch (const std::exception&) {
                m = nullptr;
            }
            // Drops a merely near hit: a row with key 25 must not fill owner 24. The comparison is
            // of trimmed texts, so "025" does not match "25".
            if (!m || ownerKey != keyText) continue;
            // Mapping entries read the same way round as the key, field as name and property as
            // value, hence the swapped arguments. A missing mapping list copies nothing.
            for (int i = 0; mapping && i < mapping->Count(); ++i)
                CopyFieldToProperty(m, *t, mapping->GetString(i), mapping->GetNameAtIndex(i));
        }
    dx::ui::ui().message(QString::fromUtf8("Načtení do majetků provedeno."));
}
