#include "gui/canvas/printer.h"

#include "gui/canvas/canvas.h"
#include "platform/errors/exception.h"
#include "platform/fonts/substitutions.h"
#include "platform/paths/savefile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr int kPdfDpi = 300;
constexpr int kMaxCopies = 32767;
constexpr const char* kCreator = "Dendrix24";

QPageLayout::Orientation QtOrientation(TPrinterOrientation o)
{
    return o == TPrinterOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

QPageLayout PdfLayout(const QPageSize& paper, TPrinterOrientation o)
{
    return QPageLayout(paper, QtOrientation(o), QMarginsF(12, 12, 12, 12), QPageLayout::Point);
}

// The system printer that jobs without a file go to: the chosen one while
// it is there, else the system's default (null without one).
QPrinterInfo JobPrinterInfo(const QString& chosen)
{
    if (!chosen.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(chosen);
        if (!info.isNull()) return info;
    }
    return QPrinterInfo::defaultPrinter();
}

QString NotPrintingText() { return QStringLiteral("Printer is not currently printing"); }

TPrintDialog& InstalledPrintDialog()
{
    static TPrintDialog dialog;
    return dialog;
}

// The canvas of a job: a page feed on it is a page feed of the printer.
class TPrinterCanvas final : public TCanvas {
public:
    TPrinterCanvas(QPainter* painter, int dpi, TPrinter& printer) : TCanvas(painter, dpi), m_printer(printer)
    {
    }
    bool NewPage() override
    {
        m_printer.NewPage();
        return true;
    }

private:
    TPrinter& m_printer;
};

}  // namespace

// One open job. A PDF job paints into memory and holds the file it will
// replace open under a temporary name beside it; nothing reaches the
// target's name before EndDoc renames the finished file into place.
struct TPrinter::Job {
    QString target;
    QByteArray pdfBytes;
    QBuffer buffer {&pdfBytes};
    std::unique_ptr<dx::paths::TSaveFile> file;
    std::unique_ptr<QPdfWriter> pdf;
    std::unique_ptr<QPrinter> printer;
    QPagedPaintDevice* device = nullptr;  // pdf or printer
    int dpi = kPdfDpi;
    int copies = 1;  // of a PDF file: written into it at EndDoc
    QPainter painter;
    std::unique_ptr<TPrinterCanvas> canvas;

    // A job dropped before EndDoc: the system printer's job is cancelled,
    // the temporary file removed (QSaveFile without commit).
    ~Job()
    {
        canvas.reset();
        if (painter.isActive()) {
            if (printer) printer->abort();
            painter.end();
        }
    }
};

TPrinter::TPrinter() = default;
TPrinter::~TPrinter() = default;

bool TPrinter::Printing() const { return m_job != nullptr; }

namespace {

// The printable page (device units) and resolution of the job that BeginDoc
// would open with these settings: the system printer's while one is there
// and no file is named, else the PDF file's.
struct TPageGeometry {
    QSize size;
    int dpi = kPdfDpi;
};

TPageGeometry NextJobGeometry(
    const QString& fileName, TPrinterOrientation orientation, const QPageSize& paper, const QString& chosen)
{
    if (fileName.isEmpty()) {
        const QPrinterInfo info = JobPrinterInfo(chosen);
        if (!info.isNull()) {
            QPrinter printer(info, QPrinter::HighResolution);
            printer.setPageSize(paper);
            printer.setPageOrientation(QtOrientation(orientation));
            return {QSize(printer.width(), printer.height()), printer.resolution()};
        }
    }
    return {PdfLayout(paper, orientation).paintRectPixels(kPdfDpi).size(), kPdfDpi};
}

}  // namespace

int TPrinter::PageWidth() const
{
    return m_job ? m_job->device->width()
                 : NextJobGeometry(FileName, Orientation, PaperSize, m_printerName).size.width();
}

int TPrinter::PageHeight() const
{
    return m_job ? m_job->device->height()
                 : NextJobGeometry(FileName, Orientation, PaperSize, m_printerName).size.height();
}

int TPrinter::PixelsPerInch() const
{
    return m_job ? m_job->dpi : NextJobGeometry(FileName, Orientation, PaperSize, m_printerName).dpi;
}

