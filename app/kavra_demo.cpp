// A short demonstration of the element model, run headless: the world and a
// main tool are created as the program starts them, a small tree is built and
// changed through properties by name, and engine messages travel through the
// event loop to the main tool's protocol.
#include "app/modules/modules.h"
#include "core/model/registry.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "gis/geometry/rectentity.h"
#include "gis/geometry/wcsworld.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

void Print(const QString& s)
{
    std::fputs(s.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

// The demonstration's main tool: prints the protocol lines it receives.
class DemoMainTool : public TTechnology {
public:
    void HandleMessage(TKavraMessage*& message, bool& handled) override
    {
        TTechnology::HandleMessage(message, handled);
        if (handled || !message) return;
        if (message->Message == tm_AddToProtocol) {
            if (auto* t = dynamic_cast<TKavraTextMessage*>(message))
                Print(QStringLiteral("protocol: ") + t->Text);
            handled = true;
        } else if (message->Message == tm_StartProgress || message->Message == tm_EndProgress) {
            Print(QStringLiteral("progress message %1 from %2")
                      .arg(message->Message)
                      .arg(message->Sender()->GetName()));
            handled = true;
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    RegisterProgramModules();

    auto* world = new TWCSWorld();
    world->Install();
    auto* mainTool = new DemoMainTool();
    mainTool->SetName(QStringLiteral("Main tool"));
    world->SetMainTool(mainTool);

    Print(QStringLiteral("registered classes: %1").arg(KavraClasses()->Count()));

    // A small forest of named elements in the object model.
    TObjectModel* model = world->ObjectModel();
    auto* unit = static_cast<TOwnerEntity*>(
        model->CreateElement(QStringLiteral("TOwnerEntity"), QStringLiteral("Lesní celek")));
    for (const char* name : {"Oddělení 1", "Oddělení 2", "Oddělení 3"}) {
        TElement* e = CreateRegisteredElement(QStringLiteral("StringEntity"));
        e->SetName(QString::fromUtf8(name));
        e->SetPropertyStringByName(QStringLiteral("Value"), QStringLiteral("smrk"));
        unit->AddElement(e);
    }
    Print(QStringLiteral("%1 has %2 children; whole count of the object model: %3")
              .arg(unit->GetName())
              .arg(unit->GetPropertyStringByName(QStringLiteral("Count")))
              .arg(model->GetPropertyIntByName(QStringLiteral("WholeCount"))));

    TElement* second = unit->FindElementName(QStringLiteral("ODDĚLENÍ 2"));
    Print(QStringLiteral("found by name ignoring case: %1 = %2")
              .arg(second->GetName(), second->GetPropertyStringByName(QStringLiteral("Value"))));

    // A copy made through the registry's property descriptions.
    TElement* copy = CloneElement(second);
    Print(
        QStringLiteral("clone: %1 (%2) value %3")
            .arg(copy->GetName(), copy->ClassName(), copy->GetPropertyStringByName(QStringLiteral("Value"))));
    delete copy;

    // Typed values convert between types.
    auto* value = new TStringElement();
    value->SetName(QStringLiteral("plocha"));
    value->SetAsString(QStringLiteral("12,5"));
    Print(QStringLiteral("value %1 as float %2, as boolean %3")
              .arg(value->GetAsString())
              .arg(value->GetAsFloat())
              .arg(value->GetAsBoolean() ? QStringLiteral("true") : QStringLiteral("false")));
    unit->AddElement(value);

    // Engine messages run in the event loop, in the order they were posted.
    auto* tool = new TTool();
    tool->SetName(QStringLiteral("Demo tool"));
    mainTool->AddTool(tool);
    tool->PostTextMsg(tm_AddToProtocol, QStringLiteral("first line"));
    tool->PostTextMsg(tm_AddToProtocol, QStringLiteral("second line"));
    tool->StartProgress(QStringLiteral("Demo"), 0, 10);
    tool->EndProgress();
    ProcessPendingMessages();

    delete world;
    return 0;
}
