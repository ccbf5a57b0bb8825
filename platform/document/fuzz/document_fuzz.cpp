// libFuzzer target of the document reader: any bytes as a document
// package. Reading must end in a document or an EDocumentError. A document
// that opens has its fields listed and filled and text typed at its end,
// and a picture placed at each field, and is written again: the written
// package must open once more, with as many fields and the pictures' image
// parts. Bytes that are no zip archive are taken as the main part of
// a package made around them, so that the XML of the fields is fuzzed
// beyond the checksums of the archive.
#include "platform/document/document.h"

#include <QXmlStreamReader>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace dx::document;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    dx::archive::TMemoryLimits limits = TDocument::DefaultLimits();
    limits.maxTotalBytes = 16 << 20;
    limits.maxEntryBytes = 8 << 20;
    QByteArray package = bytes;
    if (!bytes.startsWith("PK")) {
        static const QByteArray types(
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
        static const QByteArray rels(
            "<Relationships "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
            "Id=\"r\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
            "Target=\"word/document.xml\"/></Relationships>");
        package = dx::archive::ArchiveBytes(
            {{QStringLiteral("[Content_Types].xml"), types}, {QStringLiteral("_rels/.rels"), rels},
                {QStringLiteral("word/document.xml"), bytes}},
            false);
    }
    std::unique_ptr<TDocument> doc;
    try {
        doc = TDocument::FromBytes(package, QStringLiteral("fuzz.docx"), limits);
    } catch (const EDocumentError&) {
        return 0;
    }
    const QList<TDocField> before = doc->fields();
    const QString value = QStringLiteral("a<&>\"b\tc\nd");
    const int filled = doc->fillFields([&](const TDocField&) { return std::optional<QString>(value); });
    try {
        doc->typeAtEnd(QStringLiteral("x\ty\rz\f"));
    } catch (const EDocumentError&) {
        // A main part without a body takes no text.
    }
    int pictures = 0;
    for (const TDocField& f : before) {
        try {
            if (doc->insertPicture(f.name, {QByteArray("\xFF\xD8\xFF\xD9"), QStringLiteral("jpeg"), 8, 8}))
                ++pictures;
        } catch (const EDocumentError&) {
            // Damaged relationships or content types take no picture.
        }
    }
    std::unique_ptr<TDocument> again;
    try {
        again = TDocument::FromBytes(doc->ToBytes(), QStringLiteral("again.docx"), limits);
    } catch (const EDocumentError& e) {
        std::fprintf(stderr, "document_fuzz: a filled document does not open again: %s\n", e.what());
        std::abort();
    }
    const QList<TDocField> after = again->fields();
    for (int n = 1; n <= pictures; ++n) {
        bool found = false;
        for (const QString& name : again->partNames())
            found = found || name.endsWith(QStringLiteral("media/image%1.jpeg").arg(n));
        if (!found) {
            std::fprintf(stderr, "document_fuzz: picture %d of %d lost\n", n, pictures);
            std::abort();
        }
    }
    // The parts a picture edits stay well-formed.
    const QString main = again->mainPart();
    const QString rels = main.section(QLatin1Char('/'), 0, -2) + QStringLiteral("/_rels/")
        + main.section(QLatin1Char('/'), -1) + QStringLiteral(".rels");
    for (const QString& name : {QStringLiteral("[Content_Types].xml"), rels}) {
        if (pictures == 0) break;
        QXmlStreamReader r(again->part(name));
        while (!r.atEnd()) r.readNext();
        if (r.hasError()) {
            std::fprintf(
                stderr, "document_fuzz: %s is damaged: %s\n", qPrintable(name), qPrintable(r.errorString()));
            std::abort();
        }
    }
    if (filled != before.size() || after.size() != before.size()) {
        std::fprintf(stderr, "document_fuzz: %lld fields, %d filled, %lld after\n", (long long)before.size(),
            filled, (long long)after.size());
        std::abort();
    }
    return 0;
}
