#pragma once
// Readers of the institute's exchange files (".FST"): the data files
// (LHC.FST, PP.FST, PSK.FST, BZL.FST, JP.FST, Maj.FST) and the code-list
// files (Cis_051.FST ... Cis_055.FST). Each file describes its columns in a
// header; a reader hands out one row at a time as the values of the named
// items of NosicHlavicka, in header order, so that the import and the code
// lists find them by column name.
//
// Data file (8-bit text in code page 1250, lines ended by CR LF; a bare LF
// is taken as well):
//   line 1            its first character separates the values of a row
//   line 2            its first character separates several values of one field
//   line 3            the number of columns N
//   lines 4 .. N+3    the column names (kept upper-cased)
//   line N+4          the number of data rows R
//   then R rows       N values separated by the separator
//
// Every row must hold exactly N values on its line: a row whose line ends
// before its last value, or whose line holds more values than columns, a
// value longer than 2000 characters, a header without a separator or with a
// count that is not a number, a file whose rows are fewer or more than its
// header's count, and a file name that is a symbolic link (no data file is
// read through a link: dx::paths::isLink) are faults. A fault ends the
// reading of that file (the reader is at its end from then on) and is kept
// as one message that names the file and the line (Chyba); the reader
// never reads past the file.
//
// Code-list file: line 1 the list's name, line 2 N, N column names, then a
// line whose first character is the separator, a line with R, and R rows.
#include "forest/storage/settings.h"
#include "platform/errors/exception.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TStringElement;
class TStringListElement;

// A header of a code-list file that cannot be read (a count that is not a
// number, a file cut short in its header); the message names the file and
// the line.
class EExchangeHeader : public Exception {
public:
    using Exception::Exception;
};

// The columns the import knows, by number (GetStringPodleHodnotyVListu).
enum : int {
    kFstLHC_KOD = 0,
    kFstLHC_NAZ = 1,
    kFstLHP_OD = 2,
    kFstLHP_DO = 3,
    kFstODD = 7,
    kFstDIL = 8,
    kFstPOR = 9,
    kFstPSK = 22,
    kFstETAZ = 37,
    kFstDR_ZKR = 62,
    kFstHMOT = 76,
    kFstBZL = 82,
    kFstJP = 87,
    kFstKnownColumns = 119
};
// The name of a known column (0 .. 118); empty for any other number.
QString FstKnownColumnName(int number);

class TPrenasecZeStandarduData {
public:
    // Opens the file and reads its header. A file that cannot be opened or
    // whose first line cannot be read gives an empty reader (N = 0, R = -1,
    // at its end at once, no fault). A damaged header leaves the reader at
    // its end with the fault in Chyba.
    explicit TPrenasecZeStandarduData(const QString& path);
    ~TPrenasecZeStandarduData();
    TPrenasecZeStandarduData(const TPrenasecZeStandarduData&) = delete;
    TPrenasecZeStandarduData& operator=(const TPrenasecZeStandarduData&) = delete;

    // The end of the rows is decided by the row count alone.
    bool konecJenDleRadku = false;
    // A row is read only up to its ODD value; the rest of its line is
    // skipped (the values after ODD keep those of the row before).
    bool cistJenPoODD = false;

    QString OddelovacPropert;
    QString OddelovacMeziNasobnymiHodnotami;
    int PocetHodnotHlavicky = 0;
    int PocetDatovychRadku = -1;
    // The number of the row last read, from 1; 0 before the first row and
    // after each repositioning.
    int CisloNactenehoRadku = 0;
    // Byte offset from the start of the file of the row last read.
    qint64 SeekRadku = 0;
    QString CtenyStr;
    char CtenyChar = ' ';

    // One named value per column, in header order; after each row the
    // row's values. Owned by the reader.
    TStringListElement* NosicHlavicka() const { return m_nosic.get(); }

    // Reads the next row into NosicHlavicka; nothing at the end.
    void NactiRadek();
    // No further row can be read (or the file has a fault).
    bool Konec() const;
    // The ODD value of the row last read as an integer (0 when it is not a
    // plain number); 32000 at the end.
    int CisloOddeleni() const;
    // The row's value of a known column; empty when the file lacks it.
    QString GetStringPodleHodnotyVListu(int known) const;
    // The row's value at a position of the header (0 .. N-1).
    const QString& Hodnota(int position) const;
    // The position among the header's columns of a known column; -1.
    int PoradiHodnotyVListu(int known) const;

