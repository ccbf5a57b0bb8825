#pragma once
// The parcel list of one owner for the handover protocol with parcels: the
// rows of the unit's parcel table "Dendrix_Parcely.dbF" (in the unit's
// folder of common data) whose owner code equals the owner's, ordered by
// parcel number, parcel subdivision and co-owner. The owner's code is
// compared as a value, never put into a statement: a numeric column
// matches the code read as a number (decimal point and all), a text column
// the code as text (blanks around either ignored).
#include <QString>
#include <vector>

// The one layout of the parcel list the protocol knows.
enum class TParcelLayout { PodleParcel };

struct TOwnerParcel {
    QString KATUZE_KOD, KATUZE_NAZ, LV, PARCELA, PARCELA_PK, PODLOM_PK, SUBJEKT, PODIL_CITA, PODIL_JMEN;
};

inline const char* kParcelTableName = "Dendrix_Parcely.dbF";

// The parcel table of the folder, whatever the case of its name; empty when
// the folder has none.
QString OwnerParcelTable(const QString& commonDataFolder);
// What the user is told when the folder has no parcel table.
QString MissingParcelTableText(const QString& commonDataFolder);

// Reads the owner's rows. Throws Exception saying that the table is missing
// when the folder has none, with the table engine's message when the table
// does not open, and when it lacks the owner-code column.
std::vector<TOwnerParcel> ReadOwnerParcels(const QString& commonDataFolder, const QString& ownerCode);
