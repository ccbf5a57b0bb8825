/*
 * Attaches checks and side effects to the inserts, edits and posts of the 1998 module's tables.
 * BindOvr98Events installs the handlers; those that need other tables keep a plain pointer to the
 * module and look the tables up when they fire, so the module must stay at its address while its
 * tables are in use. Handlers before a post adjust or cancel the pending row, and handlers after
 * it bring dependent tables in line and flush.
 */
#include "forest/storage/paradox98/events.h"

#include "forest/storage/paradox98/module.h"
#include "forest/storage/paradox98/rows.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <cfenv>
#include <cmath>

using dx::tables::TDataSet;
using dx::tables::TDataSetState;
using dx::tables::TTable;

namespace {

// A null value stays null instead of becoming 0, and a column the table lacks is skipped.
void RoundField(TDataSet& t, const char* name)
{
    dx::tables::TField* f = t.FindField(QLatin1String(name));
    if (!f || f->IsNull()) return;
    f->SetAsFloat(RoundToHundredths(f->AsFloat()));
}

void Flush(TDataSet& t) { t.FlushBuffers(); }

// A blank row left current is dropped before another one is inserted.
void DropBlankRow(TDataSet& t, const char* column)
{
    // Only a row in browse state may go; a pending edit or insert is left alone. A code made of
    // blanks counts as empty.
    if (!t.Active() || t.IsEmpty() || t.State() != TDataSetState::dsBrowse) return;
    dx::tables::TField* f = t.FindField(QLatin1String(column));
    if (f && f->AsString().trimmed().isEmpty()) t.Delete();
}

// Gives an empty string for a closed table or a missing column, so the messages built from it need
// no checks of their own.
QString Field(TDataSet& t, const char* name)
{
    dx::tables::TField* f = t.Active() ? t.FindField(QLatin1String(name)) : nullptr;
    return f ? f->AsString() : QString();
}

// The change of an afforestation row is cancelled and the view put back
// into edit mode so that the caller's post finds a row to store (the
// current one, unchanged).
void DropAfforestationChange(TDataSet& t)
{
    t.Cancel();
    if (!t.IsEmpty()) t.Edit();
}

}  // namespace

double RoundToHundredths(double value)
{
    // std::nearbyint follows the current rounding mode, so the mode is switched for this one call
    // and then put back for the caller. With 0.625 the product is 62.5, which goes to the even 62
    // and gives 0.62.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value * 100.0) / 100.0;
    std::fesetround(saved);
    return r;
}

bool DamageKindTaken98(TDataSet& t)
{
    const int vi = t.FieldByName(QStringLiteral("VAZBA")).Index();
    const int ki = t.FieldByName(QStringLiteral("DRUH_POSKOZENI")).Index();
    const QString vazba = t.Fields(vi).AsString();
    const QString kind = t.Fields(ki).AsString();
    // The stored row being edited does not count against itself.
    const QVariant* own = t.State() == TDataSetState::dsEdit ? t.RowValues(t.RecNo() - 1) : nullptr;
    // RowValues counts from 0 and RecNo from 1; a null pointer ends the scan. During an insert own
    // is null, so no row is left out of the comparison.
    for (int i = 0; const QVariant* row = t.RowValues(i); ++i) {
        if (row == own) continue;
        if (row[vi].toString() == vazba && row[ki].toString() == kind) return true;
    }
    return false;
}

