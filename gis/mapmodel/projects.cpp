/*
 * Keeps the registry of loaded forest units and cadastres, together with the project object and
 * the record classes stored around them. AddProject and AddKatastr read the models held under the
 * object model's "DATA", so a world must be installed and the data loaded before they are called;
 * otherwise they enter nothing. Entries live in two holder children, which LHCs and Katastrs find
 * or create on demand. Such children are remembered by handle and checked again at each use. The
 * number setters also name the entries, so numbers must go through them. The DescribeClass methods
 * publish the fields by name.
 */
#include "gis/mapmodel/projects.h"

#include "core/model/messages.h"
#include "core/tools/world.h"
#include "gis/units/forestmodel.h"
#include "gis/units/forestunits.h"
#include "gis/units/parcels.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"

#include <QFile>
#include <QFileInfo>

namespace {

// A published field of a plain member.
template <class T, class V> void Field(TClassBuilder<T>& b, const char* name, V T::*member)
{
    // The pointer to the member is captured by value, so the accessors do not depend on this
    // call's parameters. Reads and writes go straight to the member; a value that needs checking
    // or has side effects must be published with its own setter instead.
    b.prop(
        name, [member](T* e) { return e->*member; }, [member](T* e, V v) { e->*member = v; });
}

// Turns a remembered handle back into a child, and answers null unless the element has the wanted
// class and is still a direct child of the owner. An element moved elsewhere is therefore not
// mistaken for the held one, and callers go on to search by class.
template <class T> T* HeldChild(TEntity* owner, quint32 handle)
{
    auto* e = dynamic_cast<T*>(ElementFromHandle(handle));
    return e && owner->IndexOf(e) >= 0 ? e : nullptr;
}

// A child of the object model's "DATA" by name.
TElement* InData(const QString& name)
{
    // The world, its object model and the "DATA" entity may each be absent. All these cases end in
    // null, so callers need a single test.
    TWorld* world = World();
    if (!world || !world->ObjectModel()) return nullptr;
    auto* data = dynamic_cast<TEntity*>(world->ObjectModel()->FindElementName(QStringLiteral("DATA")));
    return data ? data->FindElementName(name) : nullptr;
}

// A cadastre's data file lies in the project directory: a name read from
// the registry file that holds a separator or a drive could reach beyond it
// and is never deleted.
bool PlainFileName(const QString& name)
{
    // "A.KVR" passes, while "..\A.KVR" fails for its separator and "C:A.KVR" for the colon alone.
    // Both kinds of separator are refused on every platform, and "." and ".." because they name
    // directories.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1Char(':'));
}

QString WithSeparator(QString dir)
{
    // An empty directory stays empty, because a lone separator would turn a relative name into a
    // path from the root. The parameter is a copy, so the caller's string is not changed.
    if (!dir.isEmpty()) IncludeBackslash(dir);
    return dir;
}

}  // namespace

