// Saving compartments into the 1998 table set, read back with pxlib alone:
// a new compartment in the empty template, re-saves of edits, new and
// deleted records, a save that fails half-way and a save killed half-way.
#include "forest/storage/paradox98/writer98.h"

#include "forest/element/columns.h"
#include "forest/records/colourmarks.h"
#include "forest/records/recordids.h"
#include "forest/records/records.h"
#include "forest/storage/paradox98/module.h"
#include "forest/storage/paradox98/reader98.h"
#include "forest/storage/paradox98/rows.h"
#include "forest/storage/settings.h"
#include "forest/storage/template98/template98.h"
#include "platform/tables/tables.h"
#include "platform/tables/tables_p.h"
#include "platform/tables/writebatch.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <paradox.h>
}

namespace {

// ---- reading tables with pxlib alone ----------------------------------------------------

using TRow = std::map<std::string, QVariant>;  // field name upper-cased -> value (null: invalid)

std::vector<TRow> PxRows(const QString& folder, const QString& file)
{
    std::vector<TRow> out;
    QString path;
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files))
        if (fi.fileName().compare(file, Qt::CaseInsensitive) == 0) path = fi.filePath();
    if (path.isEmpty()) return out;
    pxdoc_t* px = PX_new();
    if (PX_open_file(px, QFile::encodeName(path).constData()) < 0) {
        PX_delete(px);
        ADD_FAILURE() << "pxlib cannot open " << path.toStdString();
        return out;
    }
    pxfield_t* fields = PX_get_fields(px);
    const int n = PX_get_num_fields(px);
    for (int r = 0; r < PX_get_num_records(px); ++r) {
        pxval_t** vals = PX_retrieve_record(px, r);
        if (!vals) continue;
        TRow row;
        for (int i = 0; i < n; ++i) {
            pxval_t* v = vals[i];
            QVariant value;
            if (!v->isnull) {
                switch (fields[i].px_ftype) {
                case pxfAlpha:
                    value = QString::fromLatin1(v->value.str.val, v->value.str.len);
                    break;
                case pxfShort:
                case pxfLong:
                case pxfAutoInc:
                    value = qint64(v->value.lval);
                    break;
                case pxfNumber:
                case pxfCurrency:
                    value = v->value.dval;
                    break;
                default:
                    break;
                }
            }
            row[QString::fromLatin1(fields[i].px_fname).toUpper().toStdString()] = value;
            if (fields[i].px_ftype == pxfAlpha && !v->isnull) px->free(px, v->value.str.val);
            px->free(px, v);
        }
        px->free(px, vals);
        out.push_back(std::move(row));
    }
    PX_close(px);
    PX_delete(px);
    return out;
}

qint64 I(const TRow& r, const char* f)
{
    auto it = r.find(f);
    return it == r.end() ? -999 : it->second.toLongLong();
}
double D(const TRow& r, const char* f)
{
    auto it = r.find(f);
    return it == r.end() ? -999 : it->second.toDouble();
}
QString S(const TRow& r, const char* f)
{
    auto it = r.find(f);
    return it == r.end() ? QStringLiteral("<none>") : it->second.toString();
}

// A long integer stored empty (all zero bytes). pxlib on 64-bit tests the
// bytes for null through a word of 8 and so gives the smallest long when
// the next field holds something.
bool EmptyLong(const TRow& r, const char* f)
{
    auto it = r.find(f);
    return it != r.end()
        && (!it->second.isValid() || it->second.toLongLong() == std::numeric_limits<qint32>::min());
}

std::vector<TRow> Where(const std::vector<TRow>& rows, const char* field, qint64 value)
{
    std::vector<TRow> out;
    for (const TRow& r : rows)
        if (I(r, field) == value) out.push_back(r);
    return out;
}

// Every file of a folder (not below) with a hash of its bytes.
std::map<QString, QByteArray> Snapshot(const QString& folder)
{
    std::map<QString, QByteArray> out;
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile f(fi.filePath());
        if (!f.open(QIODevice::ReadOnly)) continue;
        out[fi.fileName()] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    return out;
}
std::map<QString, QByteArray> WithoutCounter(std::map<QString, QByteArray> s)
{
    for (auto it = s.begin(); it != s.end();)
        it = it->first.startsWith(QLatin1String("ID."), Qt::CaseInsensitive) ? s.erase(it) : std::next(it);
    return s;
}

