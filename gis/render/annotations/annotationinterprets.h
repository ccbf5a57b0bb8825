#pragma once
// Renderers of the labels and pins that users and tools attach to map
// objects: geometry annotations as stroke-font texts of their text style
// with their leader lines, and GIS notes as a cross at the note's point
// with a pin picture above it, the note symbol's picture, the note layer's
// icon or the default pin "Bakule.png" of the engine root.
#include "gis/render/layers/orvikinterprets.h"

#include <QImage>
#include <QString>

class Tgis_Note;

// Text annotations in the stroke fonts: the text style of the label (its
// collection's when the label has none), in the renderer's colour when
// UseColor, else in the style's colour; the leader lines in the same pen.
class TGeometryTextAnnotationInterpret : public TInterpretOrvTextu {
    KAVRA_CLASS(TGeometryTextAnnotationInterpret, TInterpretOrvTextu)
public:
    // Labels of exactly that class, whose rectangle meets the visible
    // rectangle (any with NoRect).
    bool IsItsClass(TElement* element) override;
    bool QProcessBefore(TElement* element) override;
    // A visible label of a collection; a lost collection and a font file
    // that failed are told to the protocol.
    void Process(TElement* element) override;
};

// GIS notes: a cross in the layer's colour at the note's point and a pin
// picture standing on it.
class TGis_NoteInterpret : public TRectInterpret {
    KAVRA_CLASS(TGis_NoteInterpret, TRectInterpret)
public:
    // How a picture sits at the note's point: a box of W x H pixels whose
    // anchor (X, Y) lies at the point.
    struct TPictureBox {
        int W = 50;
        int H = 50;
        int X = 25;
        int Y = 0;
        bool operator==(const TPictureBox&) const = default;
    };

    // Layers of notes (exactly the collection class) and notes.
    bool IsItsClass(TElement* element) override;
    bool QGoInside(TElement*) override { return false; }
    // A collection (any kind) takes its layer's icon and colour and is not
    // drawn; a note is drawn when its point lies in the visible rectangle.
    bool QProcessBefore(TElement* element) override;
    bool CanUniGoInside(TElement* element) override;
    void ResetLayer(TElement* layer) override;
    // The default pin picture, once; the registry of user layers, the
    // bitmap symbols and the icon folder of the store directory ("ico").
    void Reset(TDevice* device) override;
    void Process(TElement* element) override;

    // What the renderer holds, for tests.
    bool HasDefaultPicture() const { return !m_default.isNull(); }
    bool DefaultPictureMissing() const { return m_defaultMissing; }
    const QString& IconDirectory() const { return m_iconDirectory; }
    TEntity* UserLayers() const;
    TEntity* SymbolSet() const;
    qint32 CrossColor() const { return m_crossColor; }
    qint32 IconCode() const { return m_iconCode; }
    const QString& IconFile() const { return m_iconFile; }
    bool HasIcon() const { return !m_icon.isNull(); }
    int SymbolPictureLoads() const { return m_symbolLoads; }

    // The size a picture of w x h pixels is drawn in the box: shrunk to fit
    // it, keeping its proportions, never enlarged.
    static QSize FittedSize(int w, int h, const TPictureBox& box);
    // The device rectangle of a picture of that drawn size at the device
    // point (a, b).
    static QRect PictureRect(int a, int b, QSize drawn, const TPictureBox& box);

private:
    // The layer's icon and colour from a collection or a layer holding one.
    void UpdateLayerIcon(TElement* element);
    void ClearIcon();
    // The picture of a file of the icon folder; a null picture when the
    // file is not there or does not read.
    QImage IconPicture(const QString& fileName) const;
    // The bitmap symbol of the code in the symbol set; false without one.
    struct TSymbolFound {
        QString fileName;
        TPictureBox box;
    };
    bool FindSymbol(qint32 code, TSymbolFound& found) const;
    void DrawNote(Tgis_Note* note);

    QImage m_default;  // "Bakule.png"
    bool m_defaultMissing = false;
    QImage m_icon;  // the icon of the current note layer
    TPictureBox m_iconBox;
    qint32 m_iconCode = 0;
    QString m_iconFile;
    QImage m_lastPicture;   // the picture of the last symbol loaded
    TPictureBox m_lastBox;  // and its box
    qint32 m_lastSymbol = 0;
    quint32 m_userLayers = 0;  // "USERLAYERS" of the object model
    quint32 m_symbols = 0;     // "SymbolZ" of the object model
    QString m_iconDirectory;
    qint32 m_crossColor = 0;
    int m_symbolLoads = 0;
};
