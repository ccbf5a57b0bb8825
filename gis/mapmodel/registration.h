#pragma once
// Registers the classes of the windowless map model: the project registry
// and its records, the model scripts, the thematic maps and map profiles
// (after the forest-unit and parcel classes they use).
void RegisterMapModelClasses();
