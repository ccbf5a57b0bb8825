// The care plans: the sample unit's four plans read back with openpyxl and
// compared with what sqlite3 counts in the plan database, the lines of
// hand-made stand groups, the paging, and the units that are not walked.
#include "forest/xlsreports/careplan.h"

#include "core/model/properties.h"
#include "forest/records/measuretexts.h"
#include "forest/records/records.h"
#include "forest/stats/registration.h"
#include "forest/xlsreports/xlsxread_test.h"
#include "platform/workbook/excel.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace {

using namespace dx::xlsreports;
namespace wb = dx::workbook;

QString S(const char* t) { return QString::fromUtf8(t); }

const TPlanPece kVsechny[]
    = {TPlanPece::ProbirkyTezbyZalesneni, TPlanPece::JenProbirky, TPlanPece::DleVyhl, TPlanPece::DleVyhl11};

bool Vyhlaska(TPlanPece v) { return v == TPlanPece::DleVyhl || v == TPlanPece::DleVyhl11; }

class CarePlan : public ReportUnitTest {
protected:
    void SetUp() override
    {
        ReportUnitTest::SetUp();
        RegisterForestStatsClasses();
    }
    QString Vypocty(const QString& data, const QString& name) const
    {
        return data + QStringLiteral("/vypocty/") + name + QStringLiteral(".xlsx");
    }
    double Sql(const QString& sql) const { return Sqlite3(LitePlan(), sql).value(0).toDouble(); }
};

