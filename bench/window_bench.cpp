// Refreshing the main window against a plain Qt window holding the same
// controls over the same rows:
//
//   bench_window [species] [rounds]      (default 500 species, 11 rounds)
//
// One compartment is built in memory: one sub-compartment, stand, stand
// group and storey whose species set holds the given number of TDrevina
// with their stored columns filled. The window is connected to it and shows
// "Etáž,dřeviny" at its design size (1341 x 643).
//
// Two figures, each with its scope:
// - The whole window: ours is the window's refresh (PreZobraz: every grid,
//   field grid and selector rebound and refilled) and the painting of the
//   window (grab()). The peer is a plain QWidget of the same size holding,
//   for every control visible in our window, a plain Qt control at the same
//   place and of the same size: a QTableView for each of our grids (record
//   grids and field grids), with the same columns, column widths, row
//   heights, headings and cell texts (read from our grid once, untimed)
//   over a QAbstractTableModel on a std::vector; a QComboBox with the same
//   items for each selector, a QTabBar with the same tabs, a QLabel, a
//   QLineEdit or a QPushButton with the same text for those. Its refresh
//   resets every table's model and grabs the window. Controls of other
//   kinds (painted by the program itself) are counted and named in the
//   output; the peer has none of them.
// - The species grid alone: ours refills the species grid (MnozinuDoGridu)
//   and grabs it; the peer resets the model of its table for that grid and
//   grabs that table.
// Both sides run offscreen, one after the other in every round (each first
// in every other round), on the process's CPU time; each figure is the
// median of the rounds' ratios (ours / peer).
#include "app/mainwindow/mainwindow.h"
#include "app/mainwindow/pagecontrol.h"
#include "bench/benchstats.h"

#include "forest/records/colourmarks.h"
#include "forest/records/records.h"
#include "forest/unit/lesnicelek.h"
#include "gui/grids/recordgrid.h"
#include "platform/paths/paths.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A table's columns over rows of texts.
class TTextModel : public QAbstractTableModel {
public:
    TTextModel(QStringList headers, QStringList rowHeaders, std::vector<QStringList> rows)
        : m_headers(std::move(headers)), m_rowHeaders(std::move(rowHeaders)), m_rows(std::move(rows))
    {
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_headers.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        return m_rows[size_t(index.row())].value(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole) return {};
        return orientation == Qt::Horizontal ? m_headers.value(section) : m_rowHeaders.value(section);
    }
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }
    qsizetype Cells() const { return qsizetype(m_rows.size()) * m_headers.size(); }
    qsizetype Filled() const
    {
        qsizetype n = 0;
        for (const QStringList& row : m_rows)
            for (const QString& text : row) n += text.isEmpty() ? 0 : 1;
        return n;
    }

private:
    QStringList m_headers;
    QStringList m_rowHeaders;
    std::vector<QStringList> m_rows;
};

// The peer window: plain Qt controls where ours has its controls, each at
// the same place and of the same size.
class TPeerWindow {
public:
    explicit TPeerWindow(QWidget& ours) : m_ours(ours)
    {
        m_window.resize(ours.size());
        Mirror(ours);
    }

    QWidget& Window() { return m_window; }
    // Resets every table's model.
    void Reset()
    {
        for (auto& m : m_models) m->Reset();
    }
    // The plain table standing for one of our grids; nullptr when it has
    // none (the grid is not shown).
    QTableView* TableFor(const QTableView* grid) const
    {
        const auto it = m_tableOf.find(grid);
        return it == m_tableOf.end() ? nullptr : it->second;
    }
    TTextModel* ModelFor(const QTableView* grid) const
    {
        QTableView* t = TableFor(grid);
        return t ? static_cast<TTextModel*>(t->model()) : nullptr;
    }
    // What the peer holds, and our controls it has nothing for, by kind.
    const std::map<std::string, int>& Mirrored() const { return m_mirrored; }
    const std::map<std::string, int>& Unmirrored() const { return m_unmirrored; }
    qsizetype Cells() const
    {
        qsizetype n = 0;
        for (const auto& m : m_models) n += m->Cells();
        return n;
    }
    qsizetype Filled() const
    {
        qsizetype n = 0;
        for (const auto& m : m_models) n += m->Filled();
        return n;
    }

private:
    void Place(QWidget* ours, QWidget* peer)
    {
        peer->setGeometry(QRect(ours->mapTo(&m_ours, QPoint(0, 0)), ours->size()));
    }

