/*
 * Builds the records of one compartment from the linked tables of the older set. TSource97 is the
 * row source: TPlanBuilder asks it to start a level and step through its rows, and the master
 * links narrow each table to the current parent. When a record ends, the source adds what lies in
 * other tables, such as notes and felling proposals, and after the compartment its other land and
 * areas. Reading moves the module's shared cursors, so the compartment table must stand on the
 * wanted row beforehand. Separate functions read the unit header, locate a compartment and lend
 * the code-list tables to a container.
 */
#include "forest/storage/paradox97/reader97.h"

#include "forest/codes/ciselniktb.h"
#include "forest/codes/codelistcatalog.h"
#include "forest/codes/userfeedback.h"
#include "forest/element/columns.h"
#include "forest/records/records.h"
#include "forest/storage/paradox97/module97.h"
#include "forest/storage/plan/builder.h"
#include "forest/storage/plan/paradoxrows.h"
#include "platform/errors/exception.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QStringList>

#include <array>

using dx::tables::TTable;
using namespace dx::paradoxvalues;

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// For troubles that should be told while the reading goes on.
void Message(const QString& text) { dx::ui::ui().message(text, dx::ui::MessageKind::Warning); }

constexpr T97 kNoTable = T97::Count;

// Levels this set has no table for give kNoTable. Callers must test for it before asking the
// module for the table, which throws on that value.
T97 TableOfLevel(TPlanLevel level)
{
    switch (level) {
    case TPlanLevel::Header:
        return T97::LHC;
    case TPlanLevel::Oddeleni:
        return T97::ODD;
    case TPlanLevel::Dilec:
        return T97::DL;
    case TPlanLevel::Porost:
        return T97::Porost;
    case TPlanLevel::Prekryv:
        return T97::PREKRYV;
    case TPlanLevel::Bezlesi:
        return T97::BZL;
    case TPlanLevel::JinyPozemek:
        return T97::Jine;
    case TPlanLevel::Ostatni:
        return T97::OST;
    case TPlanLevel::Skupina:
        return T97::SK;
    case TPlanLevel::Etaz:
        return T97::ETAZ;
    case TPlanLevel::Zalesneni:
        return T97::ZAL;
    case TPlanLevel::Drevina:
        return T97::DR;
    case TPlanLevel::Poskozeni:
        return T97::Poskoz;
    default:
        return kNoTable;
    }
}

void StoreByName(TElement& r, const char* property, const TPropValue& v) { PlanStore(r, property, v); }

// ---- the row source --------------------------------------------------------------------------

class TSource97 final : public TParadoxPlanRows {
public:
    // Keeps a reference to the module and a plain pointer to the status target; both must outlive
    // the source.
    TSource97(TOvr& m, QObject* edit) : m_m(m), m_edit(edit) { }

