// Class descriptions: positions, kinds and access of published properties
// as the class builder derives them, and the enumeration and stored rules
// that the registry and the text forms rely on.
#include "core/model/entity.h"
#include "core/model/typeinfo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

enum class TTiShade { Light, Dark };

}  // namespace

template <> struct TEnumTraits<TTiShade> {
    static const TEnumInfo& info()
    {
        static const TEnumInfo i {
            QStringLiteral("TTiShade"), {QStringLiteral("shLight"), QStringLiteral("shDark")}, 0};
        return i;
    }
};

namespace {

class TTiBase : public TNameEntity {
    KAVRA_CLASS(TTiBase, TNameEntity)
public:
    static void DescribeClass(TClassBuilder<TTiBase>& b)
    {
        b.prop(
            "Count8", [](TTiBase* o) { return o->count; }, [](TTiBase* o, int v) { o->count = v; });
        b.prop(
            "Big", [](TTiBase* o) { return o->big; }, [](TTiBase* o, qint64 v) { o->big = v; });
        b.prop(
            "Flag", [](TTiBase* o) { return o->flag; }, [](TTiBase* o, bool v) { o->flag = v; });
        b.prop(
            "Shade", [](TTiBase* o) { return o->shade; }, [](TTiBase* o, TTiShade v) { o->shade = v; });
        b.prop(
            "Ratio", [](TTiBase* o) { return o->ratio; }, [](TTiBase* o, double v) { o->ratio = v; });
        b.prop(
            "Label", [](TTiBase* o) { return o->label; }, [](TTiBase* o, const QString& v) { o->label = v; });
        b.prop(
            "Letter", [](TTiBase* o) { return o->letter; }, [](TTiBase* o, QChar v) { o->letter = v; });
        b.prop(
            "Link", [](TTiBase* o) { return o->link; }, [](TTiBase* o, TNameEntity* v) { o->link = v; });
        b.prop(
            "Handler", [](TTiBase* o) { return o->handler; },
            [](TTiBase* o, TMethodValue v) { o->handler = v; });
        b.readOnly("Ro", [](TTiBase* o) { return o->count * 2; }).never();
        b.writeOnly("Wo", [](TTiBase* o, int v) { o->count = v; });
        b.prop(
             "Kept", [](TTiBase* o) { return o->count; }, [](TTiBase* o, int v) { o->count = v; })
            .storedIf(&TTiBase::KeepCount);
    }
    bool KeepCount() const { return count > 0; }

    int count = 0;
    qint64 big = 0;
    bool flag = false;
    TTiShade shade = TTiShade::Light;
    double ratio = 0;
    QString label;
    QChar letter;
    TNameEntity* link = nullptr;
    TMethodValue handler;
};
KAVRA_IMPLEMENT(TTiBase, "TypeInfoTest")

// Adds one property and publishes an inherited name again.
class TTiDerived : public TTiBase {
    KAVRA_CLASS(TTiDerived, TTiBase)
public:
    static void DescribeClass(TClassBuilder<TTiDerived>& b)
    {
        b.prop(
            "Extra", [](TTiDerived* o) { return o->extra; }, [](TTiDerived* o, int v) { o->extra = v; });
        b.readOnly("LABEL", [](TTiDerived*) { return QStringLiteral("fixed"); });
    }
    int extra = 7;
};
KAVRA_IMPLEMENT(TTiDerived, "TypeInfoTest")

TEST(ClassInfo, RootPropertiesComeFirstInEveryClass)
{
    const QStringList root = {"ID", "Name", "OwnersCount", "Size", "WholeSize", "_ClassName"};
    for (TElementClass cls :
        {&TElement::StaticClass(), &TEntity::StaticClass(), &TTiDerived::StaticClass()}) {
        ASSERT_GE(cls->PropCount(), 6) << cls->name.toStdString();
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(cls->PropAt(i)->name, root[i]) << cls->name.toStdString();
            EXPECT_EQ(cls->PropAt(i)->index, i);
        }
    }
    EXPECT_EQ(TElement::StaticClass().PropCount(), 6);
}

