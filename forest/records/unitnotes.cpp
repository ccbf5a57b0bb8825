/*
 * Copies the texts of a unit's assignment rows into the notes of stands and stand groups. The
 * unit's storage option chooses the source: the separate tables, read by SingleRowText, ListText
 * and StandText, or the combined table, read by DoplnPoznamkuDleKategPor1. Rows keyed to a group
 * go to that group's note and the others to the stand's, and a containment check keeps a repeated
 * run from adding a text twice. The remaining functions merge a ";" list into the stand's note and
 * split or extend a group's note around its NMD: and DTO: parts.
 */
#include "forest/records/unitnotes.h"

#include "forest/codes/ciselnik.h"
#include "forest/codes/codelistlookup.h"
#include "forest/element/storageoptions.h"
#include "forest/records/multivalue.h"
#include "forest/records/records.h"
#include "forest/records/regeneration.h"
#include "forest/records/unitfill.h"
#include "forest/records/unittables.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

namespace dx::unitnotes {

using dx::tables::TDataSet;
using dx::unitfill::TLevel;
using dx::unitfill::TRangeGuard;

namespace {

// Works on its own copy, so the caller's text keeps its blanks. Only the space character is
// removed; tabs and line breaks stay.
QString WithoutBlanks(QString t)
{
    t.remove(QLatin1Char(' '));
    return t;
}

// The text is worth adding: not empty without blanks and, blanks removed
// from both, not found in the note.
bool NotYetContained(const QString& text, const QString& note)
{
    // This is a plain substring test: "A B" counts as contained in "xAB y", and a short text that
    // is part of a longer word already in the note is not added.
    const QString t = WithoutBlanks(text);
    return !t.isEmpty() && !WithoutBlanks(note).contains(t);
}

QString StandNote(TPorost* s) { return s->Texts().Get(TPorost_FPOR_TEXT); }
void SetStandNote(TPorost* s, const QString& v) { s->Texts().Set(TPorost_FPOR_TEXT, v); }
QString GroupNote(TPorostniSkupina* g) { return g->Texts().Get(TPorostniSkupina_FPSK_TEXT); }
void SetGroupNote(TPorostniSkupina* g, const QString& v) { g->Texts().Set(TPorostniSkupina_FPSK_TEXT, v); }

// A table without a TEXT column gives an empty text, which the callers then refuse to add.
QString RowText(TDataSet& row) { return dx::unitfill::ColumnText(row, "TEXT"); }

// Uses only the first row of the most specific place that has rows; further rows of that place are
// not read.
void SingleRowText(TLesniPlosnyPrvek* e, TCodeList list)
{
    TPorost* stand = e->OwnerPorost();
    if (!stand) return;
    TMujTFDQueryTTable t = dx::unitfill::UnitTable(e, list);
    if (!t) return;
    // The guard has to exist before the search, because the search leaves its range applied and
    // several returns follow.
    TRangeGuard guard(t);
    if (!dx::unitfill::najdiVtabulcePoSkupinu(e, t)) return;
    const QString text = RowText(*t.DataSet());
    if (WithoutBlanks(text).isEmpty()) return;
    // The row's own key decides the target, not the place it was found at: an unkeyed row goes to
    // the stand's note, a keyed one to the group's note, and to neither when the element is not a
    // stand group.
    if (WithoutBlanks(dx::unitfill::ColumnText(*t.DataSet(), "PSKBzlJP")).isEmpty()) {
        if (NotYetContained(text, StandNote(stand))) {
            SetStandNote(stand, StandNote(stand) + text + QLatin1Char(' '));
            stand->SetBylEditovan(true);
        }
    } else if (auto* g = dynamic_cast<TPorostniSkupina*>(e)) {
        if (NotYetContained(text, GroupNote(g))) SetGroupNote(g, GroupNote(g) + text + QLatin1Char(' '));
    }
}

// With whole set, the rows of all four stand places go to the stand's note and the element's own
// rows to the group's note. Otherwise only the most specific place with rows is used, and it feeds
// one of the two notes.
void ListText(TLesniPlosnyPrvek* e, TCodeList list, bool whole)
{
    TPorost* stand = e->OwnerPorost();
    if (!stand) return;
    TMujTFDQueryTTable t = dx::unitfill::UnitTable(e, list);
    if (!t) return;
    auto* group = dynamic_cast<TPorostniSkupina*>(e);
    if (whole) {
        const dx::unittab::TStandPlace p = dx::unittab::PlaceOf(e);
        const QString key = dx::unittab::GroupKey(e);
        QString note = StandNote(stand);
        // Texts collect in a local note that each row is checked against, so a text present at
        // both stand and compartment is added once. The element place is left out because its rows
        // belong to the group's note.
        dx::unitfill::ForRowsAt(t, true, p.odd, p.dil, p.por, key,
            {TLevel::Stand, TLevel::SubCompartment, TLevel::Compartment, TLevel::Unit}, [&](TDataSet& row) {
                const QString text = RowText(row);
                if (NotYetContained(text, note)) note += QLatin1Char(' ') + text;
            });
        // Comparing with the stored note avoids marking the stand as edited when every text was
        // already there.
        if (note != StandNote(stand)) {
            SetStandNote(stand, note);
            stand->SetBylEditovan(true);
        }
        if (!group) return;
        QString own = GroupNote(group);
        dx::unitfill::ForRowsAt(t, true, p.odd, p.dil, p.por, key, {TLevel::Element}, [&](TDataSet& row) {
            const QString text = RowText(row);
            if (NotYetContained(text, own)) own += QLatin1Char(' ') + text;
        });
        if (own != GroupNote(group)) {
            SetGroupNote(group, own);
            group->SetBylEditovan(true);
        }
        return;
    }
    // Needed on this path only: ForRowsAt above cancels its range itself, while the search below
    // leaves one applied.
    TRangeGuard guard(t);
    TLevel level = TLevel::Unit;
    if (!dx::unitfill::najdiVtabulcePoSkupinu(e, t, &level)) return;
    TDataSet& ds = *t.DataSet();
    // Rows at the element's own place hide those of the stand and wider places, so the stand's
    // note is not touched in this case.
    if (level == TLevel::Element) {
        if (!group) return;
        QString own = GroupNote(group);
        for (ds.First(); !ds.Eof(); ds.Next()) {
            const QString text = RowText(ds);
            if (NotYetContained(text, own)) own += text + QLatin1Char(' ');
        }
        if (own != GroupNote(group)) {
            SetGroupNote(group, own);
            group->SetBylEditovan(true);
        }
        return;
    }
    QString note = StandNote(stand);
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const QString text = RowText(ds);
        if (NotYetContained(text, note)) note += text + QLatin1Char(' ');
    }
    SetStandNote(stand, note);
    stand->SetBylEditovan(true);
}

// Serves the tables without group key, so all texts go to the stand's note. One branch puts the
// blank before a text and the other after it; the check ignores blanks, so each recognises what
// the other wrote.
void StandText(TPorost* stand, TCodeList list)
{
    TMujTFDQueryTTable t = dx::unitfill::UnitTable(stand, list);
    if (!t) return;
    const dx::unittab::TStandPlace p = dx::unittab::PlaceOf(stand);
    QString note = StandNote(stand);
    if (stand->StorageOptions().CelOddZahrn) {
        dx::unitfill::ForRowsAt(t, false, p.odd, p.dil, p.por, QString(),
            {TLevel::Stand, TLevel::SubCompartment, TLevel::Compartment, TLevel::Unit}, [&](TDataSet& row) {
                const QString text = RowText(row);
                if (NotYetContained(text, note)) note += QLatin1Char(' ') + text;
            });
    } else {
        TRangeGuard guard(t);
        if (dx::unitfill::najdiVtabulcePoPorostu(p.odd, p.dil, p.por, t)) {
            TDataSet& ds = *t.DataSet();
            for (ds.First(); !ds.Eof(); ds.Next()) {
                const QString text = RowText(ds);
                if (NotYetContained(text, note)) note += text + QLatin1Char(' ');
            }
        }
    }
    if (note != StandNote(stand)) {
        SetStandNote(stand, note);
        stand->SetBylEditovan(true);
    }
}

bool SeparateTables(TObecnyLesniPrvek* r) { return r->StorageOptions().DoplnovatKtgZvlOchrZeSamostTabulek; }

}  // namespace

