#include "forest/storage/litesave.h"

#include "forest/model/records/records.h"
#include "forest/storage/litemodule.h"
#include "forest/storage/literows.h"
#include "forest/storage/litewriter.h"
#include "platform/errors/exception.h"
#include "platform/tables/detailquery.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <functional>

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

void Message(const QString& text) { dx::ui::ui().message(text, dx::ui::MessageKind::Warning); }

using TRowOp = void (*)(TFOVR98VCL&);
using TLocateOp = bool (*)(TFOVR98VCL&, TLesniPrvek&);

struct TLevelOps {
    TLiteTable table;
    TRowOp append;
    TLocateOp locate;
};

TLevelOps OpsOf(TLiteTable t)
{
    switch (t) {
    case TLiteTable::Odd: return {t, PridejRadekOddVCL, nastavOddeleniObjVCL};
    case TLiteTable::DL: return {t, PridejRadekDilVCL, nastavDilecObjVCL};
    case TLiteTable::POROST: return {t, PridejRadekPorVCL, nastavPorostObjVCL};
    case TLiteTable::Prekryv: return {t, PridejRadekPrekryvVCL, nastavKategorieObjVCL};
    case TLiteTable::ZvlSt: return {t, PridejRadekZvlStVCL, nastavZvlStObjVCL};
    case TLiteTable::SK: return {t, PridejRadekPSVCL, nastavSkupinuObjVCL};
    case TLiteTable::BZL: return {t, PridejRadekBezlesiVCL, nastavBezlesiObjVCL};
    case TLiteTable::JINE: return {t, PridejRadekJinyPozemekVCL, nastavJinyPozemekObjVCL};
    case TLiteTable::OST: return {t, PridejRadekOstatniVCL, nastavOstatniObjVCL};
    case TLiteTable::ETAZ: return {t, PridejRadekEtazVCL, nastavEtazObjVCL};
    case TLiteTable::DR: return {t, PridejRadekDrevVCL, nastavDrevinuObjVCL};
    case TLiteTable::Poskoz: return {t, PridejRadekPoskVCL, nastavPoskozeniObjVCL};
    case TLiteTable::Zalesneni: return {t, PridejRadekZalesneniVCL, nastavZalesneniObjVCL};
    default: break;
    }
    throw Exception(U("Záznam nemá tabulku v databázi SQLite."));
}

void ForEachRecord(TLesniMnozina* set, const std::function<void(TLesniPrvek&)>& f)
{
    if (!set) return;
    for (int i = 0; i < set->Count(); ++i)
        if (auto* r = dynamic_cast<TLesniPrvek*>(set->Get(i))) f(*r);
}

// The child sets of a record in the order their rows are written.
std::vector<TLesniMnozina*> ChildSets(TLesniPrvek& r)
{
    if (auto* o = dynamic_cast<TOddeleni*>(&r)) return {o->DilecMN()};
    if (auto* d = dynamic_cast<TDilec*>(&r)) return {d->PorostMN()};
    if (auto* p = dynamic_cast<TPorost*>(&r))
        return {p->Kategorie1Mn(), p->ZvlStMn(), p->BezlesiMN(), p->PorostniSkupinaMN(), p->JinyPozemekMN(),
                p->OstatniMN()};
    if (auto* s = dynamic_cast<TPorostniSkupina*>(&r)) return {s->EtazMN()};
    if (auto* e = dynamic_cast<TEtaz*>(&r)) return {e->DrevinaMN(), e->ZalesneniMN()};
    if (auto* d = dynamic_cast<TDrevina*>(&r)) return {d->PoskozeniMN()};
    return {};
}

