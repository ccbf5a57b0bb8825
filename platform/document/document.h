#pragma once
// A word-processor document in the Office Open XML format (.docx, .dotx):
// the zip package read into memory through the archive layer, its fields
// found and filled, and the package written whole under a temporary name
// and renamed. Every part the model does not understand is kept byte for
// byte, and so is every byte of the parts it edits outside the edits.
//
// Fields are the document's text form fields (a field "FORMTEXT" whose
// form data names it) and merge fields ("MERGEFIELD name", also as a
// simple field). A field's instruction, its result and its markers may lie
// in any number of runs; filling a field puts the text into its result,
// keeping the formatting of the result's first run.
#include "platform/archive/archive.h"
#include "platform/errors/exception.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace dx::document {

// A package that cannot be read or written, or that is no document; the
// message says which and why.
class EDocumentError : public Exception {
public:
    using Exception::Exception;
};

// One field of the document, in document order.
struct TDocField {
    QString part;         // the XML part it lies in ("word/document.xml")
    QString kind;         // "FORMTEXT" or "MERGEFIELD"
    QString name;         // the form field's or the merge field's name
    QString defaultText;  // a form field's default text
    QString result;       // the text it shows now
};

// A picture to place in the text.
struct TPicture {
    QByteArray bytes;   // the image file
    QString extension;  // "jpeg", "jpg" or "png": the kind of image it is
    int widthPx = 0;    // its size in pixels, shown at 96 pixels an inch
    int heightPx = 0;
};

class TDocument {
public:
    ~TDocument();
    TDocument(const TDocument&) = delete;
    TDocument& operator=(const TDocument&) = delete;

    // The limits a package is read with (those of the archive layer).
    static archive::TMemoryLimits DefaultLimits();
    // Reads a package; throws EDocumentError for a file that cannot be read,
    // a damaged or hostile package (beyond the limits, names leaving the
    // package, XML with document type declarations, entities or too deep a
    // nesting, not in UTF-8), or a package that has no main document part.
    static std::unique_ptr<TDocument> FromFile(const QString& path);
    static std::unique_ptr<TDocument> FromBytes(
        const QByteArray& bytes, const QString& name, const archive::TMemoryLimits& limits = DefaultLimits());

    const QString& fileName() const { return m_fileName; }
    // The main document part's name.
    QString mainPart() const;
    // The bytes of a part as they would be written, empty when none.
    QByteArray part(const QString& name) const;
    QStringList partNames() const;

    // The fields of the main part, its headers and footers.
    QList<TDocField> fields() const;
    // Sets the result of every field named name (case-sensitive); the number
    // of fields set.
    int setField(const QString& name, const QString& text);
    // Asks value for every field; fields it answers get that text. The
    // number of fields set. A text's line breaks ("\n") become line breaks,
    // its tabs tabs; characters XML cannot hold are left out.
    int fillFields(const std::function<std::optional<QString>(const TDocField&)>& value);

    // Places the picture inline, embedded in the package (an image part
    // beside the main part, its relationship and its content type), right
    // after the start of the main part's bookmark named name, or, without
    // such a bookmark, right before the main part's field named name. A
    // picture wider than six inches is shown six inches wide, its sides in
    // proportion. False when the main part has neither; throws
    // EDocumentError for a picture of another kind or without a size, or
    // for damaged relationship or content-type parts.
    bool insertPicture(const QString& name, const TPicture& picture);

    // Appends text at the end of the main part's body: "\r" ends a
    // paragraph, "\t" is a tab, "\f" a page break.
    void typeAtEnd(const QString& text);

    // The package as a document: a template's main part is declared a
    // document's, so that the program that opens it makes no new document.
    QByteArray ToBytes() const;
    // Writes ToBytes() as path, whole under a temporary name renamed over
    // path; a failure leaves an existing path as it was. Throws
    // EDocumentError.
    void Save(const QString& path) const;

private:
    TDocument();
    struct Private;
    std::unique_ptr<Private> d;
    QString m_fileName;
};

}  // namespace dx::document
