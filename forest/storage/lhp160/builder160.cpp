#include "forest/storage/lhp160/builder160.h"

#include "forest/codes/codenorm.h"
#include "forest/codes/numbers.h"
#include "forest/codes/text.h"
#include "forest/codes/userfeedback.h"
#include "forest/records/records.h"
#include "forest/records/shares.h"
#include "forest/storage/lhp160/speciesnumbers.h"
#include "forest/storage/lhp160/univstarelhp.h"
#include "forest/storage/plan/builder.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>

#include <cassert>
#include <cmath>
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
void SetF(TElement* e, const char* name, double v)
{
    assert(e->ClassType().Prop(QLatin1String(name)));
    e->SetPropertyFloatByName(QLatin1String(name), v);
}
double GetF(TElement* e, const char* name) { return e->GetPropertyFloatByName(QLatin1String(name)); }

// Hundredths of a hectare in hectares.
double H(const TUnivStareLHP& c, int field) { return c.N(field) / 100.0; }

bool NonZero3(double v) { return std::lround(v * 1000.0) != 0; }

// The owner of a line.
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

// The walk over one compartment's lines.
class TCompartmentReader {
public:
    TCompartmentReader(TUnivStareLHP& c, QObject* edit) : m_c(c), m_edit(edit) { }
    std::unique_ptr<TOddeleni> Read();

private:
    bool InCompartment() const { return !m_c.Eof1() && m_c.N(7) == m_odd; }
    bool InDilec(TDilec* d) const { return InCompartment() && d->DIL() == m_c.D(8); }
    // The line continues the stand group begun: same mark and same owner
    // (a line of another owner never joins this owner's group).
    bool InGroup(TDilec* d) const
    {
        return InDilec(d) && GroupKey(m_c.D(16)) == m_groupKey && OwnerOf(m_c) == m_groupOwner;
    }
    // Skips the current line after telling why.
    void Skip(const QString& why);
    // Status texts go to the edit control given; without one none is made.
    template <class F> void Status(F&& text)
    {
        if (m_edit) ShowStatusText(text(), m_edit);
    }

    void ReadDilecLHP160(TOddeleni& odd);
    void ReadPorostLHP160(TDilec& dilec);
    void FillPorost(TPorost& stand);
    void ReadPorostniSkupinaLHP160(TDilec& dilec, TPorost& stand);
    void ReadDrevinaLHP160(TDilec& dilec, TPorostniSkupina& group, TEtaz& storey);
    void ReadZalesneniLHP160(TEtaz& storey);
    void ReadPoskozeniLHP160(TDrevina& species);
    void CleaningArea(TEtaz& storey);
    void Urgency(TEtaz& storey, const char* nal, const char* poc);

    TUnivStareLHP& m_c;
    QObject* m_edit;
    int m_odd = 0;
    // The stands of the current sub-compartment and their owners.
    std::vector<std::pair<TPorost*, TOwner>> m_stands;
    QString m_groupKey;
    TOwner m_groupOwner;
};

void TCompartmentReader::Skip(const QString& why)
{
    Tell(U("Soubor LHP160 \"%1\", řádek %2: %3; řádek je vynechán.")
             .arg(m_c.Soubor_LHP)
             .arg(m_c.LineNumber())
             .arg(why));
    m_c.Next();
}

