#include "gis/exchange/modelscript/layerimport.h"

#include "core/text/textutils.h"
#include "core/values/values.h"
#include "gis/mapmodel/layerscripts.h"
#include "platform/ui/userinteraction.h"

#include <QFileInfo>

KAVRA_IMPLEMENT(TLayerImportDialog, "C_ModelScript")

namespace {

TLayerImportShow& ShowHook()
{
    static TLayerImportShow hook;
    return hook;
}

TLayerImportColorAsk& ColorHook()
{
    static TLayerImportColorAsk hook;
    return hook;
}

QString Slashed(QString path) { return path.replace(QLatin1Char('\\'), QLatin1Char('/')); }

QString WithoutTrailingSeparator(QString path)
{
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    return path;
}

// The part after the last separator.
QString FilePart(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

}  // namespace

void SetLayerImportShow(TLayerImportShow show) { ShowHook() = std::move(show); }
void SetLayerImportColorAsk(TLayerImportColorAsk ask) { ColorHook() = std::move(ask); }

std::optional<int> AskLayerColor(int preset)
{
    if (ColorHook()) return ColorHook()(preset);
    const std::optional<QString> text = dx::ui::ui().inputText(
        QStringLiteral("Barva"), QStringLiteral("Barva vrstvy:"), QString::number(preset));
    if (!text) return std::nullopt;
    bool ok = false;
    const int v = text->trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

TLayerImportForm::TLayerImportForm(int rows) { Rows = QStringList(std::max(rows, 1), QString()); }

const QList<TLayerImportForm::TFilter>& TLayerImportForm::Filters()
{
    static const QList<TFilter> filters = {
        {QStringLiteral("Orvik objekty"), QStringLiteral("tn.are;tn.pnt;tn.lin;tn.ttx")},
        {QStringLiteral("Rastry"), QStringLiteral("*.ras;*.rak;*.tif;*.bmp;*.cit")},
        {QStringLiteral("Kavra objekty"), QStringLiteral("*.KVR")},
        {QStringLiteral("ArcView Shape Files"), QStringLiteral("*.SHP")},
        {QStringLiteral("Microstation DGN"), QStringLiteral("*.DGN")},
        {QStringLiteral("Tabulka *.DBF"), QStringLiteral("*.DBF")},
        {QStringLiteral("Tabulka *.DB"), QStringLiteral("*.DB")},
        {QStringLiteral("ARC ASC"), QStringLiteral("*.ASC")},
        {QStringLiteral("Všechny soubory"), QStringLiteral("*.*")},
    };
    return filters;
}

QString TLayerImportForm::ActualLayer() const
{
    return Current >= 0 && Current < Rows.size() ? Rows[Current] : QString();
}

void TLayerImportForm::SetActualLayer(const QString& text)
{
    if (Current >= 0 && Current < Rows.size()) Rows[Current] = text;
}

QString TLayerImportForm::Name() const
{
    QString name, value;
    SplitNameValue(ActualLayer(), name, value);
    return name;
}

QString TLayerImportForm::Value() const
{
    QString name, value;
    return SplitNameValue(ActualLayer(), name, value) ? value : QString();
}

void TLayerImportForm::SetName(const QString& name) { SetActualLayer(name + QLatin1Char('=') + Value()); }
void TLayerImportForm::SetValue(const QString& value) { SetActualLayer(Name() + QLatin1Char('=') + value); }

void TLayerImportForm::AddSource(const QString& filePath)
{
    const QFileInfo fi(Slashed(filePath));
    const QString ext = QLatin1Char('.') + fi.suffix().toUpper();
    const QString kind = GetLayerKindByExtension(ext);
    static const QStringList blockFiles = {".ARE", ".LIN", ".PNT", ".TBX", ".TTX", ".CRD"};
    const QString value = WithoutTrailingSeparator(blockFiles.contains(ext) ? fi.path() : fi.filePath());
    const QString line = kind + QLatin1Char('=') + value;
    int row = std::clamp(Current, 0, int(Rows.size()) - 1);
    while (row < Rows.size() && !Rows[row].isEmpty()) ++row;
    if (row == Rows.size()) Rows.append(QString());
    Rows[row] = line;
}

void TLayerImportForm::TogglePlus()
{
    const QString v = Value();
    SetValue(v.startsWith(QLatin1Char('+')) ? v.mid(1) : QLatin1Char('+') + v);
}

void TLayerImportForm::Wildcard()
{
    QString v = Value();
    if (v.startsWith(QLatin1Char('+'))) v.remove(0, 1);
    const QString file = FilePart(v);
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    SetValue(QLatin1Char('*') + (dot < 0 ? QString() : file.mid(dot)));
}

void TLayerImportForm::ShortenPath()
{
    QString v = Value();
    const bool plus = v.startsWith(QLatin1Char('+'));
    if (plus) v.remove(0, 1);
    SetValue((plus ? QStringLiteral("+") : QString()) + FilePart(v));
}

void TLayerImportForm::ToggleInclude()
{
    const QString n = Name();
    if (n.isEmpty())
        SetName(QStringLiteral("!"));
    else if (n.startsWith(QLatin1Char('!')))
        SetName(QLatin1Char('-') + n.mid(1));
    else if (n.startsWith(QLatin1Char('-')))
        SetName(QLatin1Char('!') + n.mid(1));
}

void TLayerImportForm::ToggleExclude()
{
    const QString n = Name();
    if (n.isEmpty())
        SetName(QStringLiteral("-"));
    else if (n.startsWith(QLatin1Char('!')))
        SetName(QLatin1Char('-') + n.mid(1));
    else if (n.startsWith(QLatin1Char('-')))
        SetName(QLatin1Char('!') + n.mid(1));
}

void TLayerImportForm::SetAt() { SetName(QStringLiteral("@")); }
void TLayerImportForm::SetDruh() { SetName(QStringLiteral("!DRUH")); }

int TLayerImportForm::ColorPreset() const
{
    bool ok = false;
    const int v = Value().toInt(&ok);
    return ok ? v : 0;
}

void TLayerImportForm::SetColor(std::optional<int> chosen)
{
    SetActualLayer(QStringLiteral("@COLOR=") + QString::number(chosen.value_or(0)));
}

namespace {
QString Toggled(const QString& v)
{
    return v.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ? QStringLiteral("FALSE")
                                                                      : QStringLiteral("TRUE");
}
}  // namespace

void TLayerImportForm::ToggleUseColor() { SetActualLayer(QStringLiteral("@USECOLOR=") + Toggled(Value())); }
void TLayerImportForm::SetSymbol() { SetActualLayer(QStringLiteral("@SYMBOL=0")); }
void TLayerImportForm::ToggleUseSymbol() { SetActualLayer(QStringLiteral("@USESYMBOL=") + Toggled(Value())); }
void TLayerImportForm::SetCondition() { SetName(QStringLiteral("@CONDITION")); }

void TLayerImportForm::InsertRow() { Rows.insert(std::clamp(Current, 0, int(Rows.size())), QString()); }

void TLayerImportForm::DeleteRow()
{
    if (Rows.size() <= 1) {
        Rows = QStringList(1, QString());
        Current = 0;
        return;
    }
    if (Current < 0 || Current >= Rows.size()) return;
    Rows.removeAt(Current);
    Current = std::min(Current, int(Rows.size()) - 1);
}

void TLayerImportForm::MoveUp()
{
    if (Current <= 0 || Current >= Rows.size()) return;
    Rows.swapItemsAt(Current, Current - 1);
    --Current;
}

void TLayerImportForm::MoveDown()
{
    if (Current < 0 || Current + 1 >= Rows.size()) return;
    Rows.swapItemsAt(Current, Current + 1);
    ++Current;
}

QStringList TLayerImportForm::Lines() const
{
    QStringList out;
    for (const QString& r : Rows)
        if (!r.isEmpty()) out << r;
    return out;
}

// ---- The tool ------------------------------------------------------------------------------

void TLayerImportDialog::DescribeClass(TClassBuilder<TLayerImportDialog>& b)
{
    using E = TLayerImportDialog;
    b.prop(
        "InitialDir", [](E* e) { return e->InitialDir; }, [](E* e, const QString& v) { e->InitialDir = v; });
}

void TLayerImportDialog::DoIt()
{
    auto* input = dynamic_cast<TStringListElement*>(Input());
    TLayerImportForm form;
    if (input)
        for (int i = 0; i < input->Count() && i < form.Rows.size(); ++i)
            if (auto* line = dynamic_cast<TTypeElement*>(input->Get(i))) form.Rows[i] = line->GetAsString();
    bool ok = false;
    if (ShowHook())
        ok = ShowHook()(form, InitialDir);
    else
        ok = dx::ui::ui().askTwoButton(form.Lines().join(QLatin1Char('\n')), QStringLiteral("F_layimpForm"));
    if (ok) {
        if (input) {
            if (input->NoOwners()) delete input;
            SetInput(nullptr);
        }
        auto* out = new TStringListElement();
        out->AddStringList(form.Lines());
        SetOutput(out);
        return;
    }
    if (!input) {
        SetOutput(nullptr);
        return;
    }
    // The input as it came, split into names and values.
    for (int i = 0; i < input->Count(); ++i)
        if (auto* line = dynamic_cast<TTypeElement*>(input->Get(i)); line && !line->StoreName()) {
            QString name, value;
            if (SplitNameValue(line->GetAsString(), name, value)) {
                line->SetName(name);
                line->SetAsString(value);
            }
        }
    SetOutput(input);
}
