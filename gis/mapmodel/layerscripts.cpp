/*
 * Reads model scripts and turns the file descriptions of their entries into lists of data files.
 * ReadText splits the text into pairs; a pair either opens a layer entry or adds a property to the
 * current one, which the script remembers by handle. FillWildNames then expands each entry, from
 * disk through FindFiles or TDirSurfer, or from an index of the data directory when one is given
 * and the description is relative. Expansion replaces the paths of an earlier run, so it can be
 * repeated after a description changes.
 */
#include "gis/mapmodel/layerscripts.h"

#include "platform/encoding/codepage.h"
#include "platform/paths/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Deeper trees than this are not walked (no data directory is that deep).
constexpr int kMaxDepth = 64;

bool IsSeparator(QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); }

// A colon anywhere counts, so "D:\Data" is absolute, as is a path starting with either separator;
// an empty path is relative.
bool IsAbsolute(const QString& path)
{
    return path.contains(QLatin1Char(':')) || (!path.isEmpty() && IsSeparator(path.at(0)));
}

QString Below(const QString& dir, const QString& name)
{
    // Without a directory the name stands alone; joining would put a '/' in front and make it
    // absolute.
    if (dir.isEmpty()) return dx::paths::normalize(name);
    return dx::paths::normalize(dir + QLatin1Char('/') + name);
}

// The directory part (without its last separator) and the file-name part.
void SplitPath(const QString& path, QString& dir, QString& name)
{
    // Searches back for the last separator: "DATA\*.ARE" gives "DATA" and "*.ARE", while "L.LIN"
    // gives an empty directory and the whole name.
    int i = path.size() - 1;
    while (i >= 0 && !IsSeparator(path.at(i))) --i;
    dir = i < 0 ? QString() : path.left(i);
    // For "\A.ARE" the cut above leaves nothing, which would read as a relative path; the
    // separator itself is kept instead.
    if (i == 0) dir = path.left(1);  // the root itself
    name = path.mid(i + 1);
}

// The upper-cased extension with its dot, empty without one.
QString UpperExtension(const QString& path)
{
    QString dir, name;
    // Splitting first keeps a dot in a directory name out of it: "V1.2\FILE" has no extension,
    // "V1.2\a.are" has ".ARE".
    SplitPath(path, dir, name);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot).toUpper();
}

int Attributes(const QFileInfo& fi)
{
    // One of these two bits is set for every entry, so the result is never 0. A read-only file
    // named ".x" gives 0x20 + 0x01 + 0x02 = 0x23.
    int a = fi.isDir() ? kFaDirectory : kFaArchive;
    if (!fi.isWritable()) a |= kFaReadOnly;
    if (fi.fileName().startsWith(QLatin1Char('.'))) a |= kFaHidden;
    return a;
}