KAVRA_IMPLEMENT(TKavraProject, "MapModelProjects")
KAVRA_IMPLEMENT(TKAVRALHCProject, "MapModelProjects")
KAVRA_IMPLEMENT(TKavra01Info, "MapModelProjects")
KAVRA_IMPLEMENT(TKavra01LHCInfo, "MapModelProjects")
KAVRA_IMPLEMENT(TKavra01KatastrInfo, "MapModelProjects")
KAVRA_IMPLEMENT(TKavra01LHCEntity, "MapModelProjects")
KAVRA_IMPLEMENT(TKavra01KatastrEntity, "MapModelProjects")
KAVRA_IMPLEMENT(TKavra01Projects, "MapModelProjects")
KAVRA_IMPLEMENT(TKavra01RasterInfo, "MapModelProjects")
KAVRA_IMPLEMENT(TKavra01RasterEntity, "MapModelProjects")
KAVRA_IMPLEMENT(TKavra01LayerInfo, "MapModelProjects")
KAVRA_IMPLEMENT(TKavra01LayerOptionsInfo, "MapModelProjects")
KAVRA_IMPLEMENT(TKavra01UserLayerInfo, "MapModelProjects")
KAVRA_IMPLEMENT(TKavra01StyleInfo, "MapModelProjects")
KAVRA_IMPLEMENT(TKavra01Styles, "MapModelProjects")
KAVRA_IMPLEMENT(TKavra01_42Info, "MapModelProjects")
KAVRA_IMPLEMENT(TKavra01PropertiesInfo, "MapModelProjects")
KAVRA_IMPLEMENT(TKavra01PropertiesSetInfo, "MapModelProjects")
KAVRA_IMPLEMENT(TKavra01Enum, "MapModelProjects")
KAVRA_IMPLEMENT(TKavra01CodeBook, "MapModelProjects")
KAVRA_IMPLEMENT(TKavra01Enums, "MapModelProjects")
KAVRA_IMPLEMENT(TKavra01CodeBooks, "MapModelProjects")
KAVRA_IMPLEMENT(TKavra01Property, "MapModelProjects")
KAVRA_IMPLEMENT(TKavra01MapInfoULayers, "MapModelProjects")
KAVRA_IMPLEMENT(TKavra01MapInfoULayer, "MapModelProjects")
KAVRA_IMPLEMENT(TKavra01MapInfo, "MapModelProjects")
KAVRA_IMPLEMENT(TKavra01KRElement, "MapModelProjects")
KAVRA_IMPLEMENT(TKavra01KatastrRepository, "MapModelProjects")

// ---- the project ----

void TKavraProject::DescribeClass(TClassBuilder<TKavraProject>& b)
{
    Field(b, "Author", &TKavraProject::Author);
    Field(b, "Comment", &TKavraProject::Comment);
}

void TKAVRALHCProject::DescribeClass(TClassBuilder<TKAVRALHCProject>& b)
{
    using P = TKAVRALHCProject;
    Field(b, "Year", &P::Year);
    Field(b, "ExternalParcelDirectory", &P::ExternalParcelDirectory);
    Field(b, "ExternalDataDirectory", &P::ExternalDataDirectory);
    Field(b, "ExportParcelDirectory", &P::ExportParcelDirectory);
    Field(b, "ExportDataDirectory", &P::ExportDataDirectory);
    // This value, DataFileName and DataFileExists are worked out at each read from the directories
    // and the project's name, so they have no setter.
    b.readOnly("ExternalDataExists", &P::ExternalDataExists).never();
    Field(b, "DataDirectory", &P::DataDirectory);
    Field(b, "SymbolsDirectory", &P::SymbolsDirectory);
    b.readOnly("DataFileName", &P::DataFileName).never();
    b.readOnly("DataFileExists", &P::DataFileExists).never();
    b.prop("Modified", &P::Modified, &P::SetModified).never();
    Field(b, "LastChangesExported", &P::LastChangesExported);
}

bool TKAVRALHCProject::ExternalDataExists() const
{
    // The external data counts as present when it holds a directory named DET.BLK; a plain file of
    // that name is not enough.
    const QString dir = WithSeparator(ExternalDataDirectory) + QStringLiteral("DET.BLK");
    return QFileInfo(dx::paths::resolve(dir)).isDir();
}

QString TKAVRALHCProject::DataFileName() const
{
    // The file name follows the project's name, so renaming the project, as AddProject does, makes
    // this point to another file. A project "LHP_5_2005" has the file "LHP_5_2005.kvr" in
    // DataDirectory.
    return ExpandRootPath(WithSeparator(DataDirectory) + GetName() + QStringLiteral(".kvr"));
}

