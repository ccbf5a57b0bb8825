#include "gui/grids/combos.h"

// Placeholder bodies until the selectors are written.
TComboBoxMujOdd::TComboBoxMujOdd(QWidget* parent) : QComboBox(parent) { }
void TComboBoxMujOdd::SetObLesniCelek(TLesniCelek* celek) { m_celek = celek; }
void TComboBoxMujOdd::SeznamOddeleniDoItems() { }
void SwitchCompartmentFromCombo(QWidget*, TLesniCelek*, const QString&, bool) { }
bool SaveCompartmentIfEdited(TLesniCelek*) { return true; }
TComboBoxMujName::TComboBoxMujName(QWidget* parent) : QComboBox(parent) { }
void TComboBoxMujName::SetObLesMN(TLesniMnozina* set) { m_set = set; }
void TComboBoxMujName::showPopup() { QComboBox::showPopup(); }
