// The government-decree lists: the parcel table, the two kinds of line and
// the three stages over the unit's compartments.
#include "forest/xlsreports/decree.h"
#include "forest/xlsreports/fieldnames.h"

#include "core/model/element.h"
#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "forest/codes/text.h"
#include "forest/operations/cancelling.h"
#include "forest/operations/contentfilters.h"
#include "forest/operations/mzd.h"
#include "forest/records/areas.h"
#include "forest/records/records.h"
#include "forest/records/shares.h"
#include "forest/stats/statistics.h"
#include "forest/storage/plan/readplan.h"
#include "forest/storage/sourcechooser.h"
#include "forest/unit/lesnicelek.h"
#include "platform/errors/exception.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"
#include "platform/workbook/excel.h"
#include "platform/workbook/reports.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <functional>

namespace dx::xlsreports {

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// Decides how a parcel-table column is read and compared. A field type that is not listed counts
// as text, so its values are compared as strings, not by size.
bool IsNumberField(tables::TFieldType t)
{
    using tables::TFieldType;
    switch (t) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
        return true;
    default:
        return false;
    }
}

// A text field's value as it compares: without the blanks that pad it.
QString Trimmed(const tables::TField& f) { return f.AsString().trimmed(); }

}  // namespace

// ---- the parcel table ----------------------------------------------------------------------

std::unique_ptr<TTabulkaParcelVN> TTabulkaParcelVN::Otevri(const QString& path, QString* error)
{
    // The reason is kept in a local string first, because the caller may pass a null error
    // pointer.
    QString why;
    std::unique_ptr<tables::TTable> table = OpenTableFileReadOnly(path, &why);
    if (!table) {
        if (error) *error = why;
        return nullptr;
    }
    // The positions matter: f[0] to f[5] below are read by these indexes, so a changed order here
    // must be followed in the row loop. A table lacking one of the six fields is refused whole,
    // with the first absent name as the reason.
    static const char* const kFields[] = {"ODDELENI", "DILEC", "POROST", "SKUPINA", "PARCIS", "PARPOD"};
    tables::TField* f[6] = {};
    for (int i = 0; i < 6; ++i) {
        f[i] = table->FindField(QLatin1String(kFields[i]));
        if (!f[i]) {
            if (error) *error = U("chybí pole ") + QLatin1String(kFields[i]);
            return nullptr;
        }
    }
    auto out = std::unique_ptr<TTabulkaParcelVN>(new TTabulkaParcelVN);
    // The kind of each parcel column is settled once for the whole table, so that the sort in
    // Parcely compares all rows the same way.
    out->m_parcisNumeric = IsNumberField(f[4]->DataType());
    out->m_parpodNumeric = IsNumberField(f[5]->DataType());
    try {
        // All rows are copied into memory, so later lookups no longer need the table, which is
        // closed when this function returns.
        for (table->First(); !table->Eof(); table->Next()) {
            TRow r;
            if (IsNumberField(f[0]->DataType())) {
                r.oddValid = !f[0]->IsNull();
                const double v = f[0]->AsFloat();
                // The number must be whole and below 2e9 in size, which keeps the conversion to
                // int within range. A null, 12.5 or 3e9 makes the row invalid; 12.0 gives
                // compartment 12.
                r.oddValid = r.oddValid && v == std::floor(v) && std::fabs(v) < 2e9;
                r.odd = r.oddValid ? int(v) : 0;
            } else {
                bool ok = false;
                // Here the compartment is text: "012" gives 12, while an empty or non-numeric
                // value clears the valid flag. Such a row is still stored, but Parcely passes over
                // it.
                r.odd = Trimmed(*f[0]).toInt(&ok);
                r.oddValid = ok;
            }
            r.dil = Trimmed(*f[1]);
            r.por = Trimmed(*f[2]);
            r.skupina = Trimmed(*f[3]);
            r.parcela = {f[4]->AsString().trimmed(), f[5]->AsString().trimmed()};
            if (out->m_parcisNumeric) r.parcisNum = f[4]->AsFloat();
            if (out->m_parpodNumeric) r.parpodNum = f[5]->AsFloat();
            out->m_rows.push_back(std::move(r));
        }
    } catch (const std::exception& e) {
        // A read error part way drops the rows gathered so far. The caller gets either the whole
        // table or null, so a list is never filled from half a table.
        if (error) *error = ExceptionText(e);
        return nullptr;
    }
    return out;
}