    // Says whether the level has anything to read, without moving a cursor: the first Step goes to
    // the first row. The parent's number is ignored because the master link already limits the
    // table to the parent's rows.
    bool Start(TPlanLevel level, qint64) override
    {
        const T97 t = TableOfLevel(level);
        if (t == kNoTable) return false;
        // Other land and other areas hang under the compartment: read after
        // the walk, not under each stand.
        if ((level == TPlanLevel::JinyPozemek || level == TPlanLevel::Ostatni) && !m_compartmentLand)
            return false;
        // A closed table counts as a level without rows.
        if (!m_m.Table(t).Active()) return false;
        m_started[size_t(level)] = false;
        // Keys are compared only among rows of one parent, so sub-compartment "A" may occur in
        // every compartment.
        if (level == TPlanLevel::Dilec || level == TPlanLevel::Prekryv) m_seen[size_t(level)].clear();
        m_repeatedCategory = false;
        return true;
    }
    // Moves to the next usable row of the level and returns false at the end. Start must have
    // accepted the level, as the table is fetched here without a test.
    bool Step(TPlanLevel level) override
    {
        TTable& t = Tab(level);
        // A repeated category (told by the builder) ends the stand's
        // categories.
        if (level == TPlanLevel::Prekryv && m_repeatedCategory) return false;
        for (;;) {
            if (!m_started[size_t(level)]) {
                m_started[size_t(level)] = true;
                t.First();
            } else {
                t.Next();
            }
            if (t.Eof()) return false;
            // A repeated sub-compartment row is skipped silently.
            if (level == TPlanLevel::Dilec && !Remember(level, TextOf(T97::DL, "DIL").trimmed())) continue;
            // The repeated row is still handed out once, so that the builder sees it, and the next
            // call ends the level. Categories A, B, A, C are thus returned as A, B, A, and C is
            // not read.
            if (level == TPlanLevel::Prekryv)
                m_repeatedCategory = !Remember(level, TextOf(T97::PREKRYV, "Ktg_str").trimmed());
            break;
        }
        // The proposal views must be narrowed to the new storey before anything below it is read;
        // otherwise StoreyProposals and SpeciesProposals would work on rows outside the storey's
        // kinds. The routine is a replaceable function and may be empty.
        if (level == TPlanLevel::Etaz && m_m.nastavSetrange1) m_m.nastavSetrange1(m_m);
        return true;
    }
    // An absent column gives -1, which is how the optional columns of the set pass without an
    // error.
    int ColumnIndex(TPlanLevel level, const char* column) override
    {
        const T97 t = TableOfLevel(level);
        if (t == kNoTable) return -1;
        const dx::tables::TField* f = m_m.Table(t).FindField(QLatin1String(column));
        return f ? f->Index() : -1;
    }
    QString TableName(TPlanLevel level) const override
    {
        const T97 t = TableOfLevel(level);
        return t == kNoTable ? QString() : m_m.Table(t).TableName();
    }
    QString SourceKey() const override { return m_m.DataDirectory(); }
    TPlanFormat Format() const override { return TPlanFormat::P97; }
    quint32 Editions() const override { return 0; }
    bool Colours() const override { return false; }
    bool ReadsThroughWriteRoutine() const override { return false; }

    // An afforestation row is keyed by its species code; the other levels keep the key of the base
    // class. StoredDesignation goes with this.
    const char* KeyColumn(TPlanLevel level) const override
    {
        if (level == TPlanLevel::Zalesneni) return "N_Zkratka_dreviny";
        return TPlanRowSource::KeyColumn(level);
    }
    QString RepeatedCategory(const QString& key) const override
    {
        return QStringLiteral(" KTG:\"") + key + QLatin1Char('"');
    }
    // As the key of an afforestation row is the species, its designation has to come from the kind
    // of work in the current row.
    QString StoredDesignation(TPlanLevel level, const QString& key) override
    {
        if (level == TPlanLevel::Zalesneni) return TextOf(T97::ZAL, "N_Druh_vykonu");
        return key;
    }

