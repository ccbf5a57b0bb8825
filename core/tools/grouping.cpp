/*
 * Files an element under groups named after its property values, and gives scripts access to INI
 * keys and sections. TGroupper::DoIt goes down from the output root, with LevelGroup finding or
 * creating one group per level, then copies the assigned properties, adds the element and widens
 * rectangles back up through the owners. Input and criterion must be set before DoIt, and the
 * rectangle hook is one pointer shared by the whole program. TIniFileTool opens the file anew for
 * each read or write and puts its lists into a preset list or a new one.
 */
#include "core/tools/grouping.h"

#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "platform/ini/inifile.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"

#include <QFileInfo>
#include <QSet>

namespace {
const char* const kUnit = "Grouping";

// Null means no widening. WidenOwners calls it without a test, so DoIt checks it first.
TRectUpdater g_rectUpdater = nullptr;

// The registered class of that name, or none for an empty or unknown name.
TElementClass RegisteredClass(const QString& name)
{
    // Null lets callers chain fallbacks with the same test for an empty and an unknown name.
    return name.isEmpty() ? nullptr : GetKavraClass(name);
}

// Widens the rectangles of the group and of every bounding-rectangle owner
// above it. Owner graphs may share and, by mistake, loop; each owner is
// widened once.
void WidenOwners(TElement* group, TElement* element, QSet<const TElement*>& done)
{
    const int n = group->GetOwnersCount();
    for (int i = 0; i < n; ++i) {
        TEntity* owner = group->GetOwnerEntity(i);
        if (!owner || done.contains(owner)) continue;
        // Marked before the hook is asked, so a loop of owners ends and an owner that is no
        // rectangle is not asked again.
        done.insert(owner);
        // The climb goes on only through rectangle owners; one that answers false hides whatever
        // lies above it on this path.
        if (g_rectUpdater(owner, element)) WidenOwners(owner, element, done);
    }
}

bool IsExistingFile(const QString& path)
{
    // A directory of that name does not count as an existing file.
    return !path.isEmpty() && QFileInfo(dx::paths::resolve(path)).isFile();
}

bool HasDirectoryPart(const QString& name)
{
    // The colon catches names with a drive, such as C:x.ini, which have no slash.
    return name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':'));
}
} // namespace

void SetRectUpdater(TRectUpdater updater) { g_rectUpdater = updater; }
TRectUpdater GetRectUpdater() { return g_rectUpdater; }

// ---------------------------------------------------------------- TPropsAndClass

KAVRA_IMPLEMENT(TPropsAndClass, kUnit)

void TPropsAndClass::DescribeClass(TClassBuilder<TPropsAndClass>& b)
{
    b.prop("OwnerClassName", [](TPropsAndClass* e) { return e->OwnerClassName; },
           [](TPropsAndClass* e, const QString& v) { e->OwnerClassName = v; });
    b.prop("SocketName", [](TPropsAndClass* e) { return e->SocketName; },
           [](TPropsAndClass* e, const QString& v) { e->SocketName = v; });
    b.prop("SocketClassName", [](TPropsAndClass* e) { return e->SocketClassName; },
           [](TPropsAndClass* e, const QString& v) { e->SocketClassName = v; });
}

// ---------------------------------------------------------------- TGroupper

KAVRA_IMPLEMENT(TGroupper, kUnit)

void TGroupper::DescribeClass(TClassBuilder<TGroupper>& b)
{
    b.prop("Criterion", &TGroupper::Criterion, &TGroupper::SetCriterion);
    b.prop("OwnerClass", [](TGroupper* t) { return t->OwnerClass; },
           [](TGroupper* t, const QString& v) { t->OwnerClass = v; });
    // Each write appends a pair, so there is no single value to read back.
    b.writeOnly("NextAssigment", &TGroupper::SetNextAssigment).never();
    b.prop("DoItEmpty", [](TGroupper* t) { return t->DoItEmpty; }, [](TGroupper* t, bool v) { t->DoItEmpty = v; });
}

// Held by handle, so a criterion freed elsewhere reads as null instead of leaving a dangling
// pointer.
TEntity* TGroupper::Criterion() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_criterion)); }

void TGroupper::SetCriterion(TEntity* criterion)
{
    TEntity* old = Criterion();
    // Without this return, setting the same criterion again would free it and then add the freed
    // object.
    if (old == criterion) return;
    // The handle changes before the old criterion is freed, so Criterion() does not lead to it
    // during the release.
    m_criterion = ElementHandle(criterion);
    if (old) FreeElement(old);
    // A criterion that is already a child is not added a second time.
    if (criterion && IndexOf(criterion) < 0) AddElement(criterion);
}

void TGroupper::SetNextAssigment(const QString& text)
{
    if (!text.contains(QLatin1Char('='))) return;
    // Made with the first pair; until then Assignments() is null.
    if (!m_assignments) m_assignments = std::make_unique<TStringListElement>();
    m_assignments->SetNextNameIsValue(text);
}

