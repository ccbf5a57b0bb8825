#pragma once
// Growing stock and stocking of a compartment's species: stocks from the
// shares and the stocking, the coppice-oak table, planned fellings taken
// off the stock, the computed stocking written back, recomputation by the
// current yield tables, the computed increment stored, and the stand-group
// increment from a stock table by forest-type group.
//
// Volumes are whole m³ over bark (the stock-unit switch is off while the
// operations work), rounded half to even. No stock written here is negative
// or NaN: a division by a storey area of 0.001 ha or less gives 0, and a
// reduction below zero stops at 0. None of the operations sets an edited
// flag (the caller marks the compartment before writing it back).
#include <QtGlobal>

class TOddeleni;
namespace dx::tables {
class TTable;
}

// Storeys with M_Z_ZASOBY 4: each species' ZAS_TAB_HA := the computed
// table stock unless its mark is blue; DR_ZAS_HA := ZAS_TAB_HA × ZAST/100
// × ZAKM/10; DR_ZAS_CEL := the same × the stand group's area.
void ZasobyZeZastAZakm(TOddeleni& o);
// Storeys with HOSP_TV "N", species DB and DBZ (blanks removed): the
// coppice-oak table stock of the storey's age and the species' height, and
// the stocks from it over ETAZ_PS.
void DoplnVymlDub(TOddeleni& o);
// Storeys whose species' final-felling volumes add up to more than 0: each
// species' DR_ZAS_CEL -= DR_TO (not below 0), DR_ZAS_HA := DR_ZAS_CEL /
// ETAZ_PS (0 for an area of 0.001 ha or less); then ZAKM := the stocking
// computed from the species.
void OdectiTezby(TOddeleni& o);
// ZAKM := the stocking computed from the species, for every storey.
void DoplnPocitaneZakmeneniIntVsude(TOddeleni& o);
// Every species recomputed by the current yield tables (VypoctiZasobyPonovu).
void DoplnNoveTabulky(TOddeleni& o);
// Every species: the stored increment ffDR_CBP := DR_CBP as computed.
void DoplnCBPdoFDR_CBP(TOddeleni& o);
// Every stand group with a storey: PRIB_VZD := the over-bark value (spruce
// factor) of the ZASOBA the stock table gives for the group's TVL. A group
// whose TVL the table lacks (or no table) keeps its PRIB_VZD. The table
// must be open; it is not owned.
void VypZasobaDleTVL(TOddeleni& o, dx::tables::TTable* VTB_ZasTVL);