TEST(ClassInfo, KindsFollowTheDeclaredTypes)
{
    const TClassInfo& ci = TTiBase::StaticClass();
    const struct {
        const char* name;
        TTypeKind kind;
    } cases[] = {
        {"Count8", tkInteger},
        {"Big", tkInt64},
        {"Flag", tkEnumeration},
        {"Shade", tkEnumeration},
        {"Ratio", tkFloat},
        {"Label", tkUString},
        {"Letter", tkWChar},
        {"Link", tkClass},
        {"Handler", tkMethod},
        {"ID", tkInteger},
        {"Name", tkUString},
    };
    for (const auto& c : cases) {
        const TPropInfo* p = ci.Prop(QString::fromLatin1(c.name));
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->kind, c.kind) << c.name;
    }
    EXPECT_EQ(ci.Prop("Flag")->enumInfo, &BooleanEnumInfo());
    EXPECT_EQ(ci.Prop("Shade")->enumInfo, &TEnumTraits<TTiShade>::info());
    EXPECT_EQ(ci.Prop("Link")->DeclaredClass(), &TNameEntity::StaticClass());
    EXPECT_EQ(ci.Prop("Count8")->DeclaredClass(), nullptr);
}

TEST(ClassInfo, AccessAndStoredRules)
{
    const TClassInfo& ci = TTiBase::StaticClass();
    EXPECT_TRUE(ci.Prop("Ro")->CanRead());
    EXPECT_FALSE(ci.Prop("Ro")->CanWrite());
    EXPECT_FALSE(ci.Prop("Wo")->CanRead());
    EXPECT_TRUE(ci.Prop("Wo")->CanWrite());

    TTiBase o;
    EXPECT_FALSE(ci.Prop("ID")->IsStoredFor(&o));    // declared never stored
    EXPECT_TRUE(ci.Prop("Label")->IsStoredFor(&o));  // stored by default
    EXPECT_FALSE(ci.Prop("Kept")->IsStoredFor(&o));  // decided by the object
    o.count = 3;
    EXPECT_TRUE(ci.Prop("Kept")->IsStoredFor(&o));
    EXPECT_FALSE(ci.Prop("Kept")->IsStoredFor(nullptr));
    // Name is stored exactly when a name was set.
    EXPECT_FALSE(ci.Prop("Name")->IsStoredFor(&o));
    o.SetName("x");
    EXPECT_TRUE(ci.Prop("Name")->IsStoredFor(&o));
}

TEST(ClassInfo, DerivedClassAppendsAndReplacesInheritedNamesInPlace)
{
    const TClassInfo& base = TTiBase::StaticClass();
    const TClassInfo& derived = TTiDerived::StaticClass();
    EXPECT_EQ(derived.PropCount(), base.PropCount() + 1);
    EXPECT_EQ(derived.PropIndexOf("Extra"), base.PropCount());
    // The redeclared Label keeps the ancestor's position but is now read only.
    EXPECT_EQ(derived.PropIndexOf("Label"), base.PropIndexOf("Label"));
    EXPECT_FALSE(derived.Prop("Label")->CanWrite());
    EXPECT_TRUE(base.Prop("Label")->CanWrite());
    EXPECT_EQ(derived.parent, &base);
    EXPECT_TRUE(derived.InheritsFrom(&TEntity::StaticClass()));
    EXPECT_FALSE(base.InheritsFrom(&derived));
}

// Describes nothing of its own: it has its parent's properties as they are.
class TTiPlain : public TTiDerived {
    KAVRA_CLASS(TTiPlain, TTiDerived)
};
KAVRA_IMPLEMENT(TTiPlain, "TypeInfoTest")

// Publishes an inherited name twice (the last description stands) and adds
// its own between and after.
class TTiAgain : public TTiPlain {
    KAVRA_CLASS(TTiAgain, TTiPlain)
public:
    static void DescribeClass(TClassBuilder<TTiAgain>& b)
    {
        b.readOnly("First", [](TTiAgain*) { return 1; });
        b.readOnly("ratio", [](TTiAgain*) { return 1.5; });
        b.readOnly("Second", [](TTiAgain*) { return 2; });
        b.prop(
            "RATIO", [](TTiAgain*) { return 2.5; }, [](TTiAgain*, double) {});
    }
};
KAVRA_IMPLEMENT(TTiAgain, "TypeInfoTest")

