#pragma once
// Keeping elements in order: entities that insert every added child at its
// sorted place and find children by bisection (by name or by the text of a
// named property), and script tools that sort an entity's children once.
#include "core/tools/tool.h"

#include <functional>
#include <vector>

// Case-insensitive comparison of texts in the user locale's collation, the
// order of every sorted container and text sort here.
int CompareTextLocale(const QString& a, const QString& b);

// The sorted-position search shared by the sorted containers: compare(i) is
// the comparison of the searched key with the key of item i (negative when
// the key sorts before it). Answers the index of an equal item or -1, and
// sets insertIndex to where the key belongs (-1: append). An equal key is
// placed right after the equal item the search met first.
int FindSortedPosition(int count, const std::function<int(int)>& compare, int& insertIndex);

// An entity whose children are ordered by a key; the key here is the name.
class TCustomSortedEntity : public TOwnerEntity {
    KAVRA_CLASS(TCustomSortedEntity, TOwnerEntity)
public:
    virtual int FindIndex(const QString& key, int& insertIndex);
    virtual int Compare(const QString& key, TElement* child);
};

// Children ordered by the text of their property named PropertyName.
class TSortedByPropertyEntity : public TCustomSortedEntity {
    KAVRA_CLASS(TSortedByPropertyEntity, TCustomSortedEntity)
public:
    static void DescribeClass(TClassBuilder<TSortedByPropertyEntity>& b);
    using TEntity::FindElementByProperty;

    void AddElement(TElement* element) override;
    int Compare(const QString& key, TElement* child) override;
    TElement* FindElementByProperty(const QString& key) override;

    QString PropertyName;
};

// Children ordered by name. Every added element gets as its ID the number
// of elements this entity added before it.
class TSortedEntity : public TOwnerEntity {
    KAVRA_CLASS(TSortedEntity, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TSortedEntity>& b);

    void AddElement(TElement* element) override;
    TElement* FindElementName(const QString& name) override;

    // AddElement for each element in turn, done for several entities that
    // hold the same children in the same order (none, say) at once: each
    // name is folded once and searched once, and every entity ends as if
    // the elements were added to it alone (given its own ID, in the order
    // given; an element's last ID is the last entity's). With noSameName
    // an element whose name is there already, as FindElementName would
    // find it then, is passed over. Entities that hold other children than
    // the first, and those of a class of their own (which add and find
    // their own way), are done one by one. Answers the elements added to
    // the first.
    static std::vector<TElement*> AddElements(
        const std::vector<TSortedEntity*>& into, const std::vector<TElement*>& elements, bool noSameName);

    bool NoDuplicates = false;

private:
    qint32 m_added = 0;
};

// Sorts the children of its Input in place by CompareElements; Down
// reverses the order. The base keeps the present order.
class TSortElements : public TTool {
    KAVRA_CLASS(TSortElements, TTool)
public:
    static void DescribeClass(TClassBuilder<TSortElements>& b);

    void DoIt() override;
    // Negative: e1 sorts first; zero: equal; positive: e1 sorts after.
    virtual int CompareElements(TElement* e1, TElement* e2);
    // The positional script argument that sets Down.
    virtual int DownPropertyNumber() { return 1; }
    QString NumberToPropertyName(int number) override;

    QString PropertyName;
    QString PropertyName1;
    bool Down = false;

private:
    TQuickEntity* WorkList();
    quint32 m_work = 0;  // reference number of the working list
};

class TSortElementsByString : public TSortElements {
    KAVRA_CLASS(TSortElementsByString, TSortElements)
public:
    int CompareElements(TElement* e1, TElement* e2) override;
};

class TSortElementsByInteger : public TSortElements {
    KAVRA_CLASS(TSortElementsByInteger, TSortElements)
public:
    int CompareElements(TElement* e1, TElement* e2) override;
};

// PropertyName first, PropertyName1 on equality.
class TSortElementsBy2Integers : public TSortElements {
    KAVRA_CLASS(TSortElementsBy2Integers, TSortElements)
public:
    int CompareElements(TElement* e1, TElement* e2) override;
    int DownPropertyNumber() override { return 2; }
};

class TSortElementsByFloat : public TSortElements {
    KAVRA_CLASS(TSortElementsByFloat, TSortElements)
public:
    int CompareElements(TElement* e1, TElement* e2) override;
};

// Registers the sorting classes with the script class registry (once).
void RegisterSortingClasses();
