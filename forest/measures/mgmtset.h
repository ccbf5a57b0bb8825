#pragma once
// The management set of a storey by the rule tables of the unit's
// code-list container (TCiselKavra): the category, status and protection
// rows (DrKtgPhsMN), the forest-type columns (LesTypPhsMN) and the matrix of
// management sets (HospSoubPhsMN). The species of the storey (or, without
// species, its afforestation rows) vote by their shares; see each function.
#include "forest/records/records.h"

#include <QString>

class TCiselKavra;

// The storey's container; none when the storey reaches none.
TCiselKavra* KavraOf(TEtaz* e);

// The outcome of one rule lookup for one species.
struct TRuleLookup {
    QString hs;          // the management set; empty on failure
    qint32 minProcento;  // MinProcento of the matched rule row; -1 when none matched
    QString error;       // empty on success
};

// Newer lookup of one species (code; supporting or main species): the rule
// row by the combined matcher (categories and statuses in Ktg_ZvlSt; the
// position of the last row examined goes to FcisRadku_DrKtgPhs) or by the
// separate-column matcher (categories, statuses and protection codes in
// columns of their own), then the management set of that row in the
// column of the stand group's forest type. Expects a storey in a stand
// group of a stand and a container.
TRuleLookup NajdiRadekDrKtgPhs(TEtaz* e, TCiselKavra* k, const QString& species, bool supporting);

// Newer procedure: the vote of the species (normal or spruce-requirement
// variant by the unit's options). Returns the management set, empty on
// failure with the reason in error.
QString UrciHSdleZatwin(TEtaz* e, QString& error);

// Older lookup of one species for one category string (comma items of
// Ktg_ZvlSt compared exactly). A missing table shows a message and gives an
// empty set without an error.
TRuleLookup HSproDrevinuPostaru(
    TEtaz* e, TCiselKavra* k, const QString& kategorie, const QString& species, bool supporting);
// Older vote for one category string.
QString UrciHSdleZatwinProKategorie(TEtaz* e, const QString& kategorie, QString& error);
// Older procedure: category strings made of the stand's categories and
// statuses tried in turn; error is that of the first attempt.
QString UrciHSdleZatwinPostaru(TEtaz* e, QString& error);

// The computed columns: HSdleZatwinNas (sorts the stand's categories first
// when the options ask; the older procedure when the options ask; the
// error into ChybaHSDlePhs when that holds "ZAPIS CHYBU") and
// HSdleZatwinNasStary (any exception gives empty; an empty result writes
// "HS nebylo možno určit", or the error when ChybaHSDlePhs holds
// "ZAPIS CHYBU").
QString HSdleZatwinNas(TEtaz* e);
QString HSdleZatwinNasStary(TEtaz* e);

// Sum of the shares of the species (of the afforestation rows on a
// clearing) that the rule row at position FcisRadku_DrKtgPhs lists as
// supporting / main species; -1 while the storey has matched no row.
qint32 SoucetZastoupeniDleRadku(TEtaz* e, bool supporting);
qint32 ProcPodpurDrKtgPhs(TEtaz* e);
qint32 ProcHlavDrKtgPhs(TEtaz* e);
