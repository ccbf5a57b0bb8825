/*
 * Edits the free-text notes of stands and stand groups. Some operations rework the existing note,
 * by replacing text, appending stored fields or renewing a tagged entry; others overwrite it from
 * a row of a side table. All of them write through SetStandNote and SetGroupNote, which report a
 * forest change. AddNoteOperations enters them in the operation table, and its small wrappers hand
 * over the parameters by position.
 */
#include "forest/operations/notes.h"

#include "forest/codes/text.h"
#include "forest/element/changeclock.h"
#include "forest/operations/optable.h"
#include "forest/operations/plainop.h"
#include "forest/operations/sidetable.h"
#include "forest/operations/walk.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

QString StandNote(TPorost& p) { return p.GetPropertyStringByName(QStringLiteral("POR_TEXT")); }
// Reports a change on every call, even when the text is the same as before.
void SetStandNote(TPorost& p, const QString& v)
{
    p.Texts().Set(TPorost_FPOR_TEXT, v);
    NoteForestChange();
}
QString GroupNote(TPorostniSkupina& g) { return g.Texts().Get(TPorostniSkupina_FPSK_TEXT); }
void SetGroupNote(TPorostniSkupina& g, const QString& v)
{
    g.Texts().Set(TPorostniSkupina_FPSK_TEXT, v);
    NoteForestChange();
}

// Only U+0020 counts as a blank here.
QString TrimSpaces(const QString& s)
{
    // For a text of blanks only, a runs up to b and the result is empty.
    qsizetype a = 0, b = s.size();
    while (a < b && s[a] == QLatin1Char(' ')) ++a;
    while (b > a && s[b - 1] == QLatin1Char(' ')) --b;
    return s.mid(a, b - a);
}

// The note with the entry from the tag up to and including the next ";"
// (to the end when there is none) cut out; unchanged without the tag.
QString WithoutEntry(const QString& note, const QString& tag)
{
    // Only the first entry is cut. With the tag "Majitel:", "A; Majitel:X; B" splits into "A; "
    // and "X; B"; the second part loses "X;" and the result is "A;  B".
    if (!note.contains(tag)) return note;
    QString before, after, entry, rest;
    SplitAtFirst(note, tag, before, after);
    SplitAtFirst(after, QStringLiteral(";"), entry, rest);
    return before + rest;
}

// The note with the tagged entry replaced by a new one at its end.
QString WithEntry(const QString& note, const QString& tag, const QString& value)
{
    // Since the old entry goes first, a repeated run renews it instead of adding another: "A
    // Majitel:X;" becomes "A Majitel:Y;". An empty note gets the entry with a leading blank.
    return TrimSpaces(WithoutEntry(note, tag)) + QLatin1Char(' ') + tag + value + QLatin1Char(';');
}

// Hands over the stand with each group, for callers that need both. The count is taken once per
// stand, so the callback must not add or remove groups.
template <class F> void ForEachGroupWithOwners(TOddeleni& o, F&& f)
{
    ForEachStand(o, [&](TPorost& p) {
        TPorostniSkupinaMN* s = p.PorostniSkupinaMN();
        const int n = s->Count();
        for (int i = 0; i < n; ++i)
            if (TPorostniSkupina* g = s->At(i)) f(p, *g);
    });
}

}  // namespace

void NahrazeniTextu(TOddeleni& o, const QString& nahrazovany, const QString& cimNahradit)
{
    // An empty search text names nothing to replace, so no note is touched. An empty replacement
    // is allowed and deletes the text.
    if (nahrazovany.isEmpty()) return;
    ForEachStand(o, [&](TPorost& p) {
        SetStandNote(p, ReplaceAllText(StandNote(p), nahrazovany, cimNahradit));
        TPorostniSkupinaMN* s = p.PorostniSkupinaMN();
        const int n = s->Count();
        for (int i = 0; i < n; ++i)
            if (TPorostniSkupina* g = s->At(i))
                SetGroupNote(*g, ReplaceAllText(GroupNote(*g), nahrazovany, cimNahradit));
    });
}

