// The runner of a compartment operation over a unit, the fingerprint that
// tells a changed compartment, and the parameters of an operation from
// texts.
#include "forest/batch/batch.h"

#include "forest/element/columns.h"
#include "forest/records/colourmarks.h"
#include "forest/records/records.h"
#include "forest/storage/plan/levels.h"
#include "forest/storage/plan/saver.h"
#include "forest/unit/lesnicelek.h"
#include "platform/errors/exception.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// ---- the fingerprint ------------------------------------------------------------------

// A 64-bit hash fed word by word (texts by Qt's string hash), with a final
// mix. Fast rather than strong: it only has to tell a changed compartment.
class THash {
public:
    void Word(quint64 v)
    {
        m_h = (m_h ^ v) * 0x9e3779b97f4a7c15ull;
        m_h ^= m_h >> 29;
    }
    void Bytes(const void* p, size_t n)
    {
        quint64 v = 0;
        std::memcpy(&v, p, std::min(n, sizeof v));
        Word(v);
    }
    template <class T> void Value(T v)
    {
        static_assert(sizeof(T) <= sizeof(quint64));
        Bytes(&v, sizeof v);
    }
    void Text(const QString& s) { Word((quint64(qHash(s)) << 20) ^ quint64(s.size())); }
    quint64 Result() const
    {
        quint64 h = m_h;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        return h;
    }

private:
    quint64 m_h = 0xcbf29ce484222325ull;
};

// The stored columns of a class (own and inherited, aliases left out), with
// their tables, worked out once per class.
struct TFingerprintColumn {
    const TColumnTable* table;
    const TColumnDef* def;
};
const std::vector<TFingerprintColumn>& FingerprintColumns(TElementClass cls)
{
    static std::unordered_map<TElementClass, std::vector<TFingerprintColumn>> cache;
    auto it = cache.find(cls);
    if (it != cache.end()) return it->second;
    std::vector<TFingerprintColumn> cols;
    for (const TColumnRef& ref : ColumnsOf(cls)) {
        if (ref.def->flags & (kColAlias | kColReadOnly)) continue;
        if (const TColumnTable* t = TableOfColumn(ref.def)) cols.push_back({t, ref.def});
    }
    return cache.emplace(cls, std::move(cols)).first->second;
}

void HashMarks(THash& h, TObecnyLesniPrvek& r)
{
    auto* marks = dynamic_cast<TEntity*>(r.VlastnostiMN());
    const int n = marks ? marks->Count() : -1;
    h.Value(qint32(n));
    for (int i = 0; i < n; ++i)
        if (auto* m = dynamic_cast<TVlastnosti*>(marks->Get(i))) {
            h.Text(m->GetName());
            h.Value(m->barva);
        }
}

// The levels directly below each level (the level of a record is found
// once per record: it walks the class chain).
const std::vector<TPlanLevel>& ChildLevels(TPlanLevel level)
{
    static const auto below = [] {
        std::vector<std::vector<TPlanLevel>> out(size_t(TPlanLevel::Count) + 1);
        for (int i = 0; i < int(TPlanLevel::Count); ++i) {
            const TPlanLevelInfo& l = PlanLevel(TPlanLevel(i));
            if (l.parent != TPlanLevel::Count) out[size_t(l.parent)].push_back(l.level);
        }
        return out;
    }();
    return below[size_t(level)];
}

void HashRecord(THash& h, TLesniPrvek& r)
{
    const TElementClass cls = &r.ClassType();
    h.Value(cls);
    // Numbers are taken as the bytes of their fields (a flag field may hold
    // more than 0 and 1), texts as their characters.
    for (const TFingerprintColumn& c : FingerprintColumns(cls)) {
        if (c.def->typ == TColTyp::Text) {
            h.Text(ColumnText(&r, *c.table, *c.def));
            continue;
        }
        const size_t size = c.def->typ == TColTyp::Dbl ? sizeof(double)
            : c.def->typ == TColTyp::Int               ? sizeof(qint32)
                                                       : sizeof(bool);
        h.Bytes(c.table->block(&r) + c.def->pos, size);
    }
    HashMarks(h, r);
    const bool deleted = r.MaSmazany();
    for (const TPlanLevel level : ChildLevels(PlanLevelOf(r))) {
        TLesniMnozina* set = PlanChildren(r, level);
        if (!set) continue;
        const int n = set->Count();
        h.Value(qint32(level));
        h.Value(qint32(n));
        for (int j = 0; j < n; ++j)
            if (auto* child = dynamic_cast<TLesniPrvek*>(set->Get(j))) HashRecord(h, *child);
        if (deleted)
            if (TLesniMnozina* gone = PlanDeleted(r, level)) {
                h.Value(qint32(-1 - gone->Count()));
                for (int j = 0; j < gone->Count(); ++j) {
                    auto* g = dynamic_cast<TLesniPrvek*>(gone->Get(j));
                    h.Value(g ? g->RId() : -2);
                }
            }
    }
}

