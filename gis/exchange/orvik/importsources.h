#pragma once
// The description of what an import takes from an Orvik data set: the
// block folders, the symbol libraries and the raster files, each an
// ordered list of paths that scripts fill one path at a time.
#include "core/model/entity.h"

#include <QString>

// One path of a list.
class TImportSourceNode : public TOwnerElement {
    KAVRA_CLASS(TImportSourceNode, TOwnerElement)
public:
    static void DescribeClass(TClassBuilder<TImportSourceNode>& b);
    QString SourcePath;
};

// An ordered list of paths.
class TImportSource : public TOwnerEntity {
    KAVRA_CLASS(TImportSource, TOwnerEntity)
public:
    // An empty path adds nothing; any other becomes the last node.
    virtual void AddItem(const QString& path);
    // The node at an index; none outside the list.
    TImportSourceNode* GetItem(int index);
};

class TOrvikImportBlocks : public TImportSource {
    KAVRA_CLASS(TOrvikImportBlocks, TImportSource)
};

class TOrvikImportLibraries : public TImportSource {
    KAVRA_CLASS(TOrvikImportLibraries, TImportSource)
};

class TOrvikImportRasters : public TImportSource {
    KAVRA_CLASS(TOrvikImportRasters, TImportSource)
};

// The three lists of an Orvik data set. A list is made, as a child of the
// source, when it is first read; a list given from outside is only
// referred to, and one made here is freed when another takes its place.
class TOrvikImportSource : public TImportSource {
    KAVRA_CLASS(TOrvikImportSource, TImportSource)
public:
    static void DescribeClass(TClassBuilder<TOrvikImportSource>& b);

    TOrvikImportBlocks* Blocks();
    TOrvikImportLibraries* Libraries();
    TOrvikImportRasters* Rasters();
    void SetBlocks(TOrvikImportBlocks* list) { Replace(m_blocks, list); }
    void SetLibraries(TOrvikImportLibraries* list) { Replace(m_libraries, list); }
    void SetRasters(TOrvikImportRasters* list) { Replace(m_rasters, list); }

    // Each appends one path to its list (making the list).
    void NewBlock(const QString& path) { Blocks()->AddItem(path); }
    void NewLibrary(const QString& path) { Libraries()->AddItem(path); }
    void NewRaster(const QString& path) { Rasters()->AddItem(path); }

    // True while the list is not made or holds no path.
    bool NoBlocks() const { return IsEmptyList(m_blocks); }
    bool NoLibraries() const { return IsEmptyList(m_libraries); }
    bool NoRasters() const { return IsEmptyList(m_rasters); }

private:
    template <class L> L* List(quint32& handle);
    void Replace(quint32& handle, TImportSource* list);
    static bool IsEmptyList(quint32 handle);

    quint32 m_blocks = 0, m_libraries = 0, m_rasters = 0;
};

void RegisterImportSourceClasses();
