// "Zuletzt geöffnet": the scenarios last opened or saved, most recent
// first, remembered across runs.
#pragma once

#include <QObject>
#include <QStringList>

class QMenu;
class QWidget;

class TRecentScenarios : public QObject {
    Q_OBJECT

public:
    static constexpr int kMostRemembered = 8;

    /// The list as the last run left it, in a menu of `window`'s.
    explicit TRecentScenarios(QWidget* window);

    /// The menu "Zuletzt geöffnet" (objectName recentScenariosMenu), one
    /// entry a scenario; disabled while there is none.
    QMenu* menu() const { return menu_; }
    /// Their full paths, most recent first.
    const QStringList& paths() const { return paths_; }
    /// `path` was opened or saved: it comes first, remembered at once.
    void add(const QString& path);

signals:
    /// An entry was chosen whose file is there. One whose file is gone is
    /// dropped from the list instead, and the window says so.
    void chosen(const QString& path);

private:
    void onEntryChosen(const QString& path);
    /// Keeps the list for the next run and shows it in the menu.
    void remember();
    void showEntries();

    QWidget* window_;
    QMenu* menu_;
    QStringList paths_;
};
