#pragma once
// Small tools scripts use: INI files (an open file with its section, the
// write and read tools applied to it, and an element whose properties are
// the keys of a section), the choice of a file or a folder, and a message
// box. The folder window is installed by the windowed program; without it
// the user-interaction service asks for the folder.
#include "core/tools/tool.h"
#include "gis/views/views.h"

#include <functional>
#include <memory>
#include <optional>

class TStringListElement;

namespace dx::ini {
class TIniFile;
}

// An INI file opened by its name (taken from the program's root directory
// when relative) and one of its sections.
class T_IniFile : public TTool {
    KAVRA_CLASS(T_IniFile, TTool)
public:
    static void DescribeClass(TClassBuilder<T_IniFile>& b);
    ~T_IniFile() override;

    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& name);
    // Key Ident of Section; DefaultValue when it is missing or no file is
    // open. Writing changes the file at once.
    QString Value() const;
    void SetValue(const QString& value);
    // The keys of Section with their values, in the list "SLE".
    TStringListElement* SectionElement();
    // Replaces Section by the items of a list (name = value), or by the
    // names of an entity's children with empty values.
    void SetSectionElement(TElement* e);
    bool IsOpen() const { return m_file != nullptr; }

    QString Section;
    QString Ident;
    QString DefaultValue;

private:
    TStringListElement* SLE();
    QString m_fileName;
    std::unique_ptr<dx::ini::TIniFile> m_file;
    quint32 m_sle = 0;
};

// Writes Value as key Ident of Section through the T_IniFile in Input.
class T_IniWrite : public TTool {
    KAVRA_CLASS(T_IniWrite, TTool)
public:
    static void DescribeClass(TClassBuilder<T_IniWrite>& b);
    void DoIt() override;
    QString NumberToPropertyName(int number) override;
    QString Section;
    QString Ident;
    QString Value;
};

// Reads key Ident of Section through the T_IniFile in Input into Result.
class T_IniRead : public TResultTool {
    KAVRA_CLASS(T_IniRead, TResultTool)
public:
    static void DescribeClass(TClassBuilder<T_IniRead>& b);
    void DoIt() override;
    QString NumberToPropertyName(int number) override;
    QString Section;
    QString Ident;
    QString Value;
    QString DefaultValue;
};

// The keys of one section of an INI file as the element's properties: a
// name that is none of its published properties reads and writes that key.
class TIniFileElement : public TElement {
    KAVRA_CLASS(TIniFileElement, TElement)
public:
    static void DescribeClass(TClassBuilder<TIniFileElement>& b);
    ~TIniFileElement() override;

    QString FileName() const { return m_fileName; }
    // A name without a folder that names no file is looked for in the
    // system's folder of settings; found there, that full name is kept.
    void SetFileName(const QString& name);
    QString Section() const { return m_section; }
    // Kept only when the file has that section; else empty.
    void SetSection(const QString& section);
    // Empty while the file does not exist.
    QString Value() const;
    // Written only while the file exists.
    void SetValue(const QString& value);
    // The keys of the section with their values; none while the file or
    // the section is missing. The items go into PreSetStringListElement
    // when it is set, else into a new list the caller owns.
    TStringListElement* IdentsElement();
    // The same with the values only.
    TStringListElement* ValuesElement();
    // Writes every item as name = value (the file is made when missing).
    void SetValuesElement(TStringListElement* list);
    TStringListElement* PreSetStringListElement() const;
    void SetPreSetStringListElement(TStringListElement* list);

    QString GetPropertyStringByName(const QString& name) override;
    void SetPropertyStringByName(const QString& name, const QString& value) override;

    QString Ident;
    QString DefaultValue;

private:
    bool Exists() const;
    TStringListElement* Keys(bool withNames);
    QString m_fileName;
    QString m_section;
    quint32 m_preset = 0;
};

// The choice of one or several files: the main tool's file handler when
// the host installed one, else the user-interaction service.
class TSelectFileDialog : public TTool {
    KAVRA_CLASS(TSelectFileDialog, TTool)
public:
    static void DescribeClass(TClassBuilder<TSelectFileDialog>& b);
    void DoIt() override;
    // The chosen files, in the list "FILES".
    TStringListElement* Files();

    QString Filter;
    QString InitialDir;
    QString FileName;
    QString Caption;
    bool Result = false;
    bool MultiSelect = false;

private:
    quint32 m_files = 0;
};

// What the folder window is shown with and what it leaves.
struct TFolderWindowRequest {
    QString caption;    // "Výběr složky" unless a caption was given
    QString directory;  // where the list starts; the folder chosen
    int left = 0;       // the window's place; both above 0 to be used
    int top = 0;
};
// Shows the folder window modally: true when the user confirmed with OK
// (request.directory then holds the folder). The window's last place is
// left in request.left and request.top.
using TFolderWindow = std::function<bool(TFolderWindowRequest& request)>;
void SetFolderWindow(TFolderWindow window);

// The choice of a folder: the main tool's folder handler when the host
// installed one, else the folder window (or, without one, the
// user-interaction service).
class TSelectDirDialog : public TTool {
    KAVRA_CLASS(TSelectDirDialog, TTool)
public:
    static void DescribeClass(TClassBuilder<TSelectDirDialog>& b);
    void DoIt() override;

    QString Directory;
    QString Caption;
    qint32 Left = 0;
    qint32 Top = 0;
    bool result = false;
};

// A message box with Text; every script argument is the text.
class TShowMessage : public TTool {
    KAVRA_CLASS(TShowMessage, TTool)
public:
    static void DescribeClass(TClassBuilder<TShowMessage>& b);
    void DoIt() override;
    QString NumberToPropertyName(int) override { return QStringLiteral("Text"); }
    QString Text;
};

// A view of the Orvik drawings: a view as any other.
class TOrvikView : public TView {
    KAVRA_CLASS(TOrvikView, TView)
};

void RegisterScriptToolClasses();
