#pragma once
// Output devices: the one interface every renderer draws through. A device
// owns a page (device units, clip rectangle, colour, resolution) and a page
// projection; renderers give model coordinates (metres, Y up) and the device
// converts them to integer device points (Y down) and clips them.
//
// TDevice draws nothing; TCanvasDevice draws through a QPainter (not owned),
// without antialiasing, so that pictures can be compared pixel by pixel;
// TBitmapDevice paints a QImage; TDevice_Device passes every call on to
// another device.
//
// Colours are the engine's integer colours: 0x00BBGGRR (red in the lowest
// byte), black 0, white 0xFFFFFF.
//
// Lines keep the classic semantics the symbol code relies on: a thin line
// does not paint its end pixel (a chain of LineTo calls paints each joint
// once), and the device keeps the current position between calls.
#include "core/model/entity.h"
#include "gis/geometry/doublecoord.h"
#include "gis/geometry/page.h"

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QPoint>

#include <functional>
#include <memory>
#include <vector>

class QImage;
class QPainter;
class TRectEntity;

QColor ColorToQColor(qint32 color);
qint32 QColorToColor(const QColor& color);

// Geometries whose vertices would take more than this many bytes as device
// points (8 bytes each) are not drawn.
inline constexpr qint64 kMaxDeviceBufferBytes = 2500000;

// The rings of an area prepared for one poly-polygon call: every ring's
// points one after another, and the number of points of each ring.
struct TPolyPolygonRings {
    std::vector<QPoint> points;
    std::vector<int> counts;
};

class TDevice : public TOwnerEntity {
    KAVRA_CLASS(TDevice, TOwnerEntity)
public:
    // Makes the page and the projection (children of the device).
    TDevice();
    static void DescribeClass(TClassBuilder<TDevice>& b);

    quint8 ANWCS() const { return m_anwcs; }
    void SetANWCS(quint8 v) { m_anwcs = v; }
    // Owned by the device, or (a forwarding device with a target) the
    // target's.
    virtual T_Page* Page() const;
    virtual TPageProjection* Projection() const;
    bool Visible() const { return m_visible; }
    virtual void SetVisible(bool v);
    // Page size in metres; 0 without a page or resolution.
    double RealWidth() const;
    double RealHeight() const;

    // The drawing tools; none here.
    virtual QPen* Pen() { return nullptr; }
    virtual QBrush* Brush() { return nullptr; }
    virtual QFont* Font() { return nullptr; }
    virtual void SetPen(const QPen&) { }
    virtual void SetBrush(const QBrush&) { }
    virtual void SetFont(const QFont&) { }
    // A model length: the pen (when there is one) becomes that many device
    // units wide (horizontal conversion), at least 1.
    virtual void SetPenWidth(double modelLength);
    virtual qint32 TextColor() { return 0; }
    virtual void SetTextColor(qint32) { }
    virtual void SetCaption(const QString&) { }
    // The painter drawn on; none here.
    virtual QPainter* Handle() { return nullptr; }

    virtual qint32 GetPixel(double, double) { return 0; }
    virtual void SetPixel(double, double, qint32) { }
    virtual void Clear() { }
    virtual void TransparencyBegin(int) { }
    virtual void TransparencyEnd() { }
    virtual void FillRect(double, double, double, double) { }
    virtual void FrameRect(double, double, double, double) { }
    virtual void WriteText(const QString&) { }
    virtual void WriteLnText(const QString&) { }
    // Degrees, counter-clockwise: the direction of the texts that follow.
    virtual void SetTextOrientation(double) { }
    virtual void LineTo(double, double) { }
    virtual void MoveTo(double, double) { }
    virtual void LineToDevice(qint32, qint32) { }
    virtual void MoveToDevice(qint32, qint32) { }
    // The rings of an area, clipped; false and nothing when none is left.
    virtual bool PrepareForPolyPolygon(TRectEntity*, TPolyPolygonRings&) { return false; }
    virtual void Polyline(TElement*) { }
    virtual void Polygon(TElement*) { }
    virtual void PolyPolygon(TElement*) { }
    virtual void Rectangle(double, double, double, double) { }
    virtual void TextOut(double, double, const QString&) { }
    virtual void TextOutDevice(qint32, qint32, const QString&) { }
    virtual qint32 TextHeight(const QString&) { return 0; }
    virtual qint32 TextWidth(const QString&) { return 0; }
    virtual double TextModelHeight(const QString&) { return 0; }
    virtual double TextModelWidth(const QString&) { return 0; }
    virtual void Draw(double, double, const QImage&) { }
    // The whole image into the rectangle; the source rectangle is not used.
    virtual void StretchDraw(double, double, double, double, const QRect&, const QImage&) { }
    virtual void DrawDevice(qint32, qint32, const QImage&) { }
    virtual void StretchDrawDevice(qint32, qint32, qint32, qint32, const QRect&, const QImage&) { }
    // XOR drawing: what is drawn twice in this mode leaves the picture as it
    // was. Only images can do it; other devices draw normally.
    virtual void SetXorMode(bool) { }
    virtual void Reset() { }
    virtual void Close() { }
    virtual void Adjust() { }
    virtual void SetupPage(TElement*) { }

