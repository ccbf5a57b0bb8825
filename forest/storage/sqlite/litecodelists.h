#pragma once
// The code-list mode of the SQLite data module: the program's code lists
// and the unit's settings tables are read from the module's queries.
//
// naplnCiselnikVCL makes a new program-wide SQLite code-list object
// (tciselnikVCL) whose query slots hold the module's code-list queries; the
// module keeps it (and every earlier one) until it is freed.
// NactiMelDRVyhlDBKdyzJe fills the run-time decree table
// (forest/mensuration/decree.h) from the unit's table MelDrVyhl (columns
// oHS, LT, hDR, p, DR and, where the table has it, LVS): row n of the table
// becomes decree row n, forest types blank-free, upper-cased and ended by
// ",", species lists enclosed in "," (empty lists stay empty); rows the table
// does not reach keep their built-in values. At most 116 rows; each surplus
// row is reported once. An empty or missing table marks the run-time table
// empty, so that the built-in rows serve; a table that cannot be read (a
// missing column) raises an Exception and leaves it marked empty.
class TFOVR98VCL;
class tciselnikVCL;

// The new code-list object, owned by the module.
tciselnikVCL* naplnCiselnikVCL(TFOVR98VCL& module);
void NactiMelDRVyhlDBKdyzJe(TFOVR98VCL& module);