    // Names the compartment from its row at the start, so the status texts can already show the
    // number.
    void BeginRecord(TPlanLevel level, TElement& r) override
    {
        if (level == TPlanLevel::Oddeleni) {
            const QString odd = TextOf(T97::ODD, "ODD").trimmed();
            r.SetName(odd);
            ShowStatusText(U("V NactiOddeleni_db "), m_edit);
            ShowStatusText(U("Za NactiPolozkyOddeleni_db ") + odd, m_edit);
        }
    }
    // Adds what the record's own row does not hold. The level's cursor must still stand on that
    // row, since the linked note and proposal tables show the details of the current master row.
    void EndRecord(TPlanLevel level, TElement& r) override
    {
        switch (level) {
        case TPlanLevel::Dilec:
            ShowStatusText(U("Za NactiPolozkyDilce_db ") + static_cast<TDilec&>(r).CeleOznaceni(), m_edit);
            break;
        case TPlanLevel::Porost:
            StandRow(static_cast<TPorost&>(r));
            ShowStatusText(U("Za NactiPolozkyPorostu_db ") + static_cast<TPorost&>(r).CeleOznaceni(), m_edit);
            break;
        case TPlanLevel::Skupina: {
            // The note of the group: its first note line.
            TTable& notes = m_m.Table(T97::PS_POZN);
            QString text;
            if (notes.Active() && !notes.IsEmpty()) {
                notes.First();
                text = TextOf(T97::PS_POZN, "Poznamka");
            }
            // Stored even when there is no note, so the property is then an empty text. Unlike the
            // stand, whose note lines are all joined, a group takes one line only.
            StoreByName(r, "PSK_TEXT", TPropValue(text));
            break;
        }
        case TPlanLevel::Etaz:
            StoreyProposals(static_cast<TEtaz&>(r));
            break;
        case TPlanLevel::Drevina:
            SpeciesProposals(static_cast<TDrevina&>(r));
            break;
        case TPlanLevel::JinyPozemek:
            // The '/'-separated categories replace the record's own.
            if (int k = ColumnIndex(level, "Kategorie"); k >= 0) {
                const QString categories = TextAt(m_m.Table(T97::Jine), k).trimmed();
                auto* land = dynamic_cast<TLesniPrvek*>(&r);
                if (land && !categories.isEmpty())
                    land->Kategorie1Mn()->SetNovaKategorieVcetnePrekryvu(categories);
            }
            break;
        default:
            break;
        }
    }
    // Reads the land that hangs under the compartment but is kept with a stand in the records.
    // Both tables are linked to ODD and so show only this compartment's rows.
    void EndCompartment(TOddeleni& odd) override
    {
        // The walk has run these tables to their end, so they are put back on their first rows
        // before the first stand is used.
        for (T97 t : {T97::DL, T97::Porost})
            if (m_m.Table(t).Active()) m_m.Table(t).First();
        odd.NastavNeboVytvorPrvniPorost();
        TPorost* stand = odd.Dilec() ? odd.Dilec()->Porost() : nullptr;
        // Without a stand there is nothing to hold the land, and its rows are not read.
        if (!stand) return;
        // Other land and other areas of the compartment go to its first stand.
        m_compartmentLand = true;
        // A second builder over this same source. The loops below move the cursors themselves, and
        // ReadRecord fills a record from the row they stand on.
        TPlanBuilder builder(*this);
        TTable& jine = m_m.Table(T97::Jine);
        if (jine.Active())
            for (jine.First(); !jine.Eof(); jine.Next()) {
                TJinyPozemekMN* set = stand->JinyPozemekMN();
                set->SetNovyPrvekVzdy(TextOf(T97::Jine, "JP").trimmed());
                // The new element is reached through the set's current one; if there is none, the
                // row is passed over.
                if (TJinyPozemek* j = set->Current()) {
                    builder.ReadRecord(TPlanLevel::JinyPozemek, *j);
                    ShowStatusText(U("Za jinypozemek ") + j->CeleOznaceni(), m_edit);
                }
            }
        TTable& ost = m_m.Table(T97::OST);
        if (ost.Active())
            for (ost.First(); !ost.Eof(); ost.Next()) {
                // Every row is a record of its own, as other areas are in
                // every storage, whatever its number.
                TOstatniMN* set = stand->OstatniMN();
                set->SetNovyPrvekVzdy(TextOf(T97::OST, "OST").trimmed());
                TOstatni* o = set->Current();
                if (!o) continue;
                ShowStatusText(U("Pred ostatni ") + o->CeleOznaceni(), m_edit);
                builder.ReadRecord(TPlanLevel::Ostatni, *o);
                ShowStatusText(U("Za Ostatni ") + o->CeleOznaceni(), m_edit);
            }
        m_compartmentLand = false;
    }

private:
    // Only for levels that have a table: kNoTable would make the module throw.
    TTable& Tab(TPlanLevel level) const { return m_m.Table(TableOfLevel(level)); }
    TTable& LevelTable(TPlanLevel level) const override { return Tab(level); }
    // False when the level's rows below the current parent had the key.
    bool Remember(TPlanLevel level, const QString& key)
    {
        QStringList& seen = m_seen[size_t(level)];
        if (seen.contains(key)) return false;
        seen.append(key);
        return true;
    }
    // Looks the column up by name on each call. The text and number helpers below read from the
    // table's current row, so position the table before using them.
    int Field(T97 table, const char* column) const
    {
        const dx::tables::TField* f = m_m.Table(table).FindField(QLatin1String(column));
        return f ? f->Index() : -1;
    }
    QString TextOf(T97 table, const char* column) const
    {
        return TextAt(m_m.Table(table), Field(table, column));
    }
    qint64 IntOf(T97 table, const char* column) const
    {
        return IntAt(m_m.Table(table), Field(table, column), column);
    }
    double FloatOf(T97 table, const char* column) const
    {
        return FloatAt(m_m.Table(table), Field(table, column), column);
    }

