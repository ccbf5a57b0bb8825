/*
 * Keeps raster images as elements of the map, together with the directories they come from.
 * Activating a raster checks that its file exists, readies the raster library, opens the file and
 * takes the model rectangle from it; a failure is kept as a code with a detail text and not
 * thrown. Size, resolution and origin are read from the open file, so they are 0 while the raster
 * is closed. A collection holds a directory and a filter, and the repository finds one by these,
 * trying the collection found last before it searches its children.
 */
#include "gis/raster/raster.h"

#include "core/model/registry.h"
#include "gis/engine/options.h"
#include "platform/paths/paths.h"
#include "platform/raster/rasterfile.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace {
const char* const kUnit = "e_RASTER";

bool IsSeparator(QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); }

// Gives -1 when there is no separator. Callers add 1 to it, so the directory part then becomes
// empty and the name part the whole text.
qsizetype LastSeparator(const QString& name)
{
    return std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/')));
}

// The directory with a separator at its end: the kind it uses already,
// "/" when it has none; empty stays empty.
QString WithSeparator(const QString& directory)
{
    if (directory.isEmpty() || IsSeparator(directory.back())) return directory;
    // The last separator decides when both kinds occur: "C:\maps" becomes "C:\maps\", "data/maps"
    // becomes "data/maps/" and "maps" becomes "maps/".
    const qsizetype last = LastSeparator(directory);
    return directory + (last >= 0 ? directory[last] : QLatin1Char('/'));
}

// Names compared as the file system here sees them: both separators alike,
// letter case aside.
bool SameName(const QString& a, const QString& b)
{
    QString x = a, y = b;
    x.replace(QLatin1Char('\\'), QLatin1Char('/'));
    y.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return x.compare(y, Qt::CaseInsensitive) == 0;
}
}  // namespace

// An empty name is not resolved but stays empty, which SetActive then treats as a missing file.
QString RasterFileOnDisk(const QString& name)
{
    return name.isEmpty() ? QString() : dx::paths::resolve(name);
}

// ---------------------------------------------------------------- TGraphicFileElement

KAVRA_IMPLEMENT(TGraphicFileElement, "e_GFile")

void TGraphicFileElement::DescribeClass(TClassBuilder<TGraphicFileElement>& b)
{
    b.prop(
        "FileName", [](TGraphicFileElement* e) { return e->FileName(); },
        [](TGraphicFileElement* e, const QString& v) { e->SetFileName(v); });
    b.prop(
         "Path", [](TGraphicFileElement* e) { return e->Path(); },
         [](TGraphicFileElement* e, const QString& v) { e->SetPath(v); })
        .never();
}

// Not stored but cut from FileName with its separator: "maps/a.tif" gives "maps/", and a bare
// "a.tif" gives an empty path.
QString TGraphicFileElement::Path() const
{
    const QString name = FileName();
    return name.left(LastSeparator(name) + 1);
}

// Replaces the directory and keeps the name: "old/a.tif" with "D:\new" becomes "D:\new\a.tif". An
// empty value leaves the bare name.
void TGraphicFileElement::SetPath(const QString& value)
{
    const QString name = FileName();
    SetFileName(WithSeparator(value) + name.mid(LastSeparator(name) + 1));
}

KAVRA_IMPLEMENT(TBMPFileElement, "e_GFile")

// ---------------------------------------------------------------- TRaster

KAVRA_IMPLEMENT(TRaster, kUnit)

