// Block-structured programs: a loop-heavy program (sums, string building,
// element property reads) against the same program in Lua 5.4, in the same
// run, each round timing both by process CPU time (Lua times itself with
// os.clock()); then compiling programs of 1,000 to 100,000 lines, whose time
// per line should stay flat.
//
//   bench_block [rounds]
#include "bench/benchstats.h"
#include "core/registration.h"
#include "core/tools/world.h"
#include "platform/ui/headlessui.h"
#include "script/block/compiler_program.h"
#include "script/block/runtree.h"

#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kLoops = 100000;

// The loop: a sum of remainders, a text grown by one letter every hundredth
// pass, and a published property of an element read by name every pass.
const char* const kProgram = R"(PROGRAM Bench;
BEGIN
  sum : INTEGER := 0;
  n : INTEGER := 0;
  s : STRING := '';
  i : INTEGER;
  item : TElement := \Item;
  FOR i := 1 TO 100000 DO
  BEGIN
    sum := sum + i MOD 7;
    IF i MOD 100 = 0 THEN s := s + 'x';
    n := n + item.Value;
  END;
END.)";

// The same in Lua; the element is a table whose field is read by name.
const char* const kLua = R"(local t = os.clock()
local item = {Value = 3}
local sum, n, s = 0, 0, ''
for i = 1, 100000 do
  sum = sum + i % 7
  if i % 100 == 0 then s = s .. 'x' end
  n = n + item.Value
end
io.write(os.clock() - t, ' ', sum, ' ', n, ' ', #s))";

// A program of about the given number of lines: assignments, IFs and a
// routine called in between.
QStringList longProgram(int lines)
{
    QStringList out = {"PROGRAM Long;", "FUNCTION Twice(a : INTEGER) : INTEGER;",
        "BEGIN RESULT := a * 2; END;", "BEGIN", "x : INTEGER := 0;", "s : STRING := '';"};
    for (int i = 0; out.size() < lines - 1; ++i) {
        switch (i % 4) {
        case 0:
            out << QStringLiteral("x := x + %1 * (x MOD 3) - 2;").arg(i % 97);
            break;
        case 1:
            out << QStringLiteral("IF x > %1 THEN x := x - 1 ELSE x := Twice(x);").arg(i % 50);
            break;
        case 2:
            out << QStringLiteral("s := s + 'a%1';").arg(i % 10);
            break;
        default:
            out << QStringLiteral("WHILE x > 1000 DO x := x DIV 2;");
            break;
        }
    }
    out << "END.";
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    RegisterCoreClasses();

    auto* world = new TWorld();
    SetWorld(world);
    auto* item = new TIntegerElement();
    item->SetName(QStringLiteral("Item"));
    item->SetAsInteger(3);
    world->AddElement(item);

    QStringList names;
    std::unique_ptr<TOilProgram> program(
        CompileBlockProgram(QString::fromUtf8(kProgram).split(u'\n'), false, &names));
    QString result;
    double luaMs = 0;
    QString luaResult;
    bool luaRan = true;
    auto runLua = [&] {
        QProcess lua;
        lua.start(QStringLiteral("lua5.4"), {QStringLiteral("-e"), QString::fromUtf8(kLua)});
        if (!lua.waitForFinished(60000) || lua.exitStatus() != QProcess::NormalExit || lua.exitCode() != 0) {
            luaRan = false;
            return;
        }
        const QStringList parts = QString::fromLatin1(lua.readAllStandardOutput()).split(u' ');
        luaMs = parts.value(0).toDouble() * 1e3;
        luaResult = parts.mid(1).join(u' ');
    };

    std::vector<double> oursMs, peerMs, ratios;
    for (int r = 0; r < rounds; ++r) {
        oursMs.push_back(bench::TimeCpuMs([&] { program->RunProgram(); }));
        const QStringList vars = ProgramVariableLines(program.get(), names);
        result = vars.value(0).mid(6) + u' ' + vars.value(1).mid(4) + u' '
            + QString::number(vars.value(2).size() - 4);
        program->ResetProgram();
        if (!luaRan) continue;
        runLua();
        if (!luaRan || luaMs <= 0) {
            luaRan = false;
            continue;
        }
        peerMs.push_back(luaMs);
        ratios.push_back(oursMs.back() / luaMs);
    }
    std::printf("program: sum n length = %s; Lua: %s\n", result.toUtf8().constData(),
        luaRan ? luaResult.toUtf8().constData() : "not run");
    if (luaRan) {
        bench::PrintSpread("ratio block program / Lua 5.4", bench::SpreadOf(ratios));
        std::printf("  block program %.2f ms, Lua %.2f ms (medians), %.0f ns a pass against %.0f\n",
            bench::SpreadOf(oursMs).median, bench::SpreadOf(peerMs).median,
            bench::SpreadOf(oursMs).median * 1e6 / kLoops, bench::SpreadOf(peerMs).median * 1e6 / kLoops);
    } else {
        std::printf("Lua 5.4: not run (lua5.4 missing or failed); block program %.2f ms\n",
            bench::SpreadOf(oursMs).median);
    }

    // Compiling: the time per line at three sizes.
    std::printf("compiling (median of %d):\n", rounds);
    double perLineSmall = 0;
    for (int lines : {1000, 10000, 100000}) {
        const QStringList text = longProgram(lines);
        std::vector<double> ms;
        for (int r = 0; r < rounds; ++r)
            ms.push_back(
                bench::TimeCpuMs([&] { std::unique_ptr<TOilProgram> p(CompileBlockProgram(text)); }));
        const double median = bench::SpreadOf(ms).median;
        const double perLine = median * 1e3 / lines;
        if (lines == 1000) perLineSmall = perLine;
        std::printf("  %6d lines: %8.2f ms, %.2f us a line (%.2fx the 1,000-line program's)\n", lines, median,
            perLine, perLine / perLineSmall);
    }
    program.reset();
    SetWorld(nullptr);
    delete world;
    return 0;
}