void CopyDir(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

void Set(TElement* r, const char* name, const TPropValue& v)
{
    const TColumnDef* c = FindColumn(&r->ClassType(), name);
    ASSERT_NE(c, nullptr) << name;
    WriteColumnValue(r, c, v);
}
TPropValue Int(qint64 v) { return TPropValue(v); }
TPropValue Txt(const char* v) { return TPropValue(QString::fromUtf8(v)); }

template <class T> T* Add(TLesniMnozina* set)
{
    auto* r = new T;
    set->AddElement(r);
    return r;
}

const QString kSampleRoot = QStringLiteral(DX_SAMPLE_ROOT);
const QString kSampleUnit = QStringLiteral(DX_SAMPLE_UNIT);

class Writer98 : public ::testing::Test {
protected:
    QTemporaryDir m_tmp;
    dx::ui::HeadlessUi m_ui;
    std::unique_ptr<dx::ui::ScopedUi> m_scopedUi;
    QString m_data, m_phs, m_prog;

    // The compartment of the tests.
    std::unique_ptr<TOddeleni> m_odd;
    TDilec* m_dil = nullptr;
    TPorost *m_por = nullptr, *m_por2 = nullptr;
    TPorostniSkupina* m_psk = nullptr;
    TEtaz *m_etaz = nullptr, *m_etaz2 = nullptr;
    TDrevina *m_sm = nullptr, *m_bk = nullptr;
    TPoskozeni* m_damage = nullptr;
    QString m_note;

    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        RegisterForestRecordClasses();
        m_scopedUi = std::make_unique<dx::ui::ScopedUi>(m_ui);
        SetDataJenProCteni(false);
        SetWriter98PostHook({});
        m_data = m_tmp.filePath(QStringLiteral("unit/data"));
        m_phs = m_tmp.filePath(QStringLiteral("unit/PHS"));
        m_prog = m_tmp.filePath(QStringLiteral("prog"));
        ASSERT_TRUE(QFileInfo(kSampleRoot + QStringLiteral("/LHC98/CISELNIK")).isDir());
        CopyDir(kSampleRoot + QStringLiteral("/LHC98/CISELNIK"), m_prog + QStringLiteral("/CISELNIK"));
        // Code lists the data module opens that the sample does not make.
        const QDir lists(m_prog + QStringLiteral("/CISELNIK"));
        for (const char* f : {"CIS_NALEKomb.DB", "TVAR.DB", "ZPUSOB.DB", "CIS_ZJZ.DB", "ZVL_STAT.DB",
                 "DRUH_VLA.DB", "CIS_PAOH.DB", "CIS_LEOB.DB", "CISLOB99.DB", "SDR_POR.DB", "DRUH_POZ.DB",
                 "POT_VLA.DB", "CisLT.DB", "Cis_SLT.DB", "CIS_TETY.DB", "KVAL_P.DB", "DUV_TEZB.DB",
                 "DRUH_ZAL.DB", "CIS_DAN.DB", "9_6_WIN.db", "KU.db", "Obce.db", "Orp.db", "KU6.DB",
                 "GEN_KLAS.DB", "IMISE.DB", "IMISE99.DB", "KATEGORI.DB", "PUVOD_DR.DB", "CISPOSK1.DB",
                 "CIS_DREV.DB", "CIS_BEZL.DB", "Cis_jine.db", "ZP_TEZBY.DB", "ODV_TEZ.DB", "RustTab.db"}) {
            bool present = false;
            for (const QString& e : lists.entryList(QDir::Files))
                present |= e.compare(QLatin1String(f), Qt::CaseInsensitive) == 0;
            if (present) continue;
            dx::tables::TTable t;
            t.SetDatabaseName(lists.path());
            t.SetTableName(QLatin1String(f));
            t.SetFieldDefs({{QStringLiteral("KOD"), dx::tables::TFieldType::ftInteger, 0, false},
                {QStringLiteral("POPIS"), dx::tables::TFieldType::ftString, 30, false}});
            t.CreateTable(
                {dx::tables::TIndexDef {QString(), QStringLiteral("KOD"), dx::tables::ixPrimary, QString()}});
        }
    }
    void TearDown() override
    {
        SetWriter98PostHook({});
        m_odd.reset();
        m_scopedUi.reset();
    }

    // The empty table set of a new unit with one unit header row.
    void MakeEmptyUnit()
    {
        const QString tpl = QStringLiteral(DX_TEMPLATE98);
        dx::template98::CreateTemplate(dx::template98::ReadTemplate(tpl), m_data, m_phs, QString());
        dx::tables::TTable lhc;
        lhc.SetDatabaseName(m_data);
        lhc.SetTableName(QStringLiteral("LHC.DB"));
        lhc.Open();
        lhc.Append();
        lhc.FieldByName(QStringLiteral("ID")).SetAsInteger(1);
        lhc.FieldByName(QStringLiteral("LHC_KOD")).SetAsInteger(123456);
        lhc.Post();
    }
    // A copy of the sample unit the build writes.
    void CopySampleUnit()
    {
        const QString unit = kSampleRoot + QStringLiteral("/LHC98/") + kSampleUnit;
        ASSERT_TRUE(QFileInfo(unit + QStringLiteral("/data/OST_POZ.DB")).isFile());
        CopyDir(unit + QStringLiteral("/data"), m_data);
        CopyDir(unit + QStringLiteral("/PHS"), m_phs);
    }

    std::unique_ptr<TOvr98> Open()
    {
        TOvr98Options o;
        o.dataDirectory = m_data;
        o.phsDirectory = m_phs;
        o.programDirectory = m_prog;
        auto m = std::make_unique<TOvr98>(std::move(o));
        m->FormCreate();
        return m;
    }

    // Compartment 7: sub-compartment a with stands 1 and 2; stand 1 has a
    // 600-character note, a category, a special status, non-forest land,
    // other land, another area and stand group 1 with a note and two
    // storeys: storey 1 (thinning, tending and renewal proposals) with
    // species SM (with damage) and BK and an afforestation, storey 2 with
    // an unknown stock year.
    void MakeCompartment(int number = 7)
    {
        m_odd = std::make_unique<TOddeleni>();
        m_odd->SetODD(number);
        m_dil = Add<TDilec>(m_odd->DilecMN());
        m_dil->SetDIL(QStringLiteral("a"));
        m_por = Add<TPorost>(m_dil->PorostMN());
        m_por->SetPOR(QStringLiteral("1"));
        m_note.clear();
        for (int i = 0; i < 600; ++i) m_note += QChar('a' + i % 26);
        Set(m_por, "POR_TEXT", TPropValue(m_note));
        Set(m_por, "MAJ_KOD", Txt("77"));
        Set(Add<TKategorie1>(m_por->Kategorie1Mn()), "KATEGORIE", Txt("10a"));
        Set(Add<TZvlSt>(m_por->ZvlStMn()), "ZVL_STATUT", Txt("55"));
        Set(Add<TBezlesi>(m_por->BezlesiMN()), "BZL", Int(3));
        Set(Add<TJinyPozemek>(m_por->JinyPozemekMN()), "JP", Int(1));
        Set(Add<TOstatni>(m_por->OstatniMN()), "OST", Int(2));
        m_psk = Add<TPorostniSkupina>(m_por->PorostniSkupinaMN());
        m_psk->SetPSK(QStringLiteral("1"));
        Set(m_psk, "PSK_TEXT", Txt("skupina"));
        Set(m_psk, "LLES_URAD", Int(150000));
        m_etaz = Add<TEtaz>(m_psk->EtazMN());
        m_etaz->SetETAZ(QStringLiteral("1"));
        Set(m_etaz, "VEK", Int(85));
        Set(m_etaz, "Rok_zjisteni_zasoby", Int(2007));
        Set(m_etaz, "PRO_P", TPropValue(0.5));
        Set(m_etaz, "PRO_NAL", Txt(" 1 "));
        Set(m_etaz, "TV_P", TPropValue(1.25));
        Set(m_etaz, "TV_POC", Int(2));
        Set(m_etaz, "TO_P", TPropValue(0.75));
        Set(m_etaz, "TO_DUVOD", Txt("3"));
        Set(m_etaz, "ZAL_DRUH", Txt("2"));
        m_sm = Add<TDrevina>(m_etaz->DrevinaMN());
        m_sm->SetDR_ZKR(QStringLiteral("SM"));
        Set(m_sm, "ZAST", Int(60));
        Set(m_sm, "VYCETNI_ZAKLADNA", TPropValue(12.5));
        VlastnostiMNCreateKdyzNejsou(m_sm);
        SetBarva(m_sm, QStringLiteral("ZAST"), clAqua);
        m_damage = Add<TPoskozeni>(m_sm->PoskozeniMN());
        Set(m_damage, "POSKOZ_D", Int(2));
        Set(m_damage, "POSKOZ_R", Int(3));
        m_bk = Add<TDrevina>(m_etaz->DrevinaMN());
        m_bk->SetDR_ZKR(QStringLiteral("BK"));
        Set(m_bk, "ZAST", Int(40));
        auto* zal = Add<TZalesneni>(m_etaz->ZalesneniMN());
        Set(zal, "ZAL_DR", Txt("DB"));
        Set(zal, "ZAL_P", TPropValue(0.3));
        m_etaz2 = Add<TEtaz>(m_psk->EtazMN());
        m_etaz2->SetETAZ(QStringLiteral("2"));
        Set(m_etaz2, "Rok_zjisteni_zasoby", Int(0));
        Add<TDrevina>(m_etaz2->DrevinaMN())->SetDR_ZKR(QStringLiteral("JD"));
        m_por2 = Add<TPorost>(m_dil->PorostMN());
        m_por2->SetPOR(QStringLiteral("2"));
        auto* psk2 = Add<TPorostniSkupina>(m_por2->PorostniSkupinaMN());
        psk2->SetPSK(QStringLiteral("1"));
        auto* et = Add<TEtaz>(psk2->EtazMN());
        et->SetETAZ(QStringLiteral("1"));
        Add<TDrevina>(et->DrevinaMN())->SetDR_ZKR(QStringLiteral("BO"));
        MarkNew(m_odd.get());
    }
    // Records made since loading carry the designation of new records.
    static void MarkNew(TObecnyLesniPrvek* r)
    {
        if (!dynamic_cast<TLesniMnozina*>(r))
            r->SetPuvodni_oznaceni(QString::fromLatin1(kNoveVytvorenyPrvek));
        for (int i = 0; i < r->Count(); ++i)
            if (auto* c = dynamic_cast<TObecnyLesniPrvek*>(r->Get(i))) MarkNew(c);
    }

    std::vector<TRow> Rows(const char* file) const { return PxRows(m_data, QLatin1String(file)); }

    QStringList Messages() const { return m_ui.texts(dx::ui::Interaction::Kind::Message); }

    // Every record below the compartment and whether it counts as stored
    // with its parent's row as Vazba.
    void ExpectStoredTree(TObecnyLesniPrvek* r, TObecnyLesniPrvek* parent)
    {
        if (!dynamic_cast<TLesniMnozina*>(r)) {
            SCOPED_TRACE(r->ClassName().toStdString());
            EXPECT_FALSE(r->BylNoveVytvoren());
            if (dynamic_cast<TPoskozeni*>(r)) {
                EXPECT_EQ(r->RId(), 0);
            } else {
                EXPECT_GT(r->RId(), 0);
            }
            if (parent) {
                EXPECT_EQ(r->Vazba(), parent->RId());
            }
            parent = r;
        }
        for (int i = 0; i < r->Count(); ++i)
            if (auto* c = dynamic_cast<TObecnyLesniPrvek*>(r->Get(i));
                c && !c->Name().startsWith(QLatin1String("Smaz")))
                ExpectStoredTree(c, parent);
    }
};

