#pragma once
// What an owner of a tool bar of actions publishes for scripts, shared by
// the extended form's tool groups and the task forms: the settings of its
// bar (read as their defaults while it has no bar), the size of its images,
// and the action last made or found, "Actual...". The owner T has
// ToolBar(), ImageWidth, ImageHeight and ActualAction().
#include "core/model/typeinfo.h"
#include "gis/tools/actions.h"
#include "gis/tools/toolwindows.h"

// Flat, ButtonHeight, ButtonWidth, Wrapable (when asked), ShowCaptions,
// ImageHeight and ImageWidth, in that order.
template <class T> void DescribeToolBarSettings(TClassBuilder<T>& b, bool wrapable)
{
    auto bar = [&b](const char* name, auto get, auto set) {
        b.prop(
            QString::fromLatin1(name),
            [get](T* owner) {
                TToolBarControl* t = owner->ToolBar();
                return t ? get(t) : decltype(get(t)) {};
            },
            [set](T* owner, decltype(get(static_cast<TToolBarControl*>(nullptr))) v) {
                if (TToolBarControl* t = owner->ToolBar()) set(t, v);
            });
    };
    bar(
        "Flat", [](TToolBarControl* t) { return t->Flat(); },
        [](TToolBarControl* t, bool v) { t->SetFlat(v); });
    bar(
        "ButtonHeight", [](TToolBarControl* t) { return t->ButtonHeight(); },
        [](TToolBarControl* t, int v) { t->SetButtonHeight(v); });
    bar(
        "ButtonWidth", [](TToolBarControl* t) { return t->ButtonWidth(); },
        [](TToolBarControl* t, int v) { t->SetButtonWidth(v); });
    if (wrapable)
        bar(
            "Wrapable", [](TToolBarControl* t) { return t->Wrapable(); },
            [](TToolBarControl* t, bool v) { t->SetWrapable(v); });
    bar(
        "ShowCaptions", [](TToolBarControl* t) { return t->ShowCaptions(); },
        [](TToolBarControl* t, bool v) { t->SetShowCaptions(v); });
    b.prop(
        "ImageHeight", [](T* owner) { return owner->ImageHeight; },
        [](T* owner, qint32 v) { owner->ImageHeight = v; });
    b.prop(
        "ImageWidth", [](T* owner) { return owner->ImageWidth; },
        [](T* owner, qint32 v) { owner->ImageWidth = v; });
}

// A property of the actual action, none stored: read as empty and written
// to nothing while there is no actual action.
template <class T, class Get, class Set>
void DescribeActualProperty(TClassBuilder<T>& b, const char* name, Get get, Set set)
{
    using Value = decltype(get(static_cast<TKavraAction*>(nullptr)));
    b.prop(
         QString::fromLatin1(name),
         [get](T* owner) {
             TKavraAction* a = owner->ActualAction();
             return a ? get(a) : Value {};
         },
         [set](T* owner, Value v) {
             if (TKavraAction* a = owner->ActualAction()) set(a, v);
         })
        .never();
}

// ActualVisible, ActualImageIndex (-1 without an action), ActualHint and
// ActualCaption; ActualShortCut when asked; ActualScript (of a script
// action) and ActualTool (of a tool action).
template <class T> void DescribeActualAction(TClassBuilder<T>& b, bool shortCut)
{
    DescribeActualProperty(
        b, "ActualVisible", [](TKavraAction* a) { return a->Visible; },
        [](TKavraAction* a, bool v) { a->Visible = v; });
    b.prop(
         "ActualImageIndex",
         [](T* owner) { return owner->ActualAction() ? owner->ActualAction()->ImageIndex : -1; },
         [](T* owner, qint32 v) {
             if (owner->ActualAction()) owner->ActualAction()->ImageIndex = v;
         })
        .never();
    DescribeActualProperty(
        b, "ActualHint", [](TKavraAction* a) { return a->Hint; },
        [](TKavraAction* a, const QString& v) { a->Hint = v; });
    DescribeActualProperty(
        b, "ActualCaption", [](TKavraAction* a) { return a->Caption; },
        [](TKavraAction* a, const QString& v) { a->Caption = v; });
    if (shortCut)
        DescribeActualProperty(
            b, "ActualShortCut", [](TKavraAction* a) { return ShortCutToText(a->ShortCut); },
            [](TKavraAction* a, const QString& v) { a->ShortCut = TextToShortCut(v); });
    DescribeActualProperty(
        b, "ActualScript",
        [](TKavraAction* a) {
            auto* s = dynamic_cast<TScriptAction*>(a);
            return s ? s->Script : QString();
        },
        [](TKavraAction* a, const QString& v) {
            if (auto* s = dynamic_cast<TScriptAction*>(a)) s->Script = v;
        });
    DescribeActualProperty(
        b, "ActualTool",
        [](TKavraAction* a) {
            auto* t = dynamic_cast<TToolAction*>(a);
            return t ? t->Tool() : nullptr;
        },
        [](TKavraAction* a, TTool* v) {
            if (auto* t = dynamic_cast<TToolAction*>(a)) t->SetTool(v);
        });
}
