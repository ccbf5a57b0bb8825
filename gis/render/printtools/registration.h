#pragma once
// Registers the print tools: the print dialog tool and the print run (after
// the print composition and the map tools they build on).
void RegisterPrintToolClasses();