// Only a unit of the 1998 Paradox tables is walked: the others get the
// scratch workbook and no plan; the older Paradox set is told so.
TEST_F(CarePlan, OnlyUnitsOfThe1998TablesAreWalked)
{
    struct Case {
        const char* copy;
        TPlanPece variant;
        bool told;
    };
    const Case cases[] = {
        {"lite", TPlanPece::ProbirkyTezbyZalesneni, false},
        {"lite", TPlanPece::DleVyhl11, false},
        {"p97", TPlanPece::JenProbirky, true},
        {"p97", TPlanPece::DleVyhl, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("U%1").arg(n++);
        const QString data = QLatin1String(c.copy) == QLatin1String("lite") ? CopyLite(name) : CopyP97(name);
        auto u = Open(data);
        m_ui.clear();
        EXPECT_TRUE(VystupDoExceluProPlanPece(*u, c.variant, ProgramFolder()).isEmpty()) << c.copy;
        EXPECT_TRUE(QFileInfo::exists(Vypocty(u->ZdrojNazev(), QStringLiteral("zzz")))) << c.copy;
        EXPECT_FALSE(QFileInfo::exists(Vypocty(u->ZdrojNazev(), VystupPlanuPece(c.variant)))) << c.copy;
        EXPECT_EQ(MessageTexts(), c.told ? QStringList {S("Pro Vyr97-Paradox nelze provést")} : QStringList())
            << c.copy;
        // The scratch copy is the template as it was: nothing written.
        const TXlsxList zzz = ReadXlsx(Vypocty(u->ZdrojNazev(), QStringLiteral("zzz")));
        ASSERT_TRUE(zzz.read) << zzz.error.toStdString();
        EXPECT_EQ(zzz.At(4, 2), S("Porostní skupina"));
        EXPECT_TRUE(zzz.At(10, 2).isEmpty());
    }
}

// Each plan of the sample unit holds every stand group, storey and species
// of the plan database once, with their areas and shares, paged so that no
// page runs over its length and every page starts with the page head.
TEST_F(CarePlan, SamplePlansAgreeWithTheSqlite3Program)
{
    const QString data = CopyP98(QStringLiteral("P"));
    auto u = Open(data);
    ASSERT_EQ(u->JakBylNacten(), QStringLiteral("Vyr98-Paradox"));
    const int held = u->LHC()->Oddeleni()->ODD();
    QStringList status;
    u->infoEdit = [&status](const QString& t) { status << t; };

    const int skupin = int(Sql(QStringLiteral("select count(*) from ps")));
    const int drevin = int(Sql(QStringLiteral("select count(*) from drevina")));
    const int oddeleni = int(Sql(QStringLiteral("select count(*) from Oddeleni")));
    const qint64 zast = qint64(Sql(QStringLiteral("select sum(ZAST) from drevina")));
    const qint64 plochaSkupin
        = std::llround(Sql(QStringLiteral("select sum(round(PSK_P, 2)) from ps")) * 100);
    const int nelesnich = int(Sql(QStringLiteral("select (select count(*) from bezlesi) + (select count(*) "
                                                 "from jine_poz) + (select count(*) from ost_poz)")));
    const qint64 plochaNelesni
        = std::llround(Sql(QStringLiteral("select (select total(round(BZL_P, 2)) from bezlesi) + (select "
                                          "total(round(JP_P, 2)) from jine_poz)"
                                          " + (select total(round(OST_P, 2)) from ost_poz)"))
            * 100);
    const int sTezbou = int(Sql(QStringLiteral("select count(*) from drevina where DR_TO > 0")));
    const int sProcentem = int(Sql(QStringLiteral("select count(*) from drevina where N_ProcentoTV > 0")));
    const int sProcentemBezTezby
        = int(Sql(QStringLiteral("select count(*) from drevina where N_ProcentoTV > 0 and not DR_TO > 0")));
    const int sObjemem
        = int(Sql(QStringLiteral("select count(*) from drevina where DR_TO > 0 or DR_TV > 0")));
    const int viceDrevin = int(Sql(QStringLiteral("select count(*) from (select 1 from drevina group by ODD, "
                                                  "DIL, POR, PSK, ETAZ having count(*) > 1)")));
    ASSERT_GT(skupin, 0);
    ASSERT_GT(sTezbou, 0);
    ASSERT_GT(sProcentemBezTezby, 0);
    ASSERT_GT(nelesnich, 0);

    for (TPlanPece v : kVsechny) {
        SCOPED_TRACE(VystupPlanuPece(v).toStdString() + " from " + SablonaPlanuPece(v).toStdString());
        status.clear();
        m_ui.clear();
        const QString path = VystupDoExceluProPlanPece(*u, v, ProgramFolder());
        ASSERT_EQ(path, Vypocty(u->ZdrojNazev(), VystupPlanuPece(v)));
        EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join(QLatin1Char('\n')).toStdString();
        const TXlsxList s = ReadXlsx(path);
        ASSERT_TRUE(s.read) << s.error.toStdString();

        // The sheet starts with the page head, then the first group.
        EXPECT_EQ(s.At(1, 2), S("Porostní skupina"));
        EXPECT_FALSE(s.At(2, 2).isEmpty());
        EXPECT_FALSE(s.At(2, 2).startsWith(S("Etáž ")));

        const int cDreviny = Vyhlaska(v) ? 6 : 8;
        const int cZast = Vyhlaska(v) ? 7 : 9;
        int skupinovych = 0, druhu = 0, hlavicek = 0;
        qint64 sumaZast = 0, plochy = 0, plochyNelesni = 0;
        int m3 = 0, procent = 0, objemu = 0;
        int posledni = 0;
        for (int r = 1; r <= s.maxRow; ++r) {
            const QString c2 = s.At(r, 2);
            if (c2 == S("Porostní skupina")) {
                ++hlavicek;
                continue;
            }
            if (!s.At(r, cDreviny).isEmpty()) {
                ++druhu;
                sumaZast += s.At(r, cZast).toLongLong();
            }
            // A non-forest line has its designation in column 3 and no height.
            const bool nelesni
                = v == TPlanPece::DleVyhl11 && !c2.isEmpty() && !s.At(r, 3).isEmpty() && s.At(r, 8).isEmpty();
            if (nelesni) {
                plochyNelesni += std::llround(CisloZTextu(s.At(r, 4)) * 100);
            } else if (!c2.isEmpty() && !c2.startsWith(S("Etáž "))) {
                ++skupinovych;
                if (Vyhlaska(v)) plochy += std::llround(CisloZTextu(s.At(r, 4)) * 100);
            }
            // The thinning layout has its area on the first storey's row.
            if (!Vyhlaska(v) && !s.At(r, 4).isEmpty()) plochy += std::llround(CisloZTextu(s.At(r, 4)) * 100);
            if (!Vyhlaska(v)) {
                if (s.At(r, 13).endsWith(S("m3"))) ++m3;
                if (s.At(r, 13).endsWith(S("%"))) ++procent;
            }
            if (v == TPlanPece::DleVyhl11 && !s.At(r, 11).isEmpty()) ++objemu;
            if (!s.At(r, 2).isEmpty() || !s.At(r, 3).isEmpty() || !s.At(r, cDreviny).isEmpty()) posledni = r;
        }
        EXPECT_EQ(skupinovych, skupin);
        EXPECT_EQ(druhu, drevin);
        EXPECT_EQ(sumaZast, zast);
        EXPECT_EQ(plochy, plochaSkupin);
        if (v == TPlanPece::DleVyhl11) {
            // Non-forest lines counted by their areas and use texts.
            EXPECT_EQ(plochyNelesni, plochaNelesni);
            EXPECT_EQ(objemu, sObjemem);
        } else {
            EXPECT_EQ(plochyNelesni, 0);
        }
        if (v == TPlanPece::ProbirkyTezbyZalesneni) {
            EXPECT_EQ(m3, sTezbou);
            EXPECT_EQ(procent, sProcentemBezTezby);
        } else if (v == TPlanPece::JenProbirky) {
            EXPECT_EQ(m3, 0);
            EXPECT_EQ(procent, sProcentem);
        }
        // A page head above every page break and none elsewhere; no page
        // longer than its limit.
        const int limit = Vyhlaska(v) ? 45 : 31;
        EXPECT_EQ(hlavicek, s.rowBreaks.size() + 1);
        // The first page also holds the page head above its lines.
        int zacatek = 1, delka = limit + 1;
        QList<int> breaks = s.rowBreaks;
        breaks << posledni + 1;
        for (int b : breaks) {
            if (b <= posledni) {
                EXPECT_EQ(s.At(b, 2), S("Porostní skupina")) << b;
            }
            EXPECT_LE(b - zacatek, delka) << "page from row " << zacatek;
            zacatek = b;
            delka = limit;
        }
        // The plan closes with a border under its last line.
        EXPECT_FALSE(s.bottomBorders.value({posledni, 2}).isEmpty()) << posledni;
        if (Vyhlaska(v)) {
            // Measures and urgency are merged over each storey of several species.
            int j = 0, l = 0;
            for (const QString& m : s.merges) {
                const QStringList ends = m.split(QLatin1Char(':'));
                if (ends.size() != 2 || ends[0].mid(1) == ends[1].mid(1)) continue;
                if (m.startsWith(QLatin1Char('J'))) ++j;
                if (m.startsWith(QLatin1Char('L'))) ++l;
            }
            EXPECT_EQ(j, viceDrevin);
            EXPECT_EQ(l, viceDrevin);
        }
        // One status text a compartment; the compartment held before is held again.
        const QStringList plan = status.filter(QRegularExpression(S("^Zpracovávám oddělení ")));
        EXPECT_EQ(plan.size(), oddeleni);
        for (const QString& t : plan)
            EXPECT_TRUE(
                t.endsWith(Vyhlaska(v) ? S(" do plánu péče dle vyhl č.60/2008") : S(" do plánu péče")))
                << t.toStdString();
        ASSERT_TRUE(u->LHC()->OddeleniKdyzJe());
        EXPECT_EQ(u->LHC()->OddeleniKdyzJe()->ODD(), held);
    }
}

// A plan whose template is missing ends without a message of its own and
// saves nothing; a unit with changes not saved is not walked (that would
// drop them).
TEST_F(CarePlan, NoPlanWithoutTemplateOrOverUnsavedChanges)
{
    auto u = Open(CopyP98(QStringLiteral("P")));
    m_ui.clear();
    QTemporaryDir empty;
    EXPECT_TRUE(VystupDoExceluProPlanPece(*u, TPlanPece::DleVyhl, empty.path()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Vypocty(u->ZdrojNazev(), QStringLiteral("PlanPeceVyhl"))));
    // The layer's own messages: the template that does not open, the scratch save.
    const QStringList shown = MessageTexts();
    ASSERT_EQ(shown.size(), 2) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shown[1].startsWith(S("Nepodařilo se uložení do souboru ")));

    TOddeleni* held = u->LHC()->Oddeleni();
    ASSERT_GT(held->DilecMN()->Count(), 0);
    held->DilecMN()->At(0)->NastavBylEditovan();
    m_ui.clear();
    EXPECT_TRUE(VystupDoExceluProPlanPece(*u, TPlanPece::DleVyhl, ProgramFolder()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Vypocty(u->ZdrojNazev(), QStringLiteral("PlanPeceVyhl"))));
    EXPECT_EQ(u->LHC()->OddeleniKdyzJe(), held);
    EXPECT_TRUE(held->BylEditovanNeboNoveVytvorenRekurz());
}

