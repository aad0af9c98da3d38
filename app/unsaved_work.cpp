/*
 * Tracks unsaved work as an offset into the session's scenario text: lines from unkept_ on are
 * new, and one that is not a step line counts as work. keep and passOver both move the offset to
 * the present end, but passOver first notes in heldBefore_ whether work was already there. The
 * dialog function only asks and reports the answer; saving or discarding is left to its callback.
 */
#include "unsaved_work.h"

#include <QMessageBox>
#include <QPushButton>
#include <string>
#include <string_view>

#include "session/language.h"
#include "session/session.h"
#include "text/catalogue.h"

namespace {

// The space must follow the word directly, so "step 12" passes, while "step" alone or "steps 3"
// does not.
bool isStepLine(std::string_view line) {
    const std::string_view step = kt::WordOf(kt::TCommandKind::Step).word;
    return line.size() > step.size() && line.substr(0, step.size()) == step &&
           line[step.size()] == ' ';
}

}  // namespace

void TUnsavedWork::keep(const kt::TSession& session) {
    unkept_ = unkeptStart(session);
    heldBefore_ = false;
}

void TUnsavedWork::passOver(const kt::TSession& session, const std::function<void()>& write) {
    // Asked before write runs, because moving unkept_ afterwards hides the earlier lines from
    // held. Once true, it stays true through further calls until keep clears it.
    heldBefore_ = held(session);
    write();
    unkept_ = unkeptStart(session);
}

bool TUnsavedWork::held(const kt::TSession& session) const {
    if (heldBefore_) return true;
    const std::string_view scenario = session.Scenario();
    // A session that went on from a state holds less than was kept: what
    // replaced it was not the user's doing.
    if (unkept_ > scenario.size()) return false;
    std::size_t start = unkept_;
    while (start < scenario.size()) {
        const std::size_t end = scenario.find('\n', start);
        const std::string_view line = scenario.substr(start, end - start);
        if (!isStepLine(line)) return true;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return false;
}

std::size_t TUnsavedWork::unkeptStart(const kt::TSession& session) {
    const std::string& scenario = session.Scenario();
    if (scenario.empty()) return 0;
    // Starts at size - 2 to skip the newline that ends the text. For "drop 1\nstep 5\n", 14
    // characters, it finds the newline at 6, so the last line starts at 7 and 7 is returned. If
    // that line grows to "step 10", held still reads a whole step line from 7; from 14 it would
    // meet an empty line and call it work.
    const std::size_t lastLine = scenario.rfind('\n', scenario.size() - 2);
    const std::size_t lastStart = lastLine == std::string::npos ? 0 : lastLine + 1;
    const std::string_view last =
        std::string_view(scenario).substr(lastStart, scenario.size() - 1 - lastStart);
    return isStepLine(last) ? lastStart : scenario.size();
}

QMessageBox* askAboutUnsavedWork(QWidget* window, bool recording,
                                 std::function<void(TUnsavedWorkAnswer)> answered) {
    auto* box =
        new QMessageBox(QMessageBox::Question, kt::kProgramTitle,
                        recording ? kt::kUnsavedRecordingText : kt::kUnsavedWorkText,
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, window);
    box->setObjectName("unsavedWorkBox");
    box->button(QMessageBox::Save)->setText(kt::kUnsavedSaveLabel);
    box->button(QMessageBox::Discard)->setText(kt::kUnsavedDiscardLabel);
    box->button(QMessageBox::Cancel)->setText(kt::kUnsavedCancelLabel);
    box->setDefaultButton(QMessageBox::Save);
    box->setEscapeButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the answer arrives here later. With window as the context, the
    // callback is dropped if the window is destroyed first.
    QObject::connect(box, &QMessageBox::finished, window, [box, answered = std::move(answered)] {
        const QAbstractButton* clicked = box->clickedButton();
        if (clicked == box->button(QMessageBox::Save)) {
            answered(TUnsavedWorkAnswer::Save);
        } else if (clicked == box->button(QMessageBox::Discard)) {
            answered(TUnsavedWorkAnswer::Discard);
        } else {
            answered(TUnsavedWorkAnswer::Cancel);
        }
    });
    box->open();
    return box;
}
