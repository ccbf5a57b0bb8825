#pragma once
// The tools that make and keep text annotation layers: one label per
// labelled shape of an element layer, its text a property of the element,
// its text kind choosing the stroke font, leader lines from the label to
// anchors that lie outside it. TCreateTextAnnotation completes and repairs
// a layer; TCreateTextAnnotationFromTextsAndLines builds one from imported
// Orvik texts and their leader lines; TCreateTextsAndLinesFromTextAnnotation
// turns a layer back into Orvik texts and lines; TSetPorostTextVisibility
// leaves one visible label per forest stand.
#include "gis/processing/analysis/textlines.h"

#include <QString>

class TGeometry;
class TGeometryAnnotationCollection;
class TGeometryElement;
class TGeometryElementCollection;
class TGeometryTextAnnotation;
class TOrvikTextElement;
class TOwnerEntity;
class TPolyLineCollection;
class TQuickEntity;
class TRectEntity;
class TRectEntityQTree;
class TTextCollection;

// Completes the annotation layer (Output, made when there is none) of the
// element layer Input: anchors that no longer belong to the layer are
// dropped, lost anchors are anchored again where an element lies, every
// labelled shape without a label gets one, and each label's kind,
// rectangle and leader lines are checked.
class TCreateTextAnnotation : public TBGIFTool {
    KAVRA_CLASS(TCreateTextAnnotation, TBGIFTool)
public:
    static void DescribeClass(TClassBuilder<TCreateTextAnnotation>& b);
    void DoIt() override;

    TGeometryElementCollection* LinkToCollection() const;
    void SetLinkToCollection(TGeometryElementCollection* c);
    // A work list, made on first read as the tool's child.
    TQuickEntity* Q();

    // The label's kind: its own Style from 1 up, else the collection's.
    qint32 KindOf(TGeometryTextAnnotation* label) const;
    // The label's rectangle as the stroke font draws its text from its
    // reference point; the reference point stays.
    void Measure(TGeometryTextAnnotation* label, bool underline = false);
    // The label's kind by the alternative and number rules, its place
    // before a linked parent label and its rectangle.
    void CHeckRectANdStyle(TGeometryTextAnnotation* label);
    // Keeps a leader line before each anchor that lies outside the label,
    // frees it before one that lies inside.
    void CheckFousy(TGeometryTextAnnotation* label);
    // The label of this tool's linked layer that owns the label; none.
    TGeometryTextAnnotation* ParentLabel(TGeometryTextAnnotation* label) const;
    // The label of the collection that owns the element; none.
    static TGeometryTextAnnotation* LabelOf(TElement* element, TEntity* collection);

    QString ElementClassName;
    QString PropertyName;
    QString AltPropertyName;
    bool GProperty = false;
    bool ByText = false;
    bool NoGeometry = false;
    qint32 Style = 0;
    qint32 AltStyle = 0;
    qint32 AltStyle1 = 0;
    qint32 Style1 = 0;
    bool CheckStyle1 = false;
    qint32 CHeckValue = 0;
    double LinkDistance = 0;
    QString UnderlinePropertyName;
    bool Link = false;
    bool NewIsInvisible = false;

protected:
    // The annotation layer the run works on, prepared as the first step of
    // a run: none when the run must stop.
    TGeometryAnnotationCollection* PrepareCollection(bool withGProperty, bool link);
    TGeometryAnnotationCollection* Collection() const;
    // The run after the collection is prepared.
    void Complete(TGeometryAnnotationCollection* collection);
    // The leading number of a text after blanks; 0 without digits.
    static qint64 LeadingNumber(const QString& text);

private:
    void DropStrangeAnchors(TGeometryAnnotationCollection* collection, TEntity* input);
    void AnchorLostAnchors(TGeometryAnnotationCollection* collection, TEntity* input);
    void CompleteObject(
        TGeometryAnnotationCollection* collection, TRectEntity* object, TGeometryElement* element);

