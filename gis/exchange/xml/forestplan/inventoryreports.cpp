// The spreadsheet reports of the field inventory (TPIL_XMLLoader).
#include "gis/exchange/xml/forestplan/inventoryxml.h"

#include "core/text/textutils.h"
#include "forest/codes/derivations.h"
#include "forest/records/inventory.h"
#include "platform/ui/userinteraction.h"
#include "platform/workbook/excel.h"
#include "platform/workbook/reports.h"

#include <QFile>

#include <functional>

using namespace dx::workbook;

namespace {

// Takes 32 bits only; the 64-bit sums in the reports below call QString::number directly, so that
// they are not narrowed on the way to the cell.
QString Int(qint32 v) { return QString::number(v); }
QString Short(double v) { return FormatFloatWidth(5, 2, v); }
QString Long(double v) { return FormatFloatWidth(8, 2, v); }

// A missing set counts as an empty one. The loops that use this as their bound therefore never
// dereference a null set.
template <class Set> int CountOf(Set* set) { return set ? set->Count() : 0; }

}  // namespace

// One workbook: the template opened with its scratch copy saved, the
// cells written, the old output replaced. False when the template did not
// open (told by the template layer).
static bool WriteWorkbook(const QString& folder, const QString& dataFolder, const QString& templateName,
    const QString& output, const std::function<void()>& cells)
{
    // The callback runs after the template has opened and before the final save, and it has
    // finished when this function returns. That is why the report methods can let their lambdas
    // capture locals and loop variables by reference.
    if (!ReportOpen(ReportTemplatePath(folder, templateName), dataFolder)) return false;
    cells();
    ReportFinalSave(dataFolder, output);
    return true;
}

QString TPIL_XMLLoader::TemplateFolder() const
{
    return ReportFolder.isEmpty() ? ReportProgramFolder() : ReportFolder;
}

// Falls back in two steps: OutputFolder, then ReportFolder, then the program's report folder. With
// OutputFolder empty and ReportFolder set, the workbooks go to the folder the templates are read
// from.
QString TPIL_XMLLoader::WorkbookFolder() const
{
    return OutputFolder.isEmpty() ? TemplateFolder() : OutputFolder;
}

// Works in two passes. The first clears the results and splits each group's stock by kind of wood;
// the second walks strata, plots and trees and adds each accepted tree to the matching species.
// The clearing has to be complete before the first tree is added. Without groups nothing happens.
void TPIL_XMLLoader::DoplnPoctyKmenuDoDrevinPil()
{
    THospodarskaSkupinaMN* groups = HospodarskaSkupinaMN();
    if (!groups) return;
    for (int g = 0; g < groups->Count(); ++g) {
        THospodarskaSkupina* group = groups->At(g);
        // Both sums are built with += below, so they have to start from zero here or a second run
        // would double them.
        group->m_c.FDRH_zasobaJehlicnata = 0;
        group->m_c.FDRH_zasobaListnata = 0;
        TDrevinaPilMN* species = group->DrevinaPilMN();
        for (int d = 0; d < species->Count(); ++d) {
            // The conditional yields a reference to one of the group's two sums, and the stock is
            // added to that one. A code that IsSoftwoodSpecies does not accept goes to
            // FDRH_zasobaListnata, so no species is left out of the split.
            TDrevinaPil* s = species->At(d);
            (IsSoftwoodSpecies(s->Text(TDrevinaPil::kFDRH_ZKR).trimmed()) ? group->m_c.FDRH_zasobaJehlicnata
                                                                          : group->m_c.FDRH_zasobaListnata)
                += s->m_c.FDRH_ZAS;
            // The counts start again at every run: a second run gives the
            // same counts, not twice them.
            s->m_c.FDRh_pocetKmenuMoje = 0;
            s->m_c.FDR_ZASmoje = 0;
        }
    }
    // Tested only after the first pass: without strata the groups still get their softwood and
    // other sums, and the tree counts stay at zero.
    TStratumMN* strata = StratumMN();
    if (!strata) return;
    for (int i = 0; i < strata->Count(); ++i) {
        TInvPlochaPilMN* plots = strata->At(i)->InvPlochaPilMN();
        for (int p = 0; p < plots->Count(); ++p) {
            TInvPlochaPil* plot = plots->At(p);
            // The plot's group code is converted once for all its trees. Groups are matched by the
            // number DigitsToIntSafe gives for both sides, not by the text.
            const int hos = DigitsToIntSafe(plot->Text(TInvPlochaPil::kFHOS));
            TKmenPilMN* trees = plot->kmenPilMN();
            for (int t = 0; t < trees->Count(); ++t) {
                TKmenPil* tree = trees->At(t);
                // Only trees with exactly 100 in FPAREZ are counted; any other value leaves the
                // tree out of both the count and the sum.
                if (tree->m_c.FPAREZ != 100) continue;
                // The search does not stop at the first match: if two groups have the same number,
                // or a group lists the same species code twice, the tree is added to each of them.
                for (int g = 0; g < groups->Count(); ++g) {
                    THospodarskaSkupina* group = groups->At(g);
                    if (DigitsToIntSafe(group->Text(THospodarskaSkupina::kFHOS)) != hos) continue;
                    TDrevinaPilMN* species = group->DrevinaPilMN();
                    for (int d = 0; d < species->Count(); ++d) {
                        TDrevinaPil* s = species->At(d);
                        // The codes are compared as they stand, without the trimming used for the
                        // softwood test above, so a trailing space in one of them prevents a
                        // match.
                        if (s->Text(TDrevinaPil::kFDRH_ZKR) != tree->Text(TKmenPil::kFDR_ZKR)) continue;
                        // Count and sum move together. Two matching trees with 0.5 and 0.75 in
                        // FTO_MODV_BK leave a count of 2 and a sum of 1.25.
                        s->m_c.FDRh_pocetKmenuMoje += 1;
                        s->m_c.FDR_ZASmoje += tree->m_c.FTO_MODV_BK;
                    }
                }
            }
        }
    }
}

