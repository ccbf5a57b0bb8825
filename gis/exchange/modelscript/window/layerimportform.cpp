/*
 * Lets the user edit the rows of a layer import form in a modal dialog. The rows live in the form,
 * which is held by reference, and the grid shows a copy of them as text. A command therefore runs
 * in three steps: TakeRows carries the typed text and the current row into the form, the form
 * changes its rows, and ShowRows fills the grid again. On the other side, the chosen folder and
 * type filter decide what the file list offers, and a double click there adds a row. The window
 * reaches the import tool through two hooks, one for the dialog and one for the colour question.
 */
#include "gis/exchange/modelscript/window/layerimportform.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>

// The form must outlive the window. The widgets and the folder model have Qt parents, so they go
// with the window and are not deleted by hand.
TF_layimpForm::TF_layimpForm(TLayerImportForm& form, const QString& initialDir, QWidget* parent)
    : QDialog(parent), m_form(form)
{
    setWindowTitle(QStringLiteral("F_layimpForm"));
    auto* main = new QHBoxLayout(this);

    auto* source = new QGroupBox(QStringLiteral("Zdroj"), this);
    auto* left = new QVBoxLayout(source);
    m_dirs = new QFileSystemModel(this);
    m_dirs->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    // The model reads the file system only after it has a root path; without one the tree would
    // stay empty.
    m_dirs->setRootPath(QDir::rootPath());
    m_tree = new QTreeView(source);
    m_tree->setModel(m_dirs);
    // Column 0 is the name; the model's further columns are hidden, as the tree serves only to
    // choose a folder.
    for (int c = 1; c < m_dirs->columnCount(); ++c) m_tree->hideColumn(c);
    m_tree->setHeaderHidden(true);
    m_tree->setToolTip(QStringLiteral("Výběr adresáře"));
    m_files = new QListWidget(source);
    m_files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_files->setToolTip(QStringLiteral("Dvojitým kliknutím myši  přidáte vrstvu do předpisu vpravo"));
    m_filter = new QComboBox(source);
    m_filter->setToolTip(QStringLiteral("Výběr typu vrstvy"));
    // The mask is stored as the entry's data next to the visible caption, and FillFiles reads it
    // back from there.
    for (const TLayerImportForm::TFilter& f : TLayerImportForm::Filters())
        m_filter->addItem(f.Caption + QStringLiteral(" (") + f.Mask + QLatin1Char(')'), f.Mask);
    m_size = new QLabel(source);
    left->addWidget(m_tree, 2);
    left->addWidget(m_files, 2);
    left->addWidget(m_filter);
    left->addWidget(m_size);
    main->addWidget(source, 2);

    auto* buttons = new QVBoxLayout();
    const auto button = [&](const QString& caption, const QString& hint, auto handler) {
        auto* b = new QPushButton(caption, this);
        b->setToolTip(hint);
        // Buttons in a dialog are auto-default, so Enter could press a command button that has the
        // focus. With this off, Enter is left to OK.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        buttons->addWidget(b);
        return b;
    };
    button(QStringLiteral("+"), QStringLiteral("Pokyn k prohledávání podadresářů"),
        [this] { Run(&TLayerImportForm::TogglePlus); });
    button(QStringLiteral("*"), QStringLiteral("Zkrácení cesty a nahrazení jména souboru divokou značkou"),
        [this] { Run(&TLayerImportForm::Wildcard); });
    button(QStringLiteral("!"), QStringLiteral("Výčtová vlastnost ... seznam hodnot pro kladný výběr"),
        [this] { Run(&TLayerImportForm::ToggleInclude); });
    button(QStringLiteral("-"), QStringLiteral("Výčtová vlastnost ... seznam hodnot pro záporný výběr"),
        [this] { Run(&TLayerImportForm::ToggleExclude); });
    button(QStringLiteral("@COLOR"), QStringLiteral("Nastavení barvy pro vrstvu"), [this] { PickColor(); });
    button(QStringLiteral("@USECOLOR"), QStringLiteral("Zapnutí/vypnutí použití barvy pro vrstvu"),
        [this] { Run(&TLayerImportForm::ToggleUseColor); });
    button(QStringLiteral("@SYMBOL"), QStringLiteral("Nastavení symbolu (značky) pro vrstvu"),
        [this] { Run(&TLayerImportForm::SetSymbol); });
    button(QStringLiteral("@USESYMBOL"),
        QStringLiteral("Zapnutí/vypnutí použití symbolu (značky) pro vrstvu"),
        [this] { Run(&TLayerImportForm::ToggleUseSymbol); });
    button(QStringLiteral("@CONDITION"), QStringLiteral("Vložení podmínkového výrazu"),
        [this] { Run(&TLayerImportForm::SetCondition); });
    button(QStringLiteral("↑"), QStringLiteral("Přesun vrstvy (řádku) nahoru"),
        [this] { Run(&TLayerImportForm::MoveUp); });
    button(QStringLiteral("↓"), QStringLiteral("Přesun vrstvy (řádku) dolů"),
        [this] { Run(&TLayerImportForm::MoveDown); });
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    // The grid is taken over first, or text typed since the last command would be lost.
    // InstallLayerImportWindow looks for the result 1.
    connect(ok, &QPushButton::clicked, this, [this] {
        TakeRows();
        done(1);
    });
    auto* cancel = new QPushButton(QStringLiteral("Storno"), this);
    // Commands write straight into the form, so the result code is what tells Storno from OK.
    // Escape gives 0, which counts as a refusal just as 2 does.
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    main->addLayout(buttons);

    m_grid = new QTableWidget(0, 1, this);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->hide();
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    main->addWidget(m_grid, 3);
    // The position arrives in the coordinates of the viewport, so the viewport has to map it to
    // the screen. The menu can live on the stack because exec returns after the choice is made.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(
            QStringLiteral("+ (přidat/ubrat)"), this, [this] { Run(&TLayerImportForm::TogglePlus); });
        menu.addAction(QStringLiteral("*"), this, [this] { Run(&TLayerImportForm::Wildcard); });
        menu.addAction(
            QStringLiteral("Zkrátit cestu"), this, [this] { Run(&TLayerImportForm::ShortenPath); });
        menu.addAction(QStringLiteral("!"), this, [this] { Run(&TLayerImportForm::ToggleInclude); });
        menu.addAction(
            QStringLiteral("- (přidat/ubrat)"), this, [this] { Run(&TLayerImportForm::ToggleExclude); });
        menu.addAction(QStringLiteral("@"), this, [this] { Run(&TLayerImportForm::SetAt); });
        menu.addAction(QStringLiteral("@DRUH="), this, [this] { Run(&TLayerImportForm::SetDruh); });
        menu.addAction(QStringLiteral("@COLOR="), this, [this] { PickColor(); });
        menu.addAction(QStringLiteral("@USECOLOR"), this, [this] { Run(&TLayerImportForm::ToggleUseColor); });
        menu.addAction(QStringLiteral("@SYMBOL="), this, [this] { Run(&TLayerImportForm::SetSymbol); });
        menu.addAction(
            QStringLiteral("@USESYMBOL"), this, [this] { Run(&TLayerImportForm::ToggleUseSymbol); });
        menu.addAction(QStringLiteral("@CONDITION="), this, [this] { Run(&TLayerImportForm::SetCondition); });
        menu.addAction(QStringLiteral("Vložit řádek"), this, [this] { Run(&TLayerImportForm::InsertRow); });
        menu.addAction(QStringLiteral("Smazat řádek"), this, [this] { Run(&TLayerImportForm::DeleteRow); });
        menu.exec(m_grid->viewport()->mapToGlobal(at));
    });

    connect(m_tree, &QTreeView::clicked, this,
        [this](const QModelIndex& index) { SetDirectory(m_dirs->filePath(index)); });
    connect(m_filter, &QComboBox::currentIndexChanged, this, [this] { FillFiles(); });
    connect(m_files, &QListWidget::itemDoubleClicked, this,
        [this](QListWidgetItem* item) { AddFile(item->text()); });
    // The item is null when no file is current, for instance after the list was cleared; the label
    // is then empty. Otherwise it shows the size in bytes.
    connect(m_files, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        m_size->setText(
            item ? QString::number(QFileInfo(QDir(m_dir).filePath(item->text())).size()) : QString());
    });
    resize(820, 520);
    ShowRows();
    // This comes after the filter was filled, since FillFiles needs its mask. An empty path or one
    // that is no folder falls back to the working directory.
    SetDirectory(!initialDir.isEmpty() && QFileInfo(initialDir).isDir() ? initialDir : QDir::currentPath());
    // The list starts with the block files' mask.
    m_filter->setCurrentIndex(0);
}

