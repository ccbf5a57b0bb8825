#pragma once
// The export of Orvik map elements into a block: lines with the links the
// topology gives their ends, areas with their boundary lines and the areas
// on either side of each, points. Each object is numbered by its ID (the
// record index its writer uses), optionally given its attribute record in
// the block's table of its kind, and every record file a run writes starts
// afresh in an S-JTSK block.
#include "core/tools/tool.h"
#include "gis/exchange/orvik/blockfiles.h"

#include <QHash>

#include <array>
#include <functional>

class TBlockRegister;
class TDynamicProperties;
class TExportDBFClass;
class TOrvikAreaElement;
class TOrvikElement;
class TOrvikLineElement;

class TExportElements : public TTool {
    KAVRA_CLASS(TExportElements, TTool)
};

class TExportOrvikElements : public TExportElements {
    KAVRA_CLASS(TExportOrvikElements, TExportElements)
public:
    static void DescribeClass(TClassBuilder<TExportOrvikElements>& b);
    ~TExportOrvikElements() override;

    QString BlockName;
    QString ControlDir;
    bool ExportDBF = false;
    bool CreateFromSource = false;
    qint32 JedenDruh = 0;
    bool RegisterObject = false;
    bool PlochyVHa = false;
    qint32 RoundArea = 0;
    bool BothSources = false;
    // Called before an object is written with the object and the dynamic
    // properties its attribute record takes; what it throws is ignored.
    std::function<void(TElement*, TDynamicProperties*)> OnExportObject;

    TDynamicProperties* DynamicProps();
    // The register of BlockName, as the block's readers find it.
    TBlockRegister* Register() const;

    virtual void UseExportDBFClass(TElement* object);
    virtual void ExportObject(TElement* object);
    virtual void DoBeforeExport(TElement* object);

protected:
    // The input's elements, or none when the run has nothing to do.
    TEntity* ExportInput() const;

private:
    TDynamicProperties* m_dynamicProps = nullptr;
};

// The name of a block folder: BlockDir\BlockName.BLK.
class TExpBlockName : public TNameElement {
    KAVRA_CLASS(TExpBlockName, TNameElement)
public:
    static void DescribeClass(TClassBuilder<TExpBlockName>& b);
    QString FullBlockName() const;
    QString BlockDir;
    QString BlockName;
};

// Numbers the Orvik lines of the input 1, 2, … in input order (ID and
// Cislo) and finds their links: at each end the next line to the left and
// to the right round the topology node there. An end without a node keeps
// its links; with NoTopology every link is none.
class TPrepareExportLinesToOrvik : public TTool {
    KAVRA_CLASS(TPrepareExportLinesToOrvik, TTool)
public:
    static void DescribeClass(TClassBuilder<TPrepareExportLinesToOrvik>& b);
    void DoIt() override;
    bool NoTopology = false;
    using TLinks
        = std::array<dx::orvik::TKohoZaco, 4>;  // Levou.Rukou, Levou.Nohou, Pravou.Rukou, Pravou.Nohou
    // The links found for each line of the last run.
    QHash<TOrvikLineElement*, TLinks> Links;
};

class TExportLinesToOrvik : public TExportOrvikElements {
    KAVRA_CLASS(TExportLinesToOrvik, TExportOrvikElements)
public:
    static void DescribeClass(TClassBuilder<TExportLinesToOrvik>& b);
    void DoIt() override;
    bool NoTopology = false;
};

// Numbers the areas of the input that are not holes (ID and Cislo 1, 2,
// …), gives an area with holes HasChildren and every area reached from its
// hole rings through shared lines PaterNo (the property PATERNO) = its
// number. Lines: the boundary lines, extracted from the areas when unset.
class TPrepareExportAreasToOrvik : public TTool {
    KAVRA_CLASS(TPrepareExportAreasToOrvik, TTool)
public:
    static void DescribeClass(TClassBuilder<TPrepareExportAreasToOrvik>& b);
    ~TPrepareExportAreasToOrvik() override;
    void DoIt() override;
    TEntity* Lines();
    void SetLines(TEntity* lines);
    // The extracted lines become the caller's.
    TEntity* TakeLines();
    qint32 Druh = 0;

private:
    void NumberArea(TOrvikAreaElement* area, qint32& number);
    TEntity* m_lines = nullptr;
    bool m_ownsLines = false;
};

class TExportAreasToOrvik : public TExportOrvikElements {
    KAVRA_CLASS(TExportAreasToOrvik, TExportOrvikElements)
public:
    static void DescribeClass(TClassBuilder<TExportAreasToOrvik>& b);
    void DoIt() override;
    virtual void ExportBoundaryLines();
    virtual void ExportAreaRecords();

    TEntity* Lines = nullptr;  // not owned
    qint16 DruhLinii = 0;
    bool DBFLinii = false;
    qint16 DruhPloch = 0;
    QString AreaExportComment;
    QString LinesExportComment;

private:
    // The number of the input's area on that side of the line; -1 for none.
    qint32 AreaNumberOnSide(TOrvikLineElement* line, bool left) const;
    QHash<TOrvikLineElement*, TPrepareExportLinesToOrvik::TLinks> m_links;
};

class TMovedItemContainer;
class TRectEntityQTree;

// The area export whose areas take the attributes of the Orvik areas of a
// quadtree that hold their reference points: the pairs of the transfer
// list "P" + kind (four digits) + ".TDS" of ControlDir name which property
// of such an area goes into which field of the object's record (sources
// beginning with "*" and properties the area lacks skipped). Without
// ExportDBF those values become the object's own properties.
class TExportAreasToOrvikPropsFromAreaQTree : public TExportAreasToOrvik {
    KAVRA_CLASS(TExportAreasToOrvikPropsFromAreaQTree, TExportAreasToOrvik)
public:
    static void DescribeClass(TClassBuilder<TExportAreasToOrvikPropsFromAreaQTree>& b);
    ~TExportAreasToOrvikPropsFromAreaQTree() override;
    TRectEntityQTree* AreaQTree() const;
    void SetAreaQTree(TRectEntityQTree* qtree);
    void ExportObject(TElement* object) override;
    // The transfer list of the kind: read from its file when that exists
    // and was not the last one read; else the list held (none at first).
    TMovedItemContainer* GetTransferScript(qint32 kind);
    void AddAreaProps(qint32 kind, TOrvikAreaElement* area);

private:
    quint32 m_qtree = 0;
    TMovedItemContainer* m_transfer = nullptr;
};

class TExportPointsToOrvik : public TExportOrvikElements {
    KAVRA_CLASS(TExportPointsToOrvik, TExportOrvikElements)
public:
    void DoIt() override;
    virtual void ExportPoints();
};
