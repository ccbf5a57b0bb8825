/*
 * Moves the code lists between the PHS tables and TCiselKavra, and prepares the lookup of
 * territory names. Reading hands each open table to a Fill function or to a set of the container.
 * Writing empties a table and appends the set's records one by one through AppendRow, with SetText
 * and SetInt fitting the value to the column's type. The writers share one TWriteBatch, so an
 * exception from any of them before Commit leaves the old rows in place. The table objects mostly
 * belong to the module, so their cursor and edit state outlast a call.
 */
#include "forest/storage/paradox98/codelists98.h"

#include "forest/codes/text.h"
#include "forest/records/owners.h"
#include "forest/rules/codeitems.h"
#include "forest/rules/mgmtsetrules.h"
#include "forest/rules/parkrules.h"
#include "forest/storage/paradox98/module.h"
#include "forest/storage/paradox98/upgrades.h"
#include "forest/storage/phstables.h"
#include "platform/errors/exception.h"
#include "platform/tables/tables.h"
#include "platform/tables/writebatch.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

using dx::tables::TDataSetState;
using dx::tables::TField;
using dx::tables::TFieldType;
using dx::tables::TTable;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The module's table of the PHS folder, open.
TTable& Phs(TOvr98& m, const char* file)
{
    TTable& t = m.SettingsTableObject(QLatin1String(file));
    if (!t.Active()) t.Open();
    return t;
}

// Looks at the file on disk, so an absent table is found out without trying to open it.
bool PhsFileExists(TOvr98& m, const char* file)
{
    return QFileInfo(m.SettingsTableObject(QLatin1String(file)).FilePath()).isFile();
}

// A table of the PHS folder the module does not keep, read once.
void ReadOptional(TOvr98& m, const char* file, const std::function<void(TTable&)>& read)
{
    // An absent file is the ordinary case and returns before anything can throw. Errors raised by
    // the callback are swallowed below as well, and what it had added to the container by then is
    // not taken back.
    if (!PhsFileExists(m, file)) return;
    try {
        TTable t;
        t.SetDatabaseName(m.PhsDirectory());
        t.SetTableName(QLatin1String(file));
        t.SetReadOnly(true);
        t.Open();
        read(t);
    } catch (const std::exception&) {
        // Optional rules: a table that cannot be read leaves them out.
    }
}

// ---- writing rows ---------------------------------------------------------------

TField* FirstField(TTable& t, std::initializer_list<const char*> names)
{
    // The order of the names is the order of preference: with {"KOD", "KU_KOD"} a table having
    // both columns gives KOD. When none is there the result is null, which SetText and SetInt
    // accept, so a column missing from the layout is skipped.
    for (const char* n : names)
        if (TField* f = t.FindField(QLatin1String(n))) return f;
    return nullptr;
}

bool IsText(const TField& f)
{
    return f.DataType() == TFieldType::ftString || f.DataType() == TFieldType::ftMemo;
}

// A number column cannot hold a blank text, so a blank value is stored there as null, and other
// values lose their outer blanks first: " 101 " goes in as "101". A text column takes the value as
// it is, blanks included.
void SetText(TField* f, const QString& value)
{
    if (!f) return;
    if (!IsText(*f) && value.trimmed().isEmpty())
        f->Clear();
    else
        f->SetAsString(IsText(*f) ? value : value.trimmed());
}

// The same list may keep a number in a text column, depending on the layout; 110 is then stored as
// the digits "110".
void SetInt(TField* f, qint32 value)
{
    if (!f) return;
    if (IsText(*f))
        f->SetAsString(QString::number(value));
    else
        f->SetAsInteger(value);
}

// Appends one row; the setter fills it. A row the table refuses is dropped
// and its error passes on.
void AppendRow(TTable& t, const std::function<void()>& fill)
{
    // Both the setter and Post may throw while the new row is pending. It must be cancelled before
    // the table can take another row, but only if the failure has not already ended the insert.
    // The bare throw keeps the exception's type, by which WriteCisHs tells a refused row from
    // other errors.
    t.Append();
    try {
        fill();
        t.Post();
    } catch (...) {
        if (t.State() == TDataSetState::dsInsert || t.State() == TDataSetState::dsEdit) t.Cancel();
        throw;
    }
}

