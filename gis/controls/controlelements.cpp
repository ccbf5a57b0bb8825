/*
 * Wraps the controls of script-built forms (buttons, lists, edits, a grid, a memo, a gauge) in
 * tools whose published properties scripts read and write. CreateControl has the form factory make
 * the control and binds its events; from then on properties reach it through Script(), which is
 * null while there is no such control. Events go the other way: a callback posts the script name
 * held in the tool's field as a tm_RunScript message. List tools keep element handles parallel to
 * the control's rows, filled by SetInput, and translate selections and check marks between rows
 * and elements through them.
 */
#include "gis/controls/controlelements.h"

#include "core/model/entity.h"
#include "core/values/values.h"
#include "gis/tools/interaction.h"
#include "platform/encoding/codepage.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"
#include "platform/paths/savefile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// The list control has no control to read or write.
[[noreturn]] void NoControl(const TElement* tool)
{
    // Throws and does not return, so a caller can use its control pointer straight after the null
    // test.
    throw Exception(QStringLiteral("Prvek ") + tool->GetName() + QStringLiteral(" nemá ovládací prvek."));
}

// A published string field.
template <class T, class F> void StringField(TClassBuilder<T>& b, const char* name, QString F::*field)
{
    // F is deduced apart from T because the address of an inherited member has the type of the
    // class that declares it: NamePropertiesString, published for the combo box, belongs to a base
    // of it.
    b.prop(
        QString::fromLatin1(name), [field](T* t) { return t->*field; },
        [field](T* t, const QString& v) { t->*field = v; });
}

// The flag counterpart of StringField. It touches only the tool's own field, so it works without a
// control and does not tell an existing one of the change; CheckByProperty, for one, is next
// looked at when the list is filled.
template <class T, class F> void BoolField(TClassBuilder<T>& b, const char* name, bool F::*field)
{
    b.prop(
        QString::fromLatin1(name), [field](T* t) { return t->*field; },
        [field](T* t, bool v) { t->*field = v; });
}

// A published value of the control: read with a default without control,
// written to the control when there is one.
template <class T, class V, class S = V>
TPropInfo& ControlProp(TClassBuilder<T>& b, const char* name, V (TScriptControl::*get)() const,
    void (TScriptControl::*set)(S), V none = V())
{
    // S is separate from V for setters that take a reference: Text is returned as QString but set
    // through const QString&. Both lambdas copy the member pointers, since they outlive this call.
    return b.prop(
        QString::fromLatin1(name),
        [get, none](T* t) {
            // The control is looked up at every read, so the property follows a control that is
            // made later.
            TScriptControl* c = t->Script();
            return c ? (c->*get)() : none;
        },
        [set](T* t, V v) {
            // Without a control the value is dropped, not kept for later, so a property has to be
            // written after the control is made.
            if (TScriptControl* c = t->Script()) (c->*set)(v);
        });
}

}  // namespace

const TEnumInfo& TEnumTraits<TScrollStyle>::info()
{
    // A function-local static: built at the first call, once even with several threads, and the
    // returned reference stays valid for the callers.
    static const TEnumInfo e {QStringLiteral("TScrollStyle"),
        {QStringLiteral("ssNone"), QStringLiteral("ssHorizontal"), QStringLiteral("ssVertical"),
            QStringLiteral("ssBoth")},
        0};
    return e;
}

const TEnumInfo& TEnumTraits<TLeftRight>::info()
{
    static const TEnumInfo e {
        QStringLiteral("TLeftRight"), {QStringLiteral("taLeftJustify"), QStringLiteral("taRightJustify")}, 0};
    return e;
}

// ---------------------------------------------------------------- the base

KAVRA_IMPLEMENT(TKavraControlTool, "t_KavraControlElements")

TScriptControl* TKavraControlTool::Script() { return dynamic_cast<TScriptControl*>(Control()); }

// Gives null when there is no factory, when the tool names no control kind or when the factory
// makes nothing. On success the caller receives a raw pointer that nothing here owns any more.
TWindowPart* TKavraControlTool::CreateControl()
{
    TScriptFormFactory* factory = ScriptFormFactory();
    const std::optional<TControlKind> kind = ControlKind();
    if (!factory || !kind) return nullptr;
    std::unique_ptr<TScriptControl> control = factory->CreateControl(*kind);
    if (!control) return nullptr;
    // Bound while the unique_ptr still holds the control, so an exception here frees it. The
    // callbacks capture this tool's plain pointer, so the control must not fire them after the
    // tool is destroyed.
    BindEvents(*control);
    return control.release();
}

