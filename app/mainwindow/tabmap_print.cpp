// The map tab's print commands: the map sheet by the installation's
// template (its texts handed to the engine in "MAPINFO", the sheet built and
// printed by the template's script), the quick print of what the map
// shows, and the frame sheet that the management book prints onto its open
// job after each stand's pages.
#include "app/mainwindow/tabmap.h"

#include "core/text/textutils.h"
#include "forest/records/owners.h"
#include "forest/records/records.h"
#include "forest/rules/codeitems.h"
#include "forest/unit/lesnicelek.h"
#include "gis/component/kavra01.h"
#include "platform/paths/paths.h"

#include <QApplication>
#include <QComboBox>

namespace {

// The folder "Template" beside the program, and the base of a template's
// two files (".msd" and ".oil").
QString ZakladSablony(const char* jmeno)
{
    return dx::paths::besideProgram(QStringLiteral("Template")) + QLatin1Char('/') + QLatin1String(jmeno)
        + QLatin1Char('.');
}

QString Vlastnost(TElement* e, const char* name)
{
    return e ? e->GetPropertyStringByName(QLatin1String(name)) : QString();
}

void Pumpuj() { QApplication::processEvents(); }

}  // namespace

QString JmenoVlastnikaDoMapy(const QString& jmeno)
{
    if (jmeno.trimmed().isEmpty()) return QStringLiteral("-");
    if (jmeno.size() <= 76) return jmeno;
    // Cut before the last blank at or before the 73rd character, else after
    // the 72nd.
    const qsizetype mezera = jmeno.left(73).lastIndexOf(QLatin1Char(' '));
    return jmeno.left(mezera >= 0 ? mezera : 72) + QStringLiteral(" ...");
}

double MeritkoRamecku(double meritko, const QString& volbaVyrezu)
{
    if (volbaVyrezu.trimmed() == QStringLiteral("Měřítka")) return meritko;
    if (meritko < 5000) meritko = 5000;
    if (meritko > 5000.1 && meritko < 10000) meritko = 10000;
    if (meritko > 10000.1 && meritko < 25000) meritko = 25000;
    return meritko;
}

QStringList TKartaMapa::RadkyMapInfo() const
{
    const QString zaklad = ZakladSablony("Map");
    QStringList radky {QStringLiteral("MSD=") + zaklad + QStringLiteral("msd"),
        QStringLiteral("MapName= ") + m_cbMaps->currentText()};
    TLesniCelek* celek = Celek();
    TLHC* lhc = celek ? celek->LHC() : nullptr;
    radky << QStringLiteral("LHCName= ") + Vlastnost(lhc, "LHC_NAZ") + QStringLiteral(", LHC: ")
            + QString::number(lhc ? lhc->GetPropertyIntByName(QStringLiteral("LHC_KOD")) : 0);
    radky << QStringLiteral("Platnost=") + QStringLiteral(" od ") + Vlastnost(lhc, "LHP_OD")
            + QStringLiteral(" do ") + Vlastnost(lhc, "LHP_DO");
    TPorost* porost = lhc ? lhc->PorostVzdy() : nullptr;
    radky << QStringLiteral("Vlastnik=") + Vlastnost(porost, "MAJ_KOD");
    radky << QStringLiteral("VlastnikName=") + JmenoVlastnikaDoMapy(Vlastnost(porost, "MAJ_NAZ"));
    if (TElement* majitel = AktualniMajitelProMapu())
        radky << QStringLiteral("Poznamka=: ") + Vlastnost(majitel, "PoznamkaDoMapy");
    return radky;
}

TElement* TKartaMapa::AktualniMajitelProMapu() const
{
    TLesniCelek* celek = Celek();
    TmajetkyMN* majetky = celek ? celek->CiselKavra()->majetkyMN() : nullptr;
    if (!majetky || majetky->Count() <= 1) return nullptr;
    TLHC* lhc = celek->LHC();
    TPorost* porost = lhc ? lhc->PorostVzdy() : nullptr;
    // The owner of the current stand, by its code without blanks, when the
    // current owner is another one.
    TElement* aktualni = majetky->AktualniPrvek();
    const QString kod = RemoveBlanks(Vlastnost(porost, "MAJ_KOD"));
    if (!kod.isEmpty() && (!aktualni || RemoveBlanks(Vlastnost(aktualni, "MAJ_KOD_C")) != kod))
        for (int i = 0; i < majetky->Count(); ++i)
            if (RemoveBlanks(Vlastnost(majetky->Get(i), "MAJ_KOD_C")) == kod) {
                majetky->SetAktualniPrvek(majetky->Get(i));
                return majetky->Get(i);
            }
    return aktualni;
}

void TKartaMapa::BtTiskMapRamClick()
{
    m_kavra->SetMapInfo(RadkyMapInfo());
    m_kavra->ExecuteScript(ZakladSablony("Map") + QStringLiteral("oil"));
}

void TKartaMapa::btTiskClick() { m_kavra->Print(); }

void TKartaMapa::TiskMapRamMuj()
{
    const QString zaklad = ZakladSablony("Ramecek");
    m_kavra->SetMapInfo({QStringLiteral("MSD=") + zaklad + QStringLiteral("msd")});
    const double meritko = m_kavra->Scale();
    const double zaokrouhlene = MeritkoRamecku(meritko, m_cbVyrez->currentText());
    if (zaokrouhlene != meritko) m_kavra->SetScale(zaokrouhlene);
    m_kavra->ExecuteScript(zaklad + QStringLiteral("oil"));
}

void TKartaMapa::TiskMapaARamecekBezOdstr()
{
    Pumpuj();
    TiskMapRamMuj();
    Pumpuj();
    Pumpuj();
    m_kavra->PrintToolOnPage(QStringLiteral("mm"));
}
