#pragma once
// Typed value elements: single values and small lists passed around as
// elements, so that a value can be named, owned, found by name, saved in a
// model file and read or written through published properties. The script
// interpreters keep their variables and results in them and ask them for
// their TType.
#include "core/model/entity.h"

#include <QStringList>

#include <type_traits>
#include <utility>

// The value type of a typed value element.
enum TType : int {
    _Boolean = 0,
    _Char = 1,
    _Byte = 2,
    _Float = 3,
    _String = 4,
    _Integer = 5,
    _Pointer = 6,
    _Other = 7
};

template <>
struct TEnumTraits<TType> {
    static const TEnumInfo& info();
};

class TIntegerListElement;

// The base of the value elements. It holds no value itself: every read
// gives 0, false, NUL, the empty text or no element, every write is ignored.
class TTypeElement : public TOwnerElement {
    KAVRA_CLASS(TTypeElement, TOwnerElement)
public:
    static void DescribeClass(TClassBuilder<TTypeElement>& b);

    virtual TType GetTyp() const { return _Other; }
    virtual QString GetTypeAsString() const;
    virtual quint8 GetAsByte() const { return 0; }
    virtual void SetAsByte(quint8) {}
    virtual qint32 GetAsInteger() const { return 0; }
    virtual void SetAsInteger(qint32) {}
    virtual qintptr GetAsNativeInt() const { return 0; }
    virtual void SetAsNativeInt(qintptr) {}
    virtual QChar GetAsChar() const { return QChar(); }
    virtual void SetAsChar(QChar) {}
    virtual QString GetAsString() const { return QString(); }
    virtual void SetAsString(const QString&) {}
    virtual double GetAsFloat() const { return 0.0; }
    virtual void SetAsFloat(double) {}
    virtual bool GetAsBoolean() const { return false; }
    virtual void SetAsBoolean(bool) {}
    virtual TElement* GetAsElement() const { return nullptr; }
    virtual void SetAsElement(TElement*) {}
    // The name with the ASCII letters a to z upper-cased, nothing else.
    virtual QString GetUpperName() const;
    // A new element of the same class with the same value and name (a path
    // element is copied as a text element); none for the base class. The
    // caller owns it.
    virtual TTypeElement* SelfCopy() const { return nullptr; }

protected:
    // Gives a copy the stored name of this element.
    void CopyNameTo(TTypeElement* copy) const;
};

// What every typed value element has, stated once: the two factories and
// the copy. Derived is the element class and Base its base class; Get and
// Set are the TTypeElement accessors of the value the class holds, so the
// factories store a value exactly as writing it through the element would.
template <class Derived, class Base, auto Get, auto Set>
class TValueElement : public Base {
public:
    using ValueType = std::remove_cvref_t<decltype((std::declval<const TTypeElement&>().*Get)())>;
    using ValueArg = std::conditional_t<std::is_trivially_copyable_v<ValueType>, ValueType, const ValueType&>;

    // A new element holding the value; the caller owns it.
    static Derived* CreateValue(ValueArg value)
    {
        auto* e = new Derived();
        (e->*Set)(value);
        return e;
    }
    // The same with a name.
    static Derived* CreateAll(const QString& name, ValueArg value)
    {
        Derived* e = CreateValue(value);
        e->SetName(name);
        return e;
    }
    TTypeElement* SelfCopy() const override
    {
        Derived* c = CreateValue((static_cast<const Derived*>(this)->*Get)());
        this->CopyNameTo(c);
        return c;
    }
};

class TBooleanElement
    : public TValueElement<TBooleanElement, TTypeElement, &TTypeElement::GetAsBoolean, &TTypeElement::SetAsBoolean> {
    KAVRA_CLASS(TBooleanElement, TTypeElement)
public:
    static void DescribeClass(TClassBuilder<TBooleanElement>& b);

    TType GetTyp() const override { return _Boolean; }
    quint8 GetAsByte() const override { return m_value ? 1 : 0; }
    void SetAsByte(quint8 v) override { m_value = v != 0; }
    QString GetAsString() const override;
    void SetAsString(const QString& v) override;
    bool GetAsBoolean() const override { return m_value; }
    void SetAsBoolean(bool v) override { m_value = v; }

private:
    bool m_value = false;
};

