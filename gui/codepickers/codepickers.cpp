/*
 * Lets the user pick one row of a code list in either of two modal windows, and feeds the second
 * window's table view from an open dataset. One window builds its record grid on request and can
 * rebuild it, so its caller must build and fill the grid before showing. The other reads its rows
 * afresh at each showing and moves the dataset's current record along with the view's current row.
 * In both, the view must be destroyed before the rows behind it, which the destructors take care
 * of. Both clear their result flag on showing, so one window can be run repeatedly.
 */
#include "gui/codepickers/codepickers.h"

#include "forest/records/colourmarks.h"
#include "forest/rules/codeitems.h"
#include "gui/grids/recordgrid.h"
#include "platform/tables/tables.h"
#include "platform/ui_widgets/formparts.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPalette>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using dx::tables::TDataSet;
using dx::tables::TTable;
using dx::ui::ConnectOkCancel;
using dx::ui::NamedButton;

// The rows of an open dataset for a table view: one row per record in the
// dataset's order, one column per field, read when painted.
class TTableRowsModel : public QAbstractTableModel {
public:
    explicit TTableRowsModel(TDataSet& data) : m_data(data) { }

    // Takes the dataset's rows as they are now.
    void Obnov()
    {
        // Counts and names are cached between the two reset calls, so the view keeps one
        // consistent size until the next Obnov, even if records are added meanwhile. A closed
        // dataset gives no rows, no columns and no captions.
        beginResetModel();
        m_rows = m_data.Active() ? m_data.RecordCount() : 0;
        m_columns = m_data.Active() ? m_data.FieldCount() : 0;
        m_names = m_data.Active() ? m_data.FieldNames() : QStringList();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // A flat table has no child rows, so a valid parent gets 0; otherwise a view could see the
        // whole table again under each cell.
        return parent.isValid() ? 0 : m_rows;
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_columns;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The dataset may have been closed since the last Obnov, so its state is asked again here
        // instead of trusting the cached counts.
        if (role != Qt::DisplayRole || !index.isValid() || !m_data.Active()) return {};
        const QVariant* row = m_data.RowValues(index.row());
        if (!row || index.column() >= m_columns) return {};
        return row[index.column()].toString();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole) return {};
        // A section past the cached names gets no caption. Row headers fall through to Qt's
        // default, which numbers them from 1.
        if (orientation == Qt::Horizontal) return section < m_names.size() ? m_names.at(section) : QVariant();
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    // Not owned, so it must outlive the model. TFVybLHEvid declares m_table before m_model, which
    // makes the table first to be built and last to go.
    TDataSet& m_data;
    int m_rows = 0;
    int m_columns = 0;
    QStringList m_names;
};

namespace {

// A group box filled by what is put in it, with its buttons below it.
QVBoxLayout* Rozvrzeni(QDialog* dialog, QGroupBox* group, QPushButton* a, QPushButton* b)
{
    auto* layout = new QVBoxLayout(dialog);
    // Stretch 1 gives the group box all the spare height; the stretch in the button row below
    // pushes both buttons to the right.
    layout->addWidget(group, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(a);
    buttons->addWidget(b);
    layout->addLayout(buttons);
    return layout;
}

}  // namespace

// ---- TFVybRozh ------------------------------------------------------------------------

TFVybRozh::TFVybRozh(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FVybRozh"));
    setWindowTitle(QStringLiteral("Vyber typ rozhodnutí"));
    resize(900, 450);
    m_group = new QGroupBox(QStringLiteral("Rozhodnutí,povolení,poznámky  -  číselník"), this);
    m_group->setObjectName(QStringLiteral("GroupVybRozhod"));
    QFont bold = m_group->font();
    bold.setBold(true);
    m_group->setFont(bold);
    QPalette navy = m_group->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 0x80));
    m_group->setPalette(navy);
    m_vyb = NamedButton("ButVyb", QStringLiteral("Vybrat rozhodnutí"), this);
    m_stor = NamedButton("ButStor", QStringLiteral("Storno"), this);
    Rozvrzeni(this, m_group, m_vyb, m_stor);
    ConnectOkCancel(this, m_vyb, m_stor, Vybrat);
}

// The grid is a child widget, so without this call the base class would delete it only after
// m_typy had already gone with the members.
TFVybRozh::~TFVybRozh()
{
    // The grid goes before the set it is built over.
    UvolniGrid();
}

void TFVybRozh::UvolniGrid()
{
    if (!StGrmTypRozhod) return;
    // The grid leaves the focus while it is whole: its exit handling runs on
    // the focus change, which must not reach a grid half destroyed.
    if (QWidget* focus = QApplication::focusWidget();
        focus && (focus == StGrmTypRozhod || StGrmTypRozhod->isAncestorOf(focus)))
        focus->clearFocus();
    delete StGrmTypRozhod;
    // The public pointer doubles as the sign that a grid exists, so it must not keep the address
    // of a freed one.
    StGrmTypRozhod = nullptr;
}

void TFVybRozh::showEvent(QShowEvent* event)
{
    Vybrat = false;
    QDialog::showEvent(event);
}