    // Notes and organisational levels of the stand row.
    void StandRow(TPorost& stand)
    {
        TTable& notes = m_m.Table(T97::POR_POZN);
        QString text;
        // All note lines are joined in index order with nothing between them, as one long text
        // spread over several rows would need.
        if (notes.Active())
            for (notes.First(); !notes.Eof(); notes.Next()) text += TextOf(T97::POR_POZN, "POZNAMKA");
        StoreByName(stand, "POR_TEXT", TPropValue(text));

        const qint64 level1 = IntOf(T97::Porost, "ORG_UROVEN1");
        const qint64 level2 = IntOf(T97::Porost, "ORG_UROVEN2");
        // Zero or less means no level given; with neither given, the stand's set is left as it is.
        if (level1 <= 0 && level2 <= 0) return;
        TOrg_UrovenMN* set = stand.Org_UrovenMn();
        // Adds a level only if the set has no element of that name, so levels 7 and 7 give a
        // single "7". The number is written only into an element that was newly made, which leaves
        // an existing one untouched.
        auto add = [set](qint64 value) {
            const QString name = QString::number(value);
            for (int i = 0; i < set->Count(); ++i)
                if (set->KratkeJmeno(set->Get(i)).trimmed() == name) return;
            set->SetNovyPrvek(name);
            auto* level = dynamic_cast<TOrg_Uroven*>(set->Current());
            if (!level || !level->BylNoveVytvoren()) return;
            level->m_c.FORG_UROVEN = qint32(value);
            level->SetPuvodni_oznaceni(name);
        };
        // The first level is added whatever its value once one of the two is positive: 0 and 5
        // give "0" and "5", while 5 and 0 give just "5".
        add(level1);
        if (level2 > 0) add(level2);
    }

    // The cleaning, thinning and regeneration-felling values of the storey
    // from the first row of each view (the views are ranged to the storey).
    void StoreyProposals(TEtaz& e)
    {
        // The third value is a number of interventions for cleaning and thinning but a reason,
        // kept as text, for regeneration felling; thirdIsText picks the way it is read and stored.
        struct TView {
            T97 view;
            const char *area, *urgency, *third, *thirdColumn;
            bool thirdIsText;
        };
        const TView views[] = {
            {T97::Pror, "PRO_P", "PRO_NAL", "PRO_POC", "Pocet_Zasahu", false},
            {T97::NAVRH, "TV_P", "TV_NAL", "TV_POC", "Pocet_Zasahu", false},
            {T97::TEZOB, "TO_P", "TO_NAL", "TO_DUVOD", "Duvod", true},
        };
        for (const TView& v : views) {
            TTable& t = m_m.Table(v.view);
            // A closed or empty view still writes its properties, as zero or empty text, so they
            // are set for every storey.
            if (DataSetIsEmpty(t)) {
                StoreByName(e, v.area, TPropValue(0.0));
                StoreByName(e, v.urgency, TPropValue(QString()));
                StoreByName(e, v.third, v.thirdIsText ? TPropValue(QString()) : TPropValue(qint64(0)));
                continue;
            }
            // The species finders move the cursors of the thinning and regeneration views too, so
            // the first row is chosen explicitly.
            t.First();
            StoreByName(e, v.area, TPropValue(FloatOf(v.view, "N_Plocha")));
            StoreByName(e, v.urgency, TPropValue(TextOf(v.view, "N_Nalehavost")));
            StoreByName(e, v.third,
                v.thirdIsText ? TPropValue(TextOf(v.view, v.thirdColumn))
                              : TPropValue(IntOf(v.view, v.thirdColumn)));
        }
    }

