#pragma once
// A spreadsheet workbook in the Office Open XML format (.xlsx, .xltx): the
// zip package of XML parts read into memory, its sheets, cells, names,
// merges, row properties, page breaks and the styles the report layer
// adds. Every part and every attribute the model does not understand is
// kept and written back byte for byte where nothing changed it; a saved
// package is written whole under a temporary name and renamed.
//
// Moving rows (insert, delete, copy) moves the cells, the row properties,
// the formulas' references on every sheet, the merges, the workbook-defined
// names, the page breaks, the conditional formats, data validations and
// hyperlinks, as a spreadsheet program does.
#include "platform/archive/archive.h"
#include "platform/errors/exception.h"
#include "platform/workbook/cellref.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace dx::workbook {

// A package that cannot be read or written, a sheet or cell that does not
// exist, an operation the workbook refuses; the message says which.
class EWorkbookError : public Exception {
public:
    using Exception::Exception;
};

enum class TCellKind : quint8 { Empty, Number, String, Boolean, Error };

// One cell: its value (for a formula the value last computed), its style
// (index of the workbook's cell formats, -1 for none) and its formula.
struct TCell {
    int column = 0;
    int style = -1;
    TCellKind kind = TCellKind::Empty;
    QString value;            // the number as written, the text, "0"/"1", the error
    int sharedString = -1;    // the shared string the text stands in (its runs kept)
    int formula = -1;         // index of the workbook's formulas, -1 for none
    QString inlineXml;        // an inline rich text ("<is>...</is>") kept as it was
    QString otherAttributes;  // attributes the model does not know, as written
};

// One row that holds cells or properties.
struct TRow {
    int row = 0;
    QString attributes;        // the row's attributes but "r" and "spans", as written
    std::vector<TCell> cells;  // by column
};

// The text of a formula (without "=") and where it lives.
struct TFormula {
    QString text;
    int sheet = 0;
    QString ref;         // the range of an array formula
    QString attributes;  // further attributes, as written
    bool alive = true;
    bool changed = false;  // written or moved since its value was computed
};

// A workbook-defined name.
struct TDefinedName {
    QString name;
    int localSheet = -1;  // the sheet it belongs to, -1 for the workbook
    QString text;         // what it refers to ("List1!$A$5")
    QString attributes;   // further attributes, as written
};

// A font as the report layer sets it.
struct TFontFace {
    QString name;
    double size = 0;
    bool bold = false;
    bool italic = false;
};

class TXmlPart;
struct TSheetData;

class TWorkbook {
public:
    ~TWorkbook();
    TWorkbook(const TWorkbook&) = delete;
    TWorkbook& operator=(const TWorkbook&) = delete;

    // Opens a package; throws EWorkbookError with the reason when it is
    // unreadable, damaged, too large or not a workbook.
    // limits bound what the package may unpack to; its XML parts may hold
    // at most maxElements elements together, counted before any is read:
    // each element the model keeps (a shared string, a row, a cell, a
    // part's child) costs memory however few bytes it took, so the bytes
    // alone do not bound the memory a package makes. The workbook may hold
    // at most kMaxCells cells.
    static std::unique_ptr<TWorkbook> Open(const QString& path);
    static std::unique_ptr<TWorkbook> FromBytes(const QByteArray& bytes, const QString& name,
        const archive::TMemoryLimits& limits = DefaultLimits(), qint64 maxElements = kMaxElements);
    static archive::TMemoryLimits DefaultLimits();
    static constexpr qint64 kMaxCells = 20'000'000;
    static constexpr qint64 kMaxElements = 4'000'000;
    // Writes the package to path under a temporary name renamed when
    // complete (a template saved under another extension becomes a
    // workbook). Throws EWorkbookError.
    void Save(const QString& path);
    // The package as bytes (what Save writes).
    QByteArray ToBytes(bool asTemplate = false);

    QString fileName() const { return m_fileName; }

    int sheetCount() const;
    QString sheetName(int sheet) const;
    // The sheet of that name (letter case aside), -1 when none.
    int sheetIndex(const QString& name) const;
    // The same, throwing EWorkbookError when there is none.
    int requireSheet(const QString& name) const;

    // Cells. Rows and columns count from 1; a position outside the sheet
    // throws EWorkbookError.
    const TCell* cell(int sheet, int row, int column) const;
    // The value of a cell as text: a number in its shortest form, a
    // boolean as "True"/"False", a formula's last value; "" when empty.
    QString cellText(int sheet, int row, int column) const;
    // The formula of a cell in A1 notation without "=", "" when none.
    QString cellFormula(int sheet, int row, int column) const;
    void setText(int sheet, int row, int column, const QString& text);
    void setNumber(int sheet, int row, int column, double value);
    // A formula in A1 notation without "=".
    void setFormula(int sheet, int row, int column, const QString& formula);
    void clearCell(int sheet, int row, int column);
    const std::vector<TRow>& rows(int sheet) const;

    // Row operations.
    void insertRows(int sheet, int at, int count);
    void deleteRows(int sheet, int row1, int row2);
    // The block of cells (values, formulas moved with it, styles and the
    // merges inside it) copied over the block at destRow, destColumn of
    // destSheet; wholeRows copies the rows' properties too.
    void copyBlock(
        int sheet, const TRange& block, int destSheet, int destRow, int destColumn, bool wholeRows);
    // The height of a row in points (its own, else the sheet's default; 0
    // for a hidden row).
    double rowHeight(int sheet, int row) const;

    const std::vector<TRange>& merges(int sheet) const;
    void merge(int sheet, const TRange& range);
    // The rows above which a manual page break lies.
    std::vector<int> rowBreaks(int sheet) const;
    void addRowBreak(int sheet, int row);

    // Workbook-defined names.
    const std::vector<TDefinedName>& names() const { return m_names; }
    void addName(const TDefinedName& name);
    // The top-left cell of the range a name refers to (the workbook's name
    // first, else a sheet's; letter case aside) and the sheet it names;
    // false when the name is missing or refers to no range.
    bool findName(const QString& name, int& row, int& column, QString* sheet = nullptr) const;

    // Styles.
    // The bottom edge of a cell drawn as a continuous line of the weight
    // (the spreadsheet's weights: 1 hairline, 2 thin, -4138 medium, 4 thick).
    void setBottomBorder(int sheet, int row, int column, int weight);
    // The font of the characters first .. first + length - 1 (from 1) of a
    // cell's text; the whole cell's font when they cover it all or the cell
    // holds no text.
    void setCharactersFont(int sheet, int row, int column, int first, int length, const TFontFace& font);
    // The font of a cell's style (the workbook's first font for none).
    TFontFace cellFont(int sheet, int row, int column) const;
    // The bottom border's style name of a cell's style ("thin", ... or "").
    QString cellBottomBorder(int sheet, int row, int column) const;

    // The names of the package's parts in their order.
    QStringList partNames() const;

private:
    TWorkbook();
    struct TPrivate;
    std::unique_ptr<TPrivate> d;
    QString m_fileName;
    std::vector<TDefinedName> m_names;
    friend struct TPrivate;
};

// Whether a name is a template's extension (.xltx, .xltm).
bool IsTemplateFileName(const QString& path);

}  // namespace dx::workbook
