#pragma once
// Helpers shared by the code-list tests.
#include "forest/element/forestelement.h"

// For the life of a test scope, a unit of the given source kind is the
// current one: the program-wide code-list facade answers in its mode.
class ModeGuard {
public:
    explicit ModeGuard(TTypDatLHP kind) : m_old(ElementHandle(CurrentForestUnit()))
    {
        m_unit.SetTypDatLHP(kind);
        SetCurrentForestUnit(&m_unit);
    }
    ~ModeGuard() { SetCurrentForestUnit(dynamic_cast<TObecnyLesniPrvek*>(ElementFromHandle(m_old))); }
    ModeGuard(const ModeGuard&) = delete;
    ModeGuard& operator=(const ModeGuard&) = delete;

private:
    quint32 m_old;
    TObecnyLesniPrvek m_unit;
};
