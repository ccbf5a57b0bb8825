// The item lists of the institute's exchange standard, read from INI
// sections of the unit's standard INI file.
#include "forest/unit/lesnicelek.h"

#include "core/values/values.h"
#include "forest/query/forestrecursors.h"
#include "platform/paths/paths.h"
#include "platform/ui/userinteraction.h"

#include <QFileInfo>

namespace {

const char* const kNotParadox = "Nevím jak byl načten lesní celek.";

}  // namespace

TElement* TLesniCelek::SeznamExportStandard()
{
    // The finished list becomes a child of the unit under this name, so a second call finds it
    // here and neither reads the INI file again nor warns.
    const QString name = QStringLiteral("SeznamExportStandard");
    if (TElement* held = FindElementName(name)) return held;
    if (m_jakBylNacten != QLatin1String("Vyr97-Paradox")
        && m_jakBylNacten != QLatin1String("Vyr98-Paradox")) {
        dx::ui::ui().message(QString::fromUtf8(kNotParadox), dx::ui::MessageKind::Warning);
        return nullptr;
    }
    QString file = dx::paths::besideProgram(QStringLiteral("UnivExp.ini"));
    if (!QFileInfo::exists(file)) {
        // The stored member itself is upper-cased, because the test below compares
        // case-sensitively. With "c:\std\qvt.ini" stored, it becomes "C:\STD\QVT.INI" and is the
        // file read; any other path leads to PHS.INI in the folder PHSNazev gives.
        m_adrStandardIniFile = m_adrStandardIniFile.toUpper();
        file = m_adrStandardIniFile.contains(QStringLiteral("\\QVT.INI"))
            ? m_adrStandardIniFile
            : PHSNazev() + QStringLiteral("\\PHS.INI");
    }
    TLesniStringListElement* list = nullptr;
    LoadIniSectionList(list, file, QStringLiteral("PolozkyStandardu_ExportDoStandardu"));
    // The name has to be set, since FindElementName at the top looks the list up by it on the next
    // call.
    list->SetName(name);
    AddElement(list);
    return list;
}

TElement* TLesniCelek::SeznamStandard(const QString& file)
{
    const QString upper = file.toUpper();
    static const QStringList kFiles
        = {QStringLiteral("PP"), QStringLiteral("BZL"), QStringLiteral("CPP"), QStringLiteral("CPB"),
            QStringLiteral("CPJ"), QStringLiteral("JP"), QStringLiteral("OST"), QStringLiteral("LHC")};
    // An unknown file name gives null without a message, before any lookup.
    if (!kFiles.contains(upper)) return nullptr;
    // "pp" gives "SeznamStandardPP_FST", which is also the script property's name; the INI section
    // read below is then "PolozkyStandardu" with the same "PP_FST" ending.
    const QString name = QStringLiteral("SeznamStandard") + upper + QStringLiteral("_FST");
    if (TElement* held = FindElementName(name)) return held;
    if (m_jakBylNacten != QLatin1String("Vyr97-Paradox")
        && m_jakBylNacten != QLatin1String("Vyr98-Paradox")) {
        // The lists of the code-list files and of BZL are asked for silently.
        if (upper != QLatin1String("BZL") && !upper.startsWith(QLatin1String("CP")))
            dx::ui::ui().message(QString::fromUtf8(kNotParadox), dx::ui::MessageKind::Warning);
        return nullptr;
    }
    TLesniStringListElement* list = nullptr;
    LoadIniSectionList(
        list, m_adrStandardIniFile, QStringLiteral("PolozkyStandardu") + upper + QStringLiteral("_FST"));
    list->SetName(name);
    AddElement(list);
    return list;
}
