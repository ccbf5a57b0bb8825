#include "forest/storage/sqlite/litecodelists.h"

#include "forest/codes/codelistattach.h"
#include "forest/mensuration/decree.h"
#include "forest/storage/sqlite/litemodule.h"
#include "platform/errors/exception.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

namespace {

const QChar kComma = QLatin1Char(',');

QString BlankFreeUpper(const QString& text)
{
    QString result;
    for (QChar c : text)
        if (!c.isSpace()) result += c;
    return result.toUpper();
}

// Forest types end with a comma; an empty list stays empty.
QString ForestTypes(const QString& text)
{
    QString result = BlankFreeUpper(text);
    if (!result.isEmpty() && !result.endsWith(kComma)) result += kComma;
    return result;
}

// Species lists are enclosed in commas, so that a species can be sought as
// ",CODE,"; an empty list stays empty.
QString SpeciesList(const QString& text)
{
    QString result = BlankFreeUpper(text);
    if (result.isEmpty()) return result;
    if (!result.endsWith(kComma)) result += kComma;
    if (!result.startsWith(kComma)) result.prepend(kComma);
    return result;
}

}  // namespace

tciselnikVCL* naplnCiselnikVCL(TFOVR98VCL& module) { return module.CodeLists().naplnCiselnikVCL(); }

void NactiMelDRVyhlDBKdyzJe(TFOVR98VCL& module)
{
    // The run-time table starts from the built-in rows: rows the unit's
    // table does not reach keep them.
    ResetRuntimeMZDTable();
    for (int row = 1; row <= kMZDRowCount; ++row) SetRuntimeMZDRow(row, GetBuiltInMZDRow(row));
    MarkRuntimeMZDTableEmpty();

    dx::tables::TQuery* rows = module.CodeLists().Query(TFdSlot::fd_MelDrVyhl);
    if (!rows) return;  // the settings database has no decree table: the built-in rows serve
    try {
        if (!rows->Active()) rows->Open();
        if (rows->IsEmpty()) return;
        // The zone is not a column of every unit's table; without it a row
        // keeps the built-in zone.
        const dx::tables::TField* zone = rows->FindField(QStringLiteral("LVS"));
        int n = 0;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            if (++n > kMZDRowCount) {
                dx::ui::ui().message(QString::fromUtf8("V LiteTabulce MelDrVyhl nesmí být více než ")
                        + QString::number(kMZDRowCount) + QString::fromUtf8(" řádků."),
                    dx::ui::MessageKind::Warning);
                continue;
            }
            strlt_MZD r = GetBuiltInMZDRow(n);
            r.oHS = rows->FieldByName(QStringLiteral("oHS")).AsInteger();
            r.LT = ForestTypes(rows->FieldByName(QStringLiteral("LT")).AsString());
            r.hdr = rows->FieldByName(QStringLiteral("hDR")).AsString();
            r.p = rows->FieldByName(QStringLiteral("p")).AsInteger();
            r.Dr = SpeciesList(rows->FieldByName(QStringLiteral("DR")).AsString());
            if (zone) r.LVS = zone->AsInteger();
            SetRuntimeMZDRow(n, r);
        }
    } catch (const std::exception& e) {
        // A table that cannot be read must not pass for an empty one.
        MarkRuntimeMZDTableEmpty();
        throw Exception(QString::fromUtf8("Tabulku MelDrVyhl v databázi \"%1\" nelze načíst: %2")
                            .arg(module.cestaLitePHS(), ExceptionText(e)));
    }
}
