/*
 * Packs direction flags into bytes. Get and Set turn an index into a byte and a bit, Insert and
 * Remove shift the flags one at a time through those two, and Hex and SetHex convert the whole
 * array to and from text.
 */
#include "gis/geometry/lineorigins.h"

bool TLineOrigins::Get(int index) const
{
    if (index < 0 || index >= BitCount()) return false;
    return (quint8(m_bits[index / 8]) >> (index % 8)) & 1u;
}

void TLineOrigins::Set(int index, bool fromBegin)
{
    if (index < 0) return;
    if (index >= BitCount()) {
        if (!fromBegin) return;  // a missing flag reads clear already
        // With one byte present, index 8 needs 8 / 8 + 1 = 2 bytes, so one zero byte is appended.
        m_bits.append(QByteArray(index / 8 + 1 - int(m_bits.size()), '\0'));
    }
    const quint8 mask = quint8(1u << (index % 8));
    quint8 byte = quint8(m_bits[index / 8]);
    byte = fromBegin ? quint8(byte | mask) : quint8(byte & ~mask);
    m_bits[index / 8] = char(byte);
}

void TLineOrigins::Insert(int index)
{
    if (index < 0 || m_bits.isEmpty()) return;
    const int last = BitCount() - 1;
    // The flag at the end moves beyond the bytes: they grow when it is set.
    if (Get(last)) Set(last + 1, true);
    // Runs from the top down, so that each flag is read before it is overwritten.
    for (int i = last; i > index; --i) Set(i, Get(i - 1));
    if (index <= last) Set(index, false);
}

void TLineOrigins::Remove(int index)
{
    if (index < 0 || m_bits.isEmpty()) return;
    const int last = BitCount() - 1;
    for (int i = index; i < last; ++i) Set(i, Get(i + 1));
    if (index <= last) Set(last, false);
}

QString TLineOrigins::Hex() const { return QString::fromLatin1(m_bits.toHex().toUpper()); }

void TLineOrigins::SetHex(const QString& hex)
{
    m_bits.clear();
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        bool ok = false;
        const uint v = hex.mid(i, 2).toUInt(&ok, 16);
        m_bits.append(char(ok ? quint8(v) : 0));
    }
}
