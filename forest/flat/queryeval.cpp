#include "forest/flat/queryeval.h"

#include "core/model/properties.h"
#include "core/model/registry.h"
#include "forest/flat/flataccessor.h"
#include "forest/flat/querycolumns.h"
#include "forest/records/recordbook.h"
#include "forest/records/records.h"
#include "forest/unit/lesnicelek.h"
#include "platform/errors/exception.h"
#include "platform/ui/userinteraction.h"
#include "script/line/condcompiler.h"
#include "script/line/operators.h"

namespace {

void Say(const QString& text, dx::ui::MessageKind kind = dx::ui::MessageKind::Warning)
{
    dx::ui::ui().message(text, kind);
}

QString Quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

struct TObjektName {
    const char* name;
    TUrovenPlneni level;
};
constexpr TObjektName kObjekty[] = {
    {"ODDELENI", poOddeleni},
    {"DILEC", poDilec},
    {"POROST", poPorost},
    {"POROSTNISKUPINA", poSkupinu},
    {"ETAZ", PoEtaz},
    {"DREVINA", PoDrevinu},
    {"EVIDENCE", PoEvidenci},
    {"POSKOZENI", PoPoskoz},
    {"ZALESNENI", PoZalesneni},
    {"JINYPOZEMEK", PoJine},
    {"OSTATNI", PoOstatni},
    {"BEZLESI", PoBezlesi},
    {"KATEGORIE", poKategorii1},
    {"ZVLASTNISTATUT", PoZvlSt},
};

// The order in which the groups below the compartment join the query level.
constexpr TUrovenPlneni kGroupOrder[] = {poDilec, poPorost, poSkupinu, PoEvidenci, PoEtaz, PoZalesneni,
    PoDrevinu, PoPoskoz, PoBezlesi, PoJine, PoOstatni, poKategorii1, PoZvlSt};

bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// The levels the walk descends through to reach the query level, from the
// sub-compartment down.
std::vector<TUrovenPlneni> WalkChain(TUrovenPlneni level)
{
    switch (level) {
    case poOddeleni:
        return {};
    case poDilec:
        return {poDilec};
    case poPorost:
        return {poDilec, poPorost};
    case poSkupinu:
        return {poDilec, poPorost, poSkupinu};
    case PoEtaz:
    case PoNavrh:
        return {poDilec, poPorost, poSkupinu, PoEtaz};
    case PoDrevinu:
        return {poDilec, poPorost, poSkupinu, PoEtaz, PoDrevinu};
    case PoPoskoz:
        return {poDilec, poPorost, poSkupinu, PoEtaz, PoDrevinu, PoPoskoz};
    case PoEvidenci:
    case PoZalesneni:
        return {poDilec, poPorost, poSkupinu, PoEtaz, level};
    case PoJine:
    case PoOstatni:
    case PoBezlesi:
    case poKategorii1:
    case PoZvlSt:
        return {poDilec, poPorost, level};
    default:
        return {};
    }
}

template <class T> T* As(TElement* e) { return dynamic_cast<T*>(e); }

// The record's live set of the class, without making one: none when the
// record has never had one (a deleted-children set is never answered).
template <class S> S* LiveSet(TElement* parent)
{
    auto* record = dynamic_cast<TLesniPrvek*>(parent);
    if (!record) return nullptr;
    for (int i = 0; i < record->Count(); ++i) {
        TElement* child = record->Get(i);
        if (auto* set = dynamic_cast<S*>(child); set && !record->IsDeletedChildrenSet(child)) return set;
    }
    return nullptr;
}

// The set of the level under its parent record (the record of the level
// above in the walk); none when the parent has none (nothing is made).
TLesniMnozina* ChildSet(TUrovenPlneni level, TElement* parent)
{
    switch (level) {
    case poDilec:
        return LiveSet<TDilecMN>(parent);
    case poPorost:
        return LiveSet<TPorostMN>(parent);
    case poSkupinu:
        return LiveSet<TPorostniSkupinaMN>(parent);
    case PoEtaz:
        return LiveSet<TEtazMN>(parent);
    case PoDrevinu:
        return LiveSet<TDrevinaMN>(parent);
    case PoPoskoz:
        return LiveSet<TPoskozeniMN>(parent);
    case PoEvidenci:
        // The storey's rows of the unit's record book (a view, not a child).
        if (auto* e = As<TEtaz>(parent)) return e->RadekLHEvidenceMN();
        return nullptr;
    case PoZalesneni:
        return LiveSet<TZalesneniMN>(parent);
    case PoJine:
        return LiveSet<TJinyPozemekMN>(parent);
    case PoOstatni:
        return LiveSet<TOstatniMN>(parent);
    case PoBezlesi:
        return LiveSet<TBezlesiMN>(parent);
    case poKategorii1:
        return LiveSet<TKategorie1MN>(parent);
    case PoZvlSt:
        return LiveSet<TZvlStMN>(parent);
    default:
        return nullptr;
    }
}

// The key field of the record for a level.
QString KeyOf(const TNastaveniODD& r, TUrovenPlneni level)
{
    switch (level) {
    case poDilec:
        return r.DIL;
    case poPorost:
        return r.POR;
    case poSkupinu:
        return r.PSK;
    case PoEtaz:
    case PoNavrh:
        return r.ETAZ;
    case PoDrevinu:
        return r.DR_ZKR;
    case PoPoskoz:
        return QString::number(r.POSKOZ_D);
    case PoEvidenci:
        return r.VykPodvykDat;
    case PoZalesneni:
        return r.ZAL_DR;
    case PoJine:
        return QString::number(r.JP);
    case PoOstatni:
        return QString::number(r.OST);
    case PoBezlesi:
        return QString::number(r.BZL);
    case poKategorii1:
        return r.KATEGORIE;
    case PoZvlSt:
        return r.ZVLST;
    default:
        return QString();
    }
}

void SetKey(TNastaveniODD& r, TUrovenPlneni level, const QString& key)
{
    switch (level) {
    case poDilec:
        r.DIL = key;
        break;
    case poPorost:
        r.POR = key;
        break;
    case poSkupinu:
        r.PSK = key;
        break;
    case PoEtaz:
    case PoNavrh:
        r.ETAZ = key;
        break;
    case PoDrevinu:
        r.DR_ZKR = key;
        break;
    case PoPoskoz:
        r.POSKOZ_D = key.trimmed().toInt();
        break;
    case PoEvidenci:
        r.VykPodvykDat = key;
        break;
    case PoZalesneni:
        r.ZAL_DR = key;
        break;
    case PoJine:
        r.JP = key.trimmed().toInt();
        break;
    case PoOstatni:
        r.OST = key.trimmed().toInt();
        break;
    case PoBezlesi:
        r.BZL = key.trimmed().toInt();
        break;
    case poKategorii1:
        r.KATEGORIE = key;
        break;
    case PoZvlSt:
        r.ZVLST = key;
        break;
    default:
        break;
    }
}

// The current element of the set when the set lists it.
TElement* CurrentIn(TLesniMnozina* set)
{
    if (!set || set->Count() == 0) return nullptr;
    TElement* e = set->AktualniPrvek();
    return e && set->PrvekJeVMnozine(e) ? e : nullptr;
}

QString KeyOfElement(TLesniMnozina* set, TElement* e, TUrovenPlneni level)
{
    if (level == PoEvidenci) return e->GetPropertyStringByName(QStringLiteral("VykPodvykDat"));
    return set->KratkeJmeno(e);
}

// The element of the set named by the key; a species or afforestation code
// of two characters is also looked for with a trailing blank.
TElement* FindByKey(TLesniMnozina* set, TUrovenPlneni level, const QString& key)
{
    if (!set) return nullptr;
    if (level == PoEvidenci) return set->PrvekPodleHodnotyProperty(QStringLiteral("VykPodvykDat"), key);
    if (TElement* e = set->prvekDleJmena(key)) return e;
    if ((level == PoDrevinu || level == PoZalesneni) && key.size() == 2)
        return set->prvekDleJmena(key + QLatin1Char(' '));
    return nullptr;
}

// Stores the keys along the chain while the sets have current elements;
// the level reached (poOddeleni when none below it).
TUrovenPlneni CaptureAlong(TOddeleni* o, const std::vector<TUrovenPlneni>& chain, TNastaveniODD& r, bool& all)
{
    all = true;
    TUrovenPlneni reached = poOddeleni;
    TElement* parent = o;
    for (TUrovenPlneni level : chain) {
        TLesniMnozina* set = ChildSet(level, parent);
        TElement* e = CurrentIn(set);
        if (!e) {
            all = false;
            break;
        }
        SetKey(r, level, KeyOfElement(set, e, level));
        reached = level;
        parent = e;
    }
    return reached;
}

// Advances the unit's position at the level once; at the unit's end konec
// is set and the position stays.
void AdvanceAt(TLesniCelek& unit, TUrovenPlneni level, bool& konec)
{
    konec = false;
    if (level == PoZvlSt) {
        // The unit's advance has no step for special statuses: the stand's
        // next one, else the next stand.
        TLHC* lhc = unit.LHC();
        if (TLesniMnozina* set = ChildSet(PoZvlSt, lhc->PorostkdyzJe())) {
            const int at = set->PoradiAktualnihoPrvku();
            if (at >= 0 && at < set->Count() - 1) {
                set->SetAktualniPrvek(set->Get(at + 1));
                return;
            }
        }
        level = poPorost;
    }
    unit.nastavNaDalsiPodleUrovne1(level, konec);
}

// Whether the held compartment carries edits or new records that walking
// the unit would drop (the empty new compartment a unit without
// compartments holds carries none).
bool HasUnsavedWork(TOddeleni* o)
{
    if (!o || !o->BylEditovanNeboNoveVytvorenRekurz()) return false;
    if (o->BylNoveVytvoren()) {
        TLesniMnozina* dilce = ChildSet(poDilec, o);
        return dilce && dilce->Count() > 0;
    }
    return true;
}

// Reads the next compartment; false at the end of the unit or when the
// source gave no other compartment.
bool NextCompartment(TLesniCelek& unit)
{
    if (unit.KonecOddeleni()) return false;
    TLHC* lhc = unit.LHC();
    TOddeleni* before = lhc->OddeleniKdyzJe();
    const qint32 number = before ? before->ODD() : -1;
    unit.nactiOddeleni(false);
    TOddeleni* after = lhc->OddeleniKdyzJe();
    return after && !(after == before && after->ODD() == number);
}

// The walk below the compartment: each loop from its set's current element
// while resuming, from the first once any loop has finished an iteration.
struct TWalk {
    const TQueryPlan& plan;
    TElement* accessor;
    const TQueryProgress& progress;
    std::vector<TUrovenPlneni> chain;
    bool resuming = true;

