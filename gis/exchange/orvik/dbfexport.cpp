/*
 * Appends one attribute record per DoIt to a table whose name comes from the block folder, the
 * type letter and the kind. The table stays open between calls and is changed only when that name
 * changes, so a run of objects of one kind goes to one file. Each call finds or creates the table,
 * appends a record, fills it from the value sources, writes the standard fields last and posts it.
 * A failure to create or open the table drops it, and the next call starts afresh.
 */
#include "gis/exchange/orvik/dbfexport.h"

#include "core/values/dynprops.h"
#include "gis/exchange/orvikelements.h"
#include "gis/exchange/tables/orvikdbf.h"
#include "gis/geometry/area.h"
#include "gis/geometry/geometry.h"
#include "platform/paths/paths.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <cmath>
#include <exception>

KAVRA_IMPLEMENT(TExportDBFClass, "C_ExpDBF")

void TExportDBFClass::DescribeClass(TClassBuilder<TExportDBFClass>& b)
{
    using E = TExportDBFClass;
    b.prop(
        "ExpBlockName", [](E* e) { return e->ExpBlockName; },
        [](E* e, const QString& v) { e->ExpBlockName = v; });
    b.prop(
        "ControlDir", [](E* e) { return e->ControlDir; }, [](E* e, const QString& v) { e->ControlDir = v; });
    b.prop(
        "ObjectType", [](E* e) { return e->ObjectType; }, [](E* e, QChar v) { e->ObjectType = v; });
    b.prop(
        "Druh", [](E* e) { return e->Druh; }, [](E* e, qint16 v) { e->Druh = v; });
    b.readOnly("DBFName", [](E* e) { return e->DBFName(); }).never();
    b.prop(
        "CreateFromSource", [](E* e) { return e->CreateFromSource; },
        [](E* e, bool v) { e->CreateFromSource = v; });
    b.prop(
        "PlochyVHa", [](E* e) { return e->PlochyVHa; }, [](E* e, bool v) { e->PlochyVHa = v; });
    b.prop(
        "RoundArea", [](E* e) { return e->RoundArea; }, [](E* e, qint32 v) { e->RoundArea = v; });
    b.prop(
        "BothSources", [](E* e) { return e->BothSources; }, [](E* e, bool v) { e->BothSources = v; });
}

TExportDBFClass::TExportDBFClass() = default;

TExportDBFClass::~TExportDBFClass()
{
    // An exception must not leave a destructor, so a failed close is swallowed.
    if (m_table) {
        try {
            m_table->Table().Close();
        } catch (...) {
        }
    }
}

namespace {

QString WithBackslash(const QString& dir)
{
    // An empty folder stays empty, which keeps the name relative instead of pointing it at the
    // root.
    if (dir.isEmpty() || dir.endsWith(QLatin1Char('\\')) || dir.endsWith(QLatin1Char('/'))) return dir;
    return dir + QLatin1Char('\\');
}

}  // namespace

QString TExportDBFClass::DBFName() const
{
    // Type P and kind 110 give "P0110.DBF". The arg call applies to the literal alone, so a
    // percent sign in the folder name is left as it is.
    return WithBackslash(ExpBlockName) + ObjectType
        + QStringLiteral("%1.DBF").arg(int(Druh), 4, 10, QLatin1Char('0'));
}

QString TExportDBFClass::ControlFile(const char* extension) const
{
    return WithBackslash(ControlDir) + ObjectType
        + QStringLiteral("%1.%2").arg(int(Druh), 4, 10, QLatin1Char('0')).arg(QLatin1String(extension));
}

// Needs m_table to be set. The control definition is tried first unless CreateFromSource is on; if
// that gives no table, the source object's table serves as the pattern. Success counts only when
// the new file is really there.
bool TExportDBFClass::CreateExportTable(TElement* object)
{
    bool made = false;
    if (!CreateFromSource) {
        m_table->CreateFileName = ControlFile("CRT");
        made = m_table->OKCreateTableFromCreateFile(DBFName()) && dx::paths::exists(DBFName());
    }
    if (!made) {
        auto* orvik = dynamic_cast<TOrvikElement*>(object);
        TOrvikElement* source = orvik ? orvik->SourceOrvikElement() : nullptr;
        const QString sourceTable = source ? source->DBFName() : QString();
        if (!sourceTable.isEmpty()) {
            m_table->CreateFileName = sourceTable;
            made = m_table->OKCreateTableFromCreateFile(DBFName()) && dx::paths::exists(DBFName());
        }
    }
    return made;
}

void TExportDBFClass::SetIntField(const QString& name, qint64 value)
{
    try {
        // A table need not have every standard field: a missing one is skipped, and an error in
        // one does not stop the others.
        dx::tables::TField* f = m_table->Table().FindField(name);
        if (f) f->SetAsLargeInt(value);
    } catch (const std::exception&) {
    }
}

