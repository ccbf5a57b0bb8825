#include "forest/storage/plan/saver.h"

#include "forest/codes/numbers.h"
#include "forest/records/records.h"
#include "forest/records/shares.h"
#include "forest/records/storeyareas.h"
#include "platform/errors/exception.h"
#include "platform/ui/userinteraction.h"

#include <array>
#include <vector>

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

void Message(const QString& text) { dx::ui::ui().message(text, dx::ui::MessageKind::Warning); }

constexpr int kLevels = static_cast<int>(TPlanLevel::Count);

// The levels directly below each level, in the order of the level table.
const std::vector<TPlanLevel>& ChildLevels(TPlanLevel level)
{
    static const std::array<std::vector<TPlanLevel>, kLevels> below = [] {
        std::array<std::vector<TPlanLevel>, kLevels> out;
        for (int i = 0; i < kLevels; ++i) {
            const TPlanLevelInfo& l = PlanLevel(static_cast<TPlanLevel>(i));
            if (l.parent != TPlanLevel::Count) out[static_cast<size_t>(l.parent)].push_back(l.level);
        }
        return out;
    }();
    static const std::vector<TPlanLevel> none;
    return level == TPlanLevel::Count ? none : below[static_cast<size_t>(level)];
}

template <class F> void ForEachRecord(TLesniMnozina* set, F f)
{
    if (!set) return;
    for (int i = 0; i < set->Count(); ++i)
        if (auto* r = dynamic_cast<TLesniPrvek*>(set->Get(i))) f(*r);
}

// A stand's list of special statuses is stored with the stand: a new or
// edited status rewrites it.
bool StatusesChanged(TLesniPrvek& r)
{
    bool changed = false;
    if (PlanLevelOf(r) == TPlanLevel::Porost)
        ForEachRecord(PlanChildren(r, TPlanLevel::ZvlSt),
            [&](TLesniPrvek& z) { changed |= z.BylNoveVytvoren() || z.BylEditovan(); });
    return changed;
}

// Before a storey's species are written: their areas recomputed from their
// shares and the storey's stand area, and the species ordered by share,
// greatest first (equal shares keep their order). A stored species whose
// area changed is written again, so the stored areas follow the shares.
void PrepareSpecies(TLesniPrvek& r)
{
    if (PlanLevelOf(r) != TPlanLevel::Etaz) return;
    auto& etaz = static_cast<TEtaz&>(r);
    TLesniMnozina* species = PlanChildren(r, TPlanLevel::Drevina);
    if (!species || species->Count() == 0) return;
    std::vector<double> before;
    before.reserve(size_t(species->Count()));
    ForEachRecord(
        species, [&](TLesniPrvek& d) { before.push_back(static_cast<TDrevina&>(d).m_c.FPLOCHA_DREVINY); });
    VypocitejPlochyDrevin(&etaz);
    size_t i = 0;
    ForEachRecord(species, [&](TLesniPrvek& d) {
        if (!SameValueToDecimals(2, before[i++], static_cast<TDrevina&>(d).m_c.FPLOCHA_DREVINY))
            d.SetBylEditovan(true);
    });
    SrovnejDrevinyPodleZastoupeni(&etaz);
}

// How a level is named in "Nemužu nastavit ..." messages.
const char* LevelWord(TPlanLevel level)
{
    switch (level) {
    case TPlanLevel::Dilec:
        return "dilec ";
    case TPlanLevel::Porost:
        return "porost ";
    case TPlanLevel::Skupina:
        return "porostní skupinu ";
    case TPlanLevel::Etaz:
        return "etáž ";
    case TPlanLevel::Drevina:
        return "dřevinu ";
    default:
        return "";
    }
}

[[noreturn]] void RowNotFound(TLesniPrvek& r)
{
    throw EPlanRowNotFound(QStringLiteral("The record was changed or deleted by another user")
        + U(": záznam ") + PlanRecordLabel(r)
        + U(" se v tabulce nepodařilo najít (smazaný, nebo s poškozeným ID)."));
}

TPlanSaveResult CompartmentNotFound(TOddeleni& compartment)
{
    Message(U(" Nepodařilo se mi nastavit oddělení ") + QString::number(compartment.ODD())
        + U(" pravděpodobně není vyplněna vazba v tabulce ODDELENI.DB. Změny nebudou uloženy."));
    return TPlanSaveResult::CompartmentNotFound;
}

