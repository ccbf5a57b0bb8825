/*
 * Draws the map's text labels and notes on the device of the current drawing. Both interprets work
 * in two steps: QProcessBefore picks the elements by class and drawing rectangle, and Process
 * draws the chosen one. The note interpret also carries state between elements: Reset fetches the
 * default picture, the user layers, the symbols and the icon folder. A geometry collection passing
 * through QProcessBefore then sets the cross colour and icon for the notes that follow, so it has
 * to be met before its notes.
 */
#include "gis/render/annotations/annotationinterprets.h"

#include "core/tools/world.h"
#include "gis/annotations/annotations.h"
#include "gis/engine/palette.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/textcodes.h"
#include "gis/mapmodel/projects.h"
#include "gis/notes/notes.h"
#include "gis/render/devices/device.h"
#include "gis/render/symbols/symboltext.h"
#include "gis/views/symbolz.h"
#include "platform/encoding/codepage.h"
#include "platform/encoding/czechletters.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"

#include <QPen>

#include <cmath>

namespace {
constexpr const char* kAnnotationUnit = "i_Annotation";
constexpr const char* kNoteUnit = "i_GeometryEx";
// Length of one arm of a note's cross in device units, from the note's point outwards; it does not
// change with the map's scale.
constexpr int kCrossArm = 20;

// A picture file named relative to a folder: only a name that stays in the
// folder, is no link and is a regular file of sensible size is read.
QImage ReadPicture(const QString& directory, const QString& fileName)
{
    const QString name = dx::paths::normalize(fileName);
    // A leading slash or a colon would make the name absolute or give it a drive, and it would no
    // longer be relative to the folder.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char(':')))
        return QImage();
    // Whole parts are compared, so "../a.png" is refused while a name such as "a..b.png" passes.
    for (const QString& part : name.split(QLatin1Char('/')))
        if (part == QLatin1String("..")) return QImage();
    const QString path = dx::paths::resolve(directory + name);
    if (dx::paths::isLink(path)) return QImage();
    QByteArray bytes;
    if (!ReadSymbolFileBytes(path, bytes)) return QImage();
    // Bytes that are no readable picture give a null image as well, so callers have a single test,
    // isNull, for every kind of failure.
    return QImage::fromData(bytes);
}

// An empty path stays empty; with a separator added it would turn into the root directory.
QString WithSeparator(QString path)
{
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('/');
    return path;
}
}  // namespace

// ---------------------------------------------------------------- TGeometryTextAnnotationInterpret

KAVRA_IMPLEMENT(TGeometryTextAnnotationInterpret, kAnnotationUnit)

bool TGeometryTextAnnotationInterpret::IsItsClass(TElement* element)
{
    // The class must match exactly, a derived class does not count. This is what allows the
    // static_cast in QProcessBefore.
    return element && &element->ClassType() == &TGeometryTextAnnotation::StaticClass();
}

bool TGeometryTextAnnotationInterpret::QProcessBefore(TElement* element)
{
    if (!IsItsClass(element)) return false;
    // Without a drawing rectangle there is nothing to restrict, so every label is taken.
    if (NoRect()) return true;
    const TDoubleRect& r = Rect();
    return static_cast<TGeometryTextAnnotation*>(element)->IsOverRegion(r.MinX, r.MinY, r.MaxX, r.MaxY);
}

