#pragma once
// The tables of the server plan database as the unit operations see them:
// each table's key in index order, its parent, and the order in which the
// operations on a whole unit visit the tables.
#include <QString>
#include <QStringList>

namespace dx::plandb {

// The key columns of a table in index order ("LHC" ... "PARC_PL_JP",
// "PS_V_KU"; upper case). Asserts the name.
QStringList TableKey(const QString& table);
// The table a table's rows hang under ("LHC" for MAJETEK and POROST); empty
// for LHC.
QString ParentTable(const QString& table);

// The tables a copy of a unit fills after its LHC row, parents first.
const QStringList& CopyOrder();
// The tables a renumbering or a delete of a unit visits, children first
// (LHC last).
const QStringList& UnitUpdateOrder();
// The tables emptied by the emptying of the database, children first.
const QStringList& EmptyOrder();

}  // namespace dx::plandb
