#pragma once
// One field of a dBase attribute table as a definition: the field's name
// is the element's name. A definition in memory is an owner entity whose
// children are these elements in field order. Reading definitions from
// files and creating tables from them come with the table tools.
#include "core/model/entity.h"

#include <QChar>

class TFieldDefElement : public TOwnerElement {
    KAVRA_CLASS(TFieldDefElement, TOwnerElement)
public:
    static void DescribeClass(TClassBuilder<TFieldDefElement>& b);

    // Name, type letter, width and decimal places at once.
    void SetField(const QString& name, QChar type, quint16 size, quint16 decimals);
    // The type in a create-table statement: "char(w)" for C, "date" for D,
    // "boolean" for L, "decimal(w,d)" for N; empty for any other letter.
    QString SQLType() const;

    QChar dbType = QLatin1Char(' ');
    quint16 dbSize = 0;
    quint16 dbDecimal = 0;
    bool Sel = false;
};
