#pragma once
// The selectors beside the main window's grids: the compartments of the
// connected unit (picking one loads it in place of the compartment in
// memory, saving that one first when asked to and edited) and the records
// of one set by their keys (picking one makes it the set's current record).
#include <QComboBox>

#include <functional>

class TLesniCelek;
class TLesniMnozina;

class TComboBoxMujOdd : public QComboBox {
public:
    explicit TComboBoxMujOdd(QWidget* parent = nullptr);

    // The unit whose compartments are listed (not owned); writing refills.
    TLesniCelek* ObLesniCelek() const { return m_celek; }
    void SetObLesniCelek(TLesniCelek* celek);
    // Save the compartment left when it was edited (initially true).
    bool UkladatOddeleni() const { return m_ukladat; }
    void SetUkladatOddeleni(bool v) { m_ukladat = v; }
    // Items: the unit's compartment list in order; the held compartment
    // selected (the first item when the unit holds none that is listed).
    void SeznamOddeleniDoItems();
    // Called after a pick switched (or failed to switch) the compartment,
    // so the owning window refreshes itself.
    std::function<void()> OnRefresh;

private:
    TLesniCelek* m_celek = nullptr;
    bool m_ukladat = true;
};

// Loads compartment `text` of the unit in place of the one in memory (see
// the combo box above); the window is disabled meanwhile. A number that
// names no compartment is told to the user ("Vybrané oddělení
// neexistuje.") and keeps the compartment in memory.
void SwitchCompartmentFromCombo(QWidget* window, TLesniCelek* celek, const QString& text, bool ulozit);
// Saves the unit's current compartment when it or anything below it was
// edited, made or deleted; a failed save is told to the user. True when
// nothing needed saving or the save succeeded.
// Before the save the stored entry-mode codes are taken from the colour
// marks the grids show (DoplnZpZdPodleBarev).
bool SaveCompartmentIfEdited(TLesniCelek* celek);
// The colour marks of the unit's held compartment from its stored entry-mode
// codes, as every compartment fetched for display gets them (the combo box
// does it itself); flags nothing edited.
void MarkEntryModesOfHeldCompartment(TLesniCelek* celek);

class TComboBoxMujName : public QComboBox {
public:
    explicit TComboBoxMujName(QWidget* parent = nullptr);

    // The set listed by its keys (not owned); writing refills and selects
    // the set's current record.
    TLesniMnozina* ObLesMN() const { return m_set; }
    void SetObLesMN(TLesniMnozina* set);
    std::function<void()> OnRefresh;

protected:
    void showPopup() override;

private:
    TLesniMnozina* m_set = nullptr;
};
