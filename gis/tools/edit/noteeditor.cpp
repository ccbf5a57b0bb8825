/*
 * Edits notes pinned to a map layer: a press of the left button picks the note under the pointer
 * or makes a new one, and the release opens a dialog on a copy of it. The dialog's Result decides
 * what follows: 1 writes the copy back, 3 deletes the note, and other values discard the copy.
 * Picking searches a quadtree built at activation and extended as notes are stored or moved.
 * Photos reach the disk at once; lists on the working copy record them until storing hands them to
 * the object model or cancelling removes the files. Dragging changes the original directly and
 * skips the dialog.
 */
#include "gis/tools/edit/noteeditor.h"

#include "core/model/registry.h"
#include "core/tools/world.h"
#include "core/values/dynprops.h"
#include "core/values/values.h"
#include "gis/controls/kavradialog.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/page.h"
#include "gis/index/qtree.h"
#include "gis/notes/notes.h"
#include "gis/projectdialogs/projectdialogs.h"
#include "gis/render/interpret.h"
#include "gis/tools/edit/dialogs.h"
#include "gis/tools/edit/polyeditor.h"
#include "gis/topology/cleaning.h"
#include "gis/units/forestmodel.h"
#include "platform/errors/exception.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {
const char* const kUnitNotes = "Gis_NoteEditor";

// A file about to be read: the host may make it available first.
constexpr int tm_FileBeforeRead = 85;

// AddIMG journals its target in this form and UniqueName compares against the journal as plain
// strings, so both have to build the path here.
QString Joined(const QString& folder, const QString& name) { return folder + QLatin1Char('/') + name; }
}  // namespace

// Lists are found by element name directly in the object model, so the same name leads back to the
// same list. Without a world there is no model to search; the callers here test the result for
// null.
TStringListElement* GlobalFileList(const QString& name)
{
    TWorld* world = World();
    if (!world) return nullptr;
    TEntity* model = world->ObjectModel();
    if (auto* list = dynamic_cast<TStringListElement*>(model->FindElementName(name))) return list;
    auto* list = new TStringListElement();
    list->SetName(name);
    model->AddElement(list);
    return list;
}

// ---------------------------------------------------------------- TGis_NoteDialog

KAVRA_IMPLEMENT(TGis_NoteDialog, kUnitNotes)

void TGis_NoteDialog::DescribeClass(TClassBuilder<TGis_NoteDialog>& b)
{
    using D = TGis_NoteDialog;
    b.readOnly("Note", &D::Note).never();
    b.readOnly("Files_New", &D::Files_New).never();
    b.readOnly("Files_Delete", &D::Files_Delete).never();
}

Tgis_Note* TGis_NoteDialog::Note() const { return dynamic_cast<Tgis_Note*>(Input()); }

// The journal is a named child of the working copy and goes away with it. StoreNote and
// StornoCHanges find it again by the same literal names, so a name changed on one side only would
// silently lose the record of the files.
TStringListElement* TGis_NoteDialog::Journal(const char* name)
{
    Tgis_Note* note = Note();
    if (!note) return nullptr;
    const QString listName = QString::fromLatin1(name);
    if (auto* list = dynamic_cast<TStringListElement*>(note->FindElementName(listName))) return list;
    auto* list = new TStringListElement();
    list->SetName(listName);
    note->AddElement(list);
    return list;
}

TStringListElement* TGis_NoteDialog::Files_New() { return Journal("Files_New"); }
TStringListElement* TGis_NoteDialog::Files_Delete() { return Journal("Files_Delete"); }

