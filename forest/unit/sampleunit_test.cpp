// The sample unit the build writes, as the program reads and writes it:
// every coded value of every record names a row of its code list, in every
// copy of the sample, and the designations stand in the form a save stores
// them, so that a query run outside the program matches the same rows
// before and after a save.
#include "forest/unit/pxnumbers_test.h"
#include "forest/unit/sourceconformance_read_test.h"

#include "forest/element/columns.h"

#include <QRegularExpression>

namespace {

using conformance::ForEachRecord;

// A copy of the sample unit in one of the storages the build writes it to.
struct TSampleCopy {
    const char* name;
    const char* set;  // the folder of the copy's set below the data root; none: the SQLite unit
};

class SampleUnitCopy : public SampleUnitTest, public ::testing::WithParamInterface<TSampleCopy> {
protected:
    bool Is(const char* set) const { return GetParam().set && qstrcmp(GetParam().set, set) == 0; }
    // A copy of the unit in the fixture's data root; its data folder.
    QString Copy()
    {
        if (!GetParam().set) return LiteData();
        if (Is("LHC98")) return CopyP98(QStringLiteral("P"));
        if (Is("LHC97")) return CopyP97(QStringLiteral("P"));
        const QString set = QString::fromLatin1(GetParam().set);
        CopyTree(QStringLiteral(DX_SAMPLE_ROOT "/") + set, Path(QStringLiteral("root/") + set));
        return Path(QStringLiteral("root/") + set + QStringLiteral("/" DX_SAMPLE_UNIT "/data"));
    }
};

std::string NameOf(const ::testing::TestParamInfo<TSampleCopy>& info) { return info.param.name; }
void PrintTo(const TSampleCopy& copy, std::ostream* os) { *os << copy.name; }

// Whether the text holds a look-up's miss marker ("*zz1*" no list, "*zz2*"
// no row, "*zz3*" a failed read) followed by a code. A record without a
// code (an empty one, or "-", the 1998 set's "none" of an afforestation
// kind) asks for none.
bool NamesAMissingCode(const QString& text)
{
    static const QRegularExpression kMiss(QStringLiteral("\\*zz[0-9]\\*(\\S*)"));
    for (auto it = kMiss.globalMatch(text); it.hasNext();) {
        const QString code = it.next().captured(1);
        if (!code.isEmpty() && code != QLatin1String("-")) return true;
    }
    return false;
}

using SampleUnitCodes = SampleUnitCopy;

// Every text column of every record of every compartment, and of the unit's
// header, read through the program's read routines (the names the window
// and the management book show among them): none names a code its list
// lacks.
TEST_P(SampleUnitCodes, EveryCodedValueOfEveryRecordNamesARowOfItsCodeList)
{
    auto unit = Open(Copy());
    QStringList misses;
    int records = 0, compartments = 0;
    const auto check = [&](TLesniPrvek& r) {
        ++records;
        for (const TColumnRef& c : ColumnsOf(&r.ClassType())) {
            if (c.def->typ != TColTyp::Text) continue;
            const QString text = r.GetPropertyStringByName(QString::fromLatin1(c.def->name));
            if (NamesAMissingCode(text))
                misses
                    << QStringLiteral("%1.%2 = \"%3\"").arg(r.ClassName(), QLatin1String(c.def->name), text);
        }
    };
    ASSERT_TRUE(unit->LHC());
    check(*unit->LHC());
    for (;;) {
        TOddeleni* c = unit->LHC()->Oddeleni();
        ASSERT_TRUE(c);
        ++compartments;
        ForEachRecord(*c, check);
        if (unit->KonecOddeleni()) break;
        unit->nactiOddeleni();
    }
    EXPECT_EQ(compartments, StoredCount());
    EXPECT_GT(records, 2000);
    misses.removeDuplicates();
    EXPECT_TRUE(misses.isEmpty()) << misses.size() << " names of missing codes:\n"
                                  << misses.mid(0, 40).join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Copies, SampleUnitCodes,
    ::testing::Values(TSampleCopy {"Lite", nullptr}, TSampleCopy {"Paradox98", "LHC98"},
        TSampleCopy {"Paradox97", "LHC97"}, TSampleCopy {"Exchange", "LHCFST"},
        TSampleCopy {"Lhp160", "LHC160"}),
    NameOf);

// The columns that designate a row or repeat a designation above it.
const QStringList kDesignations = {"ODD", "DIL", "POR", "PSK", "ETAZ", "DR_ZKR", "ZAL_DR",
    "N_ZKRATKA_DREVINY", "BZL", "JP", "OST", "KTG_STR", "ZVL_STATUT"};

// The designations of every row of every table of the plan database, as the
// sqlite3 program prints them quoted (blanks kept), one line a row.
QStringList LiteDesignations(const QString& plan)
{
    QStringList out;
    for (const QString& table :
        Sqlite3(plan, QStringLiteral("select name from sqlite_master where type = 'table' order by name"))) {
        QStringList columns;
        for (const QString& c :
            Sqlite3(plan, QStringLiteral("select name from pragma_table_info('%1')").arg(table)))
            if (kDesignations.contains(c, Qt::CaseInsensitive))
                columns << QStringLiteral("quote(\"%1\")").arg(c);
        if (columns.isEmpty()) continue;
        for (const QString& r : Sqlite3(plan,
                 QStringLiteral("select %1 from \"%2\"")
                     .arg(columns.join(QStringLiteral(" || ' ' || ")), table)))
            out << table + QLatin1Char(' ') + r;
    }
    return out;
}

// The same of every table of a 1998 Paradox folder, read by pxlib.
QStringList ParadoxDesignations(const QString& folder)
{
    QStringList out;
    for (const QFileInfo& fi : QDir(folder).entryInfoList(
             {QStringLiteral("*.DB"), QStringLiteral("*.db")}, QDir::Files, QDir::Name)) {
        for (const auto& row : PxTexts(fi.filePath())) {
            QStringList cells;
            for (const auto& [name, value] : row)
                if (kDesignations.contains(name, Qt::CaseInsensitive))
                    cells << QStringLiteral("%1='%2'").arg(name, value);
            if (!cells.isEmpty()) out << fi.fileName() + QLatin1Char(' ') + cells.join(QLatin1Char(' '));
        }
    }
    return out;
}

using SampleUnitDesignations = SampleUnitCopy;

// Compartments read and saved whole, every record marked edited: each
// stored designation stays as the sample wrote it (compared as multisets of
// rows, read with sqlite3 or pxlib).
TEST_P(SampleUnitDesignations, ASaveKeepsTheStoredDesignations)
{
    const QString folder = Copy();
    const auto stored
        = [&] { return Is("LHC98") ? ParadoxDesignations(folder) : LiteDesignations(LitePlan()); };
    const QStringList before = stored();
    ASSERT_GT(before.size(), 2000);
    auto unit = Open(folder);
    // Compartments with every level of record among them: other land and
    // other areas (1), a second storey, afforestation, damage, special
    // statuses and non-forest land (5), stand groups with a letter (6).
    for (int number : {1, 5, 6}) {
        TOddeleni* c = unit->OddeleniDleCisla1(number);
        ASSERT_TRUE(c) << number;
        ForEachRecord(*c, [](TLesniPrvek& r) { r.SetBylEditovan(true); });
        ASSERT_TRUE(unit->UlozZnovuOddeleni(c)) << number;
    }
    const QStringList after = stored();
    QMap<QString, int> count;
    for (const QString& r : before) ++count[r];
    for (const QString& r : after) --count[r];
    QStringList gone, made;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        for (int k = 0; k < std::abs(it.value()); ++k) (it.value() > 0 ? gone : made) << it.key();
    EXPECT_TRUE(gone.isEmpty() && made.isEmpty())
        << "no longer stored:\n"
        << gone.mid(0, 20).join(QLatin1Char('\n')).toStdString() << "\nstored instead:\n"
        << made.mid(0, 20).join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Copies, SampleUnitDesignations,
    ::testing::Values(TSampleCopy {"Lite", nullptr}, TSampleCopy {"Paradox98", "LHC98"}), NameOf);

}  // namespace
