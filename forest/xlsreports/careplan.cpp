// The care plan: the walk over the unit's compartments and the two row
// layouts of its stand groups.
#include "forest/xlsreports/careplan.h"

#include "core/text/textutils.h"
#include "forest/codes/text.h"
#include "forest/records/measuretexts.h"
#include "forest/records/records.h"
#include "forest/records/regeneration.h"
#include "forest/stats/statistics.h"
#include "forest/storage/plan/readplan.h"
#include "forest/unit/lesnicelek.h"
#include "platform/ui/userinteraction.h"
#include "platform/workbook/excel.h"

#include <cmath>

namespace dx::xlsreports {

using namespace dx::workbook;

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// The rows of the template.
constexpr int kHlavickaStrany = 4;
// Pattern row for a group's heading line. The thinning layout also uses it for the label line of
// each later storey, and NelesniRadek for its single line. It lies in the range that Zaver
// deletes, so copying has to be finished by then.
constexpr int kVzorSkupiny = 5;
constexpr int kVzorEtaze = 6;

// Decides the row layout in Skupina, the page limit in the constructor and the wording of the
// status text, so a new variant has to be placed on one side here.
bool JeVyhlaska(TPlanPece v) { return v == TPlanPece::DleVyhl || v == TPlanPece::DleVyhl11; }

QString Cislo(qint64 n) { return QString::number(n); }

// Two texts with exactly one blank between them (stored texts keep the
// blanks of their field widths).
QString Spoj(const QString& a, const QString& b)
{
    // Only the blanks at the joint go: "SM " and " 15%" give "SM 15%". The joining blank is added
    // even when a side is empty, so two empty texts give one blank, not an empty string.
    QString left = a;
    while (left.endsWith(QLatin1Char(' '))) left.chop(1);
    qsizetype i = 0;
    while (i < b.size() && b[i] == QLatin1Char(' ')) ++i;
    return left + QLatin1Char(' ') + b.mid(i);
}

// The more urgent of the storey's codes as the plan shows it: the last of
// regeneration felling, cleaning and tending felling that says something.
QString Nalehavost(TEtaz* e)
{
    QString text;
    for (const char* name : {"TO_NAL", "PRO_NAL", "TV_NAL"}) {
        const QString v = RemoveSpaces(e->GetPropertyStringByName(QLatin1String(name)));
        // Position decides, not the value: with TO_NAL "2", PRO_NAL "0" and TV_NAL "1" the result
        // is "1". An empty text or "0" leaves the earlier find standing; with no find the result
        // is empty and the caller writes no cell.
        if (!v.isEmpty() && v != QLatin1String("0")) text = v;
    }
    return text;
}

}  // namespace

// The page limit goes with the layout: 45 rows for the two decree variants, 31 for the two
// thinning ones.
TRadkyPlanuPece::TRadkyPlanuPece(TPlanPece variant)
    : m_variant(variant), m_limit(JeVyhlaska(variant) ? 45 : 31)
{
}

// Moves the sheet row and the count of rows on the page together; a row added any other way would
// make KontrolaStrany break pages at the wrong place. Call it before Kopiruj and Text, which both
// work on the current row.
void TRadkyPlanuPece::DalsiRadek()
{
    ++m_radek;
    ++m_naStrane;
}

void TRadkyPlanuPece::Kopiruj(int vzor) { ExcelCopyRow40(vzor, m_radek); }
void TRadkyPlanuPece::Text(int sloupec, const QString& text) { ExcelWriteCellText(m_radek, sloupec, text); }
// For going back to a storey's first row once its species rows have moved m_radek further down.
void TRadkyPlanuPece::TextNa(int radek, int sloupec, const QString& text)
{
    ExcelWriteCellText(radek, sloupec, text);
}