void TExportDBFClass::SetFloatField(const QString& name, double value)
{
    try {
        dx::tables::TField* f = m_table->Table().FindField(name);
        if (f) f->SetAsFloat(value);
    } catch (const std::exception&) {
    }
}

void TExportDBFClass::DoIt()
{
    // An object without geometry gets no record at all.
    auto* object = dynamic_cast<TOrvikElement*>(Input());
    if (!object || !object->GetGeometry()) return;
    const QString name = DBFName();
    if (!m_table) {
        m_table = std::make_unique<TOrvikDBFTable>();
        if (!dx::paths::exists(name) && !CreateExportTable(object)) {
            m_table.reset();
            return;
        }
        m_table->SetTableName(name);
    } else if (m_table->TableName() != name) {
        // The name differs once the folder, type letter or kind was changed between calls; the old
        // table is closed before the tool moves on.
        m_table->Table().Close();
        if (dx::paths::exists(name)) {
            // A table of this name made before: records go on being
            // appended to it.
            m_table->SetTableName(name);
        } else if (CreateExportTable(object))
            m_table->SetTableName(name);
        else {
            // With no table held, the next call goes through the first branch again.
            m_table.reset();
            return;
        }
    }
    try {
        // The table is closed before the mode is switched and opened again below; one already open
        // for writing is used as it is.
        if (m_table->ReadOnly()) {
            m_table->Table().Close();
            m_table->SetReadOnly(false);
        }
        if (!m_table->Table().Active()) m_table->Table().Open();
        m_table->Table().Append();
    } catch (const std::exception&) {
        m_table.reset();
        return;
    }
    // Dynamic properties alone are enough unless BothSources asks for the source record too.
    // Without any, the source record is used whatever BothSources says.
    const bool haveDynamic = DynamicProps && DynamicProps->Count() > 0;
    if (haveDynamic && !BothSources)
        m_table->TransferFieldsFromDynamicProperties(object, DynamicProps);
    else {
        if (haveDynamic) m_table->TransferFieldsFromDynamicProperties(object, DynamicProps);
        // The name pairs have to be set before the transfer from the source table, which goes by
        // them.
        if (!CreateFromSource) m_table->SetTransferScript(ControlFile("TDS"));
        TOrvikElement* source = object->SourceOrvikElement();
        const QString sourceTable = source ? source->DBFName() : QString();
        if (!sourceTable.isEmpty() && dx::paths::exists(sourceTable)) {
            TOrvikDBFTable from;
            // A missing source record is only reported; the new record is still filled from the
            // object and posted.
            if (from.SetForNameCislo(sourceTable, source->GetOrigNo()))
                m_table->TransferFieldsFromDBF(from);
            else
                dx::ui::ui().message(QStringLiteral("Není nalezen záznam c.")
                    + QString::number(source->GetOrigNo()) + QStringLiteral("\r\n") + sourceTable);
        }
    }
    m_table->TransferFieldsFromProperties(object);
    // Runs after the transfers, so in the standard fields these values are the ones that stand.
    WriteStandardFields(object);
    try {
        m_table->Table().Post();
    } catch (const std::exception&) {
        // Discards the record that could not be posted, while the table is kept for the next
        // object.
        m_table->Table().Cancel();
    }
}

void TExportDBFClass::WriteStandardFields(TElement* element)
{
    auto* object = dynamic_cast<TOrvikElement*>(element);
    if (!m_table || !object) return;
    TGeometry* g = object->GetGeometry();
    SetIntField(QStringLiteral("CISLO"), object->GetID());
    // Taken from the object, whereas the file name uses the tool's own Druh; the two can differ.
    SetIntField(QStringLiteral("DRUH"), object->Druh);
    SetIntField(QStringLiteral("DISP_BARVA"), object->Barva);
    SetIntField(QStringLiteral("DISP_ZNAC"), object->Znacka);
    if (!g) return;
    // The axes are swapped and negated: a reference point of X -650000 and Y -1100000 is written
    // as X 1100000 and Y 650000.
    SetFloatField(QStringLiteral("X"), -g->AbsRefY());
    SetFloatField(QStringLiteral("Y"), -g->AbsRefX());
    auto* poly = dynamic_cast<TPolyElement*>(g);
    // Shapes that are not polylines or polygons end here, without length and area.
    if (!poly) return;
    SetFloatField(QStringLiteral("DELKA"), poly->Length());
    if (dynamic_cast<TOrvikAreaElement*>(object)) {
        double area = poly->Area();
        if (PlochyVHa) area /= 10000;
        if (RoundArea != 0) {
            // RoundArea is the power of ten to round to, and 0 means no rounding. With -2 the
            // scale is 100, so 1.2345678 becomes 1.23; with 1 the scale is 0.1, so 12345.678
            // becomes 12350.
            const double scale = std::pow(10.0, -RoundArea);
            area = std::round(area * scale) / scale;
        }
        SetFloatField(QStringLiteral("PLOCHA"), area);
    }
}