void TRaster::DescribeClass(TClassBuilder<TRaster>& b)
{
    b.prop("Active", &TRaster::Active, &TRaster::SetActive).never();
    b.prop("WarmUp", &TRaster::WarmUp, &TRaster::SetWarmUp).never();
    b.prop("Color", &TRaster::Color, &TRaster::SetColor);
    b.prop("RCS", &TRaster::RCS, &TRaster::SetRCS);
    b.readOnly("FileSize", &TRaster::FileSize).never();
    b.readOnly("RasTyp", &TRaster::RasTyp).never();
    b.readOnly("Compres", &TRaster::Compres).never();
    b.readOnly("Tiled", &TRaster::Tiled).never();
    b.readOnly("PixelWidth", &TRaster::PixelWidth).never();
    b.readOnly("PixelHeight", &TRaster::PixelHeight).never();
    b.readOnly("VertRes", &TRaster::VertRes).never();
    b.readOnly("HorizRes", &TRaster::HorizRes).never();
    b.readOnly("GeoRaster", &TRaster::GeoRaster).never();
    b.prop("HorizDPI", &TRaster::HorizDPI, &TRaster::SetHorizDPI);
    b.prop("VertDPI", &TRaster::VertDPI, &TRaster::SetVertDPI);
    b.prop("Error", &TRaster::Error, &TRaster::SetError);
    b.readOnly("ErrorText", &TRaster::ErrorText).never();
    b.prop("Invert", &TRaster::Invert, &TRaster::SetInvert);
}

TRaster::TRaster() = default;

TRaster::~TRaster() { SetActive(false); }

// Readies the library without opening a file; switching off also closes the file. It writes
// m_error only on failure and never clears it, so a caller that wants to see the outcome must set
// it to 0 first, as SetActive does.
void TRaster::SetWarmUp(bool on)
{
    if (on) {
        if (m_warm) return;
        QString reason;
        if (!dx::raster::InitRasterLibrary(&reason)) {
            m_error = 1;
            m_errorDetail = reason;
            m_file.reset();
            m_warm = false;
            return;
        }
        m_warm = true;
        return;
    }
    // Closing a file does not fail here; the library stays ready for others.
    m_file.reset();
    m_warm = false;
}

void TRaster::SetActive(bool on)
{
    if (!on) {
        SetWarmUp(false);
        return;
    }
    // An open raster is left as it is, with its rectangle and its error state; the same holds when
    // there is no raster support.
    if (Active() || !RasterSupport()) return;
    // A new attempt: what the last one left is forgotten.
    m_error = 0;
    m_errorDetail.clear();
    // The file is looked for before the library is readied, so a missing file gives error 2 even
    // where the library could not start.
    const QString path = RasterFileOnDisk(FileName());
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        m_error = 2;
        m_errorDetail = QStringLiteral("Soubor rastru %1 neexistuje.").arg(FileName());
        return;
    }
    SetWarmUp(true);
    // m_error was cleared above, so a value here can only come from SetWarmUp.
    if (m_error >= 1) return;
    QString reason;
    m_file = dx::raster::RasterFile::Open(path, &reason);
    if (!m_file) {
        m_error = 3;
        m_errorDetail = reason;
        // Takes back the warm-up of this attempt. The code 3 and its reason stay, as switching off
        // does not touch them.
        SetWarmUp(false);
        return;
    }
    const dx::raster::RasterInfo& info = m_file->Info();
    // The origin is the upper left corner, with y growing upwards: origin (1000, 2000), 400 x 300
    // pixels of 0.5 give x from 1000 to 1200 and y from 1850 to 2000. In the other branch the
    // pixel size may be 0, so it is not used and the same image measures 400 x 300.
    if (GeoRaster()) {
        // The outer edges of the outer pixels.
        SetByDoubleRect({info.geo.originX, info.geo.originY - info.height * info.geo.pixelHeight,
            info.geo.originX + info.width * info.geo.pixelWidth, info.geo.originY});
    } else {
        // One model unit a pixel from the origin.
        SetByDoubleRect({info.geo.originX, info.geo.originY, info.geo.originX + info.width,
            info.geo.originY + info.height});
    }
}

qint32 TRaster::FileSize() const
{
    // A file too long for 32 bits gives the greatest value, 2147483647, and does not wrap into a
    // negative size.
    return m_file ? qint32(std::min<qint64>(m_file->Info().fileSize, std::numeric_limits<qint32>::max())) : 0;
}

qint16 TRaster::RasTyp() const
{
    if (!m_file) return 0;
    switch (m_file->Info().kind) {
    case dx::raster::PixelKind::Bilevel:
        return rtBilevel;
    case dx::raster::PixelKind::Grey:
        return rtGrey;
    case dx::raster::PixelKind::Palette:
        return rtPalette;
    case dx::raster::PixelKind::Rgb:
        return rtColour;
    }
    // A kind not listed above is taken as colour.
    return rtColour;
}