void TF_layimpForm::SetDirectory(const QString& dir)
{
    m_dir = dir;
    const QModelIndex index = m_dirs->index(dir);
    // A folder unknown to the tree still becomes the current one and its files are listed; only
    // the selection in the tree stays as it was. Setting the index here does not raise clicked, so
    // the method is not entered again.
    if (index.isValid()) {
        m_tree->setCurrentIndex(index);
        m_tree->scrollTo(index);
    }
    FillFiles();
}

void TF_layimpForm::FillFiles()
{
    m_files->clear();
    // One filter can hold several masks separated by semicolons; empty pieces are skipped.
    const QStringList masks = m_filter->currentData().toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Without the case-sensitive flag the masks match names in any case, so "*.blk" also finds
    // A.BLK.
    const QFileInfoList found = QDir(m_dir).entryInfoList(masks, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& fi : found) m_files->addItem(fi.fileName());
    m_size->clear();
}

void TF_layimpForm::ShowRows()
{
    m_grid->setRowCount(int(m_form.Rows.size()));
    // The table owns its items and deletes the old one when a new one takes its cell.
    for (int r = 0; r < m_form.Rows.size(); ++r) m_grid->setItem(r, 0, new QTableWidgetItem(m_form.Rows[r]));
    m_grid->setCurrentCell(m_form.Current, 0);
}

