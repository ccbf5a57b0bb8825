#include "app/mainwindow/ownerextracts.h"

#include "core/model/properties.h"
#include "forest/records/owners.h"
#include "forest/records/records.h"
#include "forest/storage/sourcechooser.h"
#include "forest/unit/lesnicelek.h"
#include "gui/canvas/printer.h"
#include "gui/dialogs/pickers.h"
#include "gui/print/extractform.h"
#include "platform/errors/exception.h"
#include "platform/ui/userinteraction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>

#include <climits>
#include <memory>

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

void Pumpuj()
{
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

const char kJedinyVlastnik[] = "Se separáty nelze pracovat pokud je v LHC jediný vlastník.";
const char kChybaBezFormulare[] = "Pozor Chyba při tisku separátu bez formuláře.";

// The form made only to print: it is never shown, texts typed nowhere are
// not written back, the owner of the current row.
std::unique_ptr<TFWieSep> TiskovyFormular(TKontextSeparatu& k, Tmajetky* majetek)
{
    auto form = std::make_unique<TFWieSep>(k.Rodic());
    form->ukladatTextyDoPropert = false;
    form->lesniCelek = k.Celek();
    form->Majetky = majetek;
    form->fontSeparatu = k.FontTisku();
    form->fontTisku = k.FontTisku();
    return form;
}

// An owner without an office name takes that of the first area record of
// its extract, when there is one.
void DoplnUrad(TFWieSep& form)
{
    Tmajetky* majetek = form.Majetky;
    if (!majetek || !majetek->Text(Tmajetky::kLES_URAD_nazev_C1).trimmed().isEmpty()) return;
    TMajitel* majitel = form.AktualniMajitel();
    if (!majitel) return;
    if (TElement* prvni = majitel->prvniPrvekTypu(&TLesniPlosnyPrvek::StaticClass()))
        majetek->SetPropertyStringByName(QStringLiteral("LES_URAD_nazev_C1"),
            GetPublishedPropText(prvni, QStringLiteral("LES_URAD_Nazev")));
}

// Attaches the grid's cell handlers again however the print ends.
class TBezObsluhyBunek {
public:
    explicit TBezObsluhyBunek(TKontextSeparatu& k) : m_k(k) { m_k.OdpojObsluhuBunek(); }
    ~TBezObsluhyBunek() { m_k.PripojObsluhuBunek(); }
    TBezObsluhyBunek(const TBezObsluhyBunek&) = delete;
    TBezObsluhyBunek& operator=(const TBezObsluhyBunek&) = delete;

private:
    TKontextSeparatu& m_k;
};

}  // namespace

std::optional<int> PocetSeparatu(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (!ok || n > INT_MAX) return INT_MAX;
    return int(n);
}

QString SouborSeparatu(const QString& adresar, const QString& kodMajitele, const QString& koncovka)
{
    QString kod = kodMajitele.trimmed();
    kod.replace(QLatin1Char('/'), QLatin1Char('_'));
    kod.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return QDir(adresar).filePath(kod + QLatin1Char('.') + koncovka);
}

bool TSeparatyMajitelu::MaDvaMajitele() const
{
    if (m_kontext.Celek() && m_kontext.PocetRadku() >= 2) return true;
    dx::ui::ui().message(U(kJedinyVlastnik));
    return false;
}

QString ZpravaHromadnehoTisku(int vytisteno, const QString& koncovka, const QString& adresar)
{
    if (koncovka.isEmpty()) return U("Hromadný tisk skončil: vytištěno separátů: %1.").arg(vytisteno);
    return U("Hromadný tisk skončil: separáty %1 majitelů jsou uloženy v adresáři %2")
        .arg(vytisteno)
        .arg(adresar);
}

void TSeparatyMajitelu::ButSepClick()
{
    if (!MaDvaMajitele()) return;
    m_kontext.UkazCekani(true);
    Pumpuj();
    struct Konec {
        TKontextSeparatu& k;
        ~Konec() { k.UkazCekani(false); }
    } konec {m_kontext};
    procSeparat();
}

void TSeparatyMajitelu::ButHromTiskClick()
{
    if (!MaDvaMajitele()) return;
    hromadnyTiskSeparatu();
}

void TSeparatyMajitelu::ButZeSoubClick()
{
    if (!MaDvaMajitele()) return;
    // The command changes owners: never on a list that may not be edited.
    if (m_kontext.JenProCteni()) return;
    m_kontext.Celek()->NactiZTabulky_Navrat();
    m_kontext.UlozMajetky();
    m_kontext.ObnovMajitele();
    m_kontext.Obnov();
}

