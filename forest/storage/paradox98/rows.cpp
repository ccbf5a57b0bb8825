/*
 * Finds, adds and deletes rows in the tables that one TOvr98 holds open. The nastav functions move
 * a table to the row of a record, the Pridej functions insert a row under the current row of the
 * parent table, and the Smaz functions delete from the children upwards. The current row of each
 * table is the shared state: a parent has to stand on the right row before its children are
 * touched. TRowSink98 maps plan levels to these functions, so the plan saver can drive them in its
 * own order. While the module has an id block, new identifiers are counted in memory under a lock;
 * otherwise they come from the counter table row by row.
 */
#include "forest/storage/paradox98/rows.h"

#include "forest/codes/text.h"
#include "forest/element/forestelement.h"
#include "forest/records/recordids.h"
#include "forest/records/records.h"
#include "forest/storage/paradox98/module.h"
#include "forest/storage/paradox98/upgrades.h"
#include "platform/errors/exception.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QFileInfo>
#include <QLockFile>

#include <cmath>
#include <limits>

using dx::tables::TDataSet;
using dx::tables::TDataSetState;
using dx::tables::TTable;

namespace {

// How Locate compares the designation once the search has landed. Exact lets blanks count, Trimmed
// ignores them at both ends, and Digits compares numbers, for which the search key carries a
// number as well.
enum class Compare { None, Exact, Trimmed, Digits };

// Null reads as 0, so a null cell equals a wanted value of 0. Other values are rounded to the
// nearest integer, not cut off.
qint64 IntOf(const dx::tables::TField& f) { return f.IsNull() ? 0 : qint64(std::llround(f.AsFloat())); }

// A row still in insert mode does not count, because it may not have its ID yet and a child could
// not be linked to it.
bool HasRow(TDataSet& t) { return t.Active() && !t.IsEmpty() && t.State() != TDataSetState::dsInsert; }

// The locate of algorithm "first row at or after the key, then compare".
bool Locate(TTable& t, TObecnyLesniPrvek& r, const char* designationColumn, Compare how, bool withId = true)
{
    if (!t.Active()) return false;
    PostIfEditing98(t);
    // The key values go by position: VAZBA, then the designation if there is one, then the ID. A
    // record with VAZBA 7, designation 12 and RId 40 searches for 7, 12, 40, so the index in use
    // has to order its columns the same way.
    QVariantList key {r.Vazba()};
    QVariant designation;
    if (how == Compare::Digits)
        designation = DigitsToIntSafe(r.Puvodni_oznaceni());
    else if (designationColumn)
        designation = r.Puvodni_oznaceni();
    if (designationColumn) key << designation;
    if (withId) key << r.RId();
    t.FindNearest(key);
    // RId -1 marks a record that has no row yet; damage rows carry no ID at
    // all, so their records are located by VAZBA and kind whatever RId is.
    if (t.IsEmpty() || (withId && r.RId() == -1)) return false;
    // The nearest row may belong to another parent or record, so each part is compared again. The
    // cursor has moved by now: after a false result the former current row is gone.
    if (IntOf(t.FieldByName(QStringLiteral("VAZBA"))) != r.Vazba()) return false;
    if (withId && IntOf(t.FieldByName(QStringLiteral("ID"))) != r.RId()) return false;
    if (!designationColumn) return true;
    const dx::tables::TField& f = t.FieldByName(QLatin1String(designationColumn));
    switch (how) {
    case Compare::Exact:
        return f.AsString() == r.Puvodni_oznaceni();
    case Compare::Trimmed:
        return f.AsString().trimmed() == r.Puvodni_oznaceni().trimmed();
    case Compare::Digits:
        return IntOf(f) == designation.toInt();
    case Compare::None:
        return true;
    }
    return false;
}

// Inserts a row linked to the current row of the parent and leaves it open, in edit or insert
// mode, for the caller to fill and post. A kind of -1 leaves N_Druh_vykonu untouched; T98::Count
// as parent means no link.
void Append(TOvr98& m, T98 level, T98 parent, int kind = -1)
{
    TTable& t = m.Table(level);
    TTable* master = parent == T98::Count ? nullptr : &m.Table(parent);
    // Checked before the insert, so a missing parent leaves the table unchanged.
    if (master && !HasRow(*master))
        throw Exception(
            QString::fromUtf8("Nelze přidat řádek do tabulky %1: chybí nadřízený řádek.").arg(t.TableName()));
    if (!t.Active()) t.Open();
    PostIfEditing98(t);
    t.Insert();
    if (master)
        t.FieldByName(QStringLiteral("VAZBA"))
            .SetAsString(master->FieldByName(QStringLiteral("ID")).AsString());
    // Set before the first post, so that the row never stands in the table without its kind.
    if (kind >= 0) t.FieldByName(QStringLiteral("N_Druh_vykonu")).SetAsInteger(kind);
    // Both branches cut the counter name to eight characters, so the block and the counter table
    // look up the same name.
    const char* counter = Ovr98TableInfo(level).counterName;
    if (counter && m.idBlock) {
        // As AssignIdFromIdTable gives it, from the save's block.
        t.FieldByName(QStringLiteral("ID")).SetAsInteger(m.idBlock->Next(QLatin1String(counter).left(8)));
        t.Post();
        // An empty view straight after the post means the new row does not show in it. The user is
        // told, but no exception is raised.
        if (t.IsEmpty())
            dx::ui::ui().message(QStringLiteral("Po přidání ID nejsou v tabulce \"") + t.TableName()
                + QStringLiteral(" žádné řádky."));
    } else if (counter) {
        AssignIdFromIdTable(m.Table(T98::ID), t, QLatin1String(counter).left(8));
    } else {
        // A row without an ID (damage) is told apart by its values alone: a
        // blank one posted now would stand in the table under its parent, a
        // second "row" of no kind, until its writer got to post it again.
        // It stays in insert mode and is posted once, whole, by its writer
        // (or cancelled when that fails).
        return;
    }
    // The post that stored the ID ended the insert; the row is opened again so that the caller can
    // set the other columns.
    if (t.State() == TDataSetState::dsBrowse) t.Edit();
}

// Walks the view from its first row to the first row that matches.
template <class Match> bool Walk(TTable& t, Match match)
{
    if (!t.Active()) return false;
    // Leaves the cursor on the match, which callers then read or delete. After a miss the former
    // position is not restored.
    for (t.First(); !t.Eof(); t.Next())
        if (match(t)) return true;
    return false;
}

void RunRange(TOvr98& m)
{
    // Without this hook the felling views keep whatever range they have.
    if (m.nastavSetrange1) m.nastavSetrange1(m);
}

}  // namespace

