// The compartment list of a unit and its side files.
//
// Only one compartment is in memory at a time, so the data set keeps the
// sorted numbers of all of them: each right-aligned to width 3 with blanks,
// so that "  5" < " 12" < "101". Building the list can mean a pass over the
// source, so with a catalogue item it is kept in the item's auxiliary
// folder and read back from there:
//
//   file           content
//   OddSezn.KVR    the compartment list
//   PPFST.KVR      start positions in PP.FST ("  5=120")
//   BZLFST.KVR     start positions in BZL.FST
//   JPFST.KVR      start positions in JP.FST
//
// Each file is an engine model file whose root is one TStringListElement
// holding one text item per line, in list order.
#include "forest/unit/lesnicelek.h"

#include "core/values/values.h"
#include "forest/catalogue/catalogueitem.h"
#include "forest/rules/rulesetfiles.h"
#include "forest/unit/unitsource.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

QString CisloOddeleniVSeznamu(const QString& number)
{
    const QString t = number.trimmed();
    return t.size() >= 3 ? t : QString(3 - t.size(), QLatin1Char(' ')) + t;
}

void PridejDoSerazenehoSeznamu(QStringList& list, const QString& line)
{
    auto less = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    auto it = std::lower_bound(list.begin(), list.end(), line, less);
    if (it != list.end() && it->compare(line, Qt::CaseInsensitive) == 0) return;
    list.insert(it, line);
}

QString TLesniCelek::AuxFile(const char* name) const
{
    TpolozkaSeznamuCelku* item = PolozkaSeznamuCelkuOdkudPochazi();
    if (!item || item->AdresarPomDat_SC.isEmpty()) return QString();
    return QDir(item->AdresarPomDat_SC).filePath(QString::fromLatin1(name));
}

const QStringList* TLesniCelek::SeznamOddeleni()
{
    if (!m_seznamOddeleni) NactiSeznamOddeleni();
    if (!m_seznamOddeleni) {
        ObnovNeboVytvorSeznamOddeleni();
        try {
            ulozCoMuzes();
        } catch (const std::exception& e) {
            // The list serves all the same; it is built again next time.
            dx::ui::ui().message(QString::fromUtf8(e.what()), dx::ui::MessageKind::Warning);
        }
    }
    return m_seznamOddeleni ? &*m_seznamOddeleni : nullptr;
}

void TLesniCelek::NilujANactiSeznamOddeleni()
{
    m_seznamOddeleni.reset();
    SeznamOddeleni();
}

void TLesniCelek::NactiSeznamOddeleni()
{
    const QString file = AuxFile("OddSezn.KVR");
    if (file.isEmpty()) {
        m_seznamOddeleni.reset();
        return;
    }
    NactiSeznamJakoOdd(m_seznamOddeleni, file, true);
}

void TLesniCelek::UlozSeznamOddeleni() { UlozSeznam(m_seznamOddeleni, AuxFile("OddSezn.KVR")); }

void TLesniCelek::ObnovNeboVytvorSeznamOddeleni()
{
    m_seznamOddeleni.reset();
    if (!FindUnitSourceDriver(TypDatLHP())) {
        dx::ui::ui().message(
            QString::fromUtf8("Neumím načíst seznam oddělení."), dx::ui::MessageKind::Warning);
        return;
    }
    TUnitSource* source = Source();
    if (!source) {
        // A read-only kind whose files cannot be read here has no
        // compartments to list; of a storage that writes none is known.
        if (!SourceAbilities().writes) m_seznamOddeleni.emplace();
        return;
    }
    QStringList list;
    for (const QString& odd : source->CompartmentNumbers())
        PridejDoSerazenehoSeznamu(list, CisloOddeleniVSeznamu(odd));
    m_seznamOddeleni = std::move(list);
}

void TLesniCelek::NactiSeznam1(std::optional<QStringList>& seznam, const QString& cestaAJmeno, bool sorted)
{
    seznam.reset();
    if (!PolozkaSeznamuCelkuOdkudPochazi() || cestaAJmeno.isEmpty() || !QFileInfo::exists(cestaAJmeno))
        return;
    std::unique_ptr<TElement> root(LoadOwnerEntityFile(cestaAJmeno, false));
    auto* entity = dynamic_cast<TEntity*>(root.get());
    if (!entity) return;  // unreadable: reported by the loader
    QStringList lines;
    if (auto* list = dynamic_cast<TStringListElement*>(entity)) {
        lines = list->CreateStringList();
    } else {
        for (int i = 0; i < entity->Count(); ++i)
            if (TElement* e = entity->Get(i)) lines.append(e->GetName());
    }
    if (sorted) {
        QStringList s;
        for (const QString& l : lines) PridejDoSerazenehoSeznamu(s, l);
        lines = std::move(s);
    }
    seznam = std::move(lines);
}

void TLesniCelek::NactiSeznamJakoOdd(
    std::optional<QStringList>& seznam, const QString& cestaAJmeno, bool sorted)
{
    NactiSeznam1(seznam, cestaAJmeno, false);
    if (!seznam) return;
    QStringList lines;
    for (const QString& line : *seznam) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString fixed = eq < 0 ? line : CisloOddeleniVSeznamu(line.left(eq)) + line.mid(eq);
        if (sorted)
            PridejDoSerazenehoSeznamu(lines, fixed);
        else
            lines.append(fixed);
    }
    seznam = std::move(lines);
}

void TLesniCelek::UlozSeznam(const std::optional<QStringList>& seznam, const QString& cestaAJmeno)
{
    if (!PolozkaSeznamuCelkuOdkudPochazi() || !seznam || cestaAJmeno.isEmpty()) return;
    TStringListElement root;
    for (const QString& line : *seznam) root.AddString(line);
    SaveEntityFileWithBackups(&root, cestaAJmeno, 0);
}

void TLesniCelek::nactiCoMuzes()
{
    if (!PolozkaSeznamuCelkuOdkudPochazi()) return;
    NactiSeznamOddeleni();
    NactiSeznamJakoOdd(m_seznamPPFST, AuxFile("PPFST.KVR"), true);
    NactiSeznamJakoOdd(m_seznamBZLFST, AuxFile("BZLFST.KVR"), true);
    NactiSeznamJakoOdd(m_seznamJPFST, AuxFile("JPFST.KVR"), true);
}

void TLesniCelek::ulozCoMuzes()
{
    if (!PolozkaSeznamuCelkuOdkudPochazi()) return;
    UlozSeznamOddeleni();
    UlozSeznam(m_seznamBZLFST, AuxFile("BZLFST.KVR"));
    UlozSeznam(m_seznamJPFST, AuxFile("JPFST.KVR"));
    UlozSeznam(m_seznamPPFST, AuxFile("PPFST.KVR"));
}
