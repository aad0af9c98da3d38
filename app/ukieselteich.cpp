/*
 * Builds a window of fixed size and hands its input to a kt::TPondEvents, which is created when
 * the window is first shown, not in the constructor. One timer ticks that object every few
 * milliseconds; a second, single-shot timer gathers the ticks into repaints at about the screen's
 * refresh rate. The view draws straight from the pond's picture memory, so it has to let go of
 * that memory before the events object is destroyed.
 */
#include "ukieselteich.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include "spin_edit.h"
#include "water_view.h"

namespace {

constexpr int kTimerIntervalMs = 3;

// Names the child so that tests and tools can find it by its control name.
template <typename Widget>
Widget* Named(Widget* widget, const char* name, QRect place) {
    widget->setObjectName(name);
    widget->setGeometry(place);
    return widget;
}

}  // namespace

TFRipple::TFRipple(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle("Kieselteich");
    setWindowIcon(QIcon(":/kieselteich.png"));
    // BuildLayout places the children by pixel coordinates, with no layout object to move them, so
    // this size and the pixel font below have to suit those coordinates.
    setFixedSize(694, 537);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    QFont font("Verdana");
    font.setPixelSize(12);
    setFont(font);
    BuildLayout();

    // Repainting at every 3 ms tick would cost more than all the rest; the
    // screen shows at most one frame a refresh, so repaints wait for that.
    repaintTimer_ = new QTimer(this);
    repaintTimer_->setSingleShot(true);
    repaintTimer_->setTimerType(Qt::PreciseTimer);
    connect(repaintTimer_, &QTimer::timeout, I2, qOverload<>(&QWidget::update));

    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    Timer->setTimerType(Qt::PreciseTimer);
    Timer->setInterval(kTimerIntervalMs);
    connect(Timer, &QTimer::timeout, this, &TFRipple::TimerTimer);
    Timer->start();
}

TFRipple::~TFRipple() {
    FormDestroy();
}

void TFRipple::BuildLayout() {
    I2 = Named(new TWaterView(this), "I2", {8, 11, 512, 512});
    L1 = Named(new QLabel("Stärke", this), "L1", {543, 16, 41, 14});
    L2 = Named(new QLabel("Dämpfung", this), "L2", {543, 48, 64, 14});
    L3 = Named(new QLabel("Mit einem Mausklick\neine Welle auslösen.", this), "L3",
               {544, 204, 130, 28});
    Rx1 = Named(new TSpinEdit(kt::kStrengthControl, this), "Rx1", {616, 17, 54, 21});
    Rx2 = Named(new TSpinEdit(kt::kDampingControl, this), "Rx2", {616, 49, 54, 21});
    CB1 = Named(new QCheckBox("einfarbiger Grund", this), "CB1", {544, 84, 140, 17});
    R1 = Named(new QRadioButton("kein Hindernis", this), "R1", {544, 112, 113, 17});
    R2 = Named(new QRadioButton("Quadrathindernis", this), "R2", {544, 132, 135, 17});
    R3 = Named(new QRadioButton("Spalt", this), "R3", {544, 152, 113, 17});
    B1 = Named(new QPushButton("Zurücksetzen", this), "B1", {544, 248, 126, 25});
    // Ticked before the toggled signals are connected below, so R1C does not run here, while
    // events_ is still null.
    R1->setChecked(true);
    setTabOrder(Rx1, Rx2);
    setTabOrder(Rx2, CB1);
    setTabOrder(CB1, R1);
    setTabOrder(R1, R2);
    setTabOrder(R2, R3);
    setTabOrder(R3, B1);

    connect(I2, &TWaterView::MouseDown, this, &TFRipple::I2MD);
    connect(I2, &TWaterView::MouseMove, this, &TFRipple::I2MM);
    connect(I2, &TWaterView::MouseUp, this, &TFRipple::I2MU);
    connect(Rx1, &QSpinBox::valueChanged, this, &TFRipple::Rx1C);
    connect(Rx2, &QSpinBox::valueChanged, this, &TFRipple::Rx1C);
    // Unlike toggled, clicked is not emitted by setChecked: code that ticks the box itself would
    // not reach the pond through this connection.
    connect(CB1, &QCheckBox::clicked, this, &TFRipple::CB1C);
    // A new choice toggles two buttons, the one left and the one ticked, so R1C runs twice for it.
    // It takes no argument from the signal and asks ObstacleMode instead.
    for (QRadioButton* option : {R1, R2, R3}) {
        connect(option, &QRadioButton::toggled, this, &TFRipple::R1C);
    }
    connect(B1, &QPushButton::clicked, this, &TFRipple::B1Click);
}

void TFRipple::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Showing the window again after hiding it keeps the water: the set-up runs only while there
    // is no events object.
    if (!events_) FormShow();
}

void TFRipple::FormShow() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The whole window, its frame too, is centred on the screen.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
        const qreal refreshRate = screen->refreshRate() > 0 ? screen->refreshRate() : 60;
        // The cast rounds down: at 60 Hz, 1000 / 60 = 16.67 becomes 16 ms, so about five ticks of
        // 3 ms share one repaint.
        repaintTimer_->setInterval(static_cast<int>(1000 / refreshRate));
    }
    events_ = std::make_unique<kt::TPondEvents>();
    // The view's picture is the pond's shown picture itself: frames are
    // composed in place, with no copy on the way to the screen.
    I2->ShowPicture(QImage(events_->Pond().Shown().Row(0), kt::kPictureSize, kt::kPictureSize,
                           kt::TPicture::kBytesPerLine, QImage::Format_RGB32));
}

// The view's QImage only borrows the pond's pixels, and the view, a child widget, outlives this
// destructor's body. It is therefore given an empty image before reset() frees the pond; the other
// order would leave it pointing at freed memory.
void TFRipple::FormDestroy() {
    Timer->stop();
    I2->ShowPicture(QImage());
    events_.reset();
}

void TFRipple::I2MD(QPoint position) {
    events_->Press(position.x(), position.y());
}

void TFRipple::I2MM(QPoint position) {
    events_->Move(position.x(), position.y());
}

void TFRipple::I2MU() {
    events_->Release();
}

void TFRipple::TimerTimer() {
    if (!events_) return;  // no tick before the show-time set-up
    events_->Tick();
    RepaintSoon();
}

void TFRipple::Rx1C() {
    events_->ChangeSettings(Rx1->value(), Rx2->value());
}

void TFRipple::CB1C() {
    events_->SetPlainBackground(CB1->isChecked());
    I2->update();
}

void TFRipple::R1C() {
    events_->SetObstacle(ObstacleMode());
}

void TFRipple::B1Click() {
    events_->ResetWater();
    I2->update();
}

void TFRipple::RepaintSoon() {
    // Starting a running QTimer begins its interval anew. Without this check, ticks every 3 ms
    // would keep pushing a 16 ms wait ahead of them and the view would hardly be repainted.
    if (!repaintTimer_->isActive()) repaintTimer_->start();
}

kt::TObstacleMode TFRipple::ObstacleMode() const {
    if (R2->isChecked()) return kt::omSquare;
    if (R3->isChecked()) return kt::omSlit;
    return kt::omNone;
}