void DoplnSTR_VRSaMNG_REZIMaKODLOKDRUH(TOddeleni& o)
{
    ForEachStandGroup(o, [](TPorostniSkupina& g) {
        // Collects the filled fields only: regime A and layer 1 give "mng.r. A,Str.vrs. 1,". There
        // is no tag by which an earlier addition could be found, so each run appends to the note
        // as it stands.
        QString addition;
        const QString regime = g.Texts().Get(TLesniPlosnyPrvek_FMNG_REZIM);
        const QString layer = g.Texts().Get(TPorostniSkupina_FSTR_VRS);
        const QString locality = g.Texts().Get(TPorostniSkupina_FKodLokDruh);
        if (!regime.isEmpty()) addition += QStringLiteral("mng.r. ") + regime + QLatin1Char(',');
        if (!layer.isEmpty()) addition += QStringLiteral("Str.vrs. ") + layer + QLatin1Char(',');
        if (!locality.isEmpty()) {
            addition += QStringLiteral(" Lokalita ") + locality + QLatin1Char(',');
            // Groups with a locality are also reported to the user by their designation.
            dx::ui::ui().message(g.CeleOznaceni());
        }
        SetGroupNote(g, GroupNote(g) + addition);
    });
}

void DoplnStareOznDoPSK_text(TOddeleni& o)
{
    const QString tag = U("Pův.ozn:");
    ForEachStandGroup(o, [&](TPorostniSkupina& g) {
        const QString former = g.Texts().Get(TPorostniSkupina_FStareOzn);
        // The old entry is removed in any case, so a group whose former designation is now blank
        // loses it. Blanks matter only for this test; the value is written as stored.
        QString note = WithoutEntry(GroupNote(g), tag);
        if (!RemoveSpaces(former).isEmpty()) note = WithEntry(note, tag, former);
        SetGroupNote(g, note);
    });
}

void DoplnJmenoMajiteleDoPOR_text(TOddeleni& o)
{
    const QString tag = QStringLiteral("Majitel:");
    ForEachStand(o, [&](TPorost& p) {
        // Written for every stand; without an owner's name the entry is just "Majitel:;".
        SetStandNote(p, WithEntry(StandNote(p), tag, p.GetPropertyStringByName(QStringLiteral("MAJ_NAZ"))));
    });
}

void DoplnTextyPORiPSK(TOddeleni& o, dx::tables::TTable* table)
{
    if (!table) return;
    const QStringList fields
        = {QStringLiteral("ODD"), QStringLiteral("DIL"), QStringLiteral("POR"), QStringLiteral("PSK")};
    ForEachGroupWithOwners(o, [&](TPorost& p, TPorostniSkupina& g) {
        TDilec* d = p.OwnerDilec();
        const QString dil = d ? d->DIL() : QString();
        // The columns stand in the order of the fields list, whose positions the checks below use.
        const TSideKey key = {{fields[0], QString::number(o.ODD())}, {fields[1], dil}, {fields[2], p.POR()},
            {fields[3], g.PSK()}};
        // The search may stop at a neighbouring row, so each key column is compared again. The
        // compartment is compared as a number and DIL exactly, while blanks in POR and PSK are
        // ignored. Without this a group could receive another group's text.
        const bool found = GoToNearestRow(*table, key) && SideRowHoldsNumber(*table, fields[0], o.ODD())
            && SideRowText(*table, fields[1]) == dil
            && RemoveSpaces(SideRowText(*table, fields[3])) == RemoveSpaces(g.PSK())
            && RemoveSpaces(SideRowText(*table, fields[2])) == RemoveSpaces(p.POR());
        // A group without a row keeps its note; the message quotes the row the search stopped at,
        // to help find the difference.
        if (found)
            SetGroupNote(g, SideRowText(*table, QStringLiteral("PSK_TEXT")));
        else
            dx::ui::ui().message(
                U("nenašel jsem skupinu ") + g.CeleOznaceni() + QuotedSideRow(*table, fields));
    });
}