TElement* TGroupper::LevelGroup(TPropertyList* level, TEntity* parent, TElement* element)
{
    // Must come before GetCatenation, which joins the values just read from the element. The level
    // is overwritten for each element.
    level->FillFrom(element);
    QString name = level->GetCatenation();
    // Elements without any value to join share this one group.
    if (name.isEmpty()) name = QStringLiteral("___");

    auto* props = dynamic_cast<TPropsAndClass*>(level);
    // A socket class that is not registered means no socket.
    TElementClass socketClass = props ? RegisteredClass(props->SocketClassName) : nullptr;

    // Letter case does not separate groups: an element with kind "a" joins an existing group "A".
    TElement* group = parent->FindElementName(name);
    if (group && !socketClass) return group;
    if (group) {
        auto* groupEntity = dynamic_cast<TEntity*>(group);
        if (!groupEntity) return nullptr;  // a group that cannot hold a socket
        // A group without its socket falls through to the code below, which adds one.
        if (TElement* socket = groupEntity->FindElementName(props->SocketName)) return socket;
    } else {
        // The level's class goes first, then the tool's, then TOwnerEntity; an unregistered name
        // is passed over like an empty one.
        TElementClass cls = props ? RegisteredClass(props->OwnerClassName) : nullptr;
        if (!cls) cls = RegisteredClass(OwnerClass);
        if (!cls) cls = &TOwnerEntity::StaticClass();
        group = cls->create();  // a raising constructor ends the run
        // Without the name the next element would not find this group and would build another.
        group->SetName(name);
        parent->AddElement(group);
        if (!socketClass) return group;
    }

    // A new group that is no entity stays under the parent, but the element goes nowhere.
    auto* groupEntity = dynamic_cast<TEntity*>(group);
    if (!groupEntity) return nullptr;
    // A non-null socketClass implies that props is set, so props needs no test here.
    TElement* socket = socketClass->create();
    socket->SetName(props->SocketName);
    groupEntity->AddElement(socket);
    return socket;
}

void TGroupper::DoIt()
{
    // Done before the input and criterion are fetched, so changes made by the handlers are seen
    // and no pointer is held across them.
    ProcessPendingMessages();
    TElement* element = Input();
    TEntity* criterion = Criterion();
    if (!element || !criterion) return;
    // Written back to the property, so TOwnerEntity is reached only when the given name is
    // unknown.
    if (OwnerClass.isEmpty()) OwnerClass = QStringLiteral("TNameEntity");
    // The new root stays as the output, so later runs add to the same tree.
    if (!Output()) SetOutput(new TOwnerEntity());  // the tool's user takes it over

    // Find or build the groups, level by level. A group that is not an
    // entity cannot hold the next level, so the descent stops there.
    TElement* target = nullptr;
    // Tested first because a TPropertyList is an entity too, and its items would otherwise be
    // searched for levels.
    if (auto* level = dynamic_cast<TPropertyList*>(criterion)) {
        if (auto* root = dynamic_cast<TEntity*>(Output())) target = LevelGroup(level, root, element);
    } else {
        // With no levels inside the criterion the target remains the output itself, and the
        // element is filed there.
        target = Output();
        const int n = criterion->Count();
        for (int i = 0; i < n && target; ++i) {
            auto* level = dynamic_cast<TPropertyList*>(criterion->Get(i));
            if (!level) continue;
            auto* parent = dynamic_cast<TEntity*>(target);
            target = parent ? LevelGroup(level, parent, element) : nullptr;
        }
    }
    if (!target) return;

    if (m_assignments) {
        for (int i = 0; i < m_assignments->Count(); ++i) {
            try {
                // The item's name is the left side of the pair, its string the right side.
                const QString groupProperty = m_assignments->GetNameAtIndex(i);
                const QString elementProperty = m_assignments->GetString(i);
                // Runs for each filed element, so the group keeps the values of the last one. With
                // a socket, the target is the socket, not its group.
                target->SetPropertyStringByName(groupProperty, element->GetPropertyStringByName(elementProperty));
            } catch (const std::exception&) {
                // A failing assignment is skipped; the others still run.
            }
        }
    }

    // Comes after the assignments, so the groups are still built and filled in.
    if (DoItEmpty) return;
    auto* group = dynamic_cast<TEntity*>(target);
    if (!group) return;
    group->AddElement(element);
    if (g_rectUpdater && g_rectUpdater(group, element)) {
        // Starts with the group itself, which the hook has just widened, so a loop back to it does
        // not widen it again.
        QSet<const TElement*> done{group};
        WidenOwners(group, element, done);
    }
}

// ---------------------------------------------------------------- TIniFileTool

KAVRA_IMPLEMENT(TIniFileTool, kUnit)

