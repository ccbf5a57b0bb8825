// Both forms of the sample unit read alike: every compartment of the SQLite
// plan database (TLiteReader) and of the 1998 table set (ReadOddeleniDB98)
// gives the same record tree, stored column by stored column.
#include "forest/element/columns.h"
#include "forest/records/colourmarks.h"
#include "forest/records/records.h"
#include "forest/storage/paradox98/reader98.h"
#include "forest/storage/paradox98/reader98fixture_test.h"
#include "forest/storage/sqlite/litereader.h"

#include <cmath>
#include <map>

using namespace r98test;

namespace {

// Every stored column of the record (aliases and routines left out) as text.
std::map<QString, QString> StoredColumns(TElement* r)
{
    std::map<QString, QString> out;
    for (const TColumnRef& ref : ColumnsOf(&r->ClassType())) {
        const TColumnDef* c = ref.def;
        if (!c->field || c->flags & kColAlias) continue;
        const TColumnTable& t = *TableOfColumn(c);
        QString v;
        switch (c->typ) {
        case TColTyp::Int:
            v = QString::number(ColumnInt(r, t, *c));
            break;
        case TColTyp::Bool:
            v = ColumnBool(r, t, *c) ? QStringLiteral("1") : QStringLiteral("0");
            break;
        case TColTyp::Dbl: {
            const double d = ColumnDbl(r, t, *c);
            v = QString::number(std::round(d * 1e6) / 1e6, 'g', 15);
            break;
        }
        case TColTyp::Text:
            v = ColumnText(r, t, *c);
            break;
        }
        out[QString::fromLatin1(c->name)] = v;
    }
    return out;
}

// The forest records below a record, by class and name, through its sets.
std::map<QString, TObecnyLesniPrvek*> Children(TElement* r)
{
    std::map<QString, TObecnyLesniPrvek*> out;
    auto* owner = dynamic_cast<TOwnerEntity*>(r);
    if (!owner) return out;
    for (int i = 0; i < owner->Count(); ++i) {
        auto* set = dynamic_cast<TLesniMnozina*>(owner->Get(i));
        if (!set) continue;
        for (int j = 0; j < set->Count(); ++j)
            if (auto* child = dynamic_cast<TObecnyLesniPrvek*>(set->Get(j)))
                out[child->ClassType().name + QLatin1Char(' ') + set->KratkeJmeno(child)] = child;
    }
    return out;
}

// Differences of two trees, one line each ("path: column lite=... p98=...").
void Compare(TObecnyLesniPrvek* lite, TObecnyLesniPrvek* p98, const QString& path, QStringList& diffs,
    const QSet<QString>& ignored)
{
    const auto a = StoredColumns(lite), b = StoredColumns(p98);
    for (const auto& [name, value] : a) {
        if (ignored.contains(lite->ClassType().name + QLatin1Char('.') + name)) continue;
        const QString other = b.count(name) ? b.at(name) : QStringLiteral("<none>");
        // A storey without afforestation rows keeps the kind of a new storey.
        if (name == QLatin1String("ZAL_DRUH") && value.isEmpty() && other == QLatin1String("-")) continue;
        if (value != other)
            diffs << path + QStringLiteral(": ") + name + QStringLiteral(" lite=") + value
                    + QStringLiteral(" p98=") + other;
    }
    if (lite->RId() != p98->RId()) diffs << path + QStringLiteral(": RId");
    if (lite->Vazba() != p98->Vazba()) diffs << path + QStringLiteral(": Vazba");
    // Afforestation rows of the 1998 set are found again by their kind; a
    // storey mark's trailing blank does not fit the set's two characters.
    const auto stored = [](QString d) {
        while (d.endsWith(QLatin1Char(' '))) d.chop(1);
        return d;
    };
    if (stored(lite->Puvodni_oznaceni()) != stored(p98->Puvodni_oznaceni())
        && !dynamic_cast<TZalesneni*>(p98))
        diffs << path + QStringLiteral(": Puvodni_oznaceni lite=") + lite->Puvodni_oznaceni()
                + QStringLiteral(" p98=") + p98->Puvodni_oznaceni();
    const auto ca = Children(lite), cb = Children(p98);
    for (const auto& [key, child] : ca) {
        // The 1998 reader drops the zero entries of the multi-valued
        // protection codes at the end of a compartment; the SQLite reader
        // keeps them.
        if (key.startsWith(QLatin1String("TNasobny_")) && key.endsWith(QLatin1String(" 0"))) continue;
        auto it = cb.find(key);
        if (it == cb.end()) {
            diffs << path + QStringLiteral("/") + key + QStringLiteral(": only in lite");
            continue;
        }
        Compare(child, it->second, path + QStringLiteral("/") + key, diffs, ignored);
    }
    for (const auto& [key, child] : cb)
        if (!ca.count(key)) diffs << path + QStringLiteral("/") + key + QStringLiteral(": only in p98");
}

// The colour marks of the record by property, those of clInfoBk (code 0)
// and cl3DLight (a mark set's default) left out; a record without a mark
// set reads as having none.
std::map<QString, TColor> Marks(TObecnyLesniPrvek* r)
{
    std::map<QString, TColor> out;
    TVlastnostiMN* set = MarksOf(r);
    if (!set) return out;
    for (int i = 0; i < set->Count(); ++i)
        if (auto* v = dynamic_cast<TVlastnosti*>(set->Get(i)))
            if (v->barva != clInfoBk && v->barva != cl3DLight) out[set->KratkeJmeno(v).trimmed()] = v->barva;
    return out;
}

void CompareMarks(TObecnyLesniPrvek* lite, TObecnyLesniPrvek* p98, const QString& path, QStringList& diffs)
{
    const auto a = Marks(lite), b = Marks(p98);
    for (const auto& [name, colour] : a)
        if (!b.count(name) || b.at(name) != colour)
            diffs << path + QStringLiteral(": mark ") + name
                    + QStringLiteral(" lite=%1 p98=%2")
                          .arg(colour)
                          .arg(b.count(name) ? b.at(name) : clInfoBk);
    for (const auto& [name, colour] : b)
        if (!a.count(name))
            diffs << path + QStringLiteral(": mark ") + name + QStringLiteral(" only p98=%1").arg(colour);
    const auto ca = Children(lite), cb = Children(p98);
    for (const auto& [key, child] : ca)
        if (auto it = cb.find(key); it != cb.end())
            CompareMarks(child, it->second, path + QStringLiteral("/") + key, diffs);
}

}  // namespace

