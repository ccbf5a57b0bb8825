/*
 * Builds the plan database dialogs in their constructors and keeps the flag that tells callers
 * whether the answer was accepted. Small helpers name the controls, lay out the caption rows and
 * set title and font. showEvent clears `vybrano` at each showing and an accepting button sets it
 * later, so it has a meaning for the caller only after exec() returns. TFVybLHCID puts a check
 * between its OK button and closing, while TFVyODDID has no flag and leaves its answer in the
 * edit.
 */
#include "gui/plandb/plandbforms.h"

#include "forest/storage/plandb/plandbdialogs.h"
#include "platform/ui_widgets/fonts.h"
#include "platform/ui_widgets/formparts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

QLineEdit* NamedEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// Rows of a caption and its edit, added to layout.
struct TLabelledEdit {
    const char* labelName;
    const char* caption;
    QLineEdit* edit;
};

// Puts each caption in column 0 and its edit in column 1, in the order given. The labels are
// created here as children of form; the edits must already exist.
void AddEditRows(QWidget* form, QVBoxLayout* layout, std::initializer_list<TLabelledEdit> rows)
{
    auto* grid = new QGridLayout;
    int row = 0;
    for (const TLabelledEdit& r : rows) {
        grid->addWidget(dx::ui::NamedLabel(r.labelName, U(r.caption), form), row, 0);
        grid->addWidget(r.edit, row, 1);
        ++row;
    }
    // Only the edit column stretches, so widening the window lengthens the edits and not the
    // captions.
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
}

void Prepare(QDialog* form, const char* name, const char* caption)
{
    form->setObjectName(QString::fromLatin1(name));
    form->setWindowTitle(U(caption));
    form->setFont(dx::ui::DialogFont());
}

}  // namespace

// Without this reset a dialog shown again after an OK would still report true when left by Escape
// or the frame, since those ways out do not touch the flag.
void TVybranoDialog::showEvent(QShowEvent* event)
{
    vybrano = false;
    QDialog::showEvent(event);
}

// --- TFVybBase ----------------------------------------------------------------

TFVybBase::TFVybBase(QWidget* parent) : TVybranoDialog(parent)
{
    Prepare(this, "FVybBase", "Vyběr database LHP :");
    resize(330, 170);
    auto* layout = new QVBoxLayout(this);
    m_alias = NamedEdit("EAlias", this);
    m_userName = NamedEdit("EUserName", this);
    // The password is hidden while it is typed.
    m_password = NamedEdit("EPassword", this);
    m_password->setEchoMode(QLineEdit::Password);
    AddEditRows(this, layout,
        {{"Label1", "ALIAS :", m_alias}, {"Label2", "USER NAME :", m_userName},
            {"Label3", "PASSWORD :", m_password}});
    layout->addStretch();
    m_ok = dx::ui::NamedButton("ButOK", QStringLiteral("OK"), this);
    // As the default button, OK is also pressed by Enter in an edit.
    m_ok->setDefault(true);
    m_storno = dx::ui::NamedButton("ButStorno", QStringLiteral("Storno"), this);
    layout->addLayout(dx::ui::CentredButtonRow({m_ok, m_storno}));
    dx::ui::ConnectOkCancel(this, m_ok, m_storno, vybrano);
}

// --- TFVybLHCID ---------------------------------------------------------------