class TCharElement
    : public TValueElement<TCharElement, TTypeElement, &TTypeElement::GetAsChar, &TTypeElement::SetAsChar> {
    KAVRA_CLASS(TCharElement, TTypeElement)
public:
    static void DescribeClass(TClassBuilder<TCharElement>& b);

    TType GetTyp() const override { return _Char; }
    quint8 GetAsByte() const override { return quint8(m_value.unicode() & 0xFF); }
    void SetAsByte(quint8 v) override { m_value = QChar(char16_t(v)); }
    qint32 GetAsInteger() const override { return m_value.unicode(); }
    void SetAsInteger(qint32 v) override;
    qintptr GetAsNativeInt() const override { return m_value.unicode(); }
    void SetAsNativeInt(qintptr v) override;
    QChar GetAsChar() const override { return m_value; }
    void SetAsChar(QChar v) override { m_value = v; }
    QString GetAsString() const override { return QString(m_value); }
    void SetAsString(const QString& v) override;

private:
    QChar m_value;
};

class TByteElement
    : public TValueElement<TByteElement, TTypeElement, &TTypeElement::GetAsByte, &TTypeElement::SetAsByte> {
    KAVRA_CLASS(TByteElement, TTypeElement)
public:
    static void DescribeClass(TClassBuilder<TByteElement>& b);

    TType GetTyp() const override { return _Byte; }
    quint8 GetAsByte() const override { return m_value; }
    void SetAsByte(quint8 v) override { m_value = v; }
    qint32 GetAsInteger() const override { return m_value; }
    void SetAsInteger(qint32 v) override { m_value = quint8(v); }
    qintptr GetAsNativeInt() const override { return m_value; }
    void SetAsNativeInt(qintptr v) override { m_value = quint8(v); }
    QChar GetAsChar() const override { return QChar(char16_t(m_value)); }
    void SetAsChar(QChar v) override { m_value = quint8(v.unicode() & 0xFF); }
    QString GetAsString() const override { return QString::number(m_value); }
    void SetAsString(const QString& v) override;
    double GetAsFloat() const override { return m_value; }
    // Raises Exception when the value does not fit a 64-bit integer.
    void SetAsFloat(double v) override;
    bool GetAsBoolean() const override { return m_value != 0; }
    void SetAsBoolean(bool v) override { m_value = v ? 1 : 0; }

private:
    quint8 m_value = 0;
};

class TFloatElement
    : public TValueElement<TFloatElement, TTypeElement, &TTypeElement::GetAsFloat, &TTypeElement::SetAsFloat> {
    KAVRA_CLASS(TFloatElement, TTypeElement)
public:
    static void DescribeClass(TClassBuilder<TFloatElement>& b);

    TType GetTyp() const override { return _Float; }
    // Truncated toward zero, the low 32 bits; raises Exception when the
    // value does not fit a 64-bit integer.
    qint32 GetAsInteger() const override;
    void SetAsInteger(qint32 v) override { m_value = v; }
    qintptr GetAsNativeInt() const override { return GetAsInteger(); }
    void SetAsNativeInt(qintptr v) override { m_value = double(v); }
    // 23 characters of scientific notation: " 1.50000000000000E+0000".
    QString GetAsString() const override;
    void SetAsString(const QString& v) override;
    double GetAsFloat() const override { return m_value; }
    void SetAsFloat(double v) override { m_value = v; }

private:
    double m_value = 0.0;
};