// Writes one workbook for each group, with the group's code at the end of the output name, so
// groups with equal codes share one output and the later replaces the earlier. A missing set of
// groups writes nothing.
void TPIL_XMLLoader::tiskTloustTridDoXLS()
{
    const QString folder = TemplateFolder(), data = WorkbookFolder();
    THospodarskaSkupinaMN* groups = HospodarskaSkupinaMN();
    for (int g = 0; g < CountOf(groups); ++g) {
        THospodarskaSkupina* group = groups->At(g);
        const QString hos = group->Text(THospodarskaSkupina::kFHOS);
        // All groups use the same template, so the first failure to open it ends the whole report
        // instead of repeating the failure for each group.
        if (!WriteWorkbook(folder, data, QStringLiteral("3ePilTloustTrid"),
                QStringLiteral("3ePilTloustTrid") + hos, [&] {
                    ExcelWriteCellFormula(5, 6, hos);
                    TtloustkovaTridaPilMN* classes = group->tloustkovaTridaPilMN();
                    for (int i = 0; i < classes->Count(); ++i) {
                        TtloustkovaTridaPil* c = classes->At(i);
                        // The table starts at row 13: the first class is written there, the fourth
                        // (i = 3) at row 16.
                        ExcelWriteCellFormula(13 + i, 2, Int(c->m_c.FTLT));
                        ExcelWriteCellFormula(13 + i, 3, c->Text(TtloustkovaTridaPil::kFTLT_TEXT));
                        ExcelWriteCellFormula(13 + i, 4, Int(c->m_c.FTLT_KM_POC));
                        ExcelWriteCellFormula(13 + i, 5, Int(c->m_c.FTLT_ZAS));
                    }
                }))
            return;
    }
}