// ---- separate tables ----------------------------------------------------------------------

void DoplnPODlePorTEXT(TLesniPlosnyPrvek* e) { SingleRowText(e, TCodeList::TB_PorPO); }
void DoplnPPDlePorTEXT(TLesniPlosnyPrvek* e) { SingleRowText(e, TCodeList::TB_PorPP); }
void DoplnPRDlePorTEXT(TLesniPlosnyPrvek* e) { SingleRowText(e, TCodeList::TB_PorPR); }
void DoplnSCHUDlePorTEXT(TLesniPlosnyPrvek* e) { SingleRowText(e, TCodeList::TB_PorSCHU); }
void DoplnNPDlePorTEXT(TLesniPlosnyPrvek* e) { SingleRowText(e, TCodeList::TB_PorNP); }
void DoplnCHKODlePorTEXT(TLesniPlosnyPrvek* e) { SingleRowText(e, TCodeList::TB_PorCHKO); }

void DoplnEVLDlePorTEXT(TLesniPlosnyPrvek* e, bool whole) { ListText(e, TCodeList::TB_PorEVL, whole); }
void DoplnNPPDlePorTEXT(TLesniPlosnyPrvek* e, bool whole) { ListText(e, TCodeList::TB_PorNPP, whole); }
void DoplnNPRDlePorTEXT(TLesniPlosnyPrvek* e, bool whole) { ListText(e, TCodeList::TB_PorNPR, whole); }

