/*
 * Fills a dialog from an owner record, writes the edited texts back, and prints or previews that
 * owner's area table, management book and handover protocol. The first show event runs FormShow,
 * which loads the record's texts and makes the owner current in the unit. The print and preview
 * buttons first store the controls through UlozTextyDoPropert, because the protocol functions are
 * handed the record and not the controls. The print parts share one global printer: a part may
 * open the document, join a running one or close it, so their order and their closing flags belong
 * together. Parcel protocols also need OtevryParcely to have filled m_parcels beforehand.
 */
#include "gui/print/extractform.h"

#include "gui/canvas/canvas.h"
#include "gui/canvas/printer.h"
#include "gui/celltext/celltext.h"
#include "gui/print/areatable.h"
#include "gui/print/hospkniha.h"

#include "core/model/properties.h"
#include "forest/catalogue/catalogueitem.h"
#include "forest/codes/numbers.h"
#include "forest/records/owners.h"
#include "forest/records/records.h"
#include "forest/unit/lesnicelek.h"
#include "platform/errors/exception.h"
#include "platform/ui/userinteraction.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The captions in this source are UTF-8 bytes, so they must be decoded as such; the Latin-1
// conversion used for object and property names would garble the Czech letters.
QString U(const char* s) { return QString::fromUtf8(s); }

void ProcessEvents()
{
    // The print methods may be called without a window, so the application object is checked
    // before its event queue is touched.
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

QPlainTextEdit* Memo(QWidget* parent, const char* name)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setFixedHeight(48);
    return m;
}

QLineEdit* Edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Counterpart of SetMemo: the memo's lines are joined into the one marked string that the record
// stores. An empty memo passes a list holding one empty line, not an empty list.
QString MemoText(const QPlainTextEdit* m)
{
    return MemoToMarkedText(m->toPlainText().split(QLatin1Char('\n')));
}

void SetMemo(QPlainTextEdit* m, const QString& text)
{
    m->setPlainText(MarkedTextToMemo(text).join(QLatin1Char('\n')));
}

// A missing record reads as empty text, which lets FormShow run without testing Majetky before
// each control. The property is looked up by its name at run time, so the compiler does not notice
// a misspelt name.
QString Prop(Tmajetky* r, const char* name)
{
    return r ? GetPublishedPropText(r, QString::fromLatin1(name)) : QString();
}

// Takes the same property names as Prop; a control's name must be identical in FormShow and
// UlozTextyDoPropert, or its text is loaded from one property and saved to another.
void SetProp(Tmajetky* r, const char* name, const QString& value)
{
    if (r) r->SetPropertyStringByName(QString::fromLatin1(name), value);
}

}  // namespace

