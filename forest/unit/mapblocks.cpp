// Map blocks of a unit: which block of the unit's map draws a compartment,
// and which one draws a stand group.
//
// A block is a folder below the unit's map folder (AdresarMapy) whose
// sub-folder "DET.BLK" holds the map attribute table "P0110.DBF": one row
// per drawn area with its compartment (ODDELENI), sub-compartment (DILEC),
// stand (POROST) and stand-group list (SKUPINA). Older tables have no
// DILEC; their POROST holds the sub-compartment mark.
//
// Both indexes are engine object files of the catalogue item's auxiliary
// folder:
//
//   file               content
//   OddBlMap.KVR       string list "<compartment>=<block folder>"
//   OddSkBlMapTP.KVR   TOddDilPorSkABlokMapyMN built here
//   OddSkBlMap.KVR     the same set made for a map of the kind "Kavra"
//
// The tables are walked through the table layer and their values compared
// here; no query text is made of file names or values.
#include "forest/unit/lesnicelek.h"

#include "core/values/values.h"
#include "forest/catalogue/catalogueitem.h"
#include "forest/codes/text.h"
#include "forest/element/sidefiles.h"
#include "forest/records/decisions.h"
#include "forest/records/records.h"
#include "forest/storage/paradox98/header98.h"
#include "platform/paths/paths.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace {

const QString kElemName = QStringLiteral("OddeleniABlokMapy_elem");
const QString kSetName = QStringLiteral("OddDilPorSkABlokMapy");
const QString kNotOpened = QStringLiteral("Nelze otevrit P0110.");

void Say(const QString& text) { dx::ui::ui().message(text, dx::ui::MessageKind::Warning); }

// The value of the line named so ("name=value"); empty when none is.
QString ValueOfName(const QStringList& lines, const QString& name)
{
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(line).left(eq) == name) return line.mid(eq + 1);
    }
    return QString();
}

// The block folder of an attribute table: the table's path without its
// last two components (the table and "DET.BLK").
QString BlockOf(const QString& table) { return QFileInfo(QFileInfo(table).absolutePath()).absolutePath(); }

// A compartment number of the table ("12", "12.0", " 12"); false for any
// other text.
bool CompartmentNumber(const QString& text, qint32& number)
{
    const QString t = text.trimmed();
    bool ok = false;
    number = t.toInt(&ok);
    if (ok) return true;
    const double d = t.toDouble(&ok);
    if (!ok || d != std::floor(d) || d < 0 || d > 1e9) return false;
    number = qint32(d);
    return true;
}

const QString kElementPrefix = QStringLiteral("OddSkBlMap ");

QString Number4(qint32 odd) { return QStringLiteral("%1").arg(odd, 4, 10, QLatin1Char('0')); }

// The name of an index element.
QString ElementName(qint32 odd, const QString& dil, const QString& por, const QString& psk)
{
    return kElementPrefix + Number4(odd) + dil + por + psk;
}

// One row of a table for the stand-group index, cut to the widths the index
// has always kept (sub-compartment and stand 2, stand group 20, folder 500
// characters); ordered by compartment, sub-compartment, stand, stand group,
// folder and the running number of the row.
struct TMapRow {
    qint32 odd = 0;
    QString dil, por, psk, dir;
    int running = 0;
    auto Key() const { return std::tie(odd, dil, por, psk, dir, running); }
};

}  // namespace

// ---- the attribute tables ----------------------------------------------------------------------

QStringList TLesniCelek::TabulkyMapy() const
{
    QStringList tables;
    const QString folder = AdresarMapy().trimmed();
    if (folder.isEmpty()) return tables;
    const QString root = dx::paths::resolve(folder);
    if (!QFileInfo(root).isDir()) return tables;
    // Symbolic links to folders are not followed, so a link loop cannot
    // make the walk endless.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        if (info.fileName().toUpper() != QLatin1String("P0110.DBF")) continue;
        if (QFileInfo(info.absolutePath()).fileName().toUpper() != QLatin1String("DET.BLK")) continue;
        tables.append(path);
    }
    // The order of the walk decides which block of a compartment drawn in
    // two counts: the same order every time.
    tables.sort();
    return tables;
}

// ---- compartments --------------------------------------------------------------------------------

void TLesniCelek::UvolniOddeleniABlokMapy()
{
    m_oddeleniABlokMapy.reset();
    if (TElement* e = ElementFromHandle(m_oddeleniABlokMapyElem); e && IndexOf(e) >= 0) FreeElement(e);
    m_oddeleniABlokMapyElem = 0;
    while (TElement* e = FindElementName(kElemName)) FreeElement(e);
}