// Without a project data folder there is no media folder: empty, never a
// folder under the working directory.
QString TGis_NoteDialog::IMGPath() const
{
    const QString root = NoteMediaRoot();
    // The subfolder is appended without a separator, so the root has to end with one.
    return root.isEmpty() ? root : root + QStringLiteral("img");
}
QString TGis_NoteDialog::AUDPath() const
{
    const QString root = NoteMediaRoot();
    return root.isEmpty() ? root : root + QStringLiteral("audio");
}
QString TGis_NoteDialog::GetFullIMGPath(const QString& fileName) const
{
    // The bare file name from the note's list goes in; an empty result means that the name has no
    // file inside the media folder, and callers have to test for it.
    return NoteMediaFile(QStringLiteral("img"), fileName);
}
QString TGis_NoteDialog::GetFullAUDPath(const QString& fileName) const
{
    return NoteMediaFile(QStringLiteral("audio"), fileName);
}

// The note's UUID keeps names from different notes apart, and the time stamp has a resolution of
// one second. The loop settles the rest: n = 1 tries the plain name "B.jpg", and if that is taken
// n = 2 tries "B_2.jpg", and so on until a free one is found. Only the name is returned, without
// the folder.
QString TGis_NoteDialog::UniqueName(const QString& prefix, const QString& extension, const QString& folder)
{
    Tgis_Note* note = Note();
    const QString base
        = prefix + (note ? note->UUID() : QString()) + Now().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    // Two files in the same second must not meet under one name: a name
    // that lies in the folder or that this dialog gave already is taken.
    TStringListElement* issued = Files_New();
    const QStringList given = issued ? issued->CreateStringList() : QStringList();
    for (int n = 1;; ++n) {
        const QString name = base + (n == 1 ? QString() : QStringLiteral("_%1").arg(n)) + extension;
        const QString full = Joined(folder, name);
        if (!QFileInfo::exists(full) && !given.contains(full)) return name;
    }
}

QString TGis_NoteDialog::GetUniquePhotoName(const QString& extension)
{
    return UniqueName(QStringLiteral("MLIMG_"), extension, IMGPath());
}

QString TGis_NoteDialog::GetUniqueAudioName()
{
    return UniqueName(QStringLiteral("MLAUD_"), QStringLiteral(".mp3"), AUDPath());
}

