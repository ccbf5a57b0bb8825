#include "gis/exchange/xml/xmlstream.h"

#include "platform/encoding/codepage.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>

namespace dx::xml {

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// The iconv name of a single-byte code page an XML declaration may name;
// empty for one the program does not read.
QByteArray SingleByteCodePage(const QString& declared)
{
    const QString e = declared.trimmed().toUpper();
    static const QRegularExpression windows(QStringLiteral("^(WINDOWS-|CP|X-CP|MS-?)(125[0-8])$"));
    static const QRegularExpression dos(QStringLiteral("^(CP|IBM|IBM-)(437|85[02]|866)$"));
    static const QRegularExpression iso(QStringLiteral("^ISO[-_]?8859[-_]([0-9]{1,2})$"));
    QRegularExpressionMatch m = windows.match(e);
    if (m.hasMatch()) return "CP" + m.captured(2).toLatin1();
    m = dos.match(e);
    if (m.hasMatch()) return "CP" + m.captured(2).toLatin1();
    m = iso.match(e);
    if (m.hasMatch()) return "ISO-8859-" + m.captured(1).toLatin1();
    if (e == QLatin1String("LATIN2")) return "ISO-8859-2";
    if (e == QLatin1String("LATIN1") || e == QLatin1String("US-ASCII") || e == QLatin1String("ASCII"))
        return "ISO-8859-1";
    return {};
}

bool IsUnicode(const QString& declared)
{
    const QString e = declared.trimmed().toUpper();
    return e == QLatin1String("UTF-8") || e == QLatin1String("UTF8") || e.startsWith(QLatin1String("UTF-16"));
}

// Whether the bytes are UTF-8 (well-formed sequences, no overlong forms),
// a sequence cut by the chunk's end allowed.
bool LooksUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        int more = 0;
        if (c < 0x80)
            more = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            more = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            more = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            more = 3;
        else
            return false;
        for (int k = 1; k <= more; ++k) {
            if (i + k >= n) return true;  // cut by the chunk's end
            if ((p[i + k] & 0xC0) != 0x80) return false;
        }
        i += 1 + more;
    }
    return true;
}

}  // namespace

qint64& TXmlStream::ChunkSize()
{
    static qint64 size = 64 * 1024;
    return size;
}

QString DeclaredEncoding(const QByteArray& head)
{
    qsizetype start = 0;
    if (head.startsWith("\xEF\xBB\xBF")) start = 3;
    if (head.mid(start, 5) != "<?xml") return {};
    const qsizetype end = head.indexOf("?>", start);
    const QString decl = QString::fromLatin1(head.mid(start, end < 0 ? qsizetype(200) : end - start));
    static const QRegularExpression enc(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    const QRegularExpressionMatch m = enc.match(decl);
    return m.hasMatch() ? m.captured(1) : QString();
}

TXmlStream::TXmlStream(const QString& fileName, bool undeclaredIsUtf8)
    : m_name(fileName), m_undeclaredIsUtf8(undeclaredIsUtf8)
{
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::ReadOnly))
        throw EXmlError(U("Soubor ") + fileName + U(" nelze otevřít: ") + file->errorString());
    m_size = file->size();
    m_file = std::move(file);
    m_reader.setNamespaceProcessing(false);
}

TXmlStream::TXmlStream(const QString& name, const QByteArray& bytes, bool undeclaredIsUtf8)
    : m_name(name), m_undeclaredIsUtf8(undeclaredIsUtf8)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    m_size = bytes.size();
    m_file = std::move(buffer);
    m_reader.setNamespaceProcessing(false);
}

TXmlStream::TXmlStream(const QString& name, const QString& text) : m_name(name)
{
    m_reader.setNamespaceProcessing(false);
    m_reader.addData(text);
    m_size = text.toUtf8().size();
    m_fed = m_size;
    m_started = true;
    m_encoding = QStringLiteral("UTF-8");
}

TXmlStream::~TXmlStream() = default;

