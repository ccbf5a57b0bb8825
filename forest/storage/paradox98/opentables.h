#pragma once
// Opening the unit tables of the Paradox 1998 data module.
//
// OtevriSoubory1 opens every unit table and, on the way, gives each the
// columns the program needs (upgrades.h), in this order: PS (CISLO_TEL,
// TXTNEPIS, TXTNEPIS_br, PocCasti; MNG_REZIM in the national-park edition),
// ETAZ (PROC_HS when it cannot be read without it, the stocking columns,
// OMEZ_TEZ, KVAL_HS, EtVedle with their twins; TYPMANAG of PS in the
// Ardenol edition; STR_VRS filled from EKOL_HOD and ZONACE, CISLO_ZONY of
// POROST in the national-park edition), DREVINA (GEN_PUVOD ...), the
// proposal views, POSKOZ, LHC (LHC_KOD_ID, KU_DATUM, LHC_IND_TV,
// LHC_IND_TO), ODDELENI, DILEC, POROST (LES_PODOBL), POR_POZN, PS_POZN,
// PREKRYV, ZvlSt (created when its file is missing; IZVL_STAT), BEZLESI,
// JINE_POZ and OST_POZ (CISLO_TEL, Vyuziti, INV_CIS, the land-use text
// widened to 70 characters), ID, then the protection and site columns.
//
// A storey table that cannot be opened, even with PROC_HS added, ends the
// opening with the message "Nemohu otevřít tabulku ETAZ.DB. Chyba na "
// followed by the mark of the repair's last completed sub-step; one that
// closes for the stocking columns and will not open again, with "Nemohu
// otevřít k tabulku ETAZ.DB"; one that cannot take KVAL_HS or EtVedle, with
// "Nemohu otevřít tabulku ETAZ.DB chyba " and the mark (opentables.cpp
// lists the marks). The tables after it then stay closed and no error is
// raised. Any other table that cannot be opened or changed raises the
// table layer's error with the tables before it open. A read-only module
// only opens the tables.
class TOvr98;

void OtevriSoubory1(TOvr98& m);