// A new compartment in the empty template: every level's rows, the notes
// in lines, the proposal rows, the stock years, the identities taken over.
TEST_F(Writer98, SavesANewCompartmentIntoTheEmptyTemplate)
{
    MakeEmptyUnit();
    MakeCompartment();
    {
        auto m = Open();
        SaveOddeleniDB98(*m_odd, *m, VcetneBarvy1);
    }
    const auto odd = Rows("ODDELENI.DB");
    ASSERT_EQ(odd.size(), 1u);
    EXPECT_EQ(I(odd[0], "ODD"), 7);
    EXPECT_EQ(I(odd[0], "VAZBA"), 1);
    EXPECT_EQ(I(odd[0], "ID"), m_odd->RId());
    EXPECT_EQ(Rows("DILEC.DB").size(), 1u);
    EXPECT_EQ(Rows("POROST.DB").size(), 2u);
    EXPECT_EQ(Rows("PS.DB").size(), 2u);
    EXPECT_EQ(Rows("ETAZ.DB").size(), 3u);
    EXPECT_EQ(Rows("DREVINA.DB").size(), 4u);
    EXPECT_EQ(Rows("PREKRYV.DB").size(), 1u);
    EXPECT_EQ(Rows("ZVLST.DB").size(), 1u);
    EXPECT_EQ(Rows("BEZLESI.DB").size(), 1u);
    EXPECT_EQ(Rows("JINE_POZ.DB").size(), 1u);
    EXPECT_EQ(Rows("OST_POZ.DB").size(), 1u);

    // The 600-character note: lines 0, 1, 2 of 255, 255 and 90 characters.
    auto notes = Where(Rows("POR_POZN.DB"), "VAZBA", m_por->RId());
    ASSERT_EQ(notes.size(), 3u);
    QString joined;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(I(notes[size_t(i)], "ID"), i);
        joined += S(notes[size_t(i)], "POZNAMKA");
    }
    EXPECT_EQ(S(notes[2], "POZNAMKA").size(), 90);
    EXPECT_EQ(joined, m_note);
    // An empty note keeps one empty line.
    EXPECT_EQ(Where(Rows("POR_POZN.DB"), "VAZBA", m_por2->RId()).size(), 1u);
    EXPECT_EQ(S(Where(Rows("PS_POZN.DB"), "VAZBA", m_psk->RId()).at(0), "POZNAMKA"), "skupina");

    // Stock years in two digits; no year is stored empty (not as 0, which
    // is the year 2000).
    const auto etaze = Rows("ETAZ.DB");
    EXPECT_EQ(I(Where(etaze, "ID", m_etaz->RId()).at(0), "ROK_ZJISTENI_ZASOBY"), 7);
    const TRow year0 = Where(etaze, "ID", m_etaz2->RId()).at(0);
    EXPECT_TRUE(EmptyLong(year0, "ROK_ZJISTENI_ZASOBY"));
    // An office code below 200000 is stored with 200000 added.
    EXPECT_EQ(I(Where(Rows("PS.DB"), "ID", m_psk->RId()).at(0), "LES_URAD"), 350000);

    // Species and their colour twins, damage under its species.
    const TRow sm = Where(Rows("DREVINA.DB"), "ID", m_sm->RId()).at(0);
    EXPECT_EQ(S(sm, "DR_ZKR"), "SM");
    EXPECT_EQ(I(sm, "ZAST"), 60);
    EXPECT_EQ(I(sm, "ZAST_BR"), 5);
    EXPECT_EQ(I(sm, "VAZBA"), m_etaz->RId());
    const auto damage = Rows("POSKOZ.DB");
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(I(damage[0], "VAZBA"), m_sm->RId());
    EXPECT_EQ(I(damage[0], "STUPEN_POSKOZENI"), 3);

    // Proposals of storey 1: one thinning row, tending and renewal rows per
    // species with the storey's area on one of them, one afforestation row.
    const auto navrh = Where(Rows("NAVRH.DB"), "VAZBA", m_etaz->RId());
    int thinning = 0, tending = 0, renewal = 0, afforestation = 0;
    double tvArea = 0, toArea = 0;
    for (const TRow& r : navrh) {
        switch (I(r, "N_DRUH_VYKONU")) {
        case 12:
            ++thinning;
            EXPECT_EQ(S(r, "N_ZKRATKA_DREVINY"), "000");
            EXPECT_DOUBLE_EQ(D(r, "N_PLOCHA"), 0.5);
            EXPECT_EQ(S(r, "N_NALEHAVOST"), "1");
            break;
        case 11:
            ++tending;
            tvArea += D(r, "N_PLOCHA");
            EXPECT_EQ(I(r, "POCET_ZASAHU"), 2);
            break;
        case 10:
            ++renewal;
            toArea += D(r, "N_PLOCHA");
            EXPECT_EQ(S(r, "DUVOD"), "3");
            break;
        case 2:
            ++afforestation;
            EXPECT_EQ(S(r, "N_ZKRATKA_DREVINY"), "DB");
            break;
        default:
            ADD_FAILURE() << "kind " << I(r, "N_DRUH_VYKONU");
        }
    }
    EXPECT_EQ(thinning, 1);
    EXPECT_EQ(tending, 2);
    EXPECT_EQ(renewal, 2);
    EXPECT_EQ(afforestation, 1);
    EXPECT_DOUBLE_EQ(tvArea, 1.25);
    EXPECT_DOUBLE_EQ(toArea, 0.75);
    EXPECT_GT(m_sm->m_c.FId_TV, 0);
    EXPECT_GT(m_bk->m_c.FId_TO, 0);

    // Every record took over its row.
    ExpectStoredTree(m_odd.get(), nullptr);
    EXPECT_EQ(m_damage->Vazba(), m_sm->RId());
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
}