std::unique_ptr<TOddeleni> TCompartmentReader::Read()
{
    if (m_c.Eof1()) return nullptr;
    m_odd = m_c.N(7);
    auto odd = std::make_unique<TOddeleni>();
    odd->SetODD(m_odd);
    Status([&] { return U("Z lhp načítám oddělení ") + m_c.D(7); });
    while (InCompartment()) {
        const int line = m_c.LineNumber();
        try {
            ReadDilecLHP160(*odd);
        } catch (const std::exception& e) {
            Tell(U(" Bacha Bacha ") + QString::fromUtf8(e.what()));
        }
        if (!m_c.Eof1() && m_c.LineNumber() == line) Skip(U("řádek nelze zařadit do dílce"));
    }
    // Every land record carries its stand's owner.
    TDilecMN* dilce = odd->DilecMN();
    for (int i = 0; i < dilce->Count(); ++i) {
        TPorostMN* stands = dilce->At(i)->PorostMN();
        for (int j = 0; j < stands->Count(); ++j) {
            TPorostniSkupinaMN* groups = stands->At(j)->PorostniSkupinaMN();
            for (int k = 0; k < groups->Count(); ++k) PlanOwnerTransfer(*groups->At(k));
        }
    }
    return odd;
}

void TCompartmentReader::ReadDilecLHP160(TOddeleni& odd)
{
    const QString dil = m_c.D(8);
    TDilecMN* set = odd.DilecMN();
    set->SetNovyPrvek(dil);
    auto* dilec = dynamic_cast<TDilec*>(set->AktualniPrvek());
    if (!dilec) {
        // A letter that reappears after another sub-compartment: its lines
        // are skipped, told once.
        Tell(U("nelze přidat stejný dílec: oddělení %1, dílec \"%2\" (soubor LHP160 \"%3\", od řádku %4); "
               "jeho další řádky jsou vynechány.")
                 .arg(m_odd)
                 .arg(dil, m_c.Soubor_LHP)
                 .arg(m_c.LineNumber()));
        while (InCompartment() && m_c.D(8) == dil) m_c.Next();
        return;
    }
    dilec->SetDIL(dil);
    m_stands.clear();
    while (InDilec(dilec)) {
        const int line = m_c.LineNumber();
        ReadPorostLHP160(*dilec);
        if (!m_c.Eof1() && m_c.LineNumber() == line) Skip(U("řádek nelze zařadit do porostu"));
    }
}

void TCompartmentReader::ReadPorostLHP160(TDilec& dilec)
{
    TPorostMN* set = dilec.PorostMN();
    TPorost* stand = nullptr;
    try {
        const QString mark = set->PrvniVolneOznPorostu();
        set->SetNovyPrvekVzdy(mark);
        stand = set->Current();
        if (!stand) {
            Tell(U(" bacha porost je nil"));
            return;
        }
        stand->SetPOR(mark);
    } catch (const std::exception& e) {
        Tell(U(" bacha tvorba dilec NactiPorost_LHP ") + QString::fromUtf8(e.what()));
        return;
    }
    Status([&] { return U("Z lhp načítám porost   ") + stand->CeleOznaceni(); });
    const TOwner owner = OwnerOf(m_c);
    m_stands.emplace_back(stand, owner);
    FillPorost(*stand);
    try {
        TOwner current = owner;
        while (InDilec(&dilec) && OwnerOf(m_c) == current) {
            ReadPorostniSkupinaLHP160(dilec, *stand);
            if (!InDilec(&dilec)) break;
            const TOwner next = OwnerOf(m_c);
            if (next == current) continue;
            // Lines of an owner met earlier join that owner's stand.
            for (const auto& [p, o] : m_stands)
                if (o == next) {
                    stand = p;
                    current = o;
                }
            set->SetAktualniPrvek(stand);
        }
    } catch (const std::exception& e) {
        Tell(U(" bacha cyklus NactiPorost_LHP ") + QString::fromUtf8(e.what()));
    }
}

