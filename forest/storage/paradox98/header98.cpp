/*
 * Moves the unit header between a TLHC record and the LHC table, ties the module's tables to the
 * code-list container, asks for the returns table, and merges stand groups by a map table. Reading
 * and writing the header share one column list, kHeader, and attaching and detaching tables share
 * kSlots, so each pair stays in step when an entry changes. The merge runs from the compartment
 * through its sub-compartments to their stands, with the map rows supplying the lists of groups to
 * join.
 */
#include "forest/storage/paradox98/header98.h"

#include "forest/codes/ciselniktb.h"
#include "forest/codes/codenorm.h"
#include "forest/records/records.h"
#include "forest/storage/paradox98/module.h"
#include "forest/storage/paradox98/rows.h"
#include "forest/storage/paradox98/upgrades.h"
#include "forest/storage/paradox98/workingcopy98.h"
#include "forest/storage/settings.h"
#include "platform/errors/exception.h"
#include "platform/ini/inifile.h"
#include "platform/paths/paths.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <set>

using dx::tables::TDataSetState;
using dx::tables::TField;
using dx::tables::TFieldType;
using dx::tables::TTable;

namespace {

// Selects the conversion in ReadColumn and WriteColumn; it describes the property of the record,
// while the table column may have another type.
enum class K { Int, Text, Dbl };

struct THeaderColumn {
    const char* column;
    const char* property;
    K kind;
    // False for a column that is written from the record but not taken back when the header is
    // read.
    bool read;
};

// Read and written in this order.
const THeaderColumn kHeader[] = {
    {"LHC_KOD", "LHC_KOD", K::Int, true},
    {"LHC_NAZ", "LHC_NAZ", K::Text, true},
    {"LHP_OD", "LHP_OD", K::Text, true},
    {"LHP_DO", "LHP_DO", K::Text, true},
    {"ETAT_TO", "ETAT_TO", K::Int, true},
    {"ETAT_TV", "ETAT_TV", K::Int, true},
    {"ETAT", "ETAT", K::Int, true},
    {"ETAT_TVYB", "ETAT_TVYB", K::Int, true},
    {"LHP_Z_OD", "LHP_Z_OD", K::Text, true},
    {"LHP_Z_DO", "LHP_Z_DO", K::Text, true},
    {"LHP_Z_TAX", "LHP_Z_TAX", K::Text, true},
    {"LHP_TAX", "LHP_TAX", K::Text, true},
    {"TEZ_PROC", "TEZ_PROC", K::Int, true},
    {"NOR_PAS", "NOR_PAS", K::Int, true},
    {"LHC_PN_PRO", "LHC_PN_PRO", K::Int, true},
    {"LHC_IND", "LHC_IND", K::Int, true},
    {"LHC_MAX", "LHC_MAX", K::Int, true},
    {"LHP_LIC", "LHP_LIC", K::Text, true},
    {"LHP_Z_LIC", "LHP_Z_LIC", K::Text, true},
    {"LHP_NEZDAR", "LHP_NEZDAR", K::Int, false},
    {"MVYCH_DO40", "MVYCH_DO40", K::Dbl, true},
    {"KU_DATUM", "KU_DATUM", K::Text, true},
    {"LHC_IND_TO", "LHC_IND_TO", K::Int, true},
    {"LHC_IND_TV", "LHC_IND_TV", K::Int, true},
    {"LHC_KOD_ID", "LHC_KOD_ID", K::Int, false},
    {"LHO", "LHO", K::Text, true},
};

// The columns that every 1998 header has: a value that cannot be read is an
// error, not a column to skip.
bool Required(const char* column)
{
    // The comparison is exact, including case, so these names must be spelled as in kHeader.
    for (const char* c : {"LHC_KOD", "LHC_NAZ", "LHP_OD", "LHP_DO"})
        if (qstrcmp(c, column) == 0) return true;
    return false;
}

// Any type other than text, memo, date or date-time counts as a number. WriteColumn uses the
// answer to pick a setter that suits the column.
bool IsNumber(const TField& f)
{
    return f.DataType() != TFieldType::ftString && f.DataType() != TFieldType::ftMemo
        && f.DataType() != TFieldType::ftDate && f.DataType() != TFieldType::ftDateTime;
}

void ReadColumn(TLHC& unit, const TField& f, const THeaderColumn& c)
{
    const QString prop = QLatin1String(c.property);
    switch (c.kind) {
    case K::Int:
        // A null number is read as 0, so the property does not keep the value of an earlier read.
        unit.SetPropertyLongIntByName(prop, f.IsNull() ? 0 : f.AsInteger());
        break;
    case K::Dbl:
        // Rounding to six decimals cuts off floating-point noise: 0.1234567 becomes 123456.7, then
        // 123457, and is stored as 0.123457.
        unit.SetPropertyFloatByName(prop, std::round(f.AsFloat() * 1e6) / 1e6);
        break;
    case K::Text:
        unit.SetPropertyStringByName(prop, f.AsString());
        break;
    }
}

void WriteColumn(TLHC& unit, TField& f, const THeaderColumn& c)
{
    const QString prop = QLatin1String(c.property);
    switch (c.kind) {
    case K::Int: {
        const qint32 v = unit.GetPropertyLongIntByName(prop);
        // An integer property can meet a text column; the number is then written as its decimal
        // digits.
        if (IsNumber(f))
            f.SetAsInteger(v);
        else
            f.SetAsString(QString::number(v));
        break;
    }
    case K::Dbl:
        f.SetAsFloat(unit.GetPropertyFloatByName(prop));
        break;
    case K::Text: {
        const QString v = unit.GetPropertyStringByName(prop);
        // A blank text cannot be a date, so a column that is not plain text is set to null
        // instead. A plain text column takes the text as it is, blanks included.
        if (v.trimmed().isEmpty() && f.DataType() != TFieldType::ftString)
            f.Clear();
        else
            f.SetAsString(v);
        break;
    }
    }
}

// Adds LHO to LHC.DB on a working copy; false (after the message) when it
// cannot be done.
bool AddLhoColumn(TOvr98& m, TTable& lhc)
{
    try {
        AddMissingColumns(m, lhc, QStringLiteral("LHO CHAR(1)"));
        // The column is looked up again, so the result reflects the table as it now stands and not
        // merely the absence of an exception.
        return HasColumn(lhc, QStringLiteral("LHO"));
    } catch (const std::exception& e) {
        // The failed change may have left the table closed. It is reopened here so that the header
        // can still be written without LHO; an error in reopening is dropped, because the message
        // below is to report the first cause.
        if (!lhc.Active()) {
            try {
                lhc.Open();
            } catch (const std::exception&) {
            }
        }
        dx::ui::ui().message(QString::fromUtf8("Nejde přidat LHO do tabulky LHC") + QStringLiteral(": ")
                + QString::fromUtf8(e.what()),
            dx::ui::MessageKind::Error);
        return false;
    }
}

}  // namespace

