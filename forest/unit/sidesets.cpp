// The unit's side sets in object files of its shared auxiliary folder: the
// decision rows ("Rozhodnu.KVR") and the register rows ("LHEvidence.KVR"),
// both shared between computers through their ".UZI" share locks, and the
// clean-up and application of the owner transformations ("TransMaj.KVR",
// loaded and saved in lesnicelek.cpp).
#include "forest/unit/lesnicelek.h"

#include "forest/codes/text.h"
#include "forest/element/sidefiles.h"
#include "forest/records/decisions.h"
#include "forest/records/owners.h"
#include "forest/records/recordbook.h"
#include "forest/records/records.h"
#include "forest/rules/codeitems.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFileInfo>

namespace {

// These are bare names; FileIn joins them to the shared folder at the moment of use. A set already
// held keeps the address it was given, so a changed folder shows at the next load.
const QString kRozhodnuti = QStringLiteral("Rozhodnu.KVR");
const QString kLHEvidence = QStringLiteral("LHEvidence.KVR");
const QString kCisEvid = QStringLiteral("CisEvid.DB");

void Warn(const QString& text) { dx::ui::ui().message(text, dx::ui::MessageKind::Warning); }

// The file in the folder; empty when the folder is not known (nothing is
// then read or written: a relative address would land in whatever folder
// the program runs in).
QString FileIn(const QString& folder, const QString& name)
{
    // A folder name made up of blanks counts as unknown too. Callers have to test the result for
    // empty before they use it as a path.
    return folder.trimmed().isEmpty() ? QString() : QDir(folder).filePath(name);
}

// A new empty set of the class with the file's address, shared.
template <class S> S* NewSharedSet(const QString& path)
{
    // The caller owns the new set until it adds it to the tree. The path may be empty: the set
    // then works in memory, and the save methods below return false for it.
    auto* set = new S();
    set->SetAdresaKavru(path);
    set->SetKontrolovatSdileni(true);
    return set;
}

}  // namespace

// Returns null when the folder is unknown, the file is missing, it cannot be loaded, or it holds
// another class; the last case also warns the user. Callers may therefore static_cast the result
// to cls. The set is released from its unique_ptr at the end, so the caller must hand it to a
// parent element.
TLesniMnozina* TLesniCelek::LoadSharedSet(const QString& fileName, TElementClass cls)
{
    const QString path = FileIn(AdresarSpolecnychPomDat(), fileName);
    if (path.isEmpty() || !dx::paths::exists(path)) return nullptr;
    std::unique_ptr<TLesniMnozina> set(LoadSharedMnozina(dx::paths::resolve(path)));
    if (!set) return nullptr;
    if (!set->InheritsFrom(cls)) {
        Warn(QString::fromUtf8("Soubor \"%1\" neobsahuje %2.").arg(path, cls->name));
        return nullptr;
    }
    // The lock is consulted whenever the set is made writable or saved.
    set->SetKontrolovatSdileni(true);
    // No row is current after a load, so code that works on AktualniPrvek has to select or add one
    // first.
    set->SetAktualniPrvek(nullptr);
    return set.release();
}

// ---- decision rows ------------------------------------------------------------------------

void TLesniCelek::FreeRadekRozhodnuti()
{
    // The unit keeps a handle, not a pointer, and resolves it at each use. A set counts as held
    // while the handle still leads to an element of the right class that is also a child of this
    // unit.
    auto* held = dynamic_cast<TRadekRozhodnutiMN*>(ElementFromHandle(m_radekRozhodnuti));
    // Cleared before the freeing, so that the handle is already gone if FreeElement throws.
    m_radekRozhodnuti = 0;
    if (!held || IndexOf(held) < 0) return;
    try {
        FreeElement(held);
    } catch (const std::exception&) {
        // A set that cannot be freed cleanly is let go all the same.
    }
}

