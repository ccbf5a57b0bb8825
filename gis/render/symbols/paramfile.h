#pragma once
// The sectioned parameter files the symbol libraries are written in:
// section lines (a name in square brackets), parameter lines (a name, "="
// and a value) and comment lines starting with ";". The reader hands the
// lines out one by one, classified, and converts the value of the last
// parameter line.
#include <QByteArray>
#include <QString>
#include <QStringList>

class TCteniParametruSymbolu {
public:
    // The file's bytes (Windows-1250 or UTF-8, symboltext.h).
    explicit TCteniParametruSymbolu(const QByteArray& bytes);
    // Reads a whole file; SouborOK is false when it does not open or is
    // empty.
    static TCteniParametruSymbolu FromFile(const QString& fileName);

    bool SouborOK() const { return m_ok; }
    // True once every line has been handed out.
    bool Konec() const { return m_next >= m_lines.size(); }
    // The number of the line last handed out (0 before the first).
    int CisloRadku() const { return m_next; }

    struct Radek {
        bool JeToParametr = false;
        bool JeToInfo = false;  // a section line
        bool PosledniRadek = false;
        QString NazevParametru;    // upper-cased
        QString HodnotaParametru;  // a section's upper-cased name, or the value
    };
    // Hands out the next line; at the end an empty line that is the last.
    Radek DejRadek();
    // Goes back to the line before the last one handed out (one look
    // ahead).
    void VratRadek();

    // Conversions of the current value.
    double DejRealParametr();
    int DejLongIntParametr();
    int DejIntParametr() const;
    bool DejBoolParametr() const;
    bool BylaChybaParametru() const { return m_chyba; }
    const QString& Hodnota() const { return m_hodnota; }

private:
    QStringList m_lines;
    int m_next = 0;
    bool m_ok = false;
    bool m_chyba = true;
    QString m_hodnota;
};
