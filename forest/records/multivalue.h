#pragma once
// Fields of an areal record that hold a list of whole numbers instead of
// one (protection codes, owner numbers): one small set per field whose
// rows hold one number each, and the descriptive-text records. A set is
// made only when its field is first used; a record without it behaves as
// if the list were empty.
#include "forest/element/columns.h"
#include "forest/element/forestelement.h"

#include <QByteArray>

#include <vector>

// One code of a multi-valued code field. Writing the number renames the
// row to its set's prefix, a blank and the number (rows in no set keep
// their name).
class TNasobny_LongInt : public TObecnyLesniPrvek {
    KAVRA_CLASS(TNasobny_LongInt, TObecnyLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<TNasobny_LongInt>& b);
    qint32 CISLO_LongInt() const { return m_cislo; }
    void SetCISLO_LongInt(qint32 v);

private:
    qint32 m_cislo = 0;
};

// One owner number of an areal record; renamed like TNasobny_LongInt.
class TNasobny_Vlastnik : public TObecnyLesniPrvek {
    KAVRA_CLASS(TNasobny_Vlastnik, TObecnyLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<TNasobny_Vlastnik>& b);
    qint32 CISLO_TEL() const { return m_cislo; }
    void SetCISLO_TEL(qint32 v);

private:
    qint32 m_cislo = 0;
};

// The codes of one multi-valued field, in insertion order.
class TNasobny_LongIntMN : public TLesniMnozina {
    KAVRA_CLASS(TNasobny_LongIntMN, TLesniMnozina)
public:
    TNasobny_LongIntMN();
    static void DescribeClass(TClassBuilder<TNasobny_LongIntMN>& b);
    TNasobny_LongInt* At(int i);
    // The numbers joined by "$" ("/" for the Lom form). Writing replaces
    // the rows from such a text (blanks removed); a text that reads as the
    // present list keeps the rows. A piece that is no whole number gives 0.
    QString CISLO_LongIntVcetnePrekryvu() { return Joined(QStringLiteral("$")); }
    void SetCISLO_LongIntVcetnePrekryvu(const QString& v) { Replace(v, QStringLiteral("$")); }
    QString CISLO_LongIntVcetnePrekryvuLom() { return Joined(QStringLiteral("/")); }
    void SetCISLO_LongIntVcetnePrekryvuLom(const QString& v) { Replace(v, QStringLiteral("/")); }
    // Appends the digits of v as one number unless present; "VymazVse"
    // empties the list.
    void SetPridejCislo_LongInt(const QString& v);
    // A row whose number as text equals the text (both upper-cased, trimmed).
    bool jeVSeznamu(const QString& text);
    // Frees every row holding 0.
    void SmazNuly();

private:
    QString Joined(const QString& sep);
    void Replace(const QString& text, const QString& sep);
};

// The owner numbers of an areal record, in insertion order.
class TNasobny_VlastnikMN : public TLesniMnozina {
    KAVRA_CLASS(TNasobny_VlastnikMN, TLesniMnozina)
public:
    TNasobny_VlastnikMN();
    static void DescribeClass(TClassBuilder<TNasobny_VlastnikMN>& b);
    TNasobny_Vlastnik* At(int i);
    // Joined by "$" ("/" for Lom); writing always rebuilds the rows.
    QString CISLO_TELVcetnePrekryvu() { return Joined(QStringLiteral("$")); }
    void SetCISLO_TELVcetnePrekryvu(const QString& v) { Replace(v, QStringLiteral("$")); }
    QString CISLO_TELVcetnePrekryvuLom() { return Joined(QStringLiteral("/")); }
    void SetCISLO_TELVcetnePrekryvuLom(const QString& v) { Replace(v, QStringLiteral("/")); }
    // Appends the digits of v unless present; a blank v does nothing;
    // "VymazVse" empties the list.
    void SetPridejCislo_TEL(const QString& v);

private:
    QString Joined(const QString& sep);
    void Replace(const QString& text, const QString& sep);
};

// A description record: nine lines of single-byte text, each a length
// byte and room for 88 characters. Line 1 is the heading: characters 9 to
// 11 the compartment number, character 12 the sub-compartment letter.
class TOwPopisText : public TObecnyLesniPrvek {
    KAVRA_CLASS(TOwPopisText, TObecnyLesniPrvek)
public:
    static constexpr int kLines = 9, kLineChars = 88, kLineBytes = 89;
    static void DescribeClass(TClassBuilder<TOwPopisText>& b);
    // The 801 bytes of the record, zero at first.
    QByteArray SPopis = QByteArray(kLines * kLineBytes, '\0');
    // Line n (1 to 9) as stored (length byte respected, Latin-1 bytes).
    QByteArray Radek(int n) const;
    // The digits of characters 9 to 11 of line 1 as a number, 0 when none.
    qint32 ODD() const;
    // Character 12 of line 1 (code page 1250).
    QString PORDIL() const;
};

class TOwPopisTextMN : public TLesniMnozina {
    KAVRA_CLASS(TOwPopisTextMN, TLesniMnozina)
public:
    TOwPopisTextMN();
    TOwPopisText* At(int i);
};

// The digits of a text read as one integer (0 when there are none, or
// when they are more than a number holds).
qint32 DigitsAsNumber(const QString& text);

class TPorost;
class TLesniPlosnyPrvek;

namespace dx::multi {

// The areal records of a stand in the order every walk over them takes:
// stand groups, non-forest land, other land, other parts, each set in list
// order.
std::vector<TLesniPlosnyPrvek*> ArealRecordsOf(TPorost* stand);

// Write-only members: PridejCislo_TEL of an areal record, CIS_TELpor of a
// stand (the same "/" text of owner numbers to every areal record).
void DescribeArealMultiValues(TClassBuilder<TLesniPlosnyPrvek>& b);
void DescribeStandMultiValues(TClassBuilder<TPorost>& b);

// Column routines of the areal record's list fields. The code set is
// chosen by the first three letters of the column's name (EVL, NPP, NPR):
// the plain form joins with "$", the Lom form with "/"; the XML form
// reads "0" for an empty list and takes "0" for the empty text.
TPropValue ReadCodes(TElement* record, const TColumnDef& col);
void WriteCodes(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadCodesXml(TElement* record, const TColumnDef& col);
void WriteCodesXml(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadCodesLom(TElement* record, const TColumnDef& col);
void WriteCodesLom(TElement* record, const TColumnDef& col, const TPropValue& value);
// Owner numbers: the XML form reads "0" for none and writes unchanged
// ("0" gives one row 0); the Lom form joins and rebuilds with "/".
TPropValue ReadOwnersXml(TElement* record, const TColumnDef& col);
void WriteOwnersXml(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadOwnersLom(TElement* record, const TColumnDef& col);
void WriteOwnersLom(TElement* record, const TColumnDef& col, const TPropValue& value);
// The distinct owner numbers of the record's subtree joined by ", ".
TPropValue ReadCislaTel(TElement* record, const TColumnDef& col);

}  // namespace dx::multi

void RegisterMultiValueClasses();
