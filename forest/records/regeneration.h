#pragma once
// Obligatory soil-improving species (MZD), clearings and regeneration-felling
// rules of a storey, computed on reading from the stored values. The
// storey's stand group, stand and unit are reached through its owners; a
// storey outside them answers as if those held nothing (no text, no
// category, the unit's default MZD mode "dleKobranky2011").
#include "forest/element/columns.h"
#include "forest/records/computedcolumn.h"
#include "forest/records/records.h"

// Age 0, no species and afforestation kind "1", "4" or "-".
bool JeHolina(TEtaz* e);
// Regeneration-felling percentage by age, rotation and regeneration period.
qint32 PROC_HS(TEtaz* e);

// The unit's way of deciding that an MZD value is obligatory.
TZpusobVyplneniPovinnehoMZD ZpusobMZD(TEtaz* e);
// Whether an MZD value is obligatory for the storey (by the unit's mode).
bool MusiBytMZD(TEtaz* e);
// The stored MZD, -1 when not entered; MZDi gives 0 then.
qint32 MZD(TEtaz* e);
qint32 MZDi(TEtaz* e);
// The decimal MZD, empty when not entered. Writing: an empty text (blanks
// removed) stores -1; any other text must be a decimal integer, else
// Exception is raised and nothing changes.
QString MZDs(TEtaz* e);
void SetMZDs(TEtaz* e, const QString& text);
// The exchange form: the decimal MZD when one is obligatory; "0" when it is
// obligatory but not entered (empty with the option
// VMzdNeexportovatMezeruJakoNuluAniKdyzMZDMusiByt); empty otherwise.
QString MZD_xml(TEtaz* e);
// The MZD share the decree table asks for, by the stand group's forest type
// and vegetation zone and the storey's dominant species; -1 when no row
// applies, 0 without species, afforestation and management set.
qint32 MZDDleHS(TEtaz* e);
// The afforestation species is one of the admissible MZD species.
bool ZAL_DRjeMelioracni(TZalesneni* z);
// 100 without afforestation rows; else the summed share of the rows whose
// species is an admissible MZD species.
qint32 MZDzeZales(TEtaz* e);
// Regeneration felling goes into the DTO reports.
bool MusiBytDTO(TEtaz* e);
// The management set takes part in the DTO reports (false only for "N").
bool HS_JdeDoSestavDTO(TEtaz* e);
// False only when the unit's management-set list has the storey's HS with
// PovolenaTezbaPod80DleObmyti "N".
bool PovolenaTezbaDleObmytiHS(TEtaz* e);
// The column of the unit's management-set list (cisHsMN) for the storey's
// HS, as the set lookup jakoPodleCiselniku gives it; listed is false (and
// the text empty) when the code-list container has no such list or it is
// empty.
QString HsPodleCiselniku(TEtaz* e, const char* column, bool* listed);
// The timber-removal code the management set gives; "D" when the unit's
// management-set list lacks the storey's HS (or there is no list).
QString ODVOZ_TEZzHS(TEtaz* e);
// The stored percentage unless it is -1, else PROC_HS.
qint32 M_TEZ_PROC(TEtaz* e);
// "D" or "I" (or the management set's code with the option ODVOZ_TEZzHS).
QString ODVOZ_TEZ(TEtaz* e);
// "A" (any case, blanks ignored) stores "A"; blanks only store ""; anything
// else leaves the stored value.
void SetEtVedle(TEtaz* e, const QString& v);
// The storey mark holds one of "v", "x", "y", "z".
bool JeIndex_vxyz(TEtaz* e);
// The stand group's text holds "NMD:" or "DTO:".
bool JePritomenNMD_DTO(TPorostniSkupina* g);
// The text after the first "DTO:", cut before the first "NMD:" after it.
QString DTO_Text(TPorostniSkupina* g);

// ---- column routines ----

TPropValue ReadMZDi(TElement* record, const TColumnDef& col);
TPropValue ReadMZDs(TElement* record, const TColumnDef& col);
void WriteMZDs(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadMZD_xml(TElement* record, const TColumnDef& col);
TPropValue ReadM_TEZ_PROC(TElement* record, const TColumnDef& col);
TPropValue ReadODVOZ_TEZ(TElement* record, const TColumnDef& col);
void WriteEtVedle(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadZAL_DRjeMelioracni(TElement* record, const TColumnDef& col);
TPropValue ReadEmptyText(TElement* record, const TColumnDef& col);
