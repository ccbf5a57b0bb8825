// The owners' workbook as a user handles it: written from the owners,
// checked and edited by another program (python's openpyxl), read back; and
// the workbooks that must change nothing.
#include "forest/ownertables/ownerxls.h"

#include "forest/records/owners.h"
#include "forest/unit/unitfixture_test.h"
#include "platform/ui/headlessui.h"
#include "platform/workbook/excel.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using dx::ui::Interaction;

// Runs a python script with openpyxl; its standard output.
QByteArray Python(const QString& script, const QStringList& args = {})
{
    QProcess p;
    p.start(QStringLiteral(DX_PYTHON3), QStringList {QStringLiteral("-c"), script} + args);
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// Every row of "List1" as openpyxl reads it: lists of values (None as null).
QJsonArray Rows(const QString& path)
{
    const QByteArray out = Python(QStringLiteral(R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb["List1"]
rows = [[c.value for c in r] for r in ws.iter_rows()]
while rows and all(v is None for v in rows[-1]): rows.pop()
print(json.dumps(rows))
)"),
        {path});
    return QJsonDocument::fromJson(out).array();
}

class OwnerXlsTest : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    dx::ui::HeadlessUi m_ui;
    dx::ui::ScopedUi m_scoped {m_ui};
    std::unique_ptr<TmajetkyMN> m_owners = std::make_unique<TmajetkyMN>();

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        RegisterForestUnitClasses();
    }
    void TearDown() override { dx::workbook::ExcelCloseAllWorkbooks(); }
    QString Shared() const { return m_dir.path(); }
    QString Written() const { return QDir(Shared()).filePath(kSouborMajiteluXls); }
    Tmajetky* Owner(const QString& kod, const QString& nazev, double lesni)
    {
        auto* m = new Tmajetky();
        m->SetName(QStringLiteral("1-") + kod);
        m->SetText(Tmajetky::kMAJ_DRUH_C, QStringLiteral("1"));
        m->SetText(Tmajetky::kMAJ_KOD_C, kod);
        m->SetText(Tmajetky::kMAJ_NAZ_C, nazev);
        m->SetText(Tmajetky::kAdrObec_C, QStringLiteral("Obec ") + kod);
        m->SetText(Tmajetky::kLV_C, QStringLiteral("LV") + kod);
        m->m_c.FLesniPoz_C = lesni;
        m->m_c.FJinePoz_C = lesni / 10;
        m->m_c.FPSC_C = 11000 + kod.toInt();
        m->m_c.FTEZB_MAX_C = 100 + kod.toInt();
        m_owners->AddElement(m);
        return m;
    }
    void FourOwners()
    {
        Owner(QStringLiteral("1"), QStringLiteral("Novák Jan"), 2.34567);
        Owner(QStringLiteral("2"), QStringLiteral("Obec Lhota"), 10);
        Owner(QStringLiteral("3"), QStringLiteral("Dvořák Petr"), 0.5);
        Owner(QStringLiteral("4"), QStringLiteral("Černá Marie"), 1);
    }
    // Every value of every owner as written, one text per owner.
    QStringList Snapshot()
    {
        QStringList out;
        for (int i = 0; i < m_owners->Count(); ++i) {
            auto* m = static_cast<Tmajetky*>(m_owners->Get(i));
            QStringList v;
            for (int c = 0; c < int(SloupceMajiteluXls().size()); ++c)
                v << TextSloupceMajitele(*m, c) << QString::number(CisloSloupceMajitele(*m, c), 'g', 17);
            out << v.join(QLatin1Char('|'));
        }
        return out;
    }
    QStringList Messages() const { return m_ui.texts(Interaction::Kind::Message); }
    void Write()
    {
        const TZapisMajiteluXls z = ZapisMajiteleXls(*m_owners, QStringLiteral(DX_OWNERS_TEMPLATE), Shared());
        ASSERT_TRUE(z.ok) << Messages().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(z.soubor, Written());
    }
    // A copy of the written workbook changed by a python statement on ws.
    QString Edited(const QString& name, const QString& edit)
    {
        const QString path = QDir(Shared()).filePath(name);
        Python(QStringLiteral("import sys, openpyxl\nwb = openpyxl.load_workbook(sys.argv[1])\nws = "
                              "wb['List1']\n")
                + edit + QStringLiteral("\nwb.save(sys.argv[2])\n"),
            {Written(), path});
        return path;
    }
};

