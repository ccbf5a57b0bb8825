/*
 * Lets a script run one forest operation over a unit by setting properties and then a trigger. The
 * setters store what they are given, and those for the operation name and the compartment numbers
 * also check it on arrival. Spust looks up the unit and the operation afresh, turns the parameter
 * text into typed values and hands everything to the runner, whose protocol the read-only
 * properties then report. Mistakes and standard exceptions from a run end as messages through
 * Error.
 */
#include "forest/batch/davkovaoperace.h"

#include "core/model/registry.h"
#include "forest/measures/registration.h"
#include "forest/unit/lesnicelek.h"
#include "platform/errors/exception.h"
#include "platform/ui/userinteraction.h"

#include <QRegularExpression>

KAVRA_IMPLEMENT(TDavkovaOperace, "DavkovaOperace")

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

void Error(const QString& text) { dx::ui::ui().message(text, dx::ui::MessageKind::Error); }

QString KindName(TParamKind k)
{
    switch (k) {
    case TParamKind::Bool:
        return U("ANO/NE");
    case TParamKind::Int:
        return U("celé číslo");
    case TParamKind::Double:
        return U("číslo");
    case TParamKind::Text:
        return U("text");
    case TParamKind::Table:
    case TParamKind::DataSet:
        return U("tabulka");
    case TParamKind::Element:
        return U("prvek");
    }
    return {};
}

}  // namespace

void TDavkovaOperace::DescribeClass(TClassBuilder<TDavkovaOperace>& b)
{
    using D = TDavkovaOperace;
    b.prop("Celek", &D::Celek, &D::SetCelek).never();
    b.prop("Operace", &D::Operace, &D::SetOperace).never();
    b.prop("Parametry", &D::Parametry, &D::SetParametry).never();
    b.prop("Oddeleni", &D::Oddeleni, &D::SetOddeleni).never();
    b.prop("Ukladat", &D::Ukladat, &D::SetUkladat).never();
    b.writeOnly("Spust", [](D* d, bool run) { d->Spust(run); }).never();
    b.readOnly("Protokol", &D::Protokol).never();
    b.readOnly("Vysledek", &D::Vysledek).never();
    b.readOnly("Zmenenych", &D::Zmenenych).never();
    b.readOnly("SeznamOperaci", [](D*) { return SeznamOperaci(); }).never();
}

TLesniCelek* TDavkovaOperace::Celek() const { return dynamic_cast<TLesniCelek*>(ElementFromHandle(m_celek)); }

void TDavkovaOperace::SetCelek(TLesniCelek* celek) { m_celek = celek ? ElementHandle(celek) : 0; }

void TDavkovaOperace::SetOperace(const QString& name)
{
    m_operace = name.trimmed();
    if (!FindOperation(m_operace)) Error(U("Operace \"%1\" neexistuje.").arg(m_operace));
}

QString TDavkovaOperace::Oddeleni() const
{
    QStringList out;
    for (qint32 n : m_oddeleni) out << QString::number(n);
    return out.join(QLatin1Char(';'));
}

void TDavkovaOperace::SetOddeleni(const QString& v)
{
    // The numbers gather in a local list, so one bad part refuses the whole text and the earlier
    // choice stays. "4; 5,6 7" gives 4, 5, 6 and 7; repeats are kept.
    QList<qint32> numbers;
    static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
    for (const QString& part : v.split(separators, Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint32 n = part.toInt(&ok);
        if (!ok) {
            Error(U("Číslo oddělení \"%1\" není celé číslo.").arg(part));
            return;
        }
        numbers << n;
    }
    m_oddeleni = numbers;
}

bool TDavkovaOperace::Ukladat() const
{
    if (m_ukladat) return *m_ukladat;
    const TOperation* op = FindOperation(m_operace);
    return op && op->kind == TOperationKind::Edit;
}

void TDavkovaOperace::SetUkladat(bool v) { m_ukladat = v; }

void TDavkovaOperace::Spust(bool run)
{
    if (!run) return;
    TLesniCelek* celek = Celek();
    if (!celek) {
        Error(U("Není zadán lesní celek, nad kterým se má operace spustit."));
        return;
    }
    const TOperation* op = FindOperation(m_operace);
    if (!op) {
        Error(U("Operace \"%1\" neexistuje.").arg(m_operace));
        return;
    }
    try {
        // Declared before args, so it is destroyed after them and still exists while the operation
        // runs.
        TOtevreneTabulky tables;
        // Splitting an empty string yields one empty text, not none, and that would count as a
        // parameter even for an operation without any. Blank text therefore becomes an empty list,
        // while "10;" still yields two texts, the second empty.
        const QStringList texts
            = m_parametry.trimmed().isEmpty() ? QStringList() : m_parametry.split(QLatin1Char(';'));
        TOperationArgs args = HodnotyParametru(*op, texts, tables);
        TDavkaVolby volby;
        volby.oddeleni = m_oddeleni;
        // The optional itself is passed on, not the answer of Ukladat(), so the runner can tell an
        // unset choice from false.
        volby.ukladat = m_ukladat;
        // The protocol and the flag change only once the runner returns; an exception leaves the
        // earlier ones in place.
        m_protokol = SpustOperaciNadCelkem(*celek, *op, args, volby);
        m_probehla = true;
    } catch (const std::exception& e) {
        Error(ExceptionText(e));
    }
}

QString TDavkovaOperace::Protokol() const
{
    return m_probehla ? m_protokol.Radky().join(QLatin1Char('\n')) : QString();
}

QString TDavkovaOperace::SeznamOperaci()
{
    QStringList lines;
    for (const TOperation& op : Operations()) {
        QStringList params;
        for (const TOperationParam& p : op.params) {
            // A Bool parameter menitModre with the default NE reads "menitModre (ANO/NE = NE)";
            // without a default the part from " =" on is left out.
            QString text = p.name + QStringLiteral(" (") + KindName(p.kind);
            if (!p.defaultValue.isEmpty()) text += QStringLiteral(" = ") + p.defaultValue;
            params << text + QLatin1Char(')');
        }
        lines << op.name + QStringLiteral(": ") + op.caption
                + (params.isEmpty() ? QString() : QStringLiteral("; ") + params.join(QStringLiteral("; ")));
    }
    return lines.join(QLatin1Char('\n'));
}

void RegisterForestBatchClasses()
{
    // The flag is set before the registrations, so a repeated or nested call returns at once.
    static bool done = false;
    if (done) return;
    done = true;
    // The operations compute through the rule hooks of the measures.
    RegisterForestMeasureClasses();
    RegisterForestUnitClasses();
    RegisterKavraClass<TDavkovaOperace>();
}
