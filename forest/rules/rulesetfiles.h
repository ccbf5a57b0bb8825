#pragma once
// Model files of a unit's code lists: the five rule sets of the
// management-set program held by TCiselKavra and the three pick-text lists
// of TPoznNmdDto.
//
// Rule-set files in a folder, two generations; the reader prefers "19":
//   set              "19" generation        older generation
//   HospSoubPhsMN    HsPhs19.Kvr            HsPhs.Kvr
//   LesTypPhsMN      LTPhs19.Kvr            LTPhs.Kvr
//   DrKtgPhsMN       DrKtgPhs19.Kvr         DrKtgPhs.Kvr
//   SpecPodHSPhsMN   SpecPPhs19.Kvr         SpecPPhs.Kvr
//   cisHsMN          CisHsPhs19.Kvr         CisHsPhs.Kvr
// Pick-text files: VybPozn.Kvr, VybNMD.Kvr, VybDTO.Kvr.
//
// Each file holds one set as its root (core/stream/format.h). Files are
// read and written as side object files (forest/element/sidefiles.h):
// numbered backups beside the file ("HsPhs191.Kvr" is the previous
// content), the new file in place only once it is whole.
#include "forest/element/sidefiles.h"

#include <QString>

class TCiselKavra;
class TElement;
class TPoznNmdDto;

// Replaces the content of the container's five rule sets by the sets of
// the folder's files (the "19" generation where it exists). A file that is
// missing or unreadable, or holds a set of another class, leaves that set
// empty. The container's set objects stay the same; the elements and the
// set's own stored settings are taken over from the file.
void nactiSeZKavru(TCiselKavra& kavra, const QString& odkudDir, bool hlasitKdyzNeni);

// Writes the five rule sets to the "19" files of the folder, two backups each.
void ulozSeDoKavruCIS(TCiselKavra& kavra, const QString& kamDir);
// Writes them to the older files without the end marker, two backups each.
void ulozSeDoKavruCIS2015(TCiselKavra& kavra, const QString& kamDir);

// Writes the three pick-text lists, one backup each.
void ulozSeDoKavru1(TPoznNmdDto& lists, const QString& kamDir);
// Replaces the three pick-text lists by those of the folder's files; a
// folder without "VybPozn.Kvr" gives three empty lists, a missing or
// unreadable second or third file an empty list in its place.
void nactiSeZKavru1(TPoznNmdDto& lists, const QString& odkudDir);