// Writes one workbook for each group, named like those of tiskTloustTridDoXLS, and likewise stops
// at the first template that does not open.
void TPIL_XMLLoader::tiskDrevinDoXLS()
{
    // Refreshes the sums and counts kept in the groups and species. The cells below do not read
    // them: they print the species' own fields and add up their own totals.
    DoplnPoctyKmenuDoDrevinPil();
    const QString folder = TemplateFolder(), data = WorkbookFolder();
    THospodarskaSkupinaMN* groups = HospodarskaSkupinaMN();
    for (int g = 0; g < CountOf(groups); ++g) {
        THospodarskaSkupina* group = groups->At(g);
        const QString hos = group->Text(THospodarskaSkupina::kFHOS);
        if (!WriteWorkbook(
                folder, data, QStringLiteral("3dPilDreviny"), QStringLiteral("3dPilDreviny") + hos, [&] {
                    ExcelWriteCellFormula(5, 5, hos);
                    // Kept in 64 bits because the stocks of several species can pass the 32-bit
                    // limit: 1,500,000,000 and 1,000,000,000 give 2,500,000,000, above
                    // 2,147,483,647.
                    qint64 conifer = 0, broadleaved = 0;
                    TDrevinaPilMN* species = group->DrevinaPilMN();
                    for (int i = 0; i < species->Count(); ++i) {
                        TDrevinaPil* s = species->At(i);
                        ExcelWriteCellFormula(13 + i, 2, s->Text(TDrevinaPil::kFDRH_NAZ));
                        ExcelWriteCellFormula(13 + i, 3, Int(s->m_c.FDRH_KM_POC));
                        ExcelWriteCellFormula(13 + i, 4, Int(s->m_c.FDRH_ZAS));
                        ExcelWriteCellFormula(13 + i, 5, Int(s->m_c.FDRH_ZAST));
                        (IsSoftwoodSpecies(s->Text(TDrevinaPil::kFDRH_ZKR).trimmed()) ? conifer : broadleaved)
                            += s->m_c.FDRH_ZAS;
                    }
                    // The totals have fixed rows in the template, 50 to 52, while the species
                    // start at row 13; the rows between hold 37 species.
                    ExcelWriteCellFormula(50, 4, QString::number(conifer));
                    ExcelWriteCellFormula(51, 4, QString::number(broadleaved));
                    ExcelWriteCellFormula(52, 4, QString::number(conifer + broadleaved));
                }))
            return;
    }
}

// Puts all groups into a single workbook, one row each from row 11. Without groups the workbook is
// still written, with no rows filled in.
void TPIL_XMLLoader::tiskHospodarskychSkupinDoXLS()
{
    const QString folder = TemplateFolder(), data = WorkbookFolder();
    THospodarskaSkupinaMN* groups = HospodarskaSkupinaMN();
    WriteWorkbook(folder, data, QStringLiteral("4bHospSkup"), QStringLiteral("4bHospSkup"), [&] {
        for (int i = 0; i < CountOf(groups); ++i) {
            THospodarskaSkupina* group = groups->At(i);
            ExcelWriteCellFormula(11 + i, 2, group->Text(THospodarskaSkupina::kFHOS));
            ExcelWriteCellFormula(11 + i, 3, group->KategorieNaVRMDolvin());
            ExcelWriteCellFormula(11 + i, 4, Short(group->m_c.FHOS_V));
            // The two sums are printed as they stand in the group. This method does not call
            // DoplnPoctyKmenuDoDrevinPil, so that has to run beforehand, directly or through
            // tiskDrevinDoXLS, for them to reflect the current species.
            ExcelWriteCellFormula(11 + i, 5, Int(group->m_c.FDRH_zasobaJehlicnata));
            ExcelWriteCellFormula(11 + i, 6, Int(group->m_c.FDRH_zasobaListnata));
            // One operand is widened before the addition, so the total of two 32-bit stocks cannot
            // overflow.
            ExcelWriteCellFormula(11 + i, 7,
                QString::number(qint64(group->m_c.FDRH_zasobaJehlicnata) + group->m_c.FDRH_zasobaListnata));
        }
    });
}

void TPIL_XMLLoader::tiskKategDoXLS()
{
    const QString folder = TemplateFolder(), data = WorkbookFolder();
    THospodarskaSkupinaMN empty;
    // The empty set stands in for a missing one, because the area and stock methods below are
    // called on the set itself and need an object.
    THospodarskaSkupinaMN* groups = HospodarskaSkupinaMN() ? HospodarskaSkupinaMN() : &empty;
    WriteWorkbook(folder, data, QStringLiteral("5KtgTvar"), QStringLiteral("5KtgTvar"), [&] {
        const double areas[]
            = {groups->LesyHospodPlocha(), groups->LesyOchrannePlocha(), groups->LesyZvlUrcPlocha()};
        // Pointers to the stock methods, in the same order as the areas above: one row index picks
        // both, so the two arrays must be changed together.
        qint32 (THospodarskaSkupinaMN::*stocks[])(qint32) = {&THospodarskaSkupinaMN::LesyHospodZasoba,
            &THospodarskaSkupinaMN::LesyOchranneZasoba, &THospodarskaSkupinaMN::LesyZvlUrcZasoba};
        for (int row = 0; row < 3; ++row) {
            ExcelWriteCellFormula(13 + row, 3, Short(areas[row]));
            // The kind is both the method's argument and the column offset. Row 1 with kind 2
            // calls LesyOchranneZasoba(2) and writes to row 14, column 5.
            for (int kind = 1; kind <= 3; ++kind)
                ExcelWriteCellFormula(13 + row, 3 + kind, Int((groups->*stocks[row])(kind)));
        }
    });
}

