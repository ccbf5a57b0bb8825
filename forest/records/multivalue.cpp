/*
 * Turns separated texts of whole numbers into sets of one-number rows and back, and connects these
 * sets and the fixed-layout text records to the class and column system. A column write goes
 * through the routines near the end to the record's set, whose Replace cuts the text into pieces
 * and rebuilds the rows; a read walks the rows and joins their numbers. The code set and the owner
 * set share the templates in the unnamed namespace and differ in how they treat blanks and an
 * unchanged text. Stand-wide operations collect the land records through ArealRecordsOf and then
 * act on them one by one.
 */
#include "forest/records/multivalue.h"

#include "core/model/registry.h"
#include "forest/records/records.h"
#include "platform/encoding/codepage.h"
#include "platform/ui/userinteraction.h"

namespace {

constexpr const char* kUnit = "LesniPrvek";

// Renames a row to its set's prefix and the number when it is in a set.
void RenameInSet(TObecnyLesniPrvek* row, qint32 n)
{
    if (TLesniMnozina* set = row->OwnerLesniMnozina()) row->SetName(set->JmenoProKlic(QString::number(n)));
}

// The getter is a template argument, so one body serves both row classes. Elements of another
// class are passed over. Rows 5, 0 and 12 with "$" give "5$0$12", and an empty set gives the empty
// text.
template <class Row, qint32 (Row::*get)() const> QString JoinNumbers(TLesniMnozina* set, const QString& sep)
{
    QStringList parts;
    for (int i = 0; i < set->Count(); ++i)
        if (auto* r = dynamic_cast<Row*>(set->Get(i))) parts << QString::number((r->*get)());
    return parts.join(sep);
}

// The pieces of a separated text: the piece after the last separator only
// when it is not empty; the empty text has none.
QStringList Pieces(const QString& text, const QString& sep)
{
    if (text.isEmpty()) return {};
    QStringList p = text.split(sep);
    // A text that ends in the separator splits into one empty piece too many: "5$7$" gives 5, 7
    // and an empty one. Only one is dropped, so "5$$" still leaves 5 and an empty piece, which
    // WholeNumber reads as 0.
    if (p.last().isEmpty()) p.removeLast();
    return p;
}

// A code is never negative: a piece that is no whole number of 0 or more
// gives 0, which the clean-up of zeros removes later.
qint32 WholeNumber(const QString& piece)
{
    bool ok = false;
    const qint32 n = piece.trimmed().toInt(&ok);
    // Overflow is reported through ok as well, so "99999999999" gives 0 just as "abc" and "-4" do.
    return ok && n > 0 ? n : 0;
}

// Makes one new row per piece, in the order of the pieces and without looking for duplicates. The
// rows are new objects even where a number was already present, so a pointer to a former row must
// not be used after this.
template <class Row, void (Row::*set)(qint32)> void Rebuild(TLesniMnozina* s, const QStringList& pieces)
{
    s->SmazVsechnyPrvkyVMnozine();
    for (const QString& piece : pieces) {
        auto* r = new Row();
        r->SetName(s->JmenoProKlic(piece));
        // The row joins the set before its number is written, because the setter renames only a
        // row that has an owner set. A piece "007" thus ends up with the name for 7 and not for
        // its raw text.
        s->AddElement(r);
        (r->*set)(WholeNumber(piece));
    }
}

// Compares numbers, not names, and leaves at the first match, so a number already listed keeps its
// row and its place. A new one goes to the set first and gets its number last, as in Rebuild.
template <class Row, qint32 (Row::*get)() const, void (Row::*set)(qint32)>
void AddUnlessPresent(TLesniMnozina* s, qint32 n)
{
    for (int i = 0; i < s->Count(); ++i)
        if (auto* r = dynamic_cast<Row*>(s->Get(i)); r && (r->*get)() == n) return;
    auto* r = new Row();
    r->SetName(s->JmenoProKlic(QString::number(n)));
    s->AddElement(r);
    (r->*set)(n);
}

}  // namespace

