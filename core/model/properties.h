#pragma once
// Published properties found by name or position and converted to and from
// text: the form in which scripts, conditions, dialogs and tool models read
// and write them.
#include "core/model/typeinfo.h"

#include <QString>

class TElement;

int GetPublishedPropCount(const TElement* obj);
int FindPublishedPropIndex(const TElement* obj, const QString& name);
QString GetPublishedPropName(const TElement* obj, int index);
TTypeKind GetPublishedPropKind(const TElement* obj, int index);
QString GetPublishedPropText(TElement* obj, const QString& name);
QString GetPublishedPropTextByIndex(TElement* obj, int index);
bool SetPublishedPropText(TElement* obj, const QString& name, const QString& text);
void SetPublishedPropTextByIndex(TElement* obj, int index, const QString& text);
TElement* GetPublishedObjectProp(TElement* obj, const QString& name);
bool SetPublishedObjectProp(TElement* obj, const QString& name, TElement* value);

QString PropValueToText(TElement* obj, const TPropInfo& prop);
void TextToPropValue(TElement* obj, const TPropInfo& prop, const QString& text);

// The whole text as an integer: leading blanks, an optional sign, decimal
// digits or a hexadecimal number after "$" or "0x". False when it is not one.
bool ParseWholeInteger(const QString& text, qint64& value);
