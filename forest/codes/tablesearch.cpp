/*
 * Walks a dataset row by row, comparing one field with a value. Both searches pass a match test to
 * one shared template, which moves the dataset's own cursor and so reports the row found by
 * staying on it; counting has its own loop over the rows. Without an open dataset or a known field
 * they return false or 0 before the cursor moves.
 */
#include "forest/codes/tablesearch.h"

#include "platform/tables/tables.h"

using dx::tables::TDataSet;
using dx::tables::TField;

template <class Match> bool TKSekvenFind::Find(Match match)
{
    if (!m_dataSet || m_field.isEmpty() || !m_dataSet->Active()) return false;
    TDataSet& ds = *m_dataSet;
    TField* field = ds.FindField(m_field);
    if (!field) return false;

    TDataSet::TBookmark mark = 0;
    if (m_toBack) mark = ds.GetBookmark();
    switch (m_style) {
    case FromTop:
        ds.First();
        break;
    case FromNext:
        // At the beginning (just opened or moved first) the search starts
        // on that first row.
        if (!ds.Bof()) ds.Next();
        break;
    case FromCurrent:
        break;
    }
    // With ToBack off the mark is taken after the start move: a failed FromTop call made on row 4
    // ends on row 1.
    if (!m_toBack) mark = ds.GetBookmark();

    while (!ds.Eof()) {
        if (match(*field)) {
            if (m_toBack) ds.GotoBookmark(mark);
            return true;
        }
        ds.Next();
    }
    ds.GotoBookmark(mark);
    return false;
}

bool TKSekvenFind::FindText(const QString& What, bool Rozlisovat)
{
    const QString wanted = Rozlisovat ? What : What.toUpper();
    return Find([&](TField& f) {
        const QString v = f.AsString();
        return Rozlisovat ? v == wanted : v.toUpper() == wanted;
    });
}

bool TKSekvenFind::FindNumber(double What)
{
    return Find([&](TField& f) { return f.AsFloat() == What; });
}

int TKSekvenFind::FindTextCount(const QString& What)
{
    if (!m_dataSet || m_field.isEmpty() || !m_dataSet->Active()) return 0;
    TDataSet& ds = *m_dataSet;
    TField* field = ds.FindField(m_field);
    if (!field) return 0;
    const TDataSet::TBookmark mark = ds.GetBookmark();
    int n = 0;
    for (ds.First(); !ds.Eof(); ds.Next())
        if (field->AsString() == What) ++n;
    ds.GotoBookmark(mark);
    return n;
}