    // The species' rows of the thinning and regeneration-felling views.
    void SpeciesProposals(TDrevina& d)
    {
        // The record's code is padded to its width; the rows hold it bare.
        const QString code = d.DR_ZKR().trimmed();
        try {
            TTable& tv = m_m.Table(T97::NAVRH);
            // The finder runs only on a view that has rows. On success it leaves the view on the
            // species' row, and the reads below depend on that.
            if (!DataSetIsEmpty(tv) && m_m.HL_NAVRH()->FindText(code, true)) {
                StoreByName(d, "DR_TV", TPropValue(IntOf(T97::NAVRH, "N_Objem")));
                StoreByName(d, "N_ProcentoTV", TPropValue(IntOf(T97::NAVRH, "N_Procento")));
                StoreByName(d, "N_ObjemHaTV", TPropValue(IntOf(T97::NAVRH, "N_ObjemHa")));
                StoreByName(d, "ZpZadTV", TPropValue(TextOf(T97::NAVRH, "ZpZadTV")));
            } else {
                StoreByName(d, "DR_TV", TPropValue(qint64(0)));
                StoreByName(d, "N_ProcentoTV", TPropValue(qint64(0)));
                StoreByName(d, "N_ObjemHaTV", TPropValue(qint64(0)));
                StoreByName(d, "ZpZadTV", TPropValue(QString()));
            }
        } catch (const Exception& e) {
            Message(U("Chyba při načítání těžby výchovné : ") + d.CeleOznaceni() + QLatin1Char('\n')
                + e.Message());
        }
        try {
            TTable& to = m_m.Table(T97::TEZOB);
            // Kept apart from the search result to tell two cases: a storey without regeneration
            // felling gives zeros silently, while one with rows but none for this species also
            // gives a warning.
            const bool rows = !DataSetIsEmpty(to);
            if (rows && m_m.HL_TezOB()->FindText(code, true)) {
                StoreByName(d, "DR_TO", TPropValue(IntOf(T97::TEZOB, "N_Objem")));
                // Both views have the column under the name ZpZadTV; only the target property
                // differs.
                StoreByName(d, "ZpZadTO", TPropValue(TextOf(T97::TEZOB, "ZpZadTV")));
            } else {
                if (rows) Message(d.CeleOznaceni() + U("chybí v TO dřevina . Zruš TO a navrhni jej znovu."));
                StoreByName(d, "DR_TO", TPropValue(qint64(0)));
                StoreByName(d, "ZpZadTO", TPropValue(QString()));
            }
            // Set to 0 whichever branch was taken; no column is read for it.
            StoreByName(d, "DR_TVYB", TPropValue(qint64(0)));
        } catch (const Exception& e) {
            Message(U("Chyba při načítání těžby obnovní : ") + d.CeleOznaceni() + QLatin1Char('\n')
                + e.Message());
        }
    }

    TOvr& m_m;
    QObject* m_edit;
    // True only during the land loops of EndCompartment.
    bool m_compartmentLand = false;
    // Set when Step hands out a category for the second time; the next Step on that level then
    // stops.
    bool m_repeatedCategory = false;
    // Keys already met below the current parent, indexed by level. Only the sub-compartment and
    // category levels use theirs.
    std::array<QStringList, size_t(TPlanLevel::Count)> m_seen;
    // Whether Step has already gone to the level's first row; Start sets it back to false.
    std::array<bool, size_t(TPlanLevel::Count)> m_started {};
};

}  // namespace