// A storey's species are written in the order of their shares, greatest
// first, equal shares in their order: new rows take their IDs in that order
// (read with pxlib).
// A save takes its identifiers from the counter in one block: each table's
// new rows carry the identifiers that follow the counter's value, one each,
// the counter ends at the last one given, a second save goes on from there,
// and the counter's lock is free again after each save.
TEST_F(Writer98, IdentifiersOfASaveFollowTheCounterAndTheLockIsFreeAfter)
{
    MakeEmptyUnit();
    const struct {
        const char* file;
        const char* counter;
    } tables[] = {{"ODDELENI.DB", "ODDELENI"}, {"DILEC.DB", "DILEC"}, {"POROST.DB", "POROST"},
        {"PS.DB", "PS"}, {"ETAZ.DB", "ETAZ"}, {"DREVINA.DB", "DREVINA"}, {"PREKRYV.DB", "PREKRYV"},
        {"ZVLST.DB", "ZVL_STAT"}, {"BEZLESI.DB", "BEZLESI"}, {"JINE_POZ.DB", "JINE_POZ"},
        {"OST_POZ.DB", "OST_POZ"}, {"NAVRH.DB", "NAVRH"}};
    const auto counterOf = [&](const char* name) {
        for (const TRow& r : Rows("ID.DB"))
            if (S(r, "TABULKA").compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return I(r, "ID");
        return qint64(0);
    };
    auto m = Open();
    for (int number : {7, 8}) {
        SCOPED_TRACE(number);
        std::map<std::string, std::set<qint64>> idsBefore;
        std::map<std::string, qint64> counterBefore;
        for (const auto& t : tables) {
            for (const TRow& r : Rows(t.file)) idsBefore[t.file].insert(I(r, "ID"));
            counterBefore[t.file] = counterOf(t.counter);
        }
        MakeCompartment(number);
        SaveOddeleniDB98(*m_odd, *m, VcetneBarvy1);
        qint64 taken = 0;
        for (const auto& t : tables) {
            SCOPED_TRACE(t.file);
            std::vector<qint64> fresh;
            for (const TRow& r : Rows(t.file))
                if (!idsBefore[t.file].count(I(r, "ID"))) fresh.push_back(I(r, "ID"));
            std::sort(fresh.begin(), fresh.end());
            std::vector<qint64> expected;
            for (qint64 id = counterBefore[t.file] + 1; id <= counterOf(t.counter); ++id)
                expected.push_back(id);
            EXPECT_EQ(fresh, expected);
            taken += qint64(fresh.size());
        }
        EXPECT_GT(taken, 10);
        QLockFile lock(IdCounterLockPath(m->Table(T98::ID)));
        EXPECT_TRUE(lock.tryLock(0));
    }
}

TEST_F(Writer98, SpeciesAreWrittenInTheOrderOfTheirShares)
{
    MakeEmptyUnit();
    MakeCompartment();
    for (const auto& [code, share] : {std::pair {"DB", 80}, {"LP", 40}}) {
        auto* d = Add<TDrevina>(m_etaz->DrevinaMN());
        d->SetDR_ZKR(QString::fromLatin1(code));
        Set(d, "ZAST", Int(share));
    }
    MarkNew(m_odd.get());
    {
        auto m = Open();
        SaveOddeleniDB98(*m_odd, *m, VcetneBarvy1);
    }
    auto rows = Where(Rows("DREVINA.DB"), "VAZBA", m_etaz->RId());
    std::sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) { return I(a, "ID") < I(b, "ID"); });
    QStringList order;
    for (const TRow& r : rows)
        order << S(r, "DR_ZKR").trimmed() + QLatin1Char(':') + QString::number(I(r, "ZAST"));
    EXPECT_EQ(order, QStringList({"DB:80", "SM:60", "BK:40", "LP:40"}));
}

