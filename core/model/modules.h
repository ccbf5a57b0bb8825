#pragma once
// A subsystem's class registrations. A program runs the modules of its table
// once each, in table order, before it creates any element: a class's base
// must be registered before the class, so a module comes after the modules
// it builds on.
#include <span>

struct TKavraModule {
    const char* Name;     // for messages: "core", "script.line", ...
    void (*Register)();   // registers the module's classes; may run only once
};

// Runs each module's Register once per process, in order; a Register that
// already ran (through an earlier table or a test) is skipped. Expects every
// entry to have a Register.
void RegisterKavraModules(std::span<const TKavraModule> modules);