// Does nothing in browse mode, so callers need not check the state before they search, close or
// delete.
void PostIfEditing98(TDataSet& table)
{
    if (table.State() == TDataSetState::dsEdit || table.State() == TDataSetState::dsInsert) table.Post();
}

// ---- The identifiers of a save ----------------------------------------------------

TIdBlock98::TIdBlock98(TOvr98& m) : m_m(m) { }

// Stores the counters if Finish was not called. A destructor must not throw, so an error is
// dropped here; a caller that has to know of it calls Finish itself.
TIdBlock98::~TIdBlock98()
{
    try {
        Finish();
    } catch (const std::exception&) {
    }
}

namespace {
// Narrows the counter table to the row of one name. Range values are matched against the leading
// index fields, so TABULKA has to come first in the index.
void RangeOnName(TTable& counter, const QString& name)
{
    const QStringList fields = counter.IndexFields();
    if (fields.isEmpty() || fields.first().compare(QLatin1String("TABULKA"), Qt::CaseInsensitive) != 0)
        counter.SetIndexFieldNames(QStringLiteral("TABULKA"));
    counter.SetRange({name}, {name});
}
}  // namespace

// The first call takes the lock and keeps it until Finish; later calls only count in memory. With
// a stored counter of 41 two calls return 42 and 43, and Finish then writes 43 once.
qint32 TIdBlock98::Next(const QString& name)
{
    TTable& counter = m_m.Table(T98::ID);
    if (!m_lock) {
        const QString lockPath = IdCounterLockPath(counter);
        auto lock = std::make_unique<QLockFile>(lockPath);
        lock->setStaleLockTime(60000);
        // Waits up to 30 seconds. On failure m_lock stays empty, so a later call tries again from
        // the start.
        if (!lock->tryLock(30000))
            throw Exception(QStringLiteral("Čítač identifikátorů je zamčen jiným programem (") + lockPath
                + QStringLiteral("), identifikátor pro ") + name + QStringLiteral(" nelze přidělit."));
        // From here on m_lock marks the block as open; Finish does nothing without it.
        m_lock = std::move(lock);
        // Read again under the lock: another program may have moved it.
        PostIfEditing98(counter);
        counter.Close();
        counter.Open();
    }
    auto it = m_names.find(name);
    if (it == m_names.end()) {
        RangeOnName(counter, name);
        // A name used for the first time gets a counter row with 0, so its first identifier is 1.
        // The range is set again so that the new row is read through it.
        if (counter.IsEmpty()) {
            counter.Insert();
            counter.FieldByName(QStringLiteral("TABULKA")).SetAsString(name);
            counter.FieldByName(QStringLiteral("ID")).SetAsInteger(0);
            counter.Post();
            RangeOnName(counter, name);
        }
        counter.First();
        const dx::tables::TField& id = counter.FieldByName(QStringLiteral("ID"));
        const qint64 last = id.IsNull() ? 0 : id.AsInteger();
        // Tested while the value is still 64 bits wide, so the casts below cannot overflow. A
        // rejected name is not remembered.
        if (last < 0 || last >= std::numeric_limits<qint32>::max())
            throw Exception(QStringLiteral("Čítač identifikátorů tabulky ") + name
                + QStringLiteral(" má neplatnou hodnotu ") + QString::number(last) + QLatin1Char('.'));
        // The pair holds the stored value and the last one given out. They start equal, which
        // later tells Finish that nothing was used.
        it = m_names.emplace(name, std::make_pair(qint32(last), qint32(last))).first;
    }
    // The highest identifier given out is 2147483646, one below the largest qint32.
    if (it->second.second >= std::numeric_limits<qint32>::max() - 1)
        throw Exception(QStringLiteral("Čítač identifikátorů tabulky ") + name
            + QStringLiteral(" má neplatnou hodnotu ") + QString::number(it->second.second)
            + QLatin1Char('.'));
    return ++it->second.second;
}