// ---- the run ----------------------------------------------------------------------------

// Ends the progress display whatever way the run leaves.
class TProgressGuard {
public:
    TProgressGuard(const QString& caption, int count)
    {
        dx::ui::ui().progressStart(caption, 0, count);
        dx::ui::ui().progressAllowCancel();
    }
    ~TProgressGuard() { dx::ui::ui().progressEnd(); }
    TProgressGuard(const TProgressGuard&) = delete;
    TProgressGuard& operator=(const TProgressGuard&) = delete;
};

// A compartment with a stored row (a placeholder held in place of
// unreadable ones, or the empty one of a unit without compartments, has
// none and is never visited).
bool Stored(const TOddeleni* o) { return o && o->RId() != -1; }

bool WritesBack(const TOperation& op, const TDavkaVolby& volby)
{
    if (op.kind == TOperationKind::Count) return false;
    if (volby.ukladat) return *volby.ukladat;
    return op.kind == TOperationKind::Edit;
}

class TRunner {
public:
    TRunner(TLesniCelek& celek, const TOperation& op, TOperationArgs& args, const TDavkaVolby& volby)
        : m_celek(celek), m_op(op), m_args(args), m_volby(volby)
    {
        m_p.operace = op.name;
        m_p.jenProCteni = !CelekLzeUlozit(celek);
        m_p.ukladat = WritesBack(op, volby) && !m_p.jenProCteni;
    }

    TDavkaProtokol Run()
    {
        // A value outside its parameter's range is refused before anything
        // is read or written.
        if (const QString why = HodnotaMimoRozsah(m_op, m_args); !why.isEmpty()) {
            Fail(why);
            return m_p;
        }
        try {
            if (!m_celek.Source()) {
                Fail(U("Lesní celek nemá otevřená data, operaci %1 nelze spustit.").arg(m_op.caption));
                return m_p;
            }
            if (m_volby.oddeleni.isEmpty())
                RunAll();
            else
                RunChosen();
        } catch (const std::exception& e) {
            // Reading a compartment or the list failed outside a compartment's
            // own step.
            if (!m_p.selhalo) Fail(ExceptionText(e));
        }
        return m_p;
    }

private:
    void RunAll()
    {
        m_celek.nactiPrvniOddeleni();
        const QStringList* list = m_celek.SeznamOddeleni();
        m_p.planovano = list ? int(list->size()) : 0;
        TProgressGuard progress(m_op.caption, m_p.planovano);
        // A source that failed to move on would be walked for ever: at most
        // one step more than the list holds.
        for (int steps = 0; steps <= m_p.planovano; ++steps) {
            TOddeleni* o = m_celek.LHC()->OddeleniKdyzJe();
            if (Stored(o)) {
                if (Cancelled()) return;
                if (!Visit(*o)) return;
            }
            if (m_celek.KonecOddeleni()) return;
            m_celek.nactiOddeleni(false);
        }
    }

    void RunChosen()
    {
        // Every number must name a compartment of the unit before anything
        // is done.
        const QStringList* list = m_celek.SeznamOddeleni();
        for (qint32 n : m_volby.oddeleni)
            if (!list || !list->contains(CisloOddeleniVSeznamu(QString::number(n)))) {
                Fail(U("Oddělení %1 v lesním celku není.").arg(n));
                return;
            }
        m_p.planovano = int(m_volby.oddeleni.size());
        TProgressGuard progress(m_op.caption, m_p.planovano);
        for (qint32 n : m_volby.oddeleni) {
            if (Cancelled()) return;
            TOddeleni* o = m_celek.OddeleniDleCisla1(n);
            if (!Stored(o)) {
                m_p.oddeleni.push_back({n, false, false, U("nelze načíst")});
                Fail(U("Oddělení %1 nelze načíst.").arg(n));
                return;
            }
            if (!Visit(*o)) return;
        }
    }

    bool Cancelled()
    {
        if (!dx::ui::ui().progressCancelled()) return false;
        m_p.preruseno = true;
        return true;
    }

