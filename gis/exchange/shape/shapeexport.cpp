/*
 * Exports a layer of map elements as a shapefile set: shapes in .shp, attribute rows in .dbf if
 * wanted, and the coordinate system in .prj. DoIt checks layer, shape type and file name,
 * CreateExportElements wraps each shape in an element that remembers its source, and ExportToFile
 * writes these one by one. The type of the layer's first element sets the kind of the whole file.
 * While writing, ExportElement and ExportDBFRec share the members m_writer and m_table, and the
 * record number from the writer ties a row to its shape. TShapeDBFTable also serves reading: it
 * opens a table by name and moves to a row by number.
 */
#include "gis/exchange/shape/shapeexport.h"

#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/values/values.h"
#include "gis/exchange/fielddefs.h"
#include "gis/exchange/tables/tabledefs.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/multigeometry.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/paths/savefile.h"
#include "platform/tables/shapewriter.h"
#include "platform/tables/tables.h"
#include "platform/tables/writebatch.h"
#include "platform/ui/userinteraction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <memory>

using dx::tables::TShapeKind;
using dx::tables::TShapeRing;
using dx::tables::TShapeWriter;

KAVRA_IMPLEMENT(TSHPFileElement, "e_SHPFileElement")
KAVRA_IMPLEMENT(TSHPAreaElement, "e_SHPFileElement")
KAVRA_IMPLEMENT(TSHPLineElement, "e_SHPFileElement")
KAVRA_IMPLEMENT(TSHPExportElement, "e_SHPFileElement")
KAVRA_IMPLEMENT(TShapeDBFTable, "C_SHP")
KAVRA_IMPLEMENT(TExportSHPFile, "C_SHP")

// ---- Shape elements ------------------------------------------------------------------

void TSHPFileElement::DescribeClass(TClassBuilder<TSHPFileElement>& b)
{
    using E = TSHPFileElement;
    b.prop(
        "RecNo", [](E* e) { return e->RecNo; }, [](E* e, qint32 v) { e->RecNo = v; });
    b.prop(
        "ShapeType", [](E* e) { return e->ShapeType; }, [](E* e, qint32 v) { e->ShapeType = v; });
    b.prop(
        "Barva", [](E* e) { return e->Barva; }, [](E* e, qint16 v) { e->Barva = v; });
    b.prop(
        "Znacka", [](E* e) { return e->Znacka; }, [](E* e, qint16 v) { e->Znacka = v; });
}

void TSHPFileElement::SetPropertyStringByName(const QString& name, const QString& value)
{
    SetPublishedPropText(this, name, value);
}

QString TSHPExportElement::GetPropertyStringByName(const QString& name)
{
    // The element's own value comes first, and the source is asked only when that is empty. So
    // RecNo is answered here, while a property this element lacks comes from the map element it
    // was made from.
    QString own = TSHPFileElement::GetPropertyStringByName(name);
    if (!own.isEmpty()) return own;
    TElement* source = ExportProperties();
    return source ? source->GetPropertyStringByName(name) : QString();
}

// ---- Attribute table ---------------------------------------------------------------------

bool TShapeDBFTable::FieldExists(const QString& name) const
{
    // A closed table has no fields to ask for, so Active is tested first. Names are looked up in
    // upper case, which lets callers write them in any case.
    return Table().Active() && Table().FindField(name.toUpper()) != nullptr;
}

void TShapeDBFTable::SetFieldAsString(const QString& name, const QString& value)
{
    // Unknown fields are skipped, so one definition of fields can serve tables that lack some of
    // them.
    if (!FieldExists(name)) return;
    try {
        Table().FieldByName(name.toUpper()).SetAsString(value);
    } catch (const std::exception&) {
        // A value the field refuses is left out.
    }
}

QString TShapeDBFTable::GetFieldAsString(const QString& name) const
{
    // A closed table, a missing field and a failed read all give an empty text, the same as an
    // empty field does.
    if (!FieldExists(name)) return {};
    try {
        return Table().FieldByName(name.toUpper()).AsString();
    } catch (const std::exception&) {
        return {};
    }
}

