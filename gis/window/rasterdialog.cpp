/*
 * Fills the raster dialog's window with Qt controls and hands what the user set there back to the
 * dialog tool. The installer registers a maker; for a form that is a QDialog it builds the panel,
 * whose constructor lays out two tabs and a delete button. Show copies the tool's state into the
 * widgets, and the const getters read page, colours and folder back out. Nothing here writes to
 * the tool or to a raster: the answering buttons just set the form's modal result, and the tool
 * acts on it. The order of the tabs is shared knowledge, as index 0 is the single raster and index
 * 1 all rasters.
 */
#include "gis/window/rasterdialog.h"

#include "gis/forms/scriptforms.h"
#include "gis/raster/raster.h"
#include "gis/render/devices/device.h"
#include "gis/tools/raster/rastertools.h"
#include "platform/ui/userinteraction.h"

#include <QColorDialog>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <vector>

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// A panel in a colour (0x00BBGGRR) that a click lets the user choose
// anew, starting from the colour it shows.
class TColorPanel : public QPushButton {
public:
    explicit TColorPanel(QWidget* parent) : QPushButton(parent)
    {
        // Push buttons in a QDialog are auto-default, so Enter pressed in the window could click
        // this one and open the colour choice.
        setAutoDefault(false);
        QObject::connect(this, &QPushButton::clicked, this, [this] {
            const QColor chosen = QColorDialog::getColor(ColorToQColor(m_color), window(), Text("Barva"));
            // A cancelled colour dialog returns an invalid QColor, and the panel then keeps its
            // colour.
            if (chosen.isValid()) SetColor(QColorToColor(chosen));
        });
    }
    void SetColor(qint32 color)
    {
        // The number is kept beside the style sheet so that Color() gives back exactly what was
        // set. For example 0x0000FF is red and is painted as #ff0000.
        m_color = color;
        setStyleSheet(QStringLiteral("background-color: %1;").arg(ColorToQColor(color).name()));
    }
    qint32 Color() const { return m_color; }

private:
    qint32 m_color = 0;
};

QLabel* Label(QWidget* parent, const char* name, const QString& text, int x, int y, int w)
{
    QLabel* label = MakeControl<QLabel>(parent, name, x, y, w, 18);
    label->setText(text);
    return label;
}

QPushButton* AnswerButton(TDialogForm& form, QWidget* parent, const char* name, const QString& caption,
    int result, int x, int y, int w)
{
    auto* button = MakeControl<QPushButton>(parent, name, x, y, w, 24);
    button->setText(caption);
    button->setAutoDefault(false);
    // The form is captured by reference and has to outlive the button; the result is copied.
    QObject::connect(button, &QPushButton::clicked, button, [&form, result] { form.SetModalResult(result); });
    return button;
}

