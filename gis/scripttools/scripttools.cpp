/*
 * Gives scripts access to ini files, to file and folder selection and to message boxes. T_IniFile
 * keeps one ini file open as an object, and T_IniWrite and T_IniRead act on it as their input;
 * TIniFileElement instead opens its file anew for each access and lets unknown property names
 * stand for keys. The two selection dialogs first offer the request to a handler on the main tool
 * and turn to the user interface when there is none.
 */
#include "gis/scripttools/scripttools.h"

#include "core/model/registry.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "gis/app/maintool.h"
#include "platform/ini/inifile.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFileInfo>

KAVRA_IMPLEMENT(T_IniFile, "E_IniTools")
KAVRA_IMPLEMENT(T_IniWrite, "E_IniTools")
KAVRA_IMPLEMENT(T_IniRead, "E_IniTools")
KAVRA_IMPLEMENT(TIniFileElement, "E_IniTools")
KAVRA_IMPLEMENT(TSelectFileDialog, "E_IniTools")
KAVRA_IMPLEMENT(TSelectDirDialog, "E_IniTools")
KAVRA_IMPLEMENT(TShowMessage, "E_IniTools")
KAVRA_IMPLEMENT(TOrvikView, "E_OVView")

namespace {

// Null when no world is installed or when its main tool is of another class; the dialogs treat
// both cases as having no handler.
TOldMainTool* MainTool()
{
    TWorld* world = World();
    return world ? dynamic_cast<TOldMainTool*>(world->MainTool()) : nullptr;
}

TFolderWindow& FolderWindow()
{
    // A local static is built on first use, so SetFolderWindow can be called at any time, even
    // during the start-up of other static objects.
    static TFolderWindow window;
    return window;
}

// Finds the child list by its handle or creates it on first need. The owner must be a TEntity,
// since the cast is not checked. Because only a handle is stored, a list that has gone is replaced
// by a new one on the next call instead of leaving a dangling pointer.
TStringListElement* MadeChild(TElement* owner, quint32& handle, const QString& name)
{
    if (auto* held = dynamic_cast<TStringListElement*>(ElementFromHandle(handle))) return held;
    auto* list = new TStringListElement();
    list->SetName(name);
    static_cast<TEntity*>(owner)->AddElement(list);
    handle = ElementHandle(list);
    return list;
}

}  // namespace

// Replaces the window used by TSelectDirDialog; an empty one brings back the standard folder
// chooser.
void SetFolderWindow(TFolderWindow window) { FolderWindow() = std::move(window); }

// ---------------------------------------------------------------- T_IniFile

void T_IniFile::DescribeClass(TClassBuilder<T_IniFile>& b)
{
    using T = T_IniFile;
    b.prop("FileName", &T::FileName, &T::SetFileName);
    b.prop(
        "Section", [](T* t) { return t->Section; }, [](T* t, const QString& v) { t->Section = v; });
    b.prop(
        "Ident", [](T* t) { return t->Ident; }, [](T* t, const QString& v) { t->Ident = v; });
    b.prop(
        "DefaultValue", [](T* t) { return t->DefaultValue; },
        [](T* t, const QString& v) { t->DefaultValue = v; });
    b.prop("Value", &T::Value, &T::SetValue).never();
    b.prop(
         "SectionElement", [](T* t) { return static_cast<TElement*>(t->SectionElement()); },
         [](T* t, TElement* v) { t->SetSectionElement(v); })
        .never();
}

// The destructor is defined where TIniFile is a complete type, which the unique_ptr member needs
// in order to delete it.
T_IniFile::~T_IniFile() = default;

void T_IniFile::SetFileName(const QString& name)
{
    // The name is resolved against the root directory once, here; a root changed later does not
    // move a file already set.
    m_fileName = FromRootDirectory(name);
    m_file = std::make_unique<dx::ini::TIniFile>(m_fileName);
}

QString T_IniFile::Value() const
{
    // Before a file name is set, reading yields DefaultValue and writing does nothing.
    return m_file ? m_file->ReadString(Section, Ident, DefaultValue) : DefaultValue;
}

void T_IniFile::SetValue(const QString& value)
{
    if (m_file) m_file->WriteString(Section, Ident, value);
}

