#pragma once
// The legend table: from the map objects of an entity, a table of rows,
// one per distinct key, each made of a sample image (a view showing a
// swatch of the object's symbology), its frame and a text naming it. The
// table is a text of the sheet: its font, colour, orientation and
// character set are those of the row texts, and its rectangle's left and
// top edges anchor the table.
#include "gis/geometry/rectentity.h"

class TSortedEntity;

class TGeometryElementTable : public TText {
    KAVRA_CLASS(TGeometryElementTable, TText)
public:
    static void DescribeClass(TClassBuilder<TGeometryElementTable>& b);

    double TextHeight = 0;
    double ImageVirtualScale = 0;
    double ImageWidth = 0;
    double ImageScale = 0;
    double ImageHeight = 0;
    double Margins = 0;
    QString Delimiter2;
    QString SortBy1;
    QString Delimiter3;
    QString Property2;
    QString Delimiter1;
    QString Property1;
    QString SortBy2;
    QString Property3;
    QString SortBy3;

    // The rows: the child "GES", made on first use, ordered by row name.
    TSortedEntity* GES();
    // Builds the table from the map objects among the entity's children
    // (nothing for none): one row per key (the SortBy properties joined),
    // taken from its first object, then placed from the top down.
    void SetEntity(TElement* entity);

private:
    QString RowText(TElement* object) const;
    QString RowKey(TElement* object) const;
    void PlaceRow(TElement* row, double x, double y);

    quint32 m_ges = 0;
};

// Registers the legend table (once).
void RegisterLegendClasses();