// More than a query: the name is posted as a message and pending messages are processed before the
// disk is asked. Handlers may run inside this call, and also when the published property is read,
// so callers should not rely on state fetched before it.
bool TKAVRALHCProject::DataFileExists()
{
    const QString name = DataFileName();
    PostTextMsg(85, name);
    ProcessPendingMessages();
    return QFileInfo(dx::paths::resolve(name)).isFile();
}

// ---- registry entries ----

void TKavra01Info::DescribeClass(TClassBuilder<TKavra01Info>& b)
{
    Field(b, "SourceTyp", &TKavra01Info::SourceTyp);
    Field(b, "SourcePath", &TKavra01Info::SourcePath);
    Field(b, "ProjectName", &TKavra01Info::ProjectName);
}

void TKavra01LHCInfo::DescribeClass(TClassBuilder<TKavra01LHCInfo>& b)
{
    using I = TKavra01LHCInfo;
    // Number and year are published with their setters and not as plain fields, so a write by
    // property name renames the entry too.
    b.prop("LHCNumber", &I::LHCNumber, &I::SetLHCNumber);
    Field(b, "OriginalLHCNumber", &I::OriginalLHCNumber);
    b.prop("LHCYear", &I::LHCYear, &I::SetLHCYear);
    Field(b, "Continual", &I::Continual);
    Field(b, "UserDataSplitted", &I::UserDataSplitted);
    Field(b, "UserDataUUIDExists", &I::UserDataUUIDExists);
    Field(b, "DataProfileName", &I::DataProfileName);
}

// Number 123 with year 2005 gives "123_2005"; with a year of zero or below it gives just "123".
// Both setters call this, so the name agrees with the two values whichever is set first.
void TKavra01LHCInfo::NameByNumber()
{
    SetName(m_year < 1 ? QString::number(m_number)
                       : QString::number(m_number) + QLatin1Char('_') + QString::number(m_year));
}

void TKavra01LHCInfo::SetLHCNumber(qint32 v)
{
    m_number = v;
    NameByNumber();
}

void TKavra01LHCInfo::SetLHCYear(qint32 v)
{
    m_year = v;
    NameByNumber();
}

void TKavra01KatastrInfo::DescribeClass(TClassBuilder<TKavra01KatastrInfo>& b)
{
    b.prop("KatastrNumber", &TKavra01KatastrInfo::KatastrNumber, &TKavra01KatastrInfo::SetKatastrNumber);
}

// The name is the bare number, and it changes only together with the number.
void TKavra01KatastrInfo::SetKatastrNumber(qint32 v)
{
    m_number = v;
    SetName(QString::number(v));
}

// An entry of exactly the wanted year wins. Without aStrict, year 0 means any year, and a unit's
// entry without a year serves when the wanted year is missing. With (5, 2000) and (5, 0) entered,
// asking for 5 and 2010 gives (5, 0), or null when strict; asking for 5 and 0 gives (5, 2000), or
// (5, 0) when strict.
TKavra01LHCInfo* TKavra01LHCEntity::GetLHCInfo(qint32 aLHC, qint32 aRok, bool aStrict)
{
    TKavra01LHCInfo* yearless = nullptr;
    for (int i = 0; i < Count(); ++i) {
        auto* info = dynamic_cast<TKavra01LHCInfo*>(Get(i));
        if (!info || info->LHCNumber() != aLHC) continue;
        if (!aStrict && aRok == 0) return info;
        if (info->LHCYear() == aRok) return info;
        // Only remembered, not returned, because an entry of the exact year may still follow. Of
        // several entries without a year the last is kept.
        if (info->LHCYear() == 0) yearless = info;
    }
    return aStrict ? nullptr : yearless;
}

// The first entry of the number is answered. AddKatastr looks here before it makes an entry, which
// keeps it from entering a number twice.
TKavra01KatastrInfo* TKavra01KatastrEntity::GetKatastrInfo(qint32 aKatastr)
{
    for (int i = 0; i < Count(); ++i)
        if (auto* info = dynamic_cast<TKavra01KatastrInfo*>(Get(i));
            info && info->KatastrNumber() == aKatastr)
            return info;
    return nullptr;
}