void TCompartmentReader::FillPorost(TPorost& stand)
{
    const TOwner owner = OwnerOf(m_c);
    try {
        SetS(&stand, "PAS_OHR", m_c.D(14));
        SetS(&stand, "KATEG_ST", m_c.D(9));
        SetI(&stand, "DRUH_UZIV_ST", m_c.N(10) / 100);
        SetS(&stand, "TER_SK_POR_ST", m_c.D(13));
        SetS(&stand, "DRUH_POZ", QStringLiteral("10"));
        SetS(&stand, "SDR_POR", QStringLiteral("N"));
        SetI(&stand, "MAJ_DRUH", owner.kind);
        SetS(&stand, "MAJ_KOD", owner.code);
        TOrg_UrovenMN* levels = stand.Org_UrovenMn();
        if (levels->Count() == 0) {
            levels->SetNovyPrvek(m_c.D(6));
            if (TOrg_Uroven* l = levels->At(0)) SetI(l, "ORG_UROVEN", m_c.N(6));
        }
        if (levels->Count() < 2) {
            levels->SetNovyPrvek(m_c.D(64));
            if (TOrg_Uroven* l = levels->At(1)) SetI(l, "ORG_UROVEN", m_c.N(64));
        }
        TKategorie1MN* categories = stand.Kategorie1Mn();
        categories->SetNovyPrvek(m_c.D(9));
        if (TKategorie1* k = categories->Current()) SetS(k, "KATEGORIE", m_c.D(9));
    } catch (const std::exception& e) {
        Tell(U(" bacha plnění NactiPorost_LHP ") + QString::fromUtf8(e.what()));
        return;
    }
    if (!m_c.PopisFileExistuje()) return;
    static const char* const kLabels[] = {nullptr, nullptr, "Popis porostu: ", nullptr, nullptr,
        "Zdravotní stav: ", "Plán hosp.opatření: ", nullptr, "Perspektivní záměr: ", nullptr};
    try {
        QString text;
        for (int n = 2; n <= TUnivStareLHP::kPopisLines; ++n)
            text += (kLabels[n] ? U(kLabels[n]) : QString(22, QLatin1Char(' '))) + m_c.SPopis(n);
        SetS(&stand, "POR_TEXT", text);
    } catch (const std::exception& e) {
        Tell(U(" bacha plnění textu dle TLH. ") + QString::fromUtf8(e.what()));
    }
}

void TCompartmentReader::ReadPorostniSkupinaLHP160(TDilec& dilec, TPorost& stand)
{
    const QString mark = NormalizeEtazMarkBlankZero(m_c.D(16));
    if (stand.PorostniSkupinaJmenem(mark)) {
        Tell(stand.CeleOznaceni() + U(" vyskytuje se duplicitní označení porostní skupiny.") + m_c.D(16)
            + U(" (soubor LHP160 \"%1\", řádek %2)").arg(m_c.Soubor_LHP).arg(m_c.LineNumber()));
        m_c.Next();
        return;
    }
    TPorostniSkupina* group = nullptr;
    TEtaz* storey = nullptr;
    try {
        stand.PorostniSkupinaMN()->SetNovyPrvek(mark);
        group = stand.PorostniSkupinaMN()->Current();
        if (!group) throw Exception(U("porostní skupina ") + mark);
        SetS(group, "PSK", mark);
        SetS(group, "LT", m_c.D(21));
        SetS(group, "SLT", group->GetPropertyStringByName(QStringLiteral("LT")).left(2));
        SetI(group, "PRIB_VZD", m_c.N(60));
        SetS(group, "TER_TYP", m_c.D(38));
        SetS(group, "Terenni_skupina", m_c.D(13));
        SetF(group, "PSK_P", H(m_c, 17));
        SetF(group, "PSK_P0", H(m_c, 17));
        SetF(group, "PSK_V", H(m_c, 17));
        Status([&] { return U("Z lhp načítám porSkup    ") + group->CeleOznaceni(); });
        group->EtazMN()->SetNovyPrvek(mark);
        storey = group->EtazMN()->Current();
        if (!storey) throw Exception(U("etáž ") + mark);
        SetS(storey, "ETAZ", mark);
        SetI(storey, "VEK", m_c.N(18));
        SetS(storey, "HS", m_c.D(59) + m_c.D(19));
        SetF(storey, "ETAZ_PP", H(m_c, 17));
        SetF(storey, "ETAZ_PS", H(m_c, 17));
        SetI(storey, "OBMYTI", m_c.N(20) / 100);
        SetI(storey, "OBN_DOBA", m_c.N(20) % 100);
        SetI(storey, "ZAKM", m_c.N(22));
        SetI(storey, "ZP_TEZ_ST", m_c.N(37));
        SetI(storey, "TER_TYP_ST", m_c.N(38));
        SetI(storey, "NALEH_ST", m_c.N(46));
        SetI(storey, "M_Z_ZASOBY", m_c.N(62));
        SetS(storey, "HOSP_TV", QStringLiteral("V"));
        Status([&] { return U("Z lhp načítám etáž      ") + storey->CeleOznaceni(); });
    } catch (const std::exception& e) {
        // The line cannot start a stand group: told and skipped.
        Tell(U(" bacha NactiEtazSkupina ") + QString::fromUtf8(e.what()));
        m_c.Next();
        return;
    }
    m_groupKey = GroupKey(mark);
    m_groupOwner = OwnerOf(m_c);
    while (InGroup(&dilec)) {
        const int line = m_c.LineNumber();
        ReadDrevinaLHP160(dilec, *group, *storey);
        if (!m_c.Eof1() && m_c.LineNumber() == line) m_c.Next();
    }
    ProcentaZalesneniDlePlochyZalesneni(storey->ZalesneniMN());
}

