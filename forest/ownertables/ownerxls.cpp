/*
 * Writes owners into a workbook and reads an edited one back, with the table kSloupce steering
 * both directions. Writing opens the template through the report layer, puts the titles at a named
 * cell, adds a row per owner and saves. Reading maps titles to columns and codes to owners, then
 * collects the cell values as pending changes. They are assigned only after the last row has
 * passed its checks, so a refusal leaves the owners untouched.
 */
#include "forest/ownertables/ownerxls.h"

#include "core/text/textutils.h"
#include "forest/codes/numbers.h"
#include "forest/ownertables/ownertables.h"
#include "forest/records/owners.h"
#include "platform/errors/exception.h"
#include "platform/ui/userinteraction.h"
#include "platform/workbook/excel.h"
#include "platform/workbook/reports.h"
#include "platform/workbook/workbook.h"

#include <QDir>
#include <QHash>
#include <QSet>

#include <cmath>
#include <memory>

using namespace dx::workbook;

namespace {

using enum TDruhSloupceXls;

// One column: its title and kind, and where the owner keeps its value (a
// text cell, a whole-number or a decimal field).
struct TSloupec {
    const char* titulek;
    TDruhSloupceXls druh;
    // A table row sets at most one of text, cele and plocha; -1 and null mean the value is not
    // kept there. POROSTY sets none, since the owner computes its text.
    int text = -1;
    qint32 Tmajetky::Cols::*cele = nullptr;
    double Tmajetky::Cols::*plocha = nullptr;
};

using C = Tmajetky::Cols;
// The position in the table is the column's offset when writing and the index the value functions
// take, so LesniPoz is 13. The reader goes by titles and does not depend on the order.
const TSloupec kSloupce[] = {
    {"MAJ_DRUH", Text, Tmajetky::kMAJ_DRUH_C},
    {"MAJ_KOD", KodMajitele, Tmajetky::kMAJ_KOD_C},
    {"KU_KOD", Text, Tmajetky::kKU_KOD_C},
    {"MAJ_NAZ", Text, Tmajetky::kMAJ_NAZ_C},
    {"LV", Text, Tmajetky::kLV_C},
    {"PARCIS", Text, Tmajetky::kPARCIS_C},
    {"PARPOD", Text, Tmajetky::kPARPOD_C},
    {"PARDIL", Text, Tmajetky::kPARDIL_C},
    {"PARVYM", Text, Tmajetky::kPARVYM_C},
    {"DRUH_POZ", Text, Tmajetky::kDRUH_POZ_C},
    {"PUPFL", Text, Tmajetky::kPUPFL_C},
    {"TEZB_VYP", Cele, -1, &C::FTEZB_VYP_C},
    {"TEZB_MAX", Cele, -1, &C::FTEZB_MAX_C},
    {"LesniPoz", Plocha, -1, nullptr, &C::FLesniPoz_C},
    {"JinePoz", Plocha, -1, nullptr, &C::FJinePoz_C},
    {"RodneCis", Text, Tmajetky::kRodneCis_C},
    {"JmePrijm", Text, Tmajetky::kJmePrijm_C},
    {"ICO", Text, Tmajetky::kICO_C},
    {"ObchodJm", Text, Tmajetky::kObchodJm_C},
    {"Zastupce", Text, Tmajetky::kZastupce_C},
    {"PSC", Cele, -1, &C::FPSC_C},
    {"AdrObec", Text, Tmajetky::kAdrObec_C},
    {"AdrUlice", Text, Tmajetky::kAdrUlice_C},
    {"AdrCDomu", Text, Tmajetky::kAdrCDomu_C},
    {"Obec", Text, Tmajetky::kObec_C},
    {"OSTATNI", Text, Tmajetky::kOSTATNI_C},
    {"KOD", Cele, -1, &C::FKOD_C},
    {"DOPLKOD", Cele, -1, &C::FDOPLKOD_C},
    {"CISJEDN", Text, Tmajetky::kCISJEDN_C},
    {"DATVYDANI", Text, Tmajetky::kDATVYDANI_C},
    {"UZIVATEL", Text, Tmajetky::kUZIVATEL_C},
    {"ZADATEL", Text, Tmajetky::kZADATEL_C},
    {"CISORG", Text, Tmajetky::kCISORG_C},
    {"ODB_SPR", Text, Tmajetky::kODB_SPR_C},
    {"NAJDATE", Text, Tmajetky::kNAJDATE_C},
    {"NAJPLAT", Text, Tmajetky::kNAJPLAT_C},
    {"CJ_ROZHOD", Text, Tmajetky::kCJ_ROZHOD_C},
    {"NAHRADA", Text, Tmajetky::kNAHRADA_C},
    {"POZN", Text, Tmajetky::kPOZN_C},
    {"UZIV", Text, Tmajetky::kUZIV_C},
    {"DOHODA", Text, Tmajetky::kDOHODA_C},
    {"TEZB_VYCH", Cele, -1, &C::FTEZB_VYCH_C},
    {"ZAS_CEL", Cele, -1, &C::FZAS_CEL_C},
    {"POROSTY", Porosty},
};
constexpr int kPocet = int(std::size(kSloupce));
// Adding or dropping a column stops the build here until the count is revised.
static_assert(kPocet == 44);

void Zprava(const QString& text) { dx::ui::ui().message(text, dx::ui::MessageKind::Error); }

// Saves the workbook written as the file named; the workbook is written
// under a temporary name and renamed over an older one, which therefore
// stays when the save fails, and the user is told.
TZapisMajiteluXls& Uloz(TZapisMajiteluXls& vysledek, const QString& soubor)
{
    // Set before the attempt, so a failed result still names the file it was meant for.
    vysledek.soubor = soubor;
    try {
        ExcelSaveCurrentWorkbookAs(vysledek.soubor);
    } catch (const Exception&) {
        Zprava(QStringLiteral("Nepodařilo se uložení do souboru ** ") + vysledek.soubor);
        return vysledek;
    }
    vysledek.ok = true;
    return vysledek;
}

// A title as the reader compares it: upper-cased, without blanks.
QString Klic(const QString& titulek) { return QString(titulek).remove(QLatin1Char(' ')).toUpper(); }

// The last column of row 1 searched for a title.
constexpr int kPosledniSloupecTitulku = 100;

}  // namespace