// Drops the held set with its unsaved rows and reads the file again, so pointers obtained earlier
// from RadekRozhodnutiMN must not be used afterwards. If nothing could be loaded the handle stays
// 0, and the empty set is left to RadekRozhodnutiMN to make.
void TLesniCelek::NactiRadekRozhodnuti()
{
    FreeRadekRozhodnuti();
    if (TLesniMnozina* set = LoadSharedSet(kRozhodnuti, &TRadekRozhodnutiMN::StaticClass())) {
        AddElement(set);
        m_radekRozhodnuti = ElementHandle(set);
    }
}

// Returns the held set if there is one, else loads the file, else makes an empty set, so the
// caller gets a set even without a file or a folder. Later calls return the same set until it is
// freed or reloaded.
TRadekRozhodnutiMN* TLesniCelek::RadekRozhodnutiMN()
{
    if (auto* held = dynamic_cast<TRadekRozhodnutiMN*>(ElementFromHandle(m_radekRozhodnuti));
        held && IndexOf(held) >= 0)
        return held;
    NactiRadekRozhodnuti();
    if (auto* held = dynamic_cast<TRadekRozhodnutiMN*>(ElementFromHandle(m_radekRozhodnuti))) return held;
    auto* set = NewSharedSet<TRadekRozhodnutiMN>(FileIn(AdresarSpolecnychPomDat(), kRozhodnuti));
    AddElement(set);
    m_radekRozhodnuti = ElementHandle(set);
    return set;
}

// Saves what is already held and loads nothing: without an earlier RadekRozhodnutiMN or
// NactiRadekRozhodnuti it returns false. An empty address, which a set made without a shared
// folder has, gives false as well.
bool TLesniCelek::UlozRadekRozhodnuti()
{
    auto* held = dynamic_cast<TRadekRozhodnutiMN*>(ElementFromHandle(m_radekRozhodnuti));
    if (!held || IndexOf(held) < 0 || held->AdresaKavru().isEmpty()) return false;
    return held->UlozDoKavruPodleAdresy(3);
}

// ---- register rows -------------------------------------------------------------------------

void TLesniCelek::FreeRadekLHEvidence()
{
    // Unlike the decision rows, this set is a child of the LHC element, which also keeps its own
    // pointer to it. Handle, pointer and child must be dropped together.
    auto* held = dynamic_cast<TRadekLHEvidenceMN*>(ElementFromHandle(m_radekLHEvidence));
    m_radekLHEvidence = 0;
    TLHC* lhc = LHC();
    // The LHC's pointer goes first, as it would otherwise point to a freed set.
    if (lhc->FRadekLHEvidenceMN() == held) lhc->SetFRadekLHEvidenceMN(nullptr);
    if (!held || lhc->IndexOf(held) < 0) return;
    // The table belongs to m_cisEvid and is used again by the next set, so the set gives up its
    // reference before it is freed.
    held->ciselVykonPodVykon = TMujTFDQueryTTable();
    try {
        lhc->FreeElement(held);
    } catch (const std::exception&) {
        // A set that cannot be freed cleanly is let go all the same.
    }
}

// Gives the set the activity table, opened read-only once and then kept in m_cisEvid for later
// sets. The set receives a plain pointer, so m_cisEvid has to outlive its use there. A set that
// already has a table is left as it is. When the table is missing or fails to open, m_cisEvid
// stays empty and the next call tries again.
void TLesniCelek::AttachCisEvid(TRadekLHEvidenceMN* set)
{
    if (!set || !set->ciselVykonPodVykon.IsNone()) return;
    if (!m_cisEvid) {
        // The shared folder's table first, else the program's code lists.
        QString path = FileIn(AdresarSpolecnychPomDat(), kCisEvid);
        if (path.isEmpty() || !dx::paths::exists(path)) {
            const QString program = ProgramDirectory98.isEmpty() ? GetRootDirectory() : ProgramDirectory98;
            path = QDir(program).filePath(QStringLiteral("ciselnik/") + kCisEvid);
        }
        if (!dx::paths::exists(path)) return;  // the rows show the lookup's fallback texts
        QString error;
        std::unique_ptr<dx::tables::TTable> table = OpenTableFileReadOnly(path, &error);
        if (!table) {
            Warn(error);
            return;
        }
        m_cisEvid = std::move(table);
    }
    set->ciselVykonPodVykon = TMujTFDQueryTTable(m_cisEvid.get());
}

