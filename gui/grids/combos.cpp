/*
 * Fills two drop-down lists from the forest model and turns a user's pick into a change of what
 * the model holds as current. A compartment pick goes through SwitchCompartmentFromCombo, which
 * reads the new compartment, saves the old one if asked to, and frees whichever of the two is not
 * kept. A record pick only moves the set's current record. Both lists listen to `activated`, which
 * Qt emits for picks by the user and not for index changes made in code. The unit and the set are
 * borrowed pointers, so they have to stay alive while a list holds them.
 */
#include "gui/grids/combos.h"

#include "forest/operations/entrymodes.h"
#include "forest/records/records.h"
#include "forest/unit/lesnicelek.h"
#include "platform/ui/userinteraction.h"

namespace {

void Refresh(QWidget* combo, const std::function<void()>& onRefresh)
{
    if (onRefresh)
        onRefresh();
    else if (QWidget* w = combo->window())
        w->update();
}

// Disables a window for the duration of a switch.
struct DisabledWindow {
    explicit DisabledWindow(QWidget* w) : m_w(w)
    {
        if (m_w) m_w->setEnabled(false);
    }
    // Runs on early returns and exceptions as well, so no way out of the switch leaves the window
    // disabled.
    ~DisabledWindow()
    {
        if (m_w) m_w->setEnabled(true);
    }
    // A copy's destructor would enable the window while the switch is still going on.
    DisabledWindow(const DisabledWindow&) = delete;
    DisabledWindow& operator=(const DisabledWindow&) = delete;
    QWidget* m_w;
};

}  // namespace

// ---- compartments ----------------------------------------------------------------------

TComboBoxMujOdd::TComboBoxMujOdd(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!m_celek || index < 0) return;
        SwitchCompartmentFromCombo(window(), m_celek, itemText(index), m_ukladat);
        // Reached after a failed switch too: the box already shows the picked text then, so the
        // callback is the place to call SeznamOddeleniDoItems and show the held compartment again.
        Refresh(this, OnRefresh);
    });
}

void TComboBoxMujOdd::SetObLesniCelek(TLesniCelek* celek)
{
    m_celek = celek;
    SeznamOddeleniDoItems();
}

void TComboBoxMujOdd::SeznamOddeleniDoItems()
{
    // Clearing and refilling move the current index; listeners must not take that for a choice.
    const QSignalBlocker quiet(this);
    clear();
    if (!m_celek) return;
    try {
        if (const QStringList* list = m_celek->SeznamOddeleni()) addItems(*list);
    } catch (const std::exception& e) {
        // A unit whose compartment list cannot be read lists nothing; the
        // window goes on.
        dx::ui::ui().message(QString::fromUtf8(e.what()), dx::ui::MessageKind::Warning);
    }
    // The compartment held is shown (the first one when it is not listed).
    int shown = 0;
    if (TOddeleni* held = m_celek->LHC()->OddeleniKdyzJe())
        for (int i = 0; i < count(); ++i) {
            bool ok = false;
            // Compared as numbers, so " 12" matches compartment 12. Text that is no number
            // converts to 0, and `ok` keeps it from matching a compartment 0.
            if (itemText(i).trimmed().toInt(&ok) == held->ODD() && ok) {
                shown = i;
                break;
            }
        }
    if (count() > 0) setCurrentIndex(shown);
}

bool SaveCompartmentIfEdited(TLesniCelek* celek)
{
    // No unit or no held compartment counts as success, so a caller that stops on false can go on.
    if (!celek) return true;
    TOddeleni* c = celek->LHC()->OddeleniKdyzJe();
    if (!c) return true;
    if (!c->BylEditovanNeboNoveVytvorenRekurz() && !c->MaSmazanyRekurz()) return true;
    bool saved = false;
    try {
        // Entry modes changed in the grids reach the stored codes.
        DoplnZpZdPodleBarev(*c);
        saved = celek->UlozZnovuOddeleni(c);
    } catch (const std::exception&) {
        saved = false;
    }
    if (!saved) dx::ui::ui().message(QStringLiteral("Nepodařilo se uložit stávající oddělení."));
    return saved;
}