    quint32 m_link = 0;
    quint32 m_collection = 0;
    quint32 m_q = 0;
};

// Builds the annotation layer of the element layer Input from the Orvik
// texts and leader lines of Texts: a text over its element, a text with a
// leader line whose far end lies in its element, a text beside a linked
// label and a text near a vertex of its element each become a label; then
// the run of TCreateTextAnnotation adds invisible labels for the rest.
class TCreateTextAnnotationFromTextsAndLines : public TCreateTextAnnotation {
    KAVRA_CLASS(TCreateTextAnnotationFromTextsAndLines, TCreateTextAnnotation)
public:
    static void DescribeClass(TClassBuilder<TCreateTextAnnotationFromTextsAndLines>& b);
    ~TCreateTextAnnotationFromTextsAndLines() override;
    void DoIt() override;

    TEntity* Texts() const;
    void SetTexts(TEntity* e);
    // The work lists and trees, each made on first read as the tool's child.
    TGeometryElementCollection* TXT();
    TGeometryElementCollection* LIN();
    // The leader lines no label took; made by a run.
    TEntity* NSL() const;

    double LinSnapDistance = 0;
    double LinkTolerance = 0;
    bool NoFous = false;
    bool FreeFous = false;

private:
    double SnapDistance() const { return LinSnapDistance < 1 ? 30 : LinSnapDistance; }
    double Tolerance() const { return LinkTolerance < 1 ? 2 : LinkTolerance; }
    void Analyse(TGeometryAnnotationCollection* collection);
    TGeometryTextAnnotation* LabelFromText(
        TGeometryAnnotationCollection* collection, TOrvikTextElement* text);
    bool HasText(TElement* element, const QString& text) const;
    TGeometryElement* ElementAt(TRectEntityQTree* tree, double x, double y);
    void FreeChild(quint32& handle);

    quint32 m_texts = 0;
    quint32 m_txt = 0;
    quint32 m_lin = 0;
    quint32 m_levelQT = 0;
    quint32 m_linQT = 0;
    quint32 m_linkQT = 0;
    quint32 m_nsl = 0;
};

// Turns the visible labels of the annotation layer Input into Orvik texts
// (Texts, also the Output) and their leader lines into Orvik lines (Lines).
class TCreateTextsAndLinesFromTextAnnotation : public TBGIFTool {
    KAVRA_CLASS(TCreateTextsAndLinesFromTextAnnotation, TBGIFTool)
public:
    static void DescribeClass(TClassBuilder<TCreateTextsAndLinesFromTextAnnotation>& b);
    void DoIt() override;
    // Made on first read as the tool's children; Texts is the Output.
    TTextCollection* Texts();
    TPolyLineCollection* Lines();

    qint32 LineGroup = 0;
    qint32 LineColor = 0;
    qint32 LineSymbol = 0;

private:
    quint32 m_texts = 0;
    quint32 m_lines = 0;
};

// Leaves one visible label per forest stand of several stand groups: the
// first, in the order of the stand's groups, when every label of the stand
// is visible and linked; such a stand is listed in Solved, any other in
// Touched.
class TSetPorostTextVisibility : public TTool {
    KAVRA_CLASS(TSetPorostTextVisibility, TTool)
public:
    static void DescribeClass(TClassBuilder<TSetPorostTextVisibility>& b);
    ~TSetPorostTextVisibility() override;
    void DoIt() override;

    TGeometryElementCollection* Solved() const;
    TGeometryElementCollection* Touched() const;
    TEntity* EDone() const;

    QString OutputText = QStringLiteral("Set porost text visibility");
    QString SolvedText = QStringLiteral("Solved");
    QString TouchedText = QStringLiteral("Touched");
    QString Comment;

private:
    quint32 m_solved = 0;
    quint32 m_touched = 0;
    quint32 m_done = 0;
};