    // Steps 2 and 3 for the held compartment; false when the run stops.
    bool Visit(TOddeleni& o)
    {
        TDavkaOddeleni entry;
        entry.cislo = o.ODD();
        dx::ui::ui().progressText(U("Oddělení %1").arg(entry.cislo));
        const quint64 before = OtisknoutOddeleni(o);
        m_args.result = 0;
        try {
            m_op.run(o, m_args);
        } catch (const std::exception& e) {
            entry.zmeneno = OtisknoutOddeleni(o) != before;
            entry.chyba = ExceptionText(e);
            m_p.oddeleni.push_back(entry);
            Fail(U("Operace %1 selhala v oddělení %2: %3")
                     .arg(m_op.caption)
                     .arg(entry.cislo)
                     .arg(entry.chyba));
            Reread(entry.cislo);
            return false;
        }
        m_p.vysledek += m_args.result;
        entry.zmeneno = OtisknoutOddeleni(o) != before;
        if (entry.zmeneno && m_p.ukladat) {
            if (!m_op.marksOwnEdits) o.NastavBylEditovan();
            // The source tells the user why a save failed.
            entry.ulozeno = m_celek.UlozZnovuOddeleni(&o);
            if (!entry.ulozeno) {
                entry.chyba = U("nebylo uloženo");
                m_p.oddeleni.push_back(entry);
                m_p.selhalo = true;
                m_p.chyba = U("Oddělení %1 se nepodařilo uložit, operace %2 byla zastavena.")
                                .arg(entry.cislo)
                                .arg(m_op.caption);
                Reread(entry.cislo);
                return false;
            }
        }
        m_p.oddeleni.push_back(entry);
        dx::ui::ui().progressPosition(int(m_p.oddeleni.size()));
        return true;
    }

    // After a failure the unit holds the compartment again as it is stored,
    // so that a later save of the held one cannot write the half-done work.
    void Reread(qint32 number)
    {
        if (!m_p.ukladat) return;
        try {
            m_celek.OddeleniDleCisla1(number);
        } catch (const std::exception&) {
            // Reported by the unit; the run has stopped anyway.
        }
    }

    void Fail(const QString& message)
    {
        m_p.selhalo = true;
        m_p.chyba = message;
        dx::ui::ui().message(message, dx::ui::MessageKind::Error);
    }

    TLesniCelek& m_celek;
    const TOperation& m_op;
    TOperationArgs& m_args;
    const TDavkaVolby& m_volby;
    TDavkaProtokol m_p;
};

// ---- parameters from texts ---------------------------------------------------------------

const char* KindCaption(TParamKind k)
{
    switch (k) {
    case TParamKind::Bool:
        return "ANO nebo NE";
    case TParamKind::Int:
        return "celé číslo";
    case TParamKind::Double:
        return "číslo";
    case TParamKind::Text:
        return "text";
    case TParamKind::Table:
    case TParamKind::DataSet:
        return "cesta k tabulce";
    case TParamKind::Element:
        return "prvek";
    }
    return "?";
}

}  // namespace

// ---- the protocol -----------------------------------------------------------------------

int TDavkaProtokol::Zmenenych() const
{
    int n = 0;
    for (const TDavkaOddeleni& o : oddeleni) n += o.zmeneno ? 1 : 0;
    return n;
}

int TDavkaProtokol::Ulozenych() const
{
    int n = 0;
    for (const TDavkaOddeleni& o : oddeleni) n += o.ulozeno ? 1 : 0;
    return n;
}

QList<qint32> TDavkaProtokol::Ulozena() const
{
    QList<qint32> out;
    for (const TDavkaOddeleni& o : oddeleni)
        if (o.ulozeno) out << o.cislo;
    return out;
}

QStringList TDavkaProtokol::Radky() const
{
    QStringList lines;
    lines << U("operace %1").arg(operace);
    for (const TDavkaOddeleni& o : oddeleni) {
        QString line = U("oddělení %1: ").arg(o.cislo);
        line += o.zmeneno ? U("změněno") : U("beze změny");
        if (o.ulozeno) line += U(", uloženo");
        if (!o.chyba.isEmpty()) line += U(", chyba: ") + o.chyba;
        lines << line;
    }
    lines << U("navštíveno %1 z %2, změněno %3, uloženo %4")
                 .arg(Navstivenych())
                 .arg(planovano)
                 .arg(Zmenenych())
                 .arg(Ulozenych());
    if (jenProCteni) lines << U("data celku jsou jen pro čtení, nic se neukládá");
    lines << U("výsledek %1").arg(vysledek);
    if (preruseno)
        lines << U("přerušeno uživatelem");
    else if (selhalo)
        lines << U("zastaveno: ") + chyba;
    else
        lines << U("hotovo");
    return lines;
}

