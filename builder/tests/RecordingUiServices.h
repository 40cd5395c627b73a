#pragma once

#include "builder/UiServices.h"

#include <QList>
#include <QString>
#include <functional>

// Plays scripted answers to the builder window's dialogs and keeps what it
// was asked, in order. Installed while it lives. Message boxes still go to
// core::msgBox (answer them with MsgBoxRecorder). A dialog, file dialog or
// input box without a scripted answer is cancelled.
class RecordingUiServices : public UiServices {
public:
    // One scripted answer. ok false is Cancel; edits runs before the answer,
    // as the dialog's own work (setting hand-over variables, editing rows),
    // also before a Cancel: a row a dialog deletes stays deleted.
    struct Answer {
        bool ok = false;
        std::function<void()> edits;
        QString text;   // the file chosen or the text typed, for an OK
    };
    struct Request {
        enum Kind { Dialog, FileDialog, InputBox };
        Kind kind = Dialog;
        EditingDialog dialog = EditingDialog::CriteriaBuilder;
        FileDialogRequest file;
        QString prompt;
        QString title;
        QString defaultText;
    };

    RecordingUiServices() { m_previous = setUiServices(this); }
    ~RecordingUiServices() override { setUiServices(m_previous); }
    RecordingUiServices(const RecordingUiServices&) = delete;
    RecordingUiServices& operator=(const RecordingUiServices&) = delete;

    void answerOk(std::function<void()> edits = {}, const QString& text = {})
    {
        answers.append(Answer{true, std::move(edits), text});
    }
    void answerCancel(std::function<void()> edits = {}) { answers.append(Answer{false, std::move(edits), {}}); }

    bool showDialog(EditingDialog dialog, QWidget*) override
    {
        Request r;
        r.kind = Request::Dialog;
        r.dialog = dialog;
        requests.append(r);
        return play().ok;
    }
    std::optional<QString> showFileDialog(const FileDialogRequest& request, QWidget*) override
    {
        Request r;
        r.kind = Request::FileDialog;
        r.file = request;
        requests.append(r);
        const Answer a = play();
        return a.ok ? std::optional<QString>(a.text) : std::nullopt;
    }
    std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                    QWidget*) override
    {
        Request r;
        r.kind = Request::InputBox;
        r.prompt = prompt;
        r.title = title;
        r.defaultText = defaultText;
        requests.append(r);
        const Answer a = play();
        return a.ok ? std::optional<QString>(a.text) : std::nullopt;
    }

    QList<Answer> answers;     // still to be played, first first
    QList<Request> requests;   // asked so far

private:
    Answer play()
    {
        if (answers.isEmpty())
            return Answer{};
        Answer a = answers.takeFirst();
        if (a.edits)
            a.edits();
        return a;
    }

    UiServices* m_previous = nullptr;
};
