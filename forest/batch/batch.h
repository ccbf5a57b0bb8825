#pragma once
// A compartment operation (forest/operations/optable.h) run over a whole
// unit, compartment by compartment through the unit data set:
//   1. the first compartment is read (nactiPrvniOddeleni), or the chosen
//      compartments one by one by their numbers;
//   2. the operation runs on the held compartment (LHC()->Oddeleni());
//   3. a compartment that changed is written back when the run writes
//      (UlozZnovuOddeleni: one transaction or write batch, all or nothing),
//      marked edited throughout first unless the operation marks its own
//      edits (then only what it marked is written; a changed compartment
//      with nothing marked, new or deleted in it is still marked edited
//      throughout); a unit whose source cannot be written (a storage that refuses
//      saves, or a unit opened read-only) is never written;
//   4. the next compartment is read, until KonecOddeleni.
// Reading the next compartment frees the held one, so nothing of a
// compartment that is not written survives the step.
//
// Progress goes through the user-interaction service (platform/ui): the
// operation's caption, one position per compartment, a text naming the
// compartment; the user may stop the run between compartments. An exception
// of the operation, a compartment that cannot be read and a save that fails
// stop the run: the compartment at hand is not written (what is stored of
// it stays as it was, and the unit holds it again as stored), the user is
// told, and the protocol says which compartments were done.
//
// A run that writes keeps a record of it in the unit's data folder: each
// compartment finished is recorded once its save is on the disk, so a run
// that is killed or stopped leaves a true account of what it did. The next
// run of the same operation over the unit says so and asks whether to go
// on with the compartments left (a run over all of them again is asked
// once more; declined, nothing runs). A run that ends whole leaves no
// record behind.
#include "forest/operations/optable.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TLesniCelek;
class TOddeleni;

// What the caller chooses besides the operation and its values.
struct TDavkaVolby {
    // Compartment numbers to visit, in this order; empty: every compartment
    // of the unit in the source's order.
    QList<qint32> oddeleni;
    // Whether changed compartments are written back; none: by the
    // operation's kind (Edit yes, Filter no). A counting operation is never
    // written back, whatever is asked.
    std::optional<bool> ukladat;
};

// One compartment visited.
struct TDavkaOddeleni {
    qint32 cislo = 0;
    bool zmeneno = false;  // the operation changed its records (values, marks, members)
    bool ulozeno = false;  // written back
    QString chyba;         // why the run stopped here; empty: done
};

// What a run did.
struct TDavkaProtokol {
    QString operace;                       // the operation's name
    bool ukladat = false;                  // the run wrote changed compartments back
    bool jenProCteni = false;              // the unit's source cannot be written
    std::vector<TDavkaOddeleni> oddeleni;  // every compartment visited, in order
    qint32 planovano = 0;                  // how many the run was to visit
    bool preruseno = false;                // the user stopped the run
    bool selhalo = false;                  // an error stopped the run (see chyba)
    QString chyba;                         // the message the user was shown
    qint64 vysledek = 0;                   // the summed result of a counting operation
    // The run continues one that did not end (the user chose so), and the
    // compartments that one had done, left out by this one.
    bool pokracovani = false;
    QList<qint32> hotovaDrive;

    int Navstivenych() const { return int(oddeleni.size()); }
    int Zmenenych() const;
    int Ulozenych() const;
    // Numbers of the compartments that were written back / visited without
    // a failure and not written (unchanged, or the run does not write).
    QList<qint32> Ulozena() const;
    // The protocol as lines for the user (Czech): one line per compartment,
    // then the totals and how the run ended.
    QStringList Radky() const;
};

// Runs the operation over the unit (see the top of this file). The values
// are handed to the operation as they are (pointers in them stay the
// caller's); args.result is set to 0 before each compartment and summed into
// the protocol. Never throws for what goes wrong inside the run: that is in
// the protocol, and the user was told. The progress display is ended in
// every case. A numeric value outside its parameter's range
// (TOperationParam::range) stops the run before any compartment is read.
TDavkaProtokol SpustOperaciNadCelkem(
    TLesniCelek& celek, const TOperation& operace, TOperationArgs& args, const TDavkaVolby& volby = {});

// Whether the unit's source takes compartments written back: a storage
// that writes, not opened read-only.
bool CelekLzeUlozit(TLesniCelek& celek);

// A fingerprint of everything a save writes of a compartment: the stored
// column values of every record of the subtree (through the column tables),
// their colour marks, the members of every set and the deletion sets. Two
// equal fingerprints mean an unchanged compartment (up to a 64-bit
// collision).
quint64 OtisknoutOddeleni(TOddeleni& oddeleni);

// The operation's values from texts, one per parameter in the operation's
// order (Bool "ANO"/"NE"/"true"/"false"/"1"/"0", Int, Double with a point
// or a comma, Text as given; an empty text takes the parameter's default).
// Table and DataSet parameters are table files opened read-only through
// platform/tables; the opened tables are handed to `tables`, which must
// outlive the values. An Element parameter cannot be given as text. Raises
// Exception with a Czech message naming the parameter when a text does not
// fit, a number lies outside the parameter's range or the count is wrong.
class TOtevreneTabulky;
TOperationArgs HodnotyParametru(
    const TOperation& operace, const QStringList& texty, TOtevreneTabulky& tables);

// Tables a run opened from parameter texts; closed and freed with this.
class TOtevreneTabulky {
public:
    TOtevreneTabulky();
    ~TOtevreneTabulky();
    TOtevreneTabulky(const TOtevreneTabulky&) = delete;
    TOtevreneTabulky& operator=(const TOtevreneTabulky&) = delete;
    // Opens the table file read-only; raises Exception when it cannot be.
    TTable* Otevri(const QString& path);

private:
    std::vector<std::unique_ptr<TTable>> m_tables;
};

// What the record of an earlier run of an operation says (the file's format
// is described in batch.cpp): whether it is a record of that operation, its
// values and range, the compartments done (each once, in order) and the one
// being saved when the run ended, if it was not recorded done. Bytes that
// are not a record give an invalid one; unknown or cut lines are left out.
struct TZaznamBehuStav {
    bool platny = false;                                 // a record of the operation is there
    QString hodnoty;                                     // the values of the recorded run
    QString rozsah;                                      // "vse", or the numbers of the chosen compartments
    QList<qint32> hotova;                                // in the order they were done
    std::optional<std::pair<qint32, quint64>> ukladane;  // being saved
};
// How much of a record file is read; a longer one is taken as cut there.
inline constexpr qint64 kNejvetsiZaznamBehu = 16 << 20;
TZaznamBehuStav PrectiZaznamBehu(const QByteArray& bytes, const QString& operace);

// Registers the batch runner's script classes (davkovaoperace.h) and the
// modules the operations need.
void RegisterForestBatchClasses();
