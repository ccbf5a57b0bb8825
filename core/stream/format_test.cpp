// The tables of format.h against what the savers write: a tiny model is
// saved and its bytes are taken apart by a decoder written from the tables
// alone (numbers spelled out here, not the header's constants), so a change
// of the writer that the document does not follow fails here.
#include "core/model/registry.h"
#include "core/stream/format.h"
#include "core/stream/saver.h"
#include "core/stream/streamfixtures_test.h"

#include <QFile>

#include <map>
#include <vector>

// Published properties of four kinds the element records carry.
class TFormatProbe : public TOwnerEntity {
    KAVRA_CLASS(TFormatProbe, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TFormatProbe>& b)
    {
        b.prop(
            "Number", [](TFormatProbe* p) { return p->Number; },
            [](TFormatProbe* p, int v) { p->Number = v; });
        b.prop(
            "Ratio", [](TFormatProbe* p) { return p->Ratio; },
            [](TFormatProbe* p, double v) { p->Ratio = v; });
        b.prop(
            "Text", [](TFormatProbe* p) { return p->Text; },
            [](TFormatProbe* p, const QString& v) { p->Text = v; });
        b.prop(
            "Ref", [](TFormatProbe* p) { return p->Ref; }, [](TFormatProbe* p, TElement* v) { p->Ref = v; });
    }
    int Number = 0;
    double Ratio = 0.0;
    QString Text;
    TElement* Ref = nullptr;
};
KAVRA_IMPLEMENT(TFormatProbe, "StreamTests")

namespace {

// One tagged value as section 1 describes it.
struct Value {
    int tag = -1;
    qsizetype offset = 0;  // of the tag byte
    qint64 integer = 0;    // tags 2-4
    QByteArray payload;    // the bytes after the tag (and after a length)
};

// Reads the tagged values from offset on; a tag outside the table or a
// value running past the end fails the test.
class TableDecoder {
public:
    TableDecoder(const QByteArray& bytes, qsizetype offset) : m_b(bytes), m_at(offset) { }

    Value Next()
    {
        Value v;
        v.offset = m_at;
        v.tag = quint8(Take(1)[0]);
        auto le = [](const QByteArray& b) {
            quint64 x = 0;
            for (qsizetype i = b.size() - 1; i >= 0; --i) x = (x << 8) | quint8(b[i]);
            return x;
        };
        switch (v.tag) {
        case 0:
        case 1:
            break;
        case 2:
            v.integer = qint8(le(Take(1)));
            break;
        case 3:
            v.integer = qint16(le(Take(2)));
            break;
        case 4:
            v.integer = qint32(le(Take(4)));
            break;
        case 5:
            v.payload = Take(10);
            break;
        case 6:
            v.payload = Take(quint8(Take(1)[0]));
            break;
        case 12:
        case 20:
            v.payload = Take(qint32(le(Take(4))));
            break;
        case 18:
            v.payload = Take(2 * qint64(qint32(le(Take(4)))));
            break;
        case 19:
        case 21:
            v.payload = Take(8);
            break;
        default:
            ADD_FAILURE() << "tag " << v.tag << " at offset " << v.offset << " is not in the table";
        }
        return v;
    }
    qint64 Integer()
    {
        const Value v = Next();
        EXPECT_TRUE(v.tag >= 2 && v.tag <= 4) << "integer expected at offset " << v.offset;
        return v.integer;
    }
    QByteArray Text()
    {
        const Value v = Next();
        EXPECT_TRUE(v.tag == 6 || v.tag == 12 || v.tag == 18 || v.tag == 20)
            << "text expected at " << v.offset;
        return v.payload;
    }
    void Expect(int tag)
    {
        const Value v = Next();
        EXPECT_EQ(v.tag, tag) << "at offset " << v.offset;
    }
    int PeekTag() const { return m_at < m_b.size() ? quint8(m_b[m_at]) : -1; }
    qsizetype Offset() const { return m_at; }

private:
    QByteArray Take(qint64 n)
    {
        if (n < 0 || n > m_b.size() - m_at) {
            ADD_FAILURE() << "value at offset " << m_at << " runs past the end";
            m_at = m_b.size();
            return QByteArray(qsizetype(n > 0 && n < 64 ? n : 1), '\0');
        }
        const QByteArray r = m_b.mid(m_at, qsizetype(n));
        m_at += qsizetype(n);
        return r;
    }
    const QByteArray& m_b;
    qsizetype m_at;
};

// The records of a KVR0 record list as section 2 lays them out.
struct ClassRecord {
    QByteArray name;
    std::vector<std::pair<QByteArray, qint64>> props;  // name, kind
};
struct ElementRecord {
    QByteArray className;
    qint64 number = -1;
    std::vector<std::pair<QByteArray, Value>> values;  // property name, value (a reference's integer)
    std::vector<qint64> children;
    bool childList = false;
    int nestedLevel = 0;
};

class RecordWalker {
public:
    explicit RecordWalker(TableDecoder& d) : m_d(d) { }

