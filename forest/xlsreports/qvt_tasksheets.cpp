// The task sheets of the plan (tending, fellings, tending up to and over 40
// years, cleanings): printed pages, each with a copy of the template's page
// head, at most five tasks of one district and the page's sums; district,
// administration and unit totals after the last page of their group.
//
// Template rows on "List1": 1 to 4 the page head, 5 and 6 its lower part,
// 7 to 9 the model block of one task, 11 the model of every sum row; rows
// 7 to 12 are removed at the end, and the output starts at row 13.
#include "forest/xlsreports/fieldnames.h"
#include "forest/xlsreports/qvtlayouts.h"

#include "core/model/element.h"
#include "forest/records/records.h"
#include "forest/stats/tasklists.h"
#include "forest/unit/lesnicelek.h"
#include "platform/workbook/excel.h"

#include <vector>

namespace dx::xlsreports {

using namespace dx::workbook;

namespace {

constexpr int kPrvniRadek = 13;
constexpr int kUkoluNaStranu = 5;
constexpr int kRadekSouctu = 11;
// The outputs of the tending sheet (which tells its progress) and of the
// felling sheet (which copies the task block at once and writes the note).
constexpr int kUkolyTV = 34;
constexpr int kUkolyTezby = 35;

QString PoleLHC(TLesniCelek& unit, const char* field)
{
    TLHC* lhc = unit.LHC();
    const QString name = QLatin1String(field);
    return lhc && lhc->HasPropertyByName(name) ? lhc->GetPropertyStringByName(name) : QString();
}

void VyplnNazvyPoli(TLesniCelek& unit) { VyplnJmenaZPristupu(unit); }

// The first year of the plan from its start ("01.01.2019" or "2019"): the
// digits after the last "."; 0 when there are none.
int PrvniRokPlanu(const QString& start)
{
    const QString part = start.mid(start.lastIndexOf(QLatin1Char('.')) + 1);
    int year = 0;
    bool digits = false;
    for (const QChar c : part)
        if (c.isDigit()) {
            year = year * 10 + c.digitValue();
            digits = true;
            if (year > 99999) break;
        }
    return digits ? year : 0;
}

// Area and volume of a group of tasks.
struct TSoucet {
    double plocha = 0;
    qint64 objem = 0;
    void Pridej(const TUkoly& u)
    {
        plocha += u.NPlochaTezby;
        objem += u.NObjemTezby;
    }
};

class TListUkolu {
public:
    TListUkolu(TLesniCelek& unit, const TVystupQVT& vystup)
        : m_unit(unit),
          m_blokem(vystup.cislo == kUkolyTezby),
          m_hlasit(vystup.cislo == kUkolyTV),
          m_text(m_blokem)
    {
    }

    void Zapis(TStatistikaMN& set)
    {
        set.setridPodlePropertyString(QStringLiteral("NSpravaRevir"), true);
        std::vector<TUkoly*> ukoly;
        for (int i = 0; i < set.Count(); ++i)
            if (auto* u = dynamic_cast<TUkoly*>(set.Get(i))) ukoly.push_back(u);

        VyplnNazvyPoli(m_unit);
        ExcelWriteCellText(
            1, 3, PoleLHC(m_unit, "LHC_KOD") + QStringLiteral(" - ") + PoleLHC(m_unit, "LHC_NAZ"));
        const QString od = PoleLHC(m_unit, "LHP_OD");
        ExcelWriteCellText(1, 16, od);
        ExcelWriteCellText(1, 18, QStringLiteral(" - "));
        ExcelWriteCellText(1, 19, PoleLHC(m_unit, "LHP_DO"));
        if (!ukoly.empty()) {
            ExcelWriteCellNumber(3, 3, false, ukoly.front()->NSprava);
            ExcelWriteCellNumber(3, 6, false, ukoly.front()->NRevir);
        }
        const int rok = PrvniRokPlanu(od);
        for (int k = 0; k < 10; ++k) ExcelWriteCellText(6, 10 + k, QString::number(rok + k));

        m_r = kPrvniRadek;
        for (size_t i = 0; i < ukoly.size(); ++i) {
            const TUkoly& u = *ukoly[i];
            ZapisUkol(u);
            if (i + 1 == ukoly.size()) break;
            const TUkoly& n = *ukoly[i + 1];
            if (n.NRevir != u.NRevir || n.NSprava != u.NSprava) {
                RadekStrany(0);
                Celkem(m_revir, "celkem za revír : ", 5);
                if (n.NSprava != u.NSprava) Celkem(m_sprava, "celkem za správu : ", 7);
                NovaStrana(n);
            } else if (m_naStrane >= kUkoluNaStranu) {
                m_r += 2;
                RadekStrany(9);
                NovaStrana(n);
            }
        }
        RadekStrany(19);
        Celkem(m_revir, "celkem za revír : ", 21);
        Celkem(m_sprava, "celkem za správu : ", 23);
        Celkem(m_lhc, "celkem za celé LHC : ", 25);
        Stav(27);
        ExcelDeleteRowsTracked(7, 12, m_r);
        // The run saves the sheet under its name next.
        Stav(28);
    }

private:
    // A progress text of the tending sheet; the others show none.
    void Stav(int n)
    {
        if (!m_hlasit || n == 0) return;
        if (m_unit.infoEdit) m_unit.infoEdit(QStringLiteral("do ukTV.xlt %1 ").arg(n));
        ProcessPendingMessages();
    }