// Finds the parcels of one stand group by scanning all rows and returns them sorted by parcel
// number, then by its subdivision. Duplicates stay in the result; ZapisParcely drops them and
// relies on this order, as it only compares neighbours. No match gives an empty list.
std::vector<TParcelaVN> TTabulkaParcelVN::Parcely(
    int odd, const QString& dil, const QString& por, const QString& psk) const
{
    const QString d = dil.trimmed(), p = por.trimmed(), s = RemoveSpaces(psk);
    std::vector<const TRow*> found;
    for (const TRow& r : m_rows)
        if (r.oddValid && r.odd == odd && r.dil == d && r.por == p && r.skupina == s) found.push_back(&r);
    // In a numeric column 9 comes before 10; compared as text, "10" would come before "9".
    const auto less = [](bool numeric, double an, double bn, const QString& at, const QString& bt) {
        return numeric ? an < bn : at < bt;
    };
    // The first key is tested in both directions, so the second one decides only when the first is
    // equal. Rows equal in both keep their table order.
    std::stable_sort(found.begin(), found.end(), [&](const TRow* a, const TRow* b) {
        if (less(m_parcisNumeric, a->parcisNum, b->parcisNum, a->parcela.parcis, b->parcela.parcis))
            return true;
        if (less(m_parcisNumeric, b->parcisNum, a->parcisNum, b->parcela.parcis, a->parcela.parcis))
            return false;
        return less(m_parpodNumeric, a->parpodNum, b->parpodNum, a->parcela.parpod, b->parcela.parpod);
    });
    std::vector<TParcelaVN> out;
    out.reserve(found.size());
    for (const TRow* r : found) out.push_back(r->parcela);
    return out;
}

// ---- the lines ---------------------------------------------------------------------------------

QString PlochaVN(double plocha)
{
    // QString::number writes a point whatever the locale, so only that character has to be
    // replaced: 2.5 becomes "2.50", then "2,50" where the separator is a comma.
    QString text = QString::number(plocha, 'f', 2);
    const QChar separator = DecimalSeparator();
    if (separator != QLatin1Char('.')) text.replace(QLatin1Char('.'), separator);
    return text;
}

