#pragma once
// The page canvas the printed documents draw on: one interface with the
// semantics of a printer's canvas (a font given by name, size in points,
// weight and turn; a pen of a width and style; a brush whose colour fills
// rectangles and the background of texts), drawn through a QPainter onto
// whatever device it paints: the preview image, an image file, the printer
// or a PDF file. A recording canvas keeps every call for tests and can
// replay them onto another canvas.
//
// Coordinates are device units; a text's y is the top of its line, as the
// printed documents lay their rows out from the top of the page downwards.
// Font names are the design names ("Arial", "ARIAL", "Arial CE"); the canvas
// resolves them through the program's font substitutions, so the preview,
// the recording and the printed page use the same installed font.
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

class QImage;
class QPainter;
class QPaintDevice;

enum class TPenStyle { Solid, Dot };
enum class TBrushStyle { Solid, Clear };

// What the canvas currently draws with.
struct TCanvasState {
    QString fontName = QStringLiteral("Arial");
    int fontSize = 10;  // points
    bool fontBold = false;
    int escapement = 0;  // tenths of a degree, counter-clockwise (0 or 900)
    int penWidth = 1;
    TPenStyle penStyle = TPenStyle::Solid;
    QColor penColor = Qt::black;
    QColor fontColor = Qt::black;
    QColor brushColor = Qt::white;
    TBrushStyle brushStyle = TBrushStyle::Solid;
};

class TCanvas {
public:
    // Draws through the painter (not owned; it must be active on its device
    // while the canvas is used); the font sizes are converted to device
    // units at `dpi` dots per inch (a size of s points is an em of
    // s * dpi / 72 device units, rounded).
    TCanvas(QPainter* painter, int dpi);
    virtual ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    int PixelsPerInch() const { return m_dpi; }
    const TCanvasState& State() const { return m_state; }
    void SetState(const TCanvasState& state) { m_state = state; }

    void SetFontName(const QString& name) { m_state.fontName = name; }
    void SetFontSize(int points) { m_state.fontSize = points; }
    void SetFontBold(bool bold) { m_state.fontBold = bold; }
    void SetFontEscapement(int tenths) { m_state.escapement = tenths; }
    void SetFontColor(const QColor& c) { m_state.fontColor = c; }
    void SetPenWidth(int width) { m_state.penWidth = width; }
    void SetPenStyle(TPenStyle style) { m_state.penStyle = style; }
    void SetPenColor(const QColor& c) { m_state.penColor = c; }
    void SetBrushColor(const QColor& c) { m_state.brushColor = c; }
    void SetBrushStyle(TBrushStyle style) { m_state.brushStyle = style; }

    // Writes the text with the top-left corner of its line at (x, y); with a
    // solid brush its cell (text width by line height) is filled with the
    // brush colour first. A turned font turns the text about (x, y).
    virtual void TextOut(int x, int y, const QString& text);
    // Width and height of the text in the current font, device units.
    virtual int TextWidth(const QString& text);
    virtual int TextHeight(const QString& text);
    // Joins the points with the pen; a dotted pen draws dots and gaps of
    // three pen widths each, so that a dotted rule stays visible at a
    // printer's resolution.
    virtual void Polyline(const std::vector<QPoint>& points);
    void Line(int x1, int y1, int x2, int y2) { Polyline({QPoint(x1, y1), QPoint(x2, y2)}); }
    // Fills the rectangle (right and bottom edges excluded) with the brush
    // colour.
    virtual void FillRect(const QRect& r);
    // Ends the page and begins the next one on a paged device; false (and
    // nothing happens) on a canvas without pages.
    virtual bool NewPage();
    // The painter drawn through: the map's print device draws on the page
    // with its own primitives (each call sets the painter's pen and brush).
    QPainter* Painter() const { return m_painter; }

protected:
    void ApplyFont();
    // The font of the current state at this canvas's resolution (kept
    // between calls while name, size and weight stay).
    const QFont& CurrentFont();

private:
    QPainter* m_painter = nullptr;
    int m_dpi = 96;
    TCanvasState m_state;
    QFont m_font;
    QString m_fontName;  // what m_font was made for
    int m_fontSize = -1;
    bool m_fontBold = false;
    // The painter's font after the canvas last set it.
    QFont m_appliedFont;
    bool m_fontApplied = false;
    // The last text measured on the painter in the applied font.
    QString m_measuredText;
    int m_measuredWidth = 0;
    bool m_measured = false;

    int MeasuredWidth(const QString& text);
};

// The font a canvas of `dpi` dots per inch makes for the state's font name,
// size and weight (not turned; the canvas turns the painter).
QFont CanvasFontOf(const TCanvasState& state, int dpi);

// One call kept by the recording canvas.
struct TCanvasOp {
    enum Kind { Text, Polyline, FillRect, NewPage } kind = Text;
    TCanvasState state;  // the state the call drew with
    QPoint at;           // Text: top-left of the line
    QString text;
    int width = 0;   // Text: its measured width
    int height = 0;  // Text: its line height
    std::vector<QPoint> points;
    QRect rect;
};

// The device rectangle a recorded text's cell covers: width by line height
// from its top-left corner, turned about that corner by the escapement.
QRect TextCellOf(const TCanvasOp& op);

// Records every drawing call with the state it was made in; texts are
// measured with the same font metrics as a painter on an image of the
// given resolution, so a recording lays out exactly as the real canvas of
// that resolution does. Draws nothing. Replay sends the calls to another
// canvas in order.
class TRecordingCanvas : public TCanvas {
public:
    explicit TRecordingCanvas(int dpi);
    ~TRecordingCanvas() override;

    void TextOut(int x, int y, const QString& text) override;
    int TextWidth(const QString& text) override;
    int TextHeight(const QString& text) override;
    void Polyline(const std::vector<QPoint>& points) override;
    void FillRect(const QRect& r) override;
    // Records a page break and answers `paged` (set at construction: false
    // imitates the preview image, which has no pages).
    bool NewPage() override;
    void SetPaged(bool paged) { m_paged = paged; }

    const std::vector<TCanvasOp>& Ops() const { return m_ops; }
    void Clear() { m_ops.clear(); }
    // The texts, in drawing order.
    std::vector<QString> Texts() const;
    // The smallest rectangle holding every text cell, line and filled
    // rectangle (empty without calls).
    QRect Bounds() const;
    void Replay(TCanvas& target) const;

private:
    std::unique_ptr<QImage> m_image;  // measures the fonts
    std::unique_ptr<QPainter> m_measure;
    std::vector<TCanvasOp> m_ops;
    bool m_paged = true;
};