// Appends the record's row under the current parent row, writes it and
// takes over its identity; then the same for its whole subtree.
void SaveNew(TLesniPrvek& r, TFOVR98VCL& m, TVcetneBarev barvy)
{
    const TLiteTable table = LiteTableOfRecord(r);
    if (table == TLiteTable::Count) return;
    const TLevelOps ops = OpsOf(table);
    ops.append(m);
    dx::tables::TDataSet& q = m.RawQuery(table);
    if (table == TLiteTable::Poskoz) {
        // A damage row has no ID: it is found again by its species row and
        // its kind, so the record only needs to count as stored.
        if (auto* species = dynamic_cast<TDrevina*>(r.OwnerTypu(&TDrevina::StaticClass())))
            r.SetVazba(species->RId());
        r.SetRId(0);
    } else {
        PrevezmiIdAVazbuVCL(r, q);
    }
    UlozPolozkyLite(r, m, barvy);
    for (TLesniMnozina* set : ChildSets(r)) {
        ForEachRecord(set, [&](TLesniPrvek& child) {
            // The record's row must be current for its children's link.
            if (!ops.locate(m, r)) throw Exception(U("Nový řádek nelze znovu nalézt: ") + r.CeleOznaceni());
            SaveNew(child, m, barvy);
        });
    }
}

// A special status that is new or edited, or a deleted one (the deletion
// pass marks the stand), rewrites the stand's ZVL_STATUS.
bool StatusesChanged(TPorost& p)
{
    bool changed = false;
    ForEachRecord(p.ZvlStMn(), [&](TLesniPrvek& z) { changed |= z.BylNoveVytvoren() || z.BylEditovan(); });
    return changed;
}

// The parent's row is current. New records are appended with their
// subtree; stored ones that are edited (or have edited or new records
// below) are located and rewritten.
void Resave(TLesniPrvek& r, TFOVR98VCL& m, TVcetneBarev barvy)
{
    if (r.BylNoveVytvoren()) {
        SaveNew(r, m, barvy);
        return;
    }
    if (!r.BylEditovanNeboNoveVytvorenRekurz()) return;
    const TLiteTable table = LiteTableOfRecord(r);
    if (table == TLiteTable::Count) return;
    const TLevelOps ops = OpsOf(table);
    if (!ops.locate(m, r)) {
        if (table == TLiteTable::Odd)
            Message(U(" Nepodařilo se mi nastavit oddělení ") + QString::number(static_cast<TOddeleni&>(r).ODD())
                    + U(" pravděpodobně není vyplněna vazba v tabulce ODDELENI.DB. Změny nebudou uloženy."));
        return;
    }
    bool write = r.BylEditovan();
    if (auto* p = dynamic_cast<TPorost*>(&r)) write |= StatusesChanged(*p);
    if (write) UlozPolozkyLite(r, m, barvy);
    for (TLesniMnozina* set : ChildSets(r)) {
        ForEachRecord(set, [&](TLesniPrvek& child) {
            if (!child.BylNoveVytvoren() && !child.BylEditovanNeboNoveVytvorenRekurz()) return;
            if (!ops.locate(m, r)) throw Exception(U("Řádek nelze znovu nalézt: ") + r.CeleOznaceni());
            Resave(child, m, barvy);
        });
    }
}

// ---- Deletion pass ----------------------------------------------------------------

// The record's own deletion sets, each with the way a located row of it is
// deleted.
struct TDeletedSet {
    TLesniMnozina* set;
    TRowOp remove;
};

void DeleteCurrentRow(TFOVR98VCL& m, TLiteTable t) { m.RawQuery(t).Delete(); }

