#include "builder/UiServices.h"

#include "control/KelGlobalDeclarations.h"
#include "dialogs/EditingDialogs.h"
#include "dialogs/frmExcelDataChoice.h"
#include "platform/core/ErrorInfo.h"
#include "platform/core/MsgBox.h"

#include <QFileDialog>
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

// "description|pattern|description|pattern" as the dialog's name filters.
QStringList nameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters.append(parts[i].contains(QLatin1Char('(')) ? parts[i]
                                                           : QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1]));
    return filters;
}

std::optional<QString> showQtFileDialog(const FileDialogRequest& request, QWidget* owner)
{
    QFileDialog dialog(owner, request.dialogTitle);
    dialog.setObjectName(QStringLiteral("cdlgOpenSaveOrv"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(nameFilters(request.filter));
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (request.kind == FileDialogRequest::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & 2));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode((request.flags & 4096) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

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
    if (const FileDialogProvider provider = registry().fileDialog)
        return provider(request, owner);
    return owner ? showQtFileDialog(request, owner) : std::nullopt;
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

void CommonDialog::ShowSave(QWidget* owner)
{
    show(FileDialogRequest::Save, owner);
}

void CommonDialog::ShowOpen(QWidget* owner)
{
    show(FileDialogRequest::Open, owner);
}

void CommonDialog::show(FileDialogRequest::Kind kind, QWidget* owner)
{
    FileDialogRequest request{kind, DialogTitle, FileName, Filter, Flags, CancelError, DefaultExt};
    const std::optional<QString> chosen = uiServices().showFileDialog(request, owner);
    if (chosen) {
        FileName = *chosen;
        return;
    }
    FileName.clear();
    if (CancelError)
        throw core::RuntimeError(kCancelError, QStringLiteral("Cancel was selected."), QStringLiteral("CommonDialog"));
}