    void ZapisUkol(const TUkoly& u)
    {
        if (m_blokem) {
            double vyska = 0;
            ExcelCopyRowsMeasured(7, 9, m_r, vyska, true);
        } else {
            for (int k = 0; k < 3; ++k) {
                Stav(1 + k);
                ExcelCopyRow40(7 + k, m_r + k);
            }
        }
        Stav(4);
        ExcelWriteCellText(
            m_r, 1, QStringLiteral("%1 %2 %3 %4").arg(QString::number(u.NOdd), u.NDil, u.NPor, u.NEtaz));
        ExcelWriteCellNumber(m_r, 3, false, u.NVEK);
        ExcelWriteCellNumber(m_r, 4, false, u.NPSK_P);
        ExcelWriteCellNumber(m_r, 5, false, u.NZAS_CEL);
        ExcelWriteCellNumber(m_r, 6, false, u.NPlochaTezby);
        ExcelWriteCellNumber(m_r, 7, false, u.NObjemTezby);
        ExcelWriteCellNumber(m_r, 8, false, u.NNalehavost);
        ExcelWriteCellNumber(m_r, 9, false, u.NNasobnost);
        if (m_text) ExcelWriteCellText(m_r + 1, 1, u.NText);
        for (TSoucet* s : {&m_strana, &m_revir, &m_sprava, &m_lhc}) s->Pridej(u);
        m_r += 3;
        ++m_naStrane;
    }

    // The sums of the page, without a label; stav: the progress text
    // before its copy (the one before its sums follows), 0 for none.
    void RadekStrany(int stav)
    {
        Stav(stav);
        ExcelCopyRow40(kRadekSouctu, m_r);
        Stav(stav ? stav + 1 : 0);
        ExcelWriteCellNumber(m_r, 6, false, m_strana.plocha);
        ExcelWriteCellNumber(m_r, 7, false, double(m_strana.objem));
        m_strana = {};
        ++m_r;
    }

    void Celkem(TSoucet& s, const char* popis, int stav)
    {
        Stav(stav);
        ExcelCopyRow40(kRadekSouctu, m_r);
        Stav(stav + 1);
        ExcelWriteCellText(m_r, 1, QString::fromUtf8(popis));
        ExcelWriteCellNumber(m_r, 6, false, s.plocha);
        ExcelWriteCellNumber(m_r, 7, false, double(s.objem));
        s = {};
        ++m_r;
    }

    void NovaStrana(const TUkoly& n)
    {
        m_naStrane = 0;
        ExcelPageBreakAt(m_r, 1);
        for (int k = 0; k < 4; ++k) {
            Stav(11 + k);
            ExcelCopyRow40(1 + k, m_r + k);
        }
        Stav(15);
        double vyska = 0;
        ExcelCopyRowsMeasured(5, 6, m_r + 4, vyska, true);
        Stav(17);
        ExcelWriteCellNumber(m_r + 2, 3, false, n.NSprava);
        Stav(18);
        ExcelWriteCellNumber(m_r + 2, 6, false, n.NRevir);
        m_r += 6;
    }

    TLesniCelek& m_unit;
    const bool m_blokem;  // the felling sheet copies the task block at once
    const bool m_hlasit;  // the tending sheet reports its progress
    const bool m_text;    // the felling sheet writes the stand group's note
    int m_r = kPrvniRadek;
    int m_naStrane = 0;
    TSoucet m_strana, m_revir, m_sprava, m_lhc;
};

void ListUkolu(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT& vystup)
{
    TListUkolu(unit, vystup).Zapis(set);
}

}  // namespace

void RegisterTaskSheetLayouts()
{
    for (int cislo = 34; cislo <= 38; ++cislo) RegistrujRozvrzeniQVT(cislo, ListUkolu);
}

}  // namespace dx::xlsreports