// Follows the same convention as ControlProp: an empty string without a control, and the setter
// below then does nothing.
QString TKavraControlTool::GetFontAttribute(const QString& attribute)
{
    TScriptControl* c = Script();
    return c ? c->FontAttribute(attribute) : QString();
}

void TKavraControlTool::SetFontAttribute(const QString& attribute, const QString& value)
{
    if (TScriptControl* c = Script()) c->SetFontAttribute(attribute, value);
}

// An empty name means no script is assigned, and the event passes without a message. The script is
// posted by name, not called from here.
void TKavraControlTool::PostScript(const QString& name)
{
    if (!name.isEmpty()) PostTextMsg(tm_RunScript, name, nullptr);
}

// ---------------------------------------------------------------- simple controls

KAVRA_IMPLEMENT(TKavra_Button, "t_KavraControlElements")

void TKavra_Button::DescribeClass(TClassBuilder<TKavra_Button>& b)
{
    StringField(b, "OnClickScript", &TKavra_Button::OnClickScript);
    ControlProp<TKavra_Button, int>(
        b, "ModalResult", &TScriptControl::ModalResult, &TScriptControl::SetModalResult);
}

void TKavra_Button::BindEvents(TScriptControl& c)
{
    // The field is read when the click comes, not when the callback is bound, so a script name
    // assigned or changed later takes effect without binding again.
    c.OnClick = [this] { PostScript(OnClickScript); };
}

KAVRA_IMPLEMENT(TKavra_Label, "t_KavraControlElements")

KAVRA_IMPLEMENT(TKavra_Panel, "t_KavraControlElements")

void TKavra_Panel::DescribeClass(TClassBuilder<TKavra_Panel>& b)
{
    StringField(b, "OnClickScript", &TKavra_Panel::OnClickScript);
}

void TKavra_Panel::BindEvents(TScriptControl& c)
{
    c.OnClick = [this] { PostScript(OnClickScript); };
}

KAVRA_IMPLEMENT(TKavra_ScrollBox, "t_KavraControlElements")

void TKavra_ScrollBox::DescribeClass(TClassBuilder<TKavra_ScrollBox>& b)
{
    ControlProp<TKavra_ScrollBox, bool>(
        b, "AutoScroll", &TScriptControl::AutoScroll, &TScriptControl::SetAutoScroll);
    ControlProp<TKavra_ScrollBox, bool>(
        b, "Horiz", &TScriptControl::HorzBarVisible, &TScriptControl::SetHorzBarVisible);
    ControlProp<TKavra_ScrollBox, bool>(
        b, "Vert", &TScriptControl::VertBarVisible, &TScriptControl::SetVertBarVisible);
}

KAVRA_IMPLEMENT(TKavra_Splitter, "t_KavraControlElements")

// ---------------------------------------------------------------- lists

KAVRA_IMPLEMENT(TKavraListTool, "t_KavraControlElements")

void TKavraListTool::SetInput(TElement* e)
{
    // The base gets the input even when there is no control. CreateControl fills no rows itself,
    // so the input has to be set while the control exists for the list to show it.
    TKavraControlTool::SetInput(e);
    TScriptControl* c = Script();
    if (!c) return;
    // Rows and handles are emptied together and before the test for an empty input, so a null or
    // empty input leaves an empty list instead of the former rows.
    c->ClearItems();
    m_items.clear();
    auto* entity = dynamic_cast<TEntity*>(e);
    if (!entity || entity->Count() == 0) return;
    // An empty names list is the signal below to show the element's own name; it results when the
    // tool does not use name properties or none are given.
    const QStringList names = UsesNameProperties() && !NamePropertiesString.isEmpty()
        ? NamePropertiesString.split(QLatin1Char(','))
        : QStringList();
    for (int i = 0; i < entity->Count(); ++i) {
        TElement* element = entity->Get(i);
        // A null element gets neither a row nor a handle, so a row number can differ from the
        // input index: with a null at index 1 of three, row 1 is the element at index 2.
        if (!element) continue;
        QString text;
        if (names.isEmpty()) {
            text = element->GetName();
        } else {
            // The values are joined without a separator: "12" and "x" show as "12x". Trimming lets
            // the property list be written with spaces after its commas.
            for (const QString& name : names) text += element->GetPropertyStringByName(name.trimmed());
        }
        // Row and handle are added as a pair. ItemElement uses the row number as the index into
        // m_items, so adding, removing or sorting rows on one side alone would map rows to wrong
        // elements.
        c->AddItem(text);
        m_items.push_back(ElementHandle(element));
    }
    AfterFill();
}