const QStringList& TLesniCelek::OddeleniABlokMapy()
{
    if (!m_oddeleniABlokMapy) nactiOddeleniABlokMapy();
    if (!m_oddeleniABlokMapy) m_oddeleniABlokMapy.emplace();
    return *m_oddeleniABlokMapy;
}

void TLesniCelek::nactiOddeleniABlokMapy()
{
    UvolniOddeleniABlokMapy();
    NactiSeznamJakoOdd(m_oddeleniABlokMapy, AuxFile("OddBlMap.KVR"), true);
    if (!m_oddeleniABlokMapy) {
        vytvorOddeleniABlokMapy();
        return;
    }
    TStringListElement* elem = TStringListElement::CreateFromStringList(*m_oddeleniABlokMapy);
    elem->SetName(kElemName);
    AddElement(elem);
    m_oddeleniABlokMapyElem = ElementHandle(elem);
}

void TLesniCelek::vytvorOddeleniABlokMapy()
{
    UvolniOddeleniABlokMapy();
    m_oddeleniABlokMapy.emplace();
    if (AdresarMapy().trimmed().isEmpty()) return;
    QStringList list;
    QHash<QString, QString> blocks;  // compartment -> its (first) block
    QSet<QString> told;              // compartment and further block, each told once
    for (const QString& table : TabulkyMapy()) {
        const QString block = BlockOf(table);
        std::unique_ptr<dx::tables::TTable> t = OpenTableFileReadOnly(table);
        dx::tables::TField* odd = t ? t->FindField(QStringLiteral("ODDELENI")) : nullptr;
        if (!odd) {
            Say(kNotOpened + QLatin1Char(' ') + table);
            continue;
        }
        try {
            for (t->First(); !t->Eof(); t->Next()) {
                const QString number = odd->AsString().trimmed();
                if (number.isEmpty()) continue;
                const auto listed = blocks.constFind(number);
                if (listed == blocks.constEnd()) {
                    blocks.insert(number, block);
                    PridejDoSerazenehoSeznamu(list, number + QLatin1Char('=') + block);
                } else if (*listed != block && !told.contains(number + QLatin1Char('\n') + block)) {
                    told.insert(number + QLatin1Char('\n') + block);
                    Say(QStringLiteral("Oddeleni ") + number + QString::fromUtf8(" je zároveň v bloku ")
                        + block + QStringLiteral(" i v bloku ") + *listed);
                }
            }
        } catch (const std::exception&) {
            // A damaged table: what it gave so far stays.
            Say(kNotOpened + QLatin1Char(' ') + table);
        }
    }
    m_oddeleniABlokMapy = list;
    UlozSeznam(m_oddeleniABlokMapy, AuxFile("OddBlMap.KVR"));
    TStringListElement* elem = TStringListElement::CreateFromStringList(list);
    elem->SetName(kElemName);
    AddElement(elem);
    m_oddeleniABlokMapyElem = ElementHandle(elem);
}

QString TLesniCelek::BlokMapyDleOddeleni(qint32 Odd)
{
    const QStringList& list = OddeleniABlokMapy();
    const QString plain = QString::number(Odd);
    const QString found = ValueOfName(list, plain);
    if (!found.isEmpty()) return found;
    return ValueOfName(list, CisloOddeleniVSeznamu(plain));
}

// ---- stand groups --------------------------------------------------------------------------------

void TLesniCelek::DrzOddDilPorSkABlokMapy(TOddDilPorSkABlokMapyMN* set)
{
    if (TElement* old = ElementFromHandle(m_oddDilPorSkABlokMapy); old && old != set && IndexOf(old) >= 0)
        FreeElement(old);
    while (TElement* e = FindElementName(kSetName)) {
        if (e == set) break;
        FreeElement(e);
    }
    if (IndexOf(set) < 0) AddElement(set);
    m_oddDilPorSkABlokMapy = ElementHandle(set);
}

TOddDilPorSkABlokMapyMN* TLesniCelek::OddDilPorSkABlokMapy()
{
    auto* set = dynamic_cast<TOddDilPorSkABlokMapyMN*>(ElementFromHandle(m_oddDilPorSkABlokMapy));
    if (set && IndexOf(set) >= 0) return set;
    NactiOddDilPorSkABlokMapy();
    return dynamic_cast<TOddDilPorSkABlokMapyMN*>(ElementFromHandle(m_oddDilPorSkABlokMapy));
}