class TStringElement
    : public TValueElement<TStringElement, TTypeElement, &TTypeElement::GetAsString, &TTypeElement::SetAsString> {
    KAVRA_CLASS(TStringElement, TTypeElement)
public:
    static void DescribeClass(TClassBuilder<TStringElement>& b);
    // A new element built from "name=value" as writing NameIsValue does.
    static TStringElement* CreateAllFromString(const QString& text);

    TType GetTyp() const override { return _String; }
    qint32 GetAsInteger() const override;
    void SetAsInteger(qint32 v) override { m_value = QString::number(v); }
    qintptr GetAsNativeInt() const override { return GetAsInteger(); }
    void SetAsNativeInt(qintptr v) override { m_value = QString::number(v); }
    QString GetAsString() const override { return m_value; }
    void SetAsString(const QString& v) override { m_value = v; }
    double GetAsFloat() const override;
    void SetAsFloat(double v) override;
    // A number is true when it is not 0; other texts are true when they
    // read "TRUE" or "ANO".
    bool GetAsBoolean() const override;
    void SetAsBoolean(bool v) override;

    QString GetNameIsValue() const;
    void SetNameIsValue(const QString& text);

    bool GetLongInt(qint32& value) const;
    bool GetBoolean(bool& value) const;
    // The value in the program's number format only; false and 0 when it is
    // not a number.
    bool GetDouble(double& value) const;
    void SetLongInt(qint32 value) { SetAsInteger(value); }
    void SetDouble(double value) { SetAsFloat(value); }
    // The integers read one after another from the value; none when there
    // is none. The caller owns the list.
    TIntegerListElement* CreateIntegerList() const;

protected:
    QString m_value;
};

// A reference to an element. It keeps the element's reference number, so an
// element freed meanwhile reads as none.
class TPointerElement
    : public TValueElement<TPointerElement, TTypeElement, &TTypeElement::GetAsElement, &TTypeElement::SetAsElement> {
    KAVRA_CLASS(TPointerElement, TTypeElement)
public:
    static void DescribeClass(TClassBuilder<TPointerElement>& b);

    TType GetTyp() const override { return _Pointer; }
    qint32 GetAsInteger() const override { return qint32(liveHandle()); }
    void SetAsInteger(qint32 v) override;
    qintptr GetAsNativeInt() const override { return qintptr(liveHandle()); }
    void SetAsNativeInt(qintptr v) override;
    QString GetAsString() const override;
    void SetAsString(const QString& v) override;
    TElement* GetAsElement() const override { return ElementFromHandle(m_handle); }
    void SetAsElement(TElement* e) override { m_handle = ElementHandle(e); }
    // A copy takes aClassName too.
    TTypeElement* SelfCopy() const override;

    QString aClassName;

private:
    // The reference number while the element lives; 0 once it is freed.
    quint32 liveHandle() const { return GetAsElement() ? m_handle : 0; }
    quint32 m_handle = 0;
};

class TIntegerElement
    : public TValueElement<TIntegerElement, TTypeElement, &TTypeElement::GetAsInteger, &TTypeElement::SetAsInteger> {
    KAVRA_CLASS(TIntegerElement, TTypeElement)
public:
    static void DescribeClass(TClassBuilder<TIntegerElement>& b);

    TType GetTyp() const override { return _Integer; }
    quint8 GetAsByte() const override { return quint8(m_value); }
    void SetAsByte(quint8 v) override { m_value = v; }
    qint32 GetAsInteger() const override { return m_value; }
    void SetAsInteger(qint32 v) override { m_value = v; }
    qintptr GetAsNativeInt() const override { return m_value; }
    void SetAsNativeInt(qintptr v) override { m_value = qint32(v); }
    QString GetAsString() const override { return QString::number(m_value); }
    void SetAsString(const QString& v) override;
    double GetAsFloat() const override { return m_value; }
    // Truncated toward zero, the low 32 bits; raises Exception when the
    // value does not fit a 64-bit integer.
    void SetAsFloat(double v) override;
    bool GetAsBoolean() const override { return m_value != 0; }
    void SetAsBoolean(bool v) override { m_value = v ? 1 : 0; }
    // The element whose reference number the value is.
    TElement* GetAsElement() const override;
    void SetAsElement(TElement* e) override { m_value = qint32(ElementHandle(e)); }

private:
    qint32 m_value = 0;
};

// A text value that names a file or folder.
class TPathElement
    : public TValueElement<TPathElement, TStringElement, &TTypeElement::GetAsString, &TTypeElement::SetAsString> {
    KAVRA_CLASS(TPathElement, TStringElement)
public:
    // Copied as a plain text element.
    TTypeElement* SelfCopy() const override;
};