// Makes the first row current after a fill. The check list replaces this step with its own.
void TKavraListTool::AfterFill()
{
    if (TScriptControl* c = Script(); c && c->ItemCount() > 0) c->SetItemIndex(0);
}

// Gives null for a row outside the handles, -1 for no selection included, so callers can pass
// ItemIndex() on without testing it.
TElement* TKavraListTool::ItemElement(int index) const
{
    if (index < 0 || size_t(index) >= m_items.size()) return nullptr;
    return ElementFromHandle(m_items[size_t(index)]);
}

TElement* TKavraListTool::SelectedElement()
{
    TScriptControl* c = Script();
    return c ? ItemElement(c->ItemIndex()) : nullptr;
}

// Compares by identity and stops at the first match, so an element listed twice selects its
// earlier row. Null or an element that is not listed gives -1, which clears the selection.
void TKavraListTool::SetSelectedElement(TElement* e)
{
    TScriptControl* c = Script();
    if (!c) return;
    int found = -1;
    for (size_t i = 0; e && i < m_items.size() && found < 0; ++i)
        if (ItemElement(int(i)) == e) found = int(i);
    c->SetItemIndex(found);
}

// The result is a child of this tool, found again by name and refilled at each call. A caller that
// keeps the pointer sees its content change with the next call for the same name, so it should
// copy what it needs.
TOwnerEntity* TKavraListTool::FillEntity(const QString& name, const std::function<bool(int)>& take)
{
    auto* entity = dynamic_cast<TOwnerEntity*>(FindElementName(name));
    if (!entity) {
        entity = new TOwnerEntity();
        entity->SetName(name);
        AddElement(entity);
    }
    // The elements stay their input's: emptying only lets go of them.
    entity->FreeAll();
    // Without a control the loop does not run and an empty entity is returned. This test also
    // guards take, whose callers capture the control pointer without checking it.
    TScriptControl* c = Script();
    for (int i = 0; c && i < c->ItemCount(); ++i) {
        if (!take(i)) continue;
        if (TElement* element = ItemElement(i)) entity->AddElement(element);
    }
    return entity;
}

KAVRA_IMPLEMENT(TKavra_ComboBox, "t_KavraControlElements")

void TKavra_ComboBox::DescribeClass(TClassBuilder<TKavra_ComboBox>& b)
{
    // The third type argument is needed because the setter takes a const reference while the
    // getter returns a value.
    ControlProp<TKavra_ComboBox, QString, const QString&>(
        b, "Text", &TScriptControl::Text, &TScriptControl::SetText);
    ControlProp<TKavra_ComboBox, int>(
        b, "DropDownCount", &TScriptControl::DropDownCount, &TScriptControl::SetDropDownCount);
    StringField(b, "OnChangeScript", &TKavra_ComboBox::OnChangeScript);
    StringField(b, "NamePropertiesString", &TKavra_ComboBox::NamePropertiesString);
    b.readOnly("SelectedElement", [](TKavra_ComboBox* t) { return t->SelectedElement(); }).never();
}

void TKavra_ComboBox::BindEvents(TScriptControl& c)
{
    c.OnChange = [this] { PostScript(OnChangeScript); };
}

KAVRA_IMPLEMENT(TKavra_ListBox, "t_KavraControlElements")

void TKavra_ListBox::DescribeClass(TClassBuilder<TKavra_ListBox>& b)
{
    b.prop(
         "SelectedElement", [](TKavra_ListBox* t) { return t->SelectedElement(); },
         [](TKavra_ListBox* t, TElement* e) { t->SetSelectedElement(e); })
        .never();
    b.readOnly("SelectedElements", [](TKavra_ListBox* t) { return t->SelectedElements(); }).never();
    StringField(b, "OnClickScript", &TKavra_ListBox::OnClickScript);
    ControlProp<TKavra_ListBox, bool>(
        b, "ExtendedSelect", &TScriptControl::ExtendedSelect, &TScriptControl::SetExtendedSelect);
    ControlProp<TKavra_ListBox, bool>(
        b, "MultiSelect", &TScriptControl::MultiSelect, &TScriptControl::SetMultiSelect);
}

