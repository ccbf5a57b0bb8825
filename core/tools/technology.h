#pragma once
// Technologies: tools that own and run sub-tools. Sub-tools live in an
// envelope entity whose single owner is the technology, so a sub-tool that
// quits tells the technology, which frees it.
#include "core/tools/tool.h"

class TTools : public TEnvelopeEntity {
    KAVRA_CLASS(TTools, TEnvelopeEntity)
};

class TTechnology : public TTool {
    KAVRA_CLASS(TTechnology, TTool)
public:
    static void DescribeClass(TClassBuilder<TTechnology>& b);

    virtual TTool* GetActiveTool();
    virtual int GetActiveToolIndex() { return m_activeIndex; }
    virtual void SetActiveTool(TTool* tool);
    virtual void SetActiveToolIndex(int index);
    virtual void SetToolToAdd(TTool* tool) { AddTool(tool); }
    virtual TTool* AddTool(TTool* tool);
    virtual TTool* CreateToolByModel(TToolModel* model);
    virtual TTool* CreateTool(const QString& className, const QString& name);
    virtual TTool* InsertTool(int index, TTool* tool);
    virtual void RemoveTool(TTool* tool);
    virtual void FreeTool(TTool* tool);

    TTools* Tools();
    void SetTools(TTools* tools);
    TTool* Tool(int index);
    void SetTool(int index, TTool* tool);
    bool NoTools() const;
    int ToolCount() const;
    TTool* GetToolByName(const QString& name);
    void ExchangeFieldTool(TTool*& field, TTool* tool);

    void on_tm_EndTask(TKavraMessage*& message, bool& handled) override;
    bool IsPossibleToQuit() override;
    bool ReadyForZeroActivity() override;
    void EndZeroActivity() override;
    void CreateSelfByModel() override;
    void CreateDynamicPart() override;
    void DestroyDynamicPart() override;
    void UpdateModel() override;

private:
    // The sub-tool entity and the else-tool below are kept by reference
    // number: one freed through the entity commands reads as absent.
    TTools* heldTools() const { return dynamic_cast<TTools*>(ElementFromHandle(m_tools)); }
    quint32 m_tools = 0;
    int m_activeIndex = 0;
};

// Runs every sub-tool in turn, each on the previous one's output.
class TSeqTechnology : public TTechnology {
    KAVRA_CLASS(TSeqTechnology, TTechnology)
public:
    void DoIt() override;
};

// Runs the sub-tool at SelIndex, or ElseTool when there is none.
class TSelectTechnology : public TTechnology {
    KAVRA_CLASS(TSelectTechnology, TTechnology)
public:
    static void DescribeClass(TClassBuilder<TSelectTechnology>& b);
    void DoIt() override;
    int SelIndex = 0;
    TTool* ElseTool() const { return dynamic_cast<TTool*>(ElementFromHandle(m_elseTool)); }
    void SetElseTool(TTool* tool);

private:
    quint32 m_elseTool = 0;
};