// Whether a compartment without a row (RId -1) was made in memory: it
// carries the designation of new records, or "-1", a new compartment's
// own. One that carries anything else was read from a row without a usable
// ID, or is held in place of compartments that could not be read:
// appending it would make a second copy of a stored compartment.
bool MadeInMemory(TOddeleni& compartment)
{
    return compartment.BylNoveVytvoren() || compartment.Puvodni_oznaceni() == QLatin1String("-1");
}

TPlanSaveResult CompartmentWithoutIdentity(TOddeleni& compartment)
{
    Message(U("Oddělení ") + QString::number(compartment.ODD())
        + U(" nemá platné ID řádku (poškozený řádek v tabulce oddělení); nelze ho uložit jako nové. Změny "
            "nebudou uloženy."));
    return TPlanSaveResult::CompartmentNotFound;
}

// ---- Identities, for putting them back after a failed save -------------------------

struct TIdentity {
    TObecnyLesniPrvek* record;
    qint32 rid, vazba;
    QString puvodni;
    bool edited;
};

void CollectIdentities(TElement* e, std::vector<TIdentity>& out)
{
    if (auto* r = dynamic_cast<TObecnyLesniPrvek*>(e); r && !dynamic_cast<TLesniMnozina*>(r))
        out.push_back({r, r->RId(), r->Vazba(), r->Puvodni_oznaceni(), r->BylEditovan()});
    if (auto* ent = dynamic_cast<TEntity*>(e))
        for (int i = 0; i < ent->Count(); ++i) CollectIdentities(ent->Get(i), out);
}

void RestoreIdentities(const std::vector<TIdentity>& ids)
{
    for (const TIdentity& id : ids) {
        id.record->SetRId(id.rid);
        id.record->SetVazba(id.vazba);
        id.record->SetPuvodni_oznaceni(id.puvodni);
        id.record->SetBylEditovan(id.edited);
    }
}

}  // namespace

TLesniMnozina* PlanChildren(TLesniPrvek& r, TPlanLevel child)
{
    if (child >= TPlanLevel::Count || PlanLevelOf(r) != PlanLevel(child).parent) return nullptr;
    switch (child) {
    case TPlanLevel::Dilec:
        return static_cast<TOddeleni&>(r).DilecMN();
    case TPlanLevel::Porost:
        return static_cast<TDilec&>(r).PorostMN();
    case TPlanLevel::Prekryv:
        return static_cast<TPorost&>(r).Kategorie1Mn();
    case TPlanLevel::ZvlSt:
        return static_cast<TPorost&>(r).ZvlStMn();
    case TPlanLevel::Bezlesi:
        return static_cast<TPorost&>(r).BezlesiMN();
    case TPlanLevel::JinyPozemek:
        return static_cast<TPorost&>(r).JinyPozemekMN();
    case TPlanLevel::Ostatni:
        return static_cast<TPorost&>(r).OstatniMN();
    case TPlanLevel::Skupina:
        return static_cast<TPorost&>(r).PorostniSkupinaMN();
    case TPlanLevel::Etaz:
        return static_cast<TPorostniSkupina&>(r).EtazMN();
    case TPlanLevel::Zalesneni:
        return static_cast<TEtaz&>(r).ZalesneniMN();
    case TPlanLevel::Drevina:
        return static_cast<TEtaz&>(r).DrevinaMN();
    case TPlanLevel::Poskozeni:
        return static_cast<TDrevina&>(r).PoskozeniMN();
    default:
        return nullptr;
    }
}

