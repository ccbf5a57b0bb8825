#pragma once
// Two tools that run scripts: TForEachDoScript runs its script once for
// every element of its input, each in turn its input; TScriptTool runs one
// script file when it runs.
#include "script/line/commandline.h"

class TForEachDoScript : public TCommandLine {
    KAVRA_CLASS(TForEachDoScript, TCommandLine)
public:
    static void DescribeClass(TClassBuilder<TForEachDoScript>& b);
    // 0 ActualDirectory, 1 FileName, every further one NextAutoVar.
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    // Declares a variable of element type named by the element's upper-cased
    // name, bound to it; none does nothing.
    void SetNextAutoVar(TElement* element);
};

class TScriptTool : public TTool {
    KAVRA_CLASS(TScriptTool, TTool)
public:
    static void DescribeClass(TClassBuilder<TScriptTool>& b);
    // Every position is Script (the last one given wins).
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString Script;
};

void RegisterScriptRunClasses();