// Unlike the ControlProp values, the colour has no fallback: reading or setting it without a
// control throws.
qint32 TKavra_ListBox::GetColor()
{
    TScriptControl* c = Script();
    if (!c) NoControl(this);
    return c->Color();
}

void TKavra_ListBox::SetColor(qint32 v)
{
    TScriptControl* c = Script();
    if (!c) NoControl(this);
    c->SetColor(v);
}

TOwnerEntity* TKavra_ListBox::SelectedElements()
{
    TScriptControl* c = Script();
    // The captured pointer may be null; FillEntity calls the predicate only when Script() gives a
    // control.
    return FillEntity(QStringLiteral("ListBox_Select"), [c](int i) {
        // A list that selects one item marks only its current one.
        return c->MultiSelect() ? c->ItemSelected(i) : c->ItemIndex() == i;
    });
}

void TKavra_ListBox::BindEvents(TScriptControl& c)
{
    c.OnClick = [this] { PostScript(OnClickScript); };
}

KAVRA_IMPLEMENT(TKavra_CheckListBox, "t_KavraControlElements")

void TKavra_CheckListBox::DescribeClass(TClassBuilder<TKavra_CheckListBox>& b)
{
    b.prop(
         "CheckedElements", [](TKavra_CheckListBox* t) { return t->CheckedElements(); },
         [](TKavra_CheckListBox* t, TElement* e) { t->SetCheckedElements(e); })
        .never();
    b.prop("SelectedIsChecked", &TKavra_CheckListBox::SelectedIsChecked,
         &TKavra_CheckListBox::SetSelectedIsChecked)
        .never();
    b.prop("CheckedString", &TKavra_CheckListBox::CheckedString, &TKavra_CheckListBox::SetCheckedString)
        .never();
    StringField(b, "OnClickCheckScript", &TKavra_CheckListBox::OnClickCheckScript);
    b.writeOnly("CheckAll", &TKavra_CheckListBox::SetCheckAll).never();
    BoolField(b, "CheckByProperty", &TKavra_CheckListBox::CheckByProperty);
    BoolField(b, "CHeckByPropertyReverse", &TKavra_CheckListBox::CheckByPropertyReverse);
    StringField(b, "CheckPropertyName", &TKavra_CheckListBox::CheckPropertyName);
    StringField(b, "NamePropertiesString", &TKavra_CheckListBox::NamePropertiesString);
}

// Replaces the base step: no row is current after a fill. Without CheckByProperty the check marks
// are left as adding the rows made them.
void TKavra_CheckListBox::AfterFill()
{
    TScriptControl* c = Script();
    if (!c) return;
    c->SetItemIndex(-1);
    if (!CheckByProperty) return;
    for (int i = 0; i < c->ItemCount(); ++i) {
        TElement* element = ItemElement(i);
        const bool value = element && element->GetPropertyBooleanByName(CheckPropertyName);
        // The inequality flips the value when the reverse flag is set: a true property checks the
        // row normally and unchecks it in reverse. A missing element counts as false, so in
        // reverse its row is checked.
        c->SetItemChecked(i, value != CheckByPropertyReverse);
    }
}

TOwnerEntity* TKavra_CheckListBox::CheckedElements()
{
    TScriptControl* c = Script();
    // Uses another child name than SelectedElements, so reading the checked rows does not disturb
    // a selection result still in use.
    return FillEntity(QStringLiteral("ListBox_Check"), [c](int i) { return c->ItemChecked(i); });
}

// Matches by name, not identity: given A and C, rows A, B, C become checked, unchecked, checked,
// and rows of equal name are marked alike. A null or empty set changes nothing; SetCheckAll(false)
// is the way to clear the marks.
void TKavra_CheckListBox::SetCheckedElements(TElement* e)
{
    TScriptControl* c = Script();
    auto* input = dynamic_cast<TEntity*>(Input());
    auto* given = dynamic_cast<TEntity*>(e);
    if (!c || !input || input->Count() == 0 || !given || given->Count() == 0) return;
    for (int i = 0; i < c->ItemCount(); ++i) {
        TElement* element = ItemElement(i);
        c->SetItemChecked(i, element && given->FindElementName(element->GetName()) != nullptr);
    }
}