QString TShapeDBFTable::FieldAsStringAndInteger(const QString& name, bool& isInteger, qint32& value) const
{
    // No FieldExists test here: an exception from the field lookup reaches the caller. The text
    // comes back untrimmed while the number is read from the trimmed one, so " 12 " gives 12, and
    // "12a" gives isInteger false with value 0.
    const QString text = Table().FieldByName(name.toUpper()).AsString();
    bool ok = false;
    const qint32 v = text.trimmed().toInt(&ok);
    isInteger = ok;
    value = ok ? v : 0;
    return text;
}

QString TShapeDBFTable::IntegerFieldAsFormatedString(const QString& name, const QString& format) const
{
    const QString text = Table().FieldByName(name.toUpper()).AsString().trimmed();
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    // An empty field counts as 0; any other text that is not a whole number is an error.
    if (!ok && !text.isEmpty())
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return FormatInteger(format, ok ? v : 0);
}

bool TShapeDBFTable::GoToRecNo(qint32 n)
{
    // m_actualRecNo is the row the table stands on, -1 when that is not known. Asking for the same
    // row again returns at once, without moving or refreshing.
    if (n == m_actualRecNo) return true;
    dx::tables::TTable& t = Table();
    if (!t.Active()) t.Open();
    const int count = t.RecordCount();
    // Rows are counted from 1; a number outside the table is answered with false and leaves the
    // position alone.
    if (count <= 0 || n < 1 || n > count) return false;
    if (m_actualRecNo == -1) {
        t.First();
        m_actualRecNo = 1;
    }
    // The table moves only by steps, so the distance is taken from the current row: from 3 to 10
    // is a move by 7.
    const int wanted = n - m_actualRecNo;
    const int moved = t.MoveBy(wanted);
    if (moved != wanted) {
        // After a short move the position is unknown; -1 makes the next call start again from the
        // first row.
        m_actualRecNo = -1;
        throw Exception(QStringLiteral("Řádek %1 tabulky %2 nelze nalézt").arg(n).arg(TableName()));
    }
    t.Refresh();
    m_actualRecNo = n;
    return true;
}

bool TShapeDBFTable::SetForName(const QString& tableName)
{
    // The same table is kept with its current row, so reading row after row does not reopen it
    // each time.
    if (!TableName().isEmpty() && TableName() == tableName) {
        if (!Table().Active()) Table().Open();
        return true;
    }
    Table().Close();
    // Must be reset with the table: with row 5 left over from the old one, GoToRecNo(5) would
    // return true without moving in the new one.
    m_actualRecNo = -1;
    SetTableName(tableName);
    SetReadOnly(true);
    const QString path = dx::paths::resolve(tableName);
    // Only an existing file that is not a link is opened.
    if (!path.isEmpty() && QFileInfo::exists(path) && !dx::paths::isLink(path)) {
        Table().Open();
        return true;
    }
    // Clears the field definitions, so those of the table used before do not stay behind.
    Table().SetFieldDefs({});
    return false;
}

bool TShapeDBFTable::SetForNameRecNo(const QString& tableName, qint32 n)
{
    if (!SetForName(tableName)) return false;
    return GoToRecNo(n);
}

