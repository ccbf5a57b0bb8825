#pragma once
// The catalogue of Orvik object kinds: one kind per row of the table
// "znacky.dbf" of an Orvik data folder, sorted by its kind letter into the
// line kinds ("L"), the area kinds ("P") and the point kinds ("B"); a kind
// with any other letter stays a direct child of the catalogue. The property
// dialogs of Orvik lines and points offer the kinds of their collection and
// look an object's kind up by its code.
//
// The table, one row per kind (read through the table layer's dBase back
// end):
//
//   column        kind property  read as
//   NAZEV         Name           text
//   KOD_OBJEKT    KOD            integer
//   DISP_BARVA    Barva          integer
//   DISP_ZNAC     Znacka         integer
//   TYP_OBJEKT    Typ            the first character of the text
//   TRIDA         Trida          text
//   REZERVA       Zaloha         integer
//
// A missing column reads as an empty text or 0; so does a text that is no
// integer.
#include "core/model/entity.h"

#include <QChar>

// One kind.
class TOrvikDruh : public TOwnerElement {
    KAVRA_CLASS(TOrvikDruh, TOwnerElement)
public:
    static void DescribeClass(TClassBuilder<TOrvikDruh>& b);

    qint32 KOD = 0;
    qint32 Barva = 0;
    qint32 Znacka = 0;
    QChar Typ;
    QString Trida;
    qint32 Zaloha = 0;
};

// An owner of kinds that remembers the kind it found last.
class TOrvikDruhCollection : public TOwnerEntity {
    KAVRA_CLASS(TOrvikDruhCollection, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TOrvikDruhCollection>& b);

    // The kind found last (not owned by this reference); none when the last
    // search found none.
    TOrvikDruh* ActualDruh() const;
    void SetActualDruh(TOrvikDruh* druh);
    // ActualDruh := the first child kind with that code, none when none.
    virtual void FindDruhKod(qint32 kod);
    // ActualDruh := the child kind of that name (case ignored), none when
    // none.
    virtual void FindDruhName(const QString& name);
    // The name of ActualDruh, " " without one.
    QString ActualDruhName() const;
    // The code of ActualDruh, 0 without one.
    qint32 ActualDruhKod() const;
    // The n-th child kind in order (children that are no kinds skipped);
    // none past the end.
    TOrvikDruh* DruhAt(int index) const;
    int DruhCount() const;

private:
    quint32 m_actual = 0;
};

// The catalogue: its collections "L", "P" and "B" and the kinds of other
// letters.
class TOrvikDruhy : public TOrvikDruhCollection {
    KAVRA_CLASS(TOrvikDruhy, TOrvikDruhCollection)
public:
    static void DescribeClass(TClassBuilder<TOrvikDruhy>& b);

    // Loads the catalogue from "znacky.dbf" in the folder (see LoadTable).
    void SetDBFPath(const QString& folder);
    // The collections of line, area and point kinds; each made (and owned
    // by the catalogue) on the first call.
    TOrvikDruhCollection* L();
    TOrvikDruhCollection* P();
    TOrvikDruhCollection* B();
    // The catalogue's own search does nothing.
    void FindDruhKod(qint32) override { }
    void FindDruhName(const QString&) override { }
    // A search in "L" (or "B") whose result becomes the catalogue's
    // ActualDruh too.
    void FindLDruhKod(qint32 kod);
    void FindLDruhName(const QString& name);
    void FindBDruhKod(qint32 kod);
    void FindBDruhName(const QString& name);

    // The folder's table (the folder, a path delimiter and "znacky.dbf",
    // the name's case as the folder spells it). A missing table is reported
    // through the user-interaction service ("Soubor <path> asi
    // neexistuje... nelze načíst druhy z Orviku") and leaves the catalogue
    // as it was; a table that cannot be read is reported with the reason
    // and leaves it as it was as well. Otherwise the catalogue holds the
    // table's kinds, in row order, and nothing of before. Answers whether
    // the table was read.
    bool LoadTable(const QString& folder);

private:
    TOrvikDruhCollection* Collection(const QString& name);
};

// The file name of the catalogue in a folder (folder, delimiter,
// "znacky.dbf").
QString OrvikDruhyFile(const QString& folder);