    // The rotation of the view: about the projection's rotation centre by
    // its angle (radians; nothing while the angle is exactly 0). TransformOut
    // undoes TransformIn.
    void TransformIn(double& x, double& y) const;
    void TransformOut(double& x, double& y) const;
    // "ADJUST", "CLEAR", "CLOSE", "RESET" (any letter case); a failure is
    // shown to the user and goes no further.
    void SetAction(const QString& action);

private:
    void Transform(double& x, double& y, double sign) const;

    quint8 m_anwcs = 0;
    bool m_visible = false;
    // Reference numbers of the owned page and projection.
    quint32 m_page = 0;
    quint32 m_projection = 0;
};

class TCanvasDevice : public TDevice {
    KAVRA_CLASS(TCanvasDevice, TDevice)
public:
    TCanvasDevice();
    ~TCanvasDevice() override;
    static void DescribeClass(TClassBuilder<TCanvasDevice>& b);

    QPainter* Canvas() const { return m_canvas; }
    // The painter must be active while it is assigned; unless NoPageSetup
    // is set the page is taken from it (SetupPage).
    void SetCanvas(QPainter* canvas);
    bool NoPageSetup() const { return m_noPageSetup; }
    void SetNoPageSetup(bool v) { m_noPageSetup = v; }
    qint32 CurX() const { return m_ox; }
    qint32 CurY() const { return m_oy; }
    double Orientation() const { return m_orientation; }

    QPen* Pen() override { return &m_pen; }
    QBrush* Brush() override { return &m_brush; }
    QFont* Font() override { return &m_font; }
    void SetPen(const QPen& pen) override { m_pen = pen; }
    void SetBrush(const QBrush& brush) override { m_brush = brush; }
    void SetFont(const QFont& font) override { m_font = font; }
    qint32 TextColor() override { return m_textColor; }
    void SetTextColor(qint32 c) override { m_textColor = c; }
    QPainter* Handle() override { return m_canvas; }

    qint32 GetPixel(double x, double y) override;
    void SetPixel(double x, double y, qint32 color) override;
    void Clear() override;
    void FillRect(double minX, double minY, double maxX, double maxY) override;
    void FrameRect(double minX, double minY, double maxX, double maxY) override;
    void SetTextOrientation(double degrees) override;
    void LineTo(double x, double y) override;
    void MoveTo(double x, double y) override;
    void LineToDevice(qint32 x, qint32 y) override;
    void MoveToDevice(qint32 x, qint32 y) override;
    bool PrepareForPolyPolygon(TRectEntity* geometry, TPolyPolygonRings& rings) override;
    // An open chain: clipped into the pieces inside the clip rectangle,
    // never closed along it; not rotated.
    void Polyline(TElement* geometry) override;
    // Rotated, clipped and filled with the brush, outlined with the pen.
    void Polygon(TElement* geometry) override;
    // An area with its holes (Polygon for an area without).
    void PolyPolygon(TElement* geometry) override;
    void Rectangle(double x1, double y1, double x2, double y2) override;
    void TextOut(double x, double y, const QString& text) override;
    // The point is the top left of the text's box (turned with the text).
    void TextOutDevice(qint32 x, qint32 y, const QString& text) override;
    qint32 TextHeight(const QString& text) override;
    qint32 TextWidth(const QString& text) override;
    double TextModelHeight(const QString& text) override;
    double TextModelWidth(const QString& text) override;
    void Draw(double x, double y, const QImage& image) override;
    void StretchDraw(
        double x, double y, double width, double height, const QRect& source, const QImage& image) override;
    void DrawDevice(qint32 x, qint32 y, const QImage& image) override;
    void StretchDrawDevice(
        qint32 x, qint32 y, qint32 width, qint32 height, const QRect& source, const QImage& image) override;
    void SetXorMode(bool on) override;
    bool XorMode() const { return m_xor; }
    void Reset() override { Clear(); }
    // Page and clip rectangle from the painter's device (its clip when it
    // has one), resolution from its dots per inch; the projection keeps its
    // centre and scale.
    void SetupPage(TElement* sender) override;

    // The geometry's vertices as device points, not rotated, consecutive
    // equal points once, each coordinate within -32000..32000; false (and
    // nothing) for a geometry too large to buffer.
    bool FillBuffer(TElement* geometry, std::vector<QPoint>& points);

protected:
    // The vertices of a geometry as device points (rotated when asked),
    // consecutive equal points once, and the bounding rectangle of the model
    // points used. False when there are too many or fewer than minPoints.
    bool BufferPoints(TRectEntity* geometry, bool rotate, int minPoints, std::vector<QPoint>& points,
        TDoubleRect& modelBounds) const;
    // A ring clipped just outside the page's clip rectangle unless it lies
    // inside; true when it was clipped (draw it with DrawClipped).
    bool ClipRing(const TDoubleRect& modelBounds, std::vector<QPoint>& points) const;
    // Runs draw with the painter held to the clip rectangle when clipped.
    void DrawClipped(bool clipped, const std::function<void()>& draw);
    // Applies pen, brush and mode to the painter before a primitive.
    void PreparePainter(bool withBrush);
    QPen EffectivePen() const;
    // The page's clip rectangle.
    TRect ClipRect() const;