// The workbook holds the 44 titles and one row per owner in set order with
// the values of their kinds: texts, whole numbers, areas to 4 decimals.
TEST_F(OwnerXlsTest, WrittenWorkbookHoldsEveryOwnerInOrder)
{
    FourOwners();
    Write();
    EXPECT_TRUE(QFileInfo::exists(QDir(Shared()).filePath(QStringLiteral("vypocty/zzz.xlsx"))));
    const QJsonArray rows = Rows(Written());
    ASSERT_EQ(rows.size(), 5);
    const QJsonArray titles = rows[0].toArray();
    ASSERT_EQ(titles.size(), 44);
    for (int c = 0; c < 44; ++c) EXPECT_EQ(titles[c].toString(), SloupceMajiteluXls()[size_t(c)].titulek);
    EXPECT_EQ(titles[13].toString(), QStringLiteral("LesniPoz"));
    EXPECT_EQ(titles[43].toString(), QStringLiteral("POROSTY"));
    const char* names[] = {"Novák Jan", "Obec Lhota", "Dvořák Petr", "Černá Marie"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QJsonArray r = rows[i + 1].toArray();
        EXPECT_EQ(r[0].toString(), QStringLiteral("1"));
        EXPECT_EQ(r[1].toString(), QString::number(i + 1));  // the code is a text
        EXPECT_EQ(r[3].toString(), QString::fromUtf8(names[i]));
        EXPECT_TRUE(r[12].isDouble());
        EXPECT_EQ(r[12].toDouble(), 101 + i);
        EXPECT_EQ(r[20].toDouble(), 11001 + i);
        EXPECT_EQ(r[21].toString(), QStringLiteral("Obec %1").arg(i + 1));
    }
    EXPECT_DOUBLE_EQ(rows[1].toArray()[13].toDouble(), 2.3457);
    EXPECT_DOUBLE_EQ(rows[1].toArray()[14].toDouble(), 0.2346);
    EXPECT_DOUBLE_EQ(rows[2].toArray()[13].toDouble(), 10);
}

TEST_F(OwnerXlsTest, UnitWithoutOwnersGetsTheTitleRowOnly)
{
    Write();
    const QJsonArray rows = Rows(Written());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toArray()[1].toString(), QStringLiteral("MAJ_KOD"));
}

// An older workbook is replaced only by a complete new one: a template that
// does not open leaves it, with the message of the report layer.
TEST_F(OwnerXlsTest, TemplateThatDoesNotOpenKeepsTheOlderWorkbook)
{
    FourOwners();
    Write();
    const QByteArray older = [&] {
        QFile f(Written());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }();
    const TZapisMajiteluXls z
        = ZapisMajiteleXls(*m_owners, QDir(Shared()).filePath(QStringLiteral("chybi.xltx")), Shared());
    EXPECT_FALSE(z.ok);
    EXPECT_TRUE(Messages().contains(
        QStringLiteral("Sestavy nebudou uloženy v XLS. Nepodařilo se navázat spojení sExcelem")));
    QFile f(Written());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), older);
}