// The picture is copied first, then journaled, then listed in the note. A failed step throws
// before anything is recorded, so neither the journal nor the note can mention a file that was not
// copied.
QString TGis_NoteDialog::AddIMG(const QString& source)
{
    Tgis_Note* note = Note();
    if (!note || !QFileInfo(source).isFile()) return QString();
    const QString suffix = QFileInfo(source).suffix();
    // suffix() gives only the part after the last dot, without the dot: "a.b.JPG" yields "JPG" and
    // the new name ends in ".JPG". A source without a suffix gets a name without one.
    const QString name = GetUniquePhotoName(suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    const QString folder = IMGPath();
    if (folder.isEmpty())
        throw Exception(QStringLiteral("Projekt nemá datovou složku: fotografii nelze uložit"));
    if (!QDir().mkpath(folder)) throw Exception(QStringLiteral("Nelze vytvořit složku ") + folder);
    const QString target = Joined(folder, name);
    QFile file(source);
    // QFile::copy does not overwrite an existing target but fails, so a name taken in the meantime
    // ends in the exception and not in a lost picture.
    if (!file.copy(target)) throw Exception(file.errorString());
    // The journal takes the full path because StornoCHanges removes files straight from it, while
    // the note below keeps only the bare name, which is resolved against the media folder when
    // needed.
    Files_New()->AddString(target);
    // The image list may not exist yet, as the null tests elsewhere show, so it is asked for
    // before Images() is used.
    note->CheckImages();
    note->Images()->AddNameString(name, QStringLiteral("foto"));
    return name;
}

// Takes one entry out of the note's list and journals its file as given up. Nothing is erased from
// disk here, so a cancelled dialog loses no picture. A missing list or an index outside
// 0..Count()-1 is ignored.
void TGis_NoteDialog::Forget(TStringListElement* list, int index, const QString& folder)
{
    if (!list || index < 0 || index >= list->Count()) return;
    // The name has to be read before the entry is freed.
    const QString name = list->GetNameAtIndex(index);
    list->FreeElementIndex(index);
    // A name that leads out of the media folder deletes nothing.
    const QString file = NoteMediaFile(folder, name);
    if (!file.isEmpty()) Files_Delete()->AddString(file);
}

void TGis_NoteDialog::DelIMGIndex(int index)
{
    if (Tgis_Note* note = Note()) Forget(note->Images(), index, QStringLiteral("img"));
}

void TGis_NoteDialog::DelIMG(const QString& fileName)
{
    Tgis_Note* note = Note();
    TStringListElement* list = note ? note->Images() : nullptr;
    if (!list) return;
    int index = -1;
    if (list->GetStringElementByName(fileName, index)) Forget(list, index, QStringLiteral("img"));
}

void TGis_NoteDialog::DelAUDIndex(int index)
{
    if (Tgis_Note* note = Note()) Forget(note->Audios(), index, QStringLiteral("audio"));
}

void TGis_NoteDialog::DelAUD(const QString& fileName)
{
    Tgis_Note* note = Note();
    TStringListElement* list = note ? note->Audios() : nullptr;
    if (!list) return;
    int index = -1;
    if (list->GetStringElementByName(fileName, index)) Forget(list, index, QStringLiteral("audio"));
}

// Announces each media file in turn and lets the message be handled before the next one, so the
// host can fetch the files before the window shows them. Names without a valid media path are
// skipped.
void TGis_NoteDialog::CHeckMedia()
{
    Tgis_Note* note = Note();
    if (!note) return;
    const std::pair<TStringListElement*, QString> lists[]
        = {{note->Images(), QStringLiteral("img")}, {note->Audios(), QStringLiteral("audio")}};
    for (const auto& [list, folder] : lists)
        for (int i = 0; list && i < list->Count(); ++i) {
            const QString file = NoteMediaFile(folder, list->GetNameAtIndex(i));
            if (file.isEmpty()) continue;
            PostTextMsg(tm_FileBeforeRead, file);
            ProcessPendingMessages();
        }
}

// Three ways through: with DontShowForm the base dialog runs alone and no media is announced; with
// a handler installed the handler supplies Result and no window opens; otherwise the form is
// filled with the note and run.
void TGis_NoteDialog::DoIt()
{
    Tgis_Note* note = Note();
    if (!note) return;
    if (DontShowForm) {
        TKavraDialog::DoIt();
        return;
    }
    CHeckMedia();
    if (OnUserNoteDialog) {
        // A handler that leaves the result alone thus returns 0, which the editor treats as a
        // cancel.
        int result = 0;
        OnUserNoteDialog(NewObject, this, note, result);
        Result = result;
        return;
    }
    SetCaption((NewObject ? QStringLiteral("Nová Poznámka: ") : QStringLiteral("Stará Poznámka: "))
        + note->GetName());
    // The form is requested before the panel is used, because m_panel is assigned only in
    // CreateForm.
    Form();
    if (m_panel) m_panel->ShowNote(note, NewObject);
    TKavraDialog::DoIt();
}

TGis_NoteDialog::TGis_NoteDialog() = default;

// The panel was created with references to the form and to this dialog, so it goes first, while
// the base part of the dialog still exists.
TGis_NoteDialog::~TGis_NoteDialog() { m_panel.reset(); }

// Without an installed factory, or when the base form is not a TDialogForm, m_panel stays empty
// and DoIt runs the plain dialog window.
std::unique_ptr<TToolForm> TGis_NoteDialog::CreateForm()
{
    std::unique_ptr<TToolForm> form = TKavraDialog::CreateForm();
    if (auto* dialog = dynamic_cast<TDialogForm*>(form.get()))
        if (TEditDialogFactory* factory = EditDialogFactory())
            m_panel = factory->CreateNotePanel(*dialog, *this);
    return form;
}

// ---------------------------------------------------------------- TGis_Note_Editor

KAVRA_IMPLEMENT(TGis_Note_Editor, kUnitNotes)

void TGis_Note_Editor::DescribeClass(TClassBuilder<TGis_Note_Editor>& b)
{
    using E = TGis_Note_Editor;
    b.prop(
        "LevelName", [](E* e) { return e->LevelName; }, [](E* e, const QString& v) { e->LevelName = v; });
    b.prop(
        "PixelTolerance", [](E* e) { return e->PixelTolerance; },
        [](E* e, qint32 v) { e->PixelTolerance = v; });
    b.prop(
        "SkipConfirm", [](E* e) { return e->SkipConfirm; }, [](E* e, bool v) { e->SkipConfirm = v; });
}

TGis_Note_Editor::~TGis_Note_Editor() = default;

TEntity* TGis_Note_Editor::Level() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_level)); }

