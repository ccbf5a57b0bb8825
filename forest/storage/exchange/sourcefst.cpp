#include "forest/storage/exchange/sourcefst.h"

#include "core/values/values.h"
#include "forest/codes/czechtext.h"
#include "forest/codes/text.h"
#include "forest/records/records.h"
#include "forest/storage/exchange/exchangedata.h"
#include "forest/storage/exchange/exchangeimport.h"
#include "forest/storage/exchange/exchangerows.h"
#include "forest/storage/plan/builder.h"
#include "forest/storage/plan/planfiles.h"
#include "platform/paths/paths.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <set>

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

constexpr int kAtEnd = 30000;

// The file of the folder with that name, letter case ignored (the name
// itself when there is none).
QString FileIn(const QString& folder, const QString& name)
{
    return dx::paths::resolve(folder + QLatin1Char('/') + name);
}

}  // namespace

struct TExchangeUnitSource::TFile {
    QString name;  // "PP.FST" ...
    QString path;
    std::unique_ptr<TPrenasecZeStandarduData> reader;
    // The first row of each compartment: number -> byte offset.
    std::map<int, qint64> starts;
    // The first rows of its further runs, for a compartment whose rows are
    // not together in the file: number -> byte offsets in file order.
    std::map<int, std::vector<qint64>> later;
    qint64 dataStart = 0;
};

TExchangeUnitSource::TExchangeUnitSource(TTypDatLHP kind, const QString& folder) : m_kind(kind), m_dir(folder)
{
    const QString path = dx::paths::resolve(folder);
    if (!QFileInfo(path).isDir()) throw Exception(U("Adresář ISKvo \"") + folder + U("\" neexistuje."));
    m_dir = path;
    const char* names[3] = {"PP.FST", "BZL.FST", "JP.FST"};
    for (int i = 0; i < 3; ++i) {
        auto f = std::make_unique<TFile>();
        f->name = QString::fromLatin1(names[i]);
        f->path = FileIn(path, f->name);
        f->reader = std::make_unique<TPrenasecZeStandarduData>(f->path);
        f->dataStart = f->reader->SeekRadku;
        m_files[i] = std::move(f);
    }
    for (auto& f : m_files) CheckFault(*f);
    m_rows = std::make_unique<TExchangeRows>(kind, path);
    m_rows->SetHeaders(TExchangeRows::HeaderOf(*m_files[0]->reader),
        TExchangeRows::HeaderOf(*m_files[1]->reader), TExchangeRows::HeaderOf(*m_files[2]->reader));
}

TExchangeUnitSource::~TExchangeUnitSource() = default;

QString TExchangeUnitSource::HowRead() const
{
    switch (m_kind) {
    case IsKvo98:
        return QStringLiteral("IsKvo98");
    case isKvo2000:
        return QStringLiteral("IsKvo2000");
    default:
        return QStringLiteral("IsKvo99");
    }
}

void TExchangeUnitSource::BindCodeLists(TBoundUnit& unit) { m_unit = ElementHandle(&unit.BoundElement()); }

void TExchangeUnitSource::Report(TFile& f, const QString& text)
{
    (void)f;
    if (m_reported.contains(text)) return;
    m_reported.insert(text);
    dx::ui::ui().message(text, dx::ui::MessageKind::Error);
}

void TExchangeUnitSource::CheckFault(TFile& f)
{
    if (!f.reader->Chyba().isEmpty()) Report(f, f.reader->Chyba());
}

void TExchangeUnitSource::ReadRow(TFile& f)
{
    f.reader->NactiRadek();
    CheckFault(f);
}