// Starts a new page when the announced rows no longer fit. With a limit of 31 and 28 rows used, a
// group of 3 still fits (31), while one of 4 (32) goes to the next page. A group larger than a
// whole page is not split here; it simply runs on past the limit.
void TRadkyPlanuPece::KontrolaStrany(int radku)
{
    if (radku + m_naStrane <= m_limit) return;
    // Reset before DalsiRadek, so that the repeated header row counts as row 1 of the new page.
    // The border still belongs to the old page's last row and is therefore drawn before the step.
    m_naStrane = 0;
    ExcelBottomBorderAt(m_radek, 2, 3, 13);
    DalsiRadek();
    ExcelPageBreakAt(m_radek, 1);
    Kopiruj(kHlavickaStrany);
}

void TRadkyPlanuPece::Skupina(TPorostniSkupina* g)
{
    // The whole group is measured before its first row is written, because nothing checks the page
    // again inside it. PocetRadkuProPlanPece therefore has to agree with the number of DalsiRadek
    // calls in the layout chosen below.
    KontrolaStrany(PocetRadkuProPlanPece(g));
    if (JeVyhlaska(m_variant))
        SkupinaDleVyhlasky(g);
    else
        SkupinaProbirky(g);
}

// Must come last. The border needs m_radek while it still points at the last written row, and the
// deletions take away the pattern rows 5 and 6 and shift everything below. Row 4, between the two
// deleted ranges, stays as the header of the first page.
void TRadkyPlanuPece::Zaver()
{
    ExcelBottomBorderAt(m_radek, 2, 3, 13);
    int posun = 0;
    ExcelDeleteRowsTracked(5, 9, posun);
    ExcelDeleteRowsTracked(1, 3, posun);
}

void TRadkyPlanuPece::DrevinaProbirky(TDrevina* d)
{
    const QString zkr = d->DR_ZKR();
    Text(8, zkr);
    Text(9, Cislo(d->GetPropertyLongIntByName(QStringLiteral("ZAST"))));
    QString objem;
    if (const qint32 procento = d->GetPropertyLongIntByName(QStringLiteral("N_ProcentoTV")); procento > 0)
        objem = Spoj(zkr, Cislo(procento) + QLatin1Char('%'));
    // A felling volume replaces the thinning percentage rather than joining it: 15 % and 40 m3 for
    // species SM give "SM 40m3". With neither above zero the cell is not written.
    if (m_variant == TPlanPece::ProbirkyTezbyZalesneni)
        if (const qint32 to = d->GetPropertyLongIntByName(QStringLiteral("DR_TO")); to > 0)
            objem = Spoj(zkr, Cislo(to) + QStringLiteral("m3"));
    if (!objem.isEmpty()) Text(13, objem);
}

// A group takes a label row and a value row, each later storey two more, and each species after a
// storey's first one more. Storeys with two and one species thus make 2 + 1 + 2 = 5 rows.
void TRadkyPlanuPece::SkupinaProbirky(TPorostniSkupina* g)
{
    DalsiRadek();
    Kopiruj(kVzorSkupiny);
    Text(2, g->CeleOznaceniKratce());
    DalsiRadek();
    Kopiruj(kVzorEtaze);
    TEtazMN* etaze = g->EtazMN();
    const int pocet = etaze->Count();
    for (int i = 0; i < pocet; ++i) {
        TEtaz* e = etaze->At(i);
        if (!e) continue;
        // The first storey uses the value row already prepared, and it carries the group's area
        // and LT. Its own label appears only if the group has several storeys.
        if (i == 0) {
            if (pocet > 1) Text(2, Spoj(U("Etáž"), e->ETAZ()));
            Text(4, TextPlochyVystupu(g->GetPropertyFloatByName(QStringLiteral("Plocha"))));
            Text(5, g->GetPropertyStringByName(QStringLiteral("LT")));
        } else {
            DalsiRadek();
            Kopiruj(kVzorSkupiny);
            Text(2, Spoj(U("Etáž"), e->ETAZ()));
            DalsiRadek();
            Kopiruj(kVzorEtaze);
        }
        Text(7, MZD_xml(e));
        Text(10, Cislo(e->GetPropertyLongIntByName(QStringLiteral("VEK"))));
        if (m_variant == TPlanPece::ProbirkyTezbyZalesneni)
            Text(11, Spoj(PlanovanyZasah(e), ZalesneniDoPece(e)));
        if (const QString nal = Nalehavost(e); !nal.isEmpty()) Text(12, nal);
        TDrevinaMN* druhy = e->DrevinaMN();
        for (int j = 0; j < druhy->Count(); ++j) {
            TDrevina* d = druhy->At(j);
            if (!d) continue;
            if (j > 0) {
                DalsiRadek();
                Kopiruj(kVzorEtaze);
            }
            DrevinaProbirky(d);
        }
    }
}

