#pragma once
// Models: element trees that describe other elements instead of being them.
//
// - Inheritance models arrange class nodes by class inheritance, so that the
//   node serving an element is found by walking down from the most general
//   registered class to the most specific one. The system register keeps its
//   per-class user-interface knowledge in such a tree.
// - Element and tool models describe an element (class, name, comment,
//   images), a value per named property, links that copy values between
//   elements, sub-element models and, for tools, sub-tool models. A tool keeps
//   its model as a child and builds itself from it.
// - Model links connect a property model with another model and are applied
//   when a model is applied.
//
// Every container child ("ITEMS", "LINKS", "PROPERTIES", "ELEMENTS",
// "IMAGES", "TOOLS", "PROPERTY MODELS", "SHELL", "CLASS MODELS", "CURSORS")
// is created on first access and found again by name (or class) after a
// model file was loaded.
#include "core/model/entity.h"

class TModelItems;
class TStringListElement;
class TRegisterClassModels;
class TRegisterClassModel;
class TPropertyModel;
class TModelProperties;
class TToolModel;

// One class node of an inheritance tree.
class TInheritanceModel : public TOwnerEntity {
    KAVRA_CLASS(TInheritanceModel, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TInheritanceModel>& b);

    TElementClass ElementClass() const { return m_elementClass; }

    // The container of the sub-nodes (created and added on first access).
    virtual TModelItems* Items();
    // True when the node has no sub-nodes (the container is not created).
    virtual bool NoItems() const;
    // Inserts a node into the tree below this one at the place its class
    // calls for; nodes of classes derived from the new node's class move
    // below the new node.
    virtual void SetNextItem(TInheritanceModel* node);
    // Also names the node after the class.
    virtual void SetElementClass(TElementClass cls);
    QString GetElementClassName() const;
    // Looks the name up in the class registry; an unregistered name leaves
    // the node without a class.
    virtual void SetElementClassName(const QString& name);
    // The node that serves the class: the most specific node below this one
    // whose class the given class is or derives from.
    virtual TInheritanceModel* GetItemForClass(TElementClass cls);
    // As GetItemForClass for the registered class of that name; none when
    // the name is not registered.
    virtual TInheritanceModel* GetItemForClassName(const QString& name);
    // True when the node has no class or the class is (or derives from) the
    // node's class.
    virtual bool ItsMyClass(TElementClass cls) const;

    void AddItem(TInheritanceModel* node);
    // The sub-node at that position of the container, or none.
    TInheritanceModel* GetItem(int index);

protected:
    // The container when it exists, without creating it.
    TModelItems* FindItems() const;

private:
    TElementClass m_elementClass = nullptr;
};

// The container of a node's sub-nodes; its name always reads "ITEMS".
class TModelItems : public TEnvelopeEntity {
    KAVRA_CLASS(TModelItems, TEnvelopeEntity)
public:
    QString GetName() const override;
};

// The root of an inheritance tree, without a class of its own, driven by
// command properties that report through `Error`:
// 0 done, 1 no node serves the class, 2 the class name is not registered,
// 3 there is no current node.
class TInheritanceModelEntity : public TInheritanceModel {
    KAVRA_CLASS(TInheritanceModelEntity, TInheritanceModel)
public:
    enum ErrorCode { NoError = 0, NoNodeForClass = 1, ClassNotRegistered = 2, NoCurrentNode = 3 };

    static void DescribeClass(TClassBuilder<TInheritanceModelEntity>& b);

    // The class of the nodes this root creates.
    TElementClass ItemClass() const;
    QString GetItemClassName() const;
    // A registered class derived from TInheritanceModel, else TInheritanceModel.
    void SetItemClassName(const QString& name);
    // The current node, or none (also when it has been freed meanwhile).
    TInheritanceModel* ActualItem() const;

    virtual QString GetActualClassName();
    virtual bool IsError() const { return m_error > 0; }
    virtual void SetNewClassName(const QString& name);
    virtual void SetActualClassName(const QString& name);
    virtual void SetFindClassName(const QString& name);
    virtual void SetDeleteActualItem(bool value);
    // The class of new nodes.
    virtual TElementClass GetItemClass() const;

    int Error() const { return m_error; }
    void SetError(int v) { m_error = v; }

private:
    void SetActual(TInheritanceModel* node);
    void FreeNode(TInheritanceModel* node);

    // Null until set: the item class is then GetItemClass() of the most
    // derived class (a constructor cannot ask its derived classes).
    TElementClass m_itemClass = nullptr;
    // The current node is kept by reference number, so that a node freed by
    // other means is never used again.
    quint32 m_actual = 0;
    int m_error = NoError;
};

// The system register: images, cursors and the class models that the
// explorer and property editor show.
class TSystemRegister : public TOwnerEntity {
    KAVRA_CLASS(TSystemRegister, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TSystemRegister>& b);
    TStringListElement* Images();   // "IMAGES"
    TStringListElement* Cursors();  // "CURSORS"
    TRegisterClassModels* ClassModels();  // "CLASS MODELS"
};

// The inheritance tree of the system register's class models.
class TRegisterClassModels : public TInheritanceModelEntity {
    KAVRA_CLASS(TRegisterClassModels, TInheritanceModelEntity)
public:
    static void DescribeClass(TClassBuilder<TRegisterClassModels>& b);
    TRegisterClassModel* ActualClassModel() const;
    TElementClass GetItemClass() const override;
};