void TPrinter::BeginPdf(Job& job, const QString& target, const QPageLayout& layout)
{
    job.target = target;
    job.file = std::make_unique<dx::paths::TSaveFile>(target);
    if (!job.file->open(QIODevice::WriteOnly))
        throw Exception(
            QStringLiteral("Soubor \"%1\" nelze zapsat: %2").arg(target, job.file->errorString()));
    job.buffer.open(QIODevice::WriteOnly);
    job.pdf = std::make_unique<QPdfWriter>(&job.buffer);
    job.pdf->setResolution(kPdfDpi);
    job.pdf->setPageLayout(layout);
    job.pdf->setCreator(QString::fromLatin1(kCreator));
    job.pdf->setTitle(Title);
    job.device = job.pdf.get();
    job.dpi = kPdfDpi;
    job.copies = m_copies;
}

void TPrinter::BeginDoc()
{
    if (m_job) throw Exception(QStringLiteral("Printing in progress"));
    auto job = std::make_unique<Job>();
    QString target;
    if (!FileName.isEmpty()) {
        BeginPdf(*job, FileName, PdfLayout(PaperSize, Orientation));
        target = FileName;
    } else if (const TPrintDialog& dialog = InstalledPrintDialog()) {
        // The user chooses where the job goes; without a printer of the
        // system the dialog offers a PDF file.
        const QPrinterInfo info = JobPrinterInfo(m_printerName);
        auto printer = info.isNull() ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                                     : std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        if (info.isNull()) printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setPageSize(PaperSize);
        printer->setPageOrientation(QtOrientation(Orientation));
        printer->setDocName(Title);
        printer->setCreator(QString::fromLatin1(kCreator));
        printer->setCopyCount(m_copies);
        if (!dialog(*printer)) throw EPrintCancelled();
        if (printer->outputFormat() == QPrinter::PdfFormat) {
            target = printer->outputFileName().trimmed();
            if (target.isEmpty())
                throw Exception(QStringLiteral("Není zadán soubor PDF, do kterého se má tisknout."));
            const QPageLayout chosen = printer->pageLayout();
            BeginPdf(*job, target,
                QPageLayout(
                    chosen.pageSize(), chosen.orientation(), QMarginsF(12, 12, 12, 12), QPageLayout::Point));
            // The copies the user chose in the dialog.
            job->copies = std::clamp(printer->copyCount(), 1, kMaxCopies);
        } else {
            job->printer = std::move(printer);
            job->device = job->printer.get();
            job->dpi = job->printer->resolution();
            target = job->printer->printerName();
        }
    } else {
        const QPrinterInfo info = JobPrinterInfo(m_printerName);
        if (info.isNull()) throw Exception(QStringLiteral("Není k dispozici žádná tiskárna."));
        job->printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        job->printer->setPageSize(PaperSize);
        job->printer->setPageOrientation(QtOrientation(Orientation));
        job->printer->setDocName(Title);
        job->printer->setCreator(QString::fromLatin1(kCreator));
        job->printer->setCopyCount(m_copies);
        job->device = job->printer.get();
        job->dpi = job->printer->resolution();
        target = job->printer->printerName();
    }
    if (!job->painter.begin(job->device)) {
        throw Exception(job->printer ? QStringLiteral("Tiskárnu \"%1\" se nepodařilo připravit k tisku.")
                                           .arg(job->printer->printerName())
                                     : QStringLiteral("Soubor \"%1\" nelze zapsat.").arg(FileName));
    }
    job->canvas = std::make_unique<TPrinterCanvas>(&job->painter, job->dpi, *this);
    m_job = std::move(job);
    m_aborted = false;
    m_pageNumber = 1;
    m_lastTarget = target;
}

void TPrinter::NewPage()
{
    if (!m_job) throw Exception(NotPrintingText());
    if (!m_job->device->newPage())
        throw Exception(QStringLiteral("Další stránku tisku se nepodařilo založit."));
    ++m_pageNumber;
}