QString TKavra_CheckListBox::CheckedString()
{
    TScriptControl* c = Script();
    QStringList names;
    for (int i = 0; c && i < c->ItemCount(); ++i) {
        if (!c->ItemChecked(i)) continue;
        if (TElement* element = ItemElement(i)) names << element->GetName();
    }
    return names.join(QLatin1Char(','));
}

void TKavra_CheckListBox::SetCheckedString(const QString& names)
{
    // A local list is enough, because SetCheckedElements only compares names during the call and
    // keeps nothing of it.
    TStringListElement list;
    list.SetNamesString(names);
    SetCheckedElements(&list);
}

void TKavra_CheckListBox::SetCheckAll(bool v)
{
    TScriptControl* c = Script();
    for (int i = 0; c && i < c->ItemCount(); ++i) c->SetItemChecked(i, v);
}

// The index is tested before the mark is read, as -1 is no row; without a current row the answer
// is false, and the setter below does nothing.
bool TKavra_CheckListBox::SelectedIsChecked()
{
    TScriptControl* c = Script();
    return c && c->ItemIndex() >= 0 && c->ItemChecked(c->ItemIndex());
}

void TKavra_CheckListBox::SetSelectedIsChecked(bool v)
{
    TScriptControl* c = Script();
    if (c && c->ItemIndex() >= 0) c->SetItemChecked(c->ItemIndex(), v);
}

void TKavra_CheckListBox::BindEvents(TScriptControl& c)
{
    // Keeps the inherited click script working beside the check script; without this call
    // OnClickScript would not be posted.
    TKavra_ListBox::BindEvents(c);
    c.OnClickCheck = [this] { PostScript(OnClickCheckScript); };
}

// ---------------------------------------------------------------- edits and choices

KAVRA_IMPLEMENT(TKavra_Edit, "t_KavraControlElements")

void TKavra_Edit::DescribeClass(TClassBuilder<TKavra_Edit>& b)
{
    // Reading and writing throw without a control, unlike the combo box's Text, so an empty result
    // here really means an empty edit.
    b.prop(
        "Text",
        [](TKavra_Edit* t) {
            TScriptControl* c = t->Script();
            if (!c) NoControl(t);
            return c->Text();
        },
        [](TKavra_Edit* t, const QString& v) {
            TScriptControl* c = t->Script();
            if (!c) NoControl(t);
            c->SetText(v);
        });
    StringField(b, "OnChangeScript", &TKavra_Edit::OnChangeScript);
}

void TKavra_Edit::BindEvents(TScriptControl& c)
{
    c.OnChange = [this] { PostScript(OnChangeScript); };
}

KAVRA_IMPLEMENT(TKavra_CheckBox, "t_KavraControlElements")

void TKavra_CheckBox::DescribeClass(TClassBuilder<TKavra_CheckBox>& b)
{
    ControlProp<TKavra_CheckBox, bool>(b, "Checked", &TScriptControl::Checked, &TScriptControl::SetChecked);
    // Scripts reach the property by this published spelling, so correcting it would break those
    // that use it. The default is given explicitly because TLeftRight() would yield the enumerator
    // of value zero.
    ControlProp<TKavra_CheckBox, TLeftRight>(b, "Allignment", &TScriptControl::Alignment,
        &TScriptControl::SetAlignment, TLeftRight::taRightJustify);
    StringField(b, "OnClickScript", &TKavra_CheckBox::OnClickScript);
}

void TKavra_CheckBox::BindEvents(TScriptControl& c)
{
    c.OnClick = [this] { PostScript(OnClickScript); };
}

KAVRA_IMPLEMENT(TKavra_RadioButton, "t_KavraControlElements")

void TKavra_RadioButton::DescribeClass(TClassBuilder<TKavra_RadioButton>& b)
{
    ControlProp<TKavra_RadioButton, bool>(
        b, "Checked", &TScriptControl::Checked, &TScriptControl::SetChecked);
    ControlProp<TKavra_RadioButton, TLeftRight>(b, "Allignment", &TScriptControl::Alignment,
        &TScriptControl::SetAlignment, TLeftRight::taRightJustify);
}

KAVRA_IMPLEMENT(TKavra_RadioGroup, "t_KavraControlElements")

