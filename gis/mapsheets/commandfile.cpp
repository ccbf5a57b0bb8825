#include "gis/mapsheets/commandfile.h"

#include "core/model/properties.h"
#include "core/model/registry.h"
#include "gis/geometry/rectentity.h"
#include "gis/views/textblocks.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"
#include "platform/ui/userinteraction.h"

#include <QFile>
#include <QStringDecoder>

#include <memory>

KAVRA_IMPLEMENT(TMSCInterpret, "E_MSCInterpret")

namespace {

bool IsTokenEnd(QChar c)
{
    return c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('.') || c == QLatin1Char(':');
}

// The first token of a text (trimmed) and the position of the character
// that ended it (the text's length when none did).
QString FirstToken(const QString& text, int& end)
{
    end = 0;
    while (end < text.size() && !IsTokenEnd(text[end])) ++end;
    return text.left(end).trimmed();
}

// One pair of enclosing single quotes taken away.
QString Unquoted(const QString& value)
{
    if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))
        return value.mid(1, value.size() - 2);
    return value;
}

}  // namespace

void TMSCInterpret::DescribeClass(TClassBuilder<TMSCInterpret>& b)
{
    b.readOnly("Entity", [](TMSCInterpret* t) { return static_cast<TElement*>(t->Entity()); }).never();
}

TMSCInterpret* TMSCInterpret::CreateAll(const QString& fileName)
{
    auto* tool = new TMSCInterpret();
    tool->SetName(fileName);
    return tool;
}

void TMSCInterpret::Report(int number, const QString& text)
{
    dx::ui::ui().message(QStringLiteral("Čtení souboru ") + Name() + QStringLiteral("\rChyba na řádku ")
            + QString::number(number) + QStringLiteral(": ") + text,
        dx::ui::MessageKind::Error);
}

void TMSCInterpret::DoIt()
{
    TEntity* entity = Entity();
    if (!entity) return;
    SetOutput(entity);
    QFile file(dx::paths::resolve(Name()));
    if (Name().isEmpty() || !file.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return;
    InterpretBytes(entity, bytes);
}

void TMSCInterpret::InterpretBytes(TEntity* entity, const QByteArray& bytes)
{
    if (!entity) return;
    // Command files are text of the Windows code page unless they are
    // UTF-8.
    QString text;
    QStringDecoder utf8(QStringDecoder::Utf8);
    text = utf8.decode(bytes);
    if (utf8.hasError()) text = QStringDecoder("windows-1250").decode(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        try {
            InterpretLine(entity, lines[i], i + 1);
        } catch (const std::exception& e) {
            Report(i + 1, QString::fromUtf8(e.what()));
        }
    }
}

void TMSCInterpret::InterpretLine(TEntity* entity, const QString& line, int number)
{
    const int eq = int(line.indexOf(QLatin1Char('=')));
    if (eq < 0) {
        if (line.trimmed().compare(QStringLiteral("QUERYTEXTDLG"), Qt::CaseInsensitive) == 0)
            QueryTexts(entity);
        return;
    }
    const QString left = line.left(eq).trimmed();
    QString value = line.mid(eq + 1).trimmed();
    // The prefixes of the value. Only the three known ones are taken away:
    // any other token before a colon (a drive letter, a folder) belongs to
    // the value.
    bool query = false, evaluate = false, list = false;
    for (;;) {
        int end = 0;
        const QString token = FirstToken(value, end);
        if (end >= value.size() || value[end] != QLatin1Char(':')) break;
        if (token == QLatin1String("?"))
            query = true;
        else if (token == QLatin1String("!"))
            evaluate = true;
        else if (token.compare(QLatin1String("LIST"), Qt::CaseInsensitive) == 0)
            list = true;
        else
            break;
        value = value.mid(end + 1).trimmed();
    }

    int end = 0;
    const QString first = FirstToken(left, end);
    TElement* target = entity;
    QString property = left;
    if (end < left.size() && left[end] == QLatin1Char('.')) {
        target = entity->FindElementName(first);
        if (!target) {
            Report(number, QStringLiteral("neznámý objekt (") + first + QLatin1Char(')'));
            return;
        }
        property = left.mid(end + 1).trimmed();
    } else if (!entity->HasPropertyByName(left)) {
        // A tool of that class run on the element the value names.
        TElement* element = entity->ExecuteCommandLineToElement(value);
        if (!element) {
            Report(number, QStringLiteral("neznámý objekt (") + value + QLatin1Char(')'));
            return;
        }
        TElementClass cls = GetKavraClass(left);
        std::unique_ptr<TElement> made(cls && cls->create ? cls->create() : nullptr);
        auto* tool = dynamic_cast<TTool*>(made.get());
        if (!tool) {
            Report(number, QStringLiteral("neznámá vlastnost (") + left + QLatin1Char(')'));
            return;
        }
        tool->SetInput(element);
        tool->DoIt();
        return;
    }
    if (!target->HasPropertyByName(property)) return;
    const QString prefix = query ? QStringLiteral("?:") : QString();
    if (!evaluate) {
        target->SetPropertyStringByName(property, prefix + Unquoted(value));
    } else if (list) {
        TElement* element = entity->ExecuteCommandLineToElement(value);
        SetPublishedObjectProp(target, property, element);
    } else {
        target->SetPropertyStringByName(property, prefix + entity->ExecuteCommandLine(value));
    }
}

void TMSCInterpret::QueryTexts(TEntity* entity)
{
    std::unique_ptr<TQuickEntity> texts(new TQuickEntity());
    for (int i = 0; i < entity->Count(); ++i) {
        auto* text = dynamic_cast<TText*>(entity->Get(i));
        if (!text) continue;
        int end = 0;
        const QString token = FirstToken(text->Text, end);
        if (token != QLatin1String("?") || end >= text->Text.size() || text->Text[end] != QLatin1Char(':'))
            continue;
        text->Text = text->Text.mid(end + 1);
        texts->AddElement(text);
    }
    if (texts->Count() > 0) {
        TVarTextDialog dialog;
        dialog.SetInput(texts.get());
        dialog.DoIt();
        dialog.SetInput(nullptr);
    }
    texts->Clear();
}

void RegisterCommandFileClasses() { RegisterKavraClass<TMSCInterpret>(); }