TEST_F(Reader98Test, BothSampleUnitsReadTheSameColourMarks)
{
    CopySample();
    const QString plan
        = SampleRoot() + QStringLiteral("/LHC/" DX_SAMPLE_UNIT "/data/" DX_SAMPLE_UNIT ".s3db");
    dx::tables::TSqlConnection c(plan);
    c.SetReadOnly(true);
    c.Open();
    TLiteReader lite(c, TEditionSettings());
    auto m = Open();
    QStringList diffs;
    for (m->Table(T98::ODD).First(); !m->Table(T98::ODD).Eof();) {
        auto p98 = ReadOddeleniDB98(*m, VcetneBarvy1);
        auto fromLite = lite.ReadCompartment(p98->RId(), VcetneBarvy1);
        ASSERT_TRUE(fromLite);
        CompareMarks(fromLite.get(), p98.get(), QStringLiteral("ODD ") + p98->Puvodni_oznaceni(), diffs);
    }
    EXPECT_TRUE(diffs.isEmpty()) << diffs.size() << " differences:\n"
                                 << diffs.mid(0, 60).join(QLatin1Char('\n')).toStdString();
}

TEST_F(Reader98Test, BothSampleUnitsReadAlike)
{
    CopySample();
    const QString plan
        = SampleRoot() + QStringLiteral("/LHC/" DX_SAMPLE_UNIT "/data/" DX_SAMPLE_UNIT ".s3db");
    ASSERT_TRUE(QFileInfo(plan).isFile());
    dx::tables::TSqlConnection c(plan);
    c.SetReadOnly(true);
    c.Open();
    TLiteReader lite(c, TEditionSettings());
    auto m = Open();

    // Columns the two layouts keep differently: the 1998 set has no
    // afforestation area of the storey, its proposal rows have IDs of their
    // own, and which species carries the storey's felling area follows from
    // its proposal row.
    const QSet<QString> ignored = {QStringLiteral("TEtaz.ZAL_P_TAX"), QStringLiteral("TDrevina.Id_TV"),
        QStringLiteral("TDrevina.Id_TO"), QStringLiteral("TDrevina.JedinaProTV_P"),
        QStringLiteral("TDrevina.JedinaProTO_P")};
    QStringList diffs;
    int compartments = 0;
    for (m->Table(T98::ODD).First(); !m->Table(T98::ODD).Eof();) {
        auto p98 = ReadOddeleniDB98(*m, BezBarvy1);
        ASSERT_TRUE(p98);
        auto fromLite = lite.ReadCompartment(p98->RId(), BezBarvy1);
        ASSERT_TRUE(fromLite) << "compartment ID " << p98->RId() << " is not in the SQLite unit";
        Compare(fromLite.get(), p98.get(), QStringLiteral("ODD ") + p98->Puvodni_oznaceni(), diffs, ignored);
        ++compartments;
    }
    EXPECT_EQ(compartments, c.ExecSQLScalar(QStringLiteral("select count(*) from Oddeleni")).toInt());
    EXPECT_TRUE(diffs.isEmpty()) << diffs.size() << " differences:\n"
                                 << diffs.join(QLatin1Char('\n')).toStdString();
}
