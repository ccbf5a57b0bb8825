// Path commands: short texts that walk from an element through class-typed
// properties and child look-ups, e.g. "ObjectModel.Count" or
// "FINDELEMENTBYNAME(Object model).ELEMENT.Name". Command files use them to
// fill one element's properties from another part of the object model.
#include "core/model/element.h"
#include "core/model/entity.h"
#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/text/textutils.h"

namespace {

// Decides what the end of a path yields and how strict its syntax is: List alone knows the ELEMENT
// step, and Element alone lets a path end right after a find.
enum class TPathMode { Text, List, Element };

// Only the member that matches the mode is filled; the others stay empty or null.
struct TPathResult {
    QString text;
    QStringList lines;
    TElement* element = nullptr;
};

const TSysCharSet& PathDelimiters()
{
    static const TSysCharSet delimiters("().");
    return delimiters;
}

// The position counts characters from one.
QString ExpectedAt(int position, QChar expected)
{
    return QStringLiteral("Chyba syntaxe. .. na pozici ") + QString::number(position) +
           QStringLiteral(" očekávám \"") + expected + QLatin1Char('"');
}

// Function names match in any case. Null means that nothing was found or that the function is
// unknown; RunPath treats both alike.
TElement* ApplyFind(TEntity* entity, const QString& function, const QString& argument)
{
    const QString f = function.toUpper();
    if (f == QLatin1String("FINDELEMENTBYNAME")) return entity->FindElementName(argument);
    if (f == QLatin1String("FINDELEMENTBYCLASS"))
        return entity->FindElementClass(FindKavraClass(argument));  // unknown class raises
    return nullptr;
}

// Walks the path one token at a time and moves current along. In Text mode "ObjectModel.Count"
// first yields the token ObjectModel ended by ".", which moves current to that object, then Count
// with no delimiter, which is read as text and ends the walk.
TPathResult RunPath(TElement* start, const QString& path, TPathMode mode)
{
    const TSysCharSet& delimiters = PathDelimiters();
    TElement* current = start;
    // Kept for the error text. It is still empty when no find has run, so the message for
    // "Nothing.Name" ends without a name.
    QString lastFindArgument;
    int position = 1;
    TPathResult result;

    for (;;) {
        // Checked at the start of each pass, because a find and a property step can both leave
        // current null.
        if (!current)
            throw Exception(QStringLiteral("Chyba ... nenalezl jsem objekt ") + lastFindArgument);

        QString token;
        QChar delimiter;
        int next = 0;
        ScanTokenTrim(path, delimiters, position, token, delimiter, next);

        if (delimiter.isNull()) {
            // The final part: a property of the object reached.
            switch (mode) {
            case TPathMode::Text: result.text = current->GetPropertyStringByName(token); break;
            case TPathMode::List: result.lines << current->GetPropertyStringByName(token); break;
            case TPathMode::Element: result.element = GetPublishedObjectProp(current, token); break;
            }
            return result;
        }

        if (delimiter == QLatin1Char('(')) {
            auto* entity = dynamic_cast<TEntity*>(current);
            // next lies one past the "(", so next - 2 is the character before it: 17 for
            // "FINDELEMENTBYNAME(x)".
            if (!entity)
                throw Exception(QStringLiteral("Objekt na pozici ") + QString::number(next - 2) +
                                QStringLiteral(" není Entita ... nelze prohledávat"));
            QString argument;
            QChar argumentEnd;
            int afterArgument = 0;
            ScanTokenTrim(path, delimiters, next, argument, argumentEnd, afterArgument);
            // The end of the text counts as a delimiter one past the last character, so the
            // unclosed "FINDELEMENTBYNAME(x", 19 characters long, reports position 20.
            if (argumentEnd != QLatin1Char(')')) throw Exception(ExpectedAt(afterArgument - 1, QLatin1Char(')')));
            lastFindArgument = argument;
            current = ApplyFind(entity, token, argument);

            // Whatever stands between ")" and the next delimiter is skipped.
            QString skipped;
            QChar after;
            int afterNext = 0;
            ScanTokenTrim(path, delimiters, afterArgument, skipped, after, afterNext);
            // Text and List need a further step to read from, so a "." must follow. In Element
            // mode the find itself may be the answer, and a null one is returned without an error.
            if (mode != TPathMode::Element) {
                if (after != QLatin1Char('.')) throw Exception(ExpectedAt(afterArgument - 1, QLatin1Char('.')));
            } else if (after.isNull()) {
                result.element = current;
                return result;
            }
            position = afterNext;
            continue;
        }

        if (delimiter == QLatin1Char('.')) {
            // ELEMENT followed by "." lists the children in List mode only; in the other modes it
            // is looked up like any property name.
            if (mode == TPathMode::List && token.toUpper() == QLatin1String("ELEMENT")) {
                auto* entity = dynamic_cast<TEntity*>(current);
                if (!entity) throw Exception(QStringLiteral("Poslední objekt není Entita - nelze vytvořit seznam !"));
                QString property;
                QChar end;
                int afterProperty = 0;
                ScanTokenTrim(path, delimiters, next, property, end, afterProperty);
                // The property must be the last token, since its lines are the final result.
                if (!end.isNull()) throw Exception(QStringLiteral("Chybné zakončení příkazu: ") + end);
                const int n = entity->Count();
                for (int i = 0; i < n; ++i) {
                    TElement* child = entity->Get(i);
                    // A hole in the child list gives an empty line, so lines
                    // stay aligned with child positions.
                    result.lines << (child ? child->GetPropertyStringByName(property) : QString());
                }
                return result;
            }
            current = GetPublishedObjectProp(current, token);
        }
        // ")" where a token ends is skipped.
        position = next;
    }
}

} // namespace

QString TElement::ExecuteCommandLine(const QString& path)
{
    return RunPath(this, path, TPathMode::Text).text;
}

QStringList TElement::ExecuteCommandLineToList(const QString& path)
{
    return RunPath(this, path, TPathMode::List).lines;
}

TElement* TElement::ExecuteCommandLineToElement(const QString& path)
{
    return RunPath(this, path, TPathMode::Element).element;
}
