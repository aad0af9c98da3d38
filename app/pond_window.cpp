#include "pond_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "pond/controls.h"
#include "render/picture.h"
#include "sim/obstacle.h"
#include "spin_edit.h"
#include "water_view.h"

namespace {

constexpr int kViewSize = kt::kPictureSize * kt::kViewScale;

// Names the child so that tests and tools can find it, and places it.
template <typename Widget>
Widget* placed(Widget* widget, const QString& name, QRect place) {
    widget->setObjectName(name);
    widget->setGeometry(place);
    return widget;
}

// The obstacles' option buttons stand in a column, one every 20 px. Each is
// 113 px wide, room for its mark and 14 characters; a longer label widens it
// by 11 px a character, so "Quadrathindernis" gets 135 px.
constexpr int kObstacleColumnTop = 112;
constexpr int kObstacleRowHeight = 20;
QRect obstacleButtonPlace(int mode, const QString& label) {
    constexpr int kRoomyLength = 14;
    const int width = 113 + 11 * std::max(0, static_cast<int>(label.size()) - kRoomyLength);
    return {544, kObstacleColumnTop + kObstacleRowHeight * mode, width, 17};
}

// The hint and the reset button follow the column, so that a further
// obstacle moves them down: the hint 32 px below where the next button would go.
constexpr int kHintTop = kObstacleColumnTop + kObstacleRowHeight * kt::kObstacleModes + 32;

}  // namespace

TPondWindow::TPondWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle(kt::kProgramTitle);
    setWindowIcon(QIcon(":/kieselteich.png"));
    setFixedSize(694, 537);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    QFont font("Verdana");
    font.setPixelSize(12);
    setFont(font);
    buildLayout();

    // Repainting at every 3 ms tick would cost more than all the rest; the
    // screen shows at most one frame a refresh, so repaints wait for that.
    repaintTimer_ = new QTimer(this);
    repaintTimer_->setObjectName("repaintTimer");
    repaintTimer_->setSingleShot(true);
    repaintTimer_->setTimerType(Qt::PreciseTimer);
    connect(repaintTimer_, &QTimer::timeout, view_, qOverload<>(&QWidget::update));

    // Started at the first showing, when there is a pond to tick.
    tickTimer_ = new QTimer(this);
    tickTimer_->setObjectName("tickTimer");
    tickTimer_->setTimerType(Qt::PreciseTimer);
    tickTimer_->setInterval(kt::kTickIntervalMs);
    connect(tickTimer_, &QTimer::timeout, this, &TPondWindow::onTimer);
}

TPondWindow::~TPondWindow() {
    onDestroying();
}