std::vector<TDeletedSet> DeletedSets(TLesniPrvek& r)
{
    if (auto* o = dynamic_cast<TOddeleni*>(&r)) return {{o->SmazanyDilecMN(), SmazDilecVCL}};
    if (auto* d = dynamic_cast<TDilec*>(&r)) return {{d->SmazanyPorostMN(), SmazPorostVCL}};
    if (auto* p = dynamic_cast<TPorost*>(&r))
        return {{p->SmazanyBezlesiMN(), [](TFOVR98VCL& m) { DeleteCurrentRow(m, TLiteTable::BZL); }},
                {p->SmazanyJinyPozemekMN(), [](TFOVR98VCL& m) { DeleteCurrentRow(m, TLiteTable::JINE); }},
                {p->SmazanyOstatniMN(), [](TFOVR98VCL& m) { DeleteCurrentRow(m, TLiteTable::OST); }},
                {p->SmazanyKategorie1Mn(), [](TFOVR98VCL& m) { DeleteCurrentRow(m, TLiteTable::Prekryv); }},
                {p->SmazanyZvlStMn(), [](TFOVR98VCL& m) { DeleteCurrentRow(m, TLiteTable::ZvlSt); }},
                {p->SmazanyPorostniSkupinaMN(), SmazSkupinuVCL}};
    if (auto* s = dynamic_cast<TPorostniSkupina*>(&r)) return {{s->SmazanyEtazMN(), SmazETAZVCL}};
    if (auto* e = dynamic_cast<TEtaz*>(&r))
        return {{e->SmazanyDrevinaMN(),
                 [](TFOVR98VCL& m) {
                     SmazPoskozVCL(m);
                     DeleteCurrentRow(m, TLiteTable::DR);
                 }},
                {e->SmazanyZalesneniMN(), SmazjednoZalesneniVCL}};
    if (auto* d = dynamic_cast<TDrevina*>(&r)) return {{d->SmazanyPoskozeniMN(), SmazJednoPoskozeniVCL}};
    return {};
}

// The record's row is current. Deletes the rows of its deleted children,
// then goes down to the children with deletions below them.
bool DeletePass(TLesniPrvek& r, TFOVR98VCL& m, std::vector<TLesniMnozina*>& processed)
{
    bool result = true;
    const TLevelOps ops = OpsOf(LiteTableOfRecord(r));
    for (const TDeletedSet& d : DeletedSets(r)) {
        if (!d.set || d.set->Count() == 0) continue;
        if (auto* p = dynamic_cast<TPorost*>(&r); p && d.set == p->SmazanyZvlStMn()) p->SetBylEditovan(true);
        ForEachRecord(d.set, [&](TLesniPrvek& gone) {
            if (gone.RId() == -1) return;  // never stored
            if (!ops.locate(m, r)) {
                result = false;
                return;
            }
            const TLevelOps goneOps = OpsOf(LiteTableOfRecord(gone));
            if (goneOps.locate(m, gone))
                d.remove(m);
            else if (goneOps.table != TLiteTable::Poskoz && goneOps.table != TLiteTable::Zalesneni)
                result = false;
        });
        processed.push_back(d.set);
    }
    for (TLesniMnozina* set : ChildSets(r)) {
        ForEachRecord(set, [&](TLesniPrvek& child) {
            if (child.BylNoveVytvoren() || !child.MaSmazanyRekurz()) return;
            if (LiteTableOfRecord(child) == TLiteTable::Count) return;
            if (!ops.locate(m, r)) {
                result = false;
                return;
            }
            if (!OpsOf(LiteTableOfRecord(child)).locate(m, child)) {
                Message(U("Nemužu nastavit ") + child.CeleOznaceni());
                return;
            }
            result = DeletePass(child, m, processed) && result;
        });
    }
    return result;
}

// ---- Row identities, for putting them back after a failed save ---------------------

struct TIdentity {
    TObecnyLesniPrvek* record;
    qint32 rid, vazba;
    QString puvodni;
    bool edited;
};

void CollectIdentities(TElement* e, std::vector<TIdentity>& out)
{
    if (auto* r = dynamic_cast<TObecnyLesniPrvek*>(e)) {
        if (!dynamic_cast<TLesniMnozina*>(r))
            out.push_back({r, r->RId(), r->Vazba(), r->Puvodni_oznaceni(), r->BylEditovan()});
    }
    if (auto* ent = dynamic_cast<TEntity*>(e))
        for (int i = 0; i < ent->Count(); ++i) CollectIdentities(ent->Get(i), out);
}

} // namespace

bool SmazPresunDoSmazOddeleniVCL(TFOVR98VCL& m, TOddeleni& compartment,
                                 std::vector<TLesniMnozina*>& processedSets)
{
    if (!compartment.MaSmazanyRekurz()) return true;
    if (!nastavOddeleniObjVCL(m, compartment)) return false;
    return DeletePass(compartment, m, processedSets);
}

void SaveOddeleniDB98VCL(TOddeleni& compartment, TFOVR98VCL& m, TVcetneBarev barvy)
{
    SaveNew(compartment, m, barvy);
}