// ---- lines of hand-made stand groups --------------------------------------------------------

class CarePlanLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterForestStatsClasses();
        ASSERT_TRUE(m_tmp.isValid());
    }
    void TearDown() override
    {
        wb::ExcelCloseAllWorkbooks();
        wb::ExcelApp = {};
        wb::ExcelWorkbook = {};
    }
    // A stand group of storeys, each with its species (abbreviations).
    TPorostniSkupina* Skupina(const QString& psk, const std::vector<QStringList>& etaze)
    {
        por.PorostniSkupinaMN()->SetNovyPrvek(psk);
        TPorostniSkupina* g = por.PorostniSkupina();
        g->SetPSK(psk);
        SetPublishedPropText(g, S("PSK_P"), S("2.5"));
        for (size_t i = 0; i < etaze.size(); ++i) {
            const QString mark = QString::number(i + 1);
            g->EtazMN()->SetNovyPrvek(mark);
            TEtaz* e = g->Etaz();
            e->SetETAZ(mark);
            e->m_c.FVEK = 30 + int(i);
            for (const QString& zkr : etaze[i]) {
                e->DrevinaMN()->SetNovyPrvek(zkr);
                e->Drevina()->SetDR_ZKR(zkr);
                e->Drevina()->m_c.FZAST = 100 / int(etaze[i].size());
            }
        }
        return g;
    }
    // The lines written into the opened template, saved and read back.
    TXlsxList Zapis(TPlanPece v, const std::function<void(TRadkyPlanuPece&)>& write)
    {
        wb::ExcelOpenTemplateWorkbook(
            wb::ReportTemplatePath(S(DX_REPORT_PROGRAM_FOLDER), SablonaPlanuPece(v)), true);
        TRadkyPlanuPece radky(v);
        write(radky);
        const QString path = m_tmp.filePath(QStringLiteral("plan%1.xlsx").arg(m_saved++));
        wb::ExcelSaveCurrentWorkbookAs(path);
        return ReadXlsx(path);
    }

    QTemporaryDir m_tmp;
    dx::ui::HeadlessUi m_ui;
    dx::ui::ScopedUi m_scope {m_ui};
    TPorost por;
    int m_saved = 0;
};