void TKavra_RadioGroup::DescribeClass(TClassBuilder<TKavra_RadioGroup>& b)
{
    // Each write adds one choice, so the order of the writes is the order of the items. These
    // items have no elements behind them.
    b.writeOnly("NextItem", [](TKavra_RadioGroup* t, const QString& v) {
         if (TScriptControl* c = t->Script()) c->AddItem(v);
     }).never();
    // The default is -1, no choice, since the plain int() default of 0 would read as the first
    // item being chosen.
    ControlProp<TKavra_RadioGroup, int>(
        b, "ItemIndex", &TScriptControl::ItemIndex, &TScriptControl::SetItemIndex, -1);
    ControlProp<TKavra_RadioGroup, int>(b, "Columns", &TScriptControl::Columns, &TScriptControl::SetColumns);
    StringField(b, "OnClickScript", &TKavra_RadioGroup::OnClickScript);
}

void TKavra_RadioGroup::BindEvents(TScriptControl& c)
{
    c.OnClick = [this] { PostScript(OnClickScript); };
}

// ---------------------------------------------------------------- grid, memo, gauge

KAVRA_IMPLEMENT(TKavra_StringGrid, "t_KavraControlElements")

void TKavra_StringGrid::DescribeClass(TClassBuilder<TKavra_StringGrid>& b)
{
    // Column and row are kept in the tool and only address the cell for AValue. Writing them does
    // not move the grid's own selection.
    b.prop(
        "ACol", [](TKavra_StringGrid* t) { return t->ACol; },
        [](TKavra_StringGrid* t, qint32 v) { t->ACol = v; });
    b.prop(
        "ARow", [](TKavra_StringGrid* t) { return t->ARow; },
        [](TKavra_StringGrid* t, qint32 v) { t->ARow = v; });
    b.prop(
         "AValue",
         [](TKavra_StringGrid* t) {
             // Uses the position held at this moment, so a script sets ACol and ARow first and
             // AValue after them.
             TScriptControl* c = t->Script();
             return c ? c->Cell(t->ACol, t->ARow) : QString();
         },
         [](TKavra_StringGrid* t, const QString& v) {
             if (TScriptControl* c = t->Script()) c->SetCell(t->ACol, t->ARow, v);
         })
        .never();
}

void TKavra_StringGrid::BindEvents(TScriptControl& c)
{
    // A cell the user selects overwrites the position a script has set: after selecting column 2,
    // row 5, AValue refers to that cell. No selection is refused, so the stored position matches
    // the cell just chosen.
    c.OnSelectCell = [this](int col, int row, bool& canSelect) {
        ACol = col;
        ARow = row;
        canSelect = true;
    };
}

// A leading byte order mark picks UTF-8 or UTF-16 and is cut off before decoding.
QStringList MemoLinesFromBytes(const QByteArray& bytes)
{
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringConverter::Utf16LE);
        text = d.decode(bytes.mid(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringConverter::Utf16BE);
        text = d.decode(bytes.mid(2));
    } else {
        // Without a mark the bytes are taken as CP1250, which includes UTF-8 text saved without
        // one: its letters beyond ASCII then come out as CP1250 characters.
        text = dx::encoding::fromCodePage(bytes, "CP1250");
    }
    // Splitting an empty text would give one empty line, so an empty file is answered here with no
    // lines.
    if (text.isEmpty()) return {};
    // The pairs must go before the single returns: replacing "\r" first would turn "a\r\nb" into
    // "a\n\nb", with an extra empty line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Only one trailing empty piece is dropped: "a\n\n" splits into "a", "" and "", and leaves "a"
    // and one real empty line.
    QStringList lines = text.split(QLatin1Char('\n'));
    // The break after the last line ends it and starts none.
    if (lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Every line gets its break, the last one too, which is what MemoLinesFromBytes expects: no lines
// give no bytes, and a single empty line gives "\r\n", which loads as one empty line again. The
// result is CP1250 without a mark, even if the text was loaded from Unicode.
QByteArray MemoBytesFromLines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines) text += line + QLatin1String("\r\n");
    return dx::encoding::toCodePage(text, "CP1250");
}

KAVRA_IMPLEMENT(TKavra_Memo, "t_KavraControlElements")

