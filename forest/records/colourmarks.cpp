/*
 * Keeps a colour and an error code for single properties of a record, and describes the columns of
 * a grid. The marks hang on the record in a set that MarksOf finds. GetBarva, SetBarva and their
 * counterparts for errors go through it, and the blue and recomputable tests judge the colour they
 * get. Colours are also turned into small numeric codes and back, where a program-wide storage
 * switch decides how an unlisted colour is treated. Column sets are built from a class's property
 * list, and IndexujSe has to run after visibility changes to renumber them.
 */
#include "forest/records/colourmarks.h"

#include "core/model/registry.h"
#include "platform/ui/userinteraction.h"

namespace {

constexpr const char* kUnit = "LesniPrvek";
// One value for the whole program. In this code it affects only ColorToBarvaCode, where it turns
// the message and 255 into a silent 0.
bool g_sqliteStorage = false;

void ReportOddColour() { dx::ui::ui().message(QStringLiteral("To je ale divná barva políčka.")); }

// The colours a mark can have; cl3DLight is what a mark read as "no mark"
// holds (and what GetBarva answers without one): neither blue nor
// recomputable, but no odd colour either.
bool IsListed(TColor c)
{
    // clBlack is left out, so a colour that came from an unknown code in BarvaCodeToColor is
    // reported as odd by the two tests below.
    return c == clInfoBk || c == clWhite || c == clYellow || c == clAqua || c == clFuchsia || c == cl3DLight;
}

}  // namespace

bool SQLiteStorage() { return g_sqliteStorage; }
void SetSQLiteStorage(bool on) { g_sqliteStorage = on; }

// The five listed colours survive the way to a code and back: clAqua gives 5, and 5 gives clAqua.
// Any other colour, cl3DLight included, takes the path after the switch.
int ColorToBarvaCode(TColor c)
{
    switch (c) {
    case clInfoBk:
        return 0;
    case clWhite:
        return 1;
    case clYellow:
        return 2;
    case clAqua:
        return 5;
    case clFuchsia:
        return 42;
    default:
        break;
    }
    // This has to come before the report, so that no message is shown while SQLite storage is on.
    if (g_sqliteStorage) return 0;
    ReportOddColour();
    return 255;
}

// Unknown codes become clBlack without a message. Code -1 stands for "no mark" and gives
// cl3DLight.
TColor BarvaCodeToColor(int code)
{
    switch (code) {
    case 0:
        return clInfoBk;
    case 1:
        return clWhite;
    case 2:
        return clYellow;
    case 5:
        return clAqua;
    case 42:
        return clFuchsia;
    case -1:
        return cl3DLight;
    default:
        return clBlack;
    }
}

// An unlisted colour is reported and counts as not blue. The message is a side effect, so each
// call with such a colour shows it again.
bool IsBlueMarkColor(TColor c)
{
    if (!IsListed(c)) {
        ReportOddColour();
        return false;
    }
    return c == clAqua || c == clFuchsia;
}

bool IsRecomputableMarkColor(TColor c)
{
    if (!IsListed(c)) {
        ReportOddColour();
        return false;
    }
    return c == clInfoBk || c == clWhite || c == clYellow;
}

bool IsBlueMark(TObecnyLesniPrvek* e, const char* property)
{
    const TColor c = GetBarva(e, QString::fromLatin1(property));
    // cl3DLight is the answer when the set or the mark is missing, so a property without a mark is
    // never blue.
    return c != cl3DLight && IsBlueMarkColor(c);
}

bool IsRecomputableMark(TObecnyLesniPrvek* e, const char* property)
{
    const TColor c = GetBarva(e, QString::fromLatin1(property));
    return c != cl3DLight && IsRecomputableMarkColor(c);
}

// ---------------------------------------------------------------- TVlastnosti

KAVRA_IMPLEMENT(TVlastnosti, kUnit)

void TVlastnosti::DescribeClass(TClassBuilder<TVlastnosti>& b)
{
    // Computed on each read through ColorToBarvaCode, so reading this property can bring up the
    // odd-colour message.
    b.readOnly("barva_cis", [](TVlastnosti* e) { return qint32(ColorToBarvaCode(e->barva)); }).never();
    // Unlike barva_cis, this passes the colour value itself in both directions, without turning it
    // into a code.
    b.prop(
        "UklBarva", [](TVlastnosti* e) { return e->barva; }, [](TVlastnosti* e, qint32 v) { e->barva = v; });
}