void TPondWindow::buildLayout() {
    const kt::TSettings start;
    view_ = placed(new TWaterView(this), "view", {8, 11, kViewSize, kViewSize});
    strengthLabel_ =
        placed(new QLabel(kt::kStrengthControl.label, this), "strengthLabel", {543, 16, 41, 14});
    dampingLabel_ =
        placed(new QLabel(kt::kDampingControl.label, this), "dampingLabel", {543, 48, 64, 14});
    hintLabel_ = placed(new QLabel(kt::kHintText, this), "hintLabel", {544, kHintTop, 130, 28});
    strengthEdit_ =
        placed(new TSpinEdit(kt::kStrengthControl, this), "strengthEdit", {616, 17, 54, 21});
    dampingEdit_ =
        placed(new TSpinEdit(kt::kDampingControl, this), "dampingEdit", {616, 49, 54, 21});
    plainBackgroundBox_ = placed(new QCheckBox(kt::kPlainBackgroundLabel, this),
                                 "plainBackgroundBox", {544, 84, 140, 17});
    plainBackgroundBox_->setChecked(start.plainBackground);
    obstacleButtons_ = new QButtonGroup(this);
    obstacleButtons_->setObjectName("obstacleButtons");
    QWidget* previous = plainBackgroundBox_;
    setTabOrder(strengthEdit_, dampingEdit_);
    setTabOrder(dampingEdit_, plainBackgroundBox_);
    for (int mode = 0; mode < kt::kObstacleModes; ++mode) {
        const kt::TObstacle& obstacle = kt::kObstacles[mode];
        const QString label = obstacle.label;
        auto* button =
            placed(new QRadioButton(label, this), QString(obstacle.word) + "ObstacleButton",
                   obstacleButtonPlace(mode, label));
        button->setChecked(mode == start.obstacle);
        obstacleButtons_->addButton(button, mode);
        setTabOrder(previous, button);
        previous = button;
    }
    resetButton_ = placed(new QPushButton(kt::kResetLabel, this), "resetButton",
                          {544, kHintTop + 44, 126, 25});
    setTabOrder(previous, resetButton_);

    connect(view_, &TWaterView::pressed, this, &TPondWindow::onPress);
    connect(view_, &TWaterView::moved, this, &TPondWindow::onMove);
    connect(view_, &TWaterView::released, this, &TPondWindow::onRelease);
    connect(strengthEdit_, &QSpinBox::valueChanged, this, &TPondWindow::onSettingsChanged);
    connect(dampingEdit_, &QSpinBox::valueChanged, this, &TPondWindow::onSettingsChanged);
    connect(plainBackgroundBox_, &QCheckBox::clicked, this, &TPondWindow::onPlainBackgroundClicked);
    connect(obstacleButtons_, &QButtonGroup::idToggled, this, [this](int mode, bool ticked) {
        if (ticked) onObstacleChosen(mode);
    });
    connect(resetButton_, &QPushButton::clicked, this, &TPondWindow::onResetClicked);
}

void TPondWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!events_) onShown();
}

void TPondWindow::onShown() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The whole window, its frame too, is centred on the screen.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
        const qreal refreshRate = screen->refreshRate() > 0 ? screen->refreshRate() : 60;
        repaintTimer_->setInterval(static_cast<int>(1000 / refreshRate));
    }
    events_ = std::make_unique<kt::TPondEvents>();
    // The view's picture is the pond's shown picture itself: frames are
    // composed in place, with no copy on the way to the screen.
    view_->showPicture(QImage(events_->Pond().Shown().Row(0), kt::kPictureSize, kt::kPictureSize,
                              kt::TPicture::kBytesPerLine, QImage::Format_RGB32));
    wakeIfNeeded();
}

void TPondWindow::onDestroying() {
    tickTimer_->stop();
    view_->showPicture(QImage());
    events_.reset();
}

void TPondWindow::onPress(QPoint position) {
    events_->Press(position.x(), position.y());
    wakeIfNeeded();
}

void TPondWindow::onMove(QPoint position) {
    events_->Move(position.x(), position.y());
    wakeIfNeeded();
}

void TPondWindow::onRelease() {
    events_->Release();
}

void TPondWindow::onTimer() {
    if (!events_) return;  // no tick before the show-time set-up
    events_->Tick();
    repaintSoon();
    if (events_->Pond().Still()) tickTimer_->stop();
}

void TPondWindow::onSettingsChanged() {
    events_->ChangeSettings(strengthEdit_->value(), dampingEdit_->value());
    wakeIfNeeded();
}

void TPondWindow::onPlainBackgroundClicked() {
    events_->SetPlainBackground(plainBackgroundBox_->isChecked());
    view_->update();
    wakeIfNeeded();
}

void TPondWindow::onObstacleChosen(int mode) {
    events_->SetObstacle(static_cast<kt::TObstacleMode>(mode));
    wakeIfNeeded();
}

void TPondWindow::onResetClicked() {
    events_->ResetWater();
    view_->update();
    wakeIfNeeded();
}

void TPondWindow::repaintSoon() {
    if (!repaintTimer_->isActive()) repaintTimer_->start();
}

void TPondWindow::wakeIfNeeded() {
    // A running timer keeps its rhythm: restarting it at every mouse move
    // would hold the ticks back while the mouse moves.
    if (!tickTimer_->isActive() && !events_->Pond().Still()) tickTimer_->start();
}
