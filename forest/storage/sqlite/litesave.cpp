#include "forest/storage/sqlite/litesave.h"

#include "forest/records/records.h"
#include "forest/storage/plan/saver.h"
#include "forest/storage/sqlite/litemodule.h"
#include "forest/storage/sqlite/literows.h"
#include "platform/tables/detailquery.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// Puts the compartment query back on the row with the ID it stood on before
// the save; when that row is gone (or there was none), on the saved
// compartment's row; failing both it stays on the first row.
void RestoreCompartmentPosition(TFOVR98VCL& m, const QVariant& standingOn, qint64 savedId)
{
    dx::tables::TQuery& odd = m.Query(TLiteTable::Odd);
    if (odd.IsEmpty()) return;
    const QString id = QStringLiteral("ID");
    if (standingOn.isValid() && !standingOn.isNull() && odd.Locate(id, {standingOn})) return;
    if (savedId >= 0 && odd.Locate(id, {QVariant(savedId)})) return;
    odd.First();
}

}  // namespace

bool SmazPresunDoSmazOddeleniVCL(
    TFOVR98VCL& m, TOddeleni& compartment, std::vector<TLesniMnozina*>& processedSets)
{
    TLiteRowSink sink(m, BezBarvy1);
    return TPlanSaver(sink).DeletePass(compartment, processedSets);
}

void SaveOddeleniDB98VCL(TOddeleni& compartment, TFOVR98VCL& m, TVcetneBarev barvy)
{
    TLiteRowSink sink(m, barvy);
    TPlanSaver(sink).AppendPass(compartment);
}

bool ResaveOddeleniDB98VCL(TOddeleni& compartment, TFOVR98VCL& m, TVcetneBarev barvy)
{
    TLiteRowSink sink(m, barvy);
    return TPlanSaver(sink).ResavePass(compartment) == TPlanSaveResult::Saved;
}

bool UlozOddeleniLite(TOddeleni& compartment, TFOVR98VCL& m, TVcetneBarev barvy)
{
    // The compartment row the caller stands on: a walk over the unit that
    // saves as it goes moves on from there, so re-reading the plan below
    // must not send it back to the first compartment.
    QVariant standingOn;
    if (m.PlanOpen()) {
        dx::tables::TQuery& odd = m.Query(TLiteTable::Odd);
        if (odd.Active() && !odd.IsEmpty()) standingOn = odd.FieldByName(QStringLiteral("ID")).Value();
    }
    bool saved = false;
    QString error;
    TLiteRowSink sink(m, barvy);
    try {
        // A deleted record whose row is gone, or a compartment whose row is
        // gone, leaves the database as it was (the locating told the user).
        saved = TPlanSaver(sink).Save(compartment) == TPlanSaveResult::Saved;
    } catch (const std::exception& e) {
        saved = false;
        error = QString::fromUtf8(e.what());
        sink.Rollback();  // when Begin itself failed
    }
    // The queries hold what they read and wrote: read the plan again.
    m.zavriSouboryLHP();
    m.OtevriSouboryLHP();
    RestoreCompartmentPosition(m, standingOn, compartment.RId());
    if (!error.isEmpty())
        dx::ui::ui().message(U("Oddělení ") + QString::number(compartment.ODD())
                + U(" nebylo uloženo, databáze zůstala beze změny: ") + error,
            dx::ui::MessageKind::Warning);
    return saved;
}