TEST_F(CarePlanLines, ThinningLayoutOfOneAndOfTwoStoreys)
{
    TPorostniSkupina* jedna = Skupina(S("1"), {{S("SM"), S("BK"), S("JD")}});
    TPorostniSkupina* dve = Skupina(S("2"), {{S("SM")}, {S("BK"), S("MD")}});
    const TXlsxList s = Zapis(TPlanPece::JenProbirky, [&](TRadkyPlanuPece& r) {
        r.Skupina(jedna);
        r.Skupina(dve);
    });
    ASSERT_TRUE(s.read) << s.error.toStdString();
    // One storey of three species: the group line, then three lines, the
    // first with the area, forest type, storey columns and first species.
    EXPECT_EQ(s.At(10, 2), jedna->CeleOznaceniKratce());
    EXPECT_TRUE(s.At(11, 2).isEmpty());
    EXPECT_EQ(s.At(11, 4), TextPlochyVystupu(jedna->GetPropertyFloatByName(S("Plocha"))));
    EXPECT_EQ(CisloZTextu(s.At(11, 4)), 2.5);
    EXPECT_EQ(s.At(11, 10), S("30"));
    EXPECT_EQ((QStringList {s.At(11, 8), s.At(12, 8), s.At(13, 8)}),
        (QStringList {jedna->GetIEtaz(0)->GetIDrevina(0)->DR_ZKR(),
            jedna->GetIEtaz(0)->GetIDrevina(1)->DR_ZKR(), jedna->GetIEtaz(0)->GetIDrevina(2)->DR_ZKR()}));
    EXPECT_EQ(s.At(11, 8).trimmed(), S("SM"));
    EXPECT_EQ(s.At(12, 9), S("33"));
    EXPECT_TRUE(s.At(12, 4).isEmpty());
    EXPECT_TRUE(s.At(12, 10).isEmpty());
    // Two storeys: "Etáž 1" on the first storey's row, a head line of its
    // own for the second, whose species follow; area only once.
    EXPECT_EQ(s.At(14, 2), dve->CeleOznaceniKratce());
    EXPECT_EQ(s.At(15, 2).trimmed(), S("Etáž 1"));
    EXPECT_EQ(s.At(15, 8).trimmed(), S("SM"));
    EXPECT_EQ(s.At(16, 2).trimmed(), S("Etáž 2"));
    EXPECT_TRUE(s.At(16, 8).isEmpty());
    EXPECT_EQ(s.At(17, 8).trimmed(), S("BK"));
    EXPECT_EQ(s.At(17, 10), S("31"));
    EXPECT_TRUE(s.At(17, 4).isEmpty());
    EXPECT_EQ(s.At(18, 8).trimmed(), S("MD"));
    EXPECT_TRUE(s.At(19, 2).isEmpty() && s.At(19, 8).isEmpty());
}