namespace {

using workbook::ExcelWriteCellNumber;
using workbook::ExcelWriteCellText;

QString Cislo(qint64 v) { return QString::number(v); }

// The parcels of a stand group from the current row on: one row per
// distinct parcel in column 7; the row of the last one stays current.
void ZapisParcely(const std::vector<TParcelaVN>& parcely, size_t& next, int& row)
{
    // The row moves on only when the next parcel differs. From row 5, the parcels 12/1, 12/1, 12/3
    // write row 5 twice and row 6 once, and row ends at 6. As next is the caller's variable and
    // ends at the list's size, a second call for the same group writes nothing.
    while (next < parcely.size()) {
        const TParcelaVN& p = parcely[next];
        ExcelWriteCellText(row, 7, p.parcis + QLatin1Char('/') + p.parpod);
        ++next;
        if (next < parcely.size() && (parcely[next].parcis != p.parcis || parcely[next].parpod != p.parpod))
            ++row;
    }
}

// Writes one storey's line in the layout of the given kind without moving the row. Column 7 is
// left for ZapisParcely. The stand group's own values, such as its area, are repeated on the line
// of each of its storeys.
void ZapisRadek(TRadekVN kind, int row, TOddeleni& o, TDilec& d, TPorost& p, TPorostniSkupina& g, TEtaz& e,
    int stariPlanu)
{
    ExcelWriteCellText(row, 1, Cislo(o.ODD()));
    ExcelWriteCellText(row, 2, d.DIL());
    ExcelWriteCellText(row, 3, p.POR());
    ExcelWriteCellText(row, 4, g.PSK());
    const double plocha = Plocha(&g);
    const QString katastr
        = g.GetPropertyStringByName(QStringLiteral("KU_KOD")) + QStringLiteral(" - ") + NazevKatastru(&g);
    // The age is brought forward by the age of the plan: 83 with a plan 4 years old gives 87. The
    // sum is made in 64 bits so that it cannot overflow an int.
    const QString vek = Cislo(qint64(e.m_c.FVEK) + stariPlanu);
    if (kind == TRadekVN::ZachovHS) {
        // In this layout the area goes in as a number; the other layout writes it as text with two
        // decimals. The age and HS columns also differ between the two, so a column change in one
        // does not carry over to the other.
        ExcelWriteCellNumber(row, 5, false, plocha);
        ExcelWriteCellText(row, 6, katastr);
        ExcelWriteCellText(row, 8, e.ETAZ());
        ExcelWriteCellNumber(row, 9, false, e.m_c.FETAZ_PP);
        ExcelWriteCellText(row, 10, e.GetPropertyStringByName(QStringLiteral("HS")));
        ExcelWriteCellText(row, 11, vek);
        ExcelWriteCellText(row, 12, Cislo(e.m_c.FOBMYTI));
        ExcelWriteCellText(row, 13, Cislo(e.m_c.FOBN_DOBA));
        return;
    }
    ExcelWriteCellText(row, 5, PlochaVN(plocha));
    ExcelWriteCellText(row, 6, katastr);
    ExcelWriteCellText(row, 8, e.ETAZ());
    ExcelWriteCellNumber(row, 9, false, e.m_c.FETAZ_PP);
    ExcelWriteCellText(row, 10, vek);
    ExcelWriteCellText(row, 11, Cislo(e.m_c.FZAKM));
    ExcelWriteCellText(row, 12, e.GetPropertyStringByName(QStringLiteral("HS")));
    // A storey without species skips the search for its largest one, and columns 13 and 18 stay
    // unwritten.
    const bool drevinyJsou = e.DrevinaMN()->Count() > 0;
    const QString maxDrevina = drevinyJsou ? DrevinaSMaxZast(&e) : QString();
    if (drevinyJsou) ExcelWriteCellText(row, 13, maxDrevina);
    // This is the same function that FiltrMZD hands to the class filter, so the printed percentage
    // and the choice of class rest on one calculation.
    ExcelWriteCellText(row, 14, Cislo(procentoMZDProVladNariz(e)));
    ExcelWriteCellText(row, 15, g.GetPropertyStringByName(QStringLiteral("SLT")));
    ExcelWriteCellText(row, 16, g.GetPropertyStringByName(QStringLiteral("LT")));
    ExcelWriteCellText(row, 17, Cislo(ZakladniMZDDleCilHS(e)));
    if (drevinyJsou) {
        // The share of the species with the largest share; a storey whose
        // largest species cannot be found again has an empty cell.
        auto* dr = dynamic_cast<TDrevina*>(
            e.DrevinaMN()->PrvekPodleHodnotyProperty(QStringLiteral("DR_ZKR"), maxDrevina));
        if (dr) ExcelWriteCellText(row, 18, Cislo(dr->m_c.FZAST));
    }
}

}  // namespace

// Writes a line for each storey left in the compartment. On entry row is the first free row, on
// return the next free one. For example, a group of two storeys and three distinct parcels
// starting at row 5 has its first storey on row 5, parcels on rows 5 to 7 and its second storey on
// row 8; row ends at 9. A group without storeys writes nothing, not even its parcels.
void ZapisOddeleniVN(TOddeleni& o, TRadekVN kind, int stariPlanu, const TTabulkaParcelVN* parcely, int& row)
{
    for (int i = 0; i < o.DilecMN()->Count(); ++i) {
        TDilec& d = *o.DilecMN()->At(i);
        for (int j = 0; j < d.PorostMN()->Count(); ++j) {
            TPorost& p = *d.PorostMN()->At(j);
            for (int k = 0; k < p.PorostniSkupinaMN()->Count(); ++k) {
                TPorostniSkupina& g = *p.PorostniSkupinaMN()->At(k);
                std::vector<TParcelaVN> seznam;
                // Without a parcel table the list stays empty and column 7 is not written.
                if (parcely) seznam = parcely->Parcely(o.ODD(), d.DIL(), p.POR(), g.PSK());
                // The parcels go with the group's first storey only.
                size_t next = 0;
                for (int l = 0; l < g.EtazMN()->Count(); ++l) {
                    // The storey's line must come before its parcels, because ZapisParcely moves
                    // the row on to the last parcel.
                    ZapisRadek(kind, row, o, d, p, g, *g.EtazMN()->At(l), stariPlanu);
                    if (parcely) ZapisParcely(seznam, next, row);
                    ++row;
                }
            }
        }
    }
}

// ---- the operation ------------------------------------------------------------------------------

