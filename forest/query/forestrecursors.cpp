/*
 * Operations applied to elements one at a time, plus a named string list and a few routines for
 * INI sections, table indexes and fitted text. A Process method tests the element it is given and
 * then adds to a result held in its own object, fills the output list, or changes the element or
 * its children. Settings such as PropertaStr have to be in place before the run, and results add
 * up across calls because Process does not reset them. Reading numbers is strict: a text that is
 * no number raises an exception instead of counting as zero.
 */
#include "forest/query/forestrecursors.h"

#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "forest/codes/text.h"
#include "platform/errors/exception.h"
#include "platform/ini/inifile.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <vector>

namespace {

constexpr const char* kUnit = "LesniRekurzory";

QString Quoted(const QString& t) { return QLatin1Char('"') + t + QLatin1Char('"'); }

// A number in the program's number format (its decimal separator only);
// anything else, a missing value and a value that is not finite included,
// raises the number-conversion error.
double StrictNumber(const QString& text)
{
    QString t = text.trimmed();
    const QChar sep = DecimalSeparator();
    if (sep != QLatin1Char('.')) {
        // When the separator is a comma, a text holding a point is emptied so that the conversion
        // below fails: "1.5" raises the error, while "1,5" is read as 1.5.
        if (t.contains(QLatin1Char('.'))) t.clear();
        t.replace(sep, QLatin1Char('.'));
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    // The conversion accepts words such as "inf" and "nan", hence the second test. The message
    // shows the text as it came in, not the altered copy.
    if (!ok || !std::isfinite(v))
        throw Exception(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

// Blanks around the number are allowed; an empty text, a decimal number or a value beyond 32 bits
// raises the error.
qint32 StrictInteger(const QString& text)
{
    bool ok = false;
    const qint32 v = text.trimmed().toInt(&ok);
    if (!ok) throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

// A class that is not set matches nothing, so the counters stay unchanged until AClass is given.
// The element itself must not be null.
bool IsOf(const TElement* e, TElementClass cls) { return cls && e->InheritsFrom(cls); }

} // namespace

// ---------------------------------------------------------------- counters

KAVRA_IMPLEMENT(TPocetPrvku, kUnit)

void TPocetPrvku::DescribeClass(TClassBuilder<TPocetPrvku>& b)
{
    // Being writable, the count can be set back to 0 between runs.
    b.prop("pocetElement", [](TPocetPrvku* r) { return r->pocetElement; },
           [](TPocetPrvku* r, qint32 v) { r->pocetElement = v; });
}

void TPocetPrvku::Process(TElement* element)
{
    if (IsOf(element, AClass)) ++pocetElement;
}

KAVRA_IMPLEMENT(TPocetHolin, kUnit)

void TPocetHolin::Process(TElement* element)
{
    if (!IsOf(element, AClass)) return;
    // An element that is no entity cannot hold children and counts like an empty entity.
    auto* entity = dynamic_cast<TEntity*>(element);
    if (!entity || entity->Count() == 0) ++pocetElement;
}

KAVRA_IMPLEMENT(TPocetPrvkuVEntite, kUnit)

void TPocetPrvkuVEntite::DescribeClass(TClassBuilder<TPocetPrvkuVEntite>& b)
{
    b.prop("pocetElement", [](TPocetPrvkuVEntite* r) { return r->pocetElement; },
           [](TPocetPrvkuVEntite* r, qint32 v) { r->pocetElement = v; });
}

// Counts matching owners, not elements, and looks two levels up at most. An element with one
// matching owner, and another that does not match but has two matching owners itself, adds 3.
void TPocetPrvkuVEntite::Process(TElement* element)
{
    if (!IsOf(element, AClass) || !AEntiClass) return;
    for (int i = 0; i < element->GetOwnersCount(); ++i) {
        TEntity* owner = element->GetOwnerEntity(i);
        if (!owner) continue;
        if (owner->InheritsFrom(AEntiClass)) {
            ++pocetElement;
            // The owners of a matching owner are not looked at, so nested entities of the same
            // class add only 1 along this path.
            continue;
        }
        for (int k = 0; k < owner->GetOwnersCount(); ++k)
            if (TEntity* upper = owner->GetOwnerEntity(k); upper && upper->InheritsFrom(AEntiClass)) ++pocetElement;
    }
}

// ---------------------------------------------------------------- sums

KAVRA_IMPLEMENT(TSumaPodleProperty, kUnit)

void TSumaPodleProperty::DescribeClass(TClassBuilder<TSumaPodleProperty>& b)
{
    b.prop("PropertaStr", [](TSumaPodleProperty* r) { return r->PropertaStr; },
           [](TSumaPodleProperty* r, const QString& v) { r->PropertaStr = v; });
    b.prop("Suma", [](TSumaPodleProperty* r) { return r->Suma; },
           [](TSumaPodleProperty* r, double v) { r->Suma = v; });
}

void TSumaPodleProperty::Process(TElement* element)
{
    // An element lacking the property is skipped, but one whose property holds no number raises an
    // exception and leaves Suma at what was added before it.
    if (PropertaStr.isEmpty() || !element->HasPropertyByName(PropertaStr)) return;
    Suma += StrictNumber(element->GetPropertyStringByName(PropertaStr));
}

KAVRA_IMPLEMENT(TSumVychovaDo40LET, kUnit)

void TSumVychovaDo40LET::Process(TElement* element)
{
    static const QString kVek = QStringLiteral("VEK"), kTv = QStringLiteral("TV_P"), kPro = QStringLiteral("PRO_P");
    if (!element->HasPropertyByName(kVek)) return;
    // Age 40 still counts: VEK 40 with 1.5 in TV_P and 2 in PRO_P adds 3.5, VEK 41 adds nothing.
    // An element without VEK is skipped, one with an unreadable VEK raises the error.
    if (StrictInteger(element->GetPropertyStringByName(kVek)) > 40) return;
    for (const QString& name : {kTv, kPro})
        if (element->HasPropertyByName(name)) Suma += StrictNumber(element->GetPropertyStringByName(name));
}

KAVRA_IMPLEMENT(TSumRetezecPodleProperty, kUnit)

void TSumRetezecPodleProperty::DescribeClass(TClassBuilder<TSumRetezecPodleProperty>& b)
{
    b.prop("PropertaStr", [](TSumRetezecPodleProperty* r) { return r->PropertaStr; },
           [](TSumRetezecPodleProperty* r, const QString& v) { r->PropertaStr = v; });
    b.prop("Oddelovac", [](TSumRetezecPodleProperty* r) { return r->Oddelovac; },
           [](TSumRetezecPodleProperty* r, const QString& v) { r->Oddelovac = v; });
    b.prop("Retezec", [](TSumRetezecPodleProperty* r) { return r->Retezec; },
           [](TSumRetezecPodleProperty* r, const QString& v) { r->Retezec = v; });
}

void TSumRetezecPodleProperty::Process(TElement* element)
{
    if (PropertaStr.isEmpty() || !element->HasPropertyByName(PropertaStr)) return;
    const QString v = element->GetPropertyStringByName(PropertaStr);
    // Both sides are wrapped in the separator so that only whole items match: with ";" the value 2
    // is not found in "12;3" and is appended. The separator has to be set, because with an empty
    // one 2 would be taken as present in 12.
    if (Retezec.isEmpty())
        Retezec = v;
    else if (!(Oddelovac + Retezec + Oddelovac).contains(Oddelovac + v + Oddelovac))
        Retezec += Oddelovac + v;
}

KAVRA_IMPLEMENT(TVytvorSeznamPodleProperty, kUnit)

void TVytvorSeznamPodleProperty::DescribeClass(TClassBuilder<TVytvorSeznamPodleProperty>& b)
{
    b.prop("PropertaStr", [](TVytvorSeznamPodleProperty* r) { return r->PropertaStr; },
           [](TVytvorSeznamPodleProperty* r, const QString& v) { r->PropertaStr = v; });
}

void TVytvorSeznamPodleProperty::DoIt()
{
    // Checked before the walk, because Process passes silently over a missing list and a wrong
    // output would otherwise end as a run without result.
    if (!dynamic_cast<TIntegerListElement*>(Output()))
        throw Exception(QStringLiteral("VytvorSeznamPodleProperty: výstupem musí být seznam celých čísel."));
    TRecursor::DoIt();
}

void TVytvorSeznamPodleProperty::Process(TElement* element)
{
    auto* list = dynamic_cast<TIntegerListElement*>(Output());
    if (!list || PropertaStr.isEmpty() || !element->HasPropertyByName(PropertaStr)) return;
    const qint32 v = element->GetPropertyLongIntByName(PropertaStr);
    // The first element with a value decides the item's name; later ones with the same value
    // change nothing.
    if (list->ValueExists(v)) return;
    list->AddInteger(v);
    // The new item: the last one unless the list keeps its items sorted.
    for (int i = list->Count() - 1; i >= 0; --i) {
        // The value was not in the list before, so the item matching it is the new one. It is
        // named with the property's text, which may differ from the bare number.
        auto* item = dynamic_cast<TTypeElement*>(list->Get(i));
        if (item && item->GetAsInteger() == v) {
            item->SetName(element->GetPropertyStringByName(PropertaStr));
            break;
        }
    }
}

KAVRA_IMPLEMENT(TNastavHodnotuProperty, kUnit)

void TNastavHodnotuProperty::DescribeClass(TClassBuilder<TNastavHodnotuProperty>& b)
{
    b.prop("PropertaStr", [](TNastavHodnotuProperty* r) { return r->PropertaStr; },
           [](TNastavHodnotuProperty* r, const QString& v) { r->PropertaStr = v; });
    b.prop("HodnotaStr", [](TNastavHodnotuProperty* r) { return r->HodnotaStr; },
           [](TNastavHodnotuProperty* r, const QString& v) { r->HodnotaStr = v; });
}

void TNastavHodnotuProperty::Process(TElement* element)
{
    // An empty HodnotaStr is assigned like any other text; only the property's name is tested for
    // being empty.
    if (PropertaStr.isEmpty() || !element->HasPropertyByName(PropertaStr)) return;
    element->SetPropertyStringByName(PropertaStr, HodnotaStr);
}

// ---------------------------------------------------------------- structure

KAVRA_IMPLEMENT(TMazacTridy, kUnit)

void TMazacTridy::Process(TElement* element)
{
    auto* entity = dynamic_cast<TEntity*>(element);
    if (!entity || !AClass) return;
    // Going backwards keeps the indexes still to be visited valid when a child is freed. Only
    // direct children are tested; what lies below a child of another class is left alone by this
    // call.
    for (int i = entity->Count() - 1; i >= 0; --i) {
        if (i >= entity->Count()) continue;  // freeing one child took others with it
        TElement* child = entity->Get(i);
        if (child && child->InheritsFrom(AClass)) entity->FreeElementIndex(i);
    }
}

KAVRA_IMPLEMENT(TRecurursivniGroupper, kUnit)

TGroupper* TRecurursivniGroupper::Groupper() const { return dynamic_cast<TGroupper*>(ElementFromHandle(m_groupper)); }

void TRecurursivniGroupper::Process(TElement* element)
{
    TGroupper* g = Groupper();
    if (!g || !dynamic_cast<TEntity*>(element)) return;
    // One groupper serves all the entities in turn, so its input is replaced each time and stays
    // at the last entity afterwards.
    g->SetInput(element);
    g->DoIt();
}

// ---------------------------------------------------------------- TLesniStringListElement

KAVRA_IMPLEMENT(TLesniStringListElement, kUnit)

void TLesniStringListElement::DescribeClass(TClassBuilder<TLesniStringListElement>& b)
{
    b.prop("StringListElement", &TLesniStringListElement::StringListElement,
           &TLesniStringListElement::SetStringListElement).never();
    b.prop("AktualniPolozka", [](TLesniStringListElement* e) { return e->AktualniPolozka; },
           [](TLesniStringListElement* e, const QString& v) { e->AktualniPolozka = v; });
    b.readOnly("AktualniJeVSeznamu", &TLesniStringListElement::AktualniJeVSeznamu).never();
    b.readOnly("AktualniJeVSeznamuAMaAno", &TLesniStringListElement::AktualniJeVSeznamuAMaAno).never();
}

TStringListElement* TLesniStringListElement::StringListElement() const
{
    // The list is looked up by its handle on each call and may come back null, which the methods
    // below test for.
    return dynamic_cast<TStringListElement*>(ElementFromHandle(m_list));
}

void TLesniStringListElement::SetStringListElement(TStringListElement* list)
{
    m_list = ElementHandle(list);
    // The test keeps a list from being added twice. A list set earlier is not taken out here and
    // stays among the elements.
    if (list && IndexOf(list) < 0) AddElement(list);
}

bool TLesniStringListElement::AktualniJeVSeznamu()
{
    TStringListElement* list = StringListElement();
    return list && list->FindElementName(AktualniPolozka) != nullptr;
}

bool TLesniStringListElement::AktualniJeVSeznamuAMaAno()
{
    // This changes the field itself, so AktualniPolozka stays upper-cased after the query, even
    // when there is no list.
    AktualniPolozka = AktualniPolozka.toUpper();
    TStringListElement* list = StringListElement();
    if (!list) return false;
    // Names are compared without regard to case, but the value must be exactly "ANO". The search
    // goes on past an item with another value, so "smrk=NE" followed by "SMRK=ANO" gives true.
    for (int i = 0; i < list->Count(); ++i)
        if (list->GetNameAtIndex(i).toUpper() == AktualniPolozka && list->GetString(i) == QLatin1String("ANO"))
            return true;
    return false;
}

QString TLesniStringListElement::StringVybranych(const QString& NameDleNehozSeVybira, const QString& oddelovac)
{
    TStringListElement* list = StringListElement();
    if (!list) return QString();
    const QString wanted = NameDleNehozSeVybira.toUpper().trimmed();
    QStringList values;
    // Values come in list order with repeats kept: from a=1, b=2, A=3 the name "a" and the
    // separator "," give "1,3".
    for (int i = 0; i < list->Count(); ++i)
        if (list->GetNameAtIndex(i).toUpper().trimmed() == wanted) values << list->GetString(i);
    return values.join(oddelovac);
}

// ---------------------------------------------------------------- routines

void LoadIniSectionList(TLesniStringListElement*& element, const QString& fileName, const QString& section)
{
    // The caller gets a new element even when the section is missing; it then has no list inside,
    // and its queries answer false or an empty text. Whatever the pointer held before is not
    // freed.
    element = new TLesniStringListElement();
    // The INI tool names the file the same way (a bare name is looked for in
    // the Windows folder); its Values list keeps only the values, so the
    // name=value lines are read here.
    TIniFileTool tool;
    tool.SetFileName(fileName);
    QStringList lines;
    // A missing file and an empty section both leave lines empty and so share one message.
    if (QFileInfo::exists(tool.FileName())) dx::ini::TIniFile(tool.FileName()).ReadSectionValues(section, lines);
    if (lines.isEmpty()) {
        dx::ui::ui().message(QStringLiteral("Chybí soubor ") + Quoted(fileName) + QStringLiteral(" nebo v něm sekce ") +
                             Quoted(section) + QLatin1Char('.'));
        return;
    }
    auto* values = new TStringListElement();
    for (const QString& line : lines) values->AddNameIsValue(line);
    element->SetStringListElement(values);
}

bool CreateIndexFromList(TMujTFDQueryTTable table, TStringListElement* list, const QString& indexName)
{
    if (table.IsNone()) return false;
    // Fields are taken from items whose name contains "index:", blanks and case aside, and their
    // order in the list becomes the order in the index: "index:1=KOD" and "Index: 2=LV" give
    // "KOD;LV".
    QStringList fields;
    if (list)
        for (int i = 0; i < list->Count(); ++i)
            if (RemoveSpaces(list->GetNameAtIndex(i)).toLower().contains(QLatin1String("index:")))
                fields << list->GetString(i);
    const QString joined = fields.join(QLatin1Char(';'));
    const QString name = table.TableName();
    try {
        // The table is not reopened when this step fails, so after false the caller cannot count
        // on its being open.
        table->Close();
        // Adding under an existing name replaces that index.
        table->AddIndex(indexName, joined);
    } catch (const std::exception&) {
        dx::ui::ui().message(QStringLiteral("V tabulce ") + name + QStringLiteral(" nelze vytvořit index ") +
                             Quoted(joined));
        return false;
    }
    try {
        // The fields are looked up only once the table is open. Blanks around a field's name are
        // trimmed for that lookup alone; the index was defined with the text as listed.
        table->SetIndexName(indexName);
        table->Open();
        // An index over a field the table lacks cannot order it.
        for (const QString& f : fields)
            if (!table->FindField(f.trimmed())) throw Exception(f);
    } catch (const std::exception&) {
        dx::ui::ui().message(QStringLiteral("Tabulku ") + name + QStringLiteral(" s indexem ") + Quoted(joined) +
                             QStringLiteral(" nelze otevřít."));
        return false;
    }
    return true;
}

namespace {

// The lines of the text that fit the width, broken at blanks.
QStringList BreakIntoLines(TTextBoxCanvas& canvas, const QString& text, int width)
{
    QStringList lines;
    QString rest = text;
    // Each pass cuts off one line, dropping words from the end until the head fits. With room for
    // 10 characters of equal width, "aaaa bbbb cccc" is cut at the blank at 9, giving "aaaa bbbb"
    // and then "cccc".
    while (!rest.isEmpty() && canvas.TextWidth(rest) > width) {
        QString head = rest;
        int cut = int(rest.size());
        while (canvas.TextWidth(head) > width) {
            const int blank = int(head.lastIndexOf(QLatin1Char(' ')));
            // A blank at 0 would give an empty head and no progress. Stopping here lets a word
            // wider than the box stand on a line of its own, and each pass removes at least one
            // character, so the loop ends.
            if (blank <= 0) break;  // no blank left: the beginning is taken whole
            cut = blank;
            head = head.left(blank);
        }
        lines << head;
        rest = rest.mid(cut);
        // The blank the line was cut at starts no line.
        while (rest.startsWith(QLatin1Char(' '))) rest.remove(0, 1);
    }
    // At least one line is returned even for an empty text, since the caller divides by the number
    // of lines.
    if (!rest.isEmpty() || lines.isEmpty()) lines << rest;
    return lines;
}

} // namespace

void DrawTextFittedInBox(TTextBoxCanvas& canvas, int left, int top, int right, int bottom, const QString& text)
{
    const int width = right - left;
    const int height = bottom - top;
    const int savedSize = canvas.FontSize();
    QStringList lines;
    int pitch = 0;
    for (;;) {
        // Broken anew for each font size, because smaller letters let more words onto a line and
        // so leave fewer lines to fit.
        lines = BreakIntoLines(canvas, text, width);
        pitch = height / int(lines.size());
        // The height is shared out in whole units: 50 for 3 lines gives 16 each, which must hold
        // the text's height. At size 1 the loop ends even if the text still does not fit.
        if (pitch >= canvas.TextHeight(text) || canvas.FontSize() <= 1) break;
        canvas.SetFontSize(canvas.FontSize() - 1);
    }
    // Each line is placed at the middle of its band: with top 10 and pitch 16 the positions are
    // 18, 34 and 50.
    for (int k = 1; k <= lines.size(); ++k)
        canvas.DrawLine(left, int(std::lround(top + (k - 0.5) * pitch)), lines[k - 1]);
    canvas.SetFontSize(savedSize);
}

void RegisterForestRecursorClasses()
{
    static bool done = false;
    if (done) return;
    // Set before the registrations, so a call made while they run returns at once.
    done = true;
    RegisterValueClasses();
    RegisterKavraClass<TLesniStringListElement>();
}