// A row still being edited is dropped, not posted, before the table is emptied.
void Empty(TTable& t)
{
    if (t.State() == TDataSetState::dsEdit || t.State() == TDataSetState::dsInsert) t.Cancel();
    t.EmptyTable();
}

// Only EDatabaseError is swallowed here. Any other exception passes on and undoes the whole batch.
void WriteCisHs(TCiselKavra& kavra, TOvr98& m)
{
    TTable& t = Phs(m, "TAB_HS.DB");
    Empty(t);
    TCisHsMN* set = kavra.cisHsMN();
    for (int i = 0; i < set->Count(); ++i) {
        auto* hs = dynamic_cast<TCisHs*>(set->Get(i));
        if (!hs) continue;
        try {
            AppendRow(t, [&] {
                SetText(FirstField(t, {"CISLO_HS"}), hs->CISLO_HS());
                SetText(FirstField(t, {"NAZEV_HS"}), hs->m_texts.Get(TCisHs::kNAZEV_HS));
                SetInt(FirstField(t, {"OBMYTI"}), hs->m_c.FOBMYTI);
                SetInt(FirstField(t, {"OBN_DOBA"}), hs->m_c.FOBN_DOBA);
                SetInt(FirstField(t, {"POD_MEL_DR"}), hs->m_c.FMZD);
                SetText(FirstField(t, {"ODVOZ_TEZ"}), hs->m_texts.Get(TCisHs::kODVOZ_TEZ));
                // When SEST_DTO could not be added during reading, FirstField gives null and this
                // value alone is left out of the row.
                SetText(FirstField(t, {"SEST_DTO"}), hs->JdeDoSestavDTO());
            });
        } catch (const dx::tables::EDatabaseError&) {
            // A refused row (a repeated code) is left out; the others stand.
        }
    }
}

// Unlike in WriteCisHs, one refused row ends the whole write: two units of code 5 in a table keyed
// on KOD raise the Exception below.
void WriteOrgUr(TOrgUrMN* set, TOvr98& m, const char* file)
{
    TTable& t = Phs(m, file);
    Empty(t);
    for (int i = 0; i < set->Count(); ++i) {
        auto* o = dynamic_cast<TKodPopis*>(set->Get(i));
        if (!o) continue;
        // The record is changed before its row is written, so the "-" stays in it even when the
        // batch is given up.
        if (RemoveSpaces(o->Popis()).isEmpty()) o->SetPopis(QStringLiteral("-"));
        try {
            AppendRow(t, [&] {
                SetText(FirstField(t, {"KOD"}), o->Kod());
                SetText(FirstField(t, {"POPIS"}), o->Popis());
            });
        } catch (const std::exception& e) {
            throw Exception(U("Organizační jednotku \"%1\" nelze zapsat do %2: %3")
                                .arg(o->Kod(), QLatin1String(file), QString::fromUtf8(e.what())));
        }
    }
}

void WriteKatastry(TCiselKavra& kavra, TOvr98& m)
{
    TTable& t = Phs(m, "KATASTRY.DB");
    Empty(t);
    TKodPopisMN* set = kavra.KatastryMN();
    QSet<QString> written;
    for (int i = 0; i < set->Count(); ++i) {
        auto* k = dynamic_cast<TKodPopis*>(set->Get(i));
        if (!k) continue;
        // Trimming comes before the comparison, so "1002" and "1002 " count as one territory.
        const QString kod = k->Kod().trimmed();
        if (kod.isEmpty() || written.contains(kod)) continue;
        written.insert(kod);
        try {
            AppendRow(t, [&] {
                SetText(FirstField(t, {"KOD", "KU_KOD"}), kod);
                SetText(FirstField(t, {"POPIS", "KU_NAZ"}), k->Popis());
            });
        } catch (const std::exception& e) {
            throw Exception(U("Katastr \"%1\" nelze zapsat: %2").arg(kod, QString::fromUtf8(e.what())));
        }
    }
}

