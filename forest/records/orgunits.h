#pragma once
// Organisational levels, forest manager, owner, state-administration office
// and region of a stand and its land records. The names are found in the
// unit's in-memory code lists when the unit has them (the children
// "OrgUr1MN", "OrgUr2MN", "OrgUr3MN", "OLHMN" and "majetkyMN" of the
// record's CiselKavra element), else in the code-list tables. The columns
// join the classes' column tables (recordtables.inc); nothing is cached.
#include "forest/element/columns.h"

#include <QString>

class TElement;
class TPorost;
class TOddeleni;
class TLesniMnozina;

// Two options of the record's unit decide here (StorageOptions of the
// record, up its owner chain; the defaults for a record in no unit): the
// district numbering restarts in every administration
// (ReviryOd1VKazdeSprave), and the form in which office codes are stored
// (Katastr6mist9Mist: "dleDat", "KU6mist" or "KU9mist"; letter case and
// blanks aside).

// The region code for a statistical region code of the office table: the
// older codes are replaced by the current ones.
QString CurrentRegionCode(const QString& code);
// The region's name ("Středočeský" ...); empty for any other code.
QString RegionName(const QString& code);

// The in-memory code list of that name of the record's unit (a list left
// unnamed is known by its class, "T" + name); none when the unit has none.
TLesniMnozina* UnitInMemoryList(TElement* record, const char* name);

// Sets OLH_98 from the forest-manager table: "-1" first, then the KOD of
// the last row whose OLH_ID and OLH_PRAV_TIT (blanks removed) equal the
// manager id and the legal title.
void dejOLH_98dleTb_OLH(TPorost* stand, const QString& managerId, const QString& legalTitle);
// The owner's kind as the owners table gives it; 0 with a message when the
// table gives no kind of one or two digits.
int GetMAJ_DRUHdleTab(TPorost* stand);
// Called by the unit data set after each compartment is read; there is
// nothing to distribute.
void DistributeTransforDleMajitele(TOddeleni* compartment, TElement* transformationRows);
// The number of the organisational unit of a compartment (see the .cpp).
qint32 Id_z_Orgur(TOddeleni* compartment);

// ---- column routines (used by recordtables.inc) ------------------------------
TPropValue ReadOrgLevel(TElement* record, const TColumnDef& col);  // ORG_UROVEN1..3
void WriteOrgLevel(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadOrgLevels(TElement* record, const TColumnDef& col);  // ORG_UROVEN
void WriteOrgLevels(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadOrgLevelName(TElement* record, const TColumnDef& col);  // ORG_UROVENk_nazev
TPropValue ReadRevir_usek(TElement* record, const TColumnDef& col);
TPropValue ReadId_z_Orgur(TElement* record, const TColumnDef& col);

TPropValue ReadOLH_nazev(TElement* record, const TColumnDef& col);
TPropValue ReadOLHColumn(TElement* record, const TColumnDef& col);  // OLH_LIC, OLH_PRAV_TIT, OLH_ID
TPropValue ReadOLH_XML(TElement* record, const TColumnDef& col);
void WriteOLH_XML(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadOlH_DleTb_Majetky(TElement* record, const TColumnDef& col);

TPropValue ReadMAJ_NAZ(TElement* record, const TColumnDef& col);
void WriteMAJ_NAZ_xml(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadVLASTNIK(TElement* record, const TColumnDef& col);
void WriteVLASTNIK(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadOwnerMAJ_KOD(TElement* record, const TColumnDef& col);  // land records
TPropValue ReadOwnerMAJ_DRUH(TElement* record, const TColumnDef& col);

TPropValue ReadLES_URAD(TElement* record, const TColumnDef& col);
void WriteLES_URAD(TElement* record, const TColumnDef& col, const TPropValue& value);
void WriteORP(TElement* record, const TColumnDef& col, const TPropValue& value);
void WriteLES_URAD_Z_KU_KOD(TElement* record, const TColumnDef& col, const TPropValue& value);
void WriteNactiORPzKU6(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadNothing(TElement* record, const TColumnDef& col);  // the read side of write-only names
TPropValue ReadLES_URAD_Nazev(TElement* record, const TColumnDef& col);
TPropValue ReadLES_URAD_NazevBezCisla(TElement* record, const TColumnDef& col);
TPropValue ReadKRAJ(TElement* record, const TColumnDef& col);
TPropValue ReadKRAJ_nazev(TElement* record, const TColumnDef& col);
