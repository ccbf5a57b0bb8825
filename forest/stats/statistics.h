#pragma once
// The statistics of a loaded unit: sets of items fed one compartment at a
// time and written as result tables into the folder "vypocty" below the
// unit's source folder.
//
// A statistic is an item class (a TSetMemberEntity whose published
// properties are the statistic's columns, read by name by the reports) and
// a set class deriving from TStatistikaMN. A summing statistic finds its
// item by key with the set's NovyNeboAktualniPrvek (the set's prefix, a
// blank and the key; letter case ignored; the set's name index keeps the
// lookup fast); a list statistic appends an item per record with
// NovyPrvekVzdy. The unit (TLesniCelek) makes each set on its first read
// through the factories RegisterStatisticsClasses registers, by the name of
// the unit's property.
//
// A run (ProvedStatistiky): the chosen sets are freed and made anew (so a
// second run gives the same tables as the first), switched on, fed every
// compartment of the unit, completed, and each writes its table whole or
// not at all.
#include "core/tools/tool.h"
#include "forest/element/forestelement.h"
#include "forest/records/records.h"
#include "forest/storage/plan/readplan.h"
#include "platform/tables/tables.h"

#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class TLesniCelek;
class TOddeleni;

// Receives the progress texts of a statistic ("Tvořím plVek.db "); none:
// they are not shown.
using TStatusText = std::function<void(const QString&)>;

// ---- result tables -------------------------------------------------------------------------

// One field of a result table: text (width in characters), 32-bit integer,
// float or Boolean (a logical field).
struct TStatPole {
    QString name;
    dx::tables::TFieldType type = dx::tables::TFieldType::ftString;
    int width = 0;
};

// What a set writes: its fields, its key and its rows.
struct TStatTabulka {
    // The label of the progress texts; labelEnd that of the last two
    // ("Pred close", "Za close"), the label itself when empty.
    QString label;
    QString labelEnd;
    // That of the two middle ones ("Indexuju", "Otvírám"), the label itself
    // when empty.
    QString labelMiddle;
    // That of the text "Otvírám" where it differs from the middle one;
    // the middle one when empty.
    QString labelOpen;
    // Whether the text "Indexuju" is shown.
    bool indexText = true;
    std::vector<TStatPole> fields;
    // The primary index of a Paradox table ("ODD;DIL;ID"): the leading
    // fields, in order; empty: none. dBase tables get no index.
    QString primaryIndex;
    // One value per field, in field order, texts as QString, integers as
    // int, floats as double, Booleans as bool.
    std::vector<std::vector<QVariant>> rows;
    // What each row stands for, named in the message of a row that cannot
    // be written (empty: the row's number).
    QStringList rowLabels;
};

// Where a set writes its table: the folder and the file name with its
// extension (".db" Paradox, ".dbf" dBase).
struct TCilTabulky {
    QString folder;
    QString fileName;
    bool Paradox() const { return !fileName.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive); }
};

// Writes the table whole or not at all: the table is made and filled in a
// temporary folder beside the target and then renamed over the old table
// (its index first, the table last), so that a run that fails leaves the
// old table as it was. A text field is as wide as the widest value written
// to it, at least its given width, at most what the format holds (255
// characters for Paradox, 254 for dBase): no text is cut. A row that
// cannot be written (a text wider than the format holds, a value the field
// cannot hold, a repeated key) is reported through the user-interaction
// service with its label and the reason, and the table is written without
// it. Shows the progress texts of a statistic. Returns the table's path;
// raises Exception when the table cannot be made, filled or put in place
// (the old table then stays).
QString ZapisStatTabulku(const TCilTabulky& cil, const TStatTabulka& tabulka, const TStatusText& infoEdit);

// ---- the set of a statistic ------------------------------------------------------------------

class TStatistikaMN : public TLesniMnozina {
    KAVRA_CLASS(TStatistikaMN, TLesniMnozina)
public:
    static void DescribeClass(TClassBuilder<TStatistikaMN>& b);

    // The statistic is switched on; off when the set is made. While off,
    // PripoctiOddeleni and DoTabulky do nothing.
    bool ProvadetVypocet = false;

    // The compartment the next PripoctiOddeleni adds (not owned; one freed
    // elsewhere reads as none).
    TOddeleni* inputOddeleni() const;
    void SetInputOddeleni(TOddeleni* compartment);

    // Adds inputOddeleni to the items (when switched on and given one).
    void PripoctiOddeleni(const TStatusText& infoEdit = {});
    // Whether the set writes a table (the seed stands write none).
    virtual bool MaTabulku() const { return true; }
    // When switched on and given a table (cil not none): writes the set's
    // table there (ZapisStatTabulku) and returns its path; otherwise
    // nothing is written and the answer is empty. Raises Exception as
    // ZapisStatTabulku does.
    QString DoTabulky(const TCilTabulky* cil, const TStatusText& infoEdit = {});
    // The table of the items as they are (also while switched off).
    virtual TStatTabulka Tabulka() { return {}; }
    // What the statistic reads of each compartment (readplan.h): the levels
    // and the columns its items are computed from. A run over the unit
    // reads no more than its statistics declare. Everything by default.
    virtual TPlanReadPlan PlanCteni() const { return TPlanReadPlan(); }
    // The completing step of a run, after the last compartment (the
    // species of the target sets); nothing by default. May raise
    // Exception: the run tells it and writes the table as the set is.
    virtual void Dokonci(TLesniCelek& unit) { (void)unit; }

protected:
    // What PripoctiOddeleni does for a statistic that is on; nothing here.
    virtual void Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
    {
        (void)compartment;
        (void)infoEdit;
    }
    // The item with the key: found (letter case ignored) or made and
    // appended; it becomes the current item. Never none for a set of a
    // registered item class.
    TElement* PrvekKlice(const QString& key);
    // A new item appended after the others (no lookup); the current item.
    TElement* NovyPrvek();

private:
    quint32 m_input = 0;
};