void TPrinter::EndDoc()
{
    if (!m_job) throw Exception(NotPrintingText());
    // No job is open after this, whether the output completes or not.
    const std::unique_ptr<Job> job = std::move(m_job);
    m_pageNumber = 0;
    job->canvas.reset();
    const bool ended = job->painter.end();
    if (job->printer) {
        if (!ended) throw Exception(QStringLiteral("Tisk se nepodařilo dokončit."));
        return;
    }
    job->pdf.reset();
    job->buffer.close();
    QByteArray bytes = std::move(job->pdfBytes);
    if (!ended || bytes.isEmpty())
        throw Exception(QStringLiteral("Soubor \"%1\" nelze zapsat.").arg(job->target));
    const bool deterministic = MakePdfDeterministic(bytes);
    assert(deterministic);  // what the PDF writer makes is always a PDF file
    (void)deterministic;
    if (!RepeatPdfPages(bytes, job->copies))
        throw Exception(QStringLiteral("Kopie tisku nelze do souboru \"%1\" zapsat.").arg(job->target));
    if (job->file->write(bytes) != bytes.size() || !job->file->commit())
        throw Exception(
            QStringLiteral("Soubor \"%1\" nelze zapsat: %2").arg(job->target, job->file->errorString()));
}

void TPrinter::Abort()
{
    if (!m_job) return;
    m_job.reset();
    m_aborted = true;
    m_pageNumber = 0;
}

void TPrinter::SetCopies(int copies)
{
    if (m_job) throw Exception(QStringLiteral("Printing in progress"));
    m_copies = std::clamp(copies, 1, kMaxCopies);
}