bool ResaveOddeleniDB98VCL(TOddeleni& compartment, TFOVR98VCL& m, TVcetneBarev barvy)
{
    if (compartment.RId() == -1) {
        SaveOddeleniDB98VCL(compartment, m, barvy);
        return true;
    }
    if (!nastavOddeleniObjVCL(m, compartment)) {
        Message(U(" Nepodařilo se mi nastavit oddělení ") + QString::number(compartment.ODD())
                + U(" pravděpodobně není vyplněna vazba v tabulce ODDELENI.DB. Změny nebudou uloženy."));
        return false;
    }
    Resave(compartment, m, barvy);
    return true;
}

namespace {

// Puts the compartment query back on the row with the ID it stood on before
// the save; when that row is gone (or there was none), on the saved
// compartment's row; failing both it stays on the first row.
void RestoreCompartmentPosition(TFOVR98VCL& m, const QVariant& standingOn, qint64 savedId)
{
    dx::tables::TQuery& odd = m.Query(TLiteTable::Odd);
    if (odd.IsEmpty()) return;
    const QString id = QStringLiteral("ID");
    if (standingOn.isValid() && !standingOn.isNull() && odd.Locate(id, {standingOn})) return;
    if (savedId >= 0 && odd.Locate(id, {QVariant(savedId)})) return;
    odd.First();
}

} // namespace

bool UlozOddeleniLite(TOddeleni& compartment, TFOVR98VCL& m, TVcetneBarev barvy)
{
    std::vector<TIdentity> before;
    CollectIdentities(&compartment, before);
    dx::tables::TSqlConnection& c = m.PlanConnection();
    // The compartment row the caller stands on: a walk over the unit that
    // saves as it goes moves on from there, so re-reading the plan below
    // must not send it back to the first compartment.
    QVariant standingOn;
    if (m.PlanOpen()) {
        dx::tables::TQuery& odd = m.Query(TLiteTable::Odd);
        if (odd.Active() && !odd.IsEmpty()) standingOn = odd.FieldByName(QStringLiteral("ID")).Value();
    }
    std::vector<TLesniMnozina*> processed;
    bool saved = false;
    QString error;
    try {
        c.StartTransaction();
        saved = SmazPresunDoSmazOddeleniVCL(m, compartment, processed)
                && ResaveOddeleniDB98VCL(compartment, m, barvy);
        if (saved) c.Commit();
    } catch (const std::exception& e) {
        saved = false;
        error = QString::fromUtf8(e.what());
    }
    if (!saved) {
        try {
            if (c.InTransaction()) c.Rollback();
        } catch (const std::exception& e) {
            error += U(" (") + QString::fromUtf8(e.what()) + U(")");
        }
        // A row the failing write left in edit mode must not be posted
        // when the queries are closed below: that would write it outside
        // the rolled-back transaction (or fail again).
        for (int t = 0; t < int(TLiteTable::Count); ++t) {
            dx::tables::TDataSet& q = m.RawQuery(TLiteTable(t));
            if (q.State() == dx::tables::TDataSetState::dsEdit || q.State() == dx::tables::TDataSetState::dsInsert)
                q.Cancel();
        }
        // The rows written in this save are gone: so are the identities the
        // records took over from them.
        for (const TIdentity& id : before) {
            id.record->SetRId(id.rid);
            id.record->SetVazba(id.vazba);
            id.record->SetPuvodni_oznaceni(id.puvodni);
            id.record->SetBylEditovan(id.edited);
        }
    } else {
        for (TLesniMnozina* set : processed) set->SmazVsechnyPrvkyVMnozine();
    }
    // The queries hold what they read and wrote: read the plan again.
    m.zavriSouboryLHP();
    m.OtevriSouboryLHP();
    RestoreCompartmentPosition(m, standingOn, compartment.RId());
    if (!error.isEmpty())
        Message(U("Oddělení ") + QString::number(compartment.ODD()) + U(" nebylo uloženo, databáze zůstala beze změny: ")
                + error);
    return saved;
}
