/*
 * Builds two modal dialogs in their constructors and keeps the lists, drive box and name edit of
 * the file picker in step. Drive changes, opened folders and callers all go through SetAdresar,
 * which stores the folder, refills both lists through NaplnSeznamy and then writes Edit1;
 * selecting a file changes Edit1 alone. Signals are blocked where a change made by the code would
 * come back as a user's choice. Each result flag is handed to ConnectOkCancel and cleared in
 * showEvent, so a caller has to read it before showing the window again.
 */
#include "gui/dialogs/pickers.h"

#include "platform/ui_widgets/formparts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using dx::ui::CentredButtonRow;
using dx::ui::ConnectOkCancel;
using dx::ui::Named;
using dx::ui::NamedButton;
using dx::ui::NamedLabel;

namespace {

// The drive (root) of a folder: "/" here, "C:/" where there are drives.
QString DiskAdresare(const QString& folder)
{
    QDir dir(folder);
    // cdUp() fails at the root, which ends the loop: from /a/b it goes to /a, then to /.
    while (dir.cdUp()) { }
    return dir.absolutePath();
}

}  // namespace

// ---- TS_VyhlSoHel ----------------------------------------------------------------------

TS_VyhlSoHel::TS_VyhlSoHel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("S_VyhlSoHel"));
    setWindowTitle(QStringLiteral("Vyhledávání souboru"));
    resize(560, 400);

    auto* layout = new QVBoxLayout(this);
    m_edit1 = Named(new QLineEdit(this), "Edit1");
    layout->addWidget(m_edit1);
    auto* lists = new QHBoxLayout;
    m_adresare = Named(new QListWidget(this), "DirectoryListBox1");
    m_soubory = Named(new QListWidget(this), "FileListBox1");
    lists->addWidget(m_adresare, 1);
    lists->addWidget(m_soubory, 1);
    layout->addLayout(lists, 1);

    auto* bottom = new QHBoxLayout;
    m_disky = Named(new QComboBox(this), "DriveComboBox1");
    for (const QFileInfo& drive : QDir::drives()) m_disky->addItem(drive.absoluteFilePath());
    bottom->addWidget(m_disky);
    bottom->addStretch(1);
    m_ok = NamedButton("OKBtn", QStringLiteral("Vybrat"), this);
    m_ok->setDefault(true);
    m_cancel = NamedButton("CancelBtn", QStringLiteral("Opustit"), this);
    bottom->addWidget(m_ok);
    bottom->addWidget(m_cancel);
    layout->addLayout(bottom);
    ConnectOkCancel(this, m_ok, m_cancel, vybrano);

    // Connected after the drives are added: the first item added becomes the current one, which
    // would already run the handler.
    connect(m_disky, &QComboBox::currentIndexChanged, this, [this] { DriveComboBox1Change(); });
    // Activation opens a folder, not selection, so the current item can move through the list
    // without the list being refilled.
    connect(m_adresare, &QListWidget::itemActivated, this,
        [this](QListWidgetItem* item) { DirectoryListBox1Change(item); });
    connect(m_soubory, &QListWidget::currentItemChanged, this, [this] { FileListBox1Change(); });

    SetAdresar(QDir::currentPath());
}

void TS_VyhlSoHel::showEvent(QShowEvent* event)
{
    vybrano = false;
    QDialog::showEvent(event);
}

void TS_VyhlSoHel::SetAdresar(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir()) return;
    // The ".." entry arrives as "/a/b/..", which becomes "/a" here, so the stored path does not
    // grow with each step up.
    m_adresar = info.absoluteFilePath();
    {
        // The drive box follows without its change coming back as a change
        // of drive.
        const QSignalBlocker blocker(m_disky);
        const int at = m_disky->findText(DiskAdresare(m_adresar));
        if (at >= 0) m_disky->setCurrentIndex(at);
    }
    NaplnSeznamy();
    // Comes last and replaces a file name chosen or typed before, so confirming without a file
    // gives the folder.
    m_edit1->setText(QDir::toNativeSeparators(m_adresar));
}

// Edit1 keeps its text, even if it names a file that the new mask no longer lists.
void TS_VyhlSoHel::SetMaska(const QString& mask)
{
    m_maska = mask;
    NaplnSeznamy();
}