// Save, edit at several levels, add a species, delete a species and a
// stand, re-save; then edit the species added by the re-save and re-save
// again: its row is updated, not lost and not doubled.
TEST_F(Writer98, ResaveWritesEditsNewAndDeletedRecords)
{
    MakeEmptyUnit();
    MakeCompartment();
    auto m = Open();
    SaveOddeleniDB98(*m_odd, *m, BezBarvy1);
    const qint32 smId = m_sm->RId(), bkId = m_bk->RId(), bkTV = m_bk->m_c.FId_TV, bkTO = m_bk->m_c.FId_TO;
    const qint32 por2Id = m_por2->RId();
    const size_t navrhBefore = Rows("NAVRH.DB").size();

    Set(m_por, "MAJ_KOD", Txt("88"));
    m_por->SetBylEditovan(true);
    Set(m_sm, "ZAST", Int(55));
    m_sm->SetBylEditovan(true);
    Set(m_etaz2, "Rok_zjisteni_zasoby", Int(1987));
    m_etaz2->SetBylEditovan(true);
    auto* jd = Add<TDrevina>(m_etaz->DrevinaMN());
    jd->SetDR_ZKR(QStringLiteral("JD"));
    jd->SetPuvodni_oznaceni(QString::fromLatin1(kNoveVytvorenyPrvek));
    Set(jd, "ZAST", Int(5));
    m_etaz->PresunDoSmazDrevina(m_bk);
    m_bk = nullptr;
    m_dil->PresunDoSmazPorost(m_por2);
    m_por2 = nullptr;

    ASSERT_TRUE(ResaveOddeleniDB98(*m_odd, *m, BezBarvy1));
    EXPECT_GT(jd->RId(), 0);
    EXPECT_EQ(jd->Vazba(), m_etaz->RId());
    EXPECT_FALSE(jd->BylNoveVytvoren());
    EXPECT_EQ(m_etaz->SmazanyDrevinaMN()->Count(), 0);

    auto species = Rows("DREVINA.DB");
    EXPECT_EQ(I(Where(species, "ID", smId).at(0), "ZAST"), 55);
    EXPECT_TRUE(Where(species, "ID", bkId).empty());
    EXPECT_EQ(I(Where(species, "ID", jd->RId()).at(0), "ZAST"), 5);
    // The deleted stand took its stand group, storey and species along.
    EXPECT_TRUE(Where(Rows("POROST.DB"), "ID", por2Id).empty());
    EXPECT_EQ(Rows("POROST.DB").size(), 1u);
    EXPECT_EQ(Rows("PS.DB").size(), 1u);
    EXPECT_EQ(Rows("ETAZ.DB").size(), 2u);
    EXPECT_EQ(species.size(), 3u);
    EXPECT_EQ(S(Rows("POROST.DB").at(0), "MAJ_KOD"), "88");
    EXPECT_EQ(I(Where(Rows("ETAZ.DB"), "ID", m_etaz2->RId()).at(0), "ROK_ZJISTENI_ZASOBY"), 87);
    // The deleted species' proposal rows went with it; the new one has its own.
    const auto navrh = Rows("NAVRH.DB");
    EXPECT_TRUE(Where(navrh, "ID", bkTV).empty());
    EXPECT_TRUE(Where(navrh, "ID", bkTO).empty());
    EXPECT_EQ(navrh.size(), navrhBefore);
    EXPECT_FALSE(Where(navrh, "ID", jd->m_c.FId_TV).empty());

    // A second edit of the species the re-save added reaches its row.
    Set(jd, "ZAST", Int(9));
    jd->SetBylEditovan(true);
    ASSERT_TRUE(ResaveOddeleniDB98(*m_odd, *m, BezBarvy1));
    species = Rows("DREVINA.DB");
    EXPECT_EQ(species.size(), 3u);
    EXPECT_EQ(I(Where(species, "ID", jd->RId()).at(0), "ZAST"), 9);
    EXPECT_EQ(Rows("NAVRH.DB").size(), navrhBefore);

    // Thinning values all cleared: the thinning row goes.
    Set(m_etaz, "PRO_P", TPropValue(0.0004));
    Set(m_etaz, "PRO_NAL", Txt(""));
    m_etaz->SetBylEditovan(true);
    // A stock year cleared by the user does not stay behind in the row.
    Set(m_etaz2, "Rok_zjisteni_zasoby", Int(0));
    m_etaz2->SetBylEditovan(true);
    ASSERT_TRUE(ResaveOddeleniDB98(*m_odd, *m, BezBarvy1));
    EXPECT_TRUE(Where(Where(Rows("NAVRH.DB"), "VAZBA", m_etaz->RId()), "N_DRUH_VYKONU", 12).empty());
    EXPECT_TRUE(EmptyLong(Where(Rows("ETAZ.DB"), "ID", m_etaz2->RId()).at(0), "ROK_ZJISTENI_ZASOBY"));
}

// A deleted record whose row is gone (another user deleted it) stops the
// re-save before anything is deleted or written; the deletion is kept.
TEST_F(Writer98, ResaveWithADeletedRecordWithoutItsRowChangesNothing)
{
    MakeEmptyUnit();
    MakeCompartment();
    auto m = Open();
    SaveOddeleniDB98(*m_odd, *m, BezBarvy1);
    const auto before = WithoutCounter(Snapshot(m_data));
    m_etaz->PresunDoSmazDrevina(m_bk);
    m_bk->SetRId(987654);
    Set(m_sm, "ZAST", Int(1));
    m_sm->SetBylEditovan(true);
    EXPECT_THROW(ResaveOddeleniDB98(*m_odd, *m, BezBarvy1), Exception);
    EXPECT_EQ(WithoutCounter(Snapshot(m_data)), before);
    EXPECT_EQ(m_etaz->SmazanyDrevinaMN()->Count(), 1);
    EXPECT_TRUE(m_sm->BylEditovan());
}

TEST_F(Writer98, ResaveOfACompartmentWithoutItsRowWritesNothing)
{
    MakeEmptyUnit();
    MakeCompartment();
    auto m = Open();
    m_odd->SetRId(4242);
    m_odd->SetVazba(1);
    m_odd->SetPuvodni_oznaceni(QStringLiteral("7"));
    const auto before = Snapshot(m_data);
    EXPECT_FALSE(ResaveOddeleniDB98(*m_odd, *m, VcetneBarvy1));
    m.reset();
    EXPECT_EQ(Snapshot(m_data), before);
    ASSERT_FALSE(Messages().isEmpty());
    EXPECT_TRUE(Messages().last().contains(QStringLiteral("Nepodařilo se mi nastavit oddělení 7")));
}

// A failure at any point of a save leaves every table file as it was (the
// counter only moves on), puts the records' identities back and is
// reported; once the failure is gone the same records save whole.
TEST_F(Writer98, FailureAnywhereLeavesTheTablesAndIdentitiesAsTheyWere)
{
    MakeEmptyUnit();
    MakeCompartment();
    for (int failAt : {1, 4, 12, 25, 30}) {
        SCOPED_TRACE(failAt);
        const auto before = WithoutCounter(Snapshot(m_data));
        {
            auto m = Open();
            SetWriter98PostHook([failAt](int n) {
                if (n == failAt) throw Exception(QStringLiteral("disk full"));
            });
            try {
                SaveOddeleniDB98(*m_odd, *m, VcetneBarvy1);
                ADD_FAILURE() << "no failure";
            } catch (const Exception& e) {
                EXPECT_TRUE(e.Message().contains(QStringLiteral("nebylo uloženo")))
                    << e.Message().toStdString();
            }
            SetWriter98PostHook({});
        }
        EXPECT_EQ(WithoutCounter(Snapshot(m_data)), before);
        EXPECT_EQ(m_odd->RId(), -1);
        EXPECT_TRUE(m_odd->BylNoveVytvoren());
        EXPECT_EQ(m_sm->RId(), -1);
        EXPECT_TRUE(m_sm->BylNoveVytvoren());
        EXPECT_EQ(m_sm->m_c.FId_TV, 0);
        EXPECT_FALSE(m_sm->m_c.FJedinaProTV_P);
        EXPECT_EQ(m_damage->RId(), -1);
        EXPECT_TRUE(m_damage->BylNoveVytvoren());
    }
    {
        auto m = Open();
        SaveOddeleniDB98(*m_odd, *m, VcetneBarvy1);
    }
    EXPECT_EQ(Rows("DREVINA.DB").size(), 4u);
    EXPECT_EQ(Rows("ODDELENI.DB").size(), 1u);

    // A failing re-save keeps the deletion sets and the flags for the next try.
    auto m = Open();
    const auto before = WithoutCounter(Snapshot(m_data));
    m_etaz->PresunDoSmazDrevina(m_bk);
    Set(m_sm, "ZAST", Int(1));
    m_sm->SetBylEditovan(true);
    auto* jd = Add<TDrevina>(m_etaz->DrevinaMN());
    jd->SetDR_ZKR(QStringLiteral("JD"));
    jd->SetPuvodni_oznaceni(QString::fromLatin1(kNoveVytvorenyPrvek));
    SetWriter98PostHook([](int n) {
        if (n == 2) throw Exception(QStringLiteral("disk full"));
    });
    EXPECT_THROW(ResaveOddeleniDB98(*m_odd, *m, VcetneBarvy1), Exception);
    SetWriter98PostHook({});
    EXPECT_EQ(WithoutCounter(Snapshot(m_data)), before);
    EXPECT_EQ(m_etaz->SmazanyDrevinaMN()->Count(), 1);
    EXPECT_TRUE(jd->BylNoveVytvoren());
    EXPECT_EQ(jd->RId(), -1);
    EXPECT_TRUE(m_sm->BylEditovan());
    ASSERT_TRUE(ResaveOddeleniDB98(*m_odd, *m, VcetneBarvy1));
    m.reset();
    const auto species = Rows("DREVINA.DB");
    EXPECT_EQ(species.size(), 4u);
    EXPECT_EQ(I(Where(species, "ID", m_sm->RId()).at(0), "ZAST"), 1);
}