    bool Descend(size_t depth, TElement* parent)
    {
        const TUrovenPlneni level = chain[depth];
        TLesniMnozina* set = ChildSet(level, parent);
        if (!set) return false;
        const int count = set->Count();
        int start = 0;
        if (resuming) start = std::max(0, set->PoradiAktualnihoPrvku());
        for (int i = start; i < count; ++i) {
            TElement* e = set->Get(i);
            set->SetAktualniPrvek(e);
            if (level == poPorost && progress)
                if (auto* p = As<TPorost>(e)) progress(p->CeleOznaceni());
            if (plan.Condition(level).Holds(accessor)) {
                if (depth + 1 == chain.size()) return true;
                if (Descend(depth + 1, e)) return true;
            }
            resuming = false;
        }
        return false;
    }
};

}  // namespace

// ---- names and texts -----------------------------------------------------------------

bool UrovenZNazvuObjektu(const QString& objekt, TUrovenPlneni& level)
{
    const QString upper = objekt.trimmed().toUpper();
    for (const TObjektName& o : kObjekty)
        if (upper == QLatin1String(o.name)) {
            level = o.level;
            return true;
        }
    return false;
}

QString PrepisCisloOddeleni(const QString& condition)
{
    static const QString kBefore = QStringLiteral("(=><+-*/");
    static const QString kAfter = QStringLiteral(")=><+-*/");
    QString out;
    out.reserve(condition.size() + 4);
    const qsizetype n = condition.size();
    qsizetype i = 0;
    while (i < n) {
        const bool start = (i == 0 || !IsNameChar(condition[i - 1])) && i + 3 <= n
            && condition.mid(i, 3).compare(QLatin1String("ODD"), Qt::CaseInsensitive) == 0
            && (i + 3 == n || !IsNameChar(condition[i + 3]));
        if (start) {
            qsizetype b = i - 1;
            while (b >= 0 && condition[b].isSpace()) --b;
            qsizetype a = i + 3;
            while (a < n && condition[a].isSpace()) ++a;
            if (b >= 0 && a < n && kBefore.contains(condition[b]) && kAfter.contains(condition[a])) {
                out += QStringLiteral("ODDEL");
                i += 3;
                continue;
            }
        }
        out += condition[i];
        ++i;
    }
    return out;
}

