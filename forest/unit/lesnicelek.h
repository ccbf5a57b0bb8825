#pragma once
// TLesniCelek: the loaded data of one forest management unit. It holds the
// unit's code-list objects as its children: the code-list facade and the
// Paradox code-list container, each created on first use.
#include "forest/model/base/forestelement.h"

class TCiselKavra;

class TLesniCelek : public TObecnyLesniPrvek {
    KAVRA_CLASS(TLesniCelek, TObecnyLesniPrvek)
public:
    // The unit's facade: created on the first read and added as a child;
    // the same object afterwards. The unit's records find it through their
    // own Ciselnik lookup.
    tciselnik* Ciselnik() override;
    // The unit's Paradox container: when the unit has none, a new one is
    // created, added as a child and made the program-wide container
    // (cislenikP), replacing the earlier one; the same object afterwards.
    tciselnik_TB* Ciselnik_TB();
    // The unit's code-list item sets: created on the first read, named
    // "CiselKavra" and added as a child; the same object afterwards.
    // VynulujCiselKavra frees it, so that the next read makes a fresh one.
    TCiselKavra* CiselKavra();
    void VynulujCiselKavra();

private:
    quint32 m_ciselnik = 0;      // reference numbers of the children
    quint32 m_ciselnikTB = 0;
    quint32 m_ciselKavra = 0;
};

// Registers the unit's classes in the script class registry.
void RegisterForestUnitClasses();
