#pragma once
// GIS notes and point elements of user layers. A note is a point on the
// map with a text, a symbol number, free dynamic properties and the names
// of its media files: pictures in the subfolder "img" and sound recordings
// in "audio" of a media root. Two tools copy a note's media from one root
// to another and delete them from the project's data folder.
#include "core/tools/tool.h"
#include "gis/geometry/geometry.h"

class TProperties;
class TStringListElement;

class Tgis_Note : public TPointElement {
    KAVRA_CLASS(Tgis_Note, TPointElement)
public:
    static void DescribeClass(TClassBuilder<Tgis_Note>& b);

    // An element that is already a child is not linked a second time.
    void AddElement(TElement* element) override;

    // The lists of picture ("IMG") and sound ("AUD") file names, children
    // of the note; none while the note has none. Setting one frees the
    // former list and takes the new one as the list and as a child.
    TStringListElement* Images() const;
    void SetImages(TStringListElement* value);
    TStringListElement* Audios() const;
    void SetAudios(TStringListElement* value);
    // True when the list is missing or empty.
    bool NoImages() const;
    bool NoAudios() const;
    // Gives the note an empty list when it has none; always true.
    bool CheckImages();
    bool CheckAudios();

    // The note's dynamic properties: its first child of that class.
    TProperties* Properties();
    void SetProperties(TProperties* value);
    bool NoProperties();

    // A new note with the same name, symbol, text, identifier and
    // reference point, a copy of the properties (empty ones when the note
    // has none) and copies of the lists that are not empty. It is added
    // nowhere; the caller owns it.
    Tgis_Note* MakeSelfCopy();

    QString Text;
    qint32 Symbol = 0;

private:
    TStringListElement* ListField(quint32 handle) const;
    void SetListField(quint32& handle, TStringListElement* value);
    quint32 m_images = 0;
    quint32 m_audios = 0;
    quint32 m_properties = 0;
};

// A plain attributed point of user layers.
class Tgis_PointElement : public TPointElement {
    KAVRA_CLASS(Tgis_PointElement, TPointElement)
public:
    static void DescribeClass(TClassBuilder<Tgis_PointElement>& b);
    qint32 Symbol = 0;
    qint32 Comment = 0;
    qint32 Color = 0;
    qint32 Status = 0;
    qint32 Group = 0;
};

// Copies the media files of the note given as input from the media root
// FromDirectory to the media root ToDirectory (the subfolders "img" and
// "audio" are made when missing). A root that is empty or "AUTO" (any
// case) is the project's data folder; both cannot be. Error: 1 no input,
// 2 the input is no note, 3 both roots automatic, 0 done (a missing
// source file is skipped).
class Tgis_NoteTransfer : public TTool {
    KAVRA_CLASS(Tgis_NoteTransfer, TTool)
public:
    static void DescribeClass(TClassBuilder<Tgis_NoteTransfer>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString FromDirectory;
    QString ToDirectory;
};

// Deletes the media files of the note given as input from the project's
// data folder; the note's lists stay as they are. Error: 1 no input, 2 the
// input is no note, 0 done.
class Tgis_NoteKillData : public TTool {
    KAVRA_CLASS(Tgis_NoteKillData, TTool)
public:
    void DoIt() override;
};

// The project's data folder with a trailing separator, where the media of
// the open project's notes lie; empty without a project.
QString NoteMediaRoot();

// The full path of the media file a note names in one of the media folders
// ("img", "audio") under the media root. Empty when there is no project
// data folder or when the name is no plain file name (a folder part, "..")
// and would lead out of the media folder.
QString NoteMediaFile(const QString& folder, const QString& name);
