#include "forest/storage/lhp160/builder160.h"

#include "forest/codes/codenorm.h"
#include "forest/codes/numbers.h"
#include "forest/codes/text.h"
#include "forest/codes/userfeedback.h"
#include "forest/records/records.h"
#include "forest/records/shares.h"
#include "forest/storage/lhp160/speciesnumbers.h"
#include "forest/storage/lhp160/univstarelhp.h"
#include "forest/storage/plan/memoryrows.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>

#include <array>
#include <cassert>
#include <map>
#include <vector>

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

void Tell(const QString& text) { dx::ui::ui().message(text, dx::ui::MessageKind::Warning); }

// Property writes through the published write rule; the names are the
// record classes' own (a wrong one is a mistake in this file).
void SetS(TElement* e, const char* name, const QString& v)
{
    assert(e->ClassType().Prop(QLatin1String(name)));
    e->SetPropertyStringByName(QLatin1String(name), v);
}
void SetI(TElement* e, const char* name, qint32 v)
{
    assert(e->ClassType().Prop(QLatin1String(name)));
    e->SetPropertyLongIntByName(QLatin1String(name), v);
}

// The owner of a line: the owner fields are read as their digits, as the
// stands they form.
struct TOwner {
    int kind = 0;
    QString code;
    bool operator==(const TOwner&) const = default;
};
TOwner OwnerOf(const TUnivStareLHP& c)
{
    const int d10 = c.N(10);
    return {d10 / 100, QString::number(d10 % 100) + QString::number(qint64(c.N(31)) * 100)};
}

QString GroupKey(const QString& mark) { return RemoveSpaces(NormalizeEtazMarkBlankZero(mark)); }

// A numeric field's value: the whole number its text holds (blanks around
// it ignored, none: 0); false when the text is not one.
bool Whole(const QString& text, qint64& value)
{
    const QString t = text.trimmed();
    bool ok = t.isEmpty();
    value = ok ? 0 : t.toLongLong(&ok);
    return ok;
}

// The columns of the rows, level by level; each level's rows have an ID (the
// number of the row's first line) and a VAZBA (the ID of the parent row),
// damage rows only a VAZBA.
QStringList LevelColumns(TPlanLevel level)
{
    switch (level) {
    case TPlanLevel::Oddeleni:
        return {"ID", "ODD"};
    case TPlanLevel::Dilec:
        return {"ID", "VAZBA", "DIL"};
    case TPlanLevel::Porost:
        return {"ID", "VAZBA", "POR", "MAJ_KOD", "MAJ_DRUH", "PAS_OHR", "KATEG_ST", "DRUH_UZIV_ST",
            "TER_SK_POR_ST", "DRUH_POZ", "SDR_POR", "ORG_UROVEN1", "ORG_UROVEN2", "POR_TEXT"};
    case TPlanLevel::Prekryv:
        return {"ID", "VAZBA", "KTG_STR"};
    case TPlanLevel::Skupina:
        return {
            "ID", "VAZBA", "PSK", "PRIB_VZD", "TER_TYP", "Terenni_skupina", "PSK_P", "PSK_P0", "PSK_V", "LT"};
    case TPlanLevel::Etaz:
        return {"ID", "VAZBA", "ETAZ", "VEK", "HS", "ETAZ_PP", "ETAZ_PS", "OBMYTI", "OBN_DOBA", "ZAKM",
            "ZP_TEZ_ST", "TER_TYP_ST", "NALEH_ST", "Metoda_zjisteni_zasoby", "HOSP_TV", "TO_DUVOD", "PRO_P",
            "TV_P", "TO_P", "TO_NAL", "TV_NAL", "PRO_NAL", "PRO_POC", "TV_POC", "ZAL_DRUH"};
    case TPlanLevel::Zalesneni:
        return {"ID", "VAZBA", "ZAL_DR", "ZAL_P", "ZpZadZal"};
    case TPlanLevel::Drevina:
        return {"ID", "VAZBA", "DR_ZKR", "ZAST", "TLOUSTKA", "VYSKA", "BON_A", "ZAS_TAB_HA", "DR_ZAS_HA",
            "DR_ZAS_CELK", "POCET_KMENU", "VYCETNI_ZAKLADNA", "IMISE", "DR_KVAL", "PLOCHA_DREVINY",
            "ZPZADZAS", "ZpZadTV", "ZpZadTO", "DR_TV", "N_ProcentoTV", "N_ObjemHaTV", "DR_TO"};
    case TPlanLevel::Poskozeni:
        return {"VAZBA", "Druh_poskozeni", "Stupen_poskozeni", "POSKOZ_ST"};
    default:
        return {};
    }
}