QString TextPodminkyKolonky(const TKolonkaDotazu& column)
{
    const QString c = column.Podminka().trimmed();
    if (c.isEmpty()) return QString();
    if (c.startsWith(QLatin1Char('('))) return c;
    return QLatin1Char('(') + column.Kolonka() + c + QLatin1Char(')');
}

QString CheckKolonkaCondition(TKolonkaDotazu& column)
{
    const QString c = column.Podminka().trimmed();
    column.SetPodminka(c);
    if (c.isEmpty()) return QString();
    static const QString kStart = QStringLiteral("(><=");
    static const QString kCompare = QStringLiteral("<=>");
    if (!kStart.contains(c[0]))
        return QString::fromUtf8("Podmínka musí začínat jedním z těchto znaků: (,>,<,=");
    if (kCompare.contains(c[0]) && c.size() > 1 && kCompare.contains(c[1]))
        return QString::fromUtf8("Neznám znaky:  <> , <= , >= , == , => , =<");
    if (c[0] == QLatin1Char('(') && !c.endsWith(QLatin1Char(')')))
        return QString::fromUtf8("Pokud podmínka začíná znakem \"(\", musí končit znakem \")\"");
    column.CompiledCondition(KolonkaConditionText(column));
    return QString();
}

QString KolonkaConditionText(const TKolonkaDotazu& column)
{
    return PrepisCisloOddeleni(TextPodminkyKolonky(column));
}