void TCompartmentReader::Urgency(TEtaz& storey, const char* nal, const char* poc)
{
    if (RemoveSpaces(m_c.D(46)) == QLatin1String("3")) {
        SetS(&storey, nal, QStringLiteral("1"));
        SetI(&storey, poc, 2);
    } else {
        SetS(&storey, nal, m_c.D(46));
        SetI(&storey, poc, 1);
    }
}

void TCompartmentReader::CleaningArea(TEtaz& storey)
{
    const double p = GetF(&storey, "PRO_P") + H(m_c, 47);
    SetF(&storey, "PRO_P", p);
    if (NonZero3(p)) Urgency(storey, "PRO_NAL", "PRO_POC");
}

void TCompartmentReader::ReadDrevinaLHP160(TDilec& dilec, TPorostniSkupina&, TEtaz& storey)
{
    int step = 0;
    try {
        if (storey.m_c.FVEK <= 0) {
            // A clearing or young growth: no species; every line of the
            // group gives its afforestation and its cleaning area.
            while (InGroup(&dilec)) {
                step = 1;
                ReadZalesneniLHP160(storey);
                step = 2;
                CleaningArea(storey);
                m_c.Next();
            }
            return;
        }
        step = 3;
        const QString code = m_c.D(23);
        storey.DrevinaMN()->SetNovyPrvekVzdy(code.trimmed());
        TDrevina* d = storey.DrevinaMN()->Current();
        if (!d) throw Exception(U("dřevina ") + code);
        step = 4;
        SetS(d, "DR_ZKR", code);
        SetI(d, "ZAST", m_c.N(24));
        SetI(d, "TLOUSTKA", m_c.N(27));
        SetI(d, "VYSKA", m_c.N(26));
        // The record has no genetic class: D28 is the site index alone.
        SetI(d, "BON_A", m_c.N(28));
        SetI(d, "ZAS_TAB_HA", m_c.N(30));
        SetI(d, "DR_ZAS_CEL", m_c.N(32));
        const int d17 = m_c.N(17);
        const qint32 perHa = d17 <= 0 ? 0 : RoundHalfEven(double(m_c.N(32)) / d17 * 100.0);
        SetI(d, "DR_ZAS_HA", perHa);
        SetI(d, "POCET_KMENU", 0);
        SetI(d, "VYCETNI_ZAKLADNA", 0);
        SetS(d, "IMISE", m_c.D(61));
        SetS(d, "DR_KVAL", m_c.D(45));
        SetF(d, "PLOCHA_DREVINY", H(m_c, 25));
        SetS(d, "ZPZADZAS", QStringLiteral("8"));
        SetI(d, "DR_TV", m_c.N(44));
        SetI(d, "N_ProcentoTV", m_c.N(43));
        SetI(d, "N_ObjemHaTV", RoundHalfEven(perHa * m_c.N(43) / 100.0));
        SetS(d, "ZpZadTV", QStringLiteral("3"));
        SetI(d, "DR_TO", m_c.N(40));
        SetS(d, "ZpZadTO", QStringLiteral("1"));
        Status([&] { return U("Z lhp načítám drevinu  ") + d->CeleOznaceni(); });
        step = 5;
        CleaningArea(storey);
        const double tv = GetF(&storey, "TV_P") + H(m_c, 42);
        SetF(&storey, "TV_P", tv);
        if (NonZero3(tv)) Urgency(storey, "TV_NAL", "TV_POC");
        const double to = GetF(&storey, "TO_P") + H(m_c, 39);
        SetF(&storey, "TO_P", to);
        if (NonZero3(to)) {
            SetS(&storey, "TO_NAL", m_c.D(46));
            SetS(&storey, "TO_DUVOD", QStringLiteral("1"));
        }
        step = 6;
        ReadZalesneniLHP160(storey);
        step = 7;
        ReadPoskozeniLHP160(*d);
        step = 8;
    } catch (const std::exception& e) {
        Tell(U(" bacha NactiDrevinaZalesneni chyb=%1 (soubor LHP160 \"%2\", řádek %3) ")
                 .arg(step)
                 .arg(m_c.Soubor_LHP)
                 .arg(m_c.LineNumber())
            + QString::fromUtf8(e.what()));
    }
    m_c.Next();
}

