// What the seed writers of the model-file fuzz targets share: the seed
// folder made afresh, each seed written in both model-file formats, and a
// seed of every class a module registers.
#pragma once

#include "core/model/registry.h"
#include "core/stream/saver.h"

#include <QDir>
#include <QSet>
#include <QString>

#include <cstdio>
#include <memory>

namespace dx::fuzz {

// The folder the one argument names, emptied and made again; an empty text,
// with the reason on stderr, when no folder is named or it cannot be made.
inline QString SeedFolder(int argc, char** argv, const char* program)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", program);
        return QString();
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir(dir).removeRecursively() || !QDir().mkpath(dir)) {
        std::fprintf(stderr, "%s: cannot make the folder %s afresh\n", program, qPrintable(dir));
        return QString();
    }
    return dir;
}

// The tree below root as dir/name.kvr and, in the older format, dir/name.tpf.
inline void WriteSeed(const QString& dir, const QString& name, TElement* root)
{
    SaveElementFile(root, dir + QLatin1Char('/') + name + QStringLiteral(".kvr"));
    TSaver older;
    older.CreateAll(dir + QLatin1Char('/') + name + QStringLiteral(".tpf"));
    older.SetInput(root);
    older.DoIt();
}

// The names of the classes registered so far.
inline QSet<QString> RegisteredClassNames()
{
    QSet<QString> names;
    TKavraClasses* classes = KavraClasses();
    for (int i = 0; i < classes->Count(); ++i)
        if (auto* c = dynamic_cast<TKavraClass*>(classes->Get(i))) names.insert(c->ElementClassName());
    return names;
}

// A new element of every class registered since before, as the seed
// "class-<name>" in dir.
inline void WriteNewClassSeeds(const QString& dir, const QSet<QString>& before)
{
    TKavraClasses* classes = KavraClasses();
    for (int i = 0; i < classes->Count(); ++i) {
        auto* c = dynamic_cast<TKavraClass*>(classes->Get(i));
        if (!c || before.contains(c->ElementClassName())) continue;
        std::unique_ptr<TElement> e(CreateRegisteredElement(c->ElementClassName()));
        if (e) WriteSeed(dir, QStringLiteral("class-") + c->ElementClassName(), e.get());
    }
}

}  // namespace dx::fuzz
