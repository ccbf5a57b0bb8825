#pragma once
// The direction flags of the parts of a chain of polylines (a multi-line or
// the border of a polyline-area): one bit per part, part i in bit i mod 8 of
// byte i div 8. A set flag: the chain runs through the part from its first
// vertex; a clear one: from its last. A flag beyond the bytes reads clear.
// In the model files the bytes travel as two upper-case hexadecimal digits
// each.
#include <QByteArray>
#include <QString>

class TLineOrigins {
public:
    bool Get(int index) const;
    // Nothing for a negative index; the bytes grow (with clear flags) as
    // needed.
    void Set(int index, bool fromBegin);
    // Moves the flags of parts index and later up by one (a part is
    // inserted at index; its own flag is set afterwards).
    void Insert(int index);
    // Moves the flags of the parts after index down by one (part index is
    // taken out). Nothing while there are no flags.
    void Remove(int index);
    bool Empty() const { return m_bits.isEmpty(); }

    QString Hex() const;
    // Consecutive pairs of digits, each a byte; an odd last digit is
    // ignored, a pair that is no hexadecimal number reads 0; an empty text
    // clears every flag.
    void SetHex(const QString& hex);

private:
    int BitCount() const { return int(m_bits.size()) * 8; }
    QByteArray m_bits;
};
