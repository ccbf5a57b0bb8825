/*
 * Publishes the options as named properties and carries them between an object and section
 * "Options" of an INI file. Loading and storing walk the published properties by index, starting
 * after "LastIndex", so DescribeClass alone decides which keys exist. On loading, a text passes
 * the check for its kind and is then assigned through the property. The setters for the symbol
 * directory, store directory, palette and raster flag reach process-wide state, so loading into
 * one TOptions object affects the whole program.
 */
#include "gis/engine/options.h"

#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "gis/engine/enginedirs.h"
#include "gis/engine/palette.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/userinteraction.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <limits>

namespace {

// Shared by all TOptions objects: the RASTER property reads and writes this flag, not a member of
// its own.
bool g_raster = false;

const QString& OptionsSection()
{
    static const QString section = QStringLiteral("Options");
    return section;
}

// The field is a template argument, so the getter and setter lambdas need no capture and each
// field gets its own pair.
template <QString TOptions::*F> void Text(TClassBuilder<TOptions>& b, const char* name)
{
    b.prop(
        QString::fromLatin1(name), [](TOptions* o) { return o->*F; },
        [](TOptions* o, const QString& v) { o->*F = v; });
}

template <bool TOptions::*F> void Flag(TClassBuilder<TOptions>& b, const char* name)
{
    b.prop(
        QString::fromLatin1(name), [](TOptions* o) { return o->*F; }, [](TOptions* o, bool v) { o->*F = v; });
}

template <qint32 TOptions::*F> void Number(TClassBuilder<TOptions>& b, const char* name)
{
    b.prop(
        QString::fromLatin1(name), [](TOptions* o) { return o->*F; },
        [](TOptions* o, qint32 v) { o->*F = v; });
}

}  // namespace

// ---------------------------------------------------------------- TOptions

KAVRA_IMPLEMENT(TBaseOptions, "Kavra01")
KAVRA_IMPLEMENT(TOptions, "Kavra01")

// The order of the properties is the order of the keys in the INI file.
void TOptions::DescribeClass(TClassBuilder<TOptions>& b)
{
    Text<&TOptions::StartScript>(b, "StartScript");
    Text<&TOptions::EndScript>(b, "EndScript");
    Text<&TOptions::ImportScript>(b, "ImportScript");
    Text<&TOptions::ImportXMLScript>(b, "ImportXMLScript");
    Text<&TOptions::ImportSkupinParcelScript>(b, "ImportSkupinParcelScript");
    Text<&TOptions::ImportParcelScript>(b, "ImportParcelScript");
    Text<&TOptions::SaveContinualScript>(b, "SaveContinualScript");
    Text<&TOptions::CreateContinualProjectsScript>(b, "CreateContinualProjectsScript");
    Text<&TOptions::AfterLoadKatastrScript>(b, "AfterLoadKatastrScript");
    Text<&TOptions::BeforeSaveUserDataScript>(b, "BeforeSaveUserDataScript");
    Text<&TOptions::AfterLoadUserDataScript>(b, "AfterLoadUserDataScript");
    Text<&TOptions::ImportREVScript>(b, "ImportREVScript");
    Text<&TOptions::ImportZAKScript>(b, "ImportZAKScript");
    Text<&TOptions::ImportDETScript>(b, "ImportDETScript");
    Text<&TOptions::ImportDetLinesScript>(b, "ImportDetLinesScript");
    Text<&TOptions::ImportSLUScript>(b, "ImportSLUScript");
    Text<&TOptions::ImportSRFScript>(b, "ImportSRFScript");
    Text<&TOptions::ImportTEZScript>(b, "ImportTEZScript");
    Text<&TOptions::ExportParScript>(b, "ExportParScript");
    Text<&TOptions::ExportSKPScript>(b, "ExportSKPScript");
    Text<&TOptions::ExportZAKScript>(b, "ExportZAKScript");
    Text<&TOptions::ExportDETScript>(b, "ExportDETScript");
    Text<&TOptions::ExportSLUScript>(b, "ExportSLUScript");
    Text<&TOptions::ExportSRFScript>(b, "ExportSRFScript");
    Text<&TOptions::ExportTEZScript>(b, "ExportTEZScript");
    Text<&TOptions::ExportScript>(b, "ExportScript");
    Text<&TOptions::EditorScript>(b, "EditorScript");
    Text<&TOptions::EditorDataScript>(b, "EditorDataScript");
    Text<&TOptions::ExportControlDirectory>(b, "ExportControlDirectory");
    // Goes through methods, not Text, because assigning it must also pass the directory on to the
    // engine.
    b.prop("ServiceDirectory", &TOptions::GetServiceDirectory, &TOptions::SetServiceDirectory);
    Text<&TOptions::DataDirectory>(b, "DataDirectory");
    Text<&TOptions::ScriptDirectory>(b, "ScriptDirectory");
    b.prop("StoreDirectory", &TOptions::GetStoreDirectory, &TOptions::SetStoreDirectory);
    Text<&TOptions::TemplateDirectory>(b, "TemplateDirectory");
    Text<&TOptions::ProjectDirectory>(b, "ProjectDirectory");
    b.prop("PaletteFile", &TOptions::GetPaletteFile, &TOptions::SetPaletteFile);
    Text<&TOptions::ProjectFile>(b, "ProjectFile");
    Flag<&TOptions::DontViewProjectIntroDialog>(b, "DontViewProjectIntroDialog");
    Flag<&TOptions::AutoOpenLastProject>(b, "AutoOpenLastProject");
    Flag<&TOptions::EditorOn>(b, "EditorOn");
    Flag<&TOptions::NewEditor>(b, "NewEditor");
    Flag<&TOptions::AutoSave>(b, "AutoSave");
    Number<&TOptions::AutoSaveInterval>(b, "AutoSaveInterval");
    b.prop("RASTER", &TOptions::GetRASTER, &TOptions::SetRASTER);
    Number<&TOptions::ActualKatastr>(b, "ActualKatastr");
    Flag<&TOptions::AutoSaveUserData>(b, "AutoSaveUserData");
    Flag<&TOptions::AllowContinual>(b, "AllowContinual");
    Flag<&TOptions::AutoSaveContinual>(b, "AutoSaveContinual");
    Flag<&TOptions::Continual>(b, "Continual");
    Flag<&TOptions::NoQuestions>(b, "NoQuestions");
}

