#pragma once
// A whole Orvik block, or one object type of it, read into map layers:
// collections of Orvik map elements named after the block, areas made of
// their boundary lines (or as polygons) with their enclaves as holes, the
// selection (kinds, condition, rectangle, minimum size, colour and style)
// applied as the record reader applies it; elements are found again in
// the world's register of the block, so that a second import of the same
// block adds the same elements to its new layers.
#include "gis/exchange/orvik/blockreader.h"

#include <QSet>

#include "core/tools/tool.h"

class TAreaCollection;
class TBlockRegister;
class TPathRectInfoElement;
class TRaster;
class TPointCollection;
class TPolyLineCollection;
class TRectEntity;
class TTextCollection;

class TOrvikBlokReader : public TOrvikBlockReader {
    KAVRA_CLASS(TOrvikBlokReader, TOrvikBlockReader)
public:
    static void DescribeClass(TClassBuilder<TOrvikBlokReader>& b);
    TOrvikBlokReader() = default;
    // Reads the block and registers what it reads in the world's register
    // (made when the world has none).
    explicit TOrvikBlokReader(const QString& blockDir);
    void CreateBlock(const QString& blockDir);

    TCodePage CodePage() const { return Info().CodePage; }
    // Areas as polygons of their boundaries instead of areas of lines.
    bool ReadAreaAsBoundary = false;

    // Each a new collection (the caller's) of one object type, named
    // directory + " " + type (LIN, PNT, LINSYM, ARE, TXT).
    TPolyLineCollection* ReadLines();
    TPointCollection* ReadPoints();
    TPointCollection* ReadLineSymbols();
    TAreaCollection* ReadAreas();
    TTextCollection* ReadTexts();
    // "BLOK: " + directory holding the areas, lines, points and texts.
    TRectEntity* ReadBlock();

    // The area of a record with its parent read first and its hole put
    // into the parent; added to the collection when it passes. Parents are
    // followed at most kMaxParents deep and never round a circle.
    TOrvikAreaElement* ReadAreaRecord(TAreaCollection* collection, qint64 index);
    static constexpr int kMaxParents = 256;

    // The extent and the kinds of content (flags L, A, P, T) of the block
    // at the element's path, from the records alone, no element built;
    // always false.
    bool ReadBlockExts(TPathRectInfoElement* info);
    // Each pass tells whether it counted a record; an unreadable file
    // counts none.
    bool ReadLinesExtInfo(TPathRectInfoElement* info);
    bool ReadAreasExtInfo(TPathRectInfoElement* info);
    bool ReadPointsExtInfo(TPathRectInfoElement* info);
    bool ReadTextsExtInfo(TPathRectInfoElement* info);

private:
    void NameCollection(TEntity* collection, const QString& type) const;
    bool IsInRectLimits(TElement* element) const;
    QSet<qint64> m_inProgress;
};

// The block's declared rectangle in model coordinates (MinX, MinY, MaxX,
// MaxY); all zero without INFO.TXT or its key.
TDoubleRect ReadBlockRectangle(const QString& blockDir);
// True for a block without a declared extent; otherwise whether the
// rectangle overlaps the block's (closed intervals).
bool BlockOverlapsRect(const QString& blockDir, const TDoubleRect& rect);

// The register of the block in the world's register (both made when
// missing); none without a world.
TBlockRegister* WorldBlockRegister(const QString& blockDir);

// A raster file opened and made active; none when no such file exists.
TRaster* OpenRasterFile(const QString& path);

// Input: a path with its rectangle and kinds; a folder whose name ends in
// .BLK (any case) is read as a block, any other path as a raster (R).
class TGetOrvikPathExts : public TTool {
    KAVRA_CLASS(TGetOrvikPathExts, TTool)
public:
    void DoIt() override;
};
