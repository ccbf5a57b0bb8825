#pragma once
// TStringGridMujJednoPole: one cell showing and editing one published
// property of one forest record (the field editors of the main window). It
// reads the property when it paints; edits are checked as in the record
// grid (length, type, decimals), written back through the element model,
// marked aqua and flagged; Enter runs the field's cursor-movement rules.
#include "forest/records/colourmarks.h"

#include <QTableView>

class TObecnyLesniPrvek;
class TFieldGridModel;

class TStringGridMujJednoPole : public QTableView {
public:
    explicit TStringGridMujJednoPole(QWidget* parent = nullptr);
    ~TStringGridMujJednoPole() override;

    // The record shown (not owned); none shows an empty cell.
    TObecnyLesniPrvek* ObLesPrvek() const { return m_prvek; }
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

private:
    TFieldGridModel* m_model = nullptr;
    TObecnyLesniPrvek* m_prvek = nullptr;
    QString m_jmenoProperty;
    TPoziceTisku m_pozice = naLevo;
    int m_doubleWidth = -1;
    int m_doublePrec = -1;
    bool m_pouzeCteni = false;
    bool m_border = false;
};