void WriteOLH(TCiselKavra& kavra, TOvr98& m)
{
    TTable& t = Phs(m, "OLH.DB");
    Empty(t);
    for (const auto& [manager, code] : ManagerRowCodes(*kavra.OLHMN())) {
        // Named copies: a lambda cannot capture a structured binding in
        // every compiler yet.
        const auto o = manager;
        // The row takes the code paired with the manager by ManagerRowCodes, not the record's own
        // KOD, which may be empty.
        const QString kod = code;
        try {
            AppendRow(t, [&] {
                SetText(FirstField(t, {"KOD"}), kod);
                SetText(FirstField(t, {"POPIS"}), o->m_texts.Get(TOLH::kJMENO));
                SetText(FirstField(t, {"ICO_RC"}), kod);
                SetText(FirstField(t, {"OKR_URAD"}), o->m_texts.Get(TOLH::kOKR_URAD));
                // An older table still has OLH_LIC after UpgradeOlh added CIS_LIC. The licence
                // then goes into CIS_LIC, and OLH_LIC stays unset.
                SetText(FirstField(t, {"CIS_LIC", "OLH_LIC"}), o->m_texts.Get(TOLH::kCIS_LIC));
            });
        } catch (const std::exception& e) {
            throw Exception(U("Odborného lesního hospodáře \"%1\" nelze zapsat: %2")
                                .arg(kod, QString::fromUtf8(e.what())));
        }
    }
}

void WriteMajetky(TCiselKavra& kavra, TOvr98& m)
{
    TTable& t = Phs(m, "MAJETKY.DB");
    Empty(t);
    TmajetkyMN* set = kavra.majetkyMN();
    QSet<QString> written;
    for (int i = 0; i < set->Count(); ++i) {
        auto* o = dynamic_cast<Tmajetky*>(set->Get(i));
        if (!o) continue;
        const QString kod = o->Text(Tmajetky::kMAJ_KOD_C).trimmed();
        // Owners 101, 101 and 102 give two rows. An empty code is not skipped as in WriteKatastry;
        // it counts as a code like the others.
        if (written.contains(kod)) continue;
        written.insert(kod);
        try {
            AppendRow(t, [&] {
                SetText(FirstField(t, {"MAJ_KOD"}), kod);
                SetText(FirstField(t, {"MAJ_DRUH"}), o->Text(Tmajetky::kMAJ_DRUH_C).trimmed());
                SetText(FirstField(t, {"MAJ_NAZ"}), o->Text(Tmajetky::kMAJ_NAZ_C));
            });
        } catch (const std::exception& e) {
            throw Exception(U("Majitele %1 nelze zapsat: %2").arg(kod, QString::fromUtf8(e.what())));
        }
    }
}

// OLH.DB of an older layout gets the columns of the licence and office.
void UpgradeOlh(TOvr98& m)
{
    TTable& olh = Phs(m, "OLH.DB");
    // ICO_RC stands for all three columns: when it is present, the other two are not looked for.
    if (HasColumn(olh, QStringLiteral("ICO_RC"))) return;
    try {
        AddMissingColumns(m, olh, QStringLiteral("ICO_RC CHAR(12), OKR_URAD CHAR(4), CIS_LIC CHAR(12)"));
    } catch (const std::exception& e) {
        // A failed change may leave the module's table closed, so it is opened again for later
        // users. An error of this reopening is swallowed, so that the first one is reported.
        if (!olh.Active()) {
            try {
                olh.Open();
            } catch (const std::exception&) {
            }
        }
        dx::ui::ui().message(U("Nelze rozšířit tabulku OLH"), dx::ui::MessageKind::Error);
        throw Exception(U("Nelze rozšířit tabulku OLH: ") + QString::fromUtf8(e.what()));
    }
    dx::ui::ui().message(U("Do tabulky OLH se přidávají kolonky ICO_RC,OKR_URAD,CIS_LIC."));
}

}  // namespace

