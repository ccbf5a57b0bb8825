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
// Each file holds one set as its root (core/stream/format.h). Backup
// copies sit beside the file as "<file>.~1" (the previous content),
// "<file>.~2" and so on; they are rotated before the new file is written,
// and the new file replaces the old one only once it is whole.
#include <QString>

class TCiselKavra;
class TElement;
class TPoznNmdDto;

// Writes the tree below the element to the file after rotating `backups`
// numbered copies (0: none). noGandalf leaves out the end marker, which
// older readers do not know. Raises Exception when the file cannot be
// written; the previous file is then still in place.
void SaveEntityFileWithBackups(TElement* element, const QString& path, int backups, bool noGandalf = false);

// The root of the model file, owned by the caller; none when the file is
// missing (a message only when reportMissing) or cannot be read (always a
// message).
TElement* LoadOwnerEntityFile(const QString& path, bool reportMissing);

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