const std::vector<TSloupecMajiteluXls>& SloupceMajiteluXls()
{
    // Built on the first call and kept, so the returned reference stays valid between calls.
    static const std::vector<TSloupecMajiteluXls> sloupce = [] {
        std::vector<TSloupecMajiteluXls> out;
        for (const TSloupec& s : kSloupce) out.push_back({QLatin1String(s.titulek), s.druh});
        return out;
    }();
    return sloupce;
}

// Number columns and indexes outside the table yield an empty text, so the caller has to choose
// between this and CisloSloupceMajitele by the column.
QString TextSloupceMajitele(Tmajetky& owner, int sloupec)
{
    if (sloupec < 0 || sloupec >= kPocet) return {};
    const TSloupec& s = kSloupce[sloupec];
    if (s.druh == Porosty) return owner.NamePorostu();
    if (s.text >= 0) return owner.Text(quint16(s.text));
    return {};
}

// Text columns and indexes outside the table yield 0. An area is rounded only in the returned
// value, 2.34567 to 2.3457, while the owner keeps the full one.
double CisloSloupceMajitele(Tmajetky& owner, int sloupec)
{
    if (sloupec < 0 || sloupec >= kPocet) return 0;
    const TSloupec& s = kSloupce[sloupec];
    if (s.cele) return owner.m_c.*s.cele;
    if (s.plocha) return RoundToPowerOf10(-4, owner.m_c.*s.plocha);
    return 0;
}