void TSeparatyMajitelu::procSeparat()
{
    TLesniCelek* celek = m_kontext.Celek();
    if (!celek) return;
    m_kontext.PouzijRozpracovanouBunku();
    const int radek = m_kontext.AktualniRadek();
    Tmajetky* majetek = m_kontext.MajitelRadku(radek);
    if (!majetek) return;
    m_kontext.OdpojJednopolozkoveGridy();
    {
        TFWieSep form(m_kontext.Rodic());
        form.fontSeparatu = m_kontext.FontTisku();
        form.fontTisku = m_kontext.FontTisku();
        form.ukladatTextyDoPropert = !m_kontext.JenProCteni();
        form.mistoPlochyVymera = m_kontext.MistoPlochyVymera();
        form.lesniCelek = celek;
        form.Majetky = majetek;
        m_kontext.NastavPrezobrazovani(false);
        Pumpuj();
        form.exec();
        Pumpuj();
        m_kontext.UlozMajetky();
    }
    m_kontext.ObnovMajitele();
    m_kontext.NastavAktualniRadek(radek);
    m_kontext.HledejMajitele(true);
    Pumpuj();
    m_kontext.NastavPrezobrazovani(true);
    Pumpuj();
    m_kontext.Obnov();
}

bool TSeparatyMajitelu::TiskBezFormulare(
    bool sParcelami, bool plochovku, bool knihu, bool protokol, bool zaviratAzPo)
{
    // Without the unit's parcel table the user is told that it is missing.
    if (sParcelami && m_kontext.Celek()
        && OwnerParcelTable(m_kontext.Celek()->adresarObecnychDatLHP()).isEmpty()) {
        dx::ui::ui().message(
            MissingParcelTableText(m_kontext.Celek()->adresarObecnychDatLHP()), dx::ui::MessageKind::Error);
        return false;
    }
    try {
        Tmajetky* majetek = m_kontext.MajitelRadku(m_kontext.AktualniRadek());
        // A row without an owner prints nothing, never the owner loaded last.
        if (!m_kontext.Celek() || !majetek) throw Exception(U("Řádek bez majitele."));
        std::unique_ptr<TFWieSep> form = TiskovyFormular(m_kontext, majetek);
        form->NactiMajitele();
        if (!form->AktualniMajitel()) throw Exception(U("Majitel se nenačetl."));
        if (sParcelami) {
            TParcelLayout dleKoho = TParcelLayout::PodleParcel;
            form->OtevryParcely(dleKoho);
            form->tiskJednohoSeparatuVcetneParcel(plochovku, knihu, protokol, zaviratAzPo, dleKoho);
        } else {
            DoplnUrad(*form);
            form->tiskJednohoSeparatu(plochovku, knihu, protokol, zaviratAzPo);
        }
        return true;
    } catch (const std::exception&) {
        // A part begun into a file is dropped, so that no half file is
        // left; a job of the printer is left to the command that holds it.
        TPrinter& tiskarna = GetGlobalPrinter();
        if (tiskarna.Printing() && !tiskarna.FileName.isEmpty()) tiskarna.Abort();
        dx::ui::ui().message(U(kChybaBezFormulare), dx::ui::MessageKind::Error);
        return false;
    }
}

bool TSeparatyMajitelu::procSeparatBezFormulare(bool plochovku, bool knihu, bool protokol, bool zaviratAzPo)
{
    const TBezObsluhyBunek bezObsluhy(m_kontext);
    return TiskBezFormulare(false, plochovku, knihu, protokol, zaviratAzPo);
}

bool TSeparatyMajitelu::procSeparatBezFormulareVcetneParcel(
    bool plochovku, bool knihu, bool protokol, bool zaviratAzPo)
{
    const TBezObsluhyBunek bezObsluhy(m_kontext);
    return TiskBezFormulare(true, plochovku, knihu, protokol, zaviratAzPo);
}

