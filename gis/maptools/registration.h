#pragma once

// Registers the map tools' script classes (once per process).
void RegisterMapToolClasses();
