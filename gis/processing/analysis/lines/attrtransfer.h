#pragma once
// Carries chosen attributes from the lines of a source layer to the lines
// of a target layer that lie on them: each target line takes the values of
// the source line under its label point.
#include "core/tools/tool.h"

class TStringListElement;
class TRectEntityQTree;
class TFindRectEntityInQTreeByXY;

class TTransferLineAttributes : public TTool {
    KAVRA_CLASS(TTransferLineAttributes, TTool)
public:
    static void DescribeClass(TClassBuilder<TTransferLineAttributes>& b);
    void DoIt() override;

    TEntity* SourceLevel() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_source)); }
    void SetSourceLevel(TEntity* e) { m_source = ElementHandle(e); }
    TEntity* TargetLevel() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_target)); }
    void SetTargetLevel(TEntity* e) { m_target = ElementHandle(e); }
    // Name: the source's property; value: the target's. Made on first read.
    TStringListElement* TransferModel();
    bool NoTransferModel() const;
    TRectEntityQTree* SourceQT() const { return m_sourceQT; }
    void SetSourceQT(TRectEntityQTree* tree) { ExchangeFieldElement(m_sourceQT, tree); }
    TFindRectEntityInQTreeByXY* QTFinder();

    double Tolerance = 0;
    bool SilentMode = false;
    qint32 LCount = 0;

private:
    quint32 m_source = 0;
    quint32 m_target = 0;
    TStringListElement* m_transfer = nullptr;
    TRectEntityQTree* m_sourceQT = nullptr;
    TFindRectEntityInQTreeByXY* m_finder = nullptr;
};
