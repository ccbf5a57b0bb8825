#pragma once
// Sequential search in any open dataset: walks it row by row comparing one
// field with a value. The code lists use it where no index serves (the text
// of a code, how often a value occurs).
#include <QString>

namespace dx::tables {
class TDataSet;
}

// Where a search starts.
enum TFindStyle { FromCurrent = 0, FromTop = 1, FromNext = 2 };

class TKSekvenFind {
public:
    TKSekvenFind() = default;

    // The dataset searched (not owned); none by default.
    dx::tables::TDataSet* DataSource() const { return m_dataSet; }
    void SetDataSource(dx::tables::TDataSet* dataSet) { m_dataSet = dataSet; }
    // The field compared.
    QString DataField() const { return m_field; }
    void SetDataField(const QString& field) { m_field = field; }
    TFindStyle FindStyle() const { return m_style; }
    void SetFindStyle(TFindStyle style) { m_style = style; }
    // Return to the starting row after a successful search.
    bool ToBack() const { return m_toBack; }
    void SetToBack(bool on) { m_toBack = on; }

    // Moves to the next row (from the start position) whose field text
    // equals What: exactly with Rozlisovat, else both upper-cased. On
    // failure the cursor goes back to the start position (to the row of the
    // call with ToBack on).
    bool FindText(const QString& What, bool Rozlisovat);
    // The same comparing the field's number with What for exact equality.
    bool FindNumber(double What);
    // Rows whose field text equals What exactly; the cursor stays.
    int FindTextCount(const QString& What);

private:
    template <class Match> bool Find(Match match);

    dx::tables::TDataSet* m_dataSet = nullptr;
    QString m_field;
    TFindStyle m_style = FromCurrent;
    bool m_toBack = false;
};