namespace {

// The named cells of the template from the unit's current records.
void VyplnJmena(TLesniCelek& unit) { VyplnJmenaZPristupu(unit); }

void Stav(TLesniCelek& unit, const QString& text)
{
    // The status callback is optional. Pending messages are processed either way, so the program
    // keeps responding during the long walks.
    if (unit.infoEdit) unit.infoEdit(text);
    ProcessPendingMessages();
}

// Raised when the unit's compartments cannot be walked (told already): the
// operation stops without saving anything more.
struct TNelzeProjit { };

// One compartment loop: every compartment of the unit read afresh, cut down
// by the filter and written from row on.
void Smycka(TLesniCelek& unit, const std::function<void(TOddeleni&)>& filtr, TRadekVN kind, int stariPlanu,
    const TTabulkaParcelVN* parcely, int& row, const std::function<QString(int odd)>& stav)
{
    const auto prepare = [](TPlanReadPlan& plan) {
        plan.Add(TPlanReadPlan());  // everything: the lines and the tests read all kinds of values
        return true;
    };
    const bool walked = ProjdiOddeleniStatistik(unit, prepare, [&](TOddeleni& o) {
        // The filter removes records from the compartment in memory, and the writer then takes
        // whatever is left, so this order must stay. The next loop needs the removed records
        // again, which is why each loop reads the unit afresh.
        filtr(o);
        ZapisOddeleniVN(o, kind, stariPlanu, parcely, row);
        Stav(unit, stav(o.ODD()));
    });
    // An exception is used because the failure has to end all the remaining stages, not just this
    // loop.
    if (!walked) throw TNelzeProjit {};
}

// The keeping list's filter. A code 0 among a stand group's European-site
// codes stands for none (a storage may keep it as read); it goes first, so
// that it does not put the group in a European site.
void FiltrNatura(TOddeleni& o, int stariPlanu)
{
    SmazNulyVNasOchrPrir(o);
    Smaz_PonechJenEVL_PO_Zvlst55_56(o, stariPlanu);
}

// Cuts the compartment down for one class, numbered 1 to 4 by the callers.
void FiltrMZD(TOddeleni& o, int trida, int stariPlanu)
{
    SmazPodleMZDDleVladNariz(o, trida, stariPlanu, [](TEtaz& e) { return procentoMZDProVladNariz(e); });
}

}  // namespace

