/*
 * Converts shortcut codes to text and back, and carries out the actions behind buttons and menu
 * items. A code keeps the key in its low byte and the held keys in the bits scShift, scCtrl and
 * scAlt; 0 means no shortcut. Executing an action fires its handler first and then, by its class,
 * runs a script or a tool. A tool action keeps a handle instead of a pointer and looks the tool up
 * at each use.
 */
#include "gis/tools/actions.h"

#include "core/tools/tool.h"
#include "gis/tools/interaction.h"
#include "platform/paths/rootpaths.h"
#include "script/line/commandline.h"

#include <QHash>
#include <QStringList>
#include <memory>

namespace {

// Key names of shortcut texts besides letters, digits and F1 to F12.
const QHash<QString, int>& NamedKeys()
{
    // The names are in upper case because both lookups raise the name to upper case first.
    static const QHash<QString, int> keys {{QStringLiteral("BKSP"), 8}, {QStringLiteral("TAB"), 9},
        {QStringLiteral("ENTER"), 13}, {QStringLiteral("ESC"), 27}, {QStringLiteral("SPACE"), 32},
        {QStringLiteral("PGUP"), 33}, {QStringLiteral("PGDN"), 34}, {QStringLiteral("END"), 35},
        {QStringLiteral("HOME"), 36}, {QStringLiteral("LEFT"), 37}, {QStringLiteral("UP"), 38},
        {QStringLiteral("RIGHT"), 39}, {QStringLiteral("DOWN"), 40}, {QStringLiteral("INS"), 45},
        {QStringLiteral("DEL"), 46}};
    return keys;
}

// The spelling for display. Each name needs its entry in NamedKeys: a missing one would look up as
// 0 and become the text of key 0.
const char* const kKeyNames[] = {"BkSp", "Tab", "Enter", "Esc", "Space", "PgUp", "PgDn", "End", "Home",
    "Left", "Up", "Right", "Down", "Ins", "Del"};

int KeyOfName(const QString& name)
{
    const QString upper = name.trimmed().toUpper();
    if (upper.isEmpty()) return 0;
    if (upper.size() == 1) {
        const QChar c = upper.at(0);
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return c.unicode();
        return 0;
    }
    // A lone "F" was taken as a letter above. "F5" gives 111 + 5 = 116; "F13" goes on to the table
    // and yields 0.
    if (upper.startsWith(QLatin1Char('F'))) {
        bool ok = false;
        const int n = upper.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 12) return 111 + n;
    }
    return NamedKeys().value(upper, 0);
}

QString NameOfKey(int key)
{
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return QString(QChar(key));
    if (key >= 112 && key <= 123) return QStringLiteral("F") + QString::number(key - 111);
    for (const char* name : kKeyNames)
        if (NamedKeys().value(QString::fromLatin1(name).toUpper()) == key) return QString::fromLatin1(name);
    return QString();
}

}  // namespace

int TextToShortCut(const QString& text)
{
    QString rest = text.trimmed();
    int modifiers = 0;
    for (;;) {
        // The search starts at 1, so a leading plus is no separator. "Ctrl+S" splits at 4 and
        // leaves "S", giving 0x4000 | 0x53 = 0x4053.
        const int plus = rest.indexOf(QLatin1Char('+'), 1);
        if (plus < 0) break;
        const QString part = rest.left(plus).trimmed().toUpper();
        if (part == QLatin1String("SHIFT"))
            modifiers |= scShift;
        else if (part == QLatin1String("CTRL"))
            modifiers |= scCtrl;
        else if (part == QLatin1String("ALT"))
            modifiers |= scAlt;
        else
            return 0;
        rest = rest.mid(plus + 1);
    }
    const int key = KeyOfName(rest);
    // Modifiers without a key, as in "Ctrl+", give 0.
    return key ? key | modifiers : 0;
}

QString ShortCutToText(int shortCut)
{
    const QString key = NameOfKey(shortCut & 0xFF);
    if (key.isEmpty()) return QString();
    QString text;
    // The order of the modifiers is fixed, so "Alt+Ctrl+S" comes back as "Ctrl+Alt+S".
    if (shortCut & scShift) text += QStringLiteral("Shift+");
    if (shortCut & scCtrl) text += QStringLiteral("Ctrl+");
    if (shortCut & scAlt) text += QStringLiteral("Alt+");
    return text + key;
}

void ShortCutToKey(int shortCut, quint16& key, quint8& shift)
{
    key = quint16(shortCut & 0xFF);
    shift = 0;
    if (shortCut & scShift) shift |= ssShift;
    if (shortCut & scCtrl) shift |= ssCtrl;
    if (shortCut & scAlt) shift |= ssAlt;
}

int ShortCut(quint16 key, quint8 shift)
{
    int code = key & 0xFF;
    if (shift & ssShift) code |= scShift;
    if (shift & ssCtrl) code |= scCtrl;
    if (shift & ssAlt) code |= scAlt;
    return code;
}

// ---------------------------------------------------------------- TKavraAction

TKavraAction::TKavraAction() = default;
TKavraAction::~TKavraAction() = default;

void TKavraAction::Execute()
{
    if (OnExecute) OnExecute(this);
}

void TScriptAction::Execute()
{
    // The handler runs before Script is read, so it can still set or clear the script of this run.
    TKavraAction::Execute();
    if (Script.isEmpty()) return;
    auto interpreter = std::make_unique<TCommandLine>();
    interpreter->SetFileName(ExpandRootPath(Script));
    interpreter->DoIt();
}

TToolAction::TToolAction() { DisableIfNoHandler = false; }

void TToolAction::Execute()
{
    TKavraAction::Execute();
    if (TTool* tool = Tool(); tool && DirectExecute) tool->DoIt();
}

void TToolAction::SetCLient(bool v)
{
    TKavraAction::SetCLient(v);
    if (TTool* tool = Tool()) tool->Client = v;
}

TTool* TToolAction::Tool() const { return dynamic_cast<TTool*>(ElementFromHandle(m_tool)); }

void TToolAction::SetTool(TTool* tool)
{
    m_tool = ElementHandle(tool);
    // A name once changed stays: giving the action another tool keeps "Action_" with the first
    // tool's name.
    if (tool && Name == ClassName()) Name = QStringLiteral("Action_") + tool->GetName();
}