KAVRA_IMPLEMENT(TVlastnostiMN, kUnit)

TVlastnostiMN::TVlastnostiMN()
{
    FClass = &TVlastnosti::StaticClass();
    FPredponaName = QStringLiteral("VLAS");
}

// The colour set is clInfoBk, code 0, and not clWhite, code 1. Error codes of the marks are left
// as they are.
void TVlastnostiMN::dejVsechyBarvyBile()
{
    for (int i = 0; i < Count(); ++i)
        if (auto* m = dynamic_cast<TVlastnosti*>(Get(i))) m->barva = clInfoBk;
}

TVlastnosti* TVlastnostiMN::Mark(const QString& propertyName)
{
    // Marks are set for every value a reader reads with colours.
    TElement* found = nullptr;
    // The prepared elements are tried first, and the search by name runs only if they do not have
    // the key. The result can be null, also when the element found is of another type, so callers
    // test it.
    if (PrvekDleKliceZPripravenych(propertyName, found)) return dynamic_cast<TVlastnosti*>(found);
    return dynamic_cast<TVlastnosti*>(prvekDleJmena(propertyName));
}

// ---------------------------------------------------------------- column definitions

KAVRA_IMPLEMENT(TVlastnostiSloupcu, kUnit)

void TVlastnostiSloupcu::DescribeClass(TClassBuilder<TVlastnostiSloupcu>& b)
{
    using C = TVlastnostiSloupcu;
    // The getters go through the free functions below, so the property and the direct call agree,
    // also for a null column. The setters ignore a null column.
    b.prop(
        "Nadpis", [](C* e) { return Nadpis(e); },
        [](C* e, QString v) {
            if (e) e->FNadpis = v;
        });
    b.prop(
        "NazevProperty", [](C* e) { return NazevProperty(e); },
        [](C* e, QString v) {
            if (e) e->FNazevProperty = v;
        });
    b.prop(
        "IndexVGridu", [](C* e) { return qint32(IndexVGridu(e)); },
        [](C* e, qint32 v) {
            if (e) e->FIndexVGridu = v;
        });
    b.prop(
        "IndexPropertyVElementu", [](C* e) { return e ? e->FIndexPropertyVElementu : -1; },
        [](C* e, qint32 v) {
            if (e) e->FIndexPropertyVElementu = v;
        });
    b.prop(
        "Sirka", [](C* e) { return qint32(Sirka(e)); },
        [](C* e, qint32 v) {
            if (e) e->FSirka = v;
        });
    b.prop(
        "viditelny", [](C* e) { return Viditelny(e); },
        [](C* e, bool v) {
            if (e) e->FViditelny = v;
        });
}

QString Nadpis(const TVlastnostiSloupcu* c) { return c ? c->FNadpis : QStringLiteral("neni"); }
QString NazevProperty(const TVlastnostiSloupcu* c) { return c ? c->FNazevProperty : QStringLiteral("neni"); }
int IndexVGridu(const TVlastnostiSloupcu* c) { return c ? c->FIndexVGridu : -1; }
int Sirka(const TVlastnostiSloupcu* c) { return c ? c->FSirka : -1; }
bool Viditelny(const TVlastnostiSloupcu* c) { return c ? c->FViditelny : false; }

KAVRA_IMPLEMENT(TVlastnostiSloupcuMN, kUnit)

TVlastnostiSloupcuMN::TVlastnostiSloupcuMN()
{
    FClass = &TVlastnostiSloupcu::StaticClass();
    FPredponaName = QStringLiteral("SLOUP");
}

void TVlastnostiSloupcuMN::DescribeClass(TClassBuilder<TVlastnostiSloupcuMN>& b)
{
    b.readOnly("pocetViditelnychPolozek", [](TVlastnostiSloupcuMN* e) {
         return e->pocetViditelnychPolozek;
     }).never();
}

// The set is created with new and handed to the caller. A null class gives an empty set, not a
// null pointer.
TVlastnostiSloupcuMN* TVlastnostiSloupcuMN::CreatePodle(TElementClass cls)
{
    auto* set = new TVlastnostiSloupcuMN();
    if (!cls) return set;
    // The class's property list is the same for every instance; a temporary
    // one is not needed to read it.
    const int last = cls->PropIndexOf(QStringLiteral("LastIndex"));
    int made = 0;
    // Columns start after the property LastIndex. If that one has index 4, property 5 becomes the
    // first column.
    for (int i = last + 1; i < cls->PropCount(); ++i) {
        const QString name = cls->props[size_t(i)].name;
        set->SetNovyPrvekVzdy(name);
        auto* c = dynamic_cast<TVlastnostiSloupcu*>(set->AktualniPrvek());
        if (!c) continue;
        c->FNadpis = name;
        c->FNazevProperty = name;
        // Counts only the columns really made, so grid positions run 0, 1, 2 without gaps, while
        // the next field keeps the property's own index in the class.
        c->FIndexVGridu = made++;
        c->FIndexPropertyVElementu = i;
        c->FSirka = 80;
        c->FViditelny = true;
        c->FPoziceTisku = naLevo;
    }
    return set;
}