// Signs and separators drop out together with letters and blanks, and the remaining digits close
// up: "12/3" gives 123 and "-5" gives 5.
qint32 DigitsAsNumber(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9') digits += c;
    bool ok = false;
    const qint32 n = digits.toInt(&ok);
    return ok ? n : 0;
}

KAVRA_IMPLEMENT(TNasobny_LongInt, kUnit)
void TNasobny_LongInt::DescribeClass(TClassBuilder<TNasobny_LongInt>& b)
{
    b.prop("CISLO_LongInt", &TNasobny_LongInt::CISLO_LongInt, &TNasobny_LongInt::SetCISLO_LongInt);
}
// Takes any value, negative ones too. It is the parsing helpers above that keep negative numbers
// out of the lists, not this setter.
void TNasobny_LongInt::SetCISLO_LongInt(qint32 v)
{
    m_cislo = v;
    RenameInSet(this, v);
}

KAVRA_IMPLEMENT(TNasobny_Vlastnik, kUnit)
void TNasobny_Vlastnik::DescribeClass(TClassBuilder<TNasobny_Vlastnik>& b)
{
    b.prop("CISLO_TEL", &TNasobny_Vlastnik::CISLO_TEL, &TNasobny_Vlastnik::SetCISLO_TEL);
}
void TNasobny_Vlastnik::SetCISLO_TEL(qint32 v)
{
    m_cislo = v;
    RenameInSet(this, v);
}

KAVRA_IMPLEMENT(TNasobny_LongIntMN, kUnit)
TNasobny_LongIntMN::TNasobny_LongIntMN()
{
    // At and Joined cast each element to this row class and ignore whatever does not fit.
    FClass = &TNasobny_LongInt::StaticClass();
    FPredponaName = QStringLiteral("NasLongInt");
}
void TNasobny_LongIntMN::DescribeClass(TClassBuilder<TNasobny_LongIntMN>& b)
{
    b.prop("CISLO_LongIntVcetnePrekryvu", &TNasobny_LongIntMN::CISLO_LongIntVcetnePrekryvu,
         &TNasobny_LongIntMN::SetCISLO_LongIntVcetnePrekryvu)
        .never();
    b.prop("CISLO_LongIntVcetnePrekryvuLom", &TNasobny_LongIntMN::CISLO_LongIntVcetnePrekryvuLom,
         &TNasobny_LongIntMN::SetCISLO_LongIntVcetnePrekryvuLom)
        .never();
    b.writeOnly("PridejCislo_LongInt", &TNasobny_LongIntMN::SetPridejCislo_LongInt).never();
}
TNasobny_LongInt* TNasobny_LongIntMN::At(int i)
{
    // Null stands for an index out of range and also for an element of another class, so the
    // result must be tested before use.
    return i >= 0 && i < Count() ? dynamic_cast<TNasobny_LongInt*>(Get(i)) : nullptr;
}
QString TNasobny_LongIntMN::Joined(const QString& sep)
{
    return JoinNumbers<TNasobny_LongInt, &TNasobny_LongInt::CISLO_LongInt>(this, sep);
}
void TNasobny_LongIntMN::Replace(const QString& text, const QString& sep)
{
    QString t = text;
    t.remove(QLatin1Char(' '));
    // The comparison is made on text after the blanks are gone: "5 $ 7" matches a present "5$7"
    // and nothing happens, while "5$7$" or "05$7" does not match and rebuilds the rows with the
    // same numbers.
    if (t == Joined(sep)) return;  // the rows keep their identity
    Rebuild<TNasobny_LongInt, &TNasobny_LongInt::SetCISLO_LongInt>(this, Pieces(t, sep));
}
void TNasobny_LongIntMN::SetPridejCislo_LongInt(const QString& v)
{
    // The command has to be tested before the text is read as a number, because it contains no
    // digits and would otherwise add a row 0.
    if (v == QLatin1String("VymazVse")) {
        SmazVsechnyPrvkyVMnozine();
        return;
    }
    AddUnlessPresent<TNasobny_LongInt, &TNasobny_LongInt::CISLO_LongInt, &TNasobny_LongInt::SetCISLO_LongInt>(
        this, DigitsAsNumber(v));
}
bool TNasobny_LongIntMN::jeVSeznamu(const QString& text)
{
    // The text is matched against the plain decimal form of the numbers, so " 12 " is found in a
    // list with 12 but "012" is not.
    const QString wanted = text.trimmed().toUpper();
    for (int i = 0; i < Count(); ++i)
        if (TNasobny_LongInt* r = At(i); r && QString::number(r->CISLO_LongInt()) == wanted) return true;
    return false;
}
void TNasobny_LongIntMN::SmazNuly()
{
    // Goes from the last row to the first, so that removing a row does not shift the ones still to
    // be visited.
    for (int i = Count() - 1; i >= 0; --i) {
        TNasobny_LongInt* r = At(i);
        if (!r || r->CISLO_LongInt() != 0) continue;
        // The set's current element must not go on pointing to a row that is about to be freed.
        if (AktualniPrvek() == r) SetAktualniPrvek(nullptr);
        FreeElement(r);
    }
}