    // The list tag at the decoder's position through its vaNull.
    void List(int level)
    {
        m_d.Expect(1);
        while (m_d.PeekTag() != 0 && m_d.PeekTag() >= 0) {
            const qint64 first = m_d.Integer();
            if (first == -1) {
                ClassRecord c;
                c.name = m_d.Text();
                EXPECT_EQ(m_d.Integer(), qint64(classes.size())) << "class index of " << c.name.constData();
                m_d.Expect(1);
                while (m_d.PeekTag() != 0 && m_d.PeekTag() >= 0) {
                    const QByteArray n = m_d.Text();
                    c.props.emplace_back(n, m_d.Integer());
                }
                m_d.Expect(0);
                classes.push_back(c);
                continue;
            }
            ASSERT_TRUE(first >= 0 && first < qint64(classes.size()))
                << "element record before its class record";
            const ClassRecord c = classes[size_t(first)];  // nested class records may move them
            ElementRecord e;
            e.className = c.name;
            e.nestedLevel = level;
            e.number = m_d.Integer();
            const size_t self = elements.size();
            elements.push_back(e);  // numbered when it starts: nested records follow it
            m_d.Expect(1);
            qint64 lastIndex = -1;
            while (m_d.PeekTag() != 0 && m_d.PeekTag() >= 0) {
                const qint64 index = m_d.Integer();
                ASSERT_TRUE(index > lastIndex && index < qint64(c.props.size()))
                    << "property index " << index;
                lastIndex = index;
                Value v;
                if (c.props[size_t(index)].second == 7) {
                    v.integer = m_d.Integer();
                    v.tag = -2;
                    if (v.integer == -2) List(level + 1);
                } else {
                    v = m_d.Next();
                }
                elements[self].values.emplace_back(c.props[size_t(index)].first, v);
            }
            m_d.Expect(0);
            const qint64 flag = m_d.Integer();
            EXPECT_TRUE(flag == 0 || flag == 1);
            if (flag == 1) {
                elements[self].childList = true;
                m_d.Expect(1);
                while (m_d.PeekTag() != 0 && m_d.PeekTag() >= 0)
                    elements[self].children.push_back(m_d.Integer());
                m_d.Expect(0);
            }
        }
        m_d.Expect(0);
    }