// Puts one integer into a format text: "%", an optional "-" for left alignment, a width, "." with
// a least number of digits, and the kind d, u, x or X. "%%" gives a percent sign. For example
// "%-5.3d" turns 7 into "007" followed by two blanks. Text without a conversion comes back without
// the value, and a format that ends early throws.
QString FormatInteger(const QString& format, qint64 value)
{
    QString out;
    bool converted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (++i >= format.size()) throw Exception(QStringLiteral("Format '%1' invalid").arg(format));
        if (format.at(i) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        bool left = false;
        if (format.at(i) == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        // A leading zero is just part of the width: "%05d" pads with blanks, and zeros come only
        // from the digits after the point.
        int width = 0, digits = -1;
        while (i < format.size() && format.at(i).isDigit()) width = width * 10 + format.at(i++).digitValue();
        if (i < format.size() && format.at(i) == QLatin1Char('.')) {
            digits = 0;
            ++i;
            while (i < format.size() && format.at(i).isDigit())
                digits = digits * 10 + format.at(i++).digitValue();
        }
        // There is a single value to put in, so a second conversion is as invalid as a missing
        // kind letter.
        if (i >= format.size() || converted)
            throw Exception(QStringLiteral("Format '%1' invalid").arg(format));
        const QChar kind = format.at(i);
        QString number;
        // For d the minus is left off until the zeros are in place, so -7 with "%.3d" becomes
        // "-007". The kinds u, x and X use the low 32 bits, so -1 with "%x" gives "ffffffff".
        if (kind == QLatin1Char('d') || kind == QLatin1Char('D'))
            number = QString::number(value < 0 ? -value : value);
        else if (kind == QLatin1Char('u') || kind == QLatin1Char('U'))
            number = QString::number(quint32(value));
        else if (kind == QLatin1Char('x'))
            number = QString::number(quint32(value), 16);
        else if (kind == QLatin1Char('X'))
            number = QString::number(quint32(value), 16).toUpper();
        else
            throw Exception(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
        if (digits > 0 && number.size() < digits)
            number = QString(digits - number.size(), QLatin1Char('0')) + number;
        if ((kind == QLatin1Char('d') || kind == QLatin1Char('D')) && value < 0)
            number.prepend(QLatin1Char('-'));
        // Width is applied last and therefore counts the sign and the zeros. A longer number is
        // not cut.
        if (number.size() < width) {
            const QString pad(width - number.size(), QLatin1Char(' '));
            number = left ? number + pad : pad + number;
        }
        out += number;
        converted = true;
    }
    return out;
}

// ---- The export tool ---------------------------------------------------------------------

void TExportSHPFile::DescribeClass(TClassBuilder<TExportSHPFile>& b)
{
    using E = TExportSHPFile;
    b.prop(
        "FileName", [](E* e) { return e->FileName; }, [](E* e, const QString& v) { e->FileName = v; });
    b.prop(
        "Layer", [](E* e) { return e->Layer(); }, [](E* e, TEntity* v) { e->SetLayer(v); });
    b.prop(
        "Comment", [](E* e) { return e->Comment; }, [](E* e, const QString& v) { e->Comment = v; });
    b.prop(
        "ShapeType", [](E* e) { return e->ShapeType; }, [](E* e, qint32 v) { e->ShapeType = v; });
    b.prop(
        "ExportDBF", [](E* e) { return e->ExportDBF; }, [](E* e, bool v) { e->ExportDBF = v; });
    b.prop(
        "CRTFileName", [](E* e) { return e->CRTFileName; },
        [](E* e, const QString& v) { e->CRTFileName = v; });
    b.writeOnly("NextFieldDef", [](E* e, const QString& v) { e->NextFieldDef(v); });
    b.readOnly("DBFDefinition", [](E* e) { return e->DBFDefinition(); }).never();
    b.readOnly("TransferModel", [](E* e) { return e->TransferModel(); }).never();
    b.prop(
        "ExportLayer", [](E* e) { return e->ExportLayer(); },
        [](E* e, TGeometryElementCollection* v) { e->SetExportLayer(v); });
}

TExportSHPFile::~TExportSHPFile()
{
    // ExportToFile clears m_writer when its loop ends, with or without an error; a table that is
    // still open is closed here.
    CloseDBF();
    delete m_writer;
}

namespace {

template <class T> T* HeldChild(TEntity* owner, quint32& handle, const QString& name)
{
    // The child is kept by handle, not by pointer. When the handle yields no element of class T, a
    // new child is made and its handle stored, so callers always get one.
    if (auto* held = dynamic_cast<T*>(ElementFromHandle(handle))) return held;
    auto* made = new T();
    made->SetName(name);
    owner->AddElement(made);
    handle = ElementHandle(made);
    return made;
}

// Comma text: commas and blanks separate items, double quotes keep them.
QStringList CommaItems(const QString& text)
{
    QStringList items;
    QString item;
    // any tells that an item has begun, even one without characters: a pair of quotes sets it, so
    // "" gives an empty item.
    bool quoted = false, any = false;
    for (QChar c : text) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == QLatin1Char(',') || c.isSpace())) {
            // A comma always ends an item, a blank only one that has begun: "a,,b" gives a, an
            // empty item and b, while the blank in "a, b" adds nothing.
            if (any || c == QLatin1Char(',')) items << item;
            item.clear();
            any = false;
        } else {
            item += c;
            any = true;
        }
    }
    if (any) items << item;
    return items;
}

}  // namespace

