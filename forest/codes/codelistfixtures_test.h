#pragma once
// Helpers shared by the code-list tests.
#include "forest/model/base/forestelement.h"

// Switches the program-wide data kind for the life of a test scope.
class ModeGuard {
public:
    explicit ModeGuard(TTypDatLHP kind) : m_old(GlobalniTypDatLHP()) { SetGlobalniTypDatLHP(kind); }
    ~ModeGuard() { SetGlobalniTypDatLHP(m_old); }
    ModeGuard(const ModeGuard&) = delete;
    ModeGuard& operator=(const ModeGuard&) = delete;

private:
    TTypDatLHP m_old;
};
