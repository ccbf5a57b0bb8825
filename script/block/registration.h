#pragma once
// Registers the block-structured dialect's public classes.
void RegisterScriptBlockClasses();
