#pragma once
// The writer of an Orvik block: Orvik map elements stored as the records of
// the block's files, each line, area and point at the record index of its
// number, texts appended in the order written with their labels in TN.TTX.
// The records are gathered in memory and Commit writes every file whole
// under a temporary name, renamed when complete. Positions go back through
// the block's coordinate system (negated for S-JTSK, as they stand for
// Gauss-Krüger), texts' anchors included.
#include "gis/exchange/orvik/blockfiles.h"

#include <QString>
#include <QStringList>

class TOrvikAreaElement;
class TOrvikLineElement;
class TOrvikPointElement;
class TOrvikTextElement;
class TGeometry;

class TOrvikBlockWriter {
public:
    using TKohoZaco = dx::orvik::TKohoZaco;
    using TLin = dx::orvik::TLin;
    using TObdelnik = dx::orvik::TObdelnik;
    using TSour = dx::orvik::TSour;

    // rewrite: every file starts afresh; otherwise the records already in
    // the block stay and the new ones are placed among them. A folder that
    // does not exist is made with an empty block in it.
    TOrvikBlockWriter(const QString& blockDir, bool rewrite, bool gaussKruger);

    // A kind of 1 or more given to every line written by WriteLin2.
    qint16 Druh = 0;
    bool NoTopology = false;

    // A line at the record of its Cislo without links (Koho -1); false for
    // an element whose shape is no polyline of at least one vertex.
    bool WriteLin(TOrvikLineElement* element);
    // The same with the given links (Levou.Rukou, Levou.Nohou,
    // Pravou.Rukou, Pravou.Nohou).
    bool WriteLinSVazbami(TOrvikLineElement* element, const TKohoZaco (&links)[4]);
    // At the record of its Cislo with its own areas and kind (or Druh),
    // marked without topology when NoTopology is set; no links.
    bool WriteLin2(TOrvikLineElement* element);
    // The same with the links the topology gave the line's ends (none
    // when NoTopology is set).
    bool WriteLin2(TOrvikLineElement* element, const TKohoZaco (&links)[4]);
    // As WriteLin2 with the areas given on its left and right and without
    // the mark of a line without topology.
    bool WriteLinCisla(TOrvikLineElement* element, qint32 left, qint32 right);
    bool WriteLinCisla(TOrvikLineElement* element, qint32 left, qint32 right, const TKohoZaco (&links)[4]);
    bool WriteArea(TOrvikAreaElement* element, qint32 firstLine);
    bool WritePoint(TOrvikPointElement* element);
    // Appends a text box and its label; none writes the deleted
    // placeholder with the label "KAVRA 2002".
    void WriteText(TOrvikTextElement* element);

    // Writes every file changed; throws Exception when one cannot be written.
    void Commit();

    TSour ModelToSour(const TDoubleCoord& c) const { return dx::orvik::FromModel(c, m_gk); }

private:
    bool WriteLinRecord(TOrvikLineElement* element, TLin& r);
    TObdelnik RectOf(TGeometry* geometry) const;
    static void Place(
        QByteArray& file, qint64 index, int size, const char* record, int deletedAt, char deleted);

    QString m_dir;
    bool m_gk = false;
    QByteArray m_crd, m_lin, m_are, m_pnt, m_tbx, m_ttx;
    bool m_linChanged = false, m_areChanged = false, m_pntChanged = false, m_tbxChanged = false;
};