bool TLesniCelek::OddDilPorSkABlokMapyExistuje() const
{
    const QString file = AuxFile("OddSkBlMap.KVR");
    return !file.isEmpty() && QFileInfo::exists(dx::paths::resolve(file));
}

void TLesniCelek::NactiOddDilPorSkABlokMapy()
{
    TpolozkaSeznamuCelku* item = PolozkaSeznamuCelkuOdkudPochazi();
    const QString kind = item ? RemoveSpaces(item->TypMapyLHP_St_SC).toUpper() : QString();
    // A loaded file gives the set when its root is one.
    auto load = [this](const char* name) {
        std::unique_ptr<TElement> root(LoadOwnerEntityFile(dx::paths::resolve(AuxFile(name)), true));
        auto* set = dynamic_cast<TOddDilPorSkABlokMapyMN*>(root.get());
        if (!set) return false;
        (void)root.release();
        set->SetName(kSetName);
        DrzOddDilPorSkABlokMapy(set);
        return true;
    };
    if (OddDilPorSkABlokMapyExistuje() && kind == QLatin1String("KAVRA") && load("OddSkBlMap.KVR")) return;
    const QString ours = AuxFile("OddSkBlMapTP.KVR");
    if (ours.isEmpty() || !QFileInfo::exists(dx::paths::resolve(ours)) || kind != QLatin1String("ORVIK")
        || !load("OddSkBlMapTP.KVR"))
        vytvorOddDilPorSkABlokMapy();
}

void TLesniCelek::vytvorOddDilPorSkABlokMapy()
{
    auto* set = new TOddDilPorSkABlokMapyMN();
    set->SetName(kSetName);
    DrzOddDilPorSkABlokMapy(set);
    if (AdresarMapy().trimmed().isEmpty()) return;

    // The rows of every table, each distinct row once per table, sorted as
    // the index has always been ordered.
    std::vector<TMapRow> rows;
    int running = 0;
    for (const QString& table : TabulkyMapy()) {
        const QString dir = BlockOf(table).left(500);
        std::unique_ptr<dx::tables::TTable> t = OpenTableFileReadOnly(table);
        auto field = [&t](const char* name) { return t ? t->FindField(QLatin1String(name)) : nullptr; };
        dx::tables::TField* odd = field("ODDELENI");
        dx::tables::TField* dilec = field("DILEC");
        dx::tables::TField* porost = field("POROST");
        dx::tables::TField* skupina = field("SKUPINA");
        if (!odd || !porost || !skupina) {
            Say(kNotOpened + QLatin1Char(' ') + table);
            continue;
        }
        QSet<QString> seen;
        try {
            for (t->First(); !t->Eof(); t->Next()) {
                const QString oddText = odd->AsString().trimmed();
                const QString dil = (dilec ? dilec->AsString() : porost->AsString()).trimmed();
                const QString por = dilec ? porost->AsString().trimmed() : QStringLiteral("-");
                const QString psk = skupina->AsString();
                const QString distinct
                    = oddText + QLatin1Char('\n') + dil + QLatin1Char('\n') + por + QLatin1Char('\n') + psk;
                if (seen.contains(distinct)) continue;
                seen.insert(distinct);
                ++running;
                TMapRow row;
                if (!CompartmentNumber(oddText, row.odd)) {
                    Say(QString::fromUtf8("Nejdou uložit data z P0110 - ODD=") + oddText
                        + QStringLiteral(" Dil=") + dil + QStringLiteral(" Por=") + por
                        + QStringLiteral(" PSK=") + psk);
                    continue;
                }
                row.dil = dil.left(2);
                row.por = por.left(2);
                row.psk = RemoveSpaces(psk).left(20);
                row.dir = dir;
                row.running = running;
                rows.push_back(std::move(row));
            }
        } catch (const std::exception&) {
            Say(kNotOpened + QLatin1Char(' ') + table);
        }
    }
    std::sort(rows.begin(), rows.end(), [](const TMapRow& a, const TMapRow& b) { return a.Key() < b.Key(); });
    for (const TMapRow& row : rows) {
        auto* e = new TOddDilPorSkABlokMapy();
        e->m_c.FSOdd = row.odd;
        e->m_texts.Set(TOddDilPorSkABlokMapy::kSDil, row.dil);
        e->m_texts.Set(TOddDilPorSkABlokMapy::kSPor, row.por);
        e->m_texts.Set(TOddDilPorSkABlokMapy::kSPsk, row.psk);
        e->m_texts.Set(TOddDilPorSkABlokMapy::kSDirOrviku, row.dir);
        set->AddElement(e);
    }
    smrskniOddDilPorSkABlokMapy();
    if (const QString file = AuxFile("OddSkBlMapTP.KVR"); !file.isEmpty())
        SaveEntityFileWithBackups(set, dx::paths::resolve(file), 0);
}

