#pragma once
// The link-loop editors of the forest-unit map. A link loop is a small
// symbol across a border line that shows that the areas on both sides
// belong together: a line of the detail layer (DET) that carries one lies
// in the link-loop layer (SLU), its symbol number in Symbol, placed at the
// line's reference point and angle.
//
// TSluckovani moves a line from DET to SLU by a click on it (the loop at
// the click), back by a click on an SLU line, and in repair mode turns,
// moves, shows or hides the loop of an SLU line. TPulslucky places a pair
// of half loops, two point symbols facing each other on two DET lines,
// and deletes a pair with one click.
#include "gis/controls/kavradialog.h"
#include "gis/tools/edit/grapheditor.h"

#include <functional>
#include <memory>
#include <vector>

class TBooleanTool;
class TGeometry;
class TOrvikLineElement;
class TOrvikPointElement;
class TOrvikSymbols;
class TPointLineSnapTool;
class TRectEntityQTree;
class TSymbolSink;

enum TSluckovaniStatus : quint8 { ssFind, ssAngle, ssPosition, ssFirst, ssSecond, ssOld };

// The answers of the link-loop dialog.
enum TSluckovaniDialogResult : int { sdrOK = 1, sdrStorno = 2, sdrAngle = 3, sdrPosition = 4 };

// The controls of the link-loop dialog's window: the check box "Zobrazit
// slučku" and the two buttons it enables.
class TSluckovaniDialogPanel {
public:
    virtual ~TSluckovaniDialogPanel() = default;
    virtual void SetSlucka(bool checked) = 0;
    virtual bool Slucka() const = 0;
    virtual void SetButtonsEnabled(bool enabled) = 0;
    virtual bool ButtonsEnabled() const = 0;
};

class TSluckovaniDialog;
class TSluckovaniDialogFactory {
public:
    virtual ~TSluckovaniDialogFactory() = default;
    virtual std::unique_ptr<TSluckovaniDialogPanel> CreateSluckovaniPanel(
        TDialogForm& form, TSluckovaniDialog& dialog)
        = 0;
};
TSluckovaniDialogFactory* SluckovaniDialogFactory();
TSluckovaniDialogFactory* SetSluckovaniDialogFactory(TSluckovaniDialogFactory* factory);

class TSluckovaniDialog : public TKavraDialog {
    KAVRA_CLASS(TSluckovaniDialog, TKavraDialog)
public:
    ~TSluckovaniDialog() override;
    static void DescribeClass(TClassBuilder<TSluckovaniDialog>& b);
    std::unique_ptr<TToolForm> CreateForm() override;

    bool Slucka();
    void SetSlucka(bool v);
    // The check box clicked: the buttons follow it and the owners are told
    // (message 50), so that the editor shows or hides the loop at once.
    void SluckaClicked(bool checked);
    TSluckovaniDialogPanel& Panel();

protected:
    // The number of an enabled button through a text input; anything else
    // is Storno.
    int AskWithoutWindow() override;

private:
    std::unique_ptr<TSluckovaniDialogPanel> m_panel;
};

class TSluckovani : public TGraphicEditor {
    KAVRA_CLASS(TSluckovani, TGraphicEditor)
public:
    TSluckovani();
    ~TSluckovani() override;
    static void DescribeClass(TClassBuilder<TSluckovani>& b);

    QString DetLevel() const { return m_detLevelName; }
    void SetDetLevel(const QString& v);
    QString SLULevel() const { return m_sluLevelName; }
    void SetSLULevel(const QString& v);
    qint32 PixelTolerance = 0;
    qint32 Slucka = 0;
    bool RepairOnly = false;
    QString DruhyList() const { return m_druhyList; }
    void SetDruhyList(const QString& v);
    QString ErrorDruhMessage;
    QString ErrorAreaBorderMessage;
    QString ErrorToolMessage;
    QString CheckAreaClassName;
    // Owned.
    TBooleanTool* CheckTool() const;
    void SetCheckTool(TBooleanTool* tool);