// ---- the plan ---------------------------------------------------------------------------

bool TLevelCondition::Holds(TElement* accessor) const
{
    for (TCondition* part : m_parts)
        if (!IsConditionTrue(accessor, part)) return false;
    return true;
}

TLevelCondition BuildLevelCondition(const std::vector<TKolonkaDotazu*>& columns)
{
    TLevelCondition condition;
    for (TKolonkaDotazu* k : columns) {
        k->SetPodminka(k->Podminka().trimmed());
        if (TCondition* part = k->CompiledCondition(KolonkaConditionText(*k))) condition.Add(part);
    }
    return condition;
}

TQueryPlan SplitByObjectLevel(TKolonkaDotazuMN& query)
{
    TQueryPlan plan;
    std::array<std::vector<TKolonkaDotazu*>, PoNeplnit + 1> groups;
    for (int i = 0; i < query.Count(); ++i) {
        TKolonkaDotazu* k = query.Kolonka(i);
        if (!k) continue;
        if (k->Podminka().trimmed().isEmpty() && !k->Exportuje()) continue;
        TUrovenPlneni level;
        if (!UrovenZNazvuObjektu(k->Objekt(), level)) {
            plan.error = QString::fromUtf8("Neumím pracovat s objektem ") + Quoted(k->Objekt());
            continue;
        }
        groups[level].push_back(k);
    }
    TUrovenPlneni reached = poOddeleni;
    for (TUrovenPlneni level : kGroupOrder) {
        if (groups[level].empty()) continue;
        if (!UrovenObsahuje(reached, level))
            plan.error = QString::fromUtf8("Jsou-li vyplněny podmínky  pro objekt ")
                + Quoted(NazevUrovne(reached)) + QString::fromUtf8(", nelze zadavat podmínky pro objekt ")
                + Quoted(NazevUrovne(level)) + QLatin1Char('.');
        reached = level;
    }
    plan.level = reached;
    for (size_t l = 0; l < groups.size(); ++l)
        if (!groups[l].empty()) plan.conditions[l] = BuildLevelCondition(groups[l]);
    return plan;
}

QString CheckAllConditions(TKolonkaDotazuMN& query)
{
    for (int i = 0; i < query.Count(); ++i) {
        TKolonkaDotazu* k = query.Kolonka(i);
        if (!k) continue;
        const QString error = CheckKolonkaCondition(*k);
        if (!error.isEmpty()) {
            query.SetAktualniPrvek(k);
            return QString::fromUtf8("Chyba v kolonce ") + Quoted(k->Kolonka()) + QStringLiteral(": ")
                + error;
        }
    }
    return QString();
}

