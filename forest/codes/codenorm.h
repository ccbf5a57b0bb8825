#pragma once
// The normalisation of forest-record codes: species, storey, stand-group,
// region and forest-type codes, and the shapes of valid codes.
//
// A blank is U+0020.
#include <QString>

void NormalizeDrevinaCode(QString& code);
QString NormalizeDrevinaCodeCopy(const QString& code);
void NormalizeEtazMark(QString& mark);
// The mark normalised with its blanks removed first.
QString NormalizeEtazMarkCopy(const QString& mark);
QString NormalizeEtazMarkBlankZero(const QString& mark);
QString NormalizePSKMark(const QString& mark);
void NormalizeOblastCode(QString& code);
void NormalizeCode3(QString& code);
bool IsLesTypCode(const QString& text);
bool IsEtazMark(const QString& text);
bool IsEtazMarkList(const QString& text);