TRectEntityQTree* TGis_Note_Editor::LevelQT() const
{
    return dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_levelQT));
}

// The note being edited is the editor's Output: the layer's own object for an existing note, or a
// fresh one that no layer holds until StoreNote files it.
Tgis_Note* TGis_Note_Editor::Note() const { return dynamic_cast<Tgis_Note*>(Output()); }

Tgis_Note* TGis_Note_Editor::NoteCopy() const { return dynamic_cast<Tgis_Note*>(ElementFromHandle(m_copy)); }

// Swaps the working copy. The new one is held before the old one is released, and passing null
// just lets go of the current copy. Files the copy has journaled are not touched here; removing
// them is the work of StornoCHanges.
void TGis_Note_Editor::SetNoteCopy(Tgis_Note* copy)
{
    TElement* old = ElementFromHandle(m_copy);
    m_copy = ElementHandle(copy);
    Hold(copy);
    if (old && old != copy) Release(old);
}

// The selector is made on first use and added to the editor as a child; later calls find it
// through its handle.
TForestModelSelector* TGis_Note_Editor::FMSelector()
{
    if (auto* s = dynamic_cast<TForestModelSelector*>(ElementFromHandle(m_selector))) return s;
    auto* s = new TForestModelSelector();
    s->SetFrameClassName(QStringLiteral("Tgis_PorostniSkupina"));
    s->FindInput();
    AddElement(s);
    m_selector = ElementHandle(s);
    return s;
}

// Runs the selector at the point and joins four properties of the unit found. Values "12", "B",
// "a" and "7" give "12Ba 7", with a space only before the last one.
QString TGis_Note_Editor::NameAt(double x, double y)
{
    TForestModelSelector* selector = FMSelector();
    selector->X = x;
    selector->Y = y;
    selector->DoIt();
    TElement* unit = selector->ActualFrame();
    if (!unit) return QStringLiteral("Mimo les");
    auto text = [unit](const char* name) { return unit->GetPropertyStringByName(QString::fromLatin1(name)); };
    return text("Oddeleni") + text("Dilec") + text("Porost") + QLatin1Char(' ') + text("Skupina");
}

// Indexes the valid rectangle entities of the layer so that the pointer search need not walk the
// whole layer. The new tree is complete and held before the old one is released.
void TGis_Note_Editor::PrepareQTree()
{
    TEntity* level = Level();
    if (!level) return;
    StartProgress(QStringLiteral("Příprava vrstev..."), 0, 1);
    auto* tree = new TRectEntityQTree();
    tree->SetName(QStringLiteral("LEVEL QT"));
    for (int i = 0; i < level->Count(); ++i)
        if (auto* r = dynamic_cast<TRectEntity*>(level->Get(i)); r && r->IsValid()) tree->Extend(r);
    TElement* old = ElementFromHandle(m_levelQT);
    m_levelQT = ElementHandle(tree);
    Hold(tree);
    if (old) Release(old);
    EndProgress();
}

void TGis_Note_Editor::RegisterCursors()
{
    // These names serve the indexes 0, 1 and 2 used with SetCursorIndex in this class.
    for (const char* name : {"NOTE_NEW", "NOTE_OLD", "BAKULE"}) NewCursorname(QString::fromLatin1(name));
}

