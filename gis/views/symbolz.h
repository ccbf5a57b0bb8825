#pragma once
// The bitmap point symbols: pictures listed in the symbol directory's
// SymbolZ.xml, kept in the world's object model under the name "SymbolZ"
// and looked up by code by the renderers of notes and points.
#include "core/model/entity.h"

// One bitmap symbol: its picture file, the size of the box it is drawn in
// and the hot spot (X, Y) within it, in pixels. Its name reads as the
// code, " - " and the file name.
class TKavra_BMSymbol : public TOwnerEntity {
    KAVRA_CLASS(TKavra_BMSymbol, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TKavra_BMSymbol>& b);
    QString GetName() const override;

    QString FileName;
    QString Comment;
    qint32 code = 0;
    qint32 Width = 0;
    qint32 X = 0;
    qint32 Y = 0;
    qint32 Height = 0;
};

// The symbol set; its children are the symbols.
class TKavra_SymbolZ : public TOwnerEntity {
    KAVRA_CLASS(TKavra_SymbolZ, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TKavra_SymbolZ>& b);

    // The child at the index when it is a symbol, else none.
    TKavra_BMSymbol* GetSymbolZ(int index);
    // The symbol found last (none after a code no symbol has).
    TKavra_BMSymbol* ActualSymbol() const;
    // The first symbol of the code, which becomes the actual one; the
    // actual symbol answers at once when it has the code.
    TKavra_BMSymbol* DoFindCode(qint32 aCode);
    void SetFindCode(qint32 aCode) { DoFindCode(aCode); }

private:
    quint32 m_actual = 0;  // reference number: a symbol freed elsewhere is none
};

// Registers the symbol classes (once).
void RegisterSymbolZClasses();
