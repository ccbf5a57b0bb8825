#pragma once
// The peer of the grid benchmarks: a plain table model over a vector of
// row texts, for a QTableView.
#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

namespace bench {

class TextModel : public QAbstractTableModel {
public:
    std::vector<QStringList> rows;
    QStringList headings;
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& p = {}) const override
    {
        return p.isValid() ? 0 : int(headings.size());
    }
    QVariant data(const QModelIndex& i, int role) const override
    {
        if (role != Qt::DisplayRole) return {};
        return rows[size_t(i.row())][i.column()];
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return headings[s];
    }
    // A refresh that drops everything the view knows of the model.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }
    // A refresh that tells the view every cell changed.
    void AllChanged()
    {
        emit dataChanged(index(0, 0), index(int(rows.size()) - 1, int(headings.size()) - 1));
    }
};

}  // namespace bench