// A row writer that tells the user of its own failure still stops the
// save: nothing half-written is left and the save is not reported done.
TEST_F(Writer98, RowWriterMessageIsShownAndTheSaveStops)
{
    MakeEmptyUnit();
    MakeCompartment();
    auto m = Open();
    const auto before = WithoutCounter(Snapshot(m_data));
    // The storey writer's post (not the post that adds the row) is refused.
    m->Table(T98::ETAZ).SetBeforePost([](dx::tables::TDataSet& t) {
        if (t.State() == dx::tables::TDataSetState::dsEdit) throw Exception(QStringLiteral("refused"));
    });
    EXPECT_THROW(SaveOddeleniDB98(*m_odd, *m, VcetneBarvy1), Exception);
    m.reset();
    EXPECT_EQ(WithoutCounter(Snapshot(m_data)), before);
    bool storeyMessage = false;
    for (const QString& text : Messages())
        storeyMessage |= text.startsWith(QStringLiteral("Nemohu uložit etáž \""))
            && text.contains(QStringLiteral("ic="));
    EXPECT_TRUE(storeyMessage) << Messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(m_odd->RId(), -1);
}

// ---- damage rows ---------------------------------------------------------------------------

// Watches every post into the damage table during the next save (the save
// binds the table's events again when it ends): how many rows were posted
// without a kind.
struct TDamagePosts {
    int withoutKind = 0;
    void Watch(TOvr98& m)
    {
        m.Table(T98::Poskoz).SetBeforePost([this](dx::tables::TDataSet& t) {
            if (t.FieldByName(QStringLiteral("DRUH_POSKOZENI")).IsNull()) ++withoutKind;
        });
    }
};

TPoskozeni* AddDamage(TDrevina* species, qint64 kind, qint64 degree)
{
    auto* d = Add<TPoskozeni>(species->PoskozeniMN());
    Set(d, "POSKOZ_D", Int(kind));
    Set(d, "POSKOZ_R", Int(degree));
    d->SetPuvodni_oznaceni(QString::fromLatin1(kNoveVytvorenyPrvek));
    return d;
}

// A new damage row is posted once, whole, with its kind; a new damage
// record of kind and degree 0 (no damage, which reading drops) gets no row
// at all, however often the compartment is saved, and stays new.
TEST_F(Writer98, DamageRowsArePostedWholeAndNoDamageGetsNoRow)
{
    MakeEmptyUnit();
    MakeCompartment();
    auto m = Open();
    TDamagePosts posts;
    posts.Watch(*m);
    TPoskozeni* none = AddDamage(m_bk, 0, 0);
    SaveOddeleniDB98(*m_odd, *m, BezBarvy1);
    EXPECT_EQ(posts.withoutKind, 0);
    EXPECT_TRUE(Where(Rows("POSKOZ.DB"), "VAZBA", m_bk->RId()).empty());
    EXPECT_EQ(none->RId(), -1);
    EXPECT_TRUE(none->BylNoveVytvoren());

    TPoskozeni* second = AddDamage(m_sm, 4, 1);
    for (int save = 0; save < 2; ++save) {
        SCOPED_TRACE(save);
        posts.Watch(*m);
        m_bk->SetBylEditovan(true);
        ASSERT_TRUE(ResaveOddeleniDB98(*m_odd, *m, BezBarvy1));
        EXPECT_EQ(posts.withoutKind, 0);
        const auto damage = Rows("POSKOZ.DB");
        ASSERT_EQ(damage.size(), 2u);
        for (const TRow& r : damage) {
            EXPECT_EQ(I(r, "VAZBA"), m_sm->RId());
            EXPECT_TRUE(r.at("DRUH_POSKOZENI").isValid());
        }
        EXPECT_EQ(I(Where(damage, "DRUH_POSKOZENI", 4).at(0), "STUPEN_POSKOZENI"), 1);
        EXPECT_FALSE(second->BylNoveVytvoren());
        EXPECT_TRUE(none->BylNoveVytvoren());
    }
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
}

// A new damage record whose kind the species' rows already hold (stored
// since reading, by another program) fails the save: nothing is written,
// no row without a kind is left behind, the record stays new.
TEST_F(Writer98, DamageKindTakenInTheTableFailsTheSaveWithNothingWritten)
{
    MakeEmptyUnit();
    MakeCompartment();
    {
        auto m = Open();
        SaveOddeleniDB98(*m_odd, *m, BezBarvy1);
    }
    {
        dx::tables::TTable posk;
        posk.SetDatabaseName(m_data);
        posk.SetTableName(QStringLiteral("POSKOZ.DB"));
        posk.Open();
        posk.Append();
        posk.FieldByName(QStringLiteral("VAZBA")).SetAsInteger(m_bk->RId());
        posk.FieldByName(QStringLiteral("DRUH_POSKOZENI")).SetAsInteger(4);
        posk.FieldByName(QStringLiteral("STUPEN_POSKOZENI")).SetAsInteger(1);
        posk.Post();
    }
    const auto before = WithoutCounter(Snapshot(m_data));
    auto m = Open();
    TPoskozeni* taken = AddDamage(m_bk, 4, 2);
    try {
        ResaveOddeleniDB98(*m_odd, *m, BezBarvy1);
        ADD_FAILURE() << "the save went on";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("dvakrát stejny druh"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("nebylo uloženo"))) << e.Message().toStdString();
    }
    m.reset();
    EXPECT_EQ(WithoutCounter(Snapshot(m_data)), before);
    EXPECT_EQ(Rows("POSKOZ.DB").size(), 2u);
    EXPECT_EQ(taken->RId(), -1);
    EXPECT_TRUE(taken->BylNoveVytvoren());
}

// ---- a copy of the sample unit, killed half-way ------------------------------------------