    void Mirror(QWidget& parent)
    {
        for (QObject* o : parent.children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || !w->isVisibleTo(&m_ours) || w->isWindow()) continue;
            if (auto* grid = qobject_cast<QTableView*>(w)) {
                MirrorTable(grid);
            } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
                auto* c = new QComboBox(&m_window);
                for (int i = 0; i < combo->count(); ++i) c->addItem(combo->itemText(i));
                c->setCurrentIndex(combo->currentIndex());
                c->setEditable(combo->isEditable());
                if (combo->isEditable()) c->setEditText(combo->currentText());
                Place(w, c);
                ++m_mirrored["QComboBox"];
            } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
                auto* t = new QTabBar(&m_window);
                for (int i = 0; i < tabs->count(); ++i) t->addTab(tabs->tabText(i));
                t->setCurrentIndex(tabs->currentIndex());
                Place(w, t);
                ++m_mirrored["QTabBar"];
            } else if (auto* label = qobject_cast<QLabel*>(w)) {
                auto* l = new QLabel(label->text(), &m_window);
                l->setAlignment(label->alignment());
                l->setWordWrap(label->wordWrap());
                Place(w, l);
                ++m_mirrored["QLabel"];
            } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                auto* e = new QLineEdit(edit->text(), &m_window);
                Place(w, e);
                ++m_mirrored["QLineEdit"];
            } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                auto* b = new QPushButton(button->text(), &m_window);
                Place(w, b);
                ++m_mirrored["QPushButton"];
            } else if (w->children().isEmpty()) {
                ++m_unmirrored[w->metaObject()->className()];
            } else {
                Mirror(*w);
            }
        }
    }

    void MirrorTable(QTableView* grid)
    {
        QAbstractItemModel* source = grid->model();
        const int rows = source ? source->rowCount() : 0;
        const int columns = source ? source->columnCount() : 0;
        QStringList headers, rowHeaders;
        for (int c = 0; c < columns; ++c)
            headers << source->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        for (int r = 0; r < rows; ++r)
            rowHeaders << source->headerData(r, Qt::Vertical, Qt::DisplayRole).toString();
        std::vector<QStringList> texts;
        texts.reserve(size_t(rows));
        for (int r = 0; r < rows; ++r) {
            QStringList row;
            for (int c = 0; c < columns; ++c)
                row << source->data(source->index(r, c), Qt::DisplayRole).toString();
            texts.push_back(row);
        }
        m_models.push_back(std::make_unique<TTextModel>(headers, rowHeaders, std::move(texts)));
        auto* t = new QTableView(&m_window);
        t->setModel(m_models.back().get());
        QHeaderView* h = grid->horizontalHeader();
        QHeaderView* v = grid->verticalHeader();
        t->horizontalHeader()->setVisible(h->isVisible());
        t->verticalHeader()->setVisible(v->isVisible());
        if (h->isVisible()) t->horizontalHeader()->setFixedHeight(h->height());
        if (v->isVisible()) t->verticalHeader()->setFixedWidth(v->width());
        t->verticalHeader()->setDefaultSectionSize(v->defaultSectionSize());
        for (int c = 0; c < columns; ++c) {
            t->setColumnWidth(c, h->sectionSize(c));
            t->setColumnHidden(c, grid->isColumnHidden(c));
        }
        for (int r = 0; r < rows; ++r)
            if (v->sectionSize(r) != v->defaultSectionSize()) t->setRowHeight(r, v->sectionSize(r));
        t->setHorizontalScrollBarPolicy(grid->horizontalScrollBarPolicy());
        t->setVerticalScrollBarPolicy(grid->verticalScrollBarPolicy());
        t->setShowGrid(grid->showGrid());
        Place(grid, t);
        m_tableOf[grid] = t;
        ++m_mirrored["QTableView"];
    }

    QWidget& m_ours;
    QWidget m_window;
    std::vector<std::unique_ptr<TTextModel>> m_models;
    std::map<const QTableView*, QTableView*> m_tableOf;
    std::map<std::string, int> m_mirrored;
    std::map<std::string, int> m_unmirrored;
};

