#pragma once
// Tools that delete map elements. TAllElementKiller deletes, after one
// question, every element of a class from the entity a script line names;
// TSelectElementKiller is an editor whose select and store tools, given by
// scripts, decide what a selection deletes.
#include "gis/tools/edit/grapheditor.h"

class TCommandLine;

class TAllElementKiller : public TTool {
    KAVRA_CLASS(TAllElementKiller, TTool)
public:
    static void DescribeClass(TClassBuilder<TAllElementKiller>& b);
    // Asks ConfirmText, frees every element of the class (subclasses
    // included) from the entity and reports how many went.
    void DoIt() override;

    QString GlobalPath() const { return m_path; }
    // A non-empty path becomes the script line's text.
    void SetGlobalPath(const QString& path);
    QString ElementClassName() const;
    // A name the registry does not know leaves no class and says so in the
    // protocol.
    void SetElementClassName(const QString& name);
    TCommandLine* OIL() const;
    // The entity the script line names; none without one.
    TEntity* FindGlobalEntity();

    QString ConfirmText;
    TElementClass ElementClass = nullptr;

private:
    QString m_path;
    quint32 m_oil = 0;
};

class TSelectElementKiller : public TGraphicEditor {
    KAVRA_CLASS(TSelectElementKiller, TGraphicEditor)
};
