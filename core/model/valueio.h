#pragma once
// The tagged values of model files as the element classes see them: the
// old-format record hooks of the elements (Load and Save) read and write
// their own data through these two interfaces, whatever buffer lies below.
#include "core/model/element.h"

#include <QChar>
#include <QString>

// The value tags; the numbers are the file format, keep them (the whole
// format is laid out in core/stream/format.h).
enum TValueType : quint8 {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaLString = 12,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
    vaDouble = 21,
};

// A reader's failure: a value of an unexpected kind ("Invalid property
// value"), the end of the data in the middle of a value ("Stream read
// error"), a wrong signature ("Invalid stream format"), or a structure
// beyond the reader's limits.
class EReadError : public Exception {
public:
    explicit EReadError(const QString& message) : Exception(message) { }
};

class TValueWriter {
public:
    virtual ~TValueWriter() = default;
    virtual void WriteListBegin() = 0;
    virtual void WriteListEnd() = 0;
    virtual void WriteInteger(qint32 value) = 0;
    virtual void WriteFloat(double value) = 0;
    virtual void WriteString(const QString& text) = 0;
    virtual void WriteChar(QChar c) = 0;
    // Bytes as they are, without a tag (records that store raw fields).
    virtual void WriteBuffer(const void* data, int size) = 0;
    // The number a reference to the element is written as: the element's
    // number in the file being written, or -1 (none) when the file holds no
    // record of it. An element's ID may still hold a number from another
    // file or a walk, which is no number of this one.
    virtual qint32 ReferenceNumber(const TElement* element) const = 0;
};

class TValueReader {
public:
    virtual ~TValueReader() = default;
    // The tag of the next value, not consumed.
    virtual TValueType NextValue() = 0;
    // Whether the next value is the end of a list (not consumed).
    virtual bool EndOfList() = 0;
    virtual void ReadListBegin() = 0;
    virtual void ReadListEnd() = 0;
    virtual qint32 ReadInteger() = 0;
    virtual double ReadFloat() = 0;
    virtual QString ReadString() = 0;
    // A text of exactly one character.
    virtual QChar ReadChar() = 0;
    // size bytes without a tag, as WriteBuffer wrote them.
    virtual void ReadBuffer(void* data, int size) = 0;
};