// What the user interface knows of one class.
class TRegisterClassModel : public TInheritanceModel {
    KAVRA_CLASS(TRegisterClassModel, TInheritanceModel)
public:
    static void DescribeClass(TClassBuilder<TRegisterClassModel>& b);
    TOwnerEntity* PropertyModels();  // "PROPERTY MODELS"
    TOwnerEntity* Shell();           // "SHELL"

    QString Alias;
    qint32 ImageIndex = 0;
    qint32 ImageSelectedIndex = 0;
    QString Editor;     // the editor to open for elements of the class
    QString Interpret;  // the renderer name
    QString SubClass;
};

// What the user interface knows of one property.
class TRegisterPropertyModel : public TOwnerEntity {
    KAVRA_CLASS(TRegisterPropertyModel, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TRegisterPropertyModel>& b);
    QString Alias;
    qint32 ImageIndex = 0;
    QString Editor;
};

// The model of one property; its name is the property name.
class TPropertyModel : public TOwnerEntity {
    KAVRA_CLASS(TPropertyModel, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TPropertyModel>& b);

    TOwnerEntity* Links();  // "LINKS"
    // The container when it exists, without creating it.
    TOwnerEntity* FindLinks() const;
    bool NoLinks() const;
    void SetNewSourceLink(TElement* element);
    void SetNewDestinationLink(TElement* element);
    // The element that the model describes: for a property model the
    // instance of the nearest element model among its owners.
    virtual TElement* GetInstance();
    // Applies every link of "LINKS" in order (nothing when there is none).
    void ApplyLinks();

    QString Alias;
    QString Value;  // the value to give the property
    bool LinkOnly = false;  // only the links are applied, not the value
};

// The model of an element; it is a child of the element it describes.
class TElementModel : public TPropertyModel {
    KAVRA_CLASS(TElementModel, TPropertyModel)
public:
    static void DescribeClass(TClassBuilder<TElementModel>& b);

    TModelProperties* ModelProperties();  // "PROPERTIES"
    TModelProperties* FindModelProperties() const;
    TOwnerEntity* ModelElements();        // "ELEMENTS"
    TStringListElement* Images();         // "IMAGES"
    bool NoModelProperties() const;
    bool NoModelElements() const;
    bool NoImages() const;
    // Appends a property model of that name to "PROPERTIES".
    TPropertyModel* NewPropertyName(const QString& name);
    // Appends an element model of that name to "ELEMENTS".
    TElementModel* NewElementName(const QString& name);
    void NewImage(const QString& text);
    TPropertyModel* LastPropertyModel() const;
    // The first owner named as the model whose class name is ElementClassName.
    TElement* GetInstance() override;

    QString ElementClassName;      // the class of the described element
    QString AttachToPropertyName;  // the owner's property the element is attached to
    QString Comment;
    qint32 ImageIndex = 0;
};

// The container "PROPERTIES": its properties by name are its property
// models. Reading a name answers the reference number of the property model
// of that name, writing sets its Value; either creates it when absent.
class TModelProperties : public TOwnerEntity {
    KAVRA_CLASS(TModelProperties, TOwnerEntity)
public:
    // The property model of that name, or a new one appended; none for the
    // empty name.
    TPropertyModel* FindOrCreatePropertyModel(const QString& name);
    TPropertyModel* FindPropertyModel(const QString& name) const;

    QString GetPropertyStringByName(const QString& name) override;
    void SetPropertyStringByName(const QString& name, const QString& value) override;
};

// One link of a property model: copies a value between the instances of two
// models when applied.
class TModelLink : public TOwnerEntity {
    KAVRA_CLASS(TModelLink, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TModelLink>& b);
    virtual TElement* Destination() { return nullptr; }
    virtual TElement* Source() { return nullptr; }
    // The link's only child becomes the element; other children are freed.
    void LinkTo(TElement* element);
    // Applies the link; missing ends or instances do nothing.
    void Link();

protected:
    TElement* LinkedElement();
    TPropertyModel* OwningPropertyModel();
};

// The value comes from the linked element into the owning property model.
class TSourceModelLink : public TModelLink {
    KAVRA_CLASS(TSourceModelLink, TModelLink)
public:
    TElement* Source() override { return LinkedElement(); }
    TElement* Destination() override;
};

// The value goes from the owning property model into the linked element.
class TDestinationModelLink : public TModelLink {
    KAVRA_CLASS(TDestinationModelLink, TModelLink)
public:
    TElement* Source() override;
    TElement* Destination() override { return LinkedElement(); }
};

// The model of a tool.
class TToolModel : public TElementModel {
    KAVRA_CLASS(TToolModel, TElementModel)
public:
    static void DescribeClass(TClassBuilder<TToolModel>& b);
    TOwnerEntity* ModelTools();  // "TOOLS"
    bool NoModelTools() const;
    // Appends a tool model of that name to "TOOLS".
    TToolModel* NewToolName(const QString& name);
    TToolModel* GetLastToolModel() const;

    bool DynamicTool = false;
    QString ShortCut;
};

// Applies every model link among the container's children, in order.
void ApplyLinks(TEntity* linksContainer);

// Registers the model classes with the class registry (once).
void RegisterModelClasses();