// The rows of one compartment made from the lines of an LHP 160 file.
class TLhp160Rows final : public TPlanMemoryRows {
public:
    explicit TLhp160Rows(TUnivStareLHP& cursor) : m_c(cursor)
    {
        for (int l = 0; l < int(TPlanLevel::Count); ++l)
            SetColumns(TPlanLevel(l), LevelColumns(TPlanLevel(l)));
        m_line.fill(0);
    }

    // The rows of the compartment at the cursor; the cursor is left after
    // its lines.
    void MakeCompartment();

    bool Step(TPlanLevel level) override
    {
        if (!TPlanMemoryRows::Step(level)) return false;
        m_line[size_t(level)] = Integer(level, Field(level, level == TPlanLevel::Poskozeni ? "VAZBA" : "ID"));
        return true;
    }
    QString TableName(TPlanLevel level) const override
    {
        return U("LHP160 \"%1\" (řádek %2)").arg(m_c.Soubor_LHP).arg(m_line[size_t(level)]);
    }
    QString SourceKey() const override { return m_c.Soubor_LHP; }
    TPlanFormat Format() const override { return TPlanFormat::Lhp160; }
    quint32 Editions() const override { return 0; }
    bool Colours() const override { return false; }
    bool ReadsThroughWriteRoutine() const override { return true; }
    void EndRecord(TPlanLevel level, TElement& record) override;
    void EndCompartment(TOddeleni& compartment) override;

private:
    // A field of hundredths of a hectare in hectares.
    QVariant Hectares(int field) const
    {
        qint64 v = 0;
        return Whole(m_c.D(field), v) ? QVariant(double(v) / 100.0) : QVariant(m_c.D(field));
    }
    int Row(TPlanLevel level, qint64 id, qint64 parent)
    {
        const int r = AddRow(level);
        if (level != TPlanLevel::Poskozeni) Set(level, r, "ID", id);
        if (level != TPlanLevel::Oddeleni) Set(level, r, "VAZBA", parent);
        return r;
    }
    bool InCompartment() const { return !m_c.Eof1() && m_c.N(7) == m_odd; }
    bool InDilec(const QString& dil) const { return InCompartment() && m_c.D(8) == dil; }

    void MakeStand(qint64 dilecId, qint64 standId, const QString& mark);
    void MakeGroup(qint64 standId);
    // The current line's category among its stand's overlap categories,
    // unless the stand has it already.
    void MakeCategory(qint64 standId);
    void MakeSpecies(qint64 storeyId);
    // The afforestation slots of the line; kind: the last slot's kind.
    bool MakeAfforestation(qint64 storeyId, QString& kind);

    TUnivStareLHP& m_c;
    int m_odd = 0;
    // The overlap categories of each stand of the compartment made so far.
    std::map<qint64, QStringList> m_categories;
    // Per level the first line of the row current in the builder's walk.
    std::array<qint64, size_t(TPlanLevel::Count)> m_line {};
};

// Sums of the storey over the lines of its stand group: a value that is no
// number makes the sum that value (told as damaged).
struct TSum {
    qint64 hundredths = 0;
    QString bad;
    void Add(const QString& text)
    {
        qint64 v = 0;
        if (Whole(text, v))
            hundredths += v;
        else if (bad.isEmpty())
            bad = text;
    }
    bool NonZero() const { return hundredths != 0 || !bad.isEmpty(); }
    QVariant Value() const { return bad.isEmpty() ? QVariant(double(hundredths) / 100.0) : QVariant(bad); }
};

