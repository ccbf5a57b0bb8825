#pragma once
// The statistics pass of a unit as the unit's own operations do it
// (TLesniCelek::ProvedVypocty and its companions): every compartment handed
// to every statistic set in a fixed order, with a progress text per step,
// and the sets written as result tables in a fixed order. The sets a caller
// switched on compute; the others ignore the compartments and write no
// table. Progress texts go to the unit's infoEdit.
#include <QStringList>

class TLesniCelek;

// TLesniCelek::ProvedVypocty: for a unit whose storage keeps result tables
// (SourceAbilities().resultTableSuffix) every compartment in turn, through
// ProjdiOddeleniStatistik, to PridejOddeleniDoStatistik; a unit of another
// kind gets no compartment counted. Each set switched on is made anew
// first (its switches kept), so a second pass gives the totals of the
// first. Then DopocitejDrevinyCilHS, for every kind.
void ProvedVypoctyCelku(TLesniCelek& unit);
// TLesniCelek::AddOddeleniToStatistics: the unit's held compartment to
// each set of the 62 steps, in order, each step's text shown first
// ("Zpracovávám oddělení 12 do tabulky OddOrgUr.db"); nothing without a
// held compartment.
void PridejOddeleniDoStatistik(TLesniCelek& unit);
// TLesniCelek::CompleteTargetHSSpecies: the species of the target
// management sets completed from the unit's PHS folder, when that set is
// switched on. Raises Exception as TPlochyCilHSDrevMN::dopocitejDreviny.
void DopocitejDrevinyCilHS(TLesniCelek& unit);
// TLesniCelek::provedVypoctyProUznanePorosty: every compartment of the unit
// to the seed stands only (TiskAB their selection), the seed set made anew
// first when it is switched on.
void ProvedVypoctyUznanychPorostu(TLesniCelek& unit, bool tiskAB);
// TLesniCelek::UlozVypocty: the sets' tables into "vypocty" of the unit's
// source folder, 60 rows in a fixed order, each row's two progress texts
// shown whether or not it writes: Paradox ".db" tables for a unit read
// from the older Paradox table set (37 of the rows) and from the 1998 one,
// dBase ".dbf" tables for a SQLite unit, none for any other kind. The age
// classes get their normal areas before their row, once per pass. Returns
// the paths written, in order. Raises Exception when a table cannot be
// written: the tables written before stay, that one keeps its content.
QStringList UlozVypoctyCelku(TLesniCelek& unit);

// Registers the functions above as the unit's statistics pass.
void RegisterUnitStatisticsPass();
