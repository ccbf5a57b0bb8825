// libFuzzer target: any bytes as the file of a block-structured program,
// read as program files are read and compiled by the program compiler. A
// compile must end in a program or in a compiler error, never in a crash,
// a hang, a leak or a deep recursion: nesting and size are bounded by the
// compiler, and a program however long is freed without deep recursion
// (the kept corpus holds chains of ten thousand links; block.dict gives the
// fuzzer the dialect's words). The first byte's low bit picks the debug
// forms, so both kinds of nodes are built.
#include "core/model/registry.h"
#include "core/registration.h"
#include "core/tools/tool.h"
#include "platform/ui/headlessui.h"
#include "script/block/compiler_program.h"
#include "script/block/errors.h"
#include "script/block/runtree.h"

#include <QCoreApplication>
#include <cstdint>
#include <memory>

namespace {

// A tool the programs may call by name, with two properties.
class TBlockFuzzTool : public TTool {
    KAVRA_CLASS(TBlockFuzzTool, TTool)
public:
    static void DescribeClass(TClassBuilder<TBlockFuzzTool>& b)
    {
        b.prop("Text", &TBlockFuzzTool::GetText, &TBlockFuzzTool::SetText);
        b.prop("Count", &TBlockFuzzTool::GetCount, &TBlockFuzzTool::SetCount);
    }
    QString GetText() const { return m_text; }
    void SetText(const QString& t) { m_text = t; }
    int GetCount() const { return m_count; }
    void SetCount(int c) { m_count = c; }
    QString NumberToPropertyName(int number) override
    {
        return number == 0 ? QStringLiteral("Text") : number == 1 ? QStringLiteral("Count") : QString();
    }

private:
    QString m_text;
    int m_count = 0;
};
KAVRA_IMPLEMENT(TBlockFuzzTool, "BlockFuzz")

}  // namespace

extern "C" const char* __lsan_default_suppressions() { return "leak:QCollator\nleak:QLocale::QLocale\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    static dx::ui::HeadlessUi ui;
    static dx::ui::ScopedUi scoped(ui);
    RegisterCoreClasses();
    RegisterKavraClass<TBlockFuzzTool>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool debug = size > 0 && (data[0] & 1);
    const QStringList lines
        = BlockProgramLines(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    try {
        std::unique_ptr<TOilProgram> program(CompileBlockProgram(lines, debug));
        if (!program) __builtin_trap();
    } catch (const TCompilerError& e) {
        // A compiler error names a place in the text.
        if (e.Line() < 0 || e.Position() < 0 || e.Message().isEmpty()) __builtin_trap();
    }
    return 0;
}
