#pragma once
// Map sheet templates and the map sheet filler. A template is a parameter
// file whose sections name element classes ("TMAPA" the sheet itself) and
// whose parameter lines set their published properties; its ".MSI" file
// beside it adds an information view and names elements to remove. The
// filler makes the sheet of a template for a sheet of a map-sheet grid:
// the target view centred on the grid sheet, the views' model scripts
// filled with the data files of a data directory (through the directory's
// "MIND" index when it has one) and their data read.
#include "core/tools/technology.h"

class TDesktop;
class TRectEntity;
class TView;
class TCteniParametru;

class TMSTemplateGenerator : public TTechnology {
    KAVRA_CLASS(TMSTemplateGenerator, TTechnology)
public:
    static void DescribeClass(TClassBuilder<TMSTemplateGenerator>& b);
    // Output: the sheet of TemplateFileName (none without a template or a
    // sheet in it); the caller owns it.
    void DoIt() override;
    // The same from a template's bytes (the ".MSI" file is looked for
    // beside TemplateFileName).
    TDesktop* BuildFromBytes(const QByteArray& bytes);

    double DeltaX = 0;
    double DeltaY = 0;
    QString TemplateFileName;

protected:
    virtual TElement* CreateText();
    virtual TElement* CreateGraphicFile();
    virtual TElement* CreateDrawRectangle();

private:
    // Reads the parameter lines of the current section into the element;
    // false when the reader ran out of lines.
    void ReadParameters(TCteniParametru& reader, TElement* element, bool view);
    void ApplyMsi(TDesktop* sheet);
    int m_depth = 0;  // of nested templates
};

class TMapSheetFiller : public TTool {
    KAVRA_CLASS(TMapSheetFiller, TTool)
public:
    static void DescribeClass(TClassBuilder<TMapSheetFiller>& b);
    // A map space (or none) replaces the map space; a string element
    // replaces the parameter of its name.
    void SetInput(TElement* e) override;
    // Output: the filled sheet; the caller owns it.
    void DoIt() override;

    TRectEntity* MapSpace() const;
    QString Parameter(const QString& name) const;
    // The "Seznam" list of the directory's MIND index, none without one.
    TEntity* MindList(const QString& directory);

    bool FillGraphics = false;
    bool NoMIND = false;
    QString ActualDataDir;

private:
    TEntity* MINDs();
    // Loads "MIND.mix" of the directory; empty reason when it is good,
    // stale set when only its fingerprint is off.
    TElement* LoadMind(const QString& directory, QString& reason, bool& stale);
    bool RunIndexScript(const QString& script, const QString& file);
    void FillViews(TEntity* sheet, const QString& defaultDir);
    void ReadViews(TEntity* sheet);

    quint32 m_mapSpace = 0;
};

class TMapCreator : public TTool {
    KAVRA_CLASS(TMapCreator, TTool)
public:
    static void DescribeClass(TClassBuilder<TMapCreator>& b);
    void DoIt() override;

    QString DataDirectory;
    QString TemplateName;
    bool FillGraphics = true;
    bool NoMIND = false;
};

void RegisterSheetFillerClasses();
