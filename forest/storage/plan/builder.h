#pragma once
// The building of a compartment's record tree from a storage's rows, the
// parts every storage decides the same way.
//
// The order of children: rows come in the storage's order (by parent, then
// designation and ID, as each storage's tables are keyed); what a storage
// gives in an order of its rows is put in the plan's order here, once for
// every storage:
// - the species of a storey by share (ZAST), greatest first; the first
//   species becomes the current one;
// - the afforestation of a storey by share (ZAL_DR_P), greatest first; the
//   current afforestation record stays current.
// Records of an equal share keep the order they were read in.
class TEtaz;
class TOddeleni;

// Orders the species of the storey (see above).
void PlanOrderSpecies(TEtaz& storey);
// Orders the afforestation of the storey (see above).
void PlanOrderAfforestation(TEtaz& storey);
// Both orders in every storey of the compartment.
void PlanOrderCompartment(TOddeleni& compartment);
