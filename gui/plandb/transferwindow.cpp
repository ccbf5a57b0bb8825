/*
 * Shows the state of a plan transfer in a window and passes the buttons on to it. A button's work
 * goes through Run, which performs it on the transfer, reports an Exception and then lets Refresh
 * copy the transfer's state into the widgets. The same class serves as the check window, built on
 * a view that belongs to the first window's transfer. The first window owns both the transfer and
 * the check window, and must delete the check window before the view goes.
 */
#include "gui/plandb/transferwindow.h"

#include "platform/errors/exception.h"
#include "platform/ui/userinteraction.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using dx::plandb::TPlanTransfer;
using dx::plandb::TStavVyberu;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

QLabel* BoldLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The prefix brings its own trailing space: "Výběry " with code 601000, id 1 and name Ločenice
// gives "Výběry 601000-1 Ločenice".
QString Caption(const char* prefix, const dx::plandb::TTransferUnit& unit)
{
    return U(prefix) + unit.code + QLatin1Char('-') + unit.id + QLatin1Char(' ') + unit.name;
}

}  // namespace

// The header declares m_ownTransfer before m_transfer, and members are initialised in that order,
// so get() here already reads the moved-in pointer. Swapping the declarations would break this.
TFDtbVyb::TFDtbVyb(std::unique_ptr<TPlanTransfer> transfer, QWidget* parent)
    : QWidget(parent, Qt::Window), m_ownTransfer(std::move(transfer)), m_transfer(m_ownTransfer.get())
{
    assert(m_transfer && !m_transfer->IsCheckView());
    Build();
    setWindowTitle(Caption("Výběry ", m_transfer->Unit()));
    // The transfer calls this back when it drops the check view, so that no check window stays
    // open on it.
    m_transfer->SetCheckViewDropped([this] { DropCheckWindow(); });
    Refresh();
}

// Leaves m_ownTransfer empty, since the view belongs to the origin's transfer. A set m_origin is
// what marks a check window in closeEvent.
TFDtbVyb::TFDtbVyb(TPlanTransfer& checkView, TFDtbVyb* origin)
    : QWidget(origin, Qt::Window), m_transfer(&checkView), m_origin(origin)
{
    Build();
    setWindowTitle(Caption("Kontrola ", m_transfer->Unit()));
    // A check window only looks at the destination.
    for (QPushButton* b : {m_butTrans, m_butMove, m_butCopy, m_butDestin, m_butDelete, m_butDeleteBezBzl})
        b->hide();
    Refresh();
}

// The check window is also a Qt child of this one, but children are deleted in the base
// destructor, after the members. By then m_ownTransfer and its view would be gone, hence the
// explicit delete.
TFDtbVyb::~TFDtbVyb()
{
    // The check window goes before the transfer whose view it shows.
    delete m_checkWindow.data();
    // The callback captures this window. It is cleared so that the transfer, destroyed with the
    // members after this body, cannot call into a half-destroyed window.
    if (m_ownTransfer) m_ownTransfer->SetCheckViewDropped({});
}