TEntity* TExportSHPFile::DBFDefinition()
{
    return HeldChild<TOwnerEntity>(this, m_definition, QStringLiteral("DBF_Def"));
}

TStringListElement* TExportSHPFile::TransferModel()
{
    return HeldChild<TStringListElement>(this, m_transfer, QStringLiteral("T_Model"));
}

TGeometryElementCollection* TExportSHPFile::ExportLayer()
{
    return HeldChild<TGeometryElementCollection>(this, m_exportLayer, QStringLiteral("Export_Layer"));
}

void TExportSHPFile::SetExportLayer(TGeometryElementCollection* layer)
{
    // Only the handle is stored: the layer is not added as a child here, unlike the one
    // ExportLayer makes itself.
    m_exportLayer = ElementHandle(layer);
}

void TExportSHPFile::NextFieldDef(const QString& text)
{
    const QStringList items = CommaItems(text);
    // Name, type and width are required. The type must not be empty because its first character is
    // read below. With "CISLO,N,8,2" the field is CISLO of type N, width 8, 2 decimals.
    if (items.size() < 3 || items[1].isEmpty()) {
        dx::ui::ui().message(QStringLiteral("Error field definition: ") + text, dx::ui::MessageKind::Error);
        return;
    }
    bool ok = false;
    int width = items[2].trimmed().toInt(&ok);
    // A width that is no number becomes 3, and decimals that are missing or no number become 0.
    if (!ok) width = 3;
    int decimals = items.size() > 3 ? items[3].trimmed().toInt(&ok) : 0;
    if (!ok) decimals = 0;
    auto* field = new TFieldDefElement();
    // Limited before the cast, which would otherwise wrap: 70000 would turn into 4464 instead of
    // 65535.
    field->SetField(
        items[0], items[1][0], quint16(std::clamp(width, 0, 65535)), quint16(std::clamp(decimals, 0, 65535)));
    DBFDefinition()->AddElement(field);
}

// Only the first element is looked at, and its shape decides for the layer: 1 is a point, 3 a
// line, 5 a polygon, as in the shapefile format. 0 stands for an empty layer, a missing shape or a
// shape of another class, and DoIt stops on it.
qint32 TExportSHPFile::FindShapeType()
{
    TEntity* layer = Layer();
    auto* first = layer && layer->Count() ? dynamic_cast<TGeometryElement*>(layer->Get(0)) : nullptr;
    TGeometry* shape = first ? first->GetGeometry() : nullptr;
    if (dynamic_cast<TPolyLineElement*>(shape)) return 3;
    if (dynamic_cast<TAreaElement*>(shape)) return 5;
    if (dynamic_cast<TPointElement*>(shape)) return 1;
    return 0;
}

void TExportSHPFile::DoIt()
{
    TEntity* layer = Layer();
    if (!layer || layer->Count() == 0) {
        dx::ui::ui().message(Comment + QStringLiteral(" Vrstva pro export není definována nebo je prázdná!"));
        return;
    }
    if (Comment.isEmpty()) Comment = QStringLiteral("Export SHP");
    ShapeType = FindShapeType();
    if (ShapeType == 0) {
        dx::ui::ui().message(Comment + QStringLiteral(" Vrstva obsahuje elementy neznámého typu!"));
        return;
    }
    if (FileName.isEmpty()) {
        dx::ui::ui().message(Comment + QStringLiteral(" Chybí jméno souboru pro export!"));
        return;
    }
    // Reached only with a filled layer, a known type and a file name; the two steps below rely on
    // all three.
    StartProgress(Comment, 0, layer->LastIndex());
    CreateExportElements();
    ExportToFile();
    EndProgress();
}

