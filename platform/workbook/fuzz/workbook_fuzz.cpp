// libFuzzer target of the workbook reader: any bytes as a workbook package.
// Reading must end in a workbook or an EWorkbookError. A workbook that
// opens has its cells read, rows inserted, copied and deleted on its first
// sheet, and is written again: the written package must open once more,
// with the same sheets.
#include "platform/workbook/workbook.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace dx::workbook;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    dx::archive::TMemoryLimits limits = TWorkbook::DefaultLimits();
    limits.maxTotalBytes = 16 << 20;
    limits.maxEntryBytes = 8 << 20;
    std::unique_ptr<TWorkbook> book;
    try {
        book = TWorkbook::FromBytes(bytes, QStringLiteral("fuzz.xlsx"), limits);
    } catch (const EWorkbookError&) {
        return 0;
    }
    int sheet = -1;
    for (int i = 0; i < book->sheetCount() && sheet < 0; ++i)
        if (book->sheetIndex(book->sheetName(i)) == i) sheet = i;
    if (sheet >= 0) {
        qsizetype cells = 0;
        for (const TRow& r : book->rows(sheet))
            for (const TCell& c : r.cells) {
                cells += book->cellText(sheet, r.row, c.column).size();
                cells += book->cellFormula(sheet, r.row, c.column).size();
            }
        int row = 0, column = 0;
        for (const TDefinedName& n : book->names()) book->findName(n.name, row, column);
        try {
            book->insertRows(sheet, 2, 2);
            book->copyBlock(sheet, {1, 1, 3, 5}, sheet, 10, 2, true);
            book->setText(sheet, 2, 1, QStringLiteral("a<&>\"b"));
            book->setNumber(sheet, 3, 2, 1.5);
            book->setBottomBorder(sheet, 2, 1, 2);
            book->setCharactersFont(sheet, 2, 1, 2, 2, {QStringLiteral("Arial"), 12, true, false});
            book->deleteRows(sheet, 1, 3);
        } catch (const EWorkbookError&) {
            // Refused operations (a sheet too full, no styles) are fine.
        }
    }
    QByteArray again;
    try {
        again = book->ToBytes(false);
    } catch (const EWorkbookError& e) {
        std::fprintf(stderr, "workbook_fuzz: an opened workbook cannot be written: %s\n", e.what());
        std::abort();
    }
    try {
        auto reread = TWorkbook::FromBytes(again, QStringLiteral("again.xlsx"), TWorkbook::DefaultLimits());
        if (reread->sheetCount() != book->sheetCount()) {
            std::fprintf(stderr, "workbook_fuzz: the written workbook has other sheets\n");
            std::abort();
        }
    } catch (const EWorkbookError& e) {
        std::fprintf(stderr, "workbook_fuzz: the written workbook does not open: %s\n", e.what());
        std::abort();
    }
    return 0;
}