TEST(ClassInfo, DescriptionsBuildOnTheirParentsAsTheParentsStand)
{
    const TClassInfo& derived = TTiDerived::StaticClass();
    const TClassInfo& plain = TTiPlain::StaticClass();
    const TClassInfo& again = TTiAgain::StaticClass();
    ASSERT_EQ(plain.PropCount(), derived.PropCount());
    for (int i = 0; i < plain.PropCount(); ++i) {
        EXPECT_EQ(plain.PropAt(i)->name, derived.PropAt(i)->name);
        EXPECT_EQ(plain.PropAt(i)->index, i);
    }
    EXPECT_FALSE(plain.Prop("Label")->CanWrite());
    EXPECT_EQ(plain.PropIndexOf("extra"), derived.PropCount() - 1);

    // The inherited position keeps the last description; the own ones follow
    // every inherited one, in the order published.
    ASSERT_EQ(again.PropCount(), plain.PropCount() + 2);
    const int ratio = plain.PropIndexOf("Ratio");
    EXPECT_EQ(again.PropIndexOf("ratio"), ratio);
    EXPECT_EQ(again.PropAt(ratio)->name, QStringLiteral("RATIO"));
    EXPECT_TRUE(again.PropAt(ratio)->CanWrite());
    TTiAgain o;
    EXPECT_EQ(PropValueFloat(again.PropAt(ratio)->get(&o)), 2.5);
    EXPECT_EQ(again.PropIndexOf("First"), plain.PropCount());
    EXPECT_EQ(again.PropIndexOf("Second"), plain.PropCount() + 1);
    for (int i = 0; i < again.PropCount(); ++i) EXPECT_EQ(again.PropAt(i)->index, i);
    // The parent is as it was.
    EXPECT_EQ(plain.PropAt(ratio)->name, QStringLiteral("Ratio"));

    // What a class inherits unchanged is its ancestors' description itself,
    // not a copy; only what it published again is its own. The walk over a
    // class's properties gives the same descriptors as the positions.
    const TClassInfo& base = TTiBase::StaticClass();
    for (int i = 0; i < base.PropCount(); ++i) {
        const bool label = i == base.PropIndexOf("Label");
        EXPECT_EQ(derived.PropAt(i) == base.PropAt(i), !label) << i;
    }
    for (int i = 0; i < plain.PropCount(); ++i) {
        EXPECT_EQ(plain.PropAt(i), derived.PropAt(i)) << i;
        EXPECT_EQ(again.PropAt(i) == plain.PropAt(i), i != ratio) << i;
    }
    int at = 0;
    for (const TPropInfo& p : again.props) EXPECT_EQ(&p, again.PropAt(at++));
    EXPECT_EQ(at, again.PropCount());
    EXPECT_EQ(again.props.end() - again.props.begin(), again.PropCount());
}

// Publishes one of its own names twice (in another case): a mistake that
// must stop the class's registration, not silently drop a property.
class TTiTwice : public TTiBase {
    KAVRA_CLASS(TTiTwice, TTiBase)
public:
    static void DescribeClass(TClassBuilder<TTiTwice>& b)
    {
        b.prop(
            "Volume", [](TTiTwice* o) { return o->v; }, [](TTiTwice* o, int x) { o->v = x; });
        b.readOnly("VOLUME", [](TTiTwice* o) { return o->v * 2; });
    }
    int v = 0;
};
KAVRA_IMPLEMENT(TTiTwice, "TypeInfoTest")

TEST(ClassInfo, OwnPropertyPublishedTwiceFailsTheRegistration)
{
    try {
        TTiTwice::StaticClass();
        FAIL() << "a class publishing Volume twice was described";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("TTiTwice")));
        EXPECT_TRUE(e.Message().contains(QLatin1String("VOLUME")));
    }
}

// Own names equal only when case is ignored beyond ASCII: the Kelvin sign
// folds to k, and Czech capitals to their small letters.
class TTiKelvin : public TTiBase {
    KAVRA_CLASS(TTiKelvin, TTiBase)
public:
    static void DescribeClass(TClassBuilder<TTiKelvin>& b)
    {
        b.prop(
            "Kelvin", [](TTiKelvin* o) { return o->v; }, [](TTiKelvin* o, int x) { o->v = x; });
        b.readOnly(QString::fromUtf8("\u212Aelvin"), [](TTiKelvin* o) { return o->v; });
    }
    int v = 0;
};
KAVRA_IMPLEMENT(TTiKelvin, "TypeInfoTest")

