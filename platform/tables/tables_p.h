#pragma once
// Internals shared by the files of the table layer.
#include "platform/tables/tables.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace dx::tables::detail {

// Converts a value to the canonical form of a field type (QString, int,
// qint64, double, bool, QDate, QTime, QDateTime, QByteArray). A null value
// or an empty text for a non-text field gives a null QVariant; a value that
// cannot be converted throws EDatabaseError naming the field.
QVariant coerce(const QVariant& value, const TFieldDef& field);

// Key order of two canonical values of one field type (see tables.h).
int compareValues(const QVariant& a, const QVariant& b, TFieldType type,
                  bool caseInsensitive);

// Text of a value as TField::AsString gives it.
QString valueToString(const QVariant& value, TFieldType type);

bool isTextType(TFieldType type);
QString fieldTypeName(TFieldType type);

// Splits a ";"-separated field list, dropping empty parts and blanks.
QStringList splitFieldList(const QString& fields);

[[noreturn]] void fail(const QString& message);

// Checks a Paradox table file's header, field descriptions and block chain
// against the file's size before pxlib reads it; throws EDatabaseError
// naming the fault when the file is damaged (see paradoxcheck.cpp).
void checkParadoxFile(const QString& path);

} // namespace dx::tables::detail
