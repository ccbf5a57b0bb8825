#pragma once
// Small tree walkers over forest records, each answering one question (how
// many elements of a class, sums and distinct values of a property, setting
// a property everywhere, deleting a class, grouping each entity's
// children), a named list of name-value texts read from an INI section, and
// two routines of the unit's tables and printed documents.
//
// Every walker processes every element once, the starting element
// included, before its children; it enters entities only. The caller
// creates a walker, sets its parameters and Input, runs DoIt and reads the
// result. Results start at zero (or empty) and are not reset by DoIt: a
// walker run twice accumulates.
#include "core/tools/grouping.h"
#include "core/tools/recursor.h"
#include "core/values/values.h"
#include "forest/codes/sqltable.h"

// Counts the elements of AClass (subclasses included).
class TPocetPrvku : public TRecursor {
    KAVRA_CLASS(TPocetPrvku, TRecursor)
public:
    static void DescribeClass(TClassBuilder<TPocetPrvku>& b);
    bool QGoInside(TElement*) override { return true; }
    bool QProcessBefore(TElement*) override { return true; }
    void Process(TElement* element) override;
    TElementClass AClass = nullptr;
    qint32 pocetElement = 0;
};

// Counts the elements of AClass that have no children (stands without storeys).
class TPocetHolin : public TPocetPrvku {
    KAVRA_CLASS(TPocetHolin, TPocetPrvku)
public:
    void Process(TElement* element) override;
};

// For each element of AClass: one for every owner of AEntiClass, and for
// every owner of another class one for each of its own owners of AEntiClass.
class TPocetPrvkuVEntite : public TRecursor {
    KAVRA_CLASS(TPocetPrvkuVEntite, TRecursor)
public:
    static void DescribeClass(TClassBuilder<TPocetPrvkuVEntite>& b);
    bool QGoInside(TElement*) override { return true; }
    bool QProcessBefore(TElement*) override { return true; }
    void Process(TElement* element) override;
    TElementClass AClass = nullptr;
    TElementClass AEntiClass = nullptr;
    qint32 pocetElement = 0;
};

// Sum of the property PropertaStr over the tree. A value that is not a
// number in the program's number format raises Exception and ends the walk.
class TSumaPodleProperty : public TRecursor {
    KAVRA_CLASS(TSumaPodleProperty, TRecursor)
public:
    static void DescribeClass(TClassBuilder<TSumaPodleProperty>& b);
    bool QGoInside(TElement*) override { return true; }
    bool QProcessBefore(TElement*) override { return true; }
    void Process(TElement* element) override;
    QString PropertaStr;
    double Suma = 0;
};

// The tending and thinning areas (TV_P, PRO_P) of the elements whose VEK is
// at most 40; PropertaStr is not used.
class TSumVychovaDo40LET : public TSumaPodleProperty {
    KAVRA_CLASS(TSumVychovaDo40LET, TSumaPodleProperty)
public:
    void Process(TElement* element) override;
};

// The distinct values of the property, in the order first met, joined by
// Oddelovac.
class TSumRetezecPodleProperty : public TRecursor {
    KAVRA_CLASS(TSumRetezecPodleProperty, TRecursor)
public:
    static void DescribeClass(TClassBuilder<TSumRetezecPodleProperty>& b);
    bool QGoInside(TElement*) override { return true; }
    bool QProcessBefore(TElement*) override { return true; }
    void Process(TElement* element) override;
    QString PropertaStr;
    QString Oddelovac;
    QString Retezec;
};

// The distinct integer values of the property into Output, which must be
// an integer list (TIntegerListElement); each new item is named by the
// property's text. Any other Output raises Exception from DoIt before the walk.
class TVytvorSeznamPodleProperty : public TRecursor {
    KAVRA_CLASS(TVytvorSeznamPodleProperty, TRecursor)
public:
    static void DescribeClass(TClassBuilder<TVytvorSeznamPodleProperty>& b);
    void DoIt() override;
    bool QGoInside(TElement*) override { return true; }
    bool QProcessBefore(TElement*) override { return true; }
    void Process(TElement* element) override;
    QString PropertaStr;
};

