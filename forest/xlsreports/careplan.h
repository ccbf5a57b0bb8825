#pragma once
// The unit's care plan written into a spreadsheet: one block of lines per
// stand group, for every stand group of every compartment, with its
// storeys, species and planned measures, paged with a page head. Four
// variants share the walk and differ in their template, output, row layout
// and page length:
//
//   ProbirkyTezbyZalesneni  "PlanPece2"    -> "PlanPece"       thinning layout, 31 rows a page
//   JenProbirky             "PlanPece"     -> "PlanPece"       thinning layout, 31 rows a page
//   DleVyhl                 "PlanPeceVyhl" -> "PlanPeceVyhl"   decree layout, 45 rows a page
//   DleVyhl11               "PlanPeceVyh11"-> "PlanPeceVyh11"  decree layout, 45 rows a page
//
// Template rows of "List1": 1 to 3 head rows (deleted at the end), 4 the
// page head (copied to the top of every new page; row 1 at the end), 5 the
// model of a stand-group line, 6 the model of a storey or species line,
// 7 to 9 deleted at the end; the lines are written from row 10 on.
//
// Only a unit read from the 1998 Paradox table set is walked: the template
// is opened and saved as the scratch "zzz" first, a unit of the older
// Paradox set is told "Pro Vyr97-Paradox nelze provést", and a unit of any
// other kind gets nothing more. A failure of the workbook or of reading a
// compartment ends the report where it stands: what was written stays in
// the open workbook and no output is saved.
#include "platform/workbook/reports.h"

#include <QString>

class TLesniCelek;
class TLesniPlosnyNeporostniPrvek;
class TOddeleni;
class TPorost;
class TPorostniSkupina;
class TDrevina;

namespace dx::xlsreports {

enum class TPlanPece { ProbirkyTezbyZalesneni, JenProbirky, DleVyhl, DleVyhl11 };

// The lines of a plan written into the current workbook's "List1" (the
// template just opened): the sheet row last written and the lines on the
// current page. A stand group that does not fit on the page starts a new
// one: a border under the page, a page break and the page head.
class TRadkyPlanuPece {
public:
    explicit TRadkyPlanuPece(TPlanPece variant);
    // The row last written (9 before the first line) and the lines on the
    // page; a plan may go on from a given position.
    int Radek() const { return m_radek; }
    int NaStrane() const { return m_naStrane; }
    void Pokracuj(int radek, int naStrane)
    {
        m_radek = radek;
        m_naStrane = naStrane;
    }
    // Every stand group of the compartment's stands in order (the decree
    // layout with lines for the non-forest areas also writes those after
    // each stand's groups).
    void Oddeleni(TOddeleni& odd);
    // One stand group, on a new page when it does not fit.
    void Skupina(TPorostniSkupina* g);
    // The non-forest, other-land and other-area lines of a stand.
    void NelesniRadky(TPorost& por);
    // The closing border; the model rows and the head rows removed, so that
    // the sheet starts with the page head.
    void Zaver();

private:
    void DalsiRadek();
    void Kopiruj(int vzor);
    void Text(int sloupec, const QString& text);
    void TextNa(int radek, int sloupec, const QString& text);
    void KontrolaStrany(int radku);
    void SkupinaProbirky(TPorostniSkupina* g);
    void SkupinaDleVyhlasky(TPorostniSkupina* g);
    void DrevinaProbirky(TDrevina* d);
    void DrevinaDleVyhlasky(TDrevina* d);
    void NelesniRadek(TLesniPlosnyNeporostniPrvek* p, const QString& vyuziti);

    TPlanPece m_variant;
    int m_limit;
    int m_radek = 9;
    int m_naStrane = 0;
};

// The template's and the output's base names of a variant.
QString SablonaPlanuPece(TPlanPece variant);
QString VystupPlanuPece(TPlanPece variant);

// Writes the care plan of the unit; the path of the saved output, empty when
// none was saved. Templates come from programFolder/"sablony".
QString VystupDoExceluProPlanPece(
    TLesniCelek& unit, TPlanPece variant, const QString& programFolder = dx::workbook::ReportProgramFolder());

// The four operations of the unit.
void VystupDoExceluProPlanPeceProbirkyTezbyZalesneni(TLesniCelek& unit);
void VystupDoExceluProPlanPeceJenProbirky(TLesniCelek& unit);
void VystupDoExceluProPlanPeceDleVyhl(TLesniCelek& unit);
void VystupDoExceluProPlanPeceDleVyhl11(TLesniCelek& unit);

// An area as the spreadsheet outputs write it: rounded to 6 significant
// digits, then fixed with 2 decimals and the program's decimal separator.
QString TextPlochyVystupu(double ha);

}  // namespace dx::xlsreports
