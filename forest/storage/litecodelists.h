#pragma once
// The code-list mode of the SQLite data module: the program's code lists
// and the unit's settings tables are read from the module's queries.
//
// naplnCiselnikVCL makes a new program-wide SQLite code-list object
// (tciselnikVCL) whose query slots hold the module's code-list queries; the
// module keeps it (and every earlier one) until it is freed.
// NactiMelDRVyhlDBKdyzJe replaces the run-time decree table by the rows of
// the unit's table MelDrVyhl (forest/codes/decreeload.h): at most 116 rows,
// each surplus row reported once; an empty table marks the run-time table
// empty, so that the built-in rows serve.
class TFOVR98VCL;
class tciselnikVCL;

// The new code-list object, owned by the module.
tciselnikVCL* naplnCiselnikVCL(TFOVR98VCL& module);
void NactiMelDRVyhlDBKdyzJe(TFOVR98VCL& module);