qint16 TRaster::Compres() const { return m_file ? qint16(m_file->Info().compression) : 0; }
bool TRaster::Tiled() const { return m_file && m_file->Info().tiled; }
qint32 TRaster::PixelWidth() const { return m_file ? m_file->Info().width : 0; }
qint32 TRaster::PixelHeight() const { return m_file ? m_file->Info().height : 0; }
double TRaster::HorizRes() const { return m_file ? m_file->Info().geo.pixelWidth : 0; }
double TRaster::VertRes() const { return m_file ? m_file->Info().geo.pixelHeight : 0; }
double TRaster::OriginX() const { return m_file ? m_file->Info().geo.originX : 0; }
double TRaster::OriginY() const { return m_file ? m_file->Info().geo.originY : 0; }

// A raster counts as placed in the world when its origin is not (0, 0) or its pixel size is
// neither 1 x 1 nor 0 x 0. With origin (0, 0), pixels of 1 x 0.5 are enough. A closed raster is
// never placed.
bool TRaster::GeoRaster() const
{
    if (!m_file) return false;
    if (OriginX() != 0 || OriginY() != 0) return true;
    const double rx = HorizRes(), ry = VertRes();
    return !(rx == 1 && ry == 1) && !(rx == 0 && ry == 0);
}

void TRaster::SetHorizDPI(qint32 n)
{
    m_horizDPI = n;
    if (!Active() || GeoRaster()) return;
    // An inch is 0.0254 m, so 600 pixels at 300 DPI are 2 inches, or 0.0508 m. The division is
    // done in double because whole numbers would cut 500 / 300 down to 1. DPI 0 goes back to the
    // pixel size of the file.
    SetWidth(n != 0 ? PixelWidth() / double(n) * 0.0254 : PixelWidth() * HorizRes());
}

void TRaster::SetVertDPI(qint32 n)
{
    m_vertDPI = n;
    if (!Active() || GeoRaster()) return;
    // Works on the height as SetHorizDPI does on the width; each setter changes only its own
    // direction.
    SetHeight(n != 0 ? PixelHeight() / double(n) * 0.0254 : PixelHeight() * VertRes());
}

// Code 1 is set by SetWarmUp, 2 and 3 by SetActive. Any other value, 0 included, gives an empty
// text.
QString TRaster::ErrorText() const
{
    switch (m_error) {
    case 1:
        return QStringLiteral("RASLIB error");
    case 2:
        return QStringLiteral("File not exists");
    case 3:
        return QStringLiteral("File open error");
    default:
        return QString();
    }
}

// The file is closed before the name changes, so an open file always belongs to the present name.
// Only a raster that was open is opened again; if that fails, it stays closed with the new error.
void TRaster::SetFileName(const QString& value)
{
    const bool wasActive = Active();
    SetActive(false);
    TGraphicFileElement::SetFileName(value);
    if (wasActive) SetActive(true);
}

QString TRaster::DisplayName() const
{
    const QString name = FileName();
    return name.mid(LastSeparator(name) + 1);
}

// ---------------------------------------------------------------- TRasterCollection

KAVRA_IMPLEMENT(TRasterCollection, kUnit)

void TRasterCollection::DescribeClass(TClassBuilder<TRasterCollection>& b)
{
    b.prop("Directory", &TRasterCollection::Directory, &TRasterCollection::SetDirectory);
    b.prop("Filter", &TRasterCollection::Filter, &TRasterCollection::SetFilter);
    b.prop(
        "Color", [](TRasterCollection* e) { return e->Color; },
        [](TRasterCollection* e, qint32 v) { e->Color = v; });
    b.prop(
        "MaxScale", [](TRasterCollection* e) { return e->MaxScale; },
        [](TRasterCollection* e, double v) { e->MaxScale = v; });
    b.prop(
        "Visible", [](TRasterCollection* e) { return e->Visible; },
        [](TRasterCollection* e, bool v) { e->Visible = v; });
    b.prop(
        "Comment", [](TRasterCollection* e) { return e->Comment; },
        [](TRasterCollection* e, const QString& v) { e->Comment = v; });
    b.prop(
        "Invert", [](TRasterCollection* e) { return e->Invert; },
        [](TRasterCollection* e, bool v) { e->Invert = v; });
    b.prop("DirectoryAndFilter", &TRasterCollection::DirectoryAndFilter,
         &TRasterCollection::SetDirectoryAndFilter)
        .never();
}