    QPainter* m_canvas = nullptr;
    bool m_noPageSetup = false;
    double m_orientation = 0;
    qint32 m_ox = 0;
    qint32 m_oy = 0;
    QPen m_pen;
    QBrush m_brush;
    QFont m_font;
    qint32 m_textColor = 0;
    bool m_xor = false;
    // The device points of the shape being drawn, kept from one shape to
    // the next so that drawing a layer does not allocate per shape.
    std::vector<QPoint> m_points;
    // Where the painter's own pen stands (the device moves it with
    // MoveToDevice and LineToDevice without moving CurX, CurY).
    QPoint m_canvasPos;
};

class TBitmapDevice : public TCanvasDevice {
    KAVRA_CLASS(TBitmapDevice, TCanvasDevice)
public:
    ~TBitmapDevice() override;
    static void DescribeClass(TClassBuilder<TBitmapDevice>& b);

    QImage* Bitmap() const { return m_bitmap; }
    // Paints the image from now on (a painter of the device's own); the
    // previous image is freed when KillBitmap is set. None: no canvas.
    void SetBitmap(QImage* bitmap);
    bool KillBitmap() const { return m_killBitmap; }
    void SetKillBitmap(bool v) { m_killBitmap = v; }
    // Ends painting so that the image can be read whole; the next drawing
    // call needs SetBitmap again.
    void ReleaseCanvas();
    // "width,height": paints from now on a new image of its own of that
    // many pixels, cleared to the page colour (freed with the device or
    // when another image comes). A size that is not two numbers from 1 to
    // 16384 raises Exception and changes nothing.
    void NewBitmap(const QString& size);
    // Writes the image (the format by the name's suffix, PNG by default);
    // painting goes on afterwards. No image or a file that cannot be
    // written raises Exception.
    void SaveToFile(const QString& fileName);

private:
    QImage* m_bitmap = nullptr;
    bool m_killBitmap = false;
    std::unique_ptr<QImage> m_ownBitmap;
    std::unique_ptr<QPainter> m_painter;
};

// Passes every call to Device; without one, nothing happens and the answers
// are none, 0 or 0.0.
class TDevice_Device : public TDevice {
    KAVRA_CLASS(TDevice_Device, TDevice)
public:
    static void DescribeClass(TClassBuilder<TDevice_Device>& b);

    TDevice* Device() const;
    // Shares the target's page, projection, ANWCS and visibility.
    void SetDevice(TDevice* device);
    T_Page* Page() const override;
    TPageProjection* Projection() const override;
    void SetVisible(bool v) override;

    QPen* Pen() override;
    QBrush* Brush() override;
    QFont* Font() override;
    void SetPen(const QPen& pen) override;
    void SetBrush(const QBrush& brush) override;
    void SetFont(const QFont& font) override;
    qint32 TextColor() override;
    void SetTextColor(qint32 c) override;
    void SetCaption(const QString& text) override;
    QPainter* Handle() override;
    qint32 GetPixel(double x, double y) override;
    void SetPixel(double x, double y, qint32 color) override;
    void Clear() override;
    void FillRect(double minX, double minY, double maxX, double maxY) override;
    void FrameRect(double minX, double minY, double maxX, double maxY) override;
    void WriteText(const QString& text) override;
    void WriteLnText(const QString& text) override;
    void SetTextOrientation(double degrees) override;
    void LineTo(double x, double y) override;
    void MoveTo(double x, double y) override;
    void LineToDevice(qint32 x, qint32 y) override;
    void MoveToDevice(qint32 x, qint32 y) override;
    bool PrepareForPolyPolygon(TRectEntity* geometry, TPolyPolygonRings& rings) override;
    void Polyline(TElement* geometry) override;
    void Polygon(TElement* geometry) override;
    void PolyPolygon(TElement* geometry) override;
    void Rectangle(double x1, double y1, double x2, double y2) override;
    void TextOut(double x, double y, const QString& text) override;
    void TextOutDevice(qint32 x, qint32 y, const QString& text) override;
    qint32 TextHeight(const QString& text) override;
    qint32 TextWidth(const QString& text) override;
    double TextModelHeight(const QString& text) override;
    double TextModelWidth(const QString& text) override;
    void Draw(double x, double y, const QImage& image) override;
    void StretchDraw(
        double x, double y, double width, double height, const QRect& source, const QImage& image) override;
    void DrawDevice(qint32 x, qint32 y, const QImage& image) override;
    void StretchDrawDevice(
        qint32 x, qint32 y, qint32 width, qint32 height, const QRect& source, const QImage& image) override;
    void SetXorMode(bool on) override;
    void Reset() override;
    void Close() override;
    void Adjust() override;
    void SetupPage(TElement* sender) override;

private:
    quint32 m_device = 0;  // reference number: a target freed elsewhere is none
};
