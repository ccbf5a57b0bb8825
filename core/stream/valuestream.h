#pragma once
// The tagged-value writer and reader of model files (the tags and the
// encodings the writer picks: format.h, section 1). The writer writes
// through a small buffer; the reader works over bytes held in memory or over
// a window on a device, and checks every length and tag against what
// remains, so damaged data ends in EReadError, never in a read past the end
// or an allocation the data cannot justify.
#include "core/stream/format.h"

#include <QByteArray>

#include <memory>
#include <vector>

class QIODevice;

// The 80-bit extended float of the files (format.h, section 4).
void EncodeExtended(double value, unsigned char out[kExtendedSize]);
// Rounded to the nearest double (ties to even); too large gives infinity.
double DecodeExtended(const unsigned char in[kExtendedSize]);

// The element numbers of the model file being written: the n-th element
// record written gets n, kept in the element's ID. A number is good only
// within the file that gave it: an element's ID may hold a number from an
// earlier file, from a sorted list or a walk's mark, and that names no
// record here (or another one).
class TElementNumbering {
public:
    // The next number, now the element's ID.
    qint32 Give(TElement* element)
    {
        element->ID = qint32(m_order.size());
        m_order.push_back(element);
        return element->ID;
    }
    // Whether this file gave the element the number its ID holds.
    bool Has(const TElement* element) const
    {
        return element->ID >= 0 && size_t(element->ID) < m_order.size()
            && m_order[size_t(element->ID)] == element;
    }
    // The element's number in this file, -1 when it has none.
    qint32 NumberOf(const TElement* element) const { return Has(element) ? element->ID : -1; }
    // From now on the element's number names nothing (the element was
    // written as a copy, and a later reference writes it again).
    void Forget(const TElement* element)
    {
        if (Has(element)) m_order[size_t(element->ID)] = nullptr;
    }
    qint32 Count() const { return qint32(m_order.size()); }
    // Forgets every number (the elements keep their IDs).
    void Clear() { std::vector<const TElement*>().swap(m_order); }

private:
    // By number: the element given it (none once forgotten). Only compared,
    // never followed.
    std::vector<const TElement*> m_order;
};

class TTaggedWriter final : public TValueWriter {
public:
    // Writes to the device through a buffer of that many bytes.
    explicit TTaggedWriter(QIODevice* device, int bufferSize = 4096);
    ~TTaggedWriter() override;

    void WriteSignature(const char signature[kSignatureSize]);
    void WriteListBegin() override { Byte(vaList); }
    void WriteListEnd() override { Byte(vaNull); }
    void WriteInteger(qint32 value) override;
    void WriteFloat(double value) override;
    void WriteString(const QString& text) override;
    void WriteChar(QChar c) override;
    void WriteBuffer(const void* data, int size) override { Raw(data, size); }
    // By the numbering set (SetNumbering); without one every reference is
    // none.
    qint32 ReferenceNumber(const TElement* element) const override
    {
        return m_numbering ? m_numbering->NumberOf(element) : -1;
    }
    void SetNumbering(const TElementNumbering* numbering) { m_numbering = numbering; }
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
    const TElementNumbering* m_numbering = nullptr;
};

class TTaggedReader final : public TValueReader {
public:
    // Reads the bytes; they must outlive the reader.
    TTaggedReader(const char* data, qsizetype size);
    explicit TTaggedReader(const QByteArray& bytes) : TTaggedReader(bytes.constData(), bytes.size()) { }
    // The reader keeps no copy: bytes that die with the statement would be
    // read after they are freed. Name the bytes first.
    explicit TTaggedReader(QByteArray&&) = delete;
    explicit TTaggedReader(const QByteArray&&) = delete;
    // Reads the next size bytes of the device through a window of
    // bufferSize bytes that is refilled as reading goes on: a whole model
    // file is never held in memory. A value longer than the window widens
    // it, but only after checking that the source still holds that many
    // bytes. The device must outlive the reader; a device that delivers
    // fewer bytes than announced ends in "Stream read error".
    TTaggedReader(QIODevice* device, qint64 size, qsizetype bufferSize = 64 * 1024);
    ~TTaggedReader() override;

    // kSignatureSize bytes without tag; "Stream read error" when fewer remain.
    QByteArray ReadSignature();
    TValueType NextValue() override;
    bool EndOfList() override { return NextValue() == vaNull; }
    void ReadListBegin() override;
    void ReadListEnd() override;
    qint32 ReadInteger() override;
    double ReadFloat() override;
    QString ReadString() override;
    QChar ReadChar() override;
    void ReadBuffer(void* data, int size) override;
    // Skips one value, a whole list when it is one; raises on a tag it
    // cannot measure. Lists nest without recursion.
    void SkipValue();

    // Offsets from the start of the source.
    qint64 Position() const { return m_base + m_pos; }
    qint64 Size() const { return m_total; }
    bool AtEnd() const { return Position() >= m_total; }

private:
    quint8 TakeTag();
    // Makes n bytes available at m_data + m_pos, or raises.
    void Need(qint64 n)
    {
        if (n < 0 || n > qint64(m_size - m_pos)) Fetch(n);
    }
    void Fetch(qint64 n);
    void Skip(qint64 n)
    {
        if (n < 0 || n > qint64(m_size - m_pos))
            SkipFar(n);
        else
            m_pos += qsizetype(n);
    }
    void SkipFar(qint64 n);
    template <class T> T Take();
    qint64 Length32();
    // A short text read from these bytes before, or one made now and kept:
    // the names and codes a model repeats (children named alike under each
    // parent) then share one copy instead of one allocation each.
    QString ShortText(quint8 tag, const char* p, qsizetype n);

    const unsigned char* m_data;
    qsizetype m_size;  // bytes at m_data
    qsizetype m_pos = 0;
    // The streamed source: the device, its bytes in all, the offset of
    // m_data[0] and the window.
    QIODevice* m_device = nullptr;
    qint64 m_total = 0;
    qint64 m_base = 0;
    QByteArray m_window;
    struct TextEntry;
    std::unique_ptr<TextEntry[]> m_texts;  // direct-mapped by the bytes' hash
};
