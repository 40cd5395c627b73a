#include "control/frmAbout.h"

#include "platform/shell/ShellExecute.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSettings>

namespace {

// Positions are laid out in twips, as the box was designed; 15 twips make a
// pixel at 96 dots per inch.
QRect twips(int left, int top, int width, int height)
{
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// The box was drawn in the classic dialog fonts; Arial's metrics (Liberation
// Sans on Linux) keep its texts inside their places.
const QString kDialogFontFamily = QStringLiteral("Arial");

QFont makeFont(const QString& family, qreal points, bool bold = false, bool underline = false)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setUnderline(underline);
    return f;
}

// A label that acts on a click, as the link labels of the box do.
class ClickLabel : public QLabel {
public:
    ClickLabel(const QString& text, QWidget* parent, std::function<void()> onClick)
        : QLabel(text, parent)
        , m_onClick(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLabel::mouseReleaseEvent(event);
        if (m_onClick)
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

// The product picture: a small mosaic of tiles, drawn rather than shipped.
QPixmap productPicture(const QSize& size)
{
    QPixmap picture(size);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colours[] = {QColor(0x1f, 0x5f, 0xa8), QColor(0xd9, 0x8b, 0x1c), QColor(0x3c, 0x9a, 0x5f),
                              QColor(0xb8, 0x3a, 0x3a), QColor(0x6b, 0x4f, 0xa0)};
    const int cells = 5;
    const qreal cell = qMin(size.width(), size.height()) / qreal(cells);
    for (int row = 0; row < cells; ++row)
        for (int column = 0; column < cells; ++column) {
            const QRectF tile(column * cell + 2, row * cell + 2, cell - 4, cell - 4);
            p.setPen(Qt::NoPen);
            p.setBrush(colours[(row * 2 + column * 3) % 5]);
            p.drawRoundedRect(tile, 3, 3);
        }
    return picture;
}

} // namespace

QString frmAbout::webAddress()
{
    return QSettings(QStringLiteral("Brennic"), QStringLiteral("Tessera"))
        .value(QStringLiteral("about/webAddress"), QStringLiteral("www.example.com"))
        .toString();
}

QString frmAbout::supportAddress()
{
    return QSettings(QStringLiteral("Brennic"), QStringLiteral("Tessera"))
        .value(QStringLiteral("about/supportAddress"), QStringLiteral("support@example.com"))
        .toString();
}

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("About Tessera"));
    setFont(makeFont(kDialogFontFamily, 8));
    setFixedSize(twips(0, 0, 5865, 2730).size());
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto* image = new QLabel(this);
    image->setGeometry(twips(210, 30, 1950, 2010));
    image->setPixmap(productPicture(image->size()));
    image->setScaledContents(true);

    lblTitle = new QLabel(QStringLiteral("Tessera v1.2\r\nAll rights reserved.\r\nBrennic Development").replace(
                              QStringLiteral("\r\n"), QStringLiteral("\n")),
                          this);
    lblTitle->setGeometry(twips(2280, 60, 3495, 720));
    lblTitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblTitle->setFont(makeFont(QStringLiteral("Arial"), 9, true));

    lblDescription = new QLabel(
        QStringLiteral("Tessera is an interactive tool that adds the building of SQL SELECT statements to your "
                       "applications: your users pick tables, fields and criteria, and never type SQL."),
        this);
    lblDescription->setGeometry(twips(2250, 825, 3525, 1230));
    lblDescription->setWordWrap(true);
    lblDescription->setFont(makeFont(QStringLiteral("Arial"), 8.25));

    auto* webCaption = new QLabel(QStringLiteral(" Web Site:"), this);
    webCaption->setGeometry(twips(90, 2160, 735, 225));
    webCaption->setFont(makeFont(QStringLiteral("Arial"), 8.25));

    const QString linkStyle = QStringLiteral("color: #0000ff;");
    lblWeb = new ClickLabel(webAddress(), this, [this] { lblWeb_Click(); });
    lblWeb->setGeometry(twips(870, 2160, 1395, 225));
    lblWeb->setFont(makeFont(kDialogFontFamily, 8.25, false, true));
    lblWeb->setStyleSheet(linkStyle);

    auto* mailCaption = new QLabel(QStringLiteral("E-mail:"), this);
    mailCaption->setGeometry(twips(120, 2430, 465, 225));
    mailCaption->setFont(makeFont(QStringLiteral("Arial"), 8.25));

    lblSupport = new ClickLabel(supportAddress(), this, [this] { lblSupport_Click(); });
    lblSupport->setGeometry(twips(630, 2430, 1665, 225));
    lblSupport->setFont(makeFont(kDialogFontFamily, 8.25, false, true));
    lblSupport->setStyleSheet(linkStyle);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setGeometry(twips(5010, 2310, 660, 345));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });

    // The captions and addresses were placed for the designer's font: with
    // ours, and with the addresses a site configures, they would lose their
    // ends. Each takes the width its text needs, a link starting after its
    // caption and ending before the OK button.
    const std::pair<QLabel*, QLabel*> lines[] = {{webCaption, lblWeb}, {mailCaption, lblSupport}};
    for (const auto& [caption, link] : lines) {
        caption->resize(qMax(caption->width(), caption->sizeHint().width()), caption->height());
        link->move(qMax(link->x(), caption->geometry().right() + 3), link->y());
        const int room = cmdOK->x() - 6 - link->x();
        link->resize(qBound(link->width(), link->sizeHint().width(), room), link->height());
    }
}

void frmAbout::lblWeb_Click()
{
    QString address = webAddress();
    if (!address.contains(QStringLiteral("://")))
        address.prepend(QStringLiteral("https://"));
    shell::openLink(QUrl(address));   // nothing to say when no browser is there
}

void frmAbout::lblSupport_Click()
{
    shell::openLink(QUrl(QStringLiteral("mailto:") + supportAddress()));
}

void frmAbout::cmdOK_Click()
{
    accept();
}

void frmAbout::showModal(QWidget* parent)
{
    frmAbout box(parent);
    box.exec();
}
