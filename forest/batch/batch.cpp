// The runner of a compartment operation over a unit, the fingerprint that
// tells a changed compartment, and the parameters of an operation from
// texts.
#include "forest/batch/batch.h"

#include "forest/element/columns.h"
#include "forest/operations/walk.h"
#include "forest/records/colourmarks.h"
#include "forest/records/records.h"
#include "forest/storage/plan/levels.h"
#include "forest/storage/plan/readplan.h"
#include "forest/storage/plan/saver.h"
#include "forest/unit/lesnicelek.h"
#include "forest/unit/unitsource.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <unistd.h>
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
    // By its name: a fingerprint kept in a run's record is compared in
    // another process.
    h.Text(cls->name);
    HashStoredValues(h, r);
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

// ---- the record of a run on disk -------------------------------------------------------

// What a run that writes back keeps in the unit's data folder, one file per
// operation ("davka_<operation>.txt"), so that a run killed or stopped can
// be told and continued: a header (the operation, its values, which
// compartments the run was to visit), then a line per step, appended and
// flushed to the disk before the run goes on:
//   uklada N H   compartment N is being saved; H: the fingerprint it had
//                as read, before the operation
//   hotovo N     compartment N is done: its save is on the disk, or the
//                operation left it unchanged
// A compartment is recorded done only after its save returned, so the
// record never claims more than is stored. A compartment being saved when
// the run died is done when it reads with another fingerprint than H.
// The file is removed when a run that covers the recorded one ends whole.
// Lines that are not whole (a write cut short) and unknown lines are left
// out when the file is read.
constexpr char kHlavickaZaznamuBehu[] = "DX24 davka 1";

class TZaznamBehu {
public:
    using TStav = TZaznamBehuStav;

    static QString Cesta(const QString& folder, const QString& operace)
    {
        QString name = operace;
        for (QChar& c : name)
            if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_')) c = QLatin1Char('_');
        return QDir(folder).filePath(QStringLiteral("davka_%1.txt").arg(name));
    }

    // The record there; none when there is no file, or the name is a link
    // (a record is the run's own file: its appends never go elsewhere).
    static TStav Cti(const QString& path, const QString& operace)
    {
        if (dx::paths::isLink(path)) return {};
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return PrectiZaznamBehu(f.read(kNejvetsiZaznamBehu), operace);
    }

    ~TZaznamBehu() { Zavri(); }

    // A new record of the run: written whole under a temporary name and
    // renamed over the old one. False (nothing kept) when it cannot be.
    bool Zacni(const QString& path, const QString& operace, const QString& hodnoty, const QString& rozsah)
    {
        Zavri();
        const QString temp = path + QStringLiteral(".novy");
        QByteArray head = QByteArray(kHlavickaZaznamuBehu) + '\n';
        head += "operace " + operace.toUtf8() + '\n';
        head += "hodnoty " + QString(hodnoty).replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8() + '\n';
        head += "rozsah " + rozsah.toUtf8() + '\n';
        {
            QFile f(temp);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(head) != head.size()
                || !f.flush() || ::fsync(f.handle()) != 0) {
                f.close();
                QFile::remove(temp);
                return false;
            }
        }
        if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
            QFile::remove(temp);
            return false;
        }
        SyncFolder(path);
        return Pokracuj(path);
    }

    // Goes on appending to the record there.
    bool Pokracuj(const QString& path)
    {
        Zavri();
        m_path = path;
        m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
        return m_fd >= 0;
    }

    bool Otevreny() const { return m_fd >= 0; }

    void Uklada(qint32 n, quint64 fingerprint)
    {
        Append(QStringLiteral("uklada %1 %2").arg(n).arg(fingerprint, 16, 16, QLatin1Char('0')), true);
    }
    // durable: the line must be on the disk before the run goes on (a
    // compartment written back); an unchanged one may be visited again.
    void Hotovo(qint32 n, bool durable) { Append(QStringLiteral("hotovo %1").arg(n), durable); }

    // The run ended whole: nothing is left to continue.
    void Odstran()
    {
        Zavri();
        if (!m_path.isEmpty()) QFile::remove(m_path);
        m_path.clear();
    }

