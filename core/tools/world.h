#pragma once
// The root object of a running engine: holds the class registry, the system
// register, the object model, the work place and the main tool, and is the
// application's message hook and exception handler.
#include "core/tools/technology.h"

class TSystemRegister;

class TObjectModel : public TOwnerEntity {
    KAVRA_CLASS(TObjectModel, TOwnerEntity)
};

class TWorkPlace : public TOwnerEntity {
    KAVRA_CLASS(TWorkPlace, TOwnerEntity)
};

class TWorld : public TEntity {
    KAVRA_CLASS(TWorld, TEntity)
public:
    TWorld();
    ~TWorld() override;
    static void DescribeClass(TClassBuilder<TWorld>& b);

    virtual void Error() {}
    virtual void HandleWinMessage(TWinMsg& msg, bool& handled);
    virtual void HandleException(TElement* sender, const std::exception& e);

    TTechnology* MainTool();
    void SetMainTool(TTechnology* tool);
    TSystemRegister* SystemRegister();
    void SetSystemRegister(TSystemRegister* reg);
    TOwnerEntity* ObjectClasses();
    TObjectModel* ObjectModel();
    void SetObjectModel(TObjectModel* model);
    TWorkPlace* WorkPlace();
    void SetWorkPlace(TWorkPlace* place);

    // Makes this world the application's message hook and exception handler.
    void Install();

    QString UID;

    // The platform application's settings that the Applic… properties reach.
    static QString ApplicExeName();
    static QString ApplicDir();

private:
    // The special children are kept by reference number: one freed through
    // the entity commands (ElementToFree) reads as absent, and the next read
    // makes a new one, instead of leaving a dangling pointer behind.
    template <class T>
    static T* Held(quint32 handle)
    {
        return dynamic_cast<T*>(ElementFromHandle(handle));
    }
    template <class T>
    void Replace(quint32& field, T* element)
    {
        T* old = Held<T>(field);
        if (old == element) return;
        field = ElementHandle(element);
        if (old) FreeElement(old);
        if (element) AddElement(element);
    }
    template <class T>
    T* HeldOrNew(quint32& field, const QString& name)
    {
        if (T* e = Held<T>(field)) return e;
        auto* e = new T();
        e->SetName(name);
        field = ElementHandle(e);
        AddElement(e);
        return e;
    }

    quint32 m_mainTool = 0;
    quint32 m_systemRegister = 0;
    TOwnerEntity* m_registry = nullptr;
    quint32 m_objectModel = 0;
    quint32 m_workPlace = 0;
};

// The process-wide world reference (set by whoever creates the world).
TWorld* World();
void SetWorld(TWorld* world);

// Starts a program with the parameter text as its one argument (none when
// empty); answers the process id, or 0 when it could not be started.
qint64 StartProgram(const QString& programFile, const QString& parameters);
