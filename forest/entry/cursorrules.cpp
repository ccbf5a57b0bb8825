/*
 * Answers the grids' questions about a field by walking the children of its rule entity in tree
 * order. Jump searches and action runs share that lookup and the condition evaluator, and both
 * tell rules apart by exact class, because the action classes derive from the jump rule. Each
 * compiled condition and each action works on a new flat accessor, so no accessor state passes
 * from one rule to the next. The accessor class, the stopwatch and its label live in
 * function-local statics that last as long as the program.
 */
#include "forest/entry/cursorrules.h"

#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/tools/world.h"
#include "forest/flat/flataccessor.h"
#include "forest/unit/lesnicelek.h"
#include "platform/ui/userinteraction.h"
#include "script/line/condcompiler.h"
#include "script/line/operators.h"

#include <QElapsedTimer>

#include <memory>

namespace {

constexpr const char* kUnit = "PohybKurzoru";

QString NoSpacesUpper(const QString& s)
{
    QString out = s;
    out.remove(QLatin1Char(' '));
    return out.toUpper();
}

// A name's first child whose name matches without regard to case.
TEntity* ChildNamed(TEntity* parent, const QString& name)
{
    // Accepting null lets FieldRules pass the object model straight in, which is null when there
    // is no world.
    if (!parent) return nullptr;
    for (int i = 0; i < parent->Count(); ++i) {
        TElement* e = parent->Get(i);
        // The first name match ends the search even when it is not an entity; the answer is then
        // null and later children of the same name are not tried.
        if (e && e->Name().compare(name, Qt::CaseInsensitive) == 0) return dynamic_cast<TEntity*>(e);
    }
    return nullptr;
}

TEntity* ObjectModel()
{
    TWorld* w = World();
    return w ? w->ObjectModel() : nullptr;
}

// The rule entity of the field; none without the tree or the entity.
TEntity* FieldRules(const QString& fieldKey)
{
    if (fieldKey.isEmpty()) return nullptr;
    auto* root = dynamic_cast<TPohybKurzoru*>(ChildNamed(ObjectModel(), QStringLiteral("PohybKurzoru")));
    return root ? ChildNamed(root, fieldKey) : nullptr;
}

TElementClass& AccessorClass()
{
    static TElementClass cls = nullptr;
    return cls;
}

// A flat accessor bound to the unit of the object model's data set.
std::unique_ptr<TLHCPrezCele> NewAccessor()
{
    // The class is read at each call, so a newly set accessor class takes effect from the next
    // condition or action.
    TElementClass cls = AccessorClass() ? AccessorClass() : &TLHCPrezCele::StaticClass();
    std::unique_ptr<TLHCPrezCele> acc(dynamic_cast<TLHCPrezCele*>(cls->create()));
    if (!acc) acc = std::make_unique<TLHCPrezCele>();
    TEntity* model = ObjectModel();
    auto* celek
        = model ? dynamic_cast<TLesniCelek*>(model->FindElementName(QStringLiteral("TLesniCelek"))) : nullptr;
    // Without a unit the accessor is still made and bound to null, so conditions that need no unit
    // data can still be asked.
    acc->SetLHCpc(celek ? celek->LHC() : nullptr);
    return acc;
}

QString ActionName(const QString& name)
{
    QString n = name;
    while (n.endsWith(QLatin1Char('%'))) n.chop(1);
    return n;
}

// Runs every true action of exactly the class; the names of those run.
QStringList RunActionsOf(const QString& fieldKey, TElementClass cls)
{
    QStringList ran;
    TEntity* field = FieldRules(fieldKey);
    if (!field) return ran;
    for (int i = 0; i < field->Count(); ++i) {
        auto* rule = dynamic_cast<TPodminkaSkoku*>(field->Get(i));
        // Compares for the same class, not for descent, so that a rule of a derived class is not
        // run as one of its base.
        if (!rule || &rule->ClassType() != cls) continue;
        bool holds = false;
        // Only the evaluation is guarded: a faulty condition skips its own rule and the loop goes
        // on, while an exception from an action reaches the caller.
        try {
            holds = EvaluateCursorCondition(rule->FPodminka);
        } catch (const std::exception&) {
            // Reported; the action counts as not due.
            dx::ui::ui().message(QStringLiteral("Nedokážu vyhodnotit podminku \"%1\".").arg(rule->FPodminka),
                dx::ui::MessageKind::Error);
        }
        if (!holds) continue;
        // Runs before the next rule's condition is evaluated, so an action can change which later
        // rules hold.
        RunCursorAction(rule->Name());
        ran << rule->Name();
    }
    return ran;
}

QElapsedTimer& Stopwatch()
{
    static QElapsedTimer t;
    return t;
}

std::function<void(const QString&)>& StopwatchLabel()
{
    static std::function<void(const QString&)> label;
    return label;
}

}  // namespace

KAVRA_IMPLEMENT(TPohybKurzoru, kUnit)
KAVRA_IMPLEMENT(TOkynkoTlacitko, kUnit)
KAVRA_IMPLEMENT(TPodminkaSkoku, kUnit)
KAVRA_IMPLEMENT(TAkcePoEntru, kUnit)
KAVRA_IMPLEMENT(TAkcePoEntruIhned, kUnit)
KAVRA_IMPLEMENT(TAkcePoExitu, kUnit)

void TPodminkaSkoku::DescribeClass(TClassBuilder<TPodminkaSkoku>& b)
{
    // Publishes the condition text as a property that scripts and model files can set; the action
    // classes inherit it.
    b.prop(
        "Podminka", [](TPodminkaSkoku* e) { return e->FPodminka; },
        [](TPodminkaSkoku* e, QString v) { e->FPodminka = v; });
}

void RegisterForestEntryClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TOkynkoTlacitko>();
    RegisterKavraClass<TPodminkaSkoku>();
    RegisterKavraClass<TPohybKurzoru>();
    RegisterKavraClass<TAkcePoExitu>();
    RegisterKavraClass<TAkcePoEntru>();
    RegisterKavraClass<TAkcePoEntruIhned>();
}

void SetCursorAccessorClass(TElementClass cls)
{
    assert(!cls || cls->InheritsFrom(&TLHCPrezCele::StaticClass()));
    AccessorClass() = cls;
}

bool EvaluateCursorCondition(const QString& condition)
{
    // Tested before compiling, so this word needs neither an accessor nor a unit.
    if (NoSpacesUpper(condition) == QLatin1String("VZDY")) return true;
    std::unique_ptr<TCondition> compiled(CreateCondition(condition));
    std::unique_ptr<TLHCPrezCele> acc = NewAccessor();
    return IsConditionTrue(acc.get(), compiled.get());
}

void RunCursorAction(const QString& action)
{
    std::unique_ptr<TLHCPrezCele> acc = NewAccessor();
    // Looked up in the accessor's actual class, so properties added by a derived accessor class
    // can be actions too.
    const TPropInfo* p = acc->ClassType().Prop(ActionName(action));
    if (!p || !p->CanWrite()) return;
    // Writing 1 makes the property's setter do the work. The accessor is destroyed on return, so
    // the effect has to land outside it.
    p->set(acc.get(), TPropValue(qint64(1)));
}

QString FindCursorJumpTarget(const QString& fieldKey, TSmerSkoku direction)
{
    TEntity* field = FieldRules(fieldKey);
    if (!field) return QString::fromLatin1(kNoCursorRules);
    for (int i = 0; i < field->Count(); ++i) {
        auto* rule = dynamic_cast<TPodminkaSkoku*>(field->Get(i));
        // Plain jump rules only, not the action classes derived from them.
        if (!rule || &rule->ClassType() != &TPodminkaSkoku::StaticClass()) continue;
        // The text splits at the first "::". "TestStav = 1 :: napred" gives the condition
        // "TestStav = 1 " and the direction " napred"; without "::" the whole text is the
        // condition and the direction is empty.
        const QString text = rule->FPodminka;
        const int at = text.indexOf(QStringLiteral("::"));
        const QString condition = at < 0 ? text : text.left(at);
        const QString dir = at < 0 ? QString() : text.mid(at + 2);
        // Any direction other than NAPRED, empty or misspelt ones included, counts as backward.
        const TSmerSkoku ruleDirection
            = NoSpacesUpper(dir) == QLatin1String("NAPRED") ? TSmerSkoku::Napred : TSmerSkoku::Zpet;
        // Checked before evaluating, so a faulty condition of the other direction gives no
        // message.
        if (ruleDirection != direction) continue;
        auto refuse = [&]() {
            dx::ui::ui().message(QStringLiteral("Nedokážu vyhodnotit podminku \"%1\".").arg(condition),
                dx::ui::MessageKind::Error);
            return QString();
        };
        bool holds = false;
        try {
            holds = EvaluateCursorCondition(condition);
        } catch (const std::exception&) {
            // Ends the whole search, unlike RunActionsOf, which passes over a faulty rule and
            // continues.
            return refuse();
        }
        if (!holds) continue;
        if (auto* target = rule->FindChild<TOkynkoTlacitko>()) return target->Name();
        return refuse();
    }
    // Rules exist but none answered; this empty text must stay distinct from kNoCursorRules, which
    // asks for the default move.
    return QString();
}

bool RunEnterActions(const QString& fieldKey)
{
    return !RunActionsOf(fieldKey, &TAkcePoEntru::StaticClass()).isEmpty();
}

bool RunExitActions(const QString& fieldKey)
{
    return !RunActionsOf(fieldKey, &TAkcePoExitu::StaticClass()).isEmpty();
}

bool RunImmediateEnterActions(const QString& fieldKey, bool& refreshScreen)
{
    // Reset first, so the caller's earlier value does not survive a run without a refresh action.
    refreshScreen = false;
    const QStringList ran = RunActionsOf(fieldKey, &TAkcePoEntruIhned::StaticClass());
    for (const QString& name : ran) {
        QString n = ActionName(name);
        n.remove(QLatin1Char(' '));
        if (n.toLower() == QLatin1String("obnovobrazovku")) refreshScreen = true;
    }
    return !ran.isEmpty();
}

void StartStopwatch() { Stopwatch().start(); }

QString FormatStopwatch(qint64 ms)
{
    // Hours are not wrapped, minutes and seconds are. For 3723004 ms: h = 1, m = 62 % 60 = 2, s =
    // 3723 % 60 = 3, and 4 ms remain.
    const qint64 h = ms / 3600000;
    const qint64 m = ms / 60000 % 60;
    const qint64 s = ms / 1000 % 60;
    return QStringLiteral("%1:%2:%3,%4")
        .arg(h)
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

void ShowStopwatch()
{
    // A timer that was never started is invalid and has no elapsed time to show.
    if (!StopwatchLabel() || !Stopwatch().isValid()) return;
    StopwatchLabel()(FormatStopwatch(Stopwatch().elapsed()));
}

void SetStopwatchLabel(std::function<void(const QString&)> label) { StopwatchLabel() = std::move(label); }