// ---- the registry ----

void TKavra01Projects::DescribeClass(TClassBuilder<TKavra01Projects>& b)
{
    b.readOnly("LHCs", &TKavra01Projects::LHCs).never();
    b.readOnly("Katastrs", &TKavra01Projects::Katastrs).never();
}

// Tries the remembered handle, then the first child of the class, and only then creates one. The
// search in the middle matters: without it an outdated handle would lead to a second holder, and
// the entries in the first would no longer be found. The answer is never null, but even a read may
// add a child to the registry.
TKavra01LHCEntity* TKavra01Projects::LHCs()
{
    auto* e = HeldChild<TKavra01LHCEntity>(this, m_lhcs);
    if (!e) e = FindChild<TKavra01LHCEntity>();
    if (!e) {
        e = new TKavra01LHCEntity();
        AddElement(e);
    }
    // The handle is renewed on every call, so an element found by the search is reached directly
    // next time.
    m_lhcs = ElementHandle(e);
    return e;
}

// Works like LHCs, with a handle of its own. Because the holder is created when missing,
// NewKatastrInfo can use the result without a test.
TKavra01KatastrEntity* TKavra01Projects::Katastrs()
{
    auto* e = HeldChild<TKavra01KatastrEntity>(this, m_katastrs);
    if (!e) e = FindChild<TKavra01KatastrEntity>();
    if (!e) {
        e = new TKavra01KatastrEntity();
        AddElement(e);
    }
    m_katastrs = ElementHandle(e);
    return e;
}

// The entry joins the holder before it has a number or a year. The caller has to set both, and
// until then lookups by number cannot find it properly.
TKavra01LHCInfo* TKavra01Projects::NewLHCInfo()
{
    auto* info = new TKavra01LHCInfo();
    LHCs()->AddElement(info);
    return info;
}

TKavra01KatastrInfo* TKavra01Projects::NewKatastrInfo()
{
    auto* info = new TKavra01KatastrInfo();
    Katastrs()->AddElement(info);
    return info;
}

// Enters the loaded forest unit and renames the project after it. The project's Comment and
// ExternalDataDirectory are copied into the entry, so the caller must have filled them in before.
TKavra01LHCInfo* TKavra01Projects::AddProject(
    TKAVRALHCProject* aProject, QString& OldSameProjectName, bool UsrDataSplitted, const QString& ProfileName)
{
    OldSameProjectName.clear();
    auto* model = dynamic_cast<Tgis_ForestModel*>(InData(QStringLiteral("LHC")));
    Tgis_LHC* unit = model ? model->FindChild<Tgis_LHC>() : nullptr;
    // Everything that may be missing is tested before the entry is made, so a null answer leaves
    // registry and project as they were.
    if (!aProject || !unit) return nullptr;
    TKavra01LHCInfo* info = NewLHCInfo();
    info->SetLHCNumber(unit->Cislo);
    // A unit named "5" of 2005 makes the project "LHP_5_2005". This has to come before ProjectName
    // is copied below, or the entry would keep the former name.
    aProject->SetName(
        QStringLiteral("LHP_") + unit->GetName() + QLatin1Char('_') + QString::number(unit->ROK));
    aProject->Year = unit->ROK;
    info->SourceTyp = aProject->Comment;
    info->SourcePath = aProject->ExternalDataDirectory;
    info->ProjectName = aProject->GetName();
    // Only now does the entry carry its final name and year, which the search for an older entry
    // relies on.
    info->SetLHCYear(aProject->Year);
    info->UserDataSplitted = UsrDataSplitted;
    info->UserDataUUIDExists = true;
    info->DataProfileName = ProfileName;
    // An older entry of the unit and year comes before the new one.
    TKavra01LHCInfo* older = GetLHCInfo(info->LHCNumber(), info->LHCYear());
    // The lookup may answer the new entry itself, which means there is no older one. The years are
    // compared again because a unit without a year makes the lookup answer its first entry of any
    // year: entering (5, 0) must not free (5, 2000). At most one older entry goes in each call.
    if (older && older != info && older->LHCYear() == info->LHCYear()) LHCs()->FreeElement(older);
    return info;
}

