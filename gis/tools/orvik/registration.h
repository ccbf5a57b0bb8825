#pragma once
// The script classes of the Orvik tools: the catalogue of object kinds,
// the colour picker and line dialog, the reader of older model files.
void RegisterOrvikToolClasses();