// ---- the header row ---------------------------------------------------------------

void ReadLHCHeaderDB98(TLHC& unit, TOvr98& m)
{
    TTable& lhc = m.Table(T98::LHC);
    if (!lhc.Active()) lhc.Open();
    // Without a row the record keeps everything it held, its ID included.
    if (lhc.IsEmpty()) return;
    unit.SetRId(lhc.FieldByName(QStringLiteral("ID")).AsInteger());
    // Set ahead of the loop, so a missing or unreadable LHO column leaves N in place. A column
    // that can be read replaces it, even with a blank.
    unit.SetPropertyStringByName(QStringLiteral("LHO"), QStringLiteral("N"));
    for (const THeaderColumn& c : kHeader) {
        if (!c.read) continue;
        const TField* f = lhc.FindField(QLatin1String(c.column));
        if (!f) continue;
        // An error here goes to the caller. The record may by then already hold the ID and the
        // columns that come earlier in kHeader.
        if (Required(c.column)) {
            ReadColumn(unit, *f, c);
            continue;
        }
        try {
            ReadColumn(unit, *f, c);
        } catch (const std::exception&) {
            // A damaged value of an optional column: the property keeps what
            // it held; the others are still read.
        }
    }
    // Blanks are trimmed only for the test: a value such as " 0 " is replaced by the default,
    // while any other text is passed on with its blanks.
    const TField* puvod = lhc.FindField(QStringLiteral("Puv_Dat"));
    const QString origin = puvod ? puvod->AsString().trimmed() : QString();
    unit.SetPropertyStringByName(QStringLiteral("PUVOD_DAT"),
        origin.isEmpty() || origin == QLatin1String("0") ? QStringLiteral("VYR 98") : puvod->AsString());
}