// Enters each cadastre of the loaded parcel model and answers how many there were, or 0 without a
// model. All of them get the same source path and data file. An existing entry is updated in
// place, so loading a cadastre again does not add a second one.
int TKavra01Projects::AddKatastr(
    const QString& SourcePath, const QString& KVRFile, const QString& ProjectDirectory)
{
    auto* model = dynamic_cast<Tgis_ParcelModel*>(InData(QStringLiteral("PARCELY")));
    if (!model) return 0;
    int entered = 0;
    for (int i = 0; i < model->Count(); ++i) {
        auto* katastr = dynamic_cast<Tgis_Katastr*>(model->Get(i));
        if (!katastr) continue;
        TKavra01KatastrInfo* info = GetKatastrInfo(katastr->Cislo);
        if (!info) {
            info = NewKatastrInfo();
        } else if (PlainFileName(info->ProjectName)
            && info->ProjectName.compare(KVRFile, Qt::CaseInsensitive) != 0) {
            // The former data file is dropped only when its name differs from the new one. Letter
            // case is ignored in that test: "a.kvr" and "A.KVR" may be one file, and removing it
            // would destroy the data just entered.
            const QString old
                = dx::paths::resolve(ExpandRootPath(WithSeparator(ProjectDirectory) + info->ProjectName));
            // Only a regular file is removed, never a link. When two loaded cadastres shared the
            // old file, the second finds it already gone and passes on.
            if (QFileInfo(old).isFile() && !dx::paths::isLink(old)) QFile::remove(old);
        }
        // Existing entries get the same treatment as new ones from here on; for a new entry this
        // call also gives it its name.
        info->SetKatastrNumber(katastr->Cislo);
        info->SourceTyp = QStringLiteral("SHP");
        info->SourcePath = SourcePath;
        info->ProjectName = KVRFile;
        ++entered;
    }
    return entered;
}

// ---- record classes ----

void TKavra01RasterInfo::DescribeClass(TClassBuilder<TKavra01RasterInfo>& b)
{
    Field(b, "LHC", &TKavra01RasterInfo::LHC);
    Field(b, "Visible", &TKavra01RasterInfo::Visible);
    // Reading R1 or R2 creates the child of that name if there is none yet, so even looking at a
    // raster entry can add to it.
    b.readOnly("R1", [](TKavra01RasterInfo* e) { return e->R(QStringLiteral("R1")); }).never();
    b.readOnly("R2", [](TKavra01RasterInfo* e) { return e->R(QStringLiteral("R2")); }).never();
}

// The child is matched by class and exact name, so a child of another class that happens to be
// called "R1" is left alone and a new one is made beside it.
TKavra01RasterEntity* TKavra01RasterInfo::R(const QString& name)
{
    for (int i = 0; i < Count(); ++i)
        if (auto* r = dynamic_cast<TKavra01RasterEntity*>(Get(i)); r && r->GetName() == name) return r;
    auto* r = new TKavra01RasterEntity();
    r->SetName(name);
    AddElement(r);
    return r;
}

// An index outside the children gives null instead of reaching Get.
TElement* TKavra01RasterEntity::GetRC(int aIndex)
{
    return aIndex >= 0 && aIndex < Count() ? Get(aIndex) : nullptr;
}

