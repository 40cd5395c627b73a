/*
 * Builds the connection dialog and turns its fields into a connection string. The kind box decides
 * which page shows, which field is required and which prefix the string gets; the string is
 * composed afresh from the fields at every call, so nothing has to be kept in step with them. The
 * test button opens that same string and reports through the message box. promptNew() is the way
 * in for other code: it runs the dialog modally unless a handler is installed to answer instead.
 */
#include "platform/datalink/DataLinkDialog.h"

#include "platform/datalink/DataLink.h"

#include "platform/ado/Connection.h"
#include "platform/ado/ConnectionString.h"
#include "platform/core/ErrorInfo.h"
#include "platform/core/MsgBox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace datalink {

namespace {

// Each thread has its own handler: one installed on a thread is not seen by a promptNew() that
// runs on another.
thread_local PromptHandler t_handler;

// A value that would end its pair early, or lose its blanks, is wrapped in braces.
QString valueText(const QString& value)
{
    // "/tmp/x.db" has none of these and stays bare; "pa;ss" comes out as "{pa;ss}", so its second
    // half is not read as a further key.
    if (value.contains(u';') || value.contains(u'{') || value.contains(u'}') || value.contains(u'"')
        || value.contains(u'\'') || value != value.trimmed())
        return ado::ConnectionString::braceQuoted(value);
    return value;
}

} // namespace

DataLinkDialog::DataLinkDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Connection"));

    // The items must stand in the order of the Kind values, because the current index is compared
    // with Kind directly: 0 Access, 1 Excel, 2 SqlServer.
    m_kind = new QComboBox(this);
    m_kind->addItem(tr("Database file (MS Access)"));
    m_kind->addItem(tr("Workbook (MS Excel)"));
    m_kind->addItem(tr("Server (SQL Server)"));

    auto* filePage = new QWidget(this);
    m_file = new QLineEdit(filePage);
    m_browse = new QPushButton(tr("&Browse..."), filePage);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(m_browse);
    // A row whose field is a layout gets a label without a buddy, which
    // would show its "&" instead of underlining the key.
    auto* fileLabel = new QLabel(tr("&File:"), filePage);
    fileLabel->setBuddy(m_file);
    auto* fileForm = new QFormLayout(filePage);
    fileForm->addRow(fileLabel, fileRow);

    auto* serverPage = new QWidget(this);
    m_server = new QLineEdit(serverPage);
    m_database = new QLineEdit(serverPage);
    m_user = new QLineEdit(serverPage);
    m_password = new QLineEdit(serverPage);
    m_password->setEchoMode(QLineEdit::Password);
    auto* serverForm = new QFormLayout(serverPage);
    serverForm->addRow(tr("&Server:"), m_server);
    serverForm->addRow(tr("&Database:"), m_database);
    serverForm->addRow(tr("&User name:"), m_user);
    serverForm->addRow(tr("&Password:"), m_password);

    m_pages = new QStackedWidget(this);
    // Page 0 serves both file kinds and page 1 the server; the handler of the kind box below
    // relies on this order.
    m_pages->addWidget(filePage);
    m_pages->addWidget(serverPage);

    m_test = new QPushButton(tr("&Test Connection"), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);

    auto* layout = new QVBoxLayout(this);
    auto* kindForm = new QFormLayout;
    kindForm->addRow(tr("&Kind of database:"), m_kind);
    layout->addLayout(kindForm);
    layout->addWidget(m_pages);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_test);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);

    connect(m_kind, &QComboBox::currentIndexChanged, this, [this](int kind) {
        m_pages->setCurrentIndex(kind == SqlServer ? 1 : 0);
        updateButtons();
    });
    connect(m_browse, &QPushButton::clicked, this, &DataLinkDialog::browse);
    connect(m_test, &QPushButton::clicked, this, &DataLinkDialog::testConnection);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // These are the two fields that updateButtons() reads; the other server fields are optional
    // and do not affect the test button.
    for (QLineEdit* edit : {m_file, m_server})
        connect(edit, &QLineEdit::textChanged, this, &DataLinkDialog::updateButtons);
    // The fields start empty and have sent no signal yet, so the first state of the test button
    // has to be set by hand.
    updateButtons();
}

QString DataLinkDialog::connectionString() const
{
    // Each kind has one required field. While it is empty the result is "", even when a user name
    // or password is filled in, so a bare prefix is never returned.
    switch (m_kind->currentIndex()) {
    case Access:
        if (m_file->text().isEmpty())
            return {};
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + valueText(m_file->text());
    case Excel:
        if (m_file->text().isEmpty())
            return {};
        return QStringLiteral("Driver={Microsoft Excel Driver (*.xls)};DBQ=") + valueText(m_file->text());
    case SqlServer: {
        if (m_server->text().isEmpty())
            return {};
        QString s = QStringLiteral("Provider=SQLOLEDB;Data Source=") + valueText(m_server->text());
        // An empty optional field leaves its key out altogether instead of writing a key without a
        // value.
        if (!m_database->text().isEmpty())
            s += QStringLiteral(";Initial Catalog=") + valueText(m_database->text());
        if (!m_user->text().isEmpty())
            s += QStringLiteral(";User ID=") + valueText(m_user->text());
        if (!m_password->text().isEmpty())
            s += QStringLiteral(";Password=") + valueText(m_password->text());
        return s;
    }
    }
    return {};
}

bool DataLinkDialog::testConnection()
{
    const QString cs = connectionString();
    try {
        // A connection of its own, closed as soon as it has opened: the test leaves nothing open
        // behind the dialog.
        auto connection = ado::Connection::create();
        connection->setConnectionString(cs);
        connection->open();
        connection->close();
    } catch (const core::RuntimeError& e) {
        // The error text goes through masked() before it is shown, because a driver's message can
        // repeat parts of the connection string.
        core::msgBox(tr("Test connection failed.") + QStringLiteral("\r\n") + ado::ConnectionString::masked(e.description()),
                     core::vbExclamation | core::vbOKOnly, windowTitle());
        return false;
    }
    core::msgBox(tr("Test connection succeeded."), core::vbInformation | core::vbOKOnly, windowTitle());
    return true;
}

void DataLinkDialog::browse()
{
    const bool workbook = m_kind->currentIndex() == Excel;
    const QString filter = workbook ? tr("Workbooks (*.xlsx *.xls);;All files (*)")
                                    : tr("Databases (*.db *.sqlite *.mdb *.accdb);;All files (*)");
    // Cancelling gives an empty path, which leaves the field as it was. A chosen path set below
    // sends textChanged, and that updates the test button.
    const QString path = QFileDialog::getOpenFileName(this, tr("Choose a file"), m_file->text(), filter);
    if (!path.isEmpty())
        m_file->setText(path);
}

void DataLinkDialog::updateButtons()
{
    const bool server = m_kind->currentIndex() == SqlServer;
    // Only the test button follows the fields. OK stays enabled, so an empty string can be
    // confirmed.
    m_test->setEnabled(!(server ? m_server->text() : m_file->text()).isEmpty());
}

std::optional<QString> promptNew(QWidget* parent)
{
    // An installed handler replaces the dialog completely; no window is created.
    if (t_handler)
        return t_handler(parent);
    DataLinkDialog dialog(parent);
    // Cancel gives no value, while OK on an empty field gives a value that holds "". Callers can
    // tell the two apart.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.connectionString();
}

PromptHandler setPromptHandler(PromptHandler handler)
{
    PromptHandler previous = std::move(t_handler);
    t_handler = std::move(handler);
    return previous;
}

} // namespace datalink