// Writes the last number of each name back and releases the lock.
void TIdBlock98::Finish()
{
    if (!m_lock) return;
    // Both members are emptied before any write, so a second call, such as the destructor's, does
    // nothing. The local lock is released on leaving, also when a write throws, and otherwise only
    // after the last post.
    std::unique_ptr<QLockFile> lock = std::move(m_lock);
    std::map<QString, std::pair<qint32, qint32>> names;
    names.swap(m_names);
    TTable& counter = m_m.Table(T98::ID);
    for (const auto& [name, values] : names) {
        // No number was given out for this name, so its row stays as it is.
        if (values.first == values.second) continue;
        RangeOnName(counter, name);
        counter.First();
        counter.Edit();
        counter.FieldByName(QStringLiteral("ID")).SetAsInteger(values.second);
        counter.Post();
    }
}

// Blanks count here: a stored " 12" does not match a record with "12". nastavOddeleni_dleCisla
// compares by number instead.
bool nastavOddeleniObj(TOvr98& m, TObecnyLesniPrvek& r)
{
    return Locate(m.Table(T98::ODD), r, "ODD", Compare::Exact);
}
bool nastavDilecObj(TOvr98& m, TObecnyLesniPrvek& r)
{
    return Locate(m.Table(T98::DL), r, "DIL", Compare::Exact);
}
bool nastavPorostObj(TOvr98& m, TObecnyLesniPrvek& r)
{
    return Locate(m.Table(T98::Porost), r, "POR", Compare::Exact);
}
// Group and storey designations are compared without outer blanks, although the search key holds
// the text as the record has it.
bool nastavSkupinuObj(TOvr98& m, TObecnyLesniPrvek& r)
{
    return Locate(m.Table(T98::SK), r, "PSK", Compare::Trimmed);
}
bool nastavEtazObj(TOvr98& m, TObecnyLesniPrvek& r)
{
    return Locate(m.Table(T98::ETAZ), r, "ETAZ", Compare::Trimmed);
}
// A species has no designation to compare; VAZBA and ID alone decide.
bool nastavDrevinuObj(TOvr98& m, TObecnyLesniPrvek& r)
{
    return Locate(m.Table(T98::DR), r, nullptr, Compare::None);
}
// Of several damage rows with one kind under the same species, the first that the index yields is
// taken.
bool nastavPoskozeniObj(TOvr98& m, TObecnyLesniPrvek& r)
{
    return Locate(m.Table(T98::Poskoz), r, "DRUH_POSKOZENI", Compare::Digits, false);
}
bool nastavZalesneniObj1(TOvr98& m, TObecnyLesniPrvek& r)
{
    return Locate(m.Table(T98::Navrh1), r, "N_DRUH_VYKONU", Compare::Digits);
}
bool nastavBezlesiObj(TOvr98& m, TObecnyLesniPrvek& r)
{
    return Locate(m.Table(T98::BZL), r, "BZL", Compare::Digits);
}
bool nastavJinyPozemekObj(TOvr98& m, TObecnyLesniPrvek& r)
{
    return Locate(m.Table(T98::Jine), r, "JP", Compare::Digits);
}
bool nastavOstatniObj(TOvr98& m, TObecnyLesniPrvek& r)
{
    return Locate(m.Table(T98::OST), r, "OST", Compare::Digits);
}
bool nastavKategorie1Obj(TOvr98& m, TObecnyLesniPrvek& r)
{
    return Locate(m.Table(T98::PREKRYV1), r, nullptr, Compare::None);
}
bool nastavZvlStObj(TOvr98& m, TObecnyLesniPrvek& r)
{
    return Locate(m.Table(T98::ZvlSt), r, nullptr, Compare::None);
}

