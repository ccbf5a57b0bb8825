#include "gis/engine/params.h"

#include "core/tools/world.h"
#include "core/values/values.h"

namespace {

const QString& ParamsName()
{
    static const QString name = QStringLiteral("PARAMS");
    return name;
}

}  // namespace

TStringListElement* ScriptParams()
{
    TWorld* world = World();
    if (!world) return nullptr;
    TObjectModel* model = world->ObjectModel();
    if (auto* list = dynamic_cast<TStringListElement*>(model->FindElementName(ParamsName()))) return list;
    auto* list = new TStringListElement();
    list->SetName(ParamsName());
    model->AddElement(list);
    return list;
}

QString GetParam(const QString& name)
{
    TStringListElement* list = ScriptParams();
    return list ? list->GetStringByName(name) : QString();
}

void SetParam(const QString& name, const QString& value)
{
    if (TStringListElement* list = ScriptParams()) list->SetStringByName(name, value);
}

bool GetParamAsBoolean(const QString& name) { return GetParam(name).toUpper() == QLatin1String("TRUE"); }

bool SetParamFromText(const QString& text)
{
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0) return false;
    const QString name = text.left(eq).trimmed();
    if (name.isEmpty()) return false;
    SetParam(name, text.mid(eq + 1).trimmed());
    return true;
}
