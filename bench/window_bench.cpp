// Refreshing the main window against a plain Qt table over a vector:
//
//   bench_window [species] [rounds]      (default 500 species, 11 rounds)
//
// One compartment is built in memory: one sub-compartment, stand, stand
// group and storey whose species set holds the given number of TDrevina
// with their stored columns filled. The window is connected to it and shows
// "Etáž,dřeviny" at its design size (1341 x 643). A round times, on our side,
// the window's refresh (PreZobraz: every grid, field grid and selector
// rebound and refilled) and the painting of the active tab (grab() of the
// window); the peer is a QTableView of the same size over a
// QAbstractTableModel on a std::vector of the same rows and of the species
// grid's shown columns (their texts read from the records once, untimed):
// the model is reset and the view grabbed. Both sides run offscreen, one
// after the other in every round, on the process's CPU time; the figure is
// the median of the rounds' ratios (ours / peer).
#include "app/mainwindow/mainwindow.h"
#include "app/mainwindow/pagecontrol.h"
#include "bench/benchstats.h"

#include "forest/records/colourmarks.h"
#include "forest/records/records.h"
#include "forest/unit/lesnicelek.h"
#include "gui/grids/recordgrid.h"
#include "platform/paths/paths.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The species grid's shown columns over rows of texts.
class TSpeciesModel : public QAbstractTableModel {
public:
    TSpeciesModel(QStringList headers, std::vector<QStringList> rows)
        : m_headers(std::move(headers)), m_rows(std::move(rows))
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
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
        return m_headers.value(section);
    }
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    QStringList m_headers;
    std::vector<QStringList> m_rows;
};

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
    TEtaz* etaz = BuildStorey(*unit, species);
    window.LesniCelek = unit;  // owned by the window
    window.PageControl1->SetActivePage(window.TabSEtDrNavrh);

    // The peer's rows: the texts of the species grid's shown columns.
    std::unique_ptr<TVlastnostiSloupcuMN> columns(TFVyrWie::SloupceGridu(QStringLiteral("StGrmDrevina")));
    QStringList properties, headers;
    std::vector<int> widths;
    for (int i = 0; i < columns->Count(); ++i) {
        TVlastnostiSloupcu* c = columns->At(i);
        if (!c || !c->FViditelny) continue;
        properties << c->FNazevProperty;
        widths.push_back(c->FSirka);
        headers << QString(c->FNadpis).replace(QLatin1String("@$&"), QLatin1String("\n"));
    }
    std::vector<QStringList> rows;
    TDrevinaMN* dreviny = etaz->DrevinaMN();
    for (int r = 0; r < dreviny->Count(); ++r) {
        QStringList row;
        for (const QString& p : properties) row << dreviny->Get(r)->GetPropertyStringByName(p);
        rows.push_back(row);
    }
    TSpeciesModel model(headers, std::move(rows));
    QTableView peer;
    peer.setModel(&model);
    peer.resize(1341, 643);
    for (int c = 0; c < int(widths.size()); ++c) peer.setColumnWidth(c, widths[size_t(c)]);
    peer.horizontalHeader()->setMinimumHeight(45);

    // Warm both sides up once.
    window.PreZobraz();
    (void)window.grab();
    model.Reset();
    (void)peer.grab();

    // What the window's time goes to, measured apart in the same rounds:
    // the rebinding alone, the painting alone, the species grid's own
    // refill and painting.
    std::vector<double> refresh, paint, grid;
    for (int r = 0; r < rounds; ++r) {
        refresh.push_back(bench::TimeCpuMs([&] { window.PreZobraz(); }));
        paint.push_back(bench::TimeCpuMs([&] { (void)window.grab(); }));
        grid.push_back(bench::TimeCpuMs([&] {
            window.stGrmDrevina->MnozinuDoGridu();
            (void)window.stGrmDrevina->grab();
        }));
    }

    std::vector<double> ratios, ours, theirs;
    for (int r = 0; r < rounds; ++r) {
        const double a = bench::TimeCpuMs([&] {
            window.PreZobraz();
            (void)window.grab();
        });
        const double b = bench::TimeCpuMs([&] {
            model.Reset();
            (void)peer.grab();
        });
        ours.push_back(a);
        theirs.push_back(b);
        ratios.push_back(b > 0 ? a / b : 0);
    }
    std::printf("window refresh of %d species against QTableView over a vector\n", species);
    bench::PrintSpread("ratio (ours / peer)", bench::SpreadOf(ratios));
    bench::PrintSpread("window: PreZobraz + grab [ms]", bench::SpreadOf(ours));
    bench::PrintSpread("peer: model reset + grab [ms]", bench::SpreadOf(theirs));
    bench::PrintSpread("  of it PreZobraz alone [ms]", bench::SpreadOf(refresh));
    bench::PrintSpread("  of it grab alone [ms]", bench::SpreadOf(paint));
    bench::PrintSpread("species grid: refill + grab [ms]", bench::SpreadOf(grid));
    return 0;
}