// The text is kept as given, while the engine gets the absolute form. A relative value is resolved
// against the root of this moment; changing the root later does not move it, so the root has to be
// set before the options are loaded.
void TOptions::SetServiceDirectory(const QString& value)
{
    m_serviceDirectory = value;
    QString dir = ExpandRootPath(value);
    SetEngineServiceDirectory(ExcludeBackslash(dir));
}

// The "::" in the call below picks the global function; without it the method would call itself
// without end.
void TOptions::SetStoreDirectory(const QString& value)
{
    m_storeDirectory = value;
    ::SetStoreDirectory(value);
}

QString TOptions::GetPaletteFile() const { return PaletteFileName(); }

// LoadOptions hands back the current text when the file has no such key, and the early return then
// spares reading the palette again. It also means that assigning the same name does not reload a
// palette file that has changed.
void TOptions::SetPaletteFile(const QString& value)
{
    if (value == PaletteFileName()) return;
    SetPaletteFileName(value);
    if (value.isEmpty())
        InitDefaultPalette();
    else
        LoadPalette(ExpandRootPath(value));
}

bool TOptions::GetRASTER() const { return RasterSupport(); }
void TOptions::SetRASTER(bool value) { SetRasterSupport(value); }

bool RasterSupport() { return g_raster; }
void SetRasterSupport(bool on) { g_raster = on; }

// ---------------------------------------------------------------- TRealIniFile

double TRealIniFile::ReadDouble(const QString& section, const QString& ident, double defaultValue) const
{
    const QString text = ReadString(section, ident, QString());
    if (text.isEmpty()) return defaultValue;
    bool ok = false;
    double v = text.toDouble(&ok);  // the point only, whatever the locale
    if (ok) return v;
    // Second try for a decimal comma: "1,5" becomes "1.5" and reads as 1.5. Only the first comma
    // is replaced, so "1,2,3" becomes "1.2,3", fails again and gives the default.
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0) return defaultValue;
    QString again = text;
    again[comma] = QLatin1Char('.');
    v = again.toDouble(&ok);
    return ok ? v : defaultValue;
}

void TRealIniFile::WriteDouble(const QString& section, const QString& ident, double value)
{
    WriteString(section, ident, FormatGeneralFloat(value));
}

