#pragma once
// The script procedures of files, archives and the network: small tools
// that a script calls like functions (a fresh instance per call, its
// positional arguments going to the properties NumberToPropertyName names,
// the text value in Result). File names are taken as scripts write them:
// both separators, names matched without regard to case, a relative name
// against the current directory.
//
// Result codes: the file tools answer "" or "0" for success and small
// numbers for failures; TWGet "1" for success and "0" for failure.
// Nothing of this reports success for a copy, move or download that did
// not happen: a failed move answers "2", a copy whose target could not be
// written whole "3", a tree copy that lost a file "3"; a download and a
// copy are written under a temporary name and renamed when complete, so a
// failure leaves a former target as it was.
#include "core/tools/tool.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class TStringListElement;

// ---- files -------------------------------------------------------------

class TDeleteFile : public TResultTool {
    KAVRA_CLASS(TDeleteFile, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TDeleteFile>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString FileName;
};

class TCopyFile : public TDeleteFile {
    KAVRA_CLASS(TCopyFile, TDeleteFile)
public:
    static void DescribeClass(TClassBuilder<TCopyFile>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString FileName1;
    int ProgressSize = 0;
};

class TRenameFile : public TCopyFile {
    KAVRA_CLASS(TRenameFile, TCopyFile)
public:
    void DoIt() override;
};

class TFileExists : public TDeleteFile {
    KAVRA_CLASS(TFileExists, TDeleteFile)
public:
    void DoIt() override;
};

class TDirectoryExists : public TDeleteFile {
    KAVRA_CLASS(TDirectoryExists, TDeleteFile)
public:
    void DoIt() override;
};

class TExtractFilePath : public TDeleteFile {
    KAVRA_CLASS(TExtractFilePath, TDeleteFile)
public:
    void DoIt() override;
};

class TExtractFileName : public TDeleteFile {
    KAVRA_CLASS(TExtractFileName, TDeleteFile)
public:
    void DoIt() override;
};

class TCopyDirectory : public TResultTool {
    KAVRA_CLASS(TCopyDirectory, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TCopyDirectory>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString Directory;
    QString Directory1;
};

class TForceDirectories : public TResultTool {
    KAVRA_CLASS(TForceDirectories, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TForceDirectories>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString Directory;
};

class TGetAbsoluteFilePath : public TResultTool {
    KAVRA_CLASS(TGetAbsoluteFilePath, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TGetAbsoluteFilePath>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString Path;
    QString RootPath;

protected:
    // RootPath, or the program's root directory when it is empty, ending
    // in a separator.
    QString Base() const;
};

class TGetRelativeFilePath : public TGetAbsoluteFilePath {
    KAVRA_CLASS(TGetRelativeFilePath, TGetAbsoluteFilePath)
public:
    void DoIt() override;
};

// ---- programs and help -------------------------------------------------

class TRunProcess : public TTool {
    KAVRA_CLASS(TRunProcess, TTool)
public:
    static void DescribeClass(TClassBuilder<TRunProcess>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString FileName;
    QString Params;
};

class THTMLHelp : public TResultTool {
    KAVRA_CLASS(THTMLHelp, TResultTool)
public:
    static void DescribeClass(TClassBuilder<THTMLHelp>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString FileName;
};

// How programs and documents are started: a program with its arguments,
// without waiting for it; a document (a help file too) with the program the
// desktop opens it with. Both answer whether the start succeeded (a start
// that failed leaves a protocol line). Tests install their own.
struct TProgramStarter {
    std::function<bool(const QString& program, const QStringList& arguments)> startProgram;
    std::function<bool(const QString& document)> openDocument;
};
// Installs the starter (an empty function: the default one); answers the
// one installed before.
TProgramStarter SetProgramStarter(TProgramStarter starter);

// ---- archives ----------------------------------------------------------

class TZipDirectory : public TResultTool {
    KAVRA_CLASS(TZipDirectory, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TZipDirectory>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString ZipFileName;
    QString Directory;
    QString LastFile;  // the archive entry last reported

protected:
    // Runs the packing or unpacking with the archive progress; "4" and a
    // protocol line when it fails.
    void RunWithProgress(const QString& caption, const std::function<void()>& work);
    void Notice(const QString& entry, qint64 done, qint64 size);
};

class TUnzip : public TZipDirectory {
    KAVRA_CLASS(TUnzip, TZipDirectory)
public:
    void DoIt() override;
};

// ---- the network -------------------------------------------------------

class TWGet : public TResultTool {
    KAVRA_CLASS(TWGet, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TWGet>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString URL;
    QString FileName;
    bool ShowProgress = false;
};

class THTTP_POST : public TResultTool {
    KAVRA_CLASS(THTTP_POST, TResultTool)
public:
    static void DescribeClass(TClassBuilder<THTTP_POST>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    // A text "name=value" adds that header; a text without "=" is ignored.
    void AddCustomHeader(const QString& text);
    QString URL;
    QString ContentType;
    QString Accept;
    QString StatusText;
    // The extra headers, one item a header: the tool's child list
    // "CustomHeaders", made on first use (none before).
    TStringListElement* CustomHeaders();
};

// The download handler of the host application: fetches the URL into the
// content and answers true, or answers false with the reason in
// statusText. When one is installed, TWGet downloads through it alone.
using TDownloadUrlHandler = std::function<bool(const QString& url, QByteArray& content, QString& statusText)>;
// Installs the handler (an empty function: none); answers the one before.
TDownloadUrlHandler SetDownloadUrlHandler(TDownloadUrlHandler handler);

// The time without data after which TWGet and THTTP_POST give up.
int NetworkTimeoutMs();
void SetNetworkTimeoutMs(int ms);

void RegisterFileProcedureClasses();