void WriteLHCHeaderDB98(TLHC& unit, TOvr98* m)
{
    // A missing module is reported to the user and not thrown, so the caller carries on as after a
    // normal return.
    if (!m) {
        dx::ui::ui().message(QString::fromUtf8("OvrV:TOvr98 je nil a nemá být"), dx::ui::MessageKind::Error);
        return;
    }
    // Checked before the table is touched, because the steps below may add a column and open a row
    // for editing.
    if (m->ReadOnly())
        throw Exception(QString::fromUtf8("Zdroj je otevřen jen pro čtení, hlavičku LHC nelze zapsat."));
    TTable& lhc = m->Table(T98::LHC);
    if (!lhc.Active()) lhc.Open();
    // The result is not needed: if the column could not be added, the loop over kHeader finds no
    // such field and skips it.
    if (!HasColumn(lhc, QStringLiteral("LHO"))) AddLhoColumn(*m, lhc);
    // Adding the column may have closed the table. An error in opening it is not caught at this
    // point and reaches the caller.
    if (!lhc.Active()) lhc.Open();

    // A row already being inserted is filled as it is. A pending edit is stored first, and then
    // the current row is opened again, or a new one appended when the table has none.
    if (lhc.State() != TDataSetState::dsInsert) {
        if (lhc.State() == TDataSetState::dsEdit) lhc.Post();
        if (lhc.IsEmpty())
            lhc.Append();
        else
            lhc.Edit();
    }
    QStringList skipped;
    // Any error that leaves this block cancels the pending row first, so the table is not left in
    // edit or insert state with half a header.
    try {
        // ID and Puv_Dat are written outside the tolerant part of the loop: a value they cannot
        // take stops the whole write.
        if (TField* id = lhc.FindField(QStringLiteral("ID"))) id->SetAsInteger(unit.RId());
        if (TField* puvod = lhc.FindField(QStringLiteral("Puv_Dat")))
            puvod->SetAsString(unit.GetPropertyStringByName(QStringLiteral("PUVOD_DAT")));
        for (const THeaderColumn& c : kHeader) {
            TField* f = lhc.FindField(QLatin1String(c.column));
            if (!f) continue;
            if (Required(c.column)) {
                WriteColumn(unit, *f, c);
                continue;
            }
            // A value its column cannot take (a date that is none) is left
            // out on its own, and said so; the rest of the header is stored.
            try {
                // Only errors of the table layer are tolerated for an optional column; any other
                // exception goes to the outer handler and cancels the row.
                WriteColumn(unit, *f, c);
            } catch (const dx::tables::EDatabaseError&) {
                skipped << QLatin1String(c.column);
            }
        }
        lhc.Post();
    } catch (...) {
        if (lhc.State() == TDataSetState::dsEdit || lhc.State() == TDataSetState::dsInsert) lhc.Cancel();
        throw;
    }
    lhc.FlushBuffers();
    // Shown only after the row has been posted and flushed, so the warning speaks of a header that
    // is already stored.
    if (!skipped.isEmpty())
        dx::ui::ui().message(QString::fromUtf8("Do tabulky LHC nelze zapsat hodnoty sloupců ")
                + skipped.join(QStringLiteral(", ")) + QLatin1Char('.'),
            dx::ui::MessageKind::Warning);
}

// ---- the code-list container ---------------------------------------------------------