const QStringList& TPrinter::Fonts()
{
    if (!m_fonts) {
        QStringList names = QFontDatabase::families();
        const QStringList installed = names;
        for (const dx::ui::FontSubstitution& s : dx::ui::FontSubstitutions())
            if (std::any_of(s.replacements.begin(), s.replacements.end(),
                    [&](const QString& r) { return installed.contains(r, Qt::CaseInsensitive); }))
                names << s.family;
        names.removeDuplicates();
        std::sort(names.begin(), names.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        m_fonts = std::make_unique<QStringList>(std::move(names));
    }
    return *m_fonts;
}

void TPrinter::Refresh() { m_fonts.reset(); }

QStringList TPrinter::Printers() const { return QPrinterInfo::availablePrinterNames(); }

int TPrinter::PrinterIndex()
{
    const QStringList printers = Printers();
    const int chosen = m_printerName.isEmpty() ? -1 : int(printers.indexOf(m_printerName));
    if (chosen >= 0) return chosen;
    SetPrinterIndex(-1);
    return int(printers.indexOf(m_printerName));
}

void TPrinter::SetPrinterIndex(int index)
{
    if (m_job) throw Exception(QStringLiteral("Printing in progress"));
    const QStringList printers = Printers();
    if (index < -1 || index >= printers.size()) throw Exception(QStringLiteral("Printer index out of range"));
    if (index >= 0) {
        m_printerName = printers[index];
        return;
    }
    const QString name = QPrinterInfo::defaultPrinterName();
    if (name.isEmpty() || !printers.contains(name))
        throw Exception(QStringLiteral("There is no default printer currently selected"));
    m_printerName = name;
}

TCanvas& TPrinter::Canvas()
{
    if (!m_job) throw Exception(NotPrintingText());
    return *m_job->canvas;
}

TPrinter& GetGlobalPrinter()
{
    static TPrinter printer;
    return printer;
}

EPrintCancelled::EPrintCancelled() : Exception(QStringLiteral("Tisk byl zrušen.")) { }

TPrintDialog SetPrintDialog(TPrintDialog dialog)
{
    TPrintDialog previous = std::move(InstalledPrintDialog());
    InstalledPrintDialog() = std::move(dialog);
    return previous;
}

// ---- deterministic PDF -------------------------------------------------------------

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsPdfSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

qsizetype SkipSpace(const QByteArray& pdf, qsizetype i)
{
    while (i < pdf.size() && IsPdfSpace(pdf[i])) ++i;
    return i;
}

// Gives the digits of the date from `from` up to the first of `stops` the
// value 2000-01-01 00:00:00 (a time zone's digits become zeros); the other
// characters stay. A date runs at most 40 characters.
void FixDateDigits(QByteArray& pdf, qsizetype from, const char* stops)
{
    static constexpr char kFixed[] = "20000101000000";
    int n = 0;
    for (qsizetype i = from; i < pdf.size() && i < from + 40; ++i) {
        if (std::strchr(stops, pdf[i])) return;
        if (!IsDigit(pdf[i])) continue;
        pdf[i] = n < 14 ? kFixed[n] : '0';
        ++n;
    }
}

// Positions where `key` occurs.
std::vector<qsizetype> Occurrences(const QByteArray& pdf, const char* key, qsizetype from = 0)
{
    std::vector<qsizetype> at;
    for (qsizetype i = pdf.indexOf(key, from); i >= 0; i = pdf.indexOf(key, i + 1)) at.push_back(i);
    return at;
}

// A span of hexadecimal digits that is made from the file's hash; other
// characters inside it (a uuid's dashes) stay.
struct HexSpan {
    qsizetype from;
    qsizetype to;
};

void FixInfoDates(QByteArray& pdf)
{
    for (const char* key : {"/CreationDate", "/ModDate"}) {
        const qsizetype keyLength = qsizetype(std::strlen(key));
        for (qsizetype at : Occurrences(pdf, key)) {
            const qsizetype i = SkipSpace(pdf, at + keyLength);
            if (pdf.mid(i, 3) == "(D:") FixDateDigits(pdf, i + 3, ")");
        }
    }
}

void FixXmpDates(QByteArray& pdf)
{
    for (const char* key : {"xmp:CreateDate", "xmp:ModifyDate", "xmp:MetadataDate"}) {
        const qsizetype keyLength = qsizetype(std::strlen(key));
        for (qsizetype at : Occurrences(pdf, key)) {
            const qsizetype i = at + keyLength;
            if (i + 1 >= pdf.size()) continue;
            if (pdf[i] == '=' && (pdf[i + 1] == '"' || pdf[i + 1] == '\''))
                FixDateDigits(pdf, i + 2, pdf[i + 1] == '"' ? "\"" : "'");  // attribute
            else if (pdf[i] == '>')
                FixDateDigits(pdf, i + 1, "<");  // element
        }
    }
}

// The hexadecimal strings of the trailer's /ID array.
std::vector<HexSpan> IdSpans(const QByteArray& pdf)
{
    std::vector<HexSpan> spans;
    const qsizetype trailer = pdf.lastIndexOf("trailer");
    if (trailer < 0) return spans;
    for (qsizetype at : Occurrences(pdf, "/ID", trailer)) {
        qsizetype i = SkipSpace(pdf, at + 3);
        if (i >= pdf.size() || pdf[i] != '[') continue;
        for (i = SkipSpace(pdf, i + 1); i < pdf.size() && pdf[i] == '<'; i = SkipSpace(pdf, i)) {
            const qsizetype from = i + 1;
            for (i = from; i < pdf.size() && IsHexDigit(pdf[i]); ++i) { }
            if (i >= pdf.size() || pdf[i] != '>') break;
            spans.push_back({from, i});
            ++i;
        }
    }
    return spans;
}

// XMP document and instance identities: "uuid:" and 8-4-4-4-12 hex digits.
std::vector<HexSpan> UuidSpans(const QByteArray& pdf)
{
    std::vector<HexSpan> spans;
    for (qsizetype at : Occurrences(pdf, "uuid:")) {
        const qsizetype from = at + 5;
        if (from + 36 > pdf.size()) continue;
        bool ok = true;
        for (int k = 0; k < 36 && ok; ++k) {
            const char c = pdf[from + k];
            ok = (k == 8 || k == 13 || k == 18 || k == 23) ? c == '-' : IsHexDigit(c);
        }
        if (ok) spans.push_back({from, from + 36});
    }
    return spans;
}

}  // namespace

bool MakePdfDeterministic(QByteArray& pdf)
{
    if (!pdf.startsWith("%PDF-") || !pdf.contains("%%EOF")) return false;
    FixInfoDates(pdf);
    FixXmpDates(pdf);
    std::vector<HexSpan> ids = IdSpans(pdf);
    const std::vector<HexSpan> uuids = UuidSpans(pdf);
    ids.insert(ids.end(), uuids.begin(), uuids.end());
    // The identities are cleared first, so that the hash covers only what
    // the pages and the fixed values make; each is then filled with the
    // hash's hexadecimal digits, repeated as far as it runs.
    for (const HexSpan& s : ids)
        for (qsizetype i = s.from; i < s.to; ++i)
            if (IsHexDigit(pdf[i])) pdf[i] = '0';
    const QByteArray hash = QCryptographicHash::hash(pdf, QCryptographicHash::Md5).toHex();
    for (const HexSpan& s : ids) {
        qsizetype k = 0;
        for (qsizetype i = s.from; i < s.to; ++i)
            if (IsHexDigit(pdf[i])) pdf[i] = hash[k++ % hash.size()];
    }
    return true;
}

