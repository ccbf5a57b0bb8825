/*
 * Supplies the print dialog's window: the installed factory is asked first, and a plain window is
 * made when there is none or it returns null. Showing the plain window has the tool draw its
 * preview, then turns the user's yes or no into the result.
 */
#include "gis/render/printtools/printdialogform.h"

#include "core/model/messages.h"
#include "core/tools/tool.h"
#include "gis/render/interpret.h"
#include "platform/ui/userinteraction.h"

namespace {

TPrintDialogFormFactory& Factory()
{
    // Being local, the factory is constructed on first use, so it can be installed even during
    // static initialisation.
    static TPrintDialogFormFactory factory;
    return factory;
}

}  // namespace

TPrintDialogFormFactory SetPrintDialogFormFactory(TPrintDialogFormFactory factory)
{
    TPrintDialogFormFactory previous = std::move(Factory());
    Factory() = std::move(factory);
    return previous;
}

std::unique_ptr<TPrintDialogForm> NewPrintDialogForm()
{
    if (Factory())
        if (std::unique_ptr<TPrintDialogForm> form = Factory()()) return form;
    return std::make_unique<TPlainPrintDialogForm>();
}

void TPlainPrintDialogForm::SetTool(TTool* tool) { m_tool = ElementHandle(tool); }

int TPlainPrintDialogForm::ShowModal()
{
    m_visible = true;
    m_image.fill(Qt::gray);
    if (auto* tool = dynamic_cast<TTool*>(ElementFromHandle(m_tool))) {
        // The preview is drawn as the window would show it.
        auto* message = new TKavraMessage();
        message->CreateAll(tm_ReView, tool, tool, nullptr, false);
        bool handled = false;
        // A preview that fails with a standard exception does not stop the question, and the
        // message is still deleted.
        try {
            tool->HandleMessage(message, handled);
        } catch (const std::exception&) {
        }
        delete message;
    }
    const bool print = dx::ui::ui().askYesNo(QStringLiteral("Tisknout?"), m_caption);
    m_visible = false;
    return print ? kPrintDialogOK : kPrintDialogCancel;
}