void TCompartmentReader::ReadZalesneniLHP160(TEtaz& storey)
{
    static const int kSlots[3][3] = {{48, 49, 50}, {51, 52, 53}, {54, 55, 56}};
    for (const auto& slot : kSlots) {
        const int number = m_c.N(slot[0]);
        if (number == 0) continue;
        const QString code = SpeciesCodeFromLHP160Number(number);
        storey.ZalesneniMN()->SetNovyPrvekVzdy(code);
        TZalesneni* z = storey.ZalesneniMN()->Current();
        if (!z) continue;
        SetS(z, "ZAL_DR", code);
        SetS(&storey, "ZAL_DRUH", m_c.D(slot[1]));
        SetF(z, "ZAL_P", H(m_c, slot[2]));
        SetI(z, "ZpZadZal", 2);
        Status([&] { return U("Z lhp načítám zalesnění  ") + z->CeleOznaceni(); });
    }
}

void TCompartmentReader::ReadPoskozeniLHP160(TDrevina& species)
{
    static const int kSlots[2][2] = {{33, 34}, {35, 36}};
    static const char* const kStatus[2] = {"Z lhp načítám 1.poskozeni  ", "Z lhp načítám 2.poskozeni  "};
    for (int i = 0; i < 2; ++i) {
        const int kind = m_c.N(kSlots[i][0]);
        if (kind == 0) continue;
        species.PoskozeniMN()->SetNovyPrvekVzdy(m_c.D(kSlots[i][0]));
        TPoskozeni* p = species.PoskozeniMN()->Current();
        if (!p) continue;
        // The degree field gives the degree (tens of percent) and the extent
        // in percent; the kind is the record's key alone.
        const int degree = m_c.N(kSlots[i][1]);
        SetI(p, "POSKOZ_D", kind);
        SetI(p, "POSKOZ_ST", degree);
        SetI(p, "POSKOZ_R", degree * 10);
        Status([&] { return U(kStatus[i]) + p->CeleOznaceni(); });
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
    return TCompartmentReader(cursor, statusEdit).Read();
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