void TSeparatyMajitelu::hromadnyTiskSeparatu()
{
    if (!m_kontext.Celek()) return;
    TFSPHrTiskSep dialog(m_kontext.Rodic());
    dialog.exec();
    if (!dialog.OK) return;

    QString koncovka = dialog.ButKonc()->currentText();
    koncovka.remove(QRegularExpression(QStringLiteral("\\s")));
    const std::optional<int> zadano = PocetSeparatu(dialog.Edit1()->text());
    if (!zadano) {
        dx::ui::ui().message(U("Počet separátů musí být celé číslo, 0 znamená až do konce: \"")
                + dialog.Edit1()->text() + U("\". Nic se netiskne."),
            dx::ui::MessageKind::Warning);
        return;
    }
    QString adresar;
    if (!koncovka.isEmpty()) {
        adresar = dx::sources::AskDirectoryOrAlias(true, QStringLiteral("C:\\"),
            U("Adresář do kterého se budou ukládat tiskové soubory ") + koncovka,
            QStringLiteral("*.") + koncovka, false, 0);
        // Leaving the chooser is no folder: nothing is printed.
        if (adresar == QLatin1String(dx::sources::kNicSeNevybralo)
            || adresar == QLatin1String(dx::sources::kAlias) || adresar.trimmed().isEmpty()
            || !QFileInfo(adresar).isDir()) {
            dx::ui::ui().message(U("Nebyl vybrán adresář pro tiskové soubory. Nic se netiskne."),
                dx::ui::MessageKind::Warning);
            return;
        }
    }
    const bool plochovku = dialog.CheckPlTabulku()->isChecked();
    const bool knihu = dialog.CheckHospKnihu()->isChecked();
    const bool protokol = dialog.CheckProtokol()->isChecked();
    const bool zaviratAzPo = dialog.CheckUzaviratAzPo()->isChecked();
    const bool sParcelami = dialog.CheckVcetneParcel()->isChecked();
    const int pocet = *zadano == 0 ? m_kontext.PocetRadku() - m_kontext.AktualniRadek() : *zadano;
    if (pocet <= 0) return;
    if (sParcelami && OwnerParcelTable(m_kontext.Celek()->adresarObecnychDatLHP()).isEmpty()) {
        dx::ui::ui().message(
            MissingParcelTableText(m_kontext.Celek()->adresarObecnychDatLHP()) + U(" Nic se netiskne."),
            dx::ui::MessageKind::Error);
        return;
    }

    TPrinter& tiskarna = GetGlobalPrinter();
    dx::ui::UserInteraction& ui = dx::ui::ui();
    ui.progressStart(U("Hromadný tisk separátů"), 0, pocet);
    ui.progressAllowCancel();
    int hotovo = 0;
    int vytisteno = 0;  // the owners whose extract was printed whole
    {
        // The row moves from owner to owner neither validate nor save cells.
        const TBezObsluhyBunek bezObsluhy(m_kontext);
        bool dal = !ui.progressCancelled();
        while (dal) {
            const int radek = m_kontext.AktualniRadek();
            Tmajetky* majetek = m_kontext.MajitelRadku(radek);
            if (majetek) ui.progressText(U("Majitel ") + majetek->Text(Tmajetky::kMAJ_KOD_C).trimmed());
            if (!koncovka.isEmpty())
                tiskarna.FileName = SouborSeparatu(
                    adresar, majetek ? majetek->Text(Tmajetky::kMAJ_KOD_C) : QString(), koncovka);
            // With parcels every extract is printed as if the jobs were ended
            // only after the last one.
            if (TiskBezFormulare(sParcelami, plochovku, knihu, protokol, sParcelami || zaviratAzPo))
                ++vytisteno;
            // The owner's files are complete before the next owner, and so is
            // its job on the printer unless the jobs are to be ended only after
            // the last extract. The protocol with parcels always begins a job
            // of its own, so it never leaves one open for the next owner.
            if (tiskarna.Printing() && (!koncovka.isEmpty() || sParcelami || !zaviratAzPo)) {
                try {
                    tiskarna.EndDoc();
                } catch (const std::exception& e) {
                    ui.message(ExceptionText(e), dx::ui::MessageKind::Error);
                }
            }
            ++hotovo;
            m_kontext.ZobrazPocet(QString::number(hotovo) + U(" z ") + QString::number(pocet));
            ui.progressPosition(hotovo);
            Pumpuj();
            // A stop leaves the grid on the last owner printed.
            dal = hotovo < pocet && radek < m_kontext.PocetRadku() - 1 && !ui.progressCancelled();
            if (dal) m_kontext.NastavAktualniRadek(radek + 1);
        }
    }
    // Whatever stopped the print, a job still open holds the extracts
    // printed so far: it is ended, never left open for the next command.
    if (tiskarna.Printing()) {
        try {
            tiskarna.EndDoc();
        } catch (const std::exception& e) {
            ui.message(ExceptionText(e), dx::ui::MessageKind::Error);
        }
    }
    tiskarna.FileName.clear();
    ui.progressEnd();
    // The user is told what was printed and where its files are.
    if (vytisteno > 0)
        ui.message(ZpravaHromadnehoTisku(vytisteno, koncovka, adresar), dx::ui::MessageKind::Information);
}