void TExportSHPFile::AddExportElement(TElement* source, TGeometry* shape)
{
    auto* element = new TSHPExportElement();
    element->ShapeType = ShapeType;
    element->SetGeometry(shape);
    // Links the new element to the map element, which ExportDBFRec later asks for the attributes.
    // The record number is not known yet and is set when the shape is written.
    element->SetExportProperties(source);
    element->Barva = 9;
    element->Znacka = 1;
    ExportLayer()->AddAndUpdateRect(element);
}

void TExportSHPFile::CreateExportElements()
{
    TEntity* layer = Layer();
    SetProgressText(QStringLiteral("Příprava vrstvy pro export..."));
    SetMaxProgress(layer->LastIndex());
    for (int i = 0; i < layer->Count(); ++i) {
        // Progress is shown at elements 0, 50, 100 and so on; handling events there keeps the
        // window responding without slowing every step.
        if (i % 50 == 0) {
            SetProgress(i);
            QCoreApplication::processEvents();
        }
        auto* source = dynamic_cast<TGeometryElement*>(layer->Get(i));
        TGeometry* shape = source ? source->GetGeometry() : nullptr;
        // Elements without a shape are left out of the export layer and so take no record number.
        if (!shape) continue;
        // A part bounded by lines is written as the plain area it makes.
        const auto plain = [](TGeometry* g) -> TGeometry* {
            if (auto* lines = dynamic_cast<TPolyLineAreaElement*>(g)) return lines->CreateAreaElement();
            return g;
        };
        // Each part of a multiple area becomes an element of its own with the same source, so
        // three parts give three records with the same source attributes.
        if (auto* multi = dynamic_cast<TMultiAreaElement*>(shape)) {
            for (int p = 0; p < multi->Count(); ++p)
                if (TAreaElement* part = multi->GetAreaElement(p)) AddExportElement(source, plain(part));
        } else
            AddExportElement(source, plain(shape));
    }
}

namespace {

TShapeRing RingOf(TPolyElement* poly)
{
    // Takes the points in their order and adds none, both for lines and for the rings of areas.
    TShapeRing ring;
    const auto view = poly->CoordsView();
    ring.reserve(view.size() + 1);
    for (const TDoubleCoord& c : view) ring.push_back({c.X, c.Y});
    return ring;
}

void WriteProjection(const QString& path)
{
    dx::paths::TSaveFile file(path);
    // A .prj that cannot be opened is skipped without an error; the shapes and rows are already
    // written by then.
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(ShapeProjectionText().toLatin1());
    file.commit();
}

}  // namespace

QString ShapeProjectionText()
{
    // S-JTSK / Krovak East North: the model's X is minus the stored Y and
    // its Y minus the stored X, which is this system's east and north.
    return QStringLiteral(
        "PROJCS[\"S-JTSK_Krovak_East_North\",GEOGCS[\"GCS_S_JTSK\",DATUM[\"D_S_JTSK\","
        "SPHEROID[\"Bessel_1841\",6377397.155,299.1528128]],PRIMEM[\"Greenwich\",0.0],"
        "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Krovak\"],PARAMETER[\"False_Easting\",0.0],"
        "PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Pseudo_Standard_Parallel_1\",78.5],"
        "PARAMETER[\"Scale_Factor\",0.9999],PARAMETER[\"Azimuth\",30.28813975277778],"
        "PARAMETER[\"Longitude_Of_Center\",24.83333333333333],PARAMETER[\"Latitude_Of_Center\",49.5],"
        "PARAMETER[\"X_Scale\",-1.0],PARAMETER[\"Y_Scale\",1.0],PARAMETER[\"XY_Plane_Rotation\",90.0],"
        "UNIT[\"Meter\",1.0]]");
}