void TRadkyPlanuPece::DrevinaDleVyhlasky(TDrevina* d)
{
    Text(6, d->DR_ZKR());
    Text(7, Cislo(d->GetPropertyLongIntByName(QStringLiteral("ZAST"))));
    // Only this variant has volumes in column 11; in DleVyhl the same column takes the urgency,
    // written later by SkupinaDleVyhlasky.
    if (m_variant != TPlanPece::DleVyhl11) return;
    QString objem;
    if (const qint32 tv = d->GetPropertyLongIntByName(QStringLiteral("DR_TV")); tv > 0) objem = Cislo(tv);
    // A regeneration felling volume above zero overrides the tending one; they are not summed.
    if (const qint32 to = d->GetPropertyLongIntByName(QStringLiteral("DR_TO")); to > 0) objem = Cislo(to);
    if (!objem.isEmpty()) Text(11, objem);
}

// One row for the group, one per storey if there are at least two, and one for each species after
// a storey's first. Storeys with three and one species make 1 + 3 + 1 = 5 rows.
void TRadkyPlanuPece::SkupinaDleVyhlasky(TPorostniSkupina* g)
{
    const bool vyhl11 = m_variant == TPlanPece::DleVyhl11;
    DalsiRadek();
    Kopiruj(kVzorSkupiny);
    Text(2, g->CeleOznaceniKratce());
    Text(4, TextPlochyVystupu(g->GetPropertyFloatByName(QStringLiteral("Plocha"))));
    if (vyhl11) Text(9, Cislo(g->GetPropertyLongIntByName(QStringLiteral("PRIB_VZD"))));
    TEtazMN* etaze = g->EtazMN();
    const int pocet = etaze->Count();
    for (int i = 0; i < pocet; ++i) {
        TEtaz* e = etaze->At(i);
        if (!e) continue;
        // A group of one storey has the storey's values on its own line.
        if (pocet >= 2) {
            DalsiRadek();
            Kopiruj(kVzorEtaze);
            Text(4, TextPlochyVystupu(e->GetPropertyFloatByName(QStringLiteral("ETAZ_PP"))));
        }
        Text(3, e->ETAZ());
        Text(5, e->GetPropertyStringByName(QStringLiteral("HS")));
        TDrevinaMN* druhy = e->DrevinaMN();
        if (druhy->Count() > 0)
            if (TDrevina* d = druhy->At(0)) DrevinaDleVyhlasky(d);
        // The storey's first row, remembered before further species move m_radek. The merges below
        // span from here to the last species row, and a merged area shows the value of its top
        // cell, so the storey's texts are written to this row.
        const int prvni = m_radek;
        for (int j = 1; j < druhy->Count(); ++j) {
            TDrevina* d = druhy->At(j);
            if (!d) continue;
            DalsiRadek();
            Kopiruj(kVzorEtaze);
            DrevinaDleVyhlasky(d);
        }
        ExcelMergeCellsOnList(prvni, 10, m_radek, 10);
        ExcelMergeCellsOnList(prvni, 12, m_radek, 12);
        TextNa(prvni, 8, Cislo(PrumernaVyskaProPlanPece(e)));
        const QString zasah = PlanovanyZasah(e);
        const QString zalesneni = ZalesneniDoPece(e);
        TextNa(
            prvni, 10, RemoveSpaces(zasah + zalesneni).isEmpty() ? U("Bez zásahu.") : Spoj(zasah, zalesneni));
        // The volume column of DleVyhl11 pushes the urgency and the group's text one column to the
        // right.
        TextNa(prvni, vyhl11 ? 12 : 11, NalehavostProPlanPece(e));
        // The text belongs to the group, so it is written once, beside the first storey.
        if (i == 0) TextNa(prvni, vyhl11 ? 13 : 12, g->GetPropertyStringByName(QStringLiteral("PSK_TEXT")));
    }
}