// Inserts and does not replace: the element now at aIndex moves up by one. An index outside the
// list appends, and a null value is ignored.
void TKavra01RasterEntity::SetRC(int aIndex, TElement* Value)
{
    if (!Value) return;
    // The element leaves its former raster entity first, so that two do not hold it. This must
    // precede the index test, since the former owner may be this very list and get shorter: with
    // A, B, C, putting A at 2 leaves B, C, so 2 is past the end and A is appended.
    if (TEntity* former = Value->FindOwnerClass(&TKavra01RasterEntity::StaticClass()))
        former->RemoveElement(Value);
    if (aIndex < 0 || aIndex > LastIndex())
        AddElement(Value);
    else
        InsertElement(aIndex, Value);
}

void TKavra01LayerInfo::DescribeClass(TClassBuilder<TKavra01LayerInfo>& b)
{
    Field(b, "LHC", &TKavra01LayerInfo::LHC);
    Field(b, "Visible", &TKavra01LayerInfo::Visible);
    Field(b, "Directory", &TKavra01LayerInfo::Directory);
    Field(b, "DataExists", &TKavra01LayerInfo::DataExists);
}

void TKavra01LayerOptionsInfo::DescribeClass(TClassBuilder<TKavra01LayerOptionsInfo>& b)
{
    using O = TKavra01LayerOptionsInfo;
    Field(b, "Transparency", &O::Transparency);
    Field(b, "MinScale", &O::MinScale);
    Field(b, "MaxScale", &O::MaxScale);
    Field(b, "ActiveFolder", &O::ActiveFolder);
    Field(b, "DrawBorder", &O::DrawBorder);
    Field(b, "BorderColor", &O::BorderColor);
    Field(b, "BorderSymbol", &O::BorderSymbol);
    Field(b, "InfoText", &O::InfoText);
    Field(b, "InfoProps", &O::InfoProps);
    Field(b, "MapText", &O::MapText);
    Field(b, "MapProps", &O::MapProps);
    Field(b, "IcoFile", &O::IcoFile);
    Field(b, "IcoCode", &O::IcoCode);
}

void TKavra01UserLayerInfo::DescribeClass(TClassBuilder<TKavra01UserLayerInfo>& b)
{
    using U = TKavra01UserLayerInfo;
    Field(b, "Modified", &U::Modified);
    Field(b, "Shared", &U::Shared);
    Field(b, "Restriction", &U::Restriction);
    Field(b, "Group", &U::Group);
    Field(b, "NoDETSync", &U::NoDETSync);
    Field(b, "Section", &U::Section);
    Field(b, "HateLines", &U::HateLines);
}

void TKavra01StyleInfo::DescribeClass(TClassBuilder<TKavra01StyleInfo>& b)
{
    Field(b, "Code", &TKavra01StyleInfo::Code);
    Field(b, "Color", &TKavra01StyleInfo::Color);
    Field(b, "Symbol", &TKavra01StyleInfo::Symbol);
    Field(b, "Comment", &TKavra01StyleInfo::Comment);
}

