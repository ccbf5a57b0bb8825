#pragma once
// The layer import: the user composes the lines of a model script by
// picking source files and applying the signs and items of model scripts
// to the current line. The rows and commands of the form are kept here
// without a window; the windowed program installs the window that shows
// them, and without it the user answers through the user-interaction
// service (OK or Storno, the colour as a number).
#include "core/tools/tool.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TStringListElement;

class TLayerImportForm {
public:
    explicit TLayerImportForm(int rows = 50);

    // The file types of the source list: caption and masks.
    struct TFilter {
        QString Caption;
        QString Mask;
    };
    static const QList<TFilter>& Filters();
    static QString InitialMask() { return QStringLiteral("tn.are;tn.pnt;tn.lin;tn.ttx"); }

    QStringList Rows;
    int Current = 0;
    QString ActualLayer() const;
    void SetActualLayer(const QString& text);

    // The line of a picked file (kind=folder of a block, kind=path of any
    // other file) into the current row when empty, else the first empty
    // row below, else a new last row.
    void AddSource(const QString& filePath);

    // The commands on the current line.
    void TogglePlus();
    void Wildcard();
    void ShortenPath();
    void ToggleInclude();
    void ToggleExclude();
    void SetAt();
    void SetDruh();
    // The colour dialog preset to ColorPreset(); none: cancelled (0).
    int ColorPreset() const;
    void SetColor(std::optional<int> chosen);
    void ToggleUseColor();
    void SetSymbol();
    void ToggleUseSymbol();
    void SetCondition();
    void InsertRow();
    void DeleteRow();
    void MoveUp();
    void MoveDown();

    // The rows that are not empty.
    QStringList Lines() const;

private:
    QString Name() const;
    QString Value() const;
    void SetName(const QString& name);
    void SetValue(const QString& value);
};

// Shows the form modally; true for OK. The windowed program installs a
// window; without one the user-interaction service asks.
using TLayerImportShow = std::function<bool(TLayerImportForm& form, const QString& initialDir)>;
void SetLayerImportShow(TLayerImportShow show);
// Asks for a colour preset to a value; none when cancelled.
using TLayerImportColorAsk = std::function<std::optional<int>(int preset)>;
void SetLayerImportColorAsk(TLayerImportColorAsk ask);
std::optional<int> AskLayerColor(int preset);

class TLayerImportDialog : public TTool {
    KAVRA_CLASS(TLayerImportDialog, TTool)
public:
    static void DescribeClass(TClassBuilder<TLayerImportDialog>& b);
    QString InitialDir;
    // Input: a list of whole lines (or none). Output on OK: the rows split
    // into names and values; on Storno the input split the same way.
    void DoIt() override;
};
