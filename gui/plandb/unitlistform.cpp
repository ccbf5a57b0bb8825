/*
 * Shows the unit list of the server plan database and passes the buttons on to its logic object.
 * Control goes down through Run, which reports an Exception; results come back through callbacks
 * that update the progress line, the log and the grid. The grid's model holds no rows itself but
 * reads the logic's row set, so it must be reset after a reload. The current row is kept equal on
 * both sides, with m_syncing breaking the echo. At the end the callbacks are cleared before the
 * tables are closed.
 */
#include "gui/plandb/unitlistform.h"

#include "gui/plandb/transferwindow.h"

#include "platform/errors/exception.h"
#include "platform/ui/userinteraction.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

using dx::plandb::TServerPlanDatabase;
using dx::plandb::TServerRows;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

}  // namespace

// ---- TServerRowsModel ------------------------------------------------------

TServerRowsModel::TServerRowsModel(TServerRows& rows, QObject* parent)
    : QAbstractTableModel(parent), m_rows(rows)
{
}

// The table is flat: a valid parent is a cell, and cells have no child rows.
int TServerRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.RecordCount();
}

int TServerRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.ColumnCount();
}

QVariant TServerRowsModel::data(const QModelIndex& index, int role) const
{
    // The row set can change before Reset() tells the view, so an index is checked against the
    // present counts and a stale one shows empty.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.RecordCount()
        || index.column() >= m_rows.ColumnCount())
        return QVariant();
    return m_rows.Text(index.row(), index.column());
}

QVariant TServerRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Horizontal && section < m_rows.ColumnCount())
        return m_rows.ColumnNames().at(section).toUpper();
    return QVariant();
}

// The rows have already changed in the row set, so nothing happens between the two calls. Views
// drop their indexes and read again, losing the current row, which ListChanged then restores.
void TServerRowsModel::Reset()
{
    beginResetModel();
    endResetModel();
}

// ---- TFU_DTB_LES -------------------------------------------------------------

TFU_DTB_LES::TFU_DTB_LES(const QString& iniFile, QWidget* parent)
    : QDialog(parent), m_data(std::make_unique<TServerPlanDatabase>(iniFile))
{
    setWindowTitle(U("Seznam LHC"));
    resize(900, 600);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* caption) {
        auto* b = new QPushButton(U(caption), this);
        // Buttons in a QDialog are auto-default, so Enter could otherwise press one of these
        // maintenance buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    m_button6 = button("Zobraz jen LHC");
    m_butCopyLHC = button("Kopíruj LHC");
    m_button3 = button("Přečísluj  LHC ");
    m_button5 = button("Zrus LHC");
    m_button4 = button("VybČárka");
    m_butLHCVybery = button("LHC výběry");
    m_button1 = button("Zobraz bez vazeb");
    m_button1->hide();
    buttons->addStretch();

    m_edit1 = new QLineEdit(this);
    m_edit1->setReadOnly(true);

    m_model = new TServerRowsModel(m_data->QuLHC(), this);
    m_grid = new QTableView(this);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();

    m_dbGrid1 = new QTableView(this);
    m_dbGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dbGrid1->hide();

    m_richEdit1 = new QTextEdit(this);
    m_richEdit1->setReadOnly(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_edit1);
    layout->addWidget(m_grid, 3);
    // Both grids get stretch 3, and ToggleApostropheListing shows one at a time, so each takes the
    // other's place.
    layout->addWidget(m_dbGrid1, 3);
    layout->addWidget(m_richEdit1, 1);

    m_data->SetInfoEdit([this](const QString& text) { Info(text); });
    m_data->OnLogChanged = [this] { ShowLog(); };
    m_data->QuLHC().OnChanged = [this](bool reloaded) { ListChanged(reloaded); };
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current) {
            // Skips the row change ListChanged makes itself, and an invalid index, which has no
            // row to move to.
            if (m_syncing || !current.isValid()) return;
            Run([&] { m_data->QuLHC().MoveTo(current.row()); });
        });

    connect(m_button6, &QPushButton::clicked, this, [this] { Run([&] { m_data->OtevriLHC(); }); });
    connect(m_butCopyLHC, &QPushButton::clicked, this, [this] { Run([&] { m_data->ButCopyLHCClick(); }); });
    connect(m_button3, &QPushButton::clicked, this, [this] { Run([&] { m_data->PrecislujLHC(); }); });
    connect(m_button5, &QPushButton::clicked, this, [this] { Run([&] { m_data->ZrusLHC(); }); });
    connect(m_button4, &QPushButton::clicked, this, [this] { Run([&] { ToggleApostropheListing(); }); });
    connect(m_button1, &QPushButton::clicked, this, [this] { Run([&] { m_data->ZrusVazbyVTabulkach(); }); });
    // The transfer window of the current unit, on a connection of its own
    // made with this one's settings.
    OnLHCVybery = [this] {
        const auto& list = m_data->QuLHC();
        // A negative record number means there is no current unit to open.
        if (list.RecNo() < 0) return;
        // The result can be dropped: the window frees itself when closed, or goes with this one as
        // its child.
        OpenTransferWindow(list.FieldText(QStringLiteral("LHC_KOD")),
            list.FieldText(QStringLiteral("LHC_KOD_ID")), list.FieldText(QStringLiteral("LHC_NAZ")),
            m_data->LHP_DATABASE().Settings(), this);
    };
    connect(m_butLHCVybery, &QPushButton::clicked, this, [this] {
        // Tested at click time because the function can be replaced or emptied later; calling an
        // empty std::function throws.
        if (OnLHCVybery) OnLHCVybery();
    });
}