// ---- positions ----------------------------------------------------------------------------

bool CaptureNastaveniODD(TOddeleni* compartment, TNastaveniODD& record)
{
    if (!compartment) return false;
    record.ODD = compartment->ODD();
    record.ODD_ID = compartment->RId();
    bool all = true;
    CaptureAlong(compartment, WalkChain(record.UrovenNastaveni), record, all);
    return all;
}

TNastaveniODD CaptureDeepest(TOddeleni* compartment)
{
    TNastaveniODD r;
    if (!compartment) return r;
    r.ODD = compartment->ODD();
    r.ODD_ID = compartment->RId();
    bool all = true;
    r.UrovenNastaveni = CaptureAlong(compartment, WalkChain(PoPoskoz), r, all);
    return r;
}

bool ApplyNastaveniODD(TOddeleni* compartment, const TNastaveniODD& record)
{
    if (!compartment) return false;
    compartment->nastavAktualniNaPrvni();
    if (compartment->ODD() != record.ODD || compartment->RId() != record.ODD_ID) return false;
    TElement* parent = compartment;
    for (TUrovenPlneni level : WalkChain(record.UrovenNastaveni)) {
        TLesniMnozina* set = ChildSet(level, parent);
        const QString key = KeyOf(record, level);
        TElement* e = FindByKey(set, level, key);
        if (!e) {
            if (level == PoDrevinu) {
                auto* storey = As<TEtaz>(parent);
                dx::ui::ui().beep();
                QString names;
                if (set)
                    for (int i = 0; i < set->Count(); ++i)
                        names += set->KratkeJmeno(set->Get(i)) + QLatin1Char('=');
                Say(QStringLiteral("V Etazi ") + Quoted(storey ? storey->CeleOznaceni() : QString())
                    + QString::fromUtf8(" Hledám drevinu ") + Quoted(key)
                    + QStringLiteral(" ale jsou tam jen =") + names);
            }
            return false;
        }
        set->SetAktualniPrvek(e);
        parent = e;
    }
    return true;
}

// ---- what a walk reads ----------------------------------------------------------------------

namespace {

// The plan level of a flat column's level; Count for the unit header (read
// with the unit, not with a compartment) and for columns of no level.
TPlanLevel PlanLevelOfFlat(TFlatLevel level)
{
    switch (level) {
    case TFlatLevel::Compartment:
        return TPlanLevel::Oddeleni;
    case TFlatLevel::SubCompartment:
        return TPlanLevel::Dilec;
    case TFlatLevel::Stand:
        return TPlanLevel::Porost;
    case TFlatLevel::StandGroup:
        return TPlanLevel::Skupina;
    case TFlatLevel::Storey:
    case TFlatLevel::EvidenceRow:  // the record book's rows of a storey
        return TPlanLevel::Etaz;
    case TFlatLevel::Species:
        return TPlanLevel::Drevina;
    case TFlatLevel::Damage:
        return TPlanLevel::Poskozeni;
    case TFlatLevel::Afforestation:
        return TPlanLevel::Zalesneni;
    case TFlatLevel::NonForest:
        return TPlanLevel::Bezlesi;
    case TFlatLevel::OtherLand:
        return TPlanLevel::JinyPozemek;
    case TFlatLevel::OtherArea:
        return TPlanLevel::Ostatni;
    case TFlatLevel::Category:
        return TPlanLevel::Prekryv;
    case TFlatLevel::SpecialStatus:
        return TPlanLevel::ZvlSt;
    case TFlatLevel::Unit:
    case TFlatLevel::None:
        break;
    }
    return TPlanLevel::Count;
}

// The plan level the query walk reaches at a level of the walk.
TPlanLevel PlanLevelOfWalk(TUrovenPlneni level)
{
    switch (level) {
    case poOddeleni:
        return TPlanLevel::Oddeleni;
    case poDilec:
        return TPlanLevel::Dilec;
    case poPorost:
        return TPlanLevel::Porost;
    case poSkupinu:
        return TPlanLevel::Skupina;
    case PoDrevinu:
        return TPlanLevel::Drevina;
    case PoPoskoz:
        return TPlanLevel::Poskozeni;
    case PoZalesneni:
        return TPlanLevel::Zalesneni;
    case PoJine:
        return TPlanLevel::JinyPozemek;
    case PoOstatni:
        return TPlanLevel::Ostatni;
    case PoBezlesi:
        return TPlanLevel::Bezlesi;
    case poKategorii1:
        return TPlanLevel::Prekryv;
    case PoZvlSt:
        return TPlanLevel::ZvlSt;
    default:
        // Storeys, their proposals and their rows of the record book.
        return TPlanLevel::Etaz;
    }
}

const TFlatColumn* FindFlatColumn(const QString& name)
{
    const QByteArray wanted = name.trimmed().toLatin1();
    for (const TFlatColumnTable& table : AllFlatColumnTables())
        for (const TFlatColumn& c : table)
            if (qstricmp(c.name, wanted.constData()) == 0) return &c;
    return nullptr;
}

// The names of a condition's text outside its quoted texts that are not
// keywords, numbers or functions (a name followed by "(").
QStringList NamesInCondition(const QString& text)
{
    static const char* const kKeywords[]
        = {"AND", "OR", "NOT", "NIL", "MOD", "DIV", "IS", "MATCH", "CONTAINSTEXT", "STARTSTEXT", "ENDSTEXT"};
    QStringList names;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype close = text.indexOf(QLatin1Char('\''), i + 1);
            i = close < 0 ? n : close + 1;
            continue;
        }
        if (!IsNameChar(c)) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && IsNameChar(text[end])) ++end;
        const QString name = text.mid(i, end - i);
        qsizetype after = end;
        while (after < n && text[after].isSpace()) ++after;
        const bool function = after < n && text[after] == QLatin1Char('(');
        bool keyword = false;
        for (const char* k : kKeywords)
            keyword = keyword || name.compare(QLatin1String(k), Qt::CaseInsensitive) == 0;
        if (!c.isDigit() && !function && !keyword) names << name;
        i = end;
    }
    return names;
}

}  // namespace

