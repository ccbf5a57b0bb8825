/*
 * Parses a text style file into a list of styles and finds a style by its text kind. LoadFile
 * reads the bytes and hands them to Load, which decodes them, goes through them line by line and
 * takes the key=value pairs between [STYL] and [END]. Load only gathers the problems; LoadFile
 * shows them. Both empty the two lists first, so a pointer from GetStyleOfCode must not be kept
 * across a load.
 */
#include "gis/render/symbols/textstyles.h"

#include "gis/render/symbols/symboltext.h"
#include "platform/ui/userinteraction.h"

#include <QFile>

namespace {

// A decimal number written with a point or a comma: as written, then with
// the separator swapped.
bool ToReal(const QString& text, double& value)
{
    bool ok = false;
    value = text.toDouble(&ok);
    if (ok) return true;
    QString swapped = text;
    for (QChar& c : swapped) {
        if (c == u'.')
            c = u',';
        else if (c == u',')
            c = u'.';
    }
    value = swapped.toDouble(&ok);
    if (!ok) value = 0;
    return ok;
}

// Only the first letter counts, in either case: "m" gives 2 and "S" gives 0. An empty or unknown
// value gives 1, as D does, and is not told as a problem.
quint8 ModeOfLetter(const QString& value)
{
    const QString v = value.trimmed().toUpper();
    if (v.startsWith(u'M')) return 2;
    if (v.startsWith(u'D')) return 1;
    if (v.startsWith(u'S')) return 0;
    return 1;
}

}  // namespace

void TTextStyles::LoadFile(const QString& fileName)
{
    m_styles.clear();
    m_problems.clear();
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return;
    Load(f.readAll(), fileName);
    if (!m_problems.isEmpty()) dx::ui::ui().message(m_problems.join(u'\n'), dx::ui::MessageKind::Warning);
}

void TTextStyles::Load(const QByteArray& bytes, const QString& fileName)
{
    m_styles.clear();
    m_problems.clear();
    const QString text = DecodeSymbolText(bytes);
    const QStringList lines = text.split(u'\n');
    bool inStyle = false;
    TTextStyle style;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        const int eq = line.indexOf(u'=');
        if (eq < 0) {
            const QString tag = line.toUpper();
            if (tag == u"[STYL]") {
                inStyle = true;
                // A second [STYL] before [END] drops what was gathered so far, and a style still
                // open at the end of the text is not added.
                style = TTextStyle();
            } else if (tag == u"[END]" && inStyle) {
                m_styles.push_back(style);
                inStyle = false;
            }
            continue;
        }
        if (!inStyle) continue;
        const QString key = line.left(eq).trimmed().toUpper();
        const QString value = line.mid(eq + 1).trimmed();
        bool ok = true;
        auto integer = [&](int& field) {
            // The number goes through a local, as toInt returns 0 on failure and would overwrite
            // the field.
            const int v = value.toInt(&ok);
            if (ok) field = v;
        };
        auto real = [&](double& field) {
            double v = 0;
            ok = ToReal(value, v);
            if (ok) field = v;
        };
        if (key == u"NAZEV")
            style.Nazev = value;
        else if (key == u"DRUH")
            integer(style.Druh);
        else if (key == u"REZIM")
            style.RezimTextu = ModeOfLetter(value);
        else if (key == u"FONT")
            integer(style.Font);
        else if (key == u"VYSKA")
            real(style.Vyska);
        else if (key == u"SIRKA")
            real(style.KoefSirky);
        else if (key == u"SKLON")
            real(style.Sklon);
        else if (key == u"ROZESTUPY")
            real(style.Rozestupy);
        else if (key == u"BARVA")
            integer(style.Barva);
        else if (key == u"DRUHCARY")
            integer(style.DruhCary);
        else if (key == u"SILAPERA")
            real(style.SilaPera);
        // An unknown key leaves ok true and is passed over silently. Value and key go in by one
        // arg call, so a "%4" within the value is not replaced by the key.
        if (!ok)
            m_problems << QStringLiteral("%1, řádek %2: hodnota „%3“ klíče %4 není číslo, řádek je vynechán.")
                              .arg(fileName)
                              .arg(i + 1)
                              .arg(value, key);
    }
}

const TTextStyle* TTextStyles::GetStyleOfCode(int aValue) const
{
    for (const TTextStyle& s : m_styles)
        if (s.Druh == aValue) return &s;
    return nullptr;
}
