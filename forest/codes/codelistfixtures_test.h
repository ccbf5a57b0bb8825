#pragma once
// Helpers shared by the code-list tests.
#include "forest/codes/ciselnik.h"
#include "forest/codes/ciselniktb.h"
#include "forest/element/forestelement.h"
#include "forest/element/kindabilities_test.h"
#include "platform/tables/tables.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

// For the life of a test scope, a unit of the given source kind is the
// current one: the program-wide code-list facade answers in its mode.
class ModeGuard {
public:
    explicit ModeGuard(TTypDatLHP kind) : m_old(ElementHandle(CurrentForestUnit()))
    {
        m_unit.SetTypDatLHP(kind);
        SetCurrentForestUnit(&m_unit);
    }
    ~ModeGuard() { SetCurrentForestUnit(dynamic_cast<TObecnyLesniPrvek*>(ElementFromHandle(m_old))); }
    ModeGuard(const ModeGuard&) = delete;
    ModeGuard& operator=(const ModeGuard&) = delete;

private:
    quint32 m_old;
    TObecnyLesniPrvek m_unit;
};

// Small code lists for a test: Paradox tables made in a temporary folder
// from rows of UTF-8 texts and installed as the program-wide lists, with a
// code-list container of their own made current. Freeing it puts every
// list it installed back empty and leaves no container current.
class TestCodeLists {
public:
    TestCodeLists()
    {
        RegisterCodeListClasses();
        m_container = std::make_unique<tciselnik_TB>();
        SetCislenikP(m_container.get());
    }
    ~TestCodeLists()
    {
        for (TCodeList l : m_lists) GlobalniCiselnik()->Set(l, TMujTFDQueryTTable());
        SetCislenikP(nullptr);
    }
    TestCodeLists(const TestCodeLists&) = delete;
    TestCodeLists& operator=(const TestCodeLists&) = delete;

    // A text field of that name and width.
    static dx::tables::TFieldDef Text(const char* name, int size = 40)
    {
        return {QLatin1String(name), dx::tables::TFieldType::ftString, size, false};
    }
    // Makes the table file with the fields and rows (a primary index on the
    // ";"-separated key fields when given) and installs it as the list;
    // TCodeList(-1) makes the table only. The table stays owned here.
    dx::tables::TTable* List(TCodeList list, const char* file,
        const std::vector<dx::tables::TFieldDef>& fields, const std::vector<std::vector<const char*>>& rows,
        const char* primaryKey = nullptr)
    {
        auto t = std::make_unique<dx::tables::TTable>();
        t->SetDatabaseName(m_dir.path());
        t->SetTableName(QLatin1String(file));
        t->SetFieldDefs(fields);
        if (primaryKey)
            t->CreateTable({{QString(), QLatin1String(primaryKey), dx::tables::ixPrimary, QString()}});
        else
            t->CreateTable();
        t->Open();
        for (const auto& row : rows) {
            t->Append();
            for (size_t i = 0; i < row.size(); ++i) t->Fields(int(i)).SetAsString(QString::fromUtf8(row[i]));
            t->Post();
        }
        if (list != TCodeList(-1)) {
            GlobalniCiselnik()->Set(list, t.get());
            m_lists.push_back(list);
        }
        m_tables.push_back(std::move(t));
        return m_tables.back().get();
    }
    tciselnik_TB* Container() { return m_container.get(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<tciselnik_TB> m_container;
    std::vector<std::unique_ptr<dx::tables::TTable>> m_tables;
    std::vector<TCodeList> m_lists;
};
