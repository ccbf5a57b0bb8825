#pragma once
// TFWieSep ("Separát pro majitele"): the form of an owner's extract. It
// shows the owner record's texts that the handover protocol prints, lets
// the user complete them, previews the protocols and prints the parts of
// the extract: the owner's area table (one table per compartment of the
// owner), the owner's management book (every stand on a sheet of its own,
// numbered from page 2) and the protocol, plain or with the owner's
// parcels.
//
// The print methods need no window: the bulk print of extracts creates the
// form, loads the owner (NactiMajitele) and calls them without showing it.
//
// While the printer object has an output file name, every part goes into
// a file of its own: "Ploch" (area table), "Hosp" (book) or "Prot" (plain
// protocol) inserted before the first dot of the file's name; the protocol
// with parcels goes into the name itself. Each part restores the name.
//
// Printing changes neither the forest data nor the unit's settings: the
// book's numbering from page 2 is handed to the book driver, not written
// into PHS.ini, and the area table makes no record. The form writes its
// texts into the owner record only while ukladatTextyDoPropert is set.
#include "gui/print/ownerparcels.h"
#include "gui/print/protocol.h"

#include <QDialog>
#include <QString>

#include <vector>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TLesniCelek;
class TMajitel;
class Tmajetky;

class TFWieSep : public QDialog {
public:
    explicit TFWieSep(QWidget* parent = nullptr);
    ~TFWieSep() override;

    // ---- set by the creator --------------------------------------------------------------
    TLesniCelek* lesniCelek = nullptr;  // the connected unit (not owned)
    Tmajetky* Majetky = nullptr;        // the owner record (not owned)
    bool mistoPlochyVymera = false;     // handed to NactiJednohoMajiteleOr
    bool ukladatTextyDoPropert = true;  // write the texts back into Majetky
    QString fontSeparatu;               // font of the plain protocol
    // The font of the area table and the book (the settings tab's print
    // font).
    QString fontTisku = QStringLiteral("Arial");

    // Makes the owner the unit's current owner (its compartments and stands
    // loaded below the unit); FormShow does it for a shown form.
    void NactiMajitele();
    // The unit's current owner; none before one was loaded.
    TMajitel* AktualniMajitel() const;

    // Fills the controls from Majetky (asks when the name of the person
    // differs from the owner's name) and loads the owner.
    void FormShow();
    // Writes the controls into Majetky when ukladatTextyDoPropert is set.
    void UlozTextyDoPropert();

    void tiskJednohoSeparatu(bool plochovku, bool knihu, bool Protokol, bool UzaviratAzPo);
    void tiskJednohoSeparatuVcetneParcel(
        bool plochovku, bool knihu, bool Protokol, bool UzaviratAzPo, TParcelLayout DleKoho);
    void tiskPlochoveTabulkySeparatu();
    void PlochovkaMajiteleNaTiskarnu(bool ukoncovat, const QColor& VColor);
    void HospodarskaKnihaMajiteleNaTiskarnu(bool ukoncovat);
    // Reads the owner's parcel rows (held until the next call) into the
    // grid `y` and reports the list's layout. Throws Exception with the
    // table's error when the parcel table cannot be read.
    void OtevryParcely(TParcelLayout& DleKoho);
    const std::vector<TOwnerParcel>& Parcely() const { return m_parcels; }

    // The unit's print settings for the protocol (its catalogue item; the
    // defaults without one).
    TProtocolOptions ProtocolOptions() const;
    QColor BarvaTisku() const;

    // ---- buttons ---------------------------------------------------------------------
    void ButZobrProtAParcClick();
    void ButTiskProtAParcClick();
    void ButZobrProtClick();
    void ButTiskProtClick();
    void ButTiskSepClick();
    void ButTiskSepPlTabClick();
    void ButIskSepAParcClick();

    QLineEdit* EdMAJ_DRUH = nullptr;
    QLineEdit* EdMAJ_KOD = nullptr;
    QPlainTextEdit* MemMAJ_NAZ1 = nullptr;
    QLineEdit* EdLES_URAD_nazev = nullptr;
    QLineEdit* EdCjOU = nullptr;
    QPlainTextEdit* MemRodneCis = nullptr;
    QPlainTextEdit* MemJmePrijm = nullptr;
    QPlainTextEdit* MemICO = nullptr;
    QPlainTextEdit* MemObchodJm = nullptr;
    QPlainTextEdit* MemJmePrijmZas = nullptr;
    QPlainTextEdit* MemPSC = nullptr;
    QPlainTextEdit* MemObec = nullptr;
    QPlainTextEdit* MemUlice = nullptr;
    QPlainTextEdit* MemCDomu = nullptr;
    QLineEdit* EdJmePrijmZpln = nullptr;
    QLineEdit* EdPSCZpln = nullptr;
    QLineEdit* EdObecZpln = nullptr;
    QLineEdit* EdUliceZpln = nullptr;
    QLineEdit* EdCDomuZpln = nullptr;
    QLineEdit* EdEMailZpln = nullptr;
    QLineEdit* EdTelefonZpln = nullptr;
    QLineEdit* EdFaxZpln = nullptr;
    QLineEdit* EdLV = nullptr;
    QLineEdit* EdLesObec = nullptr;
    QLineEdit* EdVPred = nullptr;
    QLineEdit* EdDnePred = nullptr;
    QLineEdit* EdPrilohyPred = nullptr;
    QLineEdit* EdZastOU = nullptr;
    QLineEdit* EdPoznamkaDoMapy = nullptr;
    QTableWidget* y = nullptr;
    QPushButton* ButZobrProtAParc = nullptr;
    QPushButton* ButTiskProtAParc = nullptr;
    QPushButton* ButZobrProt = nullptr;
    QPushButton* ButTiskProt = nullptr;
    QPushButton* ButTiskSep = nullptr;
    QPushButton* ButTiskSepPlTab = nullptr;
    QPushButton* ButIskSepAParc = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    std::vector<TOwnerParcel> m_parcels;
    bool m_shown = false;
    // Runs a print command: progress shown, "Tisk separátu" hidden, texts
    // written back; a failure is reported with its message. Answers whether
    // it printed.
    template <class F> bool PrintSequence(const QString& caption, F&& print);
    void Report(const std::exception& e);
};