TStringListElement* T_IniFile::SLE() { return MadeChild(this, m_sle, QStringLiteral("SLE")); }

// Reads the current section afresh on each call into the same child list, so a list obtained
// earlier is emptied and refilled by the next call.
TStringListElement* T_IniFile::SectionElement()
{
    TStringListElement* list = SLE();
    // Clearing comes before the file check, so without a file the caller gets an empty list, not
    // null and not old entries.
    list->FreeAll();
    if (!m_file) return list;
    QStringList keys;
    m_file->ReadSection(Section, keys);
    for (const QString& key : keys) list->AddNameString(key, m_file->ReadString(Section, key, QString()));
    return list;
}

// Replaces the whole section instead of merging into it: the old keys are erased, the new ones are
// gathered in the child list, then written from there. An element that is neither a string list
// nor an entity, or null, leaves the section with no new keys.
void T_IniFile::SetSectionElement(TElement* e)
{
    TStringListElement* list = SLE();
    list->FreeAll();
    if (!m_file) return;
    try {
        m_file->EraseSection(Section);
    } catch (const std::exception&) {
        // A failed erase is reported but does not stop the method; the new keys are still written
        // afterwards.
        dx::ui::ui().message(
            QStringLiteral("Ini section ") + Section + QStringLiteral(" error!"), dx::ui::MessageKind::Error);
    }
    if (auto* given = dynamic_cast<TStringListElement*>(e)) {
        for (int i = 0; i < given->Count(); ++i)
            list->AddNameString(given->GetNameAtIndex(i), given->GetString(i));
    } else if (auto* entity = dynamic_cast<TEntity*>(e)) {
        // An entity supplies only key names: children A and B become keys A and B with empty
        // values.
        for (int i = 0; i < entity->Count(); ++i)
            if (TElement* child = entity->Get(i)) list->AddNameString(child->Name(), QString());
    }
    for (int i = 0; i < list->Count(); ++i)
        m_file->WriteString(Section, list->GetNameAtIndex(i), list->GetString(i));
}

// ---------------------------------------------------------------- T_IniWrite, T_IniRead

void T_IniWrite::DescribeClass(TClassBuilder<T_IniWrite>& b)
{
    using T = T_IniWrite;
    b.prop(
        "Section", [](T* t) { return t->Section; }, [](T* t, const QString& v) { t->Section = v; });
    b.prop(
        "Ident", [](T* t) { return t->Ident; }, [](T* t, const QString& v) { t->Ident = v; });
    b.prop(
        "Value", [](T* t) { return t->Value; }, [](T* t, const QString& v) { t->Value = v; });
}

QString T_IniWrite::NumberToPropertyName(int number)
{
    // Positions 0 and 1 are fixed; whatever other number is given leads to Value, so with extra
    // arguments the last one counts.
    return number == 0 ? QStringLiteral("Section")
        : number == 1  ? QStringLiteral("Ident")
                       : QStringLiteral("Value");
}

void T_IniWrite::DoIt()
{
    // The input must be a T_IniFile; with another input, or none, the tool does nothing.
    auto* file = dynamic_cast<T_IniFile*>(Input());
    if (!file) return;
    // Section and Ident are set on the file object itself and stay there after the run, so its own
    // Value then refers to this key. They must be set before SetValue, which uses them to find the
    // place to write.
    file->Section = Section;
    file->Ident = Ident;
    file->SetValue(Value);
}

void T_IniRead::DescribeClass(TClassBuilder<T_IniRead>& b)
{
    using T = T_IniRead;
    b.prop(
        "Section", [](T* t) { return t->Section; }, [](T* t, const QString& v) { t->Section = v; });
    b.prop(
        "Ident", [](T* t) { return t->Ident; }, [](T* t, const QString& v) { t->Ident = v; });
    b.prop(
        "Value", [](T* t) { return t->Value; }, [](T* t, const QString& v) { t->Value = v; });
    b.prop(
        "DefaultValue", [](T* t) { return t->DefaultValue; },
        [](T* t, const QString& v) { t->DefaultValue = v; });
}