// A list of integers held as TIntegerElement children.
class TIntegerListElement : public TOwnerEntity {
    KAVRA_CLASS(TIntegerListElement, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TIntegerListElement>& b);

    bool Sorted = false;
    bool Duplicates = false;

    // Index errors raise EListError.
    qint32 GetInteger(int index);
    void PutInteger(int index, qint32 value);
    void AddInteger(qint32 value);
    bool ValueExists(qint32 value);
    // Every part between "," that is an integer is added.
    void SetValuesString(const QString& text);

private:
    TTypeElement* item(int index);
};

// A list of named texts held as TStringElement children.
class TStringListElement : public TOwnerEntity {
    KAVRA_CLASS(TStringListElement, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TStringListElement>& b);
    // A new list holding the lines as NextStringList would append them.
    static TStringListElement* CreateFromStringList(const QStringList& lines);

    // ---- published ----
    void SetNextValue(const QString& value) { AddString(value); }
    void SetNextName(const QString& name) { AddNameString(name, QString()); }
    void SetNextNameIsValue(const QString& text);
    // Lines separated by line breaks.
    void SetNextStringList(const QString& lines);
    QString GetNamesString();
    void SetNamesString(const QString& text);
    QString GetValuesString();
    void SetValuesString(const QString& text);
    QString GetNameIsValueString();
    void SetNameIsValueString(const QString& text);
    // A missing file adds nothing. Byte-order marks select UTF-8 or UTF-16,
    // otherwise the text is code page 1250.
    void SetLoadFromFile(const QString& path);
    // Writes code page 1250 with CR LF line ends; raises Exception with the
    // file system's reason when the file cannot be written.
    void SetSaveToFile(const QString& path);
    bool Simple = false;
    QChar Separator;  // NUL until the first joined-form access makes it ","

    // ---- by index (index errors raise EListError) ----
    QString GetString(int index);
    void PutString(int index, const QString& value);
    QString GetNameAtIndex(int index);
    void PutName(int index, const QString& name);
    QString GetUpperName(int index);
    TStringElement* GetSElems(int index);
    // Replaces the item at the index; the former item is freed.
    void PutSElems(int index, TStringElement* element);

    // ---- by name (only the ASCII letters a to z match regardless of case) ----
    TStringElement* GetStringElementByName(const QString& name);
    TStringElement* GetStringElementByName(const QString& name, int& index);
    QString GetStringByName(const QString& name);
    qint32 GetIntegerByName(const QString& name);
    bool GetBooleanByName(const QString& name);
    double GetDoubleByName(const QString& name);
    void SetStringByName(const QString& name, const QString& value);
    void SetIntegerByName(const QString& name, qint32 value);
    void SetDoubleByName(const QString& name, double value);

    TStringElement* AddString(const QString& value);
    TStringElement* AddNameString(const QString& name, const QString& value);
    TStringElement* AddNameIsValue(const QString& text);
    // Every non-empty line: with "=" as NextNameIsValue, else as NextName.
    void AddStringList(const QStringList& lines);
    // A new list of the same name with a copy of every item; the caller owns it.
    TStringListElement* MakeSelfCopy();
    QStringList CreateStringList();
    // Items whose value holds "=" are split there into name and value.
    void ParamToNames();

    // A published property first; an empty text falls back to the item of
    // that name. Writing sets a published property of that name, else the item.
    QString GetPropertyStringByName(const QString& name) override;
    void SetPropertyStringByName(const QString& name, const QString& value) override;

protected:
    TTypeElement* item(int index);
    QChar separator();
    // The parts between separators, trimmed; none for an empty text.
    QStringList splitJoined(const QString& text);
};

// A list of property names that fills its values from an element's
// properties; a name prefixed with "-" takes the negated text.
class TPropertyList : public TStringListElement {
    KAVRA_CLASS(TPropertyList, TStringListElement)
public:
    static void DescribeClass(TClassBuilder<TPropertyList>& b);
    // Fills every item's value from the element's property of the item's name.
    void FillFrom(TElement* element);
    QString GetCatenation();
    QString Delimiter;
};

// Registers the classes of this unit with the script class registry (once).
void RegisterValueClasses();