// Finds a compartment of the current unit by number. Spaces are dropped first, so "1 2" looks for
// 12. Text that is no integer throws, while a missing unit row or compartment returns false.
bool nastavOddeleni_dleCisla(TOvr98& m, const QString& number)
{
    QString digits = number;
    digits.remove(QLatin1Char(' '));
    bool ok = false;
    const qint64 wanted = digits.toLongLong(&ok);
    if (!ok) throw Exception(QString::fromUtf8("\"%1\" není platné celé číslo.").arg(number));
    TTable& lhc = m.Table(T98::LHC);
    if (!HasRow(lhc)) return false;
    const qint64 unit = IntOf(lhc.FieldByName(QStringLiteral("ID")));
    return Walk(m.Table(T98::ODD), [&](TTable& t) {
        return IntOf(t.FieldByName(QStringLiteral("VAZBA"))) == unit
            && IntOf(t.FieldByName(QStringLiteral("ODD"))) == wanted;
    });
}

namespace {
// Looks only through the rows the view shows at the moment, so its range has to follow the wanted
// storey beforehand. The kind is compared as text.
bool ProposalByCode(TTable& t, const QString& code, const char* kind)
{
    return Walk(t, [&](TTable& v) {
        return v.FieldByName(QStringLiteral("N_ZKRATKA_DREVINY")).AsString().trimmed() == code.trimmed()
            && v.FieldByName(QStringLiteral("N_DRUH_VYKONU")).AsString().trimmed() == QLatin1String(kind);
    });
}
bool ProposalById(TTable& t, int id, const char* kind)
{
    return Walk(t, [&](TTable& v) {
        return IntOf(v.FieldByName(QStringLiteral("ID"))) == id
            && v.FieldByName(QStringLiteral("N_DRUH_VYKONU")).AsString().trimmed() == QLatin1String(kind);
    });
}
}  // namespace

// 11 is the kind that PridejNavrhTV writes, and 10 below is the one PridejNavrhTO writes; the two
// have to stay in step.
bool nastavTezVychObj(TOvr98& m, const QString& code)
{
    return ProposalByCode(m.Table(T98::NAVRH), code, "11");
}
bool nastavTezVychObjID(TOvr98& m, int id) { return ProposalById(m.Table(T98::NAVRH), id, "11"); }
bool nastavTezObnObj(TOvr98& m, const QString& code)
{
    return ProposalByCode(m.Table(T98::TEZOB), code, "10");
}
bool nastavTezObnObjID(TOvr98& m, int id) { return ProposalById(m.Table(T98::TEZOB), id, "10"); }

// Copies ID and VAZBA of the current row into the record. With a closed or empty table, or one
// lacking either column, the record keeps its values. The caller gets no sign of whether anything
// was copied.
void PrevezmiIdAVazbu(TObecnyLesniPrvek& record, TDataSet& table)
{
    try {
        if (!table.Active() || table.IsEmpty()) return;
        dx::tables::TField* id = table.FindField(QStringLiteral("Id"));
        dx::tables::TField* vazba = table.FindField(QStringLiteral("Vazba"));
        if (!id || !vazba) return;
        record.SetRId(qint32(IntOf(*id)));
        record.SetVazba(qint32(IntOf(*vazba)));
    } catch (const std::exception&) {
    }
}