// The property holding the land use has a different name in each class, so the caller passes it
// in.
void TRadkyPlanuPece::NelesniRadek(TLesniPlosnyNeporostniPrvek* p, const QString& vyuziti)
{
    KontrolaStrany(1);
    DalsiRadek();
    Kopiruj(kVzorSkupiny);
    Text(2, p->CeleOznaceniKratce());
    Text(3, p->Ozn());
    Text(4, TextPlochyVystupu(p->GetPropertyFloatByName(QStringLiteral("Plocha"))));
    Text(13, p->GetPropertyStringByName(vyuziti));
}

void TRadkyPlanuPece::Oddeleni(TOddeleni& odd)
{
    TDilecMN* dilce = odd.DilecMN();
    for (int i = 0; i < dilce->Count(); ++i) {
        TDilec* dil = dilce->At(i);
        if (!dil) continue;
        TPorostMN* porosty = dil->PorostMN();
        for (int j = 0; j < porosty->Count(); ++j) {
            TPorost* por = porosty->At(j);
            if (!por) continue;
            TPorostniSkupinaMN* skupiny = por->PorostniSkupinaMN();
            for (int k = 0; k < skupiny->Count(); ++k) {
                TPorostniSkupina* g = skupiny->At(k);
                if (g) Skupina(g);
            }
            // Follows all groups of the same stand, so its non-forest areas stay next to them in
            // the plan.
            if (m_variant == TPlanPece::DleVyhl11) NelesniRadky(*por);
        }
    }
}

void TRadkyPlanuPece::NelesniRadky(TPorost& por)
{
    for (int k = 0; k < por.BezlesiMN()->Count(); ++k)
        if (TBezlesi* b = por.BezlesiMN()->At(k)) NelesniRadek(b, QStringLiteral("BZL_VYUZ"));
    for (int k = 0; k < por.JinyPozemekMN()->Count(); ++k)
        if (TJinyPozemek* jp = por.JinyPozemekMN()->At(k)) NelesniRadek(jp, QStringLiteral("JP_VYUZ"));
    for (int k = 0; k < por.OstatniMN()->Count(); ++k)
        if (TOstatni* o = por.OstatniMN()->At(k)) NelesniRadek(o, QStringLiteral("OST_VYUZ"));
}

QString TextPlochyVystupu(double ha)
{
    // NaN and infinity are shown as zero.
    if (!std::isfinite(ha)) ha = 0;
    // Six significant digits first, then two decimals.
    const double rounded = ha == 0 ? 0 : QString::number(ha, 'g', 6).toDouble();
    // The earlier rounding shows in large areas: 12345.678 becomes 12345.7 and is printed with the
    // decimals "70".
    QString text = QString::number(rounded, 'f', 2);
    // A small negative such as -0.001 would print as "-0.00". The test needs the decimal point, so
    // it precedes the change of separator.
    if (text.startsWith(QLatin1Char('-')) && text.mid(1).toDouble() == 0) text.remove(0, 1);
    return text.replace(QLatin1Char('.'), DecimalSeparator());
}

