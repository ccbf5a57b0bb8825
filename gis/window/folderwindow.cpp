/*
 * Lets the user pick a folder from a tree or make a new one, and passes the choice back through
 * the request. The installed function builds the dialog, runs it modally and copies the results
 * out before the dialog is destroyed. The chosen path is held apart from the tree's current row:
 * the opening selection, the user's moves and a newly made folder set it, and the status line and
 * the result read it.
 */
#include "gis/window/folderwindow.h"

#include "platform/ui/userinteraction.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

class TFolderWindowDialog : public QDialog {
public:
    explicit TFolderWindowDialog(const TFolderWindowRequest& request)
    {
        setObjectName(QStringLiteral("FolderWindow"));
        setWindowTitle(request.caption);
        setWindowFlag(Qt::WindowStaysOnTopHint);
        auto* layout = new QVBoxLayout(this);
        m_model = new QFileSystemModel(this);
        // Files are left out, so every row in the tree is a folder or a drive.
        m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
        m_model->setRootPath(QDir::rootPath());
        m_tree = new QTreeView(this);
        m_tree->setObjectName(QStringLiteral("Folders"));
        m_tree->setModel(m_model);
        // Column 0 holds the name; the model's other columns, such as size and date, are hidden.
        for (int c = 1; c < m_model->columnCount(); ++c) m_tree->hideColumn(c);
        m_tree->header()->hide();
        layout->addWidget(m_tree);

        auto* panel = new QWidget(this);
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        auto* create = new QPushButton(QStringLiteral("Nový adr."), panel);
        create->setObjectName(QStringLiteral("NewFolder"));
        m_name = new QLineEdit(panel);
        m_name->setObjectName(QStringLiteral("NewFolderName"));
        m_use = new QPushButton(QStringLiteral("Použít"), panel);
        m_use->setObjectName(QStringLiteral("UseNewFolder"));
        row->addWidget(create);
        row->addWidget(m_name, 1);
        row->addWidget(m_use);
        m_name->hide();
        m_use->hide();
        layout->addWidget(panel);

        auto* buttons = new QDialogButtonBox(this);
        buttons->addButton(QDialogButtonBox::Ok);
        // The reject role makes this button emit rejected, so it ends the window like closing it
        // does.
        buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
        layout->addWidget(buttons);
        m_status = new QStatusBar(this);
        m_status->setObjectName(QStringLiteral("Status"));
        m_status->setSizeGripEnabled(false);
        layout->addWidget(m_status);

        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(create, &QPushButton::clicked, this, [this] {
            // Pressing the button again while the field is open starts over with an empty name.
            m_name->clear();
            m_name->show();
            m_use->show();
            m_name->setFocus();
        });
        connect(m_use, &QPushButton::clicked, this, [this] { MakeFolder(); });
        connect(m_name, &QLineEdit::returnPressed, this, [this] { MakeFolder(); });
        // The chosen folder is the one the user moved to in the tree or the
        // window selected; the model's own moves of the current row (when
        // its watcher enters a folder again) do not choose.
        connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // For example, while the user types in the name field the tree has no focus and
                // m_selecting is false, so a row change made by the model leaves m_path alone.
                if (current.isValid() && (m_selecting || m_tree->hasFocus()))
                    m_path = QDir::toNativeSeparators(m_model->filePath(current));
                m_status->showMessage(Selection());
            });

        const QString start = request.directory.isEmpty() ? QDir::homePath() : request.directory;
        Select(start);
        resize(420, 480);
        // Both coordinates must be above zero to count as a remembered place; left 0 with top 120
        // still centres the window.
        if (request.left > 0 && request.top > 0) {
            move(request.left, request.top);
        } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // Needs the size set above: in an area of 1920 by 1040 at the origin the centre is
            // (959, 519), and a window of 420 by 480 goes to (749, 279).
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
    }

    QString Selection() const { return m_path; }

private:
    void Select(const QString& path)
    {
        const QModelIndex i = m_model->index(path);
        // A path the model does not know selects nothing, and Selection() stays empty until the
        // user picks a folder.
        if (!i.isValid()) return;
        Choose(i);
        m_tree->scrollTo(i);
        m_tree->expand(i);
        m_status->showMessage(Selection());
    }

    // The typed name is made under the selected folder and selected. The
    // folder is made through the model, which enters it at once; one made
    // behind the model's back shows only when its watcher notices, and
    // until then it could not be selected.
    void MakeFolder()
    {
        const QString name = m_name->text().trimmed();
        const QString parent = Selection();
        const QString full = QDir(parent).filePath(name);
        QModelIndex made;
        if (!name.isEmpty() && !parent.isEmpty()) {
            // A folder that already exists is no error: it is simply selected.
            if (QFileInfo(full).isDir()) {
                made = m_model->index(full);
            } else {
                // The model is writable just for this call. Left so, it would make the tree's rows
                // editable and let folders be renamed in place.
                m_model->setReadOnly(false);
                made = m_model->mkdir(m_tree->currentIndex(), name);
                m_model->setReadOnly(true);
            }
        }
        // An empty name, no selected folder and a failed mkdir all end here. The earlier selection
        // stays, and the name field closes as it does after success.
        if (!made.isValid() || !QFileInfo(full).isDir()) {
            dx::ui::ui().message(
                QStringLiteral("Složku nelze vytvořit: ") + full, dx::ui::MessageKind::Error);
        } else {
            Choose(made);
            m_tree->scrollTo(made);
            m_status->showMessage(Selection());
        }
        m_name->hide();
        m_use->hide();
    }

    // Makes the folder the current and chosen one.
    void Choose(const QModelIndex& i)
    {
        // setCurrentIndex emits currentChanged before it returns, so the flag lets the handler
        // accept this move even without focus in the tree.
        m_selecting = true;
        m_tree->setCurrentIndex(i);
        m_selecting = false;
        // Set here as well, because currentChanged is not emitted when the row is current already.
        m_path = QDir::toNativeSeparators(m_model->filePath(i));
    }

    // Kept with native separators; empty means that nothing has been chosen.
    QString m_path;
    bool m_selecting = false;
    QFileSystemModel* m_model = nullptr;
    QTreeView* m_tree = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_use = nullptr;
    QStatusBar* m_status = nullptr;
};

}  // namespace

// The dialog has no parent, so the caller has to delete it.
QDialog* CreateFolderWindow(const TFolderWindowRequest& request) { return new TFolderWindowDialog(request); }

QString FolderWindowSelection(QDialog* window)
{
    auto* w = dynamic_cast<TFolderWindowDialog*>(window);
    // Null or a dialog of another class gives an empty string.
    return w ? w->Selection() : QString();
}

void InstallFolderWindow()
{
    SetFolderWindow([](TFolderWindowRequest& request) {
        TFolderWindowDialog window(request);
        const bool ok = window.exec() == QDialog::Accepted;
        // The position is kept after "Storno" too, so that a request used again opens in the same
        // place; the directory changes only on OK.
        request.left = window.x();
        request.top = window.y();
        if (ok) request.directory = window.Selection();
        return ok;
    });
}