// Shows a progress text when there is somewhere to show it.
inline void ShowStatus(const TStatusText& infoEdit, const QString& text)
{
    if (infoEdit) infoEdit(text);
}

// Where a storey of a compartment sits.
struct TPolohaEtaze {
    TOddeleni* odd = nullptr;
    TDilec* dil = nullptr;
    TPorost* por = nullptr;
    TPorostniSkupina* psk = nullptr;
    TEtaz* etaz = nullptr;
};
// Calls f(const TPolohaEtaze&) for every live storey of the compartment:
// its sub-compartments, their stands, their stand groups and their storeys,
// each set in its order.
template <class F> void ProKazdouEtaz(TOddeleni& c, F&& f)
{
    TPolohaEtaze at;
    at.odd = &c;
    TDilecMN* dilce = c.DilecMN();
    for (int i = 0; i < dilce->Count(); ++i) {
        if (!(at.dil = dilce->At(i))) continue;
        TPorostMN* porosty = at.dil->PorostMN();
        for (int k = 0; k < porosty->Count(); ++k) {
            if (!(at.por = porosty->At(k))) continue;
            TPorostniSkupinaMN* skupiny = at.por->PorostniSkupinaMN();
            for (int s = 0; s < skupiny->Count(); ++s) {
                if (!(at.psk = skupiny->At(s))) continue;
                TEtazMN* etaze = at.psk->EtazMN();
                for (int e = 0; e < etaze->Count(); ++e)
                    if ((at.etaz = etaze->At(e))) f(static_cast<const TPolohaEtaze&>(at));
            }
        }
    }
}

// ---- the run ----------------------------------------------------------------------------------

// The table file name of the set of a property ("plVek" for
// PlochyVEK_STMN); empty for a set without a table or another name.
QString StatTabulkaSady(const QString& property);

// Hands every compartment of the unit to visit, one at a time: each is
// loaded in turn through the unit and is the unit's held compartment while
// visit runs. prepare (may be none) is called once the unit is known to be
// readable and before the first compartment: it adds to the plan what the
// compartments are read by (the plan a caller set on the unit is added as
// well) and answers false to read nothing. The compartment the unit held is
// loaded again afterwards, read whole.
//
// Nothing is read, and false answered, when the unit has no readable source
// or the compartment held has changes not saved (loading the others would
// drop them): the user is told why as an error. Raises what loading a
// compartment or visit raises (the held compartment is loaded again all the
// same).
bool ProjdiOddeleniStatistik(TLesniCelek& unit, const std::function<bool(TPlanReadPlan&)>& prepare,
    const std::function<void(TOddeleni&)>& visit);

// Runs the statistics named (the unit's property names, letter case
// ignored) over every compartment of the unit and writes their tables into
// "vypocty" below the unit's source folder (created when missing), ".db"
// Paradox tables for a 1998 Paradox unit, ".dbf" dBase tables for a SQLite
// unit and one of the older Paradox set. A unit of another kind (exchange
// files, LHP 160 files, a server database) has no folder for tables: its
// statistics are computed into the sets all the same, no table is written
// and the user is told so. The sets named are freed and made anew first, so a run never adds
// to an earlier one; the age classes bring the rotation periods with them
// (their normal areas are made from them). Every compartment is loaded in
// turn through the unit and handed to every set; then the normal areas are
// completed and each set writes its table. The compartment the unit held
// is loaded again afterwards. The compartments of the run are read by what
// the statistics read (TStatistikaMN::PlanCteni), and by the plan a caller
// set on the unit as well. Returns the paths of the tables written, in
// the order of the names.
//
// Nothing is run, and the user is told why as an error, when a name is not
// a statistic of this program, the unit has no readable source, or the
// compartment held has changes not saved (loading the others would drop
// them). A table
// that cannot be written is reported and the others are written; it keeps
// its former content.
//
// The seed stands (UznanePorostyMN) write no table: they are fed with the
// selection tiskAB (TUznanePorostyMN::TiskAB) and stay in the unit's set for the
// reports.
QStringList ProvedStatistiky(
    TLesniCelek& unit, const QStringList& names, const TStatusText& infoEdit = {}, bool tiskAB = true);

// The script tool: Statistiky names the statistics (the unit's property
// names, separated by ";"; also the first positional argument); the unit
// is the tool's Input when that is one, else the current unit; TiskAB is
// the selection of the seed stands (true unless set). DoIt runs them
// (ProvedStatistiky), and Result lists the tables written, one path a
// line; the Output is the unit.
class TVypocetStatistik : public TResultTool {
    KAVRA_CLASS(TVypocetStatistik, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TVypocetStatistik>& b);
    void DoIt() override;
    QString NumberToPropertyName(int number) override;
    QString Statistiky;
    bool TiskAB = true;
};
