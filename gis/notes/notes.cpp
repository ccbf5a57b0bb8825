/*
 * Holds map notes with their picture and sound lists, and copies or deletes the media files those
 * lists name. A note keeps its lists and properties as child elements and remembers them by
 * handle; the getters check that the handle still names a child before answering. The two tools
 * take a note as input, filter its list entries to plain file names and work in the subfolders
 * "img" and "audio". Both report through Error, which is 0 once they have run to the end.
 */
#include "gis/notes/notes.h"

#include "core/model/registry.h"
#include "core/tools/world.h"
#include "core/values/dynprops.h"
#include "core/values/values.h"
#include "gis/app/maintool.h"
#include "gis/fileprocs/fileprocs.h"
#include "platform/paths/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString WithDelimiter(const QString& directory)
{
    if (directory.endsWith(QLatin1Char('/')) || directory.endsWith(QLatin1Char('\\'))) return directory;
    return directory + QLatin1Char('/');
}

// Empty or "AUTO" in any case stands for the project's own media root.
bool IsAutomatic(const QString& directory)
{
    return directory.isEmpty() || directory.compare(QLatin1String("AUTO"), Qt::CaseInsensitive) == 0;
}

// The file names a media list holds: each entry's name, or its value when
// it has no name. Only plain file names are media of the note: a name
// that holds a folder or leaves the media folder ("..") is passed over, so
// that a note from another device cannot make us read, write or delete
// files outside its media folders.
QStringList MediaNames(TStringListElement* list)
{
    QStringList names;
    if (!list) return names;
    for (int i = 0; i < list->Count(); ++i) {
        QString name = list->GetNameAtIndex(i);
        if (name.isEmpty()) name = list->GetString(i);
        // "a.jpg" passes, while "x/a.jpg" and ".." are skipped. The colon is refused as well
        // because on Windows it can mark a drive, as in "c:a.jpg".
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
            || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
            || name.contains(QLatin1Char(':')))
            continue;
        names << name;
    }
    return names;
}

// Both directories must already end in a separator, since the folder is appended directly: "out/"
// with "img" and "a.jpg" gives "out/img/a.jpg".
void CopyMedia(const QStringList& names, const QString& from, const QString& to, const QString& folder,
    int muteFileEvents)
{
    if (names.isEmpty()) return;
    const QString target = to + folder;
    // Creates missing parent folders too. An empty list has returned before this, so it leaves no
    // empty folder behind.
    QDir().mkpath(dx::paths::resolve(target));
    for (const QString& name : names) {
        TCopyFile copy;
        copy.FileName = from + folder + QLatin1Char('/') + name;
        copy.FileName1 = target + QLatin1Char('/') + name;
        copy.MuteFileEvents = muteFileEvents;
        copy.DoIt();  // a missing source is that tool's error, and the next file follows
    }
}

}  // namespace

QString NoteMediaRoot()
{
    TWorld* world = World();
    auto* main = world ? dynamic_cast<TOldMainTool*>(world->MainTool()) : nullptr;
    const QString root = main ? main->GetProjectDataDirectoryEx() : QString();
    // An empty root stays empty instead of turning into "/", which lets NoteMediaFile tell that
    // there is no project directory.
    return root.isEmpty() ? root : WithDelimiter(root);
}

namespace {

bool IsPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

}  // namespace

// Only the name is checked; the folder is joined as given, so callers pass a fixed one such as
// "img". An empty result means no root or a refused name and must not be used as a path.
QString NoteMediaFile(const QString& folder, const QString& name)
{
    const QString root = NoteMediaRoot();
    if (root.isEmpty() || !IsPlainFileName(name)) return QString();
    return root + folder + QLatin1Char('/') + name;
}

// ---------------------------------------------------------------- Tgis_Note

KAVRA_IMPLEMENT(Tgis_Note, "Gis_Notes")

void Tgis_Note::DescribeClass(TClassBuilder<Tgis_Note>& b)
{
    using N = Tgis_Note;
    // A value of another class casts to null, so assigning it clears the field rather than
    // failing. The same holds for the other element properties.
    b.prop(
        "Images", &N::Images, [](N* n, TElement* v) { n->SetImages(dynamic_cast<TStringListElement*>(v)); });
    b.prop(
        "Audios", &N::Audios, [](N* n, TElement* v) { n->SetAudios(dynamic_cast<TStringListElement*>(v)); });
    b.prop(
        "Text", [](N* n) { return n->Text; }, [](N* n, const QString& v) { n->Text = v; });
    b.prop("Properties", &N::Properties, [](N* n, TElement* v) {
         n->SetProperties(dynamic_cast<TProperties*>(v));
     }).never();
    b.prop(
        "Symbol", [](N* n) { return n->Symbol; }, [](N* n, qint32 v) { n->Symbol = v; });
    b.readOnly("NoImages", &N::NoImages).never();
    b.readOnly("NoAudios", &N::NoAudios).never();
    b.readOnly("NoProperties", &N::NoProperties).never();
    // Reading CheckImages or CheckAudios has a side effect: it creates the list if the note has
    // none.
    b.readOnly("CheckImages", &N::CheckImages).never();
    b.readOnly("CheckAudios", &N::CheckAudios).never();
}

