#pragma once
// The one way the exchange formats read XML: Qt's stream reader fed chunk
// by chunk from a file or a text, so that a file of any size is read with
// the memory of one chunk. No document type declaration is accepted (a
// DOCTYPE is refused with its reason, so no entity of the document's own,
// internal or external, is ever expanded); the five predefined entities
// and character references are decoded by the reader.
//
// Encoding: a byte-order mark or the declaration decides. UTF-8 and UTF-16
// are handed to Qt as they are; a single-byte code page the declaration
// names (windows-1250, iso-8859-2, ...) is converted here. A document that
// declares no encoding is UTF-8 when its first chunk is valid UTF-8 (or the
// caller asks for UTF-8), else code page 1250, the program's own.
#include "platform/errors/exception.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QXmlStreamReader>

#include <memory>

namespace dx::xml {

// A document that cannot be read: not well formed, a DOCTYPE, an encoding
// the program does not know, a file that cannot be opened. The message
// names the file and the line.
class EXmlError : public Exception {
public:
    using Exception::Exception;
};

class TXmlStream {
public:
    // The file is opened here (EXmlError when it cannot be).
    explicit TXmlStream(const QString& fileName, bool undeclaredIsUtf8 = false);
    // A document held as text: no encoding question arises.
    TXmlStream(const QString& name, const QString& text);
    // A document held as bytes, read as a file would be.
    TXmlStream(const QString& name, const QByteArray& bytes, bool undeclaredIsUtf8);
    ~TXmlStream();
    TXmlStream(const TXmlStream&) = delete;
    TXmlStream& operator=(const TXmlStream&) = delete;

    // The next token, more input read as needed; EndDocument at the end.
    // Raises EXmlError on a document that is not well formed or that has a
    // document type declaration.
    QXmlStreamReader::TokenType Next();
    QXmlStreamReader& Reader() { return m_reader; }

    // Bytes of the input handed to the reader so far, and the input's size.
    qint64 Position() const { return m_fed; }
    qint64 Size() const { return m_size; }
    // The encoding the document is read in ("UTF-8", "windows-1250" ...).
    QString Encoding() const { return m_encoding; }
    // The declaration as the document wrote it ("<?xml version=... ?>");
    // empty when it has none. Known once the first token was read.
    QString Declaration() const;
    qint64 Line() const { return m_reader.lineNumber(); }

    // A chunk's size (tests make it small to cut every construct).
    static qint64& ChunkSize();

private:
    bool Feed();
    void StartEncoding(const QByteArray& first);
    [[noreturn]] void Fail(const QString& why);

    QString m_name;
    std::unique_ptr<QIODevice> m_file;
    QXmlStreamReader m_reader;
    qint64 m_size = 0;
    qint64 m_fed = 0;
    bool m_started = false;
    bool m_undeclaredIsUtf8 = false;
    bool m_transcode = false;
    bool m_declarationRewritten = false;
    QByteArray m_codePage;  // the iconv name of a single-byte page
    QString m_encoding;
};

// The encoding a declaration names ("" when the text has no declaration or
// it names none).
QString DeclaredEncoding(const QByteArray& head);

}  // namespace dx::xml