QString T_IniRead::NumberToPropertyName(int number)
{
    return number == 0 ? QStringLiteral("Section")
        : number == 1  ? QStringLiteral("Ident")
                       : QStringLiteral("DefaultValue");
}

// Works through the input's own fields as T_IniWrite does, but also replaces its DefaultValue,
// which stays replaced. Without a T_IniFile as input, Result keeps what it had from an earlier
// run.
void T_IniRead::DoIt()
{
    auto* file = dynamic_cast<T_IniFile*>(Input());
    if (!file) return;
    file->Section = Section;
    file->Ident = Ident;
    file->DefaultValue = DefaultValue;
    Result = file->Value();
}

// ---------------------------------------------------------------- TIniFileElement

void TIniFileElement::DescribeClass(TClassBuilder<TIniFileElement>& b)
{
    using T = TIniFileElement;
    b.prop("FileName", &T::FileName, &T::SetFileName);
    b.prop("Section", &T::Section, &T::SetSection);
    b.prop(
        "Ident", [](T* t) { return t->Ident; }, [](T* t, const QString& v) { t->Ident = v; });
    b.prop(
        "DefaultValue", [](T* t) { return t->DefaultValue; },
        [](T* t, const QString& v) { t->DefaultValue = v; });
    b.prop("Value", &T::Value, &T::SetValue).never();
    b.readOnly("IdentsElement", [](T* t) { return static_cast<TElement*>(t->IdentsElement()); }).never();
    b.prop(
         "ValuesElement", [](T* t) { return static_cast<TElement*>(t->ValuesElement()); },
         [](T* t, TElement* v) { t->SetValuesElement(dynamic_cast<TStringListElement*>(v)); })
        .never();
    b.prop(
         "PreSetStringListElement", [](T* t) { return static_cast<TElement*>(t->PreSetStringListElement()); },
         [](T* t, TElement* v) { t->SetPreSetStringListElement(dynamic_cast<TStringListElement*>(v)); })
        .never();
}

TIniFileElement::~TIniFileElement() = default;

// A folder of that name does not count. Reading and setting single values depend on this check, so
// they do nothing on a missing file.
bool TIniFileElement::Exists() const { return !m_fileName.isEmpty() && QFileInfo(m_fileName).isFile(); }

