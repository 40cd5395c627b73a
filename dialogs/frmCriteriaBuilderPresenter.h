#pragma once

#include "dialogs/ControlState.h"

#include <QString>
#include <array>

// The criteria keypad without its widgets: the text box, the 24 insert
// buttons, Clear, OK and Cancel. It reads sCriteriaText at its load and
// leaves its result in sCriteriaText and bCriteriaChanged.
class frmCriteriaBuilderPresenter {
public:
    static const QString kCaption;

    struct InsertButton {
        const char* name;     // cmd0 ... cmdLike
        const char* text;     // the caption, which is what the button inserts
        bool blankBefore;     // AND, BETWEEN and LIKE come with a blank before them
    };
    static constexpr int kInsertButtons = 24;
    static const std::array<InsertButton, kInsertButtons>& insertButtons();

    void Form_Load();

    // The insert buttons, in the order of insertButtons().
    void insertButton_Click(int index);
    void cmd0_Click() { insertButton_Click(0); }
    void cmd1_Click() { insertButton_Click(1); }
    void cmd2_Click() { insertButton_Click(2); }
    void cmd3_Click() { insertButton_Click(3); }
    void cmd4_Click() { insertButton_Click(4); }
    void cmd5_Click() { insertButton_Click(5); }
    void cmd6_Click() { insertButton_Click(6); }
    void cmd7_Click() { insertButton_Click(7); }
    void cmd8_Click() { insertButton_Click(8); }
    void cmd9_Click() { insertButton_Click(9); }
    void cmdPoint_Click() { insertButton_Click(10); }
    void cmdApos_Click() { insertButton_Click(11); }
    void cmdEquals_Click() { insertButton_Click(12); }
    void cmdGreaterThan_Click() { insertButton_Click(13); }
    void cmdLessThan_Click() { insertButton_Click(14); }
    void cmdGreaterThanorEqual_Click() { insertButton_Click(15); }
    void cmdLessThanorEqual_Click() { insertButton_Click(16); }
    void cmdNotEqual_Click() { insertButton_Click(17); }
    void cmdWildCard1_Click() { insertButton_Click(18); }
    void cmdWildCard2_Click() { insertButton_Click(19); }
    void cmdWildCard3_Click() { insertButton_Click(20); }
    void cmdAnd_Click() { insertButton_Click(21); }
    void cmdBetween_Click() { insertButton_Click(22); }
    void cmdLike_Click() { insertButton_Click(23); }

    void cmdDelete_Click();
    void cmdCriteriaOK_Click();
    void cmdCriteriaCancel_Click();
    // The window's close box: as Cancel.
    void Form_QueryUnload();

    // Set once a handler has closed the window.
    bool unloaded() const { return m_unloaded; }

    dialogs::TextState txtCriteria;

private:
    QString m_openingText;
    bool m_unloaded = false;
};