// Fills the unit from the current header row. With the table closed or empty the unit is left
// untouched.
void ReadLHCHeaderVyr97(TLHC& unit, TOvr& m)
{
    TTable& lhc = m.Table(T97::LHC);
    if (DataSetIsEmpty(lhc)) return;
    // For columns outside the declared layout: an absent one gives an empty text. ID and LHC_KOD
    // are declared, so the module does not open a table without them and FieldByName can be used.
    auto text = [&lhc](const char* column) {
        const dx::tables::TField* f = lhc.FindField(QLatin1String(column));
        return f ? TextAt(lhc, f->Index()) : QString();
    };
    unit.SetRId(qint32(IntAt(lhc, lhc.FieldByName(QStringLiteral("ID")).Index(), "ID")));
    StoreByName(unit, "LHC_KOD",
        TPropValue(IntAt(lhc, lhc.FieldByName(QStringLiteral("LHC_KOD")).Index(), "LHC_KOD")));
    for (const char* column : {"LHC_NAZ", "LHP_OD", "LHP_DO"})
        StoreByName(unit, column, TPropValue(text(column)));
    // The two limits are taken together or not at all: if either column is absent or fails to
    // read, both are stored as -1, even when one was read already.
    qint64 to = -1, tv = -1;
    try {
        const dx::tables::TField* fto = lhc.FindField(QStringLiteral("ETAT_TO"));
        const dx::tables::TField* ftv = lhc.FindField(QStringLiteral("ETAT_TV"));
        if (fto && ftv) {
            to = IntAt(lhc, fto->Index(), "ETAT_TO");
            tv = IntAt(lhc, ftv->Index(), "ETAT_TV");
        }
    } catch (const Exception&) {
        to = tv = -1;
    }
    StoreByName(unit, "ETAT_TO", TPropValue(to));
    StoreByName(unit, "ETAT_TV", TPropValue(tv));
    const QString origin = text("Puv_Dat");
    const QString bare = origin.trimmed();
    // An empty, blank or "0" origin becomes "VYR 97". Trimming serves the test only; any other
    // text is stored as it was read, spaces included.
    StoreByName(unit, "PUVOD_DAT",
        TPropValue(bare.isEmpty() || bare == QLatin1String("0") ? QStringLiteral("VYR 97") : origin));
}

namespace {
// The container's slots and the module's tables (file names).
struct TSlot97 {
    const char* property;
    const char* file;
    // True when the table is in the module's per-unit list, false when it is among the code lists.
    bool phs;
};
// One table may serve two slots: CIS_LEOB.DB and IMISE.DB are each listed for a 98 and a 99
// property. A file named here has to be opened by the module, or its slot is not filled.
const TSlot97 kSlots97[] = {
    {"Tb_HS", "TAB_HS.DB", true},
    {"Tb_LT", "CIS_LT.DB", false},
    {"Tb_SLT", "Cis_SLT.DB", false},
    {"Tb_Ktg", "KATEGORI.DB", false},
    {"Tb_PorKtg1", "KATEGPOR.DB", true},
    {"tb_nal", "CIS_NALE.DB", false},
    {"tb_tvar", "TVAR.DB", false},
    {"tb_HZ", "ZPUSOB.DB", false},
    {"tb_ZJZ", "CIS_ZJZ.DB", false},
    {"tb_ZVL_Stat", "ZVL_STAT.DB", false},
    {"tb_Druh_vla", "DRUH_VLA.DB", false},
    {"Tb_PaOh", "CIS_PAOH.DB", false},
    {"tb_LeOb98", "CIS_LEOB.DB", false},
    {"tb_LeOb99", "CIS_LEOB.DB", false},
    {"tb_sdr_por", "SDR_POR.DB", false},
    {"tb_Druh_poz", "DRUH_POZ.DB", false},
    {"tb_Pot_vla", "POT_VLA.DB", false},
    {"tb_TeTy1", "CIS_TETY.DB", false},
    {"tb_Kval_P", "KVAL_P.DB", false},
    {"tb_Duv_tezb", "DUV_TEZB.DB", false},
    {"tb_Druh_Zal", "DRUH_ZAL.DB", false},
    {"tb_Dan", "CIS_DAN.DB", false},
    {"tb_Majetky", "MAJETKY.DB", true},
    {"tb_Katastry", "KATASTRY.DB", true},
    {"tb_OLH", "OLH.DB", true},
    {"tb_genKl", "GEN_KLAS.DB", false},
    {"tb_imise98", "IMISE.DB", false},
    {"tb_imise99", "IMISE.DB", false},
    {"Tb_puvod", "PUVOD_DR.DB", false},
    {"tb_posk", "CISPOSK1.DB", false},
    {"tb_DrevCis", "CIS_DREV.DB", false},
    {"Tb_OrgUr1", "ORGUR1.DB", true},
    {"Tb_OrgUr2", "ORGUR2.DB", true},
    {"TB_Cis_Jine", "Cis_jine.DB", false},
    {"TB_Cis_Bezl", "CIS_BEZL.DB", false},
    {"TB_Zp_TEZBY", "ZP_TEZBY.DB", false},
};

// Gives nullptr for a table the module does not have, for example ORGUR1 when it could not be
// opened.
TTable* TableOfSlot(const TSlot97& s, TOvr& m)
{
    const QString file = QLatin1String(s.file);
    return s.phs ? m.SettingsTable(file) : m.CodeList(file);
}
}  // namespace