// Differs from the decision loader in that a known folder without a usable file gives a new empty
// set at once, carrying the address for its first save. Without a folder nothing is held
// afterwards, and RadekLHEvidenceMN makes a set without an address.
void TLesniCelek::NactiRadekLHEvidence()
{
    FreeRadekLHEvidence();
    const QString path = FileIn(AdresarSpolecnychPomDat(), kLHEvidence);
    if (path.isEmpty()) return;
    TLesniMnozina* loaded = LoadSharedSet(kLHEvidence, &TRadekLHEvidenceMN::StaticClass());
    // The cast holds because LoadSharedSet has already compared the class.
    auto* set = loaded ? static_cast<TRadekLHEvidenceMN*>(loaded) : NewSharedSet<TRadekLHEvidenceMN>(path);
    TLHC* lhc = LHC();
    // The same set is recorded in three places, as child, as the LHC's pointer and as the unit's
    // handle; FreeRadekLHEvidence undoes the three.
    lhc->AddElement(set);
    lhc->SetFRadekLHEvidenceMN(set);
    m_radekLHEvidence = ElementHandle(set);
    AttachCisEvid(set);
}

TRadekLHEvidenceMN* TLesniCelek::RadekLHEvidenceMN()
{
    TLHC* lhc = LHC();
    auto* held = dynamic_cast<TRadekLHEvidenceMN*>(ElementFromHandle(m_radekLHEvidence));
    if (!held || lhc->IndexOf(held) < 0) {
        NactiRadekLHEvidence();
        held = dynamic_cast<TRadekLHEvidenceMN*>(ElementFromHandle(m_radekLHEvidence));
        if (!held) {
            held = NewSharedSet<TRadekLHEvidenceMN>(FileIn(AdresarSpolecnychPomDat(), kLHEvidence));
            lhc->AddElement(held);
            lhc->SetFRadekLHEvidenceMN(held);
            m_radekLHEvidence = ElementHandle(held);
        }
        // Reached just after a load or a new set; a set that was already held keeps its current
        // row.
        held->SetAktualniPrvek(nullptr);
    }
    // Repeated at each call, so a table that could not be opened earlier is attached once it is
    // there.
    AttachCisEvid(held);
    return held;
}

// Goes through the accessor, so a save without an earlier load first reads or makes the set,
// unlike UlozRadekRozhodnuti.
bool TLesniCelek::UlozRadekLHEvidence()
{
    TRadekLHEvidenceMN* set = RadekLHEvidenceMN();
    if (!set || set->AdresaKavru().isEmpty()) return false;
    return set->UlozDoKavruPodleAdresy(3);
}

// ---- owner transformations -------------------------------------------------------------------

