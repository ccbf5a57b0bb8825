// Refreshing the record grid over many owners against a plain table view
// over a vector of the same texts:
//
//   bench_grid [rounds]
//
// The set: 5,000 owners (Tmajetky in a TmajetkyMN), every one of the 51
// columns shown filled with a text. Ours: a TStringGridMuj with the tall
// heading preset over the set, its 51 columns 70 pixels wide; a refresh is
// a refill (MnozinuDoGridu: the walk of the set for the shown rows, the
// cells marked changed) and the painting of the visible viewport, taken by
// grabbing the grid at 1,000 x 600 pixels: the records' properties are read
// through the element model for the visible cells only, each cell painted
// with its colour mark and its text wrapped and shrunk to fit.
// Peer: a QTableView of the same size, widths, row and heading heights over
// a QAbstractTableModel reading a std::vector of the rows' texts (made once,
// untimed); a refresh is dataChanged over the whole model and the same
// grab. Each side goes first in every other round; CPU time, median of the
// rounds' ratios.
#include "bench/benchstats.h"
#include "bench/benchtableview.h"

#include "core/model/properties.h"
#include "forest/records/owners.h"
#include "forest/records/records.h"
#include "gui/grids/recordgrid.h"
#include "platform/ui/headlessui.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

#include <cstdio>
#include <vector>

namespace {

constexpr int kOwners = 5000;
constexpr int kColumns = 51;
constexpr int kWidth = 1000;
constexpr int kHeight = 600;

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 11;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    RegisterForestRecordClasses();

    TmajetkyMN owners;
    for (int i = 0; i < kOwners; ++i) owners.SetNovyPrvekVzdy(QString::number(i));

    TStringGridMuj grid;
    grid.resize(kWidth, kHeight);
    grid.SetTallHeaderStyle();
    grid.SetObLesMN(&owners);
    grid.NastavGrid();
    TVlastnostiSloupcuMN* cols = grid.VlastnostiSloupcuMN();
    for (int i = 0; i < cols->Count(); ++i) {
        cols->At(i)->FViditelny = i < kColumns;
        cols->At(i)->FSirka = 70;
        cols->At(i)->FPoziceTisku = uprostred;
    }
    grid.PripravZobrazeniGridu();
    // The texts: numbers, valid for the text and the number columns alike.
    bench::TextModel peerModel;
    for (int c = 0; c < kColumns; ++c) peerModel.headings << cols->At(c)->FNadpis;
    for (int r = 0; r < kOwners; ++r) {
        TElement* e = owners.Get(r);
        for (int c = 0; c < kColumns; ++c)
            SetPublishedPropTextByIndex(
                e, cols->At(c)->FIndexPropertyVElementu, QString::number((r * 31 + c) % 997));
        // Read back once all are written: some columns follow others.
        QStringList texts;
        for (int c = 0; c < kColumns; ++c)
            texts << GetPublishedPropTextByIndex(e, cols->At(c)->FIndexPropertyVElementu);
        peerModel.rows.push_back(texts);
    }
    grid.MnozinuDoGriduAVlastnosti();

    QTableView peer;
    peer.resize(kWidth, kHeight);
    peer.setModel(&peerModel);
    peer.verticalHeader()->hide();
    peer.verticalHeader()->setDefaultSectionSize(17);
    peer.horizontalHeader()->setFixedHeight(45);
    for (int c = 0; c < kColumns; ++c) peer.setColumnWidth(c, 70);

    // Both show the same texts.
    for (int r = 1; r <= kOwners; r += 997)
        for (int c = 0; c < kColumns; c += 7)
            if (grid.CellText(c, r) != peerModel.rows[size_t(r - 1)][c]) {
                std::printf("different text at row %d column %d\n", r, c);
                return 1;
            }

    auto ours = [&] {
        grid.MnozinuDoGridu();
        grid.grab();
    };
    auto theirs = [&] {
        peerModel.AllChanged();
        peer.grab();
    };
    ours();
    theirs();
    const bench::Rounds r = bench::Alternate(rounds, ours, theirs);
    bench::PrintRoundsAgainst("grid refresh / plain table view", r, "ours", "plain view");

    // What ours is made of: the refill alone and the painting alone.
    std::vector<double> refill, paint;
    for (int i = 0; i < rounds; ++i) {
        refill.push_back(bench::TimeCpuMs([&] { grid.MnozinuDoGridu(); }));
        paint.push_back(bench::TimeCpuMs([&] { grid.grab(); }));
    }
    std::printf("ours: refill %.2f ms, painting %.2f ms (medians)\n", bench::SpreadOf(refill).median,
        bench::SpreadOf(paint).median);
    return 0;
}