// ---- copies in a PDF file ----------------------------------------------------------

namespace {

// The most pages a file of copies may hold: beyond it the copies of a long
// document would swell the file past use.
constexpr qint64 kMaxCopiedPages = 100000;

// The number after the key (blanks between), or none.
std::optional<qint64> NumberAfter(const QByteArray& text, const char* key, qsizetype from = 0)
{
    const qsizetype at = text.indexOf(key, from);
    if (at < 0) return std::nullopt;
    qsizetype i = SkipSpace(text, at + qsizetype(std::strlen(key)));
    const qsizetype first = i;
    while (i < text.size() && IsDigit(text[i]) && i - first < 12) ++i;
    if (i == first || (i < text.size() && IsDigit(text[i]))) return std::nullopt;
    return text.mid(first, i - first).toLongLong();
}

// The objects a classic cross-reference table at offset gives (number,
// offset of "n 0 obj"), and the file's previous table when it names one
// in its trailer; false when there is no such table.
bool ReadXref(const QByteArray& pdf, qsizetype offset, std::vector<std::pair<qint64, qsizetype>>& objects)
{
    if (offset < 0 || offset >= pdf.size() || !pdf.mid(offset).startsWith("xref")) return false;
    qsizetype i = SkipSpace(pdf, offset + 4);
    while (i < pdf.size() && IsDigit(pdf[i])) {
        const std::optional<qint64> first = NumberAfter(pdf, "", i);
        const qsizetype space = pdf.indexOf(' ', i);
        if (!first || space < 0) return false;
        const std::optional<qint64> count = NumberAfter(pdf, " ", space);
        if (!count || *count < 0 || *count > pdf.size() / 20) return false;
        i = pdf.indexOf('\n', space);
        if (i < 0) return false;
        ++i;
        for (qint64 k = 0; k < *count; ++k, i += 20) {
            if (i + 20 > pdf.size()) return false;
            const QByteArray entry = pdf.mid(i, 20);
            if (entry[17] == 'n') objects.emplace_back(*first + k, qsizetype(entry.left(10).toLongLong()));
        }
        i = SkipSpace(pdf, i);
    }
    return true;
}

// The text of an object between "n 0 obj" and "endobj".
std::optional<QByteArray> ObjectBody(
    const QByteArray& pdf, const std::vector<std::pair<qint64, qsizetype>>& objects, qint64 number)
{
    for (const auto& [n, at] : objects) {
        if (n != number) continue;
        const QByteArray head = QByteArray::number(n) + " 0 obj";
        if (at < 0 || at >= pdf.size() || pdf.mid(at, head.size()) != head) return std::nullopt;
        const qsizetype end = pdf.indexOf("endobj", at);
        if (end < 0) return std::nullopt;
        return pdf.mid(at + head.size(), end - at - head.size());
    }
    return std::nullopt;
}

QByteArray XrefEntry(qsizetype offset)
{
    return QByteArray::number(qint64(offset)).rightJustified(10, '0') + " 00000 n \n";
}

}  // namespace

