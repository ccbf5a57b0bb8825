#pragma once
// Text blocks and the dialogs of a sheet's texts. A text block is a
// multi-line text placed on a sheet, its lines held in memory or read from
// a text file; its renderer writes the lines from the top of its rectangle
// down, one line height apart. The lines are not stored with the block:
// its file name is, and setting it reads them again.
//
// TD_TxtBlkTool lets the user edit a block's lines; TVarTextDialog lets
// the user fill in the variable texts of a sheet (a title, a date) before
// it is printed. Both ask through the text dialog windows below: the
// windowed program installs Qt windows, without them the user answers
// through the user-interaction service.
#include "core/tools/tool.h"
#include "core/values/values.h"
#include "gis/geometry/rectentity.h"

#include <QStringList>

// The lines of a text block: a list of texts that keeps itself in order
// (letter case aside) while Sorted is set.
class TTextBlockLines : public TStringListElement {
    KAVRA_CLASS(TTextBlockLines, TStringListElement)
public:
    static void DescribeClass(TClassBuilder<TTextBlockLines>& b);

    bool Sorted() const { return m_sorted; }
    // Sorting is applied at once to the lines already there.
    void SetSorted(bool on);
    void AddElement(TElement* element) override;
    QStringList Texts();

private:
    bool m_sorted = false;
};

class TTextBlock : public TText {
    KAVRA_CLASS(TTextBlock, TText)
public:
    ~TTextBlock() override;
    static void DescribeClass(TClassBuilder<TTextBlock>& b);

    double LineHeight = 0.015;
    double TextHeight = 0.01;
    QString Delimiter;

    const QString& FileName() const { return m_fileName; }
    // Stores the name; when the file exists its lines replace the block's
    // (a file that cannot be read leaves them as they were).
    void SetFileName(const QString& name);
    // The list, made empty on first use.
    TTextBlockLines* Lines();
    // The former list is freed; a list nobody holds is taken over, one that
    // belongs to another element is copied. Either takes the block's
    // Sorted setting.
    void SetLines(TStringListElement* list);
    // Appends a column: with as many lines given as the block has, line i
    // becomes line i + Delimiter + given line i. Otherwise nothing changes.
    void SetLinesPlus(TStringListElement* list);
    int LinesCount() const;
    bool Sorted();
    void SetSorted(bool on);
    // The lines as texts (none without a list).
    QStringList LineTexts() const;
    // Replaces the lines.
    void SetLineTexts(const QStringList& lines);

private:
    TTextBlockLines* m_lines = nullptr;  // owned; not a child, so not stored
    QString m_fileName;
    bool m_sorted = false;
};

// The lines of a text file: byte-order marks select UTF-8 or UTF-16, else
// the bytes are code page 1250; lines end with CR LF, LF or CR, and the
// break after the last line starts none.
QStringList TextFileLinesFromBytes(const QByteArray& bytes);

// What the text dialogs ask of their windows.
class TTextDialogWindows {
public:
    virtual ~TTextDialogWindows() = default;
    // The variable-texts window "Nastavení proměnných textů": a row per
    // name with its text; on "Potvrzení" texts holds what the rows hold
    // and the answer is true, on "Storno" false.
    virtual bool EditVariableTexts(const QStringList& names, QStringList& texts) = 0;
    // The lines of a text block in an edit under the caption; true on OK.
    virtual bool EditTextBlockLines(const QString& caption, QStringList& lines) = 0;
};

// The installed windows (not owned; none goes back to the user-interaction
// service, which asks for each variable text in turn and for the lines as
// one text, a cancel being "Storno"). Answers the former ones.
TTextDialogWindows* InstallTextDialogWindows(TTextDialogWindows* windows);
TTextDialogWindows& TextDialogWindows();

// Edits the lines of the text block given as input; nothing for any other
// input. On OK the block's lines are unsorted and replaced by the edited
// ones.
class TD_TxtBlkTool : public TTool {
    KAVRA_CLASS(TD_TxtBlkTool, TTool)
public:
    void DoIt() override;
};

// The variable texts of a sheet: the input is an entity whose TText
// children are the texts.
class TVarTextDialog : public TTool {
    KAVRA_CLASS(TVarTextDialog, TTool)
public:
    TEntity* Texts() const { return dynamic_cast<TEntity*>(Input()); }
    int TextCount() const;
    TText* GetText(int index) const;
    QString GetTextName(int index) const;
    QString GetTextString(int index) const;
    void SetTextString(int index, const QString& value);
    // Nothing without texts; on "Potvrzení" every text takes its row.
    void DoIt() override;
};

// Registers the text block and its dialogs (once).
void RegisterTextBlockClasses();