private:
    void Append(const QString& line, bool durable)
    {
        if (m_fd < 0) return;
        const QByteArray bytes = line.toUtf8() + '\n';
        // One write: a line is appended whole or cut short, never mixed.
        if (::write(m_fd, bytes.constData(), size_t(bytes.size())) != bytes.size()) {
            Zavri();
            throw Exception(U("Záznam běhu %1 nelze zapsat.").arg(QDir::toNativeSeparators(m_path)));
        }
        if (durable && ::fsync(m_fd) != 0) {
            Zavri();
            throw Exception(U("Záznam běhu %1 nelze uložit na disk.").arg(QDir::toNativeSeparators(m_path)));
        }
    }
    static void SyncFolder(const QString& path)
    {
        const int dir
            = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_CLOEXEC);
        if (dir < 0) return;
        ::fsync(dir);
        ::close(dir);
    }
    void Zavri()
    {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

    QString m_path;
    int m_fd = -1;
};

// The values of a call as the user gave them, for the record and the
// question.
QString HodnotyText(const TOperation& op, const TOperationArgs& args)
{
    QStringList parts;
    for (int i = 0; i < int(op.params.size()) && i < args.Count(); ++i) {
        const TOperationParam& p = op.params[size_t(i)];
        QString v;
        try {
            switch (p.kind) {
            case TParamKind::Bool:
                v = args.Bool(i) ? QStringLiteral("ANO") : QStringLiteral("NE");
                break;
            case TParamKind::Int:
                v = QString::number(args.Int(i));
                break;
            case TParamKind::Double:
                v = QString::number(args.Double(i), 'g', 15);
                break;
            case TParamKind::Text:
                v = args.Text(i);
                break;
            case TParamKind::Table:
                if (TTable* t = args.Table(i)) v = t->TableName();
                break;
            case TParamKind::DataSet:
            case TParamKind::Element:
                v = QStringLiteral("?");
                break;
            }
        } catch (const std::exception&) {
            v.clear();
        }
        parts << p.name + QLatin1Char('=') + v;
    }
    return parts.join(QStringLiteral(", "));
}

QString CislaText(const QList<qint32>& numbers)
{
    QStringList out;
    for (qint32 n : numbers) out << QString::number(n);
    return out.join(QStringLiteral(", "));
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

// A compartment read from the unit's storage: one with a stored row, or,
// from a storage that keeps no row identities (plan text files), one read
// as stored, under its number. A placeholder held in place of unreadable
// ones (no designation) or the empty one of a unit without compartments
// (new) is never visited.
bool Stored(const TOddeleni* o)
{
    if (!o) return false;
    if (o->RId() != -1) return true;
    return !o->BylNoveVytvoren() && !o->Puvodni_oznaceni().isEmpty();
}

bool WritesBack(const TOperation& op, const TDavkaVolby& volby)
{
    if (op.kind == TOperationKind::Count) return false;
    if (volby.ukladat) return *volby.ukladat;
    return op.kind == TOperationKind::Edit;
}

// A run that read by a partial plan leaves the compartment it ended on read
// whole again (when its own plan is left), so that what is held of it can
// be edited and saved.
struct TWholeAgain {
    TLesniCelek& unit;
    bool planned;
    ~TWholeAgain()
    {
        if (!planned) return;
        try {
            if (TOddeleni* held = unit.LHC()->OddeleniKdyzJe(); held && unit.CastecneNacteno(held))
                unit.OddeleniDleCisla1(held->ODD());
        } catch (const std::exception&) {
            // Reported by the unit; what it holds is refused when saved.
        }
    }
};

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
            // A run that writes nothing back reads by the operation's plan,
            // and by a plan the caller set around the run (the union); the
            // compartment it ends on is held read whole again.
            std::optional<TPlanReadPlan> plan;
            if (!m_p.ukladat && m_op.plan) {
                plan = m_op.plan();
                if (const TPlanReadPlan* outer = m_celek.ReadPlan()) plan->Add(*outer);
            }
            const TWholeAgain wholeAgain {m_celek, plan.has_value()};
            {
                std::optional<TLesniCelek::TReadPlanScope> planned;
                if (plan) planned.emplace(m_celek, &*plan);
                if (m_volby.oddeleni.isEmpty())
                    RunAll();
                else
                    RunChosen();
            }
            // Ended whole: nothing is left to continue.
            if (!m_p.preruseno && !m_p.selhalo && m_pokryva) m_zaznam.Odstran();
        } catch (const std::exception& e) {
            // Reading a compartment or the list failed outside a compartment's
            // own step.
            if (!m_p.selhalo) Fail(ExceptionText(e));
        }
        return m_p;
    }