bool RepeatPdfPages(QByteArray& pdf, int copies)
{
    if (copies <= 1) return true;
    if (!pdf.startsWith("%PDF-")) return false;
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    if (startxref < 0 || trailerAt < 0 || trailerAt > startxref) return false;
    const QByteArray trailer = pdf.mid(trailerAt, startxref - trailerAt);
    const std::optional<qint64> xref = NumberAfter(pdf, "startxref", startxref);
    const std::optional<qint64> size = NumberAfter(trailer, "/Size");
    const std::optional<qint64> root = NumberAfter(trailer, "/Root");
    const std::optional<qint64> info = NumberAfter(trailer, "/Info");
    // One table, no earlier updates: the file as the writer made it.
    if (!xref || !size || !root || trailer.contains("/Prev")) return false;
    std::vector<std::pair<qint64, qsizetype>> objects;
    if (!ReadXref(pdf, qsizetype(*xref), objects)) return false;

    const std::optional<QByteArray> catalog = ObjectBody(pdf, objects, *root);
    if (!catalog) return false;
    const std::optional<qint64> pagesNumber = NumberAfter(*catalog, "/Pages");
    if (!pagesNumber) return false;
    const std::optional<QByteArray> pages = ObjectBody(pdf, objects, *pagesNumber);
    if (!pages || !pages->contains("/Type /Pages")) return false;
    const qsizetype kidsAt = pages->indexOf("/Kids");
    const qsizetype open = kidsAt < 0 ? -1 : SkipSpace(*pages, kidsAt + 5);
    if (open < 0 || open >= pages->size() || (*pages)[open] != '[') return false;
    const qsizetype close = pages->indexOf(']', open);
    if (close < 0) return false;
    // The kids: "n 0 R" each, every one a page.
    const QList<QByteArray> words = pages->mid(open + 1, close - open - 1).simplified().split(' ');
    if (words.size() % 3 != 0 || words.isEmpty()) return false;
    std::vector<qint64> kids;
    std::vector<QByteArray> bodies;
    for (qsizetype w = 0; w < words.size(); w += 3) {
        bool ok = false;
        const qint64 kid = words[w].toLongLong(&ok);
        if (!ok || words[w + 1] != "0" || words[w + 2] != "R") return false;
        const std::optional<QByteArray> body = ObjectBody(pdf, objects, kid);
        if (!body || !body->contains("/Type /Page") || body->contains("/Type /Pages")) return false;
        kids.push_back(kid);
        bodies.push_back(*body);
    }
    const std::optional<qint64> count = NumberAfter(*pages, "/Count");
    if (!count || *count != qint64(kids.size())) return false;
    const qint64 total = qint64(kids.size()) * copies;
    if (total > kMaxCopiedPages) return false;

    // The update: the pages of the copies after the first, the page tree
    // listing every copy, their table and a trailer naming the former one.
    QByteArray update;
    if (!pdf.endsWith('\n')) update += '\n';
    qint64 next = *size;
    std::vector<qsizetype> offsets;
    QByteArray list;
    for (const qint64 kid : kids) list += QByteArray::number(kid) + " 0 R\n";
    for (int c = 1; c < copies; ++c)
        for (const QByteArray& body : bodies) {
            offsets.push_back(pdf.size() + update.size());
            list += QByteArray::number(next) + " 0 R\n";
            update += QByteArray::number(next++) + " 0 obj" + body + "endobj\n";
        }
    QByteArray tree = pages->left(open + 1) + '\n' + list + pages->mid(close);
    const qsizetype countAt = tree.indexOf("/Count");
    const qsizetype countEnd = SkipSpace(tree, countAt + 6);
    qsizetype digits = countEnd;
    while (digits < tree.size() && IsDigit(tree[digits])) ++digits;
    tree.replace(countEnd, digits - countEnd, QByteArray::number(total));
    const qsizetype treeAt = pdf.size() + update.size();
    update += QByteArray::number(*pagesNumber) + " 0 obj" + tree + "endobj\n";

    const qsizetype xrefAt = pdf.size() + update.size();
    update += "xref\n" + QByteArray::number(*pagesNumber) + " 1\n" + XrefEntry(treeAt);
    update += QByteArray::number(*size) + ' ' + QByteArray::number(qint64(offsets.size())) + '\n';
    for (const qsizetype at : offsets) update += XrefEntry(at);
    update += "trailer\n<<\n/Size " + QByteArray::number(next) + "\n/Root " + QByteArray::number(*root)
        + " 0 R\n";
    if (info) update += "/Info " + QByteArray::number(*info) + " 0 R\n";
    const qsizetype idAt = trailer.indexOf("/ID");
    if (idAt >= 0) {
        const qsizetype idEnd = trailer.indexOf(']', idAt);
        if (idEnd < 0) return false;
        update += trailer.mid(idAt, idEnd + 1 - idAt) + '\n';
    }
    update += "/Prev " + QByteArray::number(*xref) + "\n>>\nstartxref\n" + QByteArray::number(qint64(xrefAt))
        + "\n%%EOF\n";
    pdf += update;
    return true;
}