class TQtRasterPanel : public TRasterDialogPanel {
public:
    TQtRasterPanel(TDialogForm& form, QDialog* dialog)
    {
        dialog->setObjectName(QStringLiteral("TRasterDialog_Form"));
        form.SetWidth(264);
        // The client area of 264 x 290 above the OK and Storno panel.
        form.SetHeight(330);
        QWidget* client = ClientWidgetOf(&form);
        // The tab height of 252 leaves room for the delete button, which starts at 258 in the same
        // client widget.
        m_pages = MakeControl<QTabWidget>(client, "PageControl1", 0, 0, 264, 252);
        auto* raster = new QWidget();
        raster->setObjectName(QStringLiteral("ts_Raster"));
        m_pages->addTab(raster, Text("Rastr"));
        auto* all = new QWidget();
        all->setObjectName(QStringLiteral("ts_AllRasters"));
        m_pages->addTab(all, Text("Všechny &rastry"));

        Label(raster, "Label1", Text("Barva:"), 8, 10, 50);
        m_color = MakeControl<TColorPanel>(raster, "p_Color", 60, 6, 60, 24);
        AnswerButton(form, raster, "b_Shift", Text("Posun"), TRasterDialog::rdShift, 150, 6, 100);
        static const char* const kNames[] = {"l_File", "l_Size", "l_Type", "l_Compression", "l_Tiled",
            "l_Width", "l_Height", "l_HorizRes", "l_VertRes"};
        // Nine rows, 18 apart, from y = 38 to 182; the last ends at 200, just above the button at
        // 202. Captions are named Label2 to Label10, because Label1 is the colour's caption.
        for (int i = 0; i < 9; ++i) {
            const int y = 38 + i * 18;
            m_captions.push_back(Label(
                raster, QByteArray("Label" + QByteArray::number(i + 2)).constData(), QString(), 6, y, 108));
            m_values.push_back(Label(raster, kNames[i], QString(), 114, y, 146));
        }
        m_next = AnswerButton(
            form, raster, "b_Next", Text("Další rastr ->"), TRasterDialog::rdNext, 8, 202, 120);

        Label(all, "Label11", Text("Barva všech rastrů:"), 8, 10, 120);
        m_allColor = MakeControl<TColorPanel>(all, "p_AllColor", 130, 6, 60, 24);
        Label(all, "Label12", Text("Cesta k rastrům:"), 8, 40, 200);
        m_directory = MakeControl<QLineEdit>(all, "ed_Directory", 8, 58, 212, 22);
        auto* choose = MakeControl<QPushButton>(all, "b_Directory", 224, 58, 28, 22);
        choose->setText(QStringLiteral("..."));
        choose->setAutoDefault(false);
        QObject::connect(choose, &QPushButton::clicked, choose, [this] {
            const std::optional<QString> folder
                = dx::ui::ui().chooseFolder(Text("Výběr složky rastrů..."), m_directory->text());
            if (folder) m_directory->setText(*folder);
        });
        AnswerButton(form, all, "b_LoadDirectory", Text("Z adresáře načíst rastry"), TRasterDialog::rdLoad, 8,
            90, 244);

        // Its parent is the client widget and not a tab, so it stays in sight on both pages. The
        // result is rdDelete either way; AllRastersPage() tells which deletion is meant.
        m_delete = AnswerButton(form, client, "b_Delete", QString(), TRasterDialog::rdDelete, 8, 258, 248);
        // Connected after m_delete is set, since adding the first tab already emits currentChanged
        // and ShowDeleteCaption uses that button.
        QObject::connect(m_pages, &QTabWidget::currentChanged, m_pages, [this](int) { ShowDeleteCaption(); });
    }
    void Show(const TRasterDialog& dialog) override
    {
        TRaster* raster = dialog.Raster();
        m_pages->setTabVisible(0, raster != nullptr);
        m_color->SetColor(dialog.Color);
        // The test for a raster comes first, so RasTyp() is not called on null.
        m_color->setEnabled(raster && raster->RasTyp() == TRaster::rtBilevel);
        m_next->setEnabled(dialog.Next);
        const QStringList lines = dialog.PageLines();
        for (size_t i = 0; i < m_values.size(); ++i) {
            // With fewer lines than rows the remaining rows are blanked, so no text of an earlier
            // raster stays.
            const QString line = i < size_t(lines.size()) ? lines[qsizetype(i)] : QString();
            const qsizetype colon = line.indexOf(QStringLiteral(": "));
            // Split at the first ": ", keeping the colon: "Typ: Binární rastr" gives "Typ:" and
            // "Binární rastr". A line without it goes whole into the caption.
            m_captions[i]->setText(colon < 0 ? line : line.left(colon + 1));
            m_values[i]->setText(colon < 0 ? QString() : line.mid(colon + 2));
        }
        m_values[0]->setToolTip(raster ? raster->FileName() : QString());
        m_allColor->SetColor(dialog.AllColor);
        m_directory->setText(dialog.Directory);
        m_pages->setCurrentIndex(raster ? 0 : 1);
        // Called directly because setCurrentIndex emits nothing when the page is already the
        // current one, which would leave a new button without a caption.
        ShowDeleteCaption();
    }
    bool AllRastersPage() const override { return m_pages->currentIndex() == 1; }
    qint32 Color() const override { return m_color->Color(); }
    qint32 AllColor() const override { return m_allColor->Color(); }
    QString Directory() const override { return m_directory->text(); }

private:
    void ShowDeleteCaption()
    {
        m_delete->setText(
            AllRastersPage() ? Text("Odstranit všechny rastry z modelu") : Text("Odstranit rastr z modelu"));
    }

    QTabWidget* m_pages = nullptr;
    TColorPanel* m_color = nullptr;
    TColorPanel* m_allColor = nullptr;
    // Parallel to m_values: index i in both is line i of PageLines(). They are filled in one loop
    // and must stay equally long.
    std::vector<QLabel*> m_captions;
    std::vector<QLabel*> m_values;
    QPushButton* m_next = nullptr;
    QLineEdit* m_directory = nullptr;
    QPushButton* m_delete = nullptr;
};

}  // namespace

void InstallRasterDialogWindow()
{
    TRasterDialog::PanelMaker()
        = [](TDialogForm& form, TRasterDialog&) -> std::unique_ptr<TRasterDialogPanel> {
        auto* dialog = dynamic_cast<QDialog*>(&form);
        // The panel's constructor uses the dialog and the client widget unchecked, so a form
        // lacking either gets no panel.
        if (!dialog || !ClientWidgetOf(&form)) return nullptr;
        return std::make_unique<TQtRasterPanel>(form, dialog);
    };
}