void PrintKinds(const char* head, const std::map<std::string, int>& kinds)
{
    std::printf("%s:", head);
    if (kinds.empty()) std::printf(" none");
    for (const auto& [kind, n] : kinds) std::printf(" %d %s", n, kind.c_str());
    std::printf("\n");
}

// One storey with `species` species, in a compartment of its own.
TEtaz* BuildStorey(TLesniCelek& unit, int species)
{
    TLHC* lhc = unit.LHC();
    lhc->OddeleniMN()->SetNovyPrvek(QStringLiteral("1"));
    auto* odd = dynamic_cast<TOddeleni*>(lhc->OddeleniMN()->AktualniPrvek());
    odd->DilecMN()->SetNovyPrvek(QStringLiteral("1"));
    auto* dil = dynamic_cast<TDilec*>(odd->DilecMN()->AktualniPrvek());
    dil->PorostMN()->SetNovyPrvek(QStringLiteral("a"));
    auto* por = dynamic_cast<TPorost*>(dil->PorostMN()->AktualniPrvek());
    por->PorostniSkupinaMN()->SetNovyPrvek(QStringLiteral("1"));
    auto* psk = dynamic_cast<TPorostniSkupina*>(por->PorostniSkupinaMN()->AktualniPrvek());
    psk->EtazMN()->SetNovyPrvek(QStringLiteral("1"));
    auto* etaz = dynamic_cast<TEtaz*>(psk->EtazMN()->AktualniPrvek());
    etaz->SetPropertyFloatByName(QStringLiteral("ETAZ_PP"), 12.5);
    const char* zkratky[] = {"SM", "BO", "BK", "DB", "MD", "JD", "BR", "LP"};
    TDrevinaMN* dreviny = etaz->DrevinaMN();
    for (int i = 0; i < species; ++i) {
        dreviny->SetNovyPrvek(QString::number(i + 1));
        auto* dr = dynamic_cast<TDrevina*>(dreviny->AktualniPrvek());
        dr->SetPropertyStringByName(QStringLiteral("DR_ZKR"), QLatin1String(zkratky[i % 8]));
        dr->SetPropertyIntByName(QStringLiteral("ZAST"), 1 + i % 9);
        dr->SetPropertyFloatByName(QStringLiteral("TLOUSTKA"), 20 + i % 30);
        dr->SetPropertyFloatByName(QStringLiteral("VYSKA"), 15 + i % 20);
    }
    dreviny->SetAktualniPrvek(dreviny->Get(0));
    return etaz;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int species = argc > 1 ? std::max(1, atoi(argv[1])) : 500;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 11;

    QTemporaryDir root;
    dx::paths::setWritableRoot(root.path());
    RegisterForestUnitClasses();

    TFVyrWie window;
    window.resize(1341, 643);
    auto* unit = new TLesniCelek();
    unit->SetTypDatLHP(DBlite);
    BuildStorey(*unit, species);
    window.LesniCelek = unit;  // owned by the window
    window.PageControl1->SetActivePage(window.TabSEtDrNavrh);

    // Refreshed and painted once, so that the grids hold their rows and
    // the peer copies what is shown.
    window.PreZobraz();
    (void)window.grab();
    TPeerWindow peer(window);
    QTableView* peerSpecies = peer.TableFor(window.stGrmDrevina);
    TTextModel* peerSpeciesModel = peer.ModelFor(window.stGrmDrevina);
    if (!peerSpecies || !peerSpeciesModel || peerSpeciesModel->rowCount() != species) {
        std::fprintf(stderr, "the species grid is not shown with its %d rows\n", species);
        return 1;
    }

    // Warm both sides up once.
    peer.Reset();
    (void)peer.Window().grab();

    // What the window's time goes to, measured apart in the same rounds:
    // the rebinding alone, the painting alone.
    std::vector<double> refresh, paint;
    for (int r = 0; r < rounds; ++r) {
        refresh.push_back(bench::TimeCpuMs([&] { window.PreZobraz(); }));
        paint.push_back(bench::TimeCpuMs([&] { (void)window.grab(); }));
    }

    auto ours = [&] {
        return bench::TimeCpuMs([&] {
            window.PreZobraz();
            (void)window.grab();
        });
    };
    auto theirs = [&] {
        return bench::TimeCpuMs([&] {
            peer.Reset();
            (void)peer.Window().grab();
        });
    };
    auto oursGrid = [&] {
        return bench::TimeCpuMs([&] {
            window.stGrmDrevina->MnozinuDoGridu();
            (void)window.stGrmDrevina->grab();
        });
    };
    auto theirsGrid = [&] {
        return bench::TimeCpuMs([&] {
            peerSpeciesModel->Reset();
            (void)peerSpecies->grab();
        });
    };
    std::vector<double> ratios, oursMs, theirsMs, gridRatios, oursGridMs, theirsGridMs;
    for (int r = 0; r < rounds; ++r) {
        double a = 0, b = 0, c = 0, d = 0;
        if (r % 2 == 0) {
            a = ours();
            b = theirs();
            c = oursGrid();
            d = theirsGrid();
        } else {
            b = theirs();
            a = ours();
            d = theirsGrid();
            c = oursGrid();
        }
        oursMs.push_back(a);
        theirsMs.push_back(b);
        ratios.push_back(b > 0 ? a / b : 0);
        oursGridMs.push_back(c);
        theirsGridMs.push_back(d);
        gridRatios.push_back(d > 0 ? c / d : 0);
    }
    std::printf("window refresh of %d species, tab \"Etáž,dřeviny\", %d x %d\n", species, window.width(),
        window.height());
    PrintKinds("the peer window holds", peer.Mirrored());
    std::printf("  its tables hold %lld cells, %lld of them with a text\n",
        static_cast<long long>(peer.Cells()), static_cast<long long>(peer.Filled()));
    PrintKinds("our controls the peer has nothing for", peer.Unmirrored());
    std::printf(
        "whole window: PreZobraz + grab of the window against the peer window's model resets + grab\n");
    bench::PrintSpread("  ratio (ours / peer)", bench::SpreadOf(ratios));
    bench::PrintSpread("  window: PreZobraz + grab [ms]", bench::SpreadOf(oursMs));
    bench::PrintSpread("  peer window: model resets + grab [ms]", bench::SpreadOf(theirsMs));
    bench::PrintSpread("  of ours PreZobraz alone [ms]", bench::SpreadOf(refresh));
    bench::PrintSpread("  of ours grab alone [ms]", bench::SpreadOf(paint));
    std::printf(
        "species grid alone: its refill + grab against one QTableView of the same size: reset + grab\n");
    bench::PrintSpread("  ratio (ours / peer)", bench::SpreadOf(gridRatios));
    bench::PrintSpread("  species grid: refill + grab [ms]", bench::SpreadOf(oursGridMs));
    bench::PrintSpread("  plain table: reset + grab [ms]", bench::SpreadOf(theirsGridMs));
    return 0;
}