KAVRA_IMPLEMENT(TNasobny_VlastnikMN, kUnit)
TNasobny_VlastnikMN::TNasobny_VlastnikMN()
{
    FClass = &TNasobny_Vlastnik::StaticClass();
    FPredponaName = QStringLiteral("NasVlast");
}
void TNasobny_VlastnikMN::DescribeClass(TClassBuilder<TNasobny_VlastnikMN>& b)
{
    b.prop("CISLO_TELVcetnePrekryvu", &TNasobny_VlastnikMN::CISLO_TELVcetnePrekryvu,
         &TNasobny_VlastnikMN::SetCISLO_TELVcetnePrekryvu)
        .never();
    b.prop("CISLO_TELVcetnePrekryvuLom", &TNasobny_VlastnikMN::CISLO_TELVcetnePrekryvuLom,
         &TNasobny_VlastnikMN::SetCISLO_TELVcetnePrekryvuLom)
        .never();
    b.writeOnly("PridejCislo_TEL", &TNasobny_VlastnikMN::SetPridejCislo_TEL).never();
}
TNasobny_Vlastnik* TNasobny_VlastnikMN::At(int i)
{
    return i >= 0 && i < Count() ? dynamic_cast<TNasobny_Vlastnik*>(Get(i)) : nullptr;
}
QString TNasobny_VlastnikMN::Joined(const QString& sep)
{
    return JoinNumbers<TNasobny_Vlastnik, &TNasobny_Vlastnik::CISLO_TEL>(this, sep);
}
void TNasobny_VlastnikMN::Replace(const QString& text, const QString& sep)
{
    // There is no comparison with the present list here, and blanks inside a piece stay. "12 3" is
    // therefore no whole number and gives 0, where the code set would read 123.
    Rebuild<TNasobny_Vlastnik, &TNasobny_Vlastnik::SetCISLO_TEL>(this, Pieces(text, sep));
}
void TNasobny_VlastnikMN::SetPridejCislo_TEL(const QString& v)
{
    if (v == QLatin1String("VymazVse")) {
        SmazVsechnyPrvkyVMnozine();
        return;
    }
    QString t = v;
    t.remove(QLatin1Char(' '));
    // Without this return a blank text would reach DigitsAsNumber and add an owner 0.
    if (t.isEmpty()) return;
    AddUnlessPresent<TNasobny_Vlastnik, &TNasobny_Vlastnik::CISLO_TEL, &TNasobny_Vlastnik::SetCISLO_TEL>(
        this, DigitsAsNumber(v));
}

KAVRA_IMPLEMENT(TOwPopisText, kUnit)
void TOwPopisText::DescribeClass(TClassBuilder<TOwPopisText>& b)
{
    b.readOnly("ODD", &TOwPopisText::ODD).never();
    b.readOnly("PORDIL", &TOwPopisText::PORDIL).never();
}
QByteArray TOwPopisText::Radek(int n) const
{
    // SPopis is public and may have been given another size. Requiring the full 9 x 89 = 801 bytes
    // keeps the pointer below inside the buffer for every line from 1 to 9.
    if (n < 1 || n > kLines || SPopis.size() < kLines * kLineBytes) return {};
    const char* line = SPopis.constData() + (n - 1) * kLineBytes;
    // The cast to quint8 keeps a length byte above 127 from turning negative, and the cap of 88
    // keeps a larger length from reaching into the next line.
    const int len = qMin(int(quint8(line[0])), kLineChars);
    return QByteArray(line + 1, len);
}
// mid counts from 0, so character 9 is at offset 8. A heading that ends earlier gives fewer
// characters: with a length of 10 only characters 9 and 10 are read.
qint32 TOwPopisText::ODD() const { return DigitsAsNumber(QString::fromLatin1(Radek(1).mid(8, 3))); }
QString TOwPopisText::PORDIL() const { return dx::encoding::fromCodePage(Radek(1).mid(11, 1), "CP1250"); }