// Row counts of every unit table.
std::map<QString, size_t> Counts(const QString& folder)
{
    std::map<QString, size_t> out;
    for (const char* f : {"ODDELENI.DB", "DILEC.DB", "POROST.DB", "PS.DB", "PS_POZN.DB", "POR_POZN.DB",
             "PREKRYV.DB", "ZvlSt.DB", "BEZLESI.DB", "JINE_POZ.DB", "OST_POZ.DB", "ETAZ.DB", "DREVINA.DB",
             "POSKOZ.DB", "NAVRH.DB"})
        out[QLatin1String(f)] = PxRows(folder, QLatin1String(f)).size();
    return out;
}

// A child process saves a compartment into a copy of the sample unit and is
// killed half-way: by itself after a number of posts (everything still in
// memory) or by the parent at points spread over the save and its commit.
// After recovery the tables read exactly as before the save or, where the
// kill came after the commit, with the whole compartment added.
TEST_F(Writer98, KilledSaveLeavesTheSampleUnitWholeBeforeOrAfter)
{
    CopySampleUnit();
    const QString pristine = m_tmp.filePath(QStringLiteral("pristine"));
    CopyDir(m_data, pristine);
    const auto before = WithoutCounter(Snapshot(m_data));
    const auto countsBefore = Counts(m_data);

    // What a whole save adds, and how long it takes.
    std::map<QString, size_t> countsAfter;
    qint64 saveNs = 0;
    {
        MakeCompartment(999);
        auto m = Open();
        QElapsedTimer timer;
        timer.start();
        SaveOddeleniDB98(*m_odd, *m, VcetneBarvy1);
        saveNs = timer.nsecsElapsed();
        m.reset();
        countsAfter = Counts(m_data);
        ASSERT_GT(countsAfter[QStringLiteral("DREVINA.DB")], countsBefore.at(QStringLiteral("DREVINA.DB")));
    }

    struct Kill {
        int afterPosts;    // > 0: the child kills itself after that post of the writer
        const char* step;  // else at that step of the batch's commit (with index)
        int index;
        double fraction;   // else the parent kills it at that part of the save's time
        bool expectAfter;  // the whole compartment must be there afterwards
    };
    const Kill kills[] = {
        {1, nullptr, 0, 0, false},
        {10, nullptr, 0, 0, false},
        {30, nullptr, 0, 0, false},
        {0, "staged", 0, 0, false},
        {0, "staged", 3, 0, false},
        {0, "journaled", 0, 0, false},
        {0, "written", 0, 0, false},
        {0, "written", 4, 0, false},
        {0, "done", 0, 0, true},
        // Kills at moments the parent picks: either outcome is sound.
        {0, nullptr, 0, 0.5, false},
        {0, nullptr, 0, 0.9, false},
        {0, nullptr, 0, 1.3, false},
    };
    int untouched = 0, complete = 0;
    for (const Kill& k : kills) {
        SCOPED_TRACE(k.afterPosts ? std::to_string(k.afterPosts) + " posts"
                : k.step          ? std::string(k.step) + " " + std::to_string(k.index)
                                  : std::to_string(k.fraction) + " of the time");
        QDir(m_data).removeRecursively();
        CopyDir(pristine, m_data);
        MakeCompartment(999);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            auto m = Open();
            if (k.afterPosts)
                SetWriter98PostHook([n = k.afterPosts](int posts) {
                    if (posts == n) raise(SIGKILL);
                });
            if (k.step)
                dx::tables::detail::setWriteBatchTestHook([&k](const char* step, int index) {
                    if (std::string(step) == k.step && index == k.index) raise(SIGKILL);
                });
            const char c = 1;
            if (write(ready[1], &c, 1) != 1) _exit(3);
            try {
                SaveOddeleniDB98(*m_odd, *m, VcetneBarvy1);
            } catch (...) {
                _exit(2);
            }
            _exit(0);
        }
        close(ready[1]);
        char c = 0;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        const bool timed = !k.afterPosts && !k.step;
        if (timed) {
            const qint64 ns = qint64(double(saveNs) * k.fraction);
            timespec ts {time_t(ns / 1000000000), long(ns % 1000000000)};
            nanosleep(&ts, nullptr);
            kill(child, SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (timed) {
            ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
        } else {
            ASSERT_TRUE(WIFSIGNALED(status));
        }
        // The next user of the folder recovers it (so does any open).
        dx::tables::RecoverWriteBatch(m_data);
        if (WithoutCounter(Snapshot(m_data)) == before) {
            EXPECT_FALSE(k.expectAfter);
            ++untouched;
            continue;
        }
        EXPECT_TRUE(k.expectAfter || timed) << "a kill before the commit ended changed the tables";
        EXPECT_EQ(Counts(m_data), countsAfter);
        ++complete;
    }
    EXPECT_GE(untouched, 8);
    EXPECT_GE(complete, 1);
    RecordProperty("untouched", untouched);
    RecordProperty("complete", complete);
}

}  // namespace

// ---- read back with the compartment reader -------------------------------------------------

namespace {

template <class S, class F> auto* FindIn(S* set, F match)
{
    for (int i = 0; i < set->Count(); ++i)
        if (match(set->At(i))) return set->At(i);
    return static_cast<decltype(set->At(0))>(nullptr);
}

QString PropText(TElement* e, const char* name)
{
    const TPropInfo* p = e->ClassType().Prop(QString::fromLatin1(name));
    if (!p || !p->CanRead()) return QStringLiteral("<no property>");
    const TPropValue v = p->get(e);
    if (const qint64* i = std::get_if<qint64>(&v)) return QString::number(*i);
    if (const double* d = std::get_if<double>(&v)) return QString::number(*d, 'g', 15);
    return PropValueString(v);
}

}  // namespace

