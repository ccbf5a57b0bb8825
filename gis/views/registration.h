#pragma once
// Registers the sheet classes: views and their projections, text blocks
// and their dialogs, the bitmap symbol set and the legend table (after the
// map model and the exchange classes they build on).
void RegisterViewClasses();
