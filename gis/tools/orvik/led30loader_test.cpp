// The reader of older model files with Orvik property records: the record
// classes read as today's Orvik elements, a geometry that refers to one
// named by its attributes or given to it, and every other value read as
// the model-file reader reads it.
#include "gis/tools/orvik/led30loader.h"

#include "core/registration.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/geometry.h"
#include "gis/tools/orvik/led30file_test.h"
#include "gis/tools/orvik/registration.h"
#include "platform/ui/headlessui.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using dx::orvik_test::OrvikLineModel;
using dx::orvik_test::TOldModelFile;

class Led30LoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterOrvikToolClasses();
        ASSERT_TRUE(dir.isValid());
    }
    QString Write(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("old%1.kvr").arg(++files));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Loads the file; the root is the caller's.
    std::unique_ptr<TEntity> Load(const QString& path, TEntity* orvikElements = nullptr)
    {
        TLed30Loader loader;
        loader.FileName = path;
        loader.SetOrvikElements(orvikElements);
        loader.DoIt();
        lastAS = loader._AS;
        return std::unique_ptr<TEntity>(dynamic_cast<TEntity*>(loader.Output()));
    }
    template <class T> T* Child(TEntity* e, int i)
    {
        return i < e->Count() ? dynamic_cast<T*>(e->Get(i)) : nullptr;
    }

    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    QTemporaryDir dir;
    int files = 0;
    qint32 lastAS = 0;
};

TEST_F(Led30LoaderTest, NamesTheGeometryByTheAttributesOfItsRecord)
{
    // The record class in any case of letters.
    for (const char* cls : {"TOrvikLineProps", "torviklineprops", "TORVIKLINEPROPS"}) {
        SCOPED_TRACE(cls);
        std::unique_ptr<TEntity> root = Load(Write(OrvikLineModel(QString::fromLatin1(cls))));
        ASSERT_TRUE(root);
        EXPECT_EQ(root->GetName(), QStringLiteral("LIN"));
        ASSERT_EQ(root->Count(), 2);
        auto* orvik = Child<TOrvikLineElement>(root.get(), 0);
        ASSERT_NE(orvik, nullptr) << root->Get(0)->ClassName().toStdString();
        EXPECT_EQ(orvik->Druh, 210);
        EXPECT_EQ(orvik->Barva, 3);
        EXPECT_EQ(orvik->Znacka, 0);
        EXPECT_EQ(orvik->Presnost, 2);
        auto* line = Child<TPolyLineElement>(root.get(), 1);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->GetName(), QStringLiteral("210,3,0,2"));
        // Not given to the element without OrvikElements.
        EXPECT_EQ(orvik->GetGeometry(), nullptr);
        // The last class record was the record class, the third.
        EXPECT_EQ(lastAS, 2);
    }
}

TEST_F(Led30LoaderTest, GivesTheGeometryToItsOrvikElementWithOrvikElements)
{
    TOwnerEntity switchOn;
    std::unique_ptr<TEntity> root = Load(Write(OrvikLineModel()), &switchOn);
    ASSERT_TRUE(root);
    auto* orvik = Child<TOrvikLineElement>(root.get(), 0);
    auto* line = Child<TPolyLineElement>(root.get(), 1);
    ASSERT_NE(orvik, nullptr);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(orvik->GetGeometry(), line);
    EXPECT_TRUE(line->IsMyOwner(orvik));
    EXPECT_NE(line->GetName(), QStringLiteral("210,3,0,2"));
    // The loader neither fills nor owns the switch.
    EXPECT_EQ(switchOn.Count(), 0);
    // Freeing the layer frees both once.
    root.reset();
}