// A file-name mask: "*" any run of characters, "?" one character, anything
// else itself; the whole name, without regard to case.
QRegularExpression MaskExpression(const QString& mask)
{
    QString pattern;
    // "A?.LIN" becomes "A.\.LIN"; escaping the other characters keeps the dot of an extension from
    // matching just anything.
    for (const QChar c : mask) {
        if (c == QLatin1Char('*'))
            pattern += QLatin1String(".*");
        else if (c == QLatin1Char('?'))
            pattern += QLatin1Char('.');
        else
            pattern += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

// The entries of one directory in the order the file system gives them,
// links left out.
QFileInfoList Entries(const QString& dir, QDir::Filters filters)
{
    // NoDotAndDotDot matters to the recursive walk, which would otherwise enter the same directory
    // again and go upwards. Links are dropped by the callers through isSymLink.
    return QDir(dir).entryInfoList(
        filters | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
}

// The kinds for which FillFromDisk takes a ".BLK" name to be a directory; VAV, RAS and ELEMENT are
// not among them.
bool LayerKindOfBlock(const QString& kind)
{
    return kind == QLatin1String("LIN") || kind == QLatin1String("PNT") || kind == QLatin1String("ARE")
        || kind == QLatin1String("TXT") || kind == QLatin1String("LINSYM");
}

const QStringList& LayerKinds()
{
    static const QStringList kinds {QStringLiteral("VAV"), QStringLiteral("LIN"), QStringLiteral("ARE"),
        QStringLiteral("PNT"), QStringLiteral("TXT"), QStringLiteral("LINSYM"), QStringLiteral("ELEMENT"),
        QStringLiteral("RAS")};
    return kinds;
}

}  // namespace

KAVRA_IMPLEMENT(TLayerScript, "MapModelScripts")
KAVRA_IMPLEMENT(TModelScript, "MapModelScripts")

QString GetLayerKindByExtension(const QString& extension)
{
    struct Kind {
        const char* ext;
        const char* kind;
    };
    // ".are" in lower case finds nothing here and falls through to "FILE". "TAB" and "FILE" are
    // not script layer kinds, so AddLayerOrParameter would open no entry for them.
    static const Kind kinds[] = {{".ARE", "ARE"}, {".SHP", "ARE"}, {".LIN", "LIN"}, {".CRD", "LIN"},
        {".PNT", "PNT"}, {".TBX", "TXT"}, {".TTX", "TXT"}, {".RAS", "RAS"}, {".RAK", "RAS"}, {".TIF", "RAS"},
        {".CIT", "RAS"}, {".BMP", "RAS"}, {".DBF", "TAB"}, {".DB", "TAB"}};
    for (const Kind& k : kinds)
        if (extension == QLatin1String(k.ext)) return QString::fromLatin1(k.kind);
    return QStringLiteral("FILE");
}

bool IsOrvikBlockExtension(const QString& extension)
{
    static const QStringList block {QStringLiteral(".ARE"), QStringLiteral(".LIN"), QStringLiteral(".PNT"),
        QStringLiteral(".TBX"), QStringLiteral(".TTX"), QStringLiteral(".CRD")};
    return block.contains(extension);
}

// ---- the directory walk ----

TDirSurfer::TDirSurfer(const QString& aBasicDir, const QString& aMask, int aAttr)
    : TDirSurfer(aBasicDir, aMask, aAttr, false)
{
    // During construction virtual calls reach only this class's hooks. A descendant with its own
    // hooks uses the protected constructor and calls Walk from its own.
    Walk();
}

// The unnamed flag only selects this overload, and its value is not read. The base is made
// absolute here, so the paths found are absolute too.
TDirSurfer::TDirSurfer(const QString& aBasicDir, const QString& aMask, int aAttr, bool)
    : m_base(QFileInfo(dx::paths::resolve(aBasicDir)).absoluteFilePath()), m_mask(aMask), m_attr(aAttr)
{
}

void TDirSurfer::Walk()
{
    // A base that is missing, is a file or is itself a link leaves Paths empty without an error.
    if (!m_base.isEmpty() && QFileInfo(m_base).isDir() && !dx::paths::isLink(m_base)) Visit(m_base, 0);
}

void TDirSurfer::AddToList(QStringList& list, const QString& aPath)
{
    if (OKFilter(aPath)) list.append(aPath);
}

void TDirSurfer::AddDirToPaths(QStringList& list)
{
    // Sorts one directory's names only; Paths as a whole keeps the order of the walk. Names equal
    // but for case have no fixed order between them.
    std::sort(list.begin(), list.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    Paths.append(list);
}

// Lists the matches of this directory before going down, so a parent's files precede those of its
// subdirectories.
void TDirSurfer::Visit(const QString& dir, int depth)
{
    QString base = dir;
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    const QRegularExpression mask = MaskExpression(m_mask);
    QStringList found;
    for (const QFileInfo& fi : Entries(base, QDir::AllEntries)) {
        if (fi.isSymLink() || !mask.match(fi.fileName()).hasMatch()) continue;
        const int attr = Attributes(fi);
        // One shared bit is enough. With kFaAnyFile (495) a plain file, 0x20, passes, while a
        // writable directory without a leading dot, 0x10, shares no bit and is left out.
        if ((attr & m_attr) == 0 && attr != 0) continue;
        AddToList(found, base + fi.fileName());
    }
    AddDirToPaths(found);
    // The base has depth 0, so a directory at depth 64 is still listed but its subdirectories are
    // not entered.
    if (depth >= kMaxDepth) return;
    // Neither the mask nor the attributes limit the descent: with "*.ARE" a directory "SUB" is not
    // listed, yet it is searched.
    for (const QFileInfo& fi : Entries(base, QDir::Dirs))
        if (!fi.isSymLink()) Visit(base + fi.fileName(), depth + 1);
}

QStringList FindFilesDeep(const QString& aDir, const QString& aMask, int aAttr)
{
    return TDirSurfer(aDir, aMask, aAttr).Paths;
}

// Does not descend or sort, and gives absolute paths even for a relative aDir; a directory that
// does not exist gives an empty list.
QStringList FindFiles(const QString& aDir, const QString& aMask, int aAttr)
{
    QStringList found;
    const QString dir = dx::paths::resolve(aDir);
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) return found;
    const QRegularExpression mask = MaskExpression(aMask);
    for (const QFileInfo& fi : Entries(dir, QDir::AllEntries)) {
        if (fi.isSymLink() || !mask.match(fi.fileName()).hasMatch()) continue;
        if (Attributes(fi) & aAttr) found.append(fi.absoluteFilePath());
    }
    return found;
}

// ---- the layer entry ----

void TLayerScript::DescribeClass(TClassBuilder<TLayerScript>& b)
{
    b.prop(
        "Description", [](TLayerScript* e) { return e->Description; },
        [](TLayerScript* e, const QString& v) { e->Description = v; });
    // Computed from the first character of Description, so the two properties cannot disagree.
    b.prop("GoIntoDirs", &TLayerScript::GoIntoDirs, &TLayerScript::SetGoIntoDirs).never();
}

void TLayerScript::SetGoIntoDirs(bool v)
{
    if (v) {
        // The test keeps a second call from adding another plus, which would become part of the
        // path.
        if (!GoIntoDirs()) Description.prepend(QLatin1Char('+'));
    } else if (GoIntoDirs()) {
        // Drops one plus and keeps at most 255 characters after it; "++X" becomes "+X" and so
        // still asks for subdirectories.
        Description = Description.mid(1, 255);
    }
}

// Finds the property list through the remembered handle, then among the children, and makes one
// only when asked to. The handle is refreshed on each call.
TPropertyList* TLayerScript::PropertyList(bool create)
{
    auto* list = dynamic_cast<TPropertyList*>(ElementFromHandle(m_properties));
    // The list may still exist but no longer belong to this entry; then it must not be used.
    if (list && IndexOf(list) < 0) list = nullptr;
    if (!list) list = FindChild<TPropertyList>();
    if (!list && create) {
        list = new TPropertyList();
        AddElement(list);
    }
    m_properties = ElementHandle(list);
    return list;
}

TPropertyList* TLayerScript::GetProperties() { return PropertyList(false); }

void TLayerScript::AddProperty(TStringElement* aStringElement)
{
    if (aStringElement) PropertyList(true)->AddElement(aStringElement);
}

TStringElement* TLayerScript::AddPropertyByName(const QString& aName)
{
    return PropertyList(true)->AddNameString(aName, QString());
}

qint32 TLayerScript::GetIntegerProp(const QString& aPropName)
{
    TPropertyList* list = GetProperties();
    // An empty name or an entry without a list reads as 0, so callers cannot tell a missing
    // property from a zero; reading never creates the list.
    return aPropName.isEmpty() || !list ? 0 : list->GetIntegerByName(aPropName);
}

double TLayerScript::GetDoubleProp(const QString& aPropName)
{
    TPropertyList* list = GetProperties();
    return aPropName.isEmpty() || !list ? 0 : list->GetDoubleByName(aPropName);
}

void TLayerScript::SetIntegerProp(const QString& aPropName, qint32 aValue)
{
    // Adding the name first creates the list, so the GetProperties call below cannot return null.
    // With a list already there, an unknown name is left to SetIntegerByName.
    if (!GetProperties()) AddPropertyByName(aPropName);
    GetProperties()->SetIntegerByName(aPropName, aValue);
}

void TLayerScript::SetDoubleProp(const QString& aPropName, double aValue)
{
    if (!GetProperties()) AddPropertyByName(aPropName);
    GetProperties()->SetDoubleByName(aPropName, aValue);
}

void TLayerScript::FreeAll()
{
    TRectEntity::FreeAll();
    // The list went with the children; a zero handle makes the next PropertyList call search
    // afresh.
    m_properties = 0;
    Description.clear();
}

void TLayerScript::ClearPaths()
{
    // Going backwards keeps the remaining indexes valid while children are freed; the property
    // list and other children stay.
    for (int i = Count() - 1; i >= 0; --i) {
        TElement* e = Get(i);
        if (dynamic_cast<TPathElement*>(e) || dynamic_cast<TPathRectInfoElement*>(e)) FreeElement(e);
    }
}

QStringList TLayerScript::PathNames()
{
    QStringList names;
    for (int i = 0; i < Count(); ++i) {
        TElement* e = Get(i);
        // Files found on disk carry their path as the string value under the name "PATH"; records
        // from an index carry it as their name.
        if (auto* p = dynamic_cast<TPathElement*>(e))
            names.append(p->GetAsString());
        else if (dynamic_cast<TPathRectInfoElement*>(e))
            names.append(e->GetName());
    }
    return names;
}

void TLayerScript::AddPath(const QString& fileName)
{
    auto* p = new TPathElement();
    p->SetName(QStringLiteral("PATH"));
    p->SetAsString(fileName);
    AddElement(p);
}

void TLayerScript::FillWildNames(const QString& aDataDir, TEntity* MIND)
{
    // Returns before ClearPaths, so paths already held by an ELEMENT entry survive.
    if (GetName() == QLatin1String("ELEMENT")) return;
    // Comes before the test for an empty description, so an entry whose description was emptied
    // also loses its old paths.
    ClearPaths();
    if (Description.isEmpty()) return;
    const QString ext = UpperExtension(Description);
    if (IsAbsolute(Description) || !MIND)
        FillFromDisk(aDataDir, ext);
    else
        FillFromIndex(MIND, ext);
}

void TLayerScript::FillFromDisk(const QString& aDataDir, const QString& ext)
{
    // A block is a directory with a ".BLK" name: an ARE entry "BLOKY\*.BLK" collects directories,
    // whereas a RAS entry with that extension looks for files.
    const int attr = ext == QLatin1String(".BLK") && LayerKindOfBlock(GetName()) ? kFaDirectory : kFaAnyFile;
    QString dir, name;
    if (GoIntoDirs()) {
        // The plus has to go before the split, or it would become part of the directory or of the
        // mask.
        SplitPath(Description.mid(1, 255), dir, name);
        const QString where = dir.isEmpty() ? aDataDir : (IsAbsolute(dir) ? dir : Below(aDataDir, dir));
        for (const QString& file : FindFilesDeep(where, name, attr)) AddPath(file);
        return;
    }
    SplitPath(Description, dir, name);
    if (IsAbsolute(dir)) {
        AddPath(Description);
    } else if (!name.contains(QLatin1Char('*'))) {
        // Without a star the name is added as it is, with no look at the disk, so a listed path
        // may not exist. A "?" alone starts no search.
        AddPath(Below(aDataDir, Description));
    } else {
        const QString where = dir.isEmpty() ? aDataDir : Below(aDataDir, dir);
        for (const QString& file : FindFiles(where, name, attr)) AddPath(file);
    }
}

void TLayerScript::FillFromIndex(TEntity* MIND, const QString& ext)
{
    // The index names its groups without the dot, so ".ARE" is looked up as "ARE"; an extension it
    // lacks leaves the entry without paths.
    auto* files = dynamic_cast<TEntity*>(MIND->FindElementName(ext.mid(1)));
    if (!files) return;
    QString pattern = Description;
    // Must come first, since the replacements below insert ".*" themselves and those stars must
    // not be expanded again.
    pattern.replace(QLatin1Char('*'), QLatin1String(".*"));
    if (GoIntoDirs()) {
        // The plus turns into a separator with anything before it, so it has to be replaced before
        // the separators are. Each separator then matches one separator or a whole run of
        // directories: "+DATA\*.ARE" finds "D:\Data\DATA\SUB\A2.ARE".
        pattern.replace(QLatin1Char('+'), QLatin1String(".*\\"));
        pattern.replace(QLatin1Char('\\'), QLatin1String("(\\\\.*\\\\|\\\\)"));
    } else {
        // The added separator ties the start of the description to the start of a name: "L.LIN"
        // matches "D:\DATA\L.LIN" but not "D:\DATA\XL.LIN".
        pattern.prepend(QLatin1Char('\\'));
        pattern.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    }
    const QRegularExpression expression(pattern.toUpper(), QRegularExpression::CaseInsensitiveOption);
    // Other characters of the description go into the pattern unchanged, so an unclosed "(" makes
    // it invalid; the entry then gets no paths.
    if (!expression.isValid()) return;
    // The index names its files in either form; matched in the Windows one.
    std::vector<TElement*> matches;
    for (int i = 0; i < files->Count(); ++i) {
        TElement* file = files->Get(i);
        QString fileName = file->GetName();
        fileName.replace(QLatin1Char('/'), QLatin1Char('\\'));
        if (expression.match(fileName).hasMatch()) matches.push_back(file);
    }
    // Inserting at 0 reverses the order and puts the files before the properties: matches A1, A2
    // end up as A2, A1.
    for (TElement* file : matches) InsertElement(0, file);
}

// ---- the model script ----

void TModelScript::DescribeClass(TClassBuilder<TModelScript>&) { }

// Null before the first entry, and again once the remembered entry is no longer a child of this
// script.
TLayerScript* TModelScript::Current() const
{
    auto* e = dynamic_cast<TLayerScript*>(ElementFromHandle(m_current));
    return e && const_cast<TModelScript*>(this)->IndexOf(e) >= 0 ? e : nullptr;
}

void TModelScript::AddLayerOrParameter(const QString& aParameterName, const QString& aHodnota)
{
    if (LayerKinds().contains(aParameterName)) {
        AddLayerScript(aParameterName, aHodnota);
        return;
    }
    static const QString propertyMarks = QStringLiteral("!+-<>@");
    // "@Color" is kept as a property, while "Color" is dropped silently; ReadText counts both.
    if (!aParameterName.isEmpty() && propertyMarks.contains(aParameterName.at(0)))
        AddLayerProp(aParameterName, aHodnota);
}

TLayerScript* TModelScript::AddLayerScript(const QString& aType, const QString& aFunction)
{
    auto* entry = new TLayerScript();
    entry->SetName(aType);
    entry->Description = aFunction;
    AddElement(entry);
    // Properties that follow go to this entry until the next one is added.
    m_current = ElementHandle(entry);
    return entry;
}

void TModelScript::AddLayerProp(const QString& aName, const QString& aValue)
{
    // A property before the first entry is dropped, and no element is created for it.
    if (TLayerScript* entry = Current()) entry->AddProperty(TStringElement::CreateAll(aName, aValue));
}

void TModelScript::FillWildNames(const QString& aDataDir, TEntity* MIND)
{
    for (int i = 0; i < Count(); ++i)
        if (auto* entry = dynamic_cast<TLayerScript*>(Get(i))) entry->FillWildNames(aDataDir, MIND);
}

// Adds to what the script already holds; a second call does not clear it, and leading properties
// go to the last entry of the first text.
int TModelScript::ReadText(const QByteArray& bytes)
{
    const QString text = bytes.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(bytes.mid(3))
                                                          : dx::encoding::fromCodePage(bytes, "CP1250");
    int pairs = 0;
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    for (const QString& raw : text.split(lineEnd)) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines without "=" (-1) and those with an empty name (0). Only the first "="
        // splits, so "@A=b=c" gives the value "b=c"; an empty value is accepted.
        if (eq <= 0) continue;
        AddLayerOrParameter(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
        // Counts pairs handed over, including ignored ones, so the result is an upper bound for
        // the entries and properties added.
        ++pairs;
    }
    return pairs;
}