void TGeometryTextAnnotationInterpret::Process(TElement* element)
{
    auto* label = dynamic_cast<TGeometryTextAnnotation*>(element);
    if (!label) {
        TInterpretOrvTextu::Process(element);
        return;
    }
    TTextFont* font = TextFont();
    if (!font) return;
    // Tested before Visible, so a failed font is reported for hidden labels too.
    if (TextFontFailed(*font)) {
        Protocol(QStringLiteral("Annotation Text interpret - FontError !"));
        return;
    }
    if (!label->Visible) return;
    TGeometryAnnotationCollection* collection = label->GACollection();
    if (!collection) {
        Protocol(QStringLiteral("Annotation Text interpret - Lost collection !"));
        return;
    }
    try {
        TStrokeTextValues v;
        // A style below 1 means that the label has none of its own and takes its collection's.
        v.Druh = qint16(label->Style < 1 ? collection->Style : label->Style);
        v.Start = {label->X(), label->Y()};
        v.Direction = label->Angle;
        v.Atributy = quint8(OkT | T30 | (label->Underline ? Podtrzeni : 0));
        v.CodePage = int(TCodePage::cpLatin2);
        // The text goes from Unicode to CP1250 and from there to CP852, and has to agree with the
        // CodePage set above.
        v.Text = dx::encoding::WinToCP852(dx::encoding::toCodePage(label->Text(), "CP1250"));
        const qint32 color = Color();
        DrawStyledStrokeText(*font, v, UseColor() ? &color : nullptr);
    } catch (const std::exception&) {
        // One label that cannot be drawn does not stop the drawing.
    }
    // NoGeometry suppresses only the label's lines. The text is already drawn, and if drawing it
    // threw, the lines are still drawn.
    if (collection->NoGeometry) return;
    TDevice* device = Device();
    if (!device) return;
    for (int i = 0; i < label->Count(); ++i) {
        TElement* child = label->Get(i);
        if (!child || &child->ClassType() != &TAnnotationAbscissa::StaticClass()) continue;
        auto* line = static_cast<TAnnotationAbscissa*>(child);
        device->MoveTo(line->X1, line->Y1);
        device->LineTo(line->X2, line->Y2);
    }
}

// ---------------------------------------------------------------- TGis_NoteInterpret

KAVRA_IMPLEMENT(TGis_NoteInterpret, kNoteUnit)

bool TGis_NoteInterpret::IsItsClass(TElement* element)
{
    if (!element) return false;
    const TClassInfo* cls = &element->ClassType();
    return cls == &TGeometryElementCollection::StaticClass() || cls == &Tgis_Note::StaticClass();
}

bool TGis_NoteInterpret::QProcessBefore(TElement* element)
{
    // The collection itself is not drawn, hence false. It is caught here only to prepare the icon
    // and the cross colour for its notes.
    if (dynamic_cast<TGeometryElementCollection*>(element)) {
        UpdateLayerIcon(element);
        return false;
    }
    auto* note = dynamic_cast<Tgis_Note*>(element);
    if (!note) return false;
    try {
        if (NoRect()) return true;
        const TDoubleRect& r = Rect();
        return note->IsInsideRegion(r.MinX, r.MinY, r.MaxX, r.MaxY);
    } catch (const std::exception&) {
        return false;
    }
}

// Lets the traversal into any entity except a note, whose children are not visited.
bool TGis_NoteInterpret::CanUniGoInside(TElement* element)
{
    return dynamic_cast<TEntity*>(element) && &element->ClassType() != &Tgis_Note::StaticClass();
}

void TGis_NoteInterpret::ResetLayer(TElement* layer) { UpdateLayerIcon(layer); }

void TGis_NoteInterpret::Reset(TDevice* device)
{
    TRectInterpret::Reset(device);
    // A missing default picture leaves the notes without their pin only:
    // the registry, the symbols and the icon folder are taken all the same.
    if (m_default.isNull() && !m_defaultMissing) {
        const QString path = dx::paths::resolve(ExpandRootPath(QStringLiteral("Bakule.png")));
        QByteArray bytes;
        if (!dx::paths::isLink(path) && ReadSymbolFileBytes(path, bytes)) m_default = QImage::fromData(bytes);
        if (m_default.isNull()) m_defaultMissing = true;
    }
    TWorld* world = World();
    TEntity* model = world ? world->ObjectModel() : nullptr;
    // Kept as handles and turned into pointers only when used, by UserLayers and SymbolSet. Either
    // can give null, for instance when there is no model, and their callers test for it.
    m_userLayers = ElementHandle(model ? model->FindElementName(QStringLiteral("USERLAYERS")) : nullptr);
    m_symbols = ElementHandle(model ? model->FindElementName(QStringLiteral("SymbolZ")) : nullptr);
    // The slash at the end is needed: ReadPicture joins folder and name without adding one.
    m_iconDirectory = WithSeparator(ExpandRootPath(GetStoreDirectory())) + QStringLiteral("ico/");
}