TEST_F(CarePlanLines, UrgencyAndFellingColumns)
{
    struct Case {
        const char *to, *pro, *tv;
        int procento, objem;
        TPlanPece variant;
        const char *nal, *sloupec13, *sloupec11;
    };
    const Case cases[] = {
        {"2", "1", "0", 20, 150, TPlanPece::ProbirkyTezbyZalesneni, "1", "SM 150m3", nullptr},
        {"2", "1", "0", 20, 150, TPlanPece::JenProbirky, "1", "SM 20%", ""},
        {"", "0", " 0", 20, 0, TPlanPece::ProbirkyTezbyZalesneni, "", "SM 20%", nullptr},
        {"3", "", "", 0, 0, TPlanPece::JenProbirky, "3", "", ""},
        {"0", "0", "", 0, 40, TPlanPece::ProbirkyTezbyZalesneni, "", "SM 40m3", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.to) + "/" + c.pro + "/" + c.tv + " " + std::to_string(c.objem));
        por.PorostniSkupinaMN()->SmazVsechnyPrvkyVMnozine();
        TPorostniSkupina* g = Skupina(S("1"), {{S("SM")}});
        TEtaz* e = g->Etaz();
        e->Texts().Set(TEtaz_FTO_NAL, S(c.to));
        e->Texts().Set(TEtaz_FPRO_NAL, S(c.pro));
        e->Texts().Set(TEtaz_FTV_NAL, S(c.tv));
        TDrevina* d = e->Drevina();
        d->m_c.FN_ProcentoTV = c.procento;
        ASSERT_TRUE(SetPublishedPropText(d, S("DR_TO"), QString::number(c.objem)));
        ASSERT_EQ(d->GetPropertyLongIntByName(S("DR_TO")), c.objem);
        const TXlsxList s = Zapis(c.variant, [&](TRadkyPlanuPece& r) { r.Skupina(g); });
        ASSERT_TRUE(s.read) << s.error.toStdString();
        EXPECT_EQ(s.At(11, 12), S(c.nal));
        EXPECT_EQ(s.At(11, 13), S(c.sloupec13));
        const QString sloupec11 = c.sloupec11
            ? S(c.sloupec11)
            : PlanovanyZasah(e).trimmed() + QLatin1Char(' ') + ZalesneniDoPece(e);
        EXPECT_EQ(s.At(11, 11), sloupec11);
    }
}