    std::vector<ClassRecord> classes;
    std::vector<ElementRecord> elements;  // in the order their records start

private:
    TableDecoder& m_d;
};

const Value* ValueOf(const ElementRecord& e, const char* name)
{
    for (const auto& [n, v] : e.values)
        if (n == name) return &v;
    return nullptr;
}

class FormatTables : public StreamTest {
protected:
    void SetUp() override
    {
        StreamTest::SetUp();
        if (!GetKavraClass(QStringLiteral("TFormatProbe"))) RegisterKavraClass<TFormatProbe>();
    }
    QByteArray Bytes(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

}  // namespace

TEST_F(FormatTables, ASavedKvr0FileFollowsTheTables)
{
    TFormatProbe root;
    root.SetName(QStringLiteral("R"));
    root.Number = 300;                      // vaInt16
    root.Ratio = 1.5;                       // vaExtended
    root.Text = QString::fromUtf8("žluť");  // UTF-8 shorter than two bytes a character
    auto* child = new TFormatProbe();
    child->Number = -5;                // vaInt8
    child->Text = QString(300, u'a');  // 7-bit, longer than 255: vaLString
    root.AddElement(child);
    TFormatProbe outside;                   // not in the tree: written in place
    outside.Text = QString::fromUtf8("ž");  // UTF-8 not shorter: vaWString
    child->Ref = &outside;

    TSave save;
    save.SetInput(&root);
    save.FileName = dir.filePath(QStringLiteral("t.kvr"));
    save.DoIt();
    const QByteArray b = Bytes(save.FileName);
    ASSERT_GT(b.size(), 36);

    // Section 2, the fixed offsets.
    EXPECT_EQ(b.left(4), QByteArray("KVR0"));
    EXPECT_EQ(b.mid(4, 9), QByteArray("\x06\x07G KAVRA", 9));
    EXPECT_EQ(b.mid(13, 10),
        QByteArray("\x06\x08"
                   "4.0 BETA",
            10));
    EXPECT_EQ(b.mid(23, 12), QByteArray("\x06\x0ANo comment", 12));
    EXPECT_EQ(quint8(b[35]), 1);
    EXPECT_EQ(quint8(b.back()), 0);

    TableDecoder d(b, 35);
    RecordWalker w(d);
    w.List(0);
    EXPECT_EQ(d.Offset(), b.size()) << "bytes after the record list";

    // Class records: the probe with its property kinds, then the end marker's.
    ASSERT_EQ(w.classes.size(), 2u);
    EXPECT_EQ(w.classes[0].name, QByteArray("TFormatProbe"));
    EXPECT_EQ(w.classes[1].name, QByteArray("TYouShallNotPass"));
    std::map<QByteArray, qint64> kinds(w.classes[0].props.begin(), w.classes[0].props.end());
    EXPECT_EQ(kinds["Number"], 1);
    EXPECT_EQ(kinds["Ratio"], 4);
    EXPECT_EQ(kinds["Text"], 10);  // tkUString written as tkLString
    EXPECT_EQ(kinds["Ref"], 7);
    EXPECT_EQ(kinds["Name"], 10);

    // Element records: children first, the in-place element nested in the
    // child's record, numbered from one count, the end marker last.
    ASSERT_EQ(w.elements.size(), 4u);
    for (size_t i = 0; i < w.elements.size(); ++i) EXPECT_EQ(w.elements[i].number, qint64(i));
    const ElementRecord& c = w.elements[0];
    const ElementRecord& o = w.elements[1];
    const ElementRecord& r = w.elements[2];
    const ElementRecord& g = w.elements[3];
    EXPECT_EQ(o.nestedLevel, 1);
    EXPECT_EQ(r.className, QByteArray("TFormatProbe"));
    EXPECT_EQ(g.className, QByteArray("TYouShallNotPass"));
    EXPECT_TRUE(g.values.empty());
    EXPECT_FALSE(g.childList);

    ASSERT_TRUE(ValueOf(c, "Number") && ValueOf(c, "Text") && ValueOf(c, "Ref") && ValueOf(c, "Ratio"));
    EXPECT_EQ(ValueOf(c, "Number")->tag, 2);
    EXPECT_EQ(ValueOf(c, "Number")->integer, -5);
    EXPECT_EQ(ValueOf(c, "Text")->tag, 12);
    EXPECT_EQ(ValueOf(c, "Text")->payload, QByteArray(300, 'a'));
    EXPECT_EQ(ValueOf(c, "Ref")->integer, -2);
    // A float 0 is written; an integer 0 and the empty text are not.
    EXPECT_EQ(ValueOf(c, "Ratio")->payload, QByteArray(10, '\0'));
    EXPECT_EQ(ValueOf(o, "Number"), nullptr);
    EXPECT_EQ(ValueOf(o, "Name"), nullptr);
    ASSERT_TRUE(ValueOf(o, "Text"));
    EXPECT_EQ(ValueOf(o, "Text")->tag, 18);
    EXPECT_EQ(ValueOf(o, "Text")->payload, QByteArray("\x7E\x01", 2));  // U+017E, little-endian

    ASSERT_TRUE(ValueOf(r, "Number") && ValueOf(r, "Ratio") && ValueOf(r, "Text") && ValueOf(r, "Name"));
    EXPECT_EQ(ValueOf(r, "Number")->tag, 3);
    EXPECT_EQ(ValueOf(r, "Number")->integer, 300);
    EXPECT_EQ(ValueOf(r, "Name")->tag, 6);
    EXPECT_EQ(ValueOf(r, "Text")->tag, 20);
    EXPECT_EQ(ValueOf(r, "Text")->payload, QString::fromUtf8("žluť").toUtf8());
    // Section 4: 1.5 is significand 0xC000000000000000, exponent 0x3FFF.
    EXPECT_EQ(ValueOf(r, "Ratio")->tag, 5);
    EXPECT_EQ(ValueOf(r, "Ratio")->payload.toHex(), QByteArray("00000000000000c0ff3f"));
    ASSERT_TRUE(r.childList);
    EXPECT_EQ(r.children, std::vector<qint64> {0});
}

TEST_F(FormatTables, ASavedTpf0FileFollowsTheTables)
{
    TNameEntity root;
    root.SetName(QStringLiteral("R"));
    auto* leaf = new TNameElement();
    leaf->SetName(QStringLiteral("L"));
    root.AddElement(leaf);
    TSaver saver;
    saver.SetName(dir.filePath(QStringLiteral("t.tpf")));
    saver.SetInput(&root);
    saver.DoIt();
    const QByteArray b = Bytes(dir.filePath(QStringLiteral("t.tpf")));

    // Section 3: signature, vaList at 4, records children first, vaNull last.
    EXPECT_EQ(b.left(4), QByteArray("TPF0"));
    TableDecoder d(b, 4);
    d.Expect(1);
    EXPECT_EQ(d.Text(), QByteArray("TNameElement"));
    EXPECT_EQ(d.Integer(), 0);
    EXPECT_EQ(d.Text(), QByteArray("L"));
    EXPECT_EQ(d.Text(), QByteArray("TNameEntity"));
    EXPECT_EQ(d.Integer(), 1);
    d.Expect(1);
    EXPECT_EQ(d.Integer(), 0);
    d.Expect(0);
    EXPECT_EQ(d.Text(), QByteArray("R"));
    d.Expect(0);
    EXPECT_EQ(d.Offset(), b.size());
}