// Writes the shape if its class fits the file's kind and returns whether it got a record. A point
// in a line file, for example, falls through with record number 0 and is not written.
bool TExportSHPFile::ExportElement(TSHPExportElement* element)
{
    TGeometry* shape = element->GetGeometry();
    int recNo = 0;
    switch (ShapeType) {
    case 1:
        if (auto* point = dynamic_cast<TPointElement*>(shape))
            recNo = m_writer->WritePoint(point->X(), point->Y());
        break;
    case 3:
        if (auto* line = dynamic_cast<TPolyLineElement*>(shape)) recNo = m_writer->WriteLine(RingOf(line));
        break;
    case 5:
        if (auto* area = dynamic_cast<TAreaElement*>(shape)) {
            // The outline is the first ring and the holes follow it.
            std::vector<TShapeRing> rings {RingOf(area)};
            if (THolesEntity* holes = area->Holes())
                for (int h = 0; h < holes->Count(); ++h)
                    if (auto* hole = dynamic_cast<TAreaElement*>(holes->Get(h)))
                        rings.push_back(RingOf(hole));
            recNo = m_writer->WritePolygon(rings);
        }
        break;
    default:
        break;
    }
    // What does not fit the file's kind takes no record number.
    element->RecNo = recNo;
    // RecNo is set before this call because a row may contain it. Shapes and rows belong together
    // by their position, so a shape that was not written must not get a row.
    if (recNo) ExportDBFRec(element);
    return recNo != 0;
}

void TExportSHPFile::ExportToFile()
{
    const QFileInfo target(FileName);
    // The folder is made when missing. A bare file name has the path "." and needs none.
    if (!target.path().isEmpty() && target.path() != QLatin1String(".")) QDir().mkpath(target.path());
    const QString base = target.dir().filePath(target.completeBaseName());
    // The extension given is replaced, so "out/plan.txt" is written as "out/plan.shp", with the
    // table and the projection file under the same base name.
    FileName = base + QStringLiteral(".shp");
    const QString dbfName = base + QStringLiteral(".dbf");
    // The rows are written to the table file once, at the end, not row by
    // row.
    std::unique_ptr<dx::tables::TWriteBatch> rows;
    // When no table can be made the shapes are still exported: m_table stays null and ExportDBFRec
    // returns at once.
    if (ExportDBF && CreateDBF()) {
        try {
            rows = std::make_unique<dx::tables::TWriteBatch>(target.dir().absolutePath());
        } catch (const std::exception&) {
            // Another batch holds the folder: the rows go one by one.
        }
    }
    const auto kind = ShapeType == 1 ? TShapeKind::Point
        : ShapeType == 3             ? TShapeKind::Arc
                                     : TShapeKind::Polygon;
    std::unique_ptr<TShapeWriter> writer(new TShapeWriter(FileName, kind));
    // Lent to ExportElement for the loop only, as the unique_ptr owns the writer. It has to be
    // cleared before this method ends, since the destructor deletes whatever m_writer points to.
    m_writer = writer.get();
    TGeometryElementCollection* elements = ExportLayer();
    const QString what = ShapeType == 3 ? QStringLiteral("ARCů")
        : ShapeType == 5                ? QStringLiteral("POLYGONů")
                                        : QStringLiteral("čehosi");
    SetProgressText(QStringLiteral("Export ") + what + QStringLiteral(" do souboru ") + FileName);
    SetMaxProgress(elements->LastIndex());
    try {
        for (int i = 0; i < elements->Count(); ++i) {
            if (i % 50 == 0) {
                SetProgress(i);
                QCoreApplication::processEvents();
            }
            if (auto* e = dynamic_cast<TSHPExportElement*>(elements->Get(i))) ExportElement(e);
        }
        // Rows first, then the table is closed, and the shape file is committed last, so an error
        // in the table leaves the shapes uncommitted.
        if (rows) rows->Commit();
        CloseDBF();
        writer->Commit();
    } catch (...) {
        // On an error the rows are rolled back and the writer goes without a Commit. The exception
        // passes on, so no projection file is written either.
        m_writer = nullptr;
        if (rows) rows->Rollback();
        CloseDBF();
        throw;
    }
    m_writer = nullptr;
    WriteProjection(base + QStringLiteral(".prj"));
    (void)dbfName;
}