void ReadPHSCiselnikyDB98(TCiselKavra& kavra, TOvr98& m)
{
    FillOLHFromTable(Phs(m, "OLH.DB"), kavra.OLHMN());

    // The condition covers the added column too: a container that already has sets leaves
    // TAB_HS.DB untouched.
    if (kavra.cisHsMN()->Count() == 0) {
        TTable& hs = Phs(m, "TAB_HS.DB");
        if (!m.ReadOnly() && !HasColumn(hs, QStringLiteral("SEST_DTO"))) {
            try {
                AddMissingColumns(m, hs, QStringLiteral("SEST_DTO CHAR(2)"));
            } catch (const std::exception&) {
                // Read without it: every set then goes to the reports.
                if (!hs.Active()) hs.Open();
            }
        }
        FillCisHsFromTable(hs, kavra.cisHsMN());
    }
    kavra.MZDHospSoubMN()->TransformujSe();
    kavra.ZajistiNulovouSCHU();

    // Units are appended without a check for those already there, so reading twice into one
    // container doubles them.
    FillOrgUrFromTable(Phs(m, "ORGUR1.DB"), kavra.OrgUr1MN());
    FillOrgUrFromTable(Phs(m, "ORGUR2.DB"), kavra.OrgUr2MN());
    if (PhsFileExists(m, "ORGUR3.DB")) {
        try {
            FillOrgUrFromTable(Phs(m, "ORGUR3.DB"), kavra.OrgUr3MN());
        } catch (const std::exception&) {
            // Many units have no third level.
        }
    }
    ReadOptional(m, "probir.DB", [&](TTable& t) { FillProbirkaFromTable(t, kavra.ProbirkaPhsMN()); });
    ReadOptional(m, "TalvoRSH.DB", [&](TTable& t) { kavra.TalvoRSHMN()->Nactise(t); });
}

void WritePHSCiselnikyDB98(TCiselKavra& kavra, TOvr98& m)
{
    // Checked before UpgradeOlh, which already alters a table.
    if (m.ReadOnly()) throw Exception(U("Zdroj je otevřen jen pro čtení, číselníky PHS nelze zapsat."));
    // The new columns go in before anything else: they keep every row, so
    // the table stays usable whatever happens to the batch.
    UpgradeOlh(m);
    try {
        // Leaving the block by an exception destroys the batch before the handler runs, so the old
        // rows are back when the message below says the tables are unchanged.
        dx::tables::TWriteBatch batch(m.PhsDirectory());
        WriteCisHs(kavra, m);
        WriteOrgUr(kavra.OrgUr1MN(), m, "ORGUR1.DB");
        WriteOrgUr(kavra.OrgUr2MN(), m, "ORGUR2.DB");
        if (kavra.OrgUr3MN()->Count() > 0) WriteOrgUr(kavra.OrgUr3MN(), m, "ORGUR3.DB");
        WriteKatastry(kavra, m);
        WriteOLH(kavra, m);
        WriteMajetky(kavra, m);
        // Must stay last: until here a failure in MAJETKY.DB still takes back the tables rewritten
        // before it.
        batch.Commit();
    } catch (const std::exception& e) {
        throw Exception(U("Číselníky do tabulek PHS nebyly zapsány, tabulky zůstaly beze změny. ")
            + QString::fromUtf8(e.what()));
    }
}

void LookUpKatastrNames(TCiselKavra& kavra, TOvr98& m)
{
    // The table is handed over set up but not opened; opening it is left to the container's
    // method.
    TTable t;
    t.SetDatabaseName(m.CodeListDirectory());
    t.SetTableName(QStringLiteral("KatasCel.DB"));
    t.SetReadOnly(true);
    kavra.LookUpKatastrNames(&t);
}