    // The rest of the current line (without its CR LF).
    QString readLnZChar();
    void nactiFCtenyChar();
    char nactiChar1();
    // Fills the buffer from the file position of the next character.
    void nactiBuf();
    // Moves to the byte offset (a row's SeekRadku; -1: the end of the file),
    // sets the row count to 0, fills the buffer and reads the row there. A
    // fault found before is forgotten: rows are read anew from there.
    void PresunNa(qint64 offset);

    // The fault that ended the reading ("Soubor ..., řádek n: ..."); empty.
    QString Chyba() const { return m_chyba; }
    // The line of the file (from 1) on which the row last read starts.
    qint64 CisloRadkuSouboru() { return LineAt(SeekRadku); }
    QString Cesta() const { return m_path; }
    qint64 VelikostSouboru() const { return m_size; }

private:
    static constexpr int kBuffer = 8000;
    static constexpr int kMaxValue = 2000;
    // The next byte, -1 at the end of the file (the position still moves).
    int Next();
    int Peek();
    // One line of the header (without CR LF); false at the end of the file.
    bool HeaderLine(QByteArray& line);
    void Fault(qint64 at, const QString& why);
    qint64 LineAt(qint64 offset);
    void ReadHeader();
    QString Decode(const QByteArray& bytes) const;
    // The text is what the bytes decode to.
    static bool SameText(const QString& text, const QByteArray& bytes);
    // The rest of the current line (without its CR LF) into rest, or
    // passed over (null).
    void RestOfLine(QByteArray* rest);

    QString m_path;
    QFile m_file;
    qint64 m_size = 0;
    QByteArray m_buf;
    qint64 m_bufStart = 0;  // the file position of the buffer's first byte
    int m_bufIdx = 0;       // the next byte in the buffer
    int m_bufLen = 0;       // the bytes the last fill delivered
    qint64 m_pos = 0;       // the file position of the next byte
    char m_sep = ';';
    qint64 m_dataStart = 0;
    // Rows are counted from the first one (not after a repositioning), so
    // their number can be checked against the header's count.
    bool m_fromStart = true;
    bool m_broken = false;
    int m_oddIndex = -1;
    QString m_chyba;
    std::unique_ptr<TStringListElement> m_nosic;
    std::vector<TStringElement*> m_values;
    std::vector<QString> m_texts;  // the same values, for the import
    std::vector<int> m_known;      // kFstKnownColumns places
    QByteArray m_value;
};

class TPrenasecZeStandarduCiselnik {
public:
    // Opens the file and reads its header. A file that cannot be opened or
    // read gives an empty reader (N = 0, R = -1). Raises EExchangeHeader
    // when a count is not a number or the header is cut short, and when
    // the file name is a symbolic link (nothing is read through it).
    explicit TPrenasecZeStandarduCiselnik(const QString& path);
    ~TPrenasecZeStandarduCiselnik();

    QString JmenoCiselniku;
    QString OddelovacPropert;
    int PocetHodnotHlavicky = 0;
    int PocetDatovychRadku = -1;
    int CisloNactenehoRadku = 0;
    QString CtenyStr;
    char CtenyChar = ' ';
    TStringListElement* NosicHlavicka() const { return m_nosic.get(); }

    // Reads the next row. A row with another number of values than columns
    // is told "Chybná délka řádku " with its last value in quotes; its
    // values are not kept (every value of NosicHlavicka is empty) and
    // ChybnyRadek is true, so that no half row is taken for a whole one.
    // A row may end with one surplus separator.
    void NactiRadek();
    bool Konec() const { return CisloNactenehoRadku > PocetDatovychRadku; }
    bool ChybnyRadek() const { return m_chybny; }

private:
    bool Line(QByteArray& line);
    QFile m_file;
    QString m_path;
    int m_line = 0;
    bool m_chybny = false;
    std::unique_ptr<TStringListElement> m_nosic;
};

// The exchange-file folder the user picks ("Vyhledej adresář IS Kvo ."),
// starting from dvx.ini [DATABASE] IS_KVO (a folder that does not exist:
// "C:\"); the choice is written back there. chooser: (caption, start
// folder, file mask) -> the folder or "NicSeNevybralo". Answers
// "NicSeNevybralo" when nothing was chosen (the key then stays).
QString AskKvoDirectory(const TDataDirectoryChooser& chooser);