bool TExportSHPFile::CreateDBF()
{
    const QFileInfo target(FileName);
    const QString dbfName = target.dir().filePath(target.completeBaseName()) + QStringLiteral(".dbf");
    bool made = false;
    // A definition file takes precedence over fields given through NextFieldDef; with neither, the
    // user is told and no table is made.
    if (!CRTFileName.isEmpty()) {
        bool fieldsRead = false;
        made = dx::exchange::CreateTableFromDefinitionFile(ExpandRootPath(CRTFileName), dbfName, fieldsRead);
        // A table made without its field definitions having been read counts as not made.
        if (!fieldsRead) made = false;
    } else if (DBFDefinition()->Count() == 0) {
        dx::ui::ui().message(QStringLiteral("Pro tvorbu DBF Nutno zadat CRT nebo man.definici!"));
        return false;
    } else
        made = dx::exchange::CreateTableFromFieldDefs(dbfName, *DBFDefinition());
    if (!made) return false;
    // Held by the unique_ptr until it is open, so that m_table only ever receives a table ready
    // for rows.
    auto table = std::make_unique<TShapeDBFTable>();
    table->SetTableName(dbfName);
    try {
        table->Table().Open();
    } catch (const std::exception&) {
        return false;
    }
    if (!table->Table().Active()) return false;
    m_table = table.release();
    return true;
}

void TExportSHPFile::CloseDBF()
{
    // May be called repeatedly: the end of an export, its error path and the destructor all come
    // here, and after the first call there is nothing to do.
    if (!m_table) return;
    // An error on closing is swallowed, because an exception must not leave a destructor or
    // replace the one being passed on in ExportToFile.
    try {
        m_table->Table().Close();
    } catch (const std::exception&) {
    }
    delete m_table;
    m_table = nullptr;
}

void TExportSHPFile::ExportDBFRec(TSHPExportElement* element)
{
    if (!m_table) return;
    dx::tables::TTable& table = m_table->Table();
    // The row is added before any value is known, and posted even if no transfer item matches, so
    // the table keeps one row for each shape written.
    table.Append();
    TStringListElement* transfer = TransferModel();
    for (int i = 0; i < transfer->Count(); ++i) {
        auto* item = dynamic_cast<TTypeElement*>(transfer->Get(i));
        if (!item) continue;
        // Each item of the transfer model maps a property to a column: its name is the source, its
        // value the field. An item named G_Area with the value PLOCHA puts the shape's property
        // Area into field PLOCHA.
        const QString source = item->GetName(), field = item->GetAsString();
        if (!m_table->FieldExists(field)) continue;
        QString value;
        // The number comes from the export element, because the source element does not know its
        // place in the file.
        if (source.compare(QLatin1String("RecNo"), Qt::CaseInsensitive) == 0)
            value = QString::number(element->RecNo);
        else if (source.startsWith(QLatin1String("G_"), Qt::CaseInsensitive)) {
            TGeometry* shape = element->GetGeometry();
            value = shape ? shape->GetPropertyStringByName(source.mid(2)) : QString();
        } else {
            // The source element is asked directly; the export element answers only when it has
            // none.
            TElement* from = element->ExportProperties() ? element->ExportProperties() : element;
            value = from->GetPropertyStringByName(source);
        }
        m_table->SetFieldAsString(field, value);
    }
    table.Post();
}

void RegisterExchangeShapeClasses()
{
    // The flag makes further calls do nothing, so each class is registered once.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TSHPFileElement>();
    RegisterKavraClass<TSHPAreaElement>();
    RegisterKavraClass<TSHPLineElement>();
    RegisterKavraClass<TSHPExportElement>();
    RegisterKavraClass<TShapeDBFTable>();
    RegisterKavraClass<TExportSHPFile>();
}