// A group whose lines do not fit on the page starts a new one: a border
// under the page, a break and the page head; one that fits follows on.
TEST_F(CarePlanLines, PageBreakBeforeAGroupThatDoesNotFit)
{
    struct Case {
        TPlanPece variant;
        int naStrane;
        std::vector<QStringList> etaze;
        bool zlom;
        int radku;  // lines the group takes
    };
    const QStringList tri {S("SM"), S("BK"), S("JD")};
    const QStringList dva {S("SM"), S("BK")};
    const Case cases[] = {
        {TPlanPece::JenProbirky, 25, {tri, dva}, true, 7},   // 4 + 3 = 7: 32 rows
        {TPlanPece::JenProbirky, 25, {dva, dva}, false, 6},  // 3 + 3 = 6: 31 rows
        // 32 rows, on a page that holds only its head.
        {TPlanPece::ProbirkyTezbyZalesneni, 1, {tri, tri, tri, tri, tri, tri, tri, tri}, true, 32},
        {TPlanPece::DleVyhl, 39, {tri, dva}, true, 6},   // estimated 7: 46
        {TPlanPece::DleVyhl, 38, {tri, dva}, false, 6},  // 45
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.naStrane) + " " + std::to_string(c.etaze.size()));
        por.PorostniSkupinaMN()->SmazVsechnyPrvkyVMnozine();
        TPorostniSkupina* g = Skupina(S("7"), c.etaze);
        int radek = 0, naStrane = 0;
        const TXlsxList s = Zapis(c.variant, [&](TRadkyPlanuPece& r) {
            r.Pokracuj(20, c.naStrane);
            r.Skupina(g);
            radek = r.Radek();
            naStrane = r.NaStrane();
        });
        ASSERT_TRUE(s.read) << s.error.toStdString();
        const int rows = PocetRadkuProPlanPece(g);
        if (c.zlom) {
            EXPECT_EQ(s.rowBreaks, QList<int> {21});
            EXPECT_EQ(s.At(21, 2), S("Porostní skupina"));
            EXPECT_FALSE(s.bottomBorders.value({20, 2}).isEmpty());
            EXPECT_EQ(s.At(22, 2), g->CeleOznaceniKratce());
            EXPECT_EQ(naStrane, 1 + c.radku);
        } else {
            EXPECT_TRUE(s.rowBreaks.isEmpty());
            EXPECT_EQ(s.At(21, 2), g->CeleOznaceniKratce());
            EXPECT_EQ(naStrane, c.naStrane + c.radku);
        }
        EXPECT_EQ(radek - (c.zlom ? 21 : 20), c.radku);
        // The thinning layout takes as many lines as the estimate says.
        if (c.variant == TPlanPece::JenProbirky || c.variant == TPlanPece::ProbirkyTezbyZalesneni) {
            EXPECT_EQ(c.radku, rows);
        }
    }
}

