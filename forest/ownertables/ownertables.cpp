/*
 * Writes the owners of a forest unit to dBase and Paradox tables and puts the finished files into
 * a folder all together or not at all. A Zapis function describes its columns, fills its tables in
 * a temporary subfolder through TNoveTabulky, closes them and calls Presun, which moves them under
 * the protection of a journal. Obnov undoes a move that stopped half-way and runs before a new
 * write starts. PrepocitejMajitele refreshes the areas and felling figures kept in an owner, which
 * the tables then read, so it has to run before the write that should show them.
 */
#include "forest/ownertables/ownertables.h"

#include "core/text/textutils.h"
#include "forest/codes/numbers.h"
#include "forest/records/owners.h"
#include "forest/records/records.h"
#include "forest/unit/lesnicelek.h"
#include "platform/errors/exception.h"
#include "platform/tables/tables.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

using dx::tables::TFieldDef;
using dx::tables::TFieldType;
using dx::tables::TIndexDef;
using dx::tables::TTable;

namespace {

// How a field takes its value from an owner (or a stand entry).
enum class TDruhHodnoty {
    text,     // the property's text
    cislo,    // a whole number of the owner (m_c)
    plocha,   // a float of the owner
    textInt,  // the property's text converted to a whole number (refused when it is none)
    datum,    // the property's text, converted by the table
};

// One column of a table and where its value comes from: the column's name, type and width, then
// the owner's property and the way it is converted. The width counts only for text columns.
// Definice reads the first three members, Nastav the name and the last two.
struct TPole {
    const char* jmeno;
    TFieldType typ;
    int sirka;
    const char* properta;
    TDruhHodnoty druh;
};

constexpr TFieldType S = TFieldType::ftString;
constexpr TFieldType I = TFieldType::ftInteger;
constexpr TFieldType F = TFieldType::ftFloat;
constexpr TFieldType D = TFieldType::ftDate;
using enum TDruhHodnoty;

// Text fields declared without a width get the widest dBase text.
constexpr int kBezSirky = 254;

// The last fields of the full dBase table and of the Paradox owner table,
// alike in both.
const TPole kSpolecnyKonec[] = {
    {"CJ_ROZHOD", S, 15, "CJ_ROZHOD_C", text},
    {"NAHRADA", S, 15, "NAHRADA_C", text},
    {"POZN", S, 80, "POZN_C", text},
    {"UZIV", S, 15, "UZIV_C", text},
    {"DOHODA", S, 50, "DOHODA_C", text},
    {"TEZB_VYCH", I, 0, "TEZB_VYCH_C", cislo},
    {"ZAS_CEL", I, 0, "ZAS_CEL_C", cislo},
};

// The full dBase table: these, the common last fields, then the stands.
const TPole kMajiteleDbfZacatek[] = {
    {"MAJ_DRUH", S, 2, "MAJ_DRUH_C", text},
    {"MAJ_KOD", S, 10, "MAJ_KOD_C", text},
    {"KU_KOD", S, 255, "KU_KOD_C", text},
    {"MAJ_NAZ", S, 255, "MAJ_NAZ_C1", text},
    {"MAJ_NAZ2", S, 255, "MAJ_NAZ_C2", text},
    {"CJOU", S, 100, "CjOU_C", text},
    {"LV", S, 50, "LV_C", text},
    {"PARCIS", S, 50, "PARCIS_C", text},
    {"PARPOD", S, 50, "PARPOD_C", text},
    {"PARDIL", S, 50, "PARDIL_C", text},
    {"PARVYM", S, 50, "PARVYM_C", text},
    {"DRUH_POZ", S, 25, "DRUH_POZ_C", text},
    {"PUPFL", S, 25, "PUPFL_C", text},
    {"TEZB_VYP", I, 0, "TEZB_VYP_C", cislo},
    {"TEZB_MAX", I, 0, "TEZB_MAX_C", cislo},
    {"LesniPoz", F, 0, "LesniPoz_C", plocha},
    {"JinePoz", F, 0, "JinePoz_C", plocha},
    {"RodneCis", S, 100, "RodneCis_C", text},
    {"JmePrijm", S, 255, "JmePrijm_C", text},
    {"ICO", S, 14, "ICO_C", text},
    {"ObchodJm", S, 30, "ObchodJm_C", text},
    {"Zastupce", S, 30, "Zastupce_C", text},
    {"PSC", I, 0, "PSC_C", cislo},
    {"AdrObec", S, 255, "AdrObec_C", text},
    {"AdrUlice", S, 255, "AdrUlice_C", text},
    {"AdrCDomu", S, 255, "AdrCDomu_C", text},
    {"Obec", S, 255, "Obec_C", text},
    {"OSTATNI", S, 100, "OSTATNI_C", text},
    {"KOD", I, 0, "KOD_C", cislo},
    {"DOPLKOD", I, 0, "DOPLKOD_C", cislo},
    {"CISJEDN", S, 15, "CISJEDN_C", text},
    {"DATVYDANI", S, kBezSirky, "DATVYDANI_C", text},
    {"UZIVATEL", S, 255, "UZIVATEL_C", text},
    {"ZADATEL", S, 255, "ZADATEL_C", text},
    {"CISORG", S, 12, "CISORG_C", text},
    {"ODB_SPR", S, 12, "ODB_SPR_C", text},
    {"NAJDATE", S, kBezSirky, "NAJDATE_C", text},
    {"NAJPLAT", S, kBezSirky, "NAJPLAT_C", text},
};

// Kept apart from the common last fields because only the dBase table ends with it.
const TPole kPorosty[] = {{"POROSTY", S, 255, "NamePorostu", text}};

// The Paradox owner table: these, then the common last fields.
const TPole kTbSepMajZacatek[] = {
    {"MAJ_DRUH", I, 0, "MAJ_DRUH_C", textInt},
    {"MAJ_KOD", I, 0, "MAJ_KOD_C0", textInt},
    {"LV", I, 0, "LV_C", textInt},
    {"TEZB_VYP", I, 0, "TEZB_VYP_C", cislo},
    {"TEZB_MAX", I, 0, "TEZB_MAX_C", cislo},
    {"LesniPoz", F, 0, "LesniPoz_C", plocha},
    {"JinePoz", F, 0, "JinePoz_C", plocha},
    {"RodneCis", S, 14, "RodneCis_C", text},
    {"JmePrijm", S, 30, "JmePrijm_C", text},
    {"ICO", S, 14, "ICO_C", text},
    {"ObchodJm", S, 30, "ObchodJm_C", text},
    {"Zastupce", S, 30, "Zastupce_C", text},
    {"PSC", I, 0, "PSC_C", cislo},
    {"AdrObec", S, 35, "AdrObec_C", text},
    {"AdrUlice", S, 35, "AdrUlice_C", text},
    {"AdrCDomu", S, 10, "AdrCDomu_C", text},
    {"Obec", S, 35, "Obec_C", text},
    {"OSTATNI", S, 100, "OSTATNI_C", text},
    {"KOD", I, 0, "KOD_C", cislo},
    {"DOPLKOD", I, 0, "DOPLKOD_C", cislo},
    {"CISJEDN", S, 15, "CISJEDN_C", text},
    {"DATVYDANI", D, 0, "DATVYDANI_C", datum},
    {"UZIVATEL", S, 30, "UZIVATEL_C", text},
    {"ZADATEL", S, 30, "ZADATEL_C", text},
    {"CISORG", S, 12, "CISORG_C", text},
    {"ODB_SPR", S, 12, "ODB_SPR_C", text},
    {"NAJDATE", D, 0, "NAJDATE_C", datum},
    {"NAJPLAT", D, 0, "NAJPLAT_C", datum},
};

// Joins the parts in the order given, which becomes the order of the columns in the table.
std::vector<TPole> Spoj(std::initializer_list<std::span<const TPole>> casti)
{
    std::vector<TPole> out;
    for (std::span<const TPole> c : casti) out.insert(out.end(), c.begin(), c.end());
    return out;
}

// The same list defines the table and later fills its rows, so a column added to one of the arrays
// needs no second change elsewhere.
const std::vector<TPole> kMajiteleDbf = Spoj({kMajiteleDbfZacatek, kSpolecnyKonec, kPorosty});
const std::vector<TPole> kTbSepMaj = Spoj({kTbSepMajZacatek, kSpolecnyKonec});

std::vector<TFieldDef> Definice(std::span<const TPole> pole)
{
    std::vector<TFieldDef> defs;
    for (const TPole& p : pole) {
        TFieldDef d;
        d.Name = QLatin1String(p.jmeno);
        d.DataType = p.typ;
        // Widths belong to text columns only; a number or date column gets 0 whatever its entry
        // says.
        d.Size = p.typ == S ? p.sirka : 0;
        defs.push_back(d);
    }
    return defs;
}

// Definitions for the tables whose columns are all text, where numbers are written already
// formatted.
std::vector<TFieldDef> Texty(std::initializer_list<std::pair<const char*, int>> pole)
{
    std::vector<TFieldDef> defs;
    for (const auto& [jmeno, sirka] : pole) {
        TFieldDef d;
        d.Name = QLatin1String(jmeno);
        d.DataType = S;
        d.Size = sirka;
        defs.push_back(d);
    }
    return defs;
}

// Names the owner in error messages by code and name, both quoted: code 12 and name Obec give "12"
// "Obec".
QString Popis(Tmajetky& m)
{
    return QStringLiteral("\"") + m.Text(Tmajetky::kMAJ_KOD_C) + QStringLiteral("\" \"")
        + m.Text(Tmajetky::kMAJ_NAZ_C) + QStringLiteral("\"");
}

// A whole number from a text ("" is none); raises naming the owner when the
// text is no whole number, so that "12.5" never becomes 125.
std::optional<qint64> CeleCislo(const QString& text, Tmajetky& m, const char* pole)
{
    const QString t = text.trimmed();
    // A blank text is no error: the caller gets no value and leaves the field unset.
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    // " 12 " passes as 12, while "12.5", "12a" and a number beyond 64 bits are refused. The
    // message quotes the text untrimmed, as the owner holds it.
    if (!ok)
        throw Exception(QString::fromUtf8("U majitele %1 není hodnota \"%2\" do kolonky %3 celé číslo.")
                            .arg(Popis(m), text, QLatin1String(pole)));
    return v;
}

// Fills one field of the row being added, so it has to run between Append and Post. The field is
// found by the column's name and the value by the property's name.
void Nastav(TTable& t, const TPole& p, Tmajetky& m)
{
    dx::tables::TField& f = t.FieldByName(QLatin1String(p.jmeno));
    switch (p.druh) {
    case text:
    case datum: {
        const QString v = m.GetPropertyStringByName(QLatin1String(p.properta));
        // A blank date is left unset instead of being handed to the table for conversion; a plain
        // text is written even when it is empty.
        if (!v.trimmed().isEmpty() || p.druh == text) f.SetAsString(v);
        break;
    }
    case cislo:
        f.SetAsInteger(m.GetPropertyLongIntByName(QLatin1String(p.properta)));
        break;
    case plocha:
        f.SetAsFloat(m.GetPropertyFloatByName(QLatin1String(p.properta)));
        break;
    case textInt:
        // The message of a refused value names the table's column, not the owner's property.
        if (auto v = CeleCislo(m.GetPropertyStringByName(QLatin1String(p.properta)), m, p.jmeno))
            f.SetAsLargeInt(*v);
        break;
    }
}

// ---- replacing files all or nothing ----------------------------------------------------------
//
// The journal ".vymena-majitelu" of a folder holds a list "seznam" of the
// names a replacement touches: "+name" for an older file kept in the
// journal (a hard link, or a copy), "-name" for a new name that had no
// older file. It is made complete as ".vymena-majitelu.tmp" and renamed,
// before the first new file moves; it goes after the last one. A journal
// found means a replacement stopped in between: the older files go back.

constexpr char kZurnal[] = ".vymena-majitelu";
constexpr char kSeznam[] = "seznam";

// The hook lives inside a function, so it is constructed on first use and does not depend on the
// start-up order of other globals.
std::function<void(const char*, int)>& StepHook()
{
    static std::function<void(const char*, int)> hook;
    return hook;
}

// Reports a step of the replacement when a hook is set. An exception from the hook during "moved"
// is treated like a failed move and rolled back at once; one during "journal" leaves the journal
// in the folder for the next Obnov.
void Krok(const char* step, int index)
{
    if (StepHook()) StepHook()(step, index);
}

[[noreturn]] void Selhani(const QString& path)
{
    throw Exception(QString::fromUtf8("Soubor \"%1\" nelze uložit.").arg(QDir::toNativeSeparators(path)));
}

// Makes what was written to the file or folder durable.
void Synchronizuj(const QString& path)
{
    // Opening for reading is enough for fsync and is the only way to open a folder. A path that
    // cannot be opened is passed over without an error.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Uses rename of the C library because it replaces an existing target in one step, whereas
// QFile::rename refuses when the target exists. Both paths have to be on one file system.
void Prejmenuj(const QString& from, const QString& to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) Selhani(to);
}

// Removes a journal folder, finished or still under its temporary name. A missing one is fine; one
// that cannot be removed raises.
void SmazZurnal(const QDir& folder, const QString& name)
{
    QDir z(folder.filePath(name));
    // A link is no journal of ours: it goes, what it names stays.
    if (QFileInfo(z.path()).isSymLink()) {
        if (!QFile::remove(z.path())) Selhani(z.path());
        return;
    }
    if (!z.exists()) return;
    if (!z.removeRecursively()) Selhani(z.path());
    // The removal itself has to reach the disk: a journal that came back after a power cut would
    // make the next Obnov undo a finished replacement.
    Synchronizuj(folder.path());
}

// A name from the journal's list: a file of one of the owner tables
// (whatever its extension), so that a journal put there by anybody else
// touches nothing more.
bool BezpecneJmeno(const QString& name)
{
    // Slashes and a leading dot are refused, so a listed name can neither leave the folder nor
    // reach the journal itself.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))) return false;
    // Only the part before the first dot is compared, without regard to case: "majitele.dbf"
    // passes, "MajiteleX.DBF" does not. A newly added table needs its name here, or Obnov will
    // skip its files.
    const QString base = name.section(QLatin1Char('.'), 0, 0);
    for (const char* t :
        {"Majitele", "VLNad3HA", "VLDO3HA", "MajitTezb", "Nad3HaKuLV", "TBSepMaj", "TBMajPor"})
        if (base.compare(QLatin1String(t), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Puts the older files back and returns true when a journal was found and worked through. It may
// itself be stopped and run again: an older file already moved back is no longer in the journal
// and is skipped, a new file already deleted is skipped too, and the journal goes only at the end.
bool Obnov(const QString& folderPath)
{
    const QDir folder(folderPath);
    SmazZurnal(folder, QLatin1String(kZurnal) + QStringLiteral(".tmp"));  // nothing moved yet
    const QDir z(folder.filePath(QLatin1String(kZurnal)));
    // A link in the journal's place is removed and not followed, and counts as no journal.
    if (QFileInfo(z.path()).isSymLink()) {
        SmazZurnal(folder, QLatin1String(kZurnal));
        return false;
    }
    if (!z.exists()) return false;
    QFile seznam(z.filePath(QLatin1String(kSeznam)));
    // Without the list nobody knows what to put back, so the journal stays and the caller gets an
    // error instead of a half-restored folder.
    if (!seznam.open(QIODevice::ReadOnly))
        throw Exception(QString::fromUtf8("Záznam o výměně tabulek \"%1\" nelze přečíst.")
                            .arg(QDir::toNativeSeparators(seznam.fileName())));
    const QStringList radky
        = QString::fromUtf8(seznam.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    seznam.close();
    for (const QString& r : radky) {
        // The first character is the sign: "+Majitele.DBF" becomes the name Majitele.DBF.
        const QString name = r.mid(1);
        if (!BezpecneJmeno(name)) continue;
        if (r.startsWith(QLatin1Char('-'))) {
            // A new file without a predecessor has nothing to return to, so undoing it means
            // deleting it.
            const QString f = folder.filePath(name);
            if (QFileInfo::exists(f) && !QFile::remove(f)) Selhani(f);
        } else if (r.startsWith(QLatin1Char('+')) && QFileInfo(z.filePath(name)).isFile()
            && !QFileInfo(z.filePath(name)).isSymLink()) {
            // The rename overwrites the new file of that name, if it had already arrived.
            Prejmenuj(z.filePath(name), folder.filePath(name));
        }
    }
    // The restored names have to be on disk before the journal goes, as nothing could repeat the
    // work afterwards.
    Synchronizuj(folder.path());
    SmazZurnal(folder, QLatin1String(kZurnal));
    return true;
}

// Moves the files of the temporary folder into the folder, all or nothing.
// Files of the same names in another letter case go, so that the table
// layer finds the new ones.
void PresunVse(const QString& temp, const QString& folderPath)
{
    const QDir folder(folderPath);
    // An old journal has to be settled before a new one takes its name; this also clears a
    // leftover temporary journal, on which the mkdir below would fail.
    Obnov(folderPath);
    const QStringList nove = QDir(temp).entryList(QDir::Files | QDir::Hidden);
    const QString tmpName = QLatin1String(kZurnal) + QStringLiteral(".tmp");
    const QDir zt(folder.filePath(tmpName));
    if (!folder.mkdir(tmpName)) Selhani(zt.path());
    // The second list collects older files whose names differ from the new ones in letter case
    // only.
    QStringList seznam, jinaVelikost;
    const QStringList stare = folder.entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : nove) {
        // Becomes true only for an older file of exactly the new name. With an old MAJITELE.DBF
        // and a new Majitele.DBF it stays false, and the list gets both "+MAJITELE.DBF" and
        // "-Majitele.DBF".
        bool bylo = false;
        for (const QString& s : stare) {
            if (s.compare(name, Qt::CaseInsensitive) != 0) continue;
            bylo = bylo || s == name;
            const QByteArray from = QFile::encodeName(folder.filePath(s));
            const QByteArray to = QFile::encodeName(zt.filePath(s));
            // A hard link is enough to keep the old contents, because the later rename replaces
            // the entry in the folder and does not write into the file. Where linking fails, a
            // copy is made.
            if (::link(from.constData(), to.constData()) != 0
                && !QFile::copy(folder.filePath(s), zt.filePath(s)))
                Selhani(zt.filePath(s));
            seznam << QLatin1Char('+') + s;
            if (s != name) jinaVelikost << s;
        }
        if (!bylo) seznam << QLatin1Char('-') + name;
    }
    {
        QFile f(zt.filePath(QLatin1String(kSeznam)));
        // Written only after all older files are kept, and closed before the journal is renamed.
        if (!f.open(QIODevice::WriteOnly)
            || f.write((seznam.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0 || !f.flush())
            Selhani(f.fileName());
        ::fsync(f.handle());
    }
    Synchronizuj(zt.path());
    // The turning point: before this rename the folder's tables are untouched and a leftover is
    // simply deleted; after it Obnov can take everything back. The journal's contents are
    // therefore synchronised first and the rename right after.
    Prejmenuj(zt.path(), folder.filePath(QLatin1String(kZurnal)));
    Synchronizuj(folder.path());
    Krok("journal", 0);
    try {
        int i = 0;
        for (const QString& name : nove) {
            // Replaces an older file of the same name in one step, so that name is at no moment
            // missing.
            Prejmenuj(QDir(temp).filePath(name), folder.filePath(name));
            Krok("moved", i++);
        }
        // These older files have other names than the new ones, so no rename above has replaced
        // them; left in place, they would give the table layer two candidates.
        for (const QString& s : jinaVelikost)
            if (!QFile::remove(folder.filePath(s))) Selhani(folder.filePath(s));
        Synchronizuj(folder.path());
    } catch (...) {
        // The journal is still complete here, so a failed move or removal takes the same way back
        // as an interrupted run, and the caller still learns the cause.
        Obnov(folderPath);
        throw;
    }
    // The replacement counts as finished only once the journal is gone; until then the next Obnov
    // would bring the older files back.
    SmazZurnal(folder, QLatin1String(kZurnal));
    Krok("done", 0);
}

// Tables made in a temporary folder beside their place, moved in together
// once all are whole.
class TNoveTabulky {
public:
    // The temporary folder lies inside the target folder, so the final renames stay on one file
    // system. QTemporaryDir deletes it with this object, which is how a write that fails or is
    // broken off leaves no half-made tables behind.
    explicit TNoveTabulky(const QString& folder)
        : m_folder(folder), m_temp(QDir(folder).filePath(QStringLiteral(".majitele-XXXXXX")))
    {
        if (!QDir(folder).exists() || !m_temp.isValid())
            throw Exception(
                QString::fromUtf8("Ve složce \"%1\" nelze zapisovat.").arg(QDir::toNativeSeparators(folder)));
        // A replacement stopped before goes back first.
        Obnov(folder);
    }
    // Creates the table and opens it.
    void Vytvor(TTable& t, const QString& name, bool dbase, const std::vector<TFieldDef>& defs,
        const std::vector<TIndexDef>& indexy = {})
    {
        // The table is created under the temporary folder from the definitions given, and stays
        // open for adding rows. The caller has to close it before Presun.
        t.SetDatabaseName(m_temp.path());
        t.SetTableName(name);
        t.SetTableType(dbase ? TTable::TTableType::ttDBase : TTable::TTableType::ttParadox);
        t.SetFieldDefs(defs);
        t.CreateTable(indexy);
        t.Open();
    }
    // Call it once, after all tables are filled and closed; tables created by one object move
    // together.
    void Presun() { PresunVse(m_temp.path(), m_folder); }
    // The path of the table as the table layer named its file.
    QString Cesta(const QString& name) const
    {
        // The file may carry the name in another letter case than the one asked for. The search
        // covers the target folder, not the temporary one; when nothing matches, the path is built
        // from the name as asked.
        for (const QString& f : QDir(m_folder).entryList(QDir::Files))
            if (f.compare(name, Qt::CaseInsensitive) == 0) return QDir(m_folder).filePath(f);
        return QDir(m_folder).filePath(name);
    }

private:
    QString m_folder;
    QTemporaryDir m_temp;
};

// One row per admitted owner; the progress after each owner.
template <class Radek>
TZapisTabulky ZapisPoMajitelich(TmajetkyMN& owners, const QString& folder, const QString& name,
    const std::vector<TFieldDef>& defs, const TPrubehMajitelu& prubeh, Radek radek)
{
    // The callback adds and posts its own row and returns whether it did, which is what the row
    // count follows. An owner it passes over still counts for the progress.
    TZapisTabulky vysledek;
    vysledek.soubor = QDir(folder).filePath(name);
    TNoveTabulky nove(folder);
    {
        // Declared after the new-tables object and in its own block: the table is closed before
        // the move, and on an early return it is destroyed before the temporary folder is.
        TTable t;
        nove.Vytvor(t, name, true, defs);
        const int pocet = owners.Count();
        for (int i = 0; i < pocet; ++i) {
            auto* m = dynamic_cast<Tmajetky*>(owners.Get(i));
            if (!m) continue;
            if (radek(t, *m)) ++vysledek.radku;
            // A progress function that returns false breaks the write off. Nothing is moved then,
            // so the folder keeps its older table, while the row count tells how many rows had
            // been made.
            if (prubeh && !prubeh(i + 1, pocet, *m)) {
                vysledek.prerusen = true;
                vysledek.soubor = nove.Cesta(name);
                return vysledek;
            }
        }
        t.Close();
    }
    nove.Presun();
    vysledek.soubor = nove.Cesta(name);
    return vysledek;
}

}  // namespace

// An empty path is refused first, because QDir would take it as the current folder.
bool ObnovTabulkyMajitelu(const QString& folder) { return !folder.isEmpty() && Obnov(folder); }

// An empty function switches the reports off again.
void SetOwnerTablesStepHook(std::function<void(const char* step, int index)> hook)
{
    StepHook() = std::move(hook);
}

// Forest and other land together. The three-hectare test and the PUPFL column of the text tables
// both use this sum.
double PlochaMajitele(Tmajetky& owner)
{
    return owner.GetPropertyFloatByName(QStringLiteral("LesniPoz_C"))
        + owner.GetPropertyFloatByName(QStringLiteral("JinePoz_C"));
}

// The limit lies just under three: 2.999 is not over it, while 2.9995 and exactly 3 are.
bool JeNad3Ha(double plocha) { return plocha > 2.999; }

// The result starts with a space, which counts towards the width. With designations of five
// characters and a width of 250 each takes 6, so 41 fit and fill 246.
QString PorostyMajitele(Tmajetky& owner, int sirka)
{
    // The owner's stands as the owners' grid lists them, however many: as
    // many whole designations as the width holds.
    QString seznam;
    TMajPoPorostechMN* porosty = owner.MajPoPorostechMN();
    for (int i = 0; porosty && i < porosty->Count(); ++i) {
        auto* p = dynamic_cast<TMajPoPorostech*>(porosty->Get(i));
        if (!p) continue;
        const QString dalsi = seznam + QLatin1Char(' ') + p->ODD_DIL_POR();
        // Stops at the first designation that does not fit, even if a shorter one follows, so the
        // list is an unbroken beginning of the owner's stands.
        if (dalsi.size() > sirka) break;
        seznam = dalsi;
    }
    // One space stands for an owner without stands, and also for a first designation too long for
    // the width.
    return seznam.isEmpty() ? QStringLiteral(" ") : seznam;
}

// Rounds to five significant digits first and prints two decimals after that. 1234.56 has a
// logarithm between 3 and 4, so one decimal is kept: 1234.6, printed as 1234 and 60 hundredths.
// 12.3456 becomes 12.346 and prints as 12 and 35 hundredths.
QString PlochaText(double plocha)
{
    double v = plocha;
    // Zero has no finite logarithm and an infinite or undefined area no digits to round, so these
    // go to the formatting as they are.
    if (v != 0 && std::isfinite(v)) {
        const int mist = 4 - int(std::floor(std::log10(std::fabs(v))));
        const double k = std::pow(10.0, mist);
        v = std::round(v * k) / k;
    }
    // Fixed-point text has no thousands separators.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(v, 'f', 2);
}

// Accepts a comma or a dot as the decimal sign and spaces between thousands: "1 234,5" gives
// 1234.5. "1.234,5" ends up with two dots and gives 0, as any unreadable or empty text does.
double CtiCislo(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char(' '));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

// Every owner gets a row here, without a limit on the area.
TZapisTabulky ZapisMajiteleDbf(TmajetkyMN& owners, const QString& folder, const TPrubehMajitelu& prubeh)
{
    return ZapisPoMajitelich(owners, folder, QStringLiteral("Majitele.DBF"), Definice(kMajiteleDbf), prubeh,
        [](TTable& t, Tmajetky& m) {
            t.Append();
            for (const TPole& p : kMajiteleDbf) Nastav(t, p, m);
            t.Post();
            return true;
        });
}

// The flag picks the table and the owners alike, so over both calls an owner lands in exactly one
// of the two tables.
TZapisTabulky ZapisVlastniky3Ha(
    TmajetkyMN& owners, const QString& folder, bool nad, const TPrubehMajitelu& prubeh)
{
    const auto defs
        = Texty({{"MAJ_DRUH", 2}, {"MAJ_KOD", 10}, {"MAJ_NAZ", 255}, {"PUPFL", 25}, {"JPRL", 255}});
    return ZapisPoMajitelich(owners, folder,
        nad ? QStringLiteral("VLNad3HA.DBF") : QStringLiteral("VLDO3HA.DBF"), defs, prubeh,
        [nad](TTable& t, Tmajetky& m) {
            const double plocha = PlochaMajitele(m);
            // The owner belongs in the other table; no row has been started yet, so there is
            // nothing to cancel.
            if (JeNad3Ha(plocha) != nad) return false;
            t.Append();
            t.FieldByName(QStringLiteral("MAJ_DRUH")).SetAsString(m.Text(Tmajetky::kMAJ_DRUH_C));
            t.FieldByName(QStringLiteral("MAJ_KOD")).SetAsString(m.Text(Tmajetky::kMAJ_KOD_C));
            t.FieldByName(QStringLiteral("MAJ_NAZ"))
                .SetAsString(m.GetPropertyStringByName(QStringLiteral("MAJ_NAZ_C1")));
            t.FieldByName(QStringLiteral("PUPFL")).SetAsString(PlochaText(plocha));
            t.FieldByName(QStringLiteral("JPRL")).SetAsString(m.NamePorostu());
            t.Post();
            return true;
        });
}

TZapisTabulky ZapisMajitTezb(TmajetkyMN& owners, const QString& folder, const TPrubehMajitelu& prubeh)
{
    const auto defs = Texty({{"MAJ_DRUH", 2}, {"MAJ_KOD", 10}, {"MAJ_NAZ", 255}, {"PUPFL", 15},
        {"TEZB_MAX", 15}, {"Mytni", 15}, {"Predmyt", 15}, {"JPRL", 250}});
    return ZapisPoMajitelich(
        owners, folder, QStringLiteral("MajitTezb.DBF"), defs, prubeh, [](TTable& t, Tmajetky& m) {
            t.Append();
            t.FieldByName(QStringLiteral("MAJ_DRUH")).SetAsString(m.Text(Tmajetky::kMAJ_DRUH_C));
            t.FieldByName(QStringLiteral("MAJ_KOD")).SetAsString(m.Text(Tmajetky::kMAJ_KOD_C));
            t.FieldByName(QStringLiteral("MAJ_NAZ"))
                .SetAsString(m.GetPropertyStringByName(QStringLiteral("MAJ_NAZ_C1")));
            t.FieldByName(QStringLiteral("PUPFL")).SetAsString(PlochaText(PlochaMajitele(m)));
            t.FieldByName(QStringLiteral("TEZB_MAX")).SetAsString(QString::number(m.m_c.FTEZB_MAX_C));
            t.FieldByName(QStringLiteral("Mytni"))
                .SetAsString(QString::number(qint64(m.m_c.FTEZB_VYP_C) - m.m_c.FTEZB_VYCH_C));
            t.FieldByName(QStringLiteral("Predmyt")).SetAsString(QString::number(m.m_c.FTEZB_VYCH_C));
            // The width has to match the 250 declared for JPRL above.
            t.FieldByName(QStringLiteral("JPRL")).SetAsString(PorostyMajitele(m, 250));
            t.Post();
            return true;
        });
}

TZapisTabulky ZapisNad3HaKuLV(TmajetkyMN& owners, const QString& folder,
    const std::function<QString(const QString&)>& nazevKatastru, const TPrubehMajitelu& prubeh)
{
    const auto defs = Texty({{"MAJ_DRUH", 2}, {"MAJ_KOD", 10}, {"MAJ_NAZ", 255}, {"PUPFL", 15}, {"LV", 50},
        {"KU_KOD", 15}, {"KU_NAZ", 250}, {"JPRL", 250}});
    // The name function is captured by reference, which is enough because the rows are all written
    // before this call returns.
    return ZapisPoMajitelich(owners, folder, QStringLiteral("Nad3HaKuLV.DBF"), defs, prubeh,
        [&nazevKatastru](TTable& t, Tmajetky& m) {
            const double plocha = PlochaMajitele(m);
            if (!JeNad3Ha(plocha)) return false;
            QString kod = m.Text(Tmajetky::kKU_KOD_C);
            // Keeps the digits 0 to 9 only, so "123 456" becomes 123456. A code without digits
            // ends up empty.
            kod.removeIf([](QChar c) { return c < QLatin1Char('0') || c > QLatin1Char('9'); });
            t.Append();
            t.FieldByName(QStringLiteral("MAJ_DRUH")).SetAsString(m.Text(Tmajetky::kMAJ_DRUH_C));
            t.FieldByName(QStringLiteral("MAJ_KOD")).SetAsString(m.Text(Tmajetky::kMAJ_KOD_C));
            t.FieldByName(QStringLiteral("MAJ_NAZ"))
                .SetAsString(m.GetPropertyStringByName(QStringLiteral("MAJ_NAZ_C1")));
            t.FieldByName(QStringLiteral("PUPFL")).SetAsString(PlochaText(plocha));
            t.FieldByName(QStringLiteral("LV")).SetAsString(m.Text(Tmajetky::kLV_C));
            t.FieldByName(QStringLiteral("KU_KOD")).SetAsString(kod);
            t.FieldByName(QStringLiteral("KU_NAZ"))
                .SetAsString(nazevKatastru && !kod.isEmpty() ? nazevKatastru(kod) : QString());
            t.FieldByName(QStringLiteral("JPRL")).SetAsString(m.NamePorostu());
            t.Post();
            return true;
        });
}

// Writes owners and their stands as two Paradox tables that belong together. One object holds
// both, so they are moved in as one replacement. The row count covers the owners only.
TZapisTabulky ZapisTbSepMaj(TmajetkyMN& owners, const QString& folder, const TPrubehMajitelu& prubeh)
{
    TZapisTabulky vysledek;
    vysledek.soubor = QDir(folder).filePath(QStringLiteral("TBSepMaj.DB"));
    TNoveTabulky nove(folder);
    {
        TTable majitele;
        // Type and code form the primary key, so a second owner with the same pair makes Post
        // fail, and with it the whole write.
        nove.Vytvor(majitele, QStringLiteral("TBSepMaj.DB"), false, Definice(kTbSepMaj),
            {TIndexDef {QStringLiteral("aaa"), QStringLiteral("MAJ_DRUH;MAJ_KOD"), dx::tables::ixPrimary,
                QString()}});
        const int pocet = owners.Count();
        for (int i = 0; i < pocet; ++i) {
            auto* m = dynamic_cast<Tmajetky*>(owners.Get(i));
            if (!m) continue;
            majitele.Append();
            for (const TPole& p : kTbSepMaj) Nastav(majitele, p, *m);
            try {
                majitele.Post();
            } catch (const Exception& e) {
                // The refused row is dropped before the error goes on; the new message adds which
                // owner it was.
                majitele.Cancel();
                throw Exception(QString::fromUtf8("Majitele %1 nelze zapsat do TBSepMaj.DB: %2")
                                    .arg(Popis(*m), e.Message()));
            }
            ++vysledek.radku;
            // Only this first pass reports progress and can be broken off; the stands below are
            // written without asking.
            if (prubeh && !prubeh(i + 1, pocet, *m)) {
                vysledek.prerusen = true;
                vysledek.soubor = nove.Cesta(QStringLiteral("TBSepMaj.DB"));
                return vysledek;
            }
        }
        majitele.Close();

        TTable porosty;
        // Definice needs only name, type and width, so the properties stay empty; the rows below
        // set their fields directly.
        std::vector<TFieldDef> defs = Definice(std::initializer_list<TPole> {{"MAJ_DRUH", I, 0, "", cislo},
            {"MAJ_KOD", I, 0, "", cislo}, {"ODD", I, 0, "", cislo}, {"DIL", S, 1, "", text},
            {"POR", S, 1, "", text}, {"JP", I, 0, "", cislo}, {"KU_KOD", I, 0, "", cislo}});
        nove.Vytvor(porosty, QStringLiteral("TBMajPor.DB"), false, defs,
            {TIndexDef {QStringLiteral("aaa"), QStringLiteral("MAJ_DRUH;MAJ_KOD;ODD;DIL;POR;JP;KU_KOD"),
                dx::tables::ixPrimary, QString()}});
        for (int i = 0; i < pocet; ++i) {
            auto* m = dynamic_cast<Tmajetky*>(owners.Get(i));
            if (!m) continue;
            TMajPoPorostechMN* zaznamy = m->MajPoPorostechMN();
            for (int k = 0; k < zaznamy->Count(); ++k) {
                auto* z = dynamic_cast<TMajPoPorostech*>(zaznamy->Get(k));
                if (!z) continue;
                porosty.Append();
                porosty.FieldByName(QStringLiteral("MAJ_DRUH")).SetAsInteger(z->m_c.FMAJ_DRUH);
                // The code comes from the stand entry, not from the owner; the owner is passed
                // only to be named in the error. A blank code leaves the field unset.
                if (auto kod = CeleCislo(z->m_texts.Get(TMajPoPorostech::kMAJ_KOD), *m, "MAJ_KOD"))
                    porosty.FieldByName(QStringLiteral("MAJ_KOD")).SetAsLargeInt(*kod);
                porosty.FieldByName(QStringLiteral("ODD")).SetAsInteger(z->m_c.FODD);
                porosty.FieldByName(QStringLiteral("DIL")).SetAsString(z->DIL());
                porosty.FieldByName(QStringLiteral("POR")).SetAsString(z->POR());
                // JP is 0 in every row and so never tells two rows of the key apart.
                porosty.FieldByName(QStringLiteral("JP")).SetAsInteger(0);
                porosty.FieldByName(QStringLiteral("KU_KOD")).SetAsInteger(z->m_c.FKU_KOD);
                try {
                    porosty.Post();
                } catch (const Exception& e) {
                    porosty.Cancel();
                    throw Exception(QString::fromUtf8("Porost %1 majitele %2 nelze zapsat do TBMajPor.DB: %3")
                                        .arg(z->ODD_DIL_POR(), Popis(*m), e.Message()));
                }
            }
        }
        porosty.Close();
    }
    // Both tables are closed by now. Moving them together keeps new owners from ending up beside
    // old stands.
    nove.Presun();
    vysledek.soubor = nove.Cesta(QStringLiteral("TBSepMaj.DB"));
    return vysledek;
}

// Adds three percentage increases to the total tc: one on tc less tv, one on tv, one on tc itself.
// With tc 1000, tv 200 and increases of 10, 20 and 5 percent that is 1000 + 80 + 40 + 50 = 1170. A
// zasoba of 1100 would cut it to 1100.
qint32 MaxTezba(qint32 tc, qint32 tv, qint32 zasoba, const TNavyseniTezby& n)
{
    const double max = tc + double(tc - tv) * n.mytni / 100.0 + double(tv) * n.predmytni / 100.0
        + double(tc) * n.celkem / 100.0;
    const qint32 zaokrouhleno = RoundHalfEven(max);
    return zaokrouhleno > zasoba ? zasoba : zaokrouhleno;
}

// Loads the owner's extract into the unit, copies its totals into the owner's record and empties
// the extract again. The earlier remark in POZN is overwritten.
void PrepocitejMajitele(TLesniCelek& unit, Tmajetky& owner, const TNavyseniTezby& navyseni,
    bool plochaJakoVymera, QStringList* memo)
{
    unit.NactiJednohoMajiteleOr(&owner, plochaJakoVymera, memo);
    TMajitel* m = unit.LHC()->Majitel();
    // Without a result the owner keeps all its earlier figures.
    if (!m) return;
    const qint32 tc = m->GetPropertyLongIntByName(QStringLiteral("TezbyCelkem"));
    const qint32 tv = m->GetPropertyLongIntByName(QStringLiteral("TezbyVychovne"));
    const qint32 z = m->GetPropertyLongIntByName(QStringLiteral("ZasobaCelkem"));
    owner.m_c.FLesniPoz_C = m->GetPropertyFloatByName(QStringLiteral("PlochaLesnichPozemku"));
    owner.m_c.FJinePoz_C = m->GetPropertyFloatByName(QStringLiteral("PlochaJinychPozemku"));
    // TEZB_VYP holds the total including TEZB_VYCH, which is why ZapisMajitTezb subtracts one from
    // the other.
    owner.m_c.FTEZB_VYP_C = tc;
    owner.m_c.FTEZB_VYCH_C = tv;
    owner.m_c.FZAS_CEL_C = z;
    owner.m_c.FTEZB_MAX_C = MaxTezba(tc, tv, z, navyseni);
    // Numbers are padded to ten places so that remarks line up: 200 is preceded by seven spaces.
    owner.SetText(Tmajetky::kPOZN_C,
        QStringLiteral("TV=") + QString::number(tv).rightJustified(10, QLatin1Char(' '))
            + QStringLiteral("   ZAS_CEL=") + QString::number(z).rightJustified(10, QLatin1Char(' ')));
    // The extract built for the owner goes again.
    m->OddeleniMN()->SmazVsechnyPrvkyVMnozine();
}