// Writes one workbook for each inventory plot. SKurou picks the template, the ending of the output
// name and which set of volume fields, _SK or _BK, fills the tree table; the other cells are the
// same either way.
void TPIL_XMLLoader::tiskInvPlochDoXLS(bool SKurou)
{
    const QString folder = TemplateFolder(), data = WorkbookFolder();
    int forest = 0, other = 0;
    TStratumMN* strata = StratumMN();
    for (int i = 0; i < CountOf(strata); ++i) {
        TStratum* stratum = strata->At(i);
        TInvPlochaPilMN* plots = stratum->InvPlochaPilMN();
        for (int p = 0; p < plots->Count(); ++p) {
            // The plot is counted before anything can skip it, so plots passed over by the
            // continue below are still in the closing message.
            TInvPlochaPil* plot = plots->At(p);
            (plot->m_c.FPOZ_LES == 100 ? forest : other) += 1;
            // Stratum and locality together name the plot's file: stratum 2 and locality 15 give
            // the key 2_15 and the output InvPlochy2_15 with sk or bk after it.
            const QString key = stratum->Text(TStratum::kFSTRATUM) + QLatin1Char('_')
                + plot->Text(TInvPlochaPil::kFLOKALITA);
            if (QFile::exists(data + QStringLiteral("/vypocty/InvPlochy") + key + QStringLiteral("bk.xlsx")))
                continue;
            // The result is kept instead of tested at once, because the workbooks have to be
            // closed before the method may return.
            const bool opened = WriteWorkbook(folder, data,
                SKurou ? QStringLiteral("InvPlochySk") : QStringLiteral("InvPlochyBk"),
                QStringLiteral("InvPlochy") + key + (SKurou ? QStringLiteral("sk") : QStringLiteral("bk")),
                [&] {
                    using P = TInvPlochaPil;
                    // Writes a caption and its value into two cells of the same row. The captions
                    // contain Czech letters, hence the conversion from UTF-8.
                    const auto label
                        = [](int row, int column, const char* text, int valueColumn, const QString& value) {
                              ExcelWriteCellFormula(row, column, QString::fromUtf8(text));
                              ExcelWriteCellFormula(row, valueColumn, value);
                          };
                    const auto& c = plot->m_c;
                    label(2, 1, "Stratum:", 3, stratum->Text(TStratum::kFSTRATUM));
                    label(2, 4, "Lokalita:", 6, plot->Text(P::kFLOKALITA));
                    label(2, 8, "Plocha:", 9, plot->Text(P::kFPLOCHA));
                    label(2, 10, "Oddělení:", 12, Int(c.FODD));
                    label(2, 13, "Dílec:", 14, plot->Text(P::kFDIL));
                    label(2, 15, "Porost:", 16, plot->Text(P::kFPOR));
                    label(2, 17, "Hos.skup.:", 18, plot->Text(P::kFHOS));
                    label(2, 19, "Datum:", 20, plot->Text(P::kFDATUM_M));
                    label(2, 22, "Datum před.:", 24, plot->Text(P::kFDATUM_M_PRED));
                    label(2, 26, "AZIMUT_STAB:", 28, Short(c.FAZIMUT_STAB));
                    label(2, 29, "VZD_STAB:", 31, Short(c.FVZD_STAB));
                    label(2, 32, "GGEOM:", 33, plot->Text(P::kFGGEOM));
                    label(2, 37, "GEOM_GNSS:", 39, plot->Text(P::kFGEOM_GNSS));
                    label(3, 1, "MDCEL:", 3, Short(c.FMDCEL));
                    label(3, 4, "CIL_ZASOBA:", 6, Int(c.FCIL_ZASOBA));
                    label(3, 8, "CBP:", 9, Short(c.FCBP));
                    label(3, 10, "VYR_DOBA:", 12, Int(c.FVYR_DOBA));
                    label(3, 14, "STATUS:", 15, Int(c.FSTATUS));
                    label(3, 18, "PRIST:", 19, Int(c.FPRIST));
                    label(3, 22, "STAB:", 23, Int(c.FSTAB));
                    label(3, 25, "IDENTIFIKACE:", 27, Int(c.FIDENTIFIKACE));
                    label(4, 1, "KAT_POZ:", 3, Int(c.FKAT_POZ));
                    label(4, 4, "POZ_LES:", 6, Int(c.FPOZ_LES));
                    label(4, 8, "LT:", 9, plot->Text(P::kFLT));
                    label(4, 10, "PRIST_PRED:", 12, Int(c.FPRIST_PRED));
                    label(4, 13, "KAT_POZ_PRED:", 15, Int(c.FKAT_POZ_PRED));
                    label(4, 17, "POZ_LES_PRED:", 19, Int(c.FPOZ_LES_PRED));
                    label(4, 22, "Měřič:", 23, plot->Text(P::kFMERIC));
                    label(4, 26, "Poznámka:", 28, plot->Text(P::kFPOZN_PLOCHA));
                    TKmenPilMN* trees = plot->kmenPilMN();
                    for (int t = 0; t < trees->Count(); ++t) {
                        TKmenPil* k = trees->At(t);
                        const auto& m = k->m_c;
                        // The order here is the column order of the template's tree table. A field
                        // added or removed shifts all columns after it, and the 39 in the loop
                        // below must change with it.
                        const QString cells[] = {Int(m.FKMEN), Int(m.FKMEN_PRED), Int(m.FOPAK_IDENT_KM),
                            Int(m.FPAREZ), Int(m.FSOUS), k->Text(TKmenPil::kFDR_ZKR), Int(m.FDVOJAK),
                            Int(m.FZLOM_VYVRAT), Int(m.FKOMP_ZMENY), Int(m.FVYKLIZ_KM), Int(m.FPAREZ_PRED),
                            Int(m.FSOUS_PRED), Int(m.FZLOM_VYVRAT_PRED), Long(m.FVZD_KM), Long(m.FAZIMUT_KM),
                            Long(m.FTLOUSTKA_KM), Long(m.FTLOUSTKA_KM_PRED), Long(m.FMOD_VYSKA),
                            Long(m.FMOD_VYSKA_PRED), k->Text(TKmenPil::kFVZORNIK2),
                            k->Text(TKmenPil::kFVZORNIK2_PRED), Long(m.FMVYSKA), Long(m.FMVYSKA_PRED),
                            Long(SKurou ? m.FTO_MV_SK : m.FTO_MV_BK),
                            Long(SKurou ? m.FTO_MODV_SK : m.FTO_MODV_BK), Long(m.FZZ1), Long(m.FZZ2),
                            Int(m.FPNO), Long(SKurou ? m.FTO_MV_SK_PRED : m.FTO_MV_BK_PRED),
                            Long(SKurou ? m.FTO_MODV_SK_PRED : m.FTO_MODV_BK_PRED), Long(m.FZZ1_PRED),
                            Long(m.FZZ2_PRED), Int(m.FPNO_PRED), Long(m.FD13_DEPL), Long(m.FMOD_VYSKA_DEPL),
                            Long(SKurou ? m.FTO_MODV_SK_DEPL : m.FTO_MODV_BK_DEPL), Long(m.FZZ1_DEPL),
                            Long(m.FZZ2_DEPL), k->Text(TKmenPil::kFPOZN_KM)};
                        // Trees start at row 7 and columns at 1. For the third tree (t = 2),
                        // FPAREZ at cells[3] goes to row 9, column 4.
                        for (int col = 0; col < 39; ++col) ExcelWriteCellFormula(7 + t, col + 1, cells[col]);
                    }
                });
            // Closes the workbooks after each plot, also when the template did not open, so that
            // they do not pile up over a long run of plots.
            ExcelCloseAllWorkbooks();
            if (!opened) return;
        }
    }
    // Reached only when no template failed to open. The first number counts plots with 100 in
    // FPOZ_LES, the second all the others.
    dx::ui::ui().message(QStringLiteral("pocetploch= ") + QString::number(forest)
        + QStringLiteral("  pocetploch0km= ") + QString::number(other));
}
