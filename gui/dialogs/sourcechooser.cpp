/*
 * Builds and runs the modal window in which a data source directory or a file is picked. Two
 * values carry the choice: m_adresar, the current directory, and the text of Edit1. SetAdresar
 * changes both together, while picking a file rewrites only the text. "Vybrat" hands the text to
 * m_state, first turning a typed folder into the current directory when a directory is wanted.
 * Once the modal loop ends, RunSourceChooserForm reads the flags in m_state and returns either
 * m_adresar or the text.
 */
#include "gui/dialogs/sourcechooser.h"

#include "core/model/messages.h"
#include "gui/grids/recordgrid.h"
#include "platform/paths/paths.h"
#include "platform/ui/userinteraction.h"
#include "platform/ui_widgets/formparts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

using dx::sources::TChooserKind;
using dx::sources::TChooserRequest;
using dx::ui::Named;
using dx::ui::NamedButton;

namespace {

// The grid's columns: property, heading, width, placement.
struct TSloupecZdroju {
    const char* property;
    const char* nadpis;
    int sirka;
    TPoziceTisku pozice;
};
// A row is matched to a grid column by property, ignoring letter case; a column with no row here
// stays hidden. The headings are decoded as UTF-8, since two of them carry Czech letters.
const TSloupecZdroju kSloupceZdroju[] = {
    {"LHC_KOD", "LHC_KOD", 35, uprostred},
    {"LHC_NAZ", "LHC_NAZ", 140, uprostred},
    {"ZDROJ_ADR", "Adresář zdroje dat LHC", 511, naLevo},
    {"SDateTime", "Poslední přihlášení", 140, uprostred},
};

}  // namespace

