/*
 * Turns a table of rows into child widgets of a root in one forward pass. For each row the builder
 * finds the parent, has a factory make the bare widget, records it by name, then applies place,
 * caption label and flags. The name map is both the result and the lookup for later parents, so
 * row order matters. A throw midway leaves the earlier rows' widgets in the root and the map.
 */
#include "app/mainwindow/layout.h"

#include "app/mainwindow/spinbutton.h"
#include "platform/errors/exception.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString Text(const char* utf8) { return utf8 ? QString::fromUtf8(utf8) : QString(); }

QLabel* NovyPopis(QWidget* parent, const QString& text, int x, int y)
{
    // Sized once, from the text given here.
    auto* label = new QLabel(text, parent);
    label->adjustSize();
    label->move(x, y);
    return label;
}

QComboBox* NovyVyber(QWidget* parent, const TRadekRozlozeni& r)
{
    auto* box = new QComboBox(parent);
    box->setGeometry(r.misto);  // the edit of an editable box takes the box's size
    // Empty parts are kept, so "ANO|NE|" gives three items, the last one blank.
    if (r.polozky) box->addItems(Text(r.polozky).split(QLatin1Char('|')));
    const QString initial = Text(r.vychozi);
    if (!initial.isEmpty()) {
        // A start text that is not an item is kept as the box's text.
        if (box->findText(initial) < 0) {
            box->setEditable(true);
            box->setEditText(initial);
        } else {
            box->setCurrentText(initial);
        }
    }
    return box;
}

QWidget* Novy(QWidget* parent, const TRadekRozlozeni& r)
{
    const QString text = Text(r.text);
    switch (r.druh) {
    case TDruhPrvku::Skupina:
        return new QGroupBox(text, parent);
    case TDruhPrvku::Panel: {
        auto* panel = new QFrame(parent);
        if (!(r.priznaky & kBezOkraje)) panel->setFrameShape(QFrame::StyledPanel);
        return panel;
    }
    case TDruhPrvku::Popis:
        return NovyPopis(parent, text, r.misto.x(), r.misto.y());
    case TDruhPrvku::Tlacitko:
        return new QPushButton(text, parent);
    case TDruhPrvku::Editace: {
        auto* edit = new QLineEdit(parent);
        if (r.vychozi) edit->setText(Text(r.vychozi));
        if (r.priznaky & kJenCteni) edit->setReadOnly(true);
        return edit;
    }
    case TDruhPrvku::Vyber:
        return NovyVyber(parent, r);
    case TDruhPrvku::Zaskrtnuti:
        return new QCheckBox(text, parent);
    case TDruhPrvku::Spin:
        return new TSpinButton(parent);
    case TDruhPrvku::Stranky:
        return new QTabWidget(parent);
    case TDruhPrvku::Stranka: {
        auto* pages = dynamic_cast<QTabWidget*>(parent);
        if (!pages) throw Exception(QStringLiteral("Stránka mimo karty: ") + Text(r.jmeno));
        // Made without a parent because addTab places the page in the tab widget, which then owns
        // it.
        auto* page = new QWidget();
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        pages->addTab(page, text);
        return page;
    }
    }
    return nullptr;
}

}  // namespace

void PostavRozlozeni(QWidget* root, std::span<const TRadekRozlozeni> rows, TPostaveneRozlozeni& hotove)
{
    for (const TRadekRozlozeni& r : rows) {
        QWidget* parent = root;
        if (r.rodic && *r.rodic) {
            // The root's own name wins over the map. Names are read as Latin-1 here but stored
            // from UTF-8 below, so a parent's name has to be plain ASCII to match.
            parent
                = QLatin1String(r.rodic) == root->objectName() ? root : hotove.Prvek(QLatin1String(r.rodic));
            if (!parent) throw Exception(QStringLiteral("Neznámý rodič ") + Text(r.rodic));
        }
        QWidget* w = Novy(parent, r);
        const QString name = Text(r.jmeno);
        if (!name.isEmpty()) {
            w->setObjectName(name);
            hotove.prvky.insert(name, w);
            if (r.druh == TDruhPrvku::Skupina || r.druh == TDruhPrvku::Panel)
                hotove.kontejnery.insert(name, w);
        }
        // Labels already have their size from the text, and a 0 by 0 place would undo it; pages
        // get their size from the tab widget.
        if (r.druh != TDruhPrvku::Popis && r.druh != TDruhPrvku::Stranka) {
            w->setGeometry(r.misto);
            if ((r.priznaky & kVRozvrhu) && parent->layout()) parent->layout()->addWidget(w);
        }
        // A sibling of the control, not its child: a control at y 70 gets its label at y 54, and
        // hiding or disabling the control leaves the label as it is.
        if (r.popisek) NovyPopis(parent, Text(r.popisek), r.misto.x(), r.misto.y() - 16);
        if (r.napoveda) w->setToolTip(Text(r.napoveda));
        if (r.priznaky & kCerveny) w->setStyleSheet(QStringLiteral("color: red"));
        if (r.priznaky & kNeaktivni) w->setEnabled(false);
        if (r.priznaky & kSkryty) w->hide();
        if (r.priznaky & kVyplnuje) {
            auto* layout = new QVBoxLayout(w);
            // The larger top margin keeps the content below a group box's title.
            layout->setContentsMargins(4, 16, 4, 4);
        }
    }
}