// Finds the layer by name at each activation and stops when there is none. The index is built only
// the first time a layer is found; after that StoreNote keeps it current, so a reactivation need
// not read the whole layer again.
void TGis_Note_Editor::On_Activate()
{
    TEntity* level = FindLevel(LevelName);
    m_level = ElementHandle(level);
    if (!level) return;
    SetHighActivity(true);
    // While this status lasts, the mouse handlers return early, so a click that arrives during the
    // preparation cannot work with a half-built index.
    EditorStatus = gesPrepare;
    if (!m_wasActive) PrepareQTree();
    m_wasActive = true;
    EditorStatus = gesSelect;
    // CHangeSelectCursor gives up while the finder is busy, so a flag left over from before would
    // stop picking altogether.
    QTFinder()->SetStatusBit(TTool::stBusy, false);
    TGraphicEditor::On_Activate();
    FMSelector()->FindInput();
    SetHighActivity(false);
    // Zero means not set. The value is in pixels and is turned into model units at each search, so
    // the catch distance on screen stays the same at different scales.
    if (PixelTolerance == 0) PixelTolerance = 20;
}

void TGis_Note_Editor::CHangeSelectCursor()
{
    TFindRectEntityInQTreeByXY* finder = QTFinder();
    if (finder->Busy()) return;
    // The old output is cleared along with setting the new input, because a search that finds
    // nothing, or no index at all, must not leave the previous hit as the candidate.
    finder->SetInput(LevelQT());
    finder->SetOutput(nullptr);
    finder->X = X;
    finder->Y = Y;
    finder->Tolerance = ModelLength(PixelTolerance);
    if (LevelQT()) finder->DoIt();
    auto* note = dynamic_cast<Tgis_Note*>(finder->Output());
    // The candidate is remembered as a handle, and the next mouse press takes its note from here
    // without searching again.
    m_candidate = ElementHandle(note);
    SetCursorIndex(note ? 1 : 0);
}

void TGis_Note_Editor::On_tm_MouseMove(TKavraMessage*& message, bool&)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    TPageProjection* p = Projection();
    if (!m || !p || EditorStatus != gesSelect) return;
    X = p->GetModelX(m->FX);
    Y = p->GetModelY(m->FY);
    CHangeSelectCursor();
}

// Prepares the edit but opens nothing: a picked note becomes both Input and Output, while a click
// on free ground clears Input and puts a new note into Output. The dialog waits for the release,
// since the press may turn out to be the start of a drag.
void TGis_Note_Editor::On_tm_MouseDown(TKavraMessage*& message, bool& handled)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    TPageProjection* p = Projection();
    if (!m || !p || EditorStatus == gesPrepare || EditorStatus == gesSetup || ZeroActivity()) return;
    SetHighActivity(true);
    handled = true;
    m_moved = false;
    if (m->FButton != mbLeft) return;
    auto* candidate = dynamic_cast<Tgis_Note*>(ElementFromHandle(m_candidate));
    SetInput(candidate);
    if (candidate) {
        SetOutput(candidate);
        return;
    }
    const double x = p->GetModelX(m->FX), y = p->GetModelY(m->FY);
    // The new note is not yet in the layer or the index; StoreNote adds it only when the dialog
    // accepts it with some content.
    auto* note = new Tgis_Note();
    note->SetMinX(x);
    note->SetMinY(y);
    note->CreateUUID();
    note->SetName(NameAt(x, y));
    SetOutput(note);
}

