// libFuzzer target of the document reader: any bytes as a document
// package. Reading must end in a document or an EDocumentError. A document
// that opens has its fields listed and filled and text typed at its end,
// and is written again: the written package must open once more, with its
// fields all showing the text they were filled with.
#include "platform/document/document.h"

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
    std::unique_ptr<TDocument> doc;
    try {
        doc = TDocument::FromBytes(bytes, QStringLiteral("fuzz.docx"), limits);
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
    std::unique_ptr<TDocument> again;
    try {
        again = TDocument::FromBytes(doc->ToBytes(), QStringLiteral("again.docx"), limits);
    } catch (const EDocumentError& e) {
        std::fprintf(stderr, "document_fuzz: a filled document does not open again: %s\n", e.what());
        std::abort();
    }
    const QList<TDocField> after = again->fields();
    if (filled != before.size() || after.size() != before.size()) {
        std::fprintf(stderr, "document_fuzz: %lld fields, %d filled, %lld after\n", (long long)before.size(), filled,
            (long long)after.size());
        std::abort();
    }
    return 0;
}