void TLhp160Rows::MakeCompartment()
{
    ClearRows();
    m_categories.clear();
    m_odd = m_c.N(7);
    const qint64 oddId = m_c.LineNumber();
    const int o = Row(TPlanLevel::Oddeleni, oddId, 0);
    Set(TPlanLevel::Oddeleni, o, "ODD", m_c.D(7));
    StandOnCompartment(o);
    m_line[size_t(TPlanLevel::Oddeleni)] = oddId;
    // The sub-compartments met: a letter that reappears after another
    // sub-compartment cannot be added again.
    TOddeleni met;
    while (InCompartment()) {
        const QString dil = m_c.D(8);
        met.DilecMN()->SetNovyPrvek(dil);
        if (!dynamic_cast<TDilec*>(met.DilecMN()->AktualniPrvek())) {
            Tell(
                U("nelze přidat stejný dílec: oddělení %1, dílec \"%2\" (soubor LHP160 \"%3\", od řádku %4); "
                  "jeho další řádky jsou vynechány.")
                    .arg(m_odd)
                    .arg(dil, m_c.Soubor_LHP)
                    .arg(m_c.LineNumber()));
            while (InDilec(dil)) m_c.Next();
            continue;
        }
        const qint64 dilecId = m_c.LineNumber();
        Set(TPlanLevel::Dilec, Row(TPlanLevel::Dilec, dilecId, oddId), "DIL", dil);
        // Within the sub-compartment each owner forms one stand, marked a,
        // b, ... in the order the owners are met; a run of lines of one
        // owner and one stand-group mark is one stand group.
        std::vector<std::pair<TOwner, qint64>> stands;
        while (InDilec(dil)) {
            const TOwner owner = OwnerOf(m_c);
            qint64 standId = -1;
            for (const auto& [o, id] : stands)
                if (o == owner) standId = id;
            if (standId < 0) {
                standId = m_c.LineNumber();
                MakeStand(dilecId, standId, QString(QChar(char16_t(u'a' + stands.size()))));
                stands.emplace_back(owner, standId);
            }
            MakeGroup(standId);
        }
    }
}

void TLhp160Rows::MakeStand(qint64 dilecId, qint64 standId, const QString& mark)
{
    const TPlanLevel P = TPlanLevel::Porost;
    const TOwner owner = OwnerOf(m_c);
    const int r = Row(P, standId, dilecId);
    Set(P, r, "POR", mark);
    Set(P, r, "MAJ_KOD", owner.code);
    Set(P, r, "MAJ_DRUH", owner.kind);
    Set(P, r, "PAS_OHR", m_c.D(14));
    Set(P, r, "KATEG_ST", m_c.D(9));
    Set(P, r, "DRUH_UZIV_ST", m_c.N(10) / 100);
    Set(P, r, "TER_SK_POR_ST", m_c.D(13));
    Set(P, r, "DRUH_POZ", QStringLiteral("10"));
    Set(P, r, "SDR_POR", QStringLiteral("N"));
    Set(P, r, "ORG_UROVEN1", m_c.D(6));
    Set(P, r, "ORG_UROVEN2", m_c.D(64));
    if (m_c.PopisFileExistuje()) {
        static const char* const kLabels[] = {nullptr, nullptr, "Popis porostu: ", nullptr, nullptr,
            "Zdravotní stav: ", "Plán hosp.opatření: ", nullptr, "Perspektivní záměr: ", nullptr};
        QString text;
        for (int n = 2; n <= TUnivStareLHP::kPopisLines; ++n)
            text += (kLabels[n] ? U(kLabels[n]) : QString(22, QLatin1Char(' '))) + m_c.SPopis(n);
        Set(P, r, "POR_TEXT", text);
    }
    // The category of the stand's first line, blank or not.
    Set(TPlanLevel::Prekryv, Row(TPlanLevel::Prekryv, standId, standId), "KTG_STR", m_c.D(9));
    m_categories[standId] = QStringList {m_c.D(9).trimmed()};
}

void TLhp160Rows::MakeCategory(qint64 standId)
{
    // Lines of one owner may carry other categories than its first line:
    // each is one more overlap category of the stand.
    const QString category = m_c.D(9).trimmed();
    QStringList& made = m_categories[standId];
    if (category.isEmpty() || made.contains(category)) return;
    made << category;
    Set(TPlanLevel::Prekryv, Row(TPlanLevel::Prekryv, m_c.LineNumber(), standId), "KTG_STR", m_c.D(9));
}