// The second level names the parent whose current row supplies VAZBA. A parent that was itself
// just appended with an ID is in edit mode, which HasRow accepts, so a whole branch can be added
// from the top down.
void PridejRadekOdd(TOvr98& m) { Append(m, T98::ODD, T98::LHC); }
void PridejRadekDil(TOvr98& m) { Append(m, T98::DL, T98::ODD); }
void PridejRadekPor(TOvr98& m) { Append(m, T98::Porost, T98::DL); }
void PridejRadekPS(TOvr98& m) { Append(m, T98::SK, T98::Porost); }
void PridejRadekEtaz(TOvr98& m) { Append(m, T98::ETAZ, T98::SK); }
void PridejRadekDrev(TOvr98& m) { Append(m, T98::DR, T98::ETAZ); }
void PridejRadekPosk(TOvr98& m) { Append(m, T98::Poskoz, T98::DR); }
// No kind is passed, so the writer of the row has to set N_DRUH_VYKONU, by which
// nastavZalesneniObj1 later finds it.
void PridejNavrh(TOvr98& m) { Append(m, T98::Navrh1, T98::ETAZ); }
void PridejNavrhTV(TOvr98& m) { Append(m, T98::NAVRH, T98::ETAZ, 11); }
void PridejNavrhTO(TOvr98& m) { Append(m, T98::TEZOB, T98::ETAZ, 10); }
void PridejRadekBezlesi(TOvr98& m) { Append(m, T98::BZL, T98::Porost); }
void PridejRadekJinyPozemek(TOvr98& m) { Append(m, T98::Jine, T98::Porost); }
void PridejRadekOstatni(TOvr98& m) { Append(m, T98::OST, T98::Porost); }
void PridejRadekPrekryv1(TOvr98& m) { Append(m, T98::PREKRYV1, T98::Porost); }
void PridejRadekZvlSt(TOvr98& m)
{
    TTable& t = m.Table(T98::ZvlSt);
    // The table file may not exist yet and has to be made before it can be opened.
    if (!QFileInfo(t.FilePath()).isFile()) VytvorTbZvlStZdroj(m);
    if (!t.Active()) t.Open();
    Append(m, T98::ZvlSt, T98::Porost);
}
void PridejRadekPOR_POZN(TOvr98& m) { Append(m, T98::POR_POZN, T98::Porost); }
void PridejRadekPS_POZN(TOvr98& m) { Append(m, T98::PS_POZN, T98::SK); }

// Empties what the view shows, opening the table if needed. The range or parent link in force
// decides which rows are lost, so it has to be right before the call.
void SmazVsechnyRadky(TDataSet& table)
{
    if (!table.Active()) table.Open();
    PostIfEditing98(table);
    // Row by row: a detail must lose only the rows it shows.
    while (!table.IsEmpty()) {
        table.Last();
        table.Delete();
    }
}

namespace {
// Deletes, from the last row, each row of the child table with `below`,
// then the current row of the table itself.
template <class Below> void DeleteWithChildren(TOvr98& m, T98 table, T98 child, Below below)
{
    TTable& c = m.Table(child);
    if (!c.Active()) c.Open();
    PostIfEditing98(c);
    // The loop ends only when the view is empty, so below() has to delete the current child row
    // each time.
    while (!c.IsEmpty()) {
        c.Last();
        below();
    }
    TTable& t = m.Table(table);
    PostIfEditing98(t);
    if (!t.IsEmpty()) t.Delete();
}
}  // namespace

