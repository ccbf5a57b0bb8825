#pragma once
// The measuring tools: vertex editors whose line is never stored. The user
// clicks the vertices, drags or deletes them as in the line editor and
// reads the running length or area in the map's status (messages 58 and
// 59, which the link tool turns into its length and area events); a right
// click or Esc starts again. Standing in for another tool, a tool hands the
// map back when a measurement ends.
#include "gis/tools/edit/polyeditor.h"

class TMeasureTool : public TPolyElementEditor {
    KAVRA_CLASS(TMeasureTool, TPolyElementEditor)
public:
    TMeasureTool();
    static void DescribeClass(TClassBuilder<TMeasureTool>& b);

    double Length() const;
    double LastLength() const;
    // The absolute area of the line taken as a ring, 0 below 1e-7.
    double Area() const;
    QString UserScript;

    // A new empty line, and the displays back at zero.
    void CreateNewObject() override;
    // The end of a measurement by a right click: the user's script, a new
    // line, and the map back to the tool this one stands in for.
    void ExecuteDialog() override;
    // The same by Esc, without the script; the tool is never left by it.
    bool ConfirmAndStore() override;
    // Nothing is asked.
    bool IsPossibleToDeactivate() override { return true; }
    void On_DeActivate() override;

private:
    void EndMeasurement(bool runScript);
};

class TMeasureLengthTool : public TMeasureTool {
    KAVRA_CLASS(TMeasureLengthTool, TMeasureTool)
public:
    void RegisterCursors() override;
    // Message 58: length, last segment and area.
    void SendInfo() override;
    void XORDraw() override;
};

class TMeasureAreaTool : public TMeasureTool {
    KAVRA_CLASS(TMeasureAreaTool, TMeasureTool)
public:
    static void DescribeClass(TClassBuilder<TMeasureAreaTool>& b);
    void RegisterCursors() override;
    // Message 59: area and last segment.
    void SendInfo() override;
    void XORDraw() override;
    bool UsePattern() const { return m_usePattern; }
    // Redrawn at once while the tool is active.
    void SetUsePattern(bool v);

private:
    bool m_usePattern = false;
};
