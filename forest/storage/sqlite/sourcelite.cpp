// The SQLite source: every call into the SQLite storage the unit data set
// makes goes through here.
#include "forest/storage/sqlite/sourcelite.h"

#include "forest/codes/ciselnik.h"
#include "forest/codes/codelistattach.h"
#include "forest/records/records.h"
#include "forest/storage/sqlite/litereader.h"
#include "forest/storage/sqlite/literows.h"
#include "forest/storage/sqlite/litesave.h"
#include "forest/storage/sqlite/litewriter.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kId = QStringLiteral("ID");

QVariant CurrentId(dx::tables::TQuery& odd)
{
    if (!odd.Active() || odd.IsEmpty()) return {};
    dx::tables::TField* f = odd.FindField(kId);
    return f ? f->Value() : QVariant();
}

bool IsInteger(const QVariant& v)
{
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int;
}

QString U(const char* s) { return QString::fromUtf8(s); }

// The compartment number of the current row as stored, for messages.
QString NumberText(dx::tables::TQuery& odd)
{
    dx::tables::TField* f = odd.FindField(QStringLiteral("ODD"));
    if (!f || f->IsNull()) return QStringLiteral("?");
    return f->AsString();
}

// A read transaction on the plan connection for the life of the object
// (none when one is open already): the rows read in it are one state.
class TReadTransaction {
public:
    explicit TReadTransaction(dx::tables::TSqlConnection& c) : m_c(c)
    {
        if (!m_c.InTransaction()) {
            m_c.StartTransaction();
            m_own = true;
        }
    }
    ~TReadTransaction()
    {
        if (!m_own) return;
        try {
            if (m_c.InTransaction()) m_c.Rollback();
        } catch (const std::exception&) {
            // Nothing was written in it.
        }
    }
    TReadTransaction(const TReadTransaction&) = delete;
    TReadTransaction& operator=(const TReadTransaction&) = delete;

private:
    dx::tables::TSqlConnection& m_c;
    bool m_own = false;
};

}  // namespace

TLiteUnitSource::TLiteUnitSource(const QString& planDatabasePath, TLiteModuleOptions options)
{
    auto module = std::make_unique<TFOVR98VCL>(planDatabasePath, std::move(options));
    module->FormCreate();
    m_reader = std::make_unique<TLiteReader>(module->PlanConnection(), module->Edition());
    m_digest = std::make_unique<TLiteCompartmentDigest>(module->PlanConnection());
    m_module = std::move(module);
}

TLiteUnitSource::~TLiteUnitSource()
{
    // The reader's statements before the connection they run on.
    m_digest.reset();
    m_reader.reset();
    m_module.reset();
}

TEditionSettings TLiteUnitSource::Edition() const { return m_module->Edition(); }

const TNastaveniPHS& TLiteUnitSource::Options() const { return m_module->Options(); }

QString TLiteUnitSource::HowRead() const { return QStringLiteral("LITE"); }

QString TLiteUnitSource::DataDirectory() const { return QFileInfo(m_module->cestaLiteLHP()).path(); }

QString TLiteUnitSource::PhsDirectory() const { return QFileInfo(m_module->cestaLitePHS()).path(); }

void TLiteUnitSource::BindCodeLists(TBoundUnit& unit)
{
    if (tciselnikVCL* own = m_module->CodeLists().CiselnikVCL()) unit.BoundElement().AddElement(own);
}

