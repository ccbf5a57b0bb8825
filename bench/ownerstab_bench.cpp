// Refreshing the owners tab of the main window against a plain table view
// over a vector of the same rows:
//
//   bench_ownerstab [owners] [rounds]      (default 5,000 owners, 11 rounds)
//
// The window is connected to a unit built in memory whose owner set holds
// the given number of owners (Tmajetky), every text column filled and three
// stand entries each; the owners tab is shown at the window's design size
// (1341 x 643) with its detail columns on, so that the grid shows 52
// columns (the six always shown and the 46 of the detail view).
// Ours is what a user waits for when the tab is refreshed: the window's
// refresh (PreZobraz: the owners grid rebound to the set and refilled, the
// tab's commands set by the set's state) and the painting of the owners
// grid (grab(): the visible rows' cells read from the records).
// Peer: a QTableView of the grid's size, column widths, row and heading
// heights over a QAbstractTableModel reading a std::vector of the same
// cell texts (copied from our grid once, untimed); its refresh is a model
// reset (beginResetModel / endResetModel), the layout that follows and the
// same grab. Each side goes first in every other round; CPU time, median
// of the rounds' ratios.
#include "app/mainwindow/mainwindow.h"
#include "app/mainwindow/pagecontrol.h"
#include "app/mainwindow/tabowners.h"
#include "bench/benchstats.h"
#include "bench/benchtableview.h"

#include "forest/records/owners.h"
#include "forest/records/records.h"
#include "forest/rules/codeitems.h"
#include "forest/unit/lesnicelek.h"
#include "gui/grids/recordgrid.h"
#include "platform/paths/paths.h"
#include "platform/ui/headlessui.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

void FillOwners(TmajetkyMN& owners, int count)
{
    for (int i = 0; i < count; ++i) {
        auto* m = new Tmajetky();
        const QString kod = QString::number(i + 1);
        m->SetName(QStringLiteral("1-") + kod);
        for (quint16 c = 0; c < Tmajetky::kCells; ++c)
            m->SetText(c, QStringLiteral("t%1-%2").arg(c).arg((i * 31 + c) % 997));
        m->SetText(Tmajetky::kMAJ_DRUH_C, QStringLiteral("1"));
        m->SetText(Tmajetky::kMAJ_KOD_C, kod);
        m->SetText(Tmajetky::kMAJ_NAZ_C, QStringLiteral("Vlastník číslo %1").arg(i + 1));
        m->m_c.FLesniPoz_C = (i % 50) * 0.37;
        m->m_c.FTEZB_VYP_C = i % 300;
        for (int k = 0; k < 3; ++k) {
            auto* e = new TMajPoPorostech();
            e->Set(1 + (i * 3 + k) % 400, QStringLiteral("A"), QString(QChar(u'a' + k)));
            m->MajPoPorostechMN()->AddElement(e);
        }
        owners.AddElement(m);
    }
    owners.TridenoPodle = QStringLiteral("MAJ_KOD");
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 5000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 11;

    QTemporaryDir root;
    dx::paths::setWritableRoot(root.path());
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    RegisterForestUnitClasses();

    TFVyrWie window;
    window.resize(1341, 643);
    auto* unit = new TLesniCelek();
    unit->SetTypDatLHP(DBlite);
    window.LesniCelek = unit;  // owned by the window
    auto* owners = new TmajetkyMN();
    FillOwners(*owners, count);
    unit->CiselKavra()->SetmajetkyMN(owners);
    window.PageControl1->SetPageVisible(window.TabSMajit, true);
    window.PageControl1->SetActivePage(window.TabSMajit);
    window.PreZobraz();
    if (auto* detail = window.KartaMajitelu()->findChild<QPushButton*>(QStringLiteral("ButMajPodr")))
        detail->click();
    TStringGridMuj* grid = window.stGrmMajetky;
    window.PreZobraz();
    (void)grid->grab();
    if (grid->RowCount() != count + 1) {
        std::fprintf(stderr, "the owners grid shows %d rows, not %d\n", grid->RowCount() - 1, count);
        return 1;
    }

    // The peer: the same size, columns, heights and texts.
    bench::TextModel model;
    for (int c = 0; c < grid->ColCount(); ++c) model.headings << grid->CellText(c, 0);
    for (int r = 1; r <= count; ++r) {
        QStringList texts;
        for (int c = 0; c < grid->ColCount(); ++c) texts << grid->CellText(c, r);
        model.rows.push_back(texts);
    }
    QTableView peer;
    peer.resize(grid->size());
    peer.setModel(&model);
    peer.verticalHeader()->hide();
    peer.verticalHeader()->setDefaultSectionSize(grid->verticalHeader()->defaultSectionSize());
    peer.horizontalHeader()->setFixedHeight(grid->horizontalHeader()->height());
    for (int c = 0; c < grid->ColCount(); ++c) peer.setColumnWidth(c, grid->columnWidth(c));
    std::printf(
        "%d owners, %d columns, grid %d x %d\n", count, grid->ColCount(), grid->width(), grid->height());

    auto ours = [&] {
        window.PreZobraz();
        (void)grid->grab();
    };
    auto theirs = [&] {
        model.Reset();
        (void)peer.grab();
    };
    ours();
    theirs();
    const bench::Rounds r = bench::Alternate(rounds, ours, theirs);
    bench::PrintRoundsAgainst("owners tab refresh / plain table view", r, "ours", "plain view");

    // What ours is made of: the window's refresh alone and the painting alone.
    std::vector<double> refresh, paint;
    for (int i = 0; i < rounds; ++i) {
        refresh.push_back(bench::TimeCpuMs([&] { window.PreZobraz(); }));
        paint.push_back(bench::TimeCpuMs([&] { (void)grid->grab(); }));
    }
    std::printf("ours: refresh %.2f ms, painting %.2f ms (medians)\n", bench::SpreadOf(refresh).median,
        bench::SpreadOf(paint).median);
    return 0;
}