void TIniFileElement::SetFileName(const QString& name)
{
    m_fileName = name;
    // Only a bare name that is not found as it stands goes on to the Windows directory. "some.ini"
    // may thus become a file there, while "sub/some.ini" is kept as given, whether it exists or
    // not.
    if (name.isEmpty() || QFileInfo::exists(name) || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')))
        return;
    const QString there = QDir(GetWindowsDir()).filePath(name);
    // If the Windows directory has no such file either, the bare name remains and Exists() is
    // false.
    if (QFileInfo(there).isFile()) m_fileName = there;
}

void TIniFileElement::SetSection(const QString& section)
{
    // The section is accepted only if the file already contains it, otherwise it becomes empty.
    // FileName must therefore be set before Section; setting FileName later does not check the
    // section again.
    m_section = Exists() && dx::ini::TIniFile(m_fileName).SectionExists(section) ? section : QString();
}

QString TIniFileElement::Value() const
{
    // A missing file gives an empty string, not DefaultValue; the default applies only when the
    // file exists but lacks the key.
    if (!Exists()) return QString();
    return dx::ini::TIniFile(m_fileName).ReadString(m_section, Ident, DefaultValue);
}

void TIniFileElement::SetValue(const QString& value)
{
    if (Exists()) dx::ini::TIniFile(m_fileName).WriteString(m_section, Ident, value);
}

TStringListElement* TIniFileElement::PreSetStringListElement() const
{
    // The list is held by handle, so this returns null once the list is gone, and Keys then makes
    // its own.
    return dynamic_cast<TStringListElement*>(ElementFromHandle(m_preset));
}

void TIniFileElement::SetPreSetStringListElement(TStringListElement* list) { m_preset = ElementHandle(list); }

// Shared by IdentsElement and ValuesElement: with names it adds key and value pairs, without them
// the values alone. Null is returned when the file is missing or the section has no keys, so
// callers must check.
TStringListElement* TIniFileElement::Keys(bool withNames)
{
    if (!Exists()) return nullptr;
    dx::ini::TIniFile file(m_fileName);
    QStringList keys;
    file.ReadSection(m_section, keys);
    if (keys.isEmpty()) return nullptr;
    // A preset list is filled in place and not cleared first, so entries already in it stay in
    // front of or among the new ones. Without one, each call creates a new list.
    TStringListElement* list = PreSetStringListElement();
    if (!list) list = new TStringListElement();
    for (const QString& key : keys) {
        const QString value = file.ReadString(m_section, key, QString());
        if (withNames)
            list->AddNameString(key, value);
        else
            list->AddString(value);
    }
    return list;
}

TStringListElement* TIniFileElement::IdentsElement() { return Keys(true); }

TStringListElement* TIniFileElement::ValuesElement() { return Keys(false); }

void TIniFileElement::SetValuesElement(TStringListElement* list)
{
    // A value of another type arrives here as null, through the cast in the property setter, and
    // is ignored.
    if (!list || m_fileName.isEmpty()) return;
    dx::ini::TIniFile file(m_fileName);
    // Keys are written one at a time without erasing the section, so keys of the file that the
    // list does not mention keep their values.
    for (int i = 0; i < list->Count(); ++i)
        file.WriteString(m_section, list->GetNameAtIndex(i), list->GetString(i));
}

// Lets a script read a key as though it were a property: asking for "Width" sets Ident to "Width"
// and returns that key's value. Real properties take precedence, so a key called "Section" cannot
// be reached this way, only through Ident and Value.
QString TIniFileElement::GetPropertyStringByName(const QString& name)
{
    if (HasPropertyByName(name)) return TElement::GetPropertyStringByName(name);
    Ident = name;
    return Value();
}

void TIniFileElement::SetPropertyStringByName(const QString& name, const QString& value)
{
    if (HasPropertyByName(name)) {
        TElement::SetPropertyStringByName(name, value);
        return;
    }
    // Ident keeps the new name afterwards, so a following use of Value refers to the same key.
    Ident = name;
    SetValue(value);
}

// ---------------------------------------------------------------- TSelectFileDialog

void TSelectFileDialog::DescribeClass(TClassBuilder<TSelectFileDialog>& b)
{
    using T = TSelectFileDialog;
    b.prop(
        "Filter", [](T* t) { return t->Filter; }, [](T* t, const QString& v) { t->Filter = v; });
    b.prop(
        "InitialDir", [](T* t) { return t->InitialDir; }, [](T* t, const QString& v) { t->InitialDir = v; });
    b.prop(
        "FileName", [](T* t) { return t->FileName; }, [](T* t, const QString& v) { t->FileName = v; });
    b.prop(
        "Caption", [](T* t) { return t->Caption; }, [](T* t, const QString& v) { t->Caption = v; });
    b.prop(
        "Result", [](T* t) { return t->Result; }, [](T* t, bool v) { t->Result = v; });
    b.prop(
        "MultiSelect", [](T* t) { return t->MultiSelect; }, [](T* t, bool v) { t->MultiSelect = v; });
    b.readOnly("Files", [](T* t) { return static_cast<TElement*>(t->Files()); }).never();
}

TStringListElement* TSelectFileDialog::Files() { return MadeChild(this, m_files, QStringLiteral("FILES")); }

void TSelectFileDialog::DoIt()
{
    Result = false;
    TOldMainTool* main = MainTool();
    // A handler on the main tool takes over completely: its return value becomes Result, and Files
    // and MultiSelect play no part.
    if (main && main->On_SelectFile_Event) {
        Result = main->On_SelectFile_Event(Caption, InitialDir, Filter, FileName);
        return;
    }
    TStringListElement* files = Files();
    // Files is emptied before the user chooses, so after a cancelled dialog it is empty while
    // FileName still has its earlier value.
    files->FreeAll();
    // A Windows filter "Text|*.txt|All|*.*" offers the first pattern; a
    // plain mask is taken as it stands.
    QString mask = Filter;
    // "*.txt" contains no bar, gives a single part and is used whole; from two parts on, the
    // second is the mask.
    if (const QStringList parts = Filter.split(QLatin1Char('|')); parts.size() >= 2) mask = parts[1];
    if (MultiSelect) {
        const std::optional<QStringList> chosen = dx::ui::ui().chooseFiles(Caption, InitialDir, mask);
        // An empty selection is treated like a cancelled one, which also makes the first() below
        // valid.
        if (!chosen || chosen->isEmpty()) return;
        FileName = chosen->first();
        for (const QString& file : *chosen) files->AddString(file);
        Result = true;
        return;
    }
    const std::optional<QString> chosen = dx::ui::ui().chooseFile(Caption, InitialDir, mask);
    if (!chosen) return;
    FileName = *chosen;
    // A single choice goes into Files too, so a script can read the list whatever MultiSelect was.
    files->AddString(*chosen);
    Result = true;
}

// ---------------------------------------------------------------- TSelectDirDialog

void TSelectDirDialog::DescribeClass(TClassBuilder<TSelectDirDialog>& b)
{
    using T = TSelectDirDialog;
    b.prop(
        "Directory", [](T* t) { return t->Directory; }, [](T* t, const QString& v) { t->Directory = v; });
    b.prop(
        "Caption", [](T* t) { return t->Caption; }, [](T* t, const QString& v) { t->Caption = v; });
    b.prop(
        "Left", [](T* t) { return t->Left; }, [](T* t, qint32 v) { t->Left = v; });
    b.prop(
        "Top", [](T* t) { return t->Top; }, [](T* t, qint32 v) { t->Top = v; });
    b.prop(
        "result", [](T* t) { return t->result; }, [](T* t, bool v) { t->result = v; });
}

// Tries three ways in turn: the main tool's handler, the window given to SetFolderWindow, then the
// standard chooser. The first one available decides, and a cancel there does not lead on to the
// next.
void TSelectDirDialog::DoIt()
{
    TOldMainTool* main = MainTool();
    if (main && main->On_SelectDirectory_Event) {
        result = main->On_SelectDirectory_Event(Caption, QString(), Directory);
        return;
    }
    result = false;
    // A start folder that does not exist is dropped before the request is built. It is not
    // restored, so cancelling then leaves Directory empty.
    if (!Directory.isEmpty() && !QFileInfo(Directory).isDir()) Directory.clear();
    TFolderWindowRequest request;
    request.caption = Caption.isEmpty() ? QStringLiteral("Výběr složky") : Caption;
    request.directory = Directory;
    request.left = Left;
    request.top = Top;
    try {
        if (const TFolderWindow& window = FolderWindow()) {
            result = window(request);
            // The position is taken back even after a cancel, so the window can reopen where it
            // was left; the folder is taken only when accepted.
            Left = request.left;
            Top = request.top;
            if (result) Directory = request.directory;
            return;
        }
        if (const std::optional<QString> chosen = dx::ui::ui().chooseFolder(request.caption, Directory)) {
            Directory = *chosen;
            result = true;
        }
    } catch (const std::exception& e) {
        // The message is built before Directory is cleared, since it shows the folder concerned.
        // If the window or chooser threw, result is still false from above.
        dx::ui::ui().message(
            QString::fromUtf8(e.what()) + QStringLiteral(": ") + Directory, dx::ui::MessageKind::Error);
        Directory.clear();
    }
}

// ---------------------------------------------------------------- TShowMessage

void TShowMessage::DescribeClass(TClassBuilder<TShowMessage>& b)
{
    b.prop(
        "Text", [](TShowMessage* t) { return t->Text; },
        [](TShowMessage* t, const QString& v) { t->Text = v; });
}

void TShowMessage::DoIt()
{
    // The base class runs first, so its work is done before the message appears.
    TTool::DoIt();
    dx::ui::ui().message(Text);
}

void RegisterScriptToolClasses()
{
    // The flag makes repeated calls harmless: the classes are registered on the first call only.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<T_IniFile>();
    RegisterKavraClass<T_IniWrite>();
    RegisterKavraClass<T_IniRead>();
    RegisterKavraClass<TIniFileElement>();
    RegisterKavraClass<TSelectFileDialog>();
    RegisterKavraClass<TSelectDirDialog>();
    RegisterKavraClass<TShowMessage>();
    RegisterKavraClass<TOrvikView>();
}
