#pragma once
// The raster tools of the map: the raster manipulator, a map tool that
// picks the raster under a click and shows it in the raster dialog (its
// file, size, kind, compression, tiles and pixel size; the colour of a
// bilevel raster), removes one raster or all of them, loads every raster of
// a folder, takes raster files dropped on the map and shifts a raster by
// two clicked points into a new georeferenced file beside it; the raster
// dialog; and the script tool that fills a raster collection with the
// rasters of a folder.
//
// Raster files are taken from folders by their extension (RAS, RAK, CIT,
// TIF, BMP, JPG); a file is kept only when it opens and carries a
// georeference. A shifted raster is a copy of the whole image written under
// "shcit_" + its name with the extension ".cit" (a GeoTIFF with its world
// file; shifting that file again writes "shcit1_" and then "shcit_" again,
// so the file read is never the one written).
#include "gis/controls/kavradialog.h"
#include "gis/maptools/mapactions.h"
#include "gis/tools/edit/grapheditor.h"

#include <QStringList>

#include <functional>
#include <memory>

class TRaster;

// The texts the dialog shows for a raster's kind and compression.
QString RasterTypeText(int rasTyp);
QString RasterCompressionText(int compres);
// The upper-case extensions of the raster files taken from folders.
const QStringList& RasterFileKinds();
// The name the shifted copy of a raster file gets (in the same folder).
QString ShiftedRasterName(const QString& fileName);

class TRasterDialog;

// The controls of the raster dialog's window, which the window folder makes
// over the dialog's window.
class TRasterDialogPanel {
public:
    virtual ~TRasterDialogPanel() = default;
    // Before the window shows: the raster's page of the dialog's raster
    // (its lines, its colour, enabled for a bilevel raster only, and "Další
    // rastr ->" as Next says) active, or without a raster the all-rasters
    // page alone; the colour of all rasters and the folder.
    virtual void Show(const TRasterDialog& dialog) = 0;
    // What the user left in the window.
    virtual bool AllRastersPage() const = 0;
    virtual qint32 Color() const = 0;
    virtual qint32 AllColor() const = 0;
    virtual QString Directory() const = 0;
};

class TRasterDialog : public TKavraDialog {
    KAVRA_CLASS(TRasterDialog, TKavraDialog)
public:
    static void DescribeClass(TClassBuilder<TRasterDialog>& b);

    TRasterDialog();
    ~TRasterDialog() override;

    // Makes the controls over the dialog's window; none (the dialog asks
    // through the user-interaction service) until the window folder sets
    // it.
    using TPanelMaker = std::function<std::unique_ptr<TRasterDialogPanel>(TDialogForm&, TRasterDialog&)>;
    static TPanelMaker& PanelMaker();

    enum : int { rdOK = 1, rdStorno = 2, rdDelete = 3, rdLoad = 4, rdShift = 6, rdNext = 8 };

    // The raster shown (Input; none: the all-rasters page) and the layer
    // (Output).
    TRaster* Raster() const;
    TEntity* RasterLayer() const;
    qint32 Color = 0;
    qint32 AllColor = 0;
    bool AllRasters = false;
    QString Directory;
    bool Next = false;

    // The lines the raster page shows ("Soubor:", "Velikost:", ...), each
    // label and value; empty on the all-rasters page.
    QStringList PageLines() const;
    // The delete button's caption on the page shown.
    QString DeleteCaption() const;

    // Shows the raster's page (or the all-rasters page without a raster) in
    // the window, or asks without one, takes the answer and applies the
    // colours of an OK; an OK or a delete on the all-rasters page leaves no
    // raster as Input.
    void DoIt() override;
    // The dialog's window with the controls of PanelMaker.
    std::unique_ptr<TToolForm> CreateForm() override;

protected:
    // The page's lines and its answers, asked through the user-interaction
    // service; "Z adresáře načíst rastry" asks for the folder first.
    int AskWithoutWindow() override;

private:
    std::unique_ptr<TRasterDialogPanel> m_panel;
};

class TRasterManipulator : public TGraphicEditor, public TRasterToolOperations {
    KAVRA_CLASS(TRasterManipulator, TGraphicEditor)
public:
    static void DescribeClass(TClassBuilder<TRasterManipulator>& b);

    QString RasterLayerName;
    QString Directory;
    int DropRastersCount = 0;
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    int SelStatus() const { return m_selStatus; }
    // Also shows the cursor of that step.
    void SetSelStatus(int v);

    TDevice* AuxDevice() const { return Device(); }
    void SetAuxDevice(TDevice* device) { SetDevice(device); }
    void SetRastersForDevice(bool v);
    void SetRastersForDeviceDirectory(const QString& directory);

    // The layer the raster layer name names; none.
    TEntity* RasterLayer() const override;
    // The raster picked (Input), none.
    TRaster* Raster() const;

    // Posts message 77 with the name to the tool itself; true.
    bool AddRasterFile(const QString& fileName) override;
    // Frees the layer's element of that name; false without the layer or
    // the element.
    bool FreeRaster(const QString& name) override;
    void FreeAllRasters() override;
    // Every raster of Directory into the layer (what was there before is
    // freed); those outside the view inactive.
    void ReadRastersForDevice() override;
    // The picked raster shifted by the vector from (X1, Y1) to (X2, Y2)
    // into its new file, which it then shows and is named by (when it was
    // named by its old file); false (with the reason shown and logged) when
    // it fails, the raster left as it was. The file of another raster of
    // the layer is never written over.
    bool DoShift();

    void HandleMessage(TKavraMessage*& message, bool& handled) override;
    void RegisterCursors() override;
    void On_tm_MouseDown(TKavraMessage*&, bool&) override { }
    void On_tm_MouseUp(TKavraMessage*& message, bool& handled) override;
    void On_Activate() override;
    bool IsPossibleToDeactivate() override { return true; }
    void XORDraw() override;
    // Message 77: a dropped file (an empty text ends the drop).
    virtual void on_tm_DropFile(TKavraMessage*& message, bool& handled);

private:
    void Pick(double x, double y, bool left);
    void ShowDialog(const std::vector<TRaster*>& found);
    void DrawMark(double x, double y, double d);
    void DrawNumeral(double x, double y, int n, double size);
    int m_selStatus = 0;
};

class TLoadRasters : public TTool {
    KAVRA_CLASS(TLoadRasters, TTool)
public:
    static void DescribeClass(TClassBuilder<TLoadRasters>& b);
    QString NumberToPropertyName(int number) override;

    QString CollectionName;
    QString Directory;
    QString Filter;
    qint32 Color = 0;

    // A Directory that ends in a file name: the folder (with a separator)
    // and the filter its extension gives ("*" without one).
    void ExtractFilterFromDirectory();
    void DoIt() override;
};