private:
    // The record of this run: a record of an earlier run of the operation
    // that did not end is told, and the user chooses whether to continue
    // with the compartments it left, to run over all of them again, or not
    // to run. False: the run does not start. Asked once the run is known to
    // be able to start, before the first compartment is visited.
    bool PripravZaznam()
    {
        const QString folder = m_celek.Source()->DataDirectory();
        if (folder.isEmpty()) return true;
        const QString path = TZaznamBehu::Cesta(folder, m_op.name);
        QStringList chosen;
        for (qint32 n : m_volby.oddeleni) chosen << QString::number(n);
        const QString rozsah = chosen.isEmpty() ? QStringLiteral("vse") : chosen.join(QLatin1Char(' '));
        const QString hodnoty = HodnotyText(m_op, m_args);
        const TZaznamBehu::TStav st = TZaznamBehu::Cti(path, m_op.name);
        if (st.platny) {
            QString text
                = U("Operace %1 nad tímto lesním celkem minule nedoběhla do konce").arg(m_op.caption);
            if (!st.hodnoty.isEmpty()) text += U(" (%1)").arg(st.hodnoty);
            text += U(". ");
            text += st.hotova.isEmpty() ? U("Hotové není žádné oddělení.")
                                        : U("Hotová oddělení: %1.").arg(CislaText(st.hotova));
            if (st.ukladane)
                text += U(" Oddělení %1 se právě ukládalo; zda se uložilo, se pozná při jeho načtení.")
                            .arg(st.ukladane->first);
            if (st.hodnoty != hodnoty) text += U(" Nyní jsou zadány hodnoty %1.").arg(hodnoty);
            text += U("\n\nPokračovat jen se zbývajícími odděleními?");
            if (dx::ui::ui().askAnoNe(text)) {
                m_hotova = QSet<qint32>(st.hotova.begin(), st.hotova.end());
                m_ukladane = st.ukladane;
                m_p.pokracovani = true;
                // The record is removed at the end only when this run
                // covers every compartment the recorded one was to visit.
                m_pokryva = chosen.isEmpty();
                if (!m_pokryva && st.rozsah != QLatin1String("vse")) {
                    m_pokryva = true;
                    for (const QString& n : st.rozsah.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                        m_pokryva = m_pokryva && chosen.contains(n);
                }
                if (!m_zaznam.Pokracuj(path)) NelzeZapsat(path);
                return true;
            }
            if (!dx::ui::ui().askAnoNe(
                    U("Spustit operaci %1 znovu nad všemi odděleními, i nad těmi, která už jsou hotová?")
                        .arg(m_op.caption))) {
                m_p.preruseno = true;
                dx::ui::ui().message(
                    U("Operace %1 nebyla spuštěna.").arg(m_op.caption), dx::ui::MessageKind::Information);
                return false;
            }
        }
        if (!m_zaznam.Zacni(path, m_op.name, hodnoty, rozsah)) NelzeZapsat(path);
        m_pokryva = true;
        return true;
    }

    void NelzeZapsat(const QString& path)
    {
        dx::ui::ui().message(
            U("Záznam běhu operace %1 nelze zapsat do %2; kdyby byl běh přerušen, nepůjde na něj "
              "navázat.")
                .arg(m_op.caption, QDir::toNativeSeparators(path)),
            dx::ui::MessageKind::Warning);
    }

    void RunAll()
    {
        m_celek.nactiPrvniOddeleni();
        const QStringList* list = m_celek.SeznamOddeleni();
        m_p.planovano = list ? int(list->size()) : 0;
        if (m_p.ukladat && !PripravZaznam()) return;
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
        if (m_p.ukladat && !PripravZaznam()) return;
        TProgressGuard progress(m_op.caption, m_p.planovano);
        for (qint32 n : m_volby.oddeleni) {
            if (Cancelled()) return;
            if (m_hotova.contains(n)) {
                m_p.hotovaDrive << n;
                continue;
            }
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
        // Done by the interrupted run this one continues.
        if (m_hotova.contains(entry.cislo)) {
            m_p.hotovaDrive << entry.cislo;
            return true;
        }
        dx::ui::ui().progressText(U("Oddělení %1").arg(entry.cislo));
        const quint64 before = OtisknoutOddeleni(o);
        if (m_ukladane && m_ukladane->first == entry.cislo) {
            // Being saved when that run ended: saved when it no longer
            // reads as it did before.
            const bool saved = before != m_ukladane->second;
            m_ukladane.reset();
            if (saved) {
                m_p.hotovaDrive << entry.cislo;
                return Zaznamenej(
                    entry, [&] { m_zaznam.Hotovo(entry.cislo, true); }, false);
            }
        }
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
            // An operation that marks its own edits leaves the rest unwritten;
            // a change it left unmarked (nothing edited, new or deleted
            // below the compartment) writes the compartment whole.
            if (!m_op.marksOwnEdits || (!o.BylEditovanNeboNoveVytvorenRekurz() && !o.MaSmazanyRekurz()))
                o.NastavBylEditovan();
            if (!Zaznamenej(
                    entry, [&] { m_zaznam.Uklada(entry.cislo, before); }, true))
                return false;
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
            if (!Zaznamenej(
                    entry, [&] { m_zaznam.Hotovo(entry.cislo, true); }, true))
                return false;
        } else if (m_p.ukladat) {
            if (!Zaznamenej(
                    entry, [&] { m_zaznam.Hotovo(entry.cislo, false); }, true))
                return false;
        }
        m_p.oddeleni.push_back(entry);
        dx::ui::ui().progressPosition(int(m_p.oddeleni.size() + m_p.hotovaDrive.size()));
        return true;
    }

    // A step of the run's record. One that cannot be written stops the run:
    // a run going on unrecorded could not be continued truly. listed: the
    // compartment goes into the protocol (it was visited).
    bool Zaznamenej(TDavkaOddeleni& entry, const std::function<void()>& step, bool listed)
    {
        try {
            step();
            return true;
        } catch (const std::exception& e) {
            if (listed) {
                if (!entry.ulozeno) entry.chyba = ExceptionText(e);
                m_p.oddeleni.push_back(entry);
            }
            Fail(ExceptionText(e));
            if (!entry.ulozeno) Reread(entry.cislo);
            return false;
        }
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
    TZaznamBehu m_zaznam;
    bool m_pokryva = false;                                // the record is this run's, or one this run covers
    QSet<qint32> m_hotova;                                 // done by the run this one continues
    std::optional<std::pair<qint32, quint64>> m_ukladane;  // being saved when it ended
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

TZaznamBehuStav PrectiZaznamBehu(const QByteArray& all, const QString& operace)
{
    TZaznamBehuStav st;
    const QList<QByteArray> lines = all.split('\n');
    // The last piece follows the last line end: whole only when empty.
    if (lines.size() < 2 || lines[0] != kHlavickaZaznamuBehu) return st;
    bool named = false;
    QSet<qint32> done;
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]);
        const QString word = line.section(QLatin1Char(' '), 0, 0);
        const QString rest = line.section(QLatin1Char(' '), 1);
        if (word == QLatin1String("operace")) {
            named = rest.compare(operace, Qt::CaseInsensitive) == 0;
        } else if (word == QLatin1String("hodnoty")) {
            st.hodnoty = rest;
        } else if (word == QLatin1String("rozsah")) {
            st.rozsah = rest;
        } else if (word == QLatin1String("hotovo")) {
            bool ok = false;
            const qint32 n = rest.toInt(&ok);
            if (!ok) continue;
            if (!done.contains(n)) st.hotova << n;
            done.insert(n);
            if (st.ukladane && st.ukladane->first == n) st.ukladane.reset();
        } else if (word == QLatin1String("uklada")) {
            bool okN = false, okH = false;
            const qint32 n = rest.section(QLatin1Char(' '), 0, 0).toInt(&okN);
            const quint64 h = rest.section(QLatin1Char(' '), 1, 1).toULongLong(&okH, 16);
            if (okN && okH && !done.contains(n)) st.ukladane = std::make_pair(n, h);
        }
    }
    st.platny = named;
    return st;
}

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
    if (pokracovani)
        lines << U("pokračování přerušeného běhu, hotová už dříve: %1")
                     .arg(hotovaDrive.isEmpty() ? U("žádná") : CislaText(hotovaDrive));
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

bool CelekLzeUlozit(TLesniCelek& celek) { return celek.SourceAbilities().writes && !celek.PouzeCteni(); }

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