void TRealIniFile::WriteSection(const QString& section, const QStringList& strings)
{
    // Erased first, so that keys not among the new lines do not survive.
    EraseSection(section);
    for (const QString& line : strings) {
        // Split at the first "=" only: "a=b=c" gives key "a" with value "b=c". A line without "="
        // becomes a key with an empty value.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            WriteString(section, line.trimmed(), QString());
        else
            WriteString(section, line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
}

// ---------------------------------------------------------------- reading and writing

QString EngineIniFileName() { return ExpandRootPath(QStringLiteral("Kavra01.ini")); }

QString ProgramIniFileName()
{
    // applicationFilePath needs an application object; without one the link of the running process
    // is followed instead.
    QString program = QCoreApplication::instance()
        ? QCoreApplication::applicationFilePath()
        : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QFileInfo info(program);
    // Only the last suffix is dropped, so a program "kavra.2.bin" gives "kavra.2.INI". The file is
    // looked for under the engine root, which need not be the program's folder.
    return ExpandRootPath(info.completeBaseName() + QStringLiteral(".INI"));
}

namespace {

// The index of the first option: the one after the entity base's
// "LastIndex"; -1 when the element has no such property.
int FirstOptionIndex(TElement* options)
{
    const int last = FindPublishedPropIndex(options, QStringLiteral("LastIndex"));
    // Without the test a missing "LastIndex" would give 0, and the base's own properties would be
    // treated as options.
    return last < 0 ? -1 : last + 1;
}

// Whether the text is a value of the option's kind: an integer for the
// numbers, a name or 0 or 1 for the Booleans; texts take any text.
bool Assignable(TTypeKind kind, const QString& text)
{
    // Parsed into 64 bits so that the range can be checked before narrowing: 4294967297 is refused
    // here, where a cut to 32 bits would make it 1.
    qint64 n = 0;
    switch (kind) {
    case tkInteger:
        // The options hold 32 bits: a number beyond them is refused, never
        // cut to a different one.
        return ParseWholeInteger(text, n) && n >= std::numeric_limits<qint32>::min()
            && n <= std::numeric_limits<qint32>::max();
    case tkEnumeration: {
        int v = 0;
        // A text that parses as a number is judged as a number only: "2" is refused without being
        // tried as a name.
        return ParseWholeInteger(text, n) ? n == 0 || n == 1 : BooleanEnumInfo().ValueOf(text.trimmed(), v);
    }
    default:
        return true;
    }
}

// The text written for a value so that reading the file gives the value
// back: one that reading would change (blanks at its ends, which reading
// trims, or a matching pair of quotes around it, which reading takes off)
// goes inside one more pair of quotes; any other is written as it is.
QString IniValueText(const QString& value)
{
    // The size is tested first because front and back need a non-empty text; it also keeps a lone
    // quote from counting as a pair.
    const bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
        && value.back() == value.front();
    // For example, "x" with its quotes is written as ""x"", and reading takes off just the outer
    // pair.
    if (!quoted && value.trimmed() == value) return value;
    return QLatin1Char('"') + value + QLatin1Char('"');
}

}  // namespace

// Does nothing, and reports nothing, for null or for an element without "LastIndex".
void LoadOptions(TElement* options, const QString& iniFileName)
{
    if (!options) return;
    const int first = FirstOptionIndex(options);
    if (first < 0) return;
    TRealIniFile ini(iniFileName);
    const int count = GetPublishedPropCount(options);
    for (int i = first; i < count; ++i) {
        const QString name = GetPublishedPropName(options, i);
        // Serves as the default, so a key missing from the file leaves the option's value as it
        // is.
        const QString current = GetPublishedPropTextByIndex(options, i);
        const QString text = ini.ReadString(OptionsSection(), name, current);
        if (!Assignable(GetPublishedPropKind(options, i), text)) {
            dx::ui::ui().message(
                QStringLiteral("Error filling property ") + name + QStringLiteral(" by string ") + text,
                dx::ui::MessageKind::Error);
            // One refused text costs only its own option; the rest are still read.
            continue;
        }
        SetPublishedPropTextByIndex(options, i, text);
    }
}

// Writes every option, also those still at their defaults. Exceptions are not caught here, so a
// failed write must be handled by the caller.
void StoreOptions(TElement* options, const QString& iniFileName)
{
    if (!options) return;
    const int first = FirstOptionIndex(options);
    if (first < 0) return;
    TRealIniFile ini(iniFileName);
    const int count = GetPublishedPropCount(options);
    for (int i = first; i < count; ++i)
        ini.WriteString(OptionsSection(), GetPublishedPropName(options, i),
            IniValueText(GetPublishedPropTextByIndex(options, i)));
}

// Empty text can mean null options, an unknown name, a failed read or an option that is really
// empty; the caller cannot tell these apart.
QString OptionPropString(TElement* options, const QString& propName)
{
    if (!options) return QString();
    try {
        const int index = FindPublishedPropIndex(options, propName);
        return index < 0 ? QString() : GetPublishedPropTextByIndex(options, index);
    } catch (const std::exception&) {
        return QString();
    }
}

bool OptionBooleanProp(TElement* options, const QString& propName)
{
    const QString text = OptionPropString(options, propName);
    // Only the first letter counts, in either case: "True" and "t" give true, "1" gives false. A
    // text option beginning with "T" would also give true, so ask only for Booleans.
    return !text.isEmpty() && text[0].toUpper() == QLatin1Char('T');
}