// Hidden columns get -1 and the visible ones are numbered in order: visible, hidden, visible gives
// 0, -1, 1 and a count of 2. Call it again after changing FViditelny, or positions and count go
// stale.
void TVlastnostiSloupcuMN::IndexujSe()
{
    int visible = 0;
    for (int i = 0; i < Count(); ++i) {
        TVlastnostiSloupcu* c = At(i);
        if (!c) continue;
        c->FIndexVGridu = c->FViditelny ? visible++ : -1;
    }
    pocetViditelnychPolozek = visible;
}

// ---------------------------------------------------------------- marks of an element

TVlastnostiMN* MarksOf(TObecnyLesniPrvek* e)
{
    if (!e) return nullptr;
    // The direct field is tried first. The search by name costs more and is needed only when the
    // field gives no set.
    if (auto* m = dynamic_cast<TVlastnostiMN*>(e->VlastnostiMN())) return m;
    // After loading from a model file the set is a child without the field.
    return dynamic_cast<TVlastnostiMN*>(e->FindElementName(QStringLiteral("TVlastnostiMN")));
}

void VlastnostiMNCreateKdyzNejsou(TObecnyLesniPrvek* e)
{
    // Creates a set only when neither place has one, so marks already present are kept.
    if (e && !MarksOf(e)) e->VlastnostiMNCreate();
}

TColor GetBarva(TObecnyLesniPrvek* e, const QString& propertyName)
{
    TVlastnostiMN* marks = MarksOf(e);
    if (!marks) return cl3DLight;
    // Reading a colour also moves the set's current element to this property. Code that relies on
    // the current mark must not read colours in between.
    marks->SetJmenoAktualnihoPrvku(propertyName.toUpper());
    auto* m = dynamic_cast<TVlastnosti*>(marks->AktualniPrvek());
    return m ? m->barva : cl3DLight;
}

void SetBarva(TObecnyLesniPrvek* e, const QString& propertyName, TColor c)
{
    // Without a set nothing is stored and nothing is reported. VlastnostiMNCreateKdyzNejsou has to
    // be called first if the colour must be kept.
    if (TVlastnostiMN* marks = MarksOf(e))
        if (TVlastnosti* m = marks->Mark(propertyName)) m->barva = c;
}

qint32 GetChyba(TObecnyLesniPrvek* e, const QString& propertyName)
{
    TVlastnostiMN* marks = MarksOf(e);
    // 0 is returned for a missing set, for a missing mark and for a mark whose code is 0, so a
    // caller cannot tell these apart.
    if (!marks) return 0;
    marks->SetJmenoAktualnihoPrvku(propertyName.toUpper());
    auto* m = dynamic_cast<TVlastnosti*>(marks->AktualniPrvek());
    return m ? m->chyba : 0;
}

void SetChyba(TObecnyLesniPrvek* e, const QString& propertyName, qint32 code)
{
    if (TVlastnostiMN* marks = MarksOf(e))
        if (TVlastnosti* m = marks->Mark(propertyName)) m->chyba = code;
}

bool MaModrouBarvu(TObecnyLesniPrvek* e)
{
    TVlastnostiMN* marks = MarksOf(e);
    if (!marks) return false;
    bool blue = false;
    // The loop does not stop at the first blue mark, so odd colours further on are still reported.
    for (int i = 0; i < marks->Count(); ++i)  // every mark is tested
        if (auto* m = dynamic_cast<TVlastnosti*>(marks->Get(i)))
            if (IsBlueMarkColor(m->barva)) blue = true;
    return blue;
}

void smazModrouBarvu(TObecnyLesniPrvek* e)
{
    // Resets the colour of all marks, not just the blue ones: a yellow mark becomes clInfoBk too.
    if (TVlastnostiMN* marks = MarksOf(e)) marks->dejVsechyBarvyBile();
}