void TGis_Note_Editor::On_tm_MouseUp(TKavraMessage*& message, bool& handled)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    if (!m || EditorStatus == gesPrepare || (ZeroActivity() && !HighActivity())) return;
    handled = true;
    if (m->FButton != mbLeft) return;
    if (EditorStatus == gesSetup) {
        EditorStatus = gesSelect;
        return;
    }
    Tgis_Note* note = Note();
    TKavraDialog* dialog = Dialog();
    // A note that was dragged since the press opens no dialog.
    if (!note || !dialog || m_moved) {
        SetHighActivity(false);
        return;
    }
    // The dialog works on a copy, so cancelling needs no undo on the original.
    SetNoteCopy(note->MakeSelfCopy());
    dialog->NewObject = NewObject();
    dialog->SetInput(NoteCopy());
    dialog->DoIt();
    // Kept in a member because StoreNote reads it again to decide whether a new note was accepted.
    m_result = dialog->Result;
    if (m_result == 1)
        StoreNote(false);
    else if (m_result == 3)
        DeleteNote();
    else
        StornoCHanges();
    SetHighActivity(false);
}

// Writes the edit into the real note. A new note is first added to the layer and the index. Then
// either the move is finished, with layer and index adjusted, or the content is taken from the
// working copy. In both cases the note gets a new time stamp and the current UID, the editor lets
// go of it, and owners are told to redraw.
void TGis_Note_Editor::StoreNote(bool afterMove)
{
    Tgis_Note* note = Note();
    Tgis_Note* copy = NoteCopy();
    TEntity* level = Level();
    if (!note) return;
    if (NewObject()) {
        // The test looks at the copy, since that is where the dialog wrote. Text made of spaces
        // alone counts as empty, and a symbol without text, media or properties is not enough to
        // keep a new note.
        const bool empty = !copy
            || (copy->Text.trimmed().isEmpty() && copy->NoImages() && copy->NoAudios()
                && (copy->NoProperties() || copy->Properties()->Count() == 0));
        if (m_result != 1 || empty) {
            if (m_result == 1)
                dx::ui::ui().message(
                    QStringLiteral("Poznámka neobsahuje žádné relevantní údaje - takže nic!"));
            StornoCHanges();
            SetOutput(nullptr);
            return;
        }
        if (level) {
            level->AddElement(note);
            if (auto* r = dynamic_cast<TRectEntity*>(level)) r->UpdateRect(note);
        }
        if (TRectEntityQTree* tree = LevelQT()) tree->Extend(note);
    }
    note->SetTimeStamp(NowAsDateTime());
    if (TWorld* world = World()) note->SetUID(world->UID);
    if (afterMove) {
        if (auto* r = dynamic_cast<TRectEntity*>(level)) r->UpdateRect(note);
        if (TRectEntityQTree* tree = LevelQT()) {
            // The index is sorted by position, so a moved note has to leave its old leaves before
            // it is entered again. Top() limits this to leaves of this tree and leaves the layer
            // alone. The loop runs backwards because each removal shortens the owner list.
            for (int i = note->GetOwnersCount() - 1; i >= 0; --i)
                if (auto* leaf = dynamic_cast<TQTree*>(note->GetOwnerEntity(i)); leaf && leaf->Top() == tree)
                    leaf->RemoveElement(note);
            tree->Extend(note);
        }
    } else if (copy) {
        note->Symbol = copy->Symbol;
        note->Text = copy->Text;
        if (TProperties* props = copy->Properties()) {
            // The properties object is moved, not copied: it has to leave the copy first, or it
            // would go away with the copy below.
            copy->RemoveElement(props);
            note->SetProperties(props);
        }
        TStringListElement* images = copy->Images();
        TStringListElement* audios = copy->Audios();
        note->SetImages(images ? images->MakeSelfCopy() : nullptr);
        note->SetAudios(audios ? audios->MakeSelfCopy() : nullptr);
        // The journals pass to the object model before the copy that owns them is dropped. From
        // then on the files are no longer this dialog's to remove.
        for (const char* name : {"Files_New", "Files_Delete"}) {
            auto* own = dynamic_cast<TStringListElement*>(copy->FindElementName(QString::fromLatin1(name)));
            TStringListElement* global = GlobalFileList(QString::fromLatin1(name));
            if (own && global)
                for (const QString& file : own->CreateStringList()) global->AddString(file);
        }
    }
    SetNoteCopy(nullptr);
    // The layer holds the note now: the editor lets go of it.
    SetOutput(nullptr);
    PostMsgToOwners(tm_ReView, nullptr, false);
    PostMsg(tm_ModelChanged, nullptr, nullptr, false);
    ProcessPendingMessages();
}

