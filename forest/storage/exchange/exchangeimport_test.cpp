// The import of the unit header from an exchange row.
#include "forest/storage/exchange/exchangeimport.h"

#include "forest/records/records.h"
#include "forest/storage/exchange/exchangedata.h"
#include "forest/storage/exchange/exchangetest_test.h"
#include "platform/ui/headlessui.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ExchangeImport : public ::testing::Test {
protected:
    QTemporaryDir m_tmp;
    QDir m_dir {m_tmp.path()};
    dx::ui::HeadlessUi m_ui;
    dx::ui::ScopedUi m_scope {m_ui};
    std::unique_ptr<TLHC> m_lhc;
    TImportStandardPP_FST m_imp;

    void SetUp() override
    {
        RegisterForestRecordClasses();
        m_lhc = std::make_unique<TLHC>();
        m_imp.LesniCelek = m_lhc.get();
        m_imp.JmenoTextFile = QStringLiteral("PP.FST");
        m_imp.PUVOD_DAT_PP = QStringLiteral("IS 98");
    }
    // Applies every row of the file (both passes).
    void Import(const QString& name, const QStringList& columns, const QStringList& rows)
    {
        TPrenasecZeStandarduData r(WriteFst(m_dir, name, FstHeader(columns, int(rows.size())) + rows));
        m_imp.JmenoTextFile = name;
        for (r.NactiRadek(); !r.Konec(); r.NactiRadek()) m_imp.ApplyRow(r);
        ASSERT_TRUE(r.Chyba().isEmpty()) << r.Chyba().toStdString();
    }
    static QString P(TElement* e, const char* name)
    {
        return e->GetPropertyStringByName(QString::fromLatin1(name));
    }
};

TEST_F(ExchangeImport, HeaderNamesInCodePage852AndItsNumbers)
{
    // "Ločenice" with its č written in code page 852 (0x9F).
    QByteArray bytes = ";\r\n,\r\n2\r\nLHC_KOD\r\nLHC_NAZ\r\n1\r\n 601 000;Lo\x9F"
                       "enice\r\n";
    TPrenasecZeStandarduData r(WriteRaw(m_dir, QStringLiteral("LHC.FST"), bytes));
    r.NactiRadek();
    m_imp.JmenoTextFile = QStringLiteral("LHC.FST");
    m_imp.ApplyPass(r, true);
    EXPECT_EQ(P(m_lhc.get(), "LHC_NAZ"), QString::fromUtf8("Ločenice"));
    EXPECT_EQ(m_lhc->GetPropertyLongIntByName(QStringLiteral("LHC_KOD")), 601000);
    EXPECT_EQ(P(m_lhc.get(), "PUVOD_DAT"), QStringLiteral("IS 98"));

    // The numbers of the header: digits only, or strict whole numbers.
    Import(QStringLiteral("LHC.FST"), {"ETAT_TV", "TEZ_PROC", "MVYCH_DO40"}, {"1 2x;  15 ;2.5"});
    EXPECT_EQ(m_lhc->GetPropertyLongIntByName(QStringLiteral("ETAT_TV")), 12);
    EXPECT_EQ(m_lhc->GetPropertyLongIntByName(QStringLiteral("TEZ_PROC")), 15);
    EXPECT_DOUBLE_EQ(m_lhc->GetPropertyFloatByName(QStringLiteral("MVYCH_DO40")), 2.5);
}

TEST_F(ExchangeImport, AValueThatIsNoWholeNumberEndsTheRow)
{
    EXPECT_THROW(Import(QStringLiteral("LHC.FST"), {"LHC_KOD", "LHC_IND"}, {"601000;x2"}), Exception);
}

}  // namespace