TEST_F(Led30LoaderTest, ReadsOtherReferencesAndClassesAsTheReaderDoes)
{
    // An element of today whose reference names a line, not an Orvik
    // element: set as it stands. Another class record after the record
    // class leaves _AS at -1.
    TOldModelFile f;
    const int props = f.Class(QStringLiteral("TOrvikPointProps"), {{QStringLiteral("Znacka"), tkInteger}});
    const int line = f.Class(QStringLiteral("TPolyLineElement"), {{QStringLiteral("Name"), tkLString}});
    const int point = f.Class(QStringLiteral("TOrvikExportPointElement"),
        {{QStringLiteral("ExportProperties"), tkClass}, {QStringLiteral("Druh"), tkInteger}});
    const int layer = f.Class(QStringLiteral("TOwnerEntity"), {});
    const int p = f.Element(props, {TOldModelFile::Int(0, 104)});
    const int l = f.Element(line, {TOldModelFile::Text(0, QStringLiteral("osa"))});
    const int x = f.Element(point, {TOldModelFile::Ref(0, l), TOldModelFile::Int(1, 7)});
    f.Element(layer, {}, {p, l, x});
    std::unique_ptr<TEntity> root = Load(Write(f.Bytes()));
    ASSERT_TRUE(root);
    EXPECT_EQ(lastAS, -1);
    ASSERT_EQ(root->Count(), 3);
    auto* orvikPoint = Child<TOrvikPointElement>(root.get(), 0);
    ASSERT_NE(orvikPoint, nullptr);
    EXPECT_EQ(orvikPoint->ClassName(), QStringLiteral("TOrvikPointElement"));
    EXPECT_EQ(orvikPoint->Znacka, 104);
    auto* exported = Child<TOrvikExportPointElement>(root.get(), 2);
    ASSERT_NE(exported, nullptr);
    EXPECT_EQ(exported->ExportProperties(), root->Get(1));
    EXPECT_EQ(exported->Druh, 7);
    EXPECT_EQ(root->Get(1)->GetName(), QStringLiteral("osa"));
}

TEST_F(Led30LoaderTest, TakesItsArgumentsByPosition)
{
    TLed30Loader loader;
    EXPECT_EQ(loader.NumberToPropertyName(0), QStringLiteral("FileName"));
    EXPECT_EQ(loader.NumberToPropertyName(1), QStringLiteral("OrvikElements"));
    EXPECT_EQ(loader.NumberToPropertyName(2), QString());
    struct {
        const char* file;
        const char* today;
    } cases[] = {
        {"TOrvikAreaProps", "TOrvikAreaElement"},
        {"torvikpointprops", "TOrvikPointElement"},
        {"TOrvikTextPROPS", "TOrvikTextElement"},
        {"TOrvikLineProps", "TOrvikLineElement"},
        {"TOrvikLineProp", "TOrvikLineProp"},
        {"TPolyLineElement", "TPolyLineElement"},
    };
    for (const auto& k : cases) {
        bool props = false;
        EXPECT_EQ(
            TLed30Loader::MappedClassName(QString::fromLatin1(k.file), &props), QString::fromLatin1(k.today))
            << k.file;
        EXPECT_EQ(props, QString::fromLatin1(k.file) != QString::fromLatin1(k.today)) << k.file;
    }
}

// A line that refers to an Orvik element lying below the line itself
// would make the element hold itself: such a line stays where the file put
// it, and everything loaded is freed once. A later line that may be the
// element's shape becomes it.
TEST_F(Led30LoaderTest, NeverMakesAnElementHoldItself)
{
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "and a second line" : "alone");
        TOldModelFile f;
        const int props = f.Class(QStringLiteral("TOrvikLineProps"), {{QStringLiteral("Druh"), tkInteger}});
        const int line = f.Class(QStringLiteral("TPolyLineElement"), {{QStringLiteral("Props"), tkClass}});
        const int p = f.Element(props, {TOldModelFile::Int(0, 5)});
        const int l = f.Element(line, {TOldModelFile::Ref(0, p)}, {p});
        std::vector<int> lines {l};
        if (second) lines.push_back(f.Element(line, {TOldModelFile::Ref(0, p)}));
        const int layer = f.Class(QStringLiteral("TOwnerEntity"), {});
        f.Element(layer, {}, lines);
        TOwnerEntity switchOn;
        std::unique_ptr<TEntity> root = Load(Write(f.Bytes()), &switchOn);
        ASSERT_TRUE(root);
        ASSERT_EQ(root->Count(), second ? 2 : 1);
        auto* first = Child<TPolyLineElement>(root.get(), 0);
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(first->Count(), 1);
        auto* orvik = dynamic_cast<TOrvikLineElement*>(first->Get(0));
        ASSERT_NE(orvik, nullptr);
        EXPECT_FALSE(first->IsMyOwner(orvik));
        EXPECT_EQ(orvik->GetGeometry(), second ? root->Get(1) : nullptr);
    }
}

}  // namespace