namespace {

// One slot of the container and the file whose table fills it.
struct TSlotTable {
    TTbSlot slot;
    const char* file;
    bool phs;  // the PHS folder; else the code-list folder
};

// Used both to fill and to empty the container, so a new entry needs no second change. Two slots
// may name the same file, as tb_Duv_tezb and tb_OmezeniTO do. The slot tb_TeTy1 is missing here on
// purpose, because its table depends on which list the module has open.
const TSlotTable kSlots[] = {
    {TTbSlot::Tb_PorPO, "PorPO.DB", true},
    {TTbSlot::Tb_PorPP, "PorPP.DB", true},
    {TTbSlot::Tb_PorPR, "PorPR.DB", true},
    {TTbSlot::Tb_PorNPP, "PorNPP.DB", true},
    {TTbSlot::Tb_PorNPR, "PorNPR.DB", true},
    {TTbSlot::Tb_PorSCHU, "PorSCHU.DB", true},
    {TTbSlot::Tb_PorEVL, "PorEVL.DB", true},
    {TTbSlot::Tb_PorNP, "PorNP.DB", true},
    {TTbSlot::Tb_PorCHKO, "PorCHKO.DB", true},
    {TTbSlot::Tb_PorKtg, "PorKtg.DB", true},
    {TTbSlot::Tb_PorZvl, "PorZvl.DB", true},
    {TTbSlot::Tb_Probir, "Probir.DB", true},
    {TTbSlot::Tb_HS, "TAB_HS.DB", true},
    {TTbSlot::Tb_LT, "CisLT.DB", false},
    {TTbSlot::Tb_SLT, "Cis_SLT.DB", false},
    {TTbSlot::Tb_Ktg, "KATEGORI.DB", false},
    {TTbSlot::Tb_PorKtg1, "KATEGPOR.DB", true},
    {TTbSlot::tb_PLT_LT, "PLT_LT.DB", false},
    {TTbSlot::Tb_PorZvlSt, "ZvlStPOR.DB", true},
    {TTbSlot::tb_nal, "CIS_NALEKomb.DB", false},
    {TTbSlot::tb_tvar, "TVAR.DB", false},
    {TTbSlot::tb_HZ, "ZPUSOB.DB", false},
    {TTbSlot::tb_ZJZ, "CIS_ZJZ.DB", false},
    {TTbSlot::tb_ZVL_Stat, "ZVL_STAT.DB", false},
    {TTbSlot::tb_Druh_vla, "DRUH_VLA.DB", false},
    {TTbSlot::Tb_PaOh, "CIS_PAOH.DB", false},
    {TTbSlot::tb_LeOb98, "CIS_LEOB.DB", false},
    {TTbSlot::tb_LeOb99, "CISLOB99.DB", false},
    {TTbSlot::tb_sdr_por, "SDR_POR.DB", false},
    {TTbSlot::tb_Druh_poz, "DRUH_POZ.DB", false},
    {TTbSlot::tb_Pot_vla, "POT_VLA.DB", false},
    {TTbSlot::tb_Kval_P, "KVAL_P.DB", false},
    {TTbSlot::tb_Duv_tezb, "DUV_TEZB.DB", false},
    {TTbSlot::tb_OmezeniTO, "DUV_TEZB.DB", false},
    {TTbSlot::tb_Druh_Zal, "DRUH_ZAL.DB", false},
    {TTbSlot::tb_Dan, "CIS_DAN.DB", false},
    {TTbSlot::tb_Majetky, "MAJETKY.DB", true},
    {TTbSlot::tb_Katastry, "KATASTRY.DB", true},
    {TTbSlot::tb_OLH, "OLH.DB", true},
    {TTbSlot::tb_genKl, "GEN_KLAS.DB", false},
    {TTbSlot::tb_imise98, "IMISE.DB", false},
    {TTbSlot::tb_imise99, "IMISE99.DB", false},
    {TTbSlot::Tb_puvod, "PUVOD_DR.DB", false},
    {TTbSlot::tb_posk, "CISPOSK1.DB", false},
    {TTbSlot::tb_DrevCis, "CIS_DREV.DB", false},
    {TTbSlot::Tb_OrgUr1, "ORGUR1.DB", true},
    {TTbSlot::Tb_OrgUr2, "ORGUR2.DB", true},
    {TTbSlot::Tb_OrgUr3, "ORGUR3.DB", true},
    {TTbSlot::TB_MelDrVyhl, "MelDrVyhl.DB", true},
    {TTbSlot::TB_Cis_Bezl, "CIS_BEZL.DB", false},
    {TTbSlot::TB_Cis_Jine, "Cis_jine.db", false},
    {TTbSlot::TB_Zp_TEZBY, "ZP_TEZBY.DB", false},
    {TTbSlot::TB_ODVOZ_TEZ, "ODV_TEZ.DB", false},
    {TTbSlot::Tb_RustTab, "RustTab.db", false},
};

}  // namespace

void AttachCiselnikTablesOvr98(tciselnik_TB& container, TOvr98& m)
{
    // The functions ending in Object return a reference, so each listed slot receives a table; the
    // lookups used for detaching return a pointer that can be null.
    for (const TSlotTable& s : kSlots) {
        const QString file = QLatin1String(s.file);
        container.SetTable(s.slot, s.phs ? &m.SettingsTableObject(file) : &m.CodeListObject(file));
    }
    // The technical types: the list the module opened for its edition.
    TTable* tety = m.CodeList(QStringLiteral("CIS_TETY"));
    // The order decides the result: CIS_TETY wins over TechnTyp, and the object for CIS_TETY.DB is
    // the last resort, so the slot is not set to null.
    if (!tety) tety = m.CodeList(QStringLiteral("TechnTyp"));
    if (!tety) tety = &m.CodeListObject(QStringLiteral("CIS_TETY.DB"));
    container.SetTable(TTbSlot::tb_TeTy1, tety);
}