void TExchangeUnitSource::ReadHeader(TLHC& unit)
{
    const bool withLhc = m_kind != IsKvo98;
    QStringList candidates;
    if (withLhc) candidates << QStringLiteral("LHC.FST");
    candidates << QStringLiteral("PP.FST") << QStringLiteral("JP.FST") << QStringLiteral("BZL.FST");
    for (const QString& name : candidates) {
        TPrenasecZeStandarduData r(FileIn(dx::paths::resolve(m_dir), name));
        if (!r.Chyba().isEmpty()) {
            Report(*m_files[0], r.Chyba());
            continue;
        }
        if (r.PocetDatovychRadku < 1) continue;
        r.NactiRadek();
        if (r.Konec()) {
            if (!r.Chyba().isEmpty()) Report(*m_files[0], r.Chyba());
            continue;
        }
        if (name == QLatin1String("LHC.FST")) {
            TImportStandardPP_FST imp;
            imp.LesniCelek = &unit;
            imp.JmenoTextFile = name;
            imp.PUVOD_DAT_PP = QStringLiteral("IS 98");
            imp.Druh = m_kind;
            try {
                imp.ApplyPass(r, true);
            } catch (const std::exception& e) {
                Report(*m_files[0], QString::fromUtf8(e.what()));
            }
        } else {
            // Only the unit's own items of a stand file.
            const QString kod = r.GetStringPodleHodnotyVListu(kFstLHC_KOD);
            if (r.PoradiHodnotyVListu(kFstLHC_KOD) < 0) continue;
            unit.SetPropertyLongIntByName(
                QStringLiteral("LHC_KOD"), DigitsToIntSafe(RemoveSpacesOrZero(kod)));
            if (r.PoradiHodnotyVListu(kFstLHC_NAZ) >= 0)
                unit.SetPropertyStringByName(QStringLiteral("LHC_NAZ"),
                    ConvertCP852ToAnsi(r.GetStringPodleHodnotyVListu(kFstLHC_NAZ)));
            for (int k : {kFstLHP_OD, kFstLHP_DO})
                if (r.PoradiHodnotyVListu(k) >= 0)
                    unit.SetPropertyStringByName(FstKnownColumnName(k), r.GetStringPodleHodnotyVListu(k));
        }
        return;
    }
}

QString TExchangeUnitSource::Refusal() const
{
    return U("Data typu %1 se jen čtou; změny nelze uložit.").arg(HowRead());
}

void TExchangeUnitSource::BuildIndex()
{
    if (m_indexed) return;
    // The progress follows the stand file's rows, every 50th.
    struct TProgress {
        explicit TProgress(int max)
        {
            dx::ui::ui().progressStart(U("Načítám seznam oddělení v ISKVO"), 0, max);
        }
        ~TProgress() { dx::ui::ui().progressEnd(); }
    } progress(std::max(0, m_files[0]->reader->PocetDatovychRadku));
    for (auto& f : m_files) {
        f->starts.clear();
        f->later.clear();
        TPrenasecZeStandarduData r(f->path);
        r.cistJenPoODD = true;
        r.konecJenDleRadku = true;
        int remembered = -1;
        for (r.NactiRadek(); !r.Konec(); r.NactiRadek()) {
            const int n = r.CisloOddeleni();
            if (&f == &m_files[0] && r.CisloNactenehoRadku % 50 == 0)
                dx::ui::ui().progressPosition(r.CisloNactenehoRadku);
            if (n != remembered) {
                remembered = n;
                if (!f->starts.emplace(n, r.SeekRadku).second) f->later[n].push_back(r.SeekRadku);
            }
        }
        if (!r.Chyba().isEmpty()) Report(*f, r.Chyba());
    }
    m_indexed = true;
    m_scanned = true;
}

void TExchangeUnitSource::SetStartPositions(
    const QStringList& pp, const QStringList& bzl, const QStringList& jp)
{
    const QStringList* lists[3] = {&pp, &bzl, &jp};
    for (int i = 0; i < 3; ++i) {
        TFile& f = *m_files[i];
        f.starts.clear();
        f.later.clear();
        // A compartment named more than once starts a run of its rows at
        // each position, the first of them at the smallest.
        std::map<int, std::set<qint64>> runs;
        for (const QString& line : *lists[i]) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq < 0) continue;
            bool ok1 = false, ok2 = false;
            const int n = line.left(eq).trimmed().toInt(&ok1);
            const qint64 at = line.mid(eq + 1).trimmed().toLongLong(&ok2);
            // A position outside the file's rows is no start of a row.
            if (ok1 && ok2 && at >= f.dataStart && at < f.reader->VelikostSouboru()) runs[n].insert(at);
        }
        for (const auto& [n, at] : runs) {
            f.starts.emplace(n, *at.begin());
            if (at.size() > 1) f.later[n].assign(std::next(at.begin()), at.end());
        }
    }
    m_indexed = true;
    m_scanned = false;
}

