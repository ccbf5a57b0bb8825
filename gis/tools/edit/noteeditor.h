#pragma once
// Map notes: field notes pinned to the map with a text, a symbol, photos
// and recordings. The note editor places a new note with a click (named
// after the stand group under it, "Mimo les" outside the forest), opens one
// with a click and moves one by dragging; its dialog edits a working copy
// of the note. Media files lie beside the project ("img" and "audio" of the
// project's data folder) and are settled only when the project data is
// saved or discarded: every file copied in is listed as new, every file
// given up as to be deleted (the global lists "Files_New" and
// "Files_Delete"); a cancelled dialog deletes what it copied in at once.
#include "gis/controls/kavradialog.h"
#include "gis/tools/edit/grapheditor.h"

#include <QDateTime>

#include <functional>
#include <memory>

class TForestModelSelector;
class TRectEntityQTree;
class TStringListElement;
class Tgis_Note;

class TNoteDialogPanel;

class TGis_NoteDialog : public TKavraDialog {
    KAVRA_CLASS(TGis_NoteDialog, TKavraDialog)
public:
    TGis_NoteDialog();
    ~TGis_NoteDialog() override;
    static void DescribeClass(TClassBuilder<TGis_NoteDialog>& b);
    // The note's window (its text, photos, recordings and "Smazat
    // Poznámku", result 3) over the dialog window, when the windows are
    // installed.
    std::unique_ptr<TToolForm> CreateForm() override;
    // Nothing without a note; a handler answers instead of the window.
    void DoIt() override;

    // The working copy the dialog edits: its Input.
    Tgis_Note* Note() const;
    // The copy's own journal of files copied in and given up (full paths),
    // made when first asked for.
    TStringListElement* Files_New();
    TStringListElement* Files_Delete();

    // Copies the picture into the note's photo folder under a name of its
    // own; the new name, empty when the source does not exist. A copy that
    // fails raises an error with the system's reason.
    QString AddIMG(const QString& source);
    QString AddAUD(const QString&) { return QString(); }
    void DelIMG(const QString& fileName);
    void DelIMGIndex(int index);
    void DelAUD(const QString& fileName);
    void DelAUDIndex(int index);
    QString IMGPath() const;
    QString AUDPath() const;
    QString GetFullIMGPath(const QString& fileName) const;
    QString GetFullAUDPath(const QString& fileName) const;
    // "MLIMG_" + the note's identifier + the time stamp + the extension; a
    // name that a file of the folder or an earlier photo of this dialog
    // already has gets "_2", "_3" ... before the extension.
    QString GetUniquePhotoName(const QString& extension);
    QString GetUniqueAudioName();
    // Message 85 with the full path of every photo and recording.
    void CHeckMedia();

    // The clock of the names' time stamps.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    std::function<void(bool isNew, TGis_NoteDialog* dialog, Tgis_Note* note, int& result)> OnUserNoteDialog;

private:
    std::unique_ptr<TNoteDialogPanel> m_panel;
    TStringListElement* Journal(const char* name);
    void Forget(TStringListElement* list, int index, const QString& folder);
    QString UniqueName(const QString& prefix, const QString& extension, const QString& folder);
};

class TGis_Note_Editor : public TGraphicEditor {
    KAVRA_CLASS(TGis_Note_Editor, TGraphicEditor)
public:
    ~TGis_Note_Editor() override;
    static void DescribeClass(TClassBuilder<TGis_Note_Editor>& b);

    QString LevelName;
    qint32 PixelTolerance = 0;
    bool SkipConfirm = false;
    TEntity* Level() const;
    TRectEntityQTree* LevelQT() const;
    Tgis_Note* Note() const;
    Tgis_Note* NoteCopy() const;
    TForestModelSelector* FMSelector();
    double X = 0;
    double Y = 0;
    bool IsDraged = false;

    void PrepareQTree();
    void CHangeSelectCursor();
    // Files the note (a new one into the layer and its index) with the
    // working copy's content, or after a move only its place.
    void StoreNote(bool afterMove);
    void DeleteNote();
    // Deletes what the dialog copied in and drops the working copy.
    void StornoCHanges();
    // The stand group's label at the point, "Mimo les" outside the forest.
    QString NameAt(double x, double y);

    void RegisterCursors() override;
    void On_tm_MouseDown(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseUp(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseMove(TKavraMessage*& message, bool& handled) override;
    void On_tm_StartDrag(TKavraMessage*& message, bool& handled) override;
    void On_tm_DragOver(TKavraMessage*& message, bool& handled) override;
    void On_tm_DragDrop(TKavraMessage*& message, bool& handled) override;
    void On_Activate() override;
    bool IsPossibleToDeactivate() override { return true; }

private:
    void SetNoteCopy(Tgis_Note* copy);
    void MoveNote(TKavraMessage* message);
    int m_result = 0;
    quint32 m_level = 0;
    quint32 m_levelQT = 0;
    quint32 m_copy = 0;
    quint32 m_selector = 0;
    quint32 m_candidate = 0;
    bool m_wasActive = false;
    bool m_moved = false;
};

// The global journal list of that name in the object model ("Files_New",
// "Files_Delete"), made when missing.
TStringListElement* GlobalFileList(const QString& name);