TFVybLHCID::TFVybLHCID(QWidget* parent) : TVybranoDialog(parent)
{
    Prepare(this, "FVybLHCID", "Zadej LHC");
    resize(280, 130);
    auto* layout = new QVBoxLayout(this);
    m_code = NamedEdit("ELHC_KOD", this);
    m_id = NamedEdit("ELHC_KOD_ID", this);
    AddEditRows(this, layout, {{"Label1", "LHC_KOD :", m_code}, {"Label2", "LHC_KOD_ID :", m_id}});
    layout->addStretch();
    m_ok = dx::ui::NamedButton("ButOK", QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_storno = dx::ui::NamedButton("ButStorno", QStringLiteral("Storno"), this);
    layout->addLayout(dx::ui::CentredButtonRow({m_ok, m_storno}));
    // OK goes through Confirm instead of straight to accept(), because it may have to refuse and
    // keep the window open.
    connect(m_ok, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(m_storno, &QPushButton::clicked, this, [this] {
        vybrano = false;
        reject();
    });
}

// Hands copies of both texts to CheckTypedUnit, which may change them, and writes them back
// whether or not they were accepted. Typing " 123 " and " 2" thus leaves "123" and "2" in the
// edits, where the caller reads them after exec().
void TFVybLHCID::Confirm()
{
    QString code = m_code->text();
    QString id = m_id->text();
    const bool accepted = dx::plandb::CheckTypedUnit(code, id);
    m_code->setText(code);
    m_id->setText(id);
    // The refusal has already been reported by the check, so the window just stays open for a
    // correction with `vybrano` still false.
    if (!accepted) return;
    // accept() alone would not do: callers look at this flag, not at the result of exec().
    vybrano = true;
    accept();
}

// --- TFUkonTrans --------------------------------------------------------------

TFUkonTrans::TFUkonTrans(QWidget* parent) : TVybranoDialog(parent)
{
    Prepare(this, "FUkonTrans", "Ukončení transakce");
    resize(300, 110);
    auto* layout = new QVBoxLayout(this);
    m_ok = dx::ui::NamedButton("ButOK", U("ANO - provést definitivně změny"), this);
    m_storno = dx::ui::NamedButton("ButStorno", U("NE - žádná ze změn nebude provedena"), this);
    layout->addWidget(m_ok);
    layout->addWidget(m_storno);
    dx::ui::ConnectOkCancel(this, m_ok, m_storno, vybrano);
}

// --- TFVyODDID ----------------------------------------------------------------

TFVyODDID::TFVyODDID(QWidget* parent) : QDialog(parent)
{
    Prepare(this, "FVyODDID", "Výběr ODD_ID");
    resize(260, 300);
    auto* layout = new QVBoxLayout(this);

    auto* found = new QHBoxLayout;
    found->addWidget(dx::ui::NamedLabel("Label1", U("Byla nalezena oddělění :"), this));
    m_odd = dx::ui::NamedLabel("LODD", QString(), this);
    m_odd->setFont(dx::ui::DialogFont(11, true));
    found->addWidget(m_odd);
    found->addStretch();
    layout->addLayout(found);
    layout->addWidget(dx::ui::NamedLabel("Label2", U("s níže uvedenými  ID:"), this));

    // Starts with one column and no rows; SetFoundIds supplies the rows.
    m_grid = new QTableWidget(0, 1, this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("ODD_ID")});
    // The IDs found are for reading only; the answer is taken from the edit below, not from the
    // grid.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The stretch factor gives spare height to the grid, so a long list of IDs gains from
    // enlarging the window.
    layout->addWidget(m_grid, 1);

    auto* newId = new QHBoxLayout;
    newId->addWidget(dx::ui::NamedLabel("Label3", U("Nové nahrávat s ODD_ID:"), this));
    m_newId = NamedEdit("EODD_IDNove", this);
    newId->addWidget(m_newId);
    layout->addLayout(newId);

    m_ok = dx::ui::NamedButton("Button1", QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    layout->addLayout(dx::ui::CentredButtonRow({m_ok}));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

void TFVyODDID::SetFoundIds(const QStringList& ids)
{
    // The rows must exist before setItem can fill them. Setting the count also drops surplus rows
    // from an earlier call, and an empty list leaves the grid empty. For {"4", "-1"} there are two
    // rows, with "-1" in row 1. The table takes ownership of the items.
    m_grid->setRowCount(int(ids.size()));
    for (int row = 0; row < int(ids.size()); ++row) m_grid->setItem(row, 0, new QTableWidgetItem(ids[row]));
}
