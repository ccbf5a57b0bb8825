// libFuzzer target: any bytes as a rich text file opened in the protocol
// window, and as a Czech text whose code page is told and whose letters
// are converted. Reading never fails; what is read is written and read
// again to the same lines; every conversion keeps the text's length.
#include "gis/render/textwindow/rtf.h"
#include "platform/encoding/czechletters.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "protocol_rtf_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::vector<TRtfLine> lines = ReadProtocolRtf(bytes);
    // What the window writes of lines it read, it reads back as the same
    // texts (control characters other than the tab are not written).
    std::vector<TRtfLine> written;
    for (const TRtfLine& l : lines) {
        QString text;
        for (QChar c : l.text)
            if (c.unicode() >= 0x20 || c == QLatin1Char('\t')) text += c;
        written.push_back({text, l.color});
    }
    while (!written.empty() && written.back().text.isEmpty()) written.pop_back();
    std::vector<TRtfLine> again = ReadProtocolRtf(WriteProtocolRtf(written));
    while (!again.empty() && again.back().text.isEmpty()) again.pop_back();
    Check(again.size() == written.size(), "a line count changed on writing and reading again");
    for (size_t i = 0; i < again.size(); ++i) Check(again[i].text == written[i].text, "a line changed");

    using namespace dx::encoding;
    const int page = DetectCodePage(bytes);
    Check(page == kCodePageUnknown || page == kCodePageKamenicky || page == kCodePageAscii
            || page == kCodePageSeveral || page == kCodePageCP852 || page == kCodePageWindows,
        "an answer outside the code pages");
    for (auto convert : {WinToLatin2, Latin2ToWin, WinToCP852, CP852ToWin, WinToAscii})
        Check(convert(bytes).size() == bytes.size(), "a conversion changed the length");
    return 0;
}