// Shared by both constructors. m_transfer must be set already, because the info callback is
// registered on it at the end.
void TFDtbVyb::Build()
{
    auto* top = new QVBoxLayout(this);

    auto* unit = new QGridLayout;
    m_lCode = BoldLabel(this);
    m_lId = BoldLabel(this);
    m_lName = BoldLabel(this);
    unit->addWidget(new QLabel(U("LHC_KOD :"), this), 0, 0);
    unit->addWidget(m_lCode, 0, 1);
    unit->addWidget(new QLabel(U("LHC_KOD_ID:"), this), 0, 2);
    unit->addWidget(m_lId, 0, 3);
    unit->addWidget(new QLabel(U("LHC_NAZ:"), this), 1, 0);
    unit->addWidget(m_lName, 1, 1, 1, 3);
    top->addLayout(unit);

    auto* lists = new QHBoxLayout;
    m_butOdd = new QPushButton(U("Výběr ODD"), this);
    m_butPor = new QPushButton(U("Výběr POR"), this);
    m_butPsk = new QPushButton(U("Výběr PSK"), this);
    m_butBzl = new QPushButton(U("Výběr BZL"), this);
    m_butJp = new QPushButton(U("Výběr JP"), this);
    const std::pair<QPushButton*, TStavVyberu> listButtons[] = {
        {m_butOdd, TStavVyberu::vybranoODD},
        {m_butPor, TStavVyberu::vybranoPOR},
        {m_butPsk, TStavVyberu::vybranoPSK},
        {m_butBzl, TStavVyberu::vybranoBZL},
        {m_butJp, TStavVyberu::vybranoJP},
    };
    // The kind is copied into the lambda, because the loop variable is gone when a click arrives.
    // The inner lambda may capture by reference, as Run calls it before returning.
    for (const auto& [button, kind] : listButtons) {
        lists->addWidget(button);
        connect(
            button, &QPushButton::clicked, this, [this, k = kind] { Run([&] { m_transfer->Vyber(k); }); });
    }
    top->addLayout(lists);

    m_model = new QStandardItemModel(this);
    m_grid = new QTableView(this);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    // Passes the user's row choice to the transfer. While Refresh rebuilds the grid, m_refreshing
    // stops its own row changes from being written back over the transfer's current row.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current) {
            if (!m_refreshing) m_transfer->SetCurrentRow(current.row());
        });
    top->addWidget(m_grid, 1);

    m_info = new QLineEdit(this);
    m_info->setReadOnly(true);
    top->addWidget(m_info);

    auto* ops = new QHBoxLayout;
    m_butCopy = new QPushButton(U("Kopíruj do jiného LHC"), this);
    m_butMove = new QPushButton(U("Přesuň do jiného LHC"), this);
    m_butDelete = new QPushButton(U("Smaž"), this);
    m_butDeleteBezBzl = new QPushButton(U("Smaž por.půdu"), this);
    m_butTrans = new QPushButton(U("Ukonči transakci"), this);
    for (QPushButton* b : {m_butCopy, m_butMove, m_butDelete, m_butDeleteBezBzl, m_butTrans})
        ops->addWidget(b);
    m_lMazano = BoldLabel(this);
    m_lMazano->setText(U("Mazáno"));
    ops->addWidget(m_lMazano);
    top->addLayout(ops);
    connect(m_butCopy, &QPushButton::clicked, this, [this] { Run([&] { m_transfer->Kopiruj(); }); });
    connect(m_butMove, &QPushButton::clicked, this, [this] { Run([&] { m_transfer->Presun(); }); });
    // Both delete buttons call Smaz and differ only in its argument: true here, false for "Smaž
    // por.půdu".
    connect(m_butDelete, &QPushButton::clicked, this, [this] { Run([&] { m_transfer->Smaz(true); }); });
    connect(
        m_butDeleteBezBzl, &QPushButton::clicked, this, [this] { Run([&] { m_transfer->Smaz(false); }); });
    connect(m_butTrans, &QPushButton::clicked, this,
        [this] { Run([&] { m_transfer->ZaridUkonceniTransAkce(); }); });

    auto* dest = new QGridLayout;
    m_lOdd = BoldLabel(this);
    m_lOddId = BoldLabel(this);
    m_lCodeCopy = BoldLabel(this);
    m_lIdCopy = BoldLabel(this);
    m_lNameCopy = BoldLabel(this);
    dest->addWidget(new QLabel(U("Přiřazení ODD_ID :"), this), 0, 0, 1, 4);
    dest->addWidget(new QLabel(U("ODD:"), this), 1, 0);
    dest->addWidget(m_lOdd, 1, 1);
    dest->addWidget(new QLabel(U("ODD_ID:"), this), 1, 2);
    dest->addWidget(m_lOddId, 1, 3);
    dest->addWidget(new QLabel(U("LHC do kterého se bude kopírovat :"), this), 2, 0, 1, 4);
    dest->addWidget(m_lCodeCopy, 3, 0);
    dest->addWidget(new QLabel(U("ID:"), this), 3, 1);
    dest->addWidget(m_lIdCopy, 3, 2);
    dest->addWidget(m_lNameCopy, 3, 3);
    top->addLayout(dest);

    m_butDestin = new QPushButton(U("LHC do něhož se kopíruje"), this);
    top->addWidget(m_butDestin);
    connect(m_butDestin, &QPushButton::clicked, this, [this] { Run([&] { ShowCheckWindow(); }); });

    m_log = new QPlainTextEdit(this);
    m_log->setReadOnly(true);
    m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    top->addWidget(m_log, 1);

    // Progress texts show at once and let the windows repaint.
    m_transfer->SetInfoCallback([this](const QString& text) {
        m_info->setText(text);
        // Operations run in the GUI thread, so painting needs this call. User input stays queued
        // until later, so a click cannot start a second operation inside the running one.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
}

// Refresh runs after a failure too, because the work may have changed the transfer before it
// threw. Exceptions of other types pass through without a refresh.
void TFDtbVyb::Run(const std::function<void()>& work)
{
    try {
        work();
    } catch (const Exception& e) {
        dx::ui::ui().message(e.Message(), dx::ui::MessageKind::Error);
    }
    Refresh();
}

void TFDtbVyb::Refresh()
{
    const TPlanTransfer& t = *m_transfer;
    m_lCode->setText(t.Unit().code);
    m_lId->setText(t.Unit().id);
    m_lName->setText(t.Unit().name);
    m_lOdd->setText(t.LOdd());
    m_lOddId->setText(t.LODD_ID());
    m_lCodeCopy->setText(t.Destination().code);
    m_lIdCopy->setText(t.Destination().id);
    m_lNameCopy->setText(t.Destination().name);
    m_lMazano->setVisible(t.Mazano());
    m_info->setText(t.Info());
    const QString log = t.Log().join(QLatin1Char('\n'));
    // An unchanged log is left alone, so the user's scroll position survives a refresh; a changed
    // one is scrolled to its end.
    if (m_log->toPlainText() != log) {
        m_log->setPlainText(log);
        m_log->moveCursor(QTextCursor::End);
    }

    m_refreshing = true;
    // clear() removes the header labels as well as the rows, so the labels are set again each
    // time. The column set can differ between selection lists.
    m_model->clear();
    m_model->setHorizontalHeaderLabels(t.Columns());
    for (const TPlanTransfer::TRow& row : t.Rows()) {
        QList<QStandardItem*> items;
        for (const QString& value : row) items.append(new QStandardItem(value));
        // The model takes ownership of the items.
        m_model->appendRow(items);
    }
    // With a negative current row, no row is made current.
    if (t.CurrentRow() >= 0) m_grid->setCurrentIndex(m_model->index(t.CurrentRow(), 0));
    m_refreshing = false;
}

void TFDtbVyb::ShowCheckWindow()
{
    // A check window the user closed is only hidden, so it is shown again here. When it becomes
    // active, changeEvent reads its list anew.
    if (m_checkWindow) {
        m_checkWindow->showNormal();
        m_checkWindow->raise();
        m_checkWindow->activateWindow();
        return;
    }
    TPlanTransfer* check = m_transfer->OpenCheckView();
    // Without a view nothing opens, and Run still refreshes this window.
    if (!check) return;
    m_checkWindow = new TFDtbVyb(*check, this);
    m_checkWindow->show();
}

// The QPointer turns null with the deletion, so the next ShowCheckWindow opens a new window.
// Deleting null does nothing.
void TFDtbVyb::DropCheckWindow() { delete m_checkWindow.data(); }

void TFDtbVyb::closeEvent(QCloseEvent* event)
{
    if (m_origin) {
        // A check window lives until its window lets it go.
        hide();
        event->ignore();
        return;
    }
    if (!m_closed) {
        // Set before Zavri, which may ask the user: the question can change the window activation,
        // and changeEvent must not read the list of a closing transfer. It also keeps a repeated
        // close from calling Zavri twice.
        m_closed = true;
        Run([&] { m_transfer->Zavri(); });
    }
    // Reached even when Zavri threw an Exception, because Run has caught and shown it.
    event->accept();
}

void TFDtbVyb::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // ActivationChange also arrives when the window loses activation, hence the isActiveWindow()
    // test.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_closed)
        Run([&] { m_transfer->obnov(); });
}

TFDtbVyb* OpenTransferWindow(const QString& code, const QString& id, const QString& name,
    const dx::pg::TPgSettings& settings, QWidget* parent)
{
    std::unique_ptr<TPlanTransfer> transfer = TPlanTransfer::Open({code, id, name}, settings);
    if (!transfer) return nullptr;
    auto* window = new TFDtbVyb(std::move(transfer), parent);
    // The window frees itself after closing, so a caller that keeps the pointer should hold it in
    // a QPointer.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}
