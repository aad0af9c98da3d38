// Whether closing the window or opening another scenario would lose work:
// anything written into the session's scenario since it was last saved or
// opened, but for ticks. Water merely running is no work.
#pragma once

#include <cstddef>
#include <functional>

class QMessageBox;
class QWidget;

namespace kt {
class TSession;
}

class TUnsavedWork {
public:
    /// The session as it stands counts as kept: just saved, or just opened.
    void keep(const kt::TSession& session);
    /// Runs `write`, whose lines in the session are not work (an opened
    /// scenario playing on); work done before stays work.
    void passOver(const kt::TSession& session, const std::function<void()>& write);
    /// A line other than `step` written since keep, outside passOver.
    bool held(const kt::TSession& session) const;

private:
    /// Where the lines not yet kept begin in the session's scenario: a last
    /// `step` line kept is kept as it grows.
    static std::size_t unkeptStart(const kt::TSession& session);

    std::size_t unkept_ = 0;
    bool heldBefore_ = false;
};

enum class TUnsavedWorkAnswer { Save, Discard, Cancel };

/// Asks "Speichern / Verwerfen / Abbrechen" about the session's work, or
/// about the recording that runs, beside the running water: a message box
/// of `window`'s named unsavedWorkBox, which goes when answered and then
/// `answered` follows. Closing the box is Abbrechen.
QMessageBox* askAboutUnsavedWork(QWidget* window, bool recording,
                                 std::function<void(TUnsavedWorkAnswer)> answered);
