#pragma once
// The editor of the GIS engine's colour palette, TFormColor: a grid of the
// palette's colours (number, colour swatch, name; only the name is edited in
// the grid), the red, green and blue of the selected row (ed_R, ed_G, ed_B,
// 0 to 255), the default palette ("Orig."), a palette file read ("Načti") or
// written ("Ulož"), "OK" and "Storno". The caption is the palette file's
// name, or "Color palette" without one; "  !  " shows that something changed
// since the palette was read, written or reset. OK with changes asks whether
// to save them first. InstallPaletteEditor makes it the engine's palette
// editor (gis/engine/palette.h).
#include "gis/engine/palette.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

class TFormColor : public QDialog {
public:
    TFormColor(const QList<TPaletteRow>& rows, const QString& fileName, QWidget* parent = nullptr);

    // The rows as the grid holds them (colour and name, in order).
    QList<TPaletteRow> Rows() const;
    QString FileName() const { return m_fileName; }
    bool Modified() const { return m_modified; }

    // What the buttons do. Orig: the 16 default colours, no file. LoadFrom:
    // the file's colours (a colour without a name named by its value),
    // which becomes the palette's file; false, told the user, when it cannot
    // be read. SaveTo: the rows into the file (written whole and renamed
    // into place; a link is refused), which becomes the palette's file;
    // false, told the user, when it cannot be written.
    void Orig();
    bool LoadFrom(const QString& file);
    bool SaveTo(const QString& file);
    // A row's colour, as a swatch click or the spin edits set it.
    void SetRowColor(int row, TColor color);

    // Where "Načti" and "Ulož" get their file (starting at the file given)
    // and a swatch click its colour; Qt's dialogs unless replaced (tests).
    std::function<std::optional<QString>(const QString& startFile)> ChooseOpenFile;
    std::function<std::optional<QString>(const QString& startFile)> ChooseSaveFile;
    std::function<std::optional<TColor>(TColor current)> ChooseColor;

    // OK: with changes, "Paleta byla změněna - uložit?" first; Yes saves
    // as "Ulož" does. The dialog then closes with OK.
    void accept() override;

    // F1 asks for the help topic "TFormColor_" and the focused control's
    // name.
    void keyPressEvent(QKeyEvent* event) override;

    QTableWidget* DG = nullptr;
    QSpinBox* ed_R = nullptr;
    QSpinBox* ed_G = nullptr;
    QSpinBox* ed_B = nullptr;
    QLabel* ModifiedLabel = nullptr;
    QPushButton* OrigBtn = nullptr;
    QPushButton* LoadBtn = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QCheckBox* OldPalette = nullptr;  // "Stará paleta [63]": always ticked, disabled
    QSpinBox* ColorCount = nullptr;   // "Počet barev:": shown, changes nothing

private:
    void Fill(const QList<TPaletteRow>& rows);
    void SetModified(bool modified);
    void ShowFileName();
    void RowSelected();
    void SpinChanged();
    void Load();
    bool Save();

    QString m_fileName;
    bool m_modified = false;
    bool m_filling = false;  // no feedback while the grid or the spin edits are filled
};

// Makes TFormColor the engine's palette editor, modal over the active window.
void InstallPaletteEditor();
