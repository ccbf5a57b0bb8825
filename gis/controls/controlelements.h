#pragma once
// The standard controls a script places on a form, a dialog, a frame, a page
// or a panel: one control tool per control, whose properties pass values to
// its control, whose Input fills a list from an element entity, and whose
// script properties name script files posted to the main tool (message 112)
// when the control's event fires.
#include "gis/controls/scriptcontrols.h"
#include "gis/tools/formtool.h"

#include <optional>
#include <vector>

class TOwnerEntity;

template <> struct TEnumTraits<TScrollStyle> {
    static const TEnumInfo& info();
};
template <> struct TEnumTraits<TLeftRight> {
    static const TEnumInfo& info();
};

// What every control of this module shares: its control made by the
// installed factory, the font, and the posting of its scripts.
class TKavraControlTool : public TControlTool {
    KAVRA_CLASS(TKavraControlTool, TControlTool)
public:
    // The control as a script control, or none.
    TScriptControl* Script();
    TWindowPart* CreateControl() override;
    QString GetFontAttribute(const QString& attribute) override;
    void SetFontAttribute(const QString& attribute, const QString& value) override;

protected:
    // The kind of control the class makes; none for these bases.
    virtual std::optional<TControlKind> ControlKind() const { return std::nullopt; }
    // Binds the control's events to the tool; each class binds its own.
    virtual void BindEvents(TScriptControl&) { }
    // Posts the script file as message 112 without waiting for it.
    void PostScript(const QString& name);
};

// Caption for the classes that take it over.
#define DX_CONTROL_CAPTION                                                                                   \
    QString GetCaption() override { return Script() ? Script()->Caption() : QString(); }                     \
    void SetCaption(const QString& v) override                                                               \
    {                                                                                                        \
        if (TScriptControl* c = Script()) c->SetCaption(v);                                                  \
    }

class TKavra_Button : public TKavraControlTool {
    KAVRA_CLASS(TKavra_Button, TKavraControlTool)
public:
    static void DescribeClass(TClassBuilder<TKavra_Button>& b);
    DX_CONTROL_CAPTION
    QString OnClickScript;

protected:
    std::optional<TControlKind> ControlKind() const override { return TControlKind::Button; }
    void BindEvents(TScriptControl& c) override;
};

class TKavra_Label : public TKavraControlTool {
    KAVRA_CLASS(TKavra_Label, TKavraControlTool)
public:
    DX_CONTROL_CAPTION
    bool GetAutoSize() override { return Script() && Script()->AutoSize(); }
    void SetAutoSize(bool v) override
    {
        if (TScriptControl* c = Script()) c->SetAutoSize(v);
    }

protected:
    std::optional<TControlKind> ControlKind() const override { return TControlKind::Label; }
};

class TKavra_Panel : public TKavraControlTool {
    KAVRA_CLASS(TKavra_Panel, TKavraControlTool)
public:
    static void DescribeClass(TClassBuilder<TKavra_Panel>& b);
    DX_CONTROL_CAPTION
    qint32 GetColor() override { return Script() ? Script()->Color() : 0; }
    void SetColor(qint32 v) override
    {
        if (TScriptControl* c = Script()) c->SetColor(v);
    }
    QString OnClickScript;

protected:
    std::optional<TControlKind> ControlKind() const override { return TControlKind::Panel; }
    void BindEvents(TScriptControl& c) override;
};

class TKavra_ScrollBox : public TKavraControlTool {
    KAVRA_CLASS(TKavra_ScrollBox, TKavraControlTool)
public:
    static void DescribeClass(TClassBuilder<TKavra_ScrollBox>& b);
    qint32 GetColor() override { return Script() ? Script()->Color() : 0; }
    void SetColor(qint32 v) override
    {
        if (TScriptControl* c = Script()) c->SetColor(v);
    }

protected:
    std::optional<TControlKind> ControlKind() const override { return TControlKind::ScrollBox; }
};

class TKavra_Splitter : public TKavraControlTool {
    KAVRA_CLASS(TKavra_Splitter, TKavraControlTool)
public:
    // A splitter has no font.
    QString GetFontAttribute(const QString&) override { return QString(); }
    void SetFontAttribute(const QString&, const QString&) override { }

protected:
    std::optional<TControlKind> ControlKind() const override { return TControlKind::Splitter; }
};

// The list controls: their items are the elements of their input, each item
// knowing its element by reference number (one freed elsewhere reads as
// none).
class TKavraListTool : public TKavraControlTool {
    KAVRA_CLASS(TKavraListTool, TKavraControlTool)
public:
    // Fills the list from the input's elements.
    void SetInput(TElement* e) override;
    // The element of the item, none for none or a freed one.
    TElement* ItemElement(int index) const;
    TElement* SelectedElement();
    // Selects the first item of that element, or none.
    void SetSelectedElement(TElement* e);

    QString NamePropertiesString;

protected:
    // The text of an item: the element's name, or (for the classes that
    // use NamePropertiesString) its values of those properties joined.
    virtual bool UsesNameProperties() const { return false; }
    // After filling: the first item is selected (the check list box
    // selects none and checks by property).
    virtual void AfterFill();
    // The entity of that name among the tool's children, made on first use
    // and filled with the elements of the items the test accepts.
    TOwnerEntity* FillEntity(const QString& name, const std::function<bool(int)>& take);

    std::vector<quint32> m_items;
};

