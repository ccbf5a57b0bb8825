#pragma once
// The main window in a temporary world: a writable root of its own (dvx.ini,
// the unit list file, the auxiliary folders), a data root with a copy of
// the sample unit the build writes, and the headless service answering
// questions. Controls the window has not created yet are made here, plain,
// so that the window's logic can be exercised on them.
#include "app/mainwindow/mainwindow.h"
#include "app/mainwindow/pagecontrol.h"
#include "app/mainwindow/spinbutton.h"
#include "app/mainwindow/tabunitlist.h"
#include "app/modules/modules.h"
#include "core/model/registry.h"
#include "forest/catalogue/catalogueitem.h"
#include "forest/element/forestelement.h"
#include "forest/stats/unitcatalogue.h"
#include "forest/storage/settings.h"
#include "gui/grids/combos.h"
#include "gui/grids/recordgrid.h"
#include "platform/ini/inifunctions.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using dx::ui::Interaction;

class MainWindowTest : public ::testing::Test {
protected:
    QTemporaryDir m_tmp;
    dx::ui::HeadlessUi m_ui;
    std::unique_ptr<dx::ui::ScopedUi> m_scope;
    std::unique_ptr<TFVyrWie> m_w;

    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        static const bool registered = (RegisterProgramModules(), true);
        (void)registered;
        m_scope = std::make_unique<dx::ui::ScopedUi>(m_ui);
        QDir().mkpath(Path("root"));
        QDir().mkpath(Path("data"));
        dx::paths::setWritableRoot(Path("root"));
        SetRootDirectory(Path("data") + QLatin1Char('/'));
    }
    void TearDown() override
    {
        m_w.reset();
        m_scope.reset();
        SetRootDirectory(QString());
        dx::paths::setWritableRoot(QString());
        SetCurrentForestUnit(nullptr);
    }
    QString Path(const char* relative) const { return m_tmp.filePath(QString::fromUtf8(relative)); }
    QString Root() const { return Path("root"); }

    static void CopyTree(const QString& from, const QString& to)
    {
        QDir().mkpath(to);
        const QDir source(QDir(from).absolutePath());
        QDirIterator it(
            source.path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString target = to + QLatin1Char('/') + source.relativeFilePath(path);
            if (it.fileInfo().isDir())
                QDir().mkpath(target);
            else
                ASSERT_TRUE(QFile::copy(path, target)) << path.toStdString();
        }
    }
    // The sample unit's data in the data root, registered afresh in the
    // writable root (where the window looks by default) as the build
    // registers it: the catalogue folder of the build's data root keeps what
    // other runs of the program changed there, which no test may depend on.
    void CopySampleUnit()
    {
        CopyTree(QStringLiteral(DX_SAMPLE_ROOT "/LHC/" DX_SAMPLE_UNIT), Path("data/LHC/" DX_SAMPLE_UNIT));
        CopyTree(QStringLiteral(DX_SAMPLE_ROOT "/CiselLITE"), Path("data/CiselLITE"));
        const QString folder = QStringLiteral("LHC/" DX_SAMPLE_UNIT "/data");
        const THlavickaCelku h = NactiRychlePolozkyLHC(folder);
        ASSERT_TRUE(h.headerRead);
        TpolozkaSeznamuCelkuMN catalogue;
        catalogue.SetAdresarPomDatu(Root());
        TpolozkaSeznamuCelku* item = catalogue.PridejPolozku();
        PrevezmiHlavicku(*item, h);
        item->adresarObecnychDat_Sc = folder;
        ASSERT_TRUE(item->UlozDoPomDatVcetneAdresare());
        ASSERT_TRUE(QFileInfo::exists(Path("root/" DX_SAMPLE_UNIT "_1.pom")));
    }
    // Registers a unit in the writable root as the program does.
    TpolozkaSeznamuCelku* Register(TpolozkaSeznamuCelkuMN& set, qint32 code, const QString& name,
        const QString& folder = QString(), const QString& kind = QStringLiteral("DBlite"))
    {
        TpolozkaSeznamuCelku* item = set.PridejPolozku();
        item->LHC_KOD_Sc = code;
        item->LHC_NAZ_Sc = name;
        item->adresarObecnychDat_Sc = folder;
        item->TypDatLHP_St_SC = kind;
        item->Viditelny = true;
        EXPECT_TRUE(item->UlozDoPomDatVcetneAdresare());
        return item;
    }
    void Ini(const QString& section, const QString& key, const QString& value)
    {
        WriteIniString(DvxIniPath(), section, key, value);
    }
    QString IniValue(const QString& section, const QString& key)
    {
        return ReadIniString(DvxIniPath(), section, key, QStringLiteral("<chybí>"));
    }
    QStringList Messages() const { return m_ui.texts(Interaction::Kind::Message); }

    // The window, created and shown (its showing reads dvx.ini and the list).
    TFVyrWie& Show()
    {
        m_w = std::make_unique<TFVyrWie>();
        m_w->show();
        return *m_w;
    }
    bool Shown(QWidget* w) const { return w && !w->isHidden(); }
    QList<qint32> Codes() const
    {
        QList<qint32> codes;
        for (TpolozkaSeznamuCelku* i : m_w->PolozkaSeznamuCelkuMN->Polozky()) codes << i->LHC_KOD_Sc;
        return codes;
    }
    void SelectItem(qint32 code)
    {
        for (TpolozkaSeznamuCelku* i : m_w->PolozkaSeznamuCelkuMN->Polozky())
            if (i->LHC_KOD_Sc == code) m_w->PolozkaSeznamuCelkuMN->SetAktualniPrvek(i);
        // The list grid's current row follows, as a click on the row does.
        if (TStringGridMuj* g = m_w->stGrmpolozkaSeznamuCelku) {
            g->MnozinuDoGridu();
            if (const int row = g->RowAktualnihoPrvku(); row > 0) g->SetLRow(row);
        }
    }
};
