// The 1998 maps of the levels are the plan's column tables: every column
// the set stores goes round a save and a read, checked in part with pxlib;
// the stock year without a year and a value the program computes
// (PROC_HS).
#include "forest/storage/paradox98/columns98.h"

#include "forest/storage/paradox98/reader98fixture_test.h"
#include "forest/storage/paradox98/writer98.h"
#include "forest/storage/plan/columns_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include <paradox.h>
}

namespace {

using namespace r98test;
using plantest::SetProp;

// The values of one column of every row of a table, read with pxlib alone
// (empty: a null value).
QStringList PxColumn(const QString& folder, const QString& file, const char* column)
{
    QStringList out;
    QString path;
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files))
        if (fi.fileName().compare(file, Qt::CaseInsensitive) == 0) path = fi.filePath();
    pxdoc_t* px = PX_new();
    if (path.isEmpty() || PX_open_file(px, QFile::encodeName(path).constData()) < 0) {
        PX_delete(px);
        ADD_FAILURE() << "pxlib cannot open " << file.toStdString();
        return out;
    }
    // The raw records through pxlib's field decoders, which tell a null
    // value (all zero bytes) from a stored one.
    pxfield_t* fields = PX_get_fields(px);
    const int n = PX_get_num_fields(px);
    std::vector<char> record(size_t(px->px_head->px_recordsize));
    for (int r = 0; r < PX_get_num_records(px); ++r) {
        if (!PX_get_record(px, r, record.data())) continue;
        char* data = record.data();
        for (int i = 0; i < n; data += fields[i].px_flen, ++i) {
            if (qstricmp(fields[i].px_fname, column) != 0) continue;
            QString text;
            switch (fields[i].px_ftype) {
            case pxfAlpha: {
                char* value = nullptr;
                if (PX_get_data_alpha(px, data, fields[i].px_flen, &value) > 0 && value) {
                    text = QString::fromLatin1(value);
                    px->free(px, value);
                }
                break;
            }
            case pxfShort: {
                short v = 0;
                if (PX_get_data_short(px, data, fields[i].px_flen, &v) > 0) text = QString::number(v);
                break;
            }
            case pxfLong:
            case pxfAutoInc: {
                // All zero bytes is null; pxlib tests them as a word of 8 on
                // 64-bit systems, so that test is made here.
                long v = 0;
                if ((data[0] | data[1] | data[2] | data[3])
                    && PX_get_data_long(px, data, fields[i].px_flen, &v) > 0)
                    text = QString::number(v);
                break;
            }
            case pxfNumber:
            case pxfCurrency: {
                double v = 0;
                if (PX_get_data_double(px, data, fields[i].px_flen, &v) > 0)
                    text = QString::number(v, 'g', 12);
                break;
            }
            default:
                break;
            }
            out << text;
        }
    }
    PX_close(px);
    PX_delete(px);
    return out;
}

class Columns98 : public Reader98Test {
protected:
    // The stand's special status makes the first status record on reading
    // (its own test in reader98_test.cpp).
    static bool Skip(TPlanTable t, const TPlanColumn& c)
    {
        return t == TPlanTable::Porost && c.column && qstricmp(c.column, "ZVL_STATUS") == 0;
    }
    QString Px(const char* file, const char* column)
    {
        return PxColumn(m_data, QLatin1String(file), column).join(QLatin1Char('|'));
    }
    TEtaz* Storey(TOddeleni& odd)
    {
        return odd.DilecMN()->At(0)->PorostMN()->At(0)->PorostniSkupinaMN()->At(0)->EtazMN()->At(0);
    }
};

