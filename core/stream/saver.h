#pragma once
// Writers of model files (the formats: format.h). TSave writes the current
// format, TSaver the older one through the elements' own record hooks. Both
// replace the target file only once the whole file is written.
#include "core/stream/valuestream.h"
#include "core/tools/recursor.h"

#include <QSet>

class QIODevice;
class TKavraClass;
class TKavraClasses;
class TKavraInstance;

class TKavraSaver : public TRecursor {
    KAVRA_CLASS(TKavraSaver, TRecursor)
public:
    TKavraSaver();
    ~TKavraSaver() override;
    static void DescribeClass(TClassBuilder<TKavraSaver>& b);
    void CreateAll(const QString& fileName) { FileName = fileName; }

    QString FileName;
    bool NoGandalf = false;
    QString Comment;
    TElement* ActualElement = nullptr;
    int ActualPropertyIndex = -1;

    // The classes written to the current file, in class-index order of
    // their entries' IDs.
    TKavraClasses* KavraClasses();
    // Bound to the element being written.
    TKavraInstance* Instance();

    QString NumberToPropertyName(int) override { return QStringLiteral("FileName"); }
    void GoInside(TElement* element) override;
    bool QProcessAfter(TElement*) override { return true; }
    void Process(TElement* element) override;

    virtual void Prepare();
    virtual void ResetModelIDs();
    virtual void SaveInfo();
    // The class index of the element's class; a class new to the file gets
    // its class record first.
    virtual int CheckClass(TElement* element);
    virtual void SaveClass(TKavraClass* entry);
    virtual void NewElement(TElement* element);
    virtual void SaveProperties(TElement* element);
    virtual void SaveElements(TElement* element);
    // Output operations; the stream saver writes them to its file.
    virtual void SaveInteger(qint32) { }
    virtual void SaveChar(QChar) { }
    virtual void SaveFloat(double) { }
    virtual void SaveString(const QString&) { }
    virtual void SaveListBegin() { }
    virtual void SaveListEnd() { }
    // One element-reference property value (see SaveProperties).
    virtual void SaveElement(TElement* value);

protected:
    struct ClassPlan;
    // Runs the whole walk from Input: records, end marker. The caller has
    // opened the output and writes the final list end.
    void WriteModel();

    // The walk's mark: the elements of the tree not written yet hold it.
    qint32 m_mark = 0;
    // The numbers given in the file being written; only these are written
    // as references and child numbers.
    TElementNumbering m_numbers;
    // The entities written, told when the file is done (AfterModelFile),
    // and the elements the written properties refer to.
    std::vector<TEntity*> m_written;
    QSet<const TElement*> m_referenced;

private:
    ClassPlan& PlanFor(TElement* element);
    void WriteInPlace(TElement* value);

    TKavraClasses* m_classes = nullptr;
    TKavraInstance* m_instance = nullptr;
    std::vector<std::unique_ptr<ClassPlan>> m_plans;
    QHash<TElementClass, ClassPlan*> m_planOf;
    ClassPlan* m_lastPlan = nullptr;
    int m_nesting = 0;
};

class TStreamSaver : public TKavraSaver {
    KAVRA_CLASS(TStreamSaver, TKavraSaver)
public:
    void DoIt() override;

    void SaveInfo() override;
    void SaveInteger(qint32 value) override;
    void SaveChar(QChar value) override;
    void SaveFloat(double value) override;
    void SaveString(const QString& value) override;
    void SaveListBegin() override;
    void SaveListEnd() override;

    TTaggedWriter* Writer = nullptr;
    QIODevice* Stream = nullptr;
};

class TSave : public TStreamSaver {
    KAVRA_CLASS(TSave, TStreamSaver)
};

// The older format; the file name is the tool's Name.
class TSaver : public TRecursor {
    KAVRA_CLASS(TSaver, TRecursor)
public:
    TSaver();
    void CreateAll(const QString& fileName) { SetName(fileName); }
    void DoIt() override;
    void GoInside(TElement* element) override;
    bool QProcessAfter(TElement*) override { return true; }
    void Process(TElement* element) override;

private:
    TTaggedWriter* m_writer = nullptr;
    TElementNumbering m_numbers;
    std::vector<TEntity*> m_written;
};

// Writes the tree below the element to the file (TSave); failures raise.
void SaveElementFile(TElement* element, const QString& fileName);
// The same in the older format (TSaver); failures raise.
void SaveElementFileOlder(TElement* element, const QString& fileName);
