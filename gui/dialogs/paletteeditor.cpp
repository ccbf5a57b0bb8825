/*
 * Edits a colour palette in a table of number, swatch and name, and loads or saves it as a text
 * file. The table itself holds the palette: Fill writes rows into it and Rows reads them back, so
 * there is no second copy to keep in step. The three spin boxes mirror the current row's colour
 * and write changes back through SetRowColor. m_filling marks updates made by the code, so that
 * only the user's edits turn on the modified mark. InstallPaletteEditor registers the dialog as
 * the editor, and the caller's rows change only when it is accepted.
 */
#include "gui/dialogs/paletteeditor.h"

#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/paths/savefile.h"
#include "platform/ui/userinteraction.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kNumberColumn = 0;
constexpr int kSwatchColumn = 1;
constexpr int kNameColumn = 2;

const QString& FileFilter()
{
    static const QString filter = QStringLiteral("PALETA.TXT (PALETA.TXT);;Texty (*.TXT) (*.TXT)");
    return filter;
}

QColor ToQColor(TColor c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

QTableWidgetItem* FixedItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // Only the edit flag is removed, so the cell can still be clicked and selected, which the
    // swatch needs for opening the colour dialog.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

}  // namespace

void TFormColor::keyPressEvent(QKeyEvent* event)
{
    // F1: the help topic of the focused control.
    if (event->key() == Qt::Key_F1) {
        // Accepted and not passed on, so the key ends here whether or not a control has the focus.
        event->accept();
        dx::ui::ui().showHelp(dx::ui::FormHelpTopic(QStringLiteral("TFormColor"), this, focusWidget()));
        return;
    }
    QDialog::keyPressEvent(event);
}