void DoplnTextyPOR(TOddeleni& o, dx::tables::TTable* table)
{
    if (!table) return;
    const QStringList fields = {QStringLiteral("ODD"), QStringLiteral("DIL"), QStringLiteral("POR")};
    ForEachStand(o, [&](TPorost& p) {
        TDilec* d = p.OwnerDilec();
        const QString dil = d ? d->DIL() : QString();
        const TSideKey key = {{fields[0], QString::number(o.ODD())}, {fields[1], dil}, {fields[2], p.POR()}};
        // The same check as for groups with one column fewer: blanks are ignored in POR only, and
        // a stand without a match keeps its note.
        const bool found = GoToNearestRow(*table, key) && SideRowHoldsNumber(*table, fields[0], o.ODD())
            && SideRowText(*table, fields[1]) == dil
            && RemoveSpaces(SideRowText(*table, fields[2])) == RemoveSpaces(p.POR());
        if (found)
            SetStandNote(p, SideRowText(*table, QStringLiteral("POR_TEXT_string")));
        else
            dx::ui::ui().message(
                U("nenašel jsem skupinu ") + p.CeleOznaceni() + QuotedSideRow(*table, fields));
    });
}

void AddNoteOperations(TOperationTable& t)
{
    const QString family = QStringLiteral("Texty a poznámky");
    // For operations that need nothing but the compartment; those with parameters are pushed in
    // full.
    auto plain = [&](const char* name, const char* caption, void (*f)(TOddeleni&)) {
        t.push_back(PlainEditOperation(name, caption, family, f));
    };
    // The wrapper reads its parameters by position: 0 is the text sought, 1 its replacement.
    // Changing the order of the list would swap them.
    t.push_back({QStringLiteral("NahrazeniTextu"), U("Nahrazení textu v poznámkách"), family,
        {{QStringLiteral("nahrazovany"), TParamKind::Text, U("Nahrazovaný text"), QString()},
            {QStringLiteral("cimNahradit"), TParamKind::Text, U("Čím nahradit"), QString()}},
        TOperationKind::Edit, false,
        [](TOddeleni& o, TOperationArgs& a) { NahrazeniTextu(o, a.Text(0), a.Text(1)); }});
    plain("DoplnSTR_VRSaMNG_REZIMaKODLOKDRUH", "Doplň STR_VRS, MNG_REZIM a KodLokDruh do textu PSK",
        DoplnSTR_VRSaMNG_REZIMaKODLOKDRUH);
    plain("DoplnStareOznDoPSK_text", "Doplň původní označení do textu PSK", DoplnStareOznDoPSK_text);
    plain("DoplnJmenoMajiteleDoPOR_text", "Doplň jméno majitele do textu porostu",
        DoplnJmenoMajiteleDoPOR_text);
    // The caption tells the user which key columns the table must have; the texts are read from
    // PSK_TEXT.
    t.push_back({QStringLiteral("DoplnTextyPORiPSK"), U("Doplň texty PSK z tabulky"), family,
        {{QStringLiteral("tabulka"), TParamKind::Table, U("Tabulka textů skupin (ODD, DIL, POR, PSK)"),
            QString()}},
        TOperationKind::Edit, false,
        [](TOddeleni& o, TOperationArgs& a) { DoplnTextyPORiPSK(o, a.Table(0)); }});
    // Here the texts come from POR_TEXT_string, and the key has no PSK.
    t.push_back({QStringLiteral("DoplnTextyPOR"), U("Doplň texty porostů z tabulky"), family,
        {{QStringLiteral("tabulka"), TParamKind::Table, U("Tabulka textů porostů (ODD, DIL, POR)"),
            QString()}},
        TOperationKind::Edit, false, [](TOddeleni& o, TOperationArgs& a) { DoplnTextyPOR(o, a.Table(0)); }});
}