TLesniMnozina* PlanDeleted(TLesniPrvek& r, TPlanLevel child)
{
    if (child >= TPlanLevel::Count || PlanLevelOf(r) != PlanLevel(child).parent) return nullptr;
    switch (child) {
    case TPlanLevel::Dilec:
        return static_cast<TOddeleni&>(r).SmazanyDilecMN();
    case TPlanLevel::Porost:
        return static_cast<TDilec&>(r).SmazanyPorostMN();
    case TPlanLevel::Prekryv:
        return static_cast<TPorost&>(r).SmazanyKategorie1Mn();
    case TPlanLevel::ZvlSt:
        return static_cast<TPorost&>(r).SmazanyZvlStMn();
    case TPlanLevel::Bezlesi:
        return static_cast<TPorost&>(r).SmazanyBezlesiMN();
    case TPlanLevel::JinyPozemek:
        return static_cast<TPorost&>(r).SmazanyJinyPozemekMN();
    case TPlanLevel::Ostatni:
        return static_cast<TPorost&>(r).SmazanyOstatniMN();
    case TPlanLevel::Skupina:
        return static_cast<TPorost&>(r).SmazanyPorostniSkupinaMN();
    case TPlanLevel::Etaz:
        return static_cast<TPorostniSkupina&>(r).SmazanyEtazMN();
    case TPlanLevel::Zalesneni:
        return static_cast<TEtaz&>(r).SmazanyZalesneniMN();
    case TPlanLevel::Drevina:
        return static_cast<TEtaz&>(r).SmazanyDrevinaMN();
    case TPlanLevel::Poskozeni:
        return static_cast<TDrevina&>(r).SmazanyPoskozeniMN();
    default:
        return nullptr;
    }
}

// ---- Appending ------------------------------------------------------------------------

QString PlanRecordLabel(TLesniPrvek& record)
{
    if (auto* o = dynamic_cast<TOddeleni*>(&record)) return U("oddělení ") + QString::number(o->ODD());
    return record.CeleOznaceni();
}

void PlanTakeIdentity(TLesniPrvek& r, const TPlanRowIdentity& row, TLesniPrvek* parent)
{
    if (PlanLevelOf(r) == TPlanLevel::Poskozeni) {
        // A damage row has no ID: it is found again by its species row and
        // its kind, so the record only needs to count as stored.
        r.SetRId(0);
        r.SetVazba(parent ? parent->RId() : row.vazba);
    } else {
        r.SetRId(row.id);
        r.SetVazba(row.vazba);
    }
}

TPlanRowIdentity TPlanRowSink::Insert(TLesniPrvek& r, TLesniPrvek* parent)
{
    if (parent && !Locate(*parent))
        throw Exception(U("Řádek nelze znovu nalézt: ") + PlanRecordLabel(*parent));
    const TPlanRowIdentity row = Append(r);
    PlanTakeIdentity(r, row, parent);
    Write(r);
    return row;
}

void TPlanSaver::Reselect(TLesniPrvek& parent)
{
    if (!m_sink.Locate(parent)) throw Exception(U("Řádek nelze znovu nalézt: ") + PlanRecordLabel(parent));
}

namespace {

// A new damage record of kind and degree 0 gets no row: the row would read
// back as no damage, so every save of the record would add one more. The
// record stays new (it has no row) until it is given a kind or a degree.
bool WritesNoRow(TLesniPrvek& r)
{
    auto* damage = dynamic_cast<TPoskozeni*>(&r);
    return damage && PlanNoDamage(damage->m_c.FPOSKOZ_D, damage->m_c.FPOSKOZ_R);
}

}  // namespace

void TPlanSaver::SaveNewRecord(TLesniPrvek& r, TLesniPrvek* parent)
{
    const TPlanLevel level = PlanLevelOf(r);
    if (level == TPlanLevel::Count || level == TPlanLevel::Header || WritesNoRow(r)) return;
    m_sink.Mark(TPlanSaveMark::BeforeNew, r);
    m_sink.Insert(r, parent);
    m_stored.push_back(&r);
    // Records added and deleted again before this save never had a row:
    // once it is committed nothing is left to delete.
    if (r.MaSmazany())
        for (TPlanLevel below : ChildLevels(level))
            if (TLesniMnozina* gone = PlanDeleted(r, below); gone && gone->Count() > 0)
                m_neverStored.push_back(gone);
    m_sink.Mark(TPlanSaveMark::Written, r);
    PrepareSpecies(r);
    for (TPlanLevel below : ChildLevels(level))
        ForEachRecord(PlanChildren(r, below), [&](TLesniPrvek& child) { SaveNewRecord(child, &r); });
    m_sink.Mark(TPlanSaveMark::AfterNew, r);
}