void TLhp160Rows::MakeGroup(qint64 standId)
{
    const qint64 id = m_c.LineNumber();
    const QString mark = NormalizeEtazMarkBlankZero(m_c.D(16));
    const QString key = GroupKey(m_c.D(16));
    const TOwner owner = OwnerOf(m_c);
    const QString dil = m_c.D(8);

    const TPlanLevel G = TPlanLevel::Skupina;
    const int g = Row(G, id, standId);
    Set(G, g, "PSK", mark);
    Set(G, g, "LT", m_c.D(21));
    Set(G, g, "PRIB_VZD", m_c.D(60));
    Set(G, g, "TER_TYP", m_c.D(38));
    Set(G, g, "Terenni_skupina", m_c.D(13));
    for (const char* area : {"PSK_P", "PSK_P0", "PSK_V"}) Set(G, g, area, Hectares(17));

    const TPlanLevel E = TPlanLevel::Etaz;
    const int e = Row(E, id, id);
    Set(E, e, "ETAZ", mark);
    Set(E, e, "VEK", m_c.D(18));
    Set(E, e, "HS", m_c.D(59) + m_c.D(19));
    Set(E, e, "ETAZ_PP", Hectares(17));
    Set(E, e, "ETAZ_PS", Hectares(17));
    qint64 d20 = 0;
    if (Whole(m_c.D(20), d20)) {
        Set(E, e, "OBMYTI", d20 / 100);
        Set(E, e, "OBN_DOBA", d20 % 100);
    } else {
        Set(E, e, "OBMYTI", m_c.D(20));
    }
    Set(E, e, "ZAKM", m_c.D(22));
    Set(E, e, "ZP_TEZ_ST", m_c.D(37));
    Set(E, e, "TER_TYP_ST", m_c.D(38));
    Set(E, e, "NALEH_ST", m_c.D(46));
    Set(E, e, "Metoda_zjisteni_zasoby", m_c.D(62));
    Set(E, e, "HOSP_TV", QStringLiteral("V"));

    // A storey without age (a clearing or young growth) has no species: each
    // line gives its afforestation and its cleaning area. Otherwise each line
    // is a species with its proposals and damage.
    const bool clearing = m_c.N(18) <= 0;
    TSum cleaning, thinningOld, thinningYoung;
    // The urgency of a proposal: the last line's once the area is not zero;
    // "3" is urgency 1 twice.
    auto urgency = [&](const char* nal, const char* poc) {
        const bool twice = RemoveSpaces(m_c.D(46)) == QLatin1String("3");
        Set(E, e, nal, twice ? QStringLiteral("1") : m_c.D(46));
        Set(E, e, poc, twice ? 2 : 1);
    };
    QString afforestationKind;
    bool afforested = false;
    auto inGroup = [&] { return InDilec(dil) && GroupKey(m_c.D(16)) == key && OwnerOf(m_c) == owner; };
    // The group's first line is its own, whatever its mark reads as.
    do {
        MakeCategory(standId);
        if (!clearing) {
            MakeSpecies(id);
            thinningYoung.Add(m_c.D(42));
            thinningOld.Add(m_c.D(39));
        }
        cleaning.Add(m_c.D(47));
        if (cleaning.NonZero()) urgency("PRO_NAL", "PRO_POC");
        if (!clearing) {
            if (thinningYoung.NonZero()) urgency("TV_NAL", "TV_POC");
            if (thinningOld.NonZero()) {
                Set(E, e, "TO_NAL", m_c.D(46));
                Set(E, e, "TO_DUVOD", QStringLiteral("1"));
            }
        }
        afforested = MakeAfforestation(id, afforestationKind) || afforested;
        m_c.Next();
    } while (inGroup());
    Set(E, e, "PRO_P", cleaning.Value());
    if (!clearing) {
        Set(E, e, "TV_P", thinningYoung.Value());
        Set(E, e, "TO_P", thinningOld.Value());
    }
    if (afforested) Set(E, e, "ZAL_DRUH", afforestationKind);
}

