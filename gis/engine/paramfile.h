#pragma once
// The reader of parameter files: sectioned text files (code page 1250, or
// UTF-8 when the bytes are valid UTF-8: DecodeText) of
//
//   [SECTION]          a section; the name trimmed and upper-cased
//   NAME = value       a parameter; the name trimmed and upper-cased, the
//                      value (at most 250 characters) trimmed, case kept
//   ; comment
//
// Blanks and NUL characters around a line do not count; an empty line
// yields nothing. A section name holding "[" runs over one "]" to the next,
// so "[A[1]B]" names the section A[1]B. A line without "=" is a parameter
// with the whole line as its name and an empty value; a line whose "="
// stands beyond the 253rd character yields only its name, as no parameter.
//
// Readers walk a file with DejRadek until the section that ends their block
// or the last line, compare names upper-cased and convert values with the
// Dej...Parametr functions; the symbol libraries read theirs with the line
// as a value (DejRadek()), Konec and one step back (VratRadek) to look ahead.
#include <QByteArray>
#include <QString>
#include <QStringList>

class TCteniParametru {
public:
    // Opens the file (read only; a symbolic link is refused) and reads the
    // first line ahead. OKej: the file opened and is not empty. An empty name
    // opens nothing (OKej false, ChybaParametru stays true).
    TCteniParametru(const QString& JmSouboru, bool& OKej);
    // Reads the bytes as the file's contents (OKej: not empty).
    TCteniParametru(const QByteArray& bytes, bool& OKej);
    virtual ~TCteniParametru() = default;

    // The text of the bytes: UTF-8 when they are valid UTF-8, otherwise
    // code page 1250 (the files of older installations).
    static QString DecodeText(const QByteArray& bytes);

    // Hands out the next line, classified: JeToParametr for a parameter line
    // (NazevParametru, HodnotaParametru), JeToInfo for a section
    // (HodnotaParametru the section's name); PosledniRadek when no line
    // follows. Past the last line it hands out empty lines with PosledniRadek.
    void DejRadek(bool& JeToParametr, bool& JeToInfo, bool& PosledniRadek, QString& NazevParametru,
        QString& HodnotaParametru);

    struct Radek {
        bool JeToParametr = false;
        bool JeToInfo = false;  // a section line
        bool PosledniRadek = false;
        QString NazevParametru;
        QString HodnotaParametru;
    };
    // The same line as a value.
    Radek DejRadek();
    // True once every line has been handed out.
    bool Konec() const { return m_next >= m_lines.size(); }
    // Steps back so that the line last handed out comes again (once per
    // line handed out; before the first line it does nothing). Hodnota keeps
    // the value of the line last read until that line is read again.
    void VratRadek();

    // The current value (Hodnota) converted. Booleans: true when its first
    // character, upper-cased, is 1, A, J, T or Y. Numbers: characters other
    // than the signs, the digits and the point are skipped, then the longest
    // run of them is read ("2.5mm" is 2.5; a comma between digits stands for
    // the point, "0,5" is 0.5); one that does not read gives 0 and sets
    // ChybaParametru, one that reads clears it.
    bool DejBooleanParametr() const;
    double DejRealParametr();
    double DejExtendedParametr();
    int DejLongIntParametr();
    bool BylaChybaParametru() const { return ChybaParametru; }

    // The readers of the symbol libraries: an integer, without touching
    // ChybaParametru (0 when none reads), and a Boolean found by skipping
    // to the first of 0, 1, A, F, N, T in either case (1, A, T are true).
    int DejIntParametr() const;
    bool DejBoolParametr() const;

    int CisloRadku = 0;     // number of the line last handed out
    QString Hodnota;        // the last parameter's value or section's name
    bool SouborOK = false;  // the file opened and is not empty
    bool ChybaParametru = true;

private:
    QStringList m_lines;
    int m_next = 0;  // index of the line read ahead

    void Open(const QByteArray& bytes, bool& OKej);
};
