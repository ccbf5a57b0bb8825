#pragma once
// Registers the forest-unit map's tools with the script class registry.
void RegisterCadastreForestClasses();
