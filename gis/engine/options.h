#pragma once
// The running engine's options: one element, TOptions, whose published
// properties are the keys of section "Options" of the engine INI file
// Kavra01.ini in the engine root. The main tool owns the element, reads the
// file when the engine is activated and writes it back when the engine
// quits; scripts read and set each option by its property name.
//
// The INI file: section "Options", one key per option in the order of the
// properties; texts as they are, integers in decimal, Booleans "False" or
// "True" (read also as 0 or 1). A missing file or key leaves the option as
// it was; every key is written, empty ones too.
#include "core/model/entity.h"
#include "platform/ini/inifile.h"

// The base the main tool's option slot is typed as; it declares nothing.
class TBaseOptions : public TOwnerEntity {
    KAVRA_CLASS(TBaseOptions, TOwnerEntity)
};

class TOptions : public TBaseOptions {
    KAVRA_CLASS(TOptions, TBaseOptions)
public:
    static void DescribeClass(TClassBuilder<TOptions>& b);

    QString StartScript;
    QString EndScript;
    QString ImportScript;
    QString ImportXMLScript;
    QString ImportSkupinParcelScript;
    QString ImportParcelScript;
    QString SaveContinualScript;
    QString CreateContinualProjectsScript;
    QString AfterLoadKatastrScript;
    QString BeforeSaveUserDataScript;
    QString AfterLoadUserDataScript;
    QString ImportREVScript;
    QString ImportZAKScript;
    QString ImportDETScript;
    QString ImportDetLinesScript;
    QString ImportSLUScript;
    QString ImportSRFScript;
    QString ImportTEZScript;
    QString ExportParScript;
    QString ExportSKPScript;
    QString ExportZAKScript;
    QString ExportDETScript;
    QString ExportSLUScript;
    QString ExportSRFScript;
    QString ExportTEZScript;
    QString ExportScript;
    QString EditorScript;
    QString EditorDataScript;
    QString ExportControlDirectory;
    QString DataDirectory;
    QString ScriptDirectory;
    QString TemplateDirectory;
    QString ProjectDirectory;
    QString ProjectFile;
    bool DontViewProjectIntroDialog = false;
    bool AutoOpenLastProject = false;
    bool EditorOn = false;
    bool NewEditor = false;
    bool AutoSave = false;
    qint32 AutoSaveInterval = 0;
    qint32 ActualKatastr = 0;
    bool AutoSaveUserData = false;
    bool AllowContinual = false;
    bool AutoSaveContinual = false;
    bool Continual = false;
    bool NoQuestions = false;

    // Also sets the process-wide service directory: the value made absolute
    // against the engine root, one trailing separator removed (an empty
    // value: the engine root itself).
    QString GetServiceDirectory() const { return m_serviceDirectory; }
    void SetServiceDirectory(const QString& value);
    // Also copies the value, unchanged, to the process-wide store directory.
    QString GetStoreDirectory() const { return m_storeDirectory; }
    void SetStoreDirectory(const QString& value);
    // The process-wide palette file name. A value equal to it (letter case
    // counting) does nothing; otherwise it is kept and a non-empty one loads
    // the palette from that file (made absolute against the engine root), an
    // empty one restores the 16 default colours.
    QString GetPaletteFile() const;
    void SetPaletteFile(const QString& value);
    // The process-wide raster switch.
    bool GetRASTER() const;
    void SetRASTER(bool value);

private:
    QString m_serviceDirectory;
    QString m_storeDirectory;
};

// The process-wide raster switch: layers of kind RAS load as rasters and
// the desktop renderers include the raster renderer while it is on.
bool RasterSupport();
void SetRasterSupport(bool on);

// The INI file of the options, with numbers that tolerate a decimal comma.
class TRealIniFile : public dx::ini::TIniFile {
public:
    using TIniFile::TIniFile;
    // The key as a number with the point as decimal separator; a text that
    // does not read so is read once more with its first comma taken as the
    // point ("2,5" is 2.5). An empty or unreadable text gives the default.
    double ReadDouble(const QString& section, const QString& ident, double defaultValue) const;
    // The value in the program's number text (the point as separator).
    void WriteDouble(const QString& section, const QString& ident, double value);
    // Erases the section, then writes each line as one key: split at its
    // first "=" into name and value, each trimmed; a line without "=" is a
    // key with an empty value.
    void WriteSection(const QString& section, const QStringList& strings);
};

// "Kavra01.ini" in the engine root.
QString EngineIniFileName();
// The program's file name with the extension ".INI", in the engine root
// (the script editor keeps its settings there).
QString ProgramIniFileName();

// Reads the options after the entity base's properties (those after
// "LastIndex") from section "Options" of the file, each with its current
// value as the default. Nothing without options. A text the property does
// not take (no integer of 32 bits for a number, no Boolean) is reported through the
// user-interaction service ("Error filling property <name> by string
// <text>") and leaves the property as it was; reading goes on with the next
// key.
void LoadOptions(TElement* options, const QString& iniFileName);
// Writes every option, empty ones too, into section "Options" of the file;
// a text that reading would change (blanks at its ends, or quotes around
// it) is written inside one more pair of quotes, so that it reads back as
// it was.
// Raises dx::ini::EIniFileException when the file cannot be written.
void StoreOptions(TElement* options, const QString& iniFileName);
// The option's value as text, the name compared without regard to case;
// empty without options or without such a property.
QString OptionPropString(TElement* options, const QString& propName);
// True exactly when the option's text begins with "T" or "t" ("True");
// never raises.
bool OptionBooleanProp(TElement* options, const QString& propName);
