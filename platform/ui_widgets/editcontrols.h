#pragma once
// The edit controls of the program's forms. In every one of them Enter moves
// the focus to the next control as Tab does (Shift+Enter to the previous
// one), so that typing a form through never triggers its default button.
//
// TKMaskEdit keeps its mask in QLineEdit's input mask; TKDBEdit and
// TKDBComboBox are the plain controls (no form binds them to a table).
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QString>

#include <cstdint>

namespace dx::ui {

// True for the Return and the keypad Enter keys.
bool IsEnterKey(const QKeyEvent& event);

// A control whose Enter key moves the focus on.
template <class Base> class EnterAsTab : public Base {
public:
    using Base::Base;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!IsEnterKey(*event)) {
            Base::keyPressEvent(event);
            return;
        }
        this->focusNextPrevChild(!(event->modifiers() & Qt::ShiftModifier));
        event->accept();
    }
};

class TKEdit : public EnterAsTab<QLineEdit> {
public:
    using EnterAsTab<QLineEdit>::EnterAsTab;

    // The text as a number in the user's number format (QLocale()); 0 for
    // an empty text. A text that is no finite number shows "Chyba převodu."
    // through the user-interaction service and gives 0.
    double AsFloat() const;
    // AsStringRound converted back: the number as it is displayed rounded.
    double AsFloatRound(std::uint8_t Precesion, std::uint8_t Decimal) const;
    // The number in fixed notation with Precesion significant digits and
    // Decimal decimals, in the user's number format; empty for an empty
    // text and, after the error box, for a text that is no number.
    QString AsStringRound(std::uint8_t Precesion, std::uint8_t Decimal) const;

private:
    // The number of the text; false after the error box.
    bool convert(double& value) const;
};

class TKMaskEdit : public EnterAsTab<QLineEdit> {
public:
    using EnterAsTab<QLineEdit>::EnterAsTab;
};

class TKDBEdit : public EnterAsTab<QLineEdit> {
public:
    using EnterAsTab<QLineEdit>::EnterAsTab;
};

class TKComboBox : public EnterAsTab<QComboBox> {
public:
    using EnterAsTab<QComboBox>::EnterAsTab;
};

class TKDBComboBox : public EnterAsTab<QComboBox> {
public:
    using EnterAsTab<QComboBox>::EnterAsTab;
};

// The value in fixed notation: rounded first to `precision` significant
// digits (1 to 17) and then, half away from zero, to `decimals` decimals
// (at most 18), with the decimal point and minus sign of `locale`. A value
// with more integer digits than `precision` is written in scientific
// notation. Zero is never signed.
QString FixedText(double value, int precision, int decimals, const QLocale& locale);

}  // namespace dx::ui