void TIniFileTool::DescribeClass(TClassBuilder<TIniFileTool>& b)
{
    b.prop("FileName", &TIniFileTool::FileName, &TIniFileTool::SetFileName);
    b.prop("Section", [](TIniFileTool* t) { return t->Section; },
           [](TIniFileTool* t, const QString& v) { t->Section = v; });
    b.prop("Ident", [](TIniFileTool* t) { return t->Ident; }, [](TIniFileTool* t, const QString& v) { t->Ident = v; });
    b.prop("DefaultValue", [](TIniFileTool* t) { return t->DefaultValue; },
           [](TIniFileTool* t, const QString& v) { t->DefaultValue = v; });
    // The three file-facing properties are commands, not state: storing them
    // would read the file into new, unowned lists when a model is saved and
    // write into the file when one is loaded.
    b.prop("Value", &TIniFileTool::GetValue, &TIniFileTool::SetValue).never();
    b.readOnly("IdentsElement", &TIniFileTool::GetIdentsElement).never();
    b.prop("ValuesElement", &TIniFileTool::GetValuesElement, &TIniFileTool::SetValuesElement).never();
    b.prop("PreSetStringListElement", &TIniFileTool::PreSetStringListElement,
           &TIniFileTool::SetPreSetStringListElement);
}

void TIniFileTool::SetFileName(const QString& name)
{
    m_fileName = name;
    // An existing file under the given name wins over one in the Windows directory.
    if (name.isEmpty() || IsExistingFile(name) || HasDirectoryPart(name)) return;
    // Joined as it is, so the directory text must end with a separator.
    const QString candidate = GetWindowsDir() + name;
    if (IsExistingFile(candidate)) m_fileName = dx::paths::resolve(candidate);
}

bool TIniFileTool::FileExists() const { return IsExistingFile(m_fileName); }

QString TIniFileTool::GetValue() const
{
    // Without the file the result is empty even when DefaultValue is set; the default covers a
    // missing key or section.
    if (!FileExists()) return QString();
    const dx::ini::TIniFile ini(m_fileName);
    return ini.ReadString(Section, Ident, DefaultValue);
}

void TIniFileTool::SetValue(const QString& value)
{
    if (!FileExists()) return;
    try {
        dx::ini::TIniFile ini(m_fileName);
        ini.WriteString(Section, Ident, value);
    } catch (const dx::ini::EIniFileException& e) {
        // Keeps the message and changes the type, so callers need not know the INI library's
        // exception.
        throw Exception(QString::fromUtf8(e.what()));
    }
}

TStringListElement* TIniFileTool::PreSetStringListElement() const
{
    return dynamic_cast<TStringListElement*>(ElementFromHandle(m_preset));
}

TStringListElement* TIniFileTool::TargetList()
{
    if (TStringListElement* preset = PreSetStringListElement()) return preset;
    return new TStringListElement();
}

TStringListElement* TIniFileTool::GetIdentsElement()
{
    if (!FileExists()) return nullptr;
    QStringList lines;
    dx::ini::TIniFile(m_fileName).ReadSectionValues(Section, lines);
    // Tested before TargetList, so an empty section makes no list and leaves a preset untouched.
    if (lines.isEmpty()) return nullptr;
    TStringListElement* list = TargetList();
    for (const QString& line : lines) {
        QString key, value;
        // Splits at the first equals sign and keeps blanks: "b=x=y" gives key "b" and value "x=y".
        SplitAtCharRaw(line, QLatin1Char('='), key, value);
        list->AddNameString(key, value);
    }
    return list;
}

TStringListElement* TIniFileTool::GetValuesElement()
{
    if (!FileExists()) return nullptr;
    QStringList lines;
    dx::ini::TIniFile(m_fileName).ReadSectionValues(Section, lines);
    if (lines.isEmpty()) return nullptr;
    TStringListElement* list = TargetList();
    for (const QString& line : lines) {
        QString key, value;
        SplitAtCharRaw(line, QLatin1Char('='), key, value);
        // The section's own key is dropped: "b=x=y" gives the item x with the string y, and "a=1"
        // gives an item named 1 with an empty string.
        if (value.contains(QLatin1Char('='))) list->AddNameIsValue(value);
        else list->AddNameString(value, QString());
    }
    return list;
}

void TIniFileTool::SetValuesElement(TStringListElement* list)
{
    if (!list) return;
    try {
        // There is no test for the file here, unlike in SetValue, so writing a list can create it.
        dx::ini::TIniFile ini(m_fileName);
        for (int i = 0; i < list->Count(); ++i) ini.WriteString(Section, list->GetNameAtIndex(i), list->GetString(i));
    } catch (const dx::ini::EIniFileException& e) {
        throw Exception(QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------- registration

void RegisterGroupingClasses()
{
    static bool registered = false;
    // Later calls return here, so the classes are registered once however many callers ask.
    if (registered) return;
    registered = true;
    RegisterKavraClass<TPropsAndClass>();
    RegisterKavraClass<TGroupper>();
    RegisterKavraClass<TIniFileTool>();
}
