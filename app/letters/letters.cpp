/*
 * Turns Word templates into finished letters. ButWordClick drives the work: for one particular
 * template it builds the annual report text from the record book, then hands everything to
 * WriteLetter, which opens the template, places map pictures, fills the remaining fields from the
 * records, types the report at the end and saves. Field names steer the filling: a name starting
 * with "mapa" asks for a picture, while other names point to a record column. Failures come back
 * in TLetterResult, and ButWordClick shows them to the user.
 */
#include "app/letters/letters.h"

#include "core/model/properties.h"
#include "forest/records/owners.h"
#include "forest/records/recordbook.h"
#include "platform/office/office.h"
#include "platform/paths/paths.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace dx::letters {

// Gives bare file names in whatever order the file system lists them; a missing folder gives an
// empty list.
QStringList LetterTemplates(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.dotx")}, QDir::Files, QDir::Unsorted);
}

// Buttons run down a column, then on to the next one: with 4 per column, index 5 lands in column
// 1, row 1. The lower bound of 1 keeps a group shorter than one button from causing a division by
// zero.
TButtonPlace TemplateButtonPlace(int index, int groupHeight, int top)
{
    const int perColumn = std::max(1, (groupHeight - top - 12) / kTemplateButtonHeight);
    return {
        (index / perColumn) * kTemplateButtonWidth + 5, (index % perColumn) * kTemplateButtonHeight + top};
}

// Spaces and letter case don't count, so "Ma pa 2" is a map field too. A record column whose name
// starts this way can't be filled as text.
bool IsMapField(const QString& fieldName)
{
    QString bare = fieldName;
    bare.remove(QLatin1Char(' '));
    return bare.toUpper().startsWith(QLatin1String("MAPA"));
}

// The part from the first "__" on is dropped, which lets one column stand in several fields:
// "NAME__2" reads column "NAME". Map fields give an empty name, which ColumnText answers with
// nullopt.
QString FieldColumn(const QString& fieldName)
{
    if (IsMapField(fieldName)) return {};
    const qsizetype at = fieldName.indexOf(QLatin1String("__"));
    return at < 0 ? fieldName : fieldName.left(at);
}

// The first record that has the column wins, even when its text is empty; later records are asked
// only if the column itself is missing. Nullopt therefore means "no such column", not "no value".
std::optional<QString> ColumnText(const QList<TElement*>& records, const QString& column)
{
    if (column.isEmpty()) return std::nullopt;
    for (TElement* record : records) {
        if (!record) continue;
        const int index = FindPublishedPropIndex(record, column);
        if (index >= 0) return GetPublishedPropTextByIndex(record, index);
    }
    return std::nullopt;
}

int FillLetter(document::TDocument& letter, const QList<TElement*>& records)
{
    return letter.fillFields(
        [&](const document::TDocField& f) { return ColumnText(records, FieldColumn(f.name)); });
}

// One file serves all maps in turn, so PlaceMaps has to read each picture into memory before
// rendering the next.
QString MapPictureFile() { return dx::paths::writableRoot() + QStringLiteral("KK.jpg"); }

// Returns the number of maps placed. Without a renderer nothing is tried, and nothing is added to
// the failed list.
int PlaceMaps(
    document::TDocument& letter, const TMapRenderer& render, const QString& file, QStringList* failed)
{
    if (!render) return 0;
    int placed = 0;
    for (const document::TDocField& f : letter.fields()) {
        if (f.part != letter.mainPart() || !IsMapField(f.name)) continue;
        // The file is the previous map's until the renderer writes it anew.
        QFile::remove(file);
        // The field's default text, not its name, tells the renderer which map to draw, and the
        // same text identifies the map in the failed list.
        bool ok = render(f.defaultText, file);
        document::TPicture picture;
        if (ok) {
            QImageReader reader(file);
            const QSize size = reader.size();
            QFile in(file);
            ok = size.isValid() && in.open(QIODevice::ReadOnly);
            if (ok) picture = {in.readAll(), QStringLiteral("jpeg"), size.width(), size.height()};
            // The bytes were labelled "jpeg" above, so a file in another format is refused before
            // it reaches the letter.
            ok = ok && reader.format() == "jpeg" && letter.insertPicture(f.name, picture);
        }
        if (!ok) {
            if (failed) *failed << f.defaultText;
            continue;
        }
        // Reached only once the picture is in; a failed map's field is not cleared.
        letter.setField(f.name, QString());
        ++placed;
    }
    return placed;
}