    TEntity* DetLayer() const;
    TEntity* SluLayer() const;
    TRectEntityQTree* DetQT() const;
    TRectEntityQTree* SluQT() const;
    // The kinds parsed from DruhyList.
    std::vector<qint32> Druhy;
    TOrvikLineElement* Line() const;
    TSluckovaniStatus Status() const { return m_status; }
    void SetStatus(TSluckovaniStatus status);
    bool SymbolsLoaded() const;

    double X = 0;
    double Y = 0;
    bool FoundOnDet = false;
    bool ErrorDruh = false;
    bool ErrorAreaBorder = false;
    bool ErrorTool = false;

    virtual void ChangeCursor();
    virtual void ChangeAngle();
    virtual void ChangePosition();
    void PrepareQTrees();
    void StoreLineToSlu();
    void StoreLineToDet();
    void SetPointOnLine();
    bool CheckDruh();
    bool CheckAreaBorder();
    bool CheckForTool();

    void RegisterCursors() override;
    void On_Activate() override;
    void On_tm_MouseMove(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseUp(TKavraMessage*& message, bool& handled) override;
    void On_tm_Resize(bool& handled) override;
    void XORDraw() override;

private:
    bool LoopShown();
    void RunDialog();
    TElement* Found() const { return ElementFromHandle(m_found); }
    void SetQT(quint32& ref, TRectEntityQTree* tree);

    QString m_detLevelName, m_sluLevelName, m_druhyList;
    quint32 m_detLayer = 0, m_sluLayer = 0, m_detQT = 0, m_sluQT = 0;
    quint32 m_checkTool = 0, m_found = 0;
    TSluckovaniStatus m_status = ssFind;
    double m_oldX = 0, m_oldY = 0, m_oldAngle = 0;
    qint16 m_oldSymbol = 0;
    std::unique_ptr<TOrvikSymbols> m_symbols;
    std::unique_ptr<TSymbolSink> m_sink;
};

class TPulslucky : public TGraphicEditor {
    KAVRA_CLASS(TPulslucky, TGraphicEditor)
public:
    TPulslucky();
    ~TPulslucky() override;
    static void DescribeClass(TClassBuilder<TPulslucky>& b);

    QString DetLevel() const { return m_detLevelName; }
    void SetDetLevel(const QString& v);
    QString SLULevel() const { return m_sluLevelName; }
    void SetSLULevel(const QString& v);
    qint32 PixelTolerance = 0;
    qint32 Slucka = 0;
    qint32 GroupColor = 0;
    qint32 Group = 0;
    double MinDistance = 0;

    TEntity* DetLayer() const;
    TEntity* SluLayer() const;
    TRectEntityQTree* DetQT() const;
    TRectEntityQTree* SluQT() const;
    TPointLineSnapTool* SnapTool() const;
    TSluckovaniStatus Status() const { return m_status; }
    TOrvikPointElement* S1() const;
    TOrvikPointElement* S2() const;

    double X = 0;
    double Y = 0;
    bool Found = false;
    bool Snapped = false;
    TDoubleCoord First;
    TDoubleCoord Second;

    virtual void ChangeCursor();
    virtual void ChangePosition();
    void PrepareQTrees();
    void StoreSlu();
    void DeleteSlu();
    void FindSecondPoint();

    void RegisterCursors() override;
    void On_Activate() override;
    void On_tm_MouseMove(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseUp(TKavraMessage*& message, bool& handled) override;
    void XORDraw() override;

private:
    void Snap();
    void DrawHalf(double x, double y, double angle);
    void SetQT(quint32& ref, TRectEntityQTree* tree);
    QString m_detLevelName, m_sluLevelName;
    quint32 m_detLayer = 0, m_sluLayer = 0, m_detQT = 0, m_sluQT = 0, m_snap = 0;
    quint32 m_s1 = 0, m_s2 = 0, m_foundPoint = 0;
    TSluckovaniStatus m_status = ssFind;
    std::unique_ptr<TOrvikSymbols> m_symbols;
    std::unique_ptr<TSymbolSink> m_sink;
};