void VystupDoExceluProVladniNarizeniZ(TLesniCelek& unit, int stariPlanu, const QString& programFolder)
{
    using namespace workbook;
    // Only a unit with a data folder has a "vypocty" to write into.
    try {
        // Called only for its exception: a unit without a source is turned away before the user is
        // asked for anything.
        unit.Source();
    } catch (const std::exception& e) {
        ui::ui().message(ExceptionText(e), ui::MessageKind::Error);
        return;
    }
    const QString jak = unit.JakBylNacten();
    // Any other kind of unit also stops here, before the file question and before a workbook is
    // opened.
    if (jak != QLatin1String("LITE") && jak != QLatin1String("Vyr98-Paradox")) {
        ui::ui().message(U("Seznamy podle vládního nařízení se vytvářejí jen z dat LITE nebo Vyr98; "
                           "tento lesní celek je nemá. Nic nebylo zapsáno."),
            ui::MessageKind::Error);
        return;
    }
    const QString folder = unit.ZdrojNazev();

    // The parcel table.
    const QString cesta = dx::sources::AskFilePath(
        QStringLiteral("C:\\"), U("Vyber tabulku P0333.dbf pro doplnění parcel"), QStringLiteral("*.*"), 1);
    // Stays null when the file is absent or cannot be read. That is no reason to stop: the lists
    // are then written without parcels.
    std::unique_ptr<TTabulkaParcelVN> parcely;
    if (QFileInfo(cesta).isFile()) {
        QString why;
        parcely = TTabulkaParcelVN::Otevri(cesta, &why);
        if (!parcely)
            ui::ui().message(U("Tabulku \"") + cesta + U("\" nelze číst (") + why
                + U(").  Čísla parcel nebudou doplněna"));
    } else {
        ui::ui().message(U("Tabulka \"") + cesta + U("\" neexistuje.  Čísla parcel nebudou doplněna"));
    }
    // A plain view of the table for the loops; parcely owns it until the function ends.
    const TTabulkaParcelVN* p = parcely.get();
    const QString zachov = ReportTemplatePath(programFolder, QStringLiteral("Zachov_HS"));
    const QString galvent = ReportTemplatePath(programFolder, QStringLiteral("MZD_Galvent"));

    try {
        // Stage 1: the storeys worth keeping in Natura 2000 sites. A failure
        // ends this stage only.
        try {
            // If this template does not open, only stage 1 is skipped. In the later stages the
            // same failure ends the operation.
            if (ReportOpen(zachov, folder)) {
                int row = 5;
                VyplnJmena(unit);
                Smycka(
                    unit, [stariPlanu](TOddeleni& o) { FiltrNatura(o, stariPlanu); }, TRadekVN::ZachovHS,
                    stariPlanu, p, row,
                    [](int odd) {
                        return U("Zpracovávám oddělení ") + Cislo(odd) + U(" do vlad.nařízení - Zachov_HS ");
                    });
                // The named cells are filled a second time, from the records current after the
                // walk, so the saved workbook holds these later values.
                VyplnJmena(unit);
                ExcelSaveCurrentWorkbookAs(ExcelVypoctyPath(folder, QStringLiteral("Zachov_HS")));
            }
        } catch (const TNelzeProjit&) {
            // TNelzeProjit is not derived from std::exception, so the next handler would not take
            // it anyway. The rethrow spells out that a failed walk ends every stage, while other
            // errors end only this one.
            throw;
        } catch (const std::exception& e) {
            // Stages 2 and 3 have no such handler: there a std::exception leaves the function and
            // reaches the caller.
            ui::ui().message(U("Seznam Zachov_HS nebyl uložen: ") + ExceptionText(e), ui::MessageKind::Error);
        }

        // Stage 2: one workbook per class.
        for (int i = 1; i <= 4; ++i) {
            // Returning here also gives up stage 3; the workbooks saved before stay on disk.
            if (!ReportOpen(galvent, folder)) return;
            // Declared inside the loop, so the lines of each class's workbook start again at row
            // 5.
            int row = 5;
            VyplnJmena(unit);
            // Gives "MZD_Galvent1" to "MZD_Galvent4". The status function below holds it by
            // reference, which is valid because Smycka calls it only while this pass runs.
            const QString name = QStringLiteral("MZD_Galvent") + Cislo(i);
            Smycka(
                unit, [i, stariPlanu](TOddeleni& o) { FiltrMZD(o, i, stariPlanu); }, TRadekVN::MZDGalvent,
                stariPlanu, p, row,
                [&name](int odd) {
                    return U("Odděl.") + Cislo(odd) + U(" do vlad.naříz. - ") + name + QStringLiteral(".xls");
                });
            ExcelSaveCurrentWorkbookAs(ExcelVypoctyPath(folder, name));
        }

        // Stage 3: the four classes one below the other.
        if (!ReportOpen(galvent, folder)) return;
        // Declared outside the loop, unlike in stage 2, so that the classes follow each other: if
        // class 1 fills rows 5 to 24, class 2 starts at row 25.
        int row = 5;
        for (int i = 1; i <= 4; ++i) {
            VyplnJmena(unit);
            // Each class needs its own walk, since the filter for one class has cut the records
            // down. A full run therefore walks the unit nine times: once for stage 1 and four
            // times each for stages 2 and 3.
            Smycka(
                unit, [i, stariPlanu](TOddeleni& o) { FiltrMZD(o, i, stariPlanu); }, TRadekVN::MZDGalvent,
                stariPlanu, p, row,
                [](int odd) {
                    return U("Zpracovávám oddělení ") + Cislo(odd) + U(" do MZD_GalventVse.xls");
                });
        }
        // Saved once, after the fourth class, so a walk that fails earlier leaves no combined list
        // from this run.
        ExcelSaveCurrentWorkbookAs(ExcelVypoctyPath(folder, QStringLiteral("MZD_GalventVse")));
    } catch (const TNelzeProjit&) {
        // The walk told the user why; nothing more is written.
    }
}

// The form for normal use, with templates from the program's own folder; the other one lets the
// caller choose the folder.
void VystupDoExceluProVladniNarizeni(TLesniCelek& unit, int stariPlanu)
{
    VystupDoExceluProVladniNarizeniZ(unit, stariPlanu, workbook::ReportProgramFolder());
}

// Hands the operation over as a function, so that code calling it through the registration need
// not know this module. It has to run before the operation is asked for.
void RegisterDecreeOutputs()
{
    RegisterDecreeOutput(
        [](TLesniCelek& unit, qint32 stariPlanu) { VystupDoExceluProVladniNarizeni(unit, stariPlanu); });
}

}  // namespace dx::xlsreports