class TKavra_ComboBox : public TKavraListTool {
    KAVRA_CLASS(TKavra_ComboBox, TKavraListTool)
public:
    static void DescribeClass(TClassBuilder<TKavra_ComboBox>& b);
    QString OnChangeScript;

protected:
    std::optional<TControlKind> ControlKind() const override { return TControlKind::ComboBox; }
    bool UsesNameProperties() const override { return true; }
    void BindEvents(TScriptControl& c) override;
};

class TKavra_ListBox : public TKavraListTool {
    KAVRA_CLASS(TKavra_ListBox, TKavraListTool)
public:
    static void DescribeClass(TClassBuilder<TKavra_ListBox>& b);
    // The color needs the control: without one it raises Exception.
    qint32 GetColor() override;
    void SetColor(qint32 v) override;
    // The elements of the selected items, in the entity "ListBox_Select".
    TOwnerEntity* SelectedElements();
    QString OnClickScript;

protected:
    std::optional<TControlKind> ControlKind() const override { return TControlKind::ListBox; }
    void BindEvents(TScriptControl& c) override;
};

class TKavra_CheckListBox : public TKavra_ListBox {
    KAVRA_CLASS(TKavra_CheckListBox, TKavra_ListBox)
public:
    static void DescribeClass(TClassBuilder<TKavra_CheckListBox>& b);
    // The elements of the checked items, in the entity "ListBox_Check".
    TOwnerEntity* CheckedElements();
    // Each item is checked exactly when the entity holds an element of its
    // element's name; nothing when the input or the entity has none.
    void SetCheckedElements(TElement* e);
    QString CheckedString();
    void SetCheckedString(const QString& names);
    void SetCheckAll(bool v);
    bool SelectedIsChecked();
    void SetSelectedIsChecked(bool v);

    QString OnClickCheckScript;
    bool CheckByProperty = false;
    bool CheckByPropertyReverse = false;
    QString CheckPropertyName;

protected:
    std::optional<TControlKind> ControlKind() const override { return TControlKind::CheckListBox; }
    bool UsesNameProperties() const override { return true; }
    void AfterFill() override;
    void BindEvents(TScriptControl& c) override;
};

class TKavra_Edit : public TKavraControlTool {
    KAVRA_CLASS(TKavra_Edit, TKavraControlTool)
public:
    static void DescribeClass(TClassBuilder<TKavra_Edit>& b);
    QString OnChangeScript;

protected:
    std::optional<TControlKind> ControlKind() const override { return TControlKind::Edit; }
    void BindEvents(TScriptControl& c) override;
};

class TKavra_CheckBox : public TKavraControlTool {
    KAVRA_CLASS(TKavra_CheckBox, TKavraControlTool)
public:
    static void DescribeClass(TClassBuilder<TKavra_CheckBox>& b);
    DX_CONTROL_CAPTION
    QString OnClickScript;

protected:
    std::optional<TControlKind> ControlKind() const override { return TControlKind::CheckBox; }
    void BindEvents(TScriptControl& c) override;
};

class TKavra_RadioButton : public TKavraControlTool {
    KAVRA_CLASS(TKavra_RadioButton, TKavraControlTool)
public:
    static void DescribeClass(TClassBuilder<TKavra_RadioButton>& b);
    DX_CONTROL_CAPTION

protected:
    std::optional<TControlKind> ControlKind() const override { return TControlKind::RadioButton; }
};

class TKavra_RadioGroup : public TKavraControlTool {
    KAVRA_CLASS(TKavra_RadioGroup, TKavraControlTool)
public:
    static void DescribeClass(TClassBuilder<TKavra_RadioGroup>& b);
    DX_CONTROL_CAPTION
    QString OnClickScript;

protected:
    std::optional<TControlKind> ControlKind() const override { return TControlKind::RadioGroup; }
    void BindEvents(TScriptControl& c) override;
};

class TKavra_StringGrid : public TKavraControlTool {
    KAVRA_CLASS(TKavra_StringGrid, TKavraControlTool)
public:
    static void DescribeClass(TClassBuilder<TKavra_StringGrid>& b);
    int ACol = 0;
    int ARow = 0;

protected:
    std::optional<TControlKind> ControlKind() const override { return TControlKind::StringGrid; }
    void BindEvents(TScriptControl& c) override;
};

// The lines of a memo's text file: byte-order marks select UTF-8 or UTF-16,
// else the bytes are code page 1250; lines end with CR LF, LF or CR, and
// the break after the last line starts none.
QStringList MemoLinesFromBytes(const QByteArray& bytes);
// The lines as a memo writes them: code page 1250, each ended by CR LF.
QByteArray MemoBytesFromLines(const QStringList& lines);

class TKavra_Memo : public TKavraControlTool {
    KAVRA_CLASS(TKavra_Memo, TKavraControlTool)
public:
    static void DescribeClass(TClassBuilder<TKavra_Memo>& b);
    QString LastText();
    // Replaces the last line, or appends one when there is none.
    void SetLastText(const QString& v);
    void AddText(const QString& v);
    void Clear();
    // Lines from a text file (byte-order marks select UTF-8 or UTF-16,
    // else code page 1250); raises Exception when it cannot be read.
    void LoadFromFile(const QString& path);
    // Code page 1250 with CR LF; raises Exception when it cannot be written.
    void SaveToFile(const QString& path);

protected:
    std::optional<TControlKind> ControlKind() const override { return TControlKind::Memo; }
};

class TKavra_Gauge : public TKavraControlTool {
    KAVRA_CLASS(TKavra_Gauge, TKavraControlTool)
public:
    static void DescribeClass(TClassBuilder<TKavra_Gauge>& b);

protected:
    std::optional<TControlKind> ControlKind() const override { return TControlKind::Gauge; }
};

#undef DX_CONTROL_CAPTION
