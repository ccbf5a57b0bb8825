/*
 * Puts an editable Qt table behind the form interface through which the condition filter reads and
 * writes cells, sizes and window bounds. The interface names a cell by column and row, the table
 * by row and column, so Cell and SetCell swap the pair. Key presses on the table pass through
 * eventFilter first, which can lengthen the grid. The buttons end the dialog, and ShowModal turns
 * its result into a bool.
 */
#include "gis/forms/conditionfilterform.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

TConditionFilterWindow::TConditionFilterWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ConditionFilterForm"));
    setWindowTitle(QStringLiteral("Filtr podmínek"));
    m_grid = new QTableWidget(1, 0, this);
    m_grid->setObjectName(QStringLiteral("SG"));
    m_grid->horizontalHeader()->hide();
    // Dragging a row header changes only the visual order. Cell and SetCell keep addressing rows
    // by their logical numbers.
    m_grid->verticalHeader()->setSectionsMovable(true);
    m_grid->installEventFilter(this);
    auto* andPanel = new QLabel(QStringLiteral("AND"), this);
    andPanel->setAlignment(Qt::AlignCenter);
    andPanel->setFrameShape(QFrame::Panel);
    auto* orPanel = new QLabel(QStringLiteral("OR"), this);
    orPanel->setAlignment(Qt::AlignCenter);
    orPanel->setFrameShape(QFrame::Panel);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    auto* cancel = new QPushButton(QStringLiteral("Storno"), this);
    cancel->setObjectName(QStringLiteral("Storno"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* grid = new QGridLayout(this);
    grid->addWidget(andPanel, 0, 1);
    grid->addWidget(orPanel, 1, 0);
    grid->addWidget(m_grid, 1, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    resize(400, 300);
}

int TConditionFilterWindow::ColCount() const { return m_grid->columnCount(); }

void TConditionFilterWindow::SetColCount(int count) { m_grid->setColumnCount(qMax(0, count)); }

int TConditionFilterWindow::RowCount() const { return m_grid->rowCount(); }

// One row stays even for a count of 0, and its cells keep their text.
void TConditionFilterWindow::SetRowCount(int count) { m_grid->setRowCount(qMax(1, count)); }

QString TConditionFilterWindow::Cell(int col, int row) const
{
    // A cell that was never filled has no item, so it reads as an empty string.
    const QTableWidgetItem* item = m_grid->item(row, col);
    return item ? item->text() : QString();
}

void TConditionFilterWindow::SetCell(int col, int row, const QString& text)
{
    // Cells outside the grid are ignored, so the column and row counts have to be set first. The
    // table owns the new item and deletes the one it replaces.
    if (col < 0 || col >= m_grid->columnCount() || row < 0 || row >= m_grid->rowCount()) return;
    m_grid->setItem(row, col, new QTableWidgetItem(text));
}

int TConditionFilterWindow::ColWidth(int col) const { return m_grid->columnWidth(col); }

void TConditionFilterWindow::SetColWidth(int col, int width) { m_grid->setColumnWidth(col, width); }

int TConditionFilterWindow::Bound(int which) const
{
    switch (which) {
    case 0:
        return x();
    case 1:
        return y();
    case 2:
        return width();
    case 3:
        return height();
    default:
        return 0;
    }
}

void TConditionFilterWindow::SetBound(int which, int value)
{
    switch (which) {
    case 0:
        move(value, y());
        break;
    case 1:
        move(x(), value);
        break;
    case 2:
        resize(value, height());
        break;
    case 3:
        resize(width(), value);
        break;
    default:
        break;
    }
}

bool TConditionFilterWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // In a grid of one row the current row 0 equals 1 - 1, so the count becomes 2 and row 1
        // becomes current, in the same column.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down)
            && m_grid->currentRow() == m_grid->rowCount() - 1) {
            m_grid->setRowCount(m_grid->rowCount() + 1);
            m_grid->setCurrentCell(m_grid->rowCount() - 1, qMax(0, m_grid->currentColumn()));
            // Consumes the key. Otherwise Enter would travel on to the dialog and press its
            // default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void InstallConditionFilterWindow()
{
    SetConditionFilterFormMaker([] { return std::make_unique<TConditionFilterWindow>(); });
}