// Builds the whole window in code. The widgets get Qt parents, which delete them, so the member
// pointers are plain references and need no cleanup.
TFWieSep::TFWieSep(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FWieSep"));
    setWindowTitle(U("Separát pro majitele"));
    setWindowState(Qt::WindowMaximized);
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    scroll->setWidget(body);
    outer->addWidget(scroll);

    // Returns the box together with its form layout, since row needs the box as parent of the
    // label and the layout to add the line.
    auto group = [&](const char* title) {
        auto* g = new QGroupBox(U(title), body);
        QFont f = g->font();
        f.setBold(true);
        g->setFont(f);
        auto* form = new QFormLayout(g);
        column->addWidget(g);
        return std::make_pair(g, form);
    };
    auto row = [](std::pair<QGroupBox*, QFormLayout*>& g, const char* label, QWidget* w) {
        auto* l = new QLabel(U(label), g.first);
        // The group box is bold and Qt passes a parent's font on to its children, so the label and
        // the control get an explicit non-bold copy to keep only the title bold.
        QFont f = l->font();
        f.setBold(false);
        l->setFont(f);
        w->setFont(f);
        g.second->addRow(l, w);
    };

    auto g0 = group("Protokol o předání a převzetí vlastnického separátu lesní hospodářské osnovy");
    // The assignment inside the argument stores the new control in its member and hands the same
    // pointer to row. The other lines work alike, and FormShow relies on these members being set.
    row(g0, "Druh majetku :", EdMAJ_DRUH = Edit(body, "EdMAJ_DRUH"));
    row(g0, "Kód majetku :", EdMAJ_KOD = Edit(body, "EdMAJ_KOD"));
    row(g0, "Kód majetku :", MemMAJ_NAZ1 = Memo(body, "MemMAJ_NAZ1"));
    row(g0, "Okresní úřad :", EdLES_URAD_nazev = Edit(body, "EdLES_URAD_nazev"));
    row(g0, "Čj. OÚ:", EdCjOU = Edit(body, "EdCjOU"));
    auto g1 = group("Údaje o vlastníkovi lesa :");
    row(g1, "Rodné číslo fyzické osoby :", MemRodneCis = Memo(body, "MemRodneCis"));
    row(g1, "Příjmení, jméno, titul fyzické osoby :", MemJmePrijm = Memo(body, "MemJmePrijm"));
    row(g1, "IČO právnické osoby :", MemICO = Memo(body, "MemICO"));
    row(g1, "Obchodní jméno právnické osoby", MemObchodJm = Memo(body, "MemObchodJm"));
    row(g1, "Příjmení, jméno, titul zástupce právnické osoby", MemJmePrijmZas = Memo(body, "MemJmePrijmZas"));
    auto g2 = group("Adresa trvalého bydliště fyzické osoby nebo sídla právnické osoby");
    row(g2, "PSČ", MemPSC = Memo(body, "MemPSC"));
    row(g2, "Obec", MemObec = Memo(body, "MemObec"));
    row(g2, "Ulice", MemUlice = Memo(body, "MemUlice"));
    row(g2, "Č. domu", MemCDomu = Memo(body, "MemCDomu"));
    auto g3 = group("Jměno a adresa osoby zplnomocněné k převzetí vlastnického separátu :");
    row(g3, "Příjmení, jméno, titul :", EdJmePrijmZpln = Edit(body, "EdJmePrijmZpln"));
    row(g3, "PSČ", EdPSCZpln = Edit(body, "EdPSCZpln"));
    row(g3, "Obec", EdObecZpln = Edit(body, "EdObecZpln"));
    row(g3, "Ulice", EdUliceZpln = Edit(body, "EdUliceZpln"));
    row(g3, "Č. domu", EdCDomuZpln = Edit(body, "EdCDomuZpln"));
    row(g3, "E_mail", EdEMailZpln = Edit(body, "EdEMailZpln"));
    row(g3, "Telefon", EdTelefonZpln = Edit(body, "EdTelefonZpln"));
    row(g3, "Fax", EdFaxZpln = Edit(body, "EdFaxZpln"));
    auto g4 = group("Údaje o lese :");
    row(g4, "Č.LV", EdLV = Edit(body, "EdLV"));
    row(g4, "Obec", EdLesObec = Edit(body, "EdLesObec"));
    row(g4, "V", EdVPred = Edit(body, "EdVPred"));
    row(g4, "Dne", EdDnePred = Edit(body, "EdDnePred"));
    row(g4, "Počet příloh", EdPrilohyPred = Edit(body, "EdPrilohyPred"));
    row(g4, "Příjmení, jméno, titul zástupce OÚ", EdZastOU = Edit(body, "EdZastOU"));
    row(g4, "Poznámka do mapy :", EdPoznamkaDoMapy = Edit(body, "EdPoznamkaDoMapy"));

    y = new QTableWidget(body);
    y->setObjectName(QStringLiteral("y"));
    // The grid only displays copies of the rows in m_parcels; an edit made here would never reach
    // the printed protocol.
    y->setEditTriggers(QAbstractItemView::NoEditTriggers);
    y->setMinimumHeight(120);
    column->addWidget(y);

    auto* buttons = new QHBoxLayout();
    // Creates one button, stores it in the given member and ties it to a handler of the form. The
    // inner lambda copies the handler pointer, because this function's locals are gone by the time
    // of a click.
    auto button = [&](QPushButton*& b, const char* name, const char* caption, void (TFWieSep::*handler)()) {
        b = new QPushButton(U(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default, so Enter pressed in a line edit could
        // otherwise start a print.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        buttons->addWidget(b);
    };
    button(
        ButZobrProtAParc, "ButZobrProtAParc", "Zobr.prot.o před.vč.parcel", &TFWieSep::ButZobrProtAParcClick);
    button(
        ButTiskProtAParc, "ButTiskProtAParc", "Tisk protokolu vč. parcel ", &TFWieSep::ButTiskProtAParcClick);
    button(ButZobrProt, "ButZobrProt", "Zobraz protokol o předání", &TFWieSep::ButZobrProtClick);
    button(ButTiskProt, "ButTiskProt", "Tisk protokolu o předání", &TFWieSep::ButTiskProtClick);
    button(ButTiskSep, "ButTiskSep", "Tisk separátu", &TFWieSep::ButTiskSepClick);
    button(ButTiskSepPlTab, "ButTiskSepPlTab", "Tisk plochové tabulky", &TFWieSep::ButTiskSepPlTabClick);
    button(ButIskSepAParc, "ButIskSepAParc", "Tisk separátu vč.parcel", &TFWieSep::ButIskSepAParcClick);
    // The buttons go into the outer layout, below the scroll area, and so stay in view while the
    // long form is scrolled.
    outer->addLayout(buttons);
}

TFWieSep::~TFWieSep() = default;

// Null without a unit, without its LHC, or while no owner is current. The result follows the
// unit's state, so NactiMajitele must have run for the record in Majetky before anything is
// printed.
TMajitel* TFWieSep::AktualniMajitel() const
{
    if (!lesniCelek || !lesniCelek->LHC()) return nullptr;
    return lesniCelek->LHC()->Majitel();
}

void TFWieSep::NactiMajitele()
{
    if (lesniCelek) lesniCelek->NactiJednohoMajiteleOr(Majetky, mistoPlochyVymera);
}

namespace {

// Null when there is no unit; the callers test the result and fall back to defaults.
TpolozkaSeznamuCelku* ItemOf(TLesniCelek* unit)
{
    return unit ? unit->PolozkaSeznamuCelkuOdkudPochazi() : nullptr;
}

}  // namespace

QColor TFWieSep::BarvaTisku() const
{
    const TpolozkaSeznamuCelku* item = ItemOf(lesniCelek);
    if (!item) return QColor(Qt::white);
    // Worked example: 0x0000C8FF gives red 0xFF = 255, green 0xC8 = 200 and blue 0. The top byte
    // is ignored.
    const quint32 v = item->BarvaTisku();
    // The colour is kept as the system's colour value: red in the low byte.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Read afresh for each print or preview, so a change in the catalogue item takes effect at once.
// Without an item the three switches keep their defaults and the colour is white.
TProtocolOptions TFWieSep::ProtocolOptions() const
{
    TProtocolOptions o;
    if (const TpolozkaSeznamuCelku* item = ItemOf(lesniCelek)) {
        o.vychDo40 = item->VychDo40_SC;
        o.ramcSmern = item->RamcSmern_SC;
        o.adresa = item->AdresaNeniSoucastiJmena_SC;
    }
    o.colour = BarvaTisku();
    return o;
}

// Qt can send further show events, for instance after the window was hidden and shown again.
// Filling the form a second time would overwrite what the user has typed and could repeat the
// question about the names.
void TFWieSep::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown) return;
    // Set before FormShow, because that call may open a question, and a show event arriving
    // meanwhile must not start it again.
    m_shown = true;
    FormShow();
}

// QDialog's accept() and reject() both pass through here, so the texts are stored on cancelling as
// well. Only a cleared ukladatTextyDoPropert leaves the record as it was.
void TFWieSep::done(int result)
{
    if (ukladatTextyDoPropert) UlozTextyDoPropert();
    QDialog::done(result);
}

void TFWieSep::FormShow()
{
    Tmajetky* r = Majetky;
    EdMAJ_DRUH->setText(Prop(r, "MAJ_DRUH_C"));
    EdMAJ_KOD->setText(Prop(r, "MAJ_KOD_C"));
    const TpolozkaSeznamuCelku* item = ItemOf(lesniCelek);
    // Decides which memo carries the owner's name: MemMAJ_NAZ1 when the item's value is Ne,
    // otherwise, also without an item, MemJmePrijm. UlozTextyDoPropert must use the same test, or
    // it would save the name from the wrong memo.
    const bool nameInOwnMemo = item && item->AdresaNeniSoucastiJmena_SC == Ne;
    const QString name = Prop(r, "MAJ_NAZ_C");
    SetMemo(nameInOwnMemo ? MemMAJ_NAZ1 : MemJmePrijm, name);
    SetMemo(MemRodneCis, Prop(r, "RodneCis_C"));
    SetMemo(MemICO, Prop(r, "ICO_C"));
    const QString person = Prop(r, "JmePrijm_C");
    // Asks only when the person's text is not blank and differs from the owner's name. Example
    // with the name in MemJmePrijm: name "A" and person "B" raise the question, and after a yes
    // the memo holds "B", which saving then writes to both MAJ_NAZ_C and JmePrijm_C.
    if (!person.trimmed().isEmpty() && person != name) {
        const QString text = U("  H. \"název majitele\" je ") + name + U(".\na h. \"jmePrijm\" je ") + person
            + U(".\nMám hodnotu názvu majitele nahredit hodnotou jmePrijm?");
        if (dx::ui::ui().askTwoButton(text, U("Rozdíl v zápisech. "))) SetMemo(MemJmePrijm, person);
    }
    SetMemo(MemObchodJm, Prop(r, "ObchodJm_C"));
    SetMemo(MemJmePrijmZas, Prop(r, "Zastupce_C"));
    SetMemo(MemPSC, Prop(r, "PSC_txt_C"));
    SetMemo(MemObec, Prop(r, "AdrObec_C"));
    SetMemo(MemUlice, Prop(r, "AdrUlice_C"));
    SetMemo(MemCDomu, Prop(r, "AdrCDomu_C"));
    EdLV->setText(Prop(r, "LV_C"));
    EdLesObec->setText(Prop(r, "Obec_C"));
    // Has to come before the office lookup below, which asks AktualniMajitel() for the owner
    // loaded here.
    NactiMajitele();
    EdJmePrijmZpln->setText(Prop(r, "JmePrijmZpln_C"));
    EdPSCZpln->setText(Prop(r, "PSCZpln_C"));
    EdObecZpln->setText(Prop(r, "ObecZpln_C"));
    EdUliceZpln->setText(Prop(r, "UliceZpln_C"));
    EdCDomuZpln->setText(Prop(r, "CDomuZpln_C"));
    EdEMailZpln->setText(Prop(r, "EMailZpln_C"));
    EdTelefonZpln->setText(Prop(r, "TelefonZpln_C"));
    EdFaxZpln->setText(Prop(r, "FaxZpln_C"));
    EdVPred->setText(Prop(r, "VPred_C"));
    EdDnePred->setText(Prop(r, "DnePred_C"));
    EdPrilohyPred->setText(Prop(r, "PrilohyPred_C"));
    EdZastOU->setText(Prop(r, "ZastOU_C"));
    const QString office = Prop(r, "LES_URAD_nazev_C1");
    // A stored office wins; one made of blanks alone counts as missing and leads to the owner's
    // first record.
    if (!office.trimmed().isEmpty()) {
        EdLES_URAD_nazev->setText(office);
    } else if (TMajitel* owner = AktualniMajitel()) {
        // The office of the owner's first areal record; it goes into the
        // record only with the form's texts.
        if (TElement* first = owner->prvniPrvekTypu(&TLesniPlosnyPrvek::StaticClass()))
            EdLES_URAD_nazev->setText(GetPublishedPropText(first, QStringLiteral("LES_URAD_Nazev")));
    }
    EdCjOU->setText(Prop(r, "CjOU_C"));
    EdPoznamkaDoMapy->setText(Prop(r, "PoznamkaDoMapy_C"));
}

// Writes the listed controls without comparing them with the record, empty ones included. FormShow
// must therefore have filled the form first, otherwise the stored texts are replaced by blanks.
void TFWieSep::UlozTextyDoPropert()
{
    if (!ukladatTextyDoPropert || !Majetky) return;
    Tmajetky* r = Majetky;
    const TpolozkaSeznamuCelku* item = ItemOf(lesniCelek);
    const bool nameInOwnMemo = item && item->AdresaNeniSoucastiJmena_SC == Ne;
    SetProp(r, "MAJ_DRUH_C", EdMAJ_DRUH->text());
    SetProp(r, "MAJ_KOD_C", EdMAJ_KOD->text());
    // When the name has no memo of its own, this line and the next one read the same memo, so both
    // properties end up with the same text.
    SetProp(r, "MAJ_NAZ_C", MemoText(nameInOwnMemo ? MemMAJ_NAZ1 : MemJmePrijm));
    SetProp(r, "JmePrijm_C", MemoText(MemJmePrijm));
    SetProp(r, "LES_URAD_nazev_C1", EdLES_URAD_nazev->text());
    SetProp(r, "CjOU_C", EdCjOU->text());
    SetProp(r, "RodneCis_C", MemoText(MemRodneCis));
    SetProp(r, "ICO_C", MemoText(MemICO));
    SetProp(r, "ObchodJm_C", MemoText(MemObchodJm));
    SetProp(r, "Zastupce_C", MemoText(MemJmePrijmZas));
    SetProp(r, "PSC_txt_C", MemoText(MemPSC));
    SetProp(r, "AdrObec_C", MemoText(MemObec));
    SetProp(r, "AdrUlice_C", MemoText(MemUlice));
    SetProp(r, "AdrCDomu_C", MemoText(MemCDomu));
    SetProp(r, "JmePrijmZpln_C", EdJmePrijmZpln->text());
    SetProp(r, "PSCZpln_C", EdPSCZpln->text());
    SetProp(r, "ObecZpln_C", EdObecZpln->text());
    SetProp(r, "UliceZpln_C", EdUliceZpln->text());
    SetProp(r, "CDomuZpln_C", EdCDomuZpln->text());
    SetProp(r, "EMailZpln_C", EdEMailZpln->text());
    SetProp(r, "TelefonZpln_C", EdTelefonZpln->text());
    SetProp(r, "FaxZpln_C", EdFaxZpln->text());
    SetProp(r, "LV_C", EdLV->text());
    SetProp(r, "Obec_C", EdLesObec->text());
    SetProp(r, "VPred_C", EdVPred->text());
    SetProp(r, "DnePred_C", EdDnePred->text());
    SetProp(r, "PrilohyPred_C", EdPrilohyPred->text());
    SetProp(r, "ZastOU_C", EdZastOU->text());
    SetProp(r, "PoznamkaDoMapy_C", EdPoznamkaDoMapy->text());
}

// ---- the parts of an extract --------------------------------------------------------------

void TFWieSep::PlochovkaMajiteleNaTiskarnu(bool ukoncovat, const QColor& VColor)
{
    TPrinter& printer = GetGlobalPrinter();
    const QString remembered = printer.FileName;
    bool renamed = false;
    // Orientation, title and file name are set before BeginDoc, so that the new document starts
    // with them. The flag renamed records that this part has a file to itself, which later decides
    // how it ends.
    auto begin = [&] {
        if (!printer.FileName.isEmpty()) {
            printer.FileName = ExtractPartFileName(remembered, QStringLiteral("Ploch"));
            renamed = true;
        }
        printer.Orientation = TPrinterOrientation::Landscape;
        printer.Title = ExtractPartTitle(Majetky, QStringLiteral("Ploch"));
        printer.BeginDoc();
    };
    // Gives the file name back on each way out, including an exception from the drawing. It holds
    // a reference to the flag because renamed turns true only after the guard is made, when begin
    // runs.
    struct Restore {
        TPrinter& p;
        const QString& name;
        const bool& on;
        ~Restore()
        {
            if (on) p.FileName = name;
        }
    } restore {printer, remembered, renamed};
    if (!printer.Printing()) {
        begin();
    } else if (printer.Orientation != TPrinterOrientation::Landscape) {
        // A running portrait document is closed and a new one begun, so the table does not land on
        // portrait pages.
        printer.EndDoc();
        begin();
    }
    TMajitel* owner = AktualniMajitel();
    int pages = 1;
    if (owner) {
        TOddeleniMN* set = owner->OddeleniMN();
        bool first = true;
        for (int i = 0; i < set->Count(); ++i) {
            auto* odd = dynamic_cast<TOddeleni*>(set->Get(i));
            if (!odd) continue;
            // The break comes before each compartment except the first one printed. As first
            // changes only after the cast has succeeded, a skipped entry causes no blank page.
            if (!first) printer.NewPage();
            first = false;
            TiskPlochoveTabulkyOddeleni(
                odd, pages, printer.Canvas(), printer.PageWidth(), printer.PageHeight(), VColor, fontTisku);
        }
    }
    // A part with its own file is closed whatever ukoncovat says, since the guard is about to
    // restore the name. Otherwise ukoncovat closes the document and returns the printer to
    // portrait; when it is false, a fresh page is left ready for the next part.
    if (renamed) {
        printer.EndDoc();
    } else if (ukoncovat) {
        printer.EndDoc();
        printer.Orientation = TPrinterOrientation::Portrait;
    } else {
        printer.NewPage();
    }
}

// Prints the stands of the current owner by walking compartments, their TDilec entries and the
// stands below them. With an output file the book gets a document of its own; without one it joins
// a running document, starting on the page the area table left open, or begins a new one.
void TFWieSep::HospodarskaKnihaMajiteleNaTiskarnu(bool ukoncovat)
{
    TPrinter& printer = GetGlobalPrinter();
    const QString remembered = printer.FileName;
    const bool toFile = !remembered.isEmpty();
    // The name and the flag are copied here, unlike in the area table, because both are already
    // final when the guard is made.
    struct Restore {
        TPrinter& p;
        QString name;
        bool on;
        ~Restore()
        {
            if (on) p.FileName = name;
        }
    } restore {printer, remembered, toFile};
    if (toFile) {
        printer.FileName = ExtractPartFileName(remembered, QStringLiteral("Hosp"));
        printer.Orientation = TPrinterOrientation::Landscape;
        printer.Title = ExtractPartTitle(Majetky, QStringLiteral("Hosp"));
        printer.BeginDoc();
    } else if (!printer.Printing()) {
        printer.Orientation = TPrinterOrientation::Landscape;
        printer.Title = ExtractPartTitle(Majetky, QStringLiteral("Hosp"));
        printer.BeginDoc();
    }
    THKTarget target;
    target.canvas = &printer.Canvas();
    target.printer = true;
    // The book is laid out 1.15 times as wide as the page: a page width of 2000 gives a target
    // width of 2300.
    target.width = RoundHalfEven(printer.PageWidth() * 1.15);
    target.height = printer.PageHeight();
    // The owner's book numbers from page 2, whatever the unit's options say,
    // its stands one after another, and the options stay as they are.
    target.firstPageNumber = 2;
    bool first = true;
    if (TMajitel* owner = AktualniMajitel()) {
        TOddeleniMN* odds = owner->OddeleniMN();
        for (int i = 0; i < odds->Count(); ++i) {
            auto* odd = dynamic_cast<TOddeleni*>(odds->Get(i));
            if (!odd) continue;
            TDilecMN* dilce = odd->DilecMN();
            for (int j = 0; j < dilce->Count(); ++j) {
                auto* dil = dynamic_cast<TDilec*>(dilce->Get(j));
                if (!dil) continue;
                TPorostMN* stands = dil->PorostMN();
                for (int k = 0; k < stands->Count(); ++k) {
                    auto* stand = dynamic_cast<TPorost*>(stands->Get(k));
                    if (!stand) continue;
                    // One flag serves all three loops, so the break also falls between the last
                    // stand of one compartment and the first of the next.
                    if (!first) printer.NewPage();
                    first = false;
                    // Each stand goes on where the former one's pages
                    // ended.
                    int yPos = 0;
                    int dalsiStrana = 0;
                    PrintHospKnihaPage(
                        stand, lesniCelek, QString(), target, fontTisku, -99, dalsiStrana, yPos);
                    // Carries the numbering on: the first stand starts at 2, and if its call hands
                    // back 4, the second one starts at 4. Without this line each stand would start
                    // at 2 again.
                    target.firstPageNumber = dalsiStrana;
                }
            }
        }
    }
    // A file of its own is closed regardless of ukoncovat. In a shared document a false ukoncovat
    // leaves it open without adding a page, so the next part takes over from the book's last page.
    if (toFile) {
        printer.EndDoc();
        printer.Orientation = TPrinterOrientation::Portrait;
    } else if (ukoncovat) {
        printer.EndDoc();
        printer.Orientation = TPrinterOrientation::Portrait;
    }
}

// Prints the chosen parts in the fixed order table, book, protocol, and lets the last chosen one
// close the document. With UzaviratAzPo set none of them is told to close it, which leaves that to
// the caller.
void TFWieSep::tiskJednohoSeparatu(bool plochovku, bool knihu, bool Protokol, bool UzaviratAzPo)
{
    // Example: all three parts with UzaviratAzPo false give endTable false, endBook false and
    // endProtocol true, so they share one document. With the table alone endTable is true and the
    // table closes it.
    const bool endTable = !UzaviratAzPo && !knihu && !Protokol;
    const bool endBook = !UzaviratAzPo && !Protokol;
    const bool endProtocol = !UzaviratAzPo;
    const TProtocolOptions options = ProtocolOptions();
    if (plochovku) PlochovkaMajiteleNaTiskarnu(endTable, options.colour);
    if (knihu) HospodarskaKnihaMajiteleNaTiskarnu(endBook);
    if (Protokol) TiskniProtokol(AktualniMajitel(), Majetky, options, endProtocol, fontSeparatu);
}

// Unlike tiskJednohoSeparatu, the table and the book each close their own document here;
// UzaviratAzPo affects only the protocol. The rows come from m_parcels, so OtevryParcely must have
// run for this same owner.
void TFWieSep::tiskJednohoSeparatuVcetneParcel(
    bool plochovku, bool knihu, bool Protokol, bool UzaviratAzPo, TParcelLayout)
{
    const TProtocolOptions options = ProtocolOptions();
    if (plochovku) PlochovkaMajiteleNaTiskarnu(true, options.colour);
    if (knihu) HospodarskaKnihaMajiteleNaTiskarnu(true);
    if (Protokol) TiskniProtokolParcely(AktualniMajitel(), Majetky, options, !UzaviratAzPo, m_parcels);
}

void TFWieSep::tiskPlochoveTabulkySeparatu() { PlochovkaMajiteleNaTiskarnu(true, BarvaTisku()); }

void TFWieSep::OtevryParcely(TParcelLayout& DleKoho)
{
    // The list and the grid are emptied before reading, so if ReadOwnerParcels throws, no rows of
    // a former owner remain to be shown or printed.
    m_parcels.clear();
    y->clear();
    y->setRowCount(0);
    const QString folder = lesniCelek ? lesniCelek->adresarObecnychDatLHP() : QString();
    const QString code = Majetky ? Majetky->Text(Tmajetky::kMAJ_KOD_C) : QString();
    m_parcels = ReadOwnerParcels(folder, code);
    DleKoho = TParcelLayout::PodleParcel;
    const QStringList headers
        = {QStringLiteral("KATUZE_KOD"), QStringLiteral("KATUZE_NAZ"), QStringLiteral("LV"),
            QStringLiteral("PARCELA"), QStringLiteral("PARCELA_PK"), QStringLiteral("PODLOM_PK"),
            QStringLiteral("SUBJEKT"), QStringLiteral("PODIL_CITA"), QStringLiteral("PODIL_JMEN")};
    // The columns must exist before the labels are set, because QTableWidget ignores labels beyond
    // its column count.
    y->setColumnCount(int(headers.size()));
    y->setHorizontalHeaderLabels(headers);
    y->setRowCount(int(m_parcels.size()));
    for (int i = 0; i < int(m_parcels.size()); ++i) {
        const TOwnerParcel& p = m_parcels[size_t(i)];
        const QString values[] = {p.KATUZE_KOD, p.KATUZE_NAZ, p.LV, p.PARCELA, p.PARCELA_PK, p.PODLOM_PK,
            p.SUBJEKT, p.PODIL_CITA, p.PODIL_JMEN};
        // The bound 9 must match both the values array and the headers list; a new column has to
        // be added in all three places. The grid takes ownership of the items.
        for (int c = 0; c < 9; ++c) y->setItem(i, c, new QTableWidgetItem(values[c]));
    }
}

// ---- buttons ------------------------------------------------------------------------------

void TFWieSep::Report(const std::exception& e)
{
    const auto* ours = dynamic_cast<const Exception*>(&e);
    const QString text = ours ? ours->Message() : QString::fromUtf8(e.what());
    // A document left open would make the next print find Printing() true and add its pages to the
    // failed one.
    if (GetGlobalPrinter().Printing()) GetGlobalPrinter().Abort();
    dx::ui::ui().message(text, dx::ui::MessageKind::Error);
}

// Shared frame of the three extract buttons; the template can be defined here because only the
// handlers below use it. The texts are stored inside the try, so a failure there is reported like
// a print failure.
template <class F> bool TFWieSep::PrintSequence(const QString& caption, F&& print)
{
    dx::ui::UserInteraction& ui = dx::ui::ui();
    ui.progressStart(caption, 0, 1);
    // Lets the progress display be drawn before the printing keeps this thread busy.
    ProcessEvents();
    ButTiskSep->hide();
    bool ok = true;
    try {
        UlozTextyDoPropert();
        print();
    } catch (const std::exception& e) {
        ok = false;
        // The progress display is ended and the button shown again before Report opens its
        // message, so the user does not meet the error with the form still in its printing state.
        ui.progressEnd();
        ButTiskSep->show();
        Report(e);
        return false;
    }
    ui.progressPosition(1);
    ui.progressEnd();
    ButTiskSep->show();
    return ok;
}

void TFWieSep::ButZobrProtAParcClick()
{
    try {
        UlozTextyDoPropert();
        TParcelLayout layout;
        OtevryParcely(layout);
        // The preview gets the rows OtevryParcely has just read. The form stays open afterwards,
        // so the user can correct the texts and preview again.
        ZobrazProtokolParcely(AktualniMajitel(), Majetky, ProtocolOptions(), m_parcels, this);
    } catch (const std::exception& e) {
        Report(e);
    }
}

void TFWieSep::ButTiskProtAParcClick()
{
    try {
        UlozTextyDoPropert();
        TParcelLayout layout;
        OtevryParcely(layout);
        // The true closes the document here, since no other part follows. The success message is
        // reached only if nothing threw, and the form stays open.
        TiskniProtokolParcely(AktualniMajitel(), Majetky, ProtocolOptions(), true, m_parcels);
        dx::ui::ui().message(U("Vytištěno."));
    } catch (const std::exception& e) {
        Report(e);
    }
}

void TFWieSep::ButZobrProtClick()
{
    UlozTextyDoPropert();
    ZobrazProtokol(AktualniMajitel(), Majetky, ProtocolOptions(), fontSeparatu, this);
    // A missing unit or LHC ends in a null compartment, which skips the check. The message appears
    // only when a compartment exists and its OwnerLHC() is null.
    TLHC* lhc = lesniCelek ? lesniCelek->LHC() : nullptr;
    if (TOddeleni* odd = lhc ? lhc->OddeleniKdyzJe() : nullptr; odd && !odd->OwnerLHC())
        dx::ui::ui().message(U("OwnerLHC=nil "));
}

void TFWieSep::ButTiskProtClick()
{
    try {
        UlozTextyDoPropert();
        TiskniProtokol(AktualniMajitel(), Majetky, ProtocolOptions(), true, fontSeparatu);
        dx::ui::ui().message(U("Vytištěno."));
    } catch (const std::exception& e) {
        Report(e);
    }
}

void TFWieSep::ButTiskSepClick()
{
    // The arguments choose all three parts and let the protocol close the document. After a
    // failure the form stays open with its texts; after success accept() closes it through done,
    // which stores the texts once more.
    if (!PrintSequence(U("Tisk separátu"), [this] { tiskJednohoSeparatu(true, true, true, false); })) return;
    dx::ui::ui().message(U("Vytištěno"));
    accept();
}

// Needs neither the book nor the protocol, so the table closes its own document.
void TFWieSep::ButTiskSepPlTabClick()
{
    if (!PrintSequence(U("Tisk plochové tabulky"), [this] { tiskPlochoveTabulkySeparatu(); })) return;
    dx::ui::ui().message(U("Vytištěno"));
    accept();
}

void TFWieSep::ButIskSepAParcClick()
{
    const bool ok = PrintSequence(U("Tisk separátu vč.parcel"), [this] {
        TParcelLayout layout;
        // Reading the parcels inside the sequence puts a table error under the same reporting, and
        // it happens before the first page is printed.
        OtevryParcely(layout);
        tiskJednohoSeparatuVcetneParcel(true, true, true, false, layout);
    });
    if (!ok) return;
    dx::ui::ui().message(U("Vytištěno"));
    accept();
}
