#pragma once
// What the engine knows about its projects, kept as small element classes in
// model files and built or edited by its scripts: the project of a forest
// management unit (stored in its project file), the registry "PROJECTS"
// (stored in PROJECTS.kvr) with one entry per registered unit project and
// per cadastre, and the record classes the loading scripts fill for rasters,
// layers, user layers, styles, properties and code books.
#include "core/model/entity.h"
#include "core/tools/sorting.h"
#include "core/values/values.h"
#include "gis/geometry/rectentity.h"

// A project built by the main tool ("KAVRA01" as its author); Comment is
// the kind of its external data source: "XML", "KVR3" or "BLK".
class TKavraProject : public TOwnerEntity {
    KAVRA_CLASS(TKavraProject, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TKavraProject>& b);
    QString Author;
    QString Comment;
};

// The project of one forest management unit; its name is the project's name.
class TKAVRALHCProject : public TKavraProject {
    KAVRA_CLASS(TKAVRALHCProject, TKavraProject)
public:
    static void DescribeClass(TClassBuilder<TKAVRALHCProject>& b);

    // The directory ExternalDataDirectory holds the block "DET.BLK".
    bool ExternalDataExists() const;
    // DataDirectory with a separator + name + ".kvr", made absolute against
    // the engine root.
    QString DataFileName() const;
    // Posts message 85 with DataFileName to the main tool, lets the pending
    // messages run, then looks whether that file exists.
    bool DataFileExists();
    bool Modified() const { return m_modified; }
    // Every write also marks the last changes as not exported.
    void SetModified(bool v)
    {
        m_modified = v;
        LastChangesExported = false;
    }

    qint32 Year = 0;
    QString ExternalParcelDirectory;
    QString ExternalDataDirectory;
    QString ExportParcelDirectory;
    QString ExportDataDirectory;
    QString DataDirectory;
    QString SymbolsDirectory;
    bool LastChangesExported = false;

private:
    bool m_modified = false;
};

// The base of a registry entry.
class TKavra01Info : public TOwnerEntity {
    KAVRA_CLASS(TKavra01Info, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TKavra01Info>& b);
    QString SourceTyp;
    QString SourcePath;
    QString ProjectName;
};

// One registered forest-unit project. Its name follows the unit number and
// the plan year: the number alone for a year below 1, else number_year.
class TKavra01LHCInfo : public TKavra01Info {
    KAVRA_CLASS(TKavra01LHCInfo, TKavra01Info)
public:
    static void DescribeClass(TClassBuilder<TKavra01LHCInfo>& b);
    qint32 LHCNumber() const { return m_number; }
    void SetLHCNumber(qint32 v);
    qint32 LHCYear() const { return m_year; }
    void SetLHCYear(qint32 v);

    qint32 OriginalLHCNumber = 0;
    bool Continual = false;
    bool UserDataSplitted = false;
    bool UserDataUUIDExists = false;
    QString DataProfileName;

private:
    void NameByNumber();
    qint32 m_number = 0;
    qint32 m_year = 0;
};

// One registered cadastre, named by its number.
class TKavra01KatastrInfo : public TKavra01Info {
    KAVRA_CLASS(TKavra01KatastrInfo, TKavra01Info)
public:
    static void DescribeClass(TClassBuilder<TKavra01KatastrInfo>& b);
    qint32 KatastrNumber() const { return m_number; }
    void SetKatastrNumber(qint32 v);

private:
    qint32 m_number = 0;
};

// The list of forest-unit entries.
class TKavra01LHCEntity : public TOwnerEntity {
    KAVRA_CLASS(TKavra01LHCEntity, TOwnerEntity)
public:
    // Among the entries of the unit (first to last): strict, the first of
    // that year; not strict, for year 0 the first entry, else the first of
    // that year or, when none has it, the last entry of year 0.
    TKavra01LHCInfo* GetLHCInfo(qint32 aLHC, qint32 aRok, bool aStrict);
    TKavra01LHCInfo* GetLHCInfo(qint32 aLHC, qint32 aRok) { return GetLHCInfo(aLHC, aRok, false); }
};

// The list of cadastre entries.
class TKavra01KatastrEntity : public TOwnerEntity {
    KAVRA_CLASS(TKavra01KatastrEntity, TOwnerEntity)
public:
    // The first entry of that number, or none.
    TKavra01KatastrInfo* GetKatastrInfo(qint32 aKatastr);
};

// The registry "PROJECTS".
class TKavra01Projects : public TOwnerEntity {
    KAVRA_CLASS(TKavra01Projects, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TKavra01Projects>& b);