TEntity* TGis_NoteInterpret::UserLayers() const
{
    return dynamic_cast<TEntity*>(ElementFromHandle(m_userLayers));
}

TEntity* TGis_NoteInterpret::SymbolSet() const
{
    return dynamic_cast<TEntity*>(ElementFromHandle(m_symbols));
}

QImage TGis_NoteInterpret::IconPicture(const QString& fileName) const
{
    return ReadPicture(m_iconDirectory, fileName);
}

// On false, found is left as it was.
bool TGis_NoteInterpret::FindSymbol(qint32 code, TSymbolFound& found) const
{
    auto* set = dynamic_cast<TKavra_SymbolZ*>(SymbolSet());
    TKavra_BMSymbol* symbol = set ? set->DoFindCode(code) : nullptr;
    if (!symbol) return false;
    found.fileName = symbol->FileName;
    found.box = {symbol->Width, symbol->Height, symbol->X, symbol->Y};
    return true;
}

// The code and the file name are forgotten along with the picture, so an icon that could not be
// loaded is tried again at the next update.
void TGis_NoteInterpret::ClearIcon()
{
    m_iconCode = 0;
    m_iconFile.clear();
    m_icon = QImage();
}

// Takes a geometry collection or an entity that has one as a child, as ResetLayer passes a layer.
// Without a collection the previous icon and colour stay.
void TGis_NoteInterpret::UpdateLayerIcon(TElement* element)
{
    auto* collection = dynamic_cast<TGeometryElementCollection*>(element);
    if (!collection)
        if (auto* entity = dynamic_cast<TEntity*>(element))
            collection = entity->FindChild<TGeometryElementCollection>();
    if (!collection) return;
    // Set before the options are looked up, so the crosses have their collection's colour even in
    // a layer without note options.
    m_crossColor = collection->Color;

    // The note options of the user layer the collection is named after:
    // "UD_parcels" is the layer "parcels".
    TKavra01LayerOptionsInfo* options = nullptr;
    const QString name = collection->GetName();
    // Only the first underscore divides the name: "UD_my_parcels" is the layer "my_parcels". A
    // name without one has no options and ends with no icon.
    const int underscore = name.indexOf(QLatin1Char('_'));
    TEntity* userLayers = UserLayers();
    if (underscore >= 0 && userLayers) {
        auto* layer
            = dynamic_cast<TKavra01UserLayerInfo*>(userLayers->FindElementName(name.mid(underscore + 1)));
        if (layer && layer->Count() > 0)
            options = dynamic_cast<TKavra01LayerOptionsInfo*>(layer->FindElementName(QStringLiteral("NOTE")));
    }
    if (!options) {
        ClearIcon();
        return;
    }
    // A positive symbol code takes precedence over the icon file, which is used only without one.
    if (options->IcoCode <= 0) {
        if (options->IcoFile.isEmpty()) {
            ClearIcon();
        } else if (options->IcoFile != m_iconFile) {
            m_iconFile = options->IcoFile;
            m_icon = IconPicture(m_iconFile);
            // A plain file has no symbol to give its box, so the default one is used.
            m_iconBox = TPictureBox();
            if (m_icon.isNull()) ClearIcon();
        }
        return;
    }
    if (options->IcoCode == m_iconCode) return;
    m_iconCode = options->IcoCode;
    m_icon = QImage();
    TSymbolFound found;
    if (!FindSymbol(m_iconCode, found)) {
        ClearIcon();
        return;
    }
    m_iconFile = found.fileName;
    m_iconBox = found.box;
    m_icon = IconPicture(m_iconFile);
    if (m_icon.isNull()) ClearIcon();
}