bool AddFlatColumnToPlan(TPlanReadPlan& plan, const QString& name)
{
    const TFlatColumn* c = FindFlatColumn(name);
    if (!c) return false;
    if (c->level == TFlatLevel::Unit) return true;
    const TPlanLevel level = PlanLevelOfFlat(c->level);
    if (level == TPlanLevel::Count) {
        plan.Add(TPlanReadPlan());
        return true;
    }
    if (!c->read) {
        plan.Column(level, QString::fromLatin1(c->field ? c->field : c->name));
    } else if (c->read == FlatReadColourCode) {
        plan.Column(level, QString::fromLatin1(c->field ? c->field : c->name));
        plan.Colours();
    } else {
        // A routine of its own: what it reads is not known here.
        plan.Add(TPlanReadPlan());
    }
    return true;
}

TPlanReadPlan QueryReadPlan(TKolonkaDotazuMN& query)
{
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    TLHCPrezCele accessor;
    auto add = [&](const QString& name) {
        if (AddFlatColumnToPlan(plan, name)) return;
        // Another property of the accessor reads what it likes.
        const TPropInfo* p = accessor.ClassType().Prop(name);
        if (p && p->CanRead()) plan.Add(TPlanReadPlan());
    };
    for (int i = 0; i < query.Count(); ++i) {
        TKolonkaDotazu* k = query.Kolonka(i);
        if (!k) continue;
        const QString condition = KolonkaConditionText(*k);
        if (condition.isEmpty() && !k->Exportuje()) continue;
        // The column's level is walked even when nothing of it is read.
        if (TUrovenPlneni level; UrovenZNazvuObjektu(k->Objekt(), level)) plan.Level(PlanLevelOfWalk(level));
        if (k->Exportuje()) add(k->Kolonka());
        for (const QString& name : NamesInCondition(condition)) add(name);
    }
    return plan;
}

// ---- the walk -------------------------------------------------------------------------------

std::unique_ptr<TElement> NewFlatAccessor(TLHC* lhc)
{
    auto acc = std::make_unique<TLHCPrezCele>();
    acc->SetLHCpc(lhc);
    return acc;
}

