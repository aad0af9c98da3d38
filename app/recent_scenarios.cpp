/*
 * Keeps a short list of scenario paths in the settings and in a menu built from it. Both ways of
 * changing the list, add and the choice of a file that is gone, edit paths_ and then call
 * remember, which stores it and rebuilds the menu, so that the three agree.
 */
#include "recent_scenarios.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>

#include "program_settings.h"
#include "text/catalogue.h"

namespace {

constexpr const char* kSettingsKey = "recentScenarios";

}  // namespace

TRecentScenarios::TRecentScenarios(QWidget* window)
    : QObject(window), window_(window), menu_(new QMenu(kt::kRecentScenariosLabel, window)) {
    menu_->setObjectName("recentScenariosMenu");
    paths_ = TProgramSettings().value(kSettingsKey).toStringList().mid(0, kMostRemembered);
    showEntries();
}

void TRecentScenarios::add(const QString& path) {
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    // Removing before prepending keeps the paths unique and moves a known one up: with a, b, c,
    // adding c gives c, a, b.
    paths_.removeAll(fullPath);
    paths_.prepend(fullPath);
    paths_ = paths_.mid(0, kMostRemembered);
    remember();
}

void TRecentScenarios::onEntryChosen(const QString& path) {
    if (QFileInfo(path).isFile()) {
        emit chosen(path);
        return;
    }
    paths_.removeAll(path);
    remember();
    // Shown beside the running water, as the window's messages are.
    auto* box = new QMessageBox(
        QMessageBox::Warning, kt::kProgramTitle,
        QString(kt::kRecentScenarioGoneText).replace("{1}", QDir::toNativeSeparators(path)),
        QMessageBox::Ok, window_);
    box->setObjectName("messageBox");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TRecentScenarios::remember() {
    TProgramSettings().setValue(kSettingsKey, paths_);
    showEntries();
}

void TRecentScenarios::showEntries() {
    menu_->clear();
    for (int index = 0; index < paths_.size(); ++index) {
        const QString& path = paths_.at(index);
        // "&1 /home/…/a.txt": the number is the entry's key; an & in a
        // path is shown as itself.
        QString shown = QDir::toNativeSeparators(path);
        shown.replace('&', "&&");
        // The path is put in last, so a %1 inside it stays as it is.
        QAction* entry = menu_->addAction(QString("&%1 %2").arg(index + 1).arg(shown));
        // The lambda holds its own copy of path, which here refers into paths_, the list
        // onEntryChosen may change.
        connect(entry, &QAction::triggered, this, [this, path] { onEntryChosen(path); });
    }
    menu_->setEnabled(!paths_.isEmpty());
}