// Deletes the current compartment with its whole branch. Each level clears its children while its
// own row is still current, because that row selects which children are shown.
void SmazOddeleni(TOvr98& m)
{
    DeleteWithChildren(m, T98::ODD, T98::DL, [&] { SmazDilec(m); });
}
void SmazDilec(TOvr98& m)
{
    DeleteWithChildren(m, T98::DL, T98::Porost, [&] { SmazPorost(m); });
}
// Written out rather than built on DeleteWithChildren, since several tables hang under a stand.
void SmazPorost(TOvr98& m)
{
    TTable& sk = m.Table(T98::SK);
    if (!sk.Active()) sk.Open();
    PostIfEditing98(sk);
    while (!sk.IsEmpty()) {
        sk.Last();
        SmazSkupinu(m);
    }
    // Everything else that hangs under the stand goes with it, stand groups
    // or not, so that no row is left pointing at a stand that is gone.
    SmazVsechnyRadky(m.Table(T98::Jine));
    SmazVsechnyRadky(m.Table(T98::OST));
    SmazVsechnyRadky(m.Table(T98::BZL));
    SmazVsechnyRadky(m.Table(T98::PREKRYV1));
    // The special-status table is made with the first status: without it
    // the stand has none.
    TTable& zvlSt = m.Table(T98::ZvlSt);
    // SmazVsechnyRadky would open a closed table, so the file has to be there first.
    if (zvlSt.Active() || QFileInfo(zvlSt.FilePath()).isFile()) SmazVsechnyRadky(zvlSt);
    SmazVsechnyRadky(m.Table(T98::POR_POZN));
    TTable& por = m.Table(T98::Porost);
    PostIfEditing98(por);
    if (!por.IsEmpty()) por.Delete();
}
void SmazSkupinu(TOvr98& m)
{
    TTable& etaz = m.Table(T98::ETAZ);
    if (!etaz.Active()) etaz.Open();
    PostIfEditing98(etaz);
    while (!etaz.IsEmpty()) {
        etaz.Last();
        SmazETAZ(m);
    }
    // The notes go while the group row still exists to select them.
    SmazVsechnyRadky(m.Table(T98::PS_POZN));
    TTable& sk = m.Table(T98::SK);
    PostIfEditing98(sk);
    if (!sk.IsEmpty()) sk.Delete();
}
// Unlike the levels above, this does not open a closed table; closed or empty, it does nothing.
// The children are cleared while the storey is still the current row.
void SmazETAZ(TOvr98& m)
{
    TTable& etaz = m.Table(T98::ETAZ);
    if (!etaz.Active() || etaz.IsEmpty()) return;
    SmazTV(m);
    SmazTO(m);
    SmazPror(m);
    SmazZal(m);
    SmazDreviny(m);
    PostIfEditing98(etaz);
    etaz.Delete();
}
void SmazTV(TOvr98& m)
{
    // The range is run again in each of these functions, so that each can also be called alone
    // after the storey has moved.
    RunRange(m);
    SmazVsechnyRadky(m.Table(T98::NAVRH));
}
void SmazTO(TOvr98& m)
{
    RunRange(m);
    SmazVsechnyRadky(m.Table(T98::TEZOB));
}
void SmazPror(TOvr98& m)
{
    RunRange(m);
    SmazVsechnyRadky(m.Table(T98::Pror));
}
void SmazZal(TOvr98& m)
{
    RunRange(m);
    SmazVsechnyRadky(m.Table(T98::ZAL));
}
void SmazDreviny(TOvr98& m)
{
    TTable& dr = m.Table(T98::DR);
    if (!dr.Active()) dr.Open();
    PostIfEditing98(dr);
    // Damage rows are shown for the current species only, so they are cleared species by species.
    // The species themselves go afterwards, which keeps deletions out of this walk.
    for (dr.First(); !dr.Eof(); dr.Next()) SmazPoskoz(m);
    SmazVsechnyRadky(dr);
}
void SmazPoskoz(TOvr98& m) { SmazVsechnyRadky(m.Table(T98::Poskoz)); }
// Deletes just the current row, so the caller has to have moved the table to it.
void SmazZalesneni(TOvr98& m)
{
    TTable& t = m.Table(T98::Navrh1);
    PostIfEditing98(t);
    if (!t.IsEmpty()) t.Delete();
}
void SmazJednoPoskozeni(TOvr98& m)
{
    TTable& t = m.Table(T98::Poskoz);
    PostIfEditing98(t);
    if (!t.IsEmpty()) t.Delete();
}
// Deletes one species of the current storey, its damage rows and its two felling rows. The result
// speaks of the species row alone: the felling rows are looked for even when the species is not
// found.
bool SmazDrevina(TOvr98& m, int speciesId, int idTV, int idTO)
{
    // The felling views show the current storey only once their range
    // follows it; whoever moved the storey may not have run it.
    RunRange(m);
    TTable& dr = m.Table(T98::DR);
    const bool found
        = Walk(dr, [&](TTable& t) { return IntOf(t.FieldByName(QStringLiteral("ID"))) == speciesId; });
    if (found) {
        // Has to come before the delete: afterwards the damage view would follow another species.
        SmazPoskoz(m);
        dr.Delete();
    }
    // Walk leaves the cursor on the match, so Delete removes that row; an ID not in the view
    // removes nothing.
    if (Walk(m.Table(T98::NAVRH),
            [&](TTable& t) { return IntOf(t.FieldByName(QStringLiteral("ID"))) == idTV; }))
        m.Table(T98::NAVRH).Delete();
    if (Walk(m.Table(T98::TEZOB),
            [&](TTable& t) { return IntOf(t.FieldByName(QStringLiteral("ID"))) == idTO; }))
        m.Table(T98::TEZOB).Delete();
    return found;
}
// Returns false, with nothing deleted, when the compartment has no row.
bool SmazOddeleniDleObjektu(TOvr98& m, TObecnyLesniPrvek& compartment)
{
    if (!nastavOddeleniObj(m, compartment)) return false;
    SmazOddeleni(m);
    return true;
}