TEST_F(Columns98, EveryStoredColumnGoesRoundASaveAndARead)
{
    MakeEmptyUnit();
    auto odd = plantest::MakeCompartment();
    plantest::Fill(*odd, TPlanFormat::P98, 0, Skip);
    {
        auto m = Open();
        SaveOddeleniDB98(*odd, *m, VcetneBarvy1);
    }
    auto m = Open();
    auto read = ReadFirst(*m);
    ASSERT_NE(read, nullptr);
    const QStringList diff = plantest::Compare(*odd, *read, TPlanFormat::P98, 0, Skip);
    EXPECT_TRUE(diff.isEmpty()) << diff.join(QLatin1Char('\n')).toStdString();

    // A few with pxlib: the reduced and total areas, the stock year.
    auto* por = odd->DilecMN()->At(0)->PorostMN()->At(0);
    auto value = [](TElement* r, const char* p) {
        return plantest::Show(plantest::ValueOf(r, ResolvePlanProperty(&r->ClassType(), p)));
    };
    EXPECT_EQ(Px("PS.DB", "PSK_P0"), value(por->PorostniSkupinaMN()->At(0), "Plocha0"));
    EXPECT_EQ(Px("BEZLESI.DB", "BZL_V"), value(por->BezlesiMN()->At(0), "Vymera"));
    EXPECT_EQ(Px("OST_POZ.DB", "OST_P0"), value(por->OstatniMN()->At(0), "Plocha0"));
    EXPECT_EQ(Px("ETAZ.DB", "Rok_zjisteni_zasoby"), "87");
}

TEST_F(Columns98, AStockYearOfZeroIsStoredEmptyAndReadsBackAsNoYear)
{
    MakeEmptyUnit();
    auto odd = plantest::MakeCompartment();
    SetProp(Storey(*odd), "Rok_zjisteni_zasoby", TPropValue(qint64(1987)));
    {
        auto m = Open();
        SaveOddeleniDB98(*odd, *m, VcetneBarvy1);
    }
    EXPECT_EQ(Px("ETAZ.DB", "Rok_zjisteni_zasoby"), "87");
    auto year = [&] {
        auto m = Open();
        return Storey(*ReadFirst(*m))->GetPropertyLongIntByName(QStringLiteral("Rok_zjisteni_zasoby"));
    };
    // Clearing the year clears the stored one.
    SetProp(Storey(*odd), "Rok_zjisteni_zasoby", TPropValue(qint64(0)));
    Storey(*odd)->SetBylEditovan(true);
    {
        auto m = Open();
        ASSERT_TRUE(ResaveOddeleniDB98(*odd, *m, VcetneBarvy1));
    }
    EXPECT_EQ(Px("ETAZ.DB", "Rok_zjisteni_zasoby"), "");
    EXPECT_EQ(year(), 0);
    // 2000 is stored as 0, and a stored 0 reads as 2000.
    SetProp(Storey(*odd), "Rok_zjisteni_zasoby", TPropValue(qint64(2000)));
    Storey(*odd)->SetBylEditovan(true);
    {
        auto m = Open();
        ASSERT_TRUE(ResaveOddeleniDB98(*odd, *m, VcetneBarvy1));
    }
    EXPECT_EQ(Px("ETAZ.DB", "Rok_zjisteni_zasoby"), "0");
    EXPECT_EQ(year(), 2000);
}

TEST_F(Columns98, ASavedStoreyStoresItsComputedRegenerationPercentage)
{
    // Age 100, rotation 110 and a period of 30 years: row 3, column 3 of the
    // regeneration table, 30, written over the 35 stored.
    MakeEmptyUnit();
    auto odd = plantest::MakeCompartment();
    {
        auto m = Open();
        SaveOddeleniDB98(*odd, *m, VcetneBarvy1);
    }
    {
        dx::tables::TTable t;
        t.SetDatabaseName(m_data);
        t.SetTableName(QStringLiteral("ETAZ.DB"));
        t.Open();
        t.First();
        t.Edit();
        t.FieldByName(QStringLiteral("PROC_HS")).SetAsInteger(35);
        t.Post();
    }
    SetProp(Storey(*odd), "VEK", TPropValue(qint64(100)));
    SetProp(Storey(*odd), "OBMYTI", TPropValue(qint64(110)));
    SetProp(Storey(*odd), "OBN_DOBA", TPropValue(qint64(30)));
    Storey(*odd)->SetBylEditovan(true);
    {
        auto m = Open();
        ASSERT_TRUE(ResaveOddeleniDB98(*odd, *m, VcetneBarvy1));
    }
    EXPECT_EQ(Px("ETAZ.DB", "VEK"), "100");
    EXPECT_EQ(Px("ETAZ.DB", "PROC_HS"), "30");
}

}  // namespace