void TF_layimpForm::TakeRows()
{
    // Both counts bound the loop, so a grid and a form of different lengths cannot lead past the
    // end of either. A cell without an item gives an empty row.
    for (int r = 0; r < m_grid->rowCount() && r < m_form.Rows.size(); ++r) {
        QTableWidgetItem* item = m_grid->item(r, 0);
        m_form.Rows[r] = item ? item->text() : QString();
    }
    // The grid reports -1 when no cell is current; the form gets 0 then.
    m_form.Current = std::max(0, m_grid->currentRow());
}

void TF_layimpForm::AddFile(const QString& name)
{
    // ShowRows replaces all the cells, so text typed in the grid has to reach the form before the
    // row is added.
    TakeRows();
    m_form.AddSource(QDir(m_dir).filePath(name));
    ShowRows();
}

void TF_layimpForm::Run(void (TLayerImportForm::*command)())
{
    TakeRows();
    (m_form.*command)();
    ShowRows();
}

void TF_layimpForm::PickColor()
{
    // The rows are taken before the preset is read, so both the preset and the new colour work on
    // what the grid shows.
    TakeRows();
    m_form.SetColor(AskLayerColor(m_form.ColorPreset()));
    ShowRows();
}

void InstallLayerImportWindow()
{
    // The lambda captures nothing, and the window lives just as long as its modal loop; the edited
    // rows stay in the caller's form.
    SetLayerImportShow([](TLayerImportForm& form, const QString& initialDir) {
        TF_layimpForm window(form, initialDir);
        return window.exec() == 1;
    });
    SetLayerImportColorAsk([](int preset) -> std::optional<int> {
        // The engine's colour has red lowest and QRgb has it in the third byte, so red and blue
        // change places and green stays: 0x0000FF becomes 0xFF0000.
        QColorDialog dialog(QColor(QRgb(preset & 0xFF) << 16 | (preset & 0xFF00) | ((preset >> 16) & 0xFF)));
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        const QColor c = dialog.selectedColor();
        // The colour as the engine keeps it: red in the lowest byte.
        return c.red() | c.green() << 8 | c.blue() << 16;
    });
}