void DetachCiselnikTablesOvr98(tciselnik_TB& container, TOvr98& m)
{
    // Ownership is decided by comparing pointers, not file names, so a table that someone else put
    // into a slot stays there. The null test comes first because a lookup may itself return null
    // and would then match an empty slot.
    auto mine = [&m](const TTable* t) {
        if (!t) return false;
        for (const TSlotTable& s : kSlots) {
            const QString file = QLatin1String(s.file);
            if (t == (s.phs ? m.SettingsTable(file) : m.CodeList(file))) return true;
        }
        return t == m.CodeList(QStringLiteral("CIS_TETY")) || t == m.CodeList(QStringLiteral("TechnTyp"));
    };
    // Goes through the whole range of slots and not just those in kSlots, so a module table is
    // also found in a slot it was not attached to above.
    for (int i = 0; i < int(TTbSlot::Count); ++i)
        if (mine(container.SlotTable(TTbSlot(i)))) container.SetTable(TTbSlot(i), nullptr);
}

// ---- the returns table ------------------------------------------------------------------

QString AskNavratDatabase()
{
    const QString iniPath = DvxIniPath();
    const QString stored = dx::ini::TIniFile(iniPath).ReadString(
        QStringLiteral("DATABASE"), QStringLiteral("NAVRAT"), QStringLiteral("C:\\"));
    // The folder part: the text before the last separator.
    const qsizetype cut
        = std::max(stored.lastIndexOf(QLatin1Char('\\')), stored.lastIndexOf(QLatin1Char('/')));
    // A stored path such as D:\data\navrat.DBF gives the folder D:\data; a text without a
    // separator gives an empty one.
    QString folder = cut >= 0 ? stored.left(cut) : QString();
    // A folder that no longer exists is not offered; the dialog then starts from the default.
    if (folder.isEmpty() || !QFileInfo(dx::paths::resolve(folder)).isDir()) folder = QStringLiteral("C:\\");

    const std::optional<QString> answer = dx::ui::ui().inputText(
        QString::fromUtf8("Vyhledej databázi návraty ."), QStringLiteral("Navrat.DBF"), folder);
    // A cancel has no value and an empty answer has a blank one. Both return before the settings
    // file is written.
    if (!answer) return QString();
    QString chosen = answer->trimmed();
    // Trailing separators go so that joining does not double them: "D:\data\" becomes "D:\data"
    // and then "D:\data\navrat.DBF". The size test keeps a lone separator from being cut to
    // nothing.
    while (chosen.size() > 1 && (chosen.endsWith(QLatin1Char('\\')) || chosen.endsWith(QLatin1Char('/'))))
        chosen.chop(1);
    if (chosen.isEmpty()) return QString();
    const QString result = chosen + QStringLiteral("\\navrat.DBF");
    // The full path is stored, not the folder; the next call takes the folder part from it again.
    dx::ini::TIniFile(iniPath).WriteString(QStringLiteral("DATABASE"), QStringLiteral("NAVRAT"), result);
    return result;
}

// ---- stand groups from the map attribute table --------------------------------------------

QString PSKzEtazi3(TPorostniSkupina& group)
{
    // The set both removes duplicates and sorts, so the order of the storeys in the group has no
    // influence.
    std::set<QString> marks;
    TEtazMN* storeys = group.EtazMN();
    const QString floor(3, QLatin1Char(' '));
    // Marks are compared as text: three blanks or anything below is left out, as is ZZZ or
    // anything above it. Elements that are not a TEtaz are passed over.
    for (int i = 0; i < storeys->Count(); ++i)
        if (auto* e = dynamic_cast<TEtaz*>(storeys->Get(i));
            e && e->ETAZ() > floor && e->ETAZ() < QLatin1String("ZZZ"))
            marks.insert(e->ETAZ());
    QStringList out;
    // Walking the set backwards puts the highest mark first: 04, 09 and 09 give 09/04.
    for (auto it = marks.rbegin(); it != marks.rend(); ++it) out << *it;
    return out.join(QLatin1Char('/'));
}