TFU_DTB_LES::~TFU_DTB_LES()
{
    // The callbacks capture this window, so they are cleared before ZavriTabulky and the
    // destruction of m_data can call them.
    m_data->QuLHC().OnChanged = nullptr;
    m_data->OnLogChanged = nullptr;
    m_data->SetInfoEdit({});
    try {
        m_data->ZavriTabulky();
    } catch (const Exception&) {
        // The connection is dropped with the logic in any case.
    }
}

void TFU_DTB_LES::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window;
    // the list is read only when the program shows the window.
    if (event->spontaneous()) return;
    m_data->SetVisible(true);
    Run([&] { m_data->OtevriLHC(); });
}

void TFU_DTB_LES::Info(const QString& text)
{
    m_edit1->setText(text);
    // Paints at once, because the event loop does not get its turn while an operation runs.
    m_edit1->repaint();
}

// Does not refresh anything afterwards; what the operation changed arrives through the callbacks
// set in the constructor.
void TFU_DTB_LES::Run(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const Exception& e) {
        dx::ui::ui().message(e.Message(), dx::ui::MessageKind::Error);
    }
}

void TFU_DTB_LES::ListChanged(bool reloaded)
{
    // The reset comes first, because the index set below must belong to the new rows. When only
    // the current row moved, reloaded is false and the model stays.
    if (reloaded) m_model->Reset();
    const int row = m_data->QuLHC().RecNo();
    m_syncing = true;
    if (row >= 0)
        m_grid->setCurrentIndex(m_model->index(row, 0));
    else
        m_grid->clearSelection();
    m_syncing = false;
}

void TFU_DTB_LES::ShowLog() { m_richEdit1->setPlainText(m_data->RichEdit1().join(QLatin1Char('\n'))); }

// The first click swaps the grids and runs the listing, the next one only swaps back. If VybCarka
// throws, the grids stay swapped and another click returns to the list.
void TFU_DTB_LES::ToggleApostropheListing()
{
    if (m_dbGrid1->isVisible()) {
        m_dbGrid1->hide();
        m_grid->show();
        return;
    }
    m_grid->hide();
    m_richEdit1->clear();
    m_dbGrid1->show();
    m_data->VybCarka();
}

std::optional<TServerUnitKey> ChooseServerPlanUnit(const QString& iniFile, QWidget* parent)
{
    TFU_DTB_LES form(iniFile, parent);
    form.exec();
    // The result of exec() is not used, so closing the window in any way chooses the current unit.
    // It is copied out here because the data dies with the form.
    const std::optional<dx::plandb::TUnitKey> unit = form.Data().CurrentUnit();
    if (!unit) return std::nullopt;
    return TServerUnitKey {qint32(unit->code), qint32(unit->id)};
}
