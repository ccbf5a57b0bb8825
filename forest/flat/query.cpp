/*
 * Runs a query over a forest unit on behalf of a tool object whose inputs and results are
 * published as properties. DoIt picks the unit, loads a stored query or starts a new one, puts the
 * conditions and export marks on its columns and runs it. It then leaves the match count, the
 * table path and, on request, a preview of the rows in the result properties. Failures on the way
 * are thrown as Exception and end in one handler, which turns them into Error, Result and a
 * message to the user.
 */
#include "forest/flat/query.h"

#include "core/model/registry.h"
#include "forest/flat/registration.h"
#include "forest/unit/lesnicelek.h"
#include "platform/errors/exception.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

KAVRA_IMPLEMENT(TDotazTool, "dotazy")

void TDotazTool::DescribeClass(TClassBuilder<TDotazTool>& b)
{
    using T = TDotazTool;
    b.prop(
        "Soubor", [](T* t) { return t->Soubor; }, [](T* t, QString v) { t->Soubor = v; });
    b.prop(
        "Nazev", [](T* t) { return t->Nazev; }, [](T* t, QString v) { t->Nazev = v; });
    b.prop(
        "Podminky", [](T* t) { return t->Podminky; }, [](T* t, QString v) { t->Podminky = v; });
    b.prop(
        "Exportovat", [](T* t) { return t->Exportovat; }, [](T* t, QString v) { t->Exportovat = v; });
    b.prop(
        "Slozka", [](T* t) { return t->Slozka; }, [](T* t, QString v) { t->Slozka = v; });
    b.prop("Celek", &T::Celek, &T::SetCelek).never();
    // The results are read-only from outside; DoIt clears them at the start of each run and fills
    // them after a successful query.
    b.readOnly("Pocet", [](T* t) { return t->Pocet; }).never();
    b.prop(
        "PocetRadku", [](T* t) { return t->PocetRadku; }, [](T* t, qint32 v) { t->PocetRadku = v; });
    b.readOnly("Tabulka", [](T* t) { return t->Tabulka; }).never();
    b.readOnly("Radky", [](T* t) { return t->Radky; }).never();
}

namespace {
// The first rows of a written table, one line each.
QString FirstRows(const QString& path, int count)
{
    dx::tables::TTable t;
    t.SetDatabaseName(QFileInfo(path).absolutePath());
    t.SetTableName(QFileInfo(path).fileName());
    t.SetReadOnly(true);
    t.Open();
    QStringList lines;
    // Stops at the end of the table or after count rows, whichever comes first; an empty table
    // gives an empty string.
    for (t.First(); !t.Eof() && lines.size() < count; t.Next()) {
        QStringList values;
        for (int i = 0; i < t.FieldCount(); ++i) values << t.Fields(i).AsString().trimmed();
        lines << values.join(QStringLiteral("; "));
    }
    t.Close();
    return lines.join(QLatin1Char('\n'));
}
}  // namespace

// Applies one "level.column=condition" setting, the level being optional. The split is at the
// first '=', so the condition may contain more of them: "A.VEK=>=80" gives level "A", column "VEK"
// and condition ">=80". Without '=', with nothing before it or with no matching column it returns
// false and leaves the query unchanged.
bool NastavPodminku(TKolonkaDotazuMN& query, const QString& setting)
{
    const qsizetype eq = setting.indexOf(QLatin1Char('='));
    if (eq <= 0) return false;
    QString column = setting.left(eq).trimmed();
    QString level;
    if (const qsizetype dot = column.indexOf(QLatin1Char('.')); dot > 0) {
        level = column.left(dot);
        column = column.mid(dot + 1);
    }
    TKolonkaDotazu* k = query.Najdi(column, level);
    if (!k) return false;
    k->SetPodminka(setting.mid(eq + 1).trimmed());
    return true;
}

void TDotazTool::DoIt()
{
    Error = 0;
    Pocet = 0;
    Tabulka.clear();
    Radky.clear();
    Result.clear();
    try {
        // A Celek that is null or of another type falls back to the current unit.
        auto* unit = dynamic_cast<TLesniCelek*>(Celek());
        if (!unit) unit = dynamic_cast<TLesniCelek*>(CurrentForestUnit());
        if (!unit) throw Exception(QString::fromUtf8("Dotaz: není otevřen žádný lesní celek."));
        std::unique_ptr<TKolonkaDotazuMN> query;
        if (Soubor.trimmed().isEmpty()) {
            query = std::make_unique<TKolonkaDotazuMN>();
            query->NovyDotaz();
        } else {
            QString path = Soubor.trimmed();
            // A relative path that exists from the working directory is taken as it stands; only
            // otherwise does SouborDotazu resolve it.
            if (!QFileInfo(path).isAbsolute() && !QFileInfo::exists(path)) path = SouborDotazu(path);
            query = NactiDotaz(path);
        }
        if (!Nazev.trimmed().isEmpty()) query->SetNazev(Nazev.trimmed());
        // Commas and spaces do not separate here, unlike in the export list below, so a condition
        // may contain them but not a semicolon.
        static const QRegularExpression kSeparators(QStringLiteral("[;\\n]"));
        for (const QString& s : Podminky.split(kSeparators, Qt::SkipEmptyParts)) {
            if (s.trimmed().isEmpty()) continue;
            if (!NastavPodminku(*query, s))
                throw Exception(
                    QString::fromUtf8("Dotaz nemá kolonku pro podmínku \"%1\".").arg(s.trimmed()));
        }
        static const QRegularExpression kList(QStringLiteral("[;,\\s]+"));
        for (const QString& c : Exportovat.split(kList, Qt::SkipEmptyParts)) {
            TKolonkaDotazu* k = query->Najdi(c);
            if (!k) throw Exception(QString::fromUtf8("Dotaz nemá kolonku \"%1\".").arg(c));
            k->SetExportovat(QString::fromLatin1(kExportAno));
        }
        // A failed run reports through r.error; throwing it sends it to the same handler as the
        // input errors.
        const TQueryRunResult r = ProvedDotaz(*unit, *query, Slozka.trimmed());
        if (!r.error.isEmpty()) throw Exception(r.error);
        Pocet = r.matches;
        Tabulka = r.paradoxPath;
        if (PocetRadku > 0) Radky = FirstRows(r.paradoxPath, PocetRadku);
        Result = QString::fromUtf8("%1 shod: %2").arg(r.matches).arg(r.paradoxPath);
        // The tables may lie far from the unit (the writable root under the
        // user's home): the user is told where.
        dx::ui::ui().message(
            QString::fromUtf8("Výsledek dotazu (%1 shod) je zapsán do tabulek %2 a %3.")
                .arg(r.matches)
                .arg(QDir::toNativeSeparators(r.paradoxPath), QDir::toNativeSeparators(r.dbasePath)));
    } catch (const Exception& e) {
        Error = 1;
        Result = e.Message();
        dx::ui::ui().message(e.Message(), dx::ui::MessageKind::Error);
    }
}

void RegisterQueryClasses()
{
    RegisterKavraClass<TKolonkaDotazu>();
    RegisterKavraClass<TKolonkaDotazuMN>();
    RegisterKavraClass<TDotazTool>();
}
