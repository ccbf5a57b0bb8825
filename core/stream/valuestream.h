#pragma once
// The tagged-value writer and reader of model files. The writer chooses the
// shortest encoding of each value and writes through a small buffer; the
// reader works over bytes held in memory and checks every length and tag
// against what remains, so damaged data ends in EReadError, never in a read
// past the end or an allocation the data cannot justify.
#include "core/stream/valueio.h"

#include <QByteArray>

class QIODevice;

// Limits shared by the writers and readers of model files: a file the
// writer produces is always one the reader accepts, and a damaged or hostile
// file cannot drive the reader (or whoever frees what it built) into
// unbounded recursion.
constexpr int kModelMaxNesting = 100;  // element records written in place inside each other
constexpr int kModelMaxDepth = 1000;   // levels of a tree of child lists

// The 80-bit extended float of the files (8 bytes of significand with its
// explicit integer bit, then sign and 15-bit exponent, little-endian),
// converted bit by bit: the host's long double plays no part.
void EncodeExtended(double value, unsigned char out[10]);
// Rounded to the nearest double (ties to even); too large gives infinity.
double DecodeExtended(const unsigned char in[10]);

class TTaggedWriter final : public TValueWriter {
public:
    // Writes to the device through a buffer of that many bytes.
    explicit TTaggedWriter(QIODevice* device, int bufferSize = 4096);
    ~TTaggedWriter() override;

    void WriteSignature(const char signature[4]);
    void WriteListBegin() override { Byte(vaList); }
    void WriteListEnd() override { Byte(vaNull); }
    void WriteInteger(qint32 value) override;
    void WriteFloat(double value) override;
    void WriteString(const QString& text) override;
    void WriteChar(QChar c) override;
    // Writes the buffer out; a failing device raises Exception.
    void Flush();
    qint64 BytesWritten() const { return m_written + m_buffer.size(); }

private:
    void Byte(quint8 b)
    {
        if (m_buffer.size() >= m_capacity) Flush();
        m_buffer.append(char(b));
    }
    void Raw(const void* data, qsizetype n);

    QIODevice* m_device;
    qsizetype m_capacity;
    QByteArray m_buffer;
    qint64 m_written = 0;
};

class TTaggedReader final : public TValueReader {
public:
    // Reads the bytes; they must outlive the reader.
    TTaggedReader(const char* data, qsizetype size);
    explicit TTaggedReader(const QByteArray& bytes) : TTaggedReader(bytes.constData(), bytes.size()) {}

    // Four bytes without tag; "Stream read error" when fewer remain.
    QByteArray ReadSignature();
    TValueType NextValue() override;
    bool EndOfList() override { return NextValue() == vaNull; }
    void ReadListBegin() override;
    void ReadListEnd() override;
    qint32 ReadInteger() override;
    double ReadFloat() override;
    QString ReadString() override;
    QChar ReadChar() override;
    // Skips one value, a whole list when it is one; raises on a tag it
    // cannot measure. Lists nest without recursion.
    void SkipValue();

    qsizetype Position() const { return m_pos; }
    qsizetype Size() const { return m_size; }
    bool AtEnd() const { return m_pos >= m_size; }

private:
    quint8 TakeTag();
    void Need(qint64 n) const;
    template <class T> T Take();
    qint64 Length32();

    const unsigned char* m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
};
