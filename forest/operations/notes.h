#pragma once
// Bulk edits of the free notes printed in the plan: the stand note
// POR_TEXT and the stand-group note PSK_TEXT. Replace a text everywhere,
// append the management regime, structure layer and locality codes, keep
// one tagged entry with the former designation ("Pův.ozn:...;") or the
// owner's name ("Majitel:...;"), and take notes from side tables.
//
// Side tables are opened and keyed by the caller; a record is looked up
// through the table layer's nearest-key search (no statement text is built
// from designations). None of the operations sets an edited flag.
#include <QString>

class TOddeleni;
namespace dx::tables {
class TTable;
}

// Every occurrence of nahrazovany in each stand's note, then in each of its
// groups' notes, becomes cimNahradit. An empty nahrazovany changes nothing.
void NahrazeniTextu(TOddeleni& o, const QString& nahrazovany, const QString& cimNahradit);
// Each group's note gets "mng.r. <MNG_REZIM>," "Str.vrs. <STR_VRS>,"
// " Lokalita <KodLokDruh>," appended for the values that are not empty
// (again on every run); a group with a locality code is shown in a message.
void DoplnSTR_VRSaMNG_REZIMaKODLOKDRUH(TOddeleni& o);
// Each group's note: an entry "Pův.ozn:...;" is cut out; with a former
// designation, the note trimmed + " Pův.ozn:" + StareOzn + ";".
void DoplnStareOznDoPSK_text(TOddeleni& o);
// Each stand's note: an entry "Majitel:...;" is cut out; then the note
// trimmed + " Majitel:" + the owner's name + ";" (also for an empty name).
void DoplnJmenoMajiteleDoPOR_text(TOddeleni& o);
// Each group's note := PSK_TEXT of the table row (keyed ODD, DIL, POR, PSK)
// that matches it (ODD as a number, DIL exactly, POR and PSK without
// blanks); a group without a row is reported ("nenašel jsem skupinu ...").
// No table does nothing.
void DoplnTextyPORiPSK(TOddeleni& o, dx::tables::TTable* table);
// Each stand's note := POR_TEXT_string of the matching table row (keyed
// ODD, DIL, POR); a stand without a row is reported.
void DoplnTextyPOR(TOddeleni& o, dx::tables::TTable* table);