// Written, edited elsewhere, read back: exactly the edited values of the
// owners named change; an area comes back to 4 decimals; titles in lower
// case with blanks are found; a code no owner has is skipped; rows after
// the first without a code are not read; a column whose title is gone
// leaves that value of every owner as it was.
TEST_F(OwnerXlsTest, EditedWorkbookChangesExactlyTheEditedOwners)
{
    FourOwners();
    Write();
    const QStringList before = Snapshot();
    const QString edited = Edited(QStringLiteral("upraveno.xlsx"), QStringLiteral(R"(
ws['B1'] = ' maj_ Kod'
ws['N1'] = ' lesni Poz '
ws['D3'] = 'Obec Horní Lhota'
ws['U3'] = '120 00'
ws['N3'] = '12,5'
ws['AE5'] = 'Uživatel 4'
ws['M5'] = 77
ws['E3'] = 'nečte se'
ws['AR5'] = 'nečte se'
ws['A6'] = '1'
ws['B6'] = '99'
ws['D6'] = 'Nikdo'
ws['B8'] = '1'
ws['D8'] = 'Za mezerou'
ws.delete_cols(5)
)"));
    m_ui.clear();
    const TCteniMajiteluXls r = CtiMajiteleXls(*m_owners, edited);
    ASSERT_TRUE(r.ok) << r.chyba.toStdString();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.radku, 5);
    EXPECT_EQ(r.zmeneno, 4);
    EXPECT_EQ(r.nenalezene, QStringList {QStringLiteral("99")});

    auto* o1 = static_cast<Tmajetky*>(m_owners->Get(0));
    auto* o2 = static_cast<Tmajetky*>(m_owners->Get(1));
    auto* o4 = static_cast<Tmajetky*>(m_owners->Get(3));
    EXPECT_EQ(o1->Text(Tmajetky::kMAJ_NAZ_C), QStringLiteral("Novák Jan"));
    EXPECT_DOUBLE_EQ(o1->m_c.FLesniPoz_C, 2.3457);
    EXPECT_EQ(o2->Text(Tmajetky::kMAJ_NAZ_C), QStringLiteral("Obec Horní Lhota"));
    EXPECT_EQ(o2->m_c.FPSC_C, 12000);
    EXPECT_DOUBLE_EQ(o2->m_c.FLesniPoz_C, 12.5);
    EXPECT_EQ(o4->Text(Tmajetky::kUZIVATEL_C), QStringLiteral("Uživatel 4"));
    EXPECT_EQ(o4->m_c.FTEZB_MAX_C, 77);

    // The rest is as it was, but for the edits above and the area of owner
    // 1 rounded on the way.
    QStringList after = Snapshot();
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(after[2], before[2]);
    o1->m_c.FLesniPoz_C = 2.34567;
    o1->m_c.FJinePoz_C = 0.234567;
    o2->SetText(Tmajetky::kMAJ_NAZ_C, QStringLiteral("Obec Lhota"));
    o2->m_c.FPSC_C = 11002;
    o2->m_c.FLesniPoz_C = 10;
    o4->SetText(Tmajetky::kUZIVATEL_C, QString());
    o4->m_c.FTEZB_MAX_C = 104;
    EXPECT_EQ(Snapshot().join(u'\n').toStdString(), before.join(u'\n').toStdString());
}

// Workbooks that cannot be trusted are refused with a message and change
// no owner.
TEST_F(OwnerXlsTest, DamagedOrForeignWorkbookChangesNothing)
{
    FourOwners();
    Write();
    struct Case {
        const char* name;
        const char* edit;  // python over ws; none: the bytes below
        const char* bytes;
        const char* message;
    };
    const Case cases[] = {
        {"poskozeny.xlsx", nullptr, "PK\x03\x04 this is no workbook", " Nepodařilo se otevřít soubor "},
        {"prazdny.xlsx", nullptr, "", " Nepodařilo se otevřít soubor "},
        {"cizi.xlsx", "ws.title = 'Data'\nws['D2'] = 'Jiný'", nullptr, "chybí v něm list \"List1\""},
        {"bezkodu.xlsx", "ws['B1'] = 'KOD_MAJ'\nws['D2'] = 'Jiný'", nullptr, "chybí sloupec MAJ_KOD"},
        {"textplochy.xlsx", "ws['D2'] = 'Jiný'\nws['N4'] = 'deset'", nullptr,
            "Ve sloupci LesniPoz na řádku 4"},
    };
    const QStringList before = Snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString path;
        if (c.edit) {
            path = Edited(QLatin1String(c.name), QString::fromUtf8(c.edit));
        } else {
            path = QDir(Shared()).filePath(QLatin1String(c.name));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        m_ui.clear();
        const TCteniMajiteluXls r = CtiMajiteleXls(*m_owners, path);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.zmeneno, 0);
        ASSERT_EQ(Messages().size(), 1);
        EXPECT_TRUE(Messages()[0].contains(QString::fromUtf8(c.message))) << Messages()[0].toStdString();
        EXPECT_EQ(Snapshot().join(u'\n').toStdString(), before.join(u'\n').toStdString());
    }
}

}  // namespace