void TLhp160Rows::MakeSpecies(qint64 storeyId)
{
    const TPlanLevel D = TPlanLevel::Drevina;
    const qint64 id = m_c.LineNumber();
    const int r = Row(D, id, storeyId);
    Set(D, r, "DR_ZKR", m_c.D(23));
    Set(D, r, "ZAST", m_c.D(24));
    Set(D, r, "TLOUSTKA", m_c.D(27));
    Set(D, r, "VYSKA", m_c.D(26));
    // The record has no genetic class: D28 is the site index alone.
    Set(D, r, "BON_A", m_c.D(28));
    Set(D, r, "ZAS_TAB_HA", m_c.D(30));
    Set(D, r, "DR_ZAS_CELK", m_c.D(32));
    // The stock per hectare from the stock and the stand group's area; none
    // without an area.
    qint64 stock = 0, area = 0, percent = 0;
    if (Whole(m_c.D(32), stock) && Whole(m_c.D(17), area) && Whole(m_c.D(43), percent)) {
        const qint32 perHa = area <= 0 ? 0 : RoundHalfEven(double(stock) / double(area) * 100.0);
        Set(D, r, "DR_ZAS_HA", perHa);
        Set(D, r, "N_ObjemHaTV", RoundHalfEven(perHa * double(percent) / 100.0));
    } else {
        for (int field : {32, 17, 43})
            if (!Whole(m_c.D(field), stock)) {
                Set(D, r, "DR_ZAS_HA", m_c.D(field));
                break;
            }
    }
    Set(D, r, "POCET_KMENU", 0);
    Set(D, r, "VYCETNI_ZAKLADNA", 0);
    Set(D, r, "IMISE", m_c.D(61));
    Set(D, r, "DR_KVAL", m_c.D(45));
    Set(D, r, "PLOCHA_DREVINY", Hectares(25));
    Set(D, r, "ZPZADZAS", QStringLiteral("8"));
    Set(D, r, "DR_TV", m_c.D(44));
    Set(D, r, "N_ProcentoTV", m_c.D(43));
    Set(D, r, "ZpZadTV", QStringLiteral("3"));
    Set(D, r, "DR_TO", m_c.D(40));
    Set(D, r, "ZpZadTO", QStringLiteral("1"));
    // Damage: two slots of kind and degree (tens of percent); a slot of
    // kind 0 is none.
    const TPlanLevel PS = TPlanLevel::Poskozeni;
    static const int kSlots[2][2] = {{33, 34}, {35, 36}};
    for (const auto& slot : kSlots) {
        if (m_c.N(slot[0]) == 0) continue;
        const int p = Row(PS, 0, id);
        Set(PS, p, "Druh_poskozeni", m_c.D(slot[0]));
        Set(PS, p, "POSKOZ_ST", m_c.D(slot[1]));
        qint64 degree = 0;
        Set(PS, p, "Stupen_poskozeni",
            Whole(m_c.D(slot[1]), degree) ? QVariant(degree * 10) : m_c.D(slot[1]));
    }
}

bool TLhp160Rows::MakeAfforestation(qint64 storeyId, QString& kind)
{
    const TPlanLevel Z = TPlanLevel::Zalesneni;
    // Three slots of species number, kind and area; a slot of number 0 is
    // none. The storey takes the kind of the last slot.
    static const int kSlots[3][3] = {{48, 49, 50}, {51, 52, 53}, {54, 55, 56}};
    bool any = false;
    for (const auto& slot : kSlots) {
        const int number = m_c.N(slot[0]);
        if (number == 0) continue;
        const int r = Row(Z, m_c.LineNumber(), storeyId);
        Set(Z, r, "ZAL_DR", SpeciesCodeFromLHP160Number(number));
        Set(Z, r, "ZAL_P", Hectares(slot[2]));
        Set(Z, r, "ZpZadZal", QStringLiteral("2"));
        kind = m_c.D(slot[1]);
        any = true;
    }
    return any;
}

void TLhp160Rows::EndRecord(TPlanLevel level, TElement& record)
{
    // The site group: the first two characters of the forest type read.
    if (level == TPlanLevel::Skupina)
        SetS(&record, "SLT", record.GetPropertyStringByName(QStringLiteral("LT")).left(2));
}