// ---- The row sink of the compartment saver ----------------------------------------

T98 TableOfLevel(TPlanLevel level)
{
    switch (level) {
    case TPlanLevel::Oddeleni:
        return T98::ODD;
    case TPlanLevel::Dilec:
        return T98::DL;
    case TPlanLevel::Porost:
        return T98::Porost;
    case TPlanLevel::Prekryv:
        return T98::PREKRYV1;
    case TPlanLevel::ZvlSt:
        return T98::ZvlSt;
    case TPlanLevel::Bezlesi:
        return T98::BZL;
    case TPlanLevel::JinyPozemek:
        return T98::Jine;
    case TPlanLevel::Ostatni:
        return T98::OST;
    case TPlanLevel::Skupina:
        return T98::SK;
    case TPlanLevel::Etaz:
        return T98::ETAZ;
    case TPlanLevel::Zalesneni:
        return T98::Navrh1;
    case TPlanLevel::Drevina:
        return T98::DR;
    case TPlanLevel::Poskozeni:
        return T98::Poskoz;
    default:
        break;
    }
    // Append and Delete of the sink count on this exception for levels without a table.
    throw Exception(QString::fromUtf8("Záznam nemá tabulku v sadě tabulek 1998."));
}

namespace {

void DeleteCurrentRow(TTable& t)
{
    PostIfEditing98(t);
    if (!t.IsEmpty()) t.Delete();
}

}  // namespace

// A level without a table counts as not found here, whereas Append and Delete throw for it.
bool TRowSink98::Locate(TLesniPrvek& r)
{
    switch (PlanLevelOf(r)) {
    case TPlanLevel::Oddeleni:
        return nastavOddeleniObj(m_m, r);
    case TPlanLevel::Dilec:
        return nastavDilecObj(m_m, r);
    case TPlanLevel::Porost:
        return nastavPorostObj(m_m, r);
    case TPlanLevel::Prekryv:
        return nastavKategorie1Obj(m_m, r);
    case TPlanLevel::ZvlSt:
        return nastavZvlStObj(m_m, r);
    case TPlanLevel::Bezlesi:
        return nastavBezlesiObj(m_m, r);
    case TPlanLevel::JinyPozemek:
        return nastavJinyPozemekObj(m_m, r);
    case TPlanLevel::Ostatni:
        return nastavOstatniObj(m_m, r);
    case TPlanLevel::Skupina:
        return nastavSkupinuObj(m_m, r);
    case TPlanLevel::Etaz:
        if (!nastavEtazObj(m_m, r)) return false;
        // The proposal views show the storey's rows.
        m_m.NastavRozsahyNavrhu();
        return true;
    case TPlanLevel::Zalesneni:
        return nastavZalesneniObj1(m_m, r);
    case TPlanLevel::Drevina:
        return nastavDrevinuObj(m_m, r);
    case TPlanLevel::Poskozeni:
        return nastavPoskozeniObj(m_m, r);
    default:
        return false;
    }
}

// Refuses any record: this sink finds, adds and deletes rows but does not fill them.
void TRowSink98::Write(TLesniPrvek& r)
{
    throw Exception(QString::fromUtf8("Řádek záznamu %1 zde nelze zapsat.").arg(PlanRecordLabel(r)));
}

