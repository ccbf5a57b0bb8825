#pragma once
// TStringGridMujJednoPole: one cell showing and editing one published
// property of one forest record (the field editors of the main window). It
// reads the property when it paints; edits are checked as in the record
// grid (length, type, decimals), written back through the element model,
// marked aqua and flagged; Enter runs the field's cursor-movement rules.
#include "forest/records/colourmarks.h"

#include <QLineEdit>
#include <QPointer>
#include <QTableView>

#include <functional>

class TElement;
class TObecnyLesniPrvek;
class TFieldGridModel;
class TGridCellDelegate;

class TStringGridMujJednoPole : public QTableView {
public:
    explicit TStringGridMujJednoPole(QWidget* parent = nullptr);
    ~TStringGridMujJednoPole() override;

    // The record shown (not owned; kept by reference number, so a record
    // freed elsewhere reads as none); none shows an empty cell.
    TObecnyLesniPrvek* ObLesPrvek() const;
    void SetObLesPrvek(TObecnyLesniPrvek* e);
    QString JmenoProperty() const { return m_jmenoProperty; }
    void SetJmenoProperty(const QString& name);
    TPoziceTisku PoziceTisku() const { return m_pozice; }
    void SetPoziceTisku(TPoziceTisku p);
    // Numbers with fixed decimals ("%*.*f"); -1: no number format.
    int DoubleWidth() const { return m_doubleWidth; }
    void SetDoubleWidth(int w) { m_doubleWidth = w; }
    int DoublePrec() const { return m_doublePrec; }
    void SetDoublePrec(int p) { m_doublePrec = p; }
    // Control size; the cell is 4 less with a border, 1 less without.
    int Mwidth() const;
    void SetMwidth(int w);
    int Mheight() const;
    void SetMheight(int h);
    // A single three-dimensional border (the default has none).
    void SetBorder(bool on);
    bool PouzeCteni() const { return m_pouzeCteni; }
    void SetPouzeCteni(bool v);
    int PocetZnaku = 0;
    int DesMista = 0;
    QChar TypPolozky;

    // The property's text as shown: empty without a record, "*" when the
    // record has no such property, the number format when set.
    QString StringProperty() const;
    void SetStringProperty(const QString& text);
    void CellDoProperty();
    void PropertuDoCell();
    // When visible: re-reads the property into the cell and repaints.
    void prekresli();
    void DoExitPublic();

    // The text the cell holds (what an edit stored, not yet written).
    QString CellText() const { return m_cell; }
    // The shown text changed since it was last taken from the property.
    bool meniloSe = false;
    // Leaving the grid runs the exit actions (cleared while Enter moves
    // the focus: the posted message runs them then).
    bool DelatExit = true;
    // The grid hears of changes of its record: once the events run, the
    // cell takes the property again (unless an edit is pending) and is
    // repainted. This acts on the changes heard so far at once.
    static void FlushNotices();
    // Whether the last posted message ran enter / exit actions.
    bool AlesponJednaAkceProvedena() const { return m_akce1 || m_akce2; }
    // Refreshes the owning window after actions ran; unset: a repaint.
    std::function<void()> OnRefreshWindow;
    // The handling of the posted message 10 with its text.
    void HandleMessage(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class TFieldGridModel;
    friend class TFieldGridNotices;
    // Its record changed (see FlushNotices).
    void PropertyChanged();
    bool StoreEditedText(const QString& text);
    void Paint(QPainter* p, const QRect& r);
    bool EditorKey(QLineEdit* editor, QKeyEvent* key);
    // Type and length filter of a typed character; "$" and Enter are
    // handled by the caller.
    bool CharRefused(QKeyEvent* key, QLineEdit* editor) const;
    void DollarKey();
    void EnterSequence();
    void DoExit();
    void Post(const QString& text);
    void RefreshWindow();
    bool IsActive() const;
    void UpdateEditing();
    void ApplySize();

    TGridCellDelegate* m_delegate = nullptr;
    QPointer<QLineEdit> m_editor;
    QString m_cell;
    bool m_editing = true;
    bool m_akce1 = false;
    bool m_akce2 = false;
    TFieldGridModel* m_model = nullptr;
    quint32 m_prvek = 0;
    // The record the grid listens for: compared with the changed record a
    // notice names, never read.
    const TElement* m_heard = nullptr;
    QString m_jmenoProperty;
    TPoziceTisku m_pozice = naLevo;
    int m_doubleWidth = -1;
    int m_doublePrec = -1;
    bool m_pouzeCteni = false;
    bool m_border = false;
};
