#include "builder/UiServices.h"

#include "control/KelGlobalDeclarations.h"
#include "dialogs/EditingDialogs.h"
#include "dialogs/frmExcelDataChoice.h"
#include "platform/core/MsgBox.h"

#include <QHash>
#include <QInputDialog>

namespace {

struct Registry {
    QHash<int, QtUiServices::DialogProvider> dialogs;
    QtUiServices::FileDialogProvider fileDialog;
    QtUiServices::InputBoxProvider inputBox;
};

Registry& registry()
{
    thread_local Registry r;
    return r;
}

thread_local UiServices* t_installed = nullptr;

} // namespace

int UiServices::msgBox(const QString& prompt, int buttons, const QString& title)
{
    return core::msgBox(prompt, buttons, title);
}

void QtUiServices::registerDialog(EditingDialog dialog, DialogProvider provider)
{
    registry().dialogs.insert(int(dialog), std::move(provider));
}

void QtUiServices::registerFileDialog(FileDialogProvider provider)
{
    registry().fileDialog = std::move(provider);
}

void QtUiServices::registerInputBox(InputBoxProvider provider)
{
    registry().inputBox = std::move(provider);
}

bool QtUiServices::showDialog(EditingDialog dialog, QWidget* owner)
{
    if (const DialogProvider provider = registry().dialogs.value(int(dialog)))
        return provider(owner);
    switch (dialog) {
    case EditingDialog::CriteriaBuilder:
        dialogs::showCriteriaBuilder(owner);
        return kel().bCriteriaChanged;
    case EditingDialog::CalcFields:
        dialogs::showCalcFields(owner);
        return kel().bCalcFieldOK;
    case EditingDialog::FieldOrder:
        dialogs::showFieldOrder(owner);
        return true;
    case EditingDialog::TableJoinTypes:
        dialogs::showTableJoinTypes(owner);
        return true;
    }
    return false;
}

std::optional<QString> QtUiServices::showFileDialog(const FileDialogRequest& request, QWidget* owner)
{
    const FileDialogProvider provider = registry().fileDialog;
    return provider ? provider(request, owner) : std::nullopt;
}

std::optional<QString> QtUiServices::inputBox(const QString& prompt, const QString& title,
                                              const QString& defaultText, QWidget* owner)
{
    if (const InputBoxProvider provider = registry().inputBox)
        return provider(prompt, title, defaultText, owner);
    QInputDialog box(owner);
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setTextValue(defaultText);
    box.setInputMode(QInputDialog::TextInput);
    box.setObjectName(QStringLiteral("InputBox"));
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

void UiServices::showExcelDataChoice(const std::function<void(const QString& choice)>& exportQuery, QWidget* owner)
{
    dialogs::showExcelDataChoice(exportQuery, owner);
}

UiServices& uiServices()
{
    if (t_installed)
        return *t_installed;
    thread_local QtUiServices qt;
    return qt;
}

UiServices* setUiServices(UiServices* services)
{
    UiServices* previous = t_installed;
    t_installed = services;
    return previous;
}