void TLhp160Rows::EndCompartment(TOddeleni& compartment)
{
    // The shares of each storey's afforestation from their areas, in the
    // plan's order of shares.
    TDilecMN* dilce = compartment.DilecMN();
    for (int i = 0; i < dilce->Count(); ++i) {
        TPorostMN* stands = dilce->At(i)->PorostMN();
        for (int j = 0; j < stands->Count(); ++j) {
            TPorostniSkupinaMN* groups = stands->At(j)->PorostniSkupinaMN();
            for (int k = 0; k < groups->Count(); ++k) {
                TEtazMN* storeys = groups->At(k)->EtazMN();
                for (int l = 0; l < storeys->Count(); ++l) {
                    ProcentaZalesneniDlePlochyZalesneni(storeys->At(l)->ZalesneniMN());
                    PlanOrderAfforestation(*storeys->At(l));
                }
            }
        }
    }
}

}  // namespace

QString SpeciesCodeFromLHP160Number(int number)
{
    return QString::fromLatin1(dx::lhp160::SpeciesCodeOfNumber(number));
}

int LHP160NumberFromSpeciesCode(const QString& code)
{
    return dx::lhp160::NumberOfSpeciesCode(RemoveSpaces(code).toUpper().toStdString());
}

std::unique_ptr<TOddeleni> ReadOddeleniLHP160(TUnivStareLHP& cursor, QObject* statusEdit)
{
    if (cursor.Eof1()) return nullptr;
    const TUnivStareLHP::TMark first = cursor.Mark();
    if (statusEdit) ShowStatusText(U("Z lhp načítám oddělení ") + cursor.D(7), statusEdit);
    TLhp160Rows rows(cursor);
    rows.MakeCompartment();
    try {
        return TPlanBuilder(rows).BuildCompartment();
    } catch (...) {
        // The compartment cannot be given: the cursor goes back to its first
        // line, so that the caller passes over its lines.
        cursor.BackTo(first);
        throw;
    }
}

void ReadLHCHeaderLHP160(TLHC& unit, const TUnivStareLHP& c, const QString& codeListFolder)
{
    const QString digits = c.D(2) + c.D(3) + c.D(4) + c.D(5);
    const int code = DigitsToIntSafe(digits);
    SetI(&unit, "LHC_KOD", code);
    SetS(&unit, "LHC_NAZ", U("Ze staré věty :") + digits + QStringLiteral("  ") + c.D(1));
    SetS(&unit, "LHP_OD", QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    SetS(&unit, "LHP_DO", QString());
    SetS(&unit, "PUVOD_DAT", QStringLiteral("LHP 160"));
    try {
        const QString folder = dx::paths::resolve(codeListFolder);
        if (!QFileInfo(folder + QStringLiteral("/SEZLHC00.DB")).isFile())
            throw Exception(U("tabulka SEZLHC00.DB v \"%1\" není").arg(codeListFolder));
        dx::tables::TTable t;
        t.SetDatabaseName(folder);
        t.SetTableName(QStringLiteral("SEZLHC00.DB"));
        t.SetReadOnly(true);
        t.Open();
        dx::tables::TField& kod = t.FieldByName(QStringLiteral("LHC_KOD"));
        dx::tables::TField* a = t.FindField(QStringLiteral("A"));
        const QString wanted = QString::number(code);
        for (t.First(); !t.Eof(); t.Next()) {
            if (kod.AsString().trimmed() != wanted) continue;
            if (a && !a->AsString().trimmed().isEmpty()) continue;
            SetS(&unit, "LHP_OD", t.FieldByName(QStringLiteral("LHP_OD")).AsString());
            SetS(&unit, "LHP_DO", t.FieldByName(QStringLiteral("LHP_DO")).AsString());
            SetS(&unit, "LHC_NAZ", t.FieldByName(QStringLiteral("LHC_NAZ")).AsString());
            break;
        }
    } catch (const std::exception& e) {
        Tell(U("Nebudou načteny položky LHP_OD,LHP_DO,LHC_NAZ z číselníku LHC\n")
            + QString::fromUtf8(e.what()));
    }
}
