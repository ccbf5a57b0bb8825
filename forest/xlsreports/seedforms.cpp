// The seed-stand selections and forms.
#include "forest/xlsreports/seedforms.h"
#include "forest/xlsreports/fieldnames.h"

#include "core/model/properties.h"
#include "forest/codes/text.h"
#include "forest/records/records.h"
#include "forest/stats/seedstands.h"
#include "forest/unit/lesnicelek.h"
#include "forest/xlsreports/careplan.h"
#include "platform/workbook/excel.h"

#include <climits>
#include <functional>

namespace dx::xlsreports {

using namespace dx::workbook;

namespace {

// Null when the unit's set of this name is absent or of another type, so each caller checks the
// pointer before using it.
TUznanePorostyMN* Sada(TLesniCelek& unit)
{
    return dynamic_cast<TUznanePorostyMN*>(unit.StatistickaMnozina(QStringLiteral("UznanePorostyMN")));
}

// Frees, from the last record to the first, every record that fails.
void Vyrad(TUznanePorostyMN& sada, const std::function<bool(const TUznanePorosty&)>& ponechat)
{
    // Going down from the end, a freed record cannot shift the indexes still to be visited;
    // counting up would skip the neighbour of each freed one.
    for (int i = sada.Count() - 1; i >= 0; --i) {
        const auto* item = dynamic_cast<TUznanePorosty*>(sada.Get(i));
        // A record of another type cannot be tested and is freed as well.
        if (!item || !ponechat(*item)) sada.FreeElementIndex(i);
    }
}

// The forms, in the order of the columns of the table below.
enum TForma {
    // The values index both kFormy and the posun arrays, so a form added or moved here must be
    // added or moved in the same place there.
    UznPor23,
    UznPor25,
    UznPor27b,
    posudek,
    uznani_identif,
    uznani_selekt,
    posudek_Brenik,
    posudek10,
    uznani_identif10,
    // Not a form but their count, which sizes both tables; it has to stay last.
    kForem
};

// sablona names the template and also the saved file; konec is the template's name at which a row
// is inserted for each record.
struct TPopisFormy {
    const char* sablona;
    const char* konec;
};
// The end name is spelled "konec" in some templates and "Konec" in others, and it is passed on
// exactly as written here.
const TPopisFormy kFormy[kForem] = {{"UznPor23", "konec"}, {"UznPor25", "konec"}, {"UznPor27b", "konec"},
    {"posudek", "konec"}, {"uznani_identif", "Konec"}, {"uznani_selekt", "Konec"},
    {"posudek_Brenik", "konec"}, {"posudek10", "konec"}, {"uznani_identif10", "Konec"}};

QString Int(qint32 v) { return QString::number(v); }

// One property of a record: its text and its column offset from "Zacatek"
// in each form (kNe: the form does not show it).
constexpr int kNe = INT_MIN;
// An offset of -1 is a real column, the one left of "Zacatek" (the species in uznani_identif10),
// so a column not shown needs kNe. A row of the table with too few numbers would still compile:
// the rest become 0 and would write over the column of "Zacatek".
struct TSloupecFormy {
    QString (*text)(const TUznanePorosty&);
    int posun[kForem];
};

// clang-format off
const TSloupecFormy kSloupce[] = {
    // poradoveCisloPorostu                     23   25  27b  pos  idf  sel  Bre pos10 idf10
    {[](const TUznanePorosty& p) { return Int(p.poradoveCisloPorostu); }, {0, 0, 0, 3, kNe, 1, 3, -1, kNe}},
    {[](const TUznanePorosty& p) { return p.Drevina; },                  {1, 1, kNe, 0, kNe, kNe, 0, 0, -1}},
    {[](const TUznanePorosty& p) { return p.EvidCisloUznaneJednotky; },  {kNe, kNe, kNe, kNe, kNe, 0, kNe, kNe, kNe}},
    {[](const TUznanePorosty& p) { return p.StareOznaceniPorSkupiny; },  {kNe, kNe, kNe, 1, kNe, kNe, 1, 1, kNe}},
    {[](const TUznanePorosty& p) { return p.NoveOznaceniPorSkupiny; },   {kNe, kNe, kNe, 4, 5, 2, 4, kNe, kNe}},
    {[](const TUznanePorosty& p) { return p.oblastProvenience; },        {2, 2, 1, 5, 0, 3, 5, 7, 0}},
    {[](const TUznanePorosty& p) { return p.vyskovePasmo; },             {3, 3, 2, 6, 1, 4, 6, 8, 1}},
    {[](const TUznanePorosty& p) { return Int(p.PuvodPorostu); },        {4, 4, kNe, 11, 2, 9, 14, 16, 2}},
    {[](const TUznanePorosty& p) { return Int(p.vek); },                 {5, 5, kNe, kNe, 3, kNe, 8, 10, 3}},
    {[](const TUznanePorosty& p) { return Int(p.bonita); },              {kNe, kNe, kNe, kNe, kNe, kNe, 7, 9, kNe}},
    {[](const TUznanePorosty& p) { return Int(p.Oddeleni); },            {6, 6, 3, kNe, kNe, kNe, kNe, 2, 5}},
    {[](const TUznanePorosty& p) { return p.Dilec; },                    {7, 7, 4, kNe, kNe, kNe, kNe, 3, 6}},
    {[](const TUznanePorosty& p) { return p.Porost; },                   {8, 8, 5, kNe, kNe, kNe, kNe, 4, 7}},
    {[](const TUznanePorosty& p) { return p.PorostniSkupina; },          {9, 9, 6, kNe, kNe, kNe, kNe, 5, 8}},
    {[](const TUznanePorosty& p) { return Int(p.Zakm); },                {10, 10, kNe, kNe, kNe, kNe, 9, 11, kNe}},
    {[](const TUznanePorosty& p) { return Int(p.Zast); },                {11, 11, kNe, kNe, kNe, kNe, kNe, 12, kNe}},
    {[](const TUznanePorosty& p) { return p.PopisBonVekZakmZast; },      {kNe, kNe, kNe, 7, kNe, 5, kNe, kNe, kNe}},
    {[](const TUznanePorosty& p) { return p.PopisZast; },                {kNe, kNe, kNe, kNe, kNe, kNe, 10, kNe, kNe}},
    {[](const TUznanePorosty& p) { return TextPlochyVystupu(p.PlochaSkupiny); }, {12, 12, kNe, 8, 6, 6, 11, 13, 10}},
    {[](const TUznanePorosty& p) { return TextPlochyVystupu(p.PlochaDreviny); }, {13, 13, kNe, 9, 7, 7, 12, 14, 11}},
    {[](const TUznanePorosty& p) { return p.FenotypTrida; },             {14, 14, kNe, 10, 8, 8, 13, 15, 12}},
    {[](const TUznanePorosty& p) { return p.OchranLhuta; },              {kNe, kNe, kNe, 12, kNe, 10, 15, 18, kNe}},
    {[](const TUznanePorosty& p) { return Int(p.NavrhOmezMytTez); },     {kNe, kNe, kNe, 13, kNe, 11, 16, 19, kNe}},
    {[](const TUznanePorosty& p) { return p.Poznamka; },                 {15, 15, kNe, 14, kNe, 12, 17, 17, kNe}},
};
// clang-format on

std::vector<TForma> Formy(TUznanePorostyForma vystup)
{
    // The order within each list is the order in which the forms are written and their names
    // reported.
    switch (vystup) {
    case TUznanePorostyForma::Vyhl29_2004PlZn2014:
        return {UznPor23, UznPor25, UznPor27b};
    case TUznanePorostyForma::Vyhl29_2004:
        return {posudek, uznani_identif, uznani_selekt, posudek_Brenik};
    case TUznanePorostyForma::Vyhl44_2010:
        return {posudek10, uznani_identif10};
    }
    // Reached only by a value outside the three cases: no form is written then and the list of
    // saved paths stays empty.
    return {};
}

// The unit read again with its first compartment, as the forms show the
// unit's fields; a held compartment with changes not saved is kept (reading
// would drop them), and the unit's fields are those held.
void NactiCelekZnovu(TLesniCelek& unit)
{
    TOddeleni* held = unit.LHC()->OddeleniKdyzJe();
    // The edited state counts only when the compartment has at least one member in DilecMN, while
    // a deletion counts in either case.
    if (held
        && ((held->DilecMN()->Count() > 0 && held->BylEditovanNeboNoveVytvorenRekurz())
            || held->MaSmazanyRekurz()))
        return;
    unit.nactiPrvniOddeleni();
}

}  // namespace

// Narrows the set itself, so selections add up: after region 3, a call with region 5 finds no
// record left. Region 0 frees nothing.
void VyberKrajZUznPor(TLesniCelek& unit, qint32 kraj)
{
    TUznanePorostyMN* sada = Sada(unit);
    if (!sada) return;
    // Stored even when it is 0, because the forms that show the region write this value at "kraj".
    sada->Kraj = kraj;
    if (kraj != 0) Vyrad(*sada, [kraj](const TUznanePorosty& p) { return p.Kraj == kraj; });
}

void VyberDrevinuZUznPor(TLesniCelek& unit, const QString& drevina)
{
    TUznanePorostyMN* sada = Sada(unit);
    // The wanted species and each record's species go through the same conversion, so "sm" finds
    // "SM".
    const QString hledana = RemoveSpaces(drevina).toUpper();
    // An empty text or "*" keeps every record. Unlike the region, the species chosen is not stored
    // in the set.
    if (!sada || hledana.isEmpty() || hledana == QLatin1String("*")) return;
    Vyrad(
        *sada, [&hledana](const TUznanePorosty& p) { return RemoveSpaces(p.Drevina).toUpper() == hledana; });
}

QStringList FormyUznanychPorostu(TUznanePorostyForma vystup)
{
    QStringList names;
    for (TForma f : Formy(vystup)) names << QLatin1String(kFormy[f].sablona);
    return names;
}

// Writes each form in a try block of its own, so a standard exception costs that form alone. The
// list returned holds, in order, the paths of the forms that were saved, and can be shorter than
// that of FormyUznanychPorostu.
QStringList VystupDoExceluProUznanePorosty(
    TLesniCelek& unit, TUznanePorostyForma vystup, const QString& programFolder)
{
    QStringList saved;
    TUznanePorostyMN* sada = Sada(unit);
    bool prvni = true;
    for (TForma forma : Formy(vystup)) {
        const TPopisFormy& popis = kFormy[forma];
        const QString sablona = ReportTemplatePath(programFolder, QLatin1String(popis.sablona));
        try {
            if (prvni) {
                // Cleared before the first call that can raise, so after a failed first form the
                // second one does not close the workbooks and start again.
                prvni = false;
                if (ExcelIsAssigned(ExcelApp)) ExcelCloseAllWorkbooks();
                ExcelWorkbook = {};
                ExcelOpenTemplateWorkbook(sablona, true);
                // The scratch copy is saved before any cell is written, so it holds the template
                // as opened.
                ExcelSaveToVypocty(unit.ZdrojNazev(), QStringLiteral("zzz"));
                // Done once, for the first form and before its rows and the unit's fields are
                // written; the later forms use the unit as it then stands.
                NactiCelekZnovu(unit);
            } else {
                ExcelOpenNextWorkbook(sablona);
                ExcelSaveToVypocty(unit.ZdrojNazev(), QStringLiteral("zzz"));
            }
            const QString konec = QLatin1String(popis.konec);
            // Record i is written i + 1 rows below "Zacatek": the first one row below it, the
            // third three rows below. Without a set the loop is passed over and the form is saved
            // with no records.
            for (int i = 0; sada && i < sada->Count(); ++i) {
                const auto* p = dynamic_cast<TUznanePorosty*>(sada->Get(i));
                // One row is inserted for each record before its cells are written, so the list
                // grows with the set.
                ExcelInsertRowAtName(konec);
                // The row inserted for such an entry stays blank, and the records after it keep
                // their places.
                if (!p) continue;
                for (const TSloupecFormy& s : kSloupce)
                    if (s.posun[forma] != kNe)
                        ExcelWriteTextAtName(QStringLiteral("Zacatek"), i + 1, s.posun[forma], s.text(*p));
            }
            VyplnJmenaZPristupu(unit, sada);
            // The two forms of Vyhl44_2010 are not given the region; the others show 0 when no
            // region was chosen or there is no set.
            if (vystup != TUznanePorostyForma::Vyhl44_2010)
                ExcelWriteTextAtName(QStringLiteral("kraj"), 0, 0, QString::number(sada ? sada->Kraj : 0));
            const QString path = ExcelVypoctyPath(unit.ZdrojNazev(), QLatin1String(popis.sablona));
            ExcelSaveCurrentWorkbookAs(path);
            // Reached only when the save has not raised, so a failed form is missing from the
            // result.
            saved << path;
        } catch (const std::exception&) {
            // This form ends as far as it got; the next one follows.
        }
    }
    return saved;
}

// This and the next two functions give the run the plain signature that the operation table below
// needs; the list of saved paths is dropped.
void VystupDoExceluProUznanePorosty_29_2004sbPlZn2014(TLesniCelek& unit)
{
    VystupDoExceluProUznanePorosty(unit, TUznanePorostyForma::Vyhl29_2004PlZn2014);
}
void VystupDoExceluProUznanePorosty_29_2004sb(TLesniCelek& unit)
{
    VystupDoExceluProUznanePorosty(unit, TUznanePorostyForma::Vyhl29_2004);
}
void VystupDoExceluProUznanePorosty_44_2010sb(TLesniCelek& unit)
{
    VystupDoExceluProUznanePorosty(unit, TUznanePorostyForma::Vyhl44_2010);
}

void RegisterCarePlanAndSeedStandOperations()
{
    using TOp = void (*)(TLesniCelek&);
    // The names are those by which the operations are registered, so renaming a function must
    // leave its text here unchanged.
    const std::pair<const char*, TOp> outputs[] = {
        {"VystupDoExceluProPlanPeceProbirkyTezbyZalesneni", VystupDoExceluProPlanPeceProbirkyTezbyZalesneni},
        {"VystupDoExceluProPlanPeceJenProbirky", VystupDoExceluProPlanPeceJenProbirky},
        {"VystupDoExceluProPlanPeceDleVyhl", VystupDoExceluProPlanPeceDleVyhl},
        {"VystupDoExceluProPlanPeceDleVyhl11", VystupDoExceluProPlanPeceDleVyhl11},
        {"VystupDoExceluProUznanePorosty_29_2004sbPlZn2014",
            VystupDoExceluProUznanePorosty_29_2004sbPlZn2014},
        {"VystupDoExceluProUznanePorosty_29_2004sb", VystupDoExceluProUznanePorosty_29_2004sb},
        {"VystupDoExceluProUznanePorosty_44_2010sb", VystupDoExceluProUznanePorosty_44_2010sb},
    };
    // The operation's text argument is ignored for these outputs. The function pointer is copied
    // into the lambda, as the table is gone by the time the operation runs.
    for (const auto& [name, op] : outputs)
        RegisterUnitReportOperation(
            QLatin1String(name), [op](TLesniCelek& unit, const QString&) { op(unit); });
    // A text that is not a whole number becomes 0 in toInt, which stores region 0 and keeps all
    // the records.
    RegisterUnitReportOperation(QStringLiteral("VyberKrajZUznPor"),
        [](TLesniCelek& unit, const QString& kraj) { VyberKrajZUznPor(unit, kraj.toInt()); });
    RegisterUnitReportOperation(QStringLiteral("VyberDrevinuZUznPor"),
        [](TLesniCelek& unit, const QString& drevina) { VyberDrevinuZUznPor(unit, drevina); });
}

}  // namespace dx::xlsreports
