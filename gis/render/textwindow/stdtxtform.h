#pragma once
// The protocol window: the lines a memo device writes (in their colours),
// which the user can save as text or rich text, open, search, set in
// another font, and use to stop the renderer that writes into it. It stays
// on top of the application while a device writes; it cannot be closed
// while a writer is busy, asks before it drops changed text, and frees its
// device when it closes. Its hidden code-page tool tells which code page a
// Czech text was written in and turns CP852 text into Windows-1250.
//
// InstallTextWindows makes every memo device of the program get one.
// Questions and notices go through the user-interaction service; the file
// names of Open and Save come from a chooser that tests replace.
#include "gis/render/devices/textdevices.h"

#include <QWidget>

#include <functional>

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTextEdit;
class QToolBar;
class QToolButton;

// Memo devices get a protocol window from now on.
void InstallTextWindows();

class TStdtxtForm : public QWidget, public TTextWindow {
public:
    TStdtxtForm();
    ~TStdtxtForm() override;

    // The file to open or to save into; empty when the user cancels. The
    // default asks with the system's file dialogs.
    using TFileChooser = std::function<QString(bool save, const QString& folder)>;
    void SetFileChooser(TFileChooser chooser) { m_chooser = std::move(chooser); }
    // The folder both dialogs start in: that of the last file.
    const QString& InitialFolder() const { return m_folder; }

    // ---- TTextWindow
    int LineCount() const override;
    void SetLastLine(const QString& text) override;
    void AddLine(const QString& text, qint32 color) override;
    QString TakeLastLine() override;
    void ClearLines() override;
    void ScrollToEnd() override;
    void SetStayOnTop(bool on) override;
    QRect WindowGeometry() const override { return geometry(); }
    void SetWindowGeometry(const QRect& r) override { setGeometry(r); }
    QString Caption() const override { return windowTitle(); }
    void SetCaption(const QString& caption) override { setWindowTitle(caption); }

    // ---- the commands
    // Asks to save changed text first; loads the chosen text or rich text
    // file. False when nothing was loaded.
    bool Open();
    // Saves into the chosen file: rich text unless its extension is .TXT
    // (any letter case), plain text in code page 1250. False when nothing
    // was saved.
    bool Save();
    bool SaveToFile(const QString& path);
    bool LoadFromFile(const QString& path);
    // Searches, ignoring case, from just after the selection's start to the
    // end; selects what it finds, else says "Text … Nenalezen !".
    bool FindText(const QString& text);
    // Stops the renderers that own the device (the universal one and the
    // nearest renderer) and notes it in the text.
    void Abort();
    // The status line: line and column of the selection start, the start
    // and the text's length.
    QString StatusText() const;
    // The code page of the selection (with cb_cp ticked) or of the whole
    // text, shown in ed_cp.
    void DetectSelectionCodePage();
    // CP852 text of the selection (or text that could be CP852) turned
    // into Windows-1250 in place.
    void TranslateSelection();

    QTextEdit* RichEdit() const { return m_edit; }
    QStatusBar* StatusBar() const { return m_status; }
    QCheckBox* WrapLines() const { return m_wrap; }
    QLineEdit* CodePageEdit() const { return m_cpEdit; }
    QCheckBox* CodePageSelection() const { return m_cpSelection; }
    QToolButton* CodePageToggle() const { return m_cpToggle; }
    QAction* Action(const QString& name) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The text of the selection or the whole text as bytes of code page
    // 1250 (one byte a character, as the old code pages were read).
    QByteArray SelectionBytes(bool& selection) const;
    bool AskToSave();
    void SetCodePageToolsVisible(bool on);

    QTextEdit* m_edit = nullptr;
    QStatusBar* m_status = nullptr;
    QCheckBox* m_wrap = nullptr;
    QLineEdit* m_cpEdit = nullptr;
    QPushButton* m_cpButton = nullptr;
    QCheckBox* m_cpSelection = nullptr;
    QPushButton* m_translate = nullptr;
    QToolButton* m_cpToggle = nullptr;
    QList<QAction*> m_actions;
    QList<QAction*> m_cpActions;  // the hidden code-page tools
    TFileChooser m_chooser;
    QString m_folder;
    qint32 m_lastColor = 0;
    bool m_loading = false;
};