void TXmlStream::StartEncoding(const QByteArray& first)
{
    m_started = true;
    if (first.startsWith("\xEF\xBB\xBF")) {
        m_encoding = QStringLiteral("UTF-8");
        return;
    }
    if (first.startsWith("\xFF\xFE") || first.startsWith("\xFE\xFF")) {
        m_encoding = QStringLiteral("UTF-16");
        return;
    }
    const QString declared = DeclaredEncoding(first);
    if (declared.isEmpty()) {
        if (m_undeclaredIsUtf8 || LooksUtf8(first)) {
            m_encoding = QStringLiteral("UTF-8");
            return;
        }
        m_encoding = QStringLiteral("windows-1250");
        m_codePage = "CP1250";
        m_transcode = true;
        return;
    }
    if (IsUnicode(declared)) {
        m_encoding = declared;
        return;
    }
    m_codePage = SingleByteCodePage(declared);
    if (m_codePage.isEmpty()) Fail(U("kódování \"") + declared + U("\" program nezná"));
    m_encoding = declared;
    m_transcode = true;
}

bool TXmlStream::Feed()
{
    if (!m_file || m_file->atEnd()) return false;
    QByteArray chunk = m_file->read(ChunkSize());
    if (chunk.isEmpty()) return false;
    if (!m_started) {
        // The encoding is decided from the first 64 KiB (or the whole of a
        // shorter file), whatever the size of the chunks read after them.
        while (chunk.size() < 64 * 1024 && !m_file->atEnd()) chunk += m_file->read(ChunkSize());
        StartEncoding(chunk);
    }
    m_fed += chunk.size();
    if (!m_transcode) {
        m_reader.addData(chunk);
        return true;
    }
    QString text;
    if (const encoding::SingleByteTable* table = encoding::singleByteTable(m_codePage.constData())) {
        text.resize(chunk.size());
        QChar* out = text.data();
        for (qsizetype i = 0; i < chunk.size(); ++i)
            out[i] = QChar(table->toUnicode[static_cast<unsigned char>(chunk[i])]);
    } else if (m_codePage == "ISO-8859-1") {
        text = QString::fromLatin1(chunk);
    } else {
        text = encoding::fromCodePage(chunk, m_codePage.constData());
    }
    // The declaration names the code page the bytes were in; the text is
    // handed over as UTF-8, and the declaration says so.
    if (!m_declarationRewritten) {
        m_declarationRewritten = true;
        static const QRegularExpression declared(
            QStringLiteral("^(\\s*<\\?xml[^>]*encoding\\s*=\\s*)([\"'])[^\"']*\\2"));
        text.replace(declared, QStringLiteral("\\1\\2UTF-8\\2"));
    }
    m_reader.addData(text.toUtf8());
    return true;
}

void TXmlStream::Fail(const QString& why)
{
    throw EXmlError(
        U("Soubor ") + m_name + U(", řádek ") + QString::number(m_reader.lineNumber()) + U(": ") + why);
}

QXmlStreamReader::TokenType TXmlStream::Next()
{
    for (;;) {
        const QXmlStreamReader::TokenType t = m_reader.readNext();
        if (t == QXmlStreamReader::DTD)
            Fail(U("deklaraci typu dokumentu (DOCTYPE) program nečte, soubor nebyl načten"));
        if (t == QXmlStreamReader::EntityReference)
            Fail(U("neznámá entita &") + m_reader.name().toString() + U(";"));
        if (t != QXmlStreamReader::Invalid) return t;
        if (m_reader.error() == QXmlStreamReader::PrematureEndOfDocumentError && Feed()) continue;
        if (m_reader.error() == QXmlStreamReader::PrematureEndOfDocumentError && !m_started)
            Fail(U("soubor je prázdný"));
        Fail(m_reader.errorString());
    }
}

QString TXmlStream::Declaration() const
{
    if (m_reader.documentVersion().isEmpty()) return {};
    QString out
        = QStringLiteral("<?xml version=\"") + m_reader.documentVersion().toString() + QLatin1Char('"');
    // A document converted here names the code page it was written in.
    if (!m_reader.documentEncoding().isEmpty())
        out += QStringLiteral(" encoding=\"")
            + (m_transcode ? m_encoding : m_reader.documentEncoding().toString()) + QLatin1Char('"');
    if (m_reader.isStandaloneDocument()) out += QStringLiteral(" standalone=\"yes\"");
    return out + QStringLiteral(" ?>");
}

}  // namespace dx::xml