void Tgis_Note::AddElement(TElement* element)
{
    // Adding a child twice is ignored, so the setters may meet an element that is already in the
    // note without doubling it.
    if (element && IndexOf(element) >= 0) return;
    TPointElement::AddElement(element);
}

TStringListElement* Tgis_Note::ListField(quint32 handle) const
{
    // A list freed or taken out by somebody else is no longer the note's.
    auto* list = dynamic_cast<TStringListElement*>(ElementFromHandle(handle));
    return list && const_cast<Tgis_Note*>(this)->IndexOf(list) >= 0 ? list : nullptr;
}

void Tgis_Note::SetListField(quint32& handle, TStringListElement* value)
{
    // Read through ListField, not the raw handle, so a list that has left the note counts as none
    // and is not handed to the exchange as the old value.
    TStringListElement* field = ListField(handle);
    if (field == value) {
        // The list held already: it stays the only one, and a child.
        if (value && IndexOf(value) < 0) AddElement(value);
        return;
    }
    ExchangeFieldElement(field, value);
    handle = value ? ElementHandle(value) : 0;
}

TStringListElement* Tgis_Note::Images() const { return ListField(m_images); }
void Tgis_Note::SetImages(TStringListElement* value) { SetListField(m_images, value); }
TStringListElement* Tgis_Note::Audios() const { return ListField(m_audios); }
void Tgis_Note::SetAudios(TStringListElement* value) { SetListField(m_audios, value); }

bool Tgis_Note::NoImages() const
{
    TStringListElement* list = Images();
    return !list || list->Count() == 0;
}

bool Tgis_Note::NoAudios() const
{
    TStringListElement* list = Audios();
    return !list || list->Count() == 0;
}

bool Tgis_Note::CheckImages()
{
    // Only a missing list is created; an empty one is kept. The result is true in either case, so
    // afterwards Images() can be used without a null check.
    if (!Images()) {
        auto* list = new TStringListElement();
        list->SetName(QStringLiteral("IMG"));
        SetImages(list);
    }
    return true;
}

bool Tgis_Note::CheckAudios()
{
    if (!Audios()) {
        auto* list = new TStringListElement();
        list->SetName(QStringLiteral("AUD"));
        SetAudios(list);
    }
    return true;
}

TProperties* Tgis_Note::Properties()
{
    auto* field = dynamic_cast<TProperties*>(ElementFromHandle(m_properties));
    if (field && IndexOf(field) >= 0) return field;
    // Properties added as an ordinary child, without the setter, are picked up here and their
    // handle remembered. This caching is why the getter is not const.
    field = FindChild<TProperties>();
    m_properties = field ? ElementHandle(field) : 0;
    return field;
}

void Tgis_Note::SetProperties(TProperties* value)
{
    // Going through the getter also finds properties added without the setter, so they are
    // exchanged and not left beside the new ones.
    TProperties* field = Properties();
    if (field == value) return;
    ExchangeFieldElement(field, value);
    m_properties = value ? ElementHandle(value) : 0;
}

bool Tgis_Note::NoProperties() { return !Properties(); }

// The copy keeps the UUID, so it stands for the same note, not a new one. Only the lists of names
// are copied; the media files are not touched.
Tgis_Note* Tgis_Note::MakeSelfCopy()
{
    auto* copy = new Tgis_Note();
    copy->SetName(GetName());
    copy->Symbol = Symbol;
    copy->Text = Text;
    copy->SetUUID(UUID());
    copy->SetX(X());
    copy->SetY(Y());
    auto* properties = dynamic_cast<TDynamicProperties*>(Properties());
    // The copy gets a property set in any case: an empty one when the source has none or has one
    // that is not TDynamicProperties.
    copy->SetProperties(properties ? properties->MakeSelfCopy() : new TDynamicProperties());
    // An empty list is not carried over, so the copy then has no list at all; NoImages and
    // NoAudios answer the same for both.
    if (!NoImages()) copy->SetImages(Images()->MakeSelfCopy());
    if (!NoAudios()) copy->SetAudios(Audios()->MakeSelfCopy());
    return copy;
}

// ---------------------------------------------------------------- Tgis_PointElement

KAVRA_IMPLEMENT(Tgis_PointElement, "Gis_Notes")

