#pragma once

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <filesystem>

namespace ferrybox {

// Tells when data.ini changed on disk: a second settings window saved, or a hand edit. Saves
// replace the file by a rename, which a watch on the file alone would lose after the first
// one, so its folder is watched too. Bursts (the temporary file, the rename) come as one call.
class SettingsFileWatcher : public QObject {
    Q_OBJECT
public:
    explicit SettingsFileWatcher(std::filesystem::path file, QObject* parent = nullptr);

signals:
    // The file's content may differ from what was last seen; it exists at this moment.
    void changed();

private:
    void somethingMoved();
    void settle();
    void watchFile();

    // What the file looked like when last seen; a change of folder alone leaves it alike.
    struct Stamp {
        QDateTime modified;
        qint64 size = -1;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    Stamp currentStamp() const;

    QString m_file;
    Stamp m_seen;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
};

}  // namespace ferrybox