// Shrinks a picture to the box and keeps its proportions, but never enlarges it. In a box of 32 x
// 32, a picture of 100 x 50 gives the factors 0.32 and 0.64; the smaller one applies to both sides
// and the result is 32 x 16.
QSize TGis_NoteInterpret::FittedSize(int w, int h, const TPictureBox& box)
{
    if (w <= 0 || h <= 0) return QSize();
    const double fh = h > box.H ? double(box.H) / h : 1.0;
    const double fw = w > box.W ? double(box.W) / w : 1.0;
    const double f = std::min(fh, fw);
    // Halves go to the even neighbour (the default rounding mode).
    return QSize(int(std::nearbyint(w * f)), int(std::nearbyint(h * f)));
}

// Centres the drawn picture in the box and shifts it by the box's X and Y from the point (a, b).
// For the point (100, 200), a picture of 32 x 16 and a box with W 32, H 32, X 16, Y 0, the left
// edge is 100 + 0 - 16 = 84 and the top 200 + 0 + 8 - 16 = 192.
QRect TGis_NoteInterpret::PictureRect(int a, int b, QSize drawn, const TPictureBox& box)
{
    const int o = drawn.width();
    const int l = drawn.height();
    return QRect(a + (box.W - o) / 2 - box.X, b + box.Y + (box.H - l) / 2 - l, o, l);
}

void TGis_NoteInterpret::Process(TElement* element)
{
    auto* note = dynamic_cast<Tgis_Note*>(element);
    if (!note) return;
    try {
        DrawNote(note);
    } catch (const std::exception&) {
        // One note that cannot be drawn does not stop the drawing.
    }
}

// The cross comes first, so the picture lies over it, and a note without a picture still has its
// cross.
void TGis_NoteInterpret::DrawNote(Tgis_Note* note)
{
    TDevice* device = Device();
    TPageProjection* projection = device ? device->Projection() : nullptr;
    if (!projection) return;
    const TPoint p = projection->GetPagePoint(note->X(), note->Y());
    const int a = p.X;
    const int b = p.Y;
    QPen pen(ColorToQColor(m_crossColor));
    pen.setWidth(1);
    pen.setStyle(Qt::SolidLine);
    device->SetXorMode(false);
    device->SetPen(pen);
    device->MoveToDevice(a - kCrossArm, b);
    device->LineToDevice(a + kCrossArm, b);
    device->MoveToDevice(a, b - kCrossArm);
    device->LineToDevice(a, b + kCrossArm);

    // The note's own picture: its symbol's, kept while the next notes have
    // the same symbol.
    const QImage* picture = nullptr;
    TPictureBox box;
    const qint32 s = note->Symbol;
    if (s >= 1 && s == m_lastSymbol) {
        picture = &m_lastPicture;
        box = m_lastBox;
    } else if (s >= 1) {
        TSymbolFound found;
        if (FindSymbol(s, found)) {
            box = found.box;
            QImage loaded = IconPicture(found.fileName);
            if (!loaded.isNull()) {
                ++m_symbolLoads;
                m_lastPicture = std::move(loaded);
                m_lastBox = found.box;
                m_lastSymbol = s;
                // Points to the member, not to loaded, which is gone at the end of this block.
                picture = &m_lastPicture;
            }
        }
    }
    // Reached with a symbol below 1, an unknown one, or one whose picture cannot be read. The
    // layer's icon comes next, then the default picture.
    if (!picture) {
        if (!m_icon.isNull()) {
            picture = &m_icon;
            box = m_iconBox;
        } else if (!m_default.isNull()) {
            picture = &m_default;
        }
    }
    if (!picture) return;
    const QSize drawn = FittedSize(picture->width(), picture->height(), box);
    // A very thin picture can round to nothing: 100 x 1 in a box of 32 x 32 has a height of 0.32,
    // which becomes 0, and only the cross remains.
    if (drawn.isEmpty()) return;
    const QRect target = PictureRect(a, b, drawn, box);
    device->StretchDrawDevice(
        target.x(), target.y(), target.width(), target.height(), picture->rect(), *picture);
}
