#include "builder/frmKelPresenter.h"

#include "control/KelGlobalDeclarations.h"
#include "control/ResourceStrings.h"
#include "control/clsBridge.h"
#include "control/clsFieldType.h"
#include "platform/core/ErrorInfo.h"
#include "platform/core/MsgBox.h"
#include "querymodel/QueryModel.h"

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// Runs one step of a handler that skips its failing steps.
template <typename Step>
void skipFailure(Step&& step)
{
    try {
        step();
    } catch (const std::exception&) {
    }
}

class ProbeOverFieldType : public querymodel::FieldTypeProbe {
public:
    qint64 FieldType(const ado::ConnectionPtr& Connection, const QString& TableName, const QString& FieldName) override
    {
        try {
            return m_probe.FieldType(Connection, TableName, FieldName);
        } catch (const std::exception&) {
            return 0;
        }
    }

private:
    clsFieldType m_probe;
};

} // namespace

const QString frmKelPresenter::kDesignCaption = QStringLiteral(" BrennicDevelopment (Tessera)");

std::unique_ptr<querymodel::FieldTypeProbe> makeFieldTypeProbe()
{
    return std::make_unique<ProbeOverFieldType>();
}

frmKelPresenter::frmKelPresenter(frmKelView& view)
    : m_view(view)
{
}

frmKelPresenter::~frmKelPresenter() = default;

std::unique_ptr<querymodel::FieldTypeProbe> frmKelPresenter::newFieldTypeProbe()
{
    return makeFieldTypeProbe();
}

int frmKelPresenter::msgBox(const QString& prompt, int buttons, const QString& title)
{
    return core::msgBox(prompt, buttons, title);
}

bool frmKelPresenter::Load()
{
    try {
        Form_Load();
        return true;
    } catch (const core::RuntimeError& e) {
        LoadFailed(e.description());
    } catch (const std::exception& e) {
        LoadFailed(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void frmKelPresenter::Form_Load()
{
    KelGlobalDeclarations& k = kel();
    m_view.setStatusText(QStringLiteral("Ready .."));

    // The first tab is current, whichever tab the window was left on.
    m_view.setCurrentTab(querymodel::tab::SelectTables);

    m_view.setTabVisible(querymodel::tab::SelectTables, k.bAllowTableSelection);
    m_view.setTabVisible(querymodel::tab::BuildJoins, k.bAllowJoinCreation);
    m_view.setTabVisible(querymodel::tab::SelectFields, k.bAllowFieldSelection);
    m_view.setTabVisible(querymodel::tab::QueryResults, k.bShowQueryResults);

    m_view.setIcon(k.oRunTimeControlIcon);
    m_view.setCaption(k.sRunTimeControlCaption);

    m_view.captionControlsByTag(101, 234);

    // colOperators and the empty query model (rsAlias keeps its rows).
    querymodel::LoadQueryModel(*this);
}

void frmKelPresenter::LoadFailed(const QString& description)
{
    skipFailure([&] {
        core::msgBox(QStringLiteral("Internal Error unable to load ") + m_view.caption() + kLineBreak + description,
                     core::vbCritical | core::vbOKOnly, QStringLiteral("Internal Control Error"));
    });
    kel().bSkipSavePrompt = true;
}

void frmKelPresenter::Form_QueryUnload(int& Cancel, int)
{
    KelGlobalDeclarations& k = kel();
    // A programmatic close, or saving switched off: no question, and the
    // next close asks again.
    if (k.bSkipSavePrompt || k.bAllowSaveDeleteQuery != true) {
        k.bSkipSavePrompt = false;
        return;
    }
    int answer = 0;
    skipFailure([&] {
        const QString caption = m_view.caption();
        answer = core::msgBox(resourceText(211) + QLatin1Char(' ') + caption + QLatin1Char('.') + kLineBreak
                                  + resourceText(212),
                              core::vbYesNoCancel | core::vbInformation, caption);
    });
    if (answer == core::vbCancel) {
        Cancel = 1;
        return;
    }
    if (answer == core::vbYes)
        skipFailure([&] { cmdSaveQuery_Click(); });   // the window closes whatever the save did
}

void frmKelPresenter::Form_Unload()
{
    skipFailure([&] { querymodel::UnloadQueryModel(*this); });
    skipFailure([&] { m_view.dropModuleReference(); });
    // The host hears of the closing inside this call, through every control
    // attached to the bridge at this moment.
    skipFailure([&] { sharedBridge().CloseOrv(sOpenQueryError); });
    sOpenQueryError.clear();
}

void frmKelPresenter::cmdExit_Click()
{
    m_view.requestClose();
}

void frmKelPresenter::cmdSaveQuery_Click()
{
    if (saveQuery)
        saveQuery(*this);
}
