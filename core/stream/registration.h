#pragma once
// Registers the model-file tools with the script class registry (once):
// TSaver, TSave, TLoader, TLoad.
void RegisterStreamClasses();