// What the writer stores, the reader reads back as it was.
TEST_F(Writer98, ANewCompartmentReadsBackWithTheReader)
{
    MakeEmptyUnit();
    MakeCompartment();
    {
        auto m = Open();
        SaveOddeleniDB98(*m_odd, *m, VcetneBarvy1);
    }
    auto m = Open();
    std::unique_ptr<TOddeleni> back = ReadOddeleniByNumberDB98(QStringLiteral("7"), *m, VcetneBarvy1);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->RId(), m_odd->RId());
    ASSERT_EQ(back->DilecMN()->Count(), 1);
    TDilec* dil = back->DilecMN()->At(0);
    ASSERT_EQ(dil->PorostMN()->Count(), 2);
    TPorost* por = FindIn(dil->PorostMN(), [](TPorost* p) { return p->POR() == QLatin1String("1"); });
    ASSERT_TRUE(por);
    EXPECT_EQ(PropText(por, "POR_TEXT"), m_note);
    EXPECT_EQ(PropText(por, "MAJ_KOD"), "77");
    EXPECT_EQ(por->Kategorie1Mn()->Count(), 1);
    EXPECT_EQ(por->ZvlStMn()->Count(), 1);
    EXPECT_EQ(por->BezlesiMN()->Count(), 1);
    EXPECT_EQ(por->JinyPozemekMN()->Count(), 1);
    EXPECT_EQ(por->OstatniMN()->Count(), 1);
    ASSERT_EQ(por->PorostniSkupinaMN()->Count(), 1);
    TPorostniSkupina* psk = por->PorostniSkupinaMN()->At(0);
    EXPECT_EQ(PropText(psk, "PSK_TEXT"), "skupina");
    // The office code is stored with its municipality mark; the record reads it without.
    EXPECT_EQ(PropText(psk, "LES_URAD"), "150000");
    TEtaz* etaz = FindIn(psk->EtazMN(), [](TEtaz* e) { return e->ETAZ().trimmed() == QLatin1String("1"); });
    ASSERT_TRUE(etaz);
    EXPECT_EQ(PropText(etaz, "Rok_zjisteni_zasoby"), "2007");
    EXPECT_EQ(PropText(etaz, "PRO_P"), "0.5");
    EXPECT_EQ(PropText(etaz, "TV_P"), "1.25");
    EXPECT_EQ(PropText(etaz, "TV_POC"), "2");
    EXPECT_EQ(PropText(etaz, "TO_P"), "0.75");
    ASSERT_EQ(etaz->DrevinaMN()->Count(), 2);
    ASSERT_EQ(etaz->ZalesneniMN()->Count(), 1);
    EXPECT_EQ(PropText(etaz->ZalesneniMN()->At(0), "ZAL_DR").trimmed(), "DB");
    TDrevina* sm
        = FindIn(etaz->DrevinaMN(), [](TDrevina* d) { return d->DR_ZKR().trimmed() == QLatin1String("SM"); });
    ASSERT_TRUE(sm);
    EXPECT_EQ(sm->RId(), m_sm->RId());
    EXPECT_EQ(PropText(sm, "ZAST"), "60");
    EXPECT_EQ(PropText(sm, "VYCETNI_ZAKLADNA"), "12.5");
    EXPECT_EQ(GetBarva(sm, QStringLiteral("ZAST")), clAqua);
    ASSERT_EQ(sm->PoskozeniMN()->Count(), 1);
    EXPECT_EQ(PropText(sm->PoskozeniMN()->At(0), "POSKOZ_R"), "3");
}

// A compartment of the sample unit read, edited at several levels, with a
// species added and one deleted, saved back and read again: exactly the
// edits are there, and nothing else of the unit moved.
TEST_F(Writer98, SampleCompartmentEditedAndSavedReadsBackWithTheEdits)
{
    CopySampleUnit();
    auto m = Open();
    std::unique_ptr<TOddeleni> odd = ReadOddeleniDB98(*m, VcetneBarvy1);
    ASSERT_TRUE(odd);
    const QString number = QString::number(odd->ODD());
    // The first storey with at least two species.
    TEtaz* etaz = nullptr;
    TPorost* stand = nullptr;
    for (int d = 0; !etaz && d < odd->DilecMN()->Count(); ++d)
        for (int p = 0; !etaz && p < odd->DilecMN()->At(d)->PorostMN()->Count(); ++p) {
            TPorost* por = odd->DilecMN()->At(d)->PorostMN()->At(p);
            for (int g = 0; !etaz && g < por->PorostniSkupinaMN()->Count(); ++g)
                for (int e = 0; !etaz && e < por->PorostniSkupinaMN()->At(g)->EtazMN()->Count(); ++e)
                    if (por->PorostniSkupinaMN()->At(g)->EtazMN()->At(e)->DrevinaMN()->Count() >= 2) {
                        etaz = por->PorostniSkupinaMN()->At(g)->EtazMN()->At(e);
                        stand = por;
                    }
        }
    ASSERT_TRUE(etaz);
    const int speciesBefore = etaz->DrevinaMN()->Count();
    const size_t rowsBefore = Rows("DREVINA.DB").size();
    const size_t compartmentsBefore = Rows("ODDELENI.DB").size();

    TDrevina* kept = etaz->DrevinaMN()->At(0);
    const qint32 keptId = kept->RId();
    Set(kept, "ZAST", Int(33));
    kept->SetBylEditovan(true);
    TDrevina* gone = etaz->DrevinaMN()->At(1);
    const qint32 goneId = gone->RId();
    etaz->PresunDoSmazDrevina(gone);
    auto* added = Add<TDrevina>(etaz->DrevinaMN());
    added->SetDR_ZKR(QStringLiteral("KL"));
    added->SetPuvodni_oznaceni(QString::fromLatin1(kNoveVytvorenyPrvek));
    Set(added, "ZAST", Int(7));
    Set(etaz, "VEK", Int(123));
    etaz->SetBylEditovan(true);
    Set(stand, "MAJ_KOD", Txt("4242"));
    stand->SetBylEditovan(true);

    ASSERT_TRUE(ResaveOddeleniDB98(*odd, *m, VcetneBarvy1));
    m.reset();
    EXPECT_EQ(Rows("DREVINA.DB").size(), rowsBefore);
    EXPECT_EQ(Rows("ODDELENI.DB").size(), compartmentsBefore);
    EXPECT_TRUE(Where(Rows("DREVINA.DB"), "ID", goneId).empty());

    m = Open();
    std::unique_ptr<TOddeleni> back = ReadOddeleniByNumberDB98(number, *m, VcetneBarvy1);
    ASSERT_TRUE(back);
    TEtaz* e2 = nullptr;
    TPorost* s2 = nullptr;
    for (int d = 0; d < back->DilecMN()->Count(); ++d)
        for (int p = 0; p < back->DilecMN()->At(d)->PorostMN()->Count(); ++p) {
            TPorost* por = back->DilecMN()->At(d)->PorostMN()->At(p);
            if (por->RId() == stand->RId()) s2 = por;
            for (int g = 0; g < por->PorostniSkupinaMN()->Count(); ++g)
                for (int e = 0; e < por->PorostniSkupinaMN()->At(g)->EtazMN()->Count(); ++e)
                    if (por->PorostniSkupinaMN()->At(g)->EtazMN()->At(e)->RId() == etaz->RId())
                        e2 = por->PorostniSkupinaMN()->At(g)->EtazMN()->At(e);
        }
    ASSERT_TRUE(e2);
    ASSERT_TRUE(s2);
    EXPECT_EQ(PropText(s2, "MAJ_KOD"), "4242");
    EXPECT_EQ(PropText(e2, "VEK"), "123");
    EXPECT_EQ(e2->DrevinaMN()->Count(), speciesBefore);
    TDrevina* k2 = FindIn(e2->DrevinaMN(), [&](TDrevina* d) { return d->RId() == keptId; });
    ASSERT_TRUE(k2);
    EXPECT_EQ(PropText(k2, "ZAST"), "33");
    TDrevina* a2 = FindIn(e2->DrevinaMN(), [&](TDrevina* d) { return d->RId() == added->RId(); });
    ASSERT_TRUE(a2);
    EXPECT_EQ(a2->DR_ZKR().trimmed(), "KL");
    EXPECT_EQ(PropText(a2, "ZAST"), "7");
    EXPECT_FALSE(FindIn(e2->DrevinaMN(), [&](TDrevina* d) { return d->RId() == goneId; }));
}