// Keeps the directory ending with a separator or empty. DirectoryAndFilter and the search by
// directory both rely on this.
void TRasterCollection::SetDirectory(const QString& value) { m_directory = WithSeparator(value); }

QString TRasterCollection::DirectoryAndFilter() const
{
    return m_directory + QStringLiteral("*.") + m_filter;
}

void TRasterCollection::SplitDirectoryAndFilter(const QString& value, QString& directory, QString& filter)
{
    const qsizetype last = LastSeparator(value);
    directory = value.left(last + 1);
    const QString name = value.mid(last + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    filter = dot < 0 ? QStringLiteral("*") : name.mid(dot + 1).toUpper();
}

void TRasterCollection::SetDirectoryAndFilter(const QString& value)
{
    QString directory;
    SplitDirectoryAndFilter(value, directory, m_filter);
    SetDirectory(directory);
}

// ---------------------------------------------------------------- TRasterRepository

KAVRA_IMPLEMENT(TRasterRepository, kUnit)

void TRasterRepository::DescribeClass(TClassBuilder<TRasterRepository>& b)
{
    b.prop(
        "Comment", [](TRasterRepository* e) { return e->Comment; },
        [](TRasterRepository* e, const QString& v) { e->Comment = v; });
    b.prop("ActualCollection", &TRasterRepository::ActualCollection, &TRasterRepository::SetActualCollection)
        .never();
    b.writeOnly("FindDirectoryAndFilter", &TRasterRepository::SetFindDirectoryAndFilter).never();
}

// The collection is remembered by handle, not by pointer, so the result is null once the
// collection has been freed.
TRasterCollection* TRasterRepository::ActualCollection() const
{
    return dynamic_cast<TRasterCollection*>(ElementFromHandle(m_actual));
}

void TRasterRepository::SetActualCollection(TRasterCollection* c) { m_actual = ElementHandle(c); }

// The remembered collection is returned when it still matches, even if an earlier child would
// match too. Otherwise the children are searched in order and the first match is remembered; a
// search without a match leaves nothing remembered.
template <class Match> TRasterCollection* TRasterRepository::Find(const Match& match)
{
    if (TRasterCollection* actual = ActualCollection(); actual && match(actual)) return actual;
    m_actual = 0;
    for (int i = 0; i < Count(); ++i)
        if (auto* c = dynamic_cast<TRasterCollection*>(Get(i)); c && match(c)) {
            m_actual = ElementHandle(c);
            return c;
        }
    return nullptr;
}

// Compares the joined text, so "MAPS\*.tif" finds the collection of "maps/" with the filter "TIF".
TRasterCollection* TRasterRepository::GetCollectionByDirectoryAndFilter(const QString& text)
{
    return Find([&](TRasterCollection* c) { return SameName(c->DirectoryAndFilter(), text); });
}

TRasterCollection* TRasterRepository::GetCollectionByDirectoryAndFilter(
    const QString& directory, const QString& filter)
{
    // Stored directories end with a separator, so "maps" has to become "maps/" before it can
    // match. The filter is given here without the "*." in front.
    const QString dir = WithSeparator(directory);
    return Find([&](TRasterCollection* c) {
        return SameName(c->Directory(), dir) && c->Filter().compare(filter, Qt::CaseInsensitive) == 0;
    });
}

void RegisterRasterClasses()
{
    // Further calls do nothing, so each user of these classes may call this without asking whether
    // another already has.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterGeometryClasses();
    RegisterKavraClass<TGraphicFileElement>();
    RegisterKavraClass<TBMPFileElement>();
    RegisterKavraClass<TRaster>();
    RegisterKavraClass<TRasterCollection>();
    RegisterKavraClass<TRasterRepository>();
}