bool TExchangeUnitSource::StartPositions(QStringList& pp, QStringList& bzl, QStringList& jp)
{
    BuildIndex();
    QStringList* lists[3] = {&pp, &bzl, &jp};
    for (int i = 0; i < 3; ++i) {
        lists[i]->clear();
        const TFile& f = *m_files[i];
        for (const auto& [n, at] : f.starts) {
            // The number right-aligned to width 3, as the unit's lists keep it.
            const QString name = QString::number(n).rightJustified(3, QLatin1Char(' ')) + QLatin1Char('=');
            lists[i]->append(name + QString::number(at));
            if (const auto more = f.later.find(n); more != f.later.end())
                for (qint64 further : more->second) lists[i]->append(name + QString::number(further));
        }
    }
    return true;
}

void TExchangeUnitSource::First()
{
    BuildIndex();
    m_refused.clear();
    for (auto& f : m_files) {
        f->reader->PresunNa(f->dataStart);
        CheckFault(*f);
    }
}

int TExchangeUnitSource::NextNumber() const
{
    int n = kAtEnd;
    for (const auto& f : m_files)
        if (!f->reader->Konec()) n = std::min(n, f->reader->CisloOddeleni());
    return n;
}

bool TExchangeUnitSource::AtEnd()
{
    return std::all_of(
        std::begin(m_files), std::end(m_files), [](const auto& f) { return f->reader->Konec(); });
}

std::unique_ptr<TOddeleni> TExchangeUnitSource::Assemble(int number)
{
    m_rows->BeginCompartment(number);
    const TExchangeRows::TFile kinds[3]
        = {TExchangeRows::TFile::PP, TExchangeRows::TFile::BZL, TExchangeRows::TFile::JP};
    for (int i = 0; i < 3; ++i) {
        TPrenasecZeStandarduData& r = *m_files[i]->reader;
        while (!r.Konec() && r.CisloOddeleni() == number) {
            m_rows->AddLine(kinds[i], r);
            ReadRow(*m_files[i]);
        }
    }
    std::unique_ptr<TOddeleni> out = m_rows->Build();
    OznacOddeleniJakoNactene(*out);
    out->nastavAktualniNaPrvni();
    return out;
}

bool TExchangeUnitSource::Split(int number) const
{
    return std::any_of(
        std::begin(m_files), std::end(m_files), [number](const auto& f) { return f->later.count(number); });
}

bool TExchangeUnitSource::Whole(int number)
{
    for (;;) {
        bool elsewhere = false;
        for (const auto& f : m_files) {
            const auto it = f->starts.find(number);
            if (it == f->starts.end()) continue;
            if (f->later.count(number)) return false;
            // A damaged file gives no further rows (and was told).
            if (!f->reader->Chyba().isEmpty()) continue;
            // Its rows in this file lie before the position or after other
            // compartments' rows: out of the files' order.
            if (f->reader->Konec() || f->reader->SeekRadku != it->second) elsewhere = true;
        }
        if (!elsewhere) return true;
        if (m_scanned) return false;
        // Kept positions may be of files that changed since: the index is
        // made anew from the files once, and asked again.
        m_indexed = false;
        BuildIndex();
    }
}

QString TExchangeUnitSource::SplitMessage(int number)
{
    QStringList places;
    for (const auto& f : m_files) {
        const auto it = f->starts.find(number);
        if (it == f->starts.end()) continue;
        std::vector<qint64> at {it->second};
        if (const auto more = f->later.find(number); more != f->later.end())
            at.insert(at.end(), more->second.begin(), more->second.end());
        // Line numbers are counted only for the message.
        TPrenasecZeStandarduData r(f->path);
        for (qint64 offset : at) {
            r.PresunNa(offset);
            places << U("%1, řádek %2").arg(f->name).arg(r.CisloRadkuSouboru());
        }
    }
    return ZpravaRozdeleneOddeleni(number, places);
}

void TExchangeUnitSource::SkipRows(int number)
{
    for (auto& f : m_files)
        while (!f->reader->Konec() && f->reader->CisloOddeleni() == number) ReadRow(*f);
}

void TExchangeUnitSource::SkipRefused()
{
    while (!AtEnd() && m_refused.count(NextNumber())) SkipRows(NextNumber());
}