void TS_VyhlSoHel::NaplnSeznamy()
{
    const QDir dir(m_adresar);
    m_adresare->clear();
    if (!dir.isRoot()) m_adresare->addItem(QStringLiteral(".."));
    m_adresare->addItems(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase));
    // Refilling can change the current item; unblocked, that would run FileListBox1Change in the
    // middle of the refill.
    const QSignalBlocker blocker(m_soubory);
    m_soubory->clear();
    // "*.xls;*.txt" gives two patterns; an empty mask gives none, and QDir then lists all files.
    // Letter case is ignored in matching.
    m_soubory->addItems(dir.entryList(
        m_maska.split(QLatin1Char(';'), Qt::SkipEmptyParts), QDir::Files, QDir::Name | QDir::IgnoreCase));
}

void TS_VyhlSoHel::DriveComboBox1Change() { SetAdresar(m_disky->currentText()); }

void TS_VyhlSoHel::DirectoryListBox1Change(QListWidgetItem* item)
{
    if (!item) return;
    // The text is read before SetAdresar clears the list, which deletes the item; item must not be
    // used after this call.
    SetAdresar(QDir(m_adresar).absoluteFilePath(item->text()));
}

void TS_VyhlSoHel::FileListBox1Change()
{
    if (const QListWidgetItem* item = m_soubory->currentItem())
        m_edit1->setText(QDir::toNativeSeparators(QDir(m_adresar).absoluteFilePath(item->text())));
}

// ---- TFSPHrTiskSep ---------------------------------------------------------------------

TFSPHrTiskSep::TFSPHrTiskSep(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FSPHrTiskSep"));
    setWindowTitle(QStringLiteral("Homadný tisk separátů"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        NamedLabel("Label1", QStringLiteral("Zadej počet separátů - 0 znamená až do konce"), this));
    m_edit1 = Named(new QLineEdit(QStringLiteral("0"), this), "Edit1");
    layout->addWidget(m_edit1);
    auto check = [this, layout](const char* name, const QString& text, bool checked) {
        auto* box = Named(new QCheckBox(text, this), name);
        box->setChecked(checked);
        layout->addWidget(box);
        return box;
    };
    m_plTabulku = check("CheckPlTabulku", QStringLiteral("Tisknout plochovou tabulku"), true);
    m_hospKnihu = check("CheckHospKnihu", QStringLiteral("Tisknout hospodářskou knihu"), true);
    m_protokol = check("CheckProtokol", QStringLiteral("Tisknout protokol o předání"), true);
    m_uzaviratAzPo
        = check("CheckUzaviratAzPo", QStringLiteral("Uzavirat tisk až po všech separátech"), false);
    m_vcetneParcel = check("CheckVcetneParcel", QStringLiteral("Tisknout včetně parcel"), false);
    layout->addWidget(
        NamedLabel("Label2", QStringLiteral("Pokud chcete tisk do souboru, zde doplňte "), this));
    layout->addWidget(NamedLabel("Label3", QStringLiteral("jeho koncovku, obvykle PDF nebo XPS"), this));
    // Editable, so the text may be an extension outside the list; callers have to read
    // currentText(), not the index.
    m_konc = Named(new QComboBox(this), "ButKonc");
    m_konc->setEditable(true);
    m_konc->addItems({QString(), QStringLiteral("PDF"), QStringLiteral("XPS")});
    m_konc->setCurrentIndex(0);
    layout->addWidget(m_konc);
    layout->addWidget(NamedLabel("Label4", QStringLiteral("Provést tisk"), this));
    m_ano = NamedButton("ButANO", QStringLiteral("ANO"), this);
    m_ne = NamedButton("ButNE", QStringLiteral("NE"), this);
    layout->addLayout(CentredButtonRow({m_ano, m_ne}));
    ConnectOkCancel(this, m_ano, m_ne, OK);
}

// Clears only the flag; the count, the ticks and the extension stay as the last run left them.
void TFSPHrTiskSep::showEvent(QShowEvent* event)
{
    OK = false;
    QDialog::showEvent(event);
}
