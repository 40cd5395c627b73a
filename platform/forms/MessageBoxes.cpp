/*
 * Shows a runtime message-box request as a modal QMessageBox and turns the click back into the
 * runtime's answer number. The packed style is read by bit fields: the low three bits choose the
 * buttons, bits 4 to 6 the icon, bits 8 and 9 the default button. The ButtonSet made from it adds
 * the buttons, gives the default and maps the clicked button back to its answer.
 */
#include "platform/forms/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace forms {

namespace {

// Answers in the order the default-button number counts them; slots from count on are filler and
// must not be read.
struct ButtonSet {
    int answers[3];
    int count;
};

ButtonSet buttonSet(int style)
{
    switch (style & 0x7) {
    case core::vbOKCancel: return {{core::vbOK, core::vbCancel, 0}, 2};
    case core::vbAbortRetryIgnore: return {{core::vbAbort, core::vbRetry, core::vbIgnore}, 3};
    case core::vbYesNoCancel: return {{core::vbYes, core::vbNo, core::vbCancel}, 3};
    case core::vbYesNo: return {{core::vbYes, core::vbNo, 0}, 2};
    case core::vbRetryCancel: return {{core::vbRetry, core::vbCancel, 0}, 2};
    default: return {{core::vbOK, 0, 0}, 1};
    }
}

QMessageBox::StandardButton standardButton(int answer)
{
    switch (answer) {
    case core::vbOK: return QMessageBox::Ok;
    case core::vbCancel: return QMessageBox::Cancel;
    case core::vbAbort: return QMessageBox::Abort;
    case core::vbRetry: return QMessageBox::Retry;
    case core::vbIgnore: return QMessageBox::Ignore;
    case core::vbYes: return QMessageBox::Yes;
    case core::vbNo: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

QMessageBox::Icon icon(int style)
{
    switch (style & 0x70) {
    case core::vbCritical: return QMessageBox::Critical;
    case core::vbQuestion: return QMessageBox::Question;
    case core::vbExclamation: return QMessageBox::Warning;
    case core::vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

} // namespace

int showMessageBox(const core::MsgBoxRequest& request)
{
    // Qt's X11 backend titles a window whose title is empty with the
    // application's name; one blank shows as no title at all.
    QMessageBox box(icon(request.buttons), request.title.isEmpty() ? QStringLiteral(" ") : request.title,
                    QString(request.prompt).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                    QMessageBox::NoButton, QApplication::activeWindow());
    const ButtonSet set = buttonSet(request.buttons);
    for (int i = 0; i < set.count; ++i)
        box.addButton(standardButton(set.answers[i]));
    // The field counts from 0 and is capped at the last button: 0x200 on a two-button set gives
    // min(2, 1) = 1, the second button.
    const int defaultIndex = qMin((request.buttons >> 8) & 0x3, set.count - 1);
    box.setDefaultButton(standardButton(set.answers[defaultIndex]));
    box.exec();
    for (int i = 0; i < set.count; ++i)
        if (box.clickedButton() == box.button(standardButton(set.answers[i])))
            return set.answers[i];
    // Closed without a button: the runtime answers Cancel where there is one.
    for (int i = 0; i < set.count; ++i)
        if (set.answers[i] == core::vbCancel)
            return core::vbCancel;
    // Without a Cancel the last answer stands in: vbOK for a lone OK, vbNo for Yes and No.
    return set.answers[set.count - 1];
}

void installMessageBoxes()
{
    if (core::hasMsgBoxHandler() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    core::setMsgBoxHandler(&showMessageBox);
}

} // namespace forms
