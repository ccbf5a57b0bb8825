#pragma once
// The name pairs that steer a transfer of values into a table: each line
// of a name-pair file (".TDS") is SOURCE TARGET. A SOURCE beginning with
// ";" makes the line a comment, one beginning with "*" names a property of
// an element, any other a field of the source table; TARGET names a field
// of the target table.
#include "core/model/entity.h"

#include <QString>

class TSourTarNames : public TElement {
    KAVRA_CLASS(TSourTarNames, TElement)
public:
    void SetNames(const QString& source, const QString& target)
    {
        m_source = source;
        m_target = target;
    }
    QString GetSource() const { return m_source; }
    QString GetTarget() const { return m_target; }

private:
    QString m_source, m_target;
};

class TMovedItemContainer : public TEntity {
    KAVRA_CLASS(TMovedItemContainer, TEntity)
public:
    static void DescribeClass(TClassBuilder<TMovedItemContainer>& b);

    // Loads the pairs of a file in place of those held. A file that cannot
    // be opened changes nothing (the pairs and the file name stay).
    void ReadItems(const QString& fileName);
    // The name of the file the pairs came from; empty before the first.
    QString FileName() const { return m_fileName; }
    // The names of the pair at a position (from 0); empty when none is there.
    QString GetSourceItem(int index);
    QString GetTargetItem(int index);

private:
    QString m_fileName;
};