// The order of the calls is the order in which new texts appear in the note. CelOddZahrn affects
// the three list kinds only.
void DoplnOchrPrirText(TLesniPlosnyPrvek* e)
{
    const bool whole = e->StorageOptions().CelOddZahrn;
    DoplnPODlePorTEXT(e);
    DoplnPPDlePorTEXT(e);
    DoplnPRDlePorTEXT(e);
    DoplnSCHUDlePorTEXT(e);
    DoplnNPDlePorTEXT(e);
    DoplnCHKODlePorTEXT(e);
    DoplnEVLDlePorTEXT(e, whole);
    DoplnNPPDlePorTEXT(e, whole);
    DoplnNPRDlePorTEXT(e, whole);
}

void DoplnOchrPrirText(TPorost* stand)
{
    // Elements of one stand often reach the same stand rows; the containment check is what keeps
    // their text from being repeated for each element.
    for (TLesniPlosnyPrvek* e : dx::multi::ArealRecordsOf(stand)) DoplnOchrPrirText(e);
}

void DoplnKTGDlePorText(TPorost* stand, bool) { StandText(stand, TCodeList::TB_PorKtg); }
void DoplnZVLDlePorText(TPorost* stand, bool) { StandText(stand, TCodeList::TB_PorZvl); }

// ---- KategPor ----------------------------------------------------------------------------

void DoplnPoznamkuDleKategPor1(TLesniPlosnyPrvek* e)
{
    TPorost* stand = e->OwnerPorost();
    if (!stand) return;
    TMujTFDQueryTTable t = dx::unitfill::UnitTable(e, TCodeList::TB_PorKtg1);
    if (!t) return;
    // Kept to decide at the end whether the stand's note really changed, since several rows may
    // append to it.
    const QString before = StandNote(stand);
    const QString key = dx::unittab::GroupKey(e);
    auto* group = dynamic_cast<TPorostniSkupina*>(e);
    const bool landPart = dynamic_cast<TLesniPlosnyNeporostniPrvek*>(e) != nullptr;
    bool groupChanged = false;
    // Unlike NotYetContained, this compares the text exactly, blanks included.
    auto appendToStand = [&](const QString& note) {
        const QString n = StandNote(stand);
        if (!n.contains(note)) SetStandNote(stand, n + QStringLiteral("  ") + note);
    };
    // The answer steers ForKategPorRows: true in group mode means the element has rows of its own,
    // and the stand-mode pass over the same rows is then left out.
    dx::unitfill::ForKategPorRows(e, t, [&](TDataSet& row, bool groupMode) {
        const QString note = dx::unitfill::ColumnText(row, "Poznamka");
        // A row without a note does not count as a match even when its key fits, so the stand's
        // notes can still be taken.
        if (note.isEmpty()) return false;
        const QString rowKey = WithoutBlanks(dx::unitfill::ColumnText(row, "PskBzlJp"));
        if (!groupMode) {
            if (rowKey.isEmpty()) appendToStand(note);
            return false;
        }
        if (key.isEmpty() || rowKey != key) return false;
        if (group) {
            // A note that is already there is not added again, but the row still counts as matched
            // below.
            if (!GroupNote(group).contains(note)) {
                SetGroupNote(group, GroupNote(group) + QStringLiteral("  ") + note);
                groupChanged = true;
            }
        } else if (landPart) {
            appendToStand(note);
        } else {
            dx::ui::ui().message(QStringLiteral("Chyba u plošného prvku"), dx::ui::MessageKind::Error);
        }
        return true;
    });
    if (StandNote(stand) != before) {
        e->SetBylEditovan(true);
        stand->SetBylEditovan(true);
    }
    // The flag is set only in the branch where group is not null, so the pointer can be used here.
    if (groupChanged) group->SetBylEditovan(true);
}

void DoplnPoznamkuDleKategPor(TLesniPlosnyPrvek* e)
{
    if (SeparateTables(e))
        DoplnOchrPrirText(e);
    else
        DoplnPoznamkuDleKategPor1(e);
}