std::unique_ptr<TUnitSource> OpenLiteUnitSource(const QString& folder, const TUnitSourceOptions& options)
{
    const QStringList files
        = QDir(dx::paths::resolve(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QString plan;
    for (const QString& name : files)
        if (QFileInfo(name).suffix().compare(QLatin1String("s3db"), Qt::CaseInsensitive) == 0) {
            plan = name;
            break;
        }
    if (plan.isEmpty())
        throw Exception(QString::fromUtf8("V adresáři \"%1\" není databáze plánu.").arg(folder));
    TLiteModuleOptions moduleOptions;
    moduleOptions.codeListDatabase = options.codeListDatabase;
    return std::make_unique<TLiteUnitSource>(QDir(folder).filePath(plan), moduleOptions);
}

void TLiteUnitSource::ReadHeader(TLHC& unit) { ReadLHCHeaderDB98VCL(unit, *m_module); }

void TLiteUnitSource::WriteHeader(TLHC& unit)
{
    dx::tables::TSqlConnection& c = m_module->PlanConnection();
    dx::tables::TQuery& odd = m_module->Query(TLiteTable::Odd);
    const QVariant standingOn = CurrentId(odd);
    const bool atEnd = odd.Eof();
    try {
        c.StartTransaction();
        WriteLHCHeaderDB98VCL(unit, *m_module);
        c.Commit();
    } catch (...) {
        if (c.InTransaction()) c.Rollback();
        m_module->zavriSouboryLHP();
        m_module->OtevriSouboryLHP();
        Restore(standingOn, atEnd);
        throw;
    }
}

void TLiteUnitSource::First() { m_module->Query(TLiteTable::Odd).First(); }

bool TLiteUnitSource::AtEnd() { return m_module->Query(TLiteTable::Odd).Eof(); }

std::unique_ptr<TOddeleni> TLiteUnitSource::ReadCurrent(TVcetneBarev colours)
{
    dx::tables::TQuery& odd = m_module->Query(TLiteTable::Odd);
    const QString number = NumberText(odd);
    auto unreadable = [&](const QString& why) {
        return TCompartmentUnreadable(U("Oddělení %1 nelze načíst: %2").arg(number, why));
    };
    dx::tables::TField* id = odd.FindField(kId);
    if (!id) throw unreadable(U("tabulka Oddeleni nemá sloupec ID."));
    // Without an ID of its own the rows below the compartment cannot be
    // told apart: it is never shown empty or as another compartment.
    const QVariant idValue = id->Value();
    if (!IsInteger(idValue) || idValue.toLongLong() < 0)
        throw unreadable(U("řádek v tabulce Oddeleni má poškozené ID (%1).")
                             .arg(idValue.isNull() ? QStringLiteral("NULL") : idValue.toString()));
    const qint64 rowId = idValue.toLongLong();
    dx::tables::TSqlConnection& plan = m_module->PlanConnection();
    TReadTransaction state(plan);
    const QString sharing
        = plan.ExecSQLScalar(QStringLiteral("select group_concat(\"ODD\", ', ') from \"Oddeleni\" "
                                            "where \"ID\" = ? having count(*) > 1"),
                  {QVariant(rowId)})
              .toString();
    if (!sharing.isEmpty())
        throw unreadable(
            U("ID %1 má v tabulce Oddeleni více řádků (oddělení %2); jejich řádky by se smíchaly.")
                .arg(rowId)
                .arg(sharing));
    std::unique_ptr<TOddeleni> c;
    // The database's state before the rows are read: the digest made from
    // them spares the save's check a second reading only when nothing
    // changed while they were read.
    const std::optional<TLiteCompartmentDigest::TMark> before = m_digest->MarkNow();
    try {
        // Through the compartment index when the row's VAZBA and ODD are
        // integers (they are unless the row is damaged).
        dx::tables::TField* vazba = odd.FindField(QStringLiteral("VAZBA"));
        dx::tables::TField* oddNumber = odd.FindField(QStringLiteral("ODD"));
        m_reader->SetReadPlan(ReadPlan());
        if (vazba && oddNumber && IsInteger(vazba->Value()) && IsInteger(oddNumber->Value()))
            c = m_reader->ReadCompartment(vazba->AsLargeInt(), oddNumber->AsLargeInt(), rowId, colours);
        else
            c = m_reader->ReadCompartment(rowId, colours);
    } catch (const std::exception& e) {
        throw unreadable(QString::fromUtf8(e.what()));
    }
    if (!c) throw unreadable(U("řádek s ID %1 v tabulce Oddeleni už není.").arg(rowId));
    // A compartment read by a partial plan is never written back: it needs
    // no digest for the save's check. Otherwise the digest comes from the
    // rows just read; they are read again only when they do not settle it.
    m_digestFromReader.reset();
    if (!ReadPlan() || ReadPlan()->Everything()) {
        const std::optional<QByteArray> digest = m_reader->Digest(rowId);
        if (digest) {
            m_digest->Note(rowId, *digest, before);
            m_digestFromReader = rowId;
        }
        m_readDigests.insert(rowId, digest ? *digest : m_digest->Of(rowId));
    }
    return c;
}

std::unique_ptr<TOddeleni> TLiteUnitSource::ReadAndAdvance(TVcetneBarev colours)
{
    dx::tables::TQuery& odd = m_module->Query(TLiteTable::Odd);
    if (odd.Eof()) return nullptr;
    std::unique_ptr<TOddeleni> c;
    try {
        c = ReadCurrent(colours);
    } catch (...) {
        // The walk goes on with the next row, never reads this one again.
        odd.Next();
        throw;
    }
    odd.Next();
    return c;
}

std::unique_ptr<TOddeleni> TLiteUnitSource::ReadByNumber(const QString& number, TVcetneBarev colours)
{
    dx::tables::TQuery& odd = m_module->Query(TLiteTable::Odd);
    const QVariant standingOn = CurrentId(odd);
    const bool atEnd = odd.Eof();
    if (!nastavOddeleni_dleCislaVCL(*m_module, number)) {
        Restore(standingOn, atEnd);
        return nullptr;
    }
    std::unique_ptr<TOddeleni> c;
    try {
        c = ReadCurrent(colours);
    } catch (...) {
        Restore(standingOn, atEnd);
        throw;
    }
    odd.Next();
    return c;
}

QStringList TLiteUnitSource::CompartmentNumbers()
{
    // A query of its own: the compartment query keeps its place.
    QStringList numbers;
    dx::tables::TQuery q(&m_module->PlanConnection());
    q.SetSQL(QStringLiteral("select \"ODD\" from \"Oddeleni\" order by \"VAZBA\", \"ODD\", \"ID\""));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) numbers.append(q.Fields(0).AsString());
    return numbers;
}

void TLiteUnitSource::Restore(const QVariant& rowId, bool atEnd)
{
    dx::tables::TQuery& odd = m_module->Query(TLiteTable::Odd);
    if (odd.IsEmpty()) return;
    if (atEnd) {
        odd.Last();
        odd.Next();
        return;
    }
    if (rowId.isValid() && !rowId.isNull() && odd.Locate(kId, {rowId})) return;
    odd.First();
}

bool TLiteUnitSource::Resave(TOddeleni& compartment, TVcetneBarev colours)
{
    dx::tables::TQuery& odd = m_module->Query(TLiteTable::Odd);
    const QVariant standingOn = CurrentId(odd);
    const bool atEnd = odd.Eof();
    TLiteSaveGuard guard;
    guard.digest = m_digest.get();
    if (compartment.RId() != -1) guard.expected = m_readDigests.value(compartment.RId());
    // The reader still holds the rows the expected digest was made from.
    if (m_digestFromReader && *m_digestFromReader == compartment.RId() && !guard.expected.isEmpty()) {
        const qint64 id = compartment.RId();
        guard.carry = [this, id](const TLiteWrittenCells& written) { return m_reader->Digest(id, &written); };
    }
    // Whatever the save does, the rows the reader holds are no longer
    // known to be the stored ones.
    m_digestFromReader.reset();
    const bool saved = UlozOddeleniLite(compartment, *m_module, colours, &guard);
    if (saved && compartment.RId() != -1) m_readDigests.insert(compartment.RId(), guard.saved);
    Restore(standingOn, atEnd);
    return saved;
}

bool TLiteUnitSource::Delete(TOddeleni& compartment)
{
    m_digestFromReader.reset();
    dx::tables::TQuery& odd = m_module->Query(TLiteTable::Odd);
    QVariant standingOn = CurrentId(odd);
    const bool atEnd = odd.Eof();
    // Standing on the row that goes: the walk goes on with the row after it.
    bool standingOnDeleted = !atEnd && standingOn.isValid() && standingOn.toLongLong() == compartment.RId();
    QVariant next;
    if (standingOnDeleted) {
        odd.Next();
        next = odd.Eof() ? QVariant() : CurrentId(odd);
    }
    dx::tables::TSqlConnection& c = m_module->PlanConnection();
    bool deleted = false;
    QString error;
    try {
        c.StartTransaction();
        deleted = SmazOddeleniDleObjektuVCL(*m_module, compartment);
        if (deleted)
            c.Commit();
        else
            c.Rollback();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        deleted = false;
        if (c.InTransaction()) c.Rollback();
    }
    m_module->zavriSouboryLHP();
    m_module->OtevriSouboryLHP();
    if (standingOnDeleted)
        Restore(next, !next.isValid());
    else
        Restore(standingOn, atEnd);
    if (!error.isEmpty())
        dx::ui::ui().message(QString::fromUtf8("Oddělení %1 nebylo smazáno, databáze zůstala beze změny: %2")
                                 .arg(compartment.ODD())
                                 .arg(error),
            dx::ui::MessageKind::Warning);
    return deleted;
}

TIdentified IdentifyLite(const TSourceFolder& folder, TSourceFound& found)
{
    for (const QString& name : folder.files) {
        if (QFileInfo(name).suffix().compare(QLatin1String("s3db"), Qt::CaseInsensitive) != 0) continue;
        if (dx::paths::isLink(folder.path + QLatin1Char('/') + name)) {
            found.messages.append(U("Soubor %1 v adresáři %2 je odkaz jinam; data se přes odkaz nečtou.")
                                      .arg(name, folder.directory));
            continue;
        }
        found.planFile = name;
        return TIdentified::Yes;
    }
    return TIdentified::No;
}