TZapisMajiteluXls ZapisMajiteleXls(
    TmajetkyMN& owners, const QString& templatePath, const QString& sharedFolder)
{
    TZapisMajiteluXls vysledek;
    if (!ReportOpen(templatePath, sharedFolder)) return vysledek;
    const QString zacatek = QStringLiteral("Zacatek");
    try {
        for (int c = 0; c < kPocet; ++c)
            ExcelWriteTextAtName(zacatek, 0, c, QLatin1String(kSloupce[c].titulek));
        std::vector<TReportValue> hodnoty(static_cast<size_t>(kPocet));
        for (int i = 0; i < owners.Count(); ++i) {
            auto* m = dynamic_cast<Tmajetky*>(owners.Get(i));
            // A skipped element leaves no gap on the sheet, because the row comes from radku and
            // not from i.
            if (!m) continue;
            for (int c = 0; c < kPocet; ++c) {
                const TSloupec& s = kSloupce[c];
                // The owner's code takes the text branch, since its table row has a text index and
                // no number field.
                if (s.cele || s.plocha)
                    hodnoty[size_t(c)] = CisloSloupceMajitele(*m, c);
                else
                    hodnoty[size_t(c)] = TextSloupceMajitele(*m, c);
            }
            // Before the increment radku is the zero-based row to fill, after it the number of
            // owners written.
            ReportAddRow(vysledek.radku, hodnoty);
            ++vysledek.radku;
        }
    } catch (const Exception& e) {
        // After a failure midway radku tells how many rows were added, while ok stays false and
        // the save is not reached.
        Zprava(e.Message());
        return vysledek;
    }
    return Uloz(vysledek, QDir(sharedFolder).filePath(kSouborMajiteluXls));
}

TZapisMajiteluXls ZapisVlastniky3HaXls(
    TmajetkyMN& owners, const QString& templatePath, const QString& sharedFolder, bool nad)
{
    TZapisMajiteluXls vysledek;
    if (!ReportOpen(templatePath, sharedFolder)) return vysledek;
    const QString zacatek = QStringLiteral("Zacatek");
    try {
        const char* const titulky[] = {"MAJ_DRUH", "MAJ_KOD", "MAJ_NAZ", "PUPFL", "JPRL"};
        for (int c = 0; c < 5; ++c) ExcelWriteTextAtName(zacatek, 0, c, QLatin1String(titulky[c]));
        for (int i = 0; i < owners.Count(); ++i) {
            auto* m = dynamic_cast<Tmajetky*>(owners.Get(i));
            if (!m) continue;
            const double plocha = PlochaMajitele(*m);
            // With nad set the owners over the limit stay, without it the others, so one set of
            // owners is split between the two files with nobody in both.
            if (JeNad3Ha(plocha) != nad) continue;
            ReportAddRow(vysledek.radku,
                {m->Text(Tmajetky::kMAJ_DRUH_C), m->Text(Tmajetky::kMAJ_KOD_C), m->Text(Tmajetky::kMAJ_NAZ_C),
                    plocha, m->NamePorostu()});
            ++vysledek.radku;
        }
    } catch (const Exception& e) {
        Zprava(e.Message());
        return vysledek;
    }
    return Uloz(vysledek,
        QDir(sharedFolder).filePath(nad ? QStringLiteral("VLNad3HA.xlsx") : QStringLiteral("VLDO3HA.xlsx")));
}

namespace {

// One value read for an owner, set once the whole sheet has been read.
struct TZmena {
    Tmajetky* majitel;
    // An index into kSloupce, not the column on the sheet.
    int sloupec;
    QString text;
    qint32 cele = 0;
    double plocha = 0;
};

// The result comes in by value with radku and nenalezene as counted up to the refusal, and both
// are kept.
TCteniMajiteluXls Odmitni(TCteniMajiteluXls vysledek, const QString& duvod)
{
    vysledek.ok = false;
    vysledek.zmeneno = 0;
    vysledek.chyba = duvod;
    Zprava(duvod);
    return vysledek;
}

}  // namespace