    // The child lists, made and added on first use.
    TKavra01LHCEntity* LHCs();
    TKavra01KatastrEntity* Katastrs();

    TKavra01LHCInfo* NewLHCInfo();
    TKavra01KatastrInfo* NewKatastrInfo();
    TKavra01LHCInfo* GetLHCInfo(qint32 aLHC, qint32 aRok, bool aStrict)
    {
        return LHCs()->GetLHCInfo(aLHC, aRok, aStrict);
    }
    TKavra01LHCInfo* GetLHCInfo(qint32 aLHC, qint32 aRok) { return GetLHCInfo(aLHC, aRok, false); }
    TKavra01KatastrInfo* GetKatastrInfo(qint32 aKatastr) { return Katastrs()->GetKatastrInfo(aKatastr); }

    // Enters the open project: its unit and year come from the first forest
    // unit of the forest-unit model "LHC" in the object model's "DATA"; the
    // project is named "LHP_" + unit name + "_" + year, and an older entry of
    // the same unit and year gives way to the new one. The entry, or none
    // (nothing entered) when "DATA" holds no forest unit. OldSameProjectName
    // is answered empty.
    TKavra01LHCInfo* AddProject(TKAVRALHCProject* aProject, QString& OldSameProjectName, bool UsrDataSplitted,
        const QString& ProfileName);
    // Enters the cadastres of the parcel model "PARCELY" in "DATA" with
    // KVRFile as their data file; the data file an entry named before, when
    // another, is deleted from ProjectDirectory. The number of cadastres
    // entered (0 without a parcel model).
    int AddKatastr(const QString& SourcePath, const QString& KVRFile, const QString& ProjectDirectory);

private:
    quint32 m_lhcs = 0;
    quint32 m_katastrs = 0;
};

// ---- record classes of the loading scripts ----

class TKavra01RasterEntity;

class TKavra01RasterInfo : public TOwnerEntity {
    KAVRA_CLASS(TKavra01RasterInfo, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TKavra01RasterInfo>& b);
    // The child list named "R1" or "R2", made on first use.
    TKavra01RasterEntity* R(const QString& name);
    qint32 LHC = 0;
    bool Visible = false;
};

// A list of raster collections.
class TKavra01RasterEntity : public TOwnerEntity {
    KAVRA_CLASS(TKavra01RasterEntity, TOwnerEntity)
public:
    // The child at the index, none beyond the last one.
    TElement* GetRC(int aIndex);
    // None does nothing; otherwise the value leaves the raster list that
    // owns it first (when one does) and is appended for an index below 0 or
    // beyond the last child, else inserted there.
    void SetRC(int aIndex, TElement* Value);
};

class TKavra01LayerInfo : public TOwnerEntity {
    KAVRA_CLASS(TKavra01LayerInfo, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TKavra01LayerInfo>& b);
    qint32 LHC = 0;
    bool Visible = false;
    QString Directory;
    bool DataExists = false;
};

class TKavra01LayerOptionsInfo : public TOwnerEntity {
    KAVRA_CLASS(TKavra01LayerOptionsInfo, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TKavra01LayerOptionsInfo>& b);
    qint32 Transparency = 0;
    double MinScale = 0;
    double MaxScale = 0;
    qint32 ActiveFolder = 0;
    bool DrawBorder = false;
    qint32 BorderColor = 0;
    qint32 BorderSymbol = 0;
    QString InfoText;
    QString InfoProps;
    QString MapText;
    QString MapProps;
    QString IcoFile;
    qint32 IcoCode = 0;
};

class TKavra01UserLayerInfo : public TStringEntity {
    KAVRA_CLASS(TKavra01UserLayerInfo, TStringEntity)
public:
    static void DescribeClass(TClassBuilder<TKavra01UserLayerInfo>& b);
    bool Modified = false;
    bool Shared = false;
    qint32 Restriction = 0;
    qint32 Group = 0;
    bool NoDETSync = false;
    QString Section;
    bool HateLines = false;
};

class TKavra01StyleInfo : public TOwnerEntity {
    KAVRA_CLASS(TKavra01StyleInfo, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TKavra01StyleInfo>& b);
    qint32 Code = 0;
    qint32 Color = 0;
    qint32 Symbol = 0;
    QString Comment;
};

class TKavra01Styles : public TOwnerEntity {
    KAVRA_CLASS(TKavra01Styles, TOwnerEntity)
};