void TKavra_Memo::DescribeClass(TClassBuilder<TKavra_Memo>& b)
{
    // The written value is ignored; writing false clears the memo as well.
    b.writeOnly("ClearIt", [](TKavra_Memo* t, bool) { t->Clear(); }).never();
    b.writeOnly("NextText", &TKavra_Memo::AddText).never();
    b.prop("LastText", &TKavra_Memo::LastText, &TKavra_Memo::SetLastText).never();
    ControlProp<TKavra_Memo, TScrollStyle>(
        b, "Scrollbars", &TScriptControl::ScrollBars, &TScriptControl::SetScrollBars);
    ControlProp<TKavra_Memo, bool>(b, "WordWrap", &TScriptControl::WordWrap, &TScriptControl::SetWordWrap);
    b.writeOnly("LoadFromFile", &TKavra_Memo::LoadFromFile).never();
    b.writeOnly("SaveToFile", &TKavra_Memo::SaveToFile).never();
}

QString TKavra_Memo::LastText()
{
    TScriptControl* c = Script();
    const QStringList lines = c ? c->Lines() : QStringList();
    return lines.isEmpty() ? QString() : lines.last();
}

// Replaces the last line, or adds the first one when the memo is empty, so a progress message can
// be rewritten in place after NextText has added it.
void TKavra_Memo::SetLastText(const QString& v)
{
    TScriptControl* c = Script();
    if (!c) return;
    QStringList lines = c->Lines();
    if (lines.isEmpty())
        lines << v;
    else
        lines.last() = v;
    c->SetLines(lines);
}

void TKavra_Memo::AddText(const QString& v)
{
    TScriptControl* c = Script();
    if (!c) return;
    // Lines() gives a copy, so the extended list has to be set back as a whole.
    c->SetLines(c->Lines() << v);
}

void TKavra_Memo::Clear()
{
    if (TScriptControl* c = Script()) c->SetLines({});
}

// Without a control it returns before touching the file, so even a missing file raises no error
// then.
void TKavra_Memo::LoadFromFile(const QString& path)
{
    TScriptControl* c = Script();
    if (!c) return;
    const QString resolved = dx::paths::resolve(path);
    // A path that does not resolve is tried as given, so opening it produces the usual error; the
    // message names the path the script passed.
    const QString name = resolved.isEmpty() ? path : resolved;
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Nelze otevřít soubor \"%1\". %2").arg(path, f.errorString()));
    // Reached only after the file has been opened, so a failed open leaves the memo's lines alone.
    c->SetLines(MemoLinesFromBytes(f.readAll()));
}

void TKavra_Memo::SaveToFile(const QString& path)
{
    TScriptControl* c = Script();
    if (!c) return;
    // The lines are encoded before the file is opened, so a failure in the conversion does not
    // touch the disk.
    const QByteArray bytes = MemoBytesFromLines(c->Lines());
    const QString resolved = dx::paths::resolve(path);
    // Written under a temporary name and renamed when complete: a failed
    // save leaves the former file as it was.
    dx::paths::TSaveFile f(resolved.isEmpty() ? path : resolved);
    if (!f.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Nelze vytvořit soubor \"%1\". %2").arg(path, f.errorString()));
    // A short write ends the test before commit(), so an incomplete temporary file is not put in
    // place of the former one.
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw Exception(QStringLiteral("Nelze zapsat soubor \"%1\". %2").arg(path, f.errorString()));
}

KAVRA_IMPLEMENT(TKavra_Gauge, "t_KavraControlElements")

void TKavra_Gauge::DescribeClass(TClassBuilder<TKavra_Gauge>& b)
{
    ControlProp<TKavra_Gauge, qint32>(
        b, "BackColor", &TScriptControl::BackColor, &TScriptControl::SetBackColor);
    ControlProp<TKavra_Gauge, qint32>(
        b, "ForeColor", &TScriptControl::ForeColor, &TScriptControl::SetForeColor);
    // The limits and the progress are passed on one by one and not compared here, so their order
    // is a matter for the script and the control.
    ControlProp<TKavra_Gauge, int>(b, "MinValue", &TScriptControl::MinValue, &TScriptControl::SetMinValue);
    ControlProp<TKavra_Gauge, int>(b, "MaxValue", &TScriptControl::MaxValue, &TScriptControl::SetMaxValue);
    ControlProp<TKavra_Gauge, int>(b, "Progress", &TScriptControl::Progress, &TScriptControl::SetProgress);
}
