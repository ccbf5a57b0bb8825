#pragma once

// Registers the raster tools' script classes (once per process).
void RegisterRasterToolClasses();
