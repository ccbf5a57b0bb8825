#pragma once
// The columns of a user query and their catalogue.
//
// A query (TKolonkaDotazuMN) is a list of query columns (TKolonkaDotazu).
// Each names one column of the flat accessor (TLHCPrezCele), the level
// whose records the evaluation walks for it, an optional condition, whether
// its value goes into the result tables, the type kind of the accessor's
// property and the width of its text field in the result tables. A new
// query is the whole catalogue of columns (kQueryCatalogueSize rows in a
// fixed order, four of them exported and none with a condition); the user
// then types conditions and switches export on or off.
//
// Query files. A query is kept as a model file (core/stream) with the query
// as its root, named after the query with the extension ".kvr", in the
// folder "dotazy" of the writable root (platform/paths). Stored per column:
// Kolonka, Objekt, Podminka, Exportovat, TypeKind_nazev, DelkaFtString; the
// query's Nazev and OdkudPochazi are not stored but set from the file's
// name when it is read.
#include "core/model/typeinfo.h"
#include "forest/element/forestelement.h"

#include <QString>

#include <memory>
#include <span>

class TCondition;

// The "Ano"/"Ne" texts of the export switch.
inline constexpr const char* kExportAno = "ANO";
inline constexpr const char* kExportNe = "NE";

// The name of a type kind as the query file keeps it ("Integer", "String"
// ...; the short-string and the text kind both "String"; a kind without a
// name "DivnyTyp").
QString TypeKindNazev(TTypeKind kind);
// The kind of such a name ("String": the short-string kind); false for any
// other text.
bool TypeKindZNazvu(const QString& name, TTypeKind& kind);

// One query column.
class TKolonkaDotazu : public TObecnyLesniPrvek {
    KAVRA_CLASS(TKolonkaDotazu, TObecnyLesniPrvek)
public:
    TKolonkaDotazu();
    ~TKolonkaDotazu() override;
    static void DescribeClass(TClassBuilder<TKolonkaDotazu>& b);

    // The accessor's column name.
    QString Kolonka() const { return m_kolonka; }
    void SetKolonka(const QString& v) { m_kolonka = v; }
    // The level name ("Oddeleni", "Etaz" ...), compared without regard to case.
    QString Objekt() const { return m_objekt; }
    void SetObjekt(const QString& v) { m_objekt = v; }
    // The condition as the user typed it; empty: none.
    QString Podminka() const { return m_podminka; }
    void SetPodminka(const QString& v) { m_podminka = v; }
    // "ANO" or "NE". Writing stores "ANO" when the trimmed, upper-cased
    // text starts with "A", else "NE" (an empty text included).
    QString Exportovat() const { return m_exportovat; }
    void SetExportovat(const QString& v);
    bool Exportuje() const { return m_exportovat == QLatin1String(kExportAno); }
    // The type kind of the accessor's property (not stored).
    TTypeKind TypeKind() const { return m_typeKind; }
    void SetTypeKind(TTypeKind v) { m_typeKind = v; }
    // The kind as text; writing an unknown name leaves the kind unchanged.
    QString TypeKind_nazev() const { return TypeKindNazev(m_typeKind); }
    void SetTypeKind_nazev(const QString& v);
    // The width of the column's text field in the result tables.
    qint32 DelkaFtString() const { return m_delka; }
    void SetDelkaFtString(qint32 v) { m_delka = v; }

    // The condition compiled from text, the text the evaluation makes of
    // this column's condition (queryeval.h); none for an empty text. The
    // column keeps the tree of the last text it compiled and compiles only
    // when asked for another text, so a query's check and its runs share
    // one compilation. The tree belongs to the column and stays valid until
    // the column is asked for another text or freed. A syntax error passes
    // to the caller (SyntaxExcept), and nothing is kept then.
    TCondition* CompiledCondition(const QString& text);

private:
    QString m_kolonka;
    QString m_objekt;
    QString m_podminka;
    QString m_exportovat = QString::fromLatin1(kExportNe);
    TTypeKind m_typeKind = tkUnknown;
    qint32 m_delka = 0;
    std::unique_ptr<TCondition> m_compiled;
    QString m_compiledText;  // what m_compiled was compiled from
};

// The number of rows of a new query.
inline constexpr int kQueryCatalogueSize = 339;

// A query: its elements are TKolonkaDotazu, named with the prefix "KOL_DOT".
class TKolonkaDotazuMN : public TLesniMnozina {
    KAVRA_CLASS(TKolonkaDotazuMN, TLesniMnozina)
public:
    TKolonkaDotazuMN();
    static void DescribeClass(TClassBuilder<TKolonkaDotazuMN>& b);

    // Names the result tables; set from the file name on reading.
    QString Nazev() const { return m_nazev; }
    void SetNazev(const QString& v) { m_nazev = v; }
    // The full path of the query's file.
    QString OdkudPochazi() const { return m_odkud; }
    void SetOdkudPochazi(const QString& v) { m_odkud = v; }

    // The column at the position (none outside the list).
    TKolonkaDotazu* Kolonka(int i);
    // Appends a new column with these values (the export switch through
    // its write rule); the query owns it.
    TKolonkaDotazu* pridej(const QString& kolonka, const QString& objekt, const QString& podminka,
        TTypeKind typeKind, qint32 delkaFtString, const QString& exportovat);
    // Frees every column (last to first) and appends the catalogue in its
    // order, each row's type kind taken from the flat accessor's property
    // of that name (tkUnknown when the accessor has none), no conditions.
    void NovyDotaz();
    // The first column with that column name and level (case ignored);
    // none when none.
    TKolonkaDotazu* Najdi(const QString& kolonka, const QString& objekt = QString());

    // Writes the whole query to the file (model file, the query as root),
    // replacing the file whole: a failed write leaves the former file.
    // Raises Exception on failure.
    void Uloz(const QString& path);

private:
    QString m_nazev;
    QString m_odkud;
};

// Reads a query file whole; the caller owns the result. Nazev is the file's
// name without folder and extension, OdkudPochazi its full path. Raises
// Exception when the file cannot be read or holds no query.
std::unique_ptr<TKolonkaDotazuMN> NactiDotaz(const QString& path);

// The folder of the query files ("dotazy" in the writable root), created
// when missing; the path of the file of a query name (name + ".kvr").
QString SlozkaDotazu();
QString SouborDotazu(const QString& nazev);

// One row of the catalogue: level name, column name, text field width
// (integer and floating-point rows carry one the tables do not use) and
// whether it is exported.
struct TKatalogovaKolonka {
    const char* objekt;
    const char* kolonka;
    qint32 delka;
    bool exportovat;
};
// The catalogue, in the order NovyDotaz appends it.
std::span<const TKatalogovaKolonka> KatalogKolonekDotazu();
