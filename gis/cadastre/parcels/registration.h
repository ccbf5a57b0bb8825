#pragma once
// Registers the parcel model's tools with the script class registry.
void RegisterCadastreParcelClasses();
