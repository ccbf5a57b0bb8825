#pragma once
// Model scripts: which data files make up the layers of a map model. One
// entry per layer, named by its kind, with a file description that may hold
// "*" in its file-name part and, with a leading "+", asks for the
// subdirectories to be searched; an entry may carry properties (name/value
// texts). Expanding an entry lists the files it names as "PATH" children.
// Also the walk over a directory tree behind the expansion and the layer
// kind of a data file by its extension.
//
// Descriptions come in the engine's Windows form ("DATA\*.ARE"); both
// separators are accepted, and the files found are named with '/'.
#include "core/values/values.h"
#include "gis/geometry/rectentity.h"

#include <QStringList>

// The attribute bits of a directory entry as the masks below use them.
constexpr int kFaReadOnly = 0x01;
constexpr int kFaHidden = 0x02;
constexpr int kFaDirectory = 0x10;
constexpr int kFaArchive = 0x20;
// Every attribute but the directory one.
constexpr int kFaAnyFile = 495;

// The layer kind of a data file by its extension (with the dot, compared as
// given: upper-case it first): "ARE", "LIN", "PNT", "TXT", "RAS", "TAB" or
// "FILE".
QString GetLayerKindByExtension(const QString& extension);
// The extensions of the parts of an exchange block, whose data set is the
// directory holding them.
bool IsOrvikBlockExtension(const QString& extension);

// Walks a directory tree at construction: each directory's entries that match
// the mask (case-insensitive "*" and "?") and the attribute mask, sorted
// without regard to case, then its subdirectories the same way. Symbolic
// links are neither listed nor entered.
class TDirSurfer {
public:
    TDirSurfer(const QString& aBasicDir, const QString& aMask, int aAttr);
    virtual ~TDirSurfer() = default;
    QStringList Paths;

protected:
    // Hooks of descendants: a filter of the names found, adding one name,
    // appending one directory's names.
    virtual bool OKFilter(const QString&) { return true; }
    virtual void AddToList(QStringList& list, const QString& aPath);
    virtual void AddDirToPaths(QStringList& list);
    // Runs the walk (a constructor cannot reach the descendants' hooks).
    void Walk();

    TDirSurfer(const QString& aBasicDir, const QString& aMask, int aAttr, bool deferred);

private:
    void Visit(const QString& dir, int depth);
    QString m_base;
    QString m_mask;
    int m_attr;
};

// The names TDirSurfer finds (none when nothing matches).
QStringList FindFilesDeep(const QString& aDir, const QString& aMask, int aAttr);
// The matching entries of one directory in the order the file system lists
// them; an entry counts when its attributes share a bit with aAttr.
QStringList FindFiles(const QString& aDir, const QString& aMask, int aAttr);

// One layer entry; its name is the layer kind.
class TLayerScript : public TRectEntity {
    KAVRA_CLASS(TLayerScript, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TLayerScript>& b);

    QString Description;
    bool GoIntoDirs() const { return Description.startsWith(QLatin1Char('+')); }
    void SetGoIntoDirs(bool v);

    // Lists the files the description names as "PATH" children, below
    // aDataDir for a relative description; with an index MIND of the data
    // directory's content (its children named by extension, each holding one
    // element per file named by the file's full path) a relative description
    // is matched against the index instead of the disk. An "ELEMENT" entry is
    // left as it is.
    void FillWildNames(const QString& aDataDir, TEntity* MIND);

    void AddProperty(TStringElement* aStringElement);
    TStringElement* AddPropertyByName(const QString& aName);
    TPropertyList* GetProperties();
    qint32 GetIntegerProp(const QString& aPropName);
    double GetDoubleProp(const QString& aPropName);
    void SetIntegerProp(const QString& aPropName, qint32 aValue);
    void SetDoubleProp(const QString& aPropName, double aValue);
    // Frees the children, forgets the property list, empties the description.
    void FreeAll() override;
    // Frees the "PATH" children and file records, last to first.
    void ClearPaths();
    // The full names of the "PATH" children in order.
    QStringList PathNames();

private:
    TPropertyList* PropertyList(bool create);
    void AddPath(const QString& fileName);
    void FillFromDisk(const QString& aDataDir, const QString& ext);
    void FillFromIndex(TEntity* MIND, const QString& ext);
    quint32 m_properties = 0;
};

// A model script in memory; its children are the layer entries.
class TModelScript : public TRectEntity {
    KAVRA_CLASS(TModelScript, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TModelScript>& b);

    // A layer kind ("VAV", "LIN", "ARE", "PNT", "TXT", "LINSYM", "ELEMENT",
    // "RAS", exactly so) adds an entry; a name beginning with "!", "+", "-",
    // "<", ">" or "@" a property of the current entry; any other is ignored.
    void AddLayerOrParameter(const QString& aParameterName, const QString& aHodnota);
    TLayerScript* AddLayerScript(const QString& aType, const QString& aFunction);
    void AddLayerProp(const QString& aName, const QString& aValue);
    void FillWildNames(const QString& aDataDir, TEntity* MIND);
    TLayerScript* Current() const;
    // The text form: one "name=value" a line (code page 1250, or UTF-8 with its
    // byte-order mark); lines without "=" and lines beginning with ";" are
    // passed over. Each pair goes to AddLayerOrParameter. The pairs handed
    // over.
    int ReadText(const QByteArray& bytes);

private:
    quint32 m_current = 0;
};
