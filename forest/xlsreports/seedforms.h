#pragma once
// The recognised seed stands of a unit (its set UznanePorostyMN, filled by
// the seed-stand pass) narrowed to one region and one species, and written
// into the forms of the recognition rules: one row per record between the
// anchors "Zacatek" and the form's end anchor, the unit's fields at their
// names, each form saved under its own name into the unit's "vypocty".
//
//   29/2004, 2014 forms:  "UznPor23", "UznPor25", "UznPor27b"
//   29/2004:              "posudek", "uznani_identif", "uznani_selekt", "posudek_Brenik"
//   44/2010:              "posudek10", "uznani_identif10"
//
// Each form is written on its own: a form that fails (its template
// missing, an anchor missing) stays unsaved as far as it got, and the
// output goes on with its next form. The first form of an output re-reads
// the unit and loads its first compartment; the forms of an output stay
// open together in the workbook application.
#include "platform/workbook/reports.h"

#include <QString>
#include <QStringList>

class TLesniCelek;

namespace dx::xlsreports {

enum class TUznanePorostyForma { Vyhl29_2004PlZn2014, Vyhl29_2004, Vyhl44_2010 };

// Keeps the records of the region; 0 keeps every record. The set's Kraj
// becomes the region either way.
void VyberKrajZUznPor(TLesniCelek& unit, qint32 kraj);
// Keeps the records of the species, compared upper-cased without blanks;
// an empty text, blanks only or "*" keeps every record.
void VyberDrevinuZUznPor(TLesniCelek& unit, const QString& drevina);

// The forms of an output in order, as template base names.
QStringList FormyUznanychPorostu(TUznanePorostyForma vystup);

// Writes the forms of the output from the unit's seed-stand set; the paths
// of the forms saved, in order. Templates come from programFolder/"sablony".
QStringList VystupDoExceluProUznanePorosty(TLesniCelek& unit, TUznanePorostyForma vystup,
    const QString& programFolder = dx::workbook::ReportProgramFolder());

// The three operations of the unit.
void VystupDoExceluProUznanePorosty_29_2004sbPlZn2014(TLesniCelek& unit);
void VystupDoExceluProUznanePorosty_29_2004sb(TLesniCelek& unit);
void VystupDoExceluProUznanePorosty_44_2010sb(TLesniCelek& unit);

// Registers the care plans' and the seed stands' outputs and the two
// selections as the unit's report operations (RegisterUnitReportOperation),
// so that scripts run them by the unit's properties of their names; the
// templates are those of the running program's "sablony".
void RegisterCarePlanAndSeedStandOperations();

}  // namespace dx::xlsreports
