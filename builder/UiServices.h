#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

// Everything the builder window asks of a person outside its own controls:
// message boxes, the modal editing dialogs, the common file dialog and the
// input box. The window asks through uiServices(); tests install a
// recording double (builder/tests/RecordingUiServices.h) that plays scripted
// answers, and answer the message boxes with control/tests/MsgBoxRecorder.
//
// An editing dialog takes what it needs from the hand-over variables of the
// shared module and edits the query model in place; the caller learns only
// whether it was left with OK.
enum class EditingDialog {
    CriteriaBuilder,   // frmCriteriaBuilder, the keypad of one criterion
    CalcFields,        // frmCalcFields, a calculated field
    FieldOrder,        // frmFieldOrder, the group, order and calculated-field lists
    TableJoinTypes,    // frmTableJoinTypes, the join type
};

// What the common dialog is told before it is shown (cdlgOpenSaveOrv).
struct FileDialogRequest {
    enum Kind { Open, Save };
    Kind kind = Open;
    QString dialogTitle;
    QString fileName;
    QString filter;     // "orv(*.orv)|*.orv"
    int flags = 0;      // 2 asks before overwriting, 4096 wants an existing file
    bool cancelError = false;
    QString defaultSuffix;   // added to a typed name without a suffix ("orv")
};

// The window's common file dialog (cdlgOpenSaveOrv): its properties, then
// ShowSave or ShowOpen through the UI services. A cancel empties FileName
// and, with CancelError on, throws error 32755.
class CommonDialog {
public:
    static constexpr int kCancelError = 32755;

    QString DialogTitle;
    QString FileName;
    QString Filter;
    QString DefaultExt;
    int Flags = 0;
    bool CancelError = false;

    void ShowSave(QWidget* owner);
    void ShowOpen(QWidget* owner);

private:
    void show(FileDialogRequest::Kind kind, QWidget* owner);
};

class UiServices {
public:
    virtual ~UiServices() = default;

    // A message box or question (core::MsgBoxStyle values), shown through
    // core::msgBox; returns the button pressed.
    virtual int msgBox(const QString& prompt, int buttons, const QString& title);
    // Shows an editing dialog modally over owner; true when left with OK.
    virtual bool showDialog(EditingDialog dialog, QWidget* owner) = 0;
    // The chosen file, or nothing when the person cancelled.
    virtual std::optional<QString> showFileDialog(const FileDialogRequest& request, QWidget* owner) = 0;
    // The typed text, or nothing for Cancel.
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                            const QString& defaultText, QWidget* owner) = 0;
    // The export's choice between rows and a pivot table (frmExcelDataChoice),
    // modal over owner; its OK runs exportQuery with "Data" or "Pivot".
    virtual void showExcelDataChoice(const std::function<void(const QString& choice)>& exportQuery, QWidget* owner);
};

// The Qt implementation: a registered provider shows its dialog; without
// one, the editing dialogs of dialogs/ show (the keypad answers OK when it
// changed the text, the calculated-field dialog when it stored a field; the
// field-order and join-type dialogs report nothing and count as OK), and
// the input box is a QInputDialog, and the file dialog is a QFileDialog over
// its owner (with no owner, headless, it answers Cancel).
class QtUiServices : public UiServices {
public:
    using DialogProvider = std::function<bool(QWidget* owner)>;
    using FileDialogProvider = std::function<std::optional<QString>(const FileDialogRequest&, QWidget* owner)>;
    using InputBoxProvider =
        std::function<std::optional<QString>(const QString& prompt, const QString& title, const QString& defaultText,
                                             QWidget* owner)>;

    static void registerDialog(EditingDialog dialog, DialogProvider provider);
    static void registerFileDialog(FileDialogProvider provider);
    static void registerInputBox(InputBoxProvider provider);

    bool showDialog(EditingDialog dialog, QWidget* owner) override;
    std::optional<QString> showFileDialog(const FileDialogRequest& request, QWidget* owner) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                    QWidget* owner) override;
};

// The services of the calling thread: the installed ones, else the Qt ones.
UiServices& uiServices();
// Installs services (nullptr goes back to the Qt ones); returns the ones replaced.
UiServices* setUiServices(UiServices* services);