void TLesniCelek::smrskniOddDilPorSkABlokMapy()
{
    auto* set = dynamic_cast<TOddDilPorSkABlokMapyMN*>(ElementFromHandle(m_oddDilPorSkABlokMapy));
    if (!set) return;
    using E = TOddDilPorSkABlokMapy;
    auto text = [](E* e, quint16 cell) { return e->m_texts.Get(cell); };
    auto name = [&](E* e) {
        e->SetName(ElementName(e->m_c.FSOdd, text(e, E::kSDil), text(e, E::kSPor), text(e, E::kSPsk)));
    };
    std::vector<E*> all;
    for (int i = 0; i < set->Count(); ++i)
        if (E* e = set->At(i)) all.push_back(e);
    for (E* e : all) name(e);
    // Runs of one compartment: drawn wholly in one block, the run becomes
    // its first element standing for the whole compartment.
    for (size_t i = 0; i < all.size();) {
        size_t end = i + 1;
        bool oneBlock = true;
        while (end < all.size() && all[end]->m_c.FSOdd == all[i]->m_c.FSOdd) {
            oneBlock = oneBlock && text(all[end], E::kSDirOrviku) == text(all[i], E::kSDirOrviku);
            ++end;
        }
        if (oneBlock) {
            for (quint16 cell : {E::kSDil, E::kSPor, E::kSPsk})
                all[i]->m_texts.Set(cell, QStringLiteral("*"));
            name(all[i]);
            for (size_t k = i + 1; k < end; ++k) set->FreeElement(all[k]);
        }
        i = end;
    }
    std::vector<TElement*> order;
    for (int i = 0; i < set->Count(); ++i) order.push_back(set->Get(i));
    std::stable_sort(
        order.begin(), order.end(), [](TElement* a, TElement* b) { return a->GetName() < b->GetName(); });
    set->PreradPrvky(order);
}

QString TLesniCelek::BlokMapyDleOddDilPorSk(
    qint32 Odd, const QString& DIL, const QString& POR, const QString& PSK)
{
    TOddDilPorSkABlokMapyMN* set = OddDilPorSkABlokMapy();
    if (!set || set->Count() == 0) return QString();
    TpolozkaSeznamuCelku* item = PolozkaSeznamuCelkuOdkudPochazi();
    const bool kavra = item && item->TypMapyLHP_St_SC == QLatin1String("Kavra");
    auto exactly = [set](const QString& key) -> TOddDilPorSkABlokMapy* {
        auto* e = dynamic_cast<TOddDilPorSkABlokMapy*>(set->FindElementName(key));
        return e && e->GetName() == key ? e : nullptr;
    };
    auto lookUp = [&](const QString& dil, const QString& por, const QString& psk) -> QString {
        TOddDilPorSkABlokMapy* e = exactly(ElementName(Odd, dil, por, psk));
        // Tables without DILEC gave the stand code as the sub-compartment
        // and "-" as the stand.
        if (!e) e = exactly(kElementPrefix + RemoveSpaces(Number4(Odd) + dil + QLatin1Char('-') + psk));
        if (!e) return QString();
        if (!kavra) return e->m_texts.Get(TOddDilPorSkABlokMapy::kSDirOrviku);
        QString dir = e->m_texts.Get(TOddDilPorSkABlokMapy::kSDirKavru);
        if (dir.startsWith(QLatin1Char('*'))) dir = AdresarMapy() + dir.mid(1);
        return dir;
    };
    const QString whole = lookUp(QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*"));
    return whole.isEmpty() ? lookUp(DIL, POR, PSK) : whole;
}

// ---- the map link of compartments read -------------------------------------------------------

void TLesniCelek::PripojSkupinyZMapy(TOddeleni& c)
{
    if (!PolozkaSeznamuCelkuOdkudPochazi()) return;
    const QString block = BlokMapyDleOddeleni(c.ODD());
    if (block.isEmpty()) return;
    const QString table = QDir(block).filePath(QStringLiteral("DET.BLK/P0110.DBF"));
    try {
        AddMapSkupinyToOddeleni(table, c);
    } catch (const std::exception&) {
        Say(kNotOpened + QLatin1Char(' ') + table);
    }
}