std::unique_ptr<TOddeleni> TExchangeUnitSource::ReadAndAdvance(TVcetneBarev)
{
    BuildIndex();
    SkipRefused();
    if (AtEnd()) return nullptr;
    const int number = NextNumber();
    if (!Whole(number)) {
        // The rows here are only a part of it: told once, and the walk
        // passes over every part of it.
        m_refused.insert(number);
        SkipRows(number);
        SkipRefused();
        throw TCompartmentUnreadable(SplitMessage(number));
    }
    std::unique_ptr<TOddeleni> c = Assemble(number);
    SkipRefused();
    return c;
}

std::unique_ptr<TOddeleni> TExchangeUnitSource::ReadByNumber(const QString& number, TVcetneBarev)
{
    QString t = number;
    t.remove(QLatin1Char(' '));
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok) return nullptr;
    BuildIndex();
    if (std::none_of(
            std::begin(m_files), std::end(m_files), [n](const auto& f) { return f->starts.count(n); }))
        return nullptr;
    if (Split(n)) throw TCompartmentUnreadable(SplitMessage(n));
    // Where the files stood, for a compartment found split only by an
    // index made anew.
    qint64 before[3];
    for (int i = 0; i < 3; ++i) before[i] = m_files[i]->reader->Konec() ? -1 : m_files[i]->reader->SeekRadku;
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool stale = false;
        for (auto& f : m_files) {
            // A file without the compartment goes on from its next one.
            const auto it = f->starts.lower_bound(n);
            f->reader->PresunNa(it == f->starts.end() ? -1 : it->second);
            // A kept position that is no longer the start of that
            // compartment (the files changed since; a row read from there
            // fails or names another compartment): the index is made anew.
            if (it != f->starts.end() && (f->reader->Konec() || f->reader->CisloOddeleni() != it->first))
                stale = true;
        }
        if (!stale || attempt > 0) break;
        m_indexed = false;
        BuildIndex();
        if (std::none_of(
                std::begin(m_files), std::end(m_files), [n](const auto& f) { return f->starts.count(n); }))
            return nullptr;
        if (Split(n)) {
            for (int i = 0; i < 3; ++i) m_files[i]->reader->PresunNa(before[i]);
            throw TCompartmentUnreadable(SplitMessage(n));
        }
    }
    for (auto& f : m_files) CheckFault(*f);
    if (AtEnd()) return nullptr;
    return Assemble(n);
}

QStringList TExchangeUnitSource::CompartmentNumbers()
{
    BuildIndex();
    std::set<int> all;
    for (const auto& f : m_files)
        for (const auto& [n, at] : f->starts) all.insert(n);
    QStringList out;
    for (int n : all) out.append(QString::number(n));
    return out;
}

std::unique_ptr<TUnitSource> OpenExchangeUnitSource(
    TTypDatLHP kind, const QString& folder, const TUnitSourceOptions&)
{
    return std::make_unique<TExchangeUnitSource>(kind, folder);
}

namespace {

// Whether the header of an exchange data file names the item: line 3 gives
// the number of columns (its digits), the lines after it their names.
bool ExchangeHeaderHasItem(const TSourceFolder& folder, const QString& file, const QString& item)
{
    const QStringList head = folder.FirstLines(file, 3);
    if (head.size() < 3) return false;
    const int columns = DigitsToIntSafe(head[2]);
    if (columns <= 0 || columns > 10000) return false;
    const QStringList all = folder.FirstLines(file, 3 + columns);
    for (int i = 3; i < all.size(); ++i)
        if (all[i].trimmed().compare(item, Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

TIdentified IdentifyExchange(TTypDatLHP kind, const TSourceFolder& folder, TSourceFound&)
{
    if (folder.File(QStringLiteral("PP.FST")).isEmpty()) return TIdentified::No;
    const bool withStands = ExchangeHeaderHasItem(folder, QStringLiteral("JP.FST"), QStringLiteral("POR"));
    bool of2000 = false;
    if (withStands) {
        const QStringList katalog = folder.FirstLines(QStringLiteral("KATALOG.FST"), 1);
        of2000 = !katalog.isEmpty() && katalog.first().trimmed() == QLatin1String("2000");
    }
    const TTypDatLHP layout = !withStands ? IsKvo98 : of2000 ? isKvo2000 : IsKvo99a;
    return layout == kind ? TIdentified::Yes : TIdentified::No;
}
