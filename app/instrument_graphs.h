// The graphs of the tank's instruments: the probe's height over the last
// ticks, and the screen's mean intensity along its line. Each reads what
// the session's instrument holds when it paints, and says so when there is
// none; the panel repaints them at the frame rate while it shows.
#pragma once

#include <QWidget>
#include <vector>

namespace kt {
class TSession;
}

class TInstrumentGraph : public QWidget {
    Q_OBJECT

public:
    /// The probe's graph or the screen's.
    enum TInstrument { Probe, Screen };

    TInstrumentGraph(TInstrument instrument, QWidget* parent = nullptr);

    /// The session whose instrument it shows from now on, or none.
    void setSession(const kt::TSession* session);
    /// What the graph shows in words: its caption, or that there is no instrument.
    QString caption() const;
    /// Whether the session holds the instrument.
    bool hasInstrument() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// The values to plot, oldest or first cell first.
    std::vector<double> values() const;

    TInstrument instrument_;
    const kt::TSession* session_ = nullptr;
};