void SwitchCompartmentFromCombo(QWidget* window, TLesniCelek* celek, const QString& text, bool ulozit)
{
    if (!celek) return;
    const DisabledWindow disabled(window);
    TOddeleniMN* set = celek->LHC()->OddeleniMN();
    // Taken before the read, so that the old compartment can be made current again whatever the
    // read does to the set.
    auto* remembered = dynamic_cast<TOddeleni*>(set->AktualniPrvek());
    const bool restriction = set->NechavatJenJedenPrvek();
    // Both compartments are held while the one left is saved.
    set->SetNechavatJenJedenPrvek(false);
    bool isNumber = false;
    const int number = text.trimmed().toInt(&isNumber);
    TOddeleni* loaded = nullptr;
    try {
        // "9999" is read and may give nothing, while "abc" is not read at all; both end in the
        // `!loaded` branch.
        if (isNumber) loaded = celek->OddeleniDleCisla1(number);
    } catch (const std::exception& e) {
        dx::ui::ui().message(ExceptionText(e), dx::ui::MessageKind::Error);
        loaded = nullptr;
    }
    // SaveCompartmentIfEdited saves the compartment the unit holds, so the old one has to be
    // current again before the save below.
    set->SetAktualniPrvek(remembered);
    if (loaded) DoplnBarvyProZobrazeni(*loaded);
    if (!loaded) {
        set->SetNechavatJenJedenPrvek(restriction);
        dx::ui::ui().message(QStringLiteral("Vybrané oddělení neexistuje."));
        return;
    }
    // Picking the compartment already held can give back the same element. Nothing is left then,
    // so it is neither saved here nor freed at the end.
    if (ulozit && remembered && remembered != loaded && !SaveCompartmentIfEdited(celek)) {
        // The edits of the compartment left are not given up: it stays
        // current with them, the one just read goes again, and the walk
        // goes on from the one that stays.
        set->FreeElement(loaded);
        set->SetAktualniPrvek(remembered);
        set->SetNechavatJenJedenPrvek(restriction);
        celek->NastavZdrojZaDrzeneOddeleni();
        return;
    }
    set->SetAktualniPrvek(loaded);
    set->SetNechavatJenJedenPrvek(restriction);
    // Freed last, once the set's current element is the new compartment and no longer this one.
    if (remembered && remembered != loaded) set->FreeElement(remembered);
}

void MarkEntryModesOfHeldCompartment(TLesniCelek* celek)
{
    if (!celek) return;
    if (TOddeleni* c = celek->LHC()->OddeleniKdyzJe()) DoplnBarvyProZobrazeni(*c);
}

// ---- records of a set by their keys ----------------------------------------------------------

TComboBoxMujName::TComboBoxMujName(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_set && index >= 0) {
            const QString key = itemText(index);
            TElement* current = m_set->AktualniPrvek();
            // Keys are shown without the set's prefix: a record named "DR BK" is listed and
            // compared as "BK". Picking the current record again sets nothing.
            if (!current || m_set->KratkeJmeno(current) != key) m_set->SetJmenoAktualnihoPrvku(key);
        }
        Refresh(this, OnRefresh);
    });
}

void TComboBoxMujName::SetObLesMN(TLesniMnozina* set)
{
    m_set = set;
    const QSignalBlocker quiet(this);
    clear();
    if (!m_set) return;
    try {
        // Null entries are skipped, so an item's row can differ from the record's index; picks
        // therefore go by key.
        for (int i = 0; i < m_set->Count(); ++i)
            if (TElement* e = m_set->Get(i)) addItem(m_set->KratkeJmeno(e));
        if (TElement* current = m_set->AktualniPrvek())
            setCurrentIndex(findText(m_set->KratkeJmeno(current)));
    } catch (const std::exception&) {
        dx::ui::ui().message(
            QStringLiteral("bacha Bacha TComboBoxMujName.SetObLesMN.Name=\"%1\"").arg(m_set->Name()));
    }
}

void TComboBoxMujName::showPopup()
{
    // Refilled before the base class opens the list, so records added since the last fill appear
    // in it.
    SetObLesMN(m_set);
    QComboBox::showPopup();
}