void Tgis_PointElement::DescribeClass(TClassBuilder<Tgis_PointElement>& b)
{
    using P = Tgis_PointElement;
    b.prop(
        "Symbol", [](P* p) { return p->Symbol; }, [](P* p, qint32 v) { p->Symbol = v; });
    b.prop(
        "Comment", [](P* p) { return p->Comment; }, [](P* p, qint32 v) { p->Comment = v; });
    b.prop(
        "Color", [](P* p) { return p->Color; }, [](P* p, qint32 v) { p->Color = v; });
    b.prop(
        "Status", [](P* p) { return p->Status; }, [](P* p, qint32 v) { p->Status = v; });
    b.prop(
        "Group", [](P* p) { return p->Group; }, [](P* p, qint32 v) { p->Group = v; });
}

// ---------------------------------------------------------------- Tgis_NoteTransfer

KAVRA_IMPLEMENT(Tgis_NoteTransfer, "Gis_Notes")

void Tgis_NoteTransfer::DescribeClass(TClassBuilder<Tgis_NoteTransfer>& b)
{
    using T = Tgis_NoteTransfer;
    b.prop(
        "FromDirectory", [](T* t) { return t->FromDirectory; },
        [](T* t, const QString& v) { t->FromDirectory = v; });
    b.prop(
        "ToDirectory", [](T* t) { return t->ToDirectory; },
        [](T* t, const QString& v) { t->ToDirectory = v; });
}

QString Tgis_NoteTransfer::NumberToPropertyName(int number)
{
    // Numbers 0 and 1 are taken by this tool; any other is left to TTool.
    switch (number) {
    case 0:
        return QStringLiteral("FromDirectory");
    case 1:
        return QStringLiteral("ToDirectory");
    default:
        return TTool::NumberToPropertyName(number);
    }
}

void Tgis_NoteTransfer::DoIt()
{
    // Error is set before each check, so an early return leaves the code of the step that stopped:
    // 1 for no input, 2 for an input that is no note, 3 for two automatic directories.
    Error = 1;
    TElement* input = Input();
    if (!input) return;
    Error = 2;
    auto* note = dynamic_cast<Tgis_Note*>(input);
    if (!note) return;
    Error = 3;
    // With both automatic, source and target would be the same root and each file would be copied
    // onto itself.
    if (IsAutomatic(FromDirectory) && IsAutomatic(ToDirectory)) return;
    const QString root = NoteMediaRoot();
    QString from = FromDirectory;
    QString to = ToDirectory;
    // At most one side is automatic by now, hence the else. With root "data/", FromDirectory
    // "AUTO" and ToDirectory "out", the picture "a.jpg" goes from "data/img/a.jpg" to
    // "out/img/a.jpg".
    if (IsAutomatic(from))
        from = root;
    else if (IsAutomatic(to))
        to = root;
    from = WithDelimiter(from);
    to = WithDelimiter(to);
    // MuteFileEvents applies to the sounds only; pictures are copied with 0.
    if (!note->NoImages()) CopyMedia(MediaNames(note->Images()), from, to, QStringLiteral("img"), 0);
    if (!note->NoAudios())
        CopyMedia(MediaNames(note->Audios()), from, to, QStringLiteral("audio"), MuteFileEvents);
    // Zero says that the lists were worked through. The outcome of a single copy stays in its
    // TCopyFile and does not show here.
    Error = 0;
}

// ---------------------------------------------------------------- Tgis_NoteKillData

KAVRA_IMPLEMENT(Tgis_NoteKillData, "Gis_Notes")

void Tgis_NoteKillData::DoIt()
{
    // Codes 1 and 2 mean the same as in Tgis_NoteTransfer.
    Error = 1;
    TElement* input = Input();
    if (!input) return;
    Error = 2;
    auto* note = dynamic_cast<Tgis_Note*>(input);
    if (!note) return;
    // A name that would lead out of the media folder removes nothing.
    const auto kill = [](TStringListElement* list, const QString& folder) {
        for (const QString& name : MediaNames(list)) {
            const QString file = NoteMediaFile(folder, name);
            // Also the case when there is no project directory, so nothing is deleted then.
            if (file.isEmpty()) continue;
            const QString onDisk = dx::paths::resolve(file);
            // A folder of that name or a file already gone is passed over, so running the tool
            // twice does no harm.
            if (QFileInfo(onDisk).isFile()) QFile::remove(onDisk);
        }
    };
    // A note without a list passes null, which MediaNames turns into no names. The entries stay in
    // the note's lists after their files are removed.
    kill(note->Images(), QStringLiteral("img"));
    kill(note->Audios(), QStringLiteral("audio"));
    Error = 0;
}