// Adds the row under the current parent and returns its identity. The row stays open for its
// writer, so it is not finished when this returns.
TPlanRowIdentity TRowSink98::Append(TLesniPrvek& r)
{
    const TPlanLevel level = PlanLevelOf(r);
    switch (level) {
    case TPlanLevel::Oddeleni:
        PridejRadekOdd(m_m);
        break;
    case TPlanLevel::Dilec:
        PridejRadekDil(m_m);
        break;
    case TPlanLevel::Porost:
        PridejRadekPor(m_m);
        break;
    case TPlanLevel::Prekryv:
        PridejRadekPrekryv1(m_m);
        break;
    case TPlanLevel::ZvlSt:
        PridejRadekZvlSt(m_m);
        break;
    case TPlanLevel::Bezlesi:
        PridejRadekBezlesi(m_m);
        break;
    case TPlanLevel::JinyPozemek:
        PridejRadekJinyPozemek(m_m);
        break;
    case TPlanLevel::Ostatni:
        PridejRadekOstatni(m_m);
        break;
    case TPlanLevel::Skupina:
        PridejRadekPS(m_m);
        break;
    case TPlanLevel::Etaz:
        PridejRadekEtaz(m_m);
        break;
    case TPlanLevel::Zalesneni:
        PridejNavrh(m_m);
        break;
    case TPlanLevel::Drevina:
        PridejRadekDrev(m_m);
        break;
    case TPlanLevel::Poskozeni:
        PridejRadekPosk(m_m);
        break;
    default:
        TableOfLevel(level);  // throws
    }
    TTable& t = m_m.Table(TableOfLevel(level));
    TPlanRowIdentity id;
    // A column that the table lacks leaves the default in the identity.
    if (dx::tables::TField* f = t.FindField(QStringLiteral("ID"))) id.id = qint32(IntOf(*f));
    if (dx::tables::TField* f = t.FindField(QStringLiteral("VAZBA"))) id.vazba = qint32(IntOf(*f));
    return id;
}

// Acts on the current row, so Locate has to come first. A species is the exception, as it is
// looked up by its own ID within the current storey.
void TRowSink98::Delete(TLesniPrvek& r)
{
    const TPlanLevel level = PlanLevelOf(r);
    switch (level) {
    case TPlanLevel::Oddeleni:
        SmazOddeleni(m_m);
        return;
    case TPlanLevel::Dilec:
        SmazDilec(m_m);
        return;
    case TPlanLevel::Porost:
        SmazPorost(m_m);
        return;
    case TPlanLevel::Skupina:
        SmazSkupinu(m_m);
        return;
    case TPlanLevel::Etaz:
        SmazETAZ(m_m);
        return;
    case TPlanLevel::Drevina: {
        auto& species = static_cast<TDrevina&>(r);
        // The two felling rows are found by the IDs kept in the species record. When the species
        // row is missing this throws, though matching felling rows are already deleted by then.
        if (!SmazDrevina(m_m, species.RId(), species.m_c.FId_TV, species.m_c.FId_TO))
            throw Exception(
                QString::fromUtf8("Řádek dřeviny %1 se nepodařilo smazat.").arg(species.CeleOznaceni()));
        return;
    }
    default:
        // These levels have no child rows to clear, so removing the current row is enough.
        DeleteCurrentRow(m_m.Table(TableOfLevel(level)));
        return;
    }
}

// ---- The deletion pass ---------------------------------------------------------

bool SmazPresunDoSmazOddeleni(TOvr98& m, TOddeleni& compartment)
{
    return SmazPresunDoSmazOddeleni(m, compartment, nullptr);
}

// Runs the saver's deletion pass over the compartment. A caller that passes processedSets gets the
// sets back still filled and empties them itself; with null they are emptied here.
bool SmazPresunDoSmazOddeleni(TOvr98& m, TOddeleni& compartment, std::vector<TLesniMnozina*>* processedSets)
{
    TRowSink98 sink(m);
    std::vector<TLesniMnozina*> processed;
    const bool ok = TPlanSaver(sink).DeletePass(compartment, processedSets ? *processedSets : processed);
    // The local list stays empty when the caller supplied its own. The sets are cleared whatever
    // the pass returned.
    for (TLesniMnozina* set : processed) set->SmazVsechnyPrvkyVMnozine();
    return ok;
}