TFormColor::TFormColor(const QList<TPaletteRow>& rows, const QString& fileName, QWidget* parent)
    : QDialog(parent), m_fileName(fileName)
{
    setObjectName(QStringLiteral("FormColor"));
    DG = new QTableWidget(0, 3, this);
    DG->setObjectName(QStringLiteral("DG"));
    DG->horizontalHeader()->hide();
    DG->verticalHeader()->hide();
    DG->setColumnWidth(kNumberColumn, 35);
    DG->setColumnWidth(kSwatchColumn, 55);
    DG->setColumnWidth(kNameColumn, 120);
    DG->verticalHeader()->setDefaultSectionSize(20);
    DG->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing on a name starts editing it at once. The number and swatch cells stay closed to this
    // because their items lack the edit flag.
    DG->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::AnyKeyPressed);

    auto spin = [this](const char* name) {
        auto* s = new QSpinBox(this);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(0, 255);
        // All three boxes share one handler, which reads the three values together instead of
        // being told which box changed.
        connect(s, &QSpinBox::valueChanged, this, [this] { SpinChanged(); });
        return s;
    };
    ed_R = spin("ed_R");
    ed_G = spin("ed_G");
    ed_B = spin("ed_B");

    ModifiedLabel = new QLabel(QStringLiteral("  !  "), this);
    ModifiedLabel->setObjectName(QStringLiteral("ModifiedLabel"));
    ModifiedLabel->setStyleSheet(QStringLiteral("color: red; background: yellow; font-weight: bold;"));
    OrigBtn = new QPushButton(QStringLiteral("Orig."), this);
    OrigBtn->setObjectName(QStringLiteral("OrigBtn"));
    OrigBtn->setToolTip(QStringLiteral("Načtení základní čisté palety"));
    LoadBtn = new QPushButton(QStringLiteral("Načti"), this);
    LoadBtn->setObjectName(QStringLiteral("LoadBtn"));
    LoadBtn->setToolTip(QStringLiteral("Načtení palety ze souboru"));
    SaveBtn = new QPushButton(QStringLiteral("Ulož"), this);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    SaveBtn->setToolTip(QStringLiteral("Uložení palety do souboru"));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Storno"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    OldPalette = new QCheckBox(QStringLiteral("Stará paleta [63]"), this);
    OldPalette->setObjectName(QStringLiteral("OldPalette"));
    OldPalette->setChecked(true);
    OldPalette->setEnabled(false);
    ColorCount = new QSpinBox(this);
    ColorCount->setObjectName(QStringLiteral("ColorCount"));
    ColorCount->setRange(15, 32000);

    auto* values = new QGridLayout();
    values->addWidget(new QLabel(QStringLiteral("R"), this), 0, 0);
    values->addWidget(ed_R, 0, 1);
    values->addWidget(new QLabel(QStringLiteral("G"), this), 1, 0);
    values->addWidget(ed_G, 1, 1);
    values->addWidget(new QLabel(QStringLiteral("B"), this), 2, 0);
    values->addWidget(ed_B, 2, 1);
    auto* count = new QHBoxLayout();
    count->addWidget(new QLabel(QStringLiteral("Počet barev:"), this));
    count->addWidget(ColorCount);
    auto* side = new QVBoxLayout();
    side->addLayout(values);
    side->addWidget(OldPalette);
    side->addLayout(count);
    side->addWidget(ModifiedLabel);
    side->addStretch();
    for (QPushButton* b : {OrigBtn, LoadBtn, SaveBtn, OKBtn, CancelBtn}) side->addWidget(b);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(DG, 1);
    layout->addLayout(side);
    resize(235 + 120, 376);

    // The choosers are stored callables, and the rest of the dialog goes through them without
    // calling Qt's dialogs directly. Qt reports a cancelled file dialog as an empty name, which
    // becomes an empty optional.
    ChooseOpenFile = [this](const QString& start) -> std::optional<QString> {
        const QString file = QFileDialog::getOpenFileName(this, QString(), start, FileFilter());
        return file.isEmpty() ? std::nullopt : std::optional<QString>(file);
    };
    ChooseSaveFile = [this](const QString& start) -> std::optional<QString> {
        const QString file = QFileDialog::getSaveFileName(this, QString(), start, FileFilter());
        return file.isEmpty() ? std::nullopt : std::optional<QString>(file);
    };
    ChooseColor = [this](TColor current) -> std::optional<TColor> {
        const QColor c = QColorDialog::getColor(ToQColor(current), this);
        // A cancelled colour dialog gives an invalid colour, which must not be mistaken for black.
        return c.isValid() ? std::optional<TColor>(RGBToColor(c.red(), c.green(), c.blue())) : std::nullopt;
    };

    connect(DG, &QTableWidget::currentCellChanged, this, [this] { RowSelected(); });
    connect(DG, &QTableWidget::cellClicked, this, [this](int row, int column) {
        // Only the swatch column opens the colour dialog; names are edited in place.
        if (column != kSwatchColumn) return;
        const QList<TPaletteRow> rows = Rows();
        if (row < 0 || row >= rows.size()) return;
        if (const std::optional<TColor> c = ChooseColor(rows[row].color)) SetRowColor(row, *c);
    });
    connect(DG, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // The signal also comes for changes made by the code, so Fill is kept out by the flag.
        // Swatch changes are left out by the column, since SetRowColor sets the mark itself.
        if (!m_filling && item->column() == kNameColumn) SetModified(true);
    });
    connect(OrigBtn, &QPushButton::clicked, this, [this] { Orig(); });
    connect(LoadBtn, &QPushButton::clicked, this, [this] { Load(); });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { Save(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { accept(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });

    // Fill needs the table, the spin boxes and the colour count, so it runs once all of them
    // exist.
    Fill(rows);
    SetModified(false);
    ShowFileName();
}

void TFormColor::Fill(const QList<TPaletteRow>& rows)
{
    m_filling = true;
    DG->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        DG->setItem(i, kNumberColumn, FixedItem(QString::number(i)));
        QTableWidgetItem* swatch = FixedItem(QString());
        // The exact colour is kept as data and the background is only its picture; Rows and
        // RowSelected read the data.
        swatch->setData(Qt::UserRole, rows[i].color);
        swatch->setBackground(ToQColor(rows[i].color));
        DG->setItem(i, kSwatchColumn, swatch);
        // The table owns its items and deletes the ones replaced here, so pointers to old items
        // must not be kept across a Fill.
        DG->setItem(i, kNameColumn, new QTableWidgetItem(rows[i].name));
    }
    m_filling = false;
    // The box does not go below 15, so a palette of 10 rows shows 15.
    ColorCount->setValue(std::max(15, int(rows.size())));
    // The current row may keep its number while its colour changes, in which case no signal comes,
    // so the spin boxes are refreshed here.
    RowSelected();
}

QList<TPaletteRow> TFormColor::Rows() const
{
    QList<TPaletteRow> rows;
    for (int i = 0; i < DG->rowCount(); ++i) {
        const QTableWidgetItem* swatch = DG->item(i, kSwatchColumn);
        const QTableWidgetItem* name = DG->item(i, kNameColumn);
        // A missing item gives colour 0 or an empty name, so the list has one entry per table row
        // and its positions match the row numbers.
        rows.append(
            {swatch ? swatch->data(Qt::UserRole).toInt() : TColor(0), name ? name->text() : QString()});
    }
    return rows;
}

void TFormColor::SetRowColor(int row, TColor color)
{
    QTableWidgetItem* swatch = DG->item(row, kSwatchColumn);
    // The table returns null for a row it does not have, so such a call changes nothing and leaves
    // the modified mark alone.
    if (!swatch) return;
    swatch->setData(Qt::UserRole, color);
    swatch->setBackground(ToQColor(color));
    // Brings the spin boxes in line after a choice in the colour dialog. When the change came from
    // the boxes they already hold these values, so nothing fires again.
    if (row == DG->currentRow()) RowSelected();
    SetModified(true);
}