std::optional<TNastaveniODD> FindNextMatchInOddeleni(
    TLHC* lhc, const TQueryPlan& plan, TElement* accessor, const TQueryProgress& progress)
{
    TOddeleni* o = lhc ? lhc->OddeleniKdyzJe() : nullptr;
    if (!o) return std::nullopt;
    lhc->OddeleniMN()->SetAktualniPrvek(o);
    if (!plan.Condition(poOddeleni).Holds(accessor)) return std::nullopt;
    TWalk walk {plan, accessor, progress, WalkChain(plan.level)};
    if (!walk.chain.empty() && !walk.Descend(0, o)) return std::nullopt;
    TNastaveniODD match;
    match.UrovenNastaveni = plan.level;
    CaptureNastaveniODD(o, match);
    return match;
}

std::optional<TNastaveniODD> HledejDalsi(TLesniCelek& unit, TKolonkaDotazuMN& query)
{
    TQueryPlan plan = SplitByObjectLevel(query);
    if (!plan.error.isEmpty()) {
        Say(plan.error);
        return std::nullopt;
    }
    if (!unit.Source()) return std::nullopt;
    bool konec = false;
    AdvanceAt(unit, plan.level, konec);
    if (konec) {
        // The position stands on the unit's last element at the query
        // level: the compartment holds nothing after it, and the element
        // itself was the previous answer.
        Say(QStringLiteral("Jste na konci seznamu."), dx::ui::MessageKind::Information);
        Say(QStringLiteral("Jsem na konci seznamu."), dx::ui::MessageKind::Information);
        return std::nullopt;
    }
    std::unique_ptr<TElement> acc = NewFlatAccessor(unit.LHC());
    for (;;) {
        if (auto m = FindNextMatchInOddeleni(unit.LHC(), plan, acc.get())) return m;
        if (!NextCompartment(unit)) {
            Say(QStringLiteral("Jsem na konci seznamu."), dx::ui::MessageKind::Information);
            return std::nullopt;
        }
    }
}

QString WalkQuery(TLesniCelek& unit, TKolonkaDotazuMN& query,
    const std::function<void(const TNastaveniODD&, TElement* accessor)>& onMatch,
    const TQueryProgress& progress)
{
    if (QString error = CheckAllConditions(query); !error.isEmpty()) return error;
    TQueryPlan plan = SplitByObjectLevel(query);
    if (!plan.error.isEmpty()) return plan.error;
    if (!unit.Source()) return QString::fromUtf8("Lesní celek nemá načtená data.");
    TLHC* lhc = unit.LHC();
    TOddeleni* held = lhc->OddeleniKdyzJe();
    if (HasUnsavedWork(held))
        throw Exception(
            QString::fromUtf8("Oddělení %1 má neuložené změny; před dotazem je uložte.").arg(held->ODD()));
    // A compartment that was read is loaded again at the end; the empty one
    // of a unit without compartments, or one that could not be read, not.
    const bool stored = held && !held->BylNoveVytvoren() && !held->Puvodni_oznaceni().isEmpty();
    const std::optional<TNastaveniODD> before = stored ? std::optional(CaptureDeepest(held)) : std::nullopt;
    auto restore = [&] {
        if (before) {
            if (TOddeleni* o = unit.OddeleniDleCisla1(before->ODD)) ApplyNastaveniODD(o, *before);
            return;
        }
        // Nothing read was held before: the compartment the walk ended on
        // stays, read whole again, so that what the windows show of it can
        // be edited and saved.
        if (TOddeleni* now = lhc->OddeleniKdyzJe(); now && unit.CastecneNacteno(now))
            unit.OddeleniDleCisla1(now->ODD());
    };
    // The walk reads what the query reads; the compartment held before is
    // read whole again at the end.
    // A caller that reads more at its matches sets its own plan around the
    // walk: the walk reads what either reads.
    TPlanReadPlan readPlan = QueryReadPlan(query);
    if (const TPlanReadPlan* outer = unit.ReadPlan()) readPlan.Add(*outer);
    try {
        const TLesniCelek::TReadPlanScope planned(unit, &readPlan);
        unit.nactiPrvniOddeleniBezSeznamu();
        std::unique_ptr<TElement> acc = NewFlatAccessor(lhc);
        for (;;) {
            if (auto m = FindNextMatchInOddeleni(lhc, plan, acc.get(), progress)) {
                onMatch(*m, acc.get());
                bool konec = false;
                AdvanceAt(unit, plan.level, konec);
                if (konec) break;
            } else if (!NextCompartment(unit)) {
                break;
            }
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return QString();
}