namespace {

// The rows SaveNewRecord appends for the record and everything below it.
void CountSubtree(TLesniPrvek& r, TPlanNewRows& counts)
{
    const TPlanLevel level = PlanLevelOf(r);
    if (level == TPlanLevel::Count || level == TPlanLevel::Header || WritesNoRow(r)) return;
    ++counts[static_cast<size_t>(level)];
    for (TPlanLevel below : ChildLevels(level))
        ForEachRecord(PlanChildren(r, below), [&](TLesniPrvek& child) { CountSubtree(child, counts); });
}

// The rows Resave appends: the new records it reaches, with everything
// below them.
void CountResave(TLesniPrvek& r, TPlanNewRows& counts)
{
    if (r.BylNoveVytvoren()) {
        CountSubtree(r, counts);
        return;
    }
    if (!r.BylEditovanNeboNoveVytvorenRekurz()) return;
    const TPlanLevel level = PlanLevelOf(r);
    if (level == TPlanLevel::Count) return;
    for (TPlanLevel below : ChildLevels(level))
        ForEachRecord(PlanChildren(r, below), [&](TLesniPrvek& child) {
            if (child.BylNoveVytvoren() || child.BylEditovanNeboNoveVytvorenRekurz())
                CountResave(child, counts);
        });
}

}  // namespace

TPlanNewRows TPlanSaver::CountNewRows(TOddeleni& compartment, bool appendWhole)
{
    TPlanNewRows counts {};
    if (appendWhole)
        CountSubtree(compartment, counts);
    else
        CountResave(compartment, counts);
    return counts;
}

void TPlanSaver::AppendPass(TOddeleni& compartment) { SaveNewRecord(compartment, nullptr); }

// ---- Rewriting ------------------------------------------------------------------------

// The parent's row is current (the compartment's: located by the caller).
void TPlanSaver::Resave(TLesniPrvek& r, TLesniPrvek* parent)
{
    if (r.BylNoveVytvoren()) {
        SaveNewRecord(r, parent);
        return;
    }
    if (!r.BylEditovanNeboNoveVytvorenRekurz()) return;
    const TPlanLevel level = PlanLevelOf(r);
    if (level == TPlanLevel::Count) return;
    // A stored record with something to save whose row is gone, or was
    // never readable (a damaged ID): writing the rest would save part of
    // the edits, so the whole save stops.
    if (parent && !m_sink.Locate(r)) RowNotFound(r);
    const bool write = r.BylEditovan() || StatusesChanged(r) || m_sink.RewritesWhenBelowChanged(level);
    if (write) {
        m_sink.Write(r);
        m_stored.push_back(&r);
    }
    PrepareSpecies(r);
    for (TPlanLevel below : ChildLevels(level)) {
        ForEachRecord(PlanChildren(r, below), [&](TLesniPrvek& child) {
            if (!child.BylNoveVytvoren() && !child.BylEditovanNeboNoveVytvorenRekurz()) return;
            // A new child's row is added under r by Insert, which finds r's
            // row itself when the sink needs it current.
            if (!child.BylNoveVytvoren()) Reselect(r);
            Resave(child, &r);
        });
    }
}

TPlanSaveResult TPlanSaver::ResavePass(TOddeleni& compartment)
{
    if (compartment.RId() == -1) {
        if (!MadeInMemory(compartment)) return CompartmentWithoutIdentity(compartment);
        AppendPass(compartment);
        return TPlanSaveResult::Saved;
    }
    if (!m_sink.Locate(compartment)) return CompartmentNotFound(compartment);
    Resave(compartment, nullptr);
    return TPlanSaveResult::Saved;
}

// ---- Deleting -------------------------------------------------------------------------

