#include "gis/exchange/fielddefs.h"

KAVRA_IMPLEMENT(TFieldDefElement, "CreaDBF")

void TFieldDefElement::DescribeClass(TClassBuilder<TFieldDefElement>& b)
{
    using E = TFieldDefElement;
    b.prop(
        "dbType", [](E* e) { return e->dbType; }, [](E* e, QChar v) { e->dbType = v; });
    b.prop(
        "dbSize", [](E* e) { return e->dbSize; }, [](E* e, quint16 v) { e->dbSize = v; });
    b.prop(
        "dbDecimal", [](E* e) { return e->dbDecimal; }, [](E* e, quint16 v) { e->dbDecimal = v; });
    b.readOnly("SQLType", [](E* e) { return e->SQLType(); }).never();
    b.prop(
        "Sel", [](E* e) { return e->Sel; }, [](E* e, bool v) { e->Sel = v; });
}

void TFieldDefElement::SetField(const QString& name, QChar type, quint16 size, quint16 decimals)
{
    SetName(name);
    dbType = type;
    dbSize = size;
    dbDecimal = decimals;
}

QString TFieldDefElement::SQLType() const
{
    switch (dbType.unicode()) {
    case u'C':
        return QStringLiteral("char(%1)").arg(dbSize);
    case u'D':
        return QStringLiteral("date");
    case u'L':
        return QStringLiteral("boolean");
    case u'N':
        return QStringLiteral("decimal(%1,%2)").arg(dbSize).arg(dbDecimal);
    default:
        return QString();
    }
}