TCteniMajiteluXls CtiMajiteleXls(TmajetkyMN& owners, const QString& path)
{
    TCteniMajiteluXls vysledek;
    std::unique_ptr<TWorkbook> kniha;
    try {
        kniha = TWorkbook::Open(path);
    } catch (const Exception&) {
        return Odmitni(vysledek, QStringLiteral(" Nepodařilo se otevřít soubor ") + path);
    }
    const int list = kniha->sheetIndex(kReportSheet);
    if (list < 0)
        return Odmitni(vysledek,
            QStringLiteral("Soubor %1 není tabulkou majitelů: chybí v něm list \"%2\". Nic nebylo změněno.")
                .arg(path, kReportSheet));

    // The column of each title in row 1 (0: the title is missing).
    QHash<QString, int> titulky;
    // Blank titles are passed over and do not end the search, so columns moved behind a gap are
    // still found. Of two equal titles the leftmost counts. Sheet columns start at 1, which leaves
    // 0 free for a missing title.
    for (int c = 1; c <= kPosledniSloupecTitulku; ++c) {
        const QString k = Klic(kniha->cellText(list, 1, c));
        if (!k.isEmpty() && !titulky.contains(k)) titulky.insert(k, c);
    }
    int sloupce[kPocet];
    int sloupecKodu = 0;
    for (int c = 0; c < kPocet; ++c) {
        // POROSTY gets 0 even when its title is there, so edits to the stand list are ignored.
        sloupce[c]
            = kSloupce[c].druh == Porosty ? 0 : titulky.value(Klic(QLatin1String(kSloupce[c].titulek)), 0);
        if (kSloupce[c].druh == KodMajitele) sloupecKodu = sloupce[c];
    }
    if (sloupecKodu == 0)
        return Odmitni(vysledek,
            QStringLiteral("Soubor %1 není tabulkou majitelů: v prvním řádku listu \"%2\" chybí sloupec "
                           "MAJ_KOD. Nic nebylo změněno.")
                .arg(path, kReportSheet));

    // The owners by their codes (trimmed, letter case aside), the first of a
    // code first.
    QHash<QString, Tmajetky*> podleKodu;
    // Of several owners sharing a code only the first in the set can be reached from the workbook.
    for (int i = 0; i < owners.Count(); ++i)
        if (auto* m = dynamic_cast<Tmajetky*>(owners.Get(i))) {
            const QString kod = m->Text(Tmajetky::kMAJ_KOD_C).trimmed().toLower();
            if (!podleKodu.contains(kod)) podleKodu.insert(kod, m);
        }

    std::vector<TZmena> zmeny;
    QSet<Tmajetky*> zmenene;
    for (int r = 2; r <= kMaxRow; ++r) {
        const QString kod = kniha->cellText(list, r, sloupecKodu).remove(QLatin1Char(' '));
        if (kod.isEmpty()) break;
        ++vysledek.radku;
        Tmajetky* m = podleKodu.value(kod.trimmed().toLower(), nullptr);
        if (!m) {
            // An unknown code does not refuse the file; its row still counts in radku.
            vysledek.nenalezene << kod;
            continue;
        }
        // Being a set, it counts an owner named by two rows once, and also an owner whose values
        // come back unchanged.
        zmenene.insert(m);
        for (int c = 0; c < kPocet; ++c) {
            const TSloupec& s = kSloupce[c];
            // No change is recorded for a missing column, which is what keeps the old value. The
            // code is only matched, so different letter case on the sheet does not alter the
            // owner's own code.
            if (sloupce[c] == 0 || s.druh == KodMajitele) continue;
            const QString text = kniha->cellText(list, r, sloupce[c]);
            TZmena z {m, c, text};
            if (s.cele) {
                // Blanks go first, so a cell with "120 00" gives 12000.
                z.cele = DigitsToIntSafe(RemoveBlanks(text));
            } else if (s.plocha) {
                // A text that is no number would set the area to nothing.
                const QString bezMezer = RemoveBlanks(text);
                // An empty cell passes, but a word such as "deset" refuses the whole file, even
                // when earlier rows were good. Returning here is harmless because those rows exist
                // only in zmeny.
                if (!bezMezer.isEmpty() && !IsFloatText(bezMezer))
                    return Odmitni(vysledek,
                        QStringLiteral("Ve sloupci %1 na řádku %2 souboru %3 není číslo: \"%4\". Nic nebylo "
                                       "změněno.")
                            .arg(QLatin1String(s.titulek))
                            .arg(r)
                            .arg(path, text));
                z.plocha = StrToFloatNoSpaces(text);
            }
            zmeny.push_back(std::move(z));
        }
    }

    // Nothing is refused from here on. Changes are applied in sheet order, so when two rows carry
    // the same code the values of the lower one remain.
    for (const TZmena& z : zmeny) {
        const TSloupec& s = kSloupce[z.sloupec];
        if (s.cele)
            z.majitel->m_c.*s.cele = z.cele;
        else if (s.plocha)
            z.majitel->m_c.*s.plocha = z.plocha;
        else if (s.text >= 0)
            z.majitel->SetText(quint16(s.text), z.text);
    }
    vysledek.zmeneno = int(zmenene.size());
    vysledek.ok = true;
    return vysledek;
}
