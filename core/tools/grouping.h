#pragma once
// Two script tools: TGroupper files an element into a tree of groups named
// by the element's own property values, and TIniFileTool reads and writes
// INI files (one value, a section as a list, a list written as a section).
#include "core/tools/tool.h"
#include "core/values/values.h"

#include <memory>

// Widening of bounding rectangles lives with the geometry, above this
// library; the geometry installs this hook. It answers whether the group is
// a bounding-rectangle entity, and when it is, widens its rectangle to
// cover the element.
using TRectUpdater = bool (*)(TElement* group, TElement* element);
void SetRectUpdater(TRectUpdater updater);
TRectUpdater GetRectUpdater();

// One grouping level: the joined values of its property items name the
// group; groups of the level may be of their own class and may hold a
// socket child into which the element is filed instead.
class TPropsAndClass : public TPropertyList {
    KAVRA_CLASS(TPropsAndClass, TPropertyList)
public:
    static void DescribeClass(TClassBuilder<TPropsAndClass>& b);
    QString OwnerClassName;
    QString SocketName;
    QString SocketClassName;
};

class TGroupper : public TTool {
    KAVRA_CLASS(TGroupper, TTool)
public:
    static void DescribeClass(TClassBuilder<TGroupper>& b);

    void DoIt() override;

    // One level (a TPropertyList) or an entity of levels, outermost first.
    // Setting it frees the previous one and makes the new one a child.
    TEntity* Criterion() const;
    void SetCriterion(TEntity* criterion);
    // "group property=element property", appended to the assignments.
    void SetNextAssigment(const QString& text);
    TStringListElement* Assignments() const { return m_assignments.get(); }

    QString OwnerClass;
    bool DoItEmpty = false;

private:
    // The group (or socket) that the level gives under the parent; none
    // when the parent cannot hold groups.
    TElement* LevelGroup(TPropertyList* level, TEntity* parent, TElement* element);

    quint32 m_criterion = 0;
    std::unique_ptr<TStringListElement> m_assignments;
};

class TIniFileTool : public TTool {
    KAVRA_CLASS(TIniFileTool, TTool)
public:
    static void DescribeClass(TClassBuilder<TIniFileTool>& b);

    QString FileName() const { return m_fileName; }
    // A bare name of a missing file is looked up in the Windows directory.
    void SetFileName(const QString& name);
    QString Section;
    QString Ident;
    QString DefaultValue;

    // The key's value or DefaultValue; empty without the file. Writing
    // reaches only an existing file.
    QString GetValue() const;
    void SetValue(const QString& value);
    // The section as items named after the keys; none without the file or
    // keys. A new list belongs to the caller.
    TStringListElement* GetIdentsElement();
    // The section's values as items ("name=value" values split); none
    // without the file or keys. Writing stores every item as a key.
    TStringListElement* GetValuesElement();
    void SetValuesElement(TStringListElement* list);
    // When set, the lists are appended to it instead of made anew.
    TStringListElement* PreSetStringListElement() const;
    void SetPreSetStringListElement(TStringListElement* list) { m_preset = ElementHandle(list); }

private:
    bool FileExists() const;
    TStringListElement* TargetList();
    QString m_fileName;
    quint32 m_preset = 0;
};

// Registers the grouping and INI classes with the script class registry (once).
void RegisterGroupingClasses();