void MergeStandGroupsByList(TPorost& stand, const QString& list)
{
    if (!list.contains(QLatin1Char('/'))) return;
    const QStringList items = list.split(QLatin1Char('/'));
    // The first item names the group that survives. It is kept as a pointer from here on, because
    // SetPSK below changes its designation.
    TPorostniSkupina* target = stand.PorostniSkupinaJmenem(NormalizeEtazMarkBlankZero(items.first()));
    if (!target) return;
    TPorostniSkupinaMN* groups = stand.PorostniSkupinaMN();
    groups->SetAktualniPrvek(target);
    for (qsizetype i = 1; i < items.size(); ++i) {
        TPorostniSkupina* merged = stand.PorostniSkupinaJmenem(NormalizeEtazMarkBlankZero(items[i]));
        // An item that repeats the first one must be skipped, or the group would be emptied into
        // itself and freed. An item that finds no group is passed over too. The lookup is made
        // anew for each item, so no pointer to a group freed earlier is used.
        if (merged && merged != target) {
            TEtazMN* from = merged->EtazMN();
            // Counting down keeps the index valid while elements are removed. Each storey leaves
            // the old group before it joins the target, so it is in one list at a time and the old
            // group is empty when freed.
            for (int k = from->Count() - 1; k >= 0; --k) {
                TElement* storey = from->Get(k);
                from->RemoveElement(storey);
                target->EtazMN()->AddElement(storey);
            }
            groups->FreeElement(merged);
            // The list has just lost an element, so the surviving group is made the current one
            // again.
            groups->SetAktualniPrvek(target);
        }
        // Runs for each item, even one that matched no group, so the designation follows the
        // storeys the group holds at that point.
        target->SetPSK(PSKzEtazi3(*target));
    }
}

namespace {

struct TMapRow {
    QString skupina;
    int order;
};

// The rows of the compartment whose column holds the mark (both trimmed),
// in SKUPINA order (rows of one SKUPINA in table order).
std::vector<TMapRow> MapRows(TTable& map, int compartment, const QString& column, const QString& mark)
{
    // The result also stays empty when one of the three columns is missing; the caller cannot tell
    // that from a table without matches.
    std::vector<TMapRow> rows;
    TField* odd = map.FindField(QStringLiteral("ODDELENI"));
    TField* part = map.FindField(column);
    TField* skupina = map.FindField(QStringLiteral("SKUPINA"));
    if (!odd || !part || !skupina) return rows;
    int order = 0;
    // Each call scans the whole table from its first row, so the position left by an earlier call
    // does not matter.
    for (map.First(); !map.Eof(); map.Next(), ++order) {
        bool ok = false;
        // The number is compared by value, not as text: "12" and "12.00" both match compartment
        // 12, and a text that is no number is skipped.
        const double number = odd->AsString().trimmed().toDouble(&ok);
        if (!ok || number != double(compartment)) continue;
        // Only the column is trimmed here; the caller has to pass a mark that is already trimmed.
        if (part->AsString().trimmed() != mark) continue;
        rows.push_back({skupina->AsString(), order});
    }
    // The stable sort keeps rows with equal SKUPINA in the order they were read.
    std::stable_sort(
        rows.begin(), rows.end(), [](const TMapRow& a, const TMapRow& b) { return a.skupina < b.skupina; });
    return rows;
}

}  // namespace

void AddMapSkupinyToOddeleni(const QString& mapTablePath, TOddeleni& odd)
{
    // The path is split into a folder, which serves as the database, and a file name, which serves
    // as the table. The table is opened once, read-only, and serves all sub-compartments of the
    // call.
    const QString path = dx::paths::resolve(mapTablePath);
    TTable map;
    map.SetDatabaseName(QFileInfo(path).absolutePath());
    map.SetTableName(QFileInfo(path).fileName());
    map.SetReadOnly(true);
    map.Open();
    TDilecMN* parts = odd.DilecMN();
    for (int i = 0; i < parts->Count(); ++i) {
        auto* dilec = dynamic_cast<TDilec*>(parts->Get(i));
        if (!dilec) continue;
        const QString mark = dilec->DIL().trimmed();
        std::vector<TMapRow> rows = MapRows(map, odd.ODD(), QStringLiteral("POROST"), mark);
        // The fallback is decided for each sub-compartment on its own, so one may match by POROST
        // and the next by DILEC.
        if (rows.empty()) rows = MapRows(map, odd.ODD(), QStringLiteral("DILEC"), mark);
        // The lists are applied one after another, so a later row works on the groups that earlier
        // rows have left. Each list goes to all stands of the sub-compartment; a stand that lacks
        // the first group of the list is left as it is.
        for (const TMapRow& row : rows) {
            TPorostMN* stands = dilec->PorostMN();
            for (int s = 0; s < stands->Count(); ++s)
                if (auto* stand = dynamic_cast<TPorost*>(stands->Get(s)))
                    MergeStandGroupsByList(*stand, row.skupina);
        }
    }
}