// TYPH is the element's name read as a number; the texts read and write the
// three numbers as decimal text, a text that is no number giving 13.
class TKavra01_42Info : public TOwnerEntity {
    KAVRA_CLASS(TKavra01_42Info, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TKavra01_42Info>& b);
    qint32 TYPH() const;
    void SetTYPH(qint32 v) { SetName(QString::number(v)); }
    static qint32 NumberOr13(const QString& text);
    qint32 TYPZ = 0;
    qint32 Color = 0;
    qint32 Symbol = 0;
};

class TKavra01PropertiesInfo : public TOwnerEntity {
    KAVRA_CLASS(TKavra01PropertiesInfo, TOwnerEntity)
};

class TKavra01PropertiesSetInfo : public TOwnerEntity {
    KAVRA_CLASS(TKavra01PropertiesSetInfo, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TKavra01PropertiesSetInfo>& b);
    QString Text;
    qint32 V = 0;
    qint32 MaxCount = 0;
};

enum TKavra01Type : int { otUnknown, otInteger, otBoolean, otFloat, otString, otDateTime };
template <> struct TEnumTraits<TKavra01Type> {
    static const TEnumInfo& info();
};

// An enumeration value: the text value is its value.
class TKavra01Enum : public TStringElement {
    KAVRA_CLASS(TKavra01Enum, TStringElement)
public:
    static void DescribeClass(TClassBuilder<TKavra01Enum>& b);
    QString Text;
    QString Code;
};

// A code book; its children are enumeration values.
class TKavra01CodeBook : public TOwnerEntity {
    KAVRA_CLASS(TKavra01CodeBook, TOwnerEntity)
public:
    TKavra01Enum* GetEnums(int aIndex);
    TKavra01Enum* GetEnumByValue(const QString& aValue);
    TKavra01Enum* GetEnumByCode(const QString& aCode) { return GetEnumByValue(aCode); }
    TKavra01Enum* GetEnumByText(const QString& aText);
};

class TKavra01Enums : public TKavra01CodeBook {
    KAVRA_CLASS(TKavra01Enums, TKavra01CodeBook)
};

class TKavra01CodeBooks : public TSortedEntity {
    KAVRA_CLASS(TKavra01CodeBooks, TSortedEntity)
};

class TKavra01Property : public TOwnerEntity {
    KAVRA_CLASS(TKavra01Property, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TKavra01Property>& b);
    // "integer", "boolean", "float", "string", "datetime" or "Unknown".
    QString TypeString() const;
    // By the first letter, either case: B, D, F, I, S; else unknown.
    void SetTypeString(const QString& v);
    // The first child of the class, remembered for later reads.
    TKavra01Enums* Enums();
    TKavra01CodeBook* CodeBook();

    TKavra01Type Typekind = otUnknown;
    QString Text;
    qint32 V = 0;
    qint32 MinInt = 0;
    qint32 MaxInt = 0;
    double MinFloat = 0;
    double MaxFloat = 0;
    qint32 Prec = 0;
    qint32 MinLength = 0;
    qint32 MaxLength = 0;
    QString Pattern;
    qint32 Time = 0;
    QString Units;
    qint32 Enum = 0;
    qint32 Coded = 0;
    QString CodeBookName;

private:
    quint32 m_enums = 0;
    quint32 m_codeBook = 0;
};

class TKavra01MapInfoULayers : public TOwnerEntity {
    KAVRA_CLASS(TKavra01MapInfoULayers, TOwnerEntity)
};

class TKavra01MapInfoULayer : public TOwnerEntity {
    KAVRA_CLASS(TKavra01MapInfoULayer, TOwnerEntity)
};

class TKavra01MapInfo : public TOwnerEntity {
    KAVRA_CLASS(TKavra01MapInfo, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TKavra01MapInfo>& b);
    // The remembered child, else the first of its class, else a new one
    // named "ULAYERS".
    TKavra01MapInfoULayers* ULayers();
    bool NoULayers() { return ULayers()->Count() == 0; }

private:
    quint32 m_ulayers = 0;
};

class TKavra01KRElement : public TRectEntity {
    KAVRA_CLASS(TKavra01KRElement, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TKavra01KRElement>& b);
    bool Empty() { return Count() == 0; }
    // Any value: frees every child of each parcel model child, then every
    // child, whoever else holds them.
    void SetEmpty(bool);
    QString Nazev;
};

class TKavra01KatastrRepository : public TRectEntity {
    KAVRA_CLASS(TKavra01KatastrRepository, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TKavra01KatastrRepository>& b);
    bool Visible = false;
};

// The counts of a unit's user data by kind.
struct TKavra01UserLayerCounts {
    qint32 ARE = 0;
    qint32 LIN = 0;
    qint32 LIN_K = 0;
    qint32 PNT = 0;
    qint32 TXT = 0;
    qint32 NOTE = 0;
};