namespace {

// The decimal separator is a point whatever the locale: 12.5 gives "12.50".
QString Fixed(double v) { return QString::number(v, 'f', 2); }

}  // namespace

// Column 0 is the total and the places follow, so fewer than two columns means there is nothing to
// report and the text is empty.
QString AnnualReportText(const TAnnualOwner& owner, const std::vector<TAnnualColumn>& columns)
{
    if (columns.size() < 2) return {};
    const QChar par(13);
    QString t;
    t += par;
    t += par;
    t += QStringLiteral("Vlastník \t\t\t") + owner.name + par;
    t += QStringLiteral("Velikost lesního majetku \t") + Fixed(owner.forestArea) + par;
    t += QStringLiteral("Odborný lesní hospodář\t\t") + owner.manager + par;
    t += QStringLiteral("Datum : \t\t\t") + owner.day + QLatin1Char('.') + owner.month + QStringLiteral(".  ")
        + owner.year + par;
    t += QStringLiteral("Poznámka: ");
    t += QString(4, par);
    using Area = double TAnnualColumn::*;
    using Volume = qint32 TAnnualColumn::*;
    const std::pair<const char*, Area> areas[] = {
        {"Zalesnění neles. půd\t", &TAnnualColumn::zalesneniNelesnichPud},
        {"Vznik holiny v daném roce(ha)", &TAnnualColumn::vznikHoliny},
        {"Zalesnění(ha)\t", &TAnnualColumn::zalesneni},
        {"Z toho melioračních dřevin", &TAnnualColumn::zalesneniMZD},
        {"Prořezávky(ha)\t", &TAnnualColumn::prorezavky},
        {"Probírky do 40(ha)\t", &TAnnualColumn::probirky40},
    };
    const std::pair<const char*, Volume> volumes[] = {
        {"Težba dřeva\t    PÚ\t", &TAnnualColumn::pu},
        {"\t    MÚ\t", &TAnnualColumn::mu},
        {"\t    PN\t", &TAnnualColumn::pn},
        {"\t    MN\t", &TAnnualColumn::mn},
        {"      Z toho kůrovec\t", &TAnnualColumn::kurovec},
        {"Těžba celkem \t", &TAnnualColumn::tezbaCelkem},
    };
    const int count = int(columns.size());
    // Prints blocks of up to 11 columns, each repeating the row labels and ending in a form feed:
    // 25 columns give 0-10, 11-21 and 22-24. The total appears only in the first block, and place
    // numbers run on across blocks.
    for (int first = 0; first < count; first += 11) {
        const int last = std::min(count, first + 11);
        t += QStringLiteral("\t\t");
        for (int c = first; c < last; ++c)
            t += c == 0 ? QStringLiteral("\tCelkem") : QStringLiteral("\t     ") + QString::number(c);
        t += par;
        t += QStringLiteral("Porost\t\t");
        for (int c = first; c < last; ++c)
            t += c == 0 ? QStringLiteral("\t") : QStringLiteral("\t") + columns[size_t(c)].place;
        for (const auto& [label, field] : areas) {
            t += par;
            t += QString::fromUtf8(label);
            for (int c = first; c < last; ++c) t += QLatin1Char('\t') + Fixed(columns[size_t(c)].*field);
        }
        for (const auto& [label, field] : volumes) {
            t += par;
            t += QString::fromUtf8(label);
            for (int c = first; c < last; ++c)
                t += QLatin1Char('\t') + QString::number(columns[size_t(c)].*field);
        }
        t += par;
        t += QLatin1Char('\f');
    }
    return t;
}

