#include "gis/render/symbols/symboltext.h"

#include "platform/encoding/codepage.h"

#include <QStringDecoder>

QString DecodeSymbolText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    return dx::encoding::fromCodePage(bytes, "CP1250");
}
