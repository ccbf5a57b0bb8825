/*
 * Holds the numbered message texts of the dialect and builds its exceptions from them. Compiler
 * and run-time errors have separate tables, so one number can mean two things: 3 is a syntax error
 * in the first and a type mismatch in the second. The public constructors look their text up and
 * hand it to the protected TLangError constructor, which stores number and line.
 */
#include "script/block/errors.h"

#include <array>

namespace {

// Both tables hold texts of at most 75 characters; empty entries are never
// raised.
constexpr std::array<const char*, 25> kCompilerTexts = {
    "",
    "Očekávám ",
    "Zde nesmí být ",
    "Chyba v syntaxi",
    "Není povoleno použití proměnné volané odkazem",
    "Příliš mnoho proměnných",
    "Není ordinální typ",
    "Nepovolený typ",
    "Typová neshoda",
    "Nedává ukazatel na prvek",
    "Neznámý typ",
    "Proměnná již existuje",
    "Properta již byla zadána",
    "Neznámý nástroj",
    "Properta neexistuje",
    "Neznámý identifikátor",
    "Neuzavřený řetězec",
    "Neočekávaný konec souboru",
    "Příliš mnoho parametrů",
    "Kolize mezi NameDivider a OwnerDivider",
    "Tento znak není povolen: ",
    "Identifikátor byl již použit",
    "",
    "",
    "",
};

// A text's index is its error number, so the order must match the RunErr constants; a new text
// takes an empty slot.
constexpr std::array<const char*, 26> kRunTimeTexts = {
    "",
    "Nevyčíslitelný výraz",
    "Nevyjádřitelná proměnná",
    "Typová neshoda",
    "Objekt není TElement",
    "Špatné jméno property",
    "Prvek neexistuje",
    "Přiřazení nelze provést",
    "Input musí být prvek nikoliv hodnota",
    "Není zadaný žádný nástroj",
    "Není boolean",
    "Není ordinární typ",
    "Vnitřní chyba",
    "Špatný typ pro case",
    "Objekt není TEntity",
    "Nepoužitelný typ property",
    "Příliš hluboké vnoření bloků a volání",
    "Běh programu byl zastaven",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
};

template <std::size_t N> QString TextOf(const std::array<const char*, N>& table, int n)
{
    // The negative test comes before the cast to an unsigned type. For this table size, N itself
    // is already outside: 26 gives an empty string for the run-time texts.
    if (n < 0 || static_cast<std::size_t>(n) >= N) return QString();
    return QString::fromUtf8(table[static_cast<std::size_t>(n)]);
}

}  // namespace

QString CompilerErrorText(int n) { return TextOf(kCompilerTexts, n); }

QString RunTimeErrorText(int n) { return TextOf(kRunTimeTexts, n); }

TLangError::TLangError(int aErrorNum) : TLangError(RunTimeErrorText(aErrorNum), aErrorNum, -1) { }

TLangError::TLangError(const QString& message, int errorNumber, int line)
    : Exception(message), m_errorNumber(errorNumber), m_line(line)
{
}

TCompilerError::TCompilerError(int aErrorNum, int aLine, int aPos, const QString& StToAdd)
    : TLangError(CompilerErrorText(aErrorNum) + StToAdd, aErrorNum, aLine), m_position(aPos)
{
}
