#pragma once
// The text editor: edits the map texts of one level (and of the level of
// the same name in auxiliary projects). A click on empty map creates a new
// text with the text and style typed into the text dialog, a drag moves a
// text, Shift+click or the dialog's "Otočit" turns a text with the mouse
// until the next click, and the dialog edits, copies or deletes a text. The
// texts are drawn as feedback with the stroke fonts of the symbol
// directory: XOR while they move or turn, black when they are filed.
//
// A text being changed leaves its level and the editor's index and is
// filed back into the level it came from: the edited level, or the level
// of that name in an auxiliary project. A text of an auxiliary level named
// otherwise is filed back into the layer that held it.
#include "gis/geometry/doublecoord.h"
#include "gis/tools/edit/grapheditor.h"

#include <memory>

class TBGIFont;
class TOrvikTextElement;
class TRectEntityQTree;
class TSymbolSink;

class TSimpleTextEditor : public TGraphicEditor {
    KAVRA_CLASS(TSimpleTextEditor, TGraphicEditor)
public:
    TSimpleTextEditor();
    ~TSimpleTextEditor() override;
    static void DescribeClass(TClassBuilder<TSimpleTextEditor>& b);

    QString LevelName() const { return m_levelName; }
    void SetLevelName(const QString& name);
    QString AuxProjectsName;
    QString AuxLevelName;
    qint32 PixelTolerance = 0;

    TEntity* Level() const;
    TEntity* AuxProjects() const;
    TRectEntityQTree* LevelQT() const;
    // The text under the pointer or under edit.
    TOrvikTextElement* Text() const;
    // The stroke font bound to the device, made when first asked for.
    TBGIFont* BGIF();
    // The region drawn again after a change.
    const TDoubleRect& R() const { return m_r; }
    double X = 0, Y = 0;
    bool DragBusy = false;

    // Indexes the texts of the level and of the auxiliary projects' levels,
    // each with its outline measured.
    virtual void PrepareQTree();
    // The text's outline rectangle and its anchor as its reference point.
    void CHeckRectangle(TOrvikTextElement* text);
    // The text in XOR (xorMode) or in the pen's colour; a font that cannot
    // be loaded is logged and draws nothing.
    void DrawText(bool xorMode);
    // The text in the colour in copy mode (0 black, 16777215 wipes it out).
    void ReDraw(qint32 color);
    // A copy 10 model units further on both axes, filed beside its source;
    // it becomes the text under edit.
    void CreateCopy();
    // The level the text goes back into and the auxiliary project it
    // belongs to (none for the edited level).
    void FindLevel_ProjectEntity(TOrvikTextElement* text, TEntity*& level, TEntity*& project) const;
    void CHangeSelectCursor();
    void CHangeSetupCursor();

    void XORDraw() override { DrawText(true); }
    void RegisterCursors() override;
    void On_Activate() override;
    bool IsPossibleToDeactivate() override { return EditorStatus != gesPrepare; }
    void On_tm_MouseDown(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseMove(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseUp(TKavraMessage*& message, bool& handled) override;
    void On_tm_DragOver(TKavraMessage*& message, bool& handled) override;
    void On_tm_DragEnd(TKavraMessage*& message, bool& handled) override;

private:
    // Fills the font's record from the text (a Windows text as Latin 2).
    void FillTextInfo(TOrvikTextElement* text);
    // Takes the text out of every owner and files it into the level and
    // the index with its outline measured again.
    void Refile(TOrvikTextElement* text, TEntity* level);
    void PostRegion();
    void RunDialog(TKavraMouseEvent* m);

    QString m_levelName;
    quint32 m_level = 0;
    quint32 m_auxProjects = 0;
    quint32 m_levelQT = 0;
    std::unique_ptr<TBGIFont> m_font;
    std::unique_ptr<TSymbolSink> m_sink;
    TDevice* m_fontDevice = nullptr;
    TDoubleRect m_r;
    bool m_prepared = false;
};

// A dialog's text in the code page of a text: code page 852 bytes for
// Latin 2 (held one byte a character), Windows-1250 bytes otherwise; and
// back.
QString TextForCodePage(const QString& typed, int codePage);
QString TextFromCodePage(const QString& stored, int codePage);
