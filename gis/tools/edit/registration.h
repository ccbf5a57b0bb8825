#pragma once

// Registers the map editors' script classes (once per process).
void RegisterEditToolClasses();
