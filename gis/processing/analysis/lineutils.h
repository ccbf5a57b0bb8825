#pragma once
// Small batch tools over line layers: the boundary lines of an area layer,
// the area of a layer that a line bounds, lines by the names of the layers
// that use them, generalised lines, whatever a renderer draws as simple
// Orvik lines, and line elements copied from one layer to another with
// shared or with copied geometry. (The rounding of areas and sums,
// RoundToDigit, is gis/procedures/valueprocs.h.)
#include "core/tools/tool.h"

class TInterpret;
class TDevice;

// The recorded strokes, from the last to the first, each the shape of a new
// simple Orvik line (kind 1, colour 13, symbol 0) added to the output,
// whose rectangle is then updated; the tool's progress follows them.
void StrokesToSimpleLines(TTool& tool, TEntity* strokes, TEntity* output);

// The Orvik lines of Lines that bound an area of Areas (with Outer: that
// bound exactly one area of it), into ResultLines.
class TSelectAreasBorders : public TTool {
    KAVRA_CLASS(TSelectAreasBorders, TTool)
public:
    static void DescribeClass(TClassBuilder<TSelectAreasBorders>& b);
    void DoIt() override;
    // Held as the tool's child; the previous output is let go of (freed
    // unless another entity holds it).
    void SetOutput(TElement* e) override;
    TEntity* Lines() const;
    void SetLines(TEntity* e);
    TEntity* Areas() const;
    void SetAreas(TEntity* e);
    // The output, a new owner entity when there is none.
    TEntity* ResultLines();

    bool Outer = false;
    QString Comment;

private:
    quint32 m_lines = 0;
    quint32 m_areas = 0;
};

// Output: the first area among the owners of the input polyline that a
// geometry element of Layer shows (a hole stands for its area); none when
// there is none.
class TLineFindAreaForLayer : public TTool {
    KAVRA_CLASS(TLineFindAreaForLayer, TTool)
public:
    static void DescribeClass(TClassBuilder<TLineFindAreaForLayer>& b);
    void DoIt() override;
    QString NumberToPropertyName(int number) override;
    TEntity* Layer() const;
    void SetLayer(TEntity* e);

private:
    quint32 m_layer = 0;
};

// The line elements of the input whose polyline a geometry element of a
// layer named in LayerName shows, and none of a layer named in
// NotLayerName (comma texts).
class TFindLinesForLayerName : public TTool {
    KAVRA_CLASS(TFindLinesForLayerName, TTool)
public:
    static void DescribeClass(TClassBuilder<TFindLinesForLayerName>& b);
    void DoIt() override;
    QString NumberToPropertyName(int number) override;

    QString LayerName;
    QString NotLayerName;
};

// Removes the vertices of the input's lines that lie within Tolerance of a
// chord between kept vertices; the ends stay.
class TGeneralizeLines : public TTool {
    KAVRA_CLASS(TGeneralizeLines, TTool)
public:
    static void DescribeClass(TClassBuilder<TGeneralizeLines>& b);
    void DoIt() override;
    QString NumberToPropertyName(int number) override;

    double Tolerance = 0;
    QString Comment;
};

// Renders every input element through a recording device and stores every
// stroke as a simple Orvik line (kind 1, colour 13, symbol 0) in Output.
// Error 1 until the parameters were found usable.
class TCopyAsSimpleLines : public TTool {
    KAVRA_CLASS(TCopyAsSimpleLines, TTool)
public:
    static void DescribeClass(TClassBuilder<TCopyAsSimpleLines>& b);
    void DoIt() override;
    QString NumberToPropertyName(int number) override;
    TDevice* Device() const;
    void SetDevice(TDevice* d);
    // Held as the tool's child.
    TInterpret* Interpret() const;
    void SetInterpret(TInterpret* i);

    QString Comment;
    QString InterpretName;

private:
    quint32 m_device = 0;
    quint32 m_interpret = 0;
};

// Copies the geometry elements of the input into Output, each clone
// showing the same geometry; a line that Output shows already is passed
// over. The clones are also listed in NewLines unless DontSaveNewLines.
class TCopyLinesFromTo : public TTool {
    KAVRA_CLASS(TCopyLinesFromTo, TTool)
public:
    static void DescribeClass(TClassBuilder<TCopyLinesFromTo>& b);
    void DoIt() override;
    QString NumberToPropertyName(int number) override;
    TEntity* NewLines() const;
    void SetNewLines(TEntity* e);

    QString Comment;
    bool DontSaveNewLines = false;

protected:
    // The four layer checks; false (after the message) when a layer is
    // missing or no entity.
    bool CheckLayers(TEntity*& input, TEntity*& output);

private:
    quint32 m_newLines = 0;
};

// The same with a copy of every line's polyline, and no test of lines the
// target shows already.
class THardCopyLinesFromTo : public TCopyLinesFromTo {
    KAVRA_CLASS(THardCopyLinesFromTo, TCopyLinesFromTo)
public:
    void DoIt() override;
    QString NumberToPropertyName(int) override { return QStringLiteral("Output"); }
};
