// project_fuzz_seeds DIR: model files of a project, of its data, of a
// registry with an entry and of a unit's user data, whole and cut short, as
// the seeds of project_fuzz and userdata_fuzz; a user layer's copies on a
// device and on the desktop for userlayersync_fuzz.
#include "core/registration.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "core/values/values.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/mapmodel/projects.h"
#include "gis/mapmodel/registration.h"
#include "gis/notes/notes.h"
#include "gis/notes/registration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

// Builds each model tree in memory, saves it whole, and at the end reads some of those files back
// to write their first halves. Exit code 2 means a wrong call, 1 a file that could not be read
// back or cut.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: project_fuzz_seeds DIR\n");
        return 2;
    }
    RegisterCoreClasses();
    RegisterStreamClasses();
    RegisterMapModelClasses();
    RegisterNoteClasses();
    // The slash is added here because file names are appended to dir directly.
    const QString dir = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    QDir().mkpath(dir);

    TKAVRALHCProject project;
    project.SetName(QStringLiteral("LHP_601000_2021"));
    project.Author = QStringLiteral("KAVRA01");
    project.Comment = QStringLiteral("BLK");
    project.Year = 2021;
    project.DataDirectory = QStringLiteral("PROJEKTY\\");
    SaveElementFile(&project, dir + QStringLiteral("project.opr"));

    TOwnerEntity data;
    data.SetName(QStringLiteral("DATA"));
    auto* layers = new TOwnerEntity();
    layers->SetName(QStringLiteral("LAYERS"));
    data.AddElement(layers);
    auto* values = new TStringListElement();
    values->SetName(QStringLiteral("Porosty"));
    values->SetStringByName(QStringLiteral("psk"), QStringLiteral("1a1"));
    layers->AddElement(values);
    SaveElementFile(&data, dir + QStringLiteral("data.kvr"));
    // The same tree goes through the second writer too, so the seeds hold one content in both
    // forms.
    SaveElementFileOlder(&data, dir + QStringLiteral("data_older.kvr"));

    TKavra01Projects registry;
    registry.SetName(QStringLiteral("PROJECTS"));
    TKavra01LHCInfo* info = registry.NewLHCInfo();
    // project_fuzz looks up exactly 601000 and 2021 in a strict search, so other numbers here
    // would leave this seed without a hit.
    info->SetLHCNumber(601000);
    info->SetLHCYear(2021);
    info->ProjectName = project.GetName();
    SaveElementFile(&registry, dir + QStringLiteral("registry.kvr"));

    // A unit's user data: the collections of two layers.
    TOwnerEntity userData;
    userData.SetName(QStringLiteral("USERDATA"));
    // userdata_fuzz counts and deletes layer A. TXT_B belongs to another layer, and ARE_AB starts
    // with ARE_A, so matching by prefix and matching by whole name give different results on this
    // file.
    for (const char* name : {"ARE_A", "LIN_A", "PNT_A", "TXT_B", "ARE_AB"}) {
        auto* collection = new TOwnerEntity();
        collection->SetName(QString::fromLatin1(name));
        userData.AddElement(collection);
        auto* item = new TStringListElement();
        item->SetName(QStringLiteral("o1"));
        collection->AddElement(item);
    }
    SaveElementFile(&userData, dir + QStringLiteral("userdata.kvr"));

    // A user layer "X" on a device and on the desktop: areas, lines and a
    // note with its media, with deletion records.
    TComplicatedGECollection device;
    device.SetName(QStringLiteral("X"));
    TOwnerEntity desktopLayer;
    desktopLayer.SetName(QStringLiteral("USERDATA"));
    // Counts over both sides and all kinds, from 1 to 6, and gives each element its identifier,
    // stamp and position.
    int number = 0;
    for (const char* kind : {"A", "L", "N"}) {
        TComplicatedGECollection* layer = device.GetLayer(QString::fromLatin1(kind));
        auto* collection = new TGeometryElementCollection();
        collection->SetName(QString::fromLatin1(kind[0] == 'A' ? "ARE_X"
                : kind[0] == 'L'                               ? "LIN_K_X"
                                                               : "NOT_X"));
        desktopLayer.AddElement(collection);
        // The casts give both pointers one type, which the braced list needs. The device side
        // comes first in each kind.
        for (TEntity* side : {static_cast<TEntity*>(layer), static_cast<TEntity*>(collection)}) {
            ++number;
            // Areas get {1} on the device and {2} on the desktop, lines {0} and {1}, notes {2} and
            // {0}. Within a kind the sides never share an identifier, but over the whole file both
            // hold the same three.
            const QString uuid = QStringLiteral("{%1}").arg(number % 3);
            if (kind[0] == 'N') {
                auto* note = new Tgis_Note();
                note->SetUUID(uuid);
                note->SetTimeStamp(45000 + number);
                // CheckImages comes before the first use of Images(). Only the name a.jpg is
                // recorded; no picture is written here.
                note->CheckImages();
                note->Images()->SetNextName(QStringLiteral("a.jpg"));
                side->AddElement(note);
            } else {
                auto* element = new TGeometryElement();
                element->SetUUID(uuid);
                element->SetTimeStamp(45000 + number);
                // Lines get a point as their shape as well, so the kind shows only in the
                // collection that holds the element.
                auto* shape = new TPointElement();
                shape->SetX(number);
                shape->SetY(number);
                element->SetGeometry(shape);
                side->AddElement(element);
            }
        }
        // The remainders above give only {0} to {2}, so {9} and {8} record deletions of elements
        // that neither side holds.
        layer->AddDeletedUUID(QStringLiteral("{9}"));
        collection->AddDeletedUUID(QStringLiteral("{8}"));
    }
    SaveElementFile(&device, dir + QStringLiteral("userlayer_device.kvr"));
    SaveElementFile(&desktopLayer, dir + QStringLiteral("userlayer_desktop.kvr"));

    // Each file cut in half: a data file that fails to read.
    for (const char* name :
        {"project.opr", "data.kvr", "registry.kvr", "userdata.kvr", "userlayer_device.kvr"}) {
        QFile whole(dir + QString::fromLatin1(name));
        if (!whole.open(QIODevice::ReadOnly)) return 1;
        const QByteArray bytes = whole.readAll();
        QFile cut(dir + QStringLiteral("cut_") + QString::fromLatin1(name));
        // The half is rounded down: of 101 bytes 50 are kept. The comparison uses the same
        // rounding, so only a short write fails.
        if (!cut.open(QIODevice::WriteOnly) || cut.write(bytes.left(bytes.size() / 2)) != bytes.size() / 2)
            return 1;
    }
    return 0;
}