// ---- the runner ---------------------------------------------------------------------------

bool CelekLzeUlozit(TLesniCelek& celek)
{
    const TTypDatLHP kind = celek.TypDatLHP();
    return (kind == vyr98 || kind == DBlite) && !celek.PouzeCteni();
}

quint64 OtisknoutOddeleni(TOddeleni& oddeleni)
{
    THash h;
    HashRecord(h, oddeleni);
    return h.Result();
}

TDavkaProtokol SpustOperaciNadCelkem(
    TLesniCelek& celek, const TOperation& operace, TOperationArgs& args, const TDavkaVolby& volby)
{
    return TRunner(celek, operace, args, volby).Run();
}

// ---- parameters ------------------------------------------------------------------------------

TOtevreneTabulky::TOtevreneTabulky() = default;
TOtevreneTabulky::~TOtevreneTabulky() = default;

TTable* TOtevreneTabulky::Otevri(const QString& path)
{
    const QFileInfo fi(path.trimmed());
    if (!fi.isFile()) throw Exception(U("Tabulka %1 neexistuje.").arg(path.trimmed()));
    auto t = std::make_unique<TTable>();
    t->SetDatabaseName(fi.absolutePath());
    t->SetTableName(fi.fileName());
    t->SetReadOnly(true);
    try {
        t->Open();
    } catch (const std::exception& e) {
        throw Exception(U("Tabulku %1 nelze otevřít: %2").arg(path.trimmed(), ExceptionText(e)));
    }
    m_tables.push_back(std::move(t));
    return m_tables.back().get();
}

TOperationArgs HodnotyParametru(const TOperation& operace, const QStringList& texty, TOtevreneTabulky& tables)
{
    const int n = int(operace.params.size());
    if (texty.size() > n)
        throw Exception(
            U("Operace %1 má počet parametrů %2, zadáno je %3.").arg(operace.name).arg(n).arg(texty.size()));
    TOperationArgs args;
    for (int i = 0; i < n; ++i) {
        const TOperationParam& p = operace.params[size_t(i)];
        QString text = i < texty.size() ? texty[i].trimmed() : QString();
        if (text.isEmpty()) text = p.defaultValue;
        auto refuse = [&](const QString& why) {
            return Exception(U("Parametr %1 operace %2 (%3): %4")
                                 .arg(p.name, operace.name, QString::fromUtf8(KindCaption(p.kind)), why));
        };
        if (text.isEmpty() && p.kind != TParamKind::Text && p.kind != TParamKind::Element)
            throw refuse(U("hodnota chybí."));
        switch (p.kind) {
        case TParamKind::Bool: {
            const QString t = text.toUpper();
            if (t == QLatin1String("ANO") || t == QLatin1String("TRUE") || t == QLatin1String("1"))
                args.Set(i, true);
            else if (t == QLatin1String("NE") || t == QLatin1String("FALSE") || t == QLatin1String("0"))
                args.Set(i, false);
            else
                throw refuse(U("\"%1\" není ANO ani NE.").arg(text));
            break;
        }
        case TParamKind::Int: {
            bool ok = false;
            const qint32 v = text.toInt(&ok);
            if (!ok) throw refuse(U("\"%1\" není celé číslo.").arg(text));
            if (const QString why = HodnotaMimoRozsah(operace, p, v); !why.isEmpty()) throw Exception(why);
            args.Set(i, v);
            break;
        }
        case TParamKind::Double: {
            bool ok = false;
            const double v = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            if (!ok || !std::isfinite(v)) throw refuse(U("\"%1\" není číslo.").arg(text));
            if (const QString why = HodnotaMimoRozsah(operace, p, v); !why.isEmpty()) throw Exception(why);
            args.Set(i, v);
            break;
        }
        case TParamKind::Text:
            args.Set(i, text);
            break;
        case TParamKind::Table:
            args.Set(i, tables.Otevri(text));
            break;
        case TParamKind::DataSet:
            args.Set(i, static_cast<TDataSet*>(tables.Otevri(text)));
            break;
        case TParamKind::Element:
            throw refuse(U("prvek nelze zadat textem, operaci lze spustit jen z programu."));
        }
    }
    return args;
}