TEST_F(CarePlanLines, DecreeLayoutOfStoreys)
{
    TPorostniSkupina* jedna = Skupina(S("1"), {{S("SM")}});
    TPorostniSkupina* dve = Skupina(S("2"), {{S("SM"), S("BK")}, {}});
    SetPublishedPropText(dve, S("PSK_TEXT"), S("poznámka ke skupině"));
    SetPublishedPropText(dve, S("PRIB_VZD"), S("350"));
    dve->GetIEtaz(0)->m_c.FPRO_P = 0.5;
    for (TPlanPece v : {TPlanPece::DleVyhl, TPlanPece::DleVyhl11}) {
        const bool v11 = v == TPlanPece::DleVyhl11;
        SCOPED_TRACE(v11 ? "11" : "");
        const TXlsxList s = Zapis(v, [&](TRadkyPlanuPece& r) {
            r.Skupina(jedna);
            r.Skupina(dve);
        });
        ASSERT_TRUE(s.read) << s.error.toStdString();
        // One storey: its values on the group's line, merged over that line.
        EXPECT_EQ(s.At(10, 2), jedna->CeleOznaceniKratce());
        EXPECT_EQ(s.At(10, 3), jedna->GetIEtaz(0)->ETAZ());
        EXPECT_EQ(s.At(10, 6).trimmed(), S("SM"));
        EXPECT_EQ(s.At(10, 7), S("100"));
        EXPECT_EQ(s.At(10, 10), S("Bez zásahu."));
        // Two storeys: the group line, then a line per storey with its area.
        EXPECT_EQ(s.At(11, 2), dve->CeleOznaceniKratce());
        EXPECT_EQ(s.At(11, 9), v11 ? S("350") : QString());
        EXPECT_TRUE(s.At(11, 3).isEmpty());
        EXPECT_EQ(s.At(12, 3), dve->GetIEtaz(0)->ETAZ());
        EXPECT_EQ(s.At(12, 6).trimmed(), S("SM"));
        EXPECT_EQ(s.At(13, 6).trimmed(), S("BK"));
        EXPECT_TRUE(s.At(13, 3).isEmpty());
        EXPECT_EQ(s.At(12, 10),
            PlanovanyZasah(dve->GetIEtaz(0)).trimmed() + QLatin1Char(' ')
                + ZalesneniDoPece(dve->GetIEtaz(0)));
        EXPECT_TRUE(s.At(12, 10).startsWith(S("prořezávka"))) << s.At(12, 10).toStdString();
        EXPECT_NE(s.At(12, 10), S("Bez zásahu."));
        EXPECT_EQ(s.At(12, v11 ? 13 : 12), S("poznámka ke skupině"));
        EXPECT_EQ(s.At(14, 3), dve->GetIEtaz(1)->ETAZ());
        EXPECT_EQ(s.At(14, 3).trimmed(), S("2"));
        EXPECT_TRUE(s.At(14, 6).isEmpty());
        EXPECT_EQ(s.At(14, 10), S("Bez zásahu."));
        EXPECT_TRUE(s.At(14, v11 ? 13 : 12).isEmpty());
        EXPECT_TRUE(s.merges.contains(S("J12:J13")));
        EXPECT_TRUE(s.merges.contains(S("L12:L13")));
    }
}

}  // namespace

