// The old model format's record hooks of the root classes. The reader and
// writer are interfaces, so the element model does not depend on the
// model-file library that implements them.
#include "core/model/entity.h"
#include "core/model/valueio.h"

void TElement::Save(TValueWriter& writer)
{
    writer.WriteString(ClassName());
    writer.WriteInteger(ID);
}

void TElement::Load(TValueReader& reader, TEntity*) { ID = reader.ReadInteger(); }

void TElement::SaveElement(TElement* element, TValueWriter& writer)
{
    writer.WriteInteger(element ? writer.ReferenceNumber(element) : -1);
}

TElement* TElement::LoadElement(TValueReader& reader, TEntity* index)
{
    const qint32 n = reader.ReadInteger();
    if (n < 0 || !index) return nullptr;
    // Outside the index this raises the list's index error.
    if (n >= index->Count()) throw EListError(n);
    return index->Get(n);
}

void TEntity::Save(TValueWriter& writer)
{
    TElement::Save(writer);
    writer.WriteListBegin();
    if (const TSuperList* l = List())
        for (TElement* child : *l) SaveElement(child, writer);
    writer.WriteListEnd();
}

void TEntity::Load(TValueReader& reader, TEntity* index)
{
    TElement::Load(reader, index);
    reader.ReadListBegin();
    while (!reader.EndOfList()) AddElement(LoadElement(reader, index));
    reader.ReadListEnd();
}

void TNameElement::Save(TValueWriter& writer)
{
    TElement::Save(writer);
    writer.WriteString(m_name);
}

void TNameElement::Load(TValueReader& reader, TEntity* index)
{
    TElement::Load(reader, index);
    m_name = reader.ReadString();
}

void TNameEntity::Save(TValueWriter& writer)
{
    TEntity::Save(writer);
    writer.WriteString(m_name);
}

void TNameEntity::Load(TValueReader& reader, TEntity* index)
{
    TEntity::Load(reader, index);
    m_name = reader.ReadString();
}
