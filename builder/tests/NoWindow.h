#pragma once
// The window around a headless presenter: it counts the presenter's requests
// to close and notes the controls it gives the focus to.

#include "builder/frmKelView.h"

#include <QString>
#include <QStringList>

class NoWindow : public frmKelView {
public:
    void requestClose() override { ++closeRequests; }
    void setFocusOn(const QString& controlName) override { focused << controlName; }

    int closeRequests = 0;
    QStringList focused;
};