namespace {

// The plan as the office program prints it: its heads, the first group
// and the measures are on the first page.
// Printed as a person prints the workbook: one landscape page a page of the
// plan (no page of left-over columns, no page the office program breaks
// again), every page under its head, and each stand group on the same page
// as its measures, which are printed whole.
TEST_F(CarePlan, PrintedPagesKeepEachGroupWithItsMeasures)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "no office program or pdftotext";
    auto u = Open(CopyP98(QStringLiteral("P")));
    for (TPlanPece v : {TPlanPece::DleVyhl, TPlanPece::ProbirkyTezbyZalesneni}) {
        const QString name = VystupPlanuPece(v);
        SCOPED_TRACE(name.toStdString());
        const QString path = VystupDoExceluProPlanPece(*u, v, ProgramFolder());
        ASSERT_FALSE(path.isEmpty());
        const TXlsxList s = ReadXlsx(path);
        ASSERT_TRUE(s.read) << s.error.toStdString();
        const QString folder = Path(QStringLiteral("pdf-") + name);
        QDir().mkpath(folder);
        QString png;
        const QString text = PdfText(path, folder, png);
        if (qEnvironmentVariableIsSet("DX_KEEP_REPORT_DIR"))
            QFile::copy(folder + QLatin1Char('/') + name + QStringLiteral(".pdf"),
                qEnvironmentVariable("DX_KEEP_REPORT_DIR") + QLatin1Char('/') + name
                    + QStringLiteral(".pdf"));
        QStringList pages = text.split(QLatin1Char('\f'));
        while (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
        ASSERT_EQ(pages.size(), s.rowBreaks.size() + 1);
        for (int p = 0; p < pages.size(); ++p)
            EXPECT_TRUE(pages[p].contains(S("Porostní skupina"))) << "page " << p + 1;
        if (v == TPlanPece::DleVyhl) {
            EXPECT_TRUE(pages.value(0).contains(S("Navržená opatření")));
        }
        EXPECT_TRUE(QFileInfo::exists(png + QStringLiteral("-01.png"))
            || QFileInfo::exists(png + QStringLiteral("-1.png")));
        if (qEnvironmentVariableIsSet("DX_KEEP_REPORT_PNG") && v == TPlanPece::DleVyhl)
            QFile::copy(png + QStringLiteral("-01.png"), qEnvironmentVariable("DX_KEEP_REPORT_PNG"));

        // The page a row of the sheet is printed on.
        auto pageOf = [&s](int row) {
            int page = 0;
            for (int b : s.rowBreaks)
                if (b <= row) ++page;
            return page;
        };
        auto words = [](const QString& t) {
            return t.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
        };
        auto onPage = [&pages](int page, const QString& word) {
            const QRegularExpression re(QStringLiteral("(^|[\\s,])") + QRegularExpression::escape(word)
                + QStringLiteral("($|[\\s,])"));
            return re.match(pages.value(page)).hasMatch();
        };
        // The measures' column: 10 in the decree layout, 11 in the other.
        const int measures = Vyhlaska(v) ? 10 : 11;
        int groups = 0, checked = 0;
        QString label;
        int labelRow = 0;
        for (int r = 2; r <= s.maxRow; ++r) {
            const QString b = s.At(r, 2);
            if (b == S("Porostní skupina")) continue;  // the page head
            if (!b.isEmpty() && !b.startsWith(S("Etáž "))) {
                label = b.trimmed();
                labelRow = r;
                ++groups;
                EXPECT_TRUE(onPage(pageOf(r), label)) << label.toStdString() << " on page " << pageOf(r) + 1;
            }
            const QString m = s.At(r, measures).trimmed();
            if (m.isEmpty() || label.isEmpty()) continue;
            ++checked;
            EXPECT_EQ(pageOf(r), pageOf(labelRow)) << label.toStdString();
            for (const QString& w : words(m))
                EXPECT_TRUE(onPage(pageOf(r), w))
                    << label.toStdString() << ": \"" << w.toStdString() << "\" of \"" << m.toStdString()
                    << "\" not on page " << pageOf(r) + 1;
        }
        EXPECT_GT(groups, 100);
        EXPECT_GT(checked, 100);
    }
}

}  // namespace