void TFormColor::RowSelected()
{
    const int row = DG->currentRow();
    const QTableWidgetItem* swatch = row >= 0 ? DG->item(row, kSwatchColumn) : nullptr;
    const TColor c = swatch ? swatch->data(Qt::UserRole).toInt() : TColor(0);
    // The old value is put back instead of false, because this can run in the middle of Fill, when
    // shrinking the table moves the current cell. Clearing the flag there would let the rest of
    // Fill count as the user's edits.
    const bool filling = m_filling;
    m_filling = true;
    // Without the flag each setValue would write back a half-changed colour: going from a row with
    // 10, 20, 30 to one with 200, 100, 50, the first call would store 200, 20, 30 in the new row.
    ed_R->setValue(GetRValue(c));
    ed_G->setValue(GetGValue(c));
    ed_B->setValue(GetBValue(c));
    m_filling = filling;
}

void TFormColor::SpinChanged()
{
    if (m_filling) return;
    const int row = DG->currentRow();
    // With no current row there is nothing to recolour, and the typed value stays in the box only.
    if (row < 0) return;
    SetRowColor(row, RGBToColor(ed_R->value(), ed_G->value(), ed_B->value()));
}

void TFormColor::SetModified(bool modified)
{
    m_modified = modified;
    ModifiedLabel->setVisible(modified);
}

void TFormColor::ShowFileName()
{
    setWindowTitle(m_fileName.isEmpty() ? QStringLiteral("Color palette") : m_fileName);
}

void TFormColor::Orig()
{
    Fill(DefaultPaletteRows());
    // The default rows belong to no file, so a later Save starts from the standard name and cannot
    // silently aim at the file loaded before.
    m_fileName.clear();
    SetModified(false);
    ShowFileName();
}

bool TFormColor::LoadFrom(const QString& file)
{
    const QString path = dx::paths::resolve(file);
    QFile f(path);
    // The link test comes first, so a link is refused without being opened. On failure the rows,
    // the file name and the modified mark all stay as they were.
    if (dx::paths::isLink(path) || !f.open(QIODevice::ReadOnly)) {
        dx::ui::ui().message(
            QStringLiteral("Soubor palety \"%1\" nelze přečíst.").arg(file), dx::ui::MessageKind::Error);
        return false;
    }
    Fill(ReadPaletteRows(f.readAll()));
    // The name is kept as it was given, not in its resolved form; the title shows it and the next
    // file dialog starts from it.
    m_fileName = file;
    SetModified(false);
    ShowFileName();
    return true;
}

bool TFormColor::SaveTo(const QString& file)
{
    const QString path = dx::paths::resolve(file);
    dx::paths::TSaveFile f(path);
    const QByteArray bytes = WritePaletteRows(Rows());
    // The steps run in this order and stop at the first failure, so commit is reached only after
    // every byte has been written. A short write counts as a failure, and the modified mark then
    // stays on.
    if (dx::paths::isLink(path) || !f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()
        || !f.commit()) {
        dx::ui::ui().message(
            QStringLiteral("Soubor palety \"%1\" nelze zapsat.").arg(file), dx::ui::MessageKind::Error);
        return false;
    }
    m_fileName = file;
    SetModified(false);
    ShowFileName();
    return true;
}

void TFormColor::Load()
{
    if (const std::optional<QString> file = ChooseOpenFile(m_fileName)) LoadFrom(*file);
}

bool TFormColor::Save()
{
    const QString start = m_fileName.isEmpty() ? ExpandRootPath(QStringLiteral("Paleta.txt")) : m_fileName;
    const std::optional<QString> file = ChooseSaveFile(start);
    // False means either that the user cancelled or that writing failed; SaveTo has already
    // reported the second case.
    return file && SaveTo(*file);
}

void TFormColor::accept()
{
    // The answer concerns only the file. The dialog is accepted whether the user declines, cancels
    // the file choice or the write fails, and the caller gets the edited rows in each case.
    if (m_modified && dx::ui::ui().askYesNo(QStringLiteral("Paleta byla změněna - uložit?"))) Save();
    QDialog::accept();
}

void InstallPaletteEditor()
{
    SetPaletteEditor([](QList<TPaletteRow>& rows, QString& fileName) {
        TFormColor form(rows, fileName, QApplication::activeWindow());
        // Leaving before the assignments keeps the caller's rows and file name untouched after a
        // cancel, even if another palette was loaded in the dialog meanwhile.
        if (form.exec() != QDialog::Accepted) return false;
        rows = form.Rows();
        fileName = form.FileName();
        return true;
    });
}