void DoplnPoznamkuDleKategPor(TPorost* stand)
{
    // Statuses and categories have tables of their own only in this arrangement. With KategPor the
    // notes are reached through the areal records alone, so a stand without any gets none.
    if (SeparateTables(stand)) {
        DoplnZVLDlePorText(stand, false);
        DoplnKTGDlePorText(stand, false);
    }
    for (TLesniPlosnyPrvek* e : dx::multi::ArealRecordsOf(stand)) DoplnPoznamkuDleKategPor(e);
}

QString Texty_Z_KategPor(TPorost* stand)
{
    return dx::unitfill::FromKategPor(stand, &GetPorostKategTextsFromTable);
}

void Texty_Z_KategPor_do_Poznamky(TPorost* stand)
{
    QString n = Texty_Z_KategPor(stand);
    if (n.isEmpty()) return;
    QString p = StandNote(stand);
    // A leading ";" lets the first item be found by the same ";item;" search as the others.
    // Example: note "A;" and texts "A;B" give ";A;", A is skipped, B makes ";A;B;", and "A;B;" is
    // stored.
    if (!p.isEmpty() && !p.startsWith(QLatin1Char(';'))) p.prepend(QLatin1Char(';'));
    while (!n.isEmpty()) {
        const int at = n.indexOf(QLatin1Char(';'));
        const QString item = at < 0 ? n : n.left(at);
        n = at < 0 ? QString() : n.mid(at + 1);
        // Searching with both separators compares whole items, so "B" is not taken for present
        // because of "AB".
        if (p.contains(QLatin1Char(';') + item + QLatin1Char(';'))) continue;
        if (p.isEmpty()) p = QStringLiteral(";");
        if (!p.endsWith(QLatin1Char(';'))) p += QLatin1Char(';');
        p += item + QLatin1Char(';');
    }
    if (p.startsWith(QLatin1Char(';'))) p.remove(0, 1);
    SetStandNote(stand, p);
}

// ---- notes of a stand group ------------------------------------------------------------------

QString Poznamka_Text(TPorostniSkupina* g)
{
    QString t = GroupNote(g);
    // The second cut works on what the first one left, so the text ends at whichever mark comes
    // first: "abc NMD:x DTO:y" gives "abc ".
    const int nmd = t.indexOf(QLatin1String("NMD:"));
    if (nmd >= 0) t.truncate(nmd);
    const int dto = t.indexOf(QLatin1String("DTO:"));
    if (dto >= 0) t.truncate(dto);
    return t;
}

QString NMD_Text(TPorostniSkupina* g)
{
    const QString t = GroupNote(g);
    const int at = t.indexOf(QLatin1String("NMD:"));
    if (at < 0) return QString();
    // Skips the four characters of the mark itself; "abc NMD:x DTO:y" gives "x ", and without a
    // following DTO: the rest runs to the end of the note.
    QString rest = t.mid(at + 4);
    const int dto = rest.indexOf(QLatin1String("DTO:"));
    if (dto >= 0) rest.truncate(dto);
    return rest;
}

void PridejPoznamku(TPorostniSkupina* g, const QString& v)
{
    // The whole note is searched, the NMD: and DTO: parts included. An empty text is contained in
    // any note and ends here too.
    if (GroupNote(g).contains(v)) return;
    const QString nmd = NMD_Text(g), dto = DTO_Text(g);
    // The new text goes before the marked parts, so these are taken off and put back after it,
    // NMD: first; a part holding only blanks is dropped. "abc NMD:x" with "new" becomes "abc  new
    // NMD:x".
    const QString tails = (WithoutBlanks(nmd).isEmpty() ? QString() : QStringLiteral(" NMD:") + nmd)
        + (WithoutBlanks(dto).isEmpty() ? QString() : QStringLiteral(" DTO:") + dto);
    const QString note = Poznamka_Text(g) + QLatin1Char(' ') + v + tails;
    // At most 1023 characters are stored; a longer result is refused as a whole with a warning and
    // the old note stays.
    if (note.size() >= 1024) {
        dx::ui::ui().message(
            QStringLiteral("Do poznámky skupiny ") + g->CeleOznaceni() + QStringLiteral(" nelze přidat."),
            dx::ui::MessageKind::Warning);
        return;
    }
    SetGroupNote(g, note);
}

// ---- column routines -------------------------------------------------------------------------

TPropValue ReadTextyZKategPor(TElement* record, const TColumnDef&)
{
    return TPropValue(Texty_Z_KategPor(static_cast<TPorost*>(record)));
}

TPropValue ReadNothingText(TElement*, const TColumnDef&) { return TPropValue(QString()); }

void WriteGroupPridpozn(TElement* record, const TColumnDef&, const TPropValue& value)
{
    // Writing this column adds to the note instead of replacing it, and writing the same value
    // again changes nothing.
    PridejPoznamku(static_cast<TPorostniSkupina*>(record), PropValueString(value));
}

}  // namespace dx::unitnotes