// Only files copied in during this dialog are erased. The copy's "Files_Delete" list is simply
// dropped, so pictures the user took out of the note stay on disk and in the original.
void TGis_Note_Editor::StornoCHanges()
{
    Tgis_Note* copy = NoteCopy();
    if (!copy) return;
    if (auto* added = dynamic_cast<TStringListElement*>(copy->FindElementName(QStringLiteral("Files_New"))))
        for (const QString& file : added->CreateStringList())
            if (QFileInfo::exists(file)) QFile::remove(file);
    SetNoteCopy(nullptr);
}

// Deletes the original note after a confirmation, unless SkipConfirm is set. Answering no also
// discards the edits made in the dialog.
void TGis_Note_Editor::DeleteNote()
{
    Tgis_Note* note = Note();
    if (!note) return;
    if (!SkipConfirm && !ConfirmYesNo(QStringLiteral("Opravdu chcete poznámku odstranit?"))) {
        StornoCHanges();
        return;
    }
    if (TStringListElement* deleted = GlobalFileList(QStringLiteral("Files_Delete"))) {
        // The original's lists are read, not the copy's, because the user may already have taken
        // entries out of the copy. Files added in this dialog are removed by StornoCHanges below.
        const std::pair<TStringListElement*, QString> lists[]
            = {{note->Images(), QStringLiteral("img")}, {note->Audios(), QStringLiteral("audio")}};
        for (const auto& [list, folder] : lists)
            for (int i = 0; list && i < list->Count(); ++i)
                if (const QString file = NoteMediaFile(folder, list->GetNameAtIndex(i)); !file.isEmpty())
                    deleted->AddString(file);
    }
    StornoCHanges();
    // The identifier is recorded as deleted while the note still exists to supply it.
    if (auto* collection = dynamic_cast<TGeometryElementCollection*>(Level()))
        collection->AddDeletedUUID(note->UUID());
    RemoveElementOwners(note);
    // The editor held it as the last: nobody holds it now.
    TSuperList::FreeItem(note);
    PostMsgToOwners(tm_ReView, nullptr, false);
    PostMsg(tm_ModelChanged, nullptr, nullptr, false);
    ProcessPendingMessages();
}

void TGis_Note_Editor::On_tm_StartDrag(TKavraMessage*& message, bool& handled)
{
    TGraphicEditor::On_tm_StartDrag(message, handled);
    SetCursorIndex(2);
}

// Shifts the original note itself, not a copy. The layer rectangle and the index keep the old
// place until StoreNote(true) runs at the drop.
void TGis_Note_Editor::MoveNote(TKavraMessage* message)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    TPageProjection* p = Projection();
    Tgis_Note* note = Note();
    if (!m || !p || !note) return;
    note->SetMinX(p->GetModelX(m->FX));
    note->SetMinY(p->GetModelY(m->FY));
    m_moved = true;
}

void TGis_Note_Editor::On_tm_DragOver(TKavraMessage*& message, bool& handled)
{
    if (IsDraged || !Note()) return;
    handled = true;
    // Handling pending messages may bring in another drag message; the flag makes that nested call
    // return at once.
    IsDraged = true;
    ProcessPendingMessages();
    MoveNote(message);
    IsDraged = false;
}

void TGis_Note_Editor::On_tm_DragDrop(TKavraMessage*& message, bool& handled)
{
    Tgis_Note* note = Note();
    IsDraged = false;
    if (!note) return;
    handled = true;
    SetCursorIndex(NewObject() ? 0 : 1);
    MoveNote(message);
    // The name comes from the place, so a move to another stand renames the note.
    note->SetName(NameAt(note->X(), note->Y()));
    if (!NewObject()) StoreNote(true);
    SetHighActivity(false);
}
