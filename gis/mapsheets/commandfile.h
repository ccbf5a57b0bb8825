#pragma once
// The command files of map sheets (".MSC", ".M3C"): each line sets a
// property of an entity or of one of its children, or runs a registered
// tool on an element the entity's path reaches; the line QUERYTEXTDLG lets
// the user edit the texts marked "?:". Used by the sheet filler after a
// sheet is filled.
//
//   line     := target "=" value | "QUERYTEXTDLG" | anything else (skipped)
//   target   := child "." property | property | tool class
//   value    := { prefix ":" } rest    prefix: "?" query, "!" evaluate,
//                                      "LIST" a list (with "!")
#include "core/tools/tool.h"

class TMSCInterpret : public TTool {
    KAVRA_CLASS(TMSCInterpret, TTool)
public:
    static void DescribeClass(TClassBuilder<TMSCInterpret>& b);
    // Over the command file of that name.
    static TMSCInterpret* CreateAll(const QString& fileName);
    QString NumberToPropertyName(int) override { return QString(); }
    // Nothing without Input; Output is Input. A missing file does nothing.
    void DoIt() override;

    TEntity* Entity() const { return dynamic_cast<TEntity*>(Input()); }
    // Interprets the bytes of a command file on the entity, line after line
    // (UTF-8, else the Windows code page; any line ending).
    void InterpretBytes(TEntity* entity, const QByteArray& bytes);
    // Interprets one line (numbered from 1) on the entity.
    void InterpretLine(TEntity* entity, const QString& line, int number);
    // The texts of the entity marked "?:" offered for editing.
    void QueryTexts(TEntity* entity);

private:
    void Report(int number, const QString& text);
};

void RegisterCommandFileClasses();
