#pragma once
// User queries over a loaded unit: the query columns and their catalogue,
// the evaluation compartment by compartment and the result tables.
