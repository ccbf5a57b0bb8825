#pragma once
// The named text styles of Styly.txt: each serves one text kind with its
// height mode, font, height, width factor, slant, spacing, colour index,
// line kind and pen width.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

struct TTextStyle {
    QString Nazev;
    int Druh = 0;
    quint8 RezimTextu = 1;
    int Font = 0;
    double Vyska = 0;
    double KoefSirky = 0;
    double Sklon = 0;  // degrees
    double Rozestupy = 0;
    int Barva = 0;
    int DruhCary = 0;
    double SilaPera = 0;  // millimetres at the virtual scale
};

class TTextStyles {
public:
    // Reads a style file; a missing file gives no styles and no problem.
    // Every damaged line (a value that is no number) is told to the user,
    // with its line number, in one message after the file, and skipped:
    // the style keeps what its other lines give.
    void LoadFile(const QString& fileName);
    // The same from the file's bytes (Windows-1250 or UTF-8, symboltext.h), without telling the
    // user; fileName only names the file in the problems.
    void Load(const QByteArray& bytes, const QString& fileName = QStringLiteral("Styly.txt"));

    const std::vector<TTextStyle>& Styles() const { return m_styles; }
    bool IsEmpty() const { return m_styles.empty(); }
    // The first style serving the text kind, or nullptr.
    const TTextStyle* GetStyleOfCode(int aValue) const;
    // The damaged lines of the last load, one text each.
    const QStringList& Problems() const { return m_problems; }

private:
    std::vector<TTextStyle> m_styles;
    QStringList m_problems;
};
