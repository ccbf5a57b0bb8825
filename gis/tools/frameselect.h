#pragma once
// Frame selectors find the area unit under a model point: the map editors
// and selectors (frame tools) take the one their window makes active and
// work on what it found. TForestModelSelector searches the forest-unit model
// of the object model's "Data" down to the units of one class, remembering
// on the way the unit of a reference class it passed through.
#include "core/tools/tool.h"
#include "gis/tools/interaction.h"

class Tgis_ForestModel;
class Tgis_ForestUnit;
class Tgis_LHC;
class Tgis_LS;
class Tgis_Oddeleni;
class Tgis_Dilec;
class Tgis_Porost;
class Tgis_PorostniSkupina;

class TFrameSelector : public TTool {
    KAVRA_CLASS(TFrameSelector, TTool)
public:
    // Runs FindInput.
    TFrameSelector();
    static void DescribeClass(TClassBuilder<TFrameSelector>& b);
    // Looks for what the selector searches; nothing here.
    virtual void FindInput() { }
    void DoIt() override { }
    // The query point in model coordinates.
    double X = 0;
    double Y = 0;
};

// A map tool that works on the unit its frame selector finds.
class TFrameTool : public TInterfaceTool {
    KAVRA_CLASS(TFrameTool, TInterfaceTool)
public:
    static void DescribeClass(TClassBuilder<TFrameTool>& b);
    // Not owned; a selector freed elsewhere reads as none.
    TFrameSelector* FrameSelector() const;
    void SetFrameSelector(TFrameSelector* s) { m_selector = ElementHandle(s); }
    // The name of the frame selector the tool wants of its window.
    QString FrameName;

private:
    quint32 m_selector = 0;
};

class TForestModelSelector : public TFrameSelector {
    KAVRA_CLASS(TForestModelSelector, TFrameSelector)
public:
    // Runs its FindInput.
    TForestModelSelector();
    static void DescribeClass(TClassBuilder<TForestModelSelector>& b);

    // The first forest-unit model among the elements of the object model's
    // entity "Data"; a model other than the previous one forgets the frame.
    void FindInput() override;
    // The unit of the frame class under (X, Y); see GetFrameByXY. A point
    // that still hits the unit found last keeps it without a search.
    void DoIt() override;
    // The unit of the frame class under the point, searched from the unit
    // down; the units of the reference class on the way become
    // ActualReferenceFrame. None for no unit or one without items.
    Tgis_ForestUnit* GetFrameByXY(Tgis_ForestUnit* unit, double x, double y);

    Tgis_ForestModel* ForestModel() const;
    void SetForestModel(Tgis_ForestModel* model);
    // A registered class by name (any case), none for another name; the
    // name reads back as written.
    QString FrameClassName() const { return m_frameClassName; }
    void SetFrameClassName(const QString& name);
    QString ReferenceFrameClassName() const { return m_referenceClassName; }
    void SetReferenceFrameClassName(const QString& name);
    TElementClass FrameClass() const { return m_frameClass; }
    TElementClass ReferenceFrameClass() const { return m_referenceClass; }
    // The unit found: the tool's output.
    Tgis_ForestUnit* ActualFrame() const;
    void SetActualFrame(Tgis_ForestUnit* unit);
    Tgis_ForestUnit* ActualReferenceFrame() const;
    void SetActualReferenceFrame(Tgis_ForestUnit* unit);

    // The six unit cursors of scripts: setting one clears those below it.
    Tgis_LHC* ActualLHC() const;
    Tgis_LS* ActualLS() const;
    Tgis_Oddeleni* ActualOddeleni() const;
    Tgis_Dilec* ActualDilec() const;
    Tgis_Porost* ActualPorost() const;
    Tgis_PorostniSkupina* ActualSkupina() const;
    void SetActualLHC(Tgis_LHC* v);
    void SetActualLS(Tgis_LS* v);
    void SetActualOddeleni(Tgis_Oddeleni* v);
    void SetActualDilec(Tgis_Dilec* v);
    void SetActualPorost(Tgis_Porost* v);
    void SetActualSkupina(Tgis_PorostniSkupina* v);

private:
    void SetCursorLevel(int level, TElement* e);

    quint32 m_model = 0;
    quint32 m_reference = 0;
    quint32 m_cursors[6] = {};
    QString m_frameClassName;
    QString m_referenceClassName;
    TElementClass m_frameClass = nullptr;
    TElementClass m_referenceClass = nullptr;
};