// The record's row is current. Deletes the rows of its deleted children,
// then goes down to the children with deletions below them.
bool TPlanSaver::DeleteBelow(TLesniPrvek& r, std::vector<TLesniMnozina*>& processed)
{
    bool result = true;
    const TPlanLevel level = PlanLevelOf(r);
    // Reading a deletion set makes it: only where there are deleted records.
    if (r.MaSmazany()) {
        for (TPlanLevel below : ChildLevels(level)) {
            TLesniMnozina* set = PlanDeleted(r, below);
            if (!set || set->Count() == 0) continue;
            // The stand's list of special statuses changes with them.
            if (below == TPlanLevel::ZvlSt) r.SetBylEditovan(true);
            // Afforestation and damage rows may be gone with their storey's
            // or species' proposals already.
            const bool mustExist = below != TPlanLevel::Poskozeni && below != TPlanLevel::Zalesneni;
            ForEachRecord(set, [&](TLesniPrvek& gone) {
                if (!m_sink.Locate(r)) {
                    result = false;
                    return;
                }
                if (m_sink.Locate(gone))
                    m_sink.Delete(gone);
                else if (mustExist && gone.RId() != -1)
                    result = false;
            });
            processed.push_back(set);
        }
    }
    for (TPlanLevel below : ChildLevels(level)) {
        ForEachRecord(PlanChildren(r, below), [&](TLesniPrvek& child) {
            if (child.BylNoveVytvoren() || !child.MaSmazanyRekurz()) return;
            if (!m_sink.Locate(r)) {
                result = false;
                return;
            }
            if (!m_sink.Locate(child)) {
                // The deletions below it cannot be made: none are.
                Message(U("Nemužu nastavit ") + U(LevelWord(below)) + child.CeleOznaceni());
                result = false;
                return;
            }
            result = DeleteBelow(child, processed) && result;
        });
    }
    return result;
}

bool TPlanSaver::DeletePass(TOddeleni& compartment, std::vector<TLesniMnozina*>& processedSets)
{
    if (!compartment.MaSmazanyRekurz()) return true;
    if (!m_sink.Locate(compartment)) return false;
    return DeleteBelow(compartment, processedSets);
}

// ---- The whole save -------------------------------------------------------------------

void TPlanSaver::MarkStored()
{
    for (TLesniPrvek* r : m_stored) {
        r->SetBylEditovan(false);
        // The row writers give a record the designation they wrote; one
        // whose row holds none is stored all the same and must not be
        // appended again by the next save.
        if (r->BylNoveVytvoren()) r->SetPuvodni_oznaceni(QString());
    }
    for (TLesniMnozina* set : m_neverStored) set->SmazVsechnyPrvkyVMnozine();
    m_stored.clear();
    m_neverStored.clear();
}

template <class Body> auto TPlanSaver::InTransaction(TOddeleni& compartment, Body body)
{
    std::vector<TIdentity> before;
    CollectIdentities(&compartment, before);
    m_stored.clear();
    m_neverStored.clear();
    m_sink.Begin(compartment);
    try {
        auto result = body();
        if (result == TPlanSaveResult::Saved) {
            m_sink.Commit();
            MarkStored();
        } else {
            m_sink.Rollback();
            RestoreIdentities(before);
        }
        return result;
    } catch (...) {
        m_sink.Rollback();
        RestoreIdentities(before);
        throw;
    }
}

TPlanSaveResult TPlanSaver::Save(TOddeleni& compartment)
{
    std::vector<TLesniMnozina*> processed;
    if (compartment.RId() == -1 && !MadeInMemory(compartment)) return CompartmentWithoutIdentity(compartment);
    const TPlanSaveResult result = InTransaction(compartment, [&] {
        m_sink.Expect(CountNewRows(compartment, compartment.RId() == -1));
        if (compartment.RId() == -1) {
            AppendPass(compartment);
            return TPlanSaveResult::Saved;
        }
        if (!m_sink.Locate(compartment)) return CompartmentNotFound(compartment);
        if (compartment.MaSmazanyRekurz()) {
            if (!DeletePass(compartment, processed)) return TPlanSaveResult::DeletedRowNotFound;
            if (!m_sink.Locate(compartment)) throw Exception(U("řádek oddělení se nepodařilo znovu najít."));
        }
        Resave(compartment, nullptr);
        return TPlanSaveResult::Saved;
    });
    // The deleted records' rows are gone for good: so are the records.
    if (result == TPlanSaveResult::Saved)
        for (TLesniMnozina* set : processed) set->SmazVsechnyPrvkyVMnozine();
    return result;
}

void TPlanSaver::SaveNew(TOddeleni& compartment)
{
    InTransaction(compartment, [&] {
        m_sink.Expect(CountNewRows(compartment, true));
        AppendPass(compartment);
        return TPlanSaveResult::Saved;
    });
}
