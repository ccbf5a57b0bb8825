#pragma once
// The design-file import tool: a design file of version 7 read into one
// entity per design level, its cells as Orvik points, its lines, line
// strings, shapes, curves and arcs as Orvik lines, its texts as Orvik texts
// or, for the parcel-model builder, as temporary texts.
#include "core/tools/tool.h"

class TRectEntity;
class TRectangle;
class TWCS;

class TDGNImport : public TTool {
    KAVRA_CLASS(TDGNImport, TTool)
public:
    static void DescribeClass(TClassBuilder<TDGNImport>& b);
    // Reads FileName into Levels; nothing without a file name. A file that
    // cannot be read raises Exception with the reason.
    void DoIt() override;

    // The result container, named after the file, with the level entities
    // "Level 0" to "Level 63" (the empty ones freed after a run); made on
    // first read. It is the tool's output: a caller that takes it frees it.
    TRectEntity* Levels();
    // Level n (0..63), made with the container when missing.
    TEntity* GetLevel(int n);
    TEntity* TextStyles() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_textStyles)); }
    void SetTextStyles(TEntity* e) { m_textStyles = ElementHandle(e); }

    // The coordinate system of the drawing: a run takes the world's system
    // 1 (S-JTSK); none without a world that keeps systems.
    TWCS* DEZ() const;
    void SetDEZ(TWCS* wcs);
    // A new rectangle (the caller's) from corners given in the drawing's
    // system, Y and X as S-JTSK names them, converted into the model's
    // coordinates; without a system they are taken as they stand.
    TRectangle* CreateICSRect(double ymin, double xmin, double ymax, double xmax);
    // Posts the text to the protocol (engine message 8) and lets the
    // window messages run once.
    void SetProtocol(const QString& text);

    QString FileName;
    bool AsTMPText = false;
    qint32 TMPTextColor = 0;
    bool Ignore3d = false;

private:
    quint32 m_textStyles = 0;
    quint32 m_dez = 0;
};
