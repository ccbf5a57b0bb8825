/*
 * Holds the state of a dialog's named fields in memory, so dialog logic can read and write them
 * whether or not there is a window. Build seeds the values from the field specs; setters create
 * missing entries and getters answer unknown names with defaults. MakeFieldsOverForm asks the
 * installed factory for fields tied to a form, and FieldsOrKept supplies the plain in-memory kind
 * when none were made, so it belongs after that call. Three small text parsers stand beside them.
 */
#include "gis/cadastre/parcels/dialogfields.h"

#include "gis/controls/scriptcontrols.h"

namespace {
TDialogFieldsFactory* g_factory = nullptr;
}

TDialogFieldsFactory* DialogFieldsFactory() { return g_factory; }

// Returns the previous factory so that a caller can put it back. The pointer is not owned here,
// and null uninstalls it.
TDialogFieldsFactory* SetDialogFieldsFactory(TDialogFieldsFactory* factory)
{
    TDialogFieldsFactory* old = g_factory;
    g_factory = factory;
    return old;
}

void TDialogFields::Build(const std::vector<TFieldSpec>& specs)
{
    m_specs = specs;
    for (const TFieldSpec& s : specs) {
        // Indexing creates an entry for every spec, so Has is true even for fields that get no
        // text. Values already present are not cleared.
        Value& v = m_values[s.name];
        // A label captioned "-" or "..." starts with that caption as its text; an ordinary label
        // such as "Name" keeps an empty one.
        const bool placeholder
            = s.caption.startsWith(QLatin1Char('.')) || s.caption.startsWith(QLatin1Char('-'));
        if ((s.kind == TFieldKind::Label && placeholder) || s.kind == TFieldKind::Button
            || s.kind == TFieldKind::Check || s.kind == TFieldKind::Alert)
            v.text = s.caption;
    }
}

bool TDialogFields::Has(const QString& name) const { return m_values.count(name) > 0; }

QString TDialogFields::Text(const QString& name) const
{
    auto it = m_values.find(name);
    return it == m_values.end() ? QString() : it->second.text;
}
void TDialogFields::SetText(const QString& name, const QString& text) { m_values[name].text = text; }
bool TDialogFields::Checked(const QString& name) const
{
    auto it = m_values.find(name);
    return it != m_values.end() && it->second.checked;
}
void TDialogFields::SetChecked(const QString& name, bool v) { m_values[name].checked = v; }
bool TDialogFields::Visible(const QString& name) const
{
    auto it = m_values.find(name);
    // A field nobody has described counts as visible, and likewise as enabled, until a setter says
    // otherwise.
    return it == m_values.end() || it->second.visible;
}
void TDialogFields::SetVisible(const QString& name, bool v) { m_values[name].visible = v; }
void TDialogFields::SetPanelVisible(const QString& panel, bool v)
{
    // Overwrites the visibility of each field on the panel, so showing it also shows fields that
    // had been hidden singly.
    for (const TFieldSpec& s : m_specs)
        if (s.panel == panel) SetVisible(s.name, v);
}
bool TDialogFields::Enabled(const QString& name) const
{
    auto it = m_values.find(name);
    return it == m_values.end() || it->second.enabled;
}
void TDialogFields::SetEnabled(const QString& name, bool v) { m_values[name].enabled = v; }
QStringList TDialogFields::Items(const QString& name) const
{
    auto it = m_values.find(name);
    return it == m_values.end() ? QStringList() : it->second.items;
}
void TDialogFields::SetItems(const QString& name, const QStringList& items) { m_values[name].items = items; }
QString TDialogFields::Hint(const QString& name) const
{
    auto it = m_values.find(name);
    return it == m_values.end() ? QString() : it->second.hint;
}
void TDialogFields::SetHint(const QString& name, const QString& text) { m_values[name].hint = text; }
qint32 TDialogFields::Color(const QString& name) const
{
    auto it = m_values.find(name);
    return it == m_values.end() ? -1 : it->second.color;
}
void TDialogFields::SetColor(const QString& name, qint32 color) { m_values[name].color = color; }
QStringList TDialogFields::GridNames() const { return m_gridNames; }
void TDialogFields::SetGridNames(const QStringList& names)
{
    m_gridNames = names;
    // Only new names get an empty value; existing ones stay, and so do values of names no longer
    // listed.
    for (const QString& n : names) m_gridValues.try_emplace(n);
}
QString TDialogFields::GridValue(const QString& name) const
{
    auto it = m_gridValues.find(name);
    return it == m_gridValues.end() ? QString() : it->second;
}
void TDialogFields::SetGridValue(const QString& name, const QString& value) { m_gridValues[name] = value; }

bool TDialogFields::Focus(const QString& name)
{
    // "SG_" addresses a grid row: "SG_Area" selects row "Area" and puts the focus on "SG". A
    // refused request leaves the earlier focus as it was.
    if (name.startsWith(QLatin1String("SG_"))) {
        const QString row = name.mid(3);
        if (!m_gridNames.contains(row)) return false;
        m_gridRow = row;
        m_focused = QStringLiteral("SG");
        return true;
    }
    if (!Has(name) || !Visible(name) || !Enabled(name)) return false;
    for (const TFieldSpec& s : m_specs)
        if (s.name == name && (s.kind == TFieldKind::Label || s.kind == TFieldKind::Alert)) return false;
    m_focused = name;
    return true;
}

qint32 FieldNumber(const QString& text)
{
    bool ok = false;
    const qint32 v = text.trimmed().toInt(&ok);
    // The whole text must be a number: " 12 " gives 12, while "12a", an empty text or a number
    // beyond 32 bits gives 0.
    return ok ? v : 0;
}

QStringList CommaNames(const QString& text)
{
    QStringList out;
    QString current;
    bool quoted = false;
    // Tells an empty name in quotes from no name at all: a,,b gives two names, but a,"",b gives
    // three. Inside quotes commas and spaces belong to the name, and an unclosed quote runs to the
    // end.
    bool any = false;
    for (QChar c : text) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == QLatin1Char(',') || c == QLatin1Char(' '))) {
            if (any) out << current;
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any) out << current;
    return out;
}

qint32 LeadingDigits(const QString& text)
{
    int i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
    qint64 n = 0;
    bool any = false;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // value, hence the ASCII limit.
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
        n = n * 10 + (text[i].unicode() - '0');
        // Capping at each digit keeps the 64-bit sum from overflowing however long the text is:
        // "99999999999" ends as 2147483647. By contrast with FieldNumber, "15/2" gives 15.
        if (n > 0x7FFFFFFF) n = 0x7FFFFFFF;
        any = true;
        ++i;
    }
    return any ? qint32(n) : 0;
}

void MakeFieldsOverForm(
    TToolForm* form, std::unique_ptr<TDialogFields>& fields, const std::vector<TFieldSpec>& specs)
{
    auto* dialog = dynamic_cast<TDialogForm*>(form);
    TDialogFieldsFactory* factory = DialogFieldsFactory();
    // Without a dialog form, a factory or a result from it, fields is left as it was.
    if (!dialog || !factory) return;
    if (std::unique_ptr<TDialogFields> made = factory->CreateFields(*dialog)) {
        made->Build(specs);
        fields = std::move(made);
    }
}

TDialogFields& FieldsOrKept(std::unique_ptr<TDialogFields>& fields, const std::vector<TFieldSpec>& specs)
{
    // Existing fields are returned untouched and specs is then ignored. The reference is valid as
    // long as the caller's pointer keeps the object.
    if (!fields) {
        fields = std::make_unique<TDialogFields>();
        fields->Build(specs);
    }
    return *fields;
}
