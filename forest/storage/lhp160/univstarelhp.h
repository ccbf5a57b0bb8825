#pragma once
// LHP 160 plan files: fixed 160-character records, one file per district
// of a unit (<unit>.<district>V, e.g. 1234.05V), 8-bit text in code page
// 1250, and an optional description file per plan file (123405.tlh) of
// 801-byte records, one per run of lines of one sub-compartment.
//
// TUnivStareLHP is a forward-only cursor over one such file pair: the 65
// fixed fields of the current line are the text properties D1 ... D65
// (raw: nothing trimmed or converted; a field past the end of a short line
// reads empty or shortened; characters beyond column 160 are ignored), and
// the description record of the current sub-compartment is at hand.
//
// Calling order: set Soubor_LHP, Open, First; read the fields and call Next
// until Eof1. Eof1 becomes true only at the Next that finds no line left;
// the fields then still show the last line. An empty file is at its end
// right after Open/First.
//
// Damaged files: a line that is not a record (control characters other than
// a tab, a compartment number without a digit) ends the file's read there:
// the user is told once, as an error (the lines from there on are left
// out), naming the file and the line, and the cursor stands at the end with
// the last good line current. A description file whose size is not a whole
// number of records is not used (told once). A plan or description file
// whose name is a symbolic link is not read through it (dx::paths::isLink):
// the plan file then reads as empty and the user is told as an error, the
// description file is not used (told).
#include "core/model/entity.h"
#include "platform/ui/userinteraction.h"

#include <QByteArray>
#include <QString>

#include <array>

class TUnivStareLHP : public TOwnerEntity {
    KAVRA_CLASS(TUnivStareLHP, TOwnerEntity)
public:
    using TOwnerEntity::Load;  // the model-file reading, beside the plan file's own
    static void DescribeClass(TClassBuilder<TUnivStareLHP>& b);

    static constexpr int kFields = 65;
    static constexpr int kRecordWidth = 160;
    static constexpr int kPopisRecord = 801;
    static constexpr int kPopisLines = 9;
    static constexpr int kPopisLineBytes = 89;

    // Full path of the plan file; set before Open.
    QString Soubor_LHP;
    // Whether Open found the description file (and it is a whole number of
    // records).
    bool PopisFileExistuje() const { return m_popisExists; }

    // Opens the plan file and its description file and makes the first
    // line current. A plan file that cannot be read is told and reads as
    // empty.
    void Open();
    // Back to the first line (the description records from the first).
    void First();
    // The following line, or the end flag when there is none (or the line
    // is not a record).
    void Next();
    bool Eof1() const { return m_eof; }

    // The field n (1 ... 65) of the current line, as the file has it.
    QString D(int n) const;
    // The description line n (1 ... 9) of the current record; empty without
    // a description record.
    QString SPopis(int n) const;
    // The current line as read (at most 160 characters).
    QString Line() const;
    // 1-based number of the current line in its file; 0 before the first.
    int LineNumber() const { return m_lineNumber; }
    // The file's read ended at a line that is not a record.
    bool Damaged() const { return m_damaged; }

    // The place of the current line, for coming back to it (BackTo) while
    // the file stays open: nothing is read or told again.
    struct TMark {
        qsizetype next = 0, lineStart = 0, popisNext = 0, popisCurrent = -1;
        qint64 popisKey = -1;
        int lineLength = 0, lineNumber = 0;
        bool eof = true, damaged = false;
    };
    TMark Mark() const;
    void BackTo(const TMark& mark);

    // Silent: damaged lines and files end the read without telling the
    // user (a second pass over files already read and reported).
    void SetSilent(bool silent) { m_silent = silent; }

    // The integer of a field's digits (signs, dots and blanks dropped; 0
    // when there is none).
    int N(int field) const;

    // The district-file name "1234.05V" (no folder) split into the unit
    // code and the district number; false when either part is not a plain
    // decimal number or the name does not end in "V".
    static bool ParseLHP160FileName(const QString& fileName, int& unitCode, int& district);
    // The description file that goes with a plan file, in the plan file's
    // own folder: the plan file's name up to its first dot, the two
    // characters after the dot, ".tlh" (dots in the folder do not count;
    // either separator ends the folder).
    static QString PopisFileName(const QString& planPath);

private:
    void Load();
    void LoadPopis();
    void Tell(const QString& text, dx::ui::MessageKind kind = dx::ui::MessageKind::Warning) const;
    // Why the line is not a record; empty when it is.
    QString NotARecord(const char* line, int length) const;

    QByteArray m_data;     // the whole plan file
    qsizetype m_next = 0;  // where the next line starts
    qsizetype m_lineStart = 0;
    int m_lineLength = 0;  // significant bytes of the current line
    int m_lineNumber = 0;
    bool m_eof = true;
    bool m_damaged = false;
    bool m_silent = false;

    QByteArray m_popis;  // the whole description file
    bool m_popisExists = false;
    bool m_popisToldMissing = false;
    qsizetype m_popisNext = 0;  // the next record to take
    qsizetype m_popisCurrent = -1;
    qint64 m_popisKey = -1;
};

// Registers TUnivStareLHP as a script class.
void RegisterLhp160Classes();