// Keeps the report's order, because AnnualReportText takes the first column as the total. A
// missing book or report gives no columns, hence no text.
std::vector<TAnnualColumn> AnnualColumns(TRadekLHEvidenceMN* book, qint32 year, const QString& ownerCode)
{
    std::vector<TAnnualColumn> out;
    if (!book) return out;
    TSloupecRocniVykazMN* report = book->GetRocniVykaz(year, ownerCode);
    if (!report) return out;
    for (int i = 0; i < report->Count(); ++i) {
        TSloupecRocniVykaz* s = report->At(i);
        if (!s) continue;
        TAnnualColumn c;
        c.place = s->OddDilPorPskEt();
        c.zalesneniNelesnichPud = s->m_c.FZalesneniNelesnichPud;
        c.vznikHoliny = s->m_c.FVznikHoliny;
        c.zalesneni = s->m_c.FZalesneni;
        c.zalesneniMZD = s->m_c.FZalesneniMZD;
        c.prorezavky = s->m_c.FProrezavky;
        c.probirky40 = s->m_c.FProbirky40;
        c.pu = s->m_c.FPU;
        c.mu = s->m_c.FMU;
        c.pn = s->m_c.FPN;
        c.mn = s->m_c.FMN;
        c.kurovec = s->m_c.FKurovec;
        c.tezbaCelkem = s->TezbaCelkem();
        out.push_back(c);
    }
    return out;
}

// Joins the owners' reports; an owner without any place columns adds nothing, not even a heading.
QString AnnualReportOfOwners(TRadekLHEvidenceMN* book, const QList<Tmajetky*>& owners, qint32 year,
    const QString& day, const QString& month)
{
    QString text;
    for (Tmajetky* owner : owners) {
        if (!owner) continue;
        TAnnualOwner head {owner->Text(Tmajetky::kMAJ_NAZ_C), owner->m_c.FLesniPoz_C,
            owner->Text(Tmajetky::kODB_SPR_C), day, month, QString::number(year)};
        text += AnnualReportText(head, AnnualColumns(book, year, owner->Text(Tmajetky::kMAJ_KOD_C)));
    }
    return text;
}

// Only document errors are caught, and ok is set only after Save succeeds. If a later step fails,
// the result may already carry map counts and failed maps.
TLetterResult WriteLetter(const QString& templatePath, const QString& outPath,
    const QList<TElement*>& records, const QString& annualReport, const TMapRenderer& map)
{
    TLetterResult result;
    std::unique_ptr<document::TDocument> letter;
    try {
        letter = document::TDocument::FromFile(templatePath);
    } catch (const document::EDocumentError& e) {
        result.message = QStringLiteral("chyba při otvírání dokumentu ")
            + (templatePath.isEmpty() ? QStringLiteral("**") : templatePath);
        return result;
    }
    try {
        result.maps = PlaceMaps(*letter, map, MapPictureFile(), &result.failedMaps);
        result.filled = FillLetter(*letter, records);
        if (!annualReport.isEmpty()) letter->typeAtEnd(annualReport);
        letter->Save(outPath);
    } catch (const document::EDocumentError& e) {
        result.message = e.Message();
        return result;
    }
    result.ok = true;
    result.path = outPath;
    return result;
}

TLetterResult ButWordClick(const TLetterRequest& request)
{
    const QString templatePath = QDir(request.templateFolder).filePath(request.caption);
    QString report;
    // The year may have spaces around it. If it isn't a number, the user is told and the letter is
    // still written, without the report.
    if (request.caption == kAnnualReportTemplate) {
        bool isNumber = false;
        const qint32 year = request.year.trimmed().toInt(&isNumber);
        if (isNumber)
            report = AnnualReportOfOwners(request.book, request.owners, year, request.day, request.month);
        else
            ui::ui().message(
                QStringLiteral("„%1“ není platný rok, roční výkaz nebude vypsán.").arg(request.year),
                ui::MessageKind::Error);
    }
    // Only the last suffix is dropped: "a.b.dotx" is saved as "a.b.docx", and ".dotx" falls back
    // to "dopis". The same template always gives the same output name.
    QString base = QFileInfo(request.caption).completeBaseName();
    if (base.isEmpty()) base = QStringLiteral("dopis");
    QDir().mkpath(request.outFolder);
    const TLetterResult result
        = WriteLetter(templatePath, QDir(request.outFolder).filePath(base + QStringLiteral(".docx")),
            request.records, report, request.map);
    if (!result.ok) {
        ui::ui().message(result.message, ui::MessageKind::Error);
        return result;
    }
    // A map that failed is only a warning, since the letter has already been saved without it.
    for (const QString& map : result.failedMaps)
        ui::ui().message(
            QStringLiteral("Mapu „%1“ se nepodařilo vložit do dopisu.").arg(map), ui::MessageKind::Warning);
    if (request.show) office::ShowDocument(result.path);
    return result;
}

}  // namespace dx::letters