KAVRA_IMPLEMENT(TOwPopisTextMN, kUnit)
TOwPopisTextMN::TOwPopisTextMN()
{
    FClass = &TOwPopisText::StaticClass();
    FPredponaName = QStringLiteral("PopTx");
}
TOwPopisText* TOwPopisTextMN::At(int i)
{
    return i >= 0 && i < Count() ? dynamic_cast<TOwPopisText*>(Get(i)) : nullptr;
}

void RegisterMultiValueClasses()
{
    RegisterKavraClass<TNasobny_LongInt>();
    RegisterKavraClass<TNasobny_Vlastnik>();
    RegisterKavraClass<TNasobny_LongIntMN>();
    RegisterKavraClass<TNasobny_VlastnikMN>();
    RegisterKavraClass<TOwPopisText>();
    RegisterKavraClass<TOwPopisTextMN>();
}

// ---- the list fields of an areal record ------------------------------------------------

namespace dx::multi {

namespace {

// The cast is not checked, so the column routines below may be used only with a record that really
// is a TLesniPlosnyPrvek.
TLesniPlosnyPrvek* Areal(TElement* record) { return static_cast<TLesniPlosnyPrvek*>(record); }

// Only the start of the name counts, so the plain, XML and Lom columns of one field share a set. A
// name starting with neither NPP nor NPR falls through to the EVL set, which a new code column has
// to take into account.
TNasobny_LongIntMN* CodeSet(TElement* record, const TColumnDef& col)
{
    TLesniPlosnyPrvek* r = Areal(record);
    if (qstrncmp(col.name, "NPP", 3) == 0) return r->NPP_KODmn();
    if (qstrncmp(col.name, "NPR", 3) == 0) return r->NPR_KODmn();
    return r->EVL_KODmn();
}

}  // namespace

// The result holds plain pointers and owns nothing, so it should be used up before records are
// added or removed. A null stand gives an empty list, and null entries are left out.
std::vector<TLesniPlosnyPrvek*> ArealRecordsOf(TPorost* stand)
{
    std::vector<TLesniPlosnyPrvek*> out;
    if (!stand) return out;
    for (int i = 0; i < stand->PorostniSkupinaMN()->Count(); ++i)
        if (auto* r = stand->GetIPorostniSkupina(i)) out.push_back(r);
    for (int i = 0; i < stand->BezlesiMN()->Count(); ++i)
        if (auto* r = stand->GetIBezlesi(i)) out.push_back(r);
    for (int i = 0; i < stand->JinyPozemekMN()->Count(); ++i)
        if (auto* r = stand->GetIJinyPozemek(i)) out.push_back(r);
    for (int i = 0; i < stand->OstatniMN()->Count(); ++i)
        if (auto* r = stand->GetIOstatni(i)) out.push_back(r);
    return out;
}

void DescribeArealMultiValues(TClassBuilder<TLesniPlosnyPrvek>& b)
{
    b.writeOnly("PridejCislo_TEL", [](TLesniPlosnyPrvek* r, QString v) {
         r->Nasobny_VlastnikMN()->SetPridejCislo_TEL(v);
     }).never();
}

void DescribeStandMultiValues(TClassBuilder<TPorost>& b)
{
    b.writeOnly("CIS_TELpor", [](TPorost* p, QString v) {
         // The text is parsed anew for each land record, so each gets rows of its own. An empty
         // text clears the owner lists of them all.
         for (TLesniPlosnyPrvek* r : ArealRecordsOf(p))
             r->Nasobny_VlastnikMN()->SetCISLO_TELVcetnePrekryvuLom(v);
     }).never();
}

TPropValue ReadCodes(TElement* record, const TColumnDef& col)
{
    return TPropValue(CodeSet(record, col)->CISLO_LongIntVcetnePrekryvu());
}
void WriteCodes(TElement* record, const TColumnDef& col, const TPropValue& value)
{
    CodeSet(record, col)->SetCISLO_LongIntVcetnePrekryvu(PropValueString(value));
}
TPropValue ReadCodesXml(TElement* record, const TColumnDef& col)
{
    const QString v = CodeSet(record, col)->CISLO_LongIntVcetnePrekryvu();
    return TPropValue(v.isEmpty() ? QStringLiteral("0") : v);
}
void WriteCodesXml(TElement* record, const TColumnDef& col, const TPropValue& value)
{
    const QString v = PropValueString(value);
    // Undoes the "0" that ReadCodesXml gives for an empty list; without it, reading and writing
    // back would leave one row holding 0. Only the exact text "0" counts, so "0$5" keeps both
    // numbers.
    CodeSet(record, col)->SetCISLO_LongIntVcetnePrekryvu(v == QLatin1String("0") ? QString() : v);
}
TPropValue ReadCodesLom(TElement* record, const TColumnDef& col)
{
    return TPropValue(CodeSet(record, col)->CISLO_LongIntVcetnePrekryvuLom());
}
void WriteCodesLom(TElement* record, const TColumnDef& col, const TPropValue& value)
{
    CodeSet(record, col)->SetCISLO_LongIntVcetnePrekryvuLom(PropValueString(value));
}

TPropValue ReadOwnersXml(TElement* record, const TColumnDef&)
{
    const QString v = Areal(record)->Nasobny_VlastnikMN()->CISLO_TELVcetnePrekryvu();
    return TPropValue(v.isEmpty() ? QStringLiteral("0") : v);
}
void WriteOwnersXml(TElement* record, const TColumnDef&, const TPropValue& value)
{
    Areal(record)->Nasobny_VlastnikMN()->SetCISLO_TELVcetnePrekryvu(PropValueString(value));
}
TPropValue ReadOwnersLom(TElement* record, const TColumnDef&)
{
    return TPropValue(Areal(record)->Nasobny_VlastnikMN()->CISLO_TELVcetnePrekryvuLom());
}
void WriteOwnersLom(TElement* record, const TColumnDef&, const TPropValue& value)
{
    Areal(record)->Nasobny_VlastnikMN()->SetCISLO_TELVcetnePrekryvuLom(PropValueString(value));
}

TPropValue ReadCislaTel(TElement* record, const TColumnDef&)
{
    // The numbers are found by the property name, so the text here must match the name given in
    // TNasobny_Vlastnik::DescribeClass.
    auto* r = static_cast<TObecnyLesniPrvek*>(record);
    return TPropValue(r->SumRetezecPodleProperty(QStringLiteral("CISLO_TEL"), QStringLiteral(", ")));
}

}  // namespace dx::multi

void TPorost::SmazNulyVNasOchrPrir()
{
    // Keeps track of how far the walk got, so that the message can name the record: "pred " means
    // its clean-up had begun, "za " that it had finished.
    QString where;
    try {
        for (TLesniPlosnyPrvek* r : dx::multi::ArealRecordsOf(this)) {
            where = QStringLiteral("pred ") + r->CeleOznaceni();
            r->SmazNulyVNasOchrPrirVPrvku();
            where = QStringLiteral("za ") + r->CeleOznaceni();
        }
    } catch (const std::exception&) {
        // The exception ends here. The records after the failing one keep their zeros, and the
        // caller learns nothing of it except through the message.
        dx::ui::ui().message(QStringLiteral("Chyba v SmazNulyVNasOchrPrir ") + where);
    }
}

void TPorost::smazCisloTel()
{
    for (TLesniPlosnyPrvek* r : dx::multi::ArealRecordsOf(this))
        r->Nasobny_VlastnikMN()->SmazVsechnyPrvkyVMnozine();
}
