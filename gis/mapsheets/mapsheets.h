#pragma once
// Map sheets: desktops used as templates of map sheets, the map sheets that
// the sheet generator and filler work on (views and texts looked up by
// name), and the entity of the object model that holds the engine's map
// sheets, which the main tool opens the explorer on.
#include "gis/render/print/desktop.h"

class TView;
class TText;

// A desktop used as the template of a map sheet.
class TMapSheetTemplate : public TDesktop {
    KAVRA_CLASS(TMapSheetTemplate, TDesktop)
public:
    static void DescribeClass(TClassBuilder<TMapSheetTemplate>&) { }
};

class TmapSheet : public TMapSheetTemplate {
    KAVRA_CLASS(TmapSheet, TMapSheetTemplate)
public:
    static void DescribeClass(TClassBuilder<TmapSheet>& b);

    // The child of that name (letter case ignored) when it is a view or a
    // text; none when no child bears the name or it is of another kind.
    TView* GetViewByName(const QString& name);
    TText* GetTextByName(const QString& name);

    // Writing the text beeps and keeps it; reading gives it back.
    QString Save() const { return FSaveStr; }
    void SetSave(const QString& text);

private:
    QString FSaveStr;
};

// The map sheets of a running engine, as children.
class TMapSheets : public TOwnerEntity {
    KAVRA_CLASS(TMapSheets, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TMapSheets>&) { }
};

// Registers the three classes (without their neighbours).
void RegisterMapSheetKinds();