class TTiCislo : public TTiBase {
    KAVRA_CLASS(TTiCislo, TTiBase)
public:
    static void DescribeClass(TClassBuilder<TTiCislo>& b)
    {
        b.prop(
            QString::fromUtf8("Číslo"), [](TTiCislo* o) { return o->v; },
            [](TTiCislo* o, int x) { o->v = x; });
        // Same length, other letters: not the same name.
        b.prop(
            QString::fromUtf8("Čísla"), [](TTiCislo* o) { return o->v; },
            [](TTiCislo* o, int x) { o->v = x; });
        b.readOnly(QString::fromUtf8("čÍSLO"), [](TTiCislo* o) { return o->v; });
    }
    int v = 0;
};
KAVRA_IMPLEMENT(TTiCislo, "TypeInfoTest")

TEST(ClassInfo, OwnNamesEqualIgnoringCaseBeyondAsciiFailTheRegistration)
{
    EXPECT_THROW(TTiKelvin::StaticClass(), Exception);
    try {
        TTiCislo::StaticClass();
        FAIL() << "a class publishing Číslo twice was described";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8("čÍSLO"))) << e.Message().toStdString();
    }
}

// A class whose names nobody has looked up yet, looked up from many
// threads at once: each finds every name at its position.
class TTiThreads : public TTiBase {
    KAVRA_CLASS(TTiThreads, TTiBase)
public:
    static void DescribeClass(TClassBuilder<TTiThreads>& b)
    {
        b.prop(
            "Alpha", [](TTiThreads* o) { return o->v; }, [](TTiThreads* o, int x) { o->v = x; });
        b.prop(
            "Beta", [](TTiThreads* o) { return o->v; }, [](TTiThreads* o, int x) { o->v = x; });
    }
    int v = 0;
};
KAVRA_IMPLEMENT(TTiThreads, "TypeInfoTest")

