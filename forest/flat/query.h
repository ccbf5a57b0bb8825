#pragma once
// User queries over a loaded unit: the query columns and their catalogue
// (querycolumns.h), the evaluation compartment by compartment
// (queryeval.h) and the result tables (queryresult.h); and the script tool
// that runs a query.
#include "core/tools/tool.h"
#include "forest/flat/querycolumns.h"
#include "forest/flat/queryeval.h"
#include "forest/flat/queryresult.h"

// Runs a query over a unit and writes its result tables. Settings:
//   Soubor     a query file (a path, or a name in the query folder "dotazy");
//              empty: a new query (the catalogue)
//   Nazev      the query's name, which names the result tables (default: the
//              file's name, else "dotaz")
//   Podminky   conditions set on the query before it runs, separated by ";"
//              or line breaks, each "column=condition" or
//              "level.column=condition" ("VEK=>80" gives VEK the condition
//              ">80", "ODD==12" gives ODD "=12")
//   Exportovat columns switched to export, separated by ";" or ","
//   Celek      the unit (a TLesniCelek); none: the current unit
//   Slozka     the folder of the result tables; empty: the unit's "dotazVysl"
//   PocetRadku how many rows of the written Paradox table Radky shows (5)
// After DoIt: Result is "<matches> shod: <Paradox table path>", Pocet the
// number of matches, Tabulka the Paradox table's path, Radky its first
// PocetRadku rows read back, one line each, the values separated by "; ";
// the user is told where the tables were written. A query error, or
// any failure, is shown to the user through the user-interaction service,
// Result then holds the message and Error is 1.
class TDotazTool : public TResultTool {
    KAVRA_CLASS(TDotazTool, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TDotazTool>& b);
    void DoIt() override;

    QString Soubor;
    QString Nazev;
    QString Podminky;
    QString Exportovat;
    QString Slozka;
    TElement* Celek() const { return ElementFromHandle(m_celek); }
    void SetCelek(TElement* e) { m_celek = ElementHandle(e); }
    qint32 PocetRadku = 5;
    qint32 Pocet = 0;
    QString Tabulka;
    QString Radky;

private:
    quint32 m_celek = 0;
};

// Applies one "column=condition" setting to the query; false (nothing
// changed) when the query has no such column.
bool NastavPodminku(TKolonkaDotazuMN& query, const QString& setting);