void BindOvr98Events(TOvr98& m)
{
    TOvr98* module = &m;
    // The hook is tested when the event fires, not at binding time, so it can be set or replaced
    // later.
    auto range = [module](TDataSet&) {
        if (module->nastavSetrange1) module->nastavSetrange1(*module);
    };

    TTable& sk = m.Table(T98::SK);
    sk.SetBeforePost([](TDataSet& t) {
        dx::tables::TField* psk = t.FindField(QStringLiteral("PSK"));
        if (psk && psk->AsString().isEmpty()) psk->SetAsString(QStringLiteral("vv"));
        RoundField(t, "PSK_P0");
        RoundField(t, "PSK_V");
        RoundField(t, "PSK_P");
    });
    sk.SetAfterPost(Flush);

    TTable& etaz = m.Table(T98::ETAZ);
    etaz.SetBeforeEdit(range);
    etaz.SetAfterEdit(range);
    etaz.SetAfterPost([range](TDataSet& t) {
        range(t);
        t.FlushBuffers();
    });
    etaz.SetBeforePost([](TDataSet& t) {
        RoundField(t, "ETAZ_PP");
        RoundField(t, "ETAZ_PS");
    });

    TTable& dr = m.Table(T98::DR);
    dr.SetBeforeInsert([](TDataSet& t) { DropBlankRow(t, "DR_ZKR"); });
    dr.SetAfterInsert([module](TDataSet& t) {
        if (module->TB_DRAfterInsertProc) module->TB_DRAfterInsertProc(t);
    });
    // Posting a species row can open one new row in each felling view and leaves it in insert
    // state for the caller to fill or cancel. A view that is closed, empty or not in browse state
    // is left alone. With 3 species and 1 row a row is opened; with 3 and 3 nothing happens.
    dr.SetAfterPost([module](TDataSet& t) {
        const int species = t.RecordCount();
        TTable& tv = module->Table(T98::NAVRH);
        if (tv.Active() && tv.State() == TDataSetState::dsBrowse && !tv.IsEmpty()
            && tv.RecordCount() < species) {
            // A lone row with code 000 and kind 12 suppresses the insert however many species
            // there are; once a second row exists, the count alone decides.
            const bool onlyPlaceholder = tv.RecordCount() == 1
                && tv.FieldByName(QStringLiteral("N_Zkratka_dreviny")).AsString() == QLatin1String("000")
                && tv.FieldByName(QStringLiteral("N_Druh_vykonu")).AsString() == QLatin1String("12");
            if (!onlyPlaceholder) tv.Insert();
        }
        TTable& to = module->Table(T98::TEZOB);
        if (to.Active() && to.State() == TDataSetState::dsBrowse && !to.IsEmpty()
            && to.RecordCount() < species)
            to.Insert();
        PostIfEditing98(module->Table(T98::ID));
        t.FlushBuffers();
    });

    // The pending change of the ID table is posted before the table that fired is flushed.
    auto proposalAfterPost = [module](TDataSet& t) {
        PostIfEditing98(module->Table(T98::ID));
        t.FlushBuffers();
    };
    TTable& tezob = m.Table(T98::TEZOB);
    tezob.SetBeforeInsert([](TDataSet& t) { DropBlankRow(t, "N_Zkratka_Dreviny"); });
    tezob.SetAfterPost(proposalAfterPost);

    TTable& navrh = m.Table(T98::NAVRH);
    navrh.SetBeforeInsert([](TDataSet& t) {
        try {
            DropBlankRow(t, "N_Zkratka_Dreviny");
        } catch (const dx::tables::EDatabaseError&) {
            // The blank row stays; the insert goes on.
        }
    });
    navrh.SetAfterPost(proposalAfterPost);

    TTable& zal = m.Table(T98::ZAL);
    zal.SetAfterInsert([module](TDataSet& t) {
        if (module->TB_ZALAfterInsertProc) module->TB_ZALAfterInsertProc(t);
    });
    zal.SetBeforePost([module](TDataSet& t) {
        RoundField(t, "N_PLOCHA");
        // Null is mapped to -1 so that a missing kind is refused; read as 0 it would pass as a
        // valid one.
        const QVariant kindValue = t.FieldByName(QStringLiteral("N_Druh_vykonu")).Value();
        const int kind = kindValue.isNull() ? -1 : t.FieldByName(QStringLiteral("N_Druh_vykonu")).AsInteger();
        // The view shows the kinds 0 to 7, and each of them is stored; a row
        // of another kind would vanish from the view, so it is refused, and
        // said so.
        if (kind < 0 || kind > 7) {
            dx::ui::ui().message(QString::fromUtf8("Chybný druh zalesnění ")
                    + Field(module->Table(T98::ODD), "ODD") + Field(module->Table(T98::DL), "DIL")
                    + Field(module->Table(T98::Porost), "POR") + QLatin1Char(' ')
                    + Field(module->Table(T98::ETAZ), "ETAZ") + QLatin1Char(' ') + QLatin1Char('"')
                    + (kindValue.isNull() ? QString() : QString::number(kind)) + QLatin1Char('"')
                    + QString::fromUtf8(", řádek nebude uložen."),
                dx::ui::MessageKind::Error);
            DropAfforestationChange(t);
            // The species check must not run after the cancel, because the fields no longer hold
            // the refused values.
            return;
        }
        const QString code = t.FieldByName(QStringLiteral("N_Zkratka_dreviny")).AsString();
        // A blank species code is accepted; only a non-blank code for which GrowthType returns 14
        // is refused.
        if (!code.trimmed().isEmpty() && module->GrowthType(code) == 14) {
            dx::ui::ui().message(QString::fromUtf8("Chybně zales.dřevina ")
                    + Field(module->Table(T98::ODD), "ODD") + Field(module->Table(T98::DL), "DIL")
                    + Field(module->Table(T98::Porost), "POR") + QLatin1Char(' ')
                    + Field(module->Table(T98::ETAZ), "ETAZ") + QLatin1Char(' ') + QLatin1Char('"') + code
                    + QLatin1Char('"'),
                dx::ui::MessageKind::Error);
            DropAfforestationChange(t);
        }
    });
    zal.SetAfterPost(proposalAfterPost);

    TTable& poskoz = m.Table(T98::Poskoz);
    // The damage row is tied to the species row current at this moment, so DR must be positioned
    // before the insert.
    poskoz.SetAfterInsert([module](TDataSet& t) {
        TTable& species = module->Table(T98::DR);
        if (species.Active() && !species.IsEmpty())
            t.FieldByName(QStringLiteral("VAZBA"))
                .SetValue(species.FieldByName(QStringLiteral("ID")).Value());
    });
    poskoz.SetBeforePost([](TDataSet& t) {
        // The key (VAZBA, DRUH_POSKOZENI) holds each kind once per species:
        // a second row of a kind is dropped, the stored one stays.
        if (!DamageKindTaken98(t)) return;
        dx::ui::ui().message(QString::fromUtf8("U jedné dřeviny se nemůže vyskytovat dvakrát stejny druh "
                                               "poškozeni. Ruším poslední řádek."),
            dx::ui::MessageKind::Warning);
        // The cancel discards the duplicate, and Edit gives the post in progress a stored row to
        // finish with, as in DropAfforestationChange.
        t.Cancel();
        if (!t.IsEmpty()) t.Edit();
    });
    poskoz.SetAfterPost(Flush);
}