// Sets the property, wherever an element has it, from the text HodnotaStr.
class TNastavHodnotuProperty : public TRecursor {
    KAVRA_CLASS(TNastavHodnotuProperty, TRecursor)
public:
    static void DescribeClass(TClassBuilder<TNastavHodnotuProperty>& b);
    bool QGoInside(TElement*) override { return true; }
    bool QProcessBefore(TElement*) override { return true; }
    void Process(TElement* element) override;
    QString PropertaStr;
    QString HodnotaStr;
};

// Frees every child of AClass of every entity, last child first, at every
// depth (an entity is cleaned before the walk enters what remains).
class TMazacTridy : public TRecursor {
    KAVRA_CLASS(TMazacTridy, TRecursor)
public:
    bool QGoInside(TElement*) override { return true; }
    bool QProcessBefore(TElement*) override { return true; }
    void Process(TElement* element) override;
    TElementClass AClass = nullptr;
};

// Runs Groupper on every entity (its Input the entity). The groupper is
// only referred to, never owned; one freed elsewhere reads as none.
class TRecurursivniGroupper : public TRecursor {
    KAVRA_CLASS(TRecurursivniGroupper, TRecursor)
public:
    bool QGoInside(TElement*) override { return true; }
    bool QProcessBefore(TElement*) override { return true; }
    void Process(TElement* element) override;
    TGroupper* Groupper() const;
    void SetGroupper(TGroupper* g) { m_groupper = ElementHandle(g); }

private:
    quint32 m_groupper = 0;
};

// A named list of name-value texts (an INI section) and the item the user
// has picked. Owns its list.
class TLesniStringListElement : public TOwnerEntity {
    KAVRA_CLASS(TLesniStringListElement, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TLesniStringListElement>& b);
    TStringListElement* StringListElement() const;
    // Keeps the list and makes it a child (the element owns it from then on).
    void SetStringListElement(TStringListElement* list);
    QString AktualniPolozka;
    // An item named AktualniPolozka exists.
    bool AktualniJeVSeznamu();
    // AktualniPolozka is upper-cased (and kept so); true when an item of
    // that upper-cased name has the value "ANO" exactly.
    bool AktualniJeVSeznamuAMaAno();
    // The values of the items named (upper-cased, trimmed) like the given
    // name, joined by the separator in list order; empty when none.
    QString StringVybranych(const QString& NameDleNehozSeVybira, const QString& oddelovac);

private:
    quint32 m_list = 0;
};

// Reads the section's name-value lines of the INI file into a new element
// (owned by the caller). Without the file or the section the element has no
// list and the user is told.
void LoadIniSectionList(TLesniStringListElement*& element, const QString& fileName, const QString& section);

// Gives the table an index of that name over the fields the list names
// (items whose name, blanks removed and lower-cased, contains "index:"),
// makes it the current index and opens the table. False, with the user
// told, when the index cannot be made or the table not opened with it.
bool CreateIndexFromList(TMujTFDQueryTTable table, TStringListElement* list, const QString& indexName);

// What DrawTextFittedInBox needs of a drawing surface (a printer or
// screen canvas adapts itself to it).
class TTextBoxCanvas {
public:
    virtual ~TTextBoxCanvas() = default;
    virtual int FontSize() const = 0;
    virtual void SetFontSize(int size) = 0;
    virtual int TextWidth(const QString& text) = 0;
    virtual int TextHeight(const QString& text) = 0;
    // Draws one line starting at x whose vertical centre is at centreY.
    virtual void DrawLine(int x, int centreY, const QString& text) = 0;
};

// Breaks the text into lines that fit the box's width (at blanks; a word
// wider than the box stands alone), lowers the font size (not below 1)
// until the lines fit its height, and draws them spaced evenly. The
// canvas's font size is restored afterwards.
void DrawTextFittedInBox(TTextBoxCanvas& canvas, int left, int top, int right, int bottom, const QString& text);

// Registers TLesniStringListElement with the script class registry.
void RegisterForestRecursorClasses();
