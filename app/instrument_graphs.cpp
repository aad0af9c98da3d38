/*
 * Draws a line graph of one instrument, reading it afresh from the session at each paint and
 * keeping no values of its own. hasInstrument() guards the rest: caption() and values() reach into
 * the session's optional probe or screen only after it has answered yes. Painting goes from
 * background and frame to caption, scale and curve, and stops early when the instrument or its
 * values are missing. The session is borrowed, so setSession() must replace the pointer before a
 * paint can meet a destroyed one.
 */
#include "instrument_graphs.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "german_text.h"
#include "session/instruments.h"
#include "session/session.h"
#include "text/catalogue.h"
#include "text/format.h"

namespace {

using kt::kProbeGraphTicks;
constexpr int kMargin = 4;

}  // namespace

TInstrumentGraph::TInstrumentGraph(TInstrument instrument, QWidget* parent)
    : QWidget(parent), instrument_(instrument) {
    // Qt does not clear an opaque widget first, so paintEvent() has to fill the whole rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(instrument == Probe ? kt::kProbeGraphHeading : kt::kScreenGraphHeading);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TInstrumentGraph::sizeHint() const {
    return {260, 8 * fontMetrics().height() + 2 * kMargin};
}

void TInstrumentGraph::setSession(const kt::TSession* session) {
    session_ = session;
    update();
}

bool TInstrumentGraph::hasInstrument() const {
    if (session_ == nullptr) return false;
    return instrument_ == Probe ? session_->Probe().has_value() : session_->Screen().has_value();
}

QString TInstrumentGraph::caption() const {
    if (!hasInstrument()) return instrument_ == Probe ? kt::kNoProbeText : kt::kNoScreenText;
    if (instrument_ == Probe) {
        const kt::TProbe& probe = *session_->Probe();
        return QString::fromStdString(kt::Format(
            kt::kProbeGraphText, {std::to_string(probe.X()), std::to_string(probe.Y())}));
    }
    return filledIn(kt::kScreenGraphText, {ticksText(session_->Screen()->Ticks())});
}

std::vector<double> TInstrumentGraph::values() const {
    std::vector<double> values;
    if (!hasInstrument()) return values;
    if (instrument_ == Probe) {
        const std::span<const std::int8_t> heights = session_->Probe()->Heights();
        // last() must not ask for more than the span holds, so a probe with a short history gives
        // the fewer heights it has.
        const auto last = heights.last(std::min(heights.size(), kProbeGraphTicks));
        values.assign(last.begin(), last.end());
        return values;
    }
    const kt::TScreen& screen = *session_->Screen();
    // Guards the division below; with no values, paintEvent() leaves out the curve.
    if (screen.Ticks() == 0) return values;
    for (const std::uint64_t sum : screen.Sums()) {
        values.push_back(static_cast<double>(sum) / static_cast<double>(screen.Ticks()));
    }
    return values;
}

void TInstrumentGraph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const int textHeight = fontMetrics().height();
    const QRect captionPlace(kMargin, kMargin, width() - 2 * kMargin, textHeight);
    // QRect::bottom() is top + height - 1. With 15 px text in a widget 128 px high, the caption
    // ends at 18 and the plot covers 22 to 123, leaving kMargin below it.
    const QRect plot(kMargin, captionPlace.bottom() + kMargin, width() - 2 * kMargin,
                     height() - captionPlace.bottom() - 2 * kMargin);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(plot.adjusted(0, 0, -1, -1));
    if (!hasInstrument()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(plot, Qt::AlignCenter | Qt::TextWordWrap, caption());
        return;
    }
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(captionPlace, Qt::AlignLeft | Qt::AlignVCenter, caption());

    const std::vector<double> values = this->values();
    const QRectF inside = QRectF(plot).adjusted(2, 2, -2, -2);
    // The probe's heights about a middle line, the screen's intensities up from the bottom.
    const bool signedValues = instrument_ == Probe;
    // The floor keeps small values from being stretched to the full height, and keeps a screen of
    // zeros from dividing by zero below.
    double range = signedValues ? kt::kLeastGraphHeight : 1;
    for (const double value : values) range = std::max(range, std::abs(value));
    const double zero = signedValues ? inside.center().y() : inside.bottom();
    const double scale = (signedValues ? inside.height() / 2 : inside.height()) / range;
    if (signedValues) {
        painter.setPen(QPen(palette().color(QPalette::Midlight), 1, Qt::DashLine));
        painter.drawLine(QPointF(inside.left(), zero), QPointF(inside.right(), zero));
    }
    // Has to come before size() - 1, which would wrap round for an empty vector.
    if (values.empty()) return;
    // The probe's graph fills from the right as its ticks come, the newest at the edge.
    const double spans = signedValues
                             ? static_cast<double>(kProbeGraphTicks - 1)
                             : static_cast<double>(std::max<std::size_t>(values.size(), 2) - 1);
    const double step = inside.width() / spans;
    // Three heights, for example, land two steps left of the edge, one step left of it and on it.
    const double left = signedValues
                            ? inside.right() - step * static_cast<double>(values.size() - 1)
                            : inside.left();
    QPainterPath path;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Painter coordinates grow downwards, so a positive value is subtracted to rise above the
        // zero line.
        const QPointF point(left + step * static_cast<double>(i), zero - values[i] * scale);
        if (i == 0) {
            path.moveTo(point);
        } else {
            path.lineTo(point);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
    painter.drawPath(path);
}