// The order matters: the views get their models, the grid gets its set, then the signals are
// connected, and only then are the first mask and directory set, because SetAdresar touches the
// tree, the file list and Edit1.
TS_VyhlSoub1::TS_VyhlSoub1(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("S_VyhlSoub1"));
    setWindowTitle(QStringLiteral("Vyhledávání souboru"));
    resize(894, 450);

    auto* layout = new QVBoxLayout(this);
    auto* panel2 = Named(new QWidget(this), "Panel2");
    auto* top = new QHBoxLayout(panel2);
    top->setContentsMargins(0, 0, 0, 0);
    m_edit1 = Named(new QLineEdit(panel2), "Edit1");
    top->addWidget(m_edit1);
    layout->addWidget(panel2);

    auto* middle = new QHBoxLayout;
    auto* panel3 = Named(new QWidget(this), "Panel3");
    panel3->setFixedWidth(470);
    auto* left = new QHBoxLayout(panel3);
    left->setContentsMargins(0, 0, 0, 0);
    m_adresareModel = new QFileSystemModel(this);
    m_adresareModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    m_adresareModel->setRootPath(QStringLiteral("/"));
    m_adresare = Named(new QTreeView(panel3), "DirectoryListBox1");
    m_adresare->setModel(m_adresareModel);
    // Column 0 is the name; the model's other columns would only take width from the tree.
    for (int c = 1; c < m_adresareModel->columnCount(); ++c) m_adresare->hideColumn(c);
    m_adresare->header()->hide();
    m_souboryModel = new QFileSystemModel(this);
    m_souboryModel->setFilter(QDir::Files | QDir::Hidden);
    // Files outside the mask disappear from the list instead of staying in it greyed out.
    m_souboryModel->setNameFilterDisables(false);
    m_soubory = Named(new QListView(panel3), "FileListBox1");
    m_soubory->setModel(m_souboryModel);
    left->addWidget(m_soubory, 1);
    left->addWidget(m_adresare, 1);
    middle->addWidget(panel3);

    m_panelStrGrm = Named(new QWidget(this), "PanelStrGrm");
    auto* gridLayout = new QVBoxLayout(m_panelStrGrm);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    m_grid = Named(new TStringGridMuj(m_panelStrGrm), "StGrmZdroje");
    m_grid->SetMenitRowHeights(true);
    m_grid->SetSelektivniZobrazeni(true);
    m_grid->setShowGrid(true);
    m_grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_grid->SetEditing(true);
    gridLayout->addWidget(m_grid);
    middle->addWidget(m_panelStrGrm, 1);
    layout->addLayout(middle, 1);

    auto* panel1 = Named(new QWidget(this), "Panel1");
    auto* bottom = new QHBoxLayout(panel1);
    bottom->setContentsMargins(0, 0, 0, 0);
    m_novAdr = NamedButton("ButNovAdr", QStringLiteral("Vytvoř nový adresář"), panel1);
    m_ok = NamedButton("OKBtn", QStringLiteral("Vybrat"), panel1);
    // As the default button, it is also what Enter in Edit1 presses.
    m_ok->setDefault(true);
    m_cancel = NamedButton("CancelBtn", QStringLiteral("Opustit"), panel1);
    m_alias = NamedButton("ButAlias", QStringLiteral("ALIAS"), panel1);
    m_alias->hide();
    m_ubRad = NamedButton("ButUbRad", QStringLiteral("Uber řádek"), panel1);
    bottom->addWidget(m_novAdr);
    bottom->addStretch(1);
    for (QPushButton* b : {m_ok, m_cancel, m_alias, m_ubRad}) bottom->addWidget(b);
    layout->addWidget(panel1);

    // The grid shows the recent sources, four columns of them.
    m_grid->SetObLesMN(m_state.ZdrojeMN());
    m_grid->NastavGrid();
    // Each column is first made invisible and comes back only on a match, so a property without a
    // row in kSloupceZdroju does not appear.
    if (TVlastnostiSloupcuMN* popisy = m_grid->VlastnostiSloupcuMN()) {
        for (int i = 0; i < popisy->Count(); ++i) {
            TVlastnostiSloupcu* c = popisy->At(i);
            if (!c) continue;
            c->FViditelny = false;
            for (const TSloupecZdroju& s : kSloupceZdroju)
                if (c->FNazevProperty.compare(QLatin1String(s.property), Qt::CaseInsensitive) == 0) {
                    c->FViditelny = true;
                    c->FSirka = s.sirka;
                    c->FNadpis = QString::fromUtf8(s.nadpis);
                    c->FPoziceTisku = s.pozice;
                }
        }
    }
    // Runs after the loop, so that the display is prepared from the widths and headings set there.
    m_grid->PripravZobrazeniGridu();

    // setModel gives a view a new selection model, so the connections to selectionModel() have to
    // follow it.
    connect(m_adresare->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex& current) {
            // Stops the echo of SetAdresar's own setCurrentIndex: by then m_adresar already holds
            // the new path. When the user moves from /data to /data/a the paths differ, and
            // SetAdresar runs.
            if (current.isValid() && m_adresareModel->filePath(current) != m_adresar)
                SetAdresar(m_adresareModel->filePath(current));
        });
    connect(m_soubory->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this] { FileListBox1Change(); });
    // Only a click of the user's on a row takes its source (moving the
    // current row from code does not).
    connect(m_grid, &QAbstractItemView::clicked, this, [this] { stGrmZdrojeClick(); });
    connect(m_novAdr, &QPushButton::clicked, this, [this] { ButNovAdrClick(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    connect(m_alias, &QPushButton::clicked, this, [this] { ButAliasClick(); });
    connect(m_ubRad, &QPushButton::clicked, this, [this] { ButUbRadClick(); });

    SetMaska(QStringLiteral("*.db"));
    SetAdresar(QDir::currentPath());
}

// m_state is destroyed after this body but before the base class deletes the child widgets, so a
// grid left to its parent would outlive the set. Deleting it here also takes it off the parent's
// list, so it is not deleted twice.
TS_VyhlSoub1::~TS_VyhlSoub1()
{
    // The grid refers to the set the state owns: it goes first.
    delete m_grid;
    m_grid = nullptr;
}

// The grid is filled on show, not in the constructor: Activate comes first, and Prezobraz then
// displays the set as Activate leaves it.
void TS_VyhlSoub1::showEvent(QShowEvent* event)
{
    m_state.Activate();
    Prezobraz();
    QDialog::showEvent(event);
}

void TS_VyhlSoub1::Prezobraz()
{
    if (m_grid) m_grid->MnozinuDoGridu();
}

// A path that is not an existing directory changes nothing. A relative one is taken from the
// process's working directory, not from m_adresar.
void TS_VyhlSoub1::SetAdresar(const QString& directory)
{
    const QString dir = QFileInfo(directory).absoluteFilePath();
    if (!QFileInfo(dir).isDir()) return;
    // Stored before the tree moves, because setCurrentIndex at once runs the handler that compares
    // the tree's path with m_adresar.
    m_adresar = dir;
    const QModelIndex index = m_adresareModel->index(dir);
    if (index.isValid() && m_adresare->currentIndex() != index) {
        m_adresare->setCurrentIndex(index);
        m_adresare->scrollTo(index);
    }
    // Needed even when the tree did not move: Edit1 may still hold a file's path or typed text,
    // which the directory replaces.
    DirectoryListBox1Change();
}

// "*.kvr; *.db" becomes the patterns "*.kvr" and "*.db". An empty mask gives no patterns, and the
// list is then not filtered by name.
void TS_VyhlSoub1::SetMaska(const QString& mask)
{
    QStringList patterns;
    for (const QString& p : mask.split(QLatin1Char(';'), Qt::SkipEmptyParts)) patterns << p.trimmed();
    m_souboryModel->setNameFilters(patterns);
}

void TS_VyhlSoub1::viditelnostStrGrmZdroje(int visibility)
{
    const bool shown = visibility != 1;
    m_panelStrGrm->setVisible(shown);
    m_ubRad->setVisible(shown);
    // The narrow width leaves 30 pixels beyond the fixed 470 of Panel3.
    resize(shown ? 894 : 500, height());
}

void TS_VyhlSoub1::DirectoryListBox1Change()
{
    // setRootPath returns the index of the new root, and the view needs it to list that directory.
    // The model reads the directory in the background, so rows can arrive later.
    m_soubory->setRootIndex(m_souboryModel->setRootPath(m_adresar));
    m_edit1->setText(m_adresar);
}

void TS_VyhlSoub1::FileListBox1Change()
{
    const QModelIndex current = m_soubory->currentIndex();
    if (current.isValid()) m_edit1->setText(m_souboryModel->filePath(current));
}

// If the stored directory no longer exists, SetAdresar leaves the tree where it was, yet Edit1
// still receives the stored text.
void TS_VyhlSoub1::stGrmZdrojeClick()
{
    auto* entry = dynamic_cast<TZdroje*>(m_grid->RowElement(m_grid->LRow()));
    if (!entry) return;
    // The tree moves there (which writes the directory into Edit1); Edit1
    // then holds the entry's text as stored, so OK finds the same entry.
    SetAdresar(entry->ZDROJ_ADR());
    m_edit1->setText(entry->ZDROJ_ADR());
}

void TS_VyhlSoub1::ButNovAdrClick()
{
    const QString made = m_state.NovyAdresar(m_adresar);
    if (made.isEmpty()) return;
    SetAdresar(made);
    update();
}

bool TS_VyhlSoub1::PrevezmiNapsanyAdresar()
{
    const QString typed = m_edit1->text().trimmed();
    if (typed.isEmpty()) return true;
    QString path = typed;
    // mid(1) drops only the tilde: "~/data" becomes the home path plus "/data". A text such as
    // "~x" is not expanded and counts as a relative name.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    // absoluteFilePath keeps an absolute path and joins a relative one to m_adresar: "601000"
    // under /lhc gives /lhc/601000.
    path = dx::paths::resolve(QDir(m_adresar).absoluteFilePath(path));
    QFileInfo info(path);
    if (info.isFile()) info = QFileInfo(info.absolutePath());
    if (!info.isDir()) {
        dx::ui::ui().message(
            QStringLiteral("Adresář \"%1\" neexistuje.").arg(typed), dx::ui::MessageKind::Warning);
        m_edit1->setFocus();
        return false;
    }
    // Canonical paths are compared so that another spelling of the current folder, through ".." or
    // a symbolic link, does not count as a different choice and clear zmacknutNovAdr.
    if (info.canonicalFilePath() != QFileInfo(m_adresar).canonicalFilePath()) {
        // The new directory made in this dialog is not the one chosen.
        m_state.zmacknutNovAdr = false;
        SetAdresar(info.absoluteFilePath());
    }
    return true;
}

void TS_VyhlSoub1::OKBtnClick()
{
    // A refused folder returns before accept(), which keeps the window open. The text is read only
    // after this call, since the call may replace it with the full path.
    if (m_vyberAdresare && !PrevezmiNapsanyAdresar()) return;
    if (m_bezKopirovani)
        m_state.OKBezKopirovani(m_edit1->text());
    else
        m_state.OK(m_edit1->text(), NowAsDateTime());
    accept();
}

void TS_VyhlSoub1::ButAliasClick()
{
    m_state.Alias();
    accept();
}

void TS_VyhlSoub1::CancelBtnClick()
{
    m_state.Cancel();
    reject();
}

void TS_VyhlSoub1::ButUbRadClick()
{
    m_grid->SmazRadek();
    m_grid->viewport()->update();
}

QString RunSourceChooserForm(const TChooserRequest& request, QWidget* parent)
{
    // The form is on the stack, so its state has to be read before this function returns.
    TS_VyhlSoub1 form(parent ? parent : QApplication::activeWindow());
    form.setWindowTitle(request.caption.isEmpty() ? QStringLiteral("Vyhledávání souboru") : request.caption);
    form.SetMaska(request.mask.isEmpty() ? QStringLiteral("*.db") : request.mask);
    form.SetAdresar(dx::sources::StartDirectoryOf(request.start));
    form.ButAlias()->setVisible(request.aliasShown);
    const bool directory = request.kind == TChooserKind::DirectoryOrAlias
        || request.kind == TChooserKind::DirectoryNoCopy || request.kind == TChooserKind::Directory;
    form.ButNovAdr()->setVisible(request.newDirectoryShown);
    form.SetBezKopirovani(request.kind == TChooserKind::DirectoryNoCopy);
    form.SetVyberAdresare(directory);
    form.viditelnostStrGrmZdroje(request.listVisibility);
    form.exec();
    // The outcome comes from the flags in m_state, not from the value of exec(). vybrano is tested
    // first, so ALIAS is returned only when both flags are set.
    if (!form.vybrano()) return QLatin1String(dx::sources::kNicSeNevybralo);
    if (form.vybranAlias()) return QLatin1String(dx::sources::kAlias);
    // Directory kinds return m_adresar, so a typed "~" or relative path comes back as the full
    // directory.
    return directory ? form.Adresar() : form.Edit1()->text();
}

void InstallSourceChooserForm()
{
    // The lambda is needed because the hook passes one argument, and a default argument such as
    // parent is not part of a function's type.
    dx::sources::SetChooserHook([](const TChooserRequest& request) { return RunSourceChooserForm(request); });
}