void TFVybRozh::VytvorNastavStGrmTypRozhod()
{
    // The old grid must go before m_typy is replaced below. The old layout goes too, because Qt
    // refuses a second layout on the same widget; on the first build there is none and the delete
    // does nothing.
    UvolniGrid();
    delete m_group->layout();

    auto* grid = new TStringGridMuj(m_group);
    grid->setObjectName(QStringLiteral("StGrmTypRozhod"));
    grid->SetTallHeaderStyle();
    grid->SetPrvniRadaHeigth(30);
    grid->SetZobrazeniGridu(vybranePole);
    grid->setShowGrid(true);
    grid->SetMenitRowHeights(true);
    // Left 2, top 23, the group box's size less 5 across and 25 down.
    auto* layout = new QVBoxLayout(m_group);
    layout->setContentsMargins(2, 23, 3, 2);
    layout->addWidget(grid);
    StGrmTypRozhod = grid;

    // This frees the set of an earlier build, which by now has no grid over it.
    m_typy = std::make_unique<TTypRozhodnutiMN>();
    grid->SetObLesMN(m_typy.get());
    grid->NastavGrid();
    struct Sloupec {
        const char* property;
        const char* nadpis;
        int sirka;
        TPoziceTisku pozice;
    };
    static const Sloupec sloupce[] = {
        {"Typ_Dokum", "Typ@$&dokumentu", 70, uprostred},
        {"Kod", "Kód@$&rozhodnutí", 70, uprostred},
        {"Popis", "Druh@$&rozhodnutí", 700, naLevo},
    };
    // The descriptors are fetched after NastavGrid and changed before PripravZobrazeniGridu, so
    // the changes are in place when that last call runs.
    TVlastnostiSloupcuMN* popisy = grid->VlastnostiSloupcuMN();
    for (int i = 0; popisy && i < popisy->Count(); ++i) {
        TVlastnostiSloupcu* c = popisy->At(i);
        if (!c) continue;
        // Each column is hidden first and shown again only if its property name is listed above,
        // whatever its case. Columns are matched by name, so their position in the record does not
        // matter.
        c->FViditelny = false;
        for (const Sloupec& s : sloupce)
            if (c->FNazevProperty.compare(QLatin1String(s.property), Qt::CaseInsensitive) == 0) {
                c->FViditelny = true;
                c->FSirka = s.sirka;
                c->FNadpis = QString::fromUtf8(s.nadpis);
                c->FPoziceTisku = s.pozice;
            }
    }
    grid->PripravZobrazeniGridu();
}

TTypRozhodnuti* TFVybRozh::VybranyTyp() const
{
    if (!StGrmTypRozhod) return nullptr;
    // The cast gives null both for a row without an element and for an element of another class,
    // so the caller must check the result.
    return dynamic_cast<TTypRozhodnuti*>(StGrmTypRozhod->RowElement(StGrmTypRozhod->LRow()));
}

// ---- TFVybLHEvid ----------------------------------------------------------------------

TFVybLHEvid::TFVybLHEvid(QWidget* parent)
    : QDialog(parent),
      m_table(std::make_unique<TTable>()),
      m_model(std::make_unique<TTableRowsModel>(*m_table))
{
    setObjectName(QStringLiteral("FVybLHEvid"));
    setWindowTitle(QStringLiteral("Vyber vykon, podvýkon  l.h.evidence"));
    resize(600, 450);
    m_group = new QGroupBox(QStringLiteral("Výkon, podvýkon  -  číselník"), this);
    m_group->setObjectName(QStringLiteral("GroupVybLHEvid"));
    m_grid = new QTableView(m_group);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    // setModel creates the view's selection model, so the connection at the end of the constructor
    // must come after it and would be lost if another model were set.
    m_grid->setModel(m_model.get());
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* inside = new QVBoxLayout(m_group);
    inside->addWidget(m_grid);
    m_vyb = NamedButton("ButVyb", QStringLiteral("Vybrat"), this);
    m_esc = NamedButton("ButEsc", QStringLiteral("Opustit"), this);
    Rozvrzeni(this, m_group, m_vyb, m_esc);
    ConnectOkCancel(this, m_vyb, m_esc, vybrat);
    // The table's current record follows the grid's current row.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current) {
            // View rows count from 0 and records from 1, so row 1 makes record 2 current. Losing
            // the current row leaves the record where it was.
            if (current.isValid() && m_table->Active()) m_table->SetRecNo(current.row() + 1);
        });
}

// Left to the base class, the view would be deleted only after m_model and m_table.
TFVybLHEvid::~TFVybLHEvid()
{
    // The grid goes before the rows it shows.
    delete m_grid;
}

void TFVybLHEvid::showEvent(QShowEvent* event)
{
    vybrat = false;
    // The record number is taken before the reset, which drops the view's current row, and is put
    // back afterwards: record 3 becomes row 2. With 0 no row is chosen.
    const int recNo = m_table->Active() ? m_table->RecNo() : 0;
    m_model->Obnov();
    if (recNo > 0) m_grid->setCurrentIndex(m_model->index(recNo - 1, 0));
    QDialog::showEvent(event);
}