TEST(ClassInfo, NamesLookedUpFromManyThreadsAtOnceAreFound)
{
    const TClassInfo& ci = TTiThreads::StaticClass();
    std::atomic<int> wrong {0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&ci, &wrong] {
            for (int i = 0; i < ci.PropCount(); ++i)
                if (ci.PropIndexOf(ci.props[size_t(i)].name.toLower()) != i) ++wrong;
            if (ci.PropIndexOf("beta") != ci.PropCount() - 1 || ci.PropIndexOf("Gamma") != -1) ++wrong;
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(ClassInfo, PropertyNamesIgnoreOnlyAsciiCase)
{
    const TClassInfo& ci = TTiBase::StaticClass();
    EXPECT_EQ(ci.PropIndexOf("_classname"), 5);
    EXPECT_EQ(ci.PropIndexOf("sHaDe"), ci.PropIndexOf("Shade"));
    EXPECT_EQ(ci.PropIndexOf(""), -1);
    EXPECT_EQ(ci.PropIndexOf("Nothing"), -1);
    // Names are upper-cased into one reused buffer: a long name before a
    // short one, a prefix and an extension of a name must not match.
    EXPECT_EQ(ci.PropIndexOf(QString(300, QLatin1Char('x'))), -1);
    EXPECT_EQ(ci.PropIndexOf("shade"), ci.PropIndexOf("Shade"));
    EXPECT_EQ(ci.PropIndexOf("Shad"), -1);
    EXPECT_EQ(ci.PropIndexOf("ShadeS"), -1);
    EXPECT_EQ(ci.PropIndexOf("Ratio"), ci.Prop("RATIO")->index);
    // Only a to z are folded: a non-ASCII letter must match exactly.
    EXPECT_EQ(ci.PropIndexOf(QString::fromUtf8("Ŝhade")), -1);
    EXPECT_EQ(ci.PropAt(-1), nullptr);
    EXPECT_EQ(ci.PropAt(ci.PropCount()), nullptr);
    EXPECT_EQ(UpperAscii(QString::fromUtf8("žluťoučký kůň")), QString::fromUtf8("žLUťOUčKý Kůň"));
}

// A class of a usual size and one of hundreds of properties (looked up in
// other ways) answer names alike.
class TTiNarrow : public TTiBase {
    KAVRA_CLASS(TTiNarrow, TTiBase)
public:
    static void DescribeClass(TClassBuilder<TTiNarrow>& b)
    {
        b.readOnly(QString::fromUtf8("Žluť"), [](TTiNarrow*) { return 1; });
    }
};
KAVRA_IMPLEMENT(TTiNarrow, "TypeInfoTest")

class TTiWide : public TTiBase {
    KAVRA_CLASS(TTiWide, TTiBase)
public:
    static void DescribeClass(TClassBuilder<TTiWide>& b)
    {
        for (int i = 0; i < 200; ++i) b.readOnly(QStringLiteral("Col%1").arg(i), [](TTiWide*) { return 0; });
        b.readOnly(QString::fromUtf8("Žluť"), [](TTiWide*) { return 1; });
    }
};
KAVRA_IMPLEMENT(TTiWide, "TypeInfoTest")

TEST(ClassInfo, NamesAreFoundAlikeInClassesOfFewAndOfManyProperties)
{
    for (const TClassInfo* ci : {&TTiNarrow::StaticClass(), &TTiWide::StaticClass()}) {
        const int last = ci->PropCount() - 1;
        EXPECT_EQ(ci->PropIndexOf(QString::fromUtf8("Žluť")), last) << ci->name.toStdString();
        EXPECT_EQ(ci->PropIndexOf(QString::fromUtf8("ŽLUť")), last);
        EXPECT_EQ(ci->PropIndexOf(QString::fromUtf8("žluť")), -1);
        EXPECT_EQ(ci->PropIndexOf(QString::fromUtf8("ŽLUŤ")), -1);
        EXPECT_EQ(ci->PropIndexOf("sHADE"), TTiBase::StaticClass().PropIndexOf("Shade"));
        EXPECT_EQ(ci->PropIndexOf("Shad"), -1);
        EXPECT_EQ(ci->PropIndexOf(""), -1);
    }
    const TClassInfo& wide = TTiWide::StaticClass();
    EXPECT_EQ(wide.PropIndexOf("col150"), wide.Prop("COL150")->index);
    EXPECT_EQ(wide.props[size_t(wide.PropIndexOf("col150"))].name, QStringLiteral("Col150"));
    EXPECT_EQ(wide.PropIndexOf("Col200"), -1);
}

TEST(ClassInfo, FactoriesAndSize)
{
    const TClassInfo& ci = TTiDerived::StaticClass();
    EXPECT_EQ(ci.name, "TTiDerived");
    EXPECT_EQ(ci.unitName, "TypeInfoTest");
    EXPECT_EQ(ci.instanceSize, int(sizeof(TTiDerived)));
    std::unique_ptr<TElement> made(ci.create());
    ASSERT_NE(dynamic_cast<TTiDerived*>(made.get()), nullptr);
    EXPECT_EQ(made->ID, -1);
    EXPECT_EQ(&made->ClassType(), &ci);
    std::unique_ptr<TElement> zero(ci.createZero());
    EXPECT_EQ(zero->ID, 0);
}

TEST(ClassInfo, ClassTypedSetterRefusesAnotherClassAndAcceptsNone)
{
    TTiBase o;
    TNameEntity target;
    TElement plain;
    const TPropInfo* link = TTiBase::StaticClass().Prop("Link");
    link->set(&o, TPropValue(static_cast<TElement*>(&target)));
    EXPECT_EQ(o.link, &target);
    link->set(&o, TPropValue(&plain));  // not a TNameEntity
    EXPECT_EQ(o.link, &target);
    link->set(&o, TPropValue(static_cast<TElement*>(nullptr)));
    EXPECT_EQ(o.link, nullptr);
}

TEST(EnumInfo, ValuesAndNames)
{
    const TEnumInfo& e = TEnumTraits<TTiShade>::info();
    int v = -1;
    EXPECT_TRUE(e.ValueOf("SHDARK", v));
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(e.ValueOf("shMiddle", v));
    EXPECT_EQ(e.NameOf(0), "shLight");
    EXPECT_EQ(e.NameOf(2), "2");  // outside the range: the number
    EXPECT_EQ(e.maxValue(), 1);
    EXPECT_EQ(BooleanEnumInfo().NameOf(1), "True");

    EXPECT_EQ(TypeKindName(tkUString), "tkUString");
    EXPECT_EQ(TypeKindName(tkMRecord), "tkMRecord");
    EXPECT_EQ(TypeKindName(TTypeKind(23)), QString());
    EXPECT_EQ(TEnumTraits<TTypeKind>::info().names.size(), 23);
}

// Getters of every form the builder takes: member functions (one handing
// out its text by reference), lambdas with and without captures.
class TTiDirect : public TNameEntity {
    KAVRA_CLASS(TTiDirect, TNameEntity)
public:
    static void DescribeClass(TClassBuilder<TTiDirect>& b)
    {
        b.readOnly("Count", &TTiDirect::Counted);
        b.readOnly("Title", &TTiDirect::Title);
        b.readOnly("Half", &TTiDirect::Half);
        b.readOnly("Narrow", [](TTiDirect* o) { return float(o->count) / 4; });
        b.readOnly("Copied", [](TTiDirect* o) { return o->title; });
        int offset = 100;  // not constant: a constant needs no capture
        b.readOnly("Captured", [offset](TTiDirect* o) { return o->count + offset; });
    }
    int Counted() const { return count; }
    const QString& Title() const { return title; }
    double Half() const { return count / 2.0; }
    int count = 0;
    QString title;
};
KAVRA_IMPLEMENT(TTiDirect, "TypeInfoTest")

// The direct readers answer what the general getter's value converts to,
// for every kind they exist for; a text handed out by reference is the
// element's own, one returned by value is the copy in the store.
TEST(ClassInfo, DirectReadersAgreeWithTheGetter)
{
    TTiBase base;
    base.count = -7;
    base.big = 6000000000LL;
    base.flag = true;
    base.shade = TTiShade::Dark;
    base.ratio = 2.75;
    base.label = QStringLiteral("štítek");
    base.letter = QChar(u'ř');
    TTiDirect direct;
    direct.count = 9;
    direct.title = QStringLiteral("title");

    int checked = 0;
    auto check = [&](TElement* e, const TPropInfo& p) {
        if (!p.CanRead()) return;
        const TPropValue v = p.get(e);
        if (p.getOrdinal) {
            EXPECT_EQ(p.getOrdinal(p, e), PropValueOrdinal(v)) << p.name.toStdString();
            ++checked;
        }
        if (p.getFloat) {
            EXPECT_EQ(p.getFloat(p, e), PropValueFloat(v)) << p.name.toStdString();
            ++checked;
        }
        if (p.getText) {
            QString store;
            EXPECT_EQ(p.getText(p, e, store), PropValueString(v)) << p.name.toStdString();
            ++checked;
        }
    };
    for (const TPropInfo& p : TTiBase::StaticClass().props) check(&base, p);
    for (const TPropInfo& p : TTiDirect::StaticClass().props) check(&direct, p);
    EXPECT_GE(checked, 16);

    const TClassInfo& ci = TTiDirect::StaticClass();
    QString store;
    const TPropInfo* title = ci.Prop(QStringLiteral("Title"));
    ASSERT_TRUE(title && title->getText);
    EXPECT_EQ(&title->getText(*title, &direct, store), &direct.title);
    const TPropInfo* copied = ci.Prop(QStringLiteral("Copied"));
    ASSERT_TRUE(copied && copied->getText);
    EXPECT_EQ(&copied->getText(*copied, &direct, store), &store);
    EXPECT_EQ(store, QStringLiteral("title"));
    // Kinds without direct readers, and getters that carry state, go
    // through get only.
    for (const char* name : {"Captured", "Link", "Handler"}) {
        const TPropInfo* p
            = (QByteArray(name) == "Captured" ? ci : TTiBase::StaticClass()).Prop(QString::fromLatin1(name));
        ASSERT_TRUE(p) << name;
        EXPECT_FALSE(p->getOrdinal || p->getFloat || p->getText) << name;
        EXPECT_TRUE(p->CanRead()) << name;
    }
    // A description copied to a derived class keeps working readers.
    const TPropInfo* ratio = TTiDerived::StaticClass().Prop(QStringLiteral("Ratio"));
    TTiDerived derived;
    derived.ratio = 1.25;
    ASSERT_TRUE(ratio && ratio->getFloat);
    EXPECT_EQ(ratio->getFloat(*ratio, &derived), 1.25);
}

TEST(PropValue, ConversionsBetweenRepresentations)
{
    EXPECT_EQ(PropValueOrdinal(TPropValue(qint64(5))), 5);
    EXPECT_EQ(PropValueOrdinal(TPropValue(2.9)), 2);
    EXPECT_EQ(PropValueOrdinal(TPropValue()), 0);
    EXPECT_DOUBLE_EQ(PropValueFloat(TPropValue(qint64(3))), 3.0);
    EXPECT_EQ(PropValueString(TPropValue(qint64(3))), QString());
    TElement e;
    // An element travels as its reference number and back.
    const qint64 h = PropValueOrdinal(TPropValue(&e));
    EXPECT_GT(h, 0);
    EXPECT_EQ(PropValueElement(TPropValue(h)), &e);
    EXPECT_EQ(PropValueElement(TPropValue(QStringLiteral("1"))), nullptr);
}

}  // namespace