namespace {

// The texts are compared exactly, blanks included, while the owner's kind and code are ignored:
// rows for stand 5,a,1 with codes 30 and 10 are the same stand.
bool SameStand(const TTransforDleMajitele& a, const TTransforDleMajitele& b)
{
    return a.m_c.FODD == b.m_c.FODD
        && a.m_texts.Get(TTransforDleMajitele::kDIL) == b.m_texts.Get(TTransforDleMajitele::kDIL)
        && a.m_texts.Get(TTransforDleMajitele::kPOR) == b.m_texts.Get(TTransforDleMajitele::kPOR);
}

QString Kod(const TTransforDleMajitele& r) { return r.m_texts.Get(TTransforDleMajitele::kMAJ_KOD); }
QString Dil(const TTransforDleMajitele& r) { return r.m_texts.Get(TTransforDleMajitele::kDIL); }
QString Por(const TTransforDleMajitele& r) { return r.m_texts.Get(TTransforDleMajitele::kPOR); }
QString OwnerKod(const Tmajetky* m) { return m->Text(Tmajetky::kMAJ_KOD_C); }

// The lookups of a sorted owner list; a value the list cannot compare
// finds nothing.
Tmajetky* NearestByText(TmajetkyMN* owners, const QString& kod)
{
    // The nearest owner may have a different code, so the result is a candidate that the caller
    // must compare with the code it wanted.
    try {
        return dynamic_cast<Tmajetky*>(
            owners->GetNejblizsiPrvekPodleSetridenePropertyString(QStringLiteral("MAJ_KOD_C"), kod));
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Looks the code up as a number instead of a text; the result needs the same comparison.
Tmajetky* NearestByNumber(TmajetkyMN* owners, qint32 kod)
{
    try {
        return dynamic_cast<Tmajetky*>(
            owners->GetNejblizsiPrvekPodleSetridenePropertyLongInt(QStringLiteral("MAJ_KOD_C"), kod));
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The suffix tells which step of opravPorMajitelePodlePorTransformace failed to find the owner.
void OwnerNotFound(const QString& kod, const char* suffix)
{
    Warn(QString::fromUtf8("Pozor majetek ") + kod
        + QString::fromUtf8(" se nepodařilo nalézt v seznamu majitelů") + QString::fromUtf8(suffix));
}

// Blanks around the codes do not count, and a null owner holds no code, so the lookups can be
// chained without a separate null test.
bool HoldsKod(const Tmajetky* m, const QString& kod) { return m && OwnerKod(m).trimmed() == kod.trimmed(); }

}  // namespace

// Leaves one row for each run of neighbouring rows of the same stand, preferring the one that
// names the stand's present owner. The sort by stand is what brings duplicates together, since
// just neighbours are compared.
void TLesniCelek::vyhazZTransformceStejne()
{
    TTransforDleMajiteleMN* set = TransforDleMajiteleMN();
    if (set->Count() < 2) return;
    set->setridPodlePropertyString(QStringLiteral("OddDilPor"), true);
    TmajetkyMN* owners = CiselKavra()->majetkyMN();
    int i = 0;
    while (i <= set->Count() - 2) {
        auto* a = dynamic_cast<TTransforDleMajitele*>(set->Get(i));
        auto* b = dynamic_cast<TTransforDleMajitele*>(set->Get(i + 1));
        if (!a || !b) {
            // Something else in the set: left alone.
            ++i;
            continue;
        }
        if (!SameStand(*a, *b)) {
            ++i;
            continue;
        }
        Tmajetky* owner = nullptr;
        FindPorostOwnerEntry(owners, a->m_c.FODD, Dil(*a), Por(*a), owner);
        // Kind and code must both agree. A row with kind 2 and code 10 does not name an owner of
        // kind 1 and code 10.
        const bool aNamesOwner = owner
            && a->m_c.FMAJ_DRUH == DigitsToIntSafe(owner->Text(Tmajetky::kMAJ_DRUH_C))
            && Kod(*a).trimmed() == OwnerKod(owner).trimmed();
        // If the first row does not name the owner it goes, so of two wrong rows the later stays:
        // codes 40 and 50 leave 50. The index does not move, because the survivor now stands at i
        // and has to be compared with the next row; three rows of a stand thus shrink to one.
        set->FreeElement(aNamesOwner ? b : a);
    }
}

// Applies the rows in two passes, first the newly introduced ones, then those to be deleted; rows
// in another state are passed over. affected is replaced at entry and collects the owners whose
// lists were touched, the same objects as in the unit's list. ok becomes false if an owner was not
// found, which ends the run in the first pass but skips one row in the second. memo may be null.
void TLesniCelek::opravPorMajitelePodlePorTransformace(
    std::unique_ptr<TmajetkyMN>& affected, bool& ok, QStringList* memo)
{
    ok = true;
    affected = std::make_unique<TmajetkyMN>();
    TmajetkyMN* owners = CiselKavra()->majetkyMN();
    TTransforDleMajiteleMN* set = TransforDleMajiteleMN();

    for (int i = 0; i < set->Count(); ++i) {
        auto* r = dynamic_cast<TTransforDleMajitele*>(set->Get(i));
        if (!r || r->Zmena != bylNoveZaveden) continue;
        const QString odd = QString::number(r->m_c.FODD);
        // The stand leaves its former owner.
        Tmajetky* former = nullptr;
        if (TMajPoPorostech* entry = FindPorostOwnerEntry(owners, r->m_c.FODD, Dil(*r), Por(*r), former)) {
            // The former owner is noted before the new one, so both sides of a move end up in
            // affected.
            affected->kdyzNeniMAJ_DRUH_MAJ_KODTakPridej(former);
            former->MajPoPorostechMN()->FreeElement(entry);
        } else if (!Por(*r).isEmpty()) {
            Warn(QString::fromUtf8("Porost ") + odd + QLatin1Char(',') + Dil(*r) + QLatin1Char(',') + Por(*r)
                + QString::fromUtf8(" v seznamu majitelů."));
        }
        // And joins its new one.
        Tmajetky* owner = NearestByText(owners, Kod(*r));
        // The nearest owner has another code, so the list is searched again for an equal one, from
        // its end.
        if (owner && OwnerKod(owner) != Kod(*r))
            owner = dynamic_cast<Tmajetky*>(
                owners->PrvekPodleHodnotyPropertyOdZadu(QStringLiteral("MAJ_KOD_C"), Kod(*r)));
        if (!owner) {
            OwnerNotFound(Kod(*r), " ani na podruhé.");
            ok = false;
            return;
        }
        if (!HoldsKod(owner, Kod(*r))) {
            OwnerNotFound(Kod(*r), " 2.");
            ok = false;
            return;
        }
        TMajPoPorostechMN* stands = owner->MajPoPorostechMN();
        // The new entry becomes the set's current one, which is how the next step gets hold of it.
        // Its key for stand 5,a,1 is "OPR 5,a,1.".
        stands->SetNovyPrvekVzdy(QStringLiteral("OPR ") + odd + QLatin1Char(',') + Dil(*r) + QLatin1Char(',')
            + Por(*r) + QLatin1Char('.'));
        if (auto* entry = dynamic_cast<TMajPoPorostech*>(stands->AktualniPrvek())) {
            entry->m_c.FMAJ_DRUH = r->m_c.FMAJ_DRUH;
            entry->m_texts.Set(TMajPoPorostech::kMAJ_KOD, Kod(*r));
            entry->Set(r->m_c.FODD, Dil(*r), Por(*r));
        }
        affected->kdyzNeniMAJ_DRUH_MAJ_KODTakPridej(owner);
    }

    for (int i = 0; i < set->Count(); ++i) {
        auto* r = dynamic_cast<TTransforDleMajitele*>(set->Get(i));
        if (!r || r->Zmena != BudeSmazan1) continue;
        // Noted before the owner is looked up, so rows whose owner is not found appear in the memo
        // too.
        if (memo) memo->append(r->celeOzn() + QStringLiteral(" bude smazan v opravPorMajitelePodlePorTrans"));
        // Three attempts follow one another, by text, by number and by property value, each made
        // just when the one before gave no owner with this code.
        Tmajetky* owner = NearestByText(owners, Kod(*r));
        if (!HoldsKod(owner, Kod(*r))) owner = NearestByNumber(owners, DigitsToIntSafe(Kod(*r)));
        if (!HoldsKod(owner, Kod(*r)))
            owner = dynamic_cast<Tmajetky*>(
                owners->PrvekPodleHodnotyProperty(QStringLiteral("MAJ_KOD_C"), Kod(*r)));
        if (!owner) {
            OwnerNotFound(Kod(*r), " 1.");
            ok = false;
            continue;
        }
        // The owner is noted even if the stand turns out not to be in its list.
        affected->kdyzNeniMAJ_DRUH_MAJ_KODTakPridej(owner);
        TMajPoPorostechMN* stands = owner->MajPoPorostechMN();
        // One entry at most is removed, the last that matches, and the loop ends there, so the
        // shifted indexes do not matter.
        for (int k = stands->Count() - 1; k >= 0; --k) {
            auto* s = dynamic_cast<TMajPoPorostech*>(stands->Get(k));
            if (s && s->m_c.FODD == r->m_c.FODD && s->DIL() == Dil(*r) && s->POR() == Por(*r)) {
                stands->FreeElement(s);
                break;
            }
        }
    }
}
