#include "builder/frmKel.h"

#include "control/ResourceCaptions.h"
#include "platform/core/ErrorInfo.h"
#include "platform/forms/LoadedForms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kFormName = QStringLiteral("frmKel");

thread_local QPointer<frmKel> t_current;

// The five tabs, by index; their captions begin with a blank.
const char* const kTabCaptions[] = {" Select Tables", " Build Joins", " Select Fields", " Build Query",
                                    " Query Results"};
constexpr int kDesignTab = 4;

int twipsPerPixel(const QWidget* w)
{
    const int dpi = w->logicalDpiX();
    return dpi > 0 ? 1440 / dpi : 15;
}

} // namespace

void SetStatusText(const QString& text)
{
    frmKel* w = frmKel::current();
    if (!w || !w->isLoaded())
        throw core::RuntimeError(91, QStringLiteral("Object variable or With block variable not set"));
    w->setStatusText(text);
}

frmKel* frmKel::current()
{
    return t_current.data();
}

frmKel* frmKel::instance()
{
    if (!t_current)
        t_current = new frmKel();
    return t_current.data();
}

bool frmKel::unloadCurrent()
{
    frmKel* w = current();
    if (!w || !w->isLoaded())
        return true;
    return w->Unload();
}

frmKel::frmKel()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                           | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_presenter(*this)
{
    setObjectName(kFormName);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(frmKelPresenter::kDesignCaption);
    const int t = twipsPerPixel(this);
    setFixedSize(kWidthTwips / t, kHeightTwips / t);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(2);

    TabKel = new QTabWidget(this);
    TabKel->setObjectName(QStringLiteral("TabKel"));
    for (int i = 0; i < 5; ++i) {
        tabPage[i] = new QWidget(TabKel);
        tabPage[i]->setObjectName(QStringLiteral("tabPage%1").arg(i));
        TabKel->addTab(tabPage[i], QString::fromLatin1(kTabCaptions[i]));
    }
    TabKel->setCurrentIndex(kDesignTab);
    layout->addWidget(TabKel, 1);

    // The status bar along the bottom edge, the exit button at its right end.
    auto* bottom = new QHBoxLayout();
    bottom->setContentsMargins(0, 0, 0, 0);
    stbOrv = new QStatusBar(this);
    stbOrv->setObjectName(QStringLiteral("stbOrv"));
    stbOrv->setSizeGripEnabled(false);
    stbOrv->showMessage(QStringLiteral("Status"));
    bottom->addWidget(stbOrv, 1);
    cmdExit = new QPushButton(this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setToolTip(QStringLiteral("Exit"));
    cmdExit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    cmdExit->setAutoDefault(false);
    bottom->addWidget(cmdExit);
    layout->addLayout(bottom);

    connect(cmdExit, &QPushButton::clicked, this, [this] {
        try {
            m_presenter.cmdExit_Click();
        } catch (const std::exception&) {
        }
    });
}

frmKel::~frmKel()
{
    forms::removeLoadedForm(this);
    if (t_current == this)
        t_current.clear();
}

bool frmKel::load()
{
    if (m_loaded)
        return true;
    m_loaded = true;
    forms::addLoadedForm(this, kFormName);
    if (m_presenter.Load())
        return true;
    Unload();
    return false;
}

void frmKel::Show(bool modal, QWidget* centreOn)
{
    QPointer<frmKel> self(this);
    if (!load() || !self || !m_loaded)
        return;
    placeCentred(centreOn);
    if (!modal) {
        show();
        return;
    }
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(this, &frmKel::unloaded, &loop, &QEventLoop::quit);
    show();
    if (self && m_loaded)
        loop.exec(QEventLoop::DialogExec);
}

bool frmKel::Unload()
{
    if (!m_loaded || m_unloading)
        return !m_loaded;
    m_unloading = true;
    int cancel = 0;
    try {
        m_presenter.Form_QueryUnload(cancel, 0);
    } catch (const std::exception&) {
    }
    if (cancel != 0) {
        m_unloading = false;
        return false;
    }
    hide();
    try {
        m_presenter.Form_Unload();
    } catch (const std::exception&) {
    }
    m_loaded = false;
    m_unloading = false;
    forms::removeLoadedForm(this);
    if (t_current == this)
        t_current.clear();
    emit unloaded();
    // The window object is discarded; a later showing makes a new one.
    deleteLater();
    return true;
}

void frmKel::closeEvent(QCloseEvent* event)
{
    // The close box, the exit button and the system all follow the one
    // closing rule; the unload itself hides the window.
    event->ignore();
    if (m_loaded)
        Unload();
}

void frmKel::placeCentred(QWidget* centreOn)
{
    if (m_placed)
        return;
    m_placed = true;
    QRect area;
    if (centreOn && centreOn->window())
        area = centreOn->window()->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
}

QString frmKel::caption() const
{
    return windowTitle();
}

void frmKel::setCaption(const QString& caption)
{
    setWindowTitle(caption);
}

void frmKel::setIcon(const automation::PicturePtr& icon)
{
    setWindowIcon(icon && !icon->isEmpty() ? QIcon(QPixmap::fromImage(icon->image())) : QIcon());
}

void frmKel::setStatusText(const QString& text)
{
    stbOrv->showMessage(text);
}

void frmKel::captionControlsByTag(int first, int last)
{
    ::captionControlsByTag(this, first, last);
}

void frmKel::requestClose()
{
    close();
}

void frmKel::dropModuleReference()
{
    if (t_current == this)
        t_current.clear();
}

int frmKel::currentTab() const
{
    return TabKel->currentIndex();
}

void frmKel::setCurrentTab(int tabIndex)
{
    TabKel->setCurrentIndex(tabIndex);
}

void frmKel::setTabEnabled(int tabIndex, bool enabled)
{
    TabKel->setTabEnabled(tabIndex, enabled);
}

void frmKel::setTabVisible(int tabIndex, bool visible)
{
    TabKel->setTabVisible(tabIndex, visible);
}

void frmKel::setBusyPointer(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
