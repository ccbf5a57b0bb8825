// Writes the seeds of the design-file fuzz target: dgn_fuzz_seeds DIR makes
// DIR afresh with small 2D and 3D design files holding every element kind
// the reader decodes (lines, line strings, shapes, a complex chain, cells,
// arcs, texts, a text node with its strings, a deleted element).
#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>

namespace {

void Word(QByteArray& b, qsizetype off, uint16_t w)
{
    if (b.size() < off + 2) b.resize(off + 2, '\0');
    b[off] = char(w & 0xFF);
    b[off + 1] = char(w >> 8);
}
void Int32(QByteArray& b, qsizetype off, int32_t v)
{
    Word(b, off, uint16_t(uint32_t(v) >> 16));
    Word(b, off + 2, uint16_t(uint32_t(v)));
}

// An element of the type and level over body, the bytes from offset 28 on
// (the display header first for graphic elements).
QByteArray Element(int type, int level, bool complex, const QByteArray& body)
{
    QByteArray e(28, '\0');
    e += body;
    if (e.size() % 2) e += '\0';
    Word(e, 0, uint16_t((type << 8) | (complex ? 0x80 : 0) | level));
    Word(e, 2, uint16_t((e.size() - 4) / 2));
    return e;
}

QByteArray Display(int cls, int colour)
{
    QByteArray d(8, '\0');
    Word(d, 4, uint16_t(cls));
    Word(d, 6, uint16_t(colour << 8));
    return d;
}

QByteArray Header(bool threeD)
{
    QByteArray h(1264 - 28, '\0');
    Int32(h, 1112 - 28, 10);
    Int32(h, 1116 - 28, 100);
    h[1214 - 28] = char(threeD ? 0x40 : 0);
    Word(h, 1240 - 28, 0x4A35);  // global origin x 745200.5
    Word(h, 1242 - 28, 0xEF08);
    return Element(9, 8, false, h);
}

QByteArray Points(std::initializer_list<int32_t> values)
{
    QByteArray b;
    for (int32_t v : values) Int32(b, b.size(), v);
    return b;
}

QByteArray Drawing(bool threeD)
{
    const int dim = threeD ? 3 : 2;
    auto pt = [&](int32_t x, int32_t y) { return dim == 3 ? Points({x, y, 0}) : Points({x, y}); };
    QByteArray f = Header(threeD);
    f += Element(3, 5, false, Display(1, 3) + pt(1000, 2000) + pt(3000, 4000));
    QByteArray ls = Display(2, 40);
    Word(ls, 8, 3);
    ls += pt(0, 0) + pt(500, 700) + pt(-900, 100);
    f += Element(4, 1, false, ls);
    f += Element(6, 2, false, ls);
    // A complex chain header and two components.
    QByteArray chain = Display(0, 0);
    Word(chain, 8, 40);
    Word(chain, 10, 2);
    f += Element(12, 3, false, chain);
    f += Element(4, 3, true, ls);
    f += Element(4, 3, true, ls);
    // A cell "CELL1".
    QByteArray cell = Display(3, 200);
    cell.resize(threeD ? 112 - 28 : 84 - 28, '\0');
    Word(cell, 10, 3 * 1600 + 5 * 40 + 12);
    Word(cell, 12, 12 * 1600 + 31 * 40);
    cell += pt(2500, 2500);
    f += Element(2, 7, false, cell);
    // A quarter arc with the axes to be swapped.
    QByteArray arc = Display(0, 9);
    Int32(arc, 8, 0);
    Int32(arc, 12, 90 * 360000);
    Word(arc, 16, 0x4280);  // primary 4
    Word(arc, 24, 0x4380);  // secondary 16
    arc.resize(threeD ? 100 - 28 : 80 - 28, '\0');
    Word(arc, threeD ? 76 - 28 : 64 - 28, 0x4580);
    f += Element(16, 4, false, arc);
    // A text node with two strings, then a plain text.
    if (!threeD) {
        QByteArray node = Display(0, 1);
        node.resize(62 - 28, '\0');
        node[44 - 28] = char(23);
        node += pt(100, 100);
        f += Element(7, 6, false, node);
    }
    auto text = [&](const QByteArray& chars, bool complex) {
        QByteArray t = Display(0, 2);
        t.resize(threeD ? 62 - 28 : 50 - 28, '\0');
        t[36 - 28] = char(3);
        Int32(t, 38 - 28, 1200);
        Int32(t, 42 - 28, 1000);
        if (!threeD) Int32(t, 46 - 28, 45 * 360000);
        t += pt(150, 150);
        t += char(chars.size());
        t += char(0);
        t += chars;
        return Element(17, 6, complex, t);
    };
    f += text("A", true);
    f += text("B \x9a\xe8", true);
    f += text("Smrk", false);
    // A deleted line.
    QByteArray deleted = Element(3, 5, false, Display(1, 3) + pt(1, 2) + pt(3, 4));
    deleted[1] = char(uchar(deleted[1]) | 0x80);
    f += deleted;
    f += QByteArray("\xff\xff", 2);
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: dgn_fuzz_seeds DIR\n");
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    dir.removeRecursively();
    if (!QDir().mkpath(dir.path())) return 1;
    const QByteArray two = Drawing(false), three = Drawing(true);
    const struct {
        const char* name;
        QByteArray bytes;
    } seeds[] = {
        {"flat.dgn", two},
        {"solid.dgn", three},
        {"cut.dgn", two.left(two.size() / 2)},
        {"end.dgn", QByteArray("\xff\xff", 2)},
    };
    for (const auto& s : seeds) {
        QFile f(dir.filePath(QString::fromLatin1(s.name)));
        if (!f.open(QIODevice::WriteOnly) || f.write(s.bytes) != s.bytes.size()) {
            std::fprintf(stderr, "dgn_fuzz_seeds: cannot write %s\n", s.name);
            return 1;
        }
    }
    return 0;
}