// The number has no field of its own but is read from the element's name. " 7 " gives 7, and a
// name that is no number gives 0.
qint32 TKavra01_42Info::TYPH() const
{
    bool ok = false;
    const qint32 v = GetName().trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Text that is not a whole number, the empty string included, becomes 13, and not 0 as in TYPH. "
// 5 " still gives 5.
qint32 TKavra01_42Info::NumberOr13(const QString& text)
{
    bool ok = false;
    const qint32 v = text.trimmed().toInt(&ok);
    return ok ? v : 13;
}

void TKavra01_42Info::DescribeClass(TClassBuilder<TKavra01_42Info>& b)
{
    using I = TKavra01_42Info;
    b.prop("TYPH", &I::TYPH, &I::SetTYPH).never();
    Field(b, "TYPZ", &I::TYPZ);
    Field(b, "Color", &I::Color);
    Field(b, "Symbol", &I::Symbol);
    // This and the next two properties are text views of the number fields above. They hold
    // nothing themselves, and writing "abc" to one of them sets its number to 13.
    b.prop(
         "TYPZ_String", [](I* e) { return QString::number(e->TYPZ); },
         [](I* e, const QString& v) { e->TYPZ = NumberOr13(v); })
        .never();
    b.prop(
         "Color_String", [](I* e) { return QString::number(e->Color); },
         [](I* e, const QString& v) { e->Color = NumberOr13(v); })
        .never();
    b.prop(
         "Symbol_String", [](I* e) { return QString::number(e->Symbol); },
         [](I* e, const QString& v) { e->Symbol = NumberOr13(v); })
        .never();
}

void TKavra01PropertiesSetInfo::DescribeClass(TClassBuilder<TKavra01PropertiesSetInfo>& b)
{
    Field(b, "Text", &TKavra01PropertiesSetInfo::Text);
    Field(b, "V", &TKavra01PropertiesSetInfo::V);
    Field(b, "MaxCount", &TKavra01PropertiesSetInfo::MaxCount);
}

const TEnumInfo& TEnumTraits<TKavra01Type>::info()
{
    // Built at the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const TEnumInfo e {QStringLiteral("TKavra01Type"),
        {QStringLiteral("otUnknown"), QStringLiteral("otInteger"), QStringLiteral("otBoolean"),
            QStringLiteral("otFloat"), QStringLiteral("otString"), QStringLiteral("otDateTime")},
        0};
    return e;
}

void TKavra01Enum::DescribeClass(TClassBuilder<TKavra01Enum>& b)
{
    Field(b, "Text", &TKavra01Enum::Text);
    Field(b, "Code", &TKavra01Enum::Code);
}

// The index counts all children, not just the enums. A child of another class gives null, as does
// an index out of range.
TKavra01Enum* TKavra01CodeBook::GetEnums(int aIndex)
{
    return aIndex >= 0 && aIndex < Count() ? dynamic_cast<TKavra01Enum*>(Get(aIndex)) : nullptr;
}

// Compares each enum's value as text, exactly and with its letter case. The first match wins.
TKavra01Enum* TKavra01CodeBook::GetEnumByValue(const QString& aValue)
{
    for (int i = 0; i < Count(); ++i)
        if (auto* e = dynamic_cast<TKavra01Enum*>(Get(i)); e && e->GetAsString() == aValue) return e;
    return nullptr;
}

// Searches by element name. The published Text field of the enums plays no part here.
TKavra01Enum* TKavra01CodeBook::GetEnumByText(const QString& aText)
{
    return dynamic_cast<TKavra01Enum*>(FindElementName(aText));
}

void TKavra01Property::DescribeClass(TClassBuilder<TKavra01Property>& b)
{
    using P = TKavra01Property;
    Field(b, "Typekind", &P::Typekind);
    b.prop("TypeString", &P::TypeString, &P::SetTypeString).never();
    Field(b, "Text", &P::Text);
    Field(b, "V", &P::V);
    Field(b, "MinInt", &P::MinInt);
    Field(b, "MaxInt", &P::MaxInt);
    Field(b, "MinFloat", &P::MinFloat);
    Field(b, "MaxFloat", &P::MaxFloat);
    Field(b, "Prec", &P::Prec);
    Field(b, "MinLength", &P::MinLength);
    Field(b, "MaxLength", &P::MaxLength);
    Field(b, "Pattern", &P::Pattern);
    Field(b, "Time", &P::Time);
    Field(b, "Units", &P::Units);
    Field(b, "Enum", &P::Enum);
    Field(b, "Coded", &P::Coded);
    Field(b, "CodeBookName", &P::CodeBookName);
    b.readOnly("Enums", &P::Enums).never();
    b.readOnly("CodeBook", &P::CodeBook).never();
}