// Lends the module's tables to the container, while the module goes on owning them. Detach them
// before the module is destroyed, or the container keeps pointers to freed tables. A slot is left
// alone when its table is not there or its name is unknown.
void AttachCiselnikTablesOvr(tciselnik_TB& container, TOvr& m)
{
    for (const TSlot97& s : kSlots97) {
        TTbSlot slot;
        TTable* t = TableOfSlot(s, m);
        if (t && FindTbSlot(QLatin1String(s.property), slot)) container.SetTable(slot, t);
    }
}

// Goes through the container's own slots and clears only those that point to a table of this
// module, so tables attached from elsewhere stay. The module must still exist, as its lists are
// searched for the comparison.
void DetachCiselnikTablesOvr(tciselnik_TB& container, TOvr& m)
{
    for (int i = 0; i < int(TTbSlot::Count); ++i) {
        const TTable* t = container.SlotTable(TTbSlot(i));
        if (!t) continue;
        for (const TSlot97& s : kSlots97)
            if (t == TableOfSlot(s, m)) {
                container.SetTable(TTbSlot(i), nullptr);
                break;
            }
    }
}

// Reads the compartment the ODD table stands on and throws when it stands on none. The source is
// made anew for each read, so remembered keys and flags do not carry over.
std::unique_ptr<TOddeleni> ReadOddeleniVyr97(TOvr& m, QObject* edit)
{
    TTable& table = m.Table(T97::ODD);
    if (DataSetIsEmpty(table) || table.Eof()) throw Exception(U("Tabulka oddělení nestojí na žádném řádku."));
    TSource97 source(m, edit);
    return TPlanBuilder(source).BuildCompartment();
}

// Puts ODD on the compartment with this number in the current unit. The cursor may have moved even
// when the answer is false.
bool LocateOddeleniVyr97(const QString& number, TOvr& m)
{
    TTable& odd = m.Table(T97::ODD);
    TTable& lhc = m.Table(T97::LHC);
    if (DataSetIsEmpty(odd) || DataSetIsEmpty(lhc)) return false;
    const QString wanted = number.trimmed();
    bool ok = false;
    const int n = wanted.toInt(&ok);
    // The number column is numeric, so a text that is not a whole number cannot match.
    if (!ok) return false;
    const qint64 unit = lhc.FieldByName(QStringLiteral("ID")).AsLargeInt();
    // Lands on the wanted key or the next one, so the unit and the number are both checked
    // afterwards. With 12 absent and 14 next, the row reads "14" and the answer is false.
    odd.FindNearest({unit, n});
    if (odd.Eof()) return false;
    if (odd.FieldByName(QStringLiteral("VAZBA")).AsLargeInt() != unit) return false;
    // Compared as text, so the spelling counts: "012" finds row 12 but does not equal "12" and is
    // refused.
    return odd.FieldByName(QStringLiteral("ODD")).AsString().trimmed() == wanted;
}

// A number that is not found gives nullptr, whereas errors during the reading come out as
// exceptions. Afterwards ODD remains on the compartment that was located.
std::unique_ptr<TOddeleni> ReadOddeleniByNumberVyr97(const QString& number, TOvr& m)
{
    if (!LocateOddeleniVyr97(number, m)) return nullptr;
    return ReadOddeleniVyr97(m);
}
