#pragma once
// The per-unit code lists of the 1998 table set (the PHS folder beside the
// unit's data folder) and the unit's code-list container TCiselKavra.
//
//   table        columns                                      container set
//   OLH.DB       Kod, POPIS, CIS_LIC (older: OLH_LIC),         OLHMN: KOD, JMENO, CIS_LIC,
//                ICO_RC, OKR_URAD                              OKR_URAD
//   TAB_HS.DB    CISLO_HS, NAZEV_HS, OBMYTI, OBN_DOBA,         cisHsMN
//                POD_MEL_DR, ODVOZ_TEZ, SEST_DTO
//   ORGUR1..3.DB KOD, POPIS                                    OrgUr1MN .. OrgUr3MN
//   KATASTRY.DB  KOD, POPIS (or KU_KOD, KU_NAZ)                KatastryMN
//   MAJETKY.DB   MAJ_KOD, MAJ_DRUH, MAJ_NAZ                    majetkyMN
//   probir.DB    DREVINA, PODMINKA, ProcTV1..19 (older:        ProbirkaPhsMN
//                Proc06_10 .. Proc96_100)
//   TalvoRSH.DB  the national-park rules                       TalvoRSHMN
//   ciselnik\KatasCel.DB (code-list folder): Kod, POPIS, the names of the
//                cadastral territories
//
// Nothing here builds query text: rows are read, searched and written
// through the table layer.
class TCiselKavra;
class TOvr98;

// Fills the container from the PHS folder: forest managers and management
// sets only into empty sets (a TAB_HS.DB without SEST_DTO gets the column
// first, unless the module is read-only); the management-set rules rebuild
// themselves; the contractual-protection row of code 0 is made sure of; the
// organisational units of levels 1 and 2, and of level 3 when ORGUR3.DB
// exists, are appended; the thinning rules (probir.DB) and the
// national-park rules (TalvoRSH.DB) are appended when their files exist
// (failures there are ignored). Throws the table layer's error when OLH.DB,
// TAB_HS.DB, ORGUR1.DB or ORGUR2.DB cannot be read.
void ReadPHSCiselnikyDB98(TCiselKavra& container, TOvr98& m);

// Replaces the rows of TAB_HS.DB, ORGUR1.DB, ORGUR2.DB, ORGUR3.DB (only
// when the level-3 set has records), KATASTRY.DB, OLH.DB and MAJETKY.DB by
// the container's sets, all or nothing (one write batch over the PHS
// folder): when any of them cannot be written, every table keeps its rows
// and Exception is raised. Codes are written as they stand:
// - TAB_HS: one row per management set; a set whose row is refused (its
//   CISLO_HS repeated) is left out.
// - ORGURn: KOD, POPIS; a POPIS of blanks only is written as "-" and
//   becomes "-" in the record too.
// - KATASTRY: one row per territory with a code; a repeated code keeps the
//   first row.
// - OLH: Kod and ICO_RC := the manager's KOD, POPIS := JMENO, OKR_URAD,
//   CIS_LIC. A manager without a code gets the lowest number no manager
//   uses; a repeated code keeps the first manager's row. A table without
//   ICO_RC first gets ICO_RC, OKR_URAD and CIS_LIC (message "Do tabulky OLH
//   se přidávají kolonky ICO_RC,OKR_URAD,CIS_LIC."; when that fails "Nelze
//   rozšířit tabulku OLH" and nothing is written).
// - MAJETKY: MAJ_KOD, MAJ_DRUH, MAJ_NAZ; owners of a repeated code give the
//   first owner's row.
// A read-only module raises Exception and writes nothing.
void WritePHSCiselnikyDB98(TCiselKavra& container, TOvr98& m);

// Sets the name (Popis) of every cadastral territory of the container from
// KatasCel.DB of the module's code-list folder: the POPIS of the row with
// the territory's code, "Není v seznamu." when there is none. Without a
// readable KatasCel.DB the names stay and one protocol line says so.
void LookUpKatastrNames(TCiselKavra& container, TOvr98& m);
