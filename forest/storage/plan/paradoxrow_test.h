#pragma once
// Appending a row to a Paradox table through the table layer, for the
// tests that make small units of the 1998 and the older table set.
#include "platform/tables/tables.h"

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

using TParadoxCells = std::initializer_list<std::pair<const char*, QVariant>>;

// Appends a row to the table of the folder; cells by column name.
inline void AppendParadoxRow(const QString& folder, const char* file, TParadoxCells cells)
{
    dx::tables::TTable t;
    t.SetDatabaseName(folder);
    t.SetTableName(QLatin1String(file));
    t.Open();
    t.Append();
    for (const auto& [column, value] : cells) t.FieldByName(QLatin1String(column)).SetValue(value);
    t.Post();
    t.Close();
}