QString SablonaPlanuPece(TPlanPece variant)
{
    switch (variant) {
    case TPlanPece::ProbirkyTezbyZalesneni:
        return QStringLiteral("PlanPece2");
    case TPlanPece::JenProbirky:
        return QStringLiteral("PlanPece");
    case TPlanPece::DleVyhl:
        return QStringLiteral("PlanPeceVyhl");
    case TPlanPece::DleVyhl11:
        return QStringLiteral("PlanPeceVyh11");
    }
    return {};
}

// Both thinning variants share one output name although their templates differ, so for one unit
// they are saved to the same path.
QString VystupPlanuPece(TPlanPece variant)
{
    switch (variant) {
    case TPlanPece::ProbirkyTezbyZalesneni:
    case TPlanPece::JenProbirky:
        return QStringLiteral("PlanPece");
    case TPlanPece::DleVyhl:
        return QStringLiteral("PlanPeceVyhl");
    case TPlanPece::DleVyhl11:
        return QStringLiteral("PlanPeceVyh11");
    }
    return {};
}

QString VystupDoExceluProPlanPece(TLesniCelek& unit, TPlanPece variant, const QString& programFolder)
{
    try {
        if (ExcelIsAssigned(ExcelApp)) ExcelCloseAllWorkbooks();
        ExcelWorkbook = {};
        ExcelOpenTemplateWorkbook(ReportTemplatePath(programFolder, SablonaPlanuPece(variant)), true);
        ExcelSaveToVypocty(unit.ZdrojNazev(), QStringLiteral("zzz"));
        if (unit.JakBylNacten() == QLatin1String("Vyr97-Paradox"))
            ui::ui().message(QStringLiteral("Pro Vyr97-Paradox nelze provést"));
        // Every source but this one ends here with an empty path, including the one that has just
        // been given the message.
        if (unit.JakBylNacten() != QLatin1String("Vyr98-Paradox")) return {};
        // Without a workbook there is nothing to write into: the walk would
        // fail at its first line, so the unit is not read at all.
        if (!ExcelWorkbook.book) return {};

        TRadkyPlanuPece zapis(variant);
        const QString konec
            = JeVyhlaska(variant) ? U(" do plánu péče dle vyhl č.60/2008") : U(" do plánu péče");
        // Every compartment read whole, one after another; the compartment
        // the user held is held again afterwards (the walk refuses to drop
        // one with changes not saved).
        const bool prosel = ProjdiOddeleniStatistik(
            unit,
            [](TPlanReadPlan& plan) {
                plan.Add(TPlanReadPlan());
                return true;
            },
            [&](TOddeleni& odd) {
                zapis.Oddeleni(odd);
                ShowStatus(unit.infoEdit, U("Zpracovávám oddělení ") + Cislo(odd.ODD()) + konec);
            });
        // An unfinished walk yields no path, and the closing step and the final save are skipped.
        if (!prosel) return {};
        zapis.Zaver();
        const QString path = ExcelVypoctyPath(unit.ZdrojNazev(), VystupPlanuPece(variant));
        ExcelSaveCurrentWorkbookAs(path);
        return path;
    } catch (const std::exception&) {
        // The report ends here; what was written stays in the open workbook.
        return {};
    }
}

// This and the three functions below drop the returned path, so their callers do not learn whether
// a report was saved.
void VystupDoExceluProPlanPeceProbirkyTezbyZalesneni(TLesniCelek& unit)
{
    VystupDoExceluProPlanPece(unit, TPlanPece::ProbirkyTezbyZalesneni);
}
void VystupDoExceluProPlanPeceJenProbirky(TLesniCelek& unit)
{
    VystupDoExceluProPlanPece(unit, TPlanPece::JenProbirky);
}
void VystupDoExceluProPlanPeceDleVyhl(TLesniCelek& unit)
{
    VystupDoExceluProPlanPece(unit, TPlanPece::DleVyhl);
}
void VystupDoExceluProPlanPeceDleVyhl11(TLesniCelek& unit)
{
    VystupDoExceluProPlanPece(unit, TPlanPece::DleVyhl11);
}

}  // namespace dx::xlsreports
