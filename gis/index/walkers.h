#pragma once
// Walkers over element trees specialised to polylines: they go into every
// owner entity that is not a polyline (layers, collections, map objects,
// quadtree nodes, index cells) and visit the polylines there, count them,
// show progress on large inputs and keep the wait cursor while they run. A
// line reached along several paths is handled once: the gauge walks clear
// the lines' IsDone marks first and set them as they go. On top of them:
// the rectangle search of lines and the loader of the line-end index.
#include "core/tools/recursor.h"
#include "gis/geometry/doublecoord.h"

class TAreaElement;
class TPolyLineElement;
class TSpaceLineBegEndCell;

class TProchazecObjektu : public TRecursor {
    KAVRA_CLASS(TProchazecObjektu, TRecursor)
public:
    static void DescribeClass(TClassBuilder<TProchazecObjektu>& b);
    // The walk, with the wait cursor shown until it ends (also by an error).
    void DoIt() override;
    // A shape's vertices are no children to walk: only the other children
    // of a shape are entered (its vertices stay in their compact store).
    void GoInside(TElement* element) override;

    // Progress: the maximum and the position (pending messages are processed
    // while progress is shown); the modulo is only kept.
    void GaugeMaxValue(int value);
    void GaugeSet(int pocetObjektu);
    void GaugeSetModulo(int modulo) { m_modulo = modulo; }
    int GaugeModulo() const { return m_modulo; }
    void GaugeShow() { }
    // Ends the progress display when one is shown.
    void GaugeHide();

private:
    void SetGaugeCaption(const QString& text) { SetProgressText(text); }
    void SetProtocol(const QString&) { }

    qint32 m_modulo = 0;
    int m_gaugeMax = 0;
    int m_gaugeShown = -1;
};

class TProchazecLinii : public TProchazecObjektu {
    KAVRA_CLASS(TProchazecLinii, TProchazecObjektu)
public:
    bool QGoInside(TElement* element) override;
    bool QProcessBefore(TElement* element) override;
    void Process(TElement* element) override;
    // Lines visited so far.
    int PocetLinii() const { return m_pocetLinii; }

protected:
    // The polyline step of each class.
    virtual void ProcessLine(TPolyLineElement* line);
    int m_pocetLinii = 0;
};

// Counts the lines and clears their IsDone marks.
class TOznacLinie : public TProchazecLinii {
    KAVRA_CLASS(TOznacLinie, TProchazecLinii)
protected:
    void ProcessLine(TPolyLineElement* line) override;
};

// A counting pre-walk that clears the marks, progress over more than 100
// lines, then the walk.
class TProchazecLiniiGauge : public TProchazecLinii {
    KAVRA_CLASS(TProchazecLiniiGauge, TProchazecLinii)
public:
    void DoIt() override;
};

// The lines under the input whose box meets the search rectangle (closed),
// each once, into the output collection (a new line string, a child of the
// searcher, when there is none). A rectangle of four zeros takes every line.
class THledacLinii : public TProchazecLiniiGauge {
    KAVRA_CLASS(THledacLinii, TProchazecLiniiGauge)
public:
    void SetRect(double minX, double minY, double maxX, double maxY) { m_rect = {minX, minY, maxX, maxY}; }
    void DoIt() override;
    TEntity* NalezeneLinie() const { return m_found; }

protected:
    void ProcessLine(TPolyLineElement* line) override;

private:
    TDoubleRect m_rect;
    TEntity* m_found = nullptr;
};

// Builds the line-end index ("QTREE") over the extent of the first parameter
// (or of the input) and files both ends of every line under the input; the
// index becomes the output, and the caller frees it. A failure is shown, and
// an index that misses ends says that it is incomplete.
class TReadLinesIntoQTree : public TProchazecLiniiGauge {
    KAVRA_CLASS(TReadLinesIntoQTree, TProchazecLiniiGauge)
public:
    void DoIt() override;
    TSpaceLineBegEndCell* QTree() const { return m_qtree; }

protected:
    void ProcessLine(TPolyLineElement* line) override;

private:
    TSpaceLineBegEndCell* m_qtree = nullptr;
};

class TProchazecPloch : public TProchazecObjektu {
    KAVRA_CLASS(TProchazecPloch, TProchazecObjektu)
public:
    bool QGoInside(TElement* element) override;
    bool QProcessBefore(TElement* element) override;
    void Process(TElement* element) override;
    // Areas visited since the walker was made.
    int PocetPloch() const { return m_pocetPloch; }

protected:
    // The area step of each class.
    virtual void ProcessArea(TAreaElement* area);
    int m_pocetPloch = 0;
};

// Counts the areas and clears their IsDone marks.
class TOznacPlochy : public TProchazecPloch {
    KAVRA_CLASS(TOznacPlochy, TProchazecPloch)
protected:
    void ProcessArea(TAreaElement* area) override;
};

// A counting pre-walk that clears the marks, progress over more than 100
// areas, then the walk.
class TProchazecPlochGauge : public TProchazecPloch {
    KAVRA_CLASS(TProchazecPlochGauge, TProchazecPloch)
public:
    void DoIt() override;
};

// The areas under an entity whose box meets the search rectangle (closed),
// each once, into the output collection (a new area string, a child of the
// searcher, when there is none); holes only with IncludeHoles. A rectangle
// of four zeros takes every area.
class THledacPloch : public TProchazecPlochGauge {
    KAVRA_CLASS(THledacPloch, TProchazecPlochGauge)
public:
    static void DescribeClass(TClassBuilder<THledacPloch>& b);
    void SetRect(double minX, double minY, double maxX, double maxY) { m_rect = {minX, minY, maxX, maxY}; }
    void DoIt() override;
    bool IncludeHoles() const { return m_includeHoles; }
    void SetIncludeHoles(bool v) { m_includeHoles = v; }
    TEntity* AreaString() const { return m_found; }

protected:
    void ProcessArea(TAreaElement* area) override;

private:
    bool m_includeHoles = false;
    TDoubleRect m_rect;
    TEntity* m_found = nullptr;
};