QString TKavra01Property::TypeString() const
{
    switch (Typekind) {
    case otInteger:
        return QStringLiteral("integer");
    case otBoolean:
        return QStringLiteral("boolean");
    case otFloat:
        return QStringLiteral("float");
    case otString:
        return QStringLiteral("string");
    case otDateTime:
        return QStringLiteral("datetime");
    // Covers otUnknown and also a number outside the enumeration.
    default:
        return QStringLiteral("Unknown");
    }
}

void TKavra01Property::SetTypeString(const QString& v)
{
    // Only the first letter counts, in either case, so "Int" and "integer" both give otInteger,
    // but "double" gives otDateTime. Every text that TypeString answers leads back to its own
    // type; "Unknown", like an empty text, matches no letter and ends in otUnknown.
    const QChar c = v.isEmpty() ? QChar() : v.at(0).toUpper();
    if (c == QLatin1Char('B'))
        Typekind = otBoolean;
    else if (c == QLatin1Char('D'))
        Typekind = otDateTime;
    else if (c == QLatin1Char('F'))
        Typekind = otFloat;
    else if (c == QLatin1Char('I'))
        Typekind = otInteger;
    else if (c == QLatin1Char('S'))
        Typekind = otString;
    else
        Typekind = otUnknown;
}

// Unlike the holders of the registry, nothing is created here. Null means that the property has no
// such child, and callers must be ready for it.
TKavra01Enums* TKavra01Property::Enums()
{
    auto* e = HeldChild<TKavra01Enums>(this, m_enums);
    if (!e) e = FindChild<TKavra01Enums>();
    m_enums = ElementHandle(e);
    return e;
}

// Finds a code book only among the property's own children; CodeBookName is not looked up here.
TKavra01CodeBook* TKavra01Property::CodeBook()
{
    auto* e = HeldChild<TKavra01CodeBook>(this, m_codeBook);
    if (!e) e = FindChild<TKavra01CodeBook>();
    m_codeBook = ElementHandle(e);
    return e;
}

void TKavra01MapInfo::DescribeClass(TClassBuilder<TKavra01MapInfo>& b)
{
    // The writer does nothing on purpose of keeping the held child: an assignment to ULayers
    // leaves it in place, and its contents are changed through the object that the reader answers.
    b.prop(
         "ULayers", [](TKavra01MapInfo* e) { return e->ULayers(); },
         [](TKavra01MapInfo*, TKavra01MapInfoULayers*) {})
        .never();
    b.readOnly("NoULayers", &TKavra01MapInfo::NoULayers).never();
}

// A child found by class is used whatever its name; only one created here is called "ULAYERS".
// Since reading adds the missing child, this cannot serve to find out whether there was one.
TKavra01MapInfoULayers* TKavra01MapInfo::ULayers()
{
    auto* e = HeldChild<TKavra01MapInfoULayers>(this, m_ulayers);
    if (!e) e = FindChild<TKavra01MapInfoULayers>();
    if (!e) {
        e = new TKavra01MapInfoULayers();
        e->SetName(QStringLiteral("ULAYERS"));
        AddElement(e);
    }
    m_ulayers = ElementHandle(e);
    return e;
}

void TKavra01KRElement::DescribeClass(TClassBuilder<TKavra01KRElement>& b)
{
    Field(b, "Nazev", &TKavra01KRElement::Nazev);
    b.prop("Empty", &TKavra01KRElement::Empty, &TKavra01KRElement::SetEmpty).never();
}

// The value is not looked at, so any write to Empty clears the element, whichever way it is set.
void TKavra01KRElement::SetEmpty(bool)
{
    // The parcel model is a child of this element, so its contents have to be freed while it is
    // still held. After the second call it can no longer be found here.
    if (auto* parcels = FindChild<Tgis_ParcelModel>()) parcels->HardFreeAll();
    HardFreeAll();
}

void TKavra01KatastrRepository::DescribeClass(TClassBuilder<TKavra01KatastrRepository>& b)
{
    Field(b, "Visible", &TKavra01KatastrRepository::Visible);
}
