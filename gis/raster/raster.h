#pragma once
// Raster images as elements of the map. A TGraphicFileElement names a
// picture file and occupies a model rectangle (TBMPFileElement is the same
// for plain pictures); a TRaster is a georeferenced image (a scanned map,
// an orthophoto) read through platform/raster: while active its file is
// open and its rectangle is where its georeference puts it. Rasters of one
// directory are grouped in a TRasterCollection, collections in a
// TRasterRepository.
//
// A raster answers 0 (or false) for every value of its file while it is
// inactive; it becomes active only while the engine's option RASTER is on.
// Its failures are kept in Error: 1 the image library cannot be used, 2
// the file does not exist, 3 the file cannot be opened (the reason in
// ErrorDetail); an activation attempt clears the previous one first.
#include "gis/geometry/rectentity.h"

#include <memory>

namespace dx::raster {
class RasterFile;
}

// The file of a raster's name as it lies on the disk (any letter case,
// either separator); empty for an empty name.
QString RasterFileOnDisk(const QString& name);

class TGraphicFileElement : public TRectEntity {
    KAVRA_CLASS(TGraphicFileElement, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TGraphicFileElement>& b);

    virtual QString FileName() const { return m_fileName; }
    // The directory part of FileName with its separator; empty when the
    // name has none.
    virtual QString Path() const;
    virtual void SetFileName(const QString& value) { m_fileName = value; }
    // Keeps the file's name and puts it into the directory (a separator is
    // added after the directory when it has none: the one it uses already,
    // else "/").
    virtual void SetPath(const QString& value);

protected:
    QString m_fileName;
};

class TBMPFileElement : public TGraphicFileElement {
    KAVRA_CLASS(TBMPFileElement, TGraphicFileElement)
};

class TRaster : public TGraphicFileElement {
    KAVRA_CLASS(TRaster, TGraphicFileElement)
public:
    TRaster();
    // Deactivates the raster (its file closes).
    ~TRaster() override;
    static void DescribeClass(TClassBuilder<TRaster>& b);

    // The kinds of pixels RasTyp reports, by the old raster server's
    // numbers: 0 bilevel (drawn in Color), 1 8-bit grey, 2 8-bit palette,
    // 5 24-bit colour (3 and 4, the 4-bit kinds, are read as 8-bit).
    enum : qint16 { rtBilevel = 0, rtGrey = 1, rtPalette = 2, rtColour = 5 };

    bool Active() const { return bool(m_file); }
    // On (only while the option RASTER is on): the file is opened and the
    // rectangle taken from it; off: the file closes.
    void SetActive(bool on);
    bool WarmUp() const { return m_warm; }
    // On: the image library is made ready (Error 1 when it cannot be);
    // off: an open file closes and the raster lets go of the library.
    void SetWarmUp(bool on);

    qint32 Color() const { return m_color; }
    void SetColor(qint32 v) { m_color = v; }
    bool Invert() const { return m_invert; }
    void SetInvert(bool v) { m_invert = v; }
    // A setting kept with the raster for the program that reads it.
    qint32 RCS() const { return m_rcs; }
    void SetRCS(qint32 v) { m_rcs = v; }

    // From the file while active, 0 or false otherwise.
    qint32 FileSize() const;
    qint16 RasTyp() const;
    qint16 Compres() const;
    bool Tiled() const;
    qint32 PixelWidth() const;
    qint32 PixelHeight() const;
    // The model size of a pixel (1 without a georeference).
    double HorizRes() const;
    double VertRes() const;
    // The georeference's upper-left corner (the outer corner of the
    // upper-left pixel; 0 without a georeference).
    double OriginX() const;
    double OriginY() const;
    // The raster carries a georeference: its origin is not (0, 0), or its
    // pixels are not 1 x 1 (nor 0 x 0). False while inactive.
    bool GeoRaster() const;

    qint32 HorizDPI() const { return m_horizDPI; }
    qint32 VertDPI() const { return m_vertDPI; }
    // Kept; on an active raster without georeference the width (height)
    // becomes the pixels / n inches, or the pixels in model units for 0.
    void SetHorizDPI(qint32 n);
    void SetVertDPI(qint32 n);

    qint32 Error() const { return m_error; }
    void SetError(qint32 v) { m_error = v; }
    // "RASLIB error", "File not exists", "File open error" for the errors
    // 1, 2 and 3; empty otherwise.
    QString ErrorText() const;
    // Why the last activation failed, in words (the image library's
    // reason); empty after a success.
    QString ErrorDetail() const { return m_errorDetail; }

    // Deactivates, takes the name and is active again when it was.
    void SetFileName(const QString& value) override;
    // The file name without its directory.
    QString DisplayName() const;
    // The open file while active; none otherwise.
    dx::raster::RasterFile* File() const { return m_file.get(); }

private:
    std::unique_ptr<dx::raster::RasterFile> m_file;
    bool m_warm = false;
    qint32 m_color = 0;
    qint32 m_rcs = 0;
    qint32 m_horizDPI = 0;
    qint32 m_vertDPI = 0;
    qint32 m_error = 0;
    bool m_invert = false;
    QString m_errorDetail;
};

class TRasterCollection : public TRectEntity {
    KAVRA_CLASS(TRasterCollection, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TRasterCollection>& b);

    QString Directory() const { return m_directory; }
    // A separator is added when the directory has none at its end.
    void SetDirectory(const QString& value);
    QString Filter() const { return m_filter; }
    void SetFilter(const QString& value) { m_filter = value; }
    // Directory + "*." + Filter.
    QString DirectoryAndFilter() const;
    // "DIR/NAME.EXT" as its directory ("DIR/", empty without one) and its
    // filter (EXT in capitals, everything after the name's first dot; "*"
    // for a name without one), as SetDirectoryAndFilter takes them.
    static void SplitDirectoryAndFilter(const QString& value, QString& directory, QString& filter);
    // "C:\maps\*.tif": Directory "C:\maps\", Filter "TIF" (what follows the
    // file name's first "." in upper case, "*" for a name without one).
    void SetDirectoryAndFilter(const QString& value);

    qint32 Color = 0;
    double MaxScale = 0;
    bool Visible = false;
    QString Comment;
    bool Invert = false;

private:
    QString m_directory;
    QString m_filter;
};

class TRasterRepository : public TOwnerEntity {
    KAVRA_CLASS(TRasterRepository, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TRasterRepository>& b);

    TRasterCollection* ActualCollection() const;
    void SetActualCollection(TRasterCollection* c);
    // The collection whose DirectoryAndFilter is the text (letter case and
    // the kind of separators aside): ActualCollection first, then the
    // children in order; the one found becomes ActualCollection; none when
    // no collection matches.
    TRasterCollection* GetCollectionByDirectoryAndFilter(const QString& text);
    // The same by a directory (with a separator added when it has none)
    // and a filter (two empty filters are equal).
    TRasterCollection* GetCollectionByDirectoryAndFilter(const QString& directory, const QString& filter);
    void SetFindDirectoryAndFilter(const QString& text) { GetCollectionByDirectoryAndFilter(text); }

    QString Comment;

private:
    template <class Match> TRasterCollection* Find(const Match& match);
    quint32 m_actual = 0;  // reference number: a collection freed elsewhere is none
};

// Registers the picture and raster classes (after the geometry classes).
void RegisterRasterClasses();
